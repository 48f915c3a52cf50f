/* Station message codec; the contracts are in stn_codec.h. */
#include "stn_codec.h"

#include <string.h>

#include "bytes.h"
#include "stn_msg_internal.h"

/* Builds and parses station messages by placing each field at a fixed byte offset, so no record is
   ever copied whole onto or off the wire. Builders that take a capacity go through stn_msg_begin,
   which checks the whole size and writes the header; they fill the payload at offset 4 only once
   it has succeeded. Whole-message parsers go through stn_parse_msg_header, which bounds the
   announced length, before they touch the payload. Payload parsers start after the header and
   check their own minimum length. Nothing is kept between calls; results live in the caller's
   buffers and records. */
_Static_assert(sizeof(stn_msg_hdr_t) == 4, "station header is 4 bytes");
/* stn_parse_scan_entry uses this size as the minimum wire length, so padding in the record would
   make it refuse complete 44-byte entries. */
_Static_assert(sizeof(wifi_ap_t) == 44, "scan entry is 44 bytes");
_Static_assert(sizeof(wifi_join_t) == 24, "join head is 24 bytes");
/* stn_build_static_ip takes its payload length from this size but writes five 4-byte fields at
   fixed offsets; a larger record would announce bytes that are not written. */
_Static_assert(sizeof(ipv4_settings_t) == 20, "IPv4 settings are 20 bytes");

int stn_msg_begin(uint8_t *buf, size_t cap, uint16_t type, size_t payload_len)
{
    /* The payload limit is tested before the sum, so a huge payload_len cannot wrap STN_HDR_LEN +
       payload_len to a small number. It also keeps the length within 16 bits. A 7-byte payload
       needs a capacity of 11. */
    if (!buf || payload_len > STN_MAX_PAYLOAD || cap < STN_HDR_LEN + payload_len)
        return -1;
    /* Writing can no longer fail: the capacity covers the whole message. */
    bytes_put_le16(buf, cap, 0, type);
    bytes_put_le16(buf, cap, 2, (uint16_t)payload_len);
    return (int)(STN_HDR_LEN + payload_len);
}

/* Checks a message against one expected type. No payload pointer is returned: callers read from
   msg + STN_HDR_LEN. hdr->type is looked at only after the header parse has succeeded. */
int stn_msg_payload(stn_msg_hdr_t *hdr, const uint8_t *msg, size_t n, uint16_t type)
{
    if (stn_parse_msg_header(hdr, msg, n) != 0 || hdr->type != type)
        return -1;
    return 0;
}

/* An address as its 4 bytes in memory order, whatever the host's endianness. */
static void put_addr(uint8_t *buf, size_t cap, size_t off, uint32_t field)
{
    bytes_put(buf, cap, off, &field, 4);
}

/* The reverse of put_addr: the bytes go straight into the field's storage, with no integer
   conversion. */
static uint32_t get_addr(const uint8_t *buf, size_t len, size_t off)
{
    uint32_t field = 0;
    bytes_get(buf, len, off, &field, 4);
    return field;
}

/* Unlike stn_msg_begin, this writes the length as given, without comparing it to STN_MAX_PAYLOAD.
   The caller must provide room for 4 bytes. */
int stn_build_header(uint8_t *buf, uint16_t type, uint16_t length)
{
    if (!buf)
        return -1;
    bytes_put_le16(buf, STN_HDR_LEN, 0, type);
    bytes_put_le16(buf, STN_HDR_LEN, 2, length);
    return STN_HDR_LEN;
}

static int build_empty(uint8_t *buf, size_t cap, uint16_t type)
{
    return stn_msg_begin(buf, cap, type, 0);
}

int stn_build_ping(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_PING);
}

int stn_build_reboot(uint8_t *buf, size_t cap)
{
    int total = stn_msg_begin(buf, cap, STN_MSG_REBOOT, 1);
    /* A successful total is at least 4, so a positive value means the header is written and the
       payload fits. The builders rely on this and do not test the writes that follow. */
    if (total > 0)
        bytes_put_u8(buf, cap, 4, 0);
    return total;
}

