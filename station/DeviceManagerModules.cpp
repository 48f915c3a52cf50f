// DeviceManager: the radio test modes, the pairing of radio modules, the station's module list
// and the deferred test record (commands 16 to 36).
//
// Test commands report a transport failure with mfgError(true) and keep the connection; the
// module commands and the deferred record drop the connection like the normal commands.
//
// Pairing: the three semaphores exist only while command 30 can still take them. They are made
// when the command is handed over (the worker is idle and about to start it) and deleted by the
// worker at the end of the command, both under couplingLock, the lock under which the GUI slots
// release them; so a slot never touches a deleted set and a dropped hand-over leaves none.

#include "DeviceManager.h"

#include "AddressText.h"
#include "LogKey.h"
#include "stn_requests.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QVariantList>

#include <cstdlib>
#include <cstring>

namespace {

// Pairing event types the loop tells apart (the rest only continue the loop; 0x0098 carries an
// address too, but only 0x0099 is an offer to answer).
enum : uint32_t {
    RfEventOffer = 0x0099,
    RfEventAbort = 0x009A,
    RfEventSuccess = 0x009B,
    RfEventEndPause = 0x009C,
    RfEventValue = 0x009D,
    RfEventValueEnd = 0x009E,
};

} // namespace

// ---- slots: Wi-Fi tests ----

void DeviceManager::wifiStartMfgTest(wmfgt_direction_t direction, wifi_rates_e wifi_rate,
                                     unsigned char channel, unsigned char power,
                                     wifi_bw_e bandwidth, uint length, uint nb_frames)
{
    handOver(DEVICE_CMD_WIFI_MFG_START, GuardWifiUp | GuardNeedsConn, [=] {
        stn_wifi_test_params_t &p = conn->wifi_test;
        p.direction = static_cast<int32_t>(direction);
        p.wifi_rate = static_cast<uint8_t>(wifi_rate);
        p.channel = channel;
        p.power = power;
        p.bandwidth = static_cast<uint8_t>(bandwidth);
        p.length = static_cast<int32_t>(length);
        p.nb_frames = static_cast<int32_t>(nb_frames);
    });
}

// A permanent transmission stops by its own start request with every other parameter 0.
static void stopPermanent(stn_wifi_test_params_t &p, wmfgt_direction_t direction)
{
    p = stn_wifi_test_params_t();
    p.direction = static_cast<int32_t>(direction);
}

void DeviceManager::wifiStopMfgPermanentUnmodulatedTxTest()
{
    handOver(DEVICE_CMD_WIFI_MFG_START, GuardWifiUp | GuardNeedsConn,
             [this] { stopPermanent(conn->wifi_test, WMFGT_UNMODULATED_TX); });
}

void DeviceManager::wifiStopMfgPermanentTxTest()
{
    handOver(DEVICE_CMD_WIFI_MFG_START, GuardWifiUp | GuardNeedsConn,
             [this] { stopPermanent(conn->wifi_test, WMFGT_PERMANENT_TX); });
}

void DeviceManager::wifiStopMfgTest()
{
    handOver(DEVICE_CMD_WIFI_MFG_STOP, GuardWifiUp | GuardNeedsConn);
}

// ---- slots: sub-GHz RF tests ----

void DeviceManager::rfMfgTest(unsigned short type)
{
    handOver(DEVICE_CMD_RF_MFG_TEST, GuardConnected | GuardNeedsConn,
             [=] { conn->rf_test.msg_type = type; });
}

void DeviceManager::rfMfgPacketStart(unsigned char direction, unsigned char channel)
{
    handOver(DEVICE_CMD_RF_MFG_PACKET_START, GuardConnected | GuardNeedsConn, [=] {
        conn->rf_test.direction = direction;
        conn->rf_test.channel = channel;
    });
}

