#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "CatalogueLinkMarks.h"
#include "MessageCatalogue.h"

namespace {

// Targets with characters that must be escaped inside an attribute.
CatalogueLinks testLinks()
{
    return {QStringLiteral("https://help.example.test/ask?a=1&b=\"2\""),
            QStringLiteral("https://web.example.test/app/station"),
            QStringLiteral("https://accounts.example.test/access/signup")};
}

// The two-part rows, prefix first: a value goes between the halves.
const int twoPartRows[][2] = {{8, 9}, {13, 14}, {35, 36}, {51, 52}, {61, 62}};

int pairedSuffix(int row)
{
    for (const auto &p : twoPartRows)
        if (p[0] == row)
            return p[1];
    return 0;
}

bool isSuffix(int row)
{
    for (const auto &p : twoPartRows)
        if (p[1] == row)
            return true;
    return false;
}

const char *rawCell(int row, int language)
{
    return messageTable[(row - 1) * LanguageCount + language];
}

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// A message as it reaches a label: a two-part row with its suffix and a stand-in value.
QString unitText(int row)
{
    const int suffix = pairedSuffix(row);
    return suffix ? text(row) + QStringLiteral("VALUE") + text(suffix) : text(row);
}

QStringList hrefs(const QString &html)
{
    static const QRegularExpression re(QStringLiteral("<a href=\"([^\"]*)\">([^<]*)</a>"));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1);
        if (m.captured(2).trimmed().isEmpty())
            out << QStringLiteral("<empty link text>");
    }
    out.sort();
    return out;
}

// Counts of the markup a translation must keep, and the keyboard mnemonics ("&X").
QString markupShape(const QString &html)
{
    static const char *const tags[] = {"<ul>", "</ul>", "<li>", "</li>", "<br />", "<a ", "</a>"};
    QStringList counts;
    for (const char *tag : tags)
        counts << QString::number(html.count(QLatin1String(tag)));
    static const QRegularExpression mnemonic(QStringLiteral("&(?![a-z]+;|#)"));
    counts << QString::number(html.count(mnemonic));
    return counts.join(QLatin1Char(' '));
}

QString withoutMarkup(QString html)
{
    static const QRegularExpression anchor(QStringLiteral("<a href=\"[^\"]*\">"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return html.remove(anchor).remove(tag);
}

// Latin words allowed inside the Japanese, Chinese and Russian texts: names and codes.
const QSet<QString> &latinNames()
{
    static const QSet<QString> names = {
        QStringLiteral("Orvalon"), QStringLiteral("orvalon"),
        QStringLiteral("Wi-Fi"),   QStringLiteral("SSID"),
        QStringLiteral("DHCP"),    QStringLiteral("DNS"),
        QStringLiteral("IP"),      QStringLiteral("MAC"),
        QStringLiteral("USB"),     QStringLiteral("micro-USB"),
        QStringLiteral("WEP"),     QStringLiteral("WPA"),
        QStringLiteral("WPA2"),    QStringLiteral("AES"),
        QStringLiteral("TKIP"),    QStringLiteral("root"),
        QStringLiteral("A"),       QStringLiteral("C"),
        QStringLiteral("S"),       QStringLiteral("E"),
        QStringLiteral("VALUE"),   QStringLiteral("web.example.test"),
    };
    return names;
}

// Cells whose correct translation is the English word itself.
bool sameAsEnglishAllowed(int row, int language, const QString &english)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    if (!english.contains(letter))
        return true; // punctuation only, such as a suffix "."
    static const QSet<QPair<int, int>> words = {
        {47, languageIndex("fr")}, // "Configuration"
        {57, languageIndex("it")}, // "Password:"
    };
    return words.contains({row, language});
}

} // namespace

class TestMessageCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void languageIndexOf_data();
    void languageIndexOf();
    void fallbackPerCell();
    void linkTargets();
    void composeEscapesValue();
    void wholeTable_data();
    void wholeTable();
};

void TestMessageCatalogue::cleanup()
{
    setLinkTargets(defaultCatalogueLinks());
    setLanguage(EnglishLanguage);
}

void TestMessageCatalogue::languageIndexOf_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("expected");
    QTest::newRow("fr_FR") << QByteArray("fr_FR") << false << 3;
    QTest::newRow("fr") << QByteArray("fr") << false << 3;
    QTest::newRow("FR") << QByteArray("FR") << false << 3;
    QTest::newRow("fr_CA") << QByteArray("fr_CA") << false << 3;
    QTest::newRow("zh_TW-exact") << QByteArray("zh_TW") << false << 9;
    QTest::newRow("zh-first-match") << QByteArray("zh") << false << 8;
    QTest::newRow("zh_HK") << QByteArray("zh_HK") << false << 8;
    QTest::newRow("de") << QByteArray("de") << false << 0;
    QTest::newRow("de_AT") << QByteArray("de_AT") << false << 0;
    QTest::newRow("ja") << QByteArray("ja") << false << 5;
    QTest::newRow("ru_RU") << QByteArray("ru_RU") << false << 7;
    QTest::newRow("en_GB") << QByteArray("en_GB") << false << 1;
    QTest::newRow("pt_BR-unknown") << QByteArray("pt_BR") << false << 1;
    QTest::newRow("nb-unknown") << QByteArray("nb") << false << 1;
    QTest::newRow("single-letter") << QByteArray("f") << false << 1;
    QTest::newRow("empty") << QByteArray("") << false << 1;
    QTest::newRow("C-locale") << QByteArray("C") << false << 1;
    QTest::newRow("null") << QByteArray() << true << 1;
}

