/*
 * Framed reading of station replies from the reply pipe: one whole station message per call,
 * the 4-byte header first, then exactly the payload it announces, so that messages the link
 * thread wrote back to back (a scan's last entry and its closing status, pairing events
 * before a reply) stay separate messages and none is lost.
 *
 * On a byte-stream pipe nothing is read ahead: what the caller has not taken stays in the
 * pipe, so poll on the descriptor tells the truth about the next message. A packet-mode pipe
 * (O_DIRECT on its write end: a read returns one write and drops what does not fit) cannot be
 * recognised from its read end, so its reader says so in stn_reply_reader_t.packet; a whole
 * packet is then read at once and the messages behind the first are kept there, and
 * stn_reply_pending says whether one is already waiting.
 *
 * A reader of none reads a byte-stream pipe.
 *
 * Threads: one reader per descriptor, used by one thread at a time (the request side).
 */
#ifndef ORVALON_STN_REPLY_H
#define ORVALON_STN_REPLY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest a request waits for its reply: above the station's own 30 s DHCP wait. */
enum { STN_REPLY_TIMEOUT_MS = 60000 };

/* Messages a packet-mode read received behind the one it returned. */
typedef struct stn_reply_reader {
    int packet; /* set by the owner: the pipe is in packet mode */
    uint8_t pending[4096];
    size_t start, end;
} stn_reply_reader_t;

/* 1 when rd holds bytes of a message not yet returned. */
int stn_reply_pending(const stn_reply_reader_t *rd);

/* Reads one whole message from fd into buf (cap at least 4 + 1008). timeout_ms bounds the
 * whole message (0: no bound). stop_fd, when not -1, ends the wait as soon as it is readable
 * (the connection is being torn down).
 * Returns the message's total length (4 to 1012); 0 at end of file before its first byte;
 * -1 on a failed read or wait, on the time-out, on the stop, on end of file inside a message
 * or on a header announcing more than 1008 payload bytes (the stream is then out of step and
 * the caller gives the connection up). */
int stn_reply_read(stn_reply_reader_t *rd, int fd, int stop_fd, uint8_t *buf, size_t cap,
                   unsigned timeout_ms);

/* Waits up to timeout_ms for a message to read: 0 ready (data, end of file or a pending
 * message), 1 time-out, -1 failed wait or stop. */
int stn_reply_wait(const stn_reply_reader_t *rd, int fd, int stop_fd, unsigned timeout_ms);

#ifdef __cplusplus
}
#endif

#endif
