// DeviceManager's radio test modes, pairing, module list and deferred test record, end to end
// through the real transport, link and connection against the simulated station.

#include "DeviceManagerFixture.h"
#include "LogKey.h"
#include "stn_requests.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <utility>

using Setup = std::function<void(sb_t *)>;
using Call = std::function<void(DeviceManagerFixture &)>;
using Types = QList<uint16_t>;
using Steps = QList<sb_pair_step_t>;
// These types are not known to Qt's meta-object system by themselves. Without the declarations the
// data tables could not store them in a column with addColumn() or read them back with QFETCH.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(QList<Call>)
Q_DECLARE_METATYPE(Steps)

namespace {

// Every outcome signal of these commands, in arrival order, as "name(args)".
class Outcomes : public QObject
{
public:
    // The object itself is the context of every connection. A signal emitted by the worker thread
    // is therefore queued and its handler runs in the thread that owns this object, so seen needs
    // no lock. Destroying the object also removes the connections, so no handler outlives the
    // captured pointer. rfCouplingNewModule is not recorded here, because a pairing test has to
    // answer it and connects to it itself.
    explicit Outcomes(DeviceManager &dm)
    {
        auto add = [this](const QString &s) { seen.append(s); };
        // Builds a handler for a signal with one int argument. The name is kept as a plain
        // pointer, so it must be a string literal or something else that outlives the connection.
        auto num = [add](const char *name) {
            return [add, name](int v) {
                add(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(v));
            };
        };
        connect(&dm, &DeviceManager::wifiMfgStatus, this, num("wifiMfgStatus"));
        connect(&dm, &DeviceManager::rfMfgStatus, this, num("rfMfgStatus"));
        connect(&dm, &DeviceManager::btMfgStatus, this, num("btMfgStatus"));
        connect(&dm, &DeviceManager::bleMfgStatus, this, num("bleMfgStatus"));
        connect(&dm, &DeviceManager::fatalError, this, num("fatalError"));
        connect(&dm, &DeviceManager::rfMfgPacketStatus, this, [add](uint a, uint b, uint c) {
            add(QStringLiteral("rfMfgPacketStatus(%1,%2,%3)").arg(a).arg(b).arg(c));
        });
        // The flag matters to the tables below: true goes with a failed test command that keeps
        // the connection, false is expected together with deviceError when the station is lost.
        connect(&dm, &DeviceManager::mfgError, this, [add](bool only) {
            add(only ? QStringLiteral("mfgError(true)") : QStringLiteral("mfgError(false)"));
        });
        connect(&dm, &DeviceManager::deviceError, this,
                [add] { add(QStringLiteral("deviceError")); });
        connect(&dm, &DeviceManager::netwInterfaceChange, this,
                [add] { add(QStringLiteral("netwInterfaceChange")); });
        connect(&dm, &DeviceManager::rfModulesDeleted, this,
                [add] { add(QStringLiteral("rfModulesDeleted")); });
        connect(&dm, &DeviceManager::rfModuleDeleted, this, [add](const QByteArray &mac) {
            add(QStringLiteral("rfModuleDeleted(%1)").arg(QString::fromLatin1(mac.toHex())));
        });
        connect(&dm, &DeviceManager::rfGotModules, this,
                [add] { add(QStringLiteral("rfGotModules")); });
        connect(&dm, &DeviceManager::deferredMfgSent, this,
                [add] { add(QStringLiteral("deferredMfgSent")); });
        connect(&dm, &DeviceManager::rfCouplingStarted, this,
                [add] { add(QStringLiteral("rfCouplingStarted")); });
        connect(&dm, &DeviceManager::rfCouplingComplete, this, [add](bool ok) {
            add(ok ? QStringLiteral("rfCouplingComplete(true)")
                   : QStringLiteral("rfCouplingComplete(false)"));
        });
    }
    // Writable from outside: the pairing tests append their own entry to it and clear it before a
    // second run.
    QStringList seen;
};

// Addresses are six bytes long. The three differ in their first byte, so a walk that compares even
// one byte can tell them apart; the rows with short or long addresses test the comparison of the
// rest.
const QByteArray kModA = QByteArray::fromHex("02000000a0a1");
const QByteArray kModB = QByteArray::fromHex("05000000b0b1");
const QByteArray kModC = QByteArray::fromHex("03000000c0c1");

// Builds a ten-byte list entry: six address bytes, the type byte, then three zero bytes. For kModC
// and type 3 it starts with 03000000c0c103, which the row with a seven-byte address relies on.
QByteArray record(const QByteArray &mac, uint8_t hwType)
{
    return mac + char(hwType) + QByteArray(3, '\0');
}

// The position in the list becomes the index on the station. Entries beyond the given ones are
// left as they were, and resetStation() clears indexes 0 to 7, so a list of more than eight would
// leak into the next row.
void putModules(sb_t *sb, uint8_t item, const QList<QByteArray> &values)
{
    for (int i = 0; i < values.size(); i++)
        sb_config_set(sb, item, uint8_t(i), values[i].constData(), size_t(values[i].size()));
}

// Makes a script step in which the station sends a message of its own. A payload longer than the
// step's array is cut to fit.
sb_pair_step_t msg(uint16_t type, const QByteArray &payload = QByteArray())
{
    sb_pair_step_t s{};
    s.kind = SB_PAIR_MSG;
    s.type = type;
    // The limit keeps the copy below inside s.payload. An offer of seven bytes gives a length of
    // 7, an omitted payload gives 0 and copies nothing.
    s.len = uint8_t(qMin<qsizetype>(payload.size(), sizeof s.payload));
    memcpy(s.payload, payload.constData(), s.len);
    return s;
}

// Makes a script step that carries no message; type, length and payload stay zero.
sb_pair_step_t step(sb_pair_kind_t kind)
{
    sb_pair_step_t s{};
    s.kind = kind;
    return s;
}

// Payload of an offer: six address bytes followed by one kind byte. An accept is later expected to
// send back the address without that last byte.
QByteArray offer(const QByteArray &mac, uint8_t kind)
{
    return mac + char(kind);
}

// Least significant byte first, whatever the byte order of the host: 9 gives 09 00 00 00 and 1000
// (0x3E8) gives e8 03 00 00.
QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; i++)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Spoils the nth request of one type, counted from 1, so a row can let the first request pass and
// break the second. The arguments are captured by value because the returned function runs long
// after the row was built.
Setup fault(uint16_t type, sb_fault_kind_t kind = SB_FAULT_WRONG_TYPE, unsigned nth = 1)
{
    return [=](sb_t *sb) { sb_add_fault(sb, type, nth, kind, 0); };
}

// No reply at all: the request gives up after a short wait (a failed exchange).
// The reply wait the current row asks for (0: the normal one); a test applies it to its
// DeviceManager once the row's setup ran.
unsigned rowReplyWaitMs = 0;

Setup silent(uint16_t type)
{
    return [=](sb_t *sb) {
        // Set when the row's setup runs, not when the table is built; otherwise the last row built
        // would decide the wait for the whole run. A test must therefore pass rowReplyWaitMs to
        // its DeviceManager after calling setup.
        rowReplyWaitMs = 300;
        sb_add_fault(sb, type, 1, SB_FAULT_NO_REPLY, 0);
    };
}

// The value is signed, since rows also use -1 and -8. The type must be listed in kScriptedTypes,
// or the changed status would survive into later rows.
Setup status(uint16_t type, int32_t value)
{
    return [=](sb_t *sb) { sb_set_status(sb, type, value); };
}

// The station's messages of the given types only (the module-list reads vary in number).
Types onlyOf(const Types &all, const Types &kinds)
{
    // Keeps order and duplicates, so the result can still be compared as a sequence and not merely
    // as a set.
    Types out;
    for (uint16_t t : all)
        if (kinds.contains(t))
            out.append(t);
    return out;
}

