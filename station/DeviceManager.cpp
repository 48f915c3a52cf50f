// DeviceManager: hand-over, the worker's dispatch, the connection with its retries, identity,
// country parameters, firmware, keep-alive, maintenance commands and the error path.
//
// Threads (see the header for the rules): slots, getters, the error path and the keep-alive on
// the GUI thread; run() and the run* bodies on the worker. The worker's sleeps poll `stopFd`
// (an eventfd) so that a stop requested by disconnectDevice(), setDeviceError() or the
// destructor ends them at once; nothing here ever kills the thread.
#include "DeviceManager.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QVariant>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "AddressText.h"
#include "LocaleCountry.h"
#include "LogKey.h"
#include "StationAccessNotice.h"
#include "bytes.h"
#include "fdio.h"
#include "stn_requests.h"
#include "tzrule.h"

Q_LOGGING_CATEGORY(lcStation, "station")

namespace {

// Longest firmware image accepted for a transfer (the station announces a 32-bit size; the
// images are well under a few MiB).
constexpr int kFwImageMax = 32 * 1024 * 1024;

QByteArray withoutTrailingNuls(const uint8_t *data, size_t len)
{
    // Never null, also when empty: the statistics commit tells "never read" by a null id.
    QByteArray out("");
    if (!data)
        return out;
    while (len > 0 && data[len - 1] == 0)
        len--;
    out.append(reinterpret_cast<const char *>(data), qsizetype(len));
    return out;
}

QByteArray cutAtNul(const uint8_t *data, size_t len)
{
    if (!data)
        return QByteArray("");
    const void *nul = memchr(data, 0, len);
    const size_t n = nul ? size_t(static_cast<const uint8_t *>(nul) - data) : len;
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(n));
}

} // namespace

// ---- country_params_t ----

int country_params_t::encode(uint8_t *out, size_t out_len) const
{
    stn_country_params_t p{};
    p.channel_mask = channelMask;
    p.max_power_dbm = maxPowerDbm;
    memcpy(p.country, country, sizeof p.country);
    return stn_country_params_encode(&p, out, out_len);
}

bool country_params_t::decode(const uint8_t *in, size_t len)
{
    stn_country_params_t p{};
    if (stn_country_params_decode(&p, in, len) != 0)
        return false;
    channelMask = p.channel_mask;
    maxPowerDbm = p.max_power_dbm;
    memcpy(country, p.country, sizeof country);
    return true;
}

void country_params_t::setCountry(const QString &cntry)
{
    memset(country, 0, sizeof country);
    const QByteArray text = cntry.toUpper().toUtf8();
    const size_t n = std::min(size_t(text.size()) + 1, sizeof country);
    memcpy(country, text.constData(), n); // constData() holds the terminating NUL
}

QByteArray country_params_t::countryText() const
{
    return cutAtNul(reinterpret_cast<const uint8_t *>(country), sizeof country);
}

// ---- construction ----

DeviceManager::DeviceManager(StatisticsSink *log, ModuleListStore *modules, QObject *parent)
    : QThread(parent), logManager(log), modulesManager(modules), mutex(new QMutex)
{
    QString country = systemCountryCode();
    if (country.isEmpty())
        country = QStringLiteral("ALL");
    savedCountryParams.channelMask = 0x3FFF;
    savedCountryParams.maxPowerDbm = 20;
    savedCountryParams.setCountry(country);

    stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
        qCWarning(lcStation, "no stop descriptor (errno %d): stops wait for the worker", errno);

    keepAliveTimer.setSingleShot(true);
    connect(&keepAliveTimer, &QTimer::timeout, this, &DeviceManager::ping);
    makeSelfConnections();
    // A station this user may not open would otherwise look like no station at all.
    reportStationAccessRefusals();
}

DeviceManager::DeviceManager(std::nullptr_t, std::nullptr_t, QObject *parent)
    : DeviceManager(static_cast<StatisticsSink *>(nullptr), static_cast<ModuleListStore *>(nullptr),
                    parent)
{}

DeviceManager::~DeviceManager()
{
    keepAliveTimer.stop();
    if (workerRunning() && !stopWorker(timing.stopWaitMs)) {
        // A link-setup step (identification, session open) is not interruptible and ends
        // within its own time-out; a QThread must never be destroyed while it runs.
        qCWarning(lcStation, "worker still busy at destruction; waiting for it to return");
        waitWorker(ULONG_MAX);
    }
    joinTeardowns(true);
    if (conn)
        stn_conn_free(conn);
    conn = nullptr;
    {
        QMutexLocker lock(&couplingLock);
        delete coupling;
        coupling = nullptr;
    }
    delete[] fwImage;
    fwImage = nullptr;
    if (stopFd >= 0)
        close(stopFd);
}

void DeviceManager::setTimings(const Timings &t)
{
    timing = t;
}

void DeviceManager::setReplyTimeoutMs(unsigned ms)
{
    replyTimeoutMs = ms ? ms : unsigned(STN_REPLY_TIMEOUT_MS);
    QMutexLocker lock(&connLock);
    if (conn)
        stn_set_reply_timeout_ms(conn, replyTimeoutMs.load());
}

stn_conn_t *DeviceManager::newConnection() const
{
    stn_conn_t *c = stn_conn_new();
    if (c)
        stn_set_reply_timeout_ms(c, replyTimeoutMs.load());
    return c;
}

