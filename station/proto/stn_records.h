/*
 * Records the station keeps in its configuration items, as bytes: the radio country parameters
 * (item 8), the stored network configuration (item 7), one entry of the module list (item 12),
 * the deferred test record (item 40), and the value a pairing event carries. Every access goes
 * through the bounded byte helpers (bytes.h); nothing here reads or writes past a length it was
 * given. Any thread may call these; they keep no state.
 */
#ifndef ORVALON_STN_RECORDS_H
#define ORVALON_STN_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "stn_codec.h"
#include "stn_conn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The radio country parameters, 8 bytes on the wire: [0-1] channel mask LE16, [2] maximum
   power in dBm, [3-6] country text NUL-padded, [7] 0. */
typedef struct stn_country_params
{
    uint16_t channel_mask;
    uint8_t max_power_dbm;
    char country[4];
} stn_country_params_t;

/* The 8 wire bytes of p into out (cap at least 8): 8, or -1 with nothing written. */
int stn_country_params_encode(const stn_country_params_t *p, uint8_t *out, size_t cap);
/* From the first 8 bytes of a value of len bytes: 0, or -1 (p unchanged) when it is shorter. */
int stn_country_params_decode(stn_country_params_t *p, const uint8_t *in, size_t len);

/* The stored network configuration, 130 bytes, kept as its wire bytes. Offsets of its fields: */
enum {
    NETW_CONFIG_SIZE = STN_CONN_NETW_CONFIG_SIZE,
    NETW_CONFIG_SSID = 0,      /* 32 bytes, zero-padded */
    NETW_CONFIG_SSID_LEN = 32, /* 0: an Ethernet configuration */
    NETW_CONFIG_KEY = 33,      /* 64 bytes, zero-padded */
    NETW_CONFIG_KEY_LEN = 97,
    NETW_CONFIG_SECURITY = 104,
    NETW_CONFIG_IPV4 = 106, /* 20 bytes, ipv4_settings_t in network byte order; 0 for DHCP */
    NETW_CONFIG_JOIN_FLAG = 128,
};
struct netw_config
{
    uint8_t bytes[NETW_CONFIG_SIZE];
};
typedef struct netw_config netw_config_t;

/* One entry of the station's module list, 10 bytes. */
enum { STN_MODULE_REC_SIZE = 10 };
typedef struct stn_module_rec
{
    uint8_t addr[STN_MAC_LEN]; /* module radio address */
    uint8_t hwType;            /* hardware-type code */
    uint8_t extra[3];          /* not read */
} stn_module_rec_t;

/* The deferred test record: [type LE16][msgsize LE16][msg][0 when msgsize is odd]. It must fit
   one configuration write, so the message holds at most DEFERRED_MSG_MAX bytes. */
enum {
    DEFERRED_RECORD_HEADER = 4,
    DEFERRED_MSG_MAX = 1002,
};
/* Bytes of the record of a message of msgsize bytes (header, message, padding). */
size_t stn_deferred_record_size(uint16_t msgsize);
/* Packs the record into out: its length, or -1 with nothing written when msgsize exceeds
   DEFERRED_MSG_MAX, msg is missing for a message, or cap cannot hold the record. */
int stn_deferred_record_pack(uint8_t *out, size_t cap, uint16_t type, const uint8_t *msg,
                             uint16_t msgsize);

/* The value a pairing value event carries: its first 4 data bytes LE32, 0 when len is shorter. */
uint32_t stn_pairing_value(const uint8_t *data, size_t len);

#ifdef __cplusplus
}
#endif

#endif
