/*
 * Checks the functions that build requests to the cloud and read its replies, the masking of log
 * lines, and the settings taken from the environment. The functions are fed literal bytes or URLs
 * and their results compared, so nothing here opens a connection. Qt Test calls a slot ending in
 * _data first to fill a table, then runs the slot without that ending once per row. The
 * environment tests share one process environment, so they unset their variables again, and any
 * undeclared warning fails the running test.
 */
#include <QRegularExpression>
#include <QTest>

#include "CloudLog.h"
#include "CloudWire.h"
#include "DeploymentSettings.h"
#include "FakeCloud.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryFile>

using Fields = QMap<QString, QByteArray>;
// Lets Qt Test keep a Fields value in a table column. The alias matters here and in QFETCH:
// written out, the comma between the two template arguments would be taken for a separator of
// macro arguments.
Q_DECLARE_METATYPE(Fields)

class TestCloudWire : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void formEncoding_data();
    void formEncoding();
    void envelope_data();
    void envelope();
    void tokenReply_data();
    void tokenReply();
    void md5Text_data();
    void md5Text();
    void md5Url_data();
    void md5Url();
    void firmwareUrl_data();
    void firmwareUrl();
    void redaction();
    void settingsFromEnvironment();
    void linkSettingsAreHttps_data();
    void linkSettingsAreHttps();
    void missingSettingsNotice_data();
    void missingSettingsNotice();
};

void TestCloudWire::formEncoding_data()
{
    QTest::addColumn<Fields>("fields");
    // Cells for this column are built as QByteArray explicitly. Qt Test stores a bare string
    // literal as a QString, and the type of a cell has to match its column.
    QTest::addColumn<QByteArray>("wire");
    // Escaping works on UTF-8 bytes, not characters: the accented letter is the two bytes C3 A9
    // and becomes %C3%A9.
    QTest::newRow("blank-slash-utf8")
        << Fields{{"v", "a b/\xc3\xa9"}} << QByteArray("v=a%20b%2F%C3%A9");
    QTest::newRow("form-specials") << Fields{{"v", "x=y&z+*"}} << QByteArray("v=x%3Dy%26z%2B%2A");
    QTest::newRow("unreserved-kept") << Fields{{"v", "AZaz09-._~"}} << QByteArray("v=AZaz09-._~");
    // The explicit length 3 keeps the zero byte in the value. Built from the literal alone, the
    // array would end before it and %00 would not be tested.
    QTest::newRow("controls-and-percent")
        << Fields{{"v", QByteArray("%\n\0", 3)}} << QByteArray("v=%25%0A%00");
    // The fields are listed out of order on purpose of the check: QMap iterates by ascending key,
    // so client_id comes out first although username is written first.
    QTest::newRow("names-sorted")
        << Fields{{"username", "u"},
                  {"grant_type", "password"},
                  {"client_id", "c"},
                  {"password", "p"},
                  {"client_secret", "s"}}
        << QByteArray("client_id=c&client_secret=s&grant_type=password&password=p&username=u");
    QTest::newRow("empty-map") << Fields{} << QByteArray();
    // A field with an empty value still sends its name and the equals sign; only an empty map
    // gives an empty form.
    QTest::newRow("empty-value") << Fields{{"v", ""}} << QByteArray("v=");
}

// Guards against "+" for blanks, lower-case hex, a wrong unreserved set or unsorted fields,
// each of which changes what the server decodes.
void TestCloudWire::formEncoding()
{
    QFETCH(Fields, fields);
    QFETCH(QByteArray, wire);
    QCOMPARE(cloudwire::encodeForm(fields), wire);
}

