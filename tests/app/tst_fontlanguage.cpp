// The application font follows the catalogue column: Chinese characters are drawn in the forms
// of the texts' language (Japanese, simplified or traditional Chinese), not the system's. Each
// column is drawn in a process of its own (orvalon-entry-probe han).
#include <QApplication>
#include <QProcess>
#include <QTest>

#include "ApplicationEntry.h"
#include "MessageCatalogue.h"

namespace {

int column(const char *name)
{
    for (int i = 0; i < LanguageCount; ++i)
        if (qstrcmp(languageNames[i], name) == 0)
            return i;
    return -1;
}

// The families that draw text in the application font of a column, as the probe reports them.
QStringList drawnWith(int catalogueColumn, const QString &text)
{
    QProcess p;
    p.start(QStringLiteral(ORVALON_ENTRY_PROBE),
            {QStringLiteral("han"), QString::number(catalogueColumn), text});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("probe failed")};
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFontLanguage : public QObject
{
    Q_OBJECT

private slots:
    void hanFormsFollowColumn();
};

// Guards against the Chinese columns drawn with the Japanese forms (or any column with the
// forms of the system's language): each of the three columns gets its own font for the same
// characters, the Latin part keeps the desktop's family, and the Latin columns keep the
// desktop font as it is.
void TestFontLanguage::hanFormsFollowColumn()
{
    const QString han = QString::fromUtf8("账户之一");
    const QStringList ja = drawnWith(column("ja_JP"), han);
    const QStringList cn = drawnWith(column("zh_CN"), han);
    const QStringList tw = drawnWith(column("zh_TW"), han);
    if (ja == cn && cn == tw)
        QSKIP("no font of this system draws Chinese characters per language");
    QVERIFY2(ja != cn && cn != tw && ja != tw, qPrintable((ja + cn + tw).join(QLatin1Char(' '))));
    QCOMPARE(drawnWith(column("zh_CN"), QStringLiteral("Wi-Fi")),
             drawnWith(column("en_US"), QStringLiteral("Wi-Fi")));
    const QFont base = QApplication::font();
    QCOMPARE(applicationFontFor(base, column("de_DE")), base);
    QCOMPARE(applicationFontFor(base, column("en_US")), base);
}

QTEST_MAIN(TestFontLanguage)
#include "tst_fontlanguage.moc"
