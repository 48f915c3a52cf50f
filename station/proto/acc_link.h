/*
 * Accessory link layer, host role: a framed, acknowledged, stop-and-wait link between the
 * wizard (host) and the station (accessory) over two descriptors of the HID transport.
 *
 * Frame: 0x55, the payload length (one byte 1-255, or 0x00 and two bytes high first; the long
 * form is sent from 256 bytes on, either form is accepted), the payload, and a checksum that
 * makes the length bytes, payload and checksum sum to 0 modulo 256. Payload: group 0x00,
 * command, transaction id (two bytes, high first), parameters. Every integer is big-endian.
 *
 * Sequence (the station connection drives it): acc_link_new, acc_answer_identification,
 * acc_open_session, acc_set_session_pipes, acc_start_link_thread; at the end
 * acc_stop_link_thread, acc_close_session (only while the station is attached), acc_link_free.
 *
 * Threads: until acc_start_link_thread every call runs on the caller's thread. From then until
 * acc_stop_link_thread has returned, the link thread alone uses the context; the caller may
 * only call acc_stop_link_thread (and acc_session_in_fd after it). The link thread joins the
 * transport to the session pipes: it reads one station message per read of the outbound
 * session pipe while no transfer awaits acknowledgement, sends it as one data transfer (resent
 * unchanged every 500 ms, 16 sends in all, then the link is given up), and writes the data of
 * each received data transfer into the inbound session pipe in one write. It wakes on input, a
 * request, the resend deadline or the stop, waiting at most 100 ms at a time.
 *
 * When the link thread ends by itself (device gone, a link failure, a refused or given-up
 * transfer, a session closed by the station, the outbound session pipe closed), it closes the
 * inbound session pipe's write end, so the reader there sees end of file. When it is stopped,
 * it closes nothing. The link never closes the transport's descriptors.
 */
#ifndef ORVALON_ACC_LINK_H
#define ORVALON_ACC_LINK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ACC_KIND_STREAM = 0, /* byte stream: every frame is led by one 0xFF byte */
    ACC_KIND_HID = 1,    /* USB HID transport: frames as they stand */

    ACC_START_BYTE = 0x55,
    ACC_MAX_PAYLOAD = 65535,
    ACC_HEADER_ROOM = 5,                                   /* 0xFF lead, 0x55, 00 HH LL */
    ACC_FRAME_MAX = ACC_HEADER_ROOM + ACC_MAX_PAYLOAD + 1, /* 65541 */
    ACC_READ_SIZE = 1024,
    ACC_DATA_HEADER = 6, /* group, command, tid (2), session id (2) */

    ACC_RESEND_MS = 500,
    ACC_MAX_SENDS = 16,
    ACC_CLOSE_WAIT_MS = 2000,
    ACC_HOLD_MAX_MS = 2000, /* longest hold a station may ask for with notification 0x02 */
    ACC_LINK_WAIT_MS = 100, /* longest wait of the link thread between checks */

    /* Commands */
    ACC_CMD_IDENTIFY_AGAIN = 0x00,
    ACC_CMD_HOST_ACK = 0x02,
    ACC_CMD_START_ID_OLD = 0x13,
    ACC_CMD_STATE_CHANGE = 0x23,
    ACC_CMD_START_ID = 0x38,
    ACC_CMD_OPEN_SESSION = 0x3F,
    ACC_CMD_CLOSE_SESSION = 0x40,
    ACC_CMD_ACC_ACK = 0x41,
    ACC_CMD_DATA_TO_HOST = 0x42,
    ACC_CMD_DATA_TO_ACC = 0x43,
    ACC_CMD_NOTIFY = 0x4A,
    ACC_CMD_IGNORED = 0x6A,

    /* Acknowledgement status */
    ACC_STATUS_OK = 0x00,
    ACC_STATUS_REFUSED = 0x04,
    ACC_STATUS_PENDING = 0x06,
    ACC_STATUS_NO_AUTH = 0xFF,
};

/* ---- Frame code: pure functions, no I/O, no state beyond the parser record ---- */

/* Receive parser state; zero-initialise (or acc_frame_parser_reset) before the first byte. */
typedef struct acc_frame_parser
{
    int state;      /* 0 seek, 1 length, 2 length high, 3 length low, 4 payload, 5 checksum */
    size_t count;   /* payload bytes of the current frame so far */
    size_t paylen;  /* payload length of the current frame, then of the accepted one */
    uint8_t sum;    /* running checksum */
    int start_seen; /* 1 once any start byte was seen */
} acc_frame_parser_t;

void acc_frame_parser_reset(acc_frame_parser_t *p);

