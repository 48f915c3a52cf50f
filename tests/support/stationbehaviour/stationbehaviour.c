/*
 * The simulated station's command behaviour (contract in stationbehaviour.h).
 *
 * Threads: the hook (station thread) or the descriptor thread calls sb_handle; tests call the
 * setters and getters from their own thread. One mutex guards the state. A request is
 * handled in two phases: under the lock its replies are built into an outbox, then the lock
 * is released and the outbox is sent, so no write or simstation call runs under the lock. The
 * reboot's replug runs on a timer thread joined at free. The descriptor thread waits on the
 * request descriptor and a stop pipe; sb_free writes the stop pipe and joins it.
 */
#include "stationbehaviour.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if __has_include("simstation.h")
#include "simstation.h"
#define SB_HAVE_SIMSTATION 1
#else
/* Without that header the simulated device calls are compiled out: requests then arrive through
   sb_handle or the descriptor thread, and answers leave on reply_fd alone. */
#define SB_HAVE_SIMSTATION 0
#endif

/* The station's side of the message layout, written apart from the host's codec. */
enum { HDR = 4, MAX_PAYLOAD = 1008, SCAN_ENTRY = 44, MODULE_REC = 10, N_TYPES = 0x200 };

/* Stores the low 16 bits, low byte first, and drops the rest, so a length fault with argument -1
   goes out as FF FF. */
