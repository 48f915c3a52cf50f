#include <QRegularExpression>
#include <QTest>

#include <functional>

#include "DeviceManagerFixture.h"

// DeviceManager's network commands end to end: the stored configuration, Wi-Fi initialisation
// and release, the scan, the join with DHCP or a static address and its retry, the network
// check's marker, saving, the Ethernet link state and the guards, against the simulated station.

namespace {

// Every network-facing signal of DeviceManager, in the order the GUI thread receives them.
class Recorder : public QObject
{
public:
    explicit Recorder(DeviceManager &dm)
    {
        auto on = [this](const QString &e) { events << e; };
        auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
        connect(&dm, &DeviceManager::netwFoundConfig, this,
                [=](int k) { on(QStringLiteral("netwFoundConfig(%1)").arg(k)); });
        connect(&dm, &DeviceManager::wifiInitOK, this, [=] { on(QStringLiteral("wifiInitOK")); });
        connect(&dm, &DeviceManager::wifiProbeStarted, this,
                [=](bool ok) { on(QStringLiteral("wifiProbeStarted(%1)").arg(b(ok))); });
        // The receiver copies at once, as the Wi-Fi page does.
        connect(&dm, &DeviceManager::wifiNewNetw, this, [=](const wifi_ap_t *n) {
            const QByteArray ssid(reinterpret_cast<const char *>(n->ssid),
                                  qMin<int>(n->ssid_len, 32));
            networks << ssid;
            on(QStringLiteral("wifiNewNetw"));
        });
        connect(&dm, &DeviceManager::wifiProbeComplete, this,
                [=](bool ok) { on(QStringLiteral("wifiProbeComplete(%1)").arg(b(ok))); });
        connect(&dm, &DeviceManager::wifiReleaseOK, this,
                [=] { on(QStringLiteral("wifiReleaseOK")); });
        connect(&dm, &DeviceManager::ethLinkState, this,
                [=](bool up) { on(QStringLiteral("ethLinkState(%1)").arg(b(up))); });
        connect(&dm, &DeviceManager::netwInterfaceChange, this,
                [=] { on(QStringLiteral("netwInterfaceChange")); });
        // Codes travel as unsigned numbers; printed signed, as the Wi-Fi page compares them.
        connect(&dm, &DeviceManager::netwLinkStatus, this, [=](bool ok, uint st) {
            on(QStringLiteral("netwLinkStatus(%1,%2)").arg(b(ok)).arg(int(st)));
        });
        connect(&dm, &DeviceManager::netwDHCPDone, this, [=, &dm](bool ok) {
            reportedAtDhcp = *dm.ipInfo();
            on(QStringLiteral("netwDHCPDone(%1)").arg(b(ok)));
        });
        connect(&dm, &DeviceManager::netwStaticDone, this,
                [=](bool ok) { on(QStringLiteral("netwStaticDone(%1)").arg(b(ok))); });
        connect(&dm, &DeviceManager::netwCheckDone, this, [=](bool ok, uint st) {
            on(QStringLiteral("netwCheckDone(%1,%2)").arg(b(ok)).arg(int(st)));
        });
        connect(&dm, &DeviceManager::netwConfigSaved, this,
                [=](bool ok) { on(QStringLiteral("netwConfigSaved(%1)").arg(b(ok))); });
        connect(&dm, &DeviceManager::netwDownDone, this,
                [=](bool ok) { on(QStringLiteral("netwDownDone(%1)").arg(b(ok))); });
        connect(&dm, &DeviceManager::deviceError, this, [=] { on(QStringLiteral("deviceError")); });
        connect(&dm, &DeviceManager::fatalError, this,
                [=](int code) { on(QStringLiteral("fatalError(%1)").arg(code)); });
    }

    QStringList events;
    QList<QByteArray> networks;
    ipv4_settings_t reportedAtDhcp = {};
};

using Types = QList<uint16_t>;

const uint8_t kAddresses[20] = {192, 168, 1, 50, 255, 255, 255, 0, 192, 168,
                                1,   1,   8, 8,  8,   8,   8,   8, 4,   4};
const char kKey[] = "secret-key";

// Waits until the recorder holds `want` events and the worker is idle, then returns them.
QStringList settle(DeviceManagerFixture &f, Recorder &r, int want)
{
    (void)QTest::qWaitFor([&] { return r.events.size() >= want && !f.dm.isRunning(); }, 10000);
    f.waitIdle();
    return r.events;
}

QByteArray joinPayload(uint32_t security, const QByteArray &ssid, const QByteArray &key,
                       uint32_t scanByte, uint8_t flag)
{
    QByteArray p(24, '\0');
    const uint32_t head[6] = {0,        security, uint32_t(key.size()), uint32_t(ssid.size()),
                              scanByte, 0};
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 4; j++)
            p[4 * i + j] = char((head[i] >> (8 * j)) & 0xFF);
    return p + ssid + key + char(flag);
}

// A stored configuration record (item 7) as the station keeps it.
QByteArray storedRecord(const QByteArray &ssid, const QByteArray &key, uint8_t security,
                        uint8_t flag, const uint8_t *ip = nullptr)
{
    QByteArray r(130, '\0');
    r.replace(0, ssid.size(), ssid);
    r[32] = char(ssid.size());
    r.replace(33, key.size(), key);
    r[97] = char(key.size());
    r[104] = char(security);
    if (ip)
        r.replace(106, 20, QByteArray(reinterpret_cast<const char *>(ip), 20));
    r[128] = char(flag);
    return r;
}

QByteArray storedValue(sb_t *sb, uint8_t item)
{
    QByteArray buf(1024, '\0');
    const int n = sb_config_get(sb, item, 0, buf.data(), size_t(buf.size()));
    return n < 0 ? QByteArray() : buf.left(n);
}

bool holds(const QVariant &v, const QByteArray &needle)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return v.toByteArray().contains(needle);
    case QMetaType::QString:
        return v.toString().toUtf8().contains(needle);
    case QMetaType::QVariantList: {
        const QVariantList l = v.toList();
        return std::any_of(l.begin(), l.end(), [&](const QVariant &e) { return holds(e, needle); });
    }
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        return std::any_of(m.begin(), m.end(), [&](const QVariant &e) { return holds(e, needle); });
    }
    default:
        return false;
    }
}

// The station's statuses a table row asks for on one request type.
void applyOutcome(sb_t *sb, uint16_t type, const QString &outcome)
{
    if (outcome == QLatin1String("transport"))
        sb_add_fault(sb, type, 1, SB_FAULT_WRONG_TYPE, 0);
    else if (outcome == QLatin1String("refused"))
        sb_add_fault(sb, type, 1, SB_FAULT_STATUS, 8);
    else if (outcome == QLatin1String("iface"))
        sb_add_fault(sb, type, 1, SB_FAULT_STATUS, -8);
}

} // namespace

