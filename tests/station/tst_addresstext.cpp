/*
 * Checks, mostly from tables, the functions that turn raw bytes into address text, read such text
 * back, label modules and take a country code out of a locale name. The data slots fill the
 * tables, and Qt Test runs the slot of the matching name once per row. The country code of the
 * environment needs a process of its own: the program starts itself again as a child with chosen
 * locale variables, and that child prints its answer instead of running tests. A single
 * environment variable tells the two roles apart.
 */
#include <QRegularExpression>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include "AddressText.h"
#include "LocaleCountry.h"

namespace {

// Set in the child process that reports the country code of its own environment.
const char kChildVar[] = "ORVALON_TEST_COUNTRY_CHILD";

// The result points into the buffer of b, so it holds only while b lives and is not changed.
const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

class TestAddressText : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void bytesToText_data();
    void bytesToText();
    void ipv4ToText();
    void macToHex();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void macFromText_data();
    void macFromText();
    void moduleShortLabel_data();
    void moduleShortLabel();
    void countryFromLocaleName_data();
    void countryFromLocaleName();
    void systemCountryCode_data();
    void systemCountryCode();
};

void TestAddressText::bytesToText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("hex") << QByteArray::fromHex("12ab05") << ':' << true << QByteArray("12:ab:05");
    // Hex fields are padded to two digits: 0f stays "0f" and does not shrink to "f".
    QTest::newRow("hex-leading-zero")
        << QByteArray::fromHex("000f10") << '-' << true << QByteArray("00-0f-10");
    QTest::newRow("decimal") << QByteArray::fromHex("c0a80001") << '.' << false
                             << QByteArray("192.168.0.1");
    // Decimal fields are not padded: the bytes 00, ff and 0a give 0, 255 and 10. The comma shows
    // that the separator is not tied to the number base.
    QTest::newRow("decimal-extremes")
        << QByteArray::fromHex("00ff0a") << ',' << false << QByteArray("0,255,10");
    QTest::newRow("one-byte") << QByteArray::fromHex("7f") << ':' << true << QByteArray("7f");
    QTest::newRow("empty") << QByteArray() << ':' << true << QByteArray();
}

// Guards against separators at the ends, upper-case digits or padded decimals.
void TestAddressText::bytesToText()
{
    QFETCH(QByteArray, data);
    QFETCH(char, separator);
    QFETCH(bool, hex);
    QFETCH(QByteArray, expected);
    // The leading :: is needed because this slot has the name of the function under test. An
    // unqualified call would find the slot, which takes no arguments, and would not compile.
    QCOMPARE(::bytesToText(bytes(data), int(data.size()), separator, hex), expected);
    // A null pointer gives empty text even with a positive count of 4, and a negative count gives
    // it even with real data. Both are tried with the separator and base of each row.
    QCOMPARE(::bytesToText(nullptr, 4, separator, hex), QByteArray());
    QCOMPARE(::bytesToText(bytes(data), -1, separator, hex), QByteArray());
}

// Guards against an address printed in host integer order instead of octet order.
void TestAddressText::ipv4ToText()
{
    uint32_t address;
    // Copying the octets fixes their order in memory whatever the byte order of the host. A
    // little-endian machine then holds the integer 0x0100A8C0, and the text must still begin with
    // 192.
    memcpy(&address, "\xC0\xA8\x00\x01", 4);
    QCOMPARE(::ipv4ToText(address), QByteArray("192.168.0.1"));
    QCOMPARE(::ipv4ToText(0), QByteArray("0.0.0.0"));
}

// Guards against lower-case digits or a separator in the twelve-digit form.
void TestAddressText::macToHex()
{
    // Seven bytes are given and twelve digits expected, so the trailing 99 shows that reading
    // stops after six bytes.
    const QByteArray mac = QByteArray::fromHex("0a1b2c3d4e5f99");
    QCOMPARE(::macToHex(bytes(mac)), QByteArray("0A1B2C3D4E5F"));
    QCOMPARE(::macToHex(nullptr), QByteArray());
}

