/*
 * The request side's own state of one connection: made and freed with the connection, used by
 * the requests only. Internal to the station link.
 *
 * The reply pipe is a packet pipe: one read returns one data transfer, which may hold two
 * station messages back to back, so the messages behind the first are kept (in the framed
 * reader) until asked for. Pairing events that arrive while a pairing request waits for its
 * own reply are queued until the pairing loop asks for them. Both belong to the one thread
 * that runs the requests.
 *
 * Two parts may be touched from another thread. The stop: stn_requests_abort sets the sticky
 * flag and writes the eventfd that the reply wait polls beside the reply pipe, so a request
 * blocked on a silent station returns as soon as the connection is torn down (the eventfd is
 * never drained, so the stop stays readable). And the reply wait, set by
 * stn_set_reply_timeout_ms. Both are atomics; the record lives as long as the connection and
 * its pointer never changes, so neither side needs a lock.
 */
#ifndef ORVALON_STN_REQ_SIDE_H
#define ORVALON_STN_REQ_SIDE_H

#include "stn_codec.h"
#include "stn_reply.h"
#include "stn_requests.h"

#ifdef __cplusplus
extern "C" {
#endif

struct stn_req_side
{
    int stop_fd;                       /* eventfd */
    _Atomic int aborted;               /* sticky */
    _Atomic unsigned reply_timeout_ms; /* each reply's wait; STN_REPLY_TIMEOUT_MS at first */
    stn_reply_reader_t rd;
    int ended; /* a request met the end of the reply stream: the link is gone */
    rf_coupling_event_t ev[STN_COUPLING_QUEUE];
    unsigned head, count;
};

/* A fresh state with its own stop eventfd (close-on-exec); none on failure. */
struct stn_req_side *stn_req_side_new(void);

/* Closes the eventfd and frees (accepts none). Only once no request runs and no abort can
 * come any more. */
void stn_req_side_free(struct stn_req_side *s);

#ifdef __cplusplus
}
#endif

#endif
