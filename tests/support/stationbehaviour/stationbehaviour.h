/*
 * The simulated station's command behaviour: it answers every station message the wizard
 * sends with the station's own replies, from a state the test sets up and reads back.
 *
 * Its message code is its own, written from the message layouts and not with the host's
 * codec, so that one bug cannot hide in both.
 *
 * Two ways to plug it in:
 * - sb_attach: as the message hook of a simulated station (simstation.h), replies queued with
 *   simstation_send, reboot as unplug and replug of the device;
 * - sb_run_on_fds: on its own thread over two descriptors (the request pipe's read end and
 *   the reply pipe's write end of a station connection that has no link), each reply written
 *   with one write.
 *
 * State: a configuration store (item, index) -> value, kept as written (padding included);
 * the hello reply form; a scripted scan; a scripted pairing; the collected firmware image;
 * a status per request type; per-request faults. Every request is logged.
 *
 * Threads: every function may be called from any thread; the state has its own lock, and no
 * reply is sent while it is held. sb_free must not be called from the hook.
 */
#ifndef ORVALON_STATIONBEHAVIOUR_H
#define ORVALON_STATIONBEHAVIOUR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct stationbehaviour sb_t;
struct simstation;

enum {
    SB_LOG_MAX = 1024,   /* requests kept in the log */
    SB_SCAN_MAX = 128,   /* scripted scan entries */
    SB_PAIRING_MAX = 64, /* pairing script steps */
    SB_FAULTS_MAX = 16,
    SB_FW_MAX = 1 << 20,    /* collected firmware bytes */
    SB_KEY_MAX = 64,        /* a network's key */
    SB_STATUS_WRONG_KEY = 8 /* the join's status for a key that is not the network's */
};

/* The fixture identity: the station id and secret a fresh station holds, and the ones the fake
 * cloud accepts (tests/support/fakecloud), so a test's station is known to its cloud. */
#define SB_STATION_ID "70:ee:50:00:00:01"
#define SB_STATION_SECRET "station-secret"

/* A fresh station: item 1 SB_STATION_ID, item 2 "api.example.test", item 3
 * SB_STATION_SECRET, hello form 26 with firmware 0x2A and product id 0xF4, every status 0,
 * Ethernet link state 1, no scan networks, no pairing script. */
sb_t *sb_new(void);
/* Stops its thread (when running on descriptors; closes neither) and frees it. */
void sb_free(sb_t *sb);

/* Becomes the message hook of the simulated station (replacing any other). */
void sb_attach(sb_t *sb, struct simstation *s);
/* Serves requests read from req_rd and writes replies to reply_wr on its own thread until
 * sb_free or end of file on req_rd. 0 or -1. */
int sb_run_on_fds(sb_t *sb, int req_rd, int reply_wr);
/* Handles one request message in the calling thread (what the hook and the thread call). */
void sb_handle(sb_t *sb, const uint8_t *msg, size_t len);

/* ---- state ---- */

/* Sets (len any, even 0: an empty value is stored) or, with data none, removes a value. */
void sb_config_set(sb_t *sb, uint8_t item, uint8_t index, const void *data, size_t len);
/* Copies the stored value into buf (up to cap); its length, or -1 when none is stored. */
int sb_config_get(sb_t *sb, uint8_t item, uint8_t index, void *buf, size_t cap);
/* 1: a delete by index shifts the later values down (default 0: leaves a hole). */
void sb_set_delete_compacts(sb_t *sb, int on);
/* Every index of item answers with a non-empty value (a list that never ends). */
void sb_set_endless_item(sb_t *sb, uint8_t item, int on);

/* Hello reply: payload length (23, 25, 26, or any other to fault), version, product id. */
void sb_set_hello(sb_t *sb, unsigned form, uint16_t fw_version, uint8_t product_id);

/* Status for a request type: the 32-bit status of 0x003F and 0x009F replies, the byte of
 * 0x0014 and 0x0106 replies, the state of 0x01B1. */
void sb_set_status(sb_t *sb, uint16_t request_type, int32_t status);

/* Scan networks: the raw SSID length byte (may exceed 32, the name is cut to 32), the name
 * bytes, security code and signal level. The closing status is the status of 0x0031. */
void sb_scan_clear(sb_t *sb);
int sb_scan_add(sb_t *sb, uint8_t ssid_len_byte, const void *ssid, size_t ssid_bytes,
                uint8_t security, uint8_t signal_level);
/* A network that hides its name: the scan lists it with an empty name, a probe of its name
 * (0x0032) finds it with the name. */
