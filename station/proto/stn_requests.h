/*
 * Station command requests: one function per station command over an open station
 * connection (stn_conn.h). A request builds one station message into the connection's
 * message buffer, writes it to the request pipe in one write, reads the station's reply as
 * one whole framed message (stn_reply.h), checks its type and length, decodes it and returns
 * a station result code:
 *
 *    0  success
 *    1  (stn_wifi_scan_next only) one network entry was read
 *   -1  transport or format failure: the message could not be built or written, the reply
 *       could not be read within the connection's reply wait, the reply stream ended (the link is
 *       gone or the connection is being torn down), or the reply had the wrong type or length
 *   -2  the station refused (a status other than 0 and -8)
 *   -3  the station changed its network interface (status -8)
 *
 * Some requests map their replies their own way; each says so below. A refusal (-2, -3)
 * leaves the reply consumed, so the reply stream stays in step; after -1 the caller drops the
 * connection.
 *
 * Arguments come from the connection's fields (identity texts, join area, address blocks,
 * test parameters) where the function takes none; what is decoded goes back into those
 * fields or into out-parameters. The requests never log: the Wi-Fi key, the station secret
 * and the network configuration pass through the message buffer, which is cleared after
 * them, and a configuration buffer a request replaces is cleared before it is freed.
 *
 * Blocking: a request that reads a reply blocks until the reply, end of file on the reply
 * pipe, the connection's reply wait (STN_REPLY_TIMEOUT_MS unless stn_set_reply_timeout_ms
 * changed it), or stn_requests_abort. Requests whose reply is not read (reboot, an empty
 * firmware chunk, the scan start) return once written.
 *
 * Threads: only the one thread that runs commands on the connection (DeviceManager's
 * worker), one request at a time; stn_requests_abort and stn_set_reply_timeout_ms alone may
 * come from any thread.
 */
#ifndef ORVALON_STN_REQUESTS_H
#define ORVALON_STN_REQUESTS_H

#include <stddef.h>
#include <stdint.h>

#include "stn_codec.h"
#include "stn_conn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Station configuration items (the one-byte item number of the configuration messages). */
typedef uint8_t stn_config_item_t;
enum {
    STN_ITEM_STATION_ID = 1,  /* 17-character MAC text */
    STN_ITEM_TCP_TARGET = 2,  /* server host text, NUL-padded */
    STN_ITEM_SECRET = 3,      /* station secret text */
    STN_ITEM_TZ_RULE = 5,     /* tzrule_record_t, 64 bytes */
    STN_ITEM_NETW_CONFIG = 7, /* netw_config_t, 130 bytes */
    STN_ITEM_COUNTRY = 8,     /* country_params_t, 8 bytes */
    STN_ITEM_MODULES = 12,    /* one 10-byte module record per index */
    STN_ITEM_22 = 22,         /* deleted together with item 12 */
    STN_ITEM_NETW_MARKER = 30,
    STN_ITEM_DEFERRED_TEST = 40,
    STN_ITEM_MODULE_ENTRIES = 45
};
enum {
    STN_INDEX_ALL = 255,      /* in a delete: every index of the item */
    STN_LIST_MAX = 255,       /* a list walk reads indexes 0 to 254 at most */
    STN_COUPLING_QUEUE = 32,  /* pairing events kept while a pairing request waits */
    STN_DHCP_TIMEOUT_MS = 30000
};

/* Ends every request on the connection with -1 from now on, a request blocked waiting for
 * its reply included, which returns at once: call it (from any thread) before waiting for the
 * thread that runs the requests and freeing the connection, so that thread never has to be
 * killed. Sticky for this connection. */
void stn_requests_abort(stn_conn_t *conn);

/* 1 once a request on this connection met the end of the reply stream (the link ended by
 * itself: station unplugged, link failure), so its -1 was the loss of the station rather than a
 * bad or missing reply; 0 otherwise (also for none). The thread that runs the requests. */
int stn_requests_link_ended(const stn_conn_t *conn);

/* The reply wait of every later request on this connection, in ms (0 restores
 * STN_REPLY_TIMEOUT_MS, the wait of a new connection); a request already waiting keeps its
 * wait. Other connections keep theirs. Any thread, while the connection lives. */
void stn_set_reply_timeout_ms(stn_conn_t *conn, unsigned ms);

/* ---- configuration and identity ---- */