void DeviceManager::makeSelfConnections()
{
    // Unique: resetSignalState may run many times and must never double them. The keep-alive
    // is not among them: a caller that cuts the receivers of deviceConnected() (or all of this
    // object's) must not end it, so each connect starts it itself (announceConnection).
    selfConnections[0] = connect(this, &DeviceManager::privateDeviceError, this,
                                 &DeviceManager::setDeviceError, Qt::UniqueConnection);
    selfConnections[1] = connect(this, &DeviceManager::privateNetwInterfaceChange, this,
                                 &DeviceManager::setNetwInterfaceChanged, Qt::UniqueConnection);
    // Also cut by the window's "disconnect everything"; without it a connection left to free
    // when the worker returns waits for the next connect.
    connect(this, &QThread::finished, this, &DeviceManager::workerFinished,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // On the worker, after the queued one above was posted: hands its last touches of this
    // object to the GUI thread's next look (runsDone), as run() does for its own.
    connect(this, &QThread::finished, this, &DeviceManager::finishReleased,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

void DeviceManager::finishReleased()
{
    runsDone.fetch_add(1, std::memory_order_release);
}

void DeviceManager::log(const QString &key)
{
    if (logManager)
        logManager->log(key);
}

void DeviceManager::log(const QString &key, const QVariant &value)
{
    if (logManager)
        logManager->log(key, value);
}

// ---- getters (snapshot) ----

QByteArray DeviceManager::deviceId(bool cached) const
{
    QMutexLocker lock(&connLock);
    if (cached)
        return idCache;
    return snapHasConn ? snapId : QByteArray();
}

QByteArray DeviceManager::deviceSecret(bool cached) const
{
    QMutexLocker lock(&connLock);
    if (cached)
        return secretCache;
    return snapHasConn ? snapSecret : QByteArray();
}

QString DeviceManager::tcpTarget() const
{
    QMutexLocker lock(&connLock);
    return snapHasConn ? QString::fromLatin1(snapTcpTarget) : QString();
}

int DeviceManager::fwVersion() const
{
    QMutexLocker lock(&connLock);
    return snapHasConn ? snapFwVersion : 0;
}

int DeviceManager::productId() const
{
    QMutexLocker lock(&connLock);
    return snapHasConn ? int(snapProductId) : int(STN_PRODUCT_ID_UNKNOWN);
}

const ipv4_settings_t *DeviceManager::ipInfo() const
{
    QMutexLocker lock(&connLock);
    guiIp = snapHasConn ? snapIp : ipv4_settings_t{};
    return &guiIp;
}

QByteArray DeviceManager::nextModuleMac(bool advance)
{
    if (!modulesManager)
        return QByteArray();
    const QByteArray mac = modulesManager->nextModuleMac(advance);
    if (mac.isEmpty())
        return mac;
    return bytesToText(reinterpret_cast<const unsigned char *>(mac.constData()), int(mac.size()),
                       ':', true);
}

int DeviceManager::currentModuleKind()
{
    return modulesManager ? modulesManager->currentModuleKind() : ModuleListStore::KindUnknown;
}

void DeviceManager::resetModuleIteration()
{
    if (modulesManager)
        modulesManager->resetIteration();
}

int DeviceManager::moduleInfoList(QList<ModuleInfo> &out)
{
    return modulesManager ? modulesManager->moduleInfoList(out) : int(out.size());
}

// ---- signal deferral ----

bool DeviceManager::deferSignals(bool on)
{
    // Guarded boxes nest (a fatal-error box over a page's box): the hold begins with the
    // outermost box and ends with it, so an inner box neither clears the marks held for the
    // outer one nor ends the hold while the outer box is still open.
    if (on) {
        if (deferDepth++ == 0) {
            pendingDeviceError = false;
            pendingInterfaceChange = false;
            signalsDeferred = true;
        }
        return false;
    }
    if (deferDepth > 1) {
        --deferDepth;
        return false;
    }
    deferDepth = 0;
    const bool error = pendingDeviceError;
    const bool change = pendingInterfaceChange;
    pendingDeviceError = false;
    pendingInterfaceChange = false;
    signalsDeferred = false;
    if (error)
        emit deviceError();
    if (change)
        emit netwInterfaceChange();
    return error || change;
}

void DeviceManager::resetSignalState()
{
    deferDepth = 0;
    signalsDeferred = false;
    pendingDeviceError = false;
    pendingInterfaceChange = false;
    keepAlive = true;
    makeSelfConnections();
}

// ---- hand-over ----

bool DeviceManager::handOver(device_cmd_t code, int guards, const std::function<void()> &store)
{
    // By value: the step may run later, behind the keep-alive's ping.
    return handOverStep(true, code, guards, [store] {
        if (store)
            store();
        return true;
    });
}

bool DeviceManager::handOverIf(device_cmd_t code, int guards, const std::function<bool()> &store)
{
    return handOverStep(true, code, guards, store);
}

bool DeviceManager::whileIdle(int guards, const std::function<bool()> &look)
{
    return handOverStep(false, DEVICE_CMD_NONE, guards, look);
}

bool DeviceManager::refusedByGuards(bool command, device_cmd_t code, quint64 ticket, int guards)
{
    if ((guards & GuardConnected) && disconnected.load())
        return true;
    if ((guards & GuardWifiUp) && !wifiInitialised.load()) {
        if (command && !disconnected.load())
            reportDropped(code, ticket, "Wi-Fi not initialised");
        return true;
    }
    if ((guards & GuardWifiDown) && wifiInitialised.load()) {
        if (command && !disconnected.load())
            reportDropped(code, ticket, "Wi-Fi still initialised");
        return true;
    }
    return false;
}

bool DeviceManager::handOverStep(bool command, device_cmd_t code, int guards,
                                 const std::function<bool()> &step)
{
    // Every command hand-over has an identity of its own, the one its drop report carries.
    const quint64 ticket = command ? ++lastTicketGiven : 0;
    if (refusedByGuards(command, code, ticket, guards))
        return false;
    if (!mutex->tryLock(timing.handOverMs)) {
        if (command)
            reportDropped(code, ticket, "hand-over busy");
        else
            qCInfo(lcStation, "slot dropped: hand-over busy");
        return false;
    }
    // Steps already waiting for a slow ping: this one joins them at once (it could not run
    // before them anyway). Otherwise the running command is waited for, and whatever waited
    // behind it runs first, within the same bound.
    if (waiting.isEmpty() || !workerRunning() || cmd != DEVICE_CMD_PING) {
        QDeadlineTimer deadline(timing.handOverMs);
        for (;;) {
            if (workerRunning() && !waitWorker(ulong(deadline.remainingTime())))
                break;
            if (waiting.isEmpty())
                break;
            runWaiting();
        }
    }
    switch (waiting.decide(workerRunning(), cmd == DEVICE_CMD_PING)) {
    case PendingCommand::Decision::Now:
        break;
    case PendingCommand::Decision::Park:
        waiting.park(command ? int(code) : int(DEVICE_CMD_NONE), ticket, guards, step);
        mutex->unlock();
        if (command)
            qCInfo(lcStation, "command %d waits for the keep-alive's ping", int(code));
        return true;
    case PendingCommand::Decision::Drop: {
        const int ahead = waiting.command();
        const int running = int(cmd);
        mutex->unlock();
        const QByteArray why = ahead ? "command " + QByteArray::number(ahead) + " waiting"
                                     : "command " + QByteArray::number(running) + " still running";
        if (command)
            reportDropped(code, ticket, why);
        else
            qCInfo(lcStation, "slot dropped: %s", why.constData());
        return false;
    }
    }
    const bool go = startIdle(command, code, ticket, guards, step);
    mutex->unlock();
    return go;
}

bool DeviceManager::startIdle(bool command, device_cmd_t code, quint64 ticket, int guards,
                              const std::function<bool()> &step)
{
    // The worker is idle from here on: conn may be read and written. A stop left over from
    // the last command is spent once a new one is handed over.
    if (command)
        clearStop();
    if ((guards & GuardNeedsConn) && (!conn || dropConnWhenIdle)) {
        if (command && !disconnected.load())
            reportDropped(code, ticket, "no connection");
        return false;
    }
    const bool go = !step || step();
    if (!go || !command) {
        if (!go && command)
            reportDropped(code, ticket, "refused by its own check");
        return go;
    }
    cmd = code;
    if (!disconnected.load() || code == DEVICE_CMD_CONNECT) {
        lastTicketStarted = ticket;
        QThread::start();
    }
    return true;
}

void DeviceManager::runWaiting()
{
    while (!waiting.isEmpty() && !workerRunning()) {
        if (disconnected.load()) {
            // The loss path answers for them.
            waiting.clear();
            return;
        }
        const PendingCommand::Entry e = waiting.takeNext();
        const bool command = e.command != DEVICE_CMD_NONE;
        const auto code = device_cmd_t(e.command);
        if (!refusedByGuards(command, code, e.ticket, e.guards))
            startIdle(command, code, e.ticket, e.guards, e.step);
    }
}

void DeviceManager::resumeWaiting()
{
    if (waiting.isEmpty())
        return;
    quint64 ticket = 0;
    if (!mutex->tryLock(timing.handOverMs)) {
        const int lost = waiting.clear(&ticket);
        if (lost && !disconnected.load())
            reportDropped(device_cmd_t(lost), ticket, "hand-over busy");
        return;
    }
    // Posted by the ping as it ended: the worker is at most returning.
    if (workerRunning() && !waitWorker(timing.handOverMs)) {
        const int running = int(cmd);
        const int lost = waiting.clear(&ticket);
        mutex->unlock();
        if (lost && !disconnected.load())
            reportDropped(device_cmd_t(lost), ticket,
                          "worker taken by command " + QByteArray::number(running));
        return;
    }
    runWaiting();
    mutex->unlock();
}

bool DeviceManager::isBusy() const
{
    return isRunning() || !waiting.isEmpty();
}

void DeviceManager::reportDropped(device_cmd_t code, quint64 ticket, const QByteArray &why)
{
    qCInfo(lcStation, "command %d dropped: %s", int(code), why.constData());
    lastTicketDropped = ticket;
    // Posted, so the caller has finished its own step (and set what it waits for) before it
    // hears that the command was lost.
    QMetaObject::invokeMethod(
        this, [this, code, ticket] { emit commandDropped(int(code), ticket); },
        Qt::QueuedConnection);
}

void DeviceManager::start(QThread::Priority priority)
{
    QMutexLocker lock(mutex.get());
    if (workerRunning())
        return;
    if (!disconnected.load() || cmd == DEVICE_CMD_CONNECT)
        QThread::start(priority);
}

void DeviceManager::start()
{
    start(QThread::InheritPriority);
}

void DeviceManager::start(device_cmd_t _cmd)
{
    handOver(_cmd, _cmd == DEVICE_CMD_CONNECT ? GuardNone : GuardNeedsConn);
}

// ---- worker plumbing ----

bool DeviceManager::workerRunning() const
{
    if (isRunning())
        return true;
    runsDone.load(std::memory_order_acquire);
    return false;
}

bool DeviceManager::waitWorker(unsigned long ms)
{
    if (!wait(ms))
        return false;
    runsDone.load(std::memory_order_acquire);
    return true;
}

void DeviceManager::run()
{
    // Whatever way the run ends, its writes are handed to the GUI thread's next look.
    struct RunDone
    {
        std::atomic<unsigned> &count;
        ~RunDone() { count.fetch_add(1, std::memory_order_release); }
    } done{runsDone};
    const device_cmd_t ran = cmd;
    // clang-format off
    switch (ran) {
    case DEVICE_CMD_PING: runPing(); break;
    case DEVICE_CMD_CONNECT: runConnect(); break;
    case DEVICE_CMD_GET_IDS: runGetDeviceIds(); break;
    case DEVICE_CMD_SET_GEO_INFO: runSetGeoInfo(); break;
    case DEVICE_CMD_SAVE_COUNTRY_PARAMS: runSaveCountryParams(); break;
    case DEVICE_CMD_RESTORE_COUNTRY_PARAMS: runRestoreCountryParams(); break;
    case DEVICE_CMD_FW_UPDATE: runFwUpdate(); break;
    case DEVICE_CMD_SEND_FW_URL: runSendFwUrl(); break;
    case DEVICE_CMD_GET_NETW_CONFIG: runGetNetwConfig(); break;
    case DEVICE_CMD_WIFI_INIT: runWifiInit(); break;
    case DEVICE_CMD_WIFI_PROBE: runWifiProbe(); break;
    case DEVICE_CMD_NETW_START: runNetwStart(); break;
    case DEVICE_CMD_NETW_SAVE_CONFIG: runNetwSaveConfig(); break;
    case DEVICE_CMD_WIFI_RELEASE: runWifiRelease(); break;
    case DEVICE_CMD_ETH_LINK_CHECK: runEthLinkCheck(); break;
    case DEVICE_CMD_WIFI_MFG_START: runWifiMfgStart(); break;
    case DEVICE_CMD_WIFI_MFG_STOP: runWifiMfgStop(); break;
    case DEVICE_CMD_RF_MFG_TEST: runRfMfgTest(); break;
    case DEVICE_CMD_RF_MFG_PACKET_START: runRfMfgPacketStart(); break;
    case DEVICE_CMD_RF_MFG_PACKET_STOP: runRfMfgPacketStop(); break;
    case DEVICE_CMD_BT_MFG_TX_TEST: runBtMfgTxTest(); break;
    case DEVICE_CMD_BT_MFG_RX_TEST: runBtMfgRxTest(); break;
    case DEVICE_CMD_BT_MFG_STOP: runBtMfgStop(); break;
    case DEVICE_CMD_BT_MFG_TX_CARRIER_START: runBtMfgTxCarrierStart(); break;
    case DEVICE_CMD_BT_MFG_TX_CARRIER_STOP: runBtMfgTxCarrierStop(); break;
    case DEVICE_CMD_BT_MFG_DUT_START: runBtMfgDutStart(); break;
    case DEVICE_CMD_BT_MFG_DUT_STOP: runBtMfgDutStop(); break;
    case DEVICE_CMD_BLE_DTM_START: runBleDtmStart(); break;
    case DEVICE_CMD_BLE_DTM_STOP: runBleDtmStop(); break;
    case DEVICE_CMD_RF_COUPLING_START: runRfCoupling(); break;
    case DEVICE_CMD_RF_COUPLING_STOP: runRfCouplingStop(); break;
    case DEVICE_CMD_RF_DELETE_ALL_MODULES: runRfDeleteAllModules(); break;
    case DEVICE_CMD_RF_DELETE_MODULE: runRfDeleteModule(); break;
    case DEVICE_CMD_RF_DELETE_MODULE_HEX: runRfDeleteModuleHex(); break;
    case DEVICE_CMD_RF_GET_MODULES: runRfGetModules(); break;
    case DEVICE_CMD_SEND_DEFERRED_MFG_TEST: runSendDeferredMfgTest(); break;
    case DEVICE_CMD_REBOOT: runReboot(); break;
    case DEVICE_CMD_FACTORY_RESET: runFactoryReset(); break;
    case DEVICE_CMD_CHANGE_MAC: runChangeMac(); break;
    default: return; // outside 1..39: nothing
    }
    // clang-format on
    // What waited for this ping is handed over as soon as it has ended: posted after its own
    // report (a loss reaches the GUI thread first), and not connected, so that no caller's
    // disconnect can cut it.
    if (ran == DEVICE_CMD_PING)
        QMetaObject::invokeMethod(this, &DeviceManager::resumeWaiting, Qt::QueuedConnection);
    publishConnState();
}

void DeviceManager::fail()
{
    // Once a stop was asked for, the connection is going anyway: a request cut short by the
    // stop is not a second error.
    if (!stopRequested())
        emit privateDeviceError(false, 0);
}

void DeviceManager::emitInterfaceChange()
{
    wifiInitialised = 0;
    ethLink = 0;
    emit privateNetwInterfaceChange();
}

void DeviceManager::publishConnState()
{
    QMutexLocker lock(&connLock);
    if (!conn) {
        snapHasConn = false;
        return;
    }
    snapHasConn = true;
    snapId = withoutTrailingNuls(conn->station_id, conn->station_id_len);
    snapSecret = withoutTrailingNuls(conn->station_secret, conn->station_secret_len);
    snapTcpTarget = cutAtNul(conn->tcp_target, conn->tcp_target_len);
    snapFwVersion = conn->fw_version;
    snapProductId = conn->product_id;
    snapIp = conn->ip_reported;
}

bool DeviceManager::pause(int ms)
{
    if (stopRequested())
        return false;
    if (ms <= 0)
        return true;
    const uint64_t end = fdio_now_ms() + uint64_t(ms);
    for (;;) {
        const uint64_t now = fdio_now_ms();
        if (now >= end)
            return !stopRequested();
        struct pollfd pfd = {stopFd, POLLIN, 0};
        const int left = int(std::min<uint64_t>(end - now, INT_MAX));
        const int rc = poll(&pfd, stopFd >= 0 ? 1 : 0, left);
        if (stopRequested())
            return false;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

bool DeviceManager::stopWorker(int ms)
{
    if (!workerRunning())
        return true;
    stopping = true;
    if (stopFd >= 0) {
        const uint64_t one = 1;
        const ssize_t w = write(stopFd, &one, sizeof one);
        (void)w;
    }
    {
        // A request blocked on the station's reply returns at once.
        QMutexLocker lock(&connLock);
        if (conn)
            stn_requests_abort(conn);
    }
    const bool done = waitWorker(ms);
    if (done)
        clearStop();
    return done;
}

void DeviceManager::clearStop()
{
    if (!stopping.load())
        return;
    uint64_t value;
    const ssize_t r = read(stopFd, &value, sizeof value);
    (void)r;
    stopping = false;
}

void DeviceManager::workerFinished()
{
    if (workerRunning())
        return; // a new command already runs; its own end comes back here
    clearStop();
    if (dropConnWhenIdle)
        freeConnection();
}

void DeviceManager::freeConnection()
{
    stn_conn_t *old = conn;
    {
        QMutexLocker lock(&connLock);
        conn = nullptr;
        snapHasConn = false;
        snapIp = ipv4_settings_t{};
    }
    dropConnWhenIdle = false;
    retireConnection(old);
}

void DeviceManager::retireConnection(stn_conn_t *c)
{
    if (!c)
        return;
    joinTeardowns(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    teardownsRunning++;
    try {
        std::thread t([this, c, done] {
            stn_conn_free(c);
            done->store(true);
            teardownsRunning--;
        });
        teardowns.push_back(Teardown{std::move(t), done});
    } catch (const std::system_error &) {
        stn_conn_free(c);
        teardownsRunning--;
    }
}

void DeviceManager::joinTeardowns(bool all)
{
    for (auto it = teardowns.begin(); it != teardowns.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = teardowns.erase(it);
        } else {
            ++it;
        }
    }
}

bool DeviceManager::awaitTeardowns(int ms)
{
    constexpr int kSliceMs = 20;
    QElapsedTimer clock;
    clock.start();
    while (teardownsRunning.load() > 0 && clock.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
    joinTeardowns(false);
    return teardownsRunning.load() == 0;
}

bool DeviceManager::waitTeardowns()
{
    constexpr int kSliceMs = 20;
    while (teardownsRunning.load() > 0) {
        if (!pause(kSliceMs))
            return false;
    }
    return !stopRequested();
}

// ---- connection ----

void DeviceManager::connectDevice()
{
    if (!disconnected.load())
        return;
    handOver(DEVICE_CMD_CONNECT, GuardNone, [this] {
        if (dropConnWhenIdle)
            freeConnection();
        if (!conn)
            conn = newConnection();
    });
}

int DeviceManager::connectLoop(int budgetMs, int hidCapMs)
{
    QElapsedTimer sinceStart; // bounds the waits for the USB device, over every reopen
    sinceStart.start();
    if (!waitTeardowns())
        return -1;
    for (;;) {
        while (stn_conn_open_hid(conn) != 0) {
            if (hidCapMs >= 0 && sinceStart.elapsed() >= hidCapMs)
                return -1;
            if (!pause(timing.hidRetryMs))
                return -1;
        }
        QElapsedTimer clock; // monotonic: a budget never runs across a wall-clock jump
        clock.start();
        int attempts = 0;
        for (;;) {
            if (!pause(timing.attemptPauseMs))
                return -1;
            int rc = stn_conn_identify(conn, timing.identifyMs);
            if (rc == STN_CONN_NO_TRANSPORT)
                rc = STN_CONN_ERR_IDENTIFY; // cannot happen after an open; retried alike
            if (rc == 0)
                rc = stn_conn_start(conn, timing.sessionMs);
            if (rc == 0)
                return 0;
            if (attempts >= 2 && !pause(timing.extraPauseMs))
                return -1;
            if (rc == STN_CONN_ERR_IDENTIFY || rc == STN_CONN_ERR_SESSION) {
                attempts++;
                if (budgetMs >= 0 && clock.elapsed() < budgetMs)
                    continue;
                return rc;
            }
            if (rc > 0)
                break; // the station went away: open again, with a fresh clock
            return rc;
        }
    }
}

void DeviceManager::runConnect()
{
    if (!conn) {
        emit privateDeviceError(true, DEVICE_ERR_NO_CONNECTION);
        return;
    }
    const int rc = connectLoop(timing.connectBudgetMs, -1);
    if (stopRequested())
        return;
    if (rc == 0) {
        connectionsOpened.fetch_add(1);
        disconnected = 0;
        publishConnState();
        announceConnection();
        return;
    }
    emit privateDeviceError(true, -rc);
}

void DeviceManager::runPing()
{
    if (stn_ping(conn) != 0)
        fail();
}

// ---- identity ----

void DeviceManager::getDeviceIDs()
{
    handOver(DEVICE_CMD_GET_IDS, GuardNeedsConn);
}

int DeviceManager::readModuleList()
{
    uint8_t *list = nullptr;
    unsigned count = 0;
    if (stn_get_config_list(conn, STN_ITEM_MODULES, &list, STN_MODULE_REC_SIZE, &count) != 0)
        return -1;
    if (modulesManager)
        modulesManager->setModules(count ? list : nullptr, int(count));
    free(list);
    return 0;
}

void DeviceManager::runGetDeviceIds()
{
    if (stn_get_config(conn, STN_ITEM_STATION_ID, &conn->station_id, &conn->station_id_len) != 0 ||
        stn_get_config(conn, STN_ITEM_SECRET, &conn->station_secret, &conn->station_secret_len) !=
            0 ||
        stn_hello(conn, 0) != 0) {
        fail();
        return;
    }
    uint8_t *list = nullptr;
    unsigned count = 0;
    if (stn_get_config_list(conn, STN_ITEM_MODULES, &list, STN_MODULE_REC_SIZE, &count) != 0) {
        fail();
        return;
    }
    if (stn_get_config(conn, STN_ITEM_TCP_TARGET, &conn->tcp_target, &conn->tcp_target_len) == 0)
        log(LogKey::TcpTarget,
            QString::fromLatin1(cutAtNul(conn->tcp_target, conn->tcp_target_len)));
    else
        log(LogKey::TcpTarget, QStringLiteral("Not Found"));
    if (modulesManager)
        modulesManager->setModules(count ? list : nullptr, int(count));
    free(list);
    {
        QMutexLocker lock(&connLock);
        idCache = withoutTrailingNuls(conn->station_id, conn->station_id_len);
        secretCache = withoutTrailingNuls(conn->station_secret, conn->station_secret_len);
    }
    publishConnState();
    emit deviceGotIDs();
}

// ---- country and time-zone parameters ----

void DeviceManager::setDeviceGeoInfo(QString cntry, const char *tz_code,
                                     unsigned short channel_mask, unsigned char pwr_max_dbm)
{
    // The caller's text may be a temporary: everything is taken from it here, on this thread.
    const QByteArray tzText =
        tz_code ? QByteArray(tz_code, qsizetype(strnlen(tz_code, 256))) : QByteArray();
    uint8_t tzRecord[STN_CONN_TZ_RULE_SIZE] = {};
    tzrule_encode(tzrule_from_string(tz_code ? tzText.constData() : nullptr), tzRecord,
                  sizeof tzRecord);
    country_params_t params;
    params.channelMask = channel_mask;
    params.maxPowerDbm = pwr_max_dbm;
    params.setCountry(cntry);
    // Everything by value (the array too): the store may run after this returns.
    handOver(DEVICE_CMD_SET_GEO_INFO, GuardNeedsConn,
             [this, params, tzRecord, cntry, tzText, channel_mask, pwr_max_dbm] {
                 params.encode(conn->country_params, sizeof conn->country_params);
                 memcpy(conn->tz_rule, tzRecord, sizeof tzRecord);
                 log(LogKey::CountryParams,
                     QVariantList{cntry, QString::fromLatin1(params.countryText()),
                                  QString::fromUtf8(tzText), QString::number(channel_mask),
                                  QString::number(pwr_max_dbm)});
             });
}

void DeviceManager::runSetGeoInfo()
{
    if (stn_set_config(conn, STN_ITEM_COUNTRY, conn->country_params, sizeof conn->country_params) !=
            0 ||
        stn_set_config(conn, STN_ITEM_TZ_RULE, conn->tz_rule, sizeof conn->tz_rule) != 0 ||
        stn_hello(conn, uint32_t(time(nullptr))) != 0) {
        fail();
        return;
    }
    publishConnState();
    emit deviceGeoInfoSet();
}

void DeviceManager::saveAndForceCountryParams(QString cntry)
{
    country_params_t params;
    params.channelMask = 0x3FFF;
    params.maxPowerDbm = 20;
    params.setCountry(cntry);
    handOver(DEVICE_CMD_SAVE_COUNTRY_PARAMS, GuardNeedsConn, [this, params, cntry] {
        log(LogKey::SaveCountryParams);
        params.encode(conn->country_params, sizeof conn->country_params);
        log(LogKey::CountryParams, QVariantList{cntry, QString::fromLatin1(params.countryText())});
    });
}

void DeviceManager::runSaveCountryParams()
{
    uint8_t *value = nullptr;
    uint16_t len = 0;
    if (stn_get_config(conn, STN_ITEM_COUNTRY, &value, &len) != 0) {
        fail();
        return;
    }
    if (value)
        savedCountryParams.decode(value, len);
    free(value);
    if (stn_set_config(conn, STN_ITEM_COUNTRY, conn->country_params, sizeof conn->country_params) !=
        0) {
        fail();
        return;
    }
    emit deviceCountryParamsSaved();
}

void DeviceManager::restoreCountryParams()
{
    handOver(DEVICE_CMD_RESTORE_COUNTRY_PARAMS, GuardNeedsConn, [this] {
        log(LogKey::CountryParamsRestored, QString::fromLatin1(savedCountryParams.countryText()));
        savedCountryParams.encode(conn->country_params, sizeof conn->country_params);
    });
}

void DeviceManager::runRestoreCountryParams()
{
    if (stn_set_config(conn, STN_ITEM_COUNTRY, conn->country_params, sizeof conn->country_params) !=
        0) {
        fail();
        return;
    }
    emit deviceCountryParamsRestored();
}

// ---- firmware ----

void DeviceManager::fwUpdate(const char *_fw, int size)
{
    if (size < 0 || size > kFwImageMax || (!_fw && size > 0))
        return;
    // Copied here: the caller's image may go as soon as this returns, and the store may run
    // later (behind a slow ping). Shared, since the store is copyable; the first store run
    // takes the array.
    auto copy = std::make_shared<std::unique_ptr<char[]>>(new char[size_t(size) + 1]);
    if (size > 0)
        memcpy(copy->get(), _fw, size_t(size));
    log(LogKey::FwUpdateStart, QString::number(fwVersion()));
    handOver(DEVICE_CMD_FW_UPDATE, GuardNeedsConn, [this, copy, size] {
        delete[] fwImage;
        fwImage = copy->release();
        fwSize = fwImage ? size : 0;
    });
}

void DeviceManager::runFwUpdate()
{
    const uint8_t *image = reinterpret_cast<const uint8_t *>(fwImage);
    const int size = image ? fwSize : 0;
    bool ok = stn_fw_begin(conn, uint32_t(size)) == 0;
    if (ok) {
        for (int offset = 0; offset < size;) {
            const int n = std::min<int>(STN_MAX_PAYLOAD, size - offset);
            const int rc = stn_fw_chunk(conn, image + offset, size_t(n));
            // The offset at which the chunk started, also for a refused one.
            emit fwUpdateProgress(offset, size);
            if (rc != 0) {
                ok = false;
                break;
            }
            offset += n;
        }
    }
    log(LogKey::FwUpdateDone, ok);
    if (ok) {
        static const uint8_t none = 0;
        stn_fw_chunk(conn, &none, 0); // ends the upload; the station does not answer it
        emit fwUpdateProgress(size, size);
        if (pause(timing.fwDonePauseMs))
            emit fwUpdateDone();
    } else {
        fail();
    }
    delete[] fwImage;
    fwImage = nullptr;
    fwSize = 0;
}

void DeviceManager::sendFwUrl(const char *url)
{
    // The station fetches and flashes what this names: only an https address, and only one
    // that fits the request.
    if (!url)
        return;
    const size_t len = strnlen(url, STN_MAX_PAYLOAD);
    const QByteArray text(url, qsizetype(len));
    if (len >= STN_MAX_PAYLOAD || !text.startsWith("https://"))
        return;
    log(LogKey::FwUpdateStart, QVariantList{QString::number(fwVersion()), QString::fromUtf8(text)});
    handOver(DEVICE_CMD_SEND_FW_URL, GuardNeedsConn,
             [this, text] { fwUrl = QString::fromUtf8(text); });
}

void DeviceManager::runSendFwUrl()
{
    if (stn_send_fw_url(conn, fwUrl.toUtf8().constData()) != 0) {
        fail();
        return;
    }
    emit fwUrlSent();
}

// ---- maintenance ----

void DeviceManager::factoryReset()
{
    handOver(DEVICE_CMD_FACTORY_RESET, GuardConnected | GuardNeedsConn);
}

void DeviceManager::runFactoryReset()
{
    if (stn_factory_reset(conn) != 0) {
        fail();
        return;
    }
    emit factoryResetComplete();
}

void DeviceManager::changeMac(QByteArray new_mac)
{
    if (disconnected.load())
        return;
    // The new address comes from the cloud: only a well-formed one is written to the station,
    // and only over a well-formed current one.
    const QByteArray current = deviceId(false);
    if (!stn_mac_text_valid(new_mac.constData(), size_t(new_mac.size())) ||
        !stn_mac_text_valid(current.constData(), size_t(current.size())))
        return;
    handOver(DEVICE_CMD_CHANGE_MAC, GuardConnected | GuardNeedsConn,
             [this, new_mac] { newMac = new_mac; });
}

void DeviceManager::runChangeMac()
{
    const QByteArray current = withoutTrailingNuls(conn->station_id, conn->station_id_len);
    if (stn_change_mac(conn, current.constData(), newMac.constData()) != 0) {
        fail();
        return;
    }
    emit deviceMacChanged();
}

void DeviceManager::rebootDevice(uint timeout_ms)
{
    handOver(DEVICE_CMD_REBOOT, GuardConnected | GuardNeedsConn, [this, timeout_ms] {
        reconnectBudgetMs = timeout_ms == 0 ? -1 : int(std::min<uint>(timeout_ms, INT_MAX));
    });
}

void DeviceManager::runReboot()
{
    if (stn_reboot(conn) != 0) {
        fail();
        return;
    }
    if (!pause(timing.rebootSettleMs))
        return;
    // The getters read the snapshot, never conn; the GUI thread touches conn only while this
    // thread is idle. The swap is still published under the lock so a stop request aborts the
    // connection that is current.
    stn_conn_t *old = nullptr;
    {
        QMutexLocker lock(&connLock);
        old = conn;
        conn = nullptr;
        snapHasConn = false;
    }
    stn_conn_free(old);
    disconnected = 1;
    wifiInitialised = 0;
    stn_conn_t *fresh = newConnection();
    if (!fresh) {
        fail();
        return;
    }
    {
        QMutexLocker lock(&connLock);
        conn = fresh;
        stn_set_reply_timeout_ms(conn, replyTimeoutMs.load()); // a change made meanwhile
        if (stopRequested())
            stn_requests_abort(conn);
    }
    const int budget = reconnectBudgetMs;
    const int rc = connectLoop(budget, budget >= 0 ? budget : timing.rebootHidCapMs);
    if (stopRequested())
        return;
    if (rc != 0) {
        fail();
        return;
    }
    disconnected = 0;
    publishConnState();
    announceConnection();
}

// ---- keep-alive ----

void DeviceManager::ping()
{
    if (mutex->tryLock(0)) {
        // Never ahead of a step that waits for the last ping.
        if (waiting.isEmpty() && !workerRunning() && !disconnected.load() && conn &&
            !dropConnWhenIdle) {
            cmd = DEVICE_CMD_PING;
            QThread::start();
        }
        mutex->unlock();
    }
    // One timer, restarted: a reconnect inside the period never leaves two chains running.
    if (keepAlive.load() && !disconnected.load())
        keepAliveTimer.start(timing.keepAliveMs);
}

void DeviceManager::stopPing()
{
    QMutexLocker lock(mutex.get());
    keepAlive = false;
    keepAliveTimer.stop();
}

void DeviceManager::announceConnection()
{
    emit deviceConnected();
    // Posted after the signal, not connected to it, so no receiver's disconnect can cut or
    // reorder it: it reaches the GUI thread behind the receivers' own calls.
    QMetaObject::invokeMethod(this, &DeviceManager::connectionUp, Qt::QueuedConnection);
}

// ---- error path ----

void DeviceManager::connectionUp()
{
    // Queued behind every report of the connection before (they come from commands that ended
    // before this connect was handed over), so none of those counts as a loss of this one.
    lossReported = false;
    // The connect's first ping goes behind whatever the receivers of deviceConnected() ask of
    // the station now: their calls were posted before this one, so theirs is handed over first
    // and the ping finds the worker busy and only arms the next tick. A ping taking the worker
    // first would make a command given at once on connection wait for it.
    QMetaObject::invokeMethod(this, &DeviceManager::ping, Qt::QueuedConnection);
}

void DeviceManager::setDeviceError(bool isCritical, int my_errno)
{
    if (!isCritical && lossReported) {
        // The same loss again (a second request that met the dead link): the connection is
        // gone already, and a connect that runs meanwhile must not be stopped.
        qCInfo(lcStation, "station loss already reported");
        return;
    }
    emit mfgError(false);
    {
        QMutexLocker lock(mutex.get());
        disconnected = 1;
        wifiInitialised = 0;
        keepAliveTimer.stop();
        waiting.clear(); // the loss path answers for what waited for the ping
        // The connection goes only once the worker has returned: the command that failed
        // returns at once, a later one is stopped (its reads end).
        if (!workerRunning() || stopWorker(timing.errorWaitMs))
            freeConnection();
        else if (conn)
            dropConnWhenIdle = true;
    }
    // Nothing is emitted under the lock: a receiver may reconnect synchronously.
    if (isCritical) {
        log(LogKey::FatalError, my_errno);
        emit fatalError(my_errno);
        return;
    }
    log(LogKey::Error, my_errno);
    lossReported = true;
    if (signalsDeferred)
        pendingDeviceError = true;
    else
        emit deviceError();
}

void DeviceManager::setNetwInterfaceChanged()
{
    log(LogKey::NetwInterfaceChange);
    if (signalsDeferred)
        pendingInterfaceChange = true;
    else
        emit netwInterfaceChange();
}

void DeviceManager::disconnectDevice()
{
    keepAliveTimer.stop();
    waiting.clear();
    if (!workerRunning() || stopWorker(timing.stopWaitMs)) {
        if (conn)
            freeConnection();
    } else if (conn) {
        qCWarning(lcStation, "worker still busy after %d ms; the connection goes when it returns",
                  timing.stopWaitMs);
        dropConnWhenIdle = true;
    }
    // wifiInitialised is left as it is: the station's interface may still be up.
    disconnected = 1;
}
