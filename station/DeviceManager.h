#pragma once
// DeviceManager: the one object through which the wizard drives the station.
//
// It is a QThread created on the GUI thread and kept for the whole run. Its public slots run on
// the GUI thread: each checks its guard, hands a device_cmd_t code over to a fresh run of the
// worker thread and returns; run() executes that one command with the plain-C station requests
// and reports by signal (queued to the GUI thread). Only one command runs at a time.
//
// Threads and what each may touch:
//  - GUI thread: construction, every slot, the getters, setDeviceError, setNetwInterfaceChanged,
//    ping, stopPing, deferSignals, resetSignalState, disconnectDevice, the destructor.
//  - Worker thread: run() and the run* bodies below, one command per start. It never takes
//    `mutex`.
//  - Below the worker, per connection: the link thread and the transport's two threads, joined
//    to the worker only by pipes (stn_conn.h).
//  - Teardown threads: a connection the GUI thread lets go is freed on a short-lived thread of
//    its own (the free may wait seconds for the station and the device); the next connect
//    waits for it on the worker, the destructor joins it.
//
// Rules that keep the two threads apart:
//  - The GUI thread reads or writes `conn` and its fields only while the worker is not running.
//    Slots therefore store their arguments inside handOver(), after the running command has
//    ended and before the next one starts (the store callback). Command 37 replaces `conn` on
//    the worker; since the GUI thread never dereferences it meanwhile, nothing reads a freed one.
//  - The getters never touch `conn`: they read a snapshot (identity, firmware and product bytes,
//    the reported IPv4 block) that the worker publishes under `connLock` with publishConnState()
//    before it emits a signal whose receivers read them, and that is cleared when the connection
//    goes.
//  - disconnected, wifiInitialised and ethLink are atomics (written by the worker, read by the
//    guards and ping()).
//  - Nothing is emitted while `mutex` or `connLock` is held.
//  - The worker never has to be killed: every sleep of the worker goes through pause(), which
//    returns early once a stop was requested, and stopping also aborts the connection's reply
//    wait. disconnectDevice() and the destructor request the stop and wait with a bound.
//
// Failures from the station come back from the worker as privateDeviceError(bool,int) (queued
// to setDeviceError on the GUI thread) or privateNetwInterfaceChange() (queued to
// setNetwInterfaceChanged). Test commands report a transport failure with mfgError(true) and
// keep the connection. A lost connection is reported once: the requests that meet the dead link
// (a page's command, the keep-alive) may each report it, and every report after the first is
// dropped until a connection comes up again (deviceConnected, delivered to this object after
// those reports).

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "MfgTestTypes.h"
#include "PendingCommand.h"
#include "stn_codec.h"
#include "stn_conn.h"
#include "stn_records.h"
#include "stn_reply.h"

#include "ModuleListStore.h"
#include "StatisticsSink.h"

class LogManager;
class ModulesManager;

// Diagnostics of the station side (dropped commands, stop timeouts). Never carries the station
// secret or a Wi-Fi key.
Q_DECLARE_LOGGING_CATEGORY(lcStation)