void DeviceManager::rfMfgPacketStop()
{
    handOver(DEVICE_CMD_RF_MFG_PACKET_STOP, GuardConnected | GuardNeedsConn);
}

// ---- slots: Bluetooth and BLE tests ----

void DeviceManager::btMfgTxTest(unsigned char *bd_addr, brcm43xx_btmfg_hm_t hopping,
                                brcm43xx_btmfg_freq_t frequency, brcm43xx_btmfg_mt_t modulation,
                                brcm43xx_btmfg_lc_t channel, brcm43xx_btmfg_bbpt_t packet_type,
                                unsigned short packet_length, brcm43xx_btmfg_txpwr_t tx_power)
{
    // The caller's address buffer is copied now: it need not outlive the slot.
    uint8_t addr[STN_MAC_LEN] = {};
    if (bd_addr)
        std::memcpy(addr, bd_addr, sizeof addr);
    handOver(DEVICE_CMD_BT_MFG_TX_TEST, GuardWifiUp | GuardNeedsConn, [=] {
        stn_bt_test_params_t &p = conn->bt_test;
        std::memcpy(p.bd_addr, addr, sizeof p.bd_addr);
        p.hopping = hopping;
        p.frequency = frequency;
        p.modulation = modulation;
        p.channel = channel;
        p.packet_type = packet_type;
        p.packet_length = packet_length;
        p.tx_power = tx_power;
    });
}

void DeviceManager::btMfgRxTest(unsigned char *bd_addr, unsigned short report_period,
                                brcm43xx_btmfg_freq_t frequency, brcm43xx_btmfg_mt_t modulation,
                                brcm43xx_btmfg_lc_t channel, brcm43xx_btmfg_bbpt_t packet_type,
                                unsigned short packet_length)
{
    uint8_t addr[STN_MAC_LEN] = {};
    if (bd_addr)
        std::memcpy(addr, bd_addr, sizeof addr);
    handOver(DEVICE_CMD_BT_MFG_RX_TEST, GuardWifiUp | GuardNeedsConn, [=] {
        stn_bt_test_params_t &p = conn->bt_test;
        std::memcpy(p.bd_addr, addr, sizeof p.bd_addr);
        p.report_period = report_period;
        p.frequency = frequency;
        p.modulation = modulation;
        p.channel = channel;
        p.packet_type = packet_type;
        p.packet_length = packet_length;
    });
}

void DeviceManager::btMfgStop()
{
    handOver(DEVICE_CMD_BT_MFG_STOP, GuardWifiUp | GuardNeedsConn);
}

void DeviceManager::btMfgTxCarrierStart(unsigned short frequency,
                                        brcm43xx_btmfg_txcarrier_mode_t mode,
                                        brcm43xx_btmfg_txcarrier_mt_t modulation,
                                        brcm43xx_btmfg_txpwr_t tx_power)
{
    handOver(DEVICE_CMD_BT_MFG_TX_CARRIER_START, GuardWifiUp | GuardNeedsConn, [=] {
        stn_bt_test_params_t &p = conn->bt_test;
        p.carrier_frequency = frequency;
        p.carrier_mode = mode;
        p.carrier_modulation = modulation;
        p.tx_power = tx_power;
    });
}

void DeviceManager::btMfgTxCarrierStop()
{
    handOver(DEVICE_CMD_BT_MFG_TX_CARRIER_STOP, GuardWifiUp | GuardNeedsConn);
}

void DeviceManager::btMfgDeviceUnderTestStart()
{
    handOver(DEVICE_CMD_BT_MFG_DUT_START, GuardWifiUp | GuardNeedsConn);
}

void DeviceManager::btMfgDeviceUnderTestStop()
{
    handOver(DEVICE_CMD_BT_MFG_DUT_STOP, GuardWifiUp | GuardNeedsConn);
}

