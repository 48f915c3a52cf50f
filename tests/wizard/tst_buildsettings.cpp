// Build settings: the mode test on the executable's path, the operating-system text for the
// statistics, the addresses built from the deployment settings, and the desktop shortcut the
// wizard leaves at its end.

#include "BuildSettings.h"
#include "DeploymentSettings.h"
#include "MessageCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// The entry's lines as key -> raw value; "[Desktop Entry]" must open it and every other line
// must be one key=value pair (an unescaped line break in a value would make a stray line).
QMap<QString, QString> readEntry(const QString &path, bool *wellFormed)
{
    QFile file(path);
    *wellFormed = file.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QMap<QString, QString> keys;
    if (lines.value(0) != QLatin1String("[Desktop Entry]") || !lines.last().isEmpty())
        *wellFormed = false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const qsizetype eq = lines.at(i).indexOf(QLatin1Char('='));
        if (eq <= 0 || keys.contains(lines.at(i).left(eq)))
            *wellFormed = false;
        keys.insert(lines.at(i).left(eq), lines.at(i).mid(eq + 1));
    }
    return keys;
}

// The reader's side of the desktop-entry escapes.
QString unescape(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += raw.at(i);
            continue;
        }
        const QChar e = raw.at(++i);
        out += e == QLatin1Char('s')   ? QChar(u' ')
               : e == QLatin1Char('n') ? QChar(u'\n')
               : e == QLatin1Char('t') ? QChar(u'\t')
               : e == QLatin1Char('r') ? QChar(u'\r')
                                       : e;
    }
    return out;
}

QByteArray resourceBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstBuildSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wizardMode_data();
    void wizardMode();
    void osText();
    void addressesUseTheirHosts();

    void shortcutFollowsLanguage_data();
    void shortcutFollowsLanguage();
    void shortcutReplacesExistingFile();
    void shortcutNeedsDesktopFolder_data();
    void shortcutNeedsDesktopFolder();
    void shortcutEscapesValues();
    void shortcutPassesValidator();

private:
    QString write(const QString &name, const QString &url);

    QTemporaryDir *home = nullptr;
    QByteArray savedHome, savedConfig, savedData;
};

void TstBuildSettings::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The user's folders all lie in a fresh home: Desktop by its default name, no user-dirs.
    home = new QTemporaryDir;
    QVERIFY(home->isValid());
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral(".local/share"))));
}

void TstBuildSettings::cleanup()
{
    setLanguage(EnglishLanguage);
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
    delete home;
    home = nullptr;
}

QString TstBuildSettings::write(const QString &name, const QString &url)
{
    QDir().mkpath(home->filePath(QStringLiteral("Desktop")));
    return writeDesktopShortcut(home->filePath(QStringLiteral("Desktop")),
                                home->filePath(QStringLiteral("icons")), name, url);
}

void TstBuildSettings::wizardMode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");

    QTest::newRow("word in the file name")
        << "/opt/orvalon/OrvalonWizard-plukorvendisbah" << int(MfgMode);
    QTest::newRow("word in a folder name")
        << "/home/factory/plukorvendisbah/OrvalonWizard" << int(MfgMode);
    QTest::newRow("word inside a longer name") << "/opt/xplukorvendisbahx/wizard" << int(MfgMode);
    QTest::newRow("word in upper case") << "/opt/PLUKORVENDISBAH/OrvalonWizard" << int(NormalMode);
    QTest::newRow("word in mixed case") << "/opt/Plukorvendisbah/OrvalonWizard" << int(NormalMode);
    QTest::newRow("word cut short") << "/opt/plukorvendisba/OrvalonWizard" << int(NormalMode);
    QTest::newRow("absent") << "/usr/bin/OrvalonWizard" << int(NormalMode);
    QTest::newRow("empty path") << "" << int(NormalMode);
}

// A mode test that ignores case, or looks at the file name only, opens the factory mode to the
// wrong installs or hides it from the factory's folder.
void TstBuildSettings::wizardMode()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QCOMPARE(int(detectWizardMode(path)), mode);
}