/*
 * Feeds in[0, len) to the parser. Payload bytes are stored in payload[0, cap) (a frame longer
 * than cap is counted through but rejected). Returns 1 as soon as a frame is accepted (its
 * payload in payload[0, p->paylen), *used = bytes consumed up to and including its checksum),
 * or 0 when every byte was consumed without a whole frame (*used = len; a partial frame is held
 * in the state and payload). Frames with a payload under 2 bytes or a bad checksum are dropped;
 * parsing goes on after their checksum byte (their bytes are not rescanned for a start byte).
 * Bytes outside frames (padding) are skipped.
 */
int acc_frame_parse(acc_frame_parser_t *p, uint8_t *payload, size_t cap, const uint8_t *in,
                    size_t len, size_t *used);

/*
 * Frames the n payload bytes already in buf at offset off (off >= ACC_HEADER_ROOM): writes the
 * header backwards into the room before the payload and the checksum after it. Returns the
 * frame length and its first byte's offset in *start, or 0 (nothing written) when n is 0 or
 * above ACC_MAX_PAYLOAD, kind is unknown, or the frame does not fit in cap.
 */
size_t acc_frame_wrap(uint8_t *buf, size_t cap, size_t off, size_t n, unsigned kind, size_t *start);

/* ---- The link ---- */

typedef struct acc_link acc_link_t;

/* Session open/close callback: opened 1 or 0; a non-zero result refuses an open. */
typedef int (*acc_session_cb_t)(acc_link_t *ctx, int session, int opened, void *user);
/* Session data callback: one received data transfer; a non-zero result is a failure. */
typedef int (*acc_data_cb_t)(acc_link_t *ctx, int session, const uint8_t *data, size_t len,
                             void *user);
/* Millisecond clock (monotonic); the default is CLOCK_MONOTONIC. */
typedef uint64_t (*acc_clock_fn)(void *user);

/* Callback flag bit 0: acknowledge before the callback runs (and whatever it returns). */
enum { ACC_CB_ACK_FIRST = 1 };

/* Makes a link on the transport's inbound read end and outbound write end (not owned).
 * None on failure. */
acc_link_t *acc_link_new(unsigned kind, int rd_fd, int wr_fd);
/* Frees the context (accepts none). The link thread must have been stopped. Closes none of the
 * transport's or session descriptors. */
void acc_link_free(acc_link_t *ctx);

/* Time-out budget of the next wait, in ms; 0 means none. */
void acc_set_timeout(acc_link_t *ctx, unsigned ms);
/* Replaces the clock (tests run the resend timing on a fast clock). Before the thread starts. */
void acc_set_clock(acc_link_t *ctx, acc_clock_fn fn, void *user);

/* Flushes old input, waits up to ms for the station's start identification (which non-zero:
 * 0x38, else 0x13) and answers it with status 0xFF. 0, or -1 (another frame, end of file,
 * time-out). Blocks the caller up to ms (plus at most 100 ms of flushing). */
int acc_answer_identification(acc_link_t *ctx, int which, unsigned ms);
/* Opens data session 1 and waits up to ms for its acknowledgement. 0 or -1. */
int acc_open_session(acc_link_t *ctx, unsigned ms);
/* Closes data session 1 and waits up to 2000 ms for its acknowledgement. 0 or -1. Only with
 * the link thread stopped. */
int acc_close_session(acc_link_t *ctx);
/* Sends a state change (0x23) with the given state. 0 or -1. */
int acc_send_state_change(acc_link_t *ctx, uint8_t state);

/* Session pipes, index 0 only (-1 otherwise): the outbound read end (made non-blocking) and the
 * inbound write end (made blocking; its other flags, packet mode among them, are kept). Not
 * owned, except that the link thread closes in_wr when it ends by itself. */
int acc_set_session_pipes(acc_link_t *ctx, int index, int out_rd, int in_wr);
void acc_set_data_callback(acc_link_t *ctx, acc_data_cb_t cb, void *user, int flags);
void acc_set_session_callback(acc_link_t *ctx, acc_session_cb_t cb, void *user, int flags);

/* Starts the link thread. -1 when one is already recorded or it cannot be created. */
int acc_start_link_thread(acc_link_t *ctx);
/* Stops the link thread (a sticky stop: it ends at its next wait, within one frame's handling
 * or one station hold of at most 2000 ms), joins it and forgets it; nothing when none runs. */
void acc_stop_link_thread(acc_link_t *ctx);
/* The inbound session write end as the link holds it: -1 once the link thread closed it. */
int acc_session_in_fd(const acc_link_t *ctx);

#ifdef __cplusplus
}
#endif

#endif