void DeviceManager::bleDtmStart(brcm43xx_btmfg_bledtm_tm_t mode, unsigned char frequency,
                                brcm43xx_btmfg_bledtm_pt_t packet_type, unsigned char packet_length)
{
    handOver(DEVICE_CMD_BLE_DTM_START, GuardWifiUp | GuardNeedsConn, [=] {
        stn_ble_test_params_t &p = conn->ble_test;
        p.mode = mode;
        p.frequency = frequency;
        p.packet_type = packet_type;
        p.packet_length = packet_length;
    });
}

void DeviceManager::bleDtmStop()
{
    handOver(DEVICE_CMD_BLE_DTM_STOP, GuardWifiUp | GuardNeedsConn);
}

// ---- slots: pairing ----

void DeviceManager::rfCouplingStart()
{
    {
        QMutexLocker lock(&couplingLock);
        if (coupling)
            return; // a pairing runs
    }
    // The semaphores are made inside the hand-over, once the worker is idle and the command
    // is about to start, so a refused or dropped hand-over leaves none behind.
    handOver(DEVICE_CMD_RF_COUPLING_START, GuardConnected | GuardNeedsConn, [this] {
        if (disconnected.load())
            return; // the command will not start now: no set that nobody would delete
        QMutexLocker lock(&couplingLock);
        if (!coupling)
            coupling = new CouplingSemaphores;
        couplingRunning.store(true);
    });
}

void DeviceManager::rfCouplingStop()
{
    {
        QMutexLocker lock(&couplingLock);
        if (coupling) {
            coupling->stop.release();
            return;
        }
    }
    handOver(DEVICE_CMD_RF_COUPLING_STOP, GuardConnected | GuardNeedsConn);
}

void DeviceManager::rfCouplingAccept()
{
    QMutexLocker lock(&couplingLock);
    if (coupling)
        coupling->accept.release();
}

void DeviceManager::rfCouplingDecline()
{
    QMutexLocker lock(&couplingLock);
    if (coupling)
        coupling->decline.release();
}

// ---- slots: module list, deferred record ----

void DeviceManager::rfDeleteAllModules()
{
    handOver(DEVICE_CMD_RF_DELETE_ALL_MODULES, GuardConnected | GuardNeedsConn);
}

void DeviceManager::rfDeleteModule(QByteArray mac)
{
    handOver(DEVICE_CMD_RF_DELETE_MODULE, GuardConnected | GuardNeedsConn,
             [this, mac] { moduleToDelete = mac; });
}

void DeviceManager::rfGetModules()
{
    handOver(DEVICE_CMD_RF_GET_MODULES, GuardConnected | GuardNeedsConn);
}

void DeviceManager::sendDeferredMfgTest(unsigned short type, unsigned short msgsize,
                                        const unsigned char *msg)
{
    if (!isConnected())
        return;
    // The record must fit one configuration write; a message that cannot be read or would not
    // fit is refused as a failed test, and the connection stays.
    if (msgsize > DEFERRED_MSG_MAX || (msgsize > 0 && !msg)) {
        qCWarning(lcStation) << "deferred test record refused: message of" << msgsize << "bytes";
        QMetaObject::invokeMethod(
            this, [this] { emit mfgError(true); }, Qt::QueuedConnection);
        return;
    }
    QByteArray record(qsizetype(stn_deferred_record_size(msgsize)), '\0');
    stn_deferred_record_pack(reinterpret_cast<uint8_t *>(record.data()), size_t(record.size()),
                             type, msg, msgsize);
    handOver(DEVICE_CMD_SEND_DEFERRED_MFG_TEST, GuardConnected | GuardNeedsConn,
             [this, record] { deferredRecord = record; });
}

// ---- worker: Wi-Fi tests ----

void DeviceManager::testFailed()
{
    // A test command keeps the connection on a bad or missing reply; a station that went away
    // meanwhile is a loss like any other, not a test the product cannot run.
    if (stn_requests_link_ended(conn))
        fail();
    else
        emit mfgError(true);
}