// The command a slot hands over to the worker. A code outside 1..39 runs nothing.
enum device_cmd_t : int {
    DEVICE_CMD_NONE = 0,
    // connection, identity, country, firmware (commands 1-8)
    DEVICE_CMD_PING = 1,
    DEVICE_CMD_CONNECT = 2,
    DEVICE_CMD_GET_IDS = 3,
    DEVICE_CMD_SET_GEO_INFO = 4,
    DEVICE_CMD_SAVE_COUNTRY_PARAMS = 5,
    DEVICE_CMD_RESTORE_COUNTRY_PARAMS = 6,
    DEVICE_CMD_FW_UPDATE = 7,
    DEVICE_CMD_SEND_FW_URL = 8,
    // network (commands 9-15)
    DEVICE_CMD_GET_NETW_CONFIG = 9,
    DEVICE_CMD_WIFI_INIT = 10,
    DEVICE_CMD_WIFI_PROBE = 11,
    DEVICE_CMD_NETW_START = 12,
    DEVICE_CMD_NETW_SAVE_CONFIG = 13,
    DEVICE_CMD_WIFI_RELEASE = 14,
    DEVICE_CMD_ETH_LINK_CHECK = 15,
    // manufacturing tests (commands 16-29)
    DEVICE_CMD_WIFI_MFG_START = 16,
    DEVICE_CMD_WIFI_MFG_STOP = 17,
    DEVICE_CMD_RF_MFG_TEST = 18,
    DEVICE_CMD_RF_MFG_PACKET_START = 19,
    DEVICE_CMD_RF_MFG_PACKET_STOP = 20,
    DEVICE_CMD_BT_MFG_TX_TEST = 21,
    DEVICE_CMD_BT_MFG_RX_TEST = 22,
    DEVICE_CMD_BT_MFG_STOP = 23,
    DEVICE_CMD_BT_MFG_TX_CARRIER_START = 24,
    DEVICE_CMD_BT_MFG_TX_CARRIER_STOP = 25,
    DEVICE_CMD_BT_MFG_DUT_START = 26,
    DEVICE_CMD_BT_MFG_DUT_STOP = 27,
    DEVICE_CMD_BLE_DTM_START = 28,
    DEVICE_CMD_BLE_DTM_STOP = 29,
    // radio modules and the deferred test record (commands 30-36)
    DEVICE_CMD_RF_COUPLING_START = 30,
    DEVICE_CMD_RF_COUPLING_STOP = 31,
    DEVICE_CMD_RF_DELETE_ALL_MODULES = 32,
    DEVICE_CMD_RF_DELETE_MODULE = 33,
    DEVICE_CMD_RF_DELETE_MODULE_HEX = 34, // item 45, only through start(device_cmd_t)
    DEVICE_CMD_RF_GET_MODULES = 35,
    DEVICE_CMD_SEND_DEFERRED_MFG_TEST = 36,
    // maintenance (commands 37-39)
    DEVICE_CMD_REBOOT = 37,
    DEVICE_CMD_FACTORY_RESET = 38,
    DEVICE_CMD_CHANGE_MAC = 39,
    DEVICE_CMD_LAST = 39,
};

// The code carried by fatalError(int); shown by the wizard as low byte "/" second byte.
enum device_err_t : int {
    DEVICE_ERR_WIFI_INIT_REFUSED = 1,    // command 10, result -2
    DEVICE_ERR_CONFIG_NOT_SAVED = 4,     // command 13, write failed
    DEVICE_ERR_WIFI_RELEASE_REFUSED = 5, // command 14, result -2
    DEVICE_ERR_NO_CONNECTION = 7,        // connect asked with no connection object
    DEVICE_ERR_LINK_NEW = 258,           // the negated link-setup codes of the connect loop
    DEVICE_ERR_NO_IDENTIFICATION = 514,
    DEVICE_ERR_NO_SESSION = 1026,
    DEVICE_ERR_PIPES = 1282,
    DEVICE_ERR_LINK_THREAD = 1538,
};

// The station's radio country parameters (configuration item 8); the wire bytes are
// stn_country_params_t's (stn_records.h).
struct country_params_t
{
    uint16_t channelMask = 0;
    uint8_t maxPowerDbm = 0;
    char country[4] = {0, 0, 0, 0};

    static constexpr int wireSize = STN_CONN_COUNTRY_PARAMS_SIZE;
    // The 8 wire bytes into out (out_len must be at least 8). 8, or -1.
    int encode(uint8_t *out, size_t out_len) const;
    // From the first 8 bytes of a value of len bytes; false (nothing changed) when shorter.
    bool decode(const uint8_t *in, size_t len);
    // Country bytes cleared, then the first (length + 1) bytes of the upper-cased UTF-8 text,
    // at most 4: a code of up to 3 characters keeps its NUL, a longer one is cut to 4 bytes.
    void setCountry(const QString &cntry);
    // The stored country up to its first NUL.
    QByteArray countryText() const;
};

// The three semaphores of a running module pairing, created with 0 resources.
struct CouplingSemaphores
{
    QSemaphore stop{0};
    QSemaphore accept{0};
    QSemaphore decline{0};
};

// The deferred test record's types (its layout: stn_records.h).
enum MfgDeferredTestType : unsigned short {
    MFG_DEFERRED_WIFI = 0,
    MFG_DEFERRED_BT = 1,
    MFG_DEFERRED_RF = 2,
    MFG_DEFERRED_BLE = 3,
};

