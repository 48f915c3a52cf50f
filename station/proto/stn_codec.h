/*
 * Station message codec: the little-endian type-length-value messages the wizard and the
 * station exchange above the accessory link.
 *
 * A message is a 4-byte header (16-bit type, 16-bit payload length, both little-endian; the
 * header is not counted) followed by at most STN_MAX_PAYLOAD payload bytes. Each message
 * travels as the data of one link data transfer.
 *
 * Builders take the output buffer and its capacity and return the message's total length
 * (header included), or -1 when the buffer is absent, the capacity is smaller than the
 * message or an input is out of range (an SSID above 32 bytes, a key above 64, a chunk above
 * 1008, ...). They write every byte of the message, padding included, and nothing beyond it;
 * on -1 nothing is written.
 *
 * Parsers take the destination record, the received bytes and the number of bytes that may
 * be read, and return 0 or -1 (a missing argument, a wrong type or a wrong length, a header
 * announcing more than STN_MAX_PAYLOAD bytes, or fewer bytes present than the header
 * announces). A parser never reads outside [msg, msg + n) and leaves its destination
 * unspecified on -1. Whole-message parsers read from the start of a message (header first);
 * payload parsers read from the first payload byte.
 *
 * All integers are written and read byte by byte (bytes.h), never by copying structures, so
 * the records below are host-order views whatever the host's endianness.
 *
 * The codec keeps no state: any thread may call any function at any time.
 */
#ifndef ORVALON_STN_CODEC_H
#define ORVALON_STN_CODEC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes fixed by the station. STN_MAX_PAYLOAD is the one value for the largest payload: the
 * firmware chunk limit, the chunk size announced to the station and the message buffer all
 * derive from it. */
enum {
    STN_HDR_LEN = 4,
    STN_MAX_PAYLOAD = 1008,
    STN_MSG_BUF_SIZE = STN_HDR_LEN + STN_MAX_PAYLOAD, /* 1012 */
    STN_SSID_MAX = 32,
    STN_KEY_MAX = 64,
    STN_SCAN_SLOTS = 50,
    STN_MAC_LEN = 6,
    STN_MAC_TEXT_LEN = 17, /* "xx:xx:xx:xx:xx:xx" */
    STN_HELLO_NONCE_LEN = 16,
    STN_PRODUCT_ID_UNKNOWN = 0xFF,  /* before the hello reply */
    STN_PRODUCT_ID_DEFAULT = 250    /* hello reply forms without a product id */
};

/* Message types. */
enum stn_msg_type {
    STN_MSG_PING = 0x0000,
    STN_MSG_PING_REPLY = 0x0001,
    STN_MSG_HELLO = 0x0003,
    STN_MSG_HELLO_REPLY = 0x0004,
    STN_MSG_SERVER_ANSWER = 0x0005, /* the server check's answer to a type-3 header */
    STN_MSG_FW_BEGIN = 0x0013,
    STN_MSG_FW_STATUS = 0x0014,
    STN_MSG_FW_CHUNK = 0x0015,
    STN_MSG_REBOOT = 0x0017,
    STN_MSG_FW_URL = 0x0018,
    STN_MSG_CONFIG_GET = 0x0020,
    STN_MSG_CONFIG_VALUE = 0x0021,
    STN_MSG_CONFIG_SET = 0x0022,
    STN_MSG_BLOB_READ = 0x0024,
    STN_MSG_CONFIG_DELETE = 0x0025,
    STN_MSG_CHANGE_MAC = 0x0027,
    STN_MSG_WIFI_INIT = 0x0030,
    STN_MSG_WIFI_SCAN = 0x0031,
    STN_MSG_WIFI_SCAN_SSID = 0x0032,
    STN_MSG_WIFI_JOIN = 0x0033,
    STN_MSG_DHCP_START = 0x0034,
    STN_MSG_STATIC_IP = 0x0035,
    STN_MSG_IP_INFO = 0x0036,
    STN_MSG_WIFI_LEAVE = 0x0037,
    STN_MSG_WIFI_RELEASE = 0x0038,
    STN_MSG_NETW_CHECK = 0x003A,
    STN_MSG_SCAN_ENTRY = 0x003E,
    STN_MSG_STATUS = 0x003F, /* also the address report (24 bytes) */
    STN_MSG_RF_COUPLING_START = 0x0090,
    STN_MSG_RF_COUPLING_ACCEPT = 0x0091,
    STN_MSG_RF_COUPLING_STOP = 0x0092,
    STN_MSG_RF_COUPLING_DECLINE = 0x0094,
    STN_MSG_RF_OFFER_0 = 0x0098,
    STN_MSG_RF_OFFER = 0x0099, /* the offer the pairing loop answers */
    STN_MSG_RF_ENDED = 0x009A,
    STN_MSG_RF_SUCCESS = 0x009B,
    STN_MSG_RF_ENDED_PAUSE = 0x009C,
    STN_MSG_RF_VALUE = 0x009D,
    STN_MSG_RF_VALUE_END = 0x009E,
    STN_MSG_RF_STATUS = 0x009F,
    STN_MSG_RF_EVENT_A5 = 0x00A5,
    STN_MSG_RF_EVENT_A8 = 0x00A8,
    STN_MSG_ETH_LINK = 0x01B0,
    STN_MSG_ETH_LINK_STATE = 0x01B1,
    STN_MSG_FACTORY_RESET = 0x01E0,
    STN_MSG_FACTORY_RESET_DONE = 0x01E1,