// Guards against a wrong step order (the exact name first), a case-sensitive two-letter
// match, and an unknown or short locale that does not fall back to English.
void TestMessageCatalogue::languageIndexOf()
{
    QFETCH(QByteArray, locale);
    QFETCH(bool, isNull);
    QFETCH(int, expected);
    QCOMPARE(languageIndex(isNull ? nullptr : locale.constData()), expected);
}

// Guards against a fallback per table instead of per cell, copied texts, and reads past the
// table or with an out-of-range language.
void TestMessageCatalogue::fallbackPerCell()
{
    // Row 1 is translated everywhere, row 2 only in German, row 3 only in English.
    static const char *const fixture[3 * LanguageCount] = {
        "de1", "en1", "es1", "fr1", "it1", "ja1", "nl1", "ru1", "cn1", "tw1",
        "de2", "en2", "",    "",    "",    "",    "",    "",    "",    "",
        "",    "en3", "",    "",    "",    "",    "",    "",    "",    "",
    };
    setLanguage(5, fixture, 3);
    QCOMPARE(uiText(MessageId(1)), fixture[5]); // pointer identity: nothing copied
    QCOMPARE(uiText(MessageId(2)), fixture[LanguageCount + 1]);
    QCOMPARE(uiText(MessageId(3)), fixture[2 * LanguageCount + 1]);
    QCOMPARE(uiText(MessageId(4)), "");
    QCOMPARE(uiText(MessageId(0)), "");
    QCOMPARE(uiText(MessageId(MessageCount + 1)), "");

    setLanguage(0, fixture, 3);
    QCOMPARE(uiText(MessageId(2)), fixture[LanguageCount]);
    QCOMPARE(uiText(MessageId(3)), fixture[2 * LanguageCount + 1]);

    setLanguage(LanguageCount, fixture, 3);
    QCOMPARE(uiText(MessageId(1)), fixture[1]);
    setLanguage(-1, fixture, 3);
    QCOMPARE(uiText(MessageId(1)), fixture[1]);

    // The real table: a row without links points straight into it.
    setLanguage(0);
    QCOMPARE(uiText(MsgIndoor), rawCell(MsgIndoor, 0));
}

// Guards against link targets typed into the texts, unescaped targets and marks left in
// the shown text.
void TestMessageCatalogue::linkTargets()
{
    static const char *const fixture[2 * LanguageCount] = {
        "", "see " WEBAPP_LINK " or " SUPPORT_LINK("us"),
        "", "",
        "", "",
        "", "",
        "", "",
        "", "x " SIGNUP_LINK("join") ".",
        "", "",
        "", "",
        "", "",
        "", "",
    };
    setLanguage(EnglishLanguage, fixture, 2);
    const CatalogueLinks defaults = defaultCatalogueLinks();
    QCOMPARE(text(1),
             QStringLiteral("see <a href=\"%1\">%2</a> or <a href=\"%3\">us</a>")
                 .arg(defaults.webAppUrl, QUrl(defaults.webAppUrl).host(), defaults.supportUrl));

    setLinkTargets(testLinks());
    QCOMPARE(text(1), QStringLiteral("see <a href=\"https://web.example.test/app/station\">"
                                     "web.example.test</a> or <a href=\"https://"
                                     "help.example.test/ask?a=1&amp;b=&quot;2&quot;\">us</a>"));
    QCOMPARE(text(2),
             QStringLiteral("x <a href=\"https://accounts.example.test/access/signup\">join</a>."));

    // An empty field keeps the built-in target.
    setLinkTargets({QString(), QString(), QStringLiteral("https://s.example.test/")});
    QVERIFY(text(1).contains(defaults.supportUrl));
    QCOMPARE(text(2), QStringLiteral("x <a href=\"https://s.example.test/\">join</a>."));
}