// Initialises the station's Wi-Fi (the W-guarded commands need it). 1: done; 0: failed; -1:
// wifiInit() sent nothing to the station.
int initWifi(DeviceManagerFixture &f)
{
    // The spy exists before the call, so a quick reply cannot slip past it.
    ThreadSpy ok(&f.dm, &DeviceManager::wifiInitOK);
    // The log is not cleared here, so the request is detected by a rise in the count and not by
    // the count itself.
    const unsigned before = f.station.count(0x0030);
    f.dm.wifiInit();
    // Waiting for the worker comes before the second count: compared earlier, a request still on
    // its way would look like one that was not sent.
    if (!f.waitIdle())
        return 0;
    if (f.station.count(0x0030) == before)
        return -1;
    // Success needs the signal and then an idle worker, so the caller's next command does not
    // collide with the end of the initialisation.
    return DeviceManagerFixture::waitFor(ok) && f.waitIdle() ? 1 : 0;
}

// A macro and not a function, because QVERIFY2 and QCOMPARE return from the function they stand
// in; here that has to be the test itself. The loop wrapper makes it one statement, so it can
// follow an if without braces. Wi-Fi that is already up from an earlier row is reused.
#define INIT_WIFI(f)                                                                               \
    do {                                                                                           \
        const int wifiUp = (f).dm.isWifiInitialised() ? 1 : initWifi(f);                           \
        QVERIFY2(wifiUp >= 0, "wifiInit() sent no Wi-Fi initialisation to the station");           \
        QCOMPARE(wifiUp, 1);                                                                       \
    } while (false)

// Commands 16, 17 and 21 to 29 run only with the station's Wi-Fi initialised.
bool needsWifi(const char *tag)
{
    // The row's tag decides: the text before the first dash is read as a number, so
    // "21-enter-refused" gives 21. A tag that does not start with a number gives 0 and asks for no
    // Wi-Fi.
    const int n = QString::fromLatin1(tag).section(QLatin1Char('-'), 0, 0).toInt();
    return (n >= 16 && n <= 17) || (n >= 21 && n <= 29);
}

// Waits for n outcomes (bounded), then for the worker and the queued signals.
bool settle(DeviceManagerFixture &f, const Outcomes &o, int n)
{
    (void)QTest::qWaitFor([&] { return o.seen.size() >= n; }, 10000);
    // The check accepts more than n outcomes on purpose, so that a surplus signal shows up in the
    // caller's comparison of the full list. With n at 0 the first wait ends at once, and the idle
    // worker is what shows that nothing more is coming.
    return f.waitIdle() && o.seen.size() >= n;
}

// In the order of this list the pairing rows expect these requests as start, accept, stop and
// decline.
const Types kPairingTypes = {0x0090, 0x0091, 0x0092, 0x0094};

// Every request type whose status a test may change.
const Types kScriptedTypes = {0x0090, 0x0092, 0x0100, 0x0105, 0x0110, 0x0112, 0x0113,
                              0x0133, 0x0138, 0x0140, 0x0142, 0x0145, 0x0146, 0x0147};

// Puts the station back to its defaults for what these tests change.
void resetStation(sb_t *sb)
{
    // Clearing the row's wait here, before its setup runs, keeps a short wait from one row out of
    // the next.
    rowReplyWaitMs = 0;
    sb_clear_faults(sb);
    // Must cover every type given to status() or sb_set_status() in this source. A new row that
    // scripts another type has to add it to the list.
    for (uint16_t t : kScriptedTypes)
        sb_set_status(sb, t, 0);
    // C++ has no arrays of length zero, so one unused step is passed together with a count of 0,
    // which leaves an empty script.
    const sb_pair_step_t noSteps[1] = {};
    sb_set_pairing(sb, noSteps, 0);
    sb_set_endless_item(sb, 12, 0);
    sb_set_rf_stats(sb, 0, 0, 0);
    // The items the tests write: 12, 22 and 45 through the module tests, 40 through the deferred
    // record. A null value of length 0 stands for a cleared entry.
    for (uint8_t item : {uint8_t(12), uint8_t(22), uint8_t(40), uint8_t(45)})
        for (int i = 0; i < 8; i++)
            sb_config_set(sb, item, uint8_t(i), nullptr, 0);
}

} // namespace

// One station and DeviceManager for the whole run (opening the transport takes a second);
// each case starts from a connected station in its default state.
class TestDeviceManagerModules : public QObject
{
    Q_OBJECT
    std::unique_ptr<DeviceManagerFixture> shared;
    // Has to outlive the row, because it is the next call of ready() that acts on it.
    bool unplugged = false; // the last row unplugged the station

    // Brings the shared station to a known state and returns null if any part of that fails, so
    // each test must check the pointer before using it. Whether Wi-Fi is initialised is not reset:
    // it carries over between rows, and a test that depends on it has to establish it.
    DeviceManagerFixture *ready()
    {
        // Created on first use, so the slow opening happens inside a test, where a failure can be
        // reported.
        if (!shared)
            shared = std::make_unique<DeviceManagerFixture>();
        DeviceManagerFixture &f = *shared;
        // The worker must be idle before the station's behaviour is changed below, or a command
        // left from the last row could run into half-reset settings.
        if (!f.station.ok() || !f.waitIdle())
            return nullptr;
        // A row that unplugged the station plugs it back for the next one, whatever its end.
        if (std::exchange(unplugged, false) && !f.station.replug())
            return nullptr;
        // Comes before the reconnection, so faults and statuses left by the last row cannot hit
        // the requests that connect() sends.
        resetStation(f.station.behaviour());
        // 0 restores the normal reply wait, so a short wait from a silent() row cannot make the
        // reconnection give up early.
        f.dm.setReplyTimeoutMs(0);
        if (!f.dm.isConnected() && !f.connect())
            return nullptr;
        // Both logs are emptied last, so requests sent while connecting are not counted against
        // the row.
        f.log.reset();
        f.station.clearLog();
        return &f;
    }

private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void cleanupTestCase() { shared.reset(); }

    void commands_data();
    void commands();
    void testParameters_data();
    void testParameters();
    void guards_data();
    void guards();
    void pairing_data();
    void pairing();
    void pairingRefusedWhileDisconnected();
    void pairingEndsWithDisconnect();
    void commandDuringPairingIsDropped();
    void moduleWalk_data();
    void moduleWalk();
    void moduleListReadAndDeleteAll();
    void deferredRecord_data();
    void deferredRecord();
};