class TestDeviceManagerNetwork : public QObject
{
    Q_OBJECT
public:
    // The station behind one connection, shared by the rows of a test: opening the transport
    // alone takes a second, so a connection is only made again after a row dropped it.
    // Every call starts from the station's defaults (hello with this product id and firmware,
    // statuses 0, no stored configuration, no marker, no faults), the identity read again,
    // no held configuration, the Wi-Fi state asked for and, with scan, "Home" (security 4,
    // scan byte 0x11) and "Office" (security 2, scan byte 0x12) scanned (without, an empty
    // scan while Wi-Fi is up). Null when the station cannot be brought there.
    DeviceManagerFixture *ready(bool wifi = true, bool scan = true, int product = 0xF4,
                                int firmware = 0x2A);

private:
    std::unique_ptr<DeviceManagerFixture> shared;

private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void cleanupTestCase() { shared.reset(); }
    void commands_data();
    void commands();
    void scanSizes_data();
    void scanSizes();
    void scanFilter_data();
    void scanFilter();
    void join_data();
    void join();
    void joinRetry_data();
    void joinRetry();
    void checkMarker_data();
    void checkMarker();
    void storedConfig_data();
    void storedConfig();
    void ethLinkChanges();
    void addedNetwork();
    void joinByNameBytes_data();
    void joinByNameBytes();
    void handedOutCopiesChangeOnGuiThread();
    void guards_data();
    void guards();
};

DeviceManagerFixture *TestDeviceManagerNetwork::ready(bool wifi, bool scan, int product,
                                                      int firmware)
{
    if (shared && !shared->dm.isConnected())
        shared.reset();
    if (!shared) {
        shared = std::make_unique<DeviceManagerFixture>();
        if (!shared->station.ok() || !shared->connect()) {
            shared.reset();
            return nullptr;
        }
    }
    DeviceManagerFixture &f = *shared;
    sb_t *sb = f.station.behaviour();
    sb_clear_faults(sb);
    sb_scan_clear(sb);
    for (uint16_t t :
         {0x0020, 0x0022, 0x0025, 0x0030, 0x0031, 0x0033, 0x0034, 0x0035, 0x0037, 0x0038, 0x003A})
        sb_set_status(sb, t, 0);
    sb_set_status(sb, 0x01B0, 1);
    sb_set_ip_report(sb, nullptr);
    sb_config_set(sb, 7, 0, nullptr, 0);
    sb_config_set(sb, 30, 0, nullptr, 0);
    sb_set_hello(sb, 26, uint16_t(firmware), uint8_t(product));

    auto run = [&f](auto signal, const std::function<void()> &call) {
        ThreadSpy spy(&f.dm, signal);
        call();
        return f.waitFor(spy) && f.waitIdle();
    };
    if (!run(&DeviceManager::deviceGotIDs, [&f] { f.dm.getDeviceIDs(); }) ||
        !run(&DeviceManager::netwFoundConfig, [&f] { f.dm.getNetwConfig(); }))
        return nullptr;
    if (wifi != f.dm.isWifiInitialised()) {
        const bool ok = wifi ? run(&DeviceManager::wifiInitOK, [&f] { f.dm.wifiInit(); })
                             : run(&DeviceManager::wifiReleaseOK, [&f] { f.dm.wifiRelease(); });
        if (!ok)
            return nullptr;
    }
    if (wifi) {
        if (scan) {
            sb_scan_add(sb, 4, "Home", 4, 4, 30);
            sb_scan_add(sb, 6, "Office", 6, 2, 50);
        }
        if (!run(&DeviceManager::wifiProbeComplete, [&f] { f.dm.wifiProbe(); }))
            return nullptr;
        sb_scan_clear(sb);
    }
    f.station.clearLog();
    f.log.reset();
    return &f;
}