// Guards against an inserted value (an e-mail address, a button text) that injects markup.
void TestMessageCatalogue::composeEscapesValue()
{
    setLanguage(EnglishLanguage);
    const QString joined =
        composeRich(MessageId(8), QStringLiteral("<b>a&b</b>@x.test"), MessageId(9));
    QCOMPARE(joined, text(8) + QStringLiteral("&lt;b&gt;a&amp;b&lt;/b&gt;@x.test") + text(9));

    const QString link = composeRichLink(MessageId(35), QStringLiteral("https://d.test/?a=1&b=2"),
                                         QStringLiteral("the <site>"), MessageId(36));
    QCOMPARE(link,
             text(35) +
                 QStringLiteral("<a href=\"https://d.test/?a=1&amp;b=2\">the &lt;site&gt;</a>") +
                 text(36));
}

void TestMessageCatalogue::wholeTable_data()
{
    QTest::addColumn<int>("language");
    for (int l = 0; l < LanguageCount; ++l)
        QTest::newRow(languageNames[l]) << l;
}

// Guards against untranslated or half-translated cells, links and markup that differ from
// the English row, lost halves of a two-part row, placeholder words and English fragments.
void TestMessageCatalogue::wholeTable()
{
    QFETCH(int, language);
    setLinkTargets(testLinks());

    QStringList english(MessageCount + 1);
    setLanguage(EnglishLanguage);
    for (int row = 1; row <= MessageCount; ++row) {
        QVERIFY2(rawCell(row, EnglishLanguage)[0] != '\0', qPrintable(QString::number(row)));
        english[row] = unitText(row);
    }
    QStringList englishCells(MessageCount + 1);
    for (int row = 1; row <= MessageCount; ++row)
        englishCells[row] = text(row);

    setLanguage(language);
    const QByteArray code = QByteArray(languageNames[language]).left(2);
    const bool nonLatin = code == "ja" || code == "ru" || code == "zh";
    static const QRegularExpression latinWord(
        QStringLiteral("[A-Za-z][A-Za-z0-9.-]*[A-Za-z0-9]|[A-Za-z]"));
    static const QRegularExpression placeholder(
        QStringLiteral("__|AIDE_|DE_PERSISTE|\\{[a-z-]+\\}"));
    static const QRegularExpression doubledWord(QStringLiteral("\\b(\\w+)\\s+\\1\\b"));
    static const QRegularExpression spaceBeforeMark(QStringLiteral(" [!?]"));
    static const QRegularExpression articleBeforeVowel(QStringLiteral("\\b[Aa] [AEIOaeio]"));
    QStringList faults;
    for (int row = 1; row <= MessageCount; ++row) {
        const QString where = QStringLiteral("row %1: ").arg(row);
        const QString cell = text(row);
        if (rawCell(row, language)[0] == '\0')
            faults << where + QStringLiteral("empty");
        if (cell.contains(placeholder))
            faults << where + QStringLiteral("placeholder in ") + cell;
        if (language != EnglishLanguage && cell == englishCells[row] &&
            !sameAsEnglishAllowed(row, language, cell))
            faults << where + QStringLiteral("same as English: ") + cell;
        if (cell.count(QLatin1String("<ul>")) != cell.count(QLatin1String("</ul>")) ||
            cell.count(QLatin1String("<li>")) != cell.count(QLatin1String("</li>")))
            faults << where + QStringLiteral("unbalanced list");
        if (nonLatin) {
            for (auto it = latinWord.globalMatch(withoutMarkup(cell)); it.hasNext();) {
                const QString word = it.next().captured(0);
                if (!latinNames().contains(word))
                    faults << where + QStringLiteral("Latin word \"%1\" in %2").arg(word, cell);
            }
        }
        // Typing slips: a doubled word ("the the"), a plain space before "!" or "?" (French
        // keeps its space there, a no-break one, so the mark never starts a line), and in
        // English "a" before a vowel ("a Orvalon").
        const QString plain = withoutMarkup(cell);
        if (const auto m = doubledWord.match(plain); m.hasMatch())
            faults << where + QStringLiteral("doubled word \"%1\"").arg(m.captured(0));
        if (plain.contains(spaceBeforeMark))
            faults << where + QStringLiteral("space before a mark in ") + plain;
        if (language == EnglishLanguage && plain.contains(articleBeforeVowel))
            faults << where + QStringLiteral("\"a\" before a vowel in ") + plain;
        // The shortcut file is named after the station's name: no folder separator.
        if (row == 60 && cell.contains(QLatin1Char('/')))
            faults << where + QStringLiteral("file name with '/'");
        if (isSuffix(row))
            continue; // checked with its prefix
        const QString unit = unitText(row);
        if (hrefs(unit) != hrefs(english[row]))
            faults << where + QStringLiteral("links %1, English %2")
                                  .arg(hrefs(unit).join(QLatin1Char(' ')),
                                       hrefs(english[row]).join(QLatin1Char(' ')));
        if (markupShape(unit) != markupShape(english[row]))
            faults << where + QStringLiteral("markup %1, English %2")
                                  .arg(markupShape(unit), markupShape(english[row]));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_messagecatalogue.moc"
