#pragma once
// Shared fixture of the DeviceManager tests: a simulated station (the station's link side on a
// simulated HID device, with its command behaviour), a real DeviceManager wired to it through
// the real transport, link and connection, with short waits, and the real statistics log and
// module registry.
//
// Typical use:
//   DeviceManagerFixture f;            // station plugged in, nothing connected yet
//   QVERIFY(f.connect());              // connectDevice() until deviceConnected()
//   QSignalSpy done(&f.dm, &DeviceManager::deviceGotIDs);
//   f.dm.getDeviceIDs();
//   QVERIFY(f.waitFor(done));
//   QCOMPARE(f.station.requestTypes(), (QList<uint16_t>{0x0020, 0x0020, 0x0003, ...}));
//
// The fixture's interface only grows; tests of every DeviceManager area include it, and the
// page tests use its SimulatedStation and testTimings() (tests/support/wizardkit).

#include <QElapsedTimer>
#include <QList>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "DeviceManager.h"
#include "LogManager.h"
#include "ThreadSpy.h"
#include "simdevice.h"
#include "simstation.h"
#include "stationbehaviour.h"

#include "ModulesManager.h"

// A simulated station plugged into the simulated HID platform, answering with the station's
// command behaviour (stationbehaviour.h). Installs the simulated platform for its lifetime.
class SimulatedStation
{
public:
    // The default link behaviour: announcements every 20 ms, everything else as simstation's
    // defaults. cfg, when given, replaces it (announce_ms 0 still gives 20 ms here).
    explicit SimulatedStation(const simstation_config_t *cfg = nullptr);
    ~SimulatedStation();
    SimulatedStation(const SimulatedStation &) = delete;
    SimulatedStation &operator=(const SimulatedStation &) = delete;

    bool ok() const { return st && sb; }
    simstation_t *link() const { return st; }
    sb_t *behaviour() const { return sb; }

    void unplug() { simstation_unplug(st); }
    bool replug() { return simstation_replug(st) == 0; }

    // 1: a reboot request (0x0017) unplugs the station and it never comes back.
    void setRebootNeverReturns(bool on) { rebootNeverReturns = on; }
    unsigned reboots() const { return sb_reboots(sb) + lostReboots.load(); }
    // The station answers the next message of this type and is pulled out before its answer
    // leaves: the host's request meets the end of the link, and the answer is never sent.
    void pullAsItAnswers(uint16_t type)
    {
        pullType = type;
        pullArmed = true;
    }
    unsigned pulls() const { return pulled.load(); }
    bool pullPending() const { return pullArmed.load(); }

    // Station messages received, in order (pings, 0x0000, left out unless withPings).
    QList<uint16_t> requestTypes(bool withPings = false) const
    {
        QList<uint16_t> out;
        for (size_t i = 0, n = sb_request_count(sb); i < n; i++) {
            uint16_t type = 0;
            if (sb_request(sb, i, &type, nullptr, 0) >= 0 && (withPings || type != 0x0000))
                out.append(type);
        }
        return out;
    }
    // Payloads of every received message of a type, in order.
    QList<QByteArray> payloads(uint16_t type) const
    {
        QList<QByteArray> out;
        std::vector<uint8_t> buf(4096);
        for (size_t i = 0, n = sb_request_count(sb); i < n; i++) {
            uint16_t t = 0;
            const int len = sb_request(sb, i, &t, buf.data(), buf.size());
            if (len >= 0 && t == type)
                out.append(QByteArray(reinterpret_cast<const char *>(buf.data()),
                                      qMin<qsizetype>(len, qsizetype(buf.size()))));
        }
        return out;
    }
    QByteArray lastPayload(uint16_t type) const
    {
        const QList<QByteArray> all = payloads(type);
        return all.isEmpty() ? QByteArray() : all.last();
    }
    unsigned count(uint16_t type) const { return sb_request_count_of(sb, type); }
    void clearLog() { sb_log_clear(sb); }