// The tags are more than labels. commands() takes the number in front to decide whether Wi-Fi must
// be up first, and the word "unplugged" anywhere in the tag makes the next row plug the station
// back. The sent column is the exact sequence of request types, outcomes the exact sequence of
// signals, and stays tells whether the connection survives.
void TestDeviceManagerModules::commands_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Call>("call");
    QTest::addColumn<Types>("sent");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<bool>("stays");

    const Setup none = [](sb_t *) {};
    // What a lost station gives: two signals in this order, and in these rows the connection is
    // gone afterwards.
    const QStringList E = {QStringLiteral("mfgError(false)"), QStringLiteral("deviceError")};
    // What a failed test command gives: one signal, with the connection kept.
    const QStringList M = {QStringLiteral("mfgError(true)")};
    // The direction is taken as an int so that rows can pass values outside the enumeration, such
    // as 4 and -1.
    auto wifiStart = [](int dir) {
        return Call([dir](DeviceManagerFixture &f) {
            f.dm.wifiStartMfgTest(wmfgt_direction_t(dir), wifi_rates_e(3), 6, 15, wifi_bw_e(1),
                                  1000, 50);
        });
    };
    // Runs two commands in a row. The wait between them is needed because a command given while
    // the worker is busy may be dropped. A failing QVERIFY in here leaves just this function, so b
    // is skipped but the test goes on to its own checks.
    auto then = [](Call a, Call b) {
        return Call([a, b](DeviceManagerFixture &f) {
            a(f);
            QVERIFY(f.waitIdle());
            b(f);
        });
    };
    // Takes no direction: which stop request goes out depends on the start before it, 0x0112 after
    // direction 0 and 0x0113 after direction 1.
    const Call wifiStop = [](DeviceManagerFixture &f) { f.dm.wifiStopMfgTest(); };
    // The argument is the request type itself, so 0x0133 is what the station is expected to
    // receive.
    const Call rfTest = [](DeviceManagerFixture &f) { f.dm.rfMfgTest(0x0133); };
    const Call rfPacketStart = [](DeviceManagerFixture &f) { f.dm.rfMfgPacketStart(1, 7); };
    const Call rfPacketStop = [](DeviceManagerFixture &f) { f.dm.rfMfgPacketStop(); };
    // The address is a local that disappears when this function returns, possibly before the
    // worker sends the request. The command thus works only if the slot copies the six bytes.
    const Call btTx = [](DeviceManagerFixture &f) {
        unsigned char addr[6] = {1, 2, 3, 4, 5, 6};
        f.dm.btMfgTxTest(addr, brcm43xx_btmfg_hm_t(0), brcm43xx_btmfg_freq_t(2),
                         brcm43xx_btmfg_mt_t(1), brcm43xx_btmfg_lc_t(3), brcm43xx_btmfg_bbpt_t(4),
                         27, brcm43xx_btmfg_txpwr_t(8));
    };
    const Call btRx = [](DeviceManagerFixture &f) {
        unsigned char addr[6] = {1, 2, 3, 4, 5, 6};
        f.dm.btMfgRxTest(addr, 500, brcm43xx_btmfg_freq_t(2), brcm43xx_btmfg_mt_t(1),
                         brcm43xx_btmfg_lc_t(3), brcm43xx_btmfg_bbpt_t(4), 27);
    };
    const Call btStop = [](DeviceManagerFixture &f) { f.dm.btMfgStop(); };
    const Call carrierStart = [](DeviceManagerFixture &f) {
        f.dm.btMfgTxCarrierStart(2402, brcm43xx_btmfg_txcarrier_mode_t(1),
                                 brcm43xx_btmfg_txcarrier_mt_t(2), brcm43xx_btmfg_txpwr_t(3));
    };
    const Call carrierStop = [](DeviceManagerFixture &f) { f.dm.btMfgTxCarrierStop(); };
    const Call dutStart = [](DeviceManagerFixture &f) { f.dm.btMfgDeviceUnderTestStart(); };
    const Call dutStop = [](DeviceManagerFixture &f) { f.dm.btMfgDeviceUnderTestStop(); };
    const Call bleStart = [](DeviceManagerFixture &f) {
        f.dm.bleDtmStart(brcm43xx_btmfg_bledtm_tm_t(1), 19, brcm43xx_btmfg_bledtm_pt_t(2), 37);
    };
    const Call bleStop = [](DeviceManagerFixture &f) { f.dm.bleDtmStop(); };
    const Call deleteAll = [](DeviceManagerFixture &f) { f.dm.rfDeleteAllModules(); };
    const Call getModules = [](DeviceManagerFixture &f) { f.dm.rfGetModules(); };
    // Five bytes, an odd size, so this record also takes the path that adds a pad byte.
    const Call deferred = [](DeviceManagerFixture &f) {
        const unsigned char m[5] = {0x30, 0x01, 0x01, 0x00, 0x07};
        f.dm.sendDeferredMfgTest(MFG_DEFERRED_RF, 5, m);
    };
    const Call couplingStop = [](DeviceManagerFixture &f) { f.dm.rfCouplingStop(); };

    // Wi-Fi start (16): status 0, refusal, interface change, broken reply, no such direction.
    QTest::newRow("16-tx") << none << wifiStart(0) << Types{0x0110}
                           << QStringList{"wifiMfgStatus(0)"} << true;
    QTest::newRow("16-rx") << none << wifiStart(1) << Types{0x0111}
                           << QStringList{"wifiMfgStatus(0)"} << true;
    // Any refusal is expected as -1 here: the station's 5 does not reach the caller, unlike the
    // statuses of the stop rows further down.
    QTest::newRow("16-refused") << status(0x0110, 5) << wifiStart(0) << Types{0x0110}
                                << QStringList{"wifiMfgStatus(-1)"} << true;
    // Status -8 is expected to give no signal at all for a Wi-Fi start, whereas the RF row with
    // the same status expects mfgError(true). With no outcome to wait for, the row rests on the
    // worker becoming idle.
    QTest::newRow("16-iface-change")
        << status(0x0110, -8) << wifiStart(0) << Types{0x0110} << QStringList{} << true;
    QTest::newRow("16-broken") << fault(0x0110) << wifiStart(0) << Types{0x0110} << M << true;
    QTest::newRow("16-unplugged")
        << fault(0x0110, SB_FAULT_UNPLUG) << wifiStart(0) << Types{0x0110} << E << false;
    // A direction outside the known ones is refused before anything is sent, but the caller still
    // hears about it.
    QTest::newRow("16-direction-4") << none << wifiStart(4) << Types{} << M << true;
    QTest::newRow("16-direction-negative") << none << wifiStart(-1) << Types{} << M << true;
    QTest::newRow("16-stop-permanent")
        << none << Call([](DeviceManagerFixture &f) { f.dm.wifiStopMfgPermanentTxTest(); })
        << Types{0x0116} << QStringList{"wifiMfgStatus(0)"} << true;
    QTest::newRow("16-stop-unmodulated")
        << none
        << Call([](DeviceManagerFixture &f) { f.dm.wifiStopMfgPermanentUnmodulatedTxTest(); })
        << Types{0x0114} << QStringList{"wifiMfgStatus(0)"} << true;
    // Wi-Fi stop (17): the station's raw status, -1 included, reaches the caller.
    QTest::newRow("17-stop-tx") << status(0x0112, 1234) << then(wifiStart(0), wifiStop)
                                << Types{0x0110, 0x0112}
                                << QStringList{"wifiMfgStatus(0)", "wifiMfgStatus(1234)"} << true;
    // A status of -1 from the station is a valid answer and must not be mistaken for the -1 of a
    // failed exchange, which would give mfgError(true).
    QTest::newRow("17-stop-rx-minus-1")
        << status(0x0113, -1) << then(wifiStart(1), wifiStop) << Types{0x0111, 0x0113}
        << QStringList{"wifiMfgStatus(0)", "wifiMfgStatus(-1)"} << true;
    // Direction 3 starts with 0x0114. The plain stop has no request for that direction, so the
    // second command sends nothing and ends in mfgError(true).
    QTest::newRow("17-after-direction-3")
        << none << then(wifiStart(3), wifiStop) << Types{0x0114}
        << QStringList{"wifiMfgStatus(0)", "mfgError(true)"} << true;
    QTest::newRow("17-broken") << fault(0x0112) << then(wifiStart(0), wifiStop)
                               << Types{0x0110, 0x0112}
                               << QStringList{"wifiMfgStatus(0)", "mfgError(true)"} << true;
    // RF (18-20).
    QTest::newRow("18") << none << rfTest << Types{0x0133} << QStringList{"rfMfgStatus(0)"} << true;
    // An RF refusal carries no number to the caller: status 2 here and -8 in the next row both end
    // as mfgError(true).
    QTest::newRow("18-refused") << status(0x0133, 2) << rfTest << Types{0x0133} << M << true;
    QTest::newRow("18-iface-change") << status(0x0133, -8) << rfTest << Types{0x0133} << M << true;
    QTest::newRow("18-broken") << fault(0x0133) << rfTest << Types{0x0133} << M << true;
    QTest::newRow("19") << none << rfPacketStart << Types{0x0138} << QStringList{"rfMfgStatus(0)"}
                        << true;
    QTest::newRow("19-refused") << status(0x0138, 1) << rfPacketStart << Types{0x0138} << M << true;
    // Three different values, so that counters handed over in the wrong order would be noticed.
    QTest::newRow("20") << Setup([](sb_t *sb) { sb_set_rf_stats(sb, 3, 250, 240); }) << rfPacketStop
                        << Types{0x0139} << QStringList{"rfMfgPacketStatus(3,250,240)"} << true;
    QTest::newRow("20-broken") << fault(0x0139) << rfPacketStop << Types{0x0139} << M << true;
    // Bluetooth starts (21, 22, 24) and BLE (28): enter, then the test.
    QTest::newRow("21") << status(0x0140, 7) << btTx << Types{0x0100, 0x0140}
                        << QStringList{"btMfgStatus(7)"} << true;
    // A refused enter ends the command: 0x0140 is not sent, and -1 is reported through the
    // ordinary status signal.
    QTest::newRow("21-enter-refused")
        << status(0x0100, 1) << btTx << Types{0x0100} << QStringList{"btMfgStatus(-1)"} << true;
    // A reply of the wrong type to the enter counts as a refusal, with the same -1. The next row
    // shows the contrast: no reply at all is a failed exchange and gives mfgError(true).
    QTest::newRow("21-enter-wrong-reply")
        << fault(0x0100) << btTx << Types{0x0100} << QStringList{"btMfgStatus(-1)"} << true;
    QTest::newRow("21-enter-no-reply") << silent(0x0100) << btTx << Types{0x0100} << M << true;
    QTest::newRow("21-test-broken") << fault(0x0140) << btTx << Types{0x0100, 0x0140} << M << true;
    // A station unplugged during a test command is lost, not a test the product cannot run.
    QTest::newRow("21-unplugged-at-enter")
        << fault(0x0100, SB_FAULT_UNPLUG) << btTx << Types{0x0100} << E << false;
    QTest::newRow("21-unplugged-at-test")
        << fault(0x0140, SB_FAULT_UNPLUG) << btTx << Types{0x0100, 0x0140} << E << false;
    QTest::newRow("22") << none << btRx << Types{0x0100, 0x0141} << QStringList{"btMfgStatus(0)"}
                        << true;
    QTest::newRow("24") << none << carrierStart << Types{0x0100, 0x0143}
                        << QStringList{"btMfgStatus(0)"} << true;
    // The enter is the same 0x0100 as for Bluetooth, but the result comes back through the BLE
    // signal.
    QTest::newRow("28") << status(0x0145, 9) << bleStart << Types{0x0100, 0x0145}
                        << QStringList{"bleMfgStatus(9)"} << true;
    QTest::newRow("28-enter-refused") << status(0x0100, 3) << bleStart << Types{0x0100}
                                      << QStringList{"bleMfgStatus(-1)"} << true;
    // Stops (23, 25, 29): the stop's status; a refused leave is not reported.
    QTest::newRow("23") << status(0x0142, 3) << btStop << Types{0x0142, 0x0105}
                        << QStringList{"btMfgStatus(3)"} << true;
    // Written out because status() sets a single type. The stop's 3 must reach the caller although
    // the leave is refused with 1.
    QTest::newRow("23-leave-refused") << Setup([](sb_t *sb) {
        sb_set_status(sb, 0x0142, 3);
        sb_set_status(sb, 0x0105, 1);
    }) << btStop << Types{0x0142, 0x0105}
                                      << QStringList{"btMfgStatus(3)"} << true;
    // A leave without any answer replaces the result: the stop's status is not reported,
    // mfgError(true) comes instead.
    QTest::newRow("23-leave-no-reply")
        << silent(0x0105) << btStop << Types{0x0142, 0x0105} << M << true;
    // When the stop itself fails, the leave is not attempted, so 0x0105 is missing from the
    // expected requests.
    QTest::newRow("23-stop-broken") << fault(0x0142) << btStop << Types{0x0142} << M << true;
    QTest::newRow("23-unplugged") << fault(0x0142, SB_FAULT_UNPLUG) << btStop << Types{0x0142} << E
                                  << false;
    QTest::newRow("25") << none << carrierStop << Types{0x0144, 0x0105}
                        << QStringList{"btMfgStatus(0)"} << true;
    QTest::newRow("29") << status(0x0146, 4) << bleStop << Types{0x0146, 0x0105}
                        << QStringList{"bleMfgStatus(4)"} << true;
    // Device under test (26, 27): no enter or leave.
    QTest::newRow("26") << status(0x0147, 2) << dutStart << Types{0x0147}
                        << QStringList{"btMfgStatus(2)"} << true;
    QTest::newRow("27") << none << dutStop << Types{0x0148} << QStringList{"btMfgStatus(0)"}
                        << true;
    QTest::newRow("27-broken") << fault(0x0148) << dutStop << Types{0x0148} << M << true;
    // Pairing stop with no pairing (31): sent, nothing reported, even when it fails.
    QTest::newRow("31") << none << couplingStop << Types{0x0092} << QStringList{} << true;
    // The refusal must stay silent. No pairing is open, so there is no outcome that the caller
    // could be waiting for.
    QTest::newRow("31-refused") << status(0x0092, 1) << couplingStop << Types{0x0092}
                                << QStringList{} << true;
    // Module commands and the deferred record drop the connection on a transport failure.
    QTest::newRow("32") << none << deleteAll << Types{0x0025, 0x0025}
                        << QStringList{"rfModulesDeleted"} << true;
    // The second delete must not follow a failed first one, since the connection is already given
    // up.
    QTest::newRow("32-first-broken") << fault(0x0025) << deleteAll << Types{0x0025} << E << false;
    // The fault is set on the second 0x0025, so the first delete succeeds and rfModulesDeleted
    // must still not be reported.
    QTest::newRow("32-second-broken") << fault(0x0025, SB_FAULT_WRONG_TYPE, 2) << deleteAll
                                      << Types{0x0025, 0x0025} << E << false;
    QTest::newRow("35-broken") << fault(0x0020) << getModules << Types{0x0020} << E << false;
    QTest::newRow("36") << none << deferred << Types{0x0022} << QStringList{"deferredMfgSent"}
                        << true;
    QTest::newRow("36-broken") << fault(0x0022) << deferred << Types{0x0022} << E << false;
}

