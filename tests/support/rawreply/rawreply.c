/* The reply pipe read raw, one packet at a time; the contract is in rawreply.h. */
#include "rawreply.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

ssize_t stn_read_reply(stn_conn_t *c, size_t n)
{
    if (n > STN_CONN_MSG_SIZE)
        n = STN_CONN_MSG_SIZE;
    ssize_t r;
    do {
        r = read(c->reply_pipe[0], c->msg_buf, n);
    } while (r < 0 && errno == EINTR);
    return r;
}

int stn_wait_reply(stn_conn_t *c, unsigned ms)
{
    for (;;) {
        struct pollfd pfd = {c->reply_pipe[0], POLLIN, 0};
        int r = poll(&pfd, 1, (int)ms);
        /* A dead link shows as POLLHUP without POLLIN: that is readable too (end of file). */
        if (r > 0)
            return 0;
        if (r == 0)
            return 1;
        if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
}
