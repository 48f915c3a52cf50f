// What the system locale chooses at start-up: the catalogue column from the language part
// only, the toolkit translation from the full name.
#include <QTest>

#include "MessageCatalogue.h"
#include "StartupLocale.h"

// Feeds a table of locale names through catalogueLanguage() and qtTranslationBase(), comparing the
// column name and resource path each gives with the row's expected ones.
class TestStartupLocale : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with localeChoices() by the _data suffix and runs that slot once per row.
    void localeChoices_data();
    void localeChoices();
};

void TestStartupLocale::localeChoices_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    // Compared whole: the prefix, then the locale exactly as given, with no file suffix.
    QTest::addColumn<QString>("qtFile");

    QTest::newRow("fr_FR") << "fr_FR"
                           << "fr_FR"
                           << ":/translations/qt_fr_FR";
    QTest::newRow("de_AT-german-column") << "de_AT"
                                         << "de_DE"
                                         << ":/translations/qt_de_AT";
    // The column comes from "zh" alone; the toolkit still gets the traditional texts.
    QTest::newRow("zh_TW-simplified-column") << "zh_TW"
                                             << "zh_CN"
                                             << ":/translations/qt_zh_TW";
    QTest::newRow("pt_BR-no-column-english") << "pt_BR"
                                             << "en_US"
                                             << ":/translations/qt_pt_BR";
    QTest::newRow("C-english") << "C"
                               << "en_US"
                               << ":/translations/qt_C";
    // Even an empty name must yield a usable index; the path then stops at "qt_".
    QTest::newRow("empty-english") << ""
                                   << "en_US"
                                   << ":/translations/qt_";
    // Case is ignored for the column but kept in the path: JA_JP finds ja_JP, yet gives qt_JA_JP.
    QTest::newRow("upper-case-language") << "JA_JP"
                                         << "ja_JP"
                                         << ":/translations/qt_JA_JP";
}

void TestStartupLocale::localeChoices()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, qtFile);

    const int index = catalogueLanguage(locale);
    // Must precede the array read: a failed QVERIFY returns at once, so languageNames is not
    // indexed out of range.
    QVERIFY(index >= 0 && index < LanguageCount);
    QCOMPARE(QString::fromUtf8(languageNames[index]), column);
    QCOMPARE(qtTranslationBase(locale), qtFile);
}

QTEST_GUILESS_MAIN(TestStartupLocale)
#include "tst_startuplocale.moc"
