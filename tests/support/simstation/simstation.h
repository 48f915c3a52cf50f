/*
 * Simulated weather station for the tests and benchmarks: the station's side of the accessory
 * link, written apart from the host's link code (its own report cutting and reassembly, its
 * own frame encoder and parser), so that one bug cannot hide in both.
 *
 * It runs on a thread of its own. Over a simulated HID device (the default) it plugs in a
 * device of vendor 0x7A31 that the host's transport finds and opens; in byte-stream mode
 * (simstation_new_on_fds) it reads and writes link frames on two descriptors the test gives,
 * with no reports, so the link layer can be tested over plain pipes.
 *
 * Station behaviour: it announces itself (00 38 tid) until the host answers (00 02 tid FF 38),
 * acknowledges the host's session open (00 3F) and close (00 40) with 00 41, acknowledges each
 * host data transfer (00 43) with 00 41 status 00 and hands its data, one whole station
 * message, to the message hook; a repeat of the last accepted transaction id is acknowledged
 * again but not handed on. Its own data transfers (00 42) go one at a time: each waits for the
 * host's acknowledgement (00 02 tid 00 42) and is resent unchanged every 500 ms until then. A
 * host state change 4 (00 23 tid 04) resets it to announcing. Duplicate tracking restarts at
 * every session open and every reset, because the host's transaction ids restart with each
 * link.
 *
 * Threads: every function here may be called from any thread, including from the message hook
 * (which runs on the station thread with no lock held), except simstation_free, which must not
 * be called from the hook.
 */
#ifndef ORVALON_SIMSTATION_H
#define ORVALON_SIMSTATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SIMSTATION_VENDOR_ID = 0x7A31,
    SIMSTATION_MAX_ROWS = 8,
    /* simstation_config_t.devices: plug in no matching device at all. */
    SIMSTATION_NO_DEVICE = -1,
};

/* Direction of a logged or planned frame. */
typedef enum simstation_dir {
    SIMSTATION_FROM_HOST = 1, /* a frame the host sent, as the station parsed it */
    SIMSTATION_TO_HOST = 2,   /* a frame the station sent (each resend logged again) */
} simstation_dir_t;

/* What a fault-plan entry does to the frame it matches. */
typedef enum simstation_action {
    /* From the host: ignored as if lost on the cable (no acknowledgement, no processing).
     * To the host: not sent (a resend of it is a new match). */
    SIMSTATION_DROP = 1,
    /* To the host: sent arg milliseconds late (the station goes on meanwhile).
     * From the host: handled arg milliseconds late. */
    SIMSTATION_DELAY,
    /* To the host: the same bytes sent twice. */
    SIMSTATION_DUPLICATE,
    /* To the host: the byte at offset arg of the frame (clamped to the last) is inverted,
     * so the host must reject it; the station treats it as sent. */
    SIMSTATION_CORRUPT,
    /* From the host (data transfer): processed, but the acknowledgement is never sent. */
    SIMSTATION_NO_ACK,
    /* From the host (00 3F or 00 43): acknowledged with status arg instead of 00. */
    SIMSTATION_ACK_STATUS,
    /* From the host: the station acknowledges in the 4-byte form (no tid) instead. */
    SIMSTATION_ACK_SHORT_FORM,
    /* From the host: the station acknowledges in the 10-byte pending form (status 06). */
    SIMSTATION_ACK_PENDING_FORM,
    /* Either direction: the device is unplugged when the frame is seen (from the host) or
     * instead of sending it (to the host). */
    SIMSTATION_UNPLUG,
} simstation_action_t;

/* One fault-plan entry. It matches the nth frame (1 = the first; 0 = every one) of the given
 * direction whose command byte is cmd (0xFF = any command). Several entries may match one
 * frame; each applies. */
typedef struct simstation_fault
{
    simstation_dir_t dir;
    uint8_t cmd;
    unsigned nth;
    simstation_action_t action;
    unsigned arg;
} simstation_fault_t;

/* Announcement behaviour. */
typedef enum simstation_announce {
    SIMSTATION_ANNOUNCE = 0,       /* 00 38 tid until answered */
    SIMSTATION_ANNOUNCE_NEVER,     /* stays silent */
    SIMSTATION_ANNOUNCE_WRONG_CMD, /* 00 4B tid before every 00 38 tid */
    SIMSTATION_ANNOUNCE_GROUP_1,   /* 01 38 tid, forever */
} simstation_announce_t;

