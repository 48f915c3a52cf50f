/*
 * Accessory link layer, host role.
 *
 * Threads: the caller's thread until acc_start_link_thread; then the link thread alone until
 * acc_stop_link_thread has joined it. The link thread waits in poll on the transport's inbound
 * read end, the outbound session pipe (only while no transfer is pending and a session is
 * open, so a queued request cannot keep poll returning at once) and the stop eventfd, for at
 * most the time to the next resend and never more than 100 ms. Stopping writes the eventfd
 * (sticky: a stop before the thread's first wait ends it at that wait), so the thread never
 * ends inside close() or a half-made frame. Descriptors: rd_fd and wr_fd belong to the
 * transport, the session pipes to the connection; the link owns only its eventfd, and closes
 * the inbound session write end only when its thread ends by itself.
 */
#include "acc_link.h"

#include "bytes.h"
#include "fdio.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

enum {
    ACK_PAYLOAD_LEN = 6,
    ACK_FRAME_MAX = 16,
    FLUSH_QUIET_MS = 1,
    FLUSH_MAX_MS = 100,
    LEAD_PAUSE_MS = 20,
};

struct acc_link
{
    unsigned transport_kind;
    int rd_fd;
    int wr_fd;

    uint8_t *rx_buf;
    size_t rx_len;
    acc_frame_parser_t rx;
    uint8_t *rx_payload;
    unsigned timeout_ms;
    int timeout_expired; /* the budget ran out: the next read fails (0 would mean "none") */

    uint8_t *tx_buf;
    uint8_t *tx_payload;
    size_t tx_len;
    uint16_t tid;
    uint16_t pending_tid;

    uint32_t peer_max_payload;
    int identified;
    int role;

    uint16_t last_data_tid;
    uint16_t prev_data_tid;
    int data_seen; /* a data transfer arrived: last_data_tid is a real tid, not a placeholder */

    int session_id;
    int pending;
    uint64_t pending_since;

    acc_session_cb_t session_cb;
    void *session_user;
    int session_flags;
    acc_data_cb_t data_cb;
    void *data_user;
    int data_flags;

    int out_rd_fd;
    int in_wr_fd;

    pthread_t thread;
    int thread_running;
    int in_link_thread;
    int stop_fd;

    acc_clock_fn clock;
    void *clock_user;
};

/* ---- Frame code ---- */

void acc_frame_parser_reset(acc_frame_parser_t *p)
{
    int seen = p->start_seen;
    memset(p, 0, sizeof *p);
    p->start_seen = seen;
}

int acc_frame_parse(acc_frame_parser_t *p, uint8_t *payload, size_t cap, const uint8_t *in,
                    size_t len, size_t *used)
{
    size_t i = 0;
    while (i < len) {
        uint8_t b = in[i];
        switch (p->state) {
        case 0:
            i++;
            if (b == ACC_START_BYTE) {
                p->start_seen = 1;
                p->state = 1;
            }
            break;
        case 1:
            i++;
            if (b != 0) {
                p->paylen = b;
                p->count = 0;
                p->sum = b;
                p->state = 4;
            } else {
                p->state = 2;
            }
            break;
        case 2:
            i++;
            p->paylen = (size_t)b << 8;
            p->sum = b;
            p->state = 3;
            break;
        case 3:
            i++;
            p->paylen += b;
            p->count = 0;
            p->sum = (uint8_t)(p->sum + b);
            p->state = p->paylen ? 4 : 5;
            break;
        case 4: {
            size_t take = p->paylen - p->count;
            if (take > len - i)
                take = len - i;
            for (size_t k = 0; k < take; k++) {
                uint8_t v = in[i + k];
                if (p->count + k < cap)
                    payload[p->count + k] = v;
                p->sum = (uint8_t)(p->sum + v);
            }
            p->count += take;
            i += take;
            if (p->count == p->paylen)
                p->state = 5;
            break;
        }
        default: /* 5: checksum */
            i++;
            p->sum = (uint8_t)(p->sum + b);
            p->state = 0;
            if (p->sum == 0 && p->paylen >= 2 && p->paylen <= cap) {
                *used = i;
                return 1;
            }
            break;
        }
    }
    *used = i;
    return 0;
}

