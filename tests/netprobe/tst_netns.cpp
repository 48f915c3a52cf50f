// The host-network probes against the real kernel, inside network namespaces of our own:
//
//   H (host under test)   veth0  10.231.1.10/24  <->  P veth0   10.231.1.1/24, 10.231.1.11/24
//                         wlo1   10.231.2.10/24  <->  Q veth0   10.231.2.2/24 (ignores echo)
//                         veth30 10.231.3.5/30,  <->  P veth30  10.231.3.6/30
//                                10.231.4.5/30
//
// Nothing answers 10.231.1.99, 10.231.1.12 or 10.231.4.6. Traffic never leaves these
// namespaces. Needs root (as CI runs); skips where namespaces cannot be made.
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include "addresses.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace {

constexpr int kCommandTimeoutMs = 20000;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(kCommandTimeoutMs)) {
        r.err = QStringLiteral("cannot start ") + program;
        return r;
    }
    p.waitForFinished(kCommandTimeoutMs);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Namespaces named after this process, so parallel runs never meet; those of processes that
// died without cleaning up are removed on the next start.
class Namespaces
{
public:
    QString prefix = QStringLiteral("orvnp%1").arg(getpid());
    QString h = prefix + QStringLiteral("h");
    QString p = prefix + QStringLiteral("p");
    QString q = prefix + QStringLiteral("q");
    QString error;
    QString helperErr;

    ~Namespaces() { remove(); }

    static void removeStale()
    {
        const Run list = run(QStringLiteral("ip"), words("netns list"));
        for (const QString &line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            if (!name.startsWith(QLatin1String("orvnp")))
                continue;
            bool ok = false;
            const int pid = name.mid(5, name.size() - 6).toInt(&ok);
            if (ok && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
                run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), name});
        }
    }

    bool create()
    {
        removeStale();
        for (const QString &ns : {h, p, q}) {
            if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}))
                return false;
            created << ns;
        }
        return ip(h, words("link set lo up")) && ip(p, words("link set lo up")) &&
               ip(q, words("link set lo up")) && pair(QStringLiteral("veth0"), p) &&
               pair(QStringLiteral("wlo1"), q) && pair(QStringLiteral("veth30"), p) &&
               ip(h, words("addr add 10.231.1.10/24 dev veth0")) &&
               ip(h, words("addr add 10.231.2.10/24 dev wlo1")) &&
               ip(h, words("addr add 10.231.3.5/30 dev veth30")) &&
               ip(h, words("addr add 10.231.4.5/30 dev veth30")) &&
               ip(p, words("addr add 10.231.1.1/24 dev veth0")) &&
               ip(p, words("addr add 10.231.1.11/24 dev veth0")) &&
               ip(p, words("addr add 10.231.3.6/30 dev veth30")) &&
               ip(q, words("addr add 10.231.2.2/24 dev veth0")) &&
               sysctl(q, QStringLiteral("net.ipv4.icmp_echo_ignore_all=1")) && setPing(true);
    }

    void remove()
    {
        for (const QString &ns : std::as_const(created))
            run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
        created.clear();
    }

    // Opens or closes ping sockets for every group inside H.
    bool setPing(bool open)
    {
        return sysctl(h, open ? QStringLiteral("net.ipv4.ping_group_range=0 2147483647")
                              : QStringLiteral("net.ipv4.ping_group_range=1 0"));
    }

    // Replaces H's default routes by the given "ip route add" argument lists.
    bool setDefaultRoutes(const QStringList &routes)
    {
        const QStringList del{QStringLiteral("-n"), h, QStringLiteral("route"),
                              QStringLiteral("del"), QStringLiteral("default")};
        while (run(QStringLiteral("ip"), del).exitCode == 0)
            ;
        for (const QString &r : routes) {
            if (!ip(h, QStringList{QStringLiteral("route"), QStringLiteral("add")} +
                           r.split(QLatin1Char(' '), Qt::SkipEmptyParts)))
                return false;
        }
        return true;
    }

    bool forgetNeighbours() { return ip(h, words("neigh flush all")); }

    // Runs the helper inside H; its output line, or an empty string (error says why).
    // What it wrote to its error output is kept in helperErr.
    QString helper(const QStringList &args)
    {
        const Run r =
            run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"),
                                                  h, QStringLiteral(NETPROBE_NSHELPER)} +
                                          args);
        helperErr = r.err;
        if (r.exitCode != 0) {
            error = QStringLiteral("helper %1: %2").arg(args.join(QLatin1Char(' ')), r.err);
            return QString();
        }
        return r.out;
    }