void DeviceManager::runWifiMfgStart()
{
    // Directions outside 0..3 have no start request (a negative one must never index the
    // request table).
    const int32_t direction = conn->wifi_test.direction;
    const int r = direction >= 0 && direction <= 3 ? stn_wifi_mfg_start(conn) : -1;
    if (r == 0)
        emit wifiMfgStatus(0);
    else if (r == -2)
        emit wifiMfgStatus(-1);
    else if (r == -1)
        testFailed();
    // -3: the station changed its interface; the command ends without a signal.
}

void DeviceManager::runWifiMfgStop()
{
    int32_t status = 0;
    if (stn_wifi_mfg_stop(conn, &status) != 0)
        testFailed();
    else
        emit wifiMfgStatus(status);
}

// ---- worker: sub-GHz RF tests ----

void DeviceManager::runRfMfgTest()
{
    if (stn_rf_mfg_test(conn) == 0)
        emit rfMfgStatus(0);
    else
        testFailed();
}

void DeviceManager::runRfMfgPacketStart()
{
    if (stn_rf_mfg_packet_start(conn) == 0)
        emit rfMfgStatus(0);
    else
        testFailed();
}

void DeviceManager::runRfMfgPacketStop()
{
    uint32_t first = 0, last = 0, nb = 0;
    if (stn_rf_mfg_packet_stop(conn, &first, &last, &nb) == 0)
        emit rfMfgPacketStatus(first, last, nb);
    else
        testFailed();
}

// ---- worker: Bluetooth and BLE tests ----

void DeviceManager::runBtStart(int (*test)(stn_conn_t *), bool ble)
{
    const int entered = stn_bt_mfg_enter(conn);
    if (entered == -1) {
        testFailed();
        return;
    }
    int status = -1; // a refused test mode reports -1 and sends nothing more
    if (entered == 0) {
        status = test(conn);
        if (status < 0) {
            testFailed();
            return;
        }
    }
    if (ble)
        emit bleMfgStatus(status);
    else
        emit btMfgStatus(status);
}

void DeviceManager::runBtStop(int (*stop)(stn_conn_t *), bool ble)
{
    const int status = stop(conn);
    // After a failed stop the link is in doubt: no leave is sent. A refused leave is not
    // reported; the stop's status is.
    if (status < 0 || stn_bt_mfg_leave(conn) == -1) {
        testFailed();
        return;
    }
    if (ble)
        emit bleMfgStatus(status);
    else
        emit btMfgStatus(status);
}

void DeviceManager::runBtMfgTxTest()
{
    runBtStart(stn_bt_mfg_tx_test, false);
}
void DeviceManager::runBtMfgRxTest()
{
    runBtStart(stn_bt_mfg_rx_test, false);
}
void DeviceManager::runBtMfgStop()
{
    runBtStop(stn_bt_mfg_stop, false);
}
void DeviceManager::runBtMfgTxCarrierStart()
{
    runBtStart(stn_bt_mfg_tx_carrier_start, false);
}
void DeviceManager::runBtMfgTxCarrierStop()
{
    runBtStop(stn_bt_mfg_tx_carrier_stop, false);
}
void DeviceManager::runBleDtmStart()
{
    runBtStart(stn_ble_dtm_start, true);
}
void DeviceManager::runBleDtmStop()
{
    runBtStop(stn_ble_dtm_stop, true);
}

void DeviceManager::runBtMfgDutStart()
{
    const int status = stn_bt_mfg_dut_start(conn);
    if (status < 0)
        testFailed();
    else
        emit btMfgStatus(status);
}

void DeviceManager::runBtMfgDutStop()
{
    const int status = stn_bt_mfg_dut_stop(conn);
    if (status < 0)
        testFailed();
    else
        emit btMfgStatus(status);
}

// ---- worker: pairing ----