// The statistics' "System" value must be a usable text.
void TstBuildSettings::osText()
{
    const QString text = osVersionText();
    QVERIFY(!text.trimmed().isEmpty());
    QVERIFY(!text.contains(QChar(u'\0')));
    QVERIFY(text.contains(QSysInfo::kernelVersion()));
}

// The download link and the shortcut go to the web application, the version file comes from
// the firmware host: a mix-up sends the user or the check to the wrong server.
void TstBuildSettings::addressesUseTheirHosts()
{
    DeploymentSettings s;
    s.webAppHost = QStringLiteral("web.test:8443");
    s.firmwareHost = QStringLiteral("fw.test");
    QCOMPARE(webAppUrl(s), QStringLiteral("https://web.test:8443/app/station"));
    QCOMPARE(downloadUrl(s),
             QStringLiteral("https://web.test:8443/settings/download?addstation=true"));
    QCOMPARE(minVersionUrl(s),
             QUrl(QStringLiteral("https://fw.test/OrvalonWizard_MinVersion.txt")));
    QVERIFY(minVersionUrl(s).isValid());
}

void TstBuildSettings::shortcutFollowsLanguage_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("name");
    QTest::newRow("en") << QByteArray("en_US") << QStringLiteral("Orvalon Weather Station");
    QTest::newRow("fr") << QByteArray("fr_FR") << QStringLiteral("Station météo Orvalon");
    QTest::newRow("ja") << QByteArray("ja_JP") << QStringLiteral("Orvalon ウェザーステーション");
}

// The public entry point, with the user's real folders: the file and its Name= follow the
// language, URL= is the address given, and Icon= names a lasting copy of the application icon.
void TstBuildSettings::shortcutFollowsLanguage()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, name);
    setLanguage(languageIndex(locale.constData()));
    const QString desktop = home->filePath(QStringLiteral("Desktop"));
    QVERIFY(QDir().mkpath(desktop));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop);

    createDesktopShortcut("https://web.test/app/station");

    const QString path = desktop + QLatin1Char('/') + name + QStringLiteral(".desktop");
    QCOMPARE(QDir(desktop).entryList(QDir::Files | QDir::Hidden),
             QStringList{name + QStringLiteral(".desktop")});
    bool ok = false;
    const QMap<QString, QString> entry = readEntry(path, &ok);
    QVERIFY(ok);
    QCOMPARE(entry.value(QStringLiteral("Version")), QStringLiteral("1.0"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Link"));
    QCOMPARE(unescape(entry.value(QStringLiteral("Name"))), name);
    QCOMPARE(entry.value(QStringLiteral("URL")), QStringLiteral("https://web.test/app/station"));
    const QString icon = unescape(entry.value(QStringLiteral("Icon")));
    QVERIFY(QFileInfo(icon).isAbsolute());
    QVERIFY(icon.startsWith(home->filePath(QStringLiteral(".local/share/OrvalonWizard/"))));
    QCOMPARE(resourceBytes(icon), resourceBytes(QStringLiteral(":/resources/HBQAppIcon.png")));
}

// A shortcut left by an earlier run is replaced whole, not appended to or kept.
void TstBuildSettings::shortcutReplacesExistingFile()
{
    const QString desktop = home->filePath(QStringLiteral("Desktop"));
    QVERIFY(QDir().mkpath(desktop));
    const QString path = desktop + QStringLiteral("/Orvalon Weather Station.desktop");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    QCOMPARE(write(QStringLiteral("Orvalon Weather Station"),
                   QStringLiteral("https://web.test/app/station")),
             path);
    bool ok = false;
    const QMap<QString, QString> entry = readEntry(path, &ok);
    QVERIFY(ok);
    QCOMPARE(entry.value(QStringLiteral("URL")), QStringLiteral("https://web.test/app/station"));
    QVERIFY(QFileInfo(path).size() < 1000);
    // Icon copy kept and rewritten: a second run leaves one copy, still readable.
    QCOMPARE(QDir(home->filePath(QStringLiteral("icons"))).entryList(QDir::Files).size(), 1);
}

void TstBuildSettings::shortcutNeedsDesktopFolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("desktopPath"); // under the home folder
    QTest::addColumn<bool>("written");
    QTest::newRow("missing") << "missing"
                             << "Desktop" << true;
    QTest::newRow("user-dirs-names-a-missing-nested-folder") << "user-dirs"
                                                             << "Work/Bureau" << true;
    QTest::newRow("a file in its place") << "file"
                                         << "Desktop" << false;
    QTest::newRow("not writable") << "readonly"
                                  << "Desktop" << false;
}