int stn_build_fw_begin(uint8_t *buf, size_t cap, uint32_t image_size)
{
    /* The 7 payload bytes are kind (1) at offset 4, image size (4) at 5 and chunk size (2) at 9. */
    int total = stn_msg_begin(buf, cap, STN_MSG_FW_BEGIN, 7);
    if (total > 0) {
        bytes_put_u8(buf, cap, 4, 1);
        bytes_put_le32(buf, cap, 5, image_size);
        /* Announces the same limit that stn_msg_begin enforces on each chunk, so the two cannot
           drift apart. 1008 is 0x03F0 and is sent as F0 03. */
        bytes_put_le16(buf, cap, 9, STN_MAX_PAYLOAD);
    }
    return total;
}

int stn_build_fw_chunk(uint8_t *buf, size_t cap, const uint8_t *data, size_t n)
{
    /* A null pointer is accepted with n 0, which gives a message of the header alone. The upper
       limit on n is left to stn_msg_begin. */
    if (n > 0 && !data)
        return -1;
    int total = stn_msg_begin(buf, cap, STN_MSG_FW_CHUNK, n);
    if (total > 0 && n > 0)
        bytes_put(buf, cap, 4, data, n);
    return total;
}

int stn_build_fw_url(uint8_t *buf, size_t cap, uint8_t kind, const char *text)
{
    if (!text)
        return -1;
    /* Longer texts than a payload can carry are refused without reading past the bound. */
    size_t len = strnlen(text, STN_MAX_PAYLOAD);
    /* The kind byte takes one payload byte, so the longest text is 1007 characters, giving a
       1012-byte message. A result of 1008 means no NUL was found within the bound. */
    if (len >= STN_MAX_PAYLOAD)
        return -1;
    int total = stn_msg_begin(buf, cap, STN_MSG_FW_URL, len + 1);
    if (total > 0) {
        bytes_put_u8(buf, cap, 4, kind);
        bytes_put(buf, cap, 5, text, len);
    }
    return total;
}

int stn_build_hello(uint8_t *buf, size_t cap, uint32_t time,
                    const uint8_t nonce[STN_HELLO_NONCE_LEN])
{
    if (!nonce)
        return -1;
    /* 4 time bytes and 16 nonce bytes make a payload of 20; the nonce therefore starts at offset
       8. */
    int total = stn_msg_begin(buf, cap, STN_MSG_HELLO, 4 + STN_HELLO_NONCE_LEN);
    if (total > 0) {
        bytes_put_le32(buf, cap, 4, time);
        bytes_put(buf, cap, 8, nonce, STN_HELLO_NONCE_LEN);
    }
    return total;
}

/* Shared form of the get and delete requests, which differ only in the type. */
static int build_index_item(uint8_t *buf, size_t cap, uint16_t type, uint8_t index,
                            uint8_t item)
{
    int total = stn_msg_begin(buf, cap, type, 2);
    if (total > 0) {
        bytes_put_u8(buf, cap, 4, index);
        bytes_put_u8(buf, cap, 5, item);
    }
    return total;
}

int stn_build_get_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item)
{
    return build_index_item(buf, cap, STN_MSG_CONFIG_GET, index, item);
}

int stn_build_delete_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item)
{
    return build_index_item(buf, cap, STN_MSG_CONFIG_DELETE, index, item);
}

int stn_build_set_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item,
                         const uint8_t *value, size_t len)
{
    /* A missing value overrides whatever len the caller gave, and the message takes the empty form
       below. */
    if (!value)
        len = 0;
    /* Checked before rounding, so len + 1 cannot wrap. The limit of 1006 is even, so rounding up
       never exceeds it, and index and item bring the payload to 1008 at most. */
    if (len > STN_MAX_PAYLOAD - 2)
        return -1;
    /* The station stores even lengths only; an empty value still takes two zero bytes. */
    size_t padded = len == 0 ? 2 : (len + 1) & ~(size_t)1;
    /* A 5-byte value is rounded to (5 + 1) & ~1 = 6, giving a payload of 8 and a message of 12. A
       4-byte value gives (4 + 1) & ~1 = 4 and stays as it is. */
    int total = stn_msg_begin(buf, cap, STN_MSG_CONFIG_SET, padded + 2);
    if (total > 0) {
        bytes_put_u8(buf, cap, 4, index);
        bytes_put_u8(buf, cap, 5, item);
        /* Zeroing comes before the copy: the value then overwrites all but the padding. In the
           other order the value would be lost. */
        memset(buf + 6, 0, padded);
        if (len > 0)
            bytes_put(buf, cap, 6, value, len);
    }
    return total;
}