void TestAddressText::hexTextToBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("mac") << QByteArray("70:EE:50:0a:1B:ff") << QByteArray::fromHex("70ee500a1bff");
    // A field that cannot be read still yields a 00 byte, so the fields after it keep their
    // positions.
    QTest::newRow("bad-field") << QByteArray("0a:ff:zz") << QByteArray::fromHex("0aff00");
    // A colon ends a field but opens none at the end of the text: "0a:" is one byte. An empty
    // field before a colon does count, so ":" alone gives 00 and "01::02" gives three bytes.
    QTest::newRow("trailing-colon") << QByteArray("0a:") << QByteArray::fromHex("0a");
    QTest::newRow("leading-colon") << QByteArray(":0a") << QByteArray::fromHex("000a");
    QTest::newRow("colon-only") << QByteArray(":") << QByteArray::fromHex("00");
    QTest::newRow("empty-middle") << QByteArray("01::02") << QByteArray::fromHex("010002");
    QTest::newRow("low-byte") << QByteArray("1ff") << QByteArray::fromHex("ff");
    // Values beyond 32 bits used to come out as 0 rather than their low byte.
    QTest::newRow("beyond-32-bits") << QByteArray("fffffffff") << QByteArray::fromHex("ff");
    // Eighteen digits make 72 bits, more than a 64-bit integer holds, and the result is still the
    // low byte, 12.
    QTest::newRow("long-field") << QByteArray("123456789abcdef012") << QByteArray::fromHex("12");
    QTest::newRow("prefix-0x") << QByteArray("0x1f") << QByteArray::fromHex("00");
    QTest::newRow("blank") << QByteArray(" 1f:2") << QByteArray::fromHex("0002");
    QTest::newRow("sign") << QByteArray("+1f:-1") << QByteArray::fromHex("0000");
    QTest::newRow("digit-then-junk") << QByteArray("1g") << QByteArray::fromHex("00");
    // The explicit length 6 keeps the bytes after the NUL, where the constructor would otherwise
    // stop. The NUL spoils its field, giving 00, and 0b is still read after the colon.
    QTest::newRow("nul-inside") << QByteArray("0a\0:0b", 6) << QByteArray::fromHex("000b");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

// Guards against fields read leniently (signs, blanks, prefixes) or wrapped wrongly.
void TestAddressText::hexTextToBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(::hexTextToBytes(text).toHex(), expected.toHex());
}

void TestAddressText::macFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    // The expected return value, which is the number of bytes stored: the count of fields, but at
    // most six.
    QTest::addColumn<int>("written");
    QTest::addColumn<QByteArray>("expected"); // out starts as ee ee ee ee ee ee
    QTest::newRow("six") << QByteArray("01:02:03:04:05:06") << 6
                         << QByteArray::fromHex("010203040506");
    QTest::newRow("seven") << QByteArray("01:02:03:04:05:06:07") << 6
                           << QByteArray::fromHex("010203040506");
    QTest::newRow("three") << QByteArray("01:02:03") << 3 << QByteArray::fromHex("010203eeeeee");
    QTest::newRow("empty") << QByteArray() << 0 << QByteArray::fromHex("eeeeeeeeeeee");
}

// Guards against writing past out or over its tail when the text is short.
void TestAddressText::macFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, written);
    QFETCH(QByteArray, expected);
    // Two bytes more than an address needs, so a seventh byte written by mistake lands inside the
    // array and shows up in the check of out[6].
    unsigned char out[8];
    memset(out, 0xEE, sizeof out);
    QCOMPARE(::macFromText(text, out), written);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 6).toHex(), expected.toHex());
    QCOMPARE(out[6], 0xEE);
}

void TestAddressText::moduleShortLabel_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("expected");
    // The first byte picks the letter (2 gives h, 3 gives i, 6 gives l, 7 gives m) and the last
    // three bytes follow as lower-case hex. This holds only when the second and third bytes are
    // zero; otherwise the full colon form comes back.
    QTest::newRow("kind-2") << QByteArray::fromHex("020000abcdef") << QByteArray("habcdef");
    QTest::newRow("kind-3") << QByteArray::fromHex("030000123456") << QByteArray("i123456");
    QTest::newRow("kind-6") << QByteArray::fromHex("060000010203") << QByteArray("l010203");
    QTest::newRow("kind-7") << QByteArray::fromHex("0700000a0b0c") << QByteArray("m0a0b0c");
    // The first byte is 2 here as well, but the whole prefix 02 5b c4 gives g instead of h. With
    // c5 as third byte, in the last row, neither rule applies and the full address is expected.
    QTest::newRow("maker-prefix") << QByteArray::fromHex("025bc4010203") << QByteArray("g010203");
    QTest::newRow("kind-1") << QByteArray::fromHex("010000123456")
                            << QByteArray("01:00:00:12:34:56");
    QTest::newRow("kind-8") << QByteArray::fromHex("080000123456")
                            << QByteArray("08:00:00:12:34:56");
    QTest::newRow("byte1-set") << QByteArray::fromHex("030100123456")
                               << QByteArray("03:01:00:12:34:56");
    QTest::newRow("byte2-set") << QByteArray::fromHex("030001123456")
                               << QByteArray("03:00:01:12:34:56");
    QTest::newRow("prefix-near-miss")
        << QByteArray::fromHex("025bc5010203") << QByteArray("02:5b:c5:01:02:03");
}

