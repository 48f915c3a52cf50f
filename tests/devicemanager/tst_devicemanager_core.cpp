#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "DeviceManagerFixture.h"
#include "LogKey.h"
#include "stn_requests.h"
#include "tzrule.h"

using namespace dmtest;

// DeviceManager's commands of connection, identity, country, firmware and maintenance, their
// guards, hand-over and error path, end to end: the real manager, transport, link and
// connection against the simulated station. (The connection itself: tst_devicemanager_connection.)

namespace {

using Requests = QList<int>;

Requests types(const QList<uint16_t> &in)
{
    Requests out;
    for (uint16_t t : in)
        out.append(int(t));
    return out;
}

QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// The connection, identity, country, firmware and maintenance commands a table row drives;
// each issues one slot call on a connected station.
enum Command {
    Ping,
    GetIds,
    GeoInfo,
    SaveCountry,
    RestoreCountry,
    Firmware,
    FirmwareUrl,
    FactoryReset,
    ChangeMac,
    Reboot,
};

void issue(DeviceManager &dm, int command, const QByteArray &image)
{
    switch (command) {
    case Ping:
        dm.start(DEVICE_CMD_PING);
        break;
    case GetIds:
        dm.getDeviceIDs();
        break;
    case GeoInfo:
        dm.setDeviceGeoInfo(QStringLiteral("fr"), "CET-1CEST,M3.5.0,M10.5.0/3", 0x1FFF, 17);
        break;
    case SaveCountry:
        dm.saveAndForceCountryParams(QStringLiteral("DE"));
        break;
    case RestoreCountry:
        dm.restoreCountryParams();
        break;
    case Firmware:
        dm.fwUpdate(image.constData(), int(image.size()));
        break;
    case FirmwareUrl:
        dm.sendFwUrl("https://fw.example.test/fw.bin");
        break;
    case FactoryReset:
        dm.factoryReset();
        break;
    case ChangeMac:
        dm.changeMac("70:ee:50:00:00:02");
        break;
    case Reboot:
        dm.rebootDevice(3000);
        break;
    }
}

// Sends a ping and waits for the worker to finish it: the link delivers in order, so every
// frame the host sent before has reached the station by then, and anything the earlier
// commands queued has run.
bool linkDrained(DeviceManagerFixture &f)
{
    const unsigned pings = f.station.count(0x0000);
    f.dm.ping();
    return f.waitIdle() && f.station.count(0x0000) == pings + 1;
}

} // namespace

// The station and manager the tests of both classes below run on, made by ready().
class StationHolder
{
protected:
    std::unique_ptr<DeviceManagerFixture> shared;
    DeviceManagerFixture &ready()
    {
        if (!shared)
            shared.reset(new DeviceManagerFixture);
        shared->waitIdle();
        shared->dm.setTimings(DeviceManagerFixture::testTimings());
        simstation_set_faults(shared->station.link(), nullptr, 0);
        sb_clear_faults(shared->station.behaviour());
        if (!shared->dm.isConnected()) {
            shared->connectAndIdentify();
        } else if (shared->dm.deviceId(false).isEmpty()) {
            ThreadSpy ids(&shared->dm, &DeviceManager::deviceGotIDs);
            shared->dm.getDeviceIDs();
            shared->waitFor(ids);
            shared->waitIdle();
        }
        shared->station.clearLog();
        return *shared;
    }
};

// Tests that leave the station and manager as they found them share one (a connection costs
// the transport's one-second settle).
class TestDeviceManagerSharedStation : public QObject, public StationHolder
{
    Q_OBJECT
private slots:
    void init()
    {
        // Any warning the test did not declare with ignoreMessage fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    void cleanupTestCase() { shared.reset(); }
    void commands_data();
    void commands();
    void commandFailure_data();
    void commandFailure();
    void droppedWhileBusy_data();
    void droppedWhileBusy();
    void countryParams_data();
    void countryParams();
    void changeMacRefusesBadAddress_data();
    void changeMacRefusesBadAddress();
    void firmwareChunks_data();
    void firmwareChunks();
};

// Tests that change the station or the manager for good get a fresh one each (only one
// station may be plugged in at a time: the shared one is gone before these run).
class TestDeviceManagerFreshStation : public QObject, public StationHolder
{
    Q_OBJECT
private slots:
    void init()
    {
        // Any warning the test did not declare with ignoreMessage fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        shared.reset();
    }
    void cleanupTestCase() { shared.reset(); }
    void refusedWhileDisconnected();
    void identity();
    void unplugDuringCommand_data();
    void unplugDuringCommand();
    void droppedAfterHandOverWait();
    void deferral();
    void nestedDeferral();
    void oneReportPerLoss();
    void commandOnConnectionNotBehindPing();
    void keepAliveSurvivesCutReceivers_data();
    void keepAliveSurvivesCutReceivers();
    void commandWaitsBehindSlowPing_data();
    void commandWaitsBehindSlowPing();
    void secondCommandBehindSlowPingReported();
    void waitingCommandLostWithTheStation();
};

void TestDeviceManagerSharedStation::commands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Requests>("requests");

