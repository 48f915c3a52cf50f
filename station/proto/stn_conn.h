/*
 * Station connection: everything the wizard holds for one attached station. The HID transport
 * (by value), the link, the request and reply pipes that join the link thread to the request
 * side, the message buffer, and the station data the requests and the device manager keep
 * between commands.
 *
 * Opening, in this order, on one thread (the device manager's worker):
 *   stn_conn_new -> stn_conn_open_hid -> stn_conn_identify (2000 ms) -> stn_conn_start (5000 ms)
 * then any number of requests, then stn_conn_free. After -514 or -1026 the same connection may
 * identify and start again (the transport is still open); after 1 the caller opens the
 * transport again (stn_conn_open_hid) on the same connection.
 *
 * Link-setup results, all -(n * 256) - 2:
 *   -258  the link context could not be made             (transport closed)
 *   -514  no identification while the station is attached (transport open)
 *   -1026 the data session was not acknowledged, station attached (transport open)
 *   -1282 the session pipes could not be attached         (transport closed)
 *   -1538 the link thread could not be started            (transport closed)
 * and 1: the station was unplugged during the step (transport closed); -2: identification was
 * asked for without an open transport; -1: the transport could not be opened.
 *
 * HOW A REQUEST TALKS TO THE STATION (request side, one thread at a time; stn_requests.c):
 *   1. Build one whole station message (4-byte header + payload, at most STN_CONN_MSG_SIZE =
 *      1012 bytes) at the start of msg_buf.
 *   2. stn_write_request(c, total_length): one write, which the link thread sends as one data
 *      transfer (one message per write: never write two messages in one call, never split one
 *      message over two calls). It returns total_length; the write does not wait for the
 *      station, and it still succeeds on a dead link (the request pipe keeps room).
 *   3. Each reply is read as one whole station message through the request side's framed
 *      reader (stn_reply_read, stn_reply.h, on reply_pipe[0] with the request side's stop and
 *      reply wait). The link thread writes each data transfer of the station as one packet,
 *      and a transfer may hold two messages back to back: the reader returns the first and
 *      holds the second back for the next read. Anything that read the reply pipe directly
 *      would take such a packet whole and lose the message held in it, so nothing but the
 *      framed reader reads the pipe once requests run.
 *   4. The pipe reaches end of file once the link is dead: the link thread ended by itself
 *      (station unplugged, link failure, resend limit, a refused transfer, a session closed
 *      by the station) and closed the reply pipe's write end. Every message received before
 *      that is still read first. A request that meets the end fails (-1); no request waits
 *      forever on a dead link.
 *
 * Threads: create, open, request and free on one thread; only stn_requests_abort may come
 * from another one, while a request runs (see stn_conn_free). Below it run the link thread and the
 * transport's two threads; they share nothing with the request side but the two pipes. The
 * parameter areas are written by the device manager before it starts the command that sends
 * them; the connection itself never reads them. stn_conn_free stops the threads in the order
 * link thread, HID writer, HID run loop, and blocks up to 2000 ms for the session close while
 * the station is attached and the link is still up (no close is sent into a link that ended
 * by itself), plus up to about 5 s when a device write is stuck in the kernel: free a
 * connection off a thread that must stay responsive.
 *
 * Descriptors (all close-on-exec): the reply pipe's read end and the request pipe's write end
 * belong to the request side; the link thread reads the request pipe (non-blocking) and writes
 * the reply pipe (blocking), closing the reply write end only when it ends by itself.
 * stn_conn_free closes every descriptor exactly once.
 */
#ifndef ORVALON_STN_CONN_H
#define ORVALON_STN_CONN_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "acc_link.h"
#include "hid_transport.h"
#include "stn_codec.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    STN_CONN_MSG_SIZE = 1012, /* largest station payload (1008) + the 4-byte header */
    STN_CONN_SCAN_SLOTS = 50,
    STN_CONN_JOIN_KEY_SIZE = 65, /* key up to 64 bytes, zero-terminated */
    STN_CONN_JOIN_SSID_SIZE = 32,
    /* Byte sizes of the parameter records the device manager fills (see below). */
    STN_CONN_COUNTRY_PARAMS_SIZE = 8,
    STN_CONN_TZ_RULE_SIZE = 64,

    STN_CONN_ERR_LINK_NEW = -258,
    STN_CONN_ERR_IDENTIFY = -514,
    STN_CONN_ERR_SESSION = -1026,
    STN_CONN_ERR_PIPES = -1282,
    STN_CONN_ERR_THREAD = -1538,
    STN_CONN_NO_TRANSPORT = -2,
    STN_CONN_UNPLUGGED = 1,

    STN_CONN_IDENTIFY_MS = 2000,
    STN_CONN_START_MS = 5000,
};

/* The request side's own state (held-back reply bytes, pairing queue, stop), laid out by the
 * requests (stn_requests.c); the connection only makes and frees it. */
struct stn_req_side;