// Guards against a command that sends the wrong messages, reports the wrong signal, or routes
// a station result of -1, -2 or -3 to the wrong error path.
void TestDeviceManagerNetwork::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<uint16_t>("faulted");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<Types>("sent");
    QTest::addColumn<QStringList>("events");

    const QString ok = QStringLiteral("ok"), tr = QStringLiteral("transport"),
                  rf = QStringLiteral("refused"), ic = QStringLiteral("iface");
    const QStringList probe{QStringLiteral("wifiProbeStarted(true)"),
                            QStringLiteral("wifiNewNetw")};

    QTest::newRow("9 ok") << "getNetwConfig" << uint16_t(0x0020) << ok << Types{0x0020}
                          << QStringList{"netwFoundConfig(0)"};
    QTest::newRow("9 -1") << "getNetwConfig" << uint16_t(0x0020) << tr << Types{0x0020}
                          << QStringList{"deviceError"};
    QTest::newRow("10 ok") << "wifiInit" << uint16_t(0x0030) << ok << Types{0x0030}
                           << QStringList{"wifiInitOK"};
    QTest::newRow("10 -1") << "wifiInit" << uint16_t(0x0030) << tr << Types{0x0030}
                           << QStringList{"deviceError"};
    QTest::newRow("10 -2") << "wifiInit" << uint16_t(0x0030) << rf << Types{0x0030}
                           << QStringList{"fatalError(1)"};
    QTest::newRow("10 -3") << "wifiInit" << uint16_t(0x0030) << ic << Types{0x0030}
                           << QStringList{"netwInterfaceChange"};
    QTest::newRow("11 ok") << "wifiProbe" << uint16_t(0x0031) << ok << Types{0x0031}
                           << (probe + QStringList{"wifiProbeComplete(true)"});
    QTest::newRow("11 -1") << "wifiProbe" << uint16_t(0x0031) << tr << Types{0x0031}
                           << (probe + QStringList{"deviceError", "wifiProbeComplete(false)"});
    QTest::newRow("11 -2") << "wifiProbe" << uint16_t(0x0031) << rf << Types{0x0031}
                           << (probe + QStringList{"wifiProbeComplete(false)"});
    QTest::newRow("11 -3") << "wifiProbe" << uint16_t(0x0031) << ic << Types{0x0031}
                           << (probe + QStringList{"netwInterfaceChange"});
    QTest::newRow("12 ok") << "join" << uint16_t(0x0033) << ok
                           << Types{0x0033, 0x0034, 0x0036, 0x003A, 0x0025, 0x0037}
                           << QStringList{"netwLinkStatus(true,0)", "netwDHCPDone(true)",
                                          "netwCheckDone(true,0)", "netwDownDone(true)"};
    QTest::newRow("12 -1") << "join" << uint16_t(0x0033) << tr << Types{0x0033}
                           << QStringList{"deviceError"};
    // A refused join still leaves the network.
    QTest::newRow("12 -2") << "join" << uint16_t(0x0033) << rf << Types{0x0033, 0x0037}
                           << QStringList{"netwLinkStatus(false,8)", "netwDownDone(true)"};
    QTest::newRow("12 -3") << "join" << uint16_t(0x0033) << ic << Types{0x0033}
                           << QStringList{"netwInterfaceChange"};
    QTest::newRow("12 dhcp -1") << "join" << uint16_t(0x0034) << tr << Types{0x0033, 0x0034}
                                << QStringList{"netwLinkStatus(true,0)", "deviceError"};
    // An address that cannot be read after a good DHCP is a broken exchange.
    QTest::newRow("12 address -1")
        << "join" << uint16_t(0x0036) << tr << Types{0x0033, 0x0034, 0x0036}
        << QStringList{"netwLinkStatus(true,0)", "deviceError"};
    QTest::newRow("12 static -2") << "joinStatic" << uint16_t(0x0035) << rf
                                  << Types{0x0033, 0x0035, 0x0037}
                                  << QStringList{"netwLinkStatus(true,0)", "netwStaticDone(false)",
                                                 "netwDownDone(true)"};
    QTest::newRow("12 dhcp -3") << "join" << uint16_t(0x0034) << ic << Types{0x0033, 0x0034}
                                << QStringList{"netwLinkStatus(true,0)", "netwInterfaceChange"};
    QTest::newRow("12 check -3") << "join" << uint16_t(0x003A) << ic
                                 << Types{0x0033, 0x0034, 0x0036, 0x003A}
                                 << QStringList{"netwLinkStatus(true,0)", "netwDHCPDone(true)",
                                                "netwInterfaceChange"};
    QTest::newRow("12 leave -1") << "join" << uint16_t(0x0037) << tr
                                 << Types{0x0033, 0x0034, 0x0036, 0x003A, 0x0025, 0x0037}
                                 << QStringList{"netwLinkStatus(true,0)", "netwDHCPDone(true)",
                                                "netwCheckDone(true,0)", "deviceError"};
    QTest::newRow("12 leave -2") << "join" << uint16_t(0x0037) << rf
                                 << Types{0x0033, 0x0034, 0x0036, 0x003A, 0x0025, 0x0037}
                                 << QStringList{"netwLinkStatus(true,0)", "netwDHCPDone(true)",
                                                "netwCheckDone(true,0)", "netwDownDone(false)"};
    QTest::newRow("13 ok") << "netwSaveConfig" << uint16_t(0x0022) << ok << Types{0x0022}
                           << QStringList{"netwConfigSaved(true)"};
    QTest::newRow("13 -1") << "netwSaveConfig" << uint16_t(0x0022) << tr << Types{0x0022}
                           << QStringList{"fatalError(4)"};
    QTest::newRow("14 ok") << "wifiRelease" << uint16_t(0x0038) << ok << Types{0x0038}
                           << QStringList{"wifiReleaseOK"};
    QTest::newRow("14 -1") << "wifiRelease" << uint16_t(0x0038) << tr << Types{0x0038}
                           << QStringList{"deviceError"};
    QTest::newRow("14 -2") << "wifiRelease" << uint16_t(0x0038) << rf << Types{0x0038}
                           << QStringList{"fatalError(5)"};
    QTest::newRow("14 -3") << "wifiRelease" << uint16_t(0x0038) << ic << Types{0x0038}
                           << QStringList{"netwInterfaceChange"};
    QTest::newRow("15 ok") << "ethLinkCheck" << uint16_t(0x01B0) << ok << Types{0x01B0}
                           << QStringList{"ethLinkState(true)"};
    QTest::newRow("15 -1") << "ethLinkCheck" << uint16_t(0x01B0) << tr << Types{0x01B0}
                           << QStringList{"deviceError"};
}

void TestDeviceManagerNetwork::commands()
{
    QFETCH(QString, command);
    QFETCH(uint16_t, faulted);
    QFETCH(QString, outcome);
    QFETCH(Types, sent);
    QFETCH(QStringList, events);

    const bool wifiFirst = command != QLatin1String("wifiInit");
    DeviceManagerFixture *fx = ready(wifiFirst, wifiFirst);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    if (command == QLatin1String("wifiProbe")) {
        sb_scan_clear(sb);
        sb_scan_add(sb, 4, "Home", 4, 4, 30);
    }
    applyOutcome(sb, faulted, outcome);

    Recorder r(f.dm);
    if (command == QLatin1String("getNetwConfig"))
        f.dm.getNetwConfig();
    else if (command == QLatin1String("wifiInit"))
        f.dm.wifiInit();
    else if (command == QLatin1String("wifiProbe"))
        f.dm.wifiProbe();
    else if (command == QLatin1String("join"))
        f.dm.netwWifiStartWithDHCP("Home", kKey, uint(strlen(kKey)));
    else if (command == QLatin1String("joinStatic"))
        f.dm.netwWifiStartWithIp("Home", kKey, uint(strlen(kKey)), kAddresses, kAddresses + 4,
                                 kAddresses + 8, kAddresses + 12, kAddresses + 16);
    else if (command == QLatin1String("netwSaveConfig"))
        f.dm.netwSaveConfig();
    else if (command == QLatin1String("wifiRelease"))
        f.dm.wifiRelease();
    else if (command == QLatin1String("ethLinkCheck"))
        f.dm.ethLinkCheck();

    QCOMPARE(settle(f, r, int(events.size())), events);
    QCOMPARE(f.station.requestTypes(), sent);
    // An interface change keeps the connection but clears the Wi-Fi state.
    if (outcome == QLatin1String("iface")) {
        QVERIFY(f.dm.isConnected());
        QVERIFY(!f.dm.isWifiInitialised());
    }
}

// Guards against a scan table overrun past 50 networks and against entries of an oversized
// scan left in the reply stream, where the next command would read them as its reply.
void TestDeviceManagerNetwork::scanSizes_data()
{
    QTest::addColumn<int>("networks");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("50") << 50;
    QTest::newRow("51") << 51;
    QTest::newRow("60") << 60;
}

