/* Framed reply reading; the contract is in stn_reply.h. */
#include "stn_reply.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "bytes.h"
#include "fdio.h"
#include "stn_codec.h"

int stn_reply_pending(const stn_reply_reader_t *rd)
{
    return rd && rd->end > rd->start;
}

/* Waits until fd is readable (data or end of file) before the deadline (0: none).
 * 0 ready, 1 time-out, -1 failure or stop. An interrupted wait goes on to the same deadline. */
static int wait_readable(int fd, int stop_fd, uint64_t deadline)
{
    for (;;) {
        struct pollfd pf[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        int r = fdio_poll_until(pf, stop_fd >= 0 ? 2 : 1, deadline);
        if (r < 0 && errno == EAGAIN)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return 1;
        if (stop_fd >= 0 && pf[1].revents)
            return -1;
        if (pf[0].revents & POLLNVAL)
            return -1;
        if (pf[0].revents)
            return 0;
    }
}

/* Reads exactly n bytes. 0 done, 1 end of file before the first byte, -1 otherwise. */
static int read_exact(int fd, int stop_fd, uint8_t *dst, size_t n, uint64_t deadline)
{
    size_t got = 0;
    while (got < n) {
        if (wait_readable(fd, stop_fd, deadline) != 0)
            return -1;
        ssize_t r = read(fd, dst + got, n - got);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return got == 0 ? 1 : -1;
        got += (size_t)r;
    }
    return 0;
}

/* One message out of the pending packet bytes; the length, or -1 when they hold no whole
 * message (a broken packet: it is dropped). */
static int take_pending(stn_reply_reader_t *rd, uint8_t *buf, size_t cap)
{
    const uint8_t *p = rd->pending + rd->start;
    size_t have = rd->end - rd->start;
    stn_msg_hdr_t h;
    if (stn_parse_msg_header(&h, p, have) != 0 || STN_HDR_LEN + (size_t)h.length > cap) {
        rd->start = rd->end = 0;
        return -1;
    }
    size_t n = STN_HDR_LEN + (size_t)h.length;
    memcpy(buf, p, n);
    rd->start += n;
    if (rd->start == rd->end)
        rd->start = rd->end = 0;
    return (int)n;
}

static int read_packet(stn_reply_reader_t *rd, int fd, int stop_fd, uint8_t *buf, size_t cap,
                       uint64_t deadline)
{
    for (;;) {
        if (wait_readable(fd, stop_fd, deadline) != 0)
            return -1;
        ssize_t r = read(fd, rd->pending, sizeof rd->pending);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r <= 0)
            return r == 0 ? 0 : -1;
        rd->start = 0;
        rd->end = (size_t)r;
        return take_pending(rd, buf, cap);
    }
}

int stn_reply_read(stn_reply_reader_t *rd, int fd, int stop_fd, uint8_t *buf, size_t cap,
                   unsigned timeout_ms)
{
    if (!buf || cap < STN_MSG_BUF_SIZE || fd < 0)
        return -1;
    if (stn_reply_pending(rd))
        return take_pending(rd, buf, cap);
    uint64_t deadline = timeout_ms ? fdio_now_ms() + timeout_ms : 0;
    if (rd && rd->packet)
        return read_packet(rd, fd, stop_fd, buf, cap, deadline);

    int r = read_exact(fd, stop_fd, buf, STN_HDR_LEN, deadline);
    if (r != 0)
        return r == 1 ? 0 : -1;
    uint16_t len;
    bytes_get_le16(buf, STN_HDR_LEN, 2, &len);
    if (len > STN_MAX_PAYLOAD)
        return -1;
    if (len > 0 && read_exact(fd, stop_fd, buf + STN_HDR_LEN, len, deadline) != 0)
        return -1;
    return STN_HDR_LEN + len;
}

int stn_reply_wait(const stn_reply_reader_t *rd, int fd, int stop_fd, unsigned timeout_ms)
{
    if (stn_reply_pending(rd))
        return 0;
    return wait_readable(fd, stop_fd, fdio_now_ms() + (timeout_ms ? timeout_ms : 1));
}