/* 0x0000; any 0x0001 reply. */
int stn_ping(stn_conn_t *conn);
/* 0x0003 with time (seconds since 1970, or 0) and 16 fresh nonce bytes (0 to 254 each, from
 * getrandom). Reply 0x0004 of 23, 25 or 26 bytes: fw_version = payload byte 17, product_id =
 * byte 25 in the 26-byte form, else 250. Any other reply: -1. */
int stn_hello(stn_conn_t *conn, uint32_t time);
/* stn_get_config_at with index 0. */
int stn_get_config(stn_conn_t *conn, stn_config_item_t item, uint8_t **buf, uint16_t *len);
/* 0x0020. 0: the value's length in *len (when given); a non-empty value replaces *buf by a
 * fresh copy (made before the old buffer, which must come from malloc, is cleared and
 * freed); an empty value leaves *buf untouched. -1 also when the copy
 * cannot be allocated (*buf then untouched). */
int stn_get_config_at(stn_conn_t *conn, stn_config_item_t item, uint8_t index, uint8_t **buf,
                      uint16_t *len);
/* Reads indexes 0, 1, ... up to the first empty value (at most STN_LIST_MAX) for the count,
 * then again into a zero-filled array of count entries of entry_size bytes (values cut to
 * it; an empty value ends the second pass early). 0: *count entries; the array replaces
 * *list (the old one freed after the new one is made); with no entry *list is left alone and
 * *count is 0. -1 on a failed read or allocation (*list then untouched). */
int stn_get_config_list(stn_conn_t *conn, stn_config_item_t item, uint8_t **list,
                        size_t entry_size, unsigned *count);
/* 0x0022 at index 0 (data padded to even length; none sent as two zero bytes), any 0x0021
 * reply: 0, else -1. */
int stn_set_config(stn_conn_t *conn, stn_config_item_t item, const uint8_t *data, size_t len);
/* 0x0025 (index 255: all), any 0x0021 reply: 0, else -1. */
int stn_delete_config(stn_conn_t *conn, stn_config_item_t item, uint8_t index);
/* 0x0024 with a running 16-bit offset until an empty piece, an offset past 65535 or a full
 * buf; 0 with *total bytes stored. */
int stn_read_blob(stn_conn_t *conn, uint8_t *buf, size_t size, size_t *total);
/* 0x0027 with the current id and the new address, both "xx:xx:xx:xx:xx:xx"; a new address
 * of another form is refused (-1) before anything is sent. Any 0x0021 reply: 0. */
int stn_change_mac(stn_conn_t *conn, const char *current, const char *next);
/* 0x0017; no reply is read: 0 once written. */
int stn_reboot(stn_conn_t *conn);
/* 0x01E0; reply 0x01E1: 0. */
int stn_factory_reset(stn_conn_t *conn);

/* ---- firmware ---- */

/* 0x0013 (kind 1, size, chunk size 1008); reply 0x0014: 0 unless its status byte is 1. */
int stn_fw_begin(stn_conn_t *conn, uint32_t size);
/* 0x0015 with len <= 1008 bytes; reply 0x0014 as above. len 0 ends the upload: written
 * only, 0. */
int stn_fw_chunk(stn_conn_t *conn, const uint8_t *data, size_t len);
/* 0x0018 with kind 1 and the text; reply 0x0014 as above. */
int stn_send_fw_url(stn_conn_t *conn, const char *url);

/* ---- network ---- */

int stn_wifi_init(stn_conn_t *conn);                    /* 0x0030; status mapping */
int stn_status_request(stn_conn_t *conn, uint16_t type); /* empty request; status mapping */
/* 0x0032 with the SSID filter when ssid is given and len is not 0 (len <= 32), else 0x0031;
 * written only: 0. The replies are read with stn_wifi_scan_next. */
int stn_wifi_scan_start(stn_conn_t *conn, const uint8_t *ssid, uint8_t len);
/* Reads one scan reply. An entry (0x003E, 44 bytes) replaces slot `slot` of scan_table (a
 * fresh copy; for a slot of 50 or more the entry is read and dropped) and gives 1; the
 * closing status gives 0, -3 (-8) or -2; anything else -1. */
int stn_wifi_scan_next(stn_conn_t *conn, unsigned slot);
/* 0x0033 from join, join_ssid, join_key and join_flag (SSID above 32 or key above 64 bytes:
 * -1, nothing sent); status mapping, the raw status in *status when given. */