    QTest::newRow("1-ping") << int(Ping) << QByteArray() << Requests{0x0000};
    // item 1, item 3, hello, the module list (index 0 empty), item 2
    QTest::newRow("3-ids") << int(GetIds) << QByteArray(SIGNAL(deviceGotIDs()))
                           << Requests{0x0020, 0x0020, 0x0003, 0x0020, 0x0020};
    QTest::newRow("4-geo") << int(GeoInfo) << QByteArray(SIGNAL(deviceGeoInfoSet()))
                           << Requests{0x0022, 0x0022, 0x0003};
    QTest::newRow("5-save") << int(SaveCountry) << QByteArray(SIGNAL(deviceCountryParamsSaved()))
                            << Requests{0x0020, 0x0022};
    QTest::newRow("6-restore") << int(RestoreCountry)
                               << QByteArray(SIGNAL(deviceCountryParamsRestored()))
                               << Requests{0x0022};
    QTest::newRow("7-firmware") << int(Firmware) << QByteArray(SIGNAL(fwUpdateDone()))
                                << Requests{0x0013, 0x0015, 0x0015, 0x0015};
    QTest::newRow("8-url") << int(FirmwareUrl) << QByteArray(SIGNAL(fwUrlSent()))
                           << Requests{0x0018};
    QTest::newRow("37-reboot") << int(Reboot) << QByteArray(SIGNAL(deviceConnected()))
                               << Requests{0x0017};
    QTest::newRow("38-factory") << int(FactoryReset) << QByteArray(SIGNAL(factoryResetComplete()))
                                << Requests{0x01E0};
    QTest::newRow("39-mac") << int(ChangeMac) << QByteArray(SIGNAL(deviceMacChanged()))
                            << Requests{0x0027};
}

// Guards against a command that sends the wrong station messages or never reports its result.
void TestDeviceManagerSharedStation::commands()
{
    QFETCH(int, command);
    QFETCH(QByteArray, signal);
    QFETCH(Requests, requests);

    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    SignalOrder errors(f.dm);
    std::unique_ptr<ThreadSpy> done;
    if (!signal.isEmpty())
        done.reset(new ThreadSpy(&f.dm, signal.constData()));

    issue(f.dm, command, pattern(1009));
    if (done)
        QVERIFY(f.waitFor(*done));
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(types(f.station.requestTypes(command == Ping)), requests);
    QCOMPARE(errors.seen, QStringList());
    QVERIFY(f.dm.isConnected());
}

void TestDeviceManagerSharedStation::commandFailure_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("faultType");
    QTest::addColumn<int>("fault");

    QTest::newRow("1-ping-wrong-type") << int(Ping) << 0x0000 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("1-ping-never-answered") << int(Ping) << 0x0000 << int(SB_FAULT_NO_REPLY);
    QTest::newRow("3-ids-wrong-type") << int(GetIds) << 0x0020 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("3-hello-wrong-length") << int(GetIds) << 0x0003 << int(SB_FAULT_WRONG_LENGTH);
    QTest::newRow("4-geo-wrong-type") << int(GeoInfo) << 0x0022 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("5-save-wrong-type") << int(SaveCountry) << 0x0020 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("6-restore-wrong-type")
        << int(RestoreCountry) << 0x0022 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("7-begin-refused") << int(Firmware) << 0x0013 << int(SB_FAULT_STATUS);
    QTest::newRow("8-url-refused") << int(FirmwareUrl) << 0x0018 << int(SB_FAULT_STATUS);
    QTest::newRow("38-factory-wrong-type")
        << int(FactoryReset) << 0x01E0 << int(SB_FAULT_WRONG_TYPE);
    QTest::newRow("39-mac-wrong-type") << int(ChangeMac) << 0x0027 << int(SB_FAULT_WRONG_TYPE);
}

// Guards against a failed request that is reported as success, or an error path that keeps
// the connection or skips the closing of the test dialog.
void TestDeviceManagerSharedStation::commandFailure()
{
    QFETCH(int, command);
    QFETCH(int, faultType);
    QFETCH(int, fault);

    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    const QByteArray id = f.dm.deviceId(true);
    const int logged = f.logValues(LogKey::Error).size();
    sb_add_fault(f.station.behaviour(), uint16_t(faultType), 1, sb_fault_kind_t(fault),
                 fault == SB_FAULT_STATUS ? 1 : 2);
    // A station that never answers: the reply wait ends (shortened here) and drops it.
    f.dm.setReplyTimeoutMs(fault == SB_FAULT_NO_REPLY ? 300 : 0);
    auto restore = qScopeGuard([&f] { f.dm.setReplyTimeoutMs(0); });
    SignalOrder order(f.dm);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    issue(f.dm, command, pattern(100));
    QVERIFY(f.waitFor(error));
    QVERIFY(f.waitIdle());
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "deviceError"}));
    QVERIFY(!f.dm.isConnected());
    QCOMPARE(f.logValues(LogKey::Error).mid(logged), QVariantList{0});
    // The connection is gone: getters read no station, the cached identity survives.
    QCOMPARE(f.dm.productId(), 255);
    QCOMPARE(f.dm.deviceId(false), QByteArray());
    QCOMPARE(f.dm.deviceId(true), id);
    QVERIFY(!id.isEmpty());
}

