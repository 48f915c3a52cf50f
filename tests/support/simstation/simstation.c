/*
 * The simulated station. Deliberately shares no code with the host's link or transport: its
 * report cutting, reassembly, frame encoder and frame scanner are written here again, in a
 * different shape (a buffer scan rather than a byte state machine).
 *
 * Threads: one station thread owns the device (or the byte-stream descriptors) and all link
 * state. Other threads reach it through the mutex-guarded request area (queued messages,
 * injected frames, unplug and replug requests, the stop) and wake it through an eventfd;
 * unplug and replug from another thread wait on a condition variable until the station thread
 * has done them. The log, the statistics, the hook and the fault plan are read and written
 * under the mutex; the hook itself runs with the mutex released.
 *
 * Every send waits in poll together with the stop (its own eventfd, sticky once written): a
 * host that never opens or no longer reads the device fills the socket after a few hundred
 * reports, and the station must still leave its thread when it is freed.
 */
#include "simstation.h"

#include "simdevice.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Plays the device end of the link, over a simulated HID device or a pair of byte-stream
   descriptors, and records what the host does wrong on it. Host bytes go from station_thread
   through on_report, or straight to feed_bytes, then scan_frames and handle_host_payload, which
   answers with send_ack and hands data to the hook. Outgoing messages wait in outq for an open
   session, then stay in flight under a transaction id until the host acknowledges them. Payloads
   leave through send_payload, where judge applies the fault plan, and write_packet. reset_link
   puts the link state back to the start on every plug, unplug and host reset. */
enum {
    ST_PACKET_MAX = 8192,
    ST_SCAN_MAX = 4 * 65536,
    /* Room for the largest frame: 4 header bytes, 65535 payload bytes (the limit inject enforces)
       and 1 checksum byte make 65540. */
    ST_FRAME_MAX = 65536 + 8,
    ST_MSG_MAX = 4096,
    ST_RESEND_MS = 500,
    /* Counts the first send too, so a transfer gets at most 15 resends. */
    ST_MAX_SENDS = 16,
    ST_MAX_FAULTS = 32,
    ST_IDLE_WAIT_MS = 1000,
};

/* A frame waiting to be sent, or a host frame waiting to be handled (delay faults). */
typedef struct st_item
{
    /* The same node serves two lists: inject_head, filled by other threads under the lock, and
       delayed, which belongs to the station thread. The bytes sit in the same allocation, so one
       free releases the whole item. */
    struct st_item *next;
    uint64_t due;
    size_t len;
    int raw;       /* 1: send the bytes as they stand; 0: a payload to frame */
    int from_host; /* a delayed host frame (payload) to handle */
    uint8_t bytes[];
} st_item_t;

/* One of the station's own data transfers. */
typedef struct st_xfer
{
    struct st_xfer *next;
    uint16_t tid;
    /* Sends so far; at ST_MAX_SENDS run_timers stops resending, but the transfer stays in flight
       until an acknowledgement or reset_link removes it. */
    int sends;
    uint64_t last_sent;
    size_t len; /* payload length (group .. data) */
    uint8_t payload[];
} st_xfer_t;

/* One logged frame; bytes is a heap copy of its own, released by simstation_log_clear or destroy. */
typedef struct st_log
{
    simstation_dir_t dir;
    uint64_t t_ms;
    size_t len;
    uint8_t *bytes;
} st_log_t;

struct simstation
{
    /* A shallow copy of the caller's configuration. The rdesc pointer is read again at every
       replug, so the descriptor it points to must outlive the station; the fault list is copied
       into faults instead. */
    simstation_config_t cfg;
    simstation_fault_t faults[ST_MAX_FAULTS];
    /* Matching frames seen per fault entry, compared with the entry's nth; simstation_set_faults
       sets them back to 0. */
    unsigned fault_seen[ST_MAX_FAULTS];
    size_t n_faults;

    pthread_mutex_t lock;
    pthread_cond_t done;
    pthread_t thread;
    int wake_fd;
    int stop_fd; /* written once by simstation_free and never drained */
    /* Start time in milliseconds; log times are relative to it and clearing the log does not move
       it. */
    uint64_t t0;

    /* Guarded by lock */
    int stop;
    int req_unplug, req_replug, req_result;
    int req_announce; /* 1 + the new announcement mode, 0 none */
    /* request numbers each unplug or replug from another thread with req_seq and waits until
       done_seq has reached that number. */
    unsigned req_seq, done_seq;
    /* Each tail points at the link to fill next: the head itself when the list is empty, else the
       last node's next. Whoever empties a list must point the tail back at the head. */
    st_item_t *inject_head, **inject_tail; /* frames and raw bytes to send */
    st_xfer_t *outq_head, **outq_tail;     /* messages queued by simstation_send */
    simstation_msg_hook_t hook;
    void *hook_user;
    simstation_stats_t stats;
    char violation[160];
    st_log_t *log;
    size_t log_len;

    /* Station thread only */
    int stream;
    int rd_fd, wr_fd;
    simdev_t *dev;
    simdev_t *extra;
    /* Unplugged devices, kept until destroy so that their descriptor numbers stay taken; once all
       16 places are used, unplug_now frees the device at once. */
    simdev_t *old_devs[16];
    size_t n_old;
    uint8_t packet[ST_PACKET_MAX];
    size_t packet_len;
    int in_run;
    uint8_t *scan;
    size_t scan_len;
    /* The next transaction id, shared by announcements and data transfers. reset_link leaves it
       alone, so the numbering runs on across sessions and replugs, and it wraps from 65535 to 0. */
    uint16_t tid;
    uint64_t next_announce;
    int identified;
    int session_open;
    uint32_t rng;
    int have_host_tid;
    uint16_t last_host_tid;
    int unacked_valid; /* a host transfer was processed but its ack withheld */
    uint16_t unacked_tid;
    /* Copy of the host's last data transfer, against which a resend with the same transaction id
       is compared byte by byte. */
    uint8_t *last_host_data;
    size_t last_host_data_len;
    st_xfer_t *inflight_head, **inflight_tail;
    st_item_t *delayed;
};

/* ---- small helpers ---- */

static uint64_t now_ms(void)
{
    /* The monotonic clock does not jump when the system time is set, so resend and delay times
       hold. */
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)(ts.tv_nsec / 1000000);
}