// Guards every command's station messages, result signal and error path: -1 of a test
// command must give mfgError(true) and keep the connection, -1 of a module command must drop it.
void TestDeviceManagerModules::commands()
{
    QFETCH(Setup, setup);
    QFETCH(Call, call);
    QFETCH(Types, sent);
    QFETCH(QStringList, outcomes);
    QFETCH(bool, stays);

    DeviceManagerFixture *fx = nullptr;
    // The inner parentheses mark the assignment as intended; the pointer is stored and checked in
    // one step.
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    // Done before the row's setup, so that scripted faults and statuses hit the command under test
    // and not the initialisation.
    if (needsWifi(QTest::currentDataTag()))
        INIT_WIFI(f);
    setup(f.station.behaviour());
    // Must follow setup(), which is where silent() chooses the short wait. For the other rows the
    // value is still 0, the normal wait.
    f.dm.setReplyTimeoutMs(rowReplyWaitMs);
    // Removes the requests of the Wi-Fi initialisation, as the row's sent list holds those of the
    // command alone.
    f.station.clearLog();
    // Created after the connection and the Wi-Fi initialisation, so their signals are not
    // recorded.
    Outcomes o(f.dm);
    // Set before the call, because a failing check below leaves the function at once and the next
    // row still has to plug the station back.
    unplugged = QByteArray(QTest::currentDataTag()).contains("unplugged");

    call(f);
    QVERIFY(settle(f, o, int(outcomes.size())));
    QCOMPARE(o.seen, outcomes);
    QCOMPARE(f.station.requestTypes(), sent);
    QCOMPARE(f.dm.isConnected(), stays);
}