// Guards against commands reaching a station that is not connected, or a slot dereferencing a
// connection that is gone.
void TestDeviceManagerFreshStation::refusedWhileDisconnected()
{
    DeviceManagerFixture f;
    ThreadSpy any(&f.dm, &DeviceManager::deviceConnected);
    // Before any connection, and after one was dropped.
    for (int round = 0; round < 2; round++) {
        for (int c = GetIds; c <= Reboot; c++)
            issue(f.dm, c, pattern(10));
        f.dm.ping();
        f.dm.start();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.station.requestTypes(true), QList<uint16_t>());
        if (round == 0) {
            QVERIFY(f.connect());
            f.dm.disconnectDevice();
            QVERIFY(!f.dm.isConnected());
            f.station.clearLog();
        }
    }
    // No session is open at the station, so nothing can still reach it.
    QTRY_COMPARE(f.station.stats().session_open, 0);
    QCOMPARE(f.station.requestTypes(true), QList<uint16_t>());
}

void TestDeviceManagerSharedStation::droppedWhileBusy_data()
{
    QTest::addColumn<unsigned>("delayMs");
    QTest::addColumn<bool>("runs");
    QTest::newRow("busy-200ms-runs-after") << 200u << true;
}

// Guards against a second command that interleaves with a running one, or one that runs
// although its hand-over timed out.
void TestDeviceManagerSharedStation::droppedWhileBusy()
{
    QFETCH(unsigned, delayMs);
    QFETCH(bool, runs);

    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    // The station handles the next host data transfer late.
    const simstation_fault_t slow = {SIMSTATION_FROM_HOST, 0x43, 1, SIMSTATION_DELAY, delayMs};
    simstation_set_faults(f.station.link(), &slow, 1);
    ThreadSpy saved(&f.dm, &DeviceManager::deviceCountryParamsRestored);
    ThreadSpy reset(&f.dm, &DeviceManager::factoryResetComplete);
    f.dm.factoryReset();
    QTRY_VERIFY(f.dm.isRunning());
    f.dm.restoreCountryParams();
    QVERIFY(f.waitFor(reset));
    QVERIFY(f.waitIdle());
    QVERIFY(linkDrained(f)); // nothing of the dropped command follows
    QCOMPARE(saved.count(), runs ? 1 : 0);
    QCOMPARE(types(f.station.requestTypes()),
             runs ? (Requests{0x01E0, 0x0022}) : (Requests{0x01E0}));
    QVERIFY(f.dm.isConnected());
}

// Guards against identity getters that read nothing, a null cached id (the statistics are then
// never sent) and a missing server host item that fails the whole identity read.
void TestDeviceManagerFreshStation::identity()
{
    {
        DeviceManagerFixture f;
        QCOMPARE(f.dm.productId(), 255);
        QVERIFY(f.dm.deviceId(true).isNull());
        const uint8_t module[10] = {0x02, 0x00, 0x00, 0x11, 0x22, 0x33, 1, 0, 0, 0};
        sb_config_set(f.station.behaviour(), 12, 0, module, sizeof module);
        QVERIFY(f.connectAndIdentify());
        QCOMPARE(f.dm.deviceId(true), QByteArray(SB_STATION_ID));
        QCOMPARE(f.dm.deviceId(false), QByteArray(SB_STATION_ID));
        QCOMPARE(f.dm.deviceSecret(true), QByteArray(SB_STATION_SECRET));
        QCOMPARE(f.dm.tcpTarget(), QStringLiteral("api.example.test"));
        QCOMPARE(f.dm.productId(), 0xF4);
        QCOMPARE(f.dm.fwVersion(), 0x2A);
        QCOMPARE(f.logValues(LogKey::TcpTarget), QVariantList{"api.example.test"});
        f.dm.resetModuleIteration();
        QCOMPARE(f.dm.nextModuleMac(true), QByteArray("02:00:00:11:22:33"));
        QCOMPARE(f.dm.nextModuleMac(true), QByteArray());
    }
    {
        // No server host, an empty secret, the 23-byte hello.
        DeviceManagerFixture f;
        sb_config_set(f.station.behaviour(), 2, 0, nullptr, 0);
        sb_config_set(f.station.behaviour(), 3, 0, "", 0);
        sb_set_hello(f.station.behaviour(), 23, 0x44, 0);
        QVERIFY(f.connectAndIdentify());
        QCOMPARE(f.dm.productId(), 250);
        QCOMPARE(f.dm.fwVersion(), 0x44);
        QCOMPARE(f.dm.tcpTarget(), QString());
        QVERIFY(!f.dm.deviceSecret(true).isNull());
        QCOMPARE(f.dm.deviceSecret(true), QByteArray(""));
        QCOMPARE(f.logValues(LogKey::TcpTarget), QVariantList{""});
    }
    {
        // The server host read itself fails: logged as not found, the identity still read.
        DeviceManagerFixture f;
        QVERIFY(f.connect());
        sb_add_fault(f.station.behaviour(), 0x0020, 4, SB_FAULT_WRONG_TYPE, 0);
        ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
        ThreadSpy error(&f.dm, &DeviceManager::deviceError);
        f.dm.getDeviceIDs();
        QVERIFY(f.waitFor(ids));
        QCOMPARE(f.logValues(LogKey::TcpTarget), QVariantList{"Not Found"});
        QCOMPARE(f.dm.deviceId(true), QByteArray(SB_STATION_ID));
        QVERIFY(f.waitIdle());
        QCOMPARE(error.count(), 0);
    }
}