int stn_build_blob_read(uint8_t *buf, size_t cap, uint16_t offset)
{
    int total = stn_msg_begin(buf, cap, STN_MSG_BLOB_READ, 2);
    if (total > 0)
        bytes_put_le16(buf, cap, 4, offset);
    return total;
}

int stn_build_change_mac(uint8_t *buf, size_t cap, const char *current, const char *next)
{
    /* The bound of 18 is enough to tell 17 characters from more, without scanning a longer text to
       its end. Only the length is tested here; the pattern is the job of stn_mac_text_valid. */
    if (!current || !next || strnlen(current, STN_MAC_TEXT_LEN + 1) != STN_MAC_TEXT_LEN
        || strnlen(next, STN_MAC_TEXT_LEN + 1) != STN_MAC_TEXT_LEN)
        return -1;
    /* The two texts follow each other directly, at offsets 4 and 21, without a NUL or separator. */
    int total = stn_msg_begin(buf, cap, STN_MSG_CHANGE_MAC, 2 * STN_MAC_TEXT_LEN);
    if (total > 0) {
        bytes_put(buf, cap, 4, current, STN_MAC_TEXT_LEN);
        bytes_put(buf, cap, 4 + STN_MAC_TEXT_LEN, next, STN_MAC_TEXT_LEN);
    }
    return total;
}

int stn_build_wifi_init(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_WIFI_INIT);
}

int stn_build_wifi_scan(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_WIFI_SCAN);
}

static int build_ssid_msg(uint8_t *buf, size_t cap, uint16_t type, const uint8_t *ssid,
                          size_t len)
{
    /* The limit of 32 also lets the length fit its single byte. An empty SSID is allowed, even
       with a null pointer, and gives a 6-byte message. */
    if (len > STN_SSID_MAX || (len > 0 && !ssid))
        return -1;
    int total = stn_msg_begin(buf, cap, type, 2 + len);
    if (total > 0) {
        bytes_put_u8(buf, cap, 4, (uint8_t)len);
        bytes_put_u8(buf, cap, 5, 0);
        if (len > 0)
            bytes_put(buf, cap, 6, ssid, len);
    }
    return total;
}

int stn_build_wifi_scan_ssid(uint8_t *buf, size_t cap, const uint8_t *ssid, size_t len)
{
    return build_ssid_msg(buf, cap, STN_MSG_WIFI_SCAN_SSID, ssid, len);
}

int stn_build_wifi_leave(uint8_t *buf, size_t cap, const uint8_t *ssid, size_t len)
{
    return build_ssid_msg(buf, cap, STN_MSG_WIFI_LEAVE, ssid, len);
}

int stn_build_wifi_join(uint8_t *buf, size_t cap, const wifi_join_t *join, const uint8_t *ssid,
                        const uint8_t *key, uint8_t flag)
{
    /* The lengths come from the join record, so ssid and key must hold at least that many bytes.
       Both are limited before they enter the size sum, which keeps the payload at 121 bytes or
       less. */
    if (!join || join->ssid_len > STN_SSID_MAX || join->key_len > STN_KEY_MAX
        || (join->ssid_len > 0 && !ssid) || (join->key_len > 0 && !key))
        return -1;
    size_t s = join->ssid_len, k = join->key_len;
    /* The fixed 25 bytes are the 24-byte head and the closing flag. */
    int total = stn_msg_begin(buf, cap, STN_MSG_WIFI_JOIN, 25 + s + k);
    if (total > 0) {
        /* The array order is the wire order. Here the key length precedes the SSID length, the
           opposite of the order of the data behind the head. */
        const uint32_t head[6] = {join->reserved0, join->security, join->key_len,
                                  join->ssid_len,  join->scan_byte, join->reserved1};
        for (size_t i = 0; i < 6; i++)
            bytes_put_le32(buf, cap, 4 + 4 * i, head[i]);
        /* On the wire the SSID comes before the key. */
        if (s > 0)
            bytes_put(buf, cap, 28, ssid, s);
        if (k > 0)
            bytes_put(buf, cap, 28 + s, key, k);
        /* The flag follows the key directly, so its offset moves with both lengths. With a 5-byte
           SSID and an 8-byte key, the SSID is at 28, the key at 33 and the flag at 41, the last of
           42 bytes. */
        bytes_put_u8(buf, cap, 28 + s + k, flag);
    }
    return total;
}