// Success and the two maps are judged separately: a row can fail and still expect a filled body or
// error.
void TestCloudWire::envelope_data()
{
    QTest::addColumn<bool>("transportOk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("body");
    QTest::addColumn<QVariantMap>("error");
    const QVariantMap none;
    // The 1 is an int here, while a number parsed from JSON arrives in another numeric type.
    // QVariant compares numbers by value, so the maps still match.
    const QVariantMap b{{"k", 1}};
    const QVariantMap e{{"code", 21}};
    QTest::newRow("ok-no-body") << true << QByteArray(R"({"status":"ok"})") << true << none << none;
    // The status is compared exactly, so "OK" is not "ok" and the exchange counts as failed.
    QTest::newRow("status-case") << true << QByteArray(R"({"status":"OK"})") << false << none
                                 << none;
    QTest::newRow("ok-with-error")
        << true << QByteArray(R"({"status":"ok","error":{"code":21}})") << false << none << e;
    QTest::newRow("error-null") << true
                                << QByteArray(R"({"status":"ok","error":null,"body":{"k":1}})")
                                << true << b << none;
    // The status says ok, yet the failed transport alone decides against success. Both maps are
    // still handed over, so a caller can look at the error code.
    QTest::newRow("http-400-keeps-maps")
        << false << QByteArray(R"({"status":"ok","body":{"k":1},"error":{"code":21}})") << false
        << b << e;
    QTest::newRow("not-json") << true << QByteArray("<html>") << false << none << none;
    QTest::newRow("top-level-array")
        << true << QByteArray(R"([{"status":"ok"}])") << false << none << none;
    // A body of the wrong type does not spoil the success; it only leaves the body map empty.
    QTest::newRow("body-not-object")
        << true << QByteArray(R"({"status":"ok","body":[1]})") << true << none << none;
    // An error that is plain text still prevents success, but it is no object, so the error map
    // stays empty.
    QTest::newRow("error-text") << true << QByteArray(R"({"status":"ok","error":"x"})") << false
                                << none << none;
    QTest::newRow("status-missing")
        << true << QByteArray(R"({"body":{"k":1}})") << false << b << none;
}

// Guards against success without all three conditions, against JSON null taken as an error
// (isValid() instead of isNull()), and against dropping the maps of a failed exchange.
void TestCloudWire::envelope()
{
    QFETCH(bool, transportOk);
    QFETCH(QByteArray, content);
    const cloudwire::Envelope env = cloudwire::parseEnvelope(transportOk, content);
    // QTEST compares with the cell of the named column in the current row, so the expected values
    // need no QFETCH.
    QTEST(env.success, "success");
    QTEST(env.body, "body");
    QTEST(env.error, "error");
}

// The flags ok and idFail are not opposites. Both are false when a reply neither grants a token
// nor carries a refusal, as with an HTML page or no content.
void TestCloudWire::tokenReply_data()
{
    QTest::addColumn<bool>("transportOk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("idFail");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<qint64>("expiresIn");
    // The qint64 casts are needed because Qt Test checks each cell against its column type, and a
    // plain 3600 would be an int.
    QTest::newRow("granted") << true << QByteArray(R"({"access_token":"t","expires_in":3600})")
                             << true << false << QByteArray("t") << qint64(3600);
    // A lifetime that is no JSON number counts as 0, but the token itself is still granted.
    QTest::newRow("expires-as-text")
        << true << QByteArray(R"({"access_token":"t","expires_in":"3600"})") << true << false
        << QByteArray("t") << qint64(0);
    QTest::newRow("no-expires") << true << QByteArray(R"({"access_token":"t"})") << true << false
                                << QByteArray("t") << qint64(0);
    // A negative lifetime is raised to 0, so callers do not get an expiry that lies in the past by
    // the reply's own figure.
    QTest::newRow("negative-expires")
        << true << QByteArray(R"({"access_token":"t","expires_in":-5})") << true << false
        << QByteArray("t") << qint64(0);
    // A page or an object without a token grants nothing, and is no refused login either.
    QTest::newRow("no-token") << true << QByteArray(R"({"expires_in":60})") << false << false
                              << QByteArray() << qint64(0);
    QTest::newRow("empty-token") << true << QByteArray(R"({"access_token":"","expires_in":60})")
                                 << false << false << QByteArray() << qint64(0);
    // The number 7 is not converted to the text "7"; a token has to be a JSON string.
    QTest::newRow("token-not-text") << true << QByteArray(R"({"access_token":7,"expires_in":60})")
                                    << false << false << QByteArray() << qint64(0);
    QTest::newRow("html-200") << true << QByteArray("<html>Sign in</html>") << false << false
                              << QByteArray() << qint64(0);
    QTest::newRow("error-null") << true << QByteArray(R"({"access_token":"t","error":null})")
                                << true << false << QByteArray("t") << qint64(0);
    QTest::newRow("refused-200") << true << QByteArray(R"({"error":"x"})") << false << true
                                 << QByteArray() << qint64(0);
    // Together with the row before, this shows that the refusal is read from the content: an error
    // member sets idFail whether or not the transport succeeded.
    QTest::newRow("refused-400") << false << QByteArray(R"({"error":"invalid_grant"})") << false
                                 << true << QByteArray() << qint64(0);
    QTest::newRow("server-error-html")
        << false << QByteArray("<html>oops</html>") << false << false << QByteArray() << qint64(0);
    QTest::newRow("no-content") << false << QByteArray() << false << false << QByteArray()
                                << qint64(0);
}

// Guards against a "3600" string accepted as a lifetime (a toInt() shortcut), against JSON
// null read as a refusal, against idFail for a failure without a refusal, and against a
// reply without a token (a captive portal's page) taken as a granted empty one.
void TestCloudWire::tokenReply()
{
    QFETCH(bool, transportOk);
    QFETCH(QByteArray, content);
    const cloudwire::TokenReply t = cloudwire::parseTokenReply(transportOk, content);
    QTEST(t.ok, "ok");
    QTEST(t.idFail, "idFail");
    QTEST(t.token, "token");
    QTEST(t.expiresIn, "expiresIn");
}

void TestCloudWire::md5Text_data()
{
    const QByteArray image("firmware image bytes");
    // The expected digest is computed from the image, so both stay in step if the image bytes are
    // changed. toHex() gives lower-case digits, which is the form the rows below expect to be
    // accepted.
    const QByteArray md5 = QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digest-two-blanks-name") << image << md5 + "  fw.bin\n" << true;
    QTest::newRow("digest-lf") << image << md5 + "\n" << true;
    QTest::newRow("digest-crlf") << image << md5 + "\r\n" << true;
    QTest::newRow("digest-alone") << image << md5 << true;
    // Nothing is skipped in front of the digest: it has to start at the first byte of the text.
    QTest::newRow("leading-blank") << image << " " + md5 << false;
    QTest::newRow("tab-separated") << image << md5 + "\tfw.bin" << false;
    QTest::newRow("upper-case") << image << md5.toUpper() << false;
    // This text has the length and the characters of a digest, so only the comparison with the
    // image's own hash can refuse it.
    QTest::newRow("other-digest") << image << QByteArray(32, '0') << false;
    QTest::newRow("empty") << image << QByteArray() << false;
}

// Guards against splitting at any white space, a case-blind compare, and an empty text that
// passes.
void TestCloudWire::md5Text()
{
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, text);
    QTEST(cloudwire::md5TextMatches(text, image), "accepted");
}

void TestCloudWire::md5Url_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("md5");
    QTest::newRow("plain") << "https://fw.example/a/fw.bin"
                           << "https://fw.example/a/fw.bin.md5";
    // The suffix goes at the very end of the encoded address, so with a query it lands behind v=1
    // and not behind fw.bin.
    QTest::newRow("query") << "https://fw.example/fw.bin?v=1"
                           << "https://fw.example/fw.bin?v=1.md5";
    QTest::newRow("encoded-blank") << "https://fw.example/a%20b.bin"
                                   << "https://fw.example/a%20b.bin.md5";
}