class DeviceManager : public QThread
{
    Q_OBJECT
public:
    // Every wait of DeviceManager in one place, so tests can shorten them.
    struct Timings
    {
        int hidRetryMs = 900;        // between failed HID opens (connect loop step 1)
        int attemptPauseMs = 900;    // before each identification attempt
        int extraPauseMs = 5000;     // from the third failed attempt on
        int connectBudgetMs = 40000; // command 2's retry budget
        unsigned identifyMs = STN_CONN_IDENTIFY_MS;
        unsigned sessionMs = STN_CONN_START_MS;
        int keepAliveMs = 3000;        // ping period
        int rebootSettleMs = 5000;     // after the reboot request, before reconnecting
        int rebootHidCapMs = 60000;    // longest HID wait after a reboot with no budget (-1)
        int fwDonePauseMs = 500;       // after the last firmware chunk
        int handOverMs = 500;          // a slot's lock try and its wait for a running command
        int stopWaitMs = 1800;         // disconnectDevice(): wait for the worker
        int errorWaitMs = 2000;        // setDeviceError(): wait for the worker before the free
        int couplingPollMs = 500;      // pairing: wait for an event
        int couplingAnswerMs = 100;    // pairing: each try of the accept and decline semaphores
        int couplingEndPauseMs = 1000; // pairing: after event 0x009C
    };

    // log and modules may be null (nothing is logged, the module list is not kept). The
    // statistics log and the module registry of the cloud side; this constructor is defined
    // with them (cloud/DeviceManagerServices.cpp), so the station library needs neither.
    DeviceManager(LogManager *log, ModulesManager *modules, QObject *parent = nullptr);
    // The same over the two interfaces alone (station tests, other stores).
    DeviceManager(StatisticsSink *log, ModuleListStore *modules, QObject *parent = nullptr);
    // Neither log nor registry (so that DeviceManager(nullptr, nullptr) names one constructor).
    DeviceManager(std::nullptr_t, std::nullptr_t, QObject *parent = nullptr);
    ~DeviceManager() override;

    // Test seam: replaces every wait. GUI thread, while no command runs.
    void setTimings(const Timings &t);
    const Timings &timings() const { return timing; }
    // Test seam: the wait for each station reply (0: STN_REPLY_TIMEOUT_MS), for the current
    // connection from its next request on and for every later one. Any thread.
    void setReplyTimeoutMs(unsigned ms);

    // Identity and station state, from the snapshot (see above); GUI thread.
    QByteArray deviceId(bool cached) const;
    QByteArray deviceSecret(bool cached) const;
    QString tcpTarget() const;
    int fwVersion() const;
    int productId() const; // 255 without a station or before the first hello
    // The IPv4 block the station reported after DHCP: a DeviceManager-owned copy, valid for the
    // object's life (zero without a connection). Only the GUI thread writes it, refreshing it
    // from the snapshot on each call, so what it points to changes only when the GUI thread
    // calls again.
    const ipv4_settings_t *ipInfo() const;

    QByteArray nextModuleMac(bool advance);
    int currentModuleKind();
    void resetModuleIteration();
    int moduleInfoList(QList<ModuleInfo> &out);

    // Holds deviceError() and netwInterfaceChange() while on; returns whether a held signal
    // was emitted when turned off. Calls nest: the hold lasts until the (false) that matches
    // the first (true); an inner (false) emits nothing and returns false.
    bool deferSignals(bool on);
    // After the window dropped every connection of this object: deferral off, pending flags
    // cleared, keep-alive on, the self-connections made again (never doubled).
    void resetSignalState();