size_t acc_frame_wrap(uint8_t *buf, size_t cap, size_t off, size_t n, unsigned kind, size_t *start)
{
    if (n == 0 || n > ACC_MAX_PAYLOAD || kind > ACC_KIND_HID || off < ACC_HEADER_ROOM ||
        !bytes_fit(cap, off, n + 1))
        return 0;
    size_t s = off;
    uint8_t sum = 0;
    if (n < 256) {
        buf[--s] = (uint8_t)n;
        sum = (uint8_t)n;
    } else {
        buf[--s] = (uint8_t)(n & 0xFF);
        buf[--s] = (uint8_t)(n >> 8);
        buf[--s] = 0x00;
        sum = (uint8_t)((n & 0xFF) + (n >> 8));
    }
    buf[--s] = ACC_START_BYTE;
    if (kind == ACC_KIND_STREAM)
        buf[--s] = 0xFF;
    for (size_t k = 0; k < n; k++)
        sum = (uint8_t)(sum + buf[off + k]);
    buf[off + n] = (uint8_t)(0u - sum);
    *start = s;
    return off + n + 1 - s;
}

/* ---- Utilities ---- */

static uint64_t monotonic_clock(void *user)
{
    (void)user;
    return fdio_now_ms();
}

static uint64_t acc_now_ms(const acc_link_t *ctx)
{
    return ctx->clock(ctx->clock_user);
}

/* Waits up to ms for fd to be readable (0: no wait), then reads once. Returns the read's
 * result, 0 also when the wait ran out. */