void TestDeviceManagerNetwork::scanSizes()
{
    QFETCH(int, networks);
    DeviceManagerFixture *fx = ready(true, false);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    for (int i = 0; i < networks; i++) {
        const QByteArray name = "net-" + QByteArray::number(i);
        sb_scan_add(sb, uint8_t(name.size()), name.constData(), size_t(name.size()), 4, 40);
    }

    Recorder r(f.dm);
    f.dm.wifiProbe();
    const int kept = qMin(networks, 50);
    const QStringList events = QStringList{"wifiProbeStarted(true)"} +
                               QStringList(kept, QStringLiteral("wifiNewNetw")) +
                               QStringList{"wifiProbeComplete(true)"};
    QCOMPARE(settle(f, r, int(events.size())), events);
    for (int i = 0; i < kept; i++)
        QCOMPARE(r.networks.at(i), "net-" + QByteArray::number(i));

    // The reply stream is in step: the next command gets its own reply, and a kept network
    // can be joined.
    r.events.clear();
    f.dm.ethLinkCheck();
    QCOMPARE(settle(f, r, 1), QStringList{"ethLinkState(true)"});
    if (kept > 0) {
        r.events.clear();
        const QByteArray last = "net-" + QByteArray::number(kept - 1);
        f.dm.netwWifiStartWithDHCP(last.constData(), "", 0);
        QCOMPARE(settle(f, r, 4).value(3), QStringLiteral("netwDownDone(true)"));
        QCOMPARE(f.station.payloads(0x0033).value(0).mid(24, last.size()), last);
    }
}

// Guards against a filter longer than an SSID copied past its field, and against the
// one-argument scan sending a filter.
void TestDeviceManagerNetwork::scanFilter_data()
{
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<int>("length"); // -1: wifiProbe(const char*)
    QTest::addColumn<uint16_t>("type");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("Home,4") << QByteArray("Home") << 4 << uint16_t(0x0032)
                            << QByteArray::fromHex("0400") + "Home";
    QTest::newRow("Home,no length") << QByteArray("Home") << -1 << uint16_t(0x0031) << QByteArray();
    QTest::newRow("length 0") << QByteArray("Home") << 0 << uint16_t(0x0031) << QByteArray();
    const QByteArray utf8 = QByteArray("\xc3\xa9").repeated(20); // 40 bytes
    QTest::newRow("40 bytes, cut to 32")
        << utf8 << 40 << uint16_t(0x0032) << QByteArray::fromHex("2000") + utf8.left(32);
    // Only the low byte of the length counts.
    QTest::newRow("length 0x104") << QByteArray("Home") << 0x104 << uint16_t(0x0032)
                                  << QByteArray::fromHex("0400") + "Home";
}

void TestDeviceManagerNetwork::scanFilter()
{
    QFETCH(QByteArray, ssid);
    QFETCH(int, length);
    QFETCH(uint16_t, type);
    QFETCH(QByteArray, payload);

    DeviceManagerFixture *fx = ready(true, false);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    Recorder r(f.dm);
    if (length < 0)
        f.dm.wifiProbe(ssid.constData());
    else
        f.dm.wifiProbe(ssid.constData(), uint(length));
    QCOMPARE(settle(f, r, 2).last(), QStringLiteral("wifiProbeComplete(true)"));
    QCOMPARE(f.station.requestTypes(), Types{type});
    QCOMPARE(f.station.lastPayload(type), payload);
}

// Guards against a wrong join message, a lost static address or DHCP report, an address
// getter that lags behind its signal, the Wi-Fi key reaching the statistics, a saved record
// with fields at the wrong offsets, and a stored Wi-Fi configuration applied while the Wi-Fi
// interface is down.
void TestDeviceManagerNetwork::join_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("DHCP") << true;
    QTest::newRow("static") << false;
}

void TestDeviceManagerNetwork::join()
{
    QFETCH(bool, dhcp);
    DeviceManagerFixture *fx = ready();
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    const uint8_t reported[20] = {10, 0, 0, 7, 255, 0, 0, 0, 10, 0, 0, 1, 10, 0, 0, 1, 0, 0, 0, 0};
    sb_set_ip_report(sb, reported);

    Recorder r(f.dm);
    const uint8_t *a = kAddresses;
    if (dhcp)
        f.dm.netwWifiStartWithDHCP("Office", kKey, uint(strlen(kKey)));
    else
        f.dm.netwWifiStartWithIp("Office", kKey, uint(strlen(kKey)), a, a + 4, a + 8, a + 12,
                                 a + 16);

    const QStringList events{"netwLinkStatus(true,0)",
                             dhcp ? "netwDHCPDone(true)" : "netwStaticDone(true)",
                             "netwCheckDone(true,0)", "netwDownDone(true)"};
    QCOMPARE(settle(f, r, int(events.size())), events);
    const Types sent = dhcp ? Types{0x0033, 0x0034, 0x0036, 0x003A, 0x0025, 0x0037}
                            : Types{0x0033, 0x0035, 0x003A, 0x0025, 0x0037};
    QCOMPARE(f.station.requestTypes(), sent);
    QCOMPARE(f.station.lastPayload(0x0033), joinPayload(2, "Office", kKey, 0x12, 1));
    QCOMPARE(f.station.lastPayload(0x0037), QByteArray::fromHex("0600") + "Office");

    QVariantList start{0u, 2u, 0x12u, 0u, QByteArray("Office"), dhcp};
    if (dhcp) {
        QCOMPARE(f.station.lastPayload(0x0034), QByteArray::fromHex("30750000")); // 30000 ms
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&r.reportedAtDhcp), 20),
                 QByteArray(reinterpret_cast<const char *>(reported), 20));
        QCOMPARE(f.logValues(QStringLiteral("IpInfo")),
                 (QVariantList{QVariant(
                     QVariantList{"10.0.0.7", "255.0.0.0", "10.0.0.1", "10.0.0.1", "0.0.0.0"})}));
        QCOMPARE(f.logValues(QStringLiteral("DHCPDone")), QVariantList{true});
    } else {
        QCOMPARE(f.station.lastPayload(0x0035),
                 QByteArray(reinterpret_cast<const char *>(kAddresses), 20));
        start << "192.168.1.50"
              << "255.255.255.0"
              << "192.168.1.1"
              << "8.8.8.8"
              << "8.8.4.4";
    }
    QCOMPARE(f.logValues(QStringLiteral("JoinStart")), QVariantList{QVariant(start)});
    QCOMPARE(f.logValues(QStringLiteral("JoinDone")),
             (QVariantList{QVariant(QVariantList{true, 0u})}));
    QCOMPARE(f.logValues(QStringLiteral("NetwCheck")),
             (QVariantList{QVariant(QVariantList{true, 0, 0})}));
    QVERIFY(!holds(QVariant(f.log.snapshot()), kKey));

    // What worked is saved, read back and re-applied as the stored configuration.
    r.events.clear();
    f.dm.netwSaveConfig();
    QCOMPARE(settle(f, r, 1), QStringList{"netwConfigSaved(true)"});
    const QByteArray golden = storedRecord("Office", kKey, 2, 1, dhcp ? nullptr : kAddresses);
    QCOMPARE(storedValue(sb, 7), golden);
    QCOMPARE(f.station.lastPayload(0x0022), QByteArray::fromHex("0007") + golden);

    // Read back and re-applied: with Wi-Fi down only "ExistingConfig" is logged.
    r.events.clear();
    f.dm.getNetwConfig();
    QCOMPARE(settle(f, r, 1), QStringList{"netwFoundConfig(1)"});
    r.events.clear();
    f.dm.wifiRelease();
    QCOMPARE(settle(f, r, 1), QStringList{"wifiReleaseOK"});
    f.station.clearLog();
    r.events.clear();
    f.dm.testNetwConfig();
    f.waitIdle();
    QCOMPARE(f.station.requestTypes(), Types{});
    QCOMPARE(r.events, QStringList{});
    QCOMPARE(f.logValues(QStringLiteral("ExistingConfig")).size(), 1);

    f.dm.wifiInit();
    QCOMPARE(settle(f, r, 1), QStringList{"wifiInitOK"});
    f.station.clearLog();
    r.events.clear();
    f.dm.testNetwConfig();
    const QStringList rejoined{"netwLinkStatus(true,0)",
                               dhcp ? "netwDHCPDone(true)" : "netwStaticDone(true)",
                               "netwCheckDone(true,0)", "netwDownDone(true)"};
    QCOMPARE(settle(f, r, int(rejoined.size())), rejoined);
    QCOMPARE(f.station.payloads(0x0033), QList<QByteArray>{joinPayload(2, "Office", kKey, 0, 1)});
    QCOMPARE(f.station.count(dhcp ? 0x0034 : 0x0035), 1u);
    if (!dhcp)
        QCOMPARE(f.station.lastPayload(0x0035),
                 QByteArray(reinterpret_cast<const char *>(kAddresses), 20));
    QCOMPARE(f.logValues(QStringLiteral("ExistingConfig")).size(), 2);
    QVERIFY(!holds(QVariant(f.log.snapshot()), kKey));
}