static int build_u32(uint8_t *buf, size_t cap, uint16_t type, uint32_t v)
{
    int total = stn_msg_begin(buf, cap, type, 4);
    if (total > 0)
        bytes_put_le32(buf, cap, 4, v);
    return total;
}

int stn_build_dhcp_start(uint8_t *buf, size_t cap, uint32_t timeout_ms)
{
    return build_u32(buf, cap, STN_MSG_DHCP_START, timeout_ms);
}

int stn_build_netw_check(uint8_t *buf, size_t cap, uint32_t value)
{
    return build_u32(buf, cap, STN_MSG_NETW_CHECK, value);
}

int stn_build_static_ip(uint8_t *buf, size_t cap, const ipv4_settings_t *ip)
{
    if (!ip)
        return -1;
    int total = stn_msg_begin(buf, cap, STN_MSG_STATIC_IP, sizeof(ipv4_settings_t));
    if (total > 0) {
        put_addr(buf, cap, 4, ip->address);
        put_addr(buf, cap, 8, ip->netmask);
        put_addr(buf, cap, 12, ip->gateway);
        put_addr(buf, cap, 16, ip->dns1);
        put_addr(buf, cap, 20, ip->dns2);
    }
    return total;
}

int stn_build_eth_link_state(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_ETH_LINK);
}

int stn_build_rf_coupling_start(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_RF_COUPLING_START);
}

int stn_build_rf_coupling_stop(uint8_t *buf, size_t cap)
{
    return build_empty(buf, cap, STN_MSG_RF_COUPLING_STOP);
}

/* Takes the six raw address bytes, not the 17-character text that stn_build_change_mac sends. The
   type is the caller's choice; the message is 10 bytes. */
int stn_msg_build_addr(uint8_t *buf, size_t cap, uint16_t type, const uint8_t *addr)
{
    if (!addr)
        return -1;
    int total = stn_msg_begin(buf, cap, type, STN_MAC_LEN);
    if (total > 0)
        bytes_put(buf, cap, 4, addr, STN_MAC_LEN);
    return total;
}

int stn_build_rf_coupling_accept(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN])
{
    return stn_msg_build_addr(buf, cap, STN_MSG_RF_COUPLING_ACCEPT, addr);
}

int stn_build_rf_coupling_decline(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN])
{
    return stn_msg_build_addr(buf, cap, STN_MSG_RF_COUPLING_DECLINE, addr);
}

/* ---- parsers ---- */

int stn_parse_header(stn_msg_hdr_t *dst, const uint8_t *msg, size_t n)
{
    if (!dst || !msg || bytes_get_le16(msg, n, 0, &dst->type) != 0
        || bytes_get_le16(msg, n, 2, &dst->length) != 0)
        return -1;
    return 0;
}

/* Bytes beyond the announced payload are tolerated: a length of 4 passes with n of 8 or more and
   fails with 7. Parsers that copy hdr.length bytes depend on both limits checked here. */
int stn_parse_msg_header(stn_msg_hdr_t *dst, const uint8_t *msg, size_t n)
{
    if (stn_parse_header(dst, msg, n) != 0 || dst->length > STN_MAX_PAYLOAD
        || !bytes_fit(n, STN_HDR_LEN, dst->length))
        return -1;
    return 0;
}

/* Plain range tests do not depend on the locale and, unlike isxdigit, are defined for negative
   char values. */
static int hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int stn_mac_text_valid(const char *text, size_t len)
{
    /* The length is the caller's, so the text needs no terminating NUL. */
    if (!text || len != STN_MAC_TEXT_LEN)
        return 0;
    for (size_t i = 0; i < len; i++) {
        /* Every third character, at index 2, 5, 8, 11 and 14, must be a colon; the other twelve
           must be hex digits of either case. */
        int ok = i % 3 == 2 ? text[i] == ':' : hex_digit(text[i]);
        if (!ok)
            return 0;
    }
    return 1;
}