    bool isConnected() const { return disconnected.load() == 0; }
    // GUI: the worker runs a command, or a command waits for the keep-alive's ping to end.
    bool isBusy() const;
    // GUI: the identity of the last command hand-over a slot began (0 before the first). A slot
    // that refused at once by its own rule, before any hand-over, leaves it as it was. Each
    // command hand-over takes the next number, so a caller that reads it before and after its
    // slot call knows whether its call handed over a command, and which.
    quint64 lastTicket() const { return lastTicketGiven; }
    // GUI: the identity of the last hand-over reported dropped (its report is on its way), so
    // a caller knows at once, inside its own step, that its command was not handed over.
    quint64 lastDroppedTicket() const { return lastTicketDropped; }
    // GUI: the identity of the last command hand-over that started the worker. A caller that
    // gave its command to an idle manager knows at once whether the command went to the station
    // (it is lastTicket() then) or was refused or dropped.
    quint64 lastStartedTicket() const { return lastTicketStarted; }
    // GUI: the number of the station connection the worker talks to: it grows by one with every
    // data session a connect (connectDevice()) opens, so a command made for one connection is
    // told apart from the next one once that connection was lost, whatever was cut in between.
    // The manager's own reconnect after a reboot it was asked for (command 37) keeps the number:
    // the same caller asked for it and waits for that very station. 0 before the first connect.
    // Meaningful while isConnected().
    quint64 connectionNumber() const { return connectionsOpened.load(); }
    bool isWifiInitialised() const { return wifiInitialised.load() != 0; }
    // GUI: whether the worker is writing a firmware image (the code is the GUI thread's).
    bool isWritingFirmware() const { return isRunning() && cmd == DEVICE_CMD_FW_UPDATE; }

signals:
    void deviceConnected();
    void deviceGotIDs();
    void deviceGeoInfoSet();
    void deviceCountryParamsSaved();
    void deviceCountryParamsRestored();
    void deviceMacChanged();
    void deviceError();
    void fatalError(int my_errno);
    void privateDeviceError(bool isCritical = false, int my_errno = 0);
    void privateNetwInterfaceChange();
    void fwUpdateProgress(qint64 bytesSent, qint64 bytesTotal);
    void fwUpdateDone();
    void fwUrlSent();
    void netwFoundConfig(int kind);
    void wifiInitOK();
    void wifiProbeStarted(bool success);
    void wifiNewNetw(const wifi_ap_t *netw);
    void wifiProbeComplete(bool success);
    void wifiReleaseOK();
    void ethLinkState(bool is_up);
    void netwInterfaceChange();
    void netwLinkStatus(bool success, uint my_errno);
    void netwDHCPDone(bool success);
    void netwStaticDone(bool success);
    void netwCheckDone(bool success, uint my_errno);
    void netwConfigSaved(bool success);
    void netwDownDone(bool success);
    void wifiMfgStatus(int status);
    void rfMfgStatus(int status);
    void rfMfgPacketStatus(uint first, uint last, uint nb);
    void btMfgStatus(int status);
    void bleMfgStatus(int status);
    void mfgError(bool mfgOnly = false);
    void rfCouplingStarted();
    void rfCouplingNewModule(void *module);
    void rfCouplingComplete(bool success);
    void rfModulesDeleted();
    void rfModuleDeleted(QByteArray mac);
    void rfGotModules();
    void factoryResetComplete();
    void deferredMfgSent();
    // A command a slot was asked for could not be handed over to the worker: the hand-over
    // stayed busy, another command still ran past the wait (or waited for the keep-alive's
    // ping already), a guard or the slot's own check refused it while the station was
    // connected, or a command that waited for the ping could no longer run once it ended.
    // Delivered from the event loop after the slot returned (never from inside it), once per
    // command lost, with its device_cmd_t code. A command refused while disconnected, or one
    // that waited for the ping while the station was lost, is not reported: the loss path
    // answers for it.
    //
    // ticket is the identity of the hand-over that was lost (lastTicket() right after the slot
    // returned): a caller knows its own command's drop by it, never by the code alone
    // (CommandTicket.h does this for a caller).
    void commandDropped(int command, quint64 ticket);

public slots:
    // ---- connection, identity, country, firmware, maintenance ----
    void connectDevice();
    void getDeviceIDs();
    void setDeviceGeoInfo(QString cntry, const char *tz_code, unsigned short channel_mask,
                          unsigned char pwr_max_dbm);
    void saveAndForceCountryParams(QString cntry);
    void restoreCountryParams();
    void fwUpdate(const char *_fw, int size);
    void sendFwUrl(const char *url);

    // ---- network ----
    void getNetwConfig();
    void testNetwConfig();
    // The name as a NUL-terminated text; the forms with ssid_len take its bytes as they are,
    // zero bytes included (a scanned name may hold them).
    void netwWifiStartWithDHCP(const char *ssid, const char *psk, uint psk_len);
    void netwWifiStartWithDHCP(const char *ssid, uint ssid_len, const char *psk, uint psk_len);
    void netwWifiStartWithIp(const char *ssid, const char *psk, uint psk_len,
                             const unsigned char *ip, const unsigned char *netmask,
                             const unsigned char *defgw, const unsigned char *dnspri,
                             const unsigned char *dnssec);
    void netwWifiStartWithIp(const char *ssid, uint ssid_len, const char *psk, uint psk_len,
                             const unsigned char *ip, const unsigned char *netmask,
                             const unsigned char *defgw, const unsigned char *dnspri,
                             const unsigned char *dnssec);
    void netwEthStartWithDHCP();
    void netwEthStartWithIp(const unsigned char *ip, const unsigned char *netmask,
                            const unsigned char *defgw, const unsigned char *dnspri,
                            const unsigned char *dnssec);
    void netwSaveConfig();
    void ethLinkCheck();
    void wifiInit();
    void wifiProbe(const char *ssid, uint ssid_len);
    void wifiProbe(const char *ssid);
    void wifiProbe();
    void wifiAddNetw(const wifi_ap_t *netw);
    void wifiRelease();