void TestDeviceManagerSharedStation::countryParams_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QByteArray>("item8");
    QTest::addColumn<QString>("stored");
    // mask 3FFF LE, power 20, country 4 bytes, 0
    QTest::newRow("FR") << "FR" << hex("ff3f 14 46520000 00") << "FR";
    QTest::newRow("fr-upper-cased") << "fr" << hex("ff3f 14 46520000 00") << "FR";
    QTest::newRow("ALL") << "ALL" << hex("ff3f 14 414c4c00 00") << "ALL";
    QTest::newRow("5-chars-cut") << "ABCDE" << hex("ff3f 14 41424344 00") << "ABCD";
    QTest::newRow("empty") << "" << hex("ff3f 14 00000000 00") << "";
}

// Guards against wrong country bytes on the wire, a lost terminating NUL or a time-zone rule
// parsed from a pointer that is gone by the time the worker runs.
void TestDeviceManagerSharedStation::countryParams()
{
    QFETCH(QString, country);
    QFETCH(QByteArray, item8);
    QFETCH(QString, stored);

    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    ThreadSpy set(&f.dm, &DeviceManager::deviceGeoInfoSet);
    {
        QByteArray tz("CET-1CEST,M3.5.0,M10.5.0/3");
        f.dm.setDeviceGeoInfo(country, tz.constData(), 0x3FFF, 20);
        tz.fill('X'); // the caller's text is gone once the slot returned
    }
    QVERIFY(f.waitFor(set));
    const QList<QByteArray> writes = f.station.payloads(0x0022);
    QCOMPARE(writes.size(), 2);
    // index 0, item 8, the 8 bytes
    QCOMPARE(writes[0].toHex(' '), (hex("00 08") + item8).toHex(' '));
    uint8_t expected[TZRULE_RECORD_SIZE];
    tzrule_record_t rec;
    tzrule_parse_into("CET-1CEST,M3.5.0,M10.5.0/3", 26, &rec);
    tzrule_encode(&rec, expected, sizeof expected);
    QCOMPARE(writes[1].mid(0, 2), hex("00 05"));
    QCOMPARE(writes[1].mid(2).toHex(), QByteArray(reinterpret_cast<char *>(expected), 64).toHex());
    // The hello after it carries the time of day.
    QVERIFY(!f.station.lastPayload(0x0003).startsWith(hex("00000000")));
    QCOMPARE(
        f.logValues(LogKey::CountryParams).mid(f.logValues(LogKey::CountryParams).size() - 1),
        (QVariantList{QVariantList{country, stored, "CET-1CEST,M3.5.0,M10.5.0/3", "16383", "20"}}));
}

void TestDeviceManagerSharedStation::changeMacRefusesBadAddress_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("short") << QByteArray("70:ee:50:00:00");
    QTest::newRow("not-hex") << QByteArray("70:ee:50:00:00:zz");
    QTest::newRow("long") << QByteArray("70:ee:50:00:00:011");
    QTest::newRow("dashes") << QByteArray("70-ee-50-00-00-01");
    QTest::newRow("empty") << QByteArray();
}

// Guards against an address from the cloud written to the station unchecked (and read past
// its end).
void TestDeviceManagerSharedStation::changeMacRefusesBadAddress()
{
    QFETCH(QByteArray, mac);
    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    f.dm.changeMac(mac);
    QVERIFY(f.waitIdle());
    QVERIFY(linkDrained(f));
    QCOMPARE(f.station.count(0x0027), 0u);
    QVERIFY(f.dm.isConnected());
}

void TestDeviceManagerSharedStation::firmwareChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("refusedChunk"); // 0: none
    QTest::addColumn<QList<int>>("chunks");
    QTest::addColumn<QList<qint64>>("progress");
    QTest::newRow("0") << 0 << 0 << QList<int>{0} << QList<qint64>{0};
    QTest::newRow("1") << 1 << 0 << QList<int>{1, 0} << QList<qint64>{0, 1};
    QTest::newRow("1008") << 1008 << 0 << QList<int>{1008, 0} << QList<qint64>{0, 1008};
    QTest::newRow("1009") << 1009 << 0 << QList<int>{1008, 1, 0} << QList<qint64>{0, 1008, 1009};
    QTest::newRow("2017") << 2017 << 0 << QList<int>{1008, 1008, 1, 0}
                          << QList<qint64>{0, 1008, 2016, 2017};
    QTest::newRow("chunk-2-refused")
        << 2017 << 2 << QList<int>{1008, 1008} << QList<qint64>{0, 1008};
}