static void le16(uint8_t *p, unsigned v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static void le32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

static unsigned rd16(const uint8_t *p)
{
    return (unsigned)p[0] | (unsigned)p[1] << 8;
}

/* Each byte is widened to 32 unsigned bits before its shift; a top byte of 0x80 or more shifted by
   24 as a plain int would overflow. */
static uint32_t rd32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* One stored value, found by the pair of item and index. data is an owned heap block even when len
   is 0, so a stored empty value stays distinct from a missing one. */
typedef struct cfg_value {
    uint8_t item, index;
    uint16_t len;
    uint8_t *data;
} cfg_value_t;

/* One encoded message, header included. bytes is owned by the outbox; len is the number of bytes
   really sent, which a fault can make differ from the length field inside the header. */
typedef struct out_msg {
    uint8_t *bytes;
    size_t len;
    int join_prev; /* goes out in the same write as the message before it */
} out_msg_t;

/* The messages one request produces, in sending order. Built under the lock and sent after it is
   released, so it must hold copies and no pointers into the station's state. */
typedef struct outbox {
    out_msg_t *msgs;
    size_t n, cap;
    long reply; /* index of the message faults apply to, -1 none */
    int failed;
    int unplug; /* nothing goes out: the device leaves instead (SB_FAULT_UNPLUG) */
} outbox_t;

/* One planned fault. nth is an absolute count since the station was created, not counted from when
   the fault was added; sb_add_fault converts it. */
typedef struct fault {
    uint16_t type;
    unsigned nth; /* 0 every */
    sb_fault_kind_t kind;
    int32_t arg;
} fault_t;

/* One received request as logged, with its own copy of the payload, since the message buffer
   belongs to the caller of sb_handle. */
typedef struct logged {
    uint16_t type;
    uint16_t len;
    uint8_t *payload;
} logged_t;

struct stationbehaviour {
    pthread_mutex_t lock;

    /* Unordered: removing a value moves the last one into its place, so a pointer or position into
       this array does not survive a removal, nor a growth in cfg_put. */
    cfg_value_t *cfg;
    size_t n_cfg, cap_cfg;
    /* When set, deleting one index shifts the later indexes of that item down by one, so a list
       has no hole. */
    int delete_compacts;
    /* One flag per item number: a flagged item answers a read of any missing index with a made-up
       record, so a host that reads until the list ends never finds the end. */
    uint8_t endless[256];

    /* Size in bytes of the hello answer, which also picks its layout; see handle_hello. */
    unsigned hello_form;
    uint16_t fw_version;
    uint8_t product_id;

    /* The status answered for each request type, indexed by the type itself; a status fault
       overrides it for one request. */
    int32_t status[N_TYPES];
    /* Entry layout: name length byte, scan byte, security, signal level, 32 name bytes from offset
       4, then 8 filler bytes from offset 36. The arrays below run parallel to this one by index. */
    uint8_t scan[SB_SCAN_MAX][SCAN_ENTRY];
    uint8_t scan_hidden[SB_SCAN_MAX]; /* listed without its name, found by a probe */
    /* The key each network was set up with; a join of a keyed network with another key is
     * refused. */
    uint8_t scan_key[SB_SCAN_MAX][SB_KEY_MAX];
    uint8_t scan_key_len[SB_SCAN_MAX];
    uint8_t scan_keyed[SB_SCAN_MAX];
    size_t n_scan;
    int have_ip;
    uint8_t ip[20];
    uint32_t rf_stats[3];
    uint8_t *blob;
    /* blob_piece caps how many bytes one 0x0024 answer carries; the setter keeps it at 1 or more
       so that reading always advances. */
    size_t blob_len, blob_piece;

    sb_pair_step_t pairing[SB_PAIRING_MAX];
    size_t n_pairing;
    /* Equal to n_pairing when no script is running or left to run. */
    size_t pair_pos;   /* next step to run */
    int pair_waiting;  /* paused at a WAIT step */
    /* Byte 6 of the last 0x0098 or 0x0099 message the script sent; it is copied into the record
       saved when the host sends 0x0091. */
    uint8_t offer_kind;

    uint8_t *fw;
    size_t fw_len;
    /* The size taken from the 0x0013 request; fw_len is what has actually been stored, so a test
       can compare the two. */
    uint32_t fw_announced;

    fault_t faults[SB_FAULTS_MAX];
    size_t n_faults;
    /* Requests handled so far per type. Clearing the faults or the log does not reset it, so the
       nth of a fault keeps its meaning. */
    unsigned seen[N_TYPES];

    logged_t log[SB_LOG_MAX];
    size_t n_log;
    unsigned reboots;
    unsigned reboot_delay_ms;

    /* Answers go to the simulated station when this is set and to reply_fd when that is not
       negative. */
    struct simstation *sim;
    int req_fd, reply_fd;
    int stop_pipe[2];
    pthread_t thread;
    int thread_running;
    pthread_t replug_thread;
    int replug_running;
    /* Set once by sb_free under the lock; a hook call that starts afterwards returns without
       touching the rest of the state. */
    int detached;
    /* Hook calls now inside sb_handle. sb_free waits on idle until this is 0. */
    int in_hook;
    pthread_cond_t idle;
};

/* ---- outbox ---- */

static uint8_t *out_add(outbox_t *o, uint16_t type, const void *payload, size_t len)
{
    /* The array doubles from 8 entries and may move, which is why the outbox remembers its reply
       as an index and not as a pointer. */
    if (o->n == o->cap) {
        size_t cap = o->cap ? 2 * o->cap : 8;
        out_msg_t *m = realloc(o->msgs, cap * sizeof *m);
        if (!m) {
            o->failed = 1;
            return NULL;
        }
        o->msgs = m;
        o->cap = cap;
    }
    /* One byte more than the message needs, so that the wrong-length fault can append a byte in
       place without reallocating. */
    uint8_t *b = malloc(HDR + len + 1);
    if (!b) {
        o->failed = 1;
        return NULL;
    }
    le16(b, type);
    le16(b + 2, (unsigned)len);
    if (len)
        memcpy(b + HDR, payload, len);
    o->msgs[o->n++] = (out_msg_t){b, HDR + len, 0};
    return b + HDR;
}

/* Adds a message and marks it as the one reply faults act on. With several replies in one outbox
   the last wins; messages added through out_add alone, such as scan entries, leave the mark where
   it was. */
static void out_reply(outbox_t *o, uint16_t type, const void *payload, size_t len)
{
    if (out_add(o, type, payload, len))
        o->reply = (long)o->n - 1;
}

static void out_reply_i32(outbox_t *o, uint16_t type, int32_t v)
{
    uint8_t p[4];
    le32(p, (uint32_t)v);
    out_reply(o, type, p, 4);
}

/* For answers that carry a one-byte status: callers cast the 32-bit status, so only its low 8 bits
   reach the host. */
static void out_reply_u8(outbox_t *o, uint16_t type, uint8_t v)
{
    out_reply(o, type, &v, 1);
}

static void out_free(outbox_t *o)
{
    for (size_t i = 0; i < o->n; i++)
        free(o->msgs[i].bytes);
    free(o->msgs);
}

/* ---- configuration store ---- */

static cfg_value_t *cfg_find(sb_t *sb, uint8_t item, uint8_t index)
{
    for (size_t i = 0; i < sb->n_cfg; i++)
        if (sb->cfg[i].item == item && sb->cfg[i].index == index)
            return &sb->cfg[i];
    return NULL;
}

/* Fills the hole with the last value. When v is itself the last, it is copied onto itself and the
   count alone changes. */
static void cfg_remove(sb_t *sb, cfg_value_t *v)
{
    free(v->data);
    *v = sb->cfg[--sb->n_cfg];
}

/* Sets, replaces or (with no data) removes a value. The copy is made before anything is changed,
   so when memory runs out the old value stays as it was. */
static void cfg_put(sb_t *sb, uint8_t item, uint8_t index, const void *data, size_t len)
{
    cfg_value_t *v = cfg_find(sb, item, index);
    if (!data) {
        if (v)
            cfg_remove(sb, v);
        return;
    }
    /* Clipped to the largest payload the station sends, so a stored value fits in one read answer. */
    if (len > MAX_PAYLOAD)
        len = MAX_PAYLOAD;
    /* malloc(0) may return a null pointer, which would look like a failure; asking for one byte
       keeps empty values storable. */
    uint8_t *copy = malloc(len ? len : 1);
    if (!copy)
        return;
    memcpy(copy, data, len);
    if (!v) {
        if (sb->n_cfg == sb->cap_cfg) {
            size_t cap = sb->cap_cfg ? 2 * sb->cap_cfg : 16;
            cfg_value_t *n = realloc(sb->cfg, cap * sizeof *n);
            if (!n) {
                free(copy);
                return;
            }
            sb->cfg = n;
            sb->cap_cfg = cap;
        }
        v = &sb->cfg[sb->n_cfg++];
        v->item = item;
        v->index = index;
    } else {
        free(v->data);
    }
    v->data = copy;
    v->len = (uint16_t)len;
}

/* Index 255 means every value of the item. Any other index removes one value, and in compacting
   mode renumbers the ones behind it. */
static void cfg_delete(sb_t *sb, uint8_t item, uint8_t index)
{
    if (index == 255) {
        /* Walks down from the end because cfg_remove moves the last value into the freed place:
           going down, that value has already been checked, while going up it would be skipped. */
        for (size_t i = sb->n_cfg; i-- > 0;)
            if (sb->cfg[i].item == item)
                cfg_remove(sb, &sb->cfg[i]);
        return;
    }
    cfg_value_t *v = cfg_find(sb, item, index);
    if (v)
        cfg_remove(sb, v);
    if (!sb->delete_compacts)
        return;
    /* Ascending order keeps indexes unique: each value moves into the number just vacated. With
       indexes 0, 1, 2, 3 and index 1 deleted, 2 becomes 1 and then 3 becomes 2. Gaps that were
       there before move down too, they are not closed. */
    for (unsigned i = index + 1u; i < 255; i++) {
        cfg_value_t *next = cfg_find(sb, item, (uint8_t)i);
        if (next)
            next->index = (uint8_t)(i - 1);
    }
}

/* First index of item holding no value (or an empty one). */
static unsigned cfg_first_free(sb_t *sb, uint8_t item)
{
    /* Stops at the first missing or empty value, so a slot the host has overwritten with an empty
       value is reused. Gives 255 when indexes 0 to 254 are all filled. */
    unsigned i = 0;
    for (cfg_value_t *v; i < 255 && (v = cfg_find(sb, item, (uint8_t)i)) && v->len > 0;)
        i++;
    return i;
}

/* ---- faults ---- */

typedef struct active {
    /* The faults that matched one request, merged into one set. Different kinds combine; for two
       of the same kind with arguments, the later entry in the plan wins. */
    int no_reply, wrong_type, wrong_length, merge, short_by, length_field, empty, unplug;
    int has_status;
    int32_t status;
    int32_t merge_arg, length_arg;
} active_t;

/* Counts the request and collects its faults. It must run exactly once per request, since calling
   it again would advance the count and shift every later nth. */
static active_t faults_for(sb_t *sb, uint16_t type)
{
    active_t a = {0};
    /* Types outside the table are not counted and get 0, so only faults meant for every request
       can match them. */
    unsigned nth = type < N_TYPES ? ++sb->seen[type] : 0;
    for (size_t i = 0; i < sb->n_faults; i++) {
        const fault_t *f = &sb->faults[i];
        if (f->type != type || (f->nth != 0 && f->nth != nth))
            continue;
        switch (f->kind) {
        case SB_FAULT_NO_REPLY: a.no_reply = 1; break;
        case SB_FAULT_WRONG_TYPE: a.wrong_type = 1; break;
        case SB_FAULT_WRONG_LENGTH: a.wrong_length = 1; break;
        case SB_FAULT_STATUS: a.has_status = 1; a.status = f->arg; break;
        case SB_FAULT_MERGE: a.merge = 1; a.merge_arg = f->arg; break;
        case SB_FAULT_SHORT: a.short_by = f->arg; break;
        case SB_FAULT_LENGTH_FIELD: a.length_field = 1; a.length_arg = f->arg; break;
        case SB_FAULT_EMPTY: a.empty = 1; break;
        case SB_FAULT_UNPLUG: a.unplug = 1; break;
        }
    }
    return a;
}

/* Rewrites the finished reply in place, then handles merging. The order matters: the reply is
   emptied before a byte is appended or the length field changed, and an explicit length field
   comes last so it overrides the others. */
static void apply_faults(outbox_t *o, const active_t *a)
{
    if (o->reply >= 0) {
        out_msg_t *m = &o->msgs[o->reply];
        if (a->empty) {
            m->len = HDR;
            le16(m->bytes + 2, 0);
        }
        /* The answer's own type is shifted out of the known range: 0x003F goes out as 0x103F. */
        if (a->wrong_type)
            le16(m->bytes, rd16(m->bytes) + 0x1000);
        if (a->wrong_length) {
            m->bytes[m->len] = 0; /* out_add keeps one spare byte */
            m->len++;
            le16(m->bytes + 2, (unsigned)(m->len - HDR));
        }
        /* Only the header grows, not the data. A 4-byte reply with argument 3 announces 7 bytes
           while 4 follow, so the receiver waits for bytes that are not sent. */
        if (a->short_by > 0)
            le16(m->bytes + 2, (unsigned)(m->len - HDR) + (unsigned)a->short_by);
        if (a->length_field)
            le16(m->bytes + 2, (unsigned)a->length_arg);
    }
    if (a->merge && o->n > 0) {
        /* With a single message there is nothing to join, so it is doubled: the host gets the same
           message twice in one write, with the reply faults above already in both. */
        if (o->n == 1) {
            uint8_t *copy = malloc(o->msgs[0].len);
            if (copy) {
                memcpy(copy, o->msgs[0].bytes, o->msgs[0].len);
                size_t len = o->msgs[0].len;
                /* Adds an empty message to get a second entry, whose bytes are then swapped for
                   the copy. The copy is taken first and entries are reached through o->msgs,
                   because out_add may move the array. */
                if (out_add(o, 0, NULL, 0)) {
                    free(o->msgs[1].bytes);
                    o->msgs[1] = (out_msg_t){copy, len, 1};
                } else {
                    free(copy);
                }
            }
        } else {
            /* Joins the last k messages into one write; an argument of 0, or one not below the
               count, joins them all. With 5 messages and argument 3, k is 3 and entries 3 and 4
               are joined to entry 2. */
            size_t k = a->merge_arg > 0 && (size_t)a->merge_arg < o->n ? (size_t)a->merge_arg : o->n;
            for (size_t i = o->n - k + 1; i < o->n; i++)
                o->msgs[i].join_prev = 1;
        }
    }
}

/* ---- pairing ---- */

static void out_join(outbox_t *o, int join)
{
    /* The first message of an outbox has none before it to join, so a merge asked for across a
       WAIT has no effect on the first message after it. */
    if (join && o->n > 1)
        o->msgs[o->n - 1].join_prev = 1;
}

/* Runs the script from the current step up to and past the next WAIT (or to its end). owed:
 * the 0x009F answer to an accept or decline, sent at a REPLY step, else before pausing. */
static void pairing_run(sb_t *sb, outbox_t *o, int owed, int32_t owed_status)
{
    int join = 0;
    sb->pair_waiting = 0;
    while (sb->pair_pos < sb->n_pairing) {
        /* The position moves on before the step is looked at, so after a WAIT the next call
           resumes behind it and does not stop at the same step again. */
        const sb_pair_step_t *st = &sb->pairing[sb->pair_pos++];
        if (st->kind == SB_PAIR_WAIT) {
            /* The host's answer may not stay pending across a pause: a script without a REPLY step
               before this WAIT gets its answer here. */
            if (owed) {
                out_reply_i32(o, 0x009F, owed_status);
                out_join(o, join);
            }
            sb->pair_waiting = 1;
            return;
        }
        if (st->kind == SB_PAIR_REPLY) {
            if (owed) {
                out_reply_i32(o, 0x009F, owed_status);
                out_join(o, join);
                owed = 0;
            }
        } else if (st->kind == SB_PAIR_MSG) {
            /* Remembered when the offer goes out, because the host's later 0x0091 does not supply
               this byte. A payload too short to have a byte 6 gives 0. */
            if (st->type == 0x0098 || st->type == 0x0099)
                sb->offer_kind = st->len > 6 ? st->payload[6] : 0;
            if (out_add(o, st->type, st->payload, st->len))
                out_join(o, join);
        }
        /* Carries this step's merge request to whatever message the next step adds. */
        join = st->merge_next;
    }
    /* The script ran out with no REPLY step, and the host still gets its answer. */
    if (owed) {
        out_reply_i32(o, 0x009F, owed_status);
        out_join(o, join);
    }
}

/* ---- requests ---- */

static int32_t status_of(sb_t *sb, const active_t *a, uint16_t type)
{
    if (a->has_status)
        return a->status;
    return type < N_TYPES ? sb->status[type] : 0;
}

/* Whether a scan entry carries this name (its length byte may exceed 32: the name is cut). */
static int scan_named(const uint8_t *e, const void *name, size_t len)
{
    size_t have = e[0] > 32 ? 32 : e[0];
    return have == len && memcmp(e + 4, name, len) == 0;
}

/* Sends one 0x003E per network, then the closing 0x003F with the status. An unfiltered scan lists
   hidden networks with the name blanked; a filtered one sends only entries whose name matches and
   gives hidden ones in full. */
static void handle_scan(sb_t *sb, outbox_t *o, const uint8_t *p, size_t len, int32_t status,
                        int filtered)
{
    /* A filtered request is a name length, one further byte, then the name. A length larger than
       the bytes present is cut to what is there: 10 announced with 6 bytes in all compares 4. */
    size_t want = filtered && len >= 2 ? p[0] : 0;
    if (want > len - 2)
        want = len >= 2 ? len - 2 : 0;
    for (size_t i = 0; i < sb->n_scan; i++) {
        const uint8_t *e = sb->scan[i];
        if (filtered) {
            if (!scan_named(e, p + 2, want))
                continue;
        } else if (sb->scan_hidden[i]) {
            /* A copy is blanked, so the stored entry keeps the name for later probes and joins. */
            uint8_t nameless[SCAN_ENTRY];
            memcpy(nameless, e, SCAN_ENTRY);
            nameless[0] = 0;
            memset(nameless + 4, 0, 32);
            out_add(o, 0x003E, nameless, SCAN_ENTRY);
            continue;
        }
        out_add(o, 0x003E, e, SCAN_ENTRY);
    }
    out_reply_i32(o, 0x003F, status);
}

/* A WEP key as the station holds it: the host sends an ASCII key (5 or 13 characters) as its
 * hexadecimal text, a hexadecimal key (10 or 26 digits) as typed; either case of digit. */
static size_t wep_form(const uint8_t *key, size_t len, char *out, size_t cap)
{
    static const char digits[] = "0123456789abcdef";
    size_t n = 0;
    /* Raw bytes become two lowercase digits each, so the 5 characters abcde give 6162636465, equal
       to that text sent as a 10-digit key. */
    if (len == 5 || len == 13) {
        for (size_t i = 0; i < len && n + 2 <= cap; i++) {
            out[n++] = digits[key[i] >> 4];
            out[n++] = digits[key[i] & 15];
        }
        return n;
    }
    for (size_t i = 0; i < len && n < cap; i++)
        out[n++] = (char)(key[i] >= 'A' && key[i] <= 'F' ? key[i] + ('a' - 'A') : key[i]);
    return n;
}

static int same_key(uint8_t security, const uint8_t *want, size_t want_len, const uint8_t *got,
                    size_t got_len)
{
    /* Security values 0x20 to 0x2F are compared in the common WEP form, so the same key matches
       whether it was given as text or as digits. Other values need the same bytes and length. */
    if ((security & 0xF0) != 0x20)
        return want_len == got_len && memcmp(want, got, got_len) == 0;
    char a[2 * SB_KEY_MAX], b[2 * SB_KEY_MAX];
    size_t na = wep_form(want, want_len, a, sizeof a), nb = wep_form(got, got_len, b, sizeof b);
    return na == nb && memcmp(a, b, na) == 0;
}

/* The status of a join that no other status was chosen for: the wrong-key status when the
 * request names a keyed network of the scan with another key, else 0. Request: a 24-byte head of
 * six 32-bit values (0, security, key length, SSID length, scan byte, 0), the SSID, the key, the
 * join flag. */
static int32_t join_status(sb_t *sb, const uint8_t *p, size_t len)
{
    if (len < 25)
        return 0;
    uint32_t key_len = rd32(p + 8), ssid_len = rd32(p + 12);
    /* The limits on the two lengths come first so that the sum cannot wrap around. The 25 is the
       head plus the join flag: a 4-byte name with an 8-byte key needs at least 37 bytes. */
    if (ssid_len > 32 || key_len > SB_KEY_MAX || 25 + ssid_len + key_len > len)
        return 0;
    const uint8_t *ssid = p + 24, *key = ssid + ssid_len;
    for (size_t i = 0; i < sb->n_scan; i++) {
        const uint8_t *e = sb->scan[i];
        if (!scan_named(e, ssid, ssid_len))
            continue;
        if (sb->scan_keyed[i] &&
            !same_key(e[2], sb->scan_key[i], sb->scan_key_len[i], key, key_len))
            return SB_STATUS_WRONG_KEY;
        /* The first entry with the name decides; a network without a set key accepts any key, and
           a name not in the list also gives 0. */
        return 0;
    }
    return 0;
}

/* Builds the answer in a zeroed 64-byte buffer and sends its first form bytes. The station id, at
   most 17 bytes, comes first; a shorter id leaves zeros behind it. */
static void handle_hello(sb_t *sb, outbox_t *o)
{
    uint8_t p[64] = {0};
    const cfg_value_t *id = cfg_find(sb, 1, 0);
    if (id)
        memcpy(p, id->data, id->len < 17 ? id->len : 17);
    /* Limited to the buffer, so a large form sends trailing zeros and reads nothing beyond it. */
    unsigned form = sb->hello_form < sizeof p ? sb->hello_form : sizeof p;
    /* The 23-byte form has one byte for the firmware version, so a version above 255 loses its
       high byte. All other sizes use two bytes, which moves the following field from offset 18 to
       19. */
    if (form == 23) {
        p[17] = (uint8_t)sb->fw_version;
        le32(p + 18, 0x00010203);
    } else {
        le16(p + 17, sb->fw_version);
        le32(p + 19, 0x00010203);
        p[25] = sb->product_id; /* beyond the 25-byte form: not sent */
    }
    out_reply(o, 0x0004, p, form);
}

/* Runs one request with the lock held: picks its faults and status, changes the state, queues the
   answers, then applies the faults. State changes remain even when a fault removes the answer, as
   if the answer had been lost on the way. */
static void handle(sb_t *sb, uint16_t type, const uint8_t *p, size_t len, outbox_t *o)
{
    active_t a = faults_for(sb, type);
    int32_t st = status_of(sb, &a, type);
    switch (type) {
    case 0x0000:
        out_reply(o, 0x0001, NULL, 0);
        break;
    case 0x0003:
        handle_hello(sb, o);
        break;
    case 0x0013:
        /* A new announcement starts the stored image over, so later 0x0015 pieces append from
           offset 0. */
        sb->fw_len = 0;
        /* The size is little-endian after one leading byte; a request shorter than 5 bytes records
           0. */
        sb->fw_announced = len >= 5 ? (uint32_t)p[1] | (uint32_t)p[2] << 8
                                          | (uint32_t)p[3] << 16 | (uint32_t)p[4] << 24
                                    : 0;
        out_reply_u8(o, 0x0014, (uint8_t)st);
        break;
    case 0x0015:
        if (len == 0)
            break; /* the end of the upload gets no answer */
        /* A piece that would pass the buffer's end is left out whole but answered like the others,
           so comparing sb_firmware with the announced size reveals it. */
        if (sb->fw && sb->fw_len + len <= SB_FW_MAX) {
            memcpy(sb->fw + sb->fw_len, p, len);
            sb->fw_len += len;
        }
        out_reply_u8(o, 0x0014, (uint8_t)st);
        break;
    case 0x0017:
        sb->reboots++;
        break;
    case 0x0018:
        out_reply_u8(o, 0x0014, (uint8_t)st);
        break;
    case 0x0020: {
        /* The index comes before the item on the wire, while the store's functions take the item
           first. A missing byte counts as 0. */
        uint8_t index = len >= 1 ? p[0] : 0, item = len >= 2 ? p[1] : 0;
        cfg_value_t *v = cfg_find(sb, item, index);
        /* A real value wins over the made-up one, so an endless item can still hold some true
           records at its start. */
        if (sb->endless[item] && !v) {
            uint8_t fill[MODULE_REC] = {index, item, 1, 2, 3, 4, 5, 6, 7, 8};
            out_reply(o, 0x0021, fill, sizeof fill);
        } else {
            /* A missing value and an empty one give the same empty answer, so the host cannot tell
               them apart. */
            out_reply(o, 0x0021, v ? v->data : NULL, v ? v->len : 0);
        }
        break;
    }
    case 0x0022:
        /* Two bytes with nothing after them store an empty value and do not remove it, because the
           data pointer is not null. */
        if (len >= 2)
            cfg_put(sb, p[1], p[0], p + 2, len - 2);
        out_reply(o, 0x0021, NULL, 0);
        break;
    case 0x0024: {
        /* The host asks by byte offset, and an offset at or past the end gives an empty answer.
           With a 250-byte blob and pieces of 100, offsets 0, 100, 200 and 250 give 100, 100, 50
           and 0 bytes. */
        size_t off = len >= 2 ? rd16(p) : 0;
        size_t n = off < sb->blob_len ? sb->blob_len - off : 0;
        if (n > sb->blob_piece)
            n = sb->blob_piece;
        out_reply(o, 0x0021, n ? sb->blob + off : NULL, n);
        break;
    }
    case 0x0025:
        if (len >= 2)
            cfg_delete(sb, p[1], p[0]);
        out_reply(o, 0x0021, NULL, 0);
        break;
    case 0x0027:
        /* The second group of 17 bytes replaces the stored id, which the next hello answer then
           reports. */
        if (len >= 34)
            cfg_put(sb, 1, 0, p + 17, 17);
        out_reply(o, 0x0021, NULL, 0);
        break;
    case 0x0031:
    case 0x0032:
        /* Both scan forms take their set status from the 0x0031 entry, while faults are still
           matched against the type really received. */
        handle_scan(sb, o, p, len, status_of(sb, &a, 0x0031), type == 0x0032);
        break;
    case 0x0036:
        if (sb->have_ip) {
            /* Four zero bytes stand where the plain answer has its status, followed by the 20
               bytes the test supplied. */
            uint8_t r[24] = {0};
            memcpy(r + 4, sb->ip, 20);
            out_reply(o, 0x003F, r, sizeof r);
        } else {
            out_reply_i32(o, 0x003F, st);
        }
        break;
    case 0x0033:
        /* A status chosen by a fault, or a set one that is not 0, comes first; otherwise the key
           check decides. */
        out_reply_i32(o, 0x003F, a.has_status || st != 0 ? st : join_status(sb, p, len));
        break;
    case 0x0030:
    case 0x0034:
    case 0x0035:
    case 0x0037:
    case 0x0038:
    case 0x003A: case 0x0110: case 0x0111: case 0x0112: case 0x0113: case 0x0114:
    case 0x0115: case 0x0116:
        out_reply_i32(o, 0x003F, st);
        break;
    case 0x0090:
        out_reply_i32(o, 0x009F, st);
        /* A refused start puts the position at the end, so the run below sends nothing; an
           accepted one starts from the first step, even if an earlier run was paused. */
        sb->pair_pos = st == 0 ? 0 : sb->n_pairing;
        pairing_run(sb, o, 0, 0);
        break;
    case 0x0091:
    case 0x0094:
        if (type == 0x0091 && len >= 6) {
            uint8_t rec[MODULE_REC] = {0};
            memcpy(rec, p, 6);
            rec[6] = sb->offer_kind;
            /* Saved before the script goes on, because the following steps may send another offer
               and change offer_kind. The record is the request's first 6 bytes, the kind, and 3
               zeros. */
            cfg_put(sb, 12, (uint8_t)cfg_first_free(sb, 12), rec, sizeof rec);
        }
        /* In a paused script the answer is owed to pairing_run, which lets the script place
           messages before it; with no pause it is simply sent. */
        if (sb->pair_waiting)
            pairing_run(sb, o, 1, st);
        else
            out_reply_i32(o, 0x009F, st);
        break;
    case 0x0092:
        /* Ends the script, so a later 0x0091 or 0x0094 gets a plain answer and no further steps
           run. */
        sb->pair_pos = sb->n_pairing;
        sb->pair_waiting = 0;
        out_reply_i32(o, 0x009F, st);
        break;
    case 0x0130: case 0x0133: case 0x0134: case 0x0136: case 0x0137: case 0x0138:
        out_reply_i32(o, 0x009F, st);
        break;
    case 0x0139: {
        uint8_t r[12];
        for (int i = 0; i < 3; i++)
            le32(r + 4 * i, sb->rf_stats[i]);
        out_reply(o, 0x013A, r, sizeof r);
        break;
    }
    case 0x0100: case 0x0105: case 0x0140: case 0x0141: case 0x0142: case 0x0143:
    case 0x0144: case 0x0145: case 0x0146: case 0x0147: case 0x0148:
        out_reply_u8(o, 0x0106, (uint8_t)st);
        break;
    case 0x01B0:
        out_reply_i32(o, 0x01B1, st);
        break;
    case 0x01E0:
        out_reply(o, 0x01E1, NULL, 0);
        break;
    default:
        break; /* unknown to this station: no answer */
    }
    o->unplug = a.unplug;
    /* Drops everything queued, scan entries and script messages included, and clears the reply
       index so that apply_faults does not reach into freed messages. */
    if (a.no_reply || a.unplug) {
        for (size_t i = 0; i < o->n; i++)
            free(o->msgs[i].bytes);
        o->n = 0;
        o->reply = -1;
    }
    apply_faults(o, &a);
}

/* Keeps the first SB_LOG_MAX requests and ignores later ones, so indexes given to tests stay fixed
   until the log is cleared. Logging comes before handling, so requests that get no answer are
   recorded too. */
static void log_request(sb_t *sb, uint16_t type, const uint8_t *p, size_t len)
{
    if (sb->n_log >= SB_LOG_MAX)
        return;
    logged_t *l = &sb->log[sb->n_log];
    l->payload = malloc(len ? len : 1);
    if (!l->payload)
        return;
    if (len)
        memcpy(l->payload, p, len);
    l->type = type;
    l->len = (uint16_t)len;
    sb->n_log++;
}

/* Sends each run of joined messages as one block. With join marks 0, 1, 0 the first two messages
   leave in one write and the third in another. Runs without the lock, since the write may block. */
static void send_all(sb_t *sb, outbox_t *o)
{
    for (size_t i = 0; i < o->n;) {
        size_t j = i + 1, total = o->msgs[i].len;
        while (j < o->n && o->msgs[j].join_prev)
            total += o->msgs[j++].len;
        uint8_t *w = malloc(total);
        if (!w)
            return;
        size_t off = 0;
        for (size_t k = i; k < j; k++) {
            memcpy(w + off, o->msgs[k].bytes, o->msgs[k].len);
            off += o->msgs[k].len;
        }
#if SB_HAVE_SIMSTATION
        if (sb->sim)
            simstation_send(sb->sim, w, total);
#endif
        if (sb->reply_fd >= 0) {
            size_t done = 0;
            /* A write may take only part of the block; the loop sends the rest. Any error but an
               interrupted call drops what is left of this block. */
            while (done < total) {
                ssize_t r = write(sb->reply_fd, w + done, total - done);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                done += (size_t)r;
            }
        }
        free(w);
        i = j;
    }
}

#if SB_HAVE_SIMSTATION
static void *replug_main(void *arg)
{
    sb_t *sb = arg;
    /* Splits the delay for nanosleep, whose nanosecond part must stay below one second: 1500 ms
       gives 1 s and 500000000 ns. */
    struct timespec ts = {sb->reboot_delay_ms / 1000, (long)(sb->reboot_delay_ms % 1000) * 1000000L};
    /* An interrupted sleep writes the remaining time back to ts, so the total delay is kept. */
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    simstation_replug(sb->sim);
    return NULL;
}
#endif

void sb_handle(sb_t *sb, const uint8_t *msg, size_t len)
{
    /* A transfer may hold several messages back to back; a trailing partial one is dropped. */
    size_t off = 0;
    /* off never passes len, because a message is taken only when it fits, so the subtraction
       cannot wrap. */
    while (len - off >= HDR) {
        uint16_t type = (uint16_t)rd16(msg + off);
        size_t plen = rd16(msg + off + 2);
        if (plen > len - off - HDR)
            break;
        /* Each message has its own outbox with no reply marked, so one message's answers are sent
           before the next is handled. */
        outbox_t o = {NULL, 0, 0, -1, 0, 0};
        int reboot = 0;
        pthread_mutex_lock(&sb->lock);
        log_request(sb, type, msg + off + HDR, plen);
        handle(sb, type, msg + off + HDR, plen, &o);
        if (type == 0x0017 && sb->sim)
            reboot = 1;
        pthread_mutex_unlock(&sb->lock);
        send_all(sb, &o);
        out_free(&o);
#if SB_HAVE_SIMSTATION
        /* o.unplug is a plain field and stays valid after out_free, which releases only the
           messages and their array. */
        if (o.unplug && sb->sim) {
            /* Taken, never answered: the station is pulled out while the host waits. The
               rest of the transfer goes with it. */
            simstation_unplug(sb->sim);
            return;
        }
        if (reboot) {
            /* The device leaves now and comes back after the delay, as a rebooting station. */
            if (sb->replug_running)
                pthread_join(sb->replug_thread, NULL);
            sb->replug_running = 0;
            simstation_unplug(sb->sim);
            if (pthread_create(&sb->replug_thread, NULL, replug_main, sb) == 0)
                sb->replug_running = 1;
        }
#else
        (void)reboot;
#endif
        off += HDR + plen;
    }
}

#if SB_HAVE_SIMSTATION
/* Counts itself in under the same lock that sb_free uses to set detached, so either sb_free waits
   for this call or the call sees the flag and leaves. */
static void hook(simstation_t *s, const uint8_t *msg, size_t len, void *user)
{
    (void)s;
    sb_t *sb = user;
    pthread_mutex_lock(&sb->lock);
    int live = !sb->detached;
    sb->in_hook += live;
    pthread_mutex_unlock(&sb->lock);
    if (!live)
        return;
    sb_handle(sb, msg, len);
    pthread_mutex_lock(&sb->lock);
    sb->in_hook--;
    /* Wakes sb_free, which may be waiting for the last hook call to end. */
    pthread_cond_broadcast(&sb->idle);
    pthread_mutex_unlock(&sb->lock);
}
#endif

/* Call this before requests arrive: it sets the pointer without the lock, and sets it before the
   hook, so the first hook call already finds it. */
void sb_attach(sb_t *sb, struct simstation *s)
{
    sb->sim = s;
#if SB_HAVE_SIMSTATION
    simstation_set_hook(s, hook, sb);
#endif
}

/* Collects bytes in buf and hands over each complete message; an incomplete tail is moved to the
   front and waits for more. Ends at a stop, at end of input or at a read error. */
static void *fd_main(void *arg)
{
    sb_t *sb = arg;
    uint8_t buf[8192];
    size_t have = 0;
    for (;;) {
        struct pollfd pf[2] = {{sb->req_fd, POLLIN, 0}, {sb->stop_pipe[0], POLLIN, 0}};
        if (poll(pf, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        /* Looked at before the request descriptor, so a stop wins even while requests keep coming. */
        if (pf[1].revents)
            break;
        /* Packet-mode pipes hand one write per read: always ask for the whole room. */
        ssize_t r = read(sb->req_fd, buf + have, sizeof buf - have);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r <= 0)
            break;
        have += (size_t)r;
        size_t used = 0;
        /* The header is checked first, because the length field may be read only once 4 bytes are
           there. */
        while (have - used >= HDR && have - used >= HDR + rd16(buf + used + 2)) {
            size_t n = HDR + rd16(buf + used + 2);
            sb_handle(sb, buf + used, n);
            used += n;
        }
        memmove(buf, buf + used, have - used);
        have -= used;
        /* A full buffer without one complete message would leave no room, and a read of 0 bytes
           would look like the end of input. */
        if (have == sizeof buf)
            have = 0; /* garbage the station cannot frame */
    }
    return NULL;
}

/* Starts the descriptor thread; -1 when one is already running or on failure. Both descriptors
   remain the caller's: this code closes just its own stop pipe, so keep them open until sb_free
   has joined the thread. */
int sb_run_on_fds(sb_t *sb, int req_rd, int reply_wr)
{
    if (sb->thread_running || pipe2(sb->stop_pipe, O_CLOEXEC) != 0)
        return -1;
    sb->req_fd = req_rd;
    sb->reply_fd = reply_wr;
    if (pthread_create(&sb->thread, NULL, fd_main, sb) != 0) {
        close(sb->stop_pipe[0]);
        close(sb->stop_pipe[1]);
        return -1;
    }
    sb->thread_running = 1;
    return 0;
}

/* ---- setup ---- */

sb_t *sb_new(void)
{
    sb_t *sb = calloc(1, sizeof *sb);
    if (!sb)
        return NULL;
    sb->fw = malloc(SB_FW_MAX);
    if (!sb->fw) {
        free(sb);
        return NULL;
    }
    pthread_mutex_init(&sb->lock, NULL);
    pthread_cond_init(&sb->idle, NULL);
    /* 0 is a valid descriptor, so the zeroes from calloc would not mean none; send_all relies on
       the negative value. */
    sb->req_fd = sb->reply_fd = -1;
    sb->stop_pipe[0] = sb->stop_pipe[1] = -1;
    sb->hello_form = 26;
    sb->fw_version = 0x2A;
    sb->product_id = 0xF4;
    sb->status[0x01B0] = 1;
    sb->reboot_delay_ms = 200;
    /* The sizes leave out the literals' closing zero byte, so the stored values hold the text
       alone. */
    cfg_put(sb, 1, 0, SB_STATION_ID, sizeof SB_STATION_ID - 1);
    /* 16 characters and two zero bytes: here the zeros are part of the stored value. */
    cfg_put(sb, 2, 0, "api.example.test\0\0", 18);
    cfg_put(sb, 3, 0, SB_STATION_SECRET, sizeof SB_STATION_SECRET - 1);
    return sb;
}

/* Stops the threads and hook calls that use the state before releasing it. Must not run from the
   hook itself, where the wait for in_hook to reach 0 would never end. */
void sb_free(sb_t *sb)
{
    if (!sb)
        return;
    if (sb->thread_running) {
        ssize_t r;
        do
            r = write(sb->stop_pipe[1], "x", 1);
        while (r < 0 && errno == EINTR);
        pthread_join(sb->thread, NULL);
        close(sb->stop_pipe[0]);
        close(sb->stop_pipe[1]);
    }
    if (sb->replug_running)
        pthread_join(sb->replug_thread, NULL);
    if (sb->sim) {
        /* A hook call may be running on the station thread: wait until it has left. */
        pthread_mutex_lock(&sb->lock);
        sb->detached = 1;
        while (sb->in_hook > 0)
            pthread_cond_wait(&sb->idle, &sb->lock);
        /* Released before the hook is removed, in keeping with the rule that no simstation call
           runs under the lock. */
        pthread_mutex_unlock(&sb->lock);
#if SB_HAVE_SIMSTATION
        simstation_set_hook(sb->sim, NULL, NULL);
#endif
    }
    pthread_cond_destroy(&sb->idle);
    for (size_t i = 0; i < sb->n_cfg; i++)
        free(sb->cfg[i].data);
    free(sb->cfg);
    for (size_t i = 0; i < sb->n_log; i++)
        free(sb->log[i].payload);
    free(sb->blob);
    free(sb->fw);
    pthread_mutex_destroy(&sb->lock);
    free(sb);
}

/* Runs one or more statements under the lock of the variable named sb. The statement must not
   return or jump out, which would leave the lock held; the do-while makes it a single statement
   after an if. */
#define LOCKED(stmt)                                                                         \
    do {                                                                                     \
        pthread_mutex_lock(&sb->lock);                                                       \
        stmt;                                                                                \
        pthread_mutex_unlock(&sb->lock);                                                     \
    } while (0)

void sb_config_set(sb_t *sb, uint8_t item, uint8_t index, const void *data, size_t len)
{
    LOCKED(cfg_put(sb, item, index, data, len));
}

/* Returns the value's full length even when cap cut the copy, so a result above cap tells the
   caller that bytes are missing; -1 means no such value. */
int sb_config_get(sb_t *sb, uint8_t item, uint8_t index, void *buf, size_t cap)
{
    int len = -1;
    pthread_mutex_lock(&sb->lock);
    cfg_value_t *v = cfg_find(sb, item, index);
    if (v) {
        len = v->len;
        memcpy(buf, v->data, v->len < cap ? v->len : cap);
    }
    pthread_mutex_unlock(&sb->lock);
    return len;
}

void sb_set_delete_compacts(sb_t *sb, int on)
{
    LOCKED(sb->delete_compacts = on);
}

void sb_set_endless_item(sb_t *sb, uint8_t item, int on)
{
    LOCKED(sb->endless[item] = (uint8_t)(on != 0));
}

void sb_set_hello(sb_t *sb, unsigned form, uint16_t fw_version, uint8_t product_id)
{
    LOCKED(sb->hello_form = form; sb->fw_version = fw_version; sb->product_id = product_id);
}

void sb_set_status(sb_t *sb, uint16_t request_type, int32_t status)
{
    if (request_type < N_TYPES)
        LOCKED(sb->status[request_type] = status);
}

void sb_scan_clear(sb_t *sb)
{
    LOCKED(sb->n_scan = 0);
}

/* The length byte is given apart from the name's real size, so a test can list an entry whose
   length byte is wrong. At most 32 name bytes are copied; -1 when the list is full. */
int sb_scan_add(sb_t *sb, uint8_t ssid_len_byte, const void *ssid, size_t ssid_bytes,
                uint8_t security, uint8_t signal_level)
{
    int rc = -1;
    pthread_mutex_lock(&sb->lock);
    if (sb->n_scan < SB_SCAN_MAX) {
        uint8_t *e = sb->scan[sb->n_scan++];
        memset(e, 0, SCAN_ENTRY);
        sb->scan_hidden[sb->n_scan - 1] = 0;
        sb->scan_keyed[sb->n_scan - 1] = 0;
        e[0] = ssid_len_byte;
        /* The count has already been raised, so the first network gets 0x11 and the second 0x12. */
        e[1] = (uint8_t)(0x10 + sb->n_scan); /* a scan byte per network */
        e[2] = security;
        e[3] = signal_level;
        memcpy(e + 4, ssid, ssid_bytes > 32 ? 32 : ssid_bytes);
        /* Offsets 36 to 43 get 0xC4 to 0xCB, a recognisable filler that shows if the host reads
           past the name. */
        for (int i = 36; i < SCAN_ENTRY; i++)
            e[i] = (uint8_t)(0xA0 + i);
        rc = 0;
    }
    pthread_mutex_unlock(&sb->lock);
    return rc;
}

int sb_scan_add_hidden(sb_t *sb, const void *ssid, size_t ssid_bytes, uint8_t security,
                       uint8_t signal_level)
{
    if (ssid_bytes > 32)
        return -1;
    int rc = sb_scan_add(sb, (uint8_t)ssid_bytes, ssid, ssid_bytes, security, signal_level);
    if (rc == 0)
        LOCKED(sb->scan_hidden[sb->n_scan - 1] = 1);
    return rc;
}

/* Sets the key on every entry with this name, as several may share one; -1 when none matches or a
   length is too large. The networks must be added first. */
int sb_scan_set_key(sb_t *sb, const void *ssid, size_t ssid_bytes, const void *key, size_t key_len)
{
    if (ssid_bytes > 32 || key_len > SB_KEY_MAX)
        return -1;
    int rc = -1;
    pthread_mutex_lock(&sb->lock);
    for (size_t i = 0; i < sb->n_scan; i++) {
        if (!scan_named(sb->scan[i], ssid, ssid_bytes))
            continue;
        memcpy(sb->scan_key[i], key, key_len);
        sb->scan_key_len[i] = (uint8_t)key_len;
        sb->scan_keyed[i] = 1;
        rc = 0;
    }
    pthread_mutex_unlock(&sb->lock);
    return rc;
}

void sb_set_ip_report(sb_t *sb, const uint8_t ip20[20])
{
    pthread_mutex_lock(&sb->lock);
    sb->have_ip = ip20 != NULL;
    if (ip20)
        memcpy(sb->ip, ip20, 20);
    pthread_mutex_unlock(&sb->lock);
}

void sb_set_rf_stats(sb_t *sb, uint32_t first, uint32_t last, uint32_t nb)
{
    LOCKED(sb->rf_stats[0] = first; sb->rf_stats[1] = last; sb->rf_stats[2] = nb);
}

void sb_set_blob(sb_t *sb, const void *data, size_t len, size_t piece)
{
    /* Copied before the lock is taken, so on failure the old blob stays in use. */
    uint8_t *copy = malloc(len ? len : 1);
    if (!copy)
        return;
    memcpy(copy, data, len);
    pthread_mutex_lock(&sb->lock);
    free(sb->blob);
    sb->blob = copy;
    sb->blob_len = len;
    sb->blob_piece = piece ? piece : 1;
    pthread_mutex_unlock(&sb->lock);
}

void sb_set_pairing(sb_t *sb, const sb_pair_step_t *steps, size_t n)
{
    if (n > SB_PAIRING_MAX)
        n = SB_PAIRING_MAX;
    pthread_mutex_lock(&sb->lock);
    memcpy(sb->pairing, steps, n * sizeof *steps);
    sb->n_pairing = n;
    /* Loaded but not started: the position is at the end until a 0x0090 request sets it to 0. */
    sb->pair_pos = n;
    sb->pair_waiting = 0;
    pthread_mutex_unlock(&sb->lock);
}

/* Returns the number of bytes stored, not the number copied, so a call without a buffer asks for
   the size. */
size_t sb_firmware(sb_t *sb, uint8_t *buf, size_t cap, uint32_t *announced)
{
    pthread_mutex_lock(&sb->lock);
    size_t n = sb->fw_len;
    if (buf)
        memcpy(buf, sb->fw, n < cap ? n : cap);
    if (announced)
        *announced = sb->fw_announced;
    pthread_mutex_unlock(&sb->lock);
    return n;
}

void sb_set_reboot_delay(sb_t *sb, unsigned ms)
{
    LOCKED(sb->reboot_delay_ms = ms);
}

int sb_add_fault(sb_t *sb, uint16_t request_type, unsigned nth, sb_fault_kind_t kind,
                 int32_t arg)
{
    int rc = -1;
    pthread_mutex_lock(&sb->lock);
    if (sb->n_faults < SB_FAULTS_MAX) {
        /* nth counts from now: with 3 requests of the type already seen, nth 1 is stored as 4 and
           hits the next one. 0 stays 0 and matches every request. */
        unsigned base = request_type < N_TYPES ? sb->seen[request_type] : 0;
        sb->faults[sb->n_faults++] = (fault_t){request_type, nth ? base + nth : 0, kind, arg};
        rc = 0;
    }
    pthread_mutex_unlock(&sb->lock);
    return rc;
}

void sb_clear_faults(sb_t *sb)
{
    LOCKED(sb->n_faults = 0);
}

size_t sb_request_count(sb_t *sb)
{
    size_t n;
    LOCKED(n = sb->n_log);
    return n;
}

/* Returns the full payload length, 0 for an empty one and -1 past the end; type and payload may
   each be left out. */
int sb_request(sb_t *sb, size_t i, uint16_t *type, uint8_t *payload, size_t cap)
{
    int len = -1;
    pthread_mutex_lock(&sb->lock);
    if (i < sb->n_log) {
        const logged_t *l = &sb->log[i];
        if (type)
            *type = l->type;
        if (payload)
            memcpy(payload, l->payload, l->len < cap ? l->len : cap);
        len = l->len;
    }
    pthread_mutex_unlock(&sb->lock);
    return len;
}

/* Counts logged requests only, so it starts again after sb_log_clear and stops growing once the
   log is full. */
unsigned sb_request_count_of(sb_t *sb, uint16_t type)
{
    unsigned n = 0;
    pthread_mutex_lock(&sb->lock);
    for (size_t i = 0; i < sb->n_log; i++)
        n += sb->log[i].type == type;
    pthread_mutex_unlock(&sb->lock);
    return n;
}

void sb_log_clear(sb_t *sb)
{
    pthread_mutex_lock(&sb->lock);
    for (size_t i = 0; i < sb->n_log; i++)
        free(sb->log[i].payload);
    sb->n_log = 0;
    pthread_mutex_unlock(&sb->lock);
}

/* Counts 0x0017 requests as they are handled, also when no simulated device is attached to go away
   and return. */
unsigned sb_reboots(sb_t *sb)
{
    unsigned n;
    LOCKED(n = sb->reboots);
    return n;
}