private:
    QStringList created;

    bool ip(const QStringList &args)
    {
        const Run r = run(QStringLiteral("ip"), args);
        if (r.exitCode != 0)
            error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')), r.err);
        return r.exitCode == 0;
    }

    bool ip(const QString &ns, const QStringList &args)
    {
        return ip(QStringList{QStringLiteral("-n"), ns} + args);
    }

    bool sysctl(const QString &ns, const QString &setting)
    {
        const Run r = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"),
                                                 ns, QStringLiteral("sysctl"), QStringLiteral("-q"),
                                                 QStringLiteral("-w"), setting});
        if (r.exitCode != 0)
            error = QStringLiteral("sysctl %1: %2").arg(setting, r.err);
        return r.exitCode == 0;
    }

    // A veth pair: name in H, veth0/veth30 (same name) in peer.
    bool pair(const QString &name, const QString &peer)
    {
        const QString peerName = name == QLatin1String("wlo1") ? QStringLiteral("veth0") : name;
        return ip(h, {QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"),
                      QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                      peerName, QStringLiteral("netns"), peer}) &&
               ip(h, {QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")}) &&
               ip(peer,
                  {QStringLiteral("link"), QStringLiteral("set"), peerName, QStringLiteral("up")});
    }
};

} // namespace

class TestNetns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void hostConfig_data();
    void hostConfig();
    void alive_data();
    void alive();
    void findFree_data();
    void findFree();
    void routeText_data();
    void routeText();
    void arpText_data();
    void arpText();

private:
    bool writeResolver(const QByteArray &text);

    Namespaces ns;
    QString resolvPath;
    QTemporaryFile resolv;
};

namespace {

// A 32-bit address value as /proc/net/route prints it: the hexadecimal of the native value.
QByteArray routeHex(const char *dotted)
{
    uint32_t v = 0;
    addressValue(QString::fromLatin1(dotted), &v);
    return QByteArray::number(v, 16).toUpper().rightJustified(8, '0');
}

QByteArray routeLine(const char *dev, const char *gateway, const char *flags, int metric,
                     const char *mask)
{
    return QByteArray(dev) + "\t00000000\t" + routeHex(gateway) + "\t" + flags + "\t0\t0\t" +
           QByteArray::number(metric) + "\t" + routeHex(mask) + "\t0\t0\t0\n";
}

const QByteArray kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const QByteArray kArpHeader =
    "IP address       HW type     Flags       HW address            Mask     Device\n";
const QByteArray kMixedResolver =
    "nameserver fd00::53\nnameserver 10.231.0.53\nnameserver 10.231.0.54\n";

} // namespace

bool TestNetns::writeResolver(const QByteArray &text)
{
    return resolv.resize(0) && resolv.seek(0) && resolv.write(text) == text.size() &&
           resolv.flush();
}

// Outside CI a machine without root or namespaces skips these tests; CI runs as root and
// must run them, so there the same condition is a failure.
#define NETNS_UNAVAILABLE(why)                                                                     \
    do {                                                                                           \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                   \
            QFAIL(qPrintable(why));                                                                \
        QSKIP(qPrintable(why));                                                                    \
    } while (false)

void TestNetns::initTestCase()
{
    if (geteuid() != 0)
        NETNS_UNAVAILABLE(
            QStringLiteral("needs root to create network namespaces (ip netns add)"));
    if (!QFile::exists(QStringLiteral("/etc/resolv.conf")))
        NETNS_UNAVAILABLE(QStringLiteral("needs an /etc/resolv.conf to bind the test resolver "
                                         "file over"));
    if (!ns.create()) {
        const QString why = ns.error;
        ns.remove();
        NETNS_UNAVAILABLE(QStringLiteral("cannot build the test namespaces: ") + why);
    }
    QVERIFY(resolv.open());
    resolvPath = resolv.fileName();
}

void TestNetns::cleanupTestCase()
{
    ns.remove();
}

void TestNetns::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY2(ns.setPing(true), qPrintable(ns.error));
    QVERIFY2(ns.forgetNeighbours(), qPrintable(ns.error));
}