static ssize_t acc_read_timeout(int fd, uint8_t *buf, size_t n, unsigned ms)
{
    if (ms) {
        const uint64_t deadline = fdio_now_ms() + ms;
        for (;;) {
            struct pollfd pfd = {fd, POLLIN, 0};
            int r = fdio_poll_until(&pfd, 1, deadline);
            if (r > 0)
                break;
            if (r == 0)
                return 0;
            if (errno != EAGAIN)
                return -1;
        }
    }
    ssize_t r;
    do {
        r = read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return r;
}

/* Sleeps up to ms, returning early when the stop is set. */
static void acc_hold(const acc_link_t *ctx, unsigned ms)
{
    if (ms == 0)
        return;
    struct pollfd pfd = {ctx->stop_fd, POLLIN, 0};
    fdio_poll_until(&pfd, 1, fdio_now_ms() + ms);
}

static void acc_flush_input(acc_link_t *ctx)
{
    uint8_t scratch[ACC_READ_SIZE];
    uint64_t until = fdio_now_ms() + FLUSH_MAX_MS;
    /* Bounded, so a station that never stops talking cannot hold identification off. */
    while (fdio_now_ms() < until) {
        ssize_t r = acc_read_timeout(ctx->rd_fd, scratch, sizeof scratch, FLUSH_QUIET_MS);
        if (r <= 0)
            break;
    }
    ctx->rx_len = 0;
    acc_frame_parser_reset(&ctx->rx);
    ctx->timeout_ms = 0;
    ctx->timeout_expired = 0;
}

/* ---- Sending ---- */

static int acc_write_frame(acc_link_t *ctx, const uint8_t *frame, size_t len)
{
    if (ctx->transport_kind == ACC_KIND_STREAM && !ctx->rx.start_seen) {
        /* A lone lead byte first wakes a byte-stream peer that has not spoken yet. */
        uint8_t lead = 0xFF;
        if (fdio_write_all(ctx->wr_fd, &lead, 1) != 0)
            return -1;
        acc_hold(ctx, LEAD_PAUSE_MS);
    }
    return fdio_write_all(ctx->wr_fd, frame, len);
}

static int acc_send_frame(acc_link_t *ctx)
{
    size_t start = 0;
    size_t len = acc_frame_wrap(ctx->tx_buf, ACC_FRAME_MAX, ACC_HEADER_ROOM, ctx->tx_len,
                                ctx->transport_kind, &start);
    if (len == 0)
        return -1;
    return acc_write_frame(ctx, ctx->tx_buf + start, len);
}

/* Acknowledges the frame in rx_payload. Built in a buffer of its own, so a pending data
 * transfer in tx_buf stays untouched for its resends. */
static int acc_send_ack(acc_link_t *ctx, uint8_t status)
{
    uint8_t frame[ACK_FRAME_MAX];
    uint8_t *p = frame + ACC_HEADER_ROOM;
    uint16_t echo = 0;
    bytes_get_be16(ctx->rx_payload, ctx->rx.paylen, 2, &echo);
    p[0] = 0x00;
    p[1] = ctx->role == 2 ? ACC_CMD_HOST_ACK : ACC_CMD_ACC_ACK;
    bytes_put_be16(p, ACK_PAYLOAD_LEN, 2, echo);
    p[4] = status;
    p[5] = ctx->rx_payload[1];
    size_t start = 0;
    size_t len = acc_frame_wrap(frame, sizeof frame, ACC_HEADER_ROOM, ACK_PAYLOAD_LEN,
                                ctx->transport_kind, &start);
    return acc_write_frame(ctx, frame + start, len);
}

static int acc_send_data(acc_link_t *ctx, int index, size_t n)
{
    if (index != 0 || ctx->session_id < 0)
        return -1;
    uint8_t *p = ctx->tx_payload;
    p[0] = 0x00;
    p[1] = ctx->role == 2 ? ACC_CMD_DATA_TO_ACC : ACC_CMD_DATA_TO_HOST;
    ctx->pending_tid = ctx->tid++;
    bytes_put_be16(p, ACC_DATA_HEADER, 2, ctx->pending_tid);
    bytes_put_be16(p, ACC_DATA_HEADER, 4, (uint16_t)ctx->session_id);
    ctx->tx_len = n + ACC_DATA_HEADER;
    if (acc_send_frame(ctx) != 0)
        return -1;
    ctx->pending = 1;
    ctx->pending_since = acc_now_ms(ctx);
    return 0;
}

/* ---- Receiving ---- */

/* Takes the time since t0 off the wait's budget; a budget used up is marked expired rather than
 * left at 0, which would mean no time-out at all. */
static void acc_spend_budget(acc_link_t *ctx, uint64_t t0)
{
    if (!ctx->timeout_ms)
        return;
    uint64_t spent = fdio_now_ms() - t0;
    if (spent >= ctx->timeout_ms)
        ctx->timeout_expired = 1;
    else
        ctx->timeout_ms -= (unsigned)spent;
}

/* 1 a frame was accepted (in rx_payload), 0 more bytes are needed, -1 read failure. */
static int acc_read_frame(acc_link_t *ctx)
{
    if (ctx->rx_len == 0) {
        if (ctx->timeout_expired)
            return -1;
        uint64_t t0 = fdio_now_ms();
        ssize_t r = acc_read_timeout(ctx->rd_fd, ctx->rx_buf, ACC_READ_SIZE, ctx->timeout_ms);
        acc_spend_budget(ctx, t0);
        if (r <= 0)
            return -1;
        ctx->rx_len = (size_t)r;
    }
    size_t used = 0;
    int got = acc_frame_parse(&ctx->rx, ctx->rx_payload, ACC_MAX_PAYLOAD, ctx->rx_buf, ctx->rx_len,
                              &used);
    memmove(ctx->rx_buf, ctx->rx_buf + used, ctx->rx_len - used);
    ctx->rx_len -= used;
    return got;
}

static const uint8_t *rx_frame(const acc_link_t *ctx, size_t *len)
{
    *len = ctx->rx.paylen;
    return ctx->rx_payload;
}

/* Decodes the acknowledgement in rx_payload: its status (6 for the pending forms), or -1. */
static int acc_parse_ack(const acc_link_t *ctx, uint8_t *cmd, uint32_t *wait)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    switch (n) {
    case 4:
        *cmd = p[3];
        return p[2];
    case 6:
        *cmd = p[5];
        return p[4];
    case 8:
        *cmd = p[3];
        bytes_get_be32(p, n, 4, wait);
        return ACC_STATUS_PENDING;
    case 10:
        if (p[4] != ACC_STATUS_PENDING)
            return -1;
        *cmd = p[5];
        bytes_get_be32(p, n, 6, wait);
        return ACC_STATUS_PENDING;
    default:
        return -1;
    }
}

