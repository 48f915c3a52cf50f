#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <limits>

#include "JsonWriter.h"

class TestJsonWriter : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void golden_data();
    void golden();
    void unwritable_data();
    void unwritable();
    void everyCodeUnitReadsBack();
};

void TestJsonWriter::golden_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty-array") << QVariant(QVariantList()) << QByteArray("[  ]");
    QTest::newRow("empty-object") << QVariant(QVariantMap()) << QByteArray("{  }");
    QTest::newRow("empty-string-list") << QVariant(QStringList()) << QByteArray("[  ]");
    QTest::newRow("null") << QVariant() << QByteArray("null");
    QTest::newRow("json-null") << QVariant::fromValue(nullptr) << QByteArray("null");
    QTest::newRow("empty-string") << QVariant(QString("")) << QByteArray("\"\"");
    QTest::newRow("null-string") << QVariant(QString()) << QByteArray("\"\"");
    QTest::newRow("scalars")
        << QVariant(QVariantList{true, false, -5, 4294967295u,
                                 std::numeric_limits<qlonglong>::min(),
                                 std::numeric_limits<qulonglong>::max(),
                                 QVariant::fromValue<uchar>(255), QVariant::fromValue<short>(-7)})
        << QByteArray("[ true, false, -5, 4294967295, -9223372036854775808, "
                      "18446744073709551615, 255, -7 ]");
    QTest::newRow("doubles") << QVariant(QVariantList{0.1, -2.5, 3.0, 1e21})
                             << QByteArray("[ 0.1, -2.5, 3, 1e+21 ]");
    // Only backslash and double quote are escaped among printable ASCII; '/' stays as it is.
    QTest::newRow("short-escapes")
        << QVariant(QString("q\"b\\s/t\tn\nr\rb\bf\f"))
        << QByteArray(R"("q\"b\\s/t\tn\nr\rb\bf\f")");
    QTest::newRow("controls") << QVariant(QString(QChar(0)) + QString("\x01\x1f\x7f|"))
                              << QByteArray(R"("\u0000\u0001\u001f)" "\x7f" R"(|")");
    QTest::newRow("non-ascii") << QVariant(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80"))
                               << QByteArray(R"("caf\u00e9 \u20ac\ud83d\ude00")");
    QTest::newRow("bytes-utf8") << QVariant(QByteArray("caf\xc3\xa9"))
                                << QByteArray(R"("caf\u00e9")");
    QTest::newRow("bytes-invalid-utf8") << QVariant(QByteArray("a\xff"))
                                        << QByteArray(R"("a\ufffd")");
    // Members are ordered by UTF-16 code unit: upper case before lower case.
    QTest::newRow("key-order")
        << QVariant(QVariantMap{{"b", 1}, {"a", 2}, {"B", 3}, {"Timestamp", 4u}, {"ApiIpInfo", ""}})
        << QByteArray(R"({ "ApiIpInfo" : "", "B" : 3, "Timestamp" : 4, "a" : 2, "b" : 1 })");
    QTest::newRow("hash-sorted") << QVariant(QVariantHash{{"z", 1}, {"m", 2}, {"a", 3}})
                                 << QByteArray(R"({ "a" : 3, "m" : 2, "z" : 1 })");
    QTest::newRow("escaped-key") << QVariant(QVariantMap{{QString::fromUtf8("k\"\xc3\xa9"), 1}})
                                 << QByteArray(R"({ "k\"\u00e9" : 1 })");
    QTest::newRow("module-list")
        << QVariant::fromValue(QByteArrayList{"70:ee:50:00:00:01", "03:00:00:00:00:02"})
        << QByteArray(R"([ "70:ee:50:00:00:01", "03:00:00:00:00:02" ])");
    QTest::newRow("nested")
        << QVariant(QVariantList{QVariantList{}, QVariantMap{},
                                 QVariantMap{{"l", QStringList{"x", "y"}}}})
        << QByteArray(R"([ [  ], {  }, { "l" : [ "x", "y" ] } ])");
    // A small statistics log: key-only record, a key before and one after "Timestamp", a list
    // value mixing bytes, bool, unsigned and a text that needs escapes.
    QTest::newRow("log")
        << QVariant(QVariantList{
               QVariantMap{{"OrvalonWizard", QString("")}, {"Timestamp", 1700000000u}},
               QVariantMap{{"InstallerVersion", 27648}, {"Timestamp", 1700000000u}},
               QVariantMap{{"ApiIpInfo", QVariantList{QByteArray("FR"), true, 16383u,
                                                      QString::fromUtf8("a\"\\\t\xc3\xa9")}},
                           {"Timestamp", 1700000001u}},
               QVariantMap{{"Timestamp", 1700000002u}, {"WifiChangePwSv", 0}}})
        << QByteArray(R"([ { "OrvalonWizard" : "", "Timestamp" : 1700000000 }, )"
                      R"({ "InstallerVersion" : 27648, "Timestamp" : 1700000000 }, )"
                      R"({ "ApiIpInfo" : [ "FR", true, 16383, "a\"\\\t\u00e9" ], )"
                      R"("Timestamp" : 1700000001 }, )"
                      R"({ "Timestamp" : 1700000002, "WifiChangePwSv" : 0 } ])");
}

// Guards against any drift from the exact text the server has always received: spacing,
// escapes, member order, empty containers, number and null spellings.
void TestJsonWriter::golden()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, text);
    const QByteArray out = JsonWriter::write(value);
    QCOMPARE(out, text);
    QVERIFY(!out.isNull());
}

void TestJsonWriter::unwritable_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("unknown-type") << QVariant(QUrl(QStringLiteral("https://example.invalid/")));
    QTest::newRow("deep-in-list")
        << QVariant(QVariantList{1, QVariantMap{{"k", QVariantList{QVariant(QUrl())}}}});
    QTest::newRow("nan-in-map") << QVariant(QVariantMap{{"k", std::nan("")}});
}

// Guards against writing invalid JSON (or half a text) instead of reporting the failure that
// stops the upload.
void TestJsonWriter::unwritable()
{
    QFETCH(QVariant, value);
    QVERIFY(JsonWriter::write(value).isNull());
}

// Guards against an escape that a standard JSON reader decodes to something else, for every
// UTF-16 code unit (surrogates as pairs), and against any raw control or non-ASCII byte.
void TestJsonWriter::everyCodeUnitReadsBack()
{
    QString all;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (u < 0xD800 || u > 0xDFFF)
            all += QChar(char16_t(u));
    }
    all += QString::fromUtf8("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"); // U+1F600, U+10FFFF
    const QByteArray text = JsonWriter::write(QVariantMap{{all, QVariantList{all}}});
    for (const char c : text)
        QVERIFY2(c >= 0x20 && c <= 0x7F, "only ASCII without control characters may appear");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QVariantMap back = doc.object().toVariantMap();
    QCOMPARE(back.firstKey(), all);
    QCOMPARE(back.first().toList().value(0).toString(), all);
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
