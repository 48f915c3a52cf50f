/*
 * The reply stream as a station could send it, fed through a station connection's real reply
 * pipe (a packet pipe, one write per data transfer) into the command requests, whose requests
 * a drain thread takes off the request pipe. The input is a series of transfers, each a
 * 2-byte little-endian length (cut to 4096) and that many bytes. The write end is then
 * closed, so end of file ends every wait: a fixed script of requests must neither crash, nor
 * hang, nor leak, whatever the stream. The same bytes also go through the framed reader as
 * one byte stream, where every message returned must be whole and within the payload limit.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "stn_codec.h"
#include "stn_conn.h"
#include "stn_reply.h"
#include "stn_requests.h"

enum { STREAM_MAX = 8192 }; /* under the pipe's capacity of 16 transfers: writes never block */

typedef struct drain {
    int fd;
    int stop[2];
} drain_t;

static void *drain_main(void *arg)
{
    drain_t *d = arg;
    uint8_t buf[4096];
    for (;;) {
        struct pollfd pf[2] = {{d->fd, POLLIN, 0}, {d->stop[0], POLLIN, 0}};
        if (poll(pf, 2, -1) < 0 || pf[1].revents)
            break;
        if (read(d->fd, buf, sizeof buf) <= 0)
            break;
    }
    return NULL;
}

static void run_requests(const uint8_t *data, size_t size)
{
    stn_conn_t *c = stn_conn_new();
    if (!c)
        abort();
    stn_set_reply_timeout_ms(c, 1000);
    int transfers = 0;
    for (size_t off = 0; off < size && transfers < 15; transfers++) {
        size_t len = 0;
        if (size - off >= 2) {
            len = (size_t)data[off] | (size_t)data[off + 1] << 8;
            off += 2;
        } else {
            off = size;
        }
        if (len > 4096)
            len = 4096;
        if (len > size - off)
            len = size - off;
        if (len == 0)
            continue;
        if (write(c->reply_pipe[1], data + off, len) != (ssize_t)len)
            abort();
        off += len;
    }
    close(c->reply_pipe[1]);
    c->reply_pipe[1] = -1;

    drain_t d = {c->request_pipe[0], {-1, -1}};
    pthread_t th;
    if (pipe2(d.stop, O_CLOEXEC) != 0 || pthread_create(&th, NULL, drain_main, &d) != 0)
        abort();

    stn_hello(c, 0);
    uint8_t *list = NULL;
    unsigned count = 0;
    stn_get_config_list(c, STN_ITEM_MODULES, &list, 10, &count);
    free(list);
    uint16_t len = 0;
    stn_get_config(c, STN_ITEM_SECRET, &c->station_secret, &len);
    c->station_secret_len = len;
    for (unsigned slot = 0; slot < 60; slot++) {
        int rc = stn_wifi_scan_next(c, slot);
        if (rc != 1)
            break;
        if (slot < STN_CONN_SCAN_SLOTS && c->scan_table[slot]->ssid_len > STN_SSID_MAX)
            abort();
    }
    stn_get_ip_info(c);
    stn_rf_coupling_start(c);
    for (int i = 0; i < 40; i++) {
        rf_coupling_event_t ev;
        if (stn_rf_coupling_wait(c, 0) != 0 || stn_rf_coupling_event(c, &ev) != 0)
            break;
        if (ev.type == STN_MSG_RF_OFFER && stn_rf_coupling_accept(c, ev.data) != 0)
            break;
    }
    stn_rf_coupling_stop(c);
    int32_t st;
    stn_netw_check(c, &st);
    stn_bt_mfg_enter(c);
    uint32_t a, b, n;
    stn_rf_mfg_packet_stop(c, &a, &b, &n);

    if (write(d.stop[1], "x", 1) != 1)
        abort();
    pthread_join(th, NULL);
    close(d.stop[0]);
    close(d.stop[1]);
    stn_conn_free(c);
}

static void read_stream(const uint8_t *data, size_t size)
{
    int fd[2];
    if (pipe2(fd, O_CLOEXEC) != 0)
        abort();
    if (size && write(fd[1], data, size) != (ssize_t)size)
        abort();
    close(fd[1]);
    uint8_t *buf = malloc(STN_MSG_BUF_SIZE);
    if (!buf)
        abort();
    for (int i = 0; i < 10000; i++) {
        int n = stn_reply_read(NULL, fd[0], -1, buf, STN_MSG_BUF_SIZE, 1000);
        if (n <= 0)
            break;
        stn_msg_hdr_t h;
        if (stn_parse_msg_header(&h, buf, (size_t)n) != 0
            || (size_t)n != (size_t)STN_HDR_LEN + h.length)
            abort();
    }
    free(buf);
    close(fd[0]);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > STREAM_MAX)
        size = STREAM_MAX;
    run_requests(data, size);
    read_stream(data, size);
    return 0;
}