typedef struct simstation_config
{
    /* USB product id of the plugged device; 0 gives 1. */
    uint16_t product_id;
    /* Matching devices plugged in: 0 gives 1; 2 plugs a second, silent one; SIMSTATION_NO_DEVICE
     * plugs none (the station then never speaks). */
    int devices;
    /* Report descriptor of the device; none gives the simulated device's default (one row,
     * report id 1, count 63: 64-byte reports). When given, rows below must describe it. */
    const uint8_t *rdesc;
    size_t rdesc_len;
    /* The station's report rows (id and count), in descriptor order; n_rows 0 gives the
     * default row. Reports to the host are cut with the host's own rule over these rows. */
    int n_rows;
    uint8_t row_ids[SIMSTATION_MAX_ROWS];
    uint16_t row_counts[SIMSTATION_MAX_ROWS];
    /* Microseconds per report and direction (1000 = a full-speed interrupt endpoint); 0 none. */
    unsigned pacing_us;
    simstation_announce_t announce;
    /* Interval of announcements while unidentified; 0 gives 200 ms. */
    unsigned announce_ms;
    /* First transaction id the station uses for its own frames. */
    uint16_t first_tid;
    /* 1: the station's data transfers go out as soon as they are queued, without waiting for
     * the host's acknowledgement of the one before (each is still resent until acknowledged). */
    int back_to_back;
    /* 1: ignore the host's session close (no acknowledgement). */
    int ignore_close;
    /* Fault plan, copied at creation; see simstation_set_faults to change it later. */
    const simstation_fault_t *faults;
    size_t n_faults;
    /* Random loss while the data session is open: this share (per mille) of the frames in
     * either direction is dropped as by SIMSTATION_DROP (a fixed seed: runs repeat). */
    unsigned loss_per_mille;
    /* Frames kept in the log at most (older ones are not dropped: logging just stops);
     * 0 gives 4096. */
    size_t log_limit;
} simstation_config_t;

typedef struct simstation simstation_t;

/* Called on the station thread for one whole received station message (the data of one host
 * data transfer, delivered once even when the transfer is repeated). msg is valid only during
 * the call. The hook may call simstation_send and the other functions (not simstation_free). */
typedef void (*simstation_msg_hook_t)(simstation_t *s, const uint8_t *msg, size_t len, void *user);

/* Plugs in the device(s) (vendor 0x7A31, product id from cfg) and starts the station thread.
 * cfg may be none for the defaults; it is copied. Returns none on failure. The simulated
 * device platform must be installed (simdev_install) by the caller. */
simstation_t *simstation_new(const simstation_config_t *cfg);

/* Byte-stream mode for link tests without a transport: the station reads link frames from
 * rd_fd and writes them to wr_fd (no reports, no padding). It takes ownership of both
 * descriptors and closes them at free (and closes wr_fd at unplug). */
simstation_t *simstation_new_on_fds(const simstation_config_t *cfg, int rd_fd, int wr_fd);

void simstation_set_hook(simstation_t *s, simstation_msg_hook_t hook, void *user);
/* Changes the announcement behaviour from now on (a silent station may start to speak). */
void simstation_set_announce(simstation_t *s, simstation_announce_t announce);
/* Replaces the fault plan; match counters restart. */
void simstation_set_faults(simstation_t *s, const simstation_fault_t *faults, size_t n);

/* Queues one data transfer to the host carrying msg (1 to 4096 bytes; it may hold two station
 * messages back to back). 0, or -1 when it is too long or no memory. */
int simstation_send(simstation_t *s, const uint8_t *msg, size_t len);
/* Sends one frame with the given link payload (group, command, ...) as the station would,
 * outside its state machine: stray frames such as 00 4A, 00 6A, 00 23, 00 40. 0 or -1. */
int simstation_send_frame(simstation_t *s, const uint8_t *payload, size_t len);
/* Sends raw bytes as they stand in one packet (bad checksums, short frames, long form). */
int simstation_send_raw(simstation_t *s, const uint8_t *bytes, size_t len);

/* Unplugs the device now: the host sees the removal; the station forgets its link state,
 * messages queued for the host and not yet sent included. */
void simstation_unplug(simstation_t *s);
/* Plugs a fresh device back in (a reboot), announcing again. 0 or -1. Not in byte-stream
 * mode. */
int simstation_replug(simstation_t *s);

/* What the station has seen so far; a snapshot. */
typedef struct simstation_stats
{
    int identified;         /* 1 once the host answered the announcement */
    int session_open;       /* 1 while the data session is open */
    int plugged;            /* 1 while the device is plugged in */
    unsigned announcements; /* 00 38 frames sent */
    unsigned host_frames;   /* valid frames received from the host */
    unsigned bad_frames;    /* frames from the host rejected by checksum or length */
    unsigned messages;      /* host data transfers handed to the hook */
    unsigned repeats;       /* host data transfers recognised as repeats */
    unsigned sessions;      /* session opens acknowledged with 00 */
    unsigned closes;        /* session closes received */
    unsigned state_changes; /* host state changes received */
    unsigned resends;       /* own frames resent after 500 ms without acknowledgement */
    unsigned queued;        /* own data transfers not yet acknowledged by the host */
    unsigned violations;    /* protocol rules the host broke (see simstation_last_violation) */
} simstation_stats_t;

void simstation_get_stats(simstation_t *s, simstation_stats_t *out);
/* Copies the text of the last rule the host broke (empty when none) into buf. */
void simstation_last_violation(simstation_t *s, char *buf, size_t cap);

/* The frame log: every frame the station parsed from the host and every frame it sent, in
 * order. Returns the number of entries. */
size_t simstation_log_count(simstation_t *s);
/* Entry i: its direction, time (ms on CLOCK_MONOTONIC since the station started) and frame
 * bytes (start byte to checksum) copied into buf up to cap. Returns the frame's full length,
 * or 0 when there is no entry i. */
size_t simstation_log_entry(simstation_t *s, size_t i, simstation_dir_t *dir, uint64_t *t_ms,
                            uint8_t *buf, size_t cap);
void simstation_log_clear(simstation_t *s);

/* Stops the thread, unplugs the device(s) and frees everything (accepts none). */
void simstation_free(simstation_t *s);

#ifdef __cplusplus
}
#endif

#endif