// Guards against the retry rule taking the wrong products or firmware, retrying more than
// once, skipping the leave before it, or not clearing the join flag.
void TestDeviceManagerNetwork::joinRetry_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("retries");
    QTest::addColumn<bool>("secondWorks");

    QTest::newRow("250 fw 68: none") << 250 << 68 << false << false;
    QTest::newRow("250 fw 69") << 250 << 69 << true << false;
    QTest::newRow("250 fw 0") << 250 << 0 << true << false;
    QTest::newRow("251 fw 70, second works") << 251 << 70 << true << true;
    QTest::newRow("241 fw 3") << 241 << 3 << true << false;
    QTest::newRow("9 fw 70: none") << 9 << 70 << false << false;
}

void TestDeviceManagerNetwork::joinRetry()
{
    QFETCH(int, product);
    QFETCH(int, firmware);
    QFETCH(bool, retries);
    QFETCH(bool, secondWorks);

    DeviceManagerFixture *fx = ready(true, true, product, firmware);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    sb_add_fault(sb, 0x0034, secondWorks ? 1 : 0, SB_FAULT_STATUS, 5);

    Recorder r(f.dm);
    f.dm.netwWifiStartWithDHCP("Home", kKey, uint(strlen(kKey)));

    QStringList events{"netwLinkStatus(true,0)"};
    Types sent{0x0033, 0x0034};
    if (retries) {
        events << "netwLinkStatus(true,0)";
        sent << 0x0037 << 0x0033 << 0x0034;
    }
    if (secondWorks) {
        events << "netwDHCPDone(true)"
               << "netwCheckDone(true,0)";
        sent << 0x0036 << 0x003A << 0x0025;
    } else {
        events << "netwDHCPDone(false)";
    }
    events << "netwDownDone(true)";
    sent << 0x0037;

    QCOMPARE(settle(f, r, int(events.size())), events);
    QCOMPARE(f.station.requestTypes(), sent);
    QList<QByteArray> joins{joinPayload(4, "Home", kKey, 0x11, 1)};
    if (retries)
        joins << joinPayload(4, "Home", kKey, 0x11, 0);
    QCOMPARE(f.station.payloads(0x0033), joins);
    QCOMPARE(f.logValues(QStringLiteral("WifiChangePwSv")),
             retries ? QVariantList{0} : QVariantList{});
    QCOMPARE(f.logValues(QStringLiteral("DHCPDone")).size(), retries ? 2 : 1);

    // What is saved is the join that worked: flag 0 after the retry.
    if (secondWorks) {
        r.events.clear();
        f.dm.netwSaveConfig();
        QCOMPARE(settle(f, r, 1), QStringList{"netwConfigSaved(true)"});
        QCOMPARE(storedValue(sb, 7), storedRecord("Home", kKey, 4, 0));
    }
}

// Guards against the marker item 30 handled the wrong way round for a fresh join and a stored
// configuration, and the check's -22 lost or reported as success.
void TestDeviceManagerNetwork::checkMarker_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<bool>("markerStored");
    QTest::addColumn<QByteArray>("markerRequest"); // type (LE16) and payload
    QTest::addColumn<QString>("checkEvent");
    QTest::addColumn<QVariantList>("logged");

    QTest::newRow("fresh, 1: written") << true << 1 << false << QByteArray::fromHex("2200001e0000")
                                       << "netwCheckDone(true,1)" << QVariantList{true, 1, 0};
    QTest::newRow("fresh, 0: deleted") << true << 0 << true << QByteArray::fromHex("2500ff1e")
                                       << "netwCheckDone(true,0)" << QVariantList{true, 0, 0};
    QTest::newRow("stored, 1, no marker")
        << false << 1 << false << QByteArray::fromHex("2000001e") << "netwCheckDone(false,-22)"
        << QVariantList{true, -22, -2};
    QTest::newRow("stored, 1, marker") << false << 1 << true << QByteArray::fromHex("2000001e")
                                       << "netwCheckDone(true,1)" << QVariantList{true, 1, 0};
    QTest::newRow("stored, 0, no marker") << false << 0 << false << QByteArray::fromHex("2000001e")
                                          << "netwCheckDone(true,0)" << QVariantList{true, 0, 0};
    QTest::newRow("fresh, -20: no marker")
        << true << -20 << false << QByteArray() << "netwCheckDone(false,-20)"
        << QVariantList{false, -20, 0};
}

