// What the system gives the start-up: the catalogue column from the locale's language part
// only, the toolkit translation from its full name, the mode from the executable's real path.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "MessageCatalogue.h"
#include "StartupChoices.h"

namespace {

void addRow(const char *name, const char *locale, const char *column, const char *qtFile,
            const char *loaded)
{
    QTest::newRow(name) << QString::fromUtf8(locale) << QString::fromUtf8(column)
                        << QString::fromUtf8(qtFile) << QString::fromUtf8(loaded);
}

} // namespace

class TestStartupChoices : public QObject
{
    Q_OBJECT

private slots:
    void localeChoices_data();
    void localeChoices();
    void modeFromExecutablePath_data();
    void modeFromExecutablePath();
};

void TestStartupChoices::localeChoices_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("qtFile");
    QTest::addColumn<QString>("loaded"); // the embedded file the translator finds, "" none

    addRow("fr_FR", "fr_FR", "fr_FR", ":/translations/qt_fr_FR", ":/translations/qt_fr.qm");
    addRow("de_AT-german-column", "de_AT", "de_DE", ":/translations/qt_de_AT",
           ":/translations/qt_de.qm");
    // The column comes from "zh" alone; the toolkit still gets the traditional texts.
    addRow("zh_TW-simplified-column-traditional-toolkit", "zh_TW", "zh_CN",
           ":/translations/qt_zh_TW", ":/translations/qt_zh_TW.qm");
    addRow("pt_BR-english-no-toolkit-file", "pt_BR", "en_US", ":/translations/qt_pt_BR", "");
    addRow("C-english", "C", "en_US", ":/translations/qt_C", "");
    addRow("empty-english", "", "en_US", ":/translations/qt_", "");
    addRow("upper-case-language", "JA_JP", "ja_JP", ":/translations/qt_JA_JP", "");
}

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
    QCOMPARE(translator.load(qtFile), !loaded.isEmpty());
    QCOMPARE(translator.filePath(), loaded);
    if (!loaded.isEmpty())
        QVERIFY(!translator.translate("QWizard", "&Next >").isEmpty());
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