// Guards against a wrong letter for a module kind or a label for an address that has none.
void TestAddressText::moduleShortLabel()
{
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, expected);
    QCOMPARE(::moduleShortLabel(bytes(mac)), expected);
}

void TestAddressText::countryFromLocaleName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full") << QByteArray("fr_FR.UTF-8") << QStringLiteral("FR");
    QTest::newRow("plain") << QByteArray("de_CH") << QStringLiteral("CH");
    QTest::newRow("modifier") << QByteArray("sr_RS@latin") << QStringLiteral("RS");
    QTest::newRow("codeset-modifier")
        << QByteArray("de_DE.ISO-8859-15@euro") << QStringLiteral("DE");
    // The region comes back in upper case whatever its case in the name. It must be exactly two
    // letters, so "419" and "GBR" in the rows below give no country.
    QTest::newRow("lower-case-region") << QByteArray("en_us") << QStringLiteral("US");
    QTest::newRow("language-only") << QByteArray("fr") << QString();
    QTest::newRow("language-codeset") << QByteArray("fr.UTF-8") << QString();
    QTest::newRow("numeric-region") << QByteArray("es_419") << QString();
    QTest::newRow("three-letters") << QByteArray("en_GBR") << QString();
    QTest::newRow("c") << QByteArray("C") << QString();
    QTest::newRow("c-utf8") << QByteArray("C.UTF-8") << QString();
    QTest::newRow("posix") << QByteArray("POSIX") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

// Guards against a region taken from the codeset or modifier, or a non-letter region.
void TestAddressText::countryFromLocaleName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    QCOMPARE(::countryFromLocaleName(name), expected);
}

// In the three variable columns a null QString means the variable is not set, while "" means it is
// set but empty. The test slot relies on that difference.
void TestAddressText::systemCountryCode_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lang") << QString() << QString() << "de_AT.UTF-8"
                          << "AT";
    QTest::newRow("lc-all-first") << "fr_BE.UTF-8"
                                  << "it_IT"
                                  << "de_DE"
                                  << "BE";
    QTest::newRow("lc-messages-next") << QString() << "it_CH.UTF-8"
                                      << "de_DE"
                                      << "CH";
    QTest::newRow("empty-lc-all-ignored") << "" << QString() << "nl_NL"
                                          << "NL";
    // The first variable that is not empty decides, even if it names no region: LC_ALL is
    // "C.UTF-8", so the DE in LANG is not used.
    QTest::newRow("lc-all-without-region") << "C.UTF-8" << QString() << "de_DE"
                                           << "";
    // The toolkit would fill in a likely country here; the locale names none.
    QTest::newRow("language-only") << QString() << QString() << "fr.UTF-8"
                                   << "";
    QTest::newRow("nothing-set") << QString() << QString() << QString() << "";
}

// Guards against the locale variables read in the wrong order or a country the locale does
// not name; run in a child process so the real environment is read.
void TestAddressText::systemCountryCode()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("LC_ALL"), lcAll},
        {QStringLiteral("LC_MESSAGES"), lcMessages},
        {QStringLiteral("LANG"), lang},
    };
    // All three variables are removed first, because env starts as a copy of the real environment
    // and a leftover LC_ALL would override the row. Testing isNull rather than isEmpty lets the
    // row with an empty LC_ALL really set it.
    for (const auto &v : vars) {
        env.remove(v.first);
        if (!v.second.isNull())
            env.insert(v.first, v.second);
    }
    // Without this marker the child would run the whole test again and start children of its own.
    env.insert(QLatin1String(kChildVar), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // False on a timeout of 30 seconds and also when the child could not be started, so the exit
    // code and output are read only after a finished run.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()), expected);
}

// Written by hand because the child role must branch off before any test runs. Only the presence
// of the variable counts, not its value.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVar)) {
        QCoreApplication app(argc, argv);
        // No newline is added, since the parent compares the whole output with the expected code.
        // No country is thus printed as nothing at all.
        fputs(::systemCountryCode().toLatin1().constData(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestAddressText test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addresstext.moc"