void DeviceManager::runRfCoupling()
{
    CouplingSemaphores *sems = beginCoupling();
    // Only this run deletes the set (endCoupling), so sems stays valid until then.
    bool success = false;
    bool aborted = false; // the worker is being stopped: end without any report
    if (stn_rf_coupling_start(conn) == 0) {
        emit rfCouplingStarted();
        aborted = runPairingEvents(*sems, &success) == PairingStep::Abort;
    }
    const int stopped = aborted ? -1 : stn_rf_coupling_stop(conn);
    endCoupling();
    if (aborted)
        return;
    if (stopped != 0 || readModuleList() != 0) {
        fail();
        return;
    }
    emit rfCouplingComplete(success);
}

CouplingSemaphores *DeviceManager::beginCoupling()
{
    QMutexLocker lock(&couplingLock);
    if (!coupling) // handed over as a bare code through start(device_cmd_t)
        coupling = new CouplingSemaphores;
    couplingRunning.store(true);
    return coupling;
}

void DeviceManager::endCoupling()
{
    QMutexLocker lock(&couplingLock);
    delete coupling;
    coupling = nullptr;
    couplingRunning.store(false);
}

// The station's pairing events until a stop, an ending event or a failure (End), or the
// worker's own stop (Abort).
DeviceManager::PairingStep DeviceManager::runPairingEvents(CouplingSemaphores &sems, bool *success)
{
    bool offerAnswered = false;
    for (;;) {
        if (stopRequested())
            return PairingStep::Abort;
        if (sems.stop.tryAcquire(1, 0))
            return PairingStep::End;
        const int ready = stn_rf_coupling_wait(conn, unsigned(timing.couplingPollMs));
        if (ready == 1)
            continue;
        if (ready != 0)
            return PairingStep::End;
        rf_coupling_event_t event;
        if (stn_rf_coupling_event(conn, &event) != 0)
            return PairingStep::End;
        logCouplingEvent(event);
        const PairingStep next = pairingEvent(sems, event, &offerAnswered, success);
        if (next != PairingStep::Continue)
            return next;
    }
}

void DeviceManager::logCouplingEvent(const rf_coupling_event_t &event)
{
    const uint32_t type = event.type & 0xFFFFu;
    QVariantList logged{QVariant::fromValue(uint(type))};
    if (event.type == RfEventValue || event.type == RfEventValueEnd)
        logged << QVariant::fromValue(uint(stn_pairing_value(event.data, sizeof event.data)));
    log(LogKey::RfCouplingEvent, QVariant(logged));
}

DeviceManager::PairingStep DeviceManager::pairingEvent(CouplingSemaphores &sems,
                                                       const rf_coupling_event_t &event,
                                                       bool *offerAnswered, bool *success)
{
    if (event.type == RfEventOffer)
        return answerOffer(sems, event, offerAnswered);
    if (event.type == RfEventAbort || event.type == RfEventValueEnd)
        return PairingStep::End;
    if (event.type == RfEventSuccess) {
        *success = true;
        return PairingStep::Continue;
    }
    if (event.type == RfEventEndPause)
        return pause(timing.couplingEndPauseMs) ? PairingStep::End : PairingStep::Abort;
    // RfEventValue, 0x0098 and any other type: go on.
    return PairingStep::Continue;
}

// The first offer goes to the window, which accepts or declines it; every later one is
// declined at once.
DeviceManager::PairingStep DeviceManager::answerOffer(CouplingSemaphores &sems,
                                                      const rf_coupling_event_t &event,
                                                      bool *offerAnswered)
{
    if (*offerAnswered)
        return stn_rf_coupling_decline(conn, event.data) == 0 ? PairingStep::Continue
                                                              : PairingStep::End;
    // The receiver reads the address behind the pointer; it stays put (this member is only
    // rewritten by the next first offer) until answered.
    couplingEvent = event;
    emit rfCouplingNewModule(static_cast<void *>(couplingEvent.data));
    const OfferAnswer answer = waitOfferAnswer(sems);
    if (answer == OfferAnswer::Aborted)
        return PairingStep::Abort;
    *offerAnswered = true;
    const int r = answer == OfferAnswer::Accepted
                      ? stn_rf_coupling_accept(conn, couplingEvent.data)
                      : stn_rf_coupling_decline(conn, couplingEvent.data);
    // A stop during the offer declines it and ends the pairing.
    if (answer == OfferAnswer::Stopped || r != 0)
        return PairingStep::End;
    return PairingStep::Continue;
}

