// What the system gives the start-up: the catalogue column and the toolkit translation from
// the locale (its whole name, its script for Chinese, else its language part), the mode from
// the executable's real path.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "MessageCatalogue.h"
#include "StartupChoices.h"

namespace {

// A file of the system's Qt translations folder by its name; "" stays "" (no file).
QString systemFile(const char *name)
{
    return *name ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
                       QString::fromUtf8(name)
                 : QString();
}

void addRow(const char *name, const char *locale, const char *column, const char *qtFile,
            const char *loaded)
{
    QTest::newRow(name) << QString::fromUtf8(locale) << QString::fromUtf8(column)
                        << systemFile(qtFile) << systemFile(loaded);
}

} // namespace

class TestStartupChoices : public QObject
{
    Q_OBJECT

private slots:
    void localeChoices_data();
    void localeChoices();
    void toolkitTranslationEveryColumn_data();
    void toolkitTranslationEveryColumn();
    void localeFromEnvironment_data();
    void localeFromEnvironment();
    void modeFromExecutablePath_data();
    void modeFromExecutablePath();
};

void TestStartupChoices::localeChoices_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("qtFile");
    QTest::addColumn<QString>("loaded"); // the system's file the translator finds, "" none

    addRow("fr_FR", "fr_FR", "fr_FR", "qt_fr_FR", "qt_fr.qm");
    addRow("fr_CA-french-column", "fr_CA", "fr_FR", "qt_fr_CA", "qt_fr.qm");
    addRow("de_AT-german-column", "de_AT", "de_DE", "qt_de_AT", "qt_de.qm");
    addRow("zh_TW-traditional", "zh_TW", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
    addRow("zh_TW-with-encoding", "zh_TW.UTF-8", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
    addRow("zh_HK-traditional", "zh_HK", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
    addRow("zh_MO-traditional", "zh_MO", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
    addRow("zh_Hant-script-traditional", "zh_Hant_CN", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
    // Every other Chinese locale is of the simplified script: the toolkit's one file of it.
    addRow("zh_Hans-script-simplified", "zh_Hans_HK", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    addRow("zh_Hans_SG-script-simplified", "zh_Hans_SG", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    addRow("zh-simplified", "zh", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    addRow("zh_CN-simplified", "zh_CN", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    addRow("zh_SG-simplified", "zh_SG", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    addRow("zh_SG-with-encoding", "zh_SG.UTF-8", "zh_CN", "qt_zh_CN", "qt_zh_CN.qm");
    // English pages: the toolkit's English buttons, though the system has Portuguese ones.
    addRow("pt_BR-english-column", "pt_BR", "en_US", "", "");
    addRow("de_DE-with-modifier", "de_DE@euro", "de_DE", "qt_de_DE@euro", "qt_de.qm");
    addRow("C-english", "C", "en_US", "", "");
    addRow("empty-english", "", "en_US", "", "");
    // The files are named in the toolkit's case, whatever case the locale came in.
    addRow("upper-case-language", "JA_JP", "ja_JP", "qt_ja_JP", "qt_ja.qm");
    addRow("upper-case-with-encoding", "FR_CA.UTF-8", "fr_FR", "qt_fr_CA.UTF-8", "qt_fr.qm");
    addRow("lower-case-territory", "de_at", "de_DE", "qt_de_AT", "qt_de.qm");
    addRow("upper-case-traditional", "ZH_TW", "zh_TW", "qt_zh_TW", "qt_zh_TW.qm");
}

// Guards against a Chinese locale of the traditional script given the simplified column or
// no toolkit file, and against a whole-name match that changes another locale's column.
void TestStartupChoices::localeChoices()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, qtFile);
    QFETCH(QString, loaded);

    const int index = catalogueLanguage(locale);
    QVERIFY(index >= 0 && index < LanguageCount);
    QCOMPARE(QString::fromUtf8(languageNames[index]), column);
    QCOMPARE(qtTranslationBase(locale), qtFile);

    // The file search falls back from the full name to the language, and that file holds
    // the toolkit texts the wizard shows (its navigation buttons).
    QTranslator translator;
    QCOMPARE(installToolkitTranslation(translator, locale), !loaded.isEmpty());
    const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    QCOMPARE(translator.filePath(), loaded);
    if (!loaded.isEmpty())
        QVERIFY(!translator.translate("QWizard", "&Next >").isEmpty());
}

void TestStartupChoices::toolkitTranslationEveryColumn_data()
{
    QTest::addColumn<int>("column");
    for (int i = 0; i < LanguageCount; ++i) {
        if (i != EnglishLanguage)
            QTest::newRow(languageNames[i]) << i;
    }
}

// Guards against navigation buttons and box buttons left in English beside translated texts:
// the toolkit's translation the entry loads for each column, from the system's folder.
void TestStartupChoices::toolkitTranslationEveryColumn()
{
    QFETCH(int, column);
    QTranslator translator;
    const QString file = qtTranslationBase(QLatin1String(languageNames[column]));
    QVERIFY2(translator.load(file), qPrintable(file));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    for (const auto &[context, source] :
         {std::pair{"QWizard", "&Next >"}, std::pair{"QWizard", "< &Back"},
          std::pair{"QPlatformTheme", "&Yes"}, std::pair{"QPlatformTheme", "Cancel"}}) {
        const QString shown = QCoreApplication::translate(context, source);
        QVERIFY2(shown != QLatin1String(source), source);
    }
    if (column == languageIndex("de_DE"))
        QCOMPARE(QCoreApplication::translate("QWizard", "&Next >"), QStringLiteral("&Weiter >"));
}

void TestStartupChoices::localeFromEnvironment_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE, over none of the locale's
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("loaded"); // "" none: the toolkit's English texts
    // The translations folder the entry is given holds this file alone ("" the system's folder);
    // loaded then names the file in that folder.
    QTest::addColumn<QString>("ownFile");

    const QString tw = systemFile("qt_zh_TW.qm");
    QTest::newRow("LANG-zh_TW") << QStringList{"LANG=zh_TW.UTF-8"} << "zh_TW" << tw << QString();
    QTest::newRow("LANG-zh_HK") << QStringList{"LANG=zh_HK.UTF-8"} << "zh_TW" << tw << QString();
    QTest::newRow("LANG-zh_Hant_HK")
        << QStringList{"LANG=zh_Hant_HK.UTF-8"} << "zh_TW" << tw << QString();
    QTest::newRow("LC_ALL-zh_MO-over-LANG")
        << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=zh_MO.UTF-8"} << "zh_TW" << tw << QString();
    QTest::newRow("LC_MESSAGES-zh_TW-over-LANG")
        << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_TW.UTF-8"} << "zh_TW" << tw << QString();
    QTest::newRow("LANG-zh_CN") << QStringList{"LANG=zh_CN.UTF-8"} << "zh_CN"
                                << systemFile("qt_zh_CN.qm") << QString();
    QTest::newRow("LANG-zh_SG") << QStringList{"LANG=zh_SG.UTF-8"} << "zh_CN"
                                << systemFile("qt_zh_CN.qm") << QString();
    QTest::newRow("LANG-de_AT") << QStringList{"LANG=de_AT.UTF-8"} << "de_DE"
                                << systemFile("qt_de.qm") << QString();
    QTest::newRow("LANG-fr_FR") << QStringList{"LANG=fr_FR.UTF-8"} << "fr_FR"
                                << systemFile("qt_fr.qm") << QString();
    QTest::newRow("LANG-ja_JP") << QStringList{"LANG=ja_JP.UTF-8"} << "ja_JP"
                                << systemFile("qt_ja.qm") << QString();
    // Swedish and Norwegian keep the toolkit's own buttons beside the English pages. Debian
    // ships no qt_nb: the entry is given a folder that holds one.
    QTest::newRow("LANG-sv_SE") << QStringList{"LANG=sv_SE.UTF-8"} << "en_US"
                                << systemFile("qt_sv.qm") << QString();
    QTest::newRow("LANG-nb_NO") << QStringList{"LANG=nb_NO.UTF-8"} << "en_US"
                                << "qt_nb.qm"
                                << "qt_nb.qm";
    // Languages the system's toolkit speaks but the pages do not: English buttons, and no
    // right-to-left window for Hebrew, Arabic or Persian.
    for (const char *locale : {"pt_BR", "pl_PL", "he_IL", "ar_EG", "fa_IR", "tr_TR"})
        QTest::addRow("LANG-%s", locale)
            << QStringList{QStringLiteral("LANG=%1.UTF-8").arg(QLatin1String(locale))} << "en_US"
            << "" << QString();
    QTest::newRow("LANG-C") << QStringList{"LANG=C"} << "en_US"
                            << "" << QString();
}

// Guards against a traditional-Chinese system locale shown in simplified Chinese (the column
// taken from the language "zh" alone) or under the toolkit's English buttons, and against a
// locale outside the pages' languages given the toolkit's buttons of its own language or, for
// Hebrew, Arabic and Persian, a mirrored window, also by a stray ".qm" in the folder the
// wizard is started from: the locale as it reaches a started program, from LANG, LC_MESSAGES
// or LC_ALL, and the translation the entry installs for it.
void TestStartupChoices::localeFromEnvironment()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, column);
    QFETCH(QString, loaded);
    QFETCH(QString, ownFile);

    QTemporaryDir startedIn;
    QVERIFY(startedIn.isValid());
    QVERIFY(QFile::copy(systemFile("qtbase_he.qm"), startedIn.filePath(QStringLiteral(".qm"))));
    QStringList arguments{QStringLiteral("language")};
    QTemporaryDir translations;
    if (!ownFile.isEmpty()) {
        // Any of the toolkit's catalogues under the name looked for: it translates the buttons.
        QVERIFY(translations.isValid());
        QVERIFY(QFile::copy(systemFile("qtbase_de.qm"), translations.filePath(ownFile)));
        arguments << translations.path();
        loaded = translations.filePath(loaded);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(startedIn.path());
    p.start(QStringLiteral(ORVALON_ENTRY_PROBE), arguments);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), column);
    QCOMPARE(lines.value(1), loaded);
    const QString next = lines.value(2);
    QVERIFY2(!next.isEmpty(), "no Next text");
    QCOMPARE(next != QLatin1String("&Next >"), !loaded.isEmpty());
    QCOMPARE(lines.value(3), QStringLiteral("ltr"));
}

void TestStartupChoices::modeFromExecutablePath_data()
{
    QTest::addColumn<QString>("file"); // where a copy of the program is put
    QTest::addColumn<QString>("link"); // a link to it that is run instead ("" none)
    QTest::addColumn<int>("mode");

    QTest::newRow("plain-path-normal") << "bin/orvalon-wizard"
                                       << "" << int(NormalMode);
    QTest::newRow("word-in-folder-mfg") << "plukorvendisbah/orvalon-wizard"
                                        << "" << int(MfgMode);
    QTest::newRow("word-in-file-name-mfg") << "bin/plukorvendisbah"
                                           << "" << int(MfgMode);
    QTest::newRow("upper-case-word-normal") << "PLUKORVENDISBAH/orvalon-wizard"
                                            << "" << int(NormalMode);
    // The path is the real file's: a link's own name does not count.
    QTest::newRow("link-named-with-word-normal") << "bin/orvalon-wizard"
                                                 << "plukorvendisbah" << int(NormalMode);
    QTest::newRow("plain-link-to-word-folder-mfg") << "plukorvendisbah/orvalon-wizard"
                                                   << "wizard-link" << int(MfgMode);
}

// The mode a started program takes from where it lies, as the wizard's main() reads it.
void TestStartupChoices::modeFromExecutablePath()
{
    QFETCH(QString, file);
    QFETCH(QString, link);
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QVERIFY(QFile::copy(QStringLiteral(ORVALON_ENTRY_PROBE), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString program = copy;
    if (!link.isEmpty()) {
        program = dir.filePath(link);
        QVERIFY(QFile::link(copy, program));
    }

    QProcess p;
    p.start(program, {QStringLiteral("mode")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray::number(mode));
}

QTEST_GUILESS_MAIN(TestStartupChoices)
#include "tst_startupchoices.moc"