    // ---- manufacturing tests ----
    void wifiStartMfgTest(wmfgt_direction_t direction, wifi_rates_e wifi_rate,
                          unsigned char channel, unsigned char power, wifi_bw_e bandwidth,
                          uint length, uint nb_frames);
    void wifiStopMfgTest();
    void wifiStopMfgPermanentUnmodulatedTxTest();
    void wifiStopMfgPermanentTxTest();
    void rfMfgTest(unsigned short type);
    void rfMfgPacketStart(unsigned char direction, unsigned char channel);
    void rfMfgPacketStop();
    void btMfgTxTest(unsigned char *bd_addr, brcm43xx_btmfg_hm_t hopping,
                     brcm43xx_btmfg_freq_t frequency, brcm43xx_btmfg_mt_t modulation,
                     brcm43xx_btmfg_lc_t channel, brcm43xx_btmfg_bbpt_t packet_type,
                     unsigned short packet_length, brcm43xx_btmfg_txpwr_t tx_power);
    void btMfgRxTest(unsigned char *bd_addr, unsigned short report_period,
                     brcm43xx_btmfg_freq_t frequency, brcm43xx_btmfg_mt_t modulation,
                     brcm43xx_btmfg_lc_t channel, brcm43xx_btmfg_bbpt_t packet_type,
                     unsigned short packet_length);
    void btMfgStop();
    void btMfgTxCarrierStart(unsigned short frequency, brcm43xx_btmfg_txcarrier_mode_t mode,
                             brcm43xx_btmfg_txcarrier_mt_t modulation,
                             brcm43xx_btmfg_txpwr_t tx_power);
    void btMfgTxCarrierStop();
    void btMfgDeviceUnderTestStart();
    void btMfgDeviceUnderTestStop();
    void bleDtmStart(brcm43xx_btmfg_bledtm_tm_t mode, unsigned char frequency,
                     brcm43xx_btmfg_bledtm_pt_t packet_type, unsigned char packet_length);
    void bleDtmStop();

    // ---- radio modules, deferred test record ----
    void rfCouplingStart();
    void rfCouplingStop();
    void rfCouplingAccept();
    void rfCouplingDecline();
    void rfDeleteAllModules();
    void rfDeleteModule(QByteArray mac);
    void rfGetModules();
    void sendDeferredMfgTest(unsigned short type, unsigned short msgsize, const unsigned char *msg);

