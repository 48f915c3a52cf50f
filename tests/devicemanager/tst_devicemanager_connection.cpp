#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <vector>

#include "DeviceManagerFixture.h"
#include "LogKey.h"
#include "procstate.h"

using namespace dmtest;

// DeviceManager's connection end to end: the connect loop's retries and fatal codes, unplug
// and replug, the keep-alive, stopping and destroying while busy, the error path's re-entry,
// reboot with reconnect, and a firmware image of 1 MiB through the real link.

class TestDeviceManagerConnection : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void firmwareImage_data();
    void firmwareImage();
    void fatalConnectCodes_data();
    void fatalConnectCodes();
    void sessionRetried();
    void unplugAndReplug();
    void pulledAsItAnswersThenBack();
    void keepAliveNoticesUnplug();
    void keepAliveStopAndResume();
    void stopWhileWaitingForStation();
    void destroyWhileConnecting();
    void errorReceiverReconnects();
    void linkEndedByItselfFreesWithoutFreeze();
    void rebootComesBack();
    void rebootNeverComesBack_data();
    void rebootNeverComesBack();
    void connectionNumberFollowsSessions();
    void startedTicketNamesWhatRan();
};

void TestDeviceManagerConnection::firmwareImage_data()
{
    QTest::addColumn<int>("lossEvery"); // drop every nth frame each way; 0: none
    QTest::newRow("1MiB") << 0;
    QTest::newRow("1MiB-5%-lost") << 20;
}

// Guards against an image corrupted, reordered or cut on its way to the station, also when the
// link has to resend lost frames.
void TestDeviceManagerConnection::firmwareImage()
{
    QFETCH(int, lossEvery);
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    std::vector<simstation_fault_t> faults;
    if (lossEvery) {
        // every nth data transfer lost on its way in, every nth acknowledgement on the way out
        for (unsigned k = 1; k <= 1100 / unsigned(lossEvery); k++) {
            faults.push_back(
                {SIMSTATION_FROM_HOST, 0x43, k * unsigned(lossEvery), SIMSTATION_DROP, 0});
            faults.push_back(
                {SIMSTATION_TO_HOST, 0x42, k * unsigned(lossEvery) + 7, SIMSTATION_DROP, 0});
        }
        simstation_set_faults(f.station.link(), faults.data(), faults.size());
    }
    const QByteArray image = pattern(1 << 20);
    ThreadSpy prog(&f.dm, &DeviceManager::fwUpdateProgress);
    ThreadSpy done(&f.dm, &DeviceManager::fwUpdateDone);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    QElapsedTimer t;
    t.start();
    f.dm.fwUpdate(image.constData(), int(image.size()));
    QVERIFY(f.waitFor(done, 1, 120000));
    qInfo("1 MiB sent in %lld ms", t.elapsed());
    QCOMPARE(error.count(), 0);
    QCOMPARE(prog.count(), (image.size() + 1007) / 1008 + 1);
    QCOMPARE(prog.last().at(0).toLongLong(), qint64(image.size()));
    QVERIFY(f.station.firmware() == image);
    if (lossEvery)
        QVERIFY(f.station.stats().repeats > 0 || f.station.stats().resends > 0);
}

void TestDeviceManagerConnection::fatalConnectCodes_data()
{
    QTest::addColumn<int>("announce");
    QTest::addColumn<int>("sessionStatus"); // 0: acknowledged
    QTest::addColumn<int>("code");
    QTest::newRow("never-identifies") << int(SIMSTATION_ANNOUNCE_NEVER) << 0 << 514;
    QTest::newRow("never-opens-session") << int(SIMSTATION_ANNOUNCE) << 0xFF << 1026;
}

// Guards against a connect loop that retries without end, gives up before its budget, or
// reports the wrong fatal code.
void TestDeviceManagerConnection::fatalConnectCodes()
{
    QFETCH(int, announce);
    QFETCH(int, sessionStatus);
    QFETCH(int, code);

    simstation_config_t cfg{};
    cfg.announce = simstation_announce_t(announce);
    const simstation_fault_t refuse = {SIMSTATION_FROM_HOST, 0x3F, 0, SIMSTATION_ACK_STATUS,
                                       unsigned(sessionStatus)};
    if (sessionStatus) {
        cfg.faults = &refuse;
        cfg.n_faults = 1;
    }
    DeviceManagerFixture f(&cfg);
    DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    t.connectBudgetMs = 1200;
    t.identifyMs = 400;
    t.sessionMs = 400;
    f.dm.setTimings(t);
    SignalOrder order(f.dm);
    ThreadSpy fatal(&f.dm, &DeviceManager::fatalError);
    QElapsedTimer clock;
    clock.start();
    f.dm.connectDevice();
    QVERIFY(f.waitFor(fatal, 1, 15000));
    if (sessionStatus) {
        // A refused session leaves the station identified and silent, so the next attempt
        // fails its identification: the code is that of the last attempt.
        code = lastSetupFrame(f.station.link()) == 0x3F ? 1026 : 514;
    }
    QCOMPARE(fatal.first().at(0).toInt(), code);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", QStringLiteral("fatalError(%1)").arg(code)}));
    QCOMPARE(f.logValues(LogKey::FatalError), QVariantList{code});
    // It retried until the budget was spent: several attempts (each failed identification
    // is answered with the state change 4, each session open is one frame).
    const int attempts = framesFromHost(f.station.link(), sessionStatus ? 0x3F : 0x23);
    QVERIFY2(attempts >= 2, qPrintable(QString::number(attempts)));
    QVERIFY(clock.elapsed() >= t.connectBudgetMs);
    QVERIFY(f.waitIdle());
}