// Guards against putting ".md5" before the query (path manipulation) or decoding the URL.
void TestCloudWire::md5Url()
{
    QFETCH(QString, image);
    QFETCH(QString, md5);
    // StrictMode keeps QUrl from repairing the input, and toEncoded() returns the escaped bytes.
    // An escape such as %20 that got decoded on the way would therefore show up as a difference.
    QCOMPARE(cloudwire::md5UrlFor(QUrl(image, QUrl::StrictMode)).toEncoded(), md5.toUtf8());
}

void TestCloudWire::firmwareUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://fw.example/fw.bin" << true;
    // QUrl turns the scheme into lower case while parsing, so the spelling in capitals is accepted
    // like the usual one.
    QTest::newRow("https-upper-scheme") << "HTTPS://fw.example/fw.bin" << true;
    QTest::newRow("http") << "http://fw.example/fw.bin" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("data") << "data:application/octet-stream;base64,AAAA" << false;
    // The scheme is right, but three slashes leave the host empty, so the scheme alone is not
    // enough.
    QTest::newRow("no-host") << "https:///fw.bin" << false;
    QTest::newRow("empty") << "" << false;
}

// Guards against downloading firmware over plain http or from local files.
void TestCloudWire::firmwareUrl()
{
    QFETCH(QString, url);
    QTEST(cloudwire::firmwareUrlAccepted(QUrl(url, QUrl::StrictMode)), "accepted");
}