// Most values within a row differ from one another, so that two exchanged parameters change the
// expected bytes.
void TestDeviceManagerModules::testParameters_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<uint16_t>("type");
    QTest::addColumn<QByteArray>("payload");

    // Thirteen bytes: 1000 is 0x3E8 and appears as e8030000, 50 is 0x32 and appears as 32000000.
    QTest::newRow("wifi-tx") << Call([](DeviceManagerFixture &f) {
        f.dm.wifiStartMfgTest(WMFGT_TX, wifi_rates_e(3), 6, 15, wifi_bw_e(1), 1000, 50);
    })
                             << uint16_t(0x0110)
                             // first 2, rate, channel, power, bandwidth, length LE32, frames LE32
                             << QByteArray::fromHex("0203060f01e803000032000000");
    // The stop has the same thirteen-byte layout as a start, with all bytes after the first zero.
    // The start before it uses non-zero values, so parameters left over from it would show. Its
    // own request is dropped from the log before the stop is sent.
    QTest::newRow("wifi-stop-permanent") << Call([](DeviceManagerFixture &f) {
        f.dm.wifiStartMfgTest(WMFGT_PERMANENT_TX, wifi_rates_e(3), 6, 15, wifi_bw_e(1), 1000, 50);
        QVERIFY(f.waitIdle());
        f.station.clearLog();
        f.dm.wifiStopMfgPermanentTxTest();
    }) << uint16_t(0x0116) << QByteArray::fromHex("02000000000000000000000000");
    QTest::newRow("rf-packet") << Call([](DeviceManagerFixture &f) { f.dm.rfMfgPacketStart(1, 7); })
                               << uint16_t(0x0138) << QByteArray::fromHex("0107");
    // The length 0x1b2 needs both bytes, b2 then 01, so a length cut to eight bits would be
    // noticed.
    QTest::newRow("bt-tx") << Call([](DeviceManagerFixture &f) {
        unsigned char addr[6] = {1, 2, 3, 4, 5, 6};
        f.dm.btMfgTxTest(addr, brcm43xx_btmfg_hm_t(0), brcm43xx_btmfg_freq_t(2),
                         brcm43xx_btmfg_mt_t(1), brcm43xx_btmfg_lc_t(3), brcm43xx_btmfg_bbpt_t(4),
                         0x1b2, brcm43xx_btmfg_txpwr_t(8));
        addr[0] = 0xEE; // the slot copied the address: a later change of the caller's buffer
    })
                           << uint16_t(0x0140)
                           // address, hopping, freq, modulation, channel, type, length LE16, power
                           << QByteArray::fromHex("0102030405060002010304b20108");
    // The period 500 is 0x1F4 and appears as f401. The length 27 fits one byte but must still take
    // two, 1b00.
    QTest::newRow("bt-rx") << Call([](DeviceManagerFixture &f) {
        unsigned char addr[6] = {1, 2, 3, 4, 5, 6};
        f.dm.btMfgRxTest(addr, 500, brcm43xx_btmfg_freq_t(2), brcm43xx_btmfg_mt_t(1),
                         brcm43xx_btmfg_lc_t(3), brcm43xx_btmfg_bbpt_t(4), 27);
    })
                           << uint16_t(0x0141)
                           // address, report period LE16, freq, modulation, channel, type, length
                           << QByteArray::fromHex("010203040506f40102010304"
                                                  "1b00");
    // 2402 is 0x962 and appears as 62 09, followed by the mode, modulation and power as one byte
    // each.
    QTest::newRow("bt-carrier") << Call([](DeviceManagerFixture &f) {
        f.dm.btMfgTxCarrierStart(2402, brcm43xx_btmfg_txcarrier_mode_t(1),
                                 brcm43xx_btmfg_txcarrier_mt_t(2), brcm43xx_btmfg_txpwr_t(3));
    }) << uint16_t(0x0143) << QByteArray::fromHex("6209010203");
    // One byte per parameter, in the order of the call: 1, 19 (0x13), 2 and 37 (0x25).
    QTest::newRow("ble") << Call([](DeviceManagerFixture &f) {
        f.dm.bleDtmStart(brcm43xx_btmfg_bledtm_tm_t(1), 19, brcm43xx_btmfg_bledtm_pt_t(2), 37);
    }) << uint16_t(0x0145)
                         << QByteArray::fromHex("01130225");
}

// Guards against test parameters stored in the wrong field, cut wrongly, or read from the
// caller's buffer after the slot returned.
void TestDeviceManagerModules::testParameters()
{
    QFETCH(Call, call);
    QFETCH(uint16_t, type);
    QFETCH(QByteArray, payload);

    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    // The rf-packet row is the one command in this table that runs without Wi-Fi; the others would
    // be refused before sending anything.
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "rf-packet")
        INIT_WIFI(f);
    f.station.clearLog();
    call(f);
    QVERIFY(f.waitIdle());
    // Exactly one request must have gone out; a repeated one would fail here even if its bytes
    // were right.
    QTRY_COMPARE(f.station.count(type), 1u);
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(f.station.lastPayload(type).toHex(), payload.toHex());
}

// Several commands share one entry here, which works because a refused command starts no worker
// and so needs no wait before the next.
void TestDeviceManagerModules::guards_data()
{
    QTest::addColumn<bool>("disconnect"); // disconnectDevice() before the calls
    QTest::addColumn<QList<Call>>("calls");

    const Call wifiTest = [](DeviceManagerFixture &f) {
        f.dm.wifiStartMfgTest(WMFGT_TX, wifi_rates_e(3), 6, 15, wifi_bw_e(1), 1000, 50);
    };
    const Call btTests = [](DeviceManagerFixture &f) {
        unsigned char addr[6] = {1, 2, 3, 4, 5, 6};
        f.dm.btMfgTxTest(addr, brcm43xx_btmfg_hm_t(0), brcm43xx_btmfg_freq_t(2),
                         brcm43xx_btmfg_mt_t(1), brcm43xx_btmfg_lc_t(3), brcm43xx_btmfg_bbpt_t(4),
                         27, brcm43xx_btmfg_txpwr_t(8));
        f.dm.btMfgStop();
        f.dm.btMfgDeviceUnderTestStart();
        f.dm.bleDtmStart(brcm43xx_btmfg_bledtm_tm_t(1), 19, brcm43xx_btmfg_bledtm_pt_t(2), 37);
        f.dm.bleDtmStop();
    };
    const Call wifiStops = [](DeviceManagerFixture &f) {
        f.dm.wifiStopMfgTest();
        f.dm.wifiStopMfgPermanentTxTest();
    };
    const Call rfTests = [](DeviceManagerFixture &f) {
        f.dm.rfMfgTest(0x0130);
        f.dm.rfMfgPacketStart(1, 7);
        f.dm.rfMfgPacketStop();
    };
    const Call moduleCommands = [](DeviceManagerFixture &f) {
        f.dm.rfGetModules();
        f.dm.rfDeleteModule(kModA);
        f.dm.rfDeleteAllModules();
        f.dm.rfCouplingStart();
        f.dm.rfCouplingAccept();
        f.dm.rfCouplingStop();
    };
    const Call deferred = [](DeviceManagerFixture &f) {
        const unsigned char m[4] = {0x30, 0x01, 0x00, 0x00};
        f.dm.sendDeferredMfgTest(MFG_DEFERRED_RF, 4, m);
    };

    // RF tests, module commands and the deferred record are left out because they do not need
    // Wi-Fi and would be carried out on this connected station.
    QTest::newRow("wifi-not-initialised") << false << QList<Call>{wifiTest, btTests, wifiStops};
    QTest::newRow("disconnected") << true << QList<Call>{wifiTest, btTests,        wifiStops,
                                                         rfTests,  moduleCommands, deferred};
}

// Guards against a refused command that still reaches the station, reports, or touches a
// connection that is gone (with or without the Wi-Fi flag left over).
void TestDeviceManagerModules::guards()
{
    QFETCH(bool, disconnect);
    QFETCH(QList<Call>, calls);

    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    // An earlier row may have left Wi-Fi initialised on the shared station. It is released first,
    // since otherwise the commands would be accepted.
    if (!disconnect && f.dm.isWifiInitialised()) {
        ThreadSpy released(&f.dm, &DeviceManager::wifiReleaseOK);
        f.dm.wifiRelease();
        QVERIFY(DeviceManagerFixture::waitFor(released));
        QVERIFY(f.waitIdle());
    }
    if (disconnect) {
        // Brings Wi-Fi up so that its flag may still be set when the connection goes, which checks
        // that the commands do not rely on that flag alone. The note is an info message because
        // any warning would fail the test.
        if (initWifi(f) < 0)
            qInfo("no Wi-Fi initialisation in this build: the Wi-Fi flag stays clear");
        f.dm.disconnectDevice();
    }
    // After the disconnection, so requests sent while taking the connection down do not count as
    // sent by the commands.
    f.station.clearLog();
    Outcomes o(f.dm);

    for (const Call &call : calls) {
        call(f);
        // Checked straight after each call: a refusal must not start the worker at all, and a
        // later check could miss one that started and had already ended.
        QVERIFY(!f.dm.isRunning());
    }
    QVERIFY(f.waitIdle());
    QCOMPARE(o.seen, QStringList());
    QCOMPARE(f.station.requestTypes(), Types());
}

