/*
 * HID transport: report table, pipes and the two threads over a platform device.
 *
 * Threads and descriptors:
 *   opener    hid_open / hid_close; owns every descriptor and closes them all in hid_close.
 *   run loop  hid_runloop_thread: the platform's run, which calls hid_input_report_cb and
 *             hid_removal_cb. Writes in_pipe[1] (non-blocking; waits for room in poll beside
 *             stop_fd) and closes it at the removal.
 *   writer    hid_writer_thread: blocks in poll on out_pipe[0] and stop_fd, reads a packet,
 *             sends its reports.
 *   link      (the link layer) reads in_pipe[0], writes out_pipe[1].
 * Stops: stop_fd is written once and never read (sticky); the platform's stop ends its run, also
 * when it comes before the run started. Shutdown: stop_fd, join the writer; platform stop, join
 * the run loop; close the pipes, free the input buffer, close the device.
 */
#include "hid_transport.h"

#include "fdio.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

enum { STATION_VENDOR = 0x7A31 };

/* Twelve pairs of the station's vendor with the products in the order below. */
/* clang-format off */
static const uint16_t default_vids[] = {
    STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR,
    STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR, STATION_VENDOR,
    0};
/* clang-format on */
static const uint16_t default_pids[] = {1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 0};
static const uint16_t pair_vids[] = {STATION_VENDOR, STATION_VENDOR, 0};
static const uint16_t pids_1[] = {1, 0};
static const uint16_t pids_1_9[] = {1, 9, 0};
static const uint16_t pids_2[] = {2, 0};
static const uint16_t pids_3_6[] = {3, 6, 0};
static const uint16_t pids_4[] = {4, 0};

static const uint16_t *match_vids = default_vids;
static const uint16_t *match_pids = default_pids;

void hid_set_match_lists(const uint16_t *vids, const uint16_t *pids)
{
    match_vids = vids;
    match_pids = pids;
}

void hid_select_product_1(void)
{
    hid_set_match_lists(pair_vids, pids_1);
}
void hid_select_products_1_9(void)
{
    hid_set_match_lists(pair_vids, pids_1_9);
}
void hid_select_product_2(void)
{
    hid_set_match_lists(pair_vids, pids_2);
}
void hid_select_products_3_6(void)
{
    hid_set_match_lists(pair_vids, pids_3_6);
}
void hid_select_product_4(void)
{
    hid_set_match_lists(pair_vids, pids_4);
}

static void close_fd(int *fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

/* The closed state: every descriptor -1, nothing owned. */
static void reset(hid_transport_t *t)
{
    memset(t, 0, sizeof *t);
    t->out_pipe[0] = t->out_pipe[1] = -1;
    t->in_pipe[0] = -1;
    __atomic_store_n(&t->in_pipe[1], -1, __ATOMIC_RELEASE);
    t->stop_fd = -1;
}

/* Releases what the open made (threads already joined or never started). */
static void release(hid_transport_t *t)
{
    close_fd(&t->out_pipe[0]);
    close_fd(&t->out_pipe[1]);
    close_fd(&t->in_pipe[0]);
    int wr = __atomic_exchange_n(&t->in_pipe[1], -1, __ATOMIC_ACQ_REL);
    if (wr >= 0)
        close(wr);
    close_fd(&t->stop_fd);
    free(t->input_buf);
    if (t->device)
        t->ops->close(t->device);
    __atomic_store_n(&t->opened, 0, __ATOMIC_RELEASE);
    reset(t);
}

/* Waits for the stop or for room in the inbound pipe; 1 when room, 0 when stopped. */
static int wait_room(const hid_transport_t *t, int fd)
{
    for (;;) {
        struct pollfd p[2] = {{t->stop_fd, POLLIN, 0}, {fd, POLLOUT, 0}};
        int r = poll(p, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || p[0].revents)
            return 0;
        if (p[1].revents)
            return 1;
    }
}

static void hid_input_report_cb(void *ctx, int result, const uint8_t *report, size_t len)
{
    hid_transport_t *t = ctx;
    const uint8_t *packet;
    size_t n;
    if (!hid_reassemble(&t->reassembly, result, report, len, &packet, &n) || n == 0)
        return;
    /* Only this thread closes the write end, so it stays valid while it is used here. */
    int fd = __atomic_load_n(&t->in_pipe[1], __ATOMIC_ACQUIRE);
    if (fd < 0)
        return;
    /* A packet is at most PIPE_BUF bytes, so the write is all or nothing. */
    for (;;) {
        ssize_t w = write(fd, packet, n);
        if (w >= 0 || (errno != EINTR && errno != EAGAIN))
            return; /* written, or lost with the pipe */
        if (errno == EAGAIN && !wait_room(t, fd))
            return;
    }
}

static void hid_removal_cb(void *ctx)
{
    hid_transport_t *t = ctx;
    int fd = __atomic_exchange_n(&t->in_pipe[1], -1, __ATOMIC_ACQ_REL);
    if (fd >= 0)
        close(fd);
}

static void *hid_runloop_thread(void *arg)
{
    hid_transport_t *t = arg;
    t->ops->run(t->device, t->input_buf, (size_t)t->input_size, hid_input_report_cb, hid_removal_cb,
                t);
    return NULL;
}

/* Sends one packet as its run of reports; 0, or -1 when a send failed or a stop came. */
static int send_packet(hid_transport_t *t, const uint8_t *packet, size_t n)
{
    uint8_t report[HID_REPORT_COUNT_MAX + 1];
    hid_cutter_t cut;
    hid_cutter_init(&cut, packet, n);
    long len;
    while ((len = hid_cut_next(&cut, t->report_ids, t->report_sizes, t->n_reports, report,
                               sizeof report)) > 0) {
        if (__atomic_load_n(&t->stopping, __ATOMIC_ACQUIRE))
            return -1;
        if (t->ops->send_output(t->device, report[0], report, (size_t)len) != 0)
            return -1;
    }
    return len == 0 ? 0 : -1;
}

static void *hid_writer_thread(void *arg)
{
    hid_transport_t *t = arg;
    uint8_t packet[HID_PACKET_MAX];
    int watching = 1;
    for (;;) {
        struct pollfd p[2] = {{t->stop_fd, POLLIN, 0}, {t->out_pipe[0], POLLIN, 0}};
        int r = poll(p, watching ? 2 : 1, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || p[0].revents)
            return NULL;
        if (!watching || p[1].revents == 0)
            continue;
        ssize_t n = read(t->out_pipe[0], packet, sizeof packet);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return NULL;
        }
        if (n == 0) {
            watching = 0; /* no writer left: only the stop can come */
            continue;
        }
        /* A failed send ends the writer; the link layer's resend limit gives the session up. */
        if (send_packet(t, packet, (size_t)n) != 0)
            return NULL;
    }
}