    // ---- maintenance, keep-alive, error path ----
    void factoryReset();
    void disconnectDevice();
    // GUI, at the end of the process: waits up to ms for the connections disconnectDevice()
    // handed to their teardown threads (the session close reaches the station there). True
    // when none is left.
    bool awaitTeardowns(int ms);
    void stopPing();
    void rebootDevice(uint timeout_ms);
    void changeMac(QByteArray new_mac);
    // start(Priority) and start() run the worker only when connected or when cmd is 2;
    // start(device_cmd_t) is the hand-over for any code.
    void start(QThread::Priority priority);
    void start();
    void start(device_cmd_t _cmd);
    void ping();
    // A loss (isCritical false) that was already reported for the connection, and not followed
    // by a new connection, is dropped: no mfgError, no log record, no deviceError.
    void setDeviceError(bool isCritical, int my_errno);
    void setNetwInterfaceChanged();

protected:
    void run() override;

private slots:
    // The worker finished: frees a connection that was retired while the worker still ran.
    void workerFinished();
    // Worker, directly from finished(): releases runsDone once Qt's end of the run has used
    // this object.
    void finishReleased();
    // Posted by the worker behind every deviceConnected() (never a connection to it): a later
    // loss is a new one; the keep-alive starts.
    void connectionUp();
    // GUI, one call per entry the worker queued: keeps the oldest queued scan entry and emits
    // wifiNewNetw with a pointer to it.
    void deliverScanEntry();

private:
    // ---- hand-over and worker plumbing (DeviceManager.cpp) ----
    enum Guard {
        GuardNone = 0,
        GuardConnected = 1, // C: refused while disconnected
        GuardWifiUp = 2,    // W: only while wifiInitialised is 1
        GuardWifiDown = 4,  // N: only while wifiInitialised is 0
        GuardNeedsConn = 8, // refused while there is no connection object
    };
    // Checks the guards, takes `mutex` (handOverMs), waits for a running command (handOverMs),
    // re-checks that a connection exists when the command needs one, runs store (arguments
    // into DeviceManager or conn: the worker is idle there), sets cmd and starts the worker
    // when connected (or for command 2). Returns false when the command was refused or dropped;
    // a drop is logged in the station category and reported by commandDropped().
    //
    // When what still runs after the wait is only the keep-alive's ping, the command is not
    // dropped: it waits for the ping (PendingCommand.h has the rules) and is handed over as
    // soon as the ping ends, or reported then if it can no longer run. So store may run after
    // the slot returned: it must own copies of the slot's arguments (capture by value), never
    // refer to the caller's buffers or to the slot's locals. The same holds for handOverIf and
    // whileIdle.
    bool handOver(device_cmd_t code, int guards, const std::function<void()> &store = {});
    // handOver() whose store step decides whether the command follows: when it answers false
    // the lock is released and false returned, with cmd untouched and the worker not started;
    // the refusal is reported like a drop (commandDropped).
    bool handOverIf(device_cmd_t code, int guards, const std::function<bool()> &store);
    // The same lock and idle wait with no command at all, for slots that only read or write
    // the connection: look runs with the worker idle. False when dropped, refused by the
    // guards, or when look answers false.
    bool whileIdle(int guards, const std::function<bool()> &look);
    // The one path behind the three above; code is used only when command is true.
    bool handOverStep(bool command, device_cmd_t code, int guards,
                      const std::function<bool()> &step);
    // The guards of a hand-over: true when they refuse it (reported for a command while
    // connected).
    bool refusedByGuards(bool command, device_cmd_t code, quint64 ticket, int guards);
    // `mutex` held, worker idle: the hand-over's end (the stop spent, the connection checked,
    // the step run, the worker started). False when refused (reported for a command).
    bool startIdle(bool command, device_cmd_t code, quint64 ticket, int guards,
                   const std::function<bool()> &step);
    // `mutex` held: hands over what waited for the ping, in order, while the worker is idle.
    void runWaiting();
    // GUI, posted by the worker at the end of each ping: runWaiting under the lock; what can
    // no longer run is reported.
    void resumeWaiting();
    // Worker: emit privateDeviceError(false, 0), the normal commands' answer to -1. Nothing is
    // emitted once a stop was requested (the connection is going anyway; a request cut short
    // by the stop is not a second error), so commands use this rather than emitting directly.
    void fail();
    // Worker: a test command's -1. mfgError(true), the connection kept; but fail() when the
    // request met the end of the link (the station went away), so an unplug takes the loss path.
    void testFailed();
    // Worker: result -3 of commands 10, 11, 12 and 14: wifiInitialised = ethLink = 0, then
    // privateNetwInterfaceChange().
    void emitInterfaceChange();
    // Worker: copies the identity, the firmware and product bytes and the reported IPv4 block
    // of conn into the getters' snapshot. Call it before emitting a signal whose receivers use
    // the getters (deviceGotIDs, deviceGeoInfoSet, netwDHCPDone, ...); run() also calls it when
    // a command ends.
    void publishConnState();
    // Worker: sleeps ms on the monotonic clock; false when a stop was requested (return then).
    bool pause(int ms);
    bool stopRequested() const { return stopping.load(); }
    // Worker: reads the module list (item 12, 10-byte entries) and hands it to
    // ModulesManager::setModules. 0 or -1 (a failed read).
    int readModuleList();
    // GUI: whether the worker runs, and the bounded wait for it. When they find it idle, what
    // its last run wrote is visible to the caller through runsDone (QThread's own hand-over
    // does the same, but inside Qt, where a race detector does not see it).
    bool workerRunning() const;
    bool waitWorker(unsigned long ms);
    // GUI: asks the worker to return (sleeps end, the reply wait is aborted) and waits up to ms.
    // True when the worker is not running afterwards.
    bool stopWorker(int ms);
    // GUI, worker idle: forgets a stop request that outlived the command it was meant for.
    void clearStop();
    // GUI: detaches conn (worker idle) and hands it to retireConnection; the snapshot is
    // cleared.
    void freeConnection();
    // GUI: frees c on a teardown thread of its own, so that the session close and the device's
    // shutdown never hold up the GUI thread (inline when no thread can be made).
    void retireConnection(stn_conn_t *c);
    // GUI: joins the teardown threads that have finished (all of them when all is set).
    void joinTeardowns(bool all);
    // Worker: waits until no teardown runs, so that a new transport never opens beside one
    // still closing. False when a stop was requested.
    bool waitTeardowns();
    // A new connection with this object's reply wait; none on failure. Either thread.
    stn_conn_t *newConnection() const;
    void makeSelfConnections();
    void log(const QString &key);
    void log(const QString &key, const QVariant &value);
    // GUI: logs why code was lost and posts commandDropped(code, ticket) to the event loop.
    void reportDropped(device_cmd_t code, quint64 ticket, const QByteArray &why);