static int parse_status_of(stn_status_msg_t *dst, const uint8_t *msg, size_t n, uint16_t type)
{
    /* The length must be exactly 4. Type 0x003F also carries the 24-byte address report, which a
       minimum-length test would misread as a status. */
    if (!dst || stn_msg_payload(&dst->hdr, msg, n, type) != 0 || dst->hdr.length != 4)
        return -1;
    return stn_parse_i32(&dst->status, msg + STN_HDR_LEN, dst->hdr.length);
}

int stn_parse_status(stn_status_msg_t *dst, const uint8_t *msg, size_t n)
{
    return parse_status_of(dst, msg, n, STN_MSG_STATUS);
}

int stn_parse_rf_status(stn_status_msg_t *dst, const uint8_t *msg, size_t n)
{
    return parse_status_of(dst, msg, n, STN_MSG_RF_STATUS);
}

int stn_parse_fw_status(stn_fw_status_msg_t *dst, const uint8_t *msg, size_t n)
{
    /* Only the first payload byte is used, so longer replies are accepted. */
    if (!dst || stn_msg_payload(&dst->hdr, msg, n, STN_MSG_FW_STATUS) != 0
        || dst->hdr.length < 1)
        return -1;
    return bytes_get_u8(msg, n, STN_HDR_LEN, &dst->status);
}

int stn_parse_config_value(stn_config_value_msg_t *dst, const uint8_t *msg, size_t n)
{
    if (!dst || stn_msg_payload(&dst->hdr, msg, n, STN_MSG_CONFIG_VALUE) != 0)
        return -1;
    /* The header check has limited the length to 1008, the size of dst->value. Bytes of value past
       hdr.length are not written. */
    if (dst->hdr.length > 0)
        return bytes_get(msg, n, STN_HDR_LEN, dst->value, dst->hdr.length);
    return 0;
}

/* Accepts any well-formed message and reports its type, so a return of 0 does not mean that a
   pairing event arrived. Callers must test dst->type. */
int stn_parse_rf_event(rf_coupling_event_t *dst, const uint8_t *msg, size_t n)
{
    stn_msg_hdr_t hdr;
    if (!dst || stn_parse_msg_header(&hdr, msg, n) != 0)
        return -1;
    /* From here on, reads are limited by the announced length rather than n, so bytes after the
       message cannot pass for payload. */
    const uint8_t *p = msg + STN_HDR_LEN;
    size_t len = hdr.length;
    dst->type = hdr.type;
    switch (hdr.type) {
    case STN_MSG_RF_OFFER_0:
    case STN_MSG_RF_OFFER:
        memset(dst->data, 0, sizeof dst->data);
        if (len < 7) {
            /* An offer without its address must never be answered as one. */
            dst->type |= STN_RF_EVENT_TRUNCATED;
            break;
        }
        bytes_get(p, len, 0, dst->data, 7);
        break;
    case STN_MSG_RF_VALUE:
    case STN_MSG_RF_VALUE_END:
        memset(dst->data, 0, sizeof dst->data);
        if (len >= 4)
            bytes_get(p, len, 0, dst->data, 4);
        break;
    case STN_MSG_RF_EVENT_A5:
    case STN_MSG_RF_EVENT_A8:
        memset(dst->data, 0, sizeof dst->data);
        if (len >= 10) {
            /* Payload bytes 2 to 9 fill all of data; data[6], which received byte 8, is then
               replaced. The copy must come first or it would undo the replacement. */
            bytes_get(p, len, 2, dst->data, 8);
            if (hdr.type == STN_MSG_RF_EVENT_A5)
                dst->data[6] = p[1] == 0x46 ? 7 : 0;
            else
                dst->data[6] = p[6];
        }
        break;
    default:
        break; /* the type alone; the data stays as it was */
    }
    return 0;
}

int stn_parse_i32(int32_t *dst, const uint8_t *payload, size_t n)
{
    uint32_t v;
    /* Decoded unsigned, then converted, so negative values survive: F8 FF FF FF reads as
       0xFFFFFFF8 and becomes -8. dst is written only on success. */
    if (!dst || !payload || bytes_get_le32(payload, n, 0, &v) != 0)
        return -1;
    *dst = (int32_t)v;
    return 0;
}