static int set_nonblocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

/* Fills the report table from the device's elements; 0, or -1 for a device to refuse. */
static int read_report_table(hid_transport_t *t)
{
    const hid_element_t *el = NULL;
    long n = t->ops->elements(t->device, &el);
    if (n < 0)
        return -1;
    t->n_reports = 0;
    for (long i = 0; i < n; i++) {
        if (el[i].type != HID_ELEMENT_INPUT && el[i].type != HID_ELEMENT_OUTPUT)
            continue;
        if (el[i].report_size != 8 || el[i].report_count > HID_REPORT_COUNT_MAX)
            return -1;
        if (t->n_reports < HID_MAX_REPORTS) {
            t->report_ids[t->n_reports] = (int32_t)el[i].report_id;
            t->report_sizes[t->n_reports] = (int32_t)el[i].report_count;
            if (el[i].report_count >= 2)
                t->n_reports++;
        }
    }
    /* Without a row of two bytes or more the writer could not send anything. */
    return t->n_reports > 0 ? 0 : -1;
}

/* Watches the inbound read end for a hang-up (the device gone at once); 1 when seen. */
static int hung_up_within(const hid_transport_t *t, int ms)
{
    if (ms <= 0)
        return 0;
    struct pollfd p = {t->in_pipe[0], 0, 0};
    if (fdio_poll_until(&p, 1, fdio_now_ms() + (uint64_t)ms) <= 0)
        return 0;
    return (p.revents & (POLLHUP | POLLERR)) ? 1 : 0;
}

int hid_open(hid_transport_t *t)
{
    reset(t);
    t->ops = hid_platform();
    if (t->ops->open(match_vids, match_pids, &t->device) != 0) {
        t->device = NULL;
        reset(t);
        return -1;
    }
    if (read_report_table(t) != 0)
        goto fail;
    long max_input = t->ops->max_input_report_size(t->device);
    if (max_input < 0 || max_input > HID_MAX_INPUT_REPORT)
        goto fail;
    t->input_size = max_input + 1;
    t->input_buf = calloc((size_t)t->input_size, 1);
    if (!t->input_buf)
        goto fail;
    if (pipe2(t->out_pipe, O_CLOEXEC) != 0) {
        t->out_pipe[0] = t->out_pipe[1] = -1;
        goto fail;
    }
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        goto fail;
    t->in_pipe[0] = in[0];
    __atomic_store_n(&t->in_pipe[1], in[1], __ATOMIC_RELEASE);
    t->stop_fd = eventfd(0, EFD_CLOEXEC);
    if (t->stop_fd < 0 || set_nonblocking(t->out_pipe[0]) != 0 || set_nonblocking(in[1]) != 0)
        goto fail;

    if (pthread_create(&t->runloop_thread, NULL, hid_runloop_thread, t) != 0)
        goto fail;
    if (pthread_create(&t->writer_thread, NULL, hid_writer_thread, t) != 0) {
        t->ops->stop(t->device);
        pthread_join(t->runloop_thread, NULL);
        goto fail;
    }
    __atomic_store_n(&t->opened, 1, __ATOMIC_RELEASE);

    if (hung_up_within(t, HID_SETTLE_MS)) {
        hid_close(t);
        return -1;
    }
    return 0;

fail:
    release(t);
    return -1;
}

void hid_close(hid_transport_t *t)
{
    if (!__atomic_load_n(&t->opened, __ATOMIC_ACQUIRE))
        return;
    uint64_t one = 1;
    __atomic_store_n(&t->stopping, 1, __ATOMIC_RELEASE);
    while (write(t->stop_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    pthread_join(t->writer_thread, NULL);
    t->ops->stop(t->device);
    pthread_join(t->runloop_thread, NULL);
    release(t);
}

int hid_is_present(const hid_transport_t *t)
{
    return __atomic_load_n(&t->opened, __ATOMIC_ACQUIRE) &&
           __atomic_load_n(&t->in_pipe[1], __ATOMIC_ACQUIRE) >= 0;
}

int hid_inbound_fd(const hid_transport_t *t)
{
    return t->in_pipe[0];
}

int hid_outbound_fd(const hid_transport_t *t)
{
    return t->out_pipe[1];
}