// Guards against a secret, token or password reaching a log line through the form.
void TestCloudWire::redaction()
{
    // The fields mix values that must be hidden with two that must stay readable. Besides keys and
    // tokens, the user name, the log content and the station name count as hidden.
    const Fields fields{{"password", "hunter2"},
                        {"client_secret", "cs-secret"},
                        {"mgtkey", "mk-secret"},
                        {"access_token", "tok-1"},
                        {"access_token_device", "tok-2"},
                        {"username", "me@example.org"},
                        {"log", "%255B"},
                        {"station_name", "Home"},
                        {"module_id", "aa:bb"},
                        {"fw", "5"}};
    const QString line = cloudlog::redactedForm(fields);
    // Each value is searched for in the whole line, whatever field it might turn up in. The value
    // doubles as the failure message, which names what got through.
    for (const char *secret :
         {"hunter2", "cs-secret", "mk-secret", "tok-1", "tok-2", "me@example.org", "%255B", "Home"})
        QVERIFY2(!line.contains(QLatin1String(secret)), secret);
    // Harmless fields stay in the line with their raw value, colon included, so the log remains of
    // use.
    QVERIFY(line.contains(QLatin1String("module_id=aa:bb")));
    QVERIFY(line.contains(QLatin1String("fw=5")));
    // User info, query and fragment are all dropped from a logged address; scheme, host and path
    // remain.
    QCOMPARE(cloudlog::redactedUrl(QUrl(QStringLiteral("https://u:p@h/fw.bin?sig=abc#f"))),
             QStringLiteral("https://h/fw.bin"));
}

// Guards against an environment override that is ignored, a set-but-empty variable that does
// not switch a default off, an extra CA file that is not read, and the two secrets left in
// the environment that every child process (a browser opened for a link) inherits.
void TestCloudWire::settingsFromEnvironment()
{
    QTemporaryFile pem;
    QVERIFY(pem.open());
    QFile ca(FakeCloud::trustedCaFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    pem.write(ca.readAll());
    // The settings open this file by its name, so the buffered certificate bytes have to be on
    // disk before that. The object must also outlive the read, because its destructor removes the
    // file.
    pem.flush();

    qputenv("ORVALON_API_HOST", "127.0.0.1:4443");
    qputenv("ORVALON_API_MGT_KEY", "mk");
    // Set but empty is a case of its own: it must replace the default with nothing, unlike a
    // variable that is not set at all.
    qputenv("ORVALON_API_CLIENT_SECRET", "");
    qputenv("ORVALON_FW_HOST", "127.0.0.1:4444");
    qputenv("ORVALON_SIGNUP_URL", "https://127.0.0.1/signup");
    qputenv("ORVALON_EXTRA_CA_CERTIFICATES", pem.fileName().toUtf8());
    const DeploymentSettings s = DeploymentSettings::fromEnvironment();
    QVERIFY(!qEnvironmentVariableIsSet("ORVALON_API_MGT_KEY"));
    QVERIFY(!qEnvironmentVariableIsSet("ORVALON_API_CLIENT_SECRET"));
    // This is the environment a child process would inherit. It is checked as well as the variable
    // lookup above, and the trailing equals sign in the search matches a definition, not a mere
    // mention of the name.
    const QStringList childEnvironment = QProcess::systemEnvironment();
    QVERIFY(!childEnvironment.join(QLatin1Char('\n'))
                 .contains(QLatin1String("ORVALON_API_") + QLatin1String("MGT_KEY=")));
    // The variable is gone by now, yet a second call still returns the key. The value taken by the
    // first call must therefore be kept within the process for later calls.
    QCOMPARE(DeploymentSettings::fromEnvironment().apiMgtKey, QByteArray("mk"));
    // The variables are cleared before the compares below, since a failing QCOMPARE returns at
    // once and would leave them set for the tests that follow.
    for (const char *name :
         {"ORVALON_API_HOST", "ORVALON_API_MGT_KEY", "ORVALON_API_CLIENT_SECRET", "ORVALON_FW_HOST",
          "ORVALON_SIGNUP_URL", "ORVALON_EXTRA_CA_CERTIFICATES"})
        qunsetenv(name);
    QCOMPARE(s.apiHost, QStringLiteral("127.0.0.1:4443"));
    QCOMPARE(s.apiMgtKey, QByteArray("mk"));
    QVERIFY(s.apiClientSecret.isEmpty());
    QCOMPARE(s.firmwareHost, QStringLiteral("127.0.0.1:4444"));
    QCOMPARE(s.signupUrl, QStringLiteral("https://127.0.0.1/signup"));
    // No variable was set for this host, so the built-in value must come through unchanged.
    QCOMPARE(s.webAppHost, DeploymentSettings::builtIn().webAppHost);
    QCOMPARE(s.extraCaCertificates().size(), 1);

    // An empty CA file is refused at start, without reading any certificate.
    QTemporaryFile empty;
    // Opening creates the file and gives it its name; before that fileName() would be empty.
    QVERIFY(empty.open());
    qputenv("ORVALON_EXTRA_CA_CERTIFICATES", empty.fileName().toUtf8());
    // The expected warning has to be declared before the call that prints it. The declaration is
    // also a check, because Qt Test fails a test whose ignored message does not arrive.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("no certificate authority read from")));
    const DeploymentSettings none = DeploymentSettings::fromEnvironment();
    qunsetenv("ORVALON_EXTRA_CA_CERTIFICATES");
    QVERIFY(none.extraCaPem.isEmpty());
    QVERIFY(none.extraCaCertificates().isEmpty());
}

void TestCloudWire::linkSettingsAreHttps_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("https") << QByteArray("https://help.example.test/station") << true;
    QTest::newRow("https-with-port") << QByteArray("https://127.0.0.1:4443/x") << true;
    // An empty value is kept as it is: it neither falls back to the built-in address nor prints a
    // warning.
    QTest::newRow("empty-switches-off") << QByteArray("") << true;
    QTest::newRow("http") << QByteArray("http://help.example.test/") << false;
    QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
    // Without a scheme the text parses as a relative address, so it is refused although it looks
    // like a host and a path.
    QTest::newRow("no-scheme") << QByteArray("help.example.test/station") << false;
    QTest::newRow("https-without-host") << QByteArray("https:///station") << false;
}