    /* Manufacturing tests. */
    STN_MSG_BT_MFG_ENTER = 0x0100,
    STN_MSG_BT_MFG_LEAVE = 0x0105,
    STN_MSG_BT_STATUS = 0x0106,
    STN_MSG_WIFI_MFG_TX = 0x0110,         /* direction 0 */
    STN_MSG_WIFI_MFG_RX = 0x0111,         /* direction 1 */
    STN_MSG_WIFI_MFG_TX_STOP = 0x0112,
    STN_MSG_WIFI_MFG_RX_STOP = 0x0113,
    STN_MSG_WIFI_MFG_UNMOD_TX = 0x0114,   /* direction 3 */
    STN_MSG_WIFI_MFG_PERM_TX_REC = 0x0115, /* direction 2, deferred record only */
    STN_MSG_WIFI_MFG_PERM_TX = 0x0116,    /* direction 2 */
    STN_MSG_RF_MFG_0130 = 0x0130,
    STN_MSG_RF_MFG_0133 = 0x0133,
    STN_MSG_RF_MFG_0134 = 0x0134,
    STN_MSG_RF_MFG_0136 = 0x0136,
    STN_MSG_RF_MFG_0137 = 0x0137,
    STN_MSG_RF_MFG_PACKET_START = 0x0138,
    STN_MSG_RF_MFG_PACKET_STOP = 0x0139,
    STN_MSG_RF_MFG_PACKET_STATS = 0x013A,
    STN_MSG_BT_MFG_TX_TEST = 0x0140,
    STN_MSG_BT_MFG_RX_TEST = 0x0141,
    STN_MSG_BT_MFG_STOP = 0x0142,
    STN_MSG_BT_MFG_TX_CARRIER_START = 0x0143,
    STN_MSG_BT_MFG_TX_CARRIER_STOP = 0x0144,
    STN_MSG_BLE_DTM_START = 0x0145,
    STN_MSG_BLE_DTM_STOP = 0x0146,
    STN_MSG_BT_MFG_DUT_START = 0x0147,
    STN_MSG_BT_MFG_DUT_STOP = 0x0148
};

/* Status values of 0x003F replies with a meaning of their own. */
enum {
    STN_STATUS_OK = 0,
    STN_STATUS_IFACE_CHANGED = -8
};

/* The header as a host-order record (on the wire: type then length, little-endian). */
typedef struct stn_msg_hdr {
    uint16_t type;
    uint16_t length;
} stn_msg_hdr_t;

/* One scanned network, 44 bytes, byte for byte as the station sends it (after the parser,
 * ssid_len is at most STN_SSID_MAX). */
typedef struct wifi_ap {
    uint8_t ssid_len;
    uint8_t scan_byte;    /* passed on unchanged in the join request */
    uint8_t security;     /* security code */
    uint8_t signal_level; /* grows as the signal weakens */
    uint8_t ssid[32];
    uint8_t extra[8];     /* kept as received */
} wifi_ap_t;

/* Head of the join request: six 32-bit values (little-endian on the wire). */
typedef struct wifi_join {
    uint32_t reserved0; /* 0 */
    uint32_t security;
    uint32_t key_len;
    uint32_t ssid_len;
    uint32_t scan_byte; /* 0 when joining from a stored configuration */
    uint32_t reserved1; /* 0 */
} wifi_join_t;