/* The network configuration read from the station (configuration item 7), defined with the
 * network requests; the connection only owns and frees it. */
struct netw_config;
/* Size of the stored network configuration that netw_config points to. */
#define STN_CONN_NETW_CONFIG_SIZE 130

typedef struct stn_wifi_test_params
{
    int32_t direction;
    uint8_t wifi_rate;
    uint8_t channel;
    uint8_t bandwidth;
    uint8_t power;
    int32_t length;
    int32_t nb_frames;
} stn_wifi_test_params_t;

typedef struct stn_rf_test_params
{
    uint16_t msg_type;
    uint8_t direction;
    uint8_t channel;
} stn_rf_test_params_t;

typedef struct stn_bt_test_params
{
    uint8_t bd_addr[6];
    uint16_t report_period;
    int32_t hopping;
    int32_t frequency;
    int32_t modulation;
    int32_t channel;
    int32_t packet_type;
    uint16_t packet_length;
    int32_t tx_power;
    uint16_t carrier_frequency;
    int32_t carrier_mode;
    int32_t carrier_modulation;
} stn_bt_test_params_t;

typedef struct stn_ble_test_params
{
    int32_t mode;
    uint8_t frequency;
    int32_t packet_type;
    uint8_t packet_length;
} stn_ble_test_params_t;

typedef struct stn_conn
{
    int reply_pipe[2];   /* [0] request side reads, [1] link thread writes (blocking) */
    int request_pipe[2]; /* [0] link thread reads (non-blocking), [1] request side writes */

    uint8_t *station_id;     /* configuration item 1, malloc'ed, or none */
    uint8_t *station_secret; /* configuration item 3, malloc'ed, or none; wiped at free */
    uint8_t *tcp_target;     /* configuration item 2, malloc'ed, or none */
    uint8_t fw_version;      /* from the hello reply; 0 until known */
    uint8_t product_id;      /* from the hello reply; 0xFF until known */
    uint16_t station_id_len;
    uint16_t station_secret_len;
    uint16_t tcp_target_len;

    /* The country parameters (8 bytes) and the time-zone rule record (64 bytes) to send, kept
     * as their wire bytes here; their typed records belong to the device manager's and the
     * time-zone code. */
    uint8_t country_params[STN_CONN_COUNTRY_PARAMS_SIZE];
    uint8_t tz_rule[STN_CONN_TZ_RULE_SIZE];
    /* malloc'ed with STN_CONN_NETW_CONFIG_SIZE bytes, or none; it holds the Wi-Fi key, so it is
     * wiped before it is freed. */
    struct netw_config *netw_config;
    wifi_ap_t *scan_table[STN_CONN_SCAN_SLOTS]; /* each malloc'ed by the scan, or none */

    wifi_join_t join;
    uint8_t join_key[STN_CONN_JOIN_KEY_SIZE]; /* wiped at free */
    uint8_t join_ssid[STN_CONN_JOIN_SSID_SIZE];
    uint8_t join_flag;
    ipv4_settings_t ip_reported;
    ipv4_settings_t ip_static;

    stn_wifi_test_params_t wifi_test;
    stn_rf_test_params_t rf_test;
    stn_bt_test_params_t bt_test;
    stn_ble_test_params_t ble_test;

    uint8_t *msg_buf; /* STN_CONN_MSG_SIZE bytes, zeroed at creation */
    struct stn_req_side *req_side; /* made with the record, freed with it */

    hid_transport_t hid;
    uint8_t hid_is_open;
    acc_link_t *link; /* from identification on, or none */
    int link_started; /* the link thread was started and holds the reply write end */
} stn_conn_t;

/* Makes the record, the reply pipe, the request pipe (both packet pipes), the message
 * buffer and the request side's state (with its stop eventfd); product_id 0xFF. None on
 * failure (nothing left behind). */
stn_conn_t *stn_conn_new(void);

/* Opens the transport unless it is open already. 0 or -1. Takes at least 1000 ms. */
int stn_conn_open_hid(stn_conn_t *c);

/* Waits up to ms for the station's identification and answers it: 0, 1, -2, -258 or -514. */
int stn_conn_identify(stn_conn_t *c, unsigned ms);

/* Opens the data session (up to ms) and starts the link thread: 0, 1, -1026, -1282 or -1538.
 * Only after stn_conn_identify gave 0 (else -2 without a transport, -1026 with one). */
int stn_conn_start(stn_conn_t *c, unsigned ms);

/* Stops everything in order and frees the connection (accepts none). The caller's contract:
 * only once the thread that runs the requests has returned from its last one (stop it with
 * stn_requests_abort, then join it), and with no stn_requests_abort still running or to come
 * on another thread; the connection is gone afterwards. */
void stn_conn_free(stn_conn_t *c);

/* One write of msg_buf[0, n) into the request pipe (n at most STN_CONN_MSG_SIZE). Returns n,
 * or -1. */
ssize_t stn_write_request(stn_conn_t *c, size_t n);

#ifdef __cplusplus
}
#endif

#endif