    simstation_stats_t stats() const
    {
        simstation_stats_t s{};
        simstation_get_stats(st, &s);
        return s;
    }

    // The firmware collected since the last begin, and the size the begin announced.
    QByteArray firmware(uint32_t *announced = nullptr) const
    {
        QByteArray out(SB_FW_MAX, '\0');
        uint32_t ann = 0;
        const size_t n =
            sb_firmware(sb, reinterpret_cast<uint8_t *>(out.data()), size_t(out.size()), &ann);
        if (announced)
            *announced = ann;
        out.truncate(qsizetype(n));
        return out;
    }

private:
    static void hook(simstation_t *s, const uint8_t *msg, size_t len, void *user);

    simstation_t *st = nullptr;
    sb_t *sb = nullptr;
    std::atomic<bool> rebootNeverReturns{false};
    std::atomic<unsigned> lostReboots{0};
    std::atomic<uint16_t> pullType{0};
    std::atomic<bool> pullArmed{false};
    std::atomic<unsigned> pulled{0};
    std::atomic<int> inHook{0};
    std::atomic<bool> closing{false};
};

// The simulated station holds one message type (the first such message) until released, so its
// command stays on the station link while the test acts. Declare it before the station's owner,
// so it outlives the station thread that calls it; install() returns a guard, declared after
// that owner, that releases the hold and waits for the hook call to end before the station goes
// (also when a check fails early). It takes the station's hook place.
class HeldMessage
{
public:
    explicit HeldMessage(uint16_t heldType) : type(heldType) {}

    [[nodiscard]] auto install(SimulatedStation &station)
    {
        sb = station.behaviour();
        simstation_set_hook(station.link(), &HeldMessage::hook, this);
        return qScopeGuard([this] {
            release();
            releaseSecond();
            (void)QTest::qWaitFor([&] { return inHook.load() == 0; }, 15000);
        });
    }
    bool waitEntered() const
    {
        return QTest::qWaitFor([&] { return entered.load(); }, 10000);
    }
    // Also holds the first message of secondType, until releaseSecond(), so a
    // command that follows the held one stays on the station link too. Before install().
    void alsoHold(uint16_t secondType) { second = secondType; }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(holdLock);
            released = true;
        }
        releasedCv.notify_all();
    }
    void releaseSecond()
    {
        {
            std::lock_guard<std::mutex> lock(holdLock);
            secondReleased = true;
        }
        releasedCv.notify_all();
    }

private:
    static void hook(simstation_t *, const uint8_t *msg, size_t len, void *user)
    {
        auto *self = static_cast<HeldMessage *>(user);
        self->inHook++;
        const uint16_t got = len >= 2 ? uint16_t(msg[0] | msg[1] << 8) : 0;
        if (len >= 2 && got == self->type && !self->entered.exchange(true))
            self->hold(self->released);
        else if (len >= 2 && self->second != 0 && got == self->second &&
                 !self->secondEntered.exchange(true))
            self->hold(self->secondReleased);
        sb_handle(self->sb, msg, len);
        self->inHook--;
    }

    // Station thread: waits until flag (under holdLock) is set. Bounded: a test that fails
    // before the release still ends.
    void hold(const bool &flag)
    {
        std::unique_lock<std::mutex> lock(holdLock);
        releasedCv.wait_for(lock, std::chrono::seconds(10), [&flag] { return flag; });
    }

    const uint16_t type;
    sb_t *sb = nullptr;
    std::atomic<bool> entered{false};
    std::atomic<uint16_t> second{0};
    std::atomic<bool> secondEntered{false};
    std::mutex holdLock;
    std::condition_variable releasedCv;
    bool released = false;       // under holdLock
    bool secondReleased = false; // under holdLock
    std::atomic<int> inHook{0};
};