static void acc_session_closed(acc_link_t *ctx)
{
    if (ctx->session_id >= 0 && ctx->session_cb)
        ctx->session_cb(ctx, 0, 0, ctx->session_user);
    ctx->session_id = -1;
}

static int acc_dispatch_ack(acc_link_t *ctx)
{
    uint8_t cmd = 0;
    uint32_t wait = 0;
    int status = acc_parse_ack(ctx, &cmd, &wait);
    if (status < 0)
        return -1;
    /* A second acknowledgement of the session open: the station answered an open of an
     * attempt the host gave up before, whose acknowledgement cannot be told from this link's own
     * (every link starts its transaction ids at 0). Nothing awaits it; it is not a failure. */
    if (cmd == ACC_CMD_OPEN_SESSION)
        return 0;
    if (cmd != ACC_CMD_DATA_TO_HOST && cmd != ACC_CMD_DATA_TO_ACC)
        return -1;
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    uint16_t echo = 0;
    bytes_get_be16(p, n, 2, &echo);
    if (ctx->pending && echo == ctx->pending_tid) {
        /* A refused transfer will never be answered: give the link up rather than leave the
         * request side waiting for a reply that cannot come. */
        if (status != ACC_STATUS_OK)
            return -1;
        ctx->pending = 0;
    }
    return 0;
}

static int acc_dispatch_data(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    uint16_t tid = 0, sess = 0;
    if (n < ACC_DATA_HEADER || bytes_get_be16(p, n, 4, &sess) != 0) {
        acc_send_ack(ctx, ACC_STATUS_REFUSED);
        return 0;
    }
    if (ctx->session_id < 0 || sess != (uint16_t)ctx->session_id) {
        acc_send_ack(ctx, ACC_STATUS_REFUSED);
        return 0;
    }
    bytes_get_be16(p, n, 2, &tid);
    ctx->prev_data_tid = ctx->last_data_tid;
    ctx->last_data_tid = tid;
    /* The first transfer is always new, whatever its tid: 0xFFFF is a real tid too. */
    int fresh = !ctx->data_seen || ctx->prev_data_tid != tid;
    ctx->data_seen = 1;
    int ack_first = ctx->data_flags & ACC_CB_ACK_FIRST;
    if (ack_first)
        acc_send_ack(ctx, ACC_STATUS_OK);
    if (fresh && ctx->data_cb) {
        int r = ctx->data_cb(ctx, 0, p + ACC_DATA_HEADER, n - ACC_DATA_HEADER, ctx->data_user);
        if (r != 0 && !ack_first)
            return -1;
    }
    if (!ack_first)
        acc_send_ack(ctx, ACC_STATUS_OK);
    return 0;
}

static int acc_dispatch_open(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    uint16_t sess = 0;
    if (n != 7 || p[6] != 1 || !ctx->identified) {
        acc_send_ack(ctx, ACC_STATUS_REFUSED);
        return 0;
    }
    bytes_get_be16(p, n, 4, &sess);
    if (ctx->session_id < 0) {
        if (ctx->session_cb && ctx->session_cb(ctx, 0, 1, ctx->session_user) != 0) {
            acc_send_ack(ctx, ACC_STATUS_REFUSED);
            return 0;
        }
        ctx->session_id = sess;
        acc_send_ack(ctx, ACC_STATUS_OK);
    } else {
        acc_send_ack(ctx, sess == (uint16_t)ctx->session_id ? ACC_STATUS_OK : ACC_STATUS_REFUSED);
    }
    return 0;
}

