// The server check against scripted fake servers on loopback: a station server speaking the
// 4-byte header and the server's HTTP endpoint.
#include "ThreadSpy.h"
#include <QRegularExpression>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "FakeHttpServer.h"
#include "FakeStationServer.h"
#include "LogKey.h"
#include "LogManager.h"
#include "VexloClient.h"
#include "addresses.h"

using TcpScript = FakeStationServer::Script;
using HttpScript = FakeHttpServer::Script;
Q_DECLARE_METATYPE(FakeStationServer::Script)
Q_DECLARE_METATYPE(FakeHttpServer::Script)

namespace {

// Short waits keep the silent rows fast; the spy allows for every wait in a row.
constexpr int kTcpWaitMs = 300;
constexpr int kHttpTimeoutMs = 500;
constexpr int kSpyWaitMs = 4 * kTcpWaitMs + kHttpTimeoutMs + 10000;

// No station server: the TCP port refuses.
constexpr int kRefused = -1;

// The records logged under key, in order.
QList<QVariant> logged(const LogManager &log, const QString &key)
{
    QList<QVariant> values;
    for (const QVariant &record : log.snapshot()) {
        const QVariantMap map = record.toMap();
        if (map.contains(key))
            values << map.value(key);
    }
    return values;
}

// What the check should log for the computer: the same read it makes itself.
QStringList hostSettingsTexts()
{
    ipv4_settings_t s{};
    if (netprobe_host_config(&s) != 0)
        s = ipv4_settings_t{};
    return {dottedText(s.address), dottedText(s.netmask), dottedText(s.gateway), dottedText(s.dns1),
            dottedText(s.dns2)};
}

struct Servers
{
    std::unique_ptr<FakeStationServer> station;
    FakeHttpServer http;
    quint16 tcpPort = 0;

    Servers(int tcpScript, HttpScript httpScript) : http(httpScript)
    {
        if (tcpScript == kRefused) {
            tcpPort = FakeStationServer::refusingPort();
        } else {
            station = std::make_unique<FakeStationServer>(TcpScript(tcpScript));
            if (station->listen())
                tcpPort = station->port();
        }
    }
    bool ready() { return tcpPort != 0 && http.listen(); }
    int stationConnections() const { return station ? station->connections() : 0; }
};

} // namespace

class TestVexloClient : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void initTestCase();
    void check_data();
    void check();
    void secondCheckStartsAfresh();
    void destroyedDuringCheck();
    void endlessBodyStopsAtCap_data();
    void endlessBodyStopsAtCap();
};

