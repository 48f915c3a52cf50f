/* The request side's state of a connection: making, freeing, the stop and the reply wait. */
#include "stn_req_side.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

struct stn_req_side *stn_req_side_new(void)
{
    struct stn_req_side *s = calloc(1, sizeof *s);
    if (!s)
        return NULL;
    s->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s->stop_fd < 0) {
        free(s);
        return NULL;
    }
    s->reply_timeout_ms = STN_REPLY_TIMEOUT_MS;
    s->rd.packet = 1;
    return s;
}

void stn_req_side_free(struct stn_req_side *s)
{
    if (!s)
        return;
    close(s->stop_fd);
    /* Held-back reply bytes may be a configuration value carrying a secret. */
    explicit_bzero(s, sizeof *s);
    free(s);
}

void stn_requests_abort(stn_conn_t *conn)
{
    if (!conn || !conn->req_side)
        return;
    struct stn_req_side *s = conn->req_side;
    s->aborted = 1;
    const uint64_t one = 1;
    if (write(s->stop_fd, &one, sizeof one) < 0) {
        /* the counter is already set: the stop stands */
    }
}

int stn_requests_link_ended(const stn_conn_t *conn)
{
    return conn && conn->req_side && conn->req_side->ended;
}

void stn_set_reply_timeout_ms(stn_conn_t *conn, unsigned ms)
{
    if (!conn || !conn->req_side)
        return;
    conn->req_side->reply_timeout_ms = ms ? ms : STN_REPLY_TIMEOUT_MS;
}