    // ---- connection, identity, country, firmware, maintenance (DeviceManager.cpp) ----
    void runPing();                 // 1
    void runConnect();              // 2
    void runGetDeviceIds();         // 3
    void runSetGeoInfo();           // 4
    void runSaveCountryParams();    // 5
    void runRestoreCountryParams(); // 6
    void runFwUpdate();             // 7
    void runSendFwUrl();            // 8
    void runReboot();               // 37
    void runFactoryReset();         // 38
    void runChangeMac();            // 39
    // The connect loop on conn with a budget (-1: one attempt); hidCapMs bounds the HID wait
    // (-1: no bound). 0 on success, else the loop's result code.
    int connectLoop(int budgetMs, int hidCapMs);
    // Worker, after a connect or a reconnect succeeded: deviceConnected(), then connectionUp
    // posted behind it.
    void announceConnection();

    // ---- network configuration, join and scan (DeviceManagerNetwork.cpp) ----
    void runGetNetwConfig(); // 9
    void runWifiInit();      // 10
    void runWifiProbe();     // 11
    void runNetwStart();     // 12
    // Command 12's steps. Ended: the command ends at once (a -3 or -1 of a step, reported by
    // netwStepEnded); Done: the join is over, its result reported; Failed: the address or the
    // check failed, nothing reported yet; Retry: left the network to join again.
    enum class JoinPass { Ended, Done, Failed, Retry };
    void logJoinStart(bool wifi, bool dhcp);
    bool netwStepEnded(int rc);
    JoinPass joinPass(bool wifi, bool dhcp);
    JoinPass addressAndCheck(bool dhcp, int32_t *checkStatus, bool *checked);
    void runNetwSaveConfig(); // 13
    void runWifiRelease();    // 14
    void runEthLinkCheck();   // 15
    // GUI-side helpers of the network slots.
    bool selectScannedNetw(const char *ssid, size_t ssidLen, const char *psk, uint psk_len);
    // The slot whose SSID equals the ssidLen bytes at ssid (all of them, zero bytes included).
    int findScannedNetw(const char *ssid, size_t ssidLen);
    void setStaticAddress(const unsigned char *ip, const unsigned char *netmask,
                          const unsigned char *defgw, const unsigned char *dnspri,
                          const unsigned char *dnssec);
    void prepareEthJoin();
    static QByteArray addressText(uint32_t address);
    // Worker steps of command 12 (result codes as the requests give them).
    int joinNetw(int32_t *status);
    int runDhcp();
    int setStaticIp();
    int checkNetw(int32_t *status, int *marker);
    int leaveNetw();

    // ---- radio modules, test and maintenance commands (DeviceManagerModules.cpp) ----
    void runWifiMfgStart();        // 16
    void runWifiMfgStop();         // 17
    void runRfMfgTest();           // 18
    void runRfMfgPacketStart();    // 19
    void runRfMfgPacketStop();     // 20
    void runBtMfgTxTest();         // 21
    void runBtMfgRxTest();         // 22
    void runBtMfgStop();           // 23
    void runBtMfgTxCarrierStart(); // 24
    void runBtMfgTxCarrierStop();  // 25
    void runBtMfgDutStart();       // 26
    void runBtMfgDutStop();        // 27
    void runBleDtmStart();         // 28
    void runBleDtmStop();          // 29
    void runRfCoupling();          // 30
    // Command 30's steps. Continue: wait for the next event; End: the pairing ends with the
    // stop request and its report; Abort: the worker is being stopped, no report.
    enum class PairingStep { Continue, End, Abort };
    enum class OfferAnswer { Accepted, Declined, Stopped, Aborted };
    CouplingSemaphores *beginCoupling();
    void endCoupling();
    PairingStep runPairingEvents(CouplingSemaphores &sems, bool *success);
    void logCouplingEvent(const rf_coupling_event_t &event);
    PairingStep pairingEvent(CouplingSemaphores &sems, const rf_coupling_event_t &event,
                             bool *offerAnswered, bool *success);
    PairingStep answerOffer(CouplingSemaphores &sems, const rf_coupling_event_t &event,
                            bool *offerAnswered);
    OfferAnswer waitOfferAnswer(CouplingSemaphores &sems);
    void runRfCouplingStop();      // 31
    void runRfDeleteAllModules();  // 32
    void runRfDeleteModule();      // 33
    void runRfDeleteModuleHex();   // 34
    void runRfGetModules();        // 35
    void runSendDeferredMfgTest(); // 36
    // Shared steps of the Bluetooth start and stop commands: enter the test mode, then the
    // test request (start), or the stop request, then leave (stop); the status signal is
    // btMfgStatus, or bleMfgStatus when ble.
    void runBtStart(int (*test)(stn_conn_t *), bool ble);
    void runBtStop(int (*stop)(stn_conn_t *), bool ble);
    // Walks item (12 or 45) for moduleToDelete and deletes the matching index.
    void runModuleWalk(uint8_t item, bool hexCompare);