// The expected result follows the station's 0x009B: rows in which it is received during a started
// pairing complete with true, the other completing rows with false, however the pairing ends. The
// sent column ends with 0x0092 in every row, even when the station ended the pairing or refused
// the start.
void TestDeviceManagerModules::pairing_data()
{
    QTest::addColumn<Steps>("script");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("answer"); // to the offer: accept, decline, stop; or stop-after-2
    QTest::addColumn<Types>("sent");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QList<QByteArray>>("paired"); // the registry's modules afterwards

    const Setup none = [](sb_t *) {};
    const QString started = QStringLiteral("rfCouplingStarted");
    const QString newA =
        QStringLiteral("rfCouplingNewModule(%1)").arg(QString::fromLatin1(kModA.toHex()));
    const QString ok = QStringLiteral("rfCouplingComplete(true)");
    const QString notOk = QStringLiteral("rfCouplingComplete(false)");

    // The second offer arrives after the first was accepted. It must be declined with 0x0094
    // without asking the caller, so only kModA is announced and registered.
    QTest::newRow("accept-first-decline-second")
        << Steps{msg(0x0099, offer(kModA, 1)), step(SB_PAIR_WAIT), msg(0x0099, offer(kModB, 2)),
                 msg(0x009B), msg(0x009E, le32(9))}
        << none << "accept" << Types{0x0090, 0x0091, 0x0094, 0x0092}
        << QStringList{started, newA, ok} << QList<QByteArray>{kModA};
    QTest::newRow("decline") << Steps{msg(0x0099, offer(kModA, 1)), step(SB_PAIR_WAIT),
                                      step(SB_PAIR_REPLY), msg(0x009E, le32(1))}
                             << none << "decline" << Types{0x0090, 0x0094, 0x0092}
                             << QStringList{started, newA, notOk} << QList<QByteArray>{};
    // Events keep arriving while the stop's own answer is awaited.
    QTest::newRow("stop-during-offer-while-events-arrive")
        << Steps{msg(0x009B),          msg(0x0099, offer(kModA, 1)), step(SB_PAIR_WAIT),
                 step(SB_PAIR_REPLY),  msg(0x009D, le32(1)),         msg(0x009D, le32(2)),
                 msg(0x009D, le32(3)), msg(0x009D, le32(4)),         msg(0x009D, le32(5)),
                 msg(0x009D, le32(6)), msg(0x009D, le32(7)),         msg(0x009D, le32(8)),
                 step(SB_PAIR_WAIT)}
        << none << "stop" << Types{0x0090, 0x0094, 0x0092} << QStringList{started, newA, ok}
        << QList<QByteArray>{};
    // No offer is open when the stop comes, so 0x0094 must not be sent.
    QTest::newRow("stop-no-offer-after-success")
        << Steps{msg(0x009B), msg(0x009D, le32(5)), step(SB_PAIR_WAIT)} << none << "stop-after-2"
        << Types{0x0090, 0x0092} << QStringList{started, ok} << QList<QByteArray>{};
    // Events that come while the accept's answer is awaited are not lost.
    QTest::newRow("events-during-accept")
        << Steps{msg(0x0099, offer(kModA, 1)),
                 step(SB_PAIR_WAIT),
                 msg(0x009D, le32(1)),
                 msg(0x009D, le32(2)),
                 msg(0x009D, le32(3)),
                 step(SB_PAIR_REPLY),
                 msg(0x009B),
                 msg(0x009E, le32(2))}
        << none << "accept" << Types{0x0090, 0x0091, 0x0092} << QStringList{started, newA, ok}
        << QList<QByteArray>{kModA};
    QTest::newRow("end-with-pause")
        << Steps{msg(0x009B), msg(0x009C)} << none << "accept" << Types{0x0090, 0x0092}
        << QStringList{started, ok} << QList<QByteArray>{};
    QTest::newRow("abort") << Steps{msg(0x009D, le32(1)), msg(0x009A)} << none << "accept"
                           << Types{0x0090, 0x0092} << QStringList{started, notOk}
                           << QList<QByteArray>{};
    // An offer too short to carry an address is never answered as one.
    QTest::newRow("truncated-offer")
        << Steps{msg(0x0099, QByteArray::fromHex("0200")), msg(0x009E, le32(0))} << none << "accept"
        << Types{0x0090, 0x0092} << QStringList{started, notOk} << QList<QByteArray>{};
    // rfCouplingStarted is missing because the station refused the start. The scripted 0x009B does
    // not turn the result into a success.
    QTest::newRow("start-refused")
        << Steps{msg(0x009B)} << status(0x0090, 1) << "accept" << Types{0x0090, 0x0092}
        << QStringList{notOk} << QList<QByteArray>{};
    // A failed stop takes the place of rfCouplingComplete: the caller gets the error pair of a
    // lost station instead of a result.
    QTest::newRow("stop-broken") << Steps{msg(0x009A)} << fault(0x0092) << "accept"
                                 << Types{0x0090, 0x0092}
                                 << QStringList{started, "mfgError(false)", "deviceError"}
                                 << QList<QByteArray>{};
}

// Guards the pairing loop: only the first offer goes to the caller, answers and stops are
// seen while events stream in, and the semaphores are gone after every end (a second pairing
// runs).
void TestDeviceManagerModules::pairing()
{
    QFETCH(Steps, script);
    QFETCH(Setup, setup);
    QFETCH(QString, answer);
    QFETCH(Types, sent);
    QFETCH(QStringList, outcomes);
    QFETCH(QList<QByteArray>, paired);

    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    sb_set_pairing(sb, script.constData(), size_t(script.size()));
    setup(sb);
    f.dm.setReplyTimeoutMs(rowReplyWaitMs);
    f.station.clearLog();
    Outcomes o(f.dm);
    // Tied to the recorder, so it runs in the test's thread like the other handlers and ends with
    // it. The offer is recorded before it is answered, which keeps it ahead of the outcomes that
    // the answer causes.
    QObject::connect(&f.dm, &DeviceManager::rfCouplingNewModule, &o, [&](void *p) {
        const QByteArray mac(static_cast<const char *>(p), 6); // copied before answering
        o.seen.append(
            QStringLiteral("rfCouplingNewModule(%1)").arg(QString::fromLatin1(mac.toHex())));
        if (answer == QLatin1String("accept"))
            f.dm.rfCouplingAccept();
        else if (answer == QLatin1String("decline"))
            f.dm.rfCouplingDecline();
        else if (answer == QLatin1String("stop"))
            f.dm.rfCouplingStop();
    });

    f.dm.rfCouplingStart();
    if (answer == QLatin1String("stop-after-2")) {
        // The stop has to wait until both scripted events were handled; given earlier, it could
        // end the pairing before the success was seen. The event log is used because these events
        // raise no signal that the recorder knows.
        QTRY_VERIFY(f.logValues(LogKey::RfCouplingEvent).size() >= 2);
        f.dm.rfCouplingStop();
    }
    QVERIFY(settle(f, o, int(outcomes.size())));
    QCOMPARE(o.seen, outcomes);
    QCOMPARE(onlyOf(f.station.requestTypes(), kPairingTypes), sent);
    // The accept must carry the six address bytes alone, without the kind byte of the offer.
    if (sent.contains(0x0091))
        QCOMPARE(f.station.lastPayload(0x0091), kModA);
    // value(0) gives an empty array when no decline was sent, so the comparison fails cleanly
    // instead of reading past the list. It also checks the first decline if there are several.
    if (answer == QLatin1String("decline") || answer == QLatin1String("stop"))
        QCOMPARE(f.station.payloads(0x0094).value(0), kModA);

    // After a broken stop the station is no longer connected, so neither the registry nor a second
    // pairing can be checked.
    if (!f.dm.isConnected())
        return;
    QList<ModuleInfo> infos;
    f.dm.moduleInfoList(infos);
    QList<QByteArray> macs;
    for (const ModuleInfo &i : infos)
        macs.append(i.mac);
    QCOMPARE(macs, paired);

    // The set of semaphores is gone: a new pairing starts and ends.
    const Steps again{msg(0x009A)};
    sb_set_pairing(sb, again.constData(), size_t(again.size()));
    // Undoes the refusal of the start-refused row, which would otherwise refuse this second
    // pairing too.
    sb_set_status(sb, 0x0090, 0);
    o.seen.clear();
    f.dm.rfCouplingStart();
    QVERIFY(settle(f, o, 2));
    QCOMPARE(o.seen, (QStringList{"rfCouplingStarted", "rfCouplingComplete(false)"}));
}