static int acc_dispatch_close(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    uint16_t sess = 0;
    bytes_get_be16(p, n, 4, &sess);
    if (n != 6 || ctx->session_id < 0 || sess != (uint16_t)ctx->session_id) {
        acc_send_ack(ctx, ACC_STATUS_REFUSED);
        return 0;
    }
    ctx->session_id = -1;
    acc_send_ack(ctx, ACC_STATUS_OK);
    if (ctx->session_cb)
        ctx->session_cb(ctx, 0, 0, ctx->session_user);
    ctx->pending = 0;
    return 0;
}

static int acc_handle_state_change(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    if (n != 5)
        return 0;
    if (p[4] == 1 || p[4] == 2)
        ctx->identified = 0;
    return p[4] == 4 ? -1 : 0;
}

static void acc_handle_notification(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    uint32_t us = 0;
    if (n != 11 || p[4] != 0x02 || bytes_get_be32(p, n, 5, &us) != 0)
        return;
    /* The station may hold the host off briefly; a longer hold is its own fault and must not
     * freeze whichever thread happens to be reading. */
    uint64_t ms = ((uint64_t)us + 999u) / 1000u;
    if (ms > ACC_HOLD_MAX_MS)
        ms = ACC_HOLD_MAX_MS;
    if (!ctx->in_link_thread && ctx->timeout_ms && ms > ctx->timeout_ms)
        ms = ctx->timeout_ms;
    uint64_t t0 = fdio_now_ms();
    acc_hold(ctx, (unsigned)ms);
    acc_spend_budget(ctx, t0);
}

static int acc_dispatch(acc_link_t *ctx)
{
    size_t n;
    const uint8_t *p = rx_frame(ctx, &n);
    if (p[0] != 0x00)
        return -1;
    switch (p[1]) {
    case ACC_CMD_HOST_ACK:
    case ACC_CMD_ACC_ACK:
        return acc_dispatch_ack(ctx);
    case ACC_CMD_DATA_TO_HOST:
    case ACC_CMD_DATA_TO_ACC:
        return acc_dispatch_data(ctx);
    case ACC_CMD_OPEN_SESSION:
        return acc_dispatch_open(ctx);
    case ACC_CMD_CLOSE_SESSION:
        return acc_dispatch_close(ctx);
    case ACC_CMD_STATE_CHANGE:
        return acc_handle_state_change(ctx);
    case ACC_CMD_NOTIFY:
        acc_handle_notification(ctx);
        return 0;
    case ACC_CMD_IGNORED:
        return 0;
    case ACC_CMD_IDENTIFY_AGAIN:
        /* Only the accessory role can identify again; the host gives the link up. */
        acc_flush_input(ctx);
        ctx->identified = 0;
        return -1;
    default:
        return -1;
    }
}

static int is_dispatchable(uint8_t cmd)
{
    switch (cmd) {
    case ACC_CMD_IDENTIFY_AGAIN:
    case ACC_CMD_STATE_CHANGE:
    case ACC_CMD_ACC_ACK:
    case ACC_CMD_HOST_ACK:
    case ACC_CMD_OPEN_SESSION:
    case ACC_CMD_CLOSE_SESSION:
    case ACC_CMD_DATA_TO_ACC:
    case ACC_CMD_DATA_TO_HOST:
    case ACC_CMD_NOTIFY:
        return 1;
    default:
        return 0;
    }
}

static int acc_wait_command(acc_link_t *ctx, uint8_t group, uint8_t cmd)
{
    for (;;) {
        int r = acc_read_frame(ctx);
        if (r < 0)
            return -1;
        if (r == 0)
            continue;
        size_t n;
        const uint8_t *p = rx_frame(ctx, &n);
        if (p[0] == group && p[1] == cmd)
            return 0;
        /* Once answered, the station stops announcing itself, but announcements it sent
         * before the answer reached it may still arrive: they are skipped. */
        if (ctx->identified && p[0] == 0x00 && p[1] == ACC_CMD_START_ID)
            continue;
        if (p[0] != 0x00 || !is_dispatchable(p[1]) || acc_dispatch(ctx) != 0)
            return -1;
    }
}