/* IPv4 settings, 20 bytes: each field holds the four address bytes in network byte order
 * (first octet in the lowest-addressed byte, as in struct in_addr); 0 means none. */
typedef struct ipv4_settings {
    uint32_t address;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
} ipv4_settings_t;

/* A decoded pairing event. Offers (0x0098, 0x0099): data[0..5] module address, data[6] kind
 * byte. Value events (0x009D, 0x009E): data[0..3] a little-endian 32-bit value. An event
 * whose payload is too short for its form keeps its type with zeroed data, and a too short
 * offer is marked with STN_RF_EVENT_TRUNCATED so that no type test takes it for an offer. */
typedef struct rf_coupling_event {
    uint32_t type;
    uint8_t data[8];
} rf_coupling_event_t;

#define STN_RF_EVENT_TRUNCATED 0x10000u

/* Whole-message parser records: the header, then the decoded payload. */
typedef struct stn_status_msg {
    stn_msg_hdr_t hdr;
    int32_t status;
} stn_status_msg_t; /* 0x003F and 0x009F */

typedef struct stn_fw_status_msg {
    stn_msg_hdr_t hdr;
    uint8_t status; /* 1 refused, anything else accepted */
} stn_fw_status_msg_t;

typedef struct stn_config_value_msg {
    stn_msg_hdr_t hdr; /* hdr.length is the value's length */
    uint8_t value[STN_MAX_PAYLOAD];
} stn_config_value_msg_t;

typedef struct stn_bt_status_msg {
    stn_msg_hdr_t hdr;
    uint8_t status;
} stn_bt_status_msg_t;

typedef struct stn_rf_packet_stats_msg {
    stn_msg_hdr_t hdr;
    uint32_t first;
    uint32_t last;
    uint32_t nb;
} stn_rf_packet_stats_msg_t;

/* Payload parser records. */
typedef struct stn_hello_reply {
    uint8_t station_id[17];
    uint16_t fw_version;  /* 8 bits in the 23-byte form; its low byte is the version byte */
    uint32_t value;       /* not interpreted */
    uint8_t extra[2];     /* not interpreted (one byte in the 23-byte form) */
    uint8_t product_id;   /* STN_PRODUCT_ID_DEFAULT unless the 26-byte form gives one */
} stn_hello_reply_t;

typedef struct stn_ip_info {
    uint32_t word; /* not interpreted */
    ipv4_settings_t ip;
} stn_ip_info_t;

/* ---- Builders: total length or -1 ---- */

/* Header alone (no capacity: writes exactly 4 bytes), -1 without a buffer. */
int stn_build_header(uint8_t *buf, uint16_t type, uint16_t length);

int stn_build_ping(uint8_t *buf, size_t cap);                       /* 0x0000, 4 */
int stn_build_reboot(uint8_t *buf, size_t cap);                     /* 0x0017, 5 */
/* 0x0013: kind 1, image size, chunk size STN_MAX_PAYLOAD; 11. */
int stn_build_fw_begin(uint8_t *buf, size_t cap, uint32_t image_size);
/* 0x0015 with n <= STN_MAX_PAYLOAD image bytes (n 0 ends the upload); 4 + n. */
int stn_build_fw_chunk(uint8_t *buf, size_t cap, const uint8_t *data, size_t n);
/* 0x0018: kind, then the NUL-terminated text without its NUL; 5 + strlen(text). */
int stn_build_fw_url(uint8_t *buf, size_t cap, uint8_t kind, const char *text);
/* 0x0003: time, 16 nonce bytes; 24. */
int stn_build_hello(uint8_t *buf, size_t cap, uint32_t time,
                    const uint8_t nonce[STN_HELLO_NONCE_LEN]);
int stn_build_get_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item);    /* 6 */
/* 0x0022: index, item, the value padded with one zero byte to even length (no value: two
 * zero bytes); len at most STN_MAX_PAYLOAD - 2. */
int stn_build_set_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item,
                         const uint8_t *value, size_t len);