// Guards against chunks above 1008 bytes, progress that counts bytes sent instead of chunk
// offsets, a missing closing chunk, and a refused chunk reported as success.
void TestDeviceManagerSharedStation::firmwareChunks()
{
    QFETCH(int, size);
    QFETCH(int, refusedChunk);
    QFETCH(QList<int>, chunks);
    QFETCH(QList<qint64>, progress);

    DeviceManagerFixture &f = ready();
    QVERIFY(f.dm.isConnected());
    if (refusedChunk)
        sb_add_fault(f.station.behaviour(), 0x0015, unsigned(refusedChunk), SB_FAULT_STATUS, 1);
    ThreadSpy prog(&f.dm, &DeviceManager::fwUpdateProgress);
    ThreadSpy done(&f.dm, &DeviceManager::fwUpdateDone);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    const QByteArray image = pattern(size);
    f.dm.fwUpdate(image.constData(), size);
    QVERIFY(f.waitFor(refusedChunk ? error : done));
    QVERIFY(f.waitIdle());

    QList<int> sent;
    for (const QByteArray &c : f.station.payloads(0x0015))
        sent.append(int(c.size()));
    QTRY_COMPARE(sent, chunks);
    QList<qint64> offsets;
    for (const QList<QVariant> &p : std::as_const(prog)) {
        QCOMPARE(p.at(1).toLongLong(), qint64(size));
        offsets.append(p.at(0).toLongLong());
    }
    QCOMPARE(offsets, progress);
    QCOMPARE(done.count(), refusedChunk ? 0 : 1);
    QCOMPARE(f.logValues(LogKey::FwUpdateDone).last(), QVariant(refusedChunk == 0));
    uint32_t announced = 0;
    const QByteArray got = f.station.firmware(&announced);
    QCOMPARE(announced, uint32_t(size));
    if (!refusedChunk)
        QCOMPARE(got, image);
}

void TestDeviceManagerFreshStation::unplugDuringCommand_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("1-ping") << int(Ping);
    QTest::newRow("3-ids") << int(GetIds);
    QTest::newRow("4-geo") << int(GeoInfo);
    QTest::newRow("5-save") << int(SaveCountry);
    QTest::newRow("7-firmware") << int(Firmware);
    QTest::newRow("38-factory") << int(FactoryReset);
    QTest::newRow("39-mac") << int(ChangeMac);
}

// Guards against a worker stuck, a connection freed under it, or a success reported, when the
// station goes in the middle of a command.
void TestDeviceManagerFreshStation::unplugDuringCommand()
{
    QFETCH(int, command);
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    // The station sits on the command's first message until it is unplugged.
    const simstation_fault_t slow = {SIMSTATION_FROM_HOST, 0x43, 1, SIMSTATION_DELAY, 5000};
    simstation_set_faults(f.station.link(), &slow, 1);
    SignalOrder order(f.dm);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    ThreadSpy progress(&f.dm, &DeviceManager::fwUpdateProgress);
    const QByteArray image = pattern(64 * 1024);
    const int transfers = framesFromHost(f.station.link(), 0x43);
    issue(f.dm, command, image);
    QTRY_VERIFY(f.dm.isRunning());
    // The station holds the command's first message.
    QTRY_VERIFY(framesFromHost(f.station.link(), 0x43) > transfers);
    f.station.unplug();
    QVERIFY(f.waitFor(error));
    QVERIFY(f.waitIdle());
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "deviceError"}));
    QVERIFY(!f.dm.isConnected());
    if (command == Firmware)
        QCOMPARE(f.logValues(LogKey::FwUpdateDone), QVariantList{false});
}

// Guards against a command that runs although its hand-over timed out: the station holds the
// running command's request until the second command's slot has returned.
void TestDeviceManagerFreshStation::droppedAfterHandOverWait()
{
    HeldMessage held(0x01E0);
    DeviceManagerFixture f;
    const auto release = held.install(f.station);
    QVERIFY(f.connect());
    ThreadSpy saved(&f.dm, &DeviceManager::deviceCountryParamsRestored);
    ThreadSpy reset(&f.dm, &DeviceManager::factoryResetComplete);
    f.dm.factoryReset();
    QVERIFY(held.waitEntered());
    f.dm.restoreCountryParams();
    held.release();
    QVERIFY(f.waitFor(reset));
    QVERIFY(f.waitIdle());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(types(f.station.requestTypes()), (Requests{0x01E0}));
    QVERIFY(f.dm.isConnected());
}