int sb_scan_add_hidden(sb_t *sb, const void *ssid, size_t ssid_bytes, uint8_t security,
                       uint8_t signal_level);
/* The key of the scanned network of that name (hidden ones included; 0, or -1 when the scan
 * has none): a join (0x0033) of it with any other key gets SB_STATUS_WRONG_KEY, unless a status
 * was chosen for it (sb_set_status, a fault). A WEP key matches in its ASCII form and as its
 * hexadecimal text, digits in either case. Networks without a key set take any key. */
int sb_scan_set_key(sb_t *sb, const void *ssid, size_t ssid_bytes, const void *key, size_t key_len);
/* The address report: set (the 24-byte form) or none (the 4-byte form). */
void sb_set_ip_report(sb_t *sb, const uint8_t ip20[20]);
/* RF packet statistics of 0x013A. */
void sb_set_rf_stats(sb_t *sb, uint32_t first, uint32_t last, uint32_t nb);
/* Data read by offset (0x0024), served in pieces of at most piece bytes. */
void sb_set_blob(sb_t *sb, const void *data, size_t len, size_t piece);

/* Pairing script, run from the pairing start (0x0090, answered first). Steps in order:
 * SB_PAIR_MSG sends a station message of type and payload; SB_PAIR_WAIT pauses until the
 * next accept (0x0091) or decline (0x0094) arrives; SB_PAIR_REPLY sends the pending 0x009F
 * answer to that accept or decline now (steps between the WAIT and it are events that reach
 * the host while it waits for its reply; without a REPLY step the answer goes first).
 * merge_next on a step sends it in one write with the next message. An accept appends a
 * 10-byte module record (address, the offered kind byte, 3 zero bytes) to item 12. */
typedef enum sb_pair_kind { SB_PAIR_MSG = 1, SB_PAIR_WAIT, SB_PAIR_REPLY } sb_pair_kind_t;
typedef struct sb_pair_step {
    sb_pair_kind_t kind;
    uint16_t type;
    uint8_t payload[16];
    uint8_t len;
    uint8_t merge_next;
} sb_pair_step_t;
void sb_set_pairing(sb_t *sb, const sb_pair_step_t *steps, size_t n);

/* Firmware collected from the chunks since the last begin (0x0013); the announced size. */
size_t sb_firmware(sb_t *sb, uint8_t *buf, size_t cap, uint32_t *announced);

/* Reboot (0x0017): no reply; attached, the device is unplugged and plugged in again after
 * ms (default 200). */
void sb_set_reboot_delay(sb_t *sb, unsigned ms);

/* ---- faults, per request type ---- */
typedef enum sb_fault_kind {
    SB_FAULT_NO_REPLY = 1,  /* nothing is sent */
    SB_FAULT_WRONG_TYPE,    /* the reply's type has 0x1000 added */
    SB_FAULT_WRONG_LENGTH,  /* one zero byte more payload (header and bytes agree) */
    SB_FAULT_STATUS,        /* status arg instead of the chosen one */
    SB_FAULT_MERGE,         /* the last arg replies (0: all) go out in one write; a single
                             * reply is followed in the same write by a copy of itself */
    SB_FAULT_SHORT,         /* the header announces arg more bytes than are sent */
    SB_FAULT_LENGTH_FIELD,  /* the header announces length arg, the payload stays as is */
    SB_FAULT_EMPTY,         /* the reply goes out with an empty payload */
    SB_FAULT_UNPLUG         /* the request is taken (logged, its effects kept) and nothing
                             * is sent; attached, the device is unplugged as well and stays
                             * out until the test plugs it back (simstation_replug) */
} sb_fault_kind_t;
/* Applies to the nth request of the type (1 = the next one; 0 = every one from now on). */
int sb_add_fault(sb_t *sb, uint16_t request_type, unsigned nth, sb_fault_kind_t kind,
                 int32_t arg);
void sb_clear_faults(sb_t *sb);

/* ---- request log ---- */
size_t sb_request_count(sb_t *sb);
/* Request i: its type (may be none) and payload copied up to cap; its payload length, or -1. */
int sb_request(sb_t *sb, size_t i, uint16_t *type, uint8_t *payload, size_t cap);
/* Requests of a type received so far. */
unsigned sb_request_count_of(sb_t *sb, uint16_t type);
void sb_log_clear(sb_t *sb);
/* Reboots seen. */
unsigned sb_reboots(sb_t *sb);

#ifdef __cplusplus
}
#endif

#endif