void TestVexloClient::initTestCase()
{
    qRegisterMetaType<tcp_status_t>();
    // The fakes are on loopback; no proxy may stand in between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestVexloClient::check_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("tcpScript");
    QTest::addColumn<HttpScript>("httpScript");
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("httpOk");
    QTest::addColumn<QByteArray>("stationReceived"); // hex
    QTest::addColumn<QStringList>("httpRequests");

    const QString local = QStringLiteral("127.0.0.1");
    const QString first = QStringLiteral("/vexlo_server");
    const QString second = QStringLiteral("/vexlo_server?vexlo=BQAAAA==");
    const int greet = int(TcpScript::Greet);

    // With the TCP greeting answered no HTTP request is made, and the log still says HTTP_KO.
    QTest::newRow("tcp-greet") << local << greet << HttpScript::Greet << true << int(TCP_OK)
                               << false << QByteArray("05000000") << QStringList();
    QTest::newRow("tcp-greet/no-log") << local << greet << HttpScript::Greet << false << int(TCP_OK)
                                      << false << QByteArray("05000000") << QStringList();
    QTest::newRow("tcp-greet-with-payload")
        << local << int(TcpScript::GreetWithPayload) << HttpScript::Greet << true << int(TCP_OK)
        << false << QByteArray("05000000") << QStringList();
    QTest::newRow("tcp-split-header")
        << local << int(TcpScript::Split) << HttpScript::Greet << true << int(TCP_OK) << false
        << QByteArray("05000000") << QStringList();
    QTest::newRow("tcp-greet/localhost")
        << QStringLiteral("localhost") << greet << HttpScript::Greet << true << int(TCP_OK) << false
        << QByteArray("05000000") << QStringList();
    QTest::newRow("tcp-wrong-type/http-greet")
        << local << int(TcpScript::WrongType) << HttpScript::Greet << true << int(TCP_KO_READ)
        << true << QByteArray() << QStringList{first, second};
    QTest::newRow("tcp-short-close/http-404")
        << local << int(TcpScript::ShortThenClose) << HttpScript::NotFound << true
        << int(TCP_KO_READ) << false << QByteArray() << QStringList{first};
    QTest::newRow("tcp-short-silent/http-short-body")
        << local << int(TcpScript::ShortThenSilent) << HttpScript::ShortBody << true
        << int(TCP_KO_READ) << false << QByteArray() << QStringList{first};
    QTest::newRow("tcp-silent/http-other-type")
        << local << int(TcpScript::Silent) << HttpScript::OtherType << true << int(TCP_KO_READ)
        << false << QByteArray() << QStringList{first};
    QTest::newRow("tcp-refused/http-greet")
        << local << kRefused << HttpScript::Greet << true << int(TCP_KO_CONNECT) << true
        << QByteArray() << QStringList{first, second};
    // A redirect is not followed, and its body is not the endpoint's answer.
    QTest::newRow("tcp-refused/http-redirect")
        << local << kRefused << HttpScript::Redirect << true << int(TCP_KO_CONNECT) << false
        << QByteArray() << QStringList{first};
    // A silent HTTP endpoint ends in the transfer time-out, not in an endless wait.
    QTest::newRow("tcp-refused/http-silent")
        << local << kRefused << HttpScript::Silent << true << int(TCP_KO_CONNECT) << false
        << QByteArray() << QStringList{first};

    // A server host that would reshape the URL or the connection reaches neither server.
    for (const char *bad : {"", "127.0.0.1/x", "h?x", "u@127.0.0.1", "127.0.0.1:80", "a b",
                            "-lead.example", "1.2.3", "host#frag"}) {
        QTest::newRow(qPrintable(QStringLiteral("bad-target:") + QLatin1String(bad)))
            << QString::fromLatin1(bad) << greet << HttpScript::Greet << true
            << int(TCP_KO_INTERNAL) << false << QByteArray() << QStringList();
    }
}

// Guards against a header split over two segments read as too short, HTTP run after a TCP
// success, followed redirects, an HTTP wait without end, the wrong second request, a target
// that reshapes the URL, and wrong or missing log records.
void TestVexloClient::check()
{
    QFETCH(QString, target);
    QFETCH(int, tcpScript);
    QFETCH(HttpScript, httpScript);
    QFETCH(bool, withLog);
    QFETCH(int, status);
    QFETCH(bool, httpOk);
    QFETCH(QByteArray, stationReceived);
    QFETCH(QStringList, httpRequests);

    Servers servers(tcpScript, httpScript);
    QVERIFY(servers.ready());
    LogManager log(QStringLiteral("OrvalonWizard"), 27648);
    VexloClient client;
    client.setPorts(servers.tcpPort, servers.http.port());
    client.setTimeouts(kTcpWaitMs, kHttpTimeoutMs);
    ThreadSpy done(&client, &VexloClient::connectivityCheckComplete);

    client.checkConnectivity(target, withLog ? &log : nullptr);
    QVERIFY(done.wait(kSpyWaitMs));
    QCOMPARE(done.count(), 1);
    QCOMPARE(int(done.at(0).at(0).value<tcp_status_t>()), status);
    QCOMPARE(done.at(0).at(1).toBool(), httpOk);

    if (servers.station)
        QCOMPARE(servers.station->received().toHex(), stationReceived);
    QTRY_COMPARE(servers.http.requests(), httpRequests);
    if (status == TCP_KO_INTERNAL)
        QCOMPARE(servers.stationConnections(), 0);

    const QList<QVariant> checks = logged(log, LogKey::VexloConnectivityCheck);
    const QList<QVariant> hosts = logged(log, LogKey::LocalIpInfo);
    if (!withLog) {
        QVERIFY(checks.isEmpty());
        QVERIFY(hosts.isEmpty());
        return;
    }
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks.at(0).toStringList(),
             (QStringList{VexloClient::statusName(tcp_status_t(status)),
                          httpOk ? QStringLiteral("HTTP_OK") : QStringLiteral("HTTP_KO")}));
    QCOMPARE(hosts.size(), 1);
    QCOMPARE(hosts.at(0).toStringList(), hostSettingsTexts());
}