    // ---- data ----
    StatisticsSink *logManager;
    ModuleListStore *modulesManager;
    stn_conn_t *conn = nullptr;
    std::atomic<int> disconnected{1};
    device_cmd_t cmd = DEVICE_CMD_NONE;
    std::atomic<int> wifiInitialised{0};
    std::atomic<int> ethLink{0};
    std::unique_ptr<QMutex> mutex;
    QByteArray idCache;     // guarded by connLock
    QByteArray secretCache; // guarded by connLock
    QByteArray newMac;
    country_params_t savedCountryParams;
    char *fwImage = nullptr;
    int fwSize = 0;
    QString fwUrl;
    QByteArray deferredRecord;
    bool signalsDeferred = false;
    int deferDepth = 0; // deferSignals(true) calls not yet matched by a (false)
    bool pendingDeviceError = false;
    bool pendingInterfaceChange = false;
    bool lossReported = false; // GUI: the loss of the last connection was reported
    std::atomic<bool> keepAlive{true};
    int reconnectBudgetMs = -1;
    uint8_t ssidFilter[STN_SSID_MAX] = {};
    uint8_t ssidFilterLen = 0;
    bool joinRetryAllowed = false;
    bool freshJoin = false;
    CouplingSemaphores *coupling = nullptr; // guarded by couplingLock
    QByteArray moduleToDelete;

    // ---- timings, keep-alive, stop and teardown ----
    Timings timing;
    QTimer keepAliveTimer; // the one keep-alive chain (single shot, restarted by ping)
    int stopFd = -1;       // eventfd: a requested stop, polled by pause()
    std::atomic<bool> stopping{false};
    std::atomic<unsigned> replyTimeoutMs{STN_REPLY_TIMEOUT_MS};
    std::atomic<unsigned> runsDone{0}; // released at the end of every run()
    // Connections being freed off the GUI thread (retireConnection); the list is the GUI
    // thread's, the count is read by the worker.
    struct Teardown
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Teardown> teardowns;
    std::atomic<int> teardownsRunning{0};
    // The connection is to be freed as soon as the worker returns (an error or a disconnect
    // came while a command still ran); workerFinished does it on the GUI thread.
    bool dropConnWhenIdle = false;
    QMetaObject::Connection selfConnections[2];
    // GUI: the steps that wait for the keep-alive's ping (cleared when the connection goes).
    PendingCommand waiting;
    // GUI: the identities of the last command hand-over begun, dropped and started.
    quint64 lastTicketGiven = 0;
    quint64 lastTicketDropped = 0;
    quint64 lastTicketStarted = 0;
    // Written by the worker (command 2) before it clears `disconnected`, read by the GUI thread.
    std::atomic<quint64> connectionsOpened{0};

    // The getters' snapshot of the connection, written by publishConnState and freeConnection.
    mutable QMutex connLock;
    bool snapHasConn = false;
    QByteArray snapId;
    QByteArray snapSecret;
    QByteArray snapTcpTarget;
    uint8_t snapFwVersion = 0;
    uint8_t snapProductId = STN_PRODUCT_ID_UNKNOWN;
    ipv4_settings_t snapIp = {};

    // Network: the scan entries handed out by wifiNewNetw point into this copy, which lives as
    // long as DeviceManager and which only the GUI thread writes, as each entry is delivered
    // (so an entry stays as it was until the next scan's entry for its slot is delivered).
    wifi_ap_t guiScan[STN_CONN_SCAN_SLOTS] = {};
    // Entries on their way from the worker to guiScan, oldest first. A plain mutex, not the
    // event queue, orders the worker's write before the GUI thread's read, so that a race
    // detector, which does not see inside Qt, sees it too.
    std::mutex scanQueueLock;
    std::deque<std::pair<unsigned, wifi_ap_t>> scanQueue; // under scanQueueLock
    // The GUI thread's copy behind ipInfo(), refreshed from the snapshot by each call.
    mutable ipv4_settings_t guiIp = {};

    // Pairing: the event whose address rfCouplingNewModule points at (stays put until the offer
    // is answered), and the lock under which the GUI slots and the worker use `coupling`.
    rf_coupling_event_t couplingEvent = {};
    QMutex couplingLock;
    std::atomic<bool> couplingRunning{false};
};