/* Big-endian, as everywhere on this link: 0x1234 becomes 12 34. */
static void put16(uint8_t *p, unsigned v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

static unsigned get16(const uint8_t *p)
{
    return (unsigned)p[0] << 8 | p[1];
}

/* Adds 1 to an eventfd counter, which makes poll report it readable until someone reads it. Both
   eventfds are non-blocking, so this cannot hang the caller. */
static void bump(int event_fd)
{
    uint64_t one = 1;
    ssize_t r = write(event_fd, &one, sizeof one);
    (void)r;
}

static void wake(simstation_t *s)
{
    bump(s->wake_fd);
}

/* Only the latest text is kept, while the count in the statistics keeps rising. It takes the lock
   itself, so it must not be called with the lock held. */
static void violate(simstation_t *s, const char *what)
{
    pthread_mutex_lock(&s->lock);
    s->stats.violations++;
    snprintf(s->violation, sizeof s->violation, "%s", what);
    pthread_mutex_unlock(&s->lock);
}

static void log_frame(simstation_t *s, simstation_dir_t dir, const uint8_t *bytes, size_t len)
{
    pthread_mutex_lock(&s->lock);
    /* Once the log is full, later frames are left out rather than pushing out older ones;
       simstation_log_clear makes room again. */
    if (s->log_len < s->cfg.log_limit) {
        uint8_t *copy = malloc(len ? len : 1);
        if (copy) {
            memcpy(copy, bytes, len);
            s->log[s->log_len].dir = dir;
            s->log[s->log_len].t_ms = now_ms() - s->t0;
            s->log[s->log_len].len = len;
            s->log[s->log_len].bytes = copy;
            s->log_len++;
        }
    }
    pthread_mutex_unlock(&s->lock);
}

/* Which fault actions apply to this frame; each matching entry's counter advances. */
typedef struct st_verdict
{
    int drop, duplicate, no_ack, unplug, short_form, pending_form;
    int delay_ms;
    int corrupt_at; /* -1 none */
    int ack_status; /* -1 none */
} st_verdict_t;

/* Checks every entry, so several faults can apply to one frame; where two set the same value, the
   later entry wins. It advances counters, so it must run exactly once per frame: a second call for
   the same frame would shift every nth that follows. */
static st_verdict_t judge(simstation_t *s, simstation_dir_t dir, uint8_t cmd)
{
    st_verdict_t v = {0, 0, 0, 0, 0, 0, 0, -1, -1};
    pthread_mutex_lock(&s->lock);
    for (size_t i = 0; i < s->n_faults; i++) {
        const simstation_fault_t *f = &s->faults[i];
        /* 0xFF in an entry matches any command. */
        if (f->dir != dir || (f->cmd != 0xFF && f->cmd != cmd))
            continue;
        s->fault_seen[i]++;
        /* With nth 3 only the third matching frame is hit, and with nth 0 every one is. */
        if (f->nth != 0 && s->fault_seen[i] != f->nth)
            continue;
        switch (f->action) {
        case SIMSTATION_DROP:
            v.drop = 1;
            break;
        case SIMSTATION_DELAY:
            v.delay_ms = (int)f->arg;
            break;
        case SIMSTATION_DUPLICATE:
            v.duplicate = 1;
            break;
        case SIMSTATION_CORRUPT:
            v.corrupt_at = (int)f->arg;
            break;
        case SIMSTATION_NO_ACK:
            v.no_ack = 1;
            break;
        case SIMSTATION_ACK_STATUS:
            /* The mask keeps the status in 0 to 255, so it can never be mistaken for the -1 that
               means none. */
            v.ack_status = (int)(f->arg & 0xFF);
            break;
        case SIMSTATION_ACK_SHORT_FORM:
            v.short_form = 1;
            break;
        case SIMSTATION_ACK_PENDING_FORM:
            v.pending_form = 1;
            break;
        case SIMSTATION_UNPLUG:
            v.unplug = 1;
            break;
        }
    }
    pthread_mutex_unlock(&s->lock);
    /* Random loss needs an open session, so the announcement and the first open are spared. With
       loss_per_mille 50, remainders 0 to 49 out of 0 to 999 drop the frame, in either direction.
       The generator state belongs to the station thread and needs no lock. */
    if (s->cfg.loss_per_mille && s->session_open) {
        /* xorshift32: cheap, and the same sequence every run */
        s->rng ^= s->rng << 13;
        s->rng ^= s->rng >> 17;
        s->rng ^= s->rng << 5;
        if (s->rng % 1000u < s->cfg.loss_per_mille)
            v.drop = 1;
    }
    return v;
}

/* ---- wire: frames, reports ---- */

/* Encodes payload[0, n) as one frame into out (ST_FRAME_MAX); returns its length. */
static size_t frame_encode(const uint8_t *payload, size_t n, uint8_t *out)
{
    size_t k = 0;
    unsigned sum;
    out[k++] = 0x55;
    /* A length byte of 0 marks the long form, followed by two length bytes: 300 payload bytes
       start as 55 00 01 2C. Shorter payloads carry the length in one byte. */
    if (n >= 256) {
        out[k++] = 0;
        out[k++] = (uint8_t)(n >> 8);
        out[k++] = (uint8_t)n;
        sum = (unsigned)(n >> 8) + (unsigned)(n & 0xFF);
    } else {
        out[k++] = (uint8_t)n;
        sum = (unsigned)n;
    }
    memcpy(out + k, payload, n);
    k += n;
    for (size_t i = 0; i < n; i++)
        sum += payload[i];
    /* Makes the length bytes, payload and checksum add up to 0 modulo 256; the 0x55 is not
       counted. Payload 00 38 00 05 sums with its length 04 to 0x41, so the checksum is 0xBF. */
    out[k++] = (uint8_t)((256 - (sum & 0xFF)) & 0xFF);
    return k;
}

static void unplug_now(simstation_t *s);

/* Waits until fd takes more bytes: 1, or 0 once the station is stopped (or poll fails). */
static int wait_writable(simstation_t *s, int fd)
{
    for (;;) {
        /* The poll has no timeout; only room in fd, an error or the stop ends it. stop_fd is never
           drained, so once the stop is written every later wait returns at once as well. */
        struct pollfd pfd[2] = {{fd, POLLOUT, 0}, {s->stop_fd, POLLIN, 0}};
        int r = poll(pfd, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        /* The stop is looked at before fd, so a station being freed gives up its send even when
           there is room. */
        if (r < 0 || pfd[1].revents)
            return 0;
        if (pfd[0].revents)
            return 1; /* writable, or an error the send itself reports */
    }
}

/* One send of up to len bytes that never blocks past the stop: the count sent, or -1. A
 * descriptor that is no socket (a pipe in byte-stream mode, a device unplugged to /dev/null)
 * is written once poll says it takes bytes. */
static ssize_t send_until_stop(simstation_t *s, int fd, const void *bytes, size_t len)
{
    for (;;) {
        /* MSG_DONTWAIT is needed because the device descriptor is blocking: a full socket has to
           come back as EAGAIN so that the wait can happen in wait_writable, where the stop is
           seen. */
        ssize_t r = send(fd, bytes, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        /* send writes nothing to a descriptor that is no socket, so falling back to write cannot
           put the bytes out twice. */
        if (r < 0 && errno == ENOTSOCK) {
            if (!wait_writable(s, fd))
                return -1;
            r = write(fd, bytes, len);
        }
        if (r >= 0)
            return r;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_writable(s, fd))
            return -1;
    }
}

/* Sends one packet: cut into input reports over the station's rows (the same rule the host
 * uses: the first of rows 0..n-2 whose count exceeds what is left, else the last), or written
 * as it stands in byte-stream mode. */
static int write_packet(simstation_t *s, const uint8_t *bytes, size_t len)
{
    if (s->stream) {
        if (s->wr_fd < 0)
            return -1;
        size_t off = 0;
        /* A byte stream may take only part of the packet, so the loop goes on from where the last
           send ended. */
        while (off < len) {
            ssize_t r = send_until_stop(s, s->wr_fd, bytes + off, len - off);
            if (r <= 0)
                return -1;
            off += (size_t)r;
        }
        return 0;
    }
    if (!s->dev)
        return -1;
    int fd = simdev_fd(s->dev);
    size_t left = len;
    const uint8_t *p = bytes;
    int first = 1;
    uint8_t report[1 + 65536];
    while (left > 0 || first) {
        int row = s->cfg.n_rows - 1;
        for (int i = 0; i + 1 < s->cfg.n_rows; i++) {
            /* A count includes the link-control byte, so a row carries count - 1 payload bytes;
               count > left is therefore exactly the test that the rest fits in one report. */
            if (s->cfg.row_counts[i] > left) {
                row = i;
                break;
            }
        }
        size_t count = s->cfg.row_counts[row];
        memset(report, 0, count + 1);
        report[0] = s->cfg.row_ids[row];
        size_t take;
        /* With a single row of count 63, a 100-byte packet goes out as 62 bytes with control 0x02
           and then 38 bytes with 0x01, while a 62-byte packet fits one report with 0x00. A full
           report that does not end the packet leaves at least 1 byte, so the run is always closed
           by a report without bit 1. */
        if (count <= left) {
            take = count - 1;
            report[1] = first ? 0x02 : 0x03;
        } else {
            take = left;
            report[1] = first ? 0x00 : 0x01;
        }
        /* The memset above has already zeroed the tail, so a short last report still goes out at
           full length. */
        memcpy(report + 2, p, take);
        p += take;
        left -= take;
        ssize_t r = send_until_stop(s, fd, report, count + 1);
        /* The device is a packet socket, so one send is one whole report and a different count
           means the packet is lost. */
        if (r != (ssize_t)(count + 1))
            return -1;
        int last = !(report[1] & 0x02);
        first = 0;
        if (last)
            break;
    }
    return 0;
}

/* Sends the frame for payload, through the fault plan, and logs it. */
static void send_payload(simstation_t *s, const uint8_t *payload, size_t n)
{
    uint8_t *frame = malloc(ST_FRAME_MAX);
    if (!frame)
        return;
    size_t len = frame_encode(payload, n, frame);
    st_verdict_t v = judge(s, SIMSTATION_TO_HOST, n > 1 ? payload[1] : 0);
    if (v.unplug) {
        free(frame);
        unplug_now(s);
        return;
    }
    if (v.drop) {
        free(frame);
        return;
    }
    if (v.corrupt_at >= 0) {
        /* An offset past the end hits the last byte, the checksum; offset 0 turns the 0x55 into
           0xAA, so the host finds no frame start there. */
        size_t at = (size_t)v.corrupt_at < len ? (size_t)v.corrupt_at : len - 1;
        frame[at] ^= 0xFF;
    }
    if (v.delay_ms > 0) {
        st_item_t *it = malloc(sizeof *it + len);
        if (it) {
            it->due = now_ms() + (uint64_t)v.delay_ms;
            it->len = len;
            /* Held as a finished frame, damage included, and later written directly by run_timers;
               going through send_payload again would judge it twice and could delay it forever. */
            it->raw = 1;
            it->from_host = 0;
            memcpy(it->bytes, frame, len);
            it->next = s->delayed;
            s->delayed = it;
        }
        free(frame);
        return;
    }
    /* Logged before it is written, so a test that sees the host react already finds the frame in
       the log. */
    log_frame(s, SIMSTATION_TO_HOST, frame, len);
    write_packet(s, frame, len);
    if (v.duplicate) {
        log_frame(s, SIMSTATION_TO_HOST, frame, len);
        write_packet(s, frame, len);
    }
    free(frame);
}

/* An acknowledgement goes through send_payload like any other payload, so fault entries for
   command 0x41 towards the host apply to it as well. The short form leaves out the transaction id,
   and the pending form replaces the status with 0x06 and appends four bytes. */
static void send_ack(simstation_t *s, unsigned tid, uint8_t status, uint8_t cmd,
                     const st_verdict_t *v)
{
    uint8_t p[10] = {0x00, 0x41};
    if (v && v->short_form) {
        p[2] = status;
        p[3] = cmd;
        send_payload(s, p, 4);
        return;
    }
    put16(p + 2, tid);
    if (v && v->pending_form) {
        p[4] = 0x06;
        p[5] = cmd;
        p[6] = 0, p[7] = 0, p[8] = 0x01, p[9] = 0xF4;
        send_payload(s, p, 10);
        return;
    }
    p[4] = status;
    p[5] = cmd;
    send_payload(s, p, 6);
}

/* ---- link state ---- */

static void free_xfers(st_xfer_t *x)
{
    while (x) {
        st_xfer_t *next = x->next;
        free(x);
        x = next;
    }
}

/* Forgets everything bound to the current link and makes an announcement due at once. Messages
   still in outq are kept and go out in the next session; only unplug_now drops those too. Delayed
   items also stay on their list. */
static void reset_link(simstation_t *s)
{
    unsigned dropped = 0;
    for (st_xfer_t *x = s->inflight_head; x; x = x->next)
        dropped++;
    s->identified = 0;
    s->session_open = 0;
    s->have_host_tid = 0;
    s->unacked_valid = 0;
    s->next_announce = now_ms();
    free_xfers(s->inflight_head);
    s->inflight_head = NULL;
    s->inflight_tail = &s->inflight_head;
    free(s->last_host_data);
    s->last_host_data = NULL;
    s->last_host_data_len = 0;
    pthread_mutex_lock(&s->lock);
    s->stats.identified = 0;
    s->stats.session_open = 0;
    /* Transfers in flight still count as queued, so they are taken off here; the clamp keeps the
       unsigned counter from wrapping below 0. */
    s->stats.queued -= dropped < s->stats.queued ? dropped : s->stats.queued;
    pthread_mutex_unlock(&s->lock);
}

static void send_own_transfer(simstation_t *s, st_xfer_t *x)
{
    /* Both fields are written before the send, because an unplug fault in send_payload ends in
       reset_link, which frees the transfers in flight, x included. */
    x->sends++;
    x->last_sent = now_ms();
    send_payload(s, x->payload, x->len);
}

/* Moves queued messages into flight: one at a time, or all at once when back to back. */
static void pump_transfers(simstation_t *s)
{
    if (!s->session_open)
        return;
    for (;;) {
        /* Without back_to_back the next message waits until the one in flight is acknowledged,
           even if that one has used up its sends. */
        if (!s->cfg.back_to_back && s->inflight_head)
            return;
        pthread_mutex_lock(&s->lock);
        st_xfer_t *x = s->outq_head;
        if (x) {
            s->outq_head = x->next;
            if (!s->outq_head)
                s->outq_tail = &s->outq_head;
        }
        pthread_mutex_unlock(&s->lock);
        if (!x)
            return;
        x->next = NULL;
        /* The id is given out when the transfer enters flight, not when it is queued, so ids
           follow the order on the wire. Resends reuse the stored payload and with it the same id. */
        x->tid = s->tid++;
        put16(x->payload + 2, x->tid);
        put16(x->payload + 4, 1);
        *s->inflight_tail = x;
        s->inflight_tail = &x->next;
        send_own_transfer(s, x);
    }
}

/* Any status in the acknowledgement ends the transfer; only the transaction id decides which one
   is removed. */
static void host_ack_of_data(simstation_t *s, unsigned tid)
{
    st_xfer_t **pp = &s->inflight_head;
    while (*pp) {
        if ((*pp)->tid == tid) {
            st_xfer_t *x = *pp;
            *pp = x->next;
            free(x);
            break;
        }
        pp = &(*pp)->next;
    }
    /* The removed transfer may have been the last one, which would leave the tail pointing into
       freed memory, so the tail is found again from the head. With A and B in flight and B
       acknowledged, it must become the next link of A. */
    s->inflight_tail = &s->inflight_head;
    while (*s->inflight_tail)
        s->inflight_tail = &(*s->inflight_tail)->next;
    pthread_mutex_lock(&s->lock);
    if (s->stats.queued > 0)
        s->stats.queued--;
    pthread_mutex_unlock(&s->lock);
}

static void handle_host_data(simstation_t *s, const uint8_t *p, size_t n, const st_verdict_t *v)
{
    unsigned tid = get16(p + 2);
    /* Needs an open session, the value 1 in bytes 4 and 5, and at least 6 bytes; the length is
       tested first so that those two bytes are there to be read. A refused transfer is neither
       counted nor given to the hook. */
    if (n <= 6 - 1 || !s->session_open || get16(p + 4) != 1) {
        send_ack(s, tid, 0x04, 0x43, v);
        return;
    }
    /* A repeat of the last id is acknowledged again but not delivered again, so the hook sees each
       message once even when the first acknowledgement was lost or withheld. This test has to come
       before the check for consecutive ids, which a repeat would fail. */
    if (s->have_host_tid && tid == s->last_host_tid) {
        if (n != s->last_host_data_len || memcmp(p, s->last_host_data, n) != 0)
            violate(s, "a resent data transfer differs from the first send");
        pthread_mutex_lock(&s->lock);
        s->stats.repeats++;
        pthread_mutex_unlock(&s->lock);
        if (!v->no_ack) {
            s->unacked_valid = 0;
            send_ack(s, tid, v->ack_status >= 0 ? (uint8_t)v->ack_status : 0x00, 0x43, v);
        }
        return;
    }
    if (s->unacked_valid && tid != s->unacked_tid)
        violate(s, "a new data transfer came before the last one was acknowledged");
    /* The first id after a session opens is taken as it comes. The mask lets 0 follow 65535. */
    if (s->have_host_tid && tid != ((s->last_host_tid + 1) & 0xFFFF))
        violate(s, "host transaction ids are not consecutive");
    s->have_host_tid = 1;
    s->last_host_tid = (uint16_t)tid;
    free(s->last_host_data);
    s->last_host_data = malloc(n);
    if (s->last_host_data)
        memcpy(s->last_host_data, p, n);
    s->last_host_data_len = s->last_host_data ? n : 0;

    /* Withholding the acknowledgement does not stop the message: it is still counted and handed to
       the hook below, and the host's resend then takes the repeat path above. */
    if (v->no_ack) {
        s->unacked_valid = 1;
        s->unacked_tid = (uint16_t)tid;
    } else {
        s->unacked_valid = 0;
        send_ack(s, tid, v->ack_status >= 0 ? (uint8_t)v->ack_status : 0x00, 0x43, v);
    }
    pthread_mutex_lock(&s->lock);
    s->stats.messages++;
    simstation_msg_hook_t hook = s->hook;
    void *user = s->hook_user;
    pthread_mutex_unlock(&s->lock);
    /* Runs after the acknowledgement has been sent and without the lock, so the hook may call
       simstation_send, which takes that lock. p stays readable even if the acknowledgement caused
       an unplug, since the scan buffer is emptied then but not freed. */
    if (hook)
        hook(s, p + 6, n - 6, user);
}

/* frame/frame_len: the whole frame for the log; none for a delayed frame handled now. */
static void handle_host_payload(simstation_t *s, const uint8_t *p, size_t n, const uint8_t *frame,
                                size_t frame_len)
{
    /* A delayed frame comes back with frame NULL and keeps this neutral verdict: it was logged,
       counted and judged on arrival, and judging it again could delay it once more. */
    st_verdict_t v = {0, 0, 0, 0, 0, 0, 0, -1, -1};
    if (frame) {
        log_frame(s, SIMSTATION_FROM_HOST, frame, frame_len);
        pthread_mutex_lock(&s->lock);
        s->stats.host_frames++;
        pthread_mutex_unlock(&s->lock);
        v = judge(s, SIMSTATION_FROM_HOST, p[1]);
        if (v.unplug) {
            unplug_now(s);
            return;
        }
        if (v.drop)
            return;
        if (v.delay_ms > 0) {
            st_item_t *it = malloc(sizeof *it + n);
            if (it) {
                it->due = now_ms() + (uint64_t)v.delay_ms;
                it->len = n;
                it->raw = 0;
                it->from_host = 1;
                memcpy(it->bytes, p, n);
                it->next = s->delayed;
                s->delayed = it;
            }
            return;
        }
    }
    /* p[0] and p[1] may be read without a length check because scan_frames rejects payloads under
       2 bytes. */
    if (p[0] != 0x00) {
        violate(s, "a host frame of a group other than 0");
        return;
    }
    unsigned tid = n >= 4 ? get16(p + 2) : 0;
    switch (p[1]) {
    case 0x02: /* host acknowledgement */
        if (n != 6) {
            violate(s, "a host acknowledgement not 6 bytes long");
            return;
        }
        /* The host's acknowledgement of the announcement, with status 0xFF, identifies the
           station. This stops the announcements and is required before a session can open. */
        if (p[5] == 0x38 && p[4] == 0xFF) {
            s->identified = 1;
            pthread_mutex_lock(&s->lock);
            s->stats.identified = 1;
            pthread_mutex_unlock(&s->lock);
        } else if (p[5] == 0x42) {
            host_ack_of_data(s, tid);
        }
        return;
    case 0x23: /* state change */
        pthread_mutex_lock(&s->lock);
        s->stats.state_changes++;
        pthread_mutex_unlock(&s->lock);
        /* Only state 4 resets the link; other state changes are just counted. */
        if (n == 5 && p[4] == 4)
            reset_link(s);
        return;
    case 0x3F: { /* open session */
        uint8_t status = 0x00;
        /* A request that is malformed or comes before identification is refused with 0x04. A
           status from the fault plan replaces whichever result this gives. */
        if (n != 7 || get16(p + 4) != 1 || p[6] != 1 || !s->identified)
            status = 0x04;
        if (v.ack_status >= 0)
            status = (uint8_t)v.ack_status;
        if (!v.no_ack)
            send_ack(s, tid, status, 0x3F, &v);
        /* The session opens only when the host was sent a plain acknowledgement with status 0.
           With a withheld, short or pending answer the station stays closed, and the host has to
           ask again. */
        if (status == 0x00 && !v.no_ack && !v.short_form && !v.pending_form) {
            s->session_open = 1;
            s->have_host_tid = 0; /* the host's tids restart with each link */
            s->unacked_valid = 0;
            pthread_mutex_lock(&s->lock);
            s->stats.session_open = 1;
            s->stats.sessions++;
            pthread_mutex_unlock(&s->lock);
        }
        return;
    }
    case 0x40: /* close session */
        pthread_mutex_lock(&s->lock);
        s->stats.closes++;
        pthread_mutex_unlock(&s->lock);
        /* The attempt is counted, but the host gets no answer and the session stays open. */
        if (s->cfg.ignore_close)
            return;
        /* Must come before session_open is cleared, because the status depends on it: closing an
           open session gives 0x00, closing one that is not open gives 0x04. */
        send_ack(s, tid, (n == 6 && s->session_open && get16(p + 4) == 1) ? 0x00 : 0x04, 0x40, &v);
        s->session_open = 0;
        pthread_mutex_lock(&s->lock);
        s->stats.session_open = 0;
        pthread_mutex_unlock(&s->lock);
        return;
    case 0x43:
        handle_host_data(s, p, n, &v);
        return;
    default:
        violate(s, "a host frame with a command the host does not send");
        return;
    }
}

/* Scans the received byte stream for whole frames: find 0x55, read the length form, check the
 * checksum; on a bad frame move one byte on and look again. */
static void scan_frames(simstation_t *s)
{
    size_t i = 0;
    while (i < s->scan_len) {
        if (s->scan[i] != 0x55) {
            i++;
            continue;
        }
        size_t avail = s->scan_len - i;
        if (avail < 2)
            break;
        size_t hdr, n;
        if (s->scan[i + 1] != 0) {
            hdr = 2;
            n = s->scan[i + 1];
        } else {
            if (avail < 4)
                break;
            hdr = 4;
            n = (size_t)s->scan[i + 2] << 8 | s->scan[i + 3];
        }
        /* The rest of this frame has not arrived yet. A frame with a 4-byte payload needs 7 bytes
           in all: 2 header, 4 payload, 1 checksum. */
        if (avail < hdr + n + 1)
            break;
        unsigned sum = 0;
        for (size_t k = i + 1; k < i + hdr + n + 1; k++)
            sum += s->scan[k];
        /* A good frame sums to 0 modulo 256 from its length bytes to its checksum, as in 04 + 38 +
           05 + BF = 0x100. Payloads too short to hold a group and a command are refused here as
           well. */
        if ((sum & 0xFF) != 0 || n < 2) {
            pthread_mutex_lock(&s->lock);
            s->stats.bad_frames++;
            pthread_mutex_unlock(&s->lock);
            /* Moves on by one byte rather than by the claimed length, because the real frame may
               start inside the rejected one. */
            i++;
            continue;
        }
        handle_host_payload(s, s->scan + i + hdr, n, s->scan + i, hdr + n + 1);
        /* Without this return, i would be larger than the emptied scan_len and the subtraction
           below would wrap to a huge size. */
        if (s->scan_len == 0)
            return; /* unplugged while handling */
        i += hdr + n + 1;
    }
    memmove(s->scan, s->scan + i, s->scan_len - i);
    s->scan_len -= i;
    if (s->scan_len > ST_SCAN_MAX / 2) {
        s->scan_len = 0; /* garbage that never became a frame */
    }
}

static void feed_bytes(simstation_t *s, const uint8_t *b, size_t n)
{
    /* Drops the old remainder when the new bytes would not fit. A chunk is at most ST_FRAME_MAX or
       ST_PACKET_MAX bytes, both smaller than the buffer, so the copy then fits. */
    if (s->scan_len + n > ST_SCAN_MAX)
        s->scan_len = 0;
    memcpy(s->scan + s->scan_len, b, n);
    s->scan_len += n;
    scan_frames(s);
}

/* One output report from the host: check it, reassemble by the control bits. */
static void on_report(simstation_t *s, const uint8_t *r, size_t len)
{
    int row = -1;
    /* The id and the length must both match one row; a report of count 63 arrives as 64 bytes with
       its id byte. */
    for (int i = 0; i < s->cfg.n_rows; i++)
        if (s->cfg.row_ids[i] == r[0] && (size_t)s->cfg.row_counts[i] + 1 == len)
            row = i;
    if (len < 2 || row < 0) {
        violate(s, "an output report of an unknown id or a wrong length");
        return;
    }
    uint8_t ctl = r[1];
    if (ctl & ~0x03u) {
        violate(s, "a link-control byte with bits other than 0 and 1");
        return;
    }
    if (!(ctl & 0x01)) {
        if (s->in_run)
            violate(s, "a report run ended without its last report");
        s->packet_len = 0;
    } else if (!s->in_run) {
        /* The violation is recorded but the bytes are still used: packet_len is 0 between runs, so
           they start a new packet. */
        violate(s, "a continuation report without a run before it");
    }
    size_t take = len - 2;
    if (s->packet_len + take > ST_PACKET_MAX) {
        violate(s, "a report run longer than a packet");
        s->packet_len = 0;
        s->in_run = 0;
        return;
    }
    memcpy(s->packet + s->packet_len, r + 2, take);
    s->packet_len += take;
    s->in_run = (ctl & 0x02) != 0;
    /* The packet keeps its zero padding. With a row of count 63, a 7-byte frame reaches the
       scanner as 62 bytes, of which it skips the last 55. */
    if (!s->in_run) {
        size_t n = s->packet_len;
        /* Cleared before the bytes are fed on, because handling them can unplug the station and
           reset the reassembly state underneath. */
        s->packet_len = 0;
        feed_bytes(s, s->packet, n);
    }
}

/* ---- plugging ---- */

static int plug(simstation_t *s)
{
    uint8_t def[64];
    const uint8_t *rd = s->cfg.rdesc;
    size_t rl = s->cfg.rdesc_len;
    if (!rd) {
        rl = simdev_default_rdesc(def, sizeof def);
        rd = def;
    }
    s->dev = simdev_new(SIMSTATION_VENDOR_ID, s->cfg.product_id, rd, rl);
    if (!s->dev)
        return -1;
    if (s->cfg.pacing_us)
        simdev_set_pacing_us(s->dev, s->cfg.pacing_us);
    pthread_mutex_lock(&s->lock);
    s->stats.plugged = 1;
    pthread_mutex_unlock(&s->lock);
    reset_link(s);
    s->scan_len = 0;
    s->packet_len = 0;
    s->in_run = 0;
    return 0;
}

/* Must run on the station thread; other threads go through request. It may be called with nothing
   plugged, in which case it just clears the link and the queued messages. */
static void unplug_now(simstation_t *s)
{
    if (s->stream) {
        if (s->wr_fd >= 0)
            close(s->wr_fd);
        if (s->rd_fd >= 0)
            close(s->rd_fd);
        s->wr_fd = s->rd_fd = -1;
    } else if (s->dev) {
        simdev_unplug(s->dev);
        if (s->n_old < sizeof s->old_devs / sizeof s->old_devs[0])
            s->old_devs[s->n_old++] = s->dev;
        else
            simdev_free(s->dev);
        s->dev = NULL;
    }
    /* Also the signal by which scan_frames notices that the link went away while it was handling a
       frame. */
    s->scan_len = 0;
    reset_link(s);
    /* What the behaviour queued for the host and had not yet sent (a reply to a message that
       came just before the pull) goes with the link: a station plugged back in starts afresh
       and never answers the host's next session with a message of the one before. */
    pthread_mutex_lock(&s->lock);
    st_xfer_t *unsent = s->outq_head;
    unsigned dropped = 0;
    for (const st_xfer_t *x = unsent; x; x = x->next)
        dropped++;
    s->outq_head = NULL;
    s->outq_tail = &s->outq_head;
    s->stats.queued -= dropped < s->stats.queued ? dropped : s->stats.queued;
    s->stats.plugged = 0;
    pthread_mutex_unlock(&s->lock);
    /* The list was detached under the lock, so it can be freed without holding it. */
    free_xfers(unsent);
}

/* ---- station thread ---- */

static void announce(simstation_t *s)
{
    uint8_t p[4] = {0x00, 0x38, 0, 0};
    if (s->cfg.announce == SIMSTATION_ANNOUNCE_GROUP_1)
        p[0] = 0x01;
    /* The frame with command 0x4B goes first and uses up a transaction id of its own; the regular
       announcement still follows. */
    if (s->cfg.announce == SIMSTATION_ANNOUNCE_WRONG_CMD) {
        uint8_t wrong[4] = {0x00, 0x4B, 0, 0};
        put16(wrong + 2, s->tid++);
        send_payload(s, wrong, 4);
    }
    put16(p + 2, s->tid++);
    send_payload(s, p, 4);
    pthread_mutex_lock(&s->lock);
    s->stats.announcements++;
    pthread_mutex_unlock(&s->lock);
}

/* In byte-stream mode the reading side decides: after end of file the station counts as unplugged,
   although wr_fd may still be open. */
static int plugged(const simstation_t *s)
{
    return s->stream ? s->rd_fd >= 0 : s->dev != NULL;
}

static void run_timers(simstation_t *s, uint64_t now)
{
    if (plugged(s) && !s->identified && s->cfg.announce != SIMSTATION_ANNOUNCE_NEVER &&
        now >= s->next_announce) {
        announce(s);
        s->next_announce = now + s->cfg.announce_ms;
    }
    for (st_xfer_t *x = s->inflight_head; x && plugged(s); x = x->next) {
        /* Safe from wrapping because now was taken after pump_transfers, so last_sent is not later
           than now. */
        if (now - x->last_sent < ST_RESEND_MS)
            continue;
        if (x->sends >= ST_MAX_SENDS)
            continue; /* given up: the host will not take it */
        pthread_mutex_lock(&s->lock);
        s->stats.resends++;
        pthread_mutex_unlock(&s->lock);
        send_own_transfer(s, x);
    }
    st_item_t **pp = &s->delayed;
    while (*pp) {
        st_item_t *it = *pp;
        if (it->due > now) {
            pp = &it->next;
            continue;
        }
        *pp = it->next;
        /* A delayed host frame is handled even when the station is unplugged by now, while a
           delayed frame to the host is then thrown away. */
        if (it->from_host) {
            handle_host_payload(s, it->bytes, it->len, NULL, 0);
        } else if (plugged(s)) {
            log_frame(s, SIMSTATION_TO_HOST, it->bytes, it->len);
            write_packet(s, it->bytes, it->len);
        }
        free(it);
        pp = &s->delayed; /* handling may have changed the list */
    }
}

/* Milliseconds until the earliest timer, at most ST_IDLE_WAIT_MS. A transfer last sent at 700 is
   due at 1200, so at 1000 the wait is 200; anything overdue gives 0. */
static int next_wait(const simstation_t *s, uint64_t now)
{
    uint64_t due = now + ST_IDLE_WAIT_MS;
    if (plugged(s) && !s->identified && s->cfg.announce != SIMSTATION_ANNOUNCE_NEVER &&
        s->next_announce < due)
        due = s->next_announce;
    /* Transfers that used up their sends are skipped: their time has passed for good, and counting
       them would make every wait 0 and the thread spin. */
    for (const st_xfer_t *x = s->inflight_head; x; x = x->next)
        if (x->sends < ST_MAX_SENDS && x->last_sent + ST_RESEND_MS < due)
            due = x->last_sent + ST_RESEND_MS;
    for (const st_item_t *it = s->delayed; it; it = it->next)
        if (it->due < due)
            due = it->due;
    return due <= now ? 0 : (int)(due - now);
}

/* Takes the requests other threads left; returns 1 when the thread is to stop. */
static int take_requests(simstation_t *s, int woken)
{
    uint64_t drain;
    /* Drained before the requests are read, so a wake that arrives in between leaves the eventfd
       readable and the next poll returns at once. The descriptor is non-blocking, so reading it
       with nothing there does no harm. */
    if (woken && read(s->wake_fd, &drain, sizeof drain) < 0) {
        /* nothing to drain: someone else's wake-up was already taken */
    }
    pthread_mutex_lock(&s->lock);
    int stop = s->stop;
    /* The requests are taken off under the lock and carried out after it is released, because
       sending, logging and plugging take the same lock. */
    int do_unplug = s->req_unplug, do_replug = s->req_replug;
    s->req_unplug = s->req_replug = 0;
    if (s->req_announce) {
        s->cfg.announce = (simstation_announce_t)(s->req_announce - 1);
        s->req_announce = 0;
    }
    st_item_t *inj = s->inject_head;
    s->inject_head = NULL;
    s->inject_tail = &s->inject_head;
    pthread_mutex_unlock(&s->lock);

    /* Injected frames go out before an unplug taken in the same pass. Raw bytes skip the fault
       plan while framed ones pass through it, and with nothing plugged both are freed unsent. */
    while (inj) {
        st_item_t *next = inj->next;
        if (plugged(s)) {
            if (inj->raw) {
                log_frame(s, SIMSTATION_TO_HOST, inj->bytes, inj->len);
                write_packet(s, inj->bytes, inj->len);
            } else {
                send_payload(s, inj->bytes, inj->len);
            }
        }
        free(inj);
        inj = next;
    }
    int result = 0;
    /* An unplug and a replug found together run in this order, so the station ends up plugged in. */
    if (do_unplug)
        unplug_now(s);
    if (do_replug) {
        if (s->stream)
            result = -1;
        else {
            if (s->dev)
                unplug_now(s);
            result = plug(s);
        }
    }
    if (do_unplug || do_replug) {
        pthread_mutex_lock(&s->lock);
        s->req_result = result;
        s->done_seq = s->req_seq;
        pthread_cond_broadcast(&s->done);
        pthread_mutex_unlock(&s->lock);
    }
    return stop;
}

static void *station_thread(void *arg)
{
    simstation_t *s = arg;
    /* A host that closed its end must not kill the test process with SIGPIPE. */
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, NULL);
    pthread_setname_np(pthread_self(), "simstation");
    uint8_t *buf = malloc(ST_FRAME_MAX);
    if (!buf)
        return NULL;
    /* Starts as 1 so that the first pass drains any wake written before the thread ran. */
    int woken = 1;
    for (;;) {
        if (take_requests(s, woken))
            break;
        pump_transfers(s);
        /* Taken after pump_transfers on purpose: with an earlier time, now - last_sent in
           run_timers would wrap for a transfer just sent and resend it at once. */
        uint64_t now = now_ms();
        run_timers(s, now);
        int in_fd = s->stream ? s->rd_fd : (s->dev ? simdev_fd(s->dev) : -1);
        /* in_fd is -1 when nothing is plugged; poll ignores a negative descriptor, so only wakes
           and timers are served then. */
        struct pollfd pfd[2] = {{s->wake_fd, POLLIN, 0}, {in_fd, POLLIN, 0}};
        /* Reads the clock again, because the sends above may have waited for the host and used up
           part of the time. */
        int r = poll(pfd, 2, next_wait(s, now_ms()));
        if (r < 0 && errno != EINTR)
            break;
        woken = r > 0 && pfd[0].revents;
        if (r <= 0 || in_fd < 0 || !pfd[1].revents)
            continue;
        ssize_t n;
        do {
            n = read(in_fd, buf, ST_FRAME_MAX);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            /* the host side is gone; a stream reader stops watching */
            if (s->stream) {
                close(s->rd_fd);
                s->rd_fd = -1;
            } else {
                /* Treated as a pull of the device, so the loop does not keep polling a descriptor
                   that stays at end of file. */
                unplug_now(s);
            }
            continue;
        }
        if (s->stream)
            feed_bytes(s, buf, (size_t)n);
        else
            on_report(s, buf, (size_t)n);
    }
    free(buf);
    return NULL;
}

/* ---- public ---- */

static simstation_t *create(const simstation_config_t *cfg)
{
    simstation_t *s = calloc(1, sizeof *s);
    if (!s)
        return NULL;
    if (cfg)
        s->cfg = *cfg;
    if (!s->cfg.product_id)
        s->cfg.product_id = 1;
    if (!s->cfg.announce_ms)
        s->cfg.announce_ms = 200;
    if (!s->cfg.log_limit)
        s->cfg.log_limit = 4096;
    /* This default matches the default descriptor: report id 1 with count 63. A custom rdesc needs
       rows that agree with it, as nothing here compares the two. */
    if (s->cfg.n_rows <= 0 || s->cfg.n_rows > SIMSTATION_MAX_ROWS) {
        s->cfg.n_rows = 1;
        s->cfg.row_ids[0] = 1;
        s->cfg.row_counts[0] = 63;
    }
    /* The caller's pointer is dropped, since the entries are copied below; those beyond
       ST_MAX_FAULTS are ignored. */
    s->cfg.faults = NULL;
    s->n_faults = 0;
    if (cfg && cfg->faults) {
        s->n_faults = cfg->n_faults < ST_MAX_FAULTS ? cfg->n_faults : ST_MAX_FAULTS;
        memcpy(s->faults, cfg->faults, s->n_faults * sizeof s->faults[0]);
    }
    s->tid = s->cfg.first_tid;
    /* Must not be 0, because xorshift would then yield 0 forever; the fixed seed gives the same
       losses in every run. */
    s->rng = 0x9E3779B9u;
    /* 0 is a valid descriptor, so the zeroed memory from calloc would not mean closed. */
    s->rd_fd = s->wr_fd = -1;
    s->inject_tail = &s->inject_head;
    s->outq_tail = &s->outq_head;
    s->inflight_tail = &s->inflight_head;
    s->t0 = now_ms();
    s->log = calloc(s->cfg.log_limit, sizeof *s->log);
    s->scan = malloc(ST_SCAN_MAX);
    s->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pthread_mutex_init(&s->lock, NULL);
    pthread_cond_init(&s->done, NULL);
    if (!s->log || !s->scan || s->wake_fd < 0 || s->stop_fd < 0) {
        if (s->wake_fd >= 0)
            close(s->wake_fd);
        if (s->stop_fd >= 0)
            close(s->stop_fd);
        free(s->log);
        free(s->scan);
        pthread_mutex_destroy(&s->lock);
        pthread_cond_destroy(&s->done);
        free(s);
        return NULL;
    }
    return s;
}

/* Only for a station whose thread has ended or never started, since it frees what that thread uses
   without locking. */
static void destroy(simstation_t *s)
{
    if (s->stream) {
        if (s->rd_fd >= 0)
            close(s->rd_fd);
        if (s->wr_fd >= 0)
            close(s->wr_fd);
    }
    simdev_free(s->dev);
    simdev_free(s->extra);
    for (size_t i = 0; i < s->n_old; i++)
        simdev_free(s->old_devs[i]);
    free_xfers(s->inflight_head);
    free_xfers(s->outq_head);
    while (s->inject_head) {
        st_item_t *n = s->inject_head->next;
        free(s->inject_head);
        s->inject_head = n;
    }
    while (s->delayed) {
        st_item_t *n = s->delayed->next;
        free(s->delayed);
        s->delayed = n;
    }
    for (size_t i = 0; i < s->log_len; i++)
        free(s->log[i].bytes);
    free(s->log);
    free(s->scan);
    free(s->last_host_data);
    close(s->wake_fd);
    close(s->stop_fd);
    pthread_mutex_destroy(&s->lock);
    pthread_cond_destroy(&s->done);
    free(s);
}

/* Takes over the station: if no thread can be had, everything is released, including the
   descriptors passed to simstation_new_on_fds. */
static simstation_t *start(simstation_t *s)
{
    if (pthread_create(&s->thread, NULL, station_thread, s) != 0) {
        destroy(s);
        return NULL;
    }
    return s;
}

simstation_t *simstation_new(const simstation_config_t *cfg)
{
    simstation_t *s = create(cfg);
    if (!s)
        return NULL;
    if (s->cfg.devices != SIMSTATION_NO_DEVICE) {
        /* Plugged before the thread starts, so the device can already be matched when
           simstation_new returns. */
        if (plug(s) != 0) {
            destroy(s);
            return NULL;
        }
        /* A second device with the same ids makes two matches, and the simulated platform then
           refuses to open either. The station never serves it; once the station itself is
           unplugged, this one is the only match. */
        if (s->cfg.devices >= 2) {
            uint8_t def[64];
            size_t rl = simdev_default_rdesc(def, sizeof def);
            s->extra =
                simdev_new(SIMSTATION_VENDOR_ID, s->cfg.product_id,
                           s->cfg.rdesc ? s->cfg.rdesc : def, s->cfg.rdesc ? s->cfg.rdesc_len : rl);
        }
    }
    return start(s);
}

/* Owns both descriptors from the call on: they are closed even when it fails, so the caller must
   not close them. */
simstation_t *simstation_new_on_fds(const simstation_config_t *cfg, int rd_fd, int wr_fd)
{
    simstation_t *s = create(cfg);
    if (!s) {
        close(rd_fd);
        close(wr_fd);
        return NULL;
    }
    s->stream = 1;
    s->rd_fd = rd_fd;
    s->wr_fd = wr_fd;
    s->stats.plugged = 1;
    reset_link(s);
    return start(s);
}

void simstation_set_hook(simstation_t *s, simstation_msg_hook_t hook, void *user)
{
    pthread_mutex_lock(&s->lock);
    s->hook = hook;
    s->hook_user = user;
    pthread_mutex_unlock(&s->lock);
}

void simstation_set_announce(simstation_t *s, simstation_announce_t announce)
{
    pthread_mutex_lock(&s->lock);
    /* Stored as mode + 1 so that 0 can mean no request; the station thread alone changes
       cfg.announce. */
    s->req_announce = (int)announce + 1;
    pthread_mutex_unlock(&s->lock);
    wake(s);
}

void simstation_set_faults(simstation_t *s, const simstation_fault_t *faults, size_t n)
{
    pthread_mutex_lock(&s->lock);
    s->n_faults = n < ST_MAX_FAULTS ? n : ST_MAX_FAULTS;
    if (s->n_faults)
        memcpy(s->faults, faults, s->n_faults * sizeof s->faults[0]);
    /* The counters restart, so nth is counted from this call and not from the start of the
       station. */
    memset(s->fault_seen, 0, sizeof s->fault_seen);
    pthread_mutex_unlock(&s->lock);
    wake(s);
}

/* Only queues the message, 1 to ST_MSG_MAX bytes: 0 means accepted, not delivered. It waits until
   a session is open and is lost if the station is unplugged first. Bytes 2 to 5 of the payload are
   filled in by pump_transfers. */
int simstation_send(simstation_t *s, const uint8_t *msg, size_t len)
{
    if (len == 0 || len > ST_MSG_MAX)
        return -1;
    st_xfer_t *x = malloc(sizeof *x + 6 + len);
    if (!x)
        return -1;
    x->next = NULL;
    x->sends = 0;
    x->len = 6 + len;
    x->payload[0] = 0x00;
    x->payload[1] = 0x42;
    memcpy(x->payload + 6, msg, len);
    pthread_mutex_lock(&s->lock);
    *s->outq_tail = x;
    s->outq_tail = &x->next;
    s->stats.queued++;
    pthread_mutex_unlock(&s->lock);
    wake(s);
    return 0;
}

static int inject(simstation_t *s, const uint8_t *bytes, size_t len, int raw)
{
    /* 65535 is the largest length the two length bytes of a frame can hold; raw bytes share the
       limit. */
    if (len == 0 || len > 65535)
        return -1;
    st_item_t *it = malloc(sizeof *it + len);
    if (!it)
        return -1;
    it->next = NULL;
    it->len = len;
    it->raw = raw;
    it->from_host = 0;
    it->due = 0;
    memcpy(it->bytes, bytes, len);
    pthread_mutex_lock(&s->lock);
    *s->inject_tail = it;
    s->inject_tail = &it->next;
    pthread_mutex_unlock(&s->lock);
    wake(s);
    return 0;
}

int simstation_send_frame(simstation_t *s, const uint8_t *payload, size_t len)
{
    return inject(s, payload, len, 0);
}

int simstation_send_raw(simstation_t *s, const uint8_t *bytes, size_t len)
{
    return inject(s, bytes, len, 1);
}

static int request(simstation_t *s, int replug)
{
    /* Called from the hook, this already is the station thread, and waiting for itself would never
       end, so the work is done directly. */
    if (pthread_equal(pthread_self(), s->thread)) {
        if (!replug) {
            unplug_now(s);
            return 0;
        }
        if (s->stream)
            return -1;
        if (s->dev)
            unplug_now(s);
        return plug(s);
    }
    pthread_mutex_lock(&s->lock);
    if (replug)
        s->req_replug = 1;
    else
        s->req_unplug = 1;
    unsigned seq = ++s->req_seq;
    /* The wake may come while the lock is held: the station can take the request only once
       pthread_cond_wait has released the lock, so the broadcast cannot be missed. */
    wake(s);
    while (s->done_seq < seq)
        pthread_cond_wait(&s->done, &s->lock);
    int r = s->req_result;
    pthread_mutex_unlock(&s->lock);
    return r;
}

void simstation_unplug(simstation_t *s)
{
    request(s, 0);
}

int simstation_replug(simstation_t *s)
{
    return request(s, 1);
}

void simstation_get_stats(simstation_t *s, simstation_stats_t *out)
{
    pthread_mutex_lock(&s->lock);
    *out = s->stats;
    pthread_mutex_unlock(&s->lock);
}

void simstation_last_violation(simstation_t *s, char *buf, size_t cap)
{
    if (!cap)
        return;
    pthread_mutex_lock(&s->lock);
    snprintf(buf, cap, "%s", s->violation);
    pthread_mutex_unlock(&s->lock);
}

size_t simstation_log_count(simstation_t *s)
{
    pthread_mutex_lock(&s->lock);
    size_t n = s->log_len;
    pthread_mutex_unlock(&s->lock);
    return n;
}

/* Returns the full length even when cap cut the copy, so a caller can ask with buf NULL first. An
   index past the end returns 0 and leaves the outputs untouched. */
size_t simstation_log_entry(simstation_t *s, size_t i, simstation_dir_t *dir, uint64_t *t_ms,
                            uint8_t *buf, size_t cap)
{
    size_t len = 0;
    pthread_mutex_lock(&s->lock);
    if (i < s->log_len) {
        const st_log_t *e = &s->log[i];
        if (dir)
            *dir = e->dir;
        if (t_ms)
            *t_ms = e->t_ms;
        if (buf)
            memcpy(buf, e->bytes, e->len < cap ? e->len : cap);
        len = e->len;
    }
    pthread_mutex_unlock(&s->lock);
    return len;
}

void simstation_log_clear(simstation_t *s)
{
    pthread_mutex_lock(&s->lock);
    for (size_t i = 0; i < s->log_len; i++)
        free(s->log[i].bytes);
    s->log_len = 0;
    pthread_mutex_unlock(&s->lock);
}

/* Must not be called from the hook, because it joins the station thread. */
void simstation_free(simstation_t *s)
{
    if (!s)
        return;
    pthread_mutex_lock(&s->lock);
    s->stop = 1;
    pthread_mutex_unlock(&s->lock);
    wake(s);
    /* wake only ends the poll of the main loop; a send stuck on a host that no longer reads waits
       on stop_fd, and without this write the join could hang. */
    bump(s->stop_fd);
    pthread_join(s->thread, NULL);
    destroy(s);
}