/* 0 acknowledged, 1 status 0xFF, -1 refused or another command, -2 no acknowledgement. */
static int acc_wait_accessory_ack(acc_link_t *ctx, uint8_t cmd)
{
    for (;;) {
        if (acc_wait_command(ctx, 0x00, ACC_CMD_ACC_ACK) != 0)
            return -2;
        size_t n;
        const uint8_t *p = rx_frame(ctx, &n);
        if (n != ACK_PAYLOAD_LEN)
            return -1;
        if (p[4] != ACC_STATUS_OK)
            return p[4] == ACC_STATUS_NO_AUTH ? 1 : -1;
        if (p[5] == cmd)
            return 0;
        if (p[5] != ACC_CMD_DATA_TO_HOST && p[5] != ACC_CMD_DATA_TO_ACC)
            return -1;
        if (acc_dispatch(ctx) != 0)
            return -1;
    }
}

/* ---- Public interface ---- */

acc_link_t *acc_link_new(unsigned kind, int rd_fd, int wr_fd)
{
    acc_link_t *ctx = calloc(1, sizeof *ctx);
    if (!ctx)
        return NULL;
    ctx->transport_kind = kind;
    ctx->rd_fd = rd_fd;
    ctx->wr_fd = wr_fd;
    ctx->rx_buf = calloc(1, ACC_READ_SIZE);
    ctx->rx_payload = calloc(1, ACC_MAX_PAYLOAD);
    ctx->tx_buf = calloc(1, ACC_FRAME_MAX);
    ctx->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!ctx->rx_buf || !ctx->rx_payload || !ctx->tx_buf || ctx->stop_fd < 0) {
        if (ctx->stop_fd >= 0)
            close(ctx->stop_fd);
        free(ctx->rx_buf);
        free(ctx->rx_payload);
        free(ctx->tx_buf);
        free(ctx);
        return NULL;
    }
    ctx->tx_payload = ctx->tx_buf + ACC_HEADER_ROOM;
    ctx->last_data_tid = 0xFFFF;
    ctx->session_id = -1;
    ctx->out_rd_fd = -1;
    ctx->in_wr_fd = -1;
    ctx->peer_max_payload = 0xFFFF;
    /* Only the host role is built: whatever arrives before identification is answered as
     * the host answers. */
    ctx->role = 2;
    ctx->clock = monotonic_clock;
    return ctx;
}

void acc_link_free(acc_link_t *ctx)
{
    if (!ctx)
        return;
    close(ctx->stop_fd);
    free(ctx->rx_buf);
    free(ctx->rx_payload);
    free(ctx->tx_buf);
    free(ctx);
}

void acc_set_timeout(acc_link_t *ctx, unsigned ms)
{
    ctx->timeout_ms = ms;
    ctx->timeout_expired = 0;
}

void acc_set_clock(acc_link_t *ctx, acc_clock_fn fn, void *user)
{
    ctx->clock = fn ? fn : monotonic_clock;
    ctx->clock_user = user;
}

int acc_answer_identification(acc_link_t *ctx, int which, unsigned ms)
{
    acc_flush_input(ctx);
    ctx->identified = 0;
    ctx->peer_max_payload = 0xFFFF;
    acc_set_timeout(ctx, ms);
    if (acc_wait_command(ctx, 0x00, which ? ACC_CMD_START_ID : ACC_CMD_START_ID_OLD) != 0)
        return -1;
    ctx->role = 2;
    acc_send_ack(ctx, ACC_STATUS_NO_AUTH);
    ctx->identified = 1;
    return 0;
}

static void build_session_cmd(acc_link_t *ctx, uint8_t cmd, int with_index)
{
    uint8_t *p = ctx->tx_payload;
    p[0] = 0x00;
    p[1] = cmd;
    bytes_put_be16(p, 7, 2, ctx->tid++);
    bytes_put_be16(p, 7, 4, 0x0001);
    p[6] = 0x01;
    ctx->tx_len = with_index ? 7 : 6;
}