// Guards against the pairing semaphores outliving a refused hand-over: every later pairing
// would then do nothing.
void TestDeviceManagerModules::pairingRefusedWhileDisconnected()
{
    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    f.dm.disconnectDevice();
    // Refused because no station is connected. Semaphores left behind by this call would make the
    // pairing below look as if one were already running.
    f.dm.rfCouplingStart();
    f.dm.rfCouplingAccept(); // nothing to release: no pairing runs
    QVERIFY(f.connect());

    const Steps script{msg(0x0099, offer(kModA, 1)), step(SB_PAIR_WAIT), msg(0x009E)};
    sb_set_pairing(f.station.behaviour(), script.constData(), size_t(script.size()));
    Outcomes o(f.dm);
    QObject::connect(&f.dm, &DeviceManager::rfCouplingNewModule, &o,
                     [&](void *) { f.dm.rfCouplingDecline(); });
    f.dm.rfCouplingStart();
    QVERIFY(settle(f, o, 2));
    QCOMPARE(o.seen, (QStringList{"rfCouplingStarted", "rfCouplingComplete(false)"}));
    // The stale accept released before was not taken for an answer.
    QCOMPARE(f.station.count(0x0091), 0u);
    // The new pairing's offer got its own answer, exactly one decline.
    QCOMPARE(f.station.count(0x0094), 1u);
}

// Guards the pairing's end when the station is dropped during an offer: the worker returns
// (no kill), nothing more is reported, and the answer slots find no freed semaphores.
void TestDeviceManagerModules::pairingEndsWithDisconnect()
{
    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    const Steps script{msg(0x0099, offer(kModA, 1)), step(SB_PAIR_WAIT)};
    sb_set_pairing(f.station.behaviour(), script.constData(), size_t(script.size()));
    Outcomes o(f.dm);
    // A separate spy is needed because the recorder does not note offers. It shows when the worker
    // has reached the point where it waits for an answer.
    ThreadSpy offered(&f.dm, &DeviceManager::rfCouplingNewModule);
    f.dm.rfCouplingStart();
    QVERIFY(DeviceManagerFixture::waitFor(offered));

    // Called while the worker still waits for the caller's answer. By the time this returns the
    // worker must have ended, which the next check looks at without any waiting.
    f.dm.disconnectDevice();
    QVERIFY(!f.dm.isRunning());
    f.dm.rfCouplingAccept();
    f.dm.rfCouplingDecline();
    f.dm.rfCouplingStop();
    QVERIFY(f.waitIdle());
    // Ended this way, the pairing reports neither rfCouplingComplete nor an error.
    QCOMPARE(o.seen, QStringList{"rfCouplingStarted"});
    QCOMPARE(f.station.count(0x0091) + f.station.count(0x0094), 0u);
}

// Guards the hand-over during a pairing: a command that cannot start within the hand-over
// wait is dropped without any report, and the pairing goes on undisturbed.
void TestDeviceManagerModules::commandDuringPairingIsDropped()
{
    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    // With no end message in the script the pairing stays open until the test stops it. The 0x009B
    // makes its result true, so a disturbed pairing could be told from a normal one.
    const Steps script{msg(0x009B), step(SB_PAIR_WAIT)};
    sb_set_pairing(f.station.behaviour(), script.constData(), size_t(script.size()));
    Outcomes o(f.dm);
    f.dm.rfCouplingStart();
    // Makes sure that the worker is inside the pairing before the competing commands are given.
    QTRY_COMPARE(o.seen, QStringList{"rfCouplingStarted"});

    f.dm.rfMfgTest(0x0130);
    f.dm.rfCouplingStart(); // a pairing runs: nothing happens
    f.dm.rfCouplingStop();
    QVERIFY(settle(f, o, 2));
    QCOMPARE(o.seen, (QStringList{"rfCouplingStarted", "rfCouplingComplete(true)"}));
    QCOMPARE(f.station.count(0x0130), 0u);
    // One start request in all: the second rfCouplingStart() did not reach the station.
    QCOMPARE(f.station.count(0x0090), 1u);
}

// A deletedIndex of -1 does not mean an error. The caller gets the same rfModuleDeleted whether or
// not an entry matched, so only the requests at the station show the difference.
void TestDeviceManagerModules::moduleWalk_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("deletedIndex"); // -1: nothing deleted
    QTest::addColumn<uint8_t>("item");
    QTest::addColumn<QStringList>("outcomes");

    const QList<QByteArray> three = {record(kModA, 1), record(kModB, 6), record(kModC, 3)};
    const Call del = [](DeviceManagerFixture &f) { f.dm.rfDeleteModule(kModC); };
    // The signal carries the address that was asked for, in the length in which it was given, and
    // not the entry found on the station.
    auto deleted = [](const QByteArray &mac) {
        return QStringList{
            QStringLiteral("rfModuleDeleted(%1)").arg(QString::fromLatin1(mac.toHex()))};
    };

    QTest::newRow("match-at-2") << Setup([=](sb_t *sb) { putModules(sb, 12, three); }) << del << 2
                                << uint8_t(12) << deleted(kModC);
    // Leaves out the third entry, so the walk reaches the end of the list without a match.
    QTest::newRow("no-match") << Setup([=](sb_t *sb) { putModules(sb, 12, three.mid(0, 2)); })
                              << del << -1 << uint8_t(12) << deleted(kModC);
    QTest::newRow("empty-list") << Setup([](sb_t *) {}) << del << -1 << uint8_t(12)
                                << deleted(kModC);
    // An entry shorter than an address, whose bytes agree as far as they go, is no match.
    QTest::newRow("short-entry") << Setup([=](sb_t *sb) {
        putModules(sb, 12, {kModC.left(4), record(kModA, 1)});
    }) << del << -1 << uint8_t(12)
                                 << deleted(kModC);
    // The extra byte 03 equals the type byte that follows kModC in its record, so the first seven
    // bytes agree. The address must still be refused as a match because it is not six bytes long.
    QTest::newRow("seven-byte-address")
        << Setup([=](sb_t *sb) { putModules(sb, 12, three); })
        << Call([](DeviceManagerFixture &f) { f.dm.rfDeleteModule(kModC + '\x03'); }) << -1
        << uint8_t(12) << deleted(kModC + '\x03');
    // A list that never ends: the walk stops at the last index, the caller still hears back.
    QTest::newRow("endless-list") << Setup([](sb_t *sb) { sb_set_endless_item(sb, 12, 1); }) << del
                                  << -1 << uint8_t(12) << deleted(kModC);
    // The address is given as twelve text characters, so the signal shows the hex codes of those
    // characters: "03" becomes 3033. The second command is started directly and works with the
    // address stored by the first. Each walk reports once, but only the one over item 45 finds an
    // entry, at index 1.
    QTest::newRow("hex-walk-item-45") << Setup([=](sb_t *sb) {
        putModules(sb, 45, {kModA + QByteArray(4, 'x'), kModC + QByteArray(2, 'y')});
    }) << Call([](DeviceManagerFixture &f) {
        f.dm.rfDeleteModule("03000000C0C1"); // walks item 12 first, matching nothing
        QVERIFY(f.waitIdle());
        f.dm.start(DEVICE_CMD_RF_DELETE_MODULE_HEX);
    }) << 1 << uint8_t(45)
                                      << QStringList{"rfModuleDeleted(303330303030303043304331)",
                                                     "rfModuleDeleted(303330303030303043304331)"};
    // The first entry is read correctly and the second read fails. The walk must then end as a
    // lost station, not as a list without a match.
    QTest::newRow("read-broken") << Setup([=](sb_t *sb) {
        putModules(sb, 12, three);
        sb_add_fault(sb, 0x0020, 2, SB_FAULT_WRONG_TYPE, 0);
    }) << del << -1 << uint8_t(12)
                                 << QStringList{"mfgError(false)", "deviceError"};
    // The entry is found and the delete request does reach the station, so index 2 is still
    // expected there. Because the reply is broken, rfModuleDeleted is not reported.
    QTest::newRow("delete-broken") << Setup([=](sb_t *sb) {
        putModules(sb, 12, three);
        sb_add_fault(sb, 0x0025, 1, SB_FAULT_WRONG_TYPE, 0);
    }) << del << 2 << uint8_t(12) << QStringList{"mfgError(false)", "deviceError"};
}