// A slow station answer on demand, as a link resend (500 ms) or a busy station (up to 2 s) makes
// it: once armed, the simulated station answers the next message of the type only after holdMs
// (or at release()). start() gives that command now, from inside a test's slot (without the
// event loop), once the worker has returned from its last command, so that the page's command
// given right after meets it running. Install like HeldMessage.
//
//   HeldOnce slowPing(0x0000, 1500);
//   const auto unhold = slowPing.install(station);
//   ... in a slot that runs just before the page gives its command:
//   slowPing.start(*dm, [dm] { dm->ping(); });
class HeldOnce
{
public:
    HeldOnce(uint16_t heldType, int holdMs) : type(heldType), hold(holdMs) {}

    [[nodiscard]] auto install(SimulatedStation &station)
    {
        sb = station.behaviour();
        simstation_set_hook(station.link(), &HeldOnce::hook, this);
        return qScopeGuard([this] {
            release();
            (void)QTest::qWaitFor([&] { return inHook.load() == 0; }, 15000);
        });
    }
    // GUI thread: true when the worker runs the command give handed over.
    bool start(DeviceManager &dm, const std::function<void()> &give)
    {
        {
            std::lock_guard<std::mutex> lock(holdLock);
            released = false;
        }
        armed = true;
        dm.wait(5000);
        give();
        return dm.isRunning();
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(holdLock);
            released = true;
        }
        releasedCv.notify_all();
    }
    // How many messages were held so far.
    int held() const { return heldCount.load(); }
    // Also answers the first message of slowType only slowMs after it came (a slow station,
    // armed or not), so a command that follows the held one can outlast a bound. Before
    // install().
    void alsoSlow(uint16_t slowType, int slowMs)
    {
        slow = slowType;
        slowHold = slowMs;
    }

private:
    static void hook(simstation_t *, const uint8_t *msg, size_t len, void *user)
    {
        auto *self = static_cast<HeldOnce *>(user);
        self->inHook++;
        const uint16_t got = len >= 2 ? uint16_t(msg[0] | msg[1] << 8) : 0;
        if (len >= 2 && got == self->type && self->armed.exchange(false)) {
            self->heldCount++;
            std::unique_lock<std::mutex> lock(self->holdLock);
            self->releasedCv.wait_for(lock, std::chrono::milliseconds(self->hold),
                                      [self] { return self->released; });
        } else if (len >= 2 && self->slow != 0 && got == self->slow &&
                   !self->slowSeen.exchange(true)) {
            std::unique_lock<std::mutex> lock(self->holdLock);
            self->releasedCv.wait_for(lock, std::chrono::milliseconds(self->slowHold),
                                      [] { return false; });
        }
        sb_handle(self->sb, msg, len);
        self->inHook--;
    }

    const uint16_t type;
    const int hold;
    std::atomic<uint16_t> slow{0};
    std::atomic<int> slowHold{0};
    std::atomic<bool> slowSeen{false};
    sb_t *sb = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<int> heldCount{0};
    std::mutex holdLock;
    std::condition_variable releasedCv;
    bool released = false; // under holdLock
    std::atomic<int> inHook{0};
};

// The station, the statistics log, the module registry and the DeviceManager under test.
class DeviceManagerFixture
{
public:
    // Every wait short enough for tests; the keep-alive is effectively off (a test that wants
    // it sets keepAliveMs) so request logs hold only what a test asked for.
    static DeviceManager::Timings testTimings();

    explicit DeviceManagerFixture(const simstation_config_t *cfg = nullptr)
        : station(cfg), log(QStringLiteral("OrvalonWizard"), 27648),
          registry(new ModulesManager(&log, nullptr, nullptr, 0)), dm(&log, modules(), nullptr)
    {
        dm.setTimings(testTimings());
    }
    ~DeviceManagerFixture() { dm.disconnectDevice(); }
    DeviceManagerFixture(const DeviceManagerFixture &) = delete;
    DeviceManagerFixture &operator=(const DeviceManagerFixture &) = delete;

    ModulesManager *modules() const { return registry.get(); }

