#include "BuildSettings.h"

#include "DeploymentSettings.h"
#include "MessageCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

const QString mfgModeWord = QStringLiteral("plukorvendisbah");

Q_LOGGING_CATEGORY(lcBuildSettings, "wizard.shortcut")

namespace {

const QString kAppIconResource = QStringLiteral(":/resources/HBQAppIcon.png");
const QString kIconFileName = QStringLiteral("orvalon-wizard.png");
const QString kDataFolderName = QStringLiteral("OrvalonWizard");

// A value of a desktop entry: backslash, line feed, tab and carriage return as their escapes,
// a space at either end as "\s" (readers trim unescaped ones), other control characters
// dropped (no reader accepts them).
QString desktopEntryValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        switch (c) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u' ':
            if (i == 0 || i == value.size() - 1)
                out += QLatin1String("\\s");
            else
                out += QLatin1Char(' ');
            break;
        default:
            if (c >= 0x20 && c != 0x7F)
                out += QChar(c);
            break;
        }
    }
    return out;
}

// Writes data to path in one step; false when the file cannot be made.
bool saveWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A lasting copy of the application icon in iconDir (the entry only names the file, so it
// must outlive the wizard); its absolute path, or an empty string when it cannot be kept.
QString keepIconCopy(const QString &iconDir)
{
    QFile icon(kAppIconResource);
    if (iconDir.isEmpty() || !icon.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = icon.readAll();
    if (data.isEmpty() || !QDir().mkpath(iconDir))
        return QString();
    const QString path = QFileInfo(QDir(iconDir), kIconFileName).absoluteFilePath();
    return saveWhole(path, data) ? path : QString();
}

} // namespace

int buildNumber()
{
    return 27648;
}

QString webAppUrl(const DeploymentSettings &settings)
{
    return QStringLiteral("https://") + settings.webAppHost + QStringLiteral("/app/station");
}

QString downloadUrl(const DeploymentSettings &settings)
{
    return QStringLiteral("https://") + settings.webAppHost +
           QStringLiteral("/settings/download?addstation=true");
}

QUrl minVersionUrl(const DeploymentSettings &settings)
{
    return QUrl(QStringLiteral("https://") + settings.firmwareHost +
                QStringLiteral("/OrvalonWizard_MinVersion.txt"));
}

WizardMode detectWizardMode(const QString &applicationFilePath)
{
    return applicationFilePath.contains(mfgModeWord, Qt::CaseSensitive) ? MfgMode : NormalMode;
}

QString osVersionText()
{
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty())
        name = QSysInfo::productType();
    QString text = name + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
                   QSysInfo::kernelVersion() + QLatin1Char(')');
    // The system's own files feed these texts; the statistics get no NUL from them.
    text.remove(QChar(u'\0'));
    return text;
}

QString writeDesktopShortcut(const QString &desktopDir, const QString &iconDir, const QString &name,
                             const QString &url)
{
    const QUrl target(url);
    const QFileInfo desktop(desktopDir);
    if (desktopDir.isEmpty() || !desktop.isDir() || !desktop.isWritable() || !target.isValid() ||
        target.scheme().isEmpty())
        return QString();

    QString fileName = name;
    fileName.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path =
        QFileInfo(QDir(desktop.absoluteFilePath()), fileName + QStringLiteral(".desktop"))
            .absoluteFilePath();

    // URL is a plain ASCII string in an entry: the address in its encoded form.
    QString entry = QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\n");
    entry += QStringLiteral("Name=") + desktopEntryValue(name) + QLatin1Char('\n');
    entry += QStringLiteral("URL=") + desktopEntryValue(QString::fromLatin1(target.toEncoded())) +
             QLatin1Char('\n');
    const QString icon = keepIconCopy(iconDir);
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=") + desktopEntryValue(icon) + QLatin1Char('\n');

    return saveWhole(path, entry.toUtf8()) ? path : QString();
}

void createDesktopShortcut(const char *url)
{
    const QString desktopDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString iconDir =
        dataDir.isEmpty() ? QString() : dataDir + QLatin1Char('/') + kDataFolderName;
    // A fresh account often has no Desktop folder yet (nothing has created the user folders):
    // the folder the system names is made, as a file manager would.
    if (!desktopDir.isEmpty() && !QFileInfo(desktopDir).exists() && !QDir().mkpath(desktopDir))
        qCWarning(lcBuildSettings) << "cannot create the desktop folder" << desktopDir;
    const QString written = writeDesktopShortcut(
        desktopDir, iconDir, QString::fromUtf8(uiText(MessageId(60))), QString::fromUtf8(url));
    if (written.isEmpty())
        qCWarning(lcBuildSettings) << "the desktop shortcut could not be written in" << desktopDir;
}