int stn_build_delete_config(uint8_t *buf, size_t cap, uint8_t index, uint8_t item); /* 6 */
int stn_build_blob_read(uint8_t *buf, size_t cap, uint16_t offset);                 /* 6 */
/* 0x0027: two address texts of exactly 17 characters each (others refused); 38. */
int stn_build_change_mac(uint8_t *buf, size_t cap, const char *current, const char *next);
int stn_build_wifi_init(uint8_t *buf, size_t cap);                  /* 0x0030, 4 */
int stn_build_wifi_scan(uint8_t *buf, size_t cap);                  /* 0x0031, 4 */
/* 0x0032 / 0x0037: SSID length, 0, SSID; len <= STN_SSID_MAX; 6 + len. */
int stn_build_wifi_scan_ssid(uint8_t *buf, size_t cap, const uint8_t *ssid, size_t len);
int stn_build_wifi_leave(uint8_t *buf, size_t cap, const uint8_t *ssid, size_t len);
/* 0x0033: join head, join->ssid_len bytes of ssid, join->key_len bytes of key, flag;
 * ssid_len <= 32 and key_len <= 64; 29 + ssid_len + key_len. */
int stn_build_wifi_join(uint8_t *buf, size_t cap, const wifi_join_t *join, const uint8_t *ssid,
                        const uint8_t *key, uint8_t flag);
int stn_build_dhcp_start(uint8_t *buf, size_t cap, uint32_t timeout_ms);            /* 8 */
int stn_build_static_ip(uint8_t *buf, size_t cap, const ipv4_settings_t *ip);       /* 24 */
int stn_build_netw_check(uint8_t *buf, size_t cap, uint32_t value);                 /* 8 */
int stn_build_eth_link_state(uint8_t *buf, size_t cap);             /* 0x01B0, 4 */
int stn_build_rf_coupling_start(uint8_t *buf, size_t cap);          /* 0x0090, 4 */
int stn_build_rf_coupling_stop(uint8_t *buf, size_t cap);           /* 0x0092, 4 */
int stn_build_rf_coupling_accept(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN]);
int stn_build_rf_coupling_decline(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN]);

/* ---- Parsers: 0 or -1 ---- */

/* Type and length of the first 4 bytes; only n >= 4 is checked (the length is not). */
int stn_parse_header(stn_msg_hdr_t *dst, const uint8_t *msg, size_t n);
/* The header of a whole message: n >= 4, length <= STN_MAX_PAYLOAD, 4 + length <= n. */
int stn_parse_msg_header(stn_msg_hdr_t *dst, const uint8_t *msg, size_t n);
/* 1 when text holds exactly len == 17 characters "xx:xx:xx:xx:xx:xx" (hex digits). */
int stn_mac_text_valid(const char *text, size_t len);

int stn_parse_status(stn_status_msg_t *dst, const uint8_t *msg, size_t n);     /* 0x003F, 4 */
int stn_parse_rf_status(stn_status_msg_t *dst, const uint8_t *msg, size_t n);  /* 0x009F, 4 */
int stn_parse_fw_status(stn_fw_status_msg_t *dst, const uint8_t *msg, size_t n); /* >= 1 */
int stn_parse_config_value(stn_config_value_msg_t *dst, const uint8_t *msg, size_t n);
int stn_parse_rf_event(rf_coupling_event_t *dst, const uint8_t *msg, size_t n);

/* Payload parsers (payload at its first byte, n payload bytes available). */
int stn_parse_i32(int32_t *dst, const uint8_t *payload, size_t n);         /* n >= 4 */
int stn_parse_scan_entry(wifi_ap_t *dst, const uint8_t *payload, size_t n); /* n >= 44 */
int stn_parse_ip_info(stn_ip_info_t *dst, const uint8_t *payload, size_t n); /* n >= 24 */
int stn_parse_hello_23(stn_hello_reply_t *dst, const uint8_t *payload, size_t n);
int stn_parse_hello_25(stn_hello_reply_t *dst, const uint8_t *payload, size_t n);
int stn_parse_hello_26(stn_hello_reply_t *dst, const uint8_t *payload, size_t n);

/* The pairing requests reach the codec through this table. */
typedef struct stn_rf_coupling_ops {
    int (*build_start)(uint8_t *buf, size_t cap);
    int (*build_stop)(uint8_t *buf, size_t cap);
    int (*build_accept)(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN]);
    int (*build_decline)(uint8_t *buf, size_t cap, const uint8_t addr[STN_MAC_LEN]);
    int (*parse_status)(stn_status_msg_t *dst, const uint8_t *msg, size_t n);
} stn_rf_coupling_ops_t;

extern const stn_rf_coupling_ops_t stn_rf_coupling_ops;

#ifdef __cplusplus
}
#endif

#endif