// Guards against a refused session that ends the connect instead of being retried.
void TestDeviceManagerConnection::sessionRetried()
{
    simstation_config_t cfg{};
    const simstation_fault_t refuse = {SIMSTATION_FROM_HOST, 0x3F, 1, SIMSTATION_ACK_STATUS, 0xFF};
    cfg.faults = &refuse;
    cfg.n_faults = 1;
    DeviceManagerFixture f(&cfg);
    QVERIFY(f.connect());
    QVERIFY(framesFromHost(f.station.link(), 0x3F) >= 2);
    QVERIFY(f.dm.isConnected());
}

// Guards against a lost station that is not noticed, or a reconnect that fails after it.
void TestDeviceManagerConnection::unplugAndReplug()
{
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    f.station.unplug();
    f.dm.getDeviceIDs();
    QVERIFY(f.waitFor(error));
    QVERIFY(!f.dm.isConnected());
    QVERIFY(f.station.replug());
    QVERIFY(f.connectAndIdentify());
    QCOMPARE(error.count(), 1);
}

// Guards against a station plugged back after a loss being taken for lost again: the station
// had answered the request that met the pull, and its answer never left; the new connection's
// first requests are answered by what they ask, and the one loss is reported and logged once.
void TestDeviceManagerConnection::pulledAsItAnswersThenBack()
{
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    f.station.pullAsItAnswers(0x0000);
    f.dm.start(DEVICE_CMD_PING);
    QVERIFY(f.waitFor(error));
    QCOMPARE(f.station.pulls(), 1u);
    QVERIFY(!f.dm.isConnected());
    QVERIFY(f.station.replug());
    QVERIFY(f.connectAndIdentify());
    QVERIFY(f.dm.isConnected());
    QCOMPARE(error.count(), 1);
    QCOMPARE(f.logValues(LogKey::Error), QVariantList{0});
}

// Guards against an unplug while idle going unnoticed (the keep-alive is the only detector).
void TestDeviceManagerConnection::keepAliveNoticesUnplug()
{
    DeviceManagerFixture f;
    DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    t.keepAliveMs = 100;
    f.dm.setTimings(t);
    QVERIFY(f.connect());
    QTRY_VERIFY(f.station.count(0x0000) >= 2);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    f.station.unplug();
    QVERIFY(f.waitFor(error, 1, 5000));
    QVERIFY(!f.dm.isConnected());
}

// Guards against pings that go on after stopPing(), or that never come back once the window
// re-armed the manager and the station connected again.
void TestDeviceManagerConnection::keepAliveStopAndResume()
{
    DeviceManagerFixture f;
    DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    t.keepAliveMs = 50;
    f.dm.setTimings(t);
    QVERIFY(f.connect());
    QTRY_VERIFY(f.station.count(0x0000) >= 2);
    f.dm.stopPing();
    QVERIFY(f.waitIdle());
    const unsigned pings = f.station.count(0x0000);
    QTest::qWait(300);
    QCOMPARE(f.station.count(0x0000), pings);

    // The window's restart: every connection dropped, the manager re-armed, a new connection.
    QObject::disconnect(&f.dm, nullptr, nullptr, nullptr);
    f.dm.resetSignalState();
    f.dm.resetSignalState(); // twice: the self-connections are not doubled
    f.dm.disconnectDevice();
    QVERIFY(f.connect());
    QTRY_VERIFY(f.station.count(0x0000) >= pings + 2);
    // connectDevice() while connected changes nothing.
    const int opens = framesFromHost(f.station.link(), 0x3F);
    f.dm.connectDevice();
    QVERIFY(f.waitIdle());
    QCOMPARE(framesFromHost(f.station.link(), 0x3F), opens);
}

