/*
 * Descriptor helpers shared by the station link: close-on-exec pipes (optionally in packet
 * mode, where each write up to FDIO_PACKET_MAX bytes is read back as one unit), writes that
 * never raise SIGPIPE, the monotonic millisecond clock every time-out is measured on, and the
 * poll that waits up to a deadline on that clock.
 *
 * Any thread may call these; they keep no state. The write helpers block as the descriptor
 * does; they only retry on EINTR.
 */
#ifndef ORVALON_FDIO_H
#define ORVALON_FDIO_H

#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Largest write a packet-mode pipe keeps as one unit (the pipe buffer page). */
enum { FDIO_PACKET_MAX = 4096 };

/* pipe2 with O_CLOEXEC, and O_DIRECT (packet mode) when packet is non-zero. 0 or -1. */
int fdio_pipe(int fds[2], int packet);

/* One write, repeated when interrupted by a signal. A closed reader gives -1 with errno EPIPE
 * and no SIGPIPE: the signal is blocked for the call and a SIGPIPE it raised is consumed. */
ssize_t fdio_write(int fd, const void *buf, size_t n);

/* Writes all n bytes (short writes continue where they stopped). 0 or -1. */
int fdio_write_all(int fd, const void *buf, size_t n);

/* Milliseconds on CLOCK_MONOTONIC (never jumps with the wall clock). */
uint64_t fdio_now_ms(void);

/* poll until an event or the fdio_now_ms() deadline_ms (0: no deadline); an interrupted poll
 * goes on to the same deadline. poll's result: the count of descriptors with events, 0 when
 * the deadline passed (also when it had passed already), -1 on failure (errno set). */
int fdio_poll_until(struct pollfd *fds, nfds_t n, uint64_t deadline_ms);

#ifdef __cplusplus
}
#endif

#endif