void TestNetns::hostConfig_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QByteArray>("resolver");
    QTest::addColumn<bool>("forceDns");
    QTest::addColumn<QString>("expected"); // result, address, netmask, gateway, dns1, dns2

    const QByteArray mixed = "nameserver fd00::53\nnameserver 10.231.0.53\n"
                             "nameserver 10.231.0.54\n";
    const QByteArray one = "# local\nnameserver 10.231.0.53\n";
    QTest::newRow("one-default")
        << QStringList{QStringLiteral("default via 10.231.1.1")} << mixed << false
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 10.231.0.54");
    QTest::newRow("one-name-server")
        << QStringList{QStringLiteral("default via 10.231.1.1")} << one << false
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 0.0.0.0");
    QTest::newRow("interface-wlo1")
        << QStringList{QStringLiteral("default via 10.231.2.2")} << mixed << false
        << QStringLiteral("0 10.231.2.10 255.255.255.0 10.231.2.2 10.231.0.53 10.231.0.54");
    QTest::newRow("lower-metric-wins")
        << QStringList{QStringLiteral("default via 10.231.2.2 metric 30"),
                       QStringLiteral("default via 10.231.1.1 metric 20")}
        << mixed << false
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 10.231.0.54");
    QTest::newRow("lower-metric-gateway-on-no-subnet")
        << QStringList{QStringLiteral("default via 10.231.1.1 metric 20"),
                       QStringLiteral("default via 10.9.9.1 dev veth0 metric 10 onlink")}
        << mixed << false << QStringLiteral("-1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1");
    QTest::newRow("gateway-less-default-skipped")
        << QStringList{QStringLiteral("default dev veth0 metric 5"),
                       QStringLiteral("default via 10.231.1.1 metric 20")}
        << mixed << false
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 10.231.0.54");
    QTest::newRow("largest-metric")
        << QStringList{QStringLiteral("default via 10.231.1.1 metric 4294967295")} << mixed << false
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 10.231.0.54");
    QTest::newRow("no-default") << QStringList() << mixed << false
                                << QStringLiteral("-1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1");
    QTest::newRow("no-default-forced-dns")
        << QStringList() << mixed << true
        << QStringLiteral("-1 1.1.1.1 1.1.1.1 1.1.1.1 8.8.8.8 8.8.4.4");
    QTest::newRow("one-default-forced-dns")
        << QStringList{QStringLiteral("default via 10.231.1.1")} << mixed << true
        << QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 8.8.8.8 8.8.4.4");
}

// Guards against a wrong default route (metric order, gateway-less routes), an interface
// rejected for "lo" in its name, IPv6 name servers taken for IPv4 ones, a partly written
// record on failure and the lost public-DNS override.
void TestNetns::hostConfig()
{
    QFETCH(QStringList, routes);
    QFETCH(QByteArray, resolver);
    QFETCH(bool, forceDns);
    QFETCH(QString, expected);
    QVERIFY2(ns.setDefaultRoutes(routes), qPrintable(ns.error));
    QVERIFY(writeResolver(resolver));
    QStringList args{QStringLiteral("config"), QStringLiteral("--resolv"), resolvPath};
    if (forceDns)
        args << QStringLiteral("--force-dns");
    const QString got = ns.helper(args);
    QVERIFY2(!got.isEmpty(), qPrintable(ns.error));
    QCOMPARE(got, expected);
}

void TestNetns::alive_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("pingOpen");
    QTest::addColumn<int>("expected"); // 0 in use, -1 silent

    QTest::newRow("answers-ping") << QStringLiteral("10.231.1.1") << true << 0;
    QTest::newRow("answers-ping/second-address") << QStringLiteral("10.231.1.11") << true << 0;
    QTest::newRow("answers-ping/ping-closed") << QStringLiteral("10.231.1.1") << false << 0;
    // Echo decides where it can be sent: a host that ignores it counts as free.
    QTest::newRow("arp-only") << QStringLiteral("10.231.2.2") << true << -1;
    QTest::newRow("arp-only/ping-closed") << QStringLiteral("10.231.2.2") << false << 0;
    QTest::newRow("missing") << QStringLiteral("10.231.1.99") << true << -1;
    QTest::newRow("missing/ping-closed") << QStringLiteral("10.231.1.99") << false << -1;
    // The kernel refuses an echo to the subnet's broadcast address: an unanswered probe.
    QTest::newRow("send-refused/broadcast") << QStringLiteral("10.231.1.255") << true << -1;
}

// Guards against reading the echo reply as if it had an IP header or the process id as its
// identifier (every host free), counting incomplete ARP entries, reporting every address
// free where ping sockets are closed, and the probe printing on its own (the caller reports).
void TestNetns::alive()
{
    QFETCH(QString, candidate);
    QFETCH(bool, pingOpen);
    QFETCH(int, expected);
    QVERIFY2(ns.setPing(pingOpen), qPrintable(ns.error));
    const QString got = ns.helper({QStringLiteral("alive"), candidate});
    QVERIFY2(!got.isEmpty(), qPrintable(ns.error));
    QCOMPARE(got.toInt(), expected);
    QCOMPARE(ns.helperErr, QString());
}

