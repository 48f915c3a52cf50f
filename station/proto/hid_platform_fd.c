/*
 * Descriptor-backed HID device. Threads: the run loop (hid_fd_run) reads the device and is
 * woken by the stop eventfd, which is written once and never read, so a stop is sticky; the
 * writer thread sends on the same descriptor. Shutdown: stop, join the run loop, close.
 */
#include "hid_platform_fd.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "hid_rdesc.h"

/* Turns a descriptor that carries one report per read or write into a HID device. Creation parses
   the report descriptor once, and the element and size getters answer from that copy. The run loop
   hands what it reads to a callback, while sends go out directly on the caller's thread. Each
   direction has its own pacing clock, next_in local to the loop and next_out in the struct, so the
   two threads share only the interval, pacing_us, which is accessed atomically. */
struct hid_device
{
    int fd;
    int stop_fd;
    unsigned flags;
    unsigned pacing_us;       /* atomic */
    struct timespec next_out; /* writer thread only */
    hid_rdesc_t desc;
};

/* Keeps tv_nsec below one second, as ppoll and clock_nanosleep require. Both nanosecond parts are
   under a second, so one carry is enough: 0.9 s plus 1200000 us gives 1 s and 1100000000 ns, which
   becomes 2 s and 100000000 ns. */
static struct timespec ts_add_us(struct timespec t, unsigned us)
{
    t.tv_sec += us / 1000000u;
    t.tv_nsec += (long)(us % 1000000u) * 1000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

static int ts_before(struct timespec a, struct timespec b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

static struct timespec now_monotonic(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

hid_device_t *hid_fd_device_new(int fd, const uint8_t *rdesc, size_t rdesc_len, unsigned flags)
{
    hid_device_t *d = calloc(1, sizeof *d);
    if (!d || hid_rdesc_parse(rdesc, rdesc_len, &d->desc) != 0) {
        free(d);
        close(fd);
        return NULL;
    }
    d->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->stop_fd < 0) {
        free(d);
        close(fd);
        return NULL;
    }
    d->fd = fd;
    d->flags = flags;
    /* Reports with ids already begin with their id byte; a 0 in front would shift every field by
       one. */
    if (d->desc.uses_report_ids)
        d->flags &= ~(unsigned)HID_FD_PREPEND_ID;
    return d;
}

int hid_fd_uses_report_ids(const hid_device_t *dev)
{
    return dev->desc.uses_report_ids;
}

long hid_fd_elements(hid_device_t *dev, const hid_element_t **list)
{
    *list = dev->desc.elements;
    return dev->desc.n_elements;
}

long hid_fd_max_input_report_size(hid_device_t *dev)
{
    return dev->desc.max_input_report_size;
}

void hid_fd_set_pacing_us(hid_device_t *dev, unsigned us)
{
    __atomic_store_n(&dev->pacing_us, us, __ATOMIC_RELAXED);
}

int hid_fd_run(hid_device_t *dev, uint8_t *buf, size_t cap, hid_input_report_fn on_report,
               hid_removal_fn on_removal, void *ctx)
{
    int watching = 1;
    /* Starting the slot at the present moment lets the first report through without a wait. */
    struct timespec next_in = now_monotonic();
    size_t skip = (dev->flags & HID_FD_PREPEND_ID) ? 1 : 0;
    if (cap <= skip)
        watching = 0; /* nothing fits: wait for the stop only */

    for (;;) {
        struct pollfd p[2] = {{dev->stop_fd, POLLIN, 0}, {dev->fd, POLLIN, 0}};
        nfds_t n = watching ? 2 : 1;
        struct timespec wait;
        const struct timespec *timeout = NULL;
        if (watching && __atomic_load_n(&dev->pacing_us, __ATOMIC_RELAXED) != 0) {
            struct timespec now = now_monotonic();
            if (ts_before(now, next_in)) {
                /* Not this report's slot yet: wait for the slot (or the stop) only. */
                n = 1;
                wait.tv_sec = next_in.tv_sec - now.tv_sec;
                wait.tv_nsec = next_in.tv_nsec - now.tv_nsec;
                /* Borrow a second when the nanoseconds go negative: from 1.9 s to 3.1 s is first 2
                   s and -800000000 ns, then 1 s and 200000000 ns. */
                if (wait.tv_nsec < 0) {
                    wait.tv_sec -= 1;
                    wait.tv_nsec += 1000000000L;
                }
                timeout = &wait;
            }
        }
        int r = ppoll(p, n, timeout, NULL);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        /* Tested before the device, so a stop wins even when a report is waiting. */
        if (p[0].revents)
            return 0;
        /* An expired slot wait also ends here; the next pass polls the device again. */
        if (n < 2 || p[1].revents == 0)
            continue;

        int gone = 0;
        if (p[1].revents & POLLIN) {
            /* With a cap of 65 and skip 1, a 64-byte report fills bytes 1 to 64 and is delivered
               as 65 bytes. */
            ssize_t got = read(dev->fd, buf + skip, cap - skip);
            if (got > 0) {
                if (skip)
                    buf[0] = 0;
                unsigned pace = __atomic_load_n(&dev->pacing_us, __ATOMIC_RELAXED);
                if (pace)
                    next_in = ts_add_us(now_monotonic(), pace);
                on_report(ctx, 0, buf, (size_t)got + skip);
            } else if (got == 0) {
                /* End of file, or an empty packet on a socket while the peer is still there. */
                gone = (p[1].revents & (POLLHUP | POLLERR)) != 0;
            } else if (errno != EINTR && errno != EAGAIN) {
                gone = 1;
            }
        } else if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            gone = 1;
        }
        if (gone) {
            /* Cleared for good, so on_removal cannot fire twice; the loop then waits for the stop
               alone. */
            watching = 0;
            on_removal(ctx);
        }
    }
}

void hid_fd_stop(hid_device_t *dev)
{
    uint64_t one = 1;
    /* Never read back, so the descriptor stays readable: a later run returns at once. */
    while (write(dev->stop_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

int hid_fd_send_output(hid_device_t *dev, uint8_t report_id, const uint8_t *report, size_t len)
{
    if (len == 0 || report[0] != report_id)
        return -1;
    unsigned pace = __atomic_load_n(&dev->pacing_us, __ATOMIC_RELAXED);
    if (pace) {
        struct timespec now = now_monotonic();
        if (ts_before(now, dev->next_out)) {
            /* The deadline is absolute, so a signal that interrupts the sleep does not lengthen
               the wait. */
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &dev->next_out, NULL) == EINTR) {
            }
            /* Count from the slot, not the wake-up, so late wake-ups do not add up: with 1000 us
               pacing, a slot at 5000 woken at 5080 is followed by 6000. */
            now = dev->next_out;
        }
        dev->next_out = ts_add_us(now, pace);
    }
    for (;;) {
        ssize_t n = (dev->flags & HID_FD_SOCKET) ? send(dev->fd, report, len, MSG_NOSIGNAL)
                                                 : write(dev->fd, report, len);
        if (n < 0 && errno == EINTR)
            continue;
        /* A short write is a failure and is not continued, since the rest would go out as a report
           of its own. */
        return n == (ssize_t)len ? 0 : -1;
    }
}

void hid_fd_close(hid_device_t *dev)
{
    if (!dev)
        return;
    close(dev->fd);
    close(dev->stop_fd);
    free(dev);
}