void TestDeviceManagerNetwork::checkMarker()
{
    QFETCH(bool, fresh);
    QFETCH(int, checkStatus);
    QFETCH(bool, markerStored);
    QFETCH(QByteArray, markerRequest);
    QFETCH(QString, checkEvent);
    QFETCH(QVariantList, logged);

    DeviceManagerFixture *fx = ready();
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    if (!fresh)
        sb_config_set(sb, 7, 0, storedRecord("Home", kKey, 4, 1).constData(), 130);
    if (markerStored)
        sb_config_set(sb, 30, 0, "\0\0", 2);
    Recorder r(f.dm);
    if (!fresh) {
        f.dm.getNetwConfig();
        QCOMPARE(settle(f, r, 1), QStringList{"netwFoundConfig(1)"});
        r.events.clear();
        f.station.clearLog();
    }
    sb_set_status(sb, 0x003A, checkStatus);
    if (fresh)
        f.dm.netwWifiStartWithDHCP("Home", kKey, uint(strlen(kKey)));
    else
        f.dm.testNetwConfig();

    const QStringList events{"netwLinkStatus(true,0)", "netwDHCPDone(true)", checkEvent,
                             "netwDownDone(true)"};
    QCOMPARE(settle(f, r, int(events.size())), events);
    // The request that follows the check.
    QByteArray after;
    const Types types = f.station.requestTypes();
    const int check = int(types.indexOf(0x003A));
    QVERIFY(check >= 0);
    if (types.value(check + 1) != 0x0037) {
        const uint16_t t = types.value(check + 1);
        after = QByteArray(1, char(t & 0xFF)) + char(t >> 8) + f.station.lastPayload(t);
    }
    QCOMPARE(after, markerRequest);
    QCOMPARE(f.logValues(QStringLiteral("NetwCheck")), QVariantList{QVariant(logged)});
    if (fresh && checkStatus == 1)
        QCOMPARE(storedValue(sb, 30), QByteArray(2, '\0'));
}

// Guards against a stored configuration of the wrong size or with lengths past their fields
// being held (its lengths become the join's copy lengths), and a stale one kept after the
// station lost it.
void TestDeviceManagerNetwork::storedConfig_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: none stored
    QTest::addColumn<int>("kind");

    const QByteArray wifi = storedRecord("Home", kKey, 4, 1);
    QTest::newRow("none") << QByteArray() << 0;
    QTest::newRow("Wi-Fi") << wifi << 1;
    QTest::newRow("Ethernet") << storedRecord("", "", 0, 1, kAddresses) << 2;
    QTest::newRow("129 bytes") << wifi.left(129) << 0;
    QTest::newRow("2 bytes") << wifi.left(2) << 0;
    QTest::newRow("longer, cut") << wifi + QByteArray(70, 'x') << 1;
    QByteArray ssid33 = wifi;
    ssid33[32] = 33;
    QTest::newRow("SSID length 33") << ssid33 << 0;
    QByteArray key65 = wifi;
    key65[97] = char(65);
    QTest::newRow("key length 65") << key65 << 0;
    QByteArray key255 = wifi;
    key255[97] = char(255);
    QTest::newRow("key length 255") << key255 << 0;
}

void TestDeviceManagerNetwork::storedConfig()
{
    QFETCH(QByteArray, value);
    QFETCH(int, kind);

    DeviceManagerFixture *fx = ready();
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    // An earlier read of the same connection found a configuration.
    sb_config_set(sb, 7, 0, storedRecord("Old", "old-key", 2, 1).constData(), 130);
    Recorder r(f.dm);
    f.dm.getNetwConfig();
    QCOMPARE(settle(f, r, 1), QStringList{"netwFoundConfig(1)"});

    if (value.isEmpty())
        sb_config_set(sb, 7, 0, nullptr, 0);
    else
        sb_config_set(sb, 7, 0, value.constData(), size_t(value.size()));
    r.events.clear();
    if (kind == 0 && !value.isEmpty())
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("network configuration refused")));
    f.dm.getNetwConfig();
    QCOMPARE(settle(f, r, 1), QStringList{QStringLiteral("netwFoundConfig(%1)").arg(kind)});

    // Only the configuration just read is re-applied; none means nothing is sent.
    f.station.clearLog();
    r.events.clear();
    f.dm.testNetwConfig();
    if (kind == 0) {
        f.waitIdle();
        QCOMPARE(f.station.requestTypes(), Types{});
        QCOMPARE(r.events, QStringList{});
        return;
    }
    QCOMPARE(settle(f, r, 4).last(), QStringLiteral("netwDownDone(true)"));
    if (kind == 1) {
        QCOMPARE(f.station.payloads(0x0033), QList<QByteArray>{joinPayload(4, "Home", kKey, 0, 1)});
    } else {
        // Ethernet: no join and no leave.
        QCOMPARE(f.station.count(0x0033), 0u);
        QCOMPARE(f.station.count(0x0037), 0u);
        QCOMPARE(f.logValues(QStringLiteral("JoinStart")),
                 QVariantList{QVariant(QVariantList{"ETH", false, "192.168.1.50", "255.255.255.0",
                                                    "192.168.1.1", "8.8.8.8", "8.8.4.4"})});
        QCOMPARE(f.station.lastPayload(0x0035),
                 QByteArray(reinterpret_cast<const char *>(kAddresses), 20));
    }
}

// Guards against a missed interface switch: a link change between up and down must make the
// Wi-Fi interface count as not initialised.
void TestDeviceManagerNetwork::ethLinkChanges()
{
    DeviceManagerFixture *fx = ready(true, false);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    Recorder r(f.dm);
    struct Step
    {
        int state;
        bool up;
        bool wifiAfter;
    };
    // Another state forgets the link; from there up keeps Wi-Fi; down after up clears it; up
    // after down clears it again; after another state a down does not clear.
    const Step steps[] = {{7, false, true}, {1, true, true},  {0, false, false},
                          {1, true, false}, {7, false, true}, {0, false, true}};
    for (const Step &s : steps) {
        if (!f.dm.isWifiInitialised()) {
            r.events.clear();
            f.dm.wifiInit();
            QCOMPARE(settle(f, r, 1), QStringList{"wifiInitOK"});
        }
        sb_set_status(sb, 0x01B0, s.state);
        r.events.clear();
        f.dm.ethLinkCheck();
        QCOMPARE(settle(f, r, 1),
                 QStringList{QStringLiteral("ethLinkState(%1)").arg(s.up ? "true" : "false")});
        QCOMPARE(f.dm.isWifiInitialised(), s.wifiAfter);
    }
}

