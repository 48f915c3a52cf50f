/*
 * The reply pipe of a connection read raw, one packet (one data transfer of the station) per
 * read, for tests and the benchmark that look at the link itself. Requests never read this
 * way: a packet may hold two messages back to back, and the framed reader of the requests
 * holds the second one back where a raw read would take it whole.
 */
#ifndef ORVALON_RAWREPLY_H
#define ORVALON_RAWREPLY_H

#include <stddef.h>
#include <sys/types.h>

#include "stn_conn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One read of up to n bytes (at most STN_CONN_MSG_SIZE) from the reply pipe into msg_buf:
 * the bytes read (one data transfer, cut to n; a shorter read drops the rest of the
 * transfer), 0 at end of file, -1 on error. Blocks until a transfer or the end arrives. */
ssize_t stn_read_reply(stn_conn_t *c, size_t n);

/* Waits up to ms for the reply pipe: 0 when a transfer or the end of file is readable, 1 when
 * the time ran out, -1 when the wait failed. An interrupted wait starts over. */
int stn_wait_reply(stn_conn_t *c, unsigned ms);

#ifdef __cplusplus
}
#endif

#endif