int stn_wifi_join(stn_conn_t *conn, int32_t *status);
int stn_dhcp_start(stn_conn_t *conn, uint32_t timeout_ms); /* 0x0034; status mapping */
/* 0x0036; a 0x003F reply of 24 bytes fills ip_reported, one of 4 bytes clears it: 0. */
int stn_get_ip_info(stn_conn_t *conn);
int stn_set_static_ip(stn_conn_t *conn);                /* 0x0035 from ip_static */
/* 0x003A with 0: the raw status in *status; 0 for a status of 0 or more, -3 for -8, -2 for
 * another negative one. */
int stn_netw_check(stn_conn_t *conn, int32_t *status);
int stn_wifi_leave(stn_conn_t *conn);                   /* 0x0037 with join_ssid */
/* 0x01B0; reply 0x01B1 of 4 bytes: 0 with the signed state in *state. */
int stn_eth_link_state(stn_conn_t *conn, int32_t *state);

/* ---- radio-module pairing ---- */

/* 0x0090 / 0x0092 / 0x0091 / 0x0094 (with the 6-byte address); reply 0x009F: 0 when its
 * status is 0, else -1. Pairing events that arrive before the reply are kept, in order, in a
 * queue of STN_COUPLING_QUEUE events that stn_rf_coupling_event serves first (-1 when it
 * would overflow). The start begins with an empty queue; the stop empties it. */
int stn_rf_coupling_start(stn_conn_t *conn);
int stn_rf_coupling_stop(stn_conn_t *conn);
int stn_rf_coupling_accept(stn_conn_t *conn, const uint8_t addr[STN_MAC_LEN]);
int stn_rf_coupling_decline(stn_conn_t *conn, const uint8_t addr[STN_MAC_LEN]);
/* The next pairing event (queued first, else one message read): 0, or -1 when the read
 * fails. Sends nothing. */
int stn_rf_coupling_event(stn_conn_t *conn, rf_coupling_event_t *event);
/* The pairing loop's wait for the reply pipe: 0 at once while events are queued,
 * else a wait of up to timeout_ms (0 ready, 1 time-out, -1 failed wait or stop). */
int stn_rf_coupling_wait(stn_conn_t *conn, unsigned timeout_ms);

/* ---- manufacturing tests (parameters from the connection's test parameters) ---- */

/* By the stored direction 0 -> 0x0110, 1 -> 0x0111, 2 -> 0x0116, 3 -> 0x0114 (another: -1,
 * nothing sent); status mapping. */
int stn_wifi_mfg_start(stn_conn_t *conn);
/* Direction 0 -> 0x0112, 1 -> 0x0113 (another: -1); 0 with the station's raw status in
 * *status (any value, -1 included), -1 on failure. */
int stn_wifi_mfg_stop(stn_conn_t *conn, int32_t *status);
/* The stored RF test type, empty; reply 0x009F: 0 when its status is 0, else -1. */
int stn_rf_mfg_test(stn_conn_t *conn);
int stn_rf_mfg_packet_start(stn_conn_t *conn);          /* 0x0138; as stn_rf_mfg_test */
/* 0x0139; reply 0x013A of 12 bytes: 0 with the three counters. */
int stn_rf_mfg_packet_stop(stn_conn_t *conn, uint32_t *first, uint32_t *last, uint32_t *nb);
/* 0x0100 / 0x0105; reply 0x0106 status 0: 0; another status or another reply: -2; a failed
 * exchange: -1. */
int stn_bt_mfg_enter(stn_conn_t *conn);
int stn_bt_mfg_leave(stn_conn_t *conn);
/* Reply 0x0106 of 1 byte: its status byte (0 to 255); otherwise -1. */
int stn_bt_mfg_tx_test(stn_conn_t *conn);
int stn_bt_mfg_rx_test(stn_conn_t *conn);
int stn_bt_mfg_stop(stn_conn_t *conn);
int stn_bt_mfg_tx_carrier_start(stn_conn_t *conn);
int stn_bt_mfg_tx_carrier_stop(stn_conn_t *conn);
int stn_bt_mfg_dut_start(stn_conn_t *conn);
int stn_bt_mfg_dut_stop(stn_conn_t *conn);
int stn_ble_dtm_start(stn_conn_t *conn);
int stn_ble_dtm_stop(stn_conn_t *conn);

#ifdef __cplusplus
}
#endif

#endif
