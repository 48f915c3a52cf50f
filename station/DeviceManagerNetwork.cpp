// DeviceManager's network commands: the stored network configuration (9), Wi-Fi
// initialisation (10) and release (14), the scan (11), the join state machine (12), saving the
// configuration that worked (13) and the Ethernet link state (15).
//
// The slots run on the GUI thread. Whatever they read or write in the connection (scan table,
// join record, address blocks, held configuration) they touch only while the worker is idle
// and the hand-over lock is held (handOver()'s store step; handOverIf() for the slots that
// first look at the connection to decide whether a command follows, whileIdle() for the one
// that hands no command over), so a late slot never rewrites fields that a running command's
// tail still reads. Every length that comes from a caller or from the station is bounded
// before anything is copied: a scan filter and an SSID at most 32 bytes, a key at most 64, a
// stored configuration NETW_CONFIG_SIZE bytes (a shorter one is refused, a longer one cut)
// with its lengths in range, at most 50 scanned networks kept.
//
// The Wi-Fi key is never logged: "JoinStart" carries the SSID and the join fields only, and the
// held configuration and every key copy are wiped before they are released.

#include "DeviceManager.h"

#include "AddressText.h"
#include "LogKey.h"

#include "stn_requests.h"

#include <QVariantList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A station that keeps sending scan entries would hold the worker for ever; past this many
// entries the scan is treated as a broken reply stream.
constexpr unsigned scanEntriesMax = 1024;
constexpr uint8_t keyMax = 64;

// The join record's first and last fields are always 0 on the wire.
constexpr uint32_t joinFieldZero = 0;

void releaseHeldConfig(stn_conn_t *conn)
{
    if (conn->netw_config) {
        explicit_bzero(conn->netw_config, sizeof *conn->netw_config);
        free(conn->netw_config);
        conn->netw_config = nullptr;
    }
}

void clearJoinRecord(stn_conn_t *conn)
{
    memset(&conn->join, 0, sizeof conn->join);
    explicit_bzero(conn->join_key, sizeof conn->join_key);
    memset(conn->join_ssid, 0, sizeof conn->join_ssid);
}

// The SSID of an entry: its length byte, bounded by the field.
size_t entrySsidLen(const wifi_ap_t &e)
{
    return std::min<size_t>(e.ssid_len, sizeof e.ssid);
}

bool sameSsid(const wifi_ap_t &a, const wifi_ap_t &b)
{
    return a.ssid_len == b.ssid_len && memcmp(a.ssid, b.ssid, entrySsidLen(a)) == 0;
}

// A join slot's arguments, owned by its store: the store may run after the slot returned
// (behind a slow keep-alive ping), when the caller's buffers are gone. Only what the store
// reads is copied (the SSID up to one byte past its longest, the key up to its field), and the
// key copy is wiped when the last copy of the store goes.
class JoinArgs
{
public:
    JoinArgs(const char *ssid, uint ssid_len, const char *psk, uint psk_len,
             const unsigned char *ip, const unsigned char *netmask, const unsigned char *defgw,
             const unsigned char *dnspri, const unsigned char *dnssec)
        : hasSsid(ssid != nullptr), hasKey(psk != nullptr)
    {
        // The name's bytes as given, zero bytes included; one past the longest SSID is kept so
        // that a longer name still matches no scanned network.
        if (ssid)
            ssidText = QByteArray(ssid, qsizetype(std::min<uint>(ssid_len, STN_SSID_MAX + 1)));
        if (psk) {
            key.assign(psk, psk + std::min<uint>(psk_len & 0xFF, keyMax));
            keyLength = uint(key.size());
        }
        const unsigned char *given[5] = {ip, netmask, defgw, dnspri, dnssec};
        for (int i = 0; i < 5; ++i) {
            present[i] = given[i] != nullptr;
            if (given[i])
                memcpy(addr[i], given[i], sizeof addr[i]);
        }
    }
    ~JoinArgs()
    {
        if (!key.empty())
            explicit_bzero(key.data(), key.size());
    }
    JoinArgs(const JoinArgs &) = delete;
    JoinArgs &operator=(const JoinArgs &) = delete;