// Guards against a second check inheriting the first one's HTTP success, and a check started
// while one runs resetting it.
void TestVexloClient::secondCheckStartsAfresh()
{
    Servers refused(kRefused, HttpScript::Greet);
    Servers greeting(int(TcpScript::Greet), HttpScript::NotFound);
    QVERIFY(refused.ready());
    QVERIFY(greeting.ready());
    VexloClient client;
    client.setTimeouts(kTcpWaitMs, kHttpTimeoutMs);
    ThreadSpy done(&client, &VexloClient::connectivityCheckComplete);

    client.setPorts(refused.tcpPort, refused.http.port());
    client.checkConnectivity(QStringLiteral("127.0.0.1"));
    QTest::ignoreMessage(QtWarningMsg, "server check already under way; request ignored");
    client.checkConnectivity(QStringLiteral("127.0.0.1"));
    QVERIFY(done.wait(kSpyWaitMs));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).toBool(), true);

    client.setPorts(greeting.tcpPort, greeting.http.port());
    client.checkConnectivity(QStringLiteral("127.0.0.1"));
    QVERIFY(done.wait(kSpyWaitMs));
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(1).at(0).value<tcp_status_t>(), TCP_OK);
    QCOMPARE(done.at(1).at(1).toBool(), false);
}

// Guards against destroying the client while its thread waits on a silent server (an abort
// in Qt 6), and against a report from a destroyed client.
void TestVexloClient::destroyedDuringCheck()
{
    Servers silent(int(TcpScript::Silent), HttpScript::Silent);
    QVERIFY(silent.ready());
    auto client = std::make_unique<VexloClient>();
    client->setPorts(silent.tcpPort, silent.http.port());
    ThreadSpy done(client.get(), &VexloClient::connectivityCheckComplete);
    client->checkConnectivity(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(silent.station->connections(), 1);
    client.reset();
    QCOMPARE(done.count(), 0);
}

void TestVexloClient::endlessBodyStopsAtCap_data()
{
    QTest::addColumn<HttpScript>("httpScript");
    QTest::addColumn<QStringList>("httpRequests");
    const QString first = QStringLiteral("/vexlo_server");
    const QString second = QStringLiteral("/vexlo_server?vexlo=BQAAAA==");
    QTest::newRow("first-answer-endless") << HttpScript::Stream << QStringList{first, second};
    QTest::newRow("second-answer-endless")
        << HttpScript::GreetThenStream << QStringList{first, second};
}

// Guards against reading a body that never ends until memory runs out: the transfer time-out
// counts only silence, so a host that keeps sending must be cut by size. The check is judged
// by the body's first bytes and every streaming connection is closed by the client.
void TestVexloClient::endlessBodyStopsAtCap()
{
    QFETCH(HttpScript, httpScript);
    QFETCH(QStringList, httpRequests);
    Servers servers(kRefused, httpScript);
    QVERIFY(servers.ready());
    VexloClient client;
    client.setPorts(servers.tcpPort, servers.http.port());
    client.setTimeouts(kTcpWaitMs, kHttpTimeoutMs);
    ThreadSpy done(&client, &VexloClient::connectivityCheckComplete);

    client.checkConnectivity(QStringLiteral("127.0.0.1"));
    QVERIFY(done.wait(kSpyWaitMs));
    QCOMPARE(done.at(0).at(0).value<tcp_status_t>(), TCP_KO_CONNECT);
    QCOMPARE(done.at(0).at(1).toBool(), true);
    QTRY_COMPARE(servers.http.requests(), httpRequests);
    QTRY_COMPARE_WITH_TIMEOUT(servers.http.openStreams(), 0, kSpyWaitMs);
    // What the server pushed before the client went away stays small: the cap, plus what
    // the kernel's socket buffers and the server's own lead hold.
    QVERIFY2(servers.http.streamed() < 16 * 1024 * 1024,
             qPrintable(QString::number(servers.http.streamed())));
}

QTEST_GUILESS_MAIN(TestVexloClient)
#include "tst_vexloclient.moc"