// Guards against a disconnect that has to kill the worker while it waits for a station.
void TestDeviceManagerConnection::stopWhileWaitingForStation()
{
    simstation_config_t cfg{};
    cfg.devices = SIMSTATION_NO_DEVICE;
    DeviceManagerFixture f(&cfg);
    f.dm.connectDevice();
    QTRY_VERIFY(f.dm.isRunning()); // looking for the device, which never comes
    f.dm.disconnectDevice();
    QVERIFY(!f.dm.isRunning()); // stopped within the bound, not left running
    QVERIFY(!f.dm.isConnected());
}

// Guards against destroying the manager while its thread runs ("QThread: Destroyed while
// thread is still running" aborts the process).
void TestDeviceManagerConnection::destroyWhileConnecting()
{
    simstation_config_t cfg{};
    cfg.announce = SIMSTATION_ANNOUNCE_NEVER;
    SimulatedStation station(&cfg);
    LogManager log(QStringLiteral("OrvalonWizard"), 27648);
    const int threadsBefore = procstate::threads();
    const DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    QElapsedTimer destruction;
    {
        DeviceManager dm(&log, nullptr);
        dm.setTimings(t);
        dm.connectDevice();
        // Inside the identification wait: the worker runs and the transport is open (its
        // writer and run loop are up).
        QTRY_VERIFY(dm.isRunning() && procstate::threads() >= threadsBefore + 3);
        destruction.start();
    }
    // The destructor waits at most for the identification step it cannot cut short, plus
    // its own stop.
    QVERIFY2(destruction.elapsed() < qint64(t.identifyMs) + t.stopWaitMs + 2000,
             qPrintable(QString::number(destruction.elapsed())));
    // No frame reaches the station once the manager is gone, and no session was left open.
    const unsigned framesAtEnd = station.stats().host_frames;
    QVERIFY(!station.stats().session_open);
    // Every thread of the manager (worker, link, transport, teardown) ends. The worker is a
    // toolkit thread, started detached: its wait() returns from inside the thread's finish,
    // before the thread has run its thread-local destructors and the C library's (and a
    // sanitizer's) exit, and before the kernel has reaped it (a joined thread, too, leaves the
    // task list only after its join has returned). None of that is the manager's code, so the
    // count is taken once those exits are done.
    QTRY_COMPARE(procstate::threads(), threadsBefore);
    QCOMPARE(station.stats().host_frames, framesAtEnd);
    QVERIFY(!station.stats().session_open);
}

// Guards against the error path holding its lock while it emits: the window's synchronous
// restart calls connectDevice() from inside deviceError().
void TestDeviceManagerConnection::errorReceiverReconnects()
{
    DeviceManagerFixture f;
    QVERIFY(f.connect());
    ThreadSpy connected(&f.dm, &DeviceManager::deviceConnected);
    bool reconnected = false;
    QObject::connect(&f.dm, &DeviceManager::deviceError, &f.dm, [&] {
        f.dm.connectDevice(); // dropped if the lock were still held
        reconnected = true;
    });
    sb_add_fault(f.station.behaviour(), 0x0000, 1, SB_FAULT_WRONG_TYPE, 0);
    f.dm.start(DEVICE_CMD_PING);
    QVERIFY(f.waitFor(connected, 1, 15000));
    QVERIFY(reconnected);
    QVERIFY(f.dm.isConnected());
}