    const char *ssid() const { return hasSsid ? ssidText.constData() : nullptr; }
    size_t ssidLen() const { return size_t(ssidText.size()); }
    const char *psk() const { return hasKey ? key.data() : nullptr; }
    uint pskLen() const { return keyLength; }
    const unsigned char *address(int i) const { return present[i] ? addr[i] : nullptr; }

private:
    bool hasSsid;
    bool hasKey;
    QByteArray ssidText;
    std::vector<char> key;
    uint keyLength = 0;
    unsigned char addr[5][4] = {};
    bool present[5] = {};
};

} // namespace

// ---- slots (GUI thread) ----

void DeviceManager::getNetwConfig()
{
    handOver(DEVICE_CMD_GET_NETW_CONFIG, GuardNeedsConn);
}

void DeviceManager::wifiInit()
{
    handOver(DEVICE_CMD_WIFI_INIT, GuardWifiDown | GuardNeedsConn);
}

void DeviceManager::wifiProbe(const char *ssid, uint ssid_len)
{
    // The low byte is the filter length, as the callers have always passed it; the filter
    // field holds no more than an SSID. Copied now: the store may run after this returns.
    const uint8_t len = uint8_t(ssid_len & 0xFF);
    const uint8_t filterLen = ssid ? std::min<uint8_t>(len, sizeof ssidFilter) : 0;
    uint8_t filter[sizeof ssidFilter] = {};
    if (filterLen)
        memcpy(filter, ssid, filterLen);
    handOver(DEVICE_CMD_WIFI_PROBE, GuardWifiUp | GuardNeedsConn, [this, filter, filterLen] {
        memcpy(ssidFilter, filter, sizeof ssidFilter);
        ssidFilterLen = filterLen;
    });
}

void DeviceManager::wifiProbe(const char *)
{
    wifiProbe(nullptr, 0);
}

void DeviceManager::wifiProbe()
{
    wifiProbe(nullptr, 0);
}

namespace {
// The length of a name given as a NUL-terminated text, bounded one past the SSID field so
// that a longer text matches no scanned network.
uint textSsidLen(const char *ssid)
{
    return ssid ? uint(strnlen(ssid, STN_SSID_MAX + 1)) : 0;
}
} // namespace

void DeviceManager::netwWifiStartWithDHCP(const char *ssid, const char *psk, uint psk_len)
{
    netwWifiStartWithDHCP(ssid, textSsidLen(ssid), psk, psk_len);
}

