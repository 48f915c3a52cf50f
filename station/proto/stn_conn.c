/*
 * Station connection.
 *
 * Threads: the owner's thread runs everything here. The link thread (acc_link) and the
 * transport's run-loop and writer threads run below it from stn_conn_start and
 * stn_conn_open_hid on. Shutdown order in stn_conn_free: the link thread is stopped and joined
 * first (it alone uses the link until then), the session is closed on the owner's thread while
 * the station is attached and the link had not ended by itself, then hid_close stops the
 * writer and the run loop. The reply pipe's
 * write end is closed by the link thread when it ends by itself, else here; every other
 * descriptor is closed here, once.
 */
#include "stn_conn.h"

#include "fdio.h"
#include "stn_req_side.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void wipe(void *p, size_t n)
{
    if (p)
        explicit_bzero(p, n);
}

stn_conn_t *stn_conn_new(void)
{
    stn_conn_t *c = calloc(1, sizeof *c);
    if (!c)
        return NULL;
    c->product_id = 0xFF;
    c->reply_pipe[0] = c->reply_pipe[1] = -1;
    c->request_pipe[0] = c->request_pipe[1] = -1;
    /* Packet pipes: one write is one read, so two station messages never merge in the reply
     * pipe and one read of the request pipe is one whole message. */
    if (fdio_pipe(c->reply_pipe, 1) != 0)
        goto fail;
    if (fdio_pipe(c->request_pipe, 1) != 0)
        goto fail;
    c->msg_buf = calloc(1, STN_CONN_MSG_SIZE);
    if (!c->msg_buf)
        goto fail;
    c->req_side = stn_req_side_new();
    if (!c->req_side)
        goto fail;
    return c;
fail:
    free(c->msg_buf);
    for (int i = 0; i < 2; i++) {
        if (c->reply_pipe[i] >= 0)
            close(c->reply_pipe[i]);
        if (c->request_pipe[i] >= 0)
            close(c->request_pipe[i]);
    }
    free(c);
    return NULL;
}

int stn_conn_open_hid(stn_conn_t *c)
{
    if (c->hid_is_open)
        return 0;
    if (hid_open(&c->hid) != 0)
        return -1;
    c->hid_is_open = 1;
    return 0;
}

static void close_transport(stn_conn_t *c)
{
    hid_close(&c->hid);
    c->hid_is_open = 0;
}

static void drop_link(stn_conn_t *c)
{
    acc_link_free(c->link);
    c->link = NULL;
    c->link_started = 0;
}

int stn_conn_identify(stn_conn_t *c, unsigned ms)
{
    if (!c->hid_is_open)
        return STN_CONN_NO_TRANSPORT;
    if (c->link) /* a second try on the same connection starts a fresh link */
        drop_link(c);
    c->link = acc_link_new(ACC_KIND_HID, hid_inbound_fd(&c->hid), hid_outbound_fd(&c->hid));
    if (!c->link) {
        close_transport(c);
        return STN_CONN_ERR_LINK_NEW;
    }
    if (acc_answer_identification(c->link, 1, ms) == 0)
        return 0;
    if (hid_is_present(&c->hid)) {
        acc_send_state_change(c->link, 4);
        drop_link(c);
        return STN_CONN_ERR_IDENTIFY;
    }
    drop_link(c);
    close_transport(c);
    return STN_CONN_UNPLUGGED;
}

int stn_conn_start(stn_conn_t *c, unsigned ms)
{
    if (!c->hid_is_open)
        return STN_CONN_NO_TRANSPORT;
    if (!c->link || c->link_started)
        return STN_CONN_ERR_SESSION;
    if (acc_open_session(c->link, ms) != 0) {
        int present = hid_is_present(&c->hid);
        drop_link(c);
        if (present)
            return STN_CONN_ERR_SESSION;
        close_transport(c);
        return STN_CONN_UNPLUGGED;
    }
    int code = 0;
    if (acc_set_session_pipes(c->link, 0, c->request_pipe[0], c->reply_pipe[1]) != 0)
        code = STN_CONN_ERR_PIPES;
    else if (acc_start_link_thread(c->link) != 0)
        code = STN_CONN_ERR_THREAD;
    if (code == 0) {
        c->link_started = 1;
        return 0;
    }
    acc_close_session(c->link);
    drop_link(c);
    close_transport(c);
    return code;
}

void stn_conn_free(stn_conn_t *c)
{
    if (!c)
        return;
    int reply_wr_closed = 0;
    if (c->hid_is_open) {
        if (c->link) {
            acc_stop_link_thread(c->link);
            /* A link thread that ended by itself closed the reply write end: the link gave up
             * (unplug, resend limit, a refused transfer, the station's own close), so no close
             * is sent into it; its acknowledgement would only be waited for in vain. */
            reply_wr_closed = c->link_started && acc_session_in_fd(c->link) < 0;
            if (!reply_wr_closed && hid_is_present(&c->hid))
                acc_close_session(c->link);
            drop_link(c);
        }
        close_transport(c);
    }
    close(c->reply_pipe[0]);
    if (!reply_wr_closed)
        close(c->reply_pipe[1]);
    close(c->request_pipe[0]);
    close(c->request_pipe[1]);
    stn_req_side_free(c->req_side);

    /* The message buffer last held whatever went out or came in: a key or the secret. */
    wipe(c->msg_buf, STN_CONN_MSG_SIZE);
    free(c->msg_buf);
    free(c->station_id);
    wipe(c->station_secret, c->station_secret_len);
    free(c->station_secret);
    free(c->tcp_target);
    wipe(c->netw_config, STN_CONN_NETW_CONFIG_SIZE);
    free(c->netw_config);
    for (int i = 0; i < STN_CONN_SCAN_SLOTS; i++)
        free(c->scan_table[i]);
    wipe(c->join_key, sizeof c->join_key);
    free(c);
}

ssize_t stn_write_request(stn_conn_t *c, size_t n)
{
    if (n == 0 || n > STN_CONN_MSG_SIZE)
        return -1;
    return fdio_write(c->request_pipe[1], c->msg_buf, n);
}
