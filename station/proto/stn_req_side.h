/*
 * The request side's own state of one connection (held back reply bytes, the pairing-event
 * queue, the stop): made and freed with the connection, laid out and used by the requests
 * only. Internal to the station link.
 */
#ifndef ORVALON_STN_REQ_SIDE_H
#define ORVALON_STN_REQ_SIDE_H

#ifdef __cplusplus
extern "C" {
#endif

struct stn_req_side;

/* A fresh state with its own stop eventfd (close-on-exec); none on failure. */
struct stn_req_side *stn_req_side_new(void);

/* Closes the eventfd and frees (accepts none). Only once no request runs and no abort can
 * come any more. */
void stn_req_side_free(struct stn_req_side *s);

#ifdef __cplusplus
}
#endif

#endif