// Guards against wifiAddNetw duplicating an SSID or writing past a full table.
void TestDeviceManagerNetwork::addedNetwork()
{
    DeviceManagerFixture *fx = ready(true, false);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    for (int i = 0; i < 50; i++) {
        const QByteArray name = "net-" + QByteArray::number(i);
        sb_scan_add(sb, uint8_t(name.size()), name.constData(), size_t(name.size()), 4, 40);
    }
    Recorder r(f.dm);
    f.dm.wifiProbe();
    QCOMPARE(settle(f, r, 52).last(), QStringLiteral("wifiProbeComplete(true)"));

    wifi_ap_t added = {};
    added.ssid_len = 5;
    added.scan_byte = 0x77;
    added.security = 3;
    memcpy(added.ssid, "Added", 5);
    added.ssid_len = 200;     // a length past the field is cut to it: a 32-byte SSID
    f.dm.wifiAddNetw(&added); // full table: replaces slot 49
    added.ssid_len = 5;
    f.dm.wifiAddNetw(&added); // another SSID, still full: replaces slot 49 again
    added.scan_byte = 0x78;
    f.dm.wifiAddNetw(&added); // same SSID: replaces that entry
    QVERIFY(f.waitIdle());
    QCOMPARE(f.station.requestTypes(), Types{0x0031});

    f.station.clearLog();
    r.events.clear();
    f.dm.netwWifiStartWithDHCP("net-49", "", 0); // gone
    f.waitIdle();
    QCOMPARE(f.station.requestTypes(), Types{});
    f.dm.netwWifiStartWithDHCP("Added", "", 0);
    QCOMPARE(settle(f, r, 4).last(), QStringLiteral("netwDownDone(true)"));
    QCOMPARE(f.station.payloads(0x0033), QList<QByteArray>{joinPayload(3, "Added", "", 0x78, 1)});
}

// A name is found in the scan table by all of its bytes. Guards against a name with a zero
// byte inside it joined as its prefix (or not at all), a name of zero bytes (a hidden access
// point) that cannot be joined, a 32-byte name read past, and the text form of the slots
// changing meaning for its callers.
void TestDeviceManagerNetwork::joinByNameBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("asText"); // the slot without a length
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<int>("scanByte"); // of the network joined; 0: none
    QTest::addColumn<QByteArray>("joined");
    const QByteArray inside("Home\0Guest", 10);
    QTest::newRow("zero-inside") << inside << false << true << 0x33 << inside;
    QTest::newRow("zero-inside-static") << inside << false << false << 0x33 << inside;
    QTest::newRow("text-form-ends-at-zero") << inside << true << true << 0x11 << QByteArray("Home");
    QTest::newRow("prefix-with-zero")
        << QByteArray("Home\0", 5) << false << true << 0 << QByteArray();
    QTest::newRow("zero-bytes-only")
        << QByteArray(8, '\0') << false << true << 0x44 << QByteArray(8, '\0');
    QTest::newRow("32-bytes") << QByteArray(32, 'x') << false << false << 0x55
                              << QByteArray(32, 'x');
    QTest::newRow("33-bytes") << QByteArray(33, 'x') << false << true << 0 << QByteArray();
}

void TestDeviceManagerNetwork::joinByNameBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, asText);
    QFETCH(bool, dhcp);
    QFETCH(int, scanByte);
    QFETCH(QByteArray, joined);
    DeviceManagerFixture *fx = ready();
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    // Beside "Home" (0x11) and "Office" (0x12): a name with a zero byte inside, one of zero
    // bytes only, and one that fills the field.
    const auto add = [&f](const QByteArray &ssid, uint8_t scan) {
        wifi_ap_t e = {};
        e.ssid_len = uint8_t(ssid.size());
        e.scan_byte = scan;
        e.security = 4;
        memcpy(e.ssid, ssid.constData(), size_t(ssid.size()));
        f.dm.wifiAddNetw(&e);
    };
    add(QByteArray("Home\0Guest", 10), 0x33);
    add(QByteArray(8, '\0'), 0x44);
    add(QByteArray(32, 'x'), 0x55);
    QVERIFY(f.waitIdle());
    f.station.clearLog();

    Recorder r(f.dm);
    const uint8_t *a = kAddresses;
    if (asText)
        f.dm.netwWifiStartWithDHCP(name.constData(), kKey, uint(strlen(kKey)));
    else if (dhcp)
        f.dm.netwWifiStartWithDHCP(name.constData(), uint(name.size()), kKey, uint(strlen(kKey)));
    else
        f.dm.netwWifiStartWithIp(name.constData(), uint(name.size()), kKey, uint(strlen(kKey)), a,
                                 a + 4, a + 8, a + 12, a + 16);
    if (scanByte == 0) {
        QVERIFY(f.waitIdle());
        QCOMPARE(f.station.requestTypes(), Types{});
        return;
    }
    QCOMPARE(settle(f, r, 4).last(), QStringLiteral("netwDownDone(true)"));
    QCOMPARE(f.station.payloads(0x0033),
             QList<QByteArray>{joinPayload(4, joined, kKey, uint32_t(scanByte), 1)});
    QCOMPARE(f.station.count(0x0035), dhcp ? 0u : 1u);
}