void DeviceManager::netwWifiStartWithDHCP(const char *ssid, uint ssid_len, const char *psk,
                                          uint psk_len)
{
    netwWifiStartWithIp(ssid, ssid_len, psk, psk_len, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DeviceManager::netwWifiStartWithIp(const char *ssid, const char *psk, uint psk_len,
                                        const unsigned char *ip, const unsigned char *netmask,
                                        const unsigned char *defgw, const unsigned char *dnspri,
                                        const unsigned char *dnssec)
{
    netwWifiStartWithIp(ssid, textSsidLen(ssid), psk, psk_len, ip, netmask, defgw, dnspri, dnssec);
}

void DeviceManager::netwWifiStartWithIp(const char *ssid, uint ssid_len, const char *psk,
                                        uint psk_len, const unsigned char *ip,
                                        const unsigned char *netmask, const unsigned char *defgw,
                                        const unsigned char *dnspri, const unsigned char *dnssec)
{
    // A network that is not in the scan table is not joined (reported as a refusal).
    const auto args = std::make_shared<const JoinArgs>(ssid, ssid_len, psk, psk_len, ip, netmask,
                                                       defgw, dnspri, dnssec);
    handOverIf(DEVICE_CMD_NETW_START, GuardWifiUp | GuardNeedsConn, [this, args] {
        if (!selectScannedNetw(args->ssid(), args->ssidLen(), args->psk(), args->pskLen()))
            return false;
        setStaticAddress(args->address(0), args->address(1), args->address(2), args->address(3),
                         args->address(4));
        return true;
    });
}

void DeviceManager::testNetwConfig()
{
    handOverIf(DEVICE_CMD_NETW_START, GuardNeedsConn, [this] {
        const netw_config_t *cfg = conn->netw_config;
        if (!cfg)
            return false;
        const uint8_t *b = cfg->bytes;
        const bool wifi = b[NETW_CONFIG_SSID_LEN] != 0;
        clearJoinRecord(conn);
        if (wifi) {
            // Command 9 kept only a record whose lengths fit their fields.
            conn->join.reserved0 = joinFieldZero;
            conn->join.security = b[NETW_CONFIG_SECURITY];
            conn->join.key_len = b[NETW_CONFIG_KEY_LEN];
            conn->join.ssid_len = b[NETW_CONFIG_SSID_LEN];
            conn->join.scan_byte = 0;
            conn->join.reserved1 = joinFieldZero;
            memcpy(conn->join_ssid, b + NETW_CONFIG_SSID, STN_CONN_JOIN_SSID_SIZE);
            memcpy(conn->join_key, b + NETW_CONFIG_KEY, keyMax);
            conn->join_flag = b[NETW_CONFIG_JOIN_FLAG];
        } else {
            conn->join_flag = 1;
        }
        joinRetryAllowed = false;
        freshJoin = false;
        if (wifi && !isWifiInitialised()) {
            log(LogKey::ExistingConfig);
            return false;
        }
        memset(&conn->ip_static, 0, sizeof conn->ip_static);
        static const uint8_t none[4] = {0, 0, 0, 0};
        if (memcmp(b + NETW_CONFIG_IPV4, none, sizeof none) != 0)
            memcpy(&conn->ip_static, b + NETW_CONFIG_IPV4, sizeof conn->ip_static);
        log(LogKey::ExistingConfig);
        return true;
    });
}

void DeviceManager::netwEthStartWithDHCP()
{
    netwEthStartWithIp(nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DeviceManager::netwEthStartWithIp(const unsigned char *ip, const unsigned char *netmask,
                                       const unsigned char *defgw, const unsigned char *dnspri,
                                       const unsigned char *dnssec)
{
    const auto args = std::make_shared<const JoinArgs>(nullptr, 0, nullptr, 0, ip, netmask, defgw,
                                                       dnspri, dnssec);
    handOver(DEVICE_CMD_NETW_START, GuardNeedsConn, [this, args] {
        prepareEthJoin();
        setStaticAddress(args->address(0), args->address(1), args->address(2), args->address(3),
                         args->address(4));
    });
}

void DeviceManager::netwSaveConfig()
{
    handOver(DEVICE_CMD_NETW_SAVE_CONFIG, GuardNeedsConn);
}

void DeviceManager::wifiRelease()
{
    handOver(DEVICE_CMD_WIFI_RELEASE, GuardWifiUp | GuardNeedsConn);
}

void DeviceManager::ethLinkCheck()
{
    handOver(DEVICE_CMD_ETH_LINK_CHECK, GuardNeedsConn);
}

void DeviceManager::wifiAddNetw(const wifi_ap_t *netw)
{
    if (!netw)
        return;
    // No command: the table is written while the worker is idle (perhaps once a slow ping has
    // ended, so from a copy).
    whileIdle(GuardNeedsConn, [this, entry = *netw]() mutable {
        entry.ssid_len = uint8_t(entrySsidLen(entry));
        int slot = -1;
        for (int i = 0; i < STN_CONN_SCAN_SLOTS && slot < 0; ++i) {
            const wifi_ap_t *e = conn->scan_table[i];
            if (!e || sameSsid(*e, entry))
                slot = i;
        }
        if (slot < 0)
            slot = STN_CONN_SCAN_SLOTS - 1;
        if (!conn->scan_table[slot]) {
            conn->scan_table[slot] = static_cast<wifi_ap_t *>(malloc(sizeof(wifi_ap_t)));
            if (!conn->scan_table[slot])
                return false;
        }
        *conn->scan_table[slot] = entry;
        return false;
    });
}

// ---- GUI-side helpers (called inside a store step: the worker is idle) ----

int DeviceManager::findScannedNetw(const char *ssid, size_t ssidLen)
{
    if (!conn || !ssid || ssidLen > STN_SSID_MAX)
        return -1;
    for (int i = 0; i < STN_CONN_SCAN_SLOTS; ++i) {
        const wifi_ap_t *e = conn->scan_table[i];
        if (!e)
            return -1;
        if (entrySsidLen(*e) == ssidLen && memcmp(e->ssid, ssid, ssidLen) == 0)
            return i;
    }
    return -1;
}

bool DeviceManager::selectScannedNetw(const char *ssid, size_t ssidLen, const char *psk,
                                      uint psk_len)
{
    const int i = findScannedNetw(ssid, ssidLen);
    if (i < 0)
        return false;
    const wifi_ap_t &e = *conn->scan_table[i];
    clearJoinRecord(conn);
    conn->join.security = e.security;
    conn->join.ssid_len = uint32_t(entrySsidLen(e));
    conn->join.scan_byte = e.scan_byte;
    memcpy(conn->join_ssid, e.ssid, entrySsidLen(e));
    conn->join_flag = 1;

    const unsigned product = conn->product_id;
    const unsigned fw = conn->fw_version;
    joinRetryAllowed =
        ((product == 250 || product == 251) && (fw == 0 || fw >= 69)) || product == 241;
    freshJoin = true;

    // The key field holds at most 64 bytes; a longer length is cut there rather than read
    // past the caller's text or the field.
    const uint8_t keyLen = psk ? std::min<uint8_t>(uint8_t(psk_len & 0xFF), keyMax) : 0;
    conn->join.reserved0 = joinFieldZero;
    conn->join.key_len = keyLen;
    conn->join.reserved1 = joinFieldZero;
    if (keyLen)
        memcpy(conn->join_key, psk, keyLen);
    return true;
}

void DeviceManager::setStaticAddress(const unsigned char *ip, const unsigned char *netmask,
                                     const unsigned char *defgw, const unsigned char *dnspri,
                                     const unsigned char *dnssec)
{
    memset(&conn->ip_static, 0, sizeof conn->ip_static);
    if (!ip)
        return;
    // An address that is not given stays 0 (none); the callers pass all five together.
    auto put = [](uint32_t &field, const unsigned char *a) {
        if (a)
            memcpy(&field, a, sizeof field);
    };
    put(conn->ip_static.address, ip);
    put(conn->ip_static.netmask, netmask);
    put(conn->ip_static.gateway, defgw);
    put(conn->ip_static.dns1, dnspri);
    put(conn->ip_static.dns2, dnssec);
}

void DeviceManager::prepareEthJoin()
{
    clearJoinRecord(conn);
    conn->join_flag = 1;
    joinRetryAllowed = false;
    freshJoin = true;
}

QByteArray DeviceManager::addressText(uint32_t address)
{
    return ipv4ToText(address);
}

// ---- worker: commands 9 to 15 ----

void DeviceManager::runGetNetwConfig()
{
    uint8_t *value = nullptr;
    uint16_t len = 0;
    if (stn_get_config(conn, STN_ITEM_NETW_CONFIG, &value, &len) != 0) {
        free(value);
        fail();
        return;
    }
    // Only a whole record whose lengths fit their fields is kept: its lengths become copy and
    // send lengths of the join. A longer value is cut to the record; anything else counts as
    // no stored configuration.
    const bool whole = value && len >= NETW_CONFIG_SIZE &&
                       value[NETW_CONFIG_SSID_LEN] <= STN_SSID_MAX &&
                       value[NETW_CONFIG_KEY_LEN] <= keyMax;
    netw_config_t *cfg = whole ? static_cast<netw_config_t *>(malloc(sizeof *cfg)) : nullptr;
    if (cfg)
        memcpy(cfg->bytes, value, NETW_CONFIG_SIZE);
    if (value) {
        explicit_bzero(value, len);
        free(value);
    }
    if (whole && !cfg) {
        fail();
        return;
    }
    if (len > 0 && !whole)
        qCWarning(lcStation) << "stored network configuration refused:" << len << "bytes";
    releaseHeldConfig(conn);
    conn->netw_config = cfg;
    if (!cfg) {
        emit netwFoundConfig(0);
        return;
    }
    emit netwFoundConfig(cfg->bytes[NETW_CONFIG_SSID_LEN] != 0 ? 1 : 2);
}

void DeviceManager::runWifiInit()
{
    switch (stn_wifi_init(conn)) {
    case 0:
        wifiInitialised = 1;
        emit wifiInitOK();
        break;
    case -3:
        emitInterfaceChange();
        break;
    case -2:
        emit privateDeviceError(true, DEVICE_ERR_WIFI_INIT_REFUSED);
        break;
    default:
        fail();
        break;
    }
}

void DeviceManager::deliverScanEntry()
{
    std::pair<unsigned, wifi_ap_t> next;
    {
        std::lock_guard<std::mutex> lock(scanQueueLock);
        if (scanQueue.empty())
            return;
        next = scanQueue.front();
        scanQueue.pop_front();
    }
    if (next.first >= STN_CONN_SCAN_SLOTS)
        return;
    guiScan[next.first] = next.second;
    emit wifiNewNetw(&guiScan[next.first]);
}

void DeviceManager::runWifiProbe()
{
    for (wifi_ap_t *&slot : conn->scan_table) {
        free(slot);
        slot = nullptr;
    }
    if (stn_wifi_scan_start(conn, ssidFilterLen ? ssidFilter : nullptr, ssidFilterLen) != 0) {
        fail();
        return;
    }
    emit wifiProbeStarted(true);
    for (unsigned slot = 0;; ++slot) {
        const int rc = slot < scanEntriesMax ? stn_wifi_scan_next(conn, slot) : -1;
        if (rc == 1) {
            // The table holds 50 networks; further entries are read (so the reply stream stays
            // in step) and dropped. Each entry travels by value to the GUI thread, which keeps
            // it for the receivers (deliverScanEntry).
            if (slot < STN_CONN_SCAN_SLOTS && conn->scan_table[slot]) {
                {
                    std::lock_guard<std::mutex> lock(scanQueueLock);
                    scanQueue.emplace_back(slot, *conn->scan_table[slot]);
                }
                // By name: the call carries nothing the worker wrote.
                QMetaObject::invokeMethod(this, "deliverScanEntry", Qt::QueuedConnection);
            }
            continue;
        }
        if (slot > STN_CONN_SCAN_SLOTS)
            qCInfo(lcStation) << "scan: kept" << STN_CONN_SCAN_SLOTS << "of" << slot << "networks";
        switch (rc) {
        case 0:
            emit wifiProbeComplete(true);
            return;
        case -2:
            emit wifiProbeComplete(false);
            return;
        case -3:
            emitInterfaceChange();
            return;
        default:
            fail();
            emit wifiProbeComplete(false);
            return;
        }
    }
}

int DeviceManager::joinNetw(int32_t *status)
{
    const int rc = stn_wifi_join(conn, status);
    if (rc != -1)
        log(LogKey::JoinDone, QVariantList{rc == 0, uint(*status)});
    return rc;
}

int DeviceManager::runDhcp()
{
    memset(&conn->ip_static, 0, sizeof conn->ip_static);
    memset(&conn->ip_reported, 0, sizeof conn->ip_reported);
    int rc = stn_dhcp_start(conn, STN_DHCP_TIMEOUT_MS);
    if (rc == -1)
        return rc;
    log(LogKey::DHCPDone, rc == 0);
    if (rc != 0)
        return rc;
    // An address that cannot be read after a good DHCP is a broken exchange, not a refusal.
    rc = stn_get_ip_info(conn);
    if (rc != 0)
        return -1;
    const ipv4_settings_t &ip = conn->ip_reported;
    QVariantList addresses;
    for (uint32_t a : {ip.address, ip.netmask, ip.gateway, ip.dns1, ip.dns2})
        addresses << QString::fromLatin1(addressText(a));
    log(LogKey::IpInfo, addresses);
    publishConnState(); // ipInfo() for the receivers of what follows
    return 0;
}

int DeviceManager::setStaticIp()
{
    return stn_set_static_ip(conn);
}

int DeviceManager::checkNetw(int32_t *status, int *marker)
{
    *marker = 0;
    const int rc = stn_netw_check(conn, status);
    if (rc == -1)
        return rc;
    if (rc == 0) {
        if (freshJoin) {
            // A fresh join that the station accepted with status 1 leaves the marker behind;
            // any other status removes it.
            *marker = *status == 1 ? stn_set_config(conn, STN_ITEM_NETW_MARKER, nullptr, 0)
                                   : stn_delete_config(conn, STN_ITEM_NETW_MARKER, STN_INDEX_ALL);
        } else {
            uint8_t *value = nullptr;
            uint16_t len = 0;
            *marker = stn_get_config(conn, STN_ITEM_NETW_MARKER, &value, &len);
            free(value);
            if (*marker == 0 && *status == 1 && len == 0) {
                *status = -22;
                *marker = -2;
            }
        }
    }
    log(LogKey::NetwCheck, QVariantList{rc == 0, int(*status), *marker});
    return *marker != 0 ? *marker : rc;
}

int DeviceManager::leaveNetw()
{
    return stn_wifi_leave(conn);
}

void DeviceManager::runNetwStart()
{
    const bool wifi = conn->join.ssid_len != 0;
    const bool dhcp = conn->ip_static.address == 0;
    logJoinStart(wifi, dhcp);

    JoinPass pass = JoinPass::Retry;
    while (pass == JoinPass::Retry)
        pass = joinPass(wifi, dhcp);
    if (pass == JoinPass::Ended)
        return;

    // Down.
    if (!wifi) {
        emit netwDownDone(true);
        return;
    }
    const int rc = leaveNetw();
    if (!netwStepEnded(rc))
        emit netwDownDone(rc == 0);
}

void DeviceManager::logJoinStart(bool wifi, bool dhcp)
{
    QVariantList start;
    if (wifi) {
        start << uint(conn->join.reserved0) << uint(conn->join.security)
              << uint(conn->join.scan_byte) << uint(conn->join.reserved1)
              << QByteArray(reinterpret_cast<const char *>(conn->join_ssid),
                            int(std::min<uint32_t>(conn->join.ssid_len, STN_SSID_MAX)));
    } else {
        start << QStringLiteral("ETH");
    }
    start << dhcp;
    if (!dhcp) {
        const ipv4_settings_t &ip = conn->ip_static;
        for (uint32_t a : {ip.address, ip.netmask, ip.gateway, ip.dns1, ip.dns2})
            start << QString::fromLatin1(addressText(a));
    }
    log(LogKey::JoinStart, start);
}

// -3 and -1 of a step end the command at once: no signal of the step, no leave.
bool DeviceManager::netwStepEnded(int rc)
{
    if (rc == -3)
        emitInterfaceChange();
    else if (rc == -1)
        fail();
    return rc == -3 || rc == -1;
}

// One pass of the join: step 0 (the link, Wi-Fi only), then the address and the check; a
// failure is reported here unless the pass is retried.
DeviceManager::JoinPass DeviceManager::joinPass(bool wifi, bool dhcp)
{
    int32_t joinStatus = 0;
    if (wifi) {
        const int rc = joinNetw(&joinStatus);
        if (netwStepEnded(rc))
            return JoinPass::Ended;
        if (rc != 0) {
            emit netwLinkStatus(false, uint(joinStatus));
            return JoinPass::Done;
        }
    }
    emit netwLinkStatus(true, uint(joinStatus));

    int32_t checkStatus = 0;
    bool checked = false;
    const JoinPass step = addressAndCheck(dhcp, &checkStatus, &checked);
    if (step != JoinPass::Failed)
        return step;

    // A failed step after a link from the scan table is retried once with join flag 0.
    if (joinRetryAllowed && conn->join_flag == 1) {
        conn->join_flag = 0;
        log(LogKey::WifiChangePwSv, 0);
        return netwStepEnded(leaveNetw()) ? JoinPass::Ended : JoinPass::Retry;
    }
    if (checked)
        emit netwCheckDone(false, uint(checkStatus));
    else if (dhcp)
        emit netwDHCPDone(false);
    else
        emit netwStaticDone(false);
    return JoinPass::Done;
}

// Step 1 (DHCP) or 2 (static address), then step 3 (the network check). On Failed, *checked
// says whether the check ran and *checkStatus holds its status.
DeviceManager::JoinPass DeviceManager::addressAndCheck(bool dhcp, int32_t *checkStatus,
                                                       bool *checked)
{
    int rc = dhcp ? runDhcp() : setStaticIp();
    if (netwStepEnded(rc))
        return JoinPass::Ended;
    if (rc != 0)
        return JoinPass::Failed;
    if (dhcp)
        emit netwDHCPDone(true);
    else
        emit netwStaticDone(true);
    int marker = 0;
    rc = checkNetw(checkStatus, &marker);
    if (netwStepEnded(rc))
        return JoinPass::Ended;
    *checked = true;
    if (rc != 0)
        return JoinPass::Failed;
    emit netwCheckDone(true, uint(*checkStatus));
    return JoinPass::Done;
}

void DeviceManager::runNetwSaveConfig()
{
    releaseHeldConfig(conn);
    auto *cfg = static_cast<netw_config_t *>(calloc(1, sizeof(netw_config_t)));
    if (!cfg) {
        emit netwConfigSaved(false);
        return;
    }
    uint8_t *b = cfg->bytes;
    const uint8_t ssidLen = uint8_t(std::min<uint32_t>(conn->join.ssid_len, STN_SSID_MAX));
    const uint8_t keyLen = uint8_t(std::min<uint32_t>(conn->join.key_len, keyMax));
    memcpy(b + NETW_CONFIG_SSID, conn->join_ssid, ssidLen);
    b[NETW_CONFIG_SSID_LEN] = ssidLen;
    memcpy(b + NETW_CONFIG_KEY, conn->join_key, keyLen);
    b[NETW_CONFIG_KEY_LEN] = keyLen;
    b[NETW_CONFIG_SECURITY] = uint8_t(conn->join.security);
    memcpy(b + NETW_CONFIG_IPV4, &conn->ip_static, sizeof conn->ip_static);
    b[NETW_CONFIG_JOIN_FLAG] = conn->join_flag;
    conn->netw_config = cfg;
    if (stn_set_config(conn, STN_ITEM_NETW_CONFIG, b, NETW_CONFIG_SIZE) != 0) {
        emit privateDeviceError(true, DEVICE_ERR_CONFIG_NOT_SAVED);
        return;
    }
    emit netwConfigSaved(true);
}

void DeviceManager::runWifiRelease()
{
    switch (stn_status_request(conn, STN_MSG_WIFI_RELEASE)) {
    case 0:
        wifiInitialised = 0;
        emit wifiReleaseOK();
        break;
    case -3:
        emitInterfaceChange();
        break;
    case -2:
        emit privateDeviceError(true, DEVICE_ERR_WIFI_RELEASE_REFUSED);
        break;
    default:
        fail();
        break;
    }
}

void DeviceManager::runEthLinkCheck()
{
    int32_t state = 0;
    if (stn_eth_link_state(conn, &state) != 0) {
        fail();
        return;
    }
    // A change between up and down means the station switched interfaces: its Wi-Fi must be
    // initialised again.
    if (state == 1) {
        if (ethLink == 2)
            wifiInitialised = 0;
        ethLink = 1;
    } else if (state == 0) {
        if (ethLink == 1)
            wifiInitialised = 0;
        ethLink = 2;
    } else {
        ethLink = 0;
    }
    emit ethLinkState(state == 1);
}