void TestNetns::findFree_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("netmask");
    QTest::addColumn<bool>("pingOpen");
    QTest::addColumn<QString>("expected");

    QTest::newRow("/24-after-host-in-use")
        << QStringLiteral("10.231.1.10") << QStringLiteral("255.255.255.0") << true
        << QStringLiteral("10.231.1.12");
    QTest::newRow("/24-after-host-in-use/ping-closed")
        << QStringLiteral("10.231.1.10") << QStringLiteral("255.255.255.0") << false
        << QStringLiteral("10.231.1.12");
    QTest::newRow("/30-free") << QStringLiteral("10.231.4.5") << QStringLiteral("255.255.255.252")
                              << true << QStringLiteral("10.231.4.6");
    // .6 is in use and .7 is the broadcast address: nothing to propose.
    QTest::newRow("/30-only-broadcast-left")
        << QStringLiteral("10.231.3.5") << QStringLiteral("255.255.255.252") << true
        << QStringLiteral("0.0.0.0");
}

// Guards against proposing a host in use, the broadcast address, or an unprobed address where
// ping sockets are closed.
void TestNetns::findFree()
{
    QFETCH(QString, ip);
    QFETCH(QString, netmask);
    QFETCH(bool, pingOpen);
    QFETCH(QString, expected);
    QVERIFY2(ns.setPing(pingOpen), qPrintable(ns.error));
    const QString got = ns.helper({QStringLiteral("find"), ip, netmask});
    QVERIFY2(!got.isEmpty(), qPrintable(ns.error));
    QCOMPARE(got, expected);
}

void TestNetns::routeText_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("expected");
    const QString good =
        QStringLiteral("0 10.231.1.10 255.255.255.0 10.231.1.1 10.231.0.53 10.231.0.54");
    const QString none = QStringLiteral("-1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1 1.1.1.1");
    const QByteArray viaP = routeLine("veth0", "10.231.1.1", "0003", 100, "0.0.0.0");

    // 0.0.0.0/1 is not a default route, whatever its destination says.
    QTest::newRow("half-default-skipped")
        << kRouteHeader + routeLine("wlo1", "10.231.2.2", "0003", 0, "128.0.0.0") + viaP << good;
    QTest::newRow("junk-and-overlong-lines")
        << kRouteHeader + "junk\n" + QByteArray(700, 'x') + "\n" + viaP << good;
    QTest::newRow("last-line-without-newline") << kRouteHeader + viaP.chopped(1) << good;
    QTest::newRow("route-down") << kRouteHeader +
                                       routeLine("veth0", "10.231.1.1", "0002", 0, "0.0.0.0")
                                << none;
    QTest::newRow("header-only") << kRouteHeader << none;
}

// Guards against a route table parser that takes a half-default route, trips over unexpected
// lines or reads past the text.
void TestNetns::routeText()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, expected);
    QTemporaryFile route;
    QVERIFY(route.open());
    QCOMPARE(route.write(table), table.size());
    QVERIFY(route.flush());
    QVERIFY(writeResolver(kMixedResolver));
    const QString got = ns.helper({QStringLiteral("config"), QStringLiteral("--resolv"), resolvPath,
                                   QStringLiteral("--route"), route.fileName()});
    QVERIFY2(!got.isEmpty(), qPrintable(ns.error));
    QCOMPARE(got, expected);
}

void TestNetns::arpText_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("expected");
    const QByteArray entry = "10.231.1.1       0x1         %1         02:00:00:00:00:01     *  "
                             "      veth0\n";
    QTest::newRow("complete") << kArpHeader + QByteArray(entry).replace("%1", "0x2") << 0;
    QTest::newRow("permanent") << kArpHeader + QByteArray(entry).replace("%1", "0x6") << 0;
    QTest::newRow("incomplete")
        << kArpHeader +
               "10.231.1.1       0x1         0x0         00:00:00:00:00:00     *        veth0\n"
        << -1;
    QTest::newRow("other-address")
        << kArpHeader +
               "10.231.1.111     0x1         0x2         02:00:00:00:00:01     *        veth0\n"
        << -1;
    QTest::newRow("junk-then-complete")
        << kArpHeader + "10.231.1.1\n" + "1.2.3.4.5 0x1 0x2 x * d\n" +
               QByteArray(entry).replace("%1", "0x2")
        << 0;
    QTest::newRow("empty") << QByteArray() << -1;
}

// Guards against counting an entry whose resolution is unfinished or failed as a live host.
void TestNetns::arpText()
{
    QFETCH(QByteArray, table);
    QFETCH(int, expected);
    QTemporaryFile arp;
    QVERIFY(arp.open());
    QCOMPARE(arp.write(table), table.size());
    QVERIFY(arp.flush());
    const QString got = ns.helper({QStringLiteral("alive"), QStringLiteral("10.231.1.1"),
                                   QStringLiteral("--arp"), arp.fileName()});
    QVERIFY2(!got.isEmpty(), qPrintable(ns.error));
    QCOMPARE(got.toInt(), expected);
}

QTEST_GUILESS_MAIN(TestNetns)
#include "tst_netns.moc"