int acc_open_session(acc_link_t *ctx, unsigned ms)
{
    build_session_cmd(ctx, ACC_CMD_OPEN_SESSION, 1);
    ctx->session_id = 1;
    if (acc_send_frame(ctx) != 0)
        return -1;
    acc_set_timeout(ctx, ms);
    if (acc_wait_accessory_ack(ctx, ACC_CMD_OPEN_SESSION) != 0)
        return -1;
    acc_set_timeout(ctx, 0);
    return 0;
}

int acc_close_session(acc_link_t *ctx)
{
    /* Nobody reads the session pipe any more: data arriving now is acknowledged only. */
    ctx->data_cb = NULL;
    ctx->pending = 0;
    build_session_cmd(ctx, ACC_CMD_CLOSE_SESSION, 0);
    if (acc_send_frame(ctx) != 0)
        return -1;
    acc_set_timeout(ctx, ACC_CLOSE_WAIT_MS);
    int r = acc_wait_accessory_ack(ctx, ACC_CMD_CLOSE_SESSION);
    ctx->session_id = -1;
    if (r != 0)
        return -1;
    acc_set_timeout(ctx, 0);
    return 0;
}

int acc_send_state_change(acc_link_t *ctx, uint8_t state)
{
    uint8_t *p = ctx->tx_payload;
    p[0] = 0x00;
    p[1] = ACC_CMD_STATE_CHANGE;
    bytes_put_be16(p, 5, 2, ctx->tid++);
    p[4] = state;
    ctx->tx_len = 5;
    return acc_send_frame(ctx);
}

int acc_set_session_pipes(acc_link_t *ctx, int index, int out_rd, int in_wr)
{
    if (index != 0)
        return -1;
    int fo = fcntl(out_rd, F_GETFL);
    int fi = fcntl(in_wr, F_GETFL);
    if (fo < 0 || fi < 0 || fcntl(out_rd, F_SETFL, fo | O_NONBLOCK) < 0 ||
        fcntl(in_wr, F_SETFL, fi & ~O_NONBLOCK) < 0)
        return -1;
    ctx->out_rd_fd = out_rd;
    ctx->in_wr_fd = in_wr;
    return 0;
}

void acc_set_data_callback(acc_link_t *ctx, acc_data_cb_t cb, void *user, int flags)
{
    ctx->data_cb = cb;
    ctx->data_user = user;
    ctx->data_flags = flags;
}

void acc_set_session_callback(acc_link_t *ctx, acc_session_cb_t cb, void *user, int flags)
{
    ctx->session_cb = cb;
    ctx->session_user = user;
    ctx->session_flags = flags;
}

int acc_session_in_fd(const acc_link_t *ctx)
{
    return ctx->in_wr_fd;
}

/* ---- Link thread ---- */