// Guards against held signals that are lost, come in the wrong order, or hold a fatal error.
void TestDeviceManagerFreshStation::deferral()
{
    DeviceManagerFixture f;
    SignalOrder order(f.dm);
    QCOMPARE(f.dm.deferSignals(true), false);
    QCOMPARE(f.dm.deferSignals(false), false);
    QCOMPARE(order.seen, QStringList());

    f.dm.deferSignals(true);
    f.dm.setNetwInterfaceChanged();
    f.dm.setDeviceError(false, 0);
    f.dm.setDeviceError(true, 514);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "mfgError(0)", "fatalError(514)"}));
    QCOMPARE(f.dm.deferSignals(false), true);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "mfgError(0)", "fatalError(514)",
                                      "deviceError", "netwInterfaceChange"}));
    QCOMPARE(f.dm.deferSignals(false), false);
}

// Guards against an inner hold (a fatal-error box over a page's box) that clears the marks
// held for the outer one or ends the hold while the outer box is still open.
void TestDeviceManagerFreshStation::nestedDeferral()
{
    DeviceManagerFixture f;
    SignalOrder order(f.dm);
    f.dm.deferSignals(true);
    f.dm.setDeviceError(false, 0);
    QCOMPARE(f.dm.deferSignals(true), false);
    f.dm.setNetwInterfaceChanged();
    QCOMPARE(f.dm.deferSignals(false), false);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)"}));
    QCOMPARE(f.dm.deferSignals(false), true);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "deviceError", "netwInterfaceChange"}));

    // The restart's re-arming ends any hold, however deep.
    f.dm.deferSignals(true);
    f.dm.deferSignals(true);
    f.dm.resetSignalState();
    f.dm.setNetwInterfaceChanged();
    QCOMPARE(order.seen.count(QStringLiteral("netwInterfaceChange")), 2);
    QCOMPARE(f.dm.deferSignals(false), false);
}

// Guards against one lost station reported twice (the window would show its box and restart
// twice, the second time stopping the reconnect the first one began): the keep-alive's ping
// and a page's command both meet the dead link before the first report reaches the GUI
// thread. The loss of the next connection is reported again.
void TestDeviceManagerFreshStation::oneReportPerLoss()
{
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    SignalOrder order(f.dm);
    for (int round = 1; round <= 2; round++) {
        const int logged = f.logValues(LogKey::Error).size();
        ThreadSpy reports(&f.dm, &DeviceManager::privateDeviceError);
        f.station.unplug();
        // No event is delivered until both have failed: the command is handed over once the
        // ping has returned, and the worker is awaited without the event loop, so both
        // failures are queued before the first reaches setDeviceError.
        f.dm.ping();
        f.dm.getDeviceIDs();
        QVERIFY(f.dm.wait(10000));
        QVERIFY(f.waitIdle());
        QCOMPARE(reports.size(), 2);
        QCOMPARE(order.seen.count(QStringLiteral("deviceError")), round);
        QCOMPARE(order.seen.count(QStringLiteral("mfgError(0)")), round);
        QCOMPARE(f.logValues(LogKey::Error).mid(logged), QVariantList{0});
        QVERIFY(!f.dm.isConnected());
        if (round == 1) {
            QVERIFY(f.station.replug());
            QVERIFY(f.connectAndIdentify());
        }
    }
    QCOMPARE(order.seen.count(QStringLiteral("fatalError(0)")), 0);
}

// Guards against a command given at once on connection (as the connection page asks for the
// station's identity) being dropped behind the connect's own ping: a ping whose reply is slow
// (a resend on the link, a busy station) outlasts the hand-over wait, and the command then
// vanishes without a signal. The station's answer to the ping is held here until the end.
void TestDeviceManagerFreshStation::commandOnConnectionNotBehindPing()
{
    HeldMessage held(0x0000);
    DeviceManagerFixture f;
    const auto release = held.install(f.station);
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    QObject::connect(&f.dm, &DeviceManager::deviceConnected, &f.dm, [&f] { f.dm.getDeviceIDs(); });
    f.dm.connectDevice();
    QVERIFY(f.waitFor(ids));
    // The identity was read first; the connect's ping found the worker busy and left it to
    // the next tick.
    const Requests seen = types(f.station.requestTypes());
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), 0x0020);
    QCOMPARE(f.station.count(0x0000), 0u);
    QVERIFY(f.dm.isConnected());
}

void TestDeviceManagerFreshStation::keepAliveSurvivesCutReceivers_data()
{
    QTest::addColumn<bool>("everything");
    QTest::newRow("receivers-of-deviceConnected-cut") << false;
    QTest::newRow("every-connection-cut") << true;
}

// Guards against a keep-alive that a caller's disconnect ends: a tab that cuts every receiver
// of deviceConnected() before a reboot (or a "disconnect everything") left the station without
// pings, and a ping it then connected itself took the worker ahead of its own command. The
// connect's first ping still goes behind the command given at once on connection.
void TestDeviceManagerFreshStation::keepAliveSurvivesCutReceivers()
{
    QFETCH(bool, everything);
    DeviceManagerFixture f;
    DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    t.keepAliveMs = 100;
    f.dm.setTimings(t);
    if (everything)
        QObject::disconnect(&f.dm, nullptr, nullptr, nullptr);
    else
        QObject::disconnect(&f.dm, &DeviceManager::deviceConnected, nullptr, nullptr);
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    QObject::connect(&f.dm, &DeviceManager::deviceConnected, &f.dm, [&f] { f.dm.getDeviceIDs(); });
    f.dm.connectDevice();
    QVERIFY(f.waitFor(ids));
    QTRY_VERIFY_WITH_TIMEOUT(f.station.count(0x0000) >= 3, 10000);
    const Requests seen = types(f.station.requestTypes(true));
    QCOMPARE(seen.first(), 0x0020);
    QVERIFY(seen.indexOf(0x0000) > seen.indexOf(0x0003));
    f.dm.stopPing();
}