// Guards against the window freezing when the link gives up while the station stays attached
// (here: the station refuses a transfer and ignores a session close): no close is sent into
// the ended link, whose acknowledgement the free would wait for, and the free does not run on
// the GUI thread. A timer on the GUI thread shows any stall while the error is handled.
void TestDeviceManagerConnection::linkEndedByItselfFreesWithoutFreeze()
{
    simstation_config_t cfg{};
    cfg.ignore_close = 1;
    SimulatedStation station(&cfg);
    QVERIFY(station.ok());
    LogManager log(QStringLiteral("OrvalonWizard"), 27648);
    qint64 longestStallMs = 0;
    {
        DeviceManager dm(&log, nullptr);
        dm.setTimings(DeviceManagerFixture::testTimings());
        ThreadSpy connected(&dm, &DeviceManager::deviceConnected);
        dm.connectDevice();
        QVERIFY(DeviceManagerFixture::waitFor(connected));
        QTRY_VERIFY(!dm.isRunning());

        const simstation_fault_t refuse = {SIMSTATION_FROM_HOST, 0x43, 0, SIMSTATION_ACK_STATUS,
                                           0x01};
        simstation_set_faults(station.link(), &refuse, 1);
        simstation_log_clear(station.link());
        QElapsedTimer sinceTick;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick,
                         [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
        sinceTick.start();
        tick.start(10);
        ThreadSpy error(&dm, &DeviceManager::deviceError);
        dm.getDeviceIDs();
        QVERIFY(DeviceManagerFixture::waitFor(error));
        QTRY_VERIFY(!dm.isRunning());
        QVERIFY(!dm.isConnected());
        tick.stop();
    } // the destructor joins the teardown
    QCOMPARE(framesFromHost(station.link(), 0x40), 0);
    QVERIFY2(longestStallMs < 1000, qPrintable(QString::number(longestStallMs)));
}

// Guards against a reboot that does not reconnect, leaves Wi-Fi marked initialised, or starts
// a second keep-alive chain.
void TestDeviceManagerConnection::rebootComesBack()
{
    DeviceManagerFixture f;
    DeviceManager::Timings t = DeviceManagerFixture::testTimings();
    t.keepAliveMs = 150;
    f.dm.setTimings(t);
    QVERIFY(f.connectAndIdentify());
    ThreadSpy connected(&f.dm, &DeviceManager::deviceConnected);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    f.dm.rebootDevice(5000);
    QVERIFY(f.waitFor(connected, 1, 15000));
    QCOMPARE(error.count(), 0);
    QCOMPARE(f.station.reboots(), 1u);
    QVERIFY(f.dm.isConnected());
    QVERIFY(!f.dm.isWifiInitialised());
    // The new connection answers commands, and the keep-alive pings it.
    QVERIFY(f.waitIdle());
    f.station.clearLog();
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    f.dm.getDeviceIDs();
    QVERIFY(f.waitFor(ids));
    QTRY_VERIFY(f.station.count(0x0000) >= 1);
}

void TestDeviceManagerConnection::rebootNeverComesBack_data()
{
    QTest::addColumn<uint>("budget");
    QTest::addColumn<bool>("neverBack");
    QTest::newRow("gone-budget-800ms") << 800u << true;
    QTest::newRow("back-silent-no-retry") << 0u << false;
}

// Guards against a reboot that waits for ever for the station, and a budget of 0 that still
// retries.
void TestDeviceManagerConnection::rebootNeverComesBack()
{
    QFETCH(uint, budget);
    QFETCH(bool, neverBack);
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    if (neverBack)
        f.station.setRebootNeverReturns(true);
    SignalOrder order(f.dm);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    ThreadSpy connected(&f.dm, &DeviceManager::deviceConnected);
    if (!neverBack) {
        // the station's identification answer is lost each time
        static const simstation_fault_t lost = {SIMSTATION_FROM_HOST, 0x02, 0, SIMSTATION_DROP, 0};
        simstation_set_faults(f.station.link(), &lost, 1);
    }
    simstation_log_clear(f.station.link());
    f.dm.rebootDevice(budget);
    QVERIFY(f.waitFor(error, 1, 15000));
    QCOMPARE(connected.count(), 0);
    if (!neverBack) // a budget of 0 means one attempt, no retry
        QCOMPARE(framesFromHost(f.station.link(), 0x3F), 1);
    QCOMPARE(order.seen, (QStringList{"mfgError(0)", "deviceError"}));
    QVERIFY(f.waitIdle());
}

QTEST_GUILESS_MAIN(TestDeviceManagerConnection)

// Guards against a command made for a lost station reaching the one plugged in after it: each
// connect's session has a number of its own, the manager's own reconnect after a reboot keeps
// it, and a loss followed by a new connect gives the next one.
void TestDeviceManagerConnection::connectionNumberFollowsSessions()
{
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    const quint64 first = f.dm.connectionNumber();
    QVERIFY(first > 0);
    ThreadSpy connected(&f.dm, &DeviceManager::deviceConnected);
    f.dm.rebootDevice(5000);
    QVERIFY(f.waitFor(connected, 1, 15000));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.dm.connectionNumber(), first);
    ThreadSpy error(&f.dm, &DeviceManager::deviceError);
    f.station.unplug();
    f.dm.getDeviceIDs();
    QVERIFY(f.waitFor(error));
    QVERIFY(f.station.replug());
    QVERIFY(f.connectAndIdentify());
    QCOMPARE(f.dm.connectionNumber(), first + 1);
}

// Guards against a refused or dropped command taken for one that went to the station: given
// to an idle manager, a command that ran is the last one started, one refused is not.
void TestDeviceManagerConnection::startedTicketNamesWhatRan()
{
    DeviceManagerFixture f;
    QVERIFY(f.connectAndIdentify());
    f.dm.btMfgStop(); // refused: the station's Wi-Fi is not initialised
    QVERIFY(f.dm.lastStartedTicket() != f.dm.lastTicket());
    ThreadSpy ids(&f.dm, &DeviceManager::deviceGotIDs);
    f.dm.getDeviceIDs();
    QCOMPARE(f.dm.lastStartedTicket(), f.dm.lastTicket());
    QVERIFY(f.waitFor(ids));
    QVERIFY(f.waitIdle());
    f.dm.disconnectDevice();
    f.dm.getDeviceIDs(); // nothing runs without a session
    QVERIFY(f.dm.lastStartedTicket() != f.dm.lastTicket());
}

#include "tst_devicemanager_connection.moc"