int stn_parse_scan_entry(wifi_ap_t *dst, const uint8_t *payload, size_t n)
{
    if (!dst || !payload || n < sizeof(wifi_ap_t))
        return -1;
    /* The 44-byte test above covers each read below, so the results are not tested: the name spans
       4 to 35 and the extra bytes 36 to 43. */
    bytes_get_u8(payload, n, 0, &dst->ssid_len);
    bytes_get_u8(payload, n, 1, &dst->scan_byte);
    bytes_get_u8(payload, n, 2, &dst->security);
    bytes_get_u8(payload, n, 3, &dst->signal_level);
    bytes_get(payload, n, 4, dst->ssid, sizeof dst->ssid);
    bytes_get(payload, n, 36, dst->extra, sizeof dst->extra);
    /* Every consumer copies ssid_len bytes out of the 32-byte name. */
    if (dst->ssid_len > STN_SSID_MAX)
        dst->ssid_len = STN_SSID_MAX;
    return 0;
}

int stn_parse_ip_info(stn_ip_info_t *dst, const uint8_t *payload, size_t n)
{
    if (!dst || !payload || n < 24)
        return -1;
    /* The leading word is a little-endian integer, while the five addresses after it keep their
       byte order through get_addr. */
    bytes_get_le32(payload, n, 0, &dst->word);
    dst->ip.address = get_addr(payload, n, 4);
    dst->ip.netmask = get_addr(payload, n, 8);
    dst->ip.gateway = get_addr(payload, n, 12);
    dst->ip.dns1 = get_addr(payload, n, 16);
    dst->ip.dns2 = get_addr(payload, n, 20);
    return 0;
}

/* Common start of the hello forms. form is a minimum length, not an exact one, so a longer payload
   passes. */
static int parse_hello_common(stn_hello_reply_t *dst, const uint8_t *payload, size_t n,
                              size_t form)
{
    if (!dst || !payload || n < form)
        return -1;
    /* Clearing first gives fields absent from a form a defined value, such as extra[1] in the
       23-byte form. */
    memset(dst, 0, sizeof *dst);
    bytes_get(payload, n, 0, dst->station_id, sizeof dst->station_id);
    dst->product_id = STN_PRODUCT_ID_DEFAULT;
    return 0;
}

int stn_parse_hello_23(stn_hello_reply_t *dst, const uint8_t *payload, size_t n)
{
    if (parse_hello_common(dst, payload, n, 23) != 0)
        return -1;
    /* The version is a single byte in this form, so it is read into a byte and widened; the high
       half of fw_version is 0. The value follows at 18. */
    uint8_t fw;
    bytes_get_u8(payload, n, 17, &fw);
    dst->fw_version = fw;
    bytes_get_le32(payload, n, 18, &dst->value);
    bytes_get_u8(payload, n, 22, &dst->extra[0]);
    return 0;
}

/* The two-byte version shifts the later fields by one against the 23-byte form: version at 17,
   value at 19, extra at 23, ending at 25. */
static int parse_hello_long(stn_hello_reply_t *dst, const uint8_t *payload, size_t n,
                            size_t form)
{
    if (parse_hello_common(dst, payload, n, form) != 0)
        return -1;
    bytes_get_le16(payload, n, 17, &dst->fw_version);
    bytes_get_le32(payload, n, 19, &dst->value);
    bytes_get(payload, n, 23, dst->extra, 2);
    return 0;
}

/* A 26-byte payload is accepted too, but its last byte is ignored and the default product id
   stays. The caller has to pick the parser by length. */
int stn_parse_hello_25(stn_hello_reply_t *dst, const uint8_t *payload, size_t n)
{
    return parse_hello_long(dst, payload, n, 25);
}

int stn_parse_hello_26(stn_hello_reply_t *dst, const uint8_t *payload, size_t n)
{
    if (parse_hello_long(dst, payload, n, 26) != 0)
        return -1;
    /* Replaces the default set by parse_hello_common with the byte after the 25-byte layout. */
    return bytes_get_u8(payload, n, 25, &dst->product_id);
}

/* The entries are matched by position, so their order must follow the struct. Start and stop share
   a signature, as do accept and decline, so the compiler would not notice a swap. */
const stn_rf_coupling_ops_t stn_rf_coupling_ops = {
    stn_build_rf_coupling_start, stn_build_rf_coupling_stop, stn_build_rf_coupling_accept,
    stn_build_rf_coupling_decline, stn_parse_rf_status,
};