namespace {

// A connected station and a ping whose answer the station holds (after the connect's own
// first ping has ended, so that the hold takes this one).
struct SlowPingBench
{
    HeldMessage held{0x0000};
    DeviceManagerFixture f;
    std::shared_ptr<void> unhold; // the hold's guard: released before the station goes

    ~SlowPingBench() { unhold.reset(); }
    bool connect()
    {
        return f.connect() &&
               QTest::qWaitFor([&] { return f.station.count(0x0000) >= 1; }, 10000) && f.waitIdle();
    }
    // The slow ping runs, the request log cleared.
    bool startPing()
    {
        unhold = std::make_shared<decltype(held.install(f.station))>(held.install(f.station));
        f.dm.ping();
        if (!held.waitEntered())
            return false;
        f.station.clearLog();
        return true;
    }
};

enum WaitingCommand { WaitGeo, WaitFirmware, WaitStatic, WaitProbe };

} // namespace

void TestDeviceManagerFreshStation::commandWaitsBehindSlowPing_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("type");           // the station message the command sends
    QTest::addColumn<QByteArray>("payload"); // its payload (hex), or empty: see the test
    // Item 5 (the time-zone rule) is the second 0x0022 of the country command.
    QTest::newRow("country-and-zone") << int(WaitGeo) << 0x0022 << QByteArray();
    QTest::newRow("firmware-image") << int(WaitFirmware) << 0x0015 << QByteArray();
    // [0-3] address [4-7] netmask [8-11] gateway [12-15] DNS 1 [16-19] DNS 2
    QTest::newRow("static-address")
        << int(WaitStatic) << 0x0035 << QByteArray("c0a8010affffff00c0a80101080808080808 0404");
    // The filter's length and bytes.
    QTest::newRow("scan-filter") << int(WaitProbe) << 0x0032 << QByteArray();
}

// Guards against a command lost behind the keep-alive's ping: a ping that needs a resend (here
// held by the station) outlasted the hand-over wait and the command was dropped, and a command
// that waits for the ping must not read its caller's buffers after the slot returned (each is
// overwritten here at once).
void TestDeviceManagerFreshStation::commandWaitsBehindSlowPing()
{
    QFETCH(int, command);
    QFETCH(int, type);
    QFETCH(QByteArray, payload);

    SlowPingBench b;
    DeviceManagerFixture &f = b.f;
    QVERIFY(b.connect());
    if (command == WaitProbe) {
        ThreadSpy up(&f.dm, &DeviceManager::wifiInitOK);
        f.dm.wifiInit();
        QVERIFY(f.waitFor(up));
        QVERIFY(f.waitIdle());
    }
    QVERIFY(b.startPing());
    ThreadSpy dropped(&f.dm, &DeviceManager::commandDropped);
    std::unique_ptr<ThreadSpy> done;
    QByteArray expected = QByteArray::fromHex(payload.replace(' ', ""));
    {
        std::vector<char> buf(64, '\0');
        std::vector<char> key(64, '\0');
        std::vector<unsigned char> ip(20, 0);
        const QByteArray image = pattern(2100);
        std::vector<char> fw(image.begin(), image.end());
        switch (command) {
        case WaitGeo:
            done.reset(new ThreadSpy(&f.dm, &DeviceManager::deviceGeoInfoSet));
            strcpy(buf.data(), "CET-1CEST,M3.5.0,M10.5.0/3");
            f.dm.setDeviceGeoInfo(QStringLiteral("fr"), buf.data(), 0x1FFF, 17);
            {
                uint8_t rule[64] = {};
                tzrule_encode(tzrule_from_string("CET-1CEST,M3.5.0,M10.5.0/3"), rule, sizeof rule);
                expected = QByteArray(reinterpret_cast<const char *>(rule), sizeof rule);
            }
            break;
        case WaitFirmware:
            done.reset(new ThreadSpy(&f.dm, &DeviceManager::fwUpdateDone));
            f.dm.fwUpdate(fw.data(), int(fw.size()));
            expected = image.mid(2016);
            break;
        case WaitStatic:
            done.reset(new ThreadSpy(&f.dm, &DeviceManager::netwStaticDone));
            memcpy(ip.data(), expected.constData(), 20);
            f.dm.netwEthStartWithIp(&ip[0], &ip[4], &ip[8], &ip[12], &ip[16]);
            break;
        case WaitProbe:
            done.reset(new ThreadSpy(&f.dm, &DeviceManager::wifiProbeComplete));
            strcpy(buf.data(), "Home-5G");
            f.dm.wifiProbe(buf.data(), 4);
            expected = hex("0400 486f6d65"); // [0-1] length LE16, then the filter bytes
            break;
        }
        // The caller's buffers change as soon as the slot returned.
        std::fill(buf.begin(), buf.end(), 'x');
        std::fill(fw.begin(), fw.end(), '\x5a');
        std::fill(ip.begin(), ip.end(), 0xEE);
    }
    b.held.release();
    QVERIFY(f.waitFor(*done));
    QVERIFY(f.waitIdle());
    QCOMPARE(dropped.count(), 0);
    // The held ping first, then the command.
    const QList<uint16_t> seen = f.station.requestTypes(true);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), uint16_t(0x0000));
    const QList<QByteArray> sent = f.station.payloads(uint16_t(type));
    QVERIFY(!sent.isEmpty());
    if (command == WaitGeo) {
        // The rule as parsed from the text the caller gave, not from what it became.
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent[1].endsWith(expected), sent[1].toHex().constData());
        QCOMPARE(f.logValues(LogKey::CountryParams).last().toList().value(2).toString(),
                 QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3"));
    } else if (command == WaitFirmware) {
        QCOMPARE(f.station.firmware(), pattern(2100));
    } else if (command == WaitProbe) {
        QVERIFY2(sent.last().startsWith(expected), sent.last().toHex().constData());
    } else {
        QCOMPARE(sent.last(), expected);
    }
}