DeviceManager::OfferAnswer DeviceManager::waitOfferAnswer(CouplingSemaphores &sems)
{
    for (;;) {
        if (stopRequested())
            return OfferAnswer::Aborted;
        if (sems.accept.tryAcquire(1, timing.couplingAnswerMs))
            return OfferAnswer::Accepted;
        if (sems.decline.tryAcquire(1, timing.couplingAnswerMs))
            return OfferAnswer::Declined;
        if (sems.stop.tryAcquire(1, 0))
            return OfferAnswer::Stopped;
    }
}

void DeviceManager::runRfCouplingStop()
{
    (void)stn_rf_coupling_stop(conn);
}

// ---- worker: module list ----

void DeviceManager::runRfDeleteAllModules()
{
    if (stn_delete_config(conn, STN_ITEM_MODULES, STN_INDEX_ALL) != 0 ||
        stn_delete_config(conn, STN_ITEM_22, STN_INDEX_ALL) != 0) {
        fail();
        return;
    }
    if (modulesManager)
        modulesManager->setModules(nullptr, 0);
    emit rfModulesDeleted();
}

void DeviceManager::runModuleWalk(uint8_t item, bool hexCompare)
{
    const QByteArray mac = moduleToDelete;
    // Only a whole address can match (6 bytes, or its 12 hexadecimal digits for item 45): any
    // other length walks to the end.
    const bool comparable = mac.size() == (hexCompare ? 2 * STN_MAC_LEN : STN_MAC_LEN);
    uint8_t *value = nullptr;
    int result = 0;
    // Indexes 0 to 254: 255 means "every index" in a delete, and a list that never ends must
    // not keep the worker walking.
    for (unsigned index = 0; index < STN_LIST_MAX; ++index) {
        uint16_t len = 0;
        if (stn_get_config_at(conn, item, uint8_t(index), &value, &len) != 0) {
            result = -1;
            break;
        }
        if (len == 0)
            break; // the end of the list
        if (!comparable || len < STN_MAC_LEN)
            continue; // a short entry has no address to compare
        const bool match = hexCompare ? macToHex(value) == mac
                                      : std::memcmp(value, mac.constData(), STN_MAC_LEN) == 0;
        if (match) {
            result = stn_delete_config(conn, item, uint8_t(index));
            break;
        }
    }
    std::free(value);
    if (result != 0) {
        fail();
        return;
    }
    emit rfModuleDeleted(mac);
}

void DeviceManager::runRfDeleteModule()
{
    runModuleWalk(STN_ITEM_MODULES, false);
}

void DeviceManager::runRfDeleteModuleHex()
{
    runModuleWalk(STN_ITEM_MODULE_ENTRIES, true);
}

void DeviceManager::runRfGetModules()
{
    if (readModuleList() != 0) {
        fail();
        return;
    }
    emit rfGotModules();
}

// ---- worker: deferred test record ----

void DeviceManager::runSendDeferredMfgTest()
{
    const QByteArray record = deferredRecord;
    deferredRecord.clear(); // gone once sent, also when the write fails
    const int r = stn_set_config(conn, STN_ITEM_DEFERRED_TEST,
                                 reinterpret_cast<const uint8_t *>(record.constData()),
                                 size_t(record.size()));
    if (r != 0) {
        fail();
        return;
    }
    emit deferredMfgSent();
}