// Guards against a shortcut silently not written on a fresh account whose Desktop folder does
// not exist yet (the folder the system names is made), and a failure that remains going
// unlogged; nothing is ever shown and the wizard closes as usual.
void TstBuildSettings::shortcutNeedsDesktopFolder()
{
    QFETCH(QString, how);
    QFETCH(QString, desktopPath);
    QFETCH(bool, written);
    const QString desktop = home->filePath(desktopPath);
    if (how == QLatin1String("user-dirs")) {
        QVERIFY(QDir().mkpath(home->filePath(QStringLiteral(".config"))));
        QFile dirs(home->filePath(QStringLiteral(".config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/" + desktopPath.toUtf8() + "\"\n");
    } else if (how == QLatin1String("file")) {
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (how == QLatin1String("readonly")) {
        if (geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        QVERIFY(QDir().mkpath(desktop));
        QVERIFY(QFile::setPermissions(desktop, QFile::ReadOwner | QFile::ExeOwner));
    }
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop);
    if (!written)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("desktop shortcut could not be")));

    createDesktopShortcut("https://web.test/app/station");

    const QString path = desktop + QStringLiteral("/Orvalon Weather Station.desktop");
    QCOMPARE(QFileInfo::exists(path), written);
    if (written) {
        bool ok = false;
        QCOMPARE(readEntry(path, &ok).value(QStringLiteral("URL")),
                 QStringLiteral("https://web.test/app/station"));
        QVERIFY(ok);
    } else if (how == QLatin1String("file")) {
        QCOMPARE(QFileInfo(desktop).size(), 0);
    } else {
        QVERIFY(QDir(desktop).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    QFile::setPermissions(desktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A name with characters that mean something in a desktop entry or a path: the file stays in
// the Desktop folder, every value reads back as given, and no value spills into a new line.
void TstBuildSettings::shortcutEscapesValues()
{
    const QString name = QStringLiteral(" Station\\1/2\n[Desktop Entry]\tExec=rm -rf ~\r=é ");
    const QString path = write(name, QStringLiteral("https://web.test/app/station?x=1&y=a b"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), home->filePath(QStringLiteral("Desktop")));
    QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String(" Station\\1-2")));

    bool ok = false;
    const QMap<QString, QString> entry = readEntry(path, &ok);
    QVERIFY(ok);
    QCOMPARE(entry.keys(),
             (QStringList{QStringLiteral("Icon"), QStringLiteral("Name"), QStringLiteral("Type"),
                          QStringLiteral("URL"), QStringLiteral("Version")}));
    QCOMPARE(unescape(entry.value(QStringLiteral("Name"))), name);
    QVERIFY(entry.value(QStringLiteral("Name")).startsWith(QLatin1String("\\s")));
    // URL= is ASCII: the address in its encoded form, the same address.
    const QString url = entry.value(QStringLiteral("URL"));
    QVERIFY(!url.contains(QLatin1Char(' ')));
    QCOMPARE(QUrl(url), QUrl(QStringLiteral("https://web.test/app/station?x=1&y=a b")));
}

// The desktop's own checker accepts the entry (plain and with awkward values).
void TstBuildSettings::shortcutPassesValidator()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate (package desktop-file-utils) is not installed");
    const QStringList names{QStringLiteral("Orvalon Weather Station"),
                            QStringLiteral("Orvalon ウェザーステーション"),
                            QStringLiteral(" a\\b/c\td ")};
    for (const QString &name : names) {
        const QString path = write(name, QStringLiteral("https://web.test/app/station"));
        QVERIFY(!path.isEmpty());
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {path});
        QVERIFY(check.waitForFinished(30000));
        const QString out = QString::fromUtf8(check.readAll());
        QVERIFY2(check.exitCode() == 0 && !out.contains(QLatin1String("error")), qPrintable(out));
    }
}

QTEST_MAIN(TstBuildSettings)
#include "tst_buildsettings.moc"