// Guards the module walk: the right index is deleted, nothing is deleted without a whole-address
// match, the walk is bounded, and the caller always hears back.
void TestDeviceManagerModules::moduleWalk()
{
    QFETCH(Setup, setup);
    QFETCH(Call, call);
    QFETCH(int, deletedIndex);
    QFETCH(uint8_t, item);
    QFETCH(QStringList, outcomes);

    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    setup(f.station.behaviour());
    f.dm.setReplyTimeoutMs(rowReplyWaitMs);
    f.station.clearLog();
    Outcomes o(f.dm);

    call(f);
    QVERIFY(settle(f, o, int(outcomes.size())));
    QCOMPARE(o.seen, outcomes);
    // Each walk may read at most STN_LIST_MAX entries; the factor 2 allows for the row that walks
    // two items. In the endless row this is what proves the bound.
    QVERIFY(f.station.count(0x0020) <= 2u * STN_LIST_MAX);
    const QList<QByteArray> deletes = f.station.payloads(0x0025);
    if (deletedIndex < 0) {
        QCOMPARE(deletes.size(), 0);
    } else {
        // Exactly one delete, of two bytes: index 2 in item 12 gives 020c, index 1 in item 45
        // gives 012d.
        QCOMPARE(deletes.size(), 1);
        // index, then item
        QCOMPARE(deletes[0].toHex(),
                 QByteArray(1, char(deletedIndex)).toHex() + QByteArray(1, char(item)).toHex());
    }
}

// Guards the list commands: reading hands every record to the registry, deleting all clears
// both items on the station and empties the registry.
void TestDeviceManagerModules::moduleListReadAndDeleteAll()
{
    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    sb_t *sb = f.station.behaviour();
    putModules(sb, 12, {record(kModA, 1), record(kModB, 6)});
    // Item 22 gets an entry too, since its removal could not be seen if it were empty from the
    // start.
    sb_config_set(sb, 22, 0, "\x01\x02", 2);
    Outcomes o(f.dm);

    f.dm.rfGetModules();
    QVERIFY(settle(f, o, 1));
    QCOMPARE(o.seen, QStringList{"rfGotModules"});
    QList<ModuleInfo> infos;
    f.dm.moduleInfoList(infos);
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos[0].mac, kModA);
    QCOMPARE(infos[1].mac, kModB);

    // Forgets the result of the reading, so the next wait cannot be satisfied by the old signal.
    o.seen.clear();
    f.dm.rfDeleteAllModules();
    QVERIFY(settle(f, o, 1));
    QCOMPARE(o.seen, QStringList{"rfModulesDeleted"});
    // One request per item: index byte ff, then the item, 0c for 12 and 16 for 22, in this order.
    QCOMPARE(f.station.payloads(0x0025), (QList<QByteArray>{"\xff\x0c", "\xff\x16"}));
    char buf[16];
    // -1 is the answer for an entry that does not exist, so both items are really gone from the
    // station and not just from the registry.
    QCOMPARE(sb_config_get(sb, 12, 0, buf, sizeof buf), -1);
    QCOMPARE(sb_config_get(sb, 22, 0, buf, sizeof buf), -1);
    infos.clear();
    QCOMPARE(f.dm.moduleInfoList(infos), 0);
}

void TestDeviceManagerModules::deferredRecord_data()
{
    QTest::addColumn<int>("msgsize");
    QTest::addColumn<bool>("nullMsg");
    QTest::addColumn<QByteArray>("stored"); // item 40 on the station; null: nothing sent

    // Holds the bytes 0x40 to 0x4c, the same as the start of the message that deferredRecord()
    // builds; the two patterns must be changed together.
    QByteArray m13;
    for (int i = 0; i < 13; i++)
        m13.append(char(0x40 + i));
    // After 0200 comes the message size, low byte first: 0d00 for 13. The pad byte makes the
    // record even, 4 + 13 + 1 = 18 bytes, but it is not counted in the size field.
    QTest::newRow("odd-13") << 13 << false
                            << QByteArray::fromHex("02000d00") + m13 + QByteArray(1, '\0');
    QTest::newRow("even-12") << 12 << false << QByteArray::fromHex("02000c00") + m13.left(12);
    // A size of zero is accepted and stores the four header bytes alone.
    QTest::newRow("empty") << 0 << false << QByteArray::fromHex("02000000");
    // The null value is filled in by deferredRecord() for this size, so the row does not count as
    // a refusal.
    QTest::newRow("largest-1002") << 1002 << false << QByteArray();
    // One byte above the largest accepted size. Nothing may be stored, not even a shortened
    // record.
    QTest::newRow("too-long-1003") << 1003 << false << QByteArray();
    QTest::newRow("null-message") << 5 << true << QByteArray();
}

// Guards the deferred record's layout (pad byte only for odd sizes) and the refusal of a
// message that cannot be read or would not fit one configuration write.
void TestDeviceManagerModules::deferredRecord()
{
    QFETCH(int, msgsize);
    QFETCH(bool, nullMsg);
    QFETCH(QByteArray, stored);

    // As long as the largest row, so the oversized request also points at memory that really holds
    // 1003 bytes.
    QByteArray message(1003, '\0');
    for (int i = 0; i < message.size(); i++)
        message[i] = char(0x40 + (i % 0x30));
    // 1002 is 0x3EA and appears as ea03. The size is even, so no pad byte follows and the record
    // has 4 + 1002 = 1006 bytes. This must come before the isNull() checks, which read a null
    // value as a refusal.
    if (msgsize == 1002)
        stored = QByteArray::fromHex("0200ea03") + message.left(1002);

    DeviceManagerFixture *fx = nullptr;
    QVERIFY((fx = ready()));
    DeviceManagerFixture &f = *fx;
    f.station.clearLog();
    Outcomes o(f.dm);
    // init() turns every warning into a failure, so the expected one has to be announced before
    // the call. The announcement also works the other way: the test fails if the warning does not
    // come.
    if (stored.isNull())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deferred test record refused"));
    f.dm.sendDeferredMfgTest(
        MFG_DEFERRED_RF, ushort(msgsize),
        nullMsg ? nullptr : reinterpret_cast<const unsigned char *>(message.constData()));
    QVERIFY(settle(f, o, 1));
    if (stored.isNull()) {
        // A refused record is reported like a failed test command: nothing is sent and the
        // connection stays.
        QCOMPARE(o.seen, QStringList{"mfgError(true)"});
        QCOMPARE(f.station.count(0x0022), 0u);
        QVERIFY(f.dm.isConnected());
        return;
    }
    QCOMPARE(o.seen, QStringList{"deferredMfgSent"});
    // Larger than the longest record of 1006 bytes, so a record that came out too long would show
    // in the comparison and not be cut off.
    QByteArray buf(2048, '\0');
    const int len = sb_config_get(f.station.behaviour(), 40, 0, buf.data(), size_t(buf.size()));
    QCOMPARE(buf.left(len).toHex(), stored.toHex());
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included below it for the program to link.
QTEST_MAIN(TestDeviceManagerModules)
#include "tst_devicemanager_modules.moc"