// Guards against the GUI thread reading memory the worker rewrites: what ipInfo() and
// wifiNewNetw point to must change only on the GUI thread (ipInfo() when called again, a scan
// entry when the next scan's entry for its slot is delivered), not while the worker runs the
// next command. The worker's whole command is waited for without delivering its signals.
void TestDeviceManagerNetwork::handedOutCopiesChangeOnGuiThread()
{
    DeviceManagerFixture *fx = ready(true, false);
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    const auto ssidOf = [](const wifi_ap_t *n) {
        return QByteArray(reinterpret_cast<const char *>(n->ssid), qMin<int>(n->ssid_len, 32));
    };

    // Scan entries: a pointer kept from the first scan.
    Recorder r(f.dm);
    const wifi_ap_t *kept = nullptr;
    QObject::connect(&f.dm, &DeviceManager::wifiNewNetw, &r,
                     [&kept](const wifi_ap_t *n) { kept = kept ? kept : n; });
    sb_scan_add(sb, 6, "Office", 6, 2, 50);
    f.dm.wifiProbe();
    QCOMPARE(settle(f, r, 3).last(), QStringLiteral("wifiProbeComplete(true)"));
    QVERIFY(kept);
    QCOMPARE(ssidOf(kept), QByteArray("Office"));
    sb_scan_clear(sb);
    sb_scan_add(sb, 5, "Attic", 5, 4, 30);
    r.events.clear();
    f.dm.wifiProbe();
    QVERIFY(f.dm.wait(10000)); // the second scan was read, nothing of it delivered yet
    QCOMPARE(ssidOf(kept), QByteArray("Office"));
    QCOMPARE(settle(f, r, 3).last(), QStringLiteral("wifiProbeComplete(true)"));
    QCOMPARE(ssidOf(kept), QByteArray("Attic")); // delivered: the slot holds the new entry

    // The reported address block.
    const uint8_t first[20] = {10, 0, 0, 7, 255, 0, 0, 0, 10, 0, 0, 1, 10, 0, 0, 1, 0, 0, 0, 0};
    const uint8_t second[20] = {10, 0, 0, 9, 255, 0, 0, 0, 10, 0, 0, 1, 10, 0, 0, 1, 0, 0, 0, 0};
    const auto bytesOf = [](const ipv4_settings_t *ip) {
        return QByteArray(reinterpret_cast<const char *>(ip), 20);
    };
    const auto raw = [](const uint8_t *b) {
        return QByteArray(reinterpret_cast<const char *>(b), 20);
    };
    sb_set_ip_report(sb, first);
    r.events.clear();
    f.dm.netwWifiStartWithDHCP("Attic", kKey, uint(strlen(kKey)));
    QCOMPARE(settle(f, r, 4).last(), QStringLiteral("netwDownDone(true)"));
    const ipv4_settings_t *ip = f.dm.ipInfo();
    QCOMPARE(bytesOf(ip), raw(first));
    sb_set_ip_report(sb, second);
    r.events.clear();
    f.dm.netwWifiStartWithDHCP("Attic", kKey, uint(strlen(kKey)));
    QVERIFY(f.dm.wait(10000)); // the worker published the new block
    QCOMPARE(bytesOf(ip), raw(first));
    QCOMPARE(settle(f, r, 4).last(), QStringLiteral("netwDownDone(true)"));
    QCOMPARE(f.dm.ipInfo(), ip); // the same copy, refreshed by the call
    QCOMPARE(bytesOf(ip), raw(second));
}

// Guards against a slot that runs its command against the wrong Wi-Fi state or dereferences a
// connection that is gone (after disconnectDevice(), which keeps the Wi-Fi flag).
void TestDeviceManagerNetwork::guards_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runs");

    const QStringList wifiSlots{"wifiProbe", "join", "joinStatic", "wifiRelease"};
    const QStringList anySlots{"getNetwConfig", "netwSaveConfig", "ethLinkCheck", "ethJoin"};
    for (const QString &s : wifiSlots) {
        QTest::addRow("%s, Wi-Fi down", qPrintable(s)) << s << "wifiDown" << false;
        QTest::addRow("%s, Wi-Fi up", qPrintable(s)) << s << "wifiUp" << true;
    }
    QTest::newRow("wifiInit, Wi-Fi down") << "wifiInit"
                                          << "wifiDown" << true;
    QTest::newRow("wifiInit, Wi-Fi up") << "wifiInit"
                                        << "wifiUp" << false;
    QTest::newRow("unscanned SSID") << "joinUnknown"
                                    << "wifiUp" << false;
    QTest::newRow("testNetwConfig, none held") << "testNetwConfig"
                                               << "wifiUp" << false;
    for (const QString &s : anySlots)
        QTest::addRow("%s, Wi-Fi down", qPrintable(s)) << s << "wifiDown" << true;
    for (const QString &s :
         wifiSlots + anySlots + QStringList{"wifiInit", "testNetwConfig", "addNetw"})
        QTest::addRow("%s, disconnected", qPrintable(s)) << s << "disconnected" << false;
}

void TestDeviceManagerNetwork::guards()
{
    QFETCH(QString, slot);
    QFETCH(QString, state);
    QFETCH(bool, runs);

    DeviceManagerFixture *fx = ready();
    QVERIFY(fx);
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    sb_config_set(sb, 7, 0, storedRecord("Home", kKey, 4, 1).constData(), 130);
    if (state == QLatin1String("wifiDown")) {
        ThreadSpy released(&f.dm, &DeviceManager::wifiReleaseOK);
        f.dm.wifiRelease();
        QVERIFY(f.waitFor(released));
    } else if (state == QLatin1String("disconnected")) {
        ThreadSpy found(&f.dm, &DeviceManager::netwFoundConfig);
        f.dm.getNetwConfig();
        QVERIFY(f.waitFor(found));
        f.dm.disconnectDevice();
    }
    QVERIFY(f.waitIdle());
    f.station.clearLog();

    const uint8_t *a = kAddresses;
    const wifi_ap_t extra = {5, 1, 2, 3, {'E', 'x', 't', 'r', 'a'}, {}};
    const QHash<QString, std::function<void(DeviceManager &)>> actions{
        {"wifiProbe", [](DeviceManager &dm) { dm.wifiProbe("Home", 4); }},
        {"join", [](DeviceManager &dm) { dm.netwWifiStartWithDHCP("Home", kKey, 10); }},
        {"joinStatic",
         [a](DeviceManager &dm) {
             dm.netwWifiStartWithIp("Home", kKey, 10, a, a + 4, a + 8, a + 12, a + 16);
         }},
        {"joinUnknown", [](DeviceManager &dm) { dm.netwWifiStartWithDHCP("Nowhere", "", 0); }},
        {"wifiRelease", [](DeviceManager &dm) { dm.wifiRelease(); }},
        {"wifiInit", [](DeviceManager &dm) { dm.wifiInit(); }},
        {"testNetwConfig", [](DeviceManager &dm) { dm.testNetwConfig(); }},
        {"getNetwConfig", [](DeviceManager &dm) { dm.getNetwConfig(); }},
        {"netwSaveConfig", [](DeviceManager &dm) { dm.netwSaveConfig(); }},
        {"ethLinkCheck", [](DeviceManager &dm) { dm.ethLinkCheck(); }},
        {"ethJoin", [](DeviceManager &dm) { dm.netwEthStartWithDHCP(); }},
        {"addNetw", [&extra](DeviceManager &dm) { dm.wifiAddNetw(&extra); }},
    };
    QVERIFY(actions.contains(slot));
    Recorder r(f.dm);
    actions.value(slot)(f.dm);
    QVERIFY(f.waitIdle());
    QCOMPARE(!f.station.requestTypes().isEmpty(), runs);
    if (!runs)
        QCOMPARE(r.events, QStringList{});
}

QTEST_GUILESS_MAIN(TestDeviceManagerNetwork)
#include "tst_devicemanager_network.moc"