// Guards against a support or sign-up address from the environment that the wizard would show
// as a link to another scheme; a refused one falls back to the built-in address, with one line.
void TestCloudWire::linkSettingsAreHttps()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, kept);
    const DeploymentSettings builtIn = DeploymentSettings::builtIn();
    qputenv("ORVALON_SUPPORT_URL", value);
    qputenv("ORVALON_SIGNUP_URL", value);
    // A refused value must produce one warning for each of the two variables. In the rows that are
    // kept nothing is declared, so a warning there fails the test through init().
    if (!kept) {
        for (const char *name : {"ORVALON_SUPPORT_URL", "ORVALON_SIGNUP_URL"})
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QLatin1String(name) + QStringLiteral(" is not an https")));
    }
    const DeploymentSettings s = DeploymentSettings::fromEnvironment();
    // Unset ahead of the compares, so that a failing row does not pass its addresses on to the
    // next one.
    qunsetenv("ORVALON_SUPPORT_URL");
    qunsetenv("ORVALON_SIGNUP_URL");
    QCOMPARE(s.supportUrl, kept ? QString::fromUtf8(value) : builtIn.supportUrl);
    QCOMPARE(s.signupUrl, kept ? QString::fromUtf8(value) : builtIn.signupUrl);
}

// The wording follows the number of missing settings: one takes "is", two are joined by "and" with
// "are", and three get a comma as well. With nothing missing the notice is empty.
void TestCloudWire::missingSettingsNotice_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<QString>("line");
    const QString tail = QStringLiteral(
        " not set; the cloud cannot be reached (see README, \"Deployment settings\")");
    QTest::newRow("all-set") << true << true << true << QString();
    QTest::newRow("both-secrets")
        << true << false << false
        << QStringLiteral("orvalon-wizard: ORVALON_API_MGT_KEY and ORVALON_API_CLIENT_SECRET are") +
               tail;
    QTest::newRow("key") << true << false << true
                         << QStringLiteral("orvalon-wizard: ORVALON_API_MGT_KEY is") + tail;
    QTest::newRow("secret") << true << true << false
                            << QStringLiteral("orvalon-wizard: ORVALON_API_CLIENT_SECRET is") +
                                   tail;
    QTest::newRow("all") << false << false << false
                         << QStringLiteral("orvalon-wizard: ORVALON_API_HOST, ORVALON_API_MGT_KEY "
                                           "and ORVALON_API_CLIENT_SECRET are") +
                                tail;
}

// Guards against a start without the cloud's settings that says nothing of it (the welcome
// page then waits for an Internet connection for ever).
void TestCloudWire::missingSettingsNotice()
{
    QFETCH(bool, host);
    QFETCH(bool, key);
    QFETCH(bool, secret);
    // The fields are filled by hand and not through fromEnvironment(), so neither the variables of
    // the machine nor a key kept from an earlier test can change the result.
    DeploymentSettings s;
    s.apiHost = host ? QStringLiteral("api.example.test") : QString();
    s.apiMgtKey = key ? QByteArray("0123456789abcdef0123456789abcdef") : QByteArray();
    s.apiClientSecret = secret ? QByteArray("fedcba9876543210fedcba9876543210") : QByteArray();
    QTEST(s.missingCloudSettingsNotice(), "line");
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCloudWire)
#include "tst_cloudwire.moc"
