/*
 * Wraps pipe, write, clock and poll calls so that callers need not handle interrupted calls or
 * SIGPIPE themselves. fdio_write_all loops over fdio_write and inherits its signal handling.
 * Deadlines given to fdio_poll_until must be built from fdio_now_ms, because the two are compared
 * directly.
 */
#include "fdio.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

int fdio_pipe(int fds[2], int packet)
{
    return pipe2(fds, O_CLOEXEC | (packet ? O_DIRECT : 0));
}

ssize_t fdio_write(int fd, const void *buf, size_t n)
{
    sigset_t pipe_set, old_set, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    sigemptyset(&pending);
    sigpending(&pending);
    /* A SIGPIPE already pending belongs to someone else: leave it alone. */
    int was_pending = sigismember(&pending, SIGPIPE);

    ssize_t r;
    do {
        r = write(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    /* Saved because the signal calls below may overwrite errno before the caller sees it. */
    int err = errno;

    /* The raised SIGPIPE must be taken while still blocked; restoring the old mask first could
       deliver it. The zero time-out keeps this from waiting. */
    if (r < 0 && err == EPIPE && !was_pending) {
        const struct timespec zero = {0, 0};
        while (sigtimedwait(&pipe_set, NULL, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_set, NULL);
    errno = err;
    return r;
}

int fdio_write_all(int fd, const void *buf, size_t n)
{
    const unsigned char *p = buf;
    while (n > 0) {
        ssize_t r = fdio_write(fd, p, n);
        /* Zero counts as failure too, as it would make no progress and loop forever. */
        if (r <= 0)
            return -1;
        p += r;
        n -= (size_t)r;
    }
    return 0;
}

uint64_t fdio_now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

int fdio_poll_until(struct pollfd *fds, nfds_t n, uint64_t deadline_ms)
{
    for (;;) {
        int wait = -1;
        if (deadline_ms) {
            /* The remaining time is recomputed on each pass, so repeated signals cannot stretch
               the wait. */
            const uint64_t now = fdio_now_ms();
            if (now >= deadline_ms)
                return 0;
            const uint64_t left = deadline_ms - now;
            wait = left > INT_MAX ? INT_MAX : (int)left;
        }
        const int r = poll(fds, n, wait);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}