static int stop_requested(const acc_link_t *ctx)
{
    struct pollfd pfd = {ctx->stop_fd, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0;
}

/* Writes one received transfer into the inbound session pipe as one packet. Waits for room
 * together with the stop, so a reader that stopped reading cannot wedge the stop. */
static int acc_session_data_cb(acc_link_t *ctx, int session, const uint8_t *data, size_t len,
                               void *user)
{
    (void)session;
    (void)user;
    if (ctx->in_wr_fd < 0)
        return -1;
    if (len > FDIO_PACKET_MAX)
        len = FDIO_PACKET_MAX; /* beyond one packet the boundary could not be kept */
    for (;;) {
        struct pollfd pfd[2] = {{ctx->in_wr_fd, POLLOUT, 0}, {ctx->stop_fd, POLLIN, 0}};
        int r = poll(pfd, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || pfd[1].revents)
            return -1;
        if (pfd[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
        if (pfd[0].revents & POLLOUT)
            break;
    }
    return fdio_write(ctx->in_wr_fd, data, len) == (ssize_t)len ? 0 : -1;
}

/* Reads and dispatches every whole frame that has arrived. 0, or -1 when the link failed. */
static int acc_process_input(acc_link_t *ctx)
{
    for (;;) {
        int r = acc_read_frame(ctx);
        if (r == 0)
            return 0;
        if (r < 0 || acc_dispatch(ctx) != 0) {
            acc_session_closed(ctx);
            return -1;
        }
        if (ctx->rx_len == 0)
            return 0;
    }
}

static int acc_retransmit_check(acc_link_t *ctx)
{
    if (!ctx->pending || acc_now_ms(ctx) - ctx->pending_since <= ACC_RESEND_MS)
        return 0;
    if (ctx->pending >= ACC_MAX_SENDS || acc_send_frame(ctx) != 0) {
        acc_session_closed(ctx);
        return -1;
    }
    ctx->pending++;
    ctx->pending_since = acc_now_ms(ctx);
    return 0;
}

static int link_wait_ms(const acc_link_t *ctx)
{
    if (!ctx->pending)
        return ACC_LINK_WAIT_MS;
    uint64_t now = acc_now_ms(ctx);
    uint64_t due = ctx->pending_since + ACC_RESEND_MS + 1;
    if (now >= due)
        return 0;
    return due - now < ACC_LINK_WAIT_MS ? (int)(due - now) : ACC_LINK_WAIT_MS;
}

/* 1 when the thread was stopped, 0 when it ended by itself. */
static int acc_link_loop(acc_link_t *ctx)
{
    if (!ctx->identified)
        return 0;
    ctx->pending = 0;
    for (;;) {
        int watch_out = !ctx->pending && ctx->session_id >= 0;
        struct pollfd pfd[3] = {{ctx->stop_fd, POLLIN, 0},
                                {ctx->rd_fd, POLLIN, 0},
                                {watch_out ? ctx->out_rd_fd : -1, POLLIN, 0}};
        int r = poll(pfd, 3, link_wait_ms(ctx));
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return 0;
        }
        if (pfd[0].revents)
            return 1;
        if (pfd[1].revents) {
            /* Data first: what the station sent before it went away is still delivered; a
             * hang-up alone, or a read of 0, ends the link. */
            if (!(pfd[1].revents & POLLIN) || acc_process_input(ctx) != 0)
                return stop_requested(ctx);
        } else if (pfd[2].revents) {
            size_t room = ctx->peer_max_payload - 11;
            if (room > ACC_MAX_PAYLOAD - ACC_DATA_HEADER)
                room = ACC_MAX_PAYLOAD - ACC_DATA_HEADER;
            ssize_t n;
            do {
                n = read(ctx->out_rd_fd, ctx->tx_payload + ACC_DATA_HEADER, room);
            } while (n < 0 && errno == EINTR);
            if (n < 0 && errno == EAGAIN)
                continue;
            if (n <= 0 || acc_send_data(ctx, 0, (size_t)n) != 0)
                return 0;
        }
        if (acc_retransmit_check(ctx) != 0)
            return 0;
        /* A session the station closed drops what was in flight; the request side must hear
         * of it rather than wait for a reply. */
        if (ctx->session_id < 0)
            return 0;
    }
}

static void *acc_link_thread(void *arg)
{
    acc_link_t *ctx = arg;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, NULL);
    pthread_setname_np(pthread_self(), "stn-link");
    ctx->in_link_thread = 1;
    if (!acc_link_loop(ctx) && ctx->in_wr_fd >= 0) {
        close(ctx->in_wr_fd);
        ctx->in_wr_fd = -1;
    }
    ctx->in_link_thread = 0;
    return NULL;
}

int acc_start_link_thread(acc_link_t *ctx)
{
    if (ctx->thread_running)
        return -1;
    uint64_t drain;
    while (read(ctx->stop_fd, &drain, sizeof drain) > 0) {
    }
    acc_set_data_callback(ctx, acc_session_data_cb, NULL, 0);
    if (pthread_create(&ctx->thread, NULL, acc_link_thread, ctx) != 0)
        return -1;
    ctx->thread_running = 1;
    return 0;
}

void acc_stop_link_thread(acc_link_t *ctx)
{
    if (!ctx->thread_running)
        return;
    uint64_t one = 1;
    while (write(ctx->stop_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    pthread_join(ctx->thread, NULL);
    ctx->thread_running = 0;
    ctx->data_cb = NULL;
}
