#include "StartupChoices.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include "MessageCatalogue.h"

namespace {

// The name without its encoding (".UTF-8") or modifier ("@euro").
QString wholeName(const QString &localeName)
{
    const qsizetype end = localeName.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    return end < 0 ? localeName : localeName.left(end);
}

// zh_TW, zh_HK, zh_MO, zh_Hant_CN: the script comes with the name or from its territory.
bool isTraditionalChinese(const QString &localeName)
{
    const QLocale locale(wholeName(localeName));
    return locale.language() == QLocale::Chinese &&
           locale.script() == QLocale::TraditionalHanScript;
}

const char kTraditionalChinese[] = "zh_TW";

// The languages whose toolkit texts (buttons, boxes) the window shows: the catalogue's, and
// Norwegian and Swedish. Any other file the system holds would put foreign buttons beside
// English pages, and a Hebrew, Arabic or Persian one turns the whole window right to left.
bool toolkitLanguage(const QString &localeName)
{
    static const QStringList languages{
        QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"),
        QStringLiteral("ja"), QStringLiteral("nb"), QStringLiteral("nl"), QStringLiteral("ru"),
        QStringLiteral("sv"), QStringLiteral("zh")};
    const QString language = wholeName(localeName).section(QLatin1Char('_'), 0, 0).toLower();
    return languages.contains(language);
}

} // namespace

int catalogueLanguage(const QString &localeName)
{
    if (isTraditionalChinese(localeName))
        return languageIndex(kTraditionalChinese);
    // An exact column name first, then the language part's two letters (languageIndex).
    const QByteArray whole = wholeName(localeName).toUtf8();
    return languageIndex(whole.constData());
}

QString qtTranslationBase(const QString &localeName)
{
    if (!toolkitLanguage(localeName))
        return QString();
    const QString name =
        isTraditionalChinese(localeName) ? QLatin1String(kTraditionalChinese) : localeName;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_") + name;
}

bool installToolkitTranslation(QTranslator &translator, const QString &localeName)
{
    const QString base = qtTranslationBase(localeName);
    // An empty name would have the translator read a ".qm" from the working folder.
    const bool loaded = !base.isEmpty() && translator.load(base);
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

QString systemLocaleName()
{
    return QLocale().name();
}

WizardMode startupMode()
{
    return detectWizardMode(QCoreApplication::applicationFilePath());
}