// Guards against a second command overtaking the one that waits for a slow ping, or vanishing:
// it is reported, and the first runs once the ping has ended.
void TestDeviceManagerFreshStation::secondCommandBehindSlowPingReported()
{
    SlowPingBench b;
    DeviceManagerFixture &f = b.f;
    QVERIFY(b.connect() && b.startPing());
    ThreadSpy dropped(&f.dm, &DeviceManager::commandDropped);
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    ThreadSpy restored(&f.dm, &DeviceManager::deviceCountryParamsRestored);
    f.dm.getDeviceIDs();
    QVERIFY(f.dm.isBusy());
    f.dm.restoreCountryParams();
    QVERIFY(f.waitFor(dropped));
    QCOMPARE(dropped.first().value(0).toInt(), int(DEVICE_CMD_RESTORE_COUNTRY_PARAMS));
    b.held.release();
    QVERIFY(f.waitFor(ids));
    QVERIFY(f.waitIdle());
    QVERIFY(linkDrained(f));
    QCOMPARE(restored.count(), 0);
    QCOMPARE(dropped.count(), 1);
    const Requests seen = types(f.station.requestTypes(true));
    QCOMPARE(seen.mid(0, 2), (Requests{0x0000, 0x0020}));
    QVERIFY(!seen.contains(0x0022));
}

// Guards against a command that waited for a slow ping running on a station lost meanwhile, or
// being reported although the loss path answers for it.
void TestDeviceManagerFreshStation::waitingCommandLostWithTheStation()
{
    SlowPingBench b;
    DeviceManagerFixture &f = b.f;
    QVERIFY(b.connect() && b.startPing());
    ThreadSpy dropped(&f.dm, &DeviceManager::commandDropped);
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    SignalOrder order(f.dm);
    f.dm.getDeviceIDs();
    QVERIFY(f.dm.isBusy());
    f.dm.setDeviceError(false, 0);
    b.held.release();
    QVERIFY(f.waitIdle());
    QCoreApplication::processEvents();
    QVERIFY(!f.dm.isBusy());
    QCOMPARE(order.seen.count(QStringLiteral("deviceError")), 1);
    QCOMPARE(ids.count(), 0);
    QCOMPARE(dropped.count(), 0);
    QVERIFY(!f.station.requestTypes().contains(0x0020));
}

// Both classes in one run: the shared station first, then the fresh ones. Test functions named
// on the command line go to the class that has them; every other argument goes to both.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDeviceManagerSharedStation sharedStation;
    TestDeviceManagerFreshStation freshStation;
    const QList<QObject *> classes{&sharedStation, &freshStation};
    const auto hasFunction = [](const QObject *o, const QString &arg) {
        const QByteArray name = arg.section(QLatin1Char(':'), 0, 0).toLatin1() + "()";
        return o->metaObject()->indexOfSlot(name.constData()) >= 0;
    };
    const QStringList args = app.arguments();
    int rc = 0;
    for (QObject *tests : classes) {
        QStringList mine{args.first()};
        bool anyNamed = false;
        bool ownNamed = false;
        for (const QString &a : args.mid(1)) {
            const bool named = std::any_of(classes.begin(), classes.end(),
                                           [&](const QObject *o) { return hasFunction(o, a); });
            anyNamed = anyNamed || named;
            if (!named || hasFunction(tests, a)) {
                ownNamed = ownNamed || named;
                mine << a;
            }
        }
        if (anyNamed && !ownNamed)
            continue;
        rc |= QTest::qExec(tests, mine);
    }
    return rc;
}
#include "tst_devicemanager_core.moc"