    // Waits until spy (a ThreadSpy or a QSignalSpy) holds at least n signals.
    template <typename Spy> static bool waitFor(Spy &spy, int n = 1, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (spy.count() < n && t.elapsed() < ms)
            spy.wait(int(qMax<qint64>(1, qMin<qint64>(100, ms - t.elapsed()))));
        return spy.count() >= n;
    }
    // Spins the event loop until the worker is idle with the queued signals delivered (a
    // keep-alive tick may start the worker again right after).
    bool waitIdle(int ms = 10000) { return waitIdle(dm, ms); }
    // The same for a DeviceManager held elsewhere (a page test's window owns its own).
    static bool waitIdle(DeviceManager &manager, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (!manager.isRunning())
                return true;
            if (t.elapsed() >= ms)
                return false;
            QTest::qWait(2);
        }
    }

    // connectDevice() until deviceConnected().
    bool connect(int ms = 10000)
    {
        ThreadSpy connected(&dm, &DeviceManager::deviceConnected);
        dm.connectDevice();
        return waitFor(connected, 1, ms) && waitIdle();
    }
    // connect() and the identity read.
    bool connectAndIdentify(int ms = 10000)
    {
        if (!connect(ms))
            return false;
        ThreadSpy ids(&dm, &DeviceManager::deviceGotIDs);
        dm.getDeviceIDs();
        return waitFor(ids, 1, ms) && waitIdle();
    }

    // Values of the statistics records with this key, in order.
    QVariantList logValues(const QString &key) const
    {
        QVariantList out;
        const QVariantList records = log.snapshot();
        for (const QVariant &r : records) {
            const QVariantMap m = r.toMap();
            if (m.contains(key))
                out.append(m.value(key));
        }
        return out;
    }

    SimulatedStation station;
    LogManager log;
    std::unique_ptr<ModulesManager> registry;
    DeviceManager dm;
};

// ---- helpers shared by the DeviceManager tests (in their own namespace, so a test's own
// helpers of the same name do not clash) ----

namespace dmtest {

// Test image bytes: not periodic at 1008 bytes, so a chunk out of place shows.
inline QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; i++)
        out[i] = char((i * 7 + i / 1008) & 0xFF);
    return out;
}

// Records signals of dm in the order they arrive, by name.
struct SignalOrder : QObject
{
    QStringList seen;
    explicit SignalOrder(DeviceManager &dm)
    {
        connect(&dm, &DeviceManager::mfgError, this,
                [this](bool only) { seen << QStringLiteral("mfgError(%1)").arg(only); });
        connect(&dm, &DeviceManager::deviceError, this,
                [this] { seen << QStringLiteral("deviceError"); });
        connect(&dm, &DeviceManager::fatalError, this,
                [this](int code) { seen << QStringLiteral("fatalError(%1)").arg(code); });
        connect(&dm, &DeviceManager::netwInterfaceChange, this,
                [this] { seen << QStringLiteral("netwInterfaceChange"); });
    }
};

// The command bytes of the short-form frames the host sent, in order.
inline QList<int> hostCommands(simstation_t *st)
{
    QList<int> out;
    uint8_t buf[64];
    for (size_t i = 0, count = simstation_log_count(st); i < count; i++) {
        simstation_dir_t dir;
        uint64_t t;
        const size_t len = simstation_log_entry(st, i, &dir, &t, buf, sizeof buf);
        // short form: 55 L group cmd ...
        if (dir == SIMSTATION_FROM_HOST && len >= 4 && buf[1] != 0)
            out.append(buf[3]);
    }
    return out;
}

// Short-form link frames of one command the host sent.
inline int framesFromHost(simstation_t *st, uint8_t cmd)
{
    return int(hostCommands(st).count(cmd));
}

// The command byte of the host's last session open (0x3F) or state change (0x23).
inline int lastSetupFrame(simstation_t *st)
{
    int last = 0;
    for (int cmd : hostCommands(st))
        if (cmd == 0x3F || cmd == 0x23)
            last = cmd;
    return last;
}

} // namespace dmtest
