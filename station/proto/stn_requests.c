/* Station command requests; the contracts are in stn_requests.h. */
#include "stn_requests.h"

#include <errno.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/random.h>

#include "stn_reply.h"
#include "stn_req_side.h"
#include "stn_test_msgs.h"

/* Turns each station command into one request message and, where the command is answered, one or
   more reply messages, all built and read in the connection's single msg_buf. A builder returns
   the message length or a negative value, send_built writes it, read_reply overwrites the buffer
   with the answer, and small exchange helpers reduce that answer to the result code the caller
   sees. Because request and reply share the buffer, a payload must be copied out before the next
   build or read. Pairing adds a ring of queued events in the request-side state, filled while a
   pairing command waits for its status and emptied by the event calls. A scan is the other split
   sequence: after the start, its replies have to be read to the closing status before another
   request is sent. */
typedef struct stn_req_side req_side_t;

/* Only the indexes are reset; old events stay in the array but can no longer be reached, since
   count bounds what queue_pop returns. */
static void queue_clear(req_side_t *s)
{
    s->head = s->count = 0;
}

/* Appends at the tail of a ring, which is derived from head and count rather than stored. A full
   queue is refused and nothing is overwritten, so the oldest events survive. */
static int queue_push(req_side_t *s, const rf_coupling_event_t *ev)
{
    if (s->count >= STN_COUPLING_QUEUE)
        return -1;
    /* The remainder wraps the tail: with head 30 and count 5 the event goes to slot 35 % 32 = 3. */
    s->ev[(s->head + s->count) % STN_COUPLING_QUEUE] = *ev;
    s->count++;
    return 0;
}

/* Takes the oldest event; on an empty queue *ev is left as it was. */
static int queue_pop(req_side_t *s, rf_coupling_event_t *ev)
{
    if (s->count == 0)
        return -1;
    *ev = s->ev[s->head];
    /* Slot 31 is followed by slot 0. Head and count have to change together, or the tail that
       queue_push computes would move. */
    s->head = (s->head + 1) % STN_COUPLING_QUEUE;
    s->count--;
    return 0;
}

/* ---- exchange ---- */

/* The received message in the connection's buffer. */
typedef struct reply {
    stn_msg_hdr_t hdr;
    size_t n; /* header plus payload */
} reply_t;

/* A builder's negative result is accepted here and becomes -1, which is why callers can pass the
   build call straight in as an argument without testing it first. */
static int send_built(stn_conn_t *conn, int built)
{
    if (built < 0 || conn->req_side->aborted)
        return -1;
    /* A write of any other length than the built one counts as failure, as the station would be
       left with part of a message. */
    return stn_write_request(conn, (size_t)built) == built ? 0 : -1;
}

/* One whole message into msg_buf; 0, or -1 for a failed, ended or timed-out read. */
static int read_reply(stn_conn_t *conn, reply_t *r)
{
    req_side_t *s = conn->req_side;
    if (s->aborted)
        return -1;
    /* The wait is fetched anew for each message, so a change made by another thread takes effect
       at the next read. Bytes of a packet behind this message stay in s->rd for the following
       call. */
    int n = stn_reply_read(&s->rd, conn->reply_pipe[0], s->stop_fd, conn->msg_buf,
                           STN_MSG_BUF_SIZE, s->reply_timeout_ms);
    /* Only an end of file between messages sets the flag. One inside a message comes back as -1,
       like a time-out, and leaves it clear. */
    if (n == 0)
        s->ended = 1;
    /* Both 0 and -1 are below the header length, so the header is parsed only when this call
       really filled the buffer. */
    if (n < STN_HDR_LEN || stn_parse_msg_header(&r->hdr, conn->msg_buf, (size_t)n) != 0)
        return -1;
    r->n = (size_t)n;
    return 0;
}

/* The build has already happened when this runs, as it is the argument. On return the request is
   overwritten by the reply, so nothing of the request can be read back from msg_buf. */
static int exchange(stn_conn_t *conn, int built, reply_t *r)
{
    if (send_built(conn, built) != 0)
        return -1;
    return read_reply(conn, r);
}

/* Points into the shared buffer: the bytes hold only until the next build, read or scrub on this
   connection. */
static const uint8_t *payload(const stn_conn_t *conn)
{
    return conn->msg_buf + STN_HDR_LEN;
}

/* Any status other than 0 and the interface change is a refusal here, positive ones included: 5
   gives -2. stn_netw_check needs positive values to succeed and so does not use this. */
static int map_status(int32_t status)
{
    if (status == STN_STATUS_OK)
        return 0;
    return status == STN_STATUS_IFACE_CHANGED ? -3 : -2;
}

/* A 0x003F status reply: 0 with the raw status, or -1. */
static int status_reply(stn_conn_t *conn, const reply_t *r, int32_t *status)
{
    stn_status_msg_t st;
    /* The parser gets the whole message, header included, because the callers do not compare the
       reply type themselves. */
    if (stn_parse_status(&st, conn->msg_buf, r->n) != 0)
        return -1;
    *status = st.status;
    return 0;
}

/* Builds, sends, reads a 0x003F status; the common status mapping (raw status out). */
static int status_exchange(stn_conn_t *conn, int built, int32_t *raw)
{
    reply_t r;
    int32_t status;
    if (exchange(conn, built, &r) != 0 || status_reply(conn, &r, &status) != 0)
        return -1;
    /* Stored before the mapping, so a caller also gets the raw value of a refusal; after a failed
       exchange it is left untouched. */
    if (raw)
        *raw = status;
    return map_status(status);
}

/* For commands whose answer is a mere acknowledgement: only the type is compared, and the payload
   is neither read nor checked for length. */
static int type_exchange(stn_conn_t *conn, int built, uint16_t type)
{
    reply_t r;
    if (exchange(conn, built, &r) != 0 || r.hdr.type != type)
        return -1;
    return 0;
}

/* Clears the whole buffer, whatever the message length was, with a call the compiler may not drop
   as a dead store. Use it only once the payload has been copied, or before the reply is read. */
static void scrub_buf(stn_conn_t *conn)
{
    explicit_bzero(conn->msg_buf, STN_MSG_BUF_SIZE);
}

/* Items whose values must not linger in memory: the secret and the network configuration
 * (which holds the Wi-Fi key). */
static int sensitive_item(stn_config_item_t item)
{
    return item == STN_ITEM_SECRET || item == STN_ITEM_NETW_CONFIG;
}

/* ---- configuration and identity ---- */

int stn_ping(stn_conn_t *conn)
{
    return type_exchange(conn, stn_build_ping(conn->msg_buf, STN_MSG_BUF_SIZE),
                         STN_MSG_PING_REPLY);
}

/* Loops because getrandom may be interrupted by a signal or deliver fewer bytes than asked. The
   remainder at the end turns byte 255 into 0 and leaves all other values alone. */
static int draw_nonce(uint8_t nonce[STN_HELLO_NONCE_LEN])
{
    size_t got = 0;
    while (got < STN_HELLO_NONCE_LEN) {
        ssize_t r = getrandom(nonce + got, STN_HELLO_NONCE_LEN - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        /* Zero is treated as an error too; otherwise a call that delivers nothing would keep the
           loop running forever. */
        if (r <= 0)
            return -1;
        got += (size_t)r;
    }
    /* The station has always been sent values 0 to 254. */
    for (size_t i = 0; i < STN_HELLO_NONCE_LEN; i++)
        nonce[i] = (uint8_t)(nonce[i] % 255);
    return 0;
}

int stn_hello(stn_conn_t *conn, uint32_t time)
{
    uint8_t nonce[STN_HELLO_NONCE_LEN];
    if (draw_nonce(nonce) != 0)
        return -1;
    reply_t r;
    /* The framed read takes the header, then exactly its payload, so a refused reply is
     * drained whole and the stream stays in step. */
    if (exchange(conn, stn_build_hello(conn->msg_buf, STN_MSG_BUF_SIZE, time, nonce), &r) != 0
        || r.hdr.type != STN_MSG_HELLO_REPLY)
        return -1;
    stn_hello_reply_t h;
    int rc;
    /* The payload length alone tells the reply forms apart, and each form has its own parser.
       Connection fields are written only after the parse succeeded, so a refused hello leaves the
       previous version and product id in place. */
    switch (r.hdr.length) {
    case 23: rc = stn_parse_hello_23(&h, payload(conn), r.hdr.length); break;
    case 25: rc = stn_parse_hello_25(&h, payload(conn), r.hdr.length); break;
    case 26: rc = stn_parse_hello_26(&h, payload(conn), r.hdr.length); break;
    default: return -1;
    }
    if (rc != 0)
        return -1;
    conn->fw_version = (uint8_t)(h.fw_version & 0xFF);
    conn->product_id = h.product_id;
    return 0;
}

/* Reads one value into msg_buf: 0 with its length, or -1. */
static int read_value(stn_conn_t *conn, stn_config_item_t item, uint8_t index, uint16_t *len)
{
    /* On success the value itself is still in msg_buf, so the caller must copy it before it asks
       for the next one. */
    reply_t r;
    if (exchange(conn, stn_build_get_config(conn->msg_buf, STN_MSG_BUF_SIZE, index, item), &r)
            != 0
        || r.hdr.type != STN_MSG_CONFIG_VALUE)
        return -1;
    *len = r.hdr.length;
    return 0;
}

int stn_get_config(stn_conn_t *conn, stn_config_item_t item, uint8_t **buf, uint16_t *len)
{
    return stn_get_config_at(conn, item, 0, buf, len);
}

int stn_get_config_at(stn_conn_t *conn, stn_config_item_t item, uint8_t index, uint8_t **buf,
                      uint16_t *len)
{
    uint16_t n;
    if (!buf || read_value(conn, item, index, &n) != 0)
        return -1;
    int rc = 0;
    /* An empty value still succeeds and sets *len to 0 while *buf keeps its old contents, so
       callers have to go by *len to know whether the buffer is the value just read. */
    if (n > 0) {
        uint8_t *copy = malloc(n);
        if (copy) {
            memcpy(copy, payload(conn), n);
            if (*buf) {
                /* The old value may be a secret; its own allocation bounds the clearing. */
                explicit_bzero(*buf, malloc_usable_size(*buf));
                free(*buf);
            }
            *buf = copy;
        } else {
            /* Recorded instead of returned, so that the buffer is still scrubbed below when the
               allocation failed. */
            rc = -1;
        }
    }
    if (rc == 0 && len)
        *len = n;
    if (sensitive_item(item))
        scrub_buf(conn);
    return rc;
}

/* Two passes are needed because the station gives no entry count. With values at indexes 0 to 2,
   the first pass makes four reads, the last one empty, and the second makes three. *count is set
   to 0 before the first read and raised only at the very end, so a failure never leaves a count
   without its array. */
int stn_get_config_list(stn_conn_t *conn, stn_config_item_t item, uint8_t **list,
                        size_t entry_size, unsigned *count)
{
    if (!list || !count || entry_size == 0)
        return -1;
    *count = 0;
    unsigned found = 0;
    uint16_t n;
    /* A station whose list never ends would wrap the one-byte index: stop at the bound. */
    while (found < STN_LIST_MAX) {
        /* The cast loses nothing, since found is at most 254 here. */
        if (read_value(conn, item, (uint8_t)found, &n) != 0)
            return -1;
        if (n == 0)
            break;
        found++;
    }
    if (found == 0)
        return 0;
    uint8_t *entries = calloc(found, entry_size);
    if (!entries)
        return -1;
    /* Reads by the count of the first pass, so entries added in the meantime are not picked up and
       the array cannot be overrun. */
    for (unsigned i = 0; i < found; i++) {
        if (read_value(conn, item, (uint8_t)i, &n) != 0) {
            free(entries);
            return -1;
        }
        if (n == 0)
            break; /* the list shrank between the passes: the rest stays zero */
        /* With 10-byte entries, a 12-byte value is cut to 10 and a 6-byte value leaves its last 4
           bytes zero from calloc. */
        memcpy(entries + (size_t)i * entry_size, payload(conn), n < entry_size ? n : entry_size);
    }
    /* The old list must be null or come from malloc. It is released only now, when no later step
       can fail. */
    free(*list);
    *list = entries;
    *count = found;
    return 0;
}

/* Sending and reading are separate steps here, unlike in exchange, so that a sensitive value can
   be wiped from msg_buf before the wait for the reply begins. */
int stn_set_config(stn_conn_t *conn, stn_config_item_t item, const uint8_t *data, size_t len)
{
    int built = stn_build_set_config(conn->msg_buf, STN_MSG_BUF_SIZE, 0, item, data, len);
    int sent = send_built(conn, built);
    /* Runs before the result of the send is looked at, so the value is wiped after a failed write
       as well. */
    if (sensitive_item(item))
        scrub_buf(conn);
    reply_t r;
    if (sent != 0 || read_reply(conn, &r) != 0 || r.hdr.type != STN_MSG_CONFIG_VALUE)
        return -1;
    return 0;
}

int stn_delete_config(stn_conn_t *conn, stn_config_item_t item, uint8_t index)
{
    return type_exchange(conn,
                         stn_build_delete_config(conn->msg_buf, STN_MSG_BUF_SIZE, index, item),
                         STN_MSG_CONFIG_VALUE);
}

int stn_read_blob(stn_conn_t *conn, uint8_t *buf, size_t size, size_t *total)
{
    if (!buf || !total)
        return -1;
    size_t offset = 0;
    *total = 0;
    /* The second bound protects the 16-bit offset of the message: 65536 would be cast to 0 and the
       blob's beginning would be read again. */
    while (offset < size && offset <= 0xFFFF) {
        reply_t r;
        if (exchange(conn, stn_build_blob_read(conn->msg_buf, STN_MSG_BUF_SIZE, (uint16_t)offset),
                     &r) != 0
            || r.hdr.type != STN_MSG_CONFIG_VALUE)
            return -1;
        size_t piece = r.hdr.length;
        if (piece == 0)
            break;
        /* The last piece is trimmed to the room left: with size 2000, a first piece of 1008 bytes
           leaves 992, so a second one of 1008 is cut to 992. */
        if (piece > size - offset)
            piece = size - offset;
        memcpy(buf + offset, payload(conn), piece);
        offset += piece;
    }
    *total = offset;
    /* A full buffer also ends in success, so *total equal to size does not tell whether the
       station had more. After a failure *total is still 0, even if buf was partly filled. */
    return 0;
}

int stn_change_mac(stn_conn_t *conn, const char *current, const char *next)
{
    /* The limit is one above the valid length: an overlong text then measures one too many and is
       not mistaken for a valid one, and no more than that is read from it. Only the new address is
       checked here; the current one goes to the builder as given. */
    if (!next || !stn_mac_text_valid(next, strnlen(next, STN_MAC_TEXT_LEN + 1)))
        return -1;
    return type_exchange(conn,
                         stn_build_change_mac(conn->msg_buf, STN_MSG_BUF_SIZE, current, next),
                         STN_MSG_CONFIG_VALUE);
}

int stn_reboot(stn_conn_t *conn)
{
    return send_built(conn, stn_build_reboot(conn->msg_buf, STN_MSG_BUF_SIZE));
}

int stn_factory_reset(stn_conn_t *conn)
{
    return type_exchange(conn, stn_build_header(conn->msg_buf, STN_MSG_FACTORY_RESET, 0),
                         STN_MSG_FACTORY_RESET_DONE);
}

/* ---- firmware ---- */

static int fw_exchange(stn_conn_t *conn, int built)
{
    reply_t r;
    stn_fw_status_msg_t st;
    /* Only status 1 is a refusal, and it is reported as -1, not as -2; every other status byte
       lets the upload go on. */
    if (exchange(conn, built, &r) != 0 || stn_parse_fw_status(&st, conn->msg_buf, r.n) != 0
        || st.status == 1)
        return -1;
    return 0;
}

int stn_fw_begin(stn_conn_t *conn, uint32_t size)
{
    return fw_exchange(conn, stn_build_fw_begin(conn->msg_buf, STN_MSG_BUF_SIZE, size));
}

int stn_fw_chunk(stn_conn_t *conn, const uint8_t *data, size_t len)
{
    int built = stn_build_fw_chunk(conn->msg_buf, STN_MSG_BUF_SIZE, data, len);
    /* Reading a reply here would block for the full reply wait and then fail, so the final empty
       chunk must not go through fw_exchange. */
    if (len == 0)
        return send_built(conn, built); /* the end of the upload has no answer */
    return fw_exchange(conn, built);
}

int stn_send_fw_url(stn_conn_t *conn, const char *url)
{
    return fw_exchange(conn, stn_build_fw_url(conn->msg_buf, STN_MSG_BUF_SIZE, 1, url));
}

/* ---- network ---- */

int stn_wifi_init(stn_conn_t *conn)
{
    return status_exchange(conn, stn_build_wifi_init(conn->msg_buf, STN_MSG_BUF_SIZE), NULL);
}

int stn_status_request(stn_conn_t *conn, uint16_t type)
{
    return status_exchange(conn, stn_build_header(conn->msg_buf, type, 0), NULL);
}

/* Success only means the request was written. The caller must then call stn_wifi_scan_next until
   it stops returning 1; a reply left behind would be taken for the answer to the next command. */
int stn_wifi_scan_start(stn_conn_t *conn, const uint8_t *ssid, uint8_t len)
{
    int built = ssid && len ? stn_build_wifi_scan_ssid(conn->msg_buf, STN_MSG_BUF_SIZE, ssid, len)
                            : stn_build_wifi_scan(conn->msg_buf, STN_MSG_BUF_SIZE);
    return send_built(conn, built);
}

int stn_wifi_scan_next(stn_conn_t *conn, unsigned slot)
{
    reply_t r;
    if (read_reply(conn, &r) != 0)
        return -1;
    /* An entry is recognised by type and exact size together; any other message falls through and
       has to parse as the closing status. */
    if (r.hdr.type == STN_MSG_SCAN_ENTRY && r.hdr.length == sizeof(wifi_ap_t)) {
        wifi_ap_t entry;
        if (stn_parse_scan_entry(&entry, payload(conn), r.hdr.length) != 0)
            return -1;
        /* Entries beyond the table are read and dropped, so the stream stays in step. */
        if (slot < STN_SCAN_SLOTS) {
            /* Allocated before the old entry is freed, so a slot keeps its previous network when
               memory runs out. The table owns its entries: a pointer taken from this slot earlier
               is invalid after the replacement. */
            wifi_ap_t *copy = malloc(sizeof *copy);
            if (!copy)
                return -1;
            *copy = entry;
            free(conn->scan_table[slot]);
            conn->scan_table[slot] = copy;
        }
        /* Returned for a dropped entry too, so the caller's loop carries on to the closing status
           when there are more networks than slots. */
        return 1;
    }
    int32_t status;
    if (status_reply(conn, &r, &status) != 0)
        return -1;
    return map_status(status);
}

int stn_wifi_join(stn_conn_t *conn, int32_t *status)
{
    int built = stn_build_wifi_join(conn->msg_buf, STN_MSG_BUF_SIZE, &conn->join, conn->join_ssid,
                                    conn->join_key, conn->join_flag);
    int sent = send_built(conn, built);
    /* Done before the reply is read, because that read can block for the whole reply wait and the
       key would stay in memory meanwhile. It also covers a failed send. */
    scrub_buf(conn); /* the request carried the key */
    reply_t r;
    int32_t raw;
    if (sent != 0 || read_reply(conn, &r) != 0 || status_reply(conn, &r, &raw) != 0)
        return -1;
    /* Filled for a refusal as well, so the caller can tell apart the reasons behind a -2; left
       untouched on -1. */
    if (status)
        *status = raw;
    return map_status(raw);
}

/* timeout_ms is only passed to the station and does not extend the local wait. The default of
   30000 ms fits inside the 60000 ms reply wait, but if the reply wait is set below the station's,
   this can return -1 while the station is still trying. */
int stn_dhcp_start(stn_conn_t *conn, uint32_t timeout_ms)
{
    return status_exchange(conn, stn_build_dhcp_start(conn->msg_buf, STN_MSG_BUF_SIZE, timeout_ms),
                           NULL);
}

int stn_get_ip_info(stn_conn_t *conn)
{
    reply_t r;
    if (exchange(conn, stn_build_header(conn->msg_buf, STN_MSG_IP_INFO, 0), &r) != 0
        || r.hdr.type != STN_MSG_STATUS)
        return -1;
    /* A reply of 4 bytes has no room for the address block and means there is no address to
       report. Its status value is not examined, so the result is 0 with ip_reported zeroed. */
    if (r.hdr.length == 4) {
        memset(&conn->ip_reported, 0, sizeof conn->ip_reported);
        return 0;
    }
    stn_ip_info_t info;
    /* Any other length leaves the address reported earlier unchanged. */
    if (r.hdr.length != 24 || stn_parse_ip_info(&info, payload(conn), r.hdr.length) != 0)
        return -1;
    conn->ip_reported = info.ip;
    return 0;
}

int stn_set_static_ip(stn_conn_t *conn)
{
    return status_exchange(conn,
                           stn_build_static_ip(conn->msg_buf, STN_MSG_BUF_SIZE, &conn->ip_static),
                           NULL);
}

int stn_netw_check(stn_conn_t *conn, int32_t *status)
{
    reply_t r;
    int32_t raw;
    if (exchange(conn, stn_build_netw_check(conn->msg_buf, STN_MSG_BUF_SIZE, 0), &r) != 0
        || status_reply(conn, &r, &raw) != 0)
        return -1;
    if (status)
        *status = raw;
    /* Unlike map_status, a positive status is a success here: 3 gives 0, with the 3 itself in
       *status. */
    if (raw >= 0)
        return 0;
    return raw == STN_STATUS_IFACE_CHANGED ? -3 : -2;
}

/* The name and its length come from the join area, so that area must still describe the joined
   network when this is called. */
int stn_wifi_leave(stn_conn_t *conn)
{
    return status_exchange(conn,
                           stn_build_wifi_leave(conn->msg_buf, STN_MSG_BUF_SIZE, conn->join_ssid,
                                                conn->join.ssid_len),
                           NULL);
}

int stn_eth_link_state(stn_conn_t *conn, int32_t *state)
{
    reply_t r;
    /* The null test comes first, so without a place for the result nothing is sent and no reply is
       left in the pipe. */
    if (!state
        || exchange(conn, stn_build_eth_link_state(conn->msg_buf, STN_MSG_BUF_SIZE), &r) != 0
        || r.hdr.type != STN_MSG_ETH_LINK_STATE || r.hdr.length != 4)
        return -1;
    return stn_parse_i32(state, payload(conn), r.hdr.length);
}

/* ---- radio-module pairing ---- */

static int is_pairing_event(uint16_t type)
{
    /* This decides what coupling_exchange queues. A type not matched here is parsed as the
       command's status, so a further event type has to be added or it would make a running pairing
       command fail. */
    return (type >= STN_MSG_RF_OFFER_0 && type <= STN_MSG_RF_VALUE_END)
        || type == STN_MSG_RF_EVENT_A5 || type == STN_MSG_RF_EVENT_A8;
}

/* Sends a pairing request and reads its 0x009F, queueing the events that come first. */
static int coupling_exchange(stn_conn_t *conn, int built)
{
    if (send_built(conn, built) != 0)
        return -1;
    /* Every pass has its own reply wait, so a steady flow of events can hold the call longer than
       one such wait. */
    for (;;) {
        reply_t r;
        if (read_reply(conn, &r) != 0)
            return -1;
        if (is_pairing_event(r.hdr.type)) {
            rf_coupling_event_t ev;
            /* The event that finds the queue full ends the command with its status reply still
               unread; the stream is then out of step and the connection has to be dropped. */
            if (stn_parse_rf_event(&ev, conn->msg_buf, r.n) != 0
                || queue_push(conn->req_side, &ev) != 0)
                return -1;
            continue;
        }
        stn_status_msg_t st;
        /* A refusal is -1 here too, so pairing callers cannot tell it from a lost connection by
           the result alone. */
        if (stn_rf_coupling_ops.parse_status(&st, conn->msg_buf, r.n) != 0 || st.status != 0)
            return -1;
        return 0;
    }
}

int stn_rf_coupling_start(stn_conn_t *conn)
{
    /* Cleared before the exchange, so events left from an earlier pairing go while those arriving
       ahead of this start's reply are kept. */
    queue_clear(conn->req_side);
    return coupling_exchange(conn, stn_rf_coupling_ops.build_start(conn->msg_buf, STN_MSG_BUF_SIZE));
}

int stn_rf_coupling_stop(stn_conn_t *conn)
{
    int rc = coupling_exchange(conn, stn_rf_coupling_ops.build_stop(conn->msg_buf, STN_MSG_BUF_SIZE));
    /* Cleared after the exchange, because waiting for the stop's reply may itself queue late
       events. This happens even if the stop failed. */
    queue_clear(conn->req_side);
    return rc;
}

int stn_rf_coupling_accept(stn_conn_t *conn, const uint8_t addr[STN_MAC_LEN])
{
    return coupling_exchange(conn,
                             stn_rf_coupling_ops.build_accept(conn->msg_buf, STN_MSG_BUF_SIZE, addr));
}

int stn_rf_coupling_decline(stn_conn_t *conn, const uint8_t addr[STN_MAC_LEN])
{
    return coupling_exchange(
        conn, stn_rf_coupling_ops.build_decline(conn->msg_buf, STN_MSG_BUF_SIZE, addr));
}

int stn_rf_coupling_event(stn_conn_t *conn, rf_coupling_event_t *event)
{
    if (!event)
        return -1;
    /* Queued events were received before anything still in the pipe, so serving them first keeps
       the order of arrival. */
    if (queue_pop(conn->req_side, event) == 0)
        return 0;
    reply_t r;
    if (read_reply(conn, &r) != 0)
        return -1;
    /* A message that is not a pairing event has been consumed by now and cannot be read again by
       another call. */
    return stn_parse_rf_event(event, conn->msg_buf, r.n);
}

int stn_rf_coupling_wait(stn_conn_t *conn, unsigned timeout_ms)
{
    req_side_t *s = conn->req_side;
    if (s->aborted)
        return -1;
    /* These events have already left the pipe, so polling the descriptor would not report them and
       the caller could sleep through them. */
    if (s->count > 0)
        return 0;
    return stn_reply_wait(&s->rd, conn->reply_pipe[0], s->stop_fd, timeout_ms);
}

/* ---- manufacturing tests ---- */

int stn_wifi_mfg_start(stn_conn_t *conn)
{
    /* Indexed by the stored direction, so the order of the entries is part of the meaning; the
       range check below keeps the index inside the table. */
    static const uint16_t types[] = {STN_MSG_WIFI_MFG_TX, STN_MSG_WIFI_MFG_RX,
                                     STN_MSG_WIFI_MFG_PERM_TX, STN_MSG_WIFI_MFG_UNMOD_TX};
    if (conn->wifi_test.direction < 0 || conn->wifi_test.direction > 3)
        return -1;
    int built = stn_build_wifi_mfg_test(conn->msg_buf, STN_MSG_BUF_SIZE,
                                        types[conn->wifi_test.direction], 2,
                                        conn->wifi_test.wifi_rate, conn->wifi_test.channel,
                                        conn->wifi_test.power, conn->wifi_test.bandwidth,
                                        conn->wifi_test.length, conn->wifi_test.nb_frames);
    return status_exchange(conn, built, NULL);
}

int stn_wifi_mfg_stop(stn_conn_t *conn, int32_t *status)
{
    uint16_t type;
    /* Only directions 0 and 1 have a stop message; a test started with direction 2 or 3 gets -1
       here and nothing is sent. */
    switch (conn->wifi_test.direction) {
    case 0: type = STN_MSG_WIFI_MFG_TX_STOP; break;
    case 1: type = STN_MSG_WIFI_MFG_RX_STOP; break;
    default: return -1;
    }
    reply_t r;
    int32_t raw;
    /* The station's status goes out through the pointer, not the return value, since a raw -1
       would otherwise look like a failed exchange. */
    if (!status || exchange(conn, stn_build_header(conn->msg_buf, type, 0), &r) != 0
        || status_reply(conn, &r, &raw) != 0)
        return -1;
    *status = raw;
    return 0;
}

static int rf_exchange(stn_conn_t *conn, int built)
{
    reply_t r;
    stn_status_msg_t st;
    /* Every non-zero status becomes -1; these tests do not report a refusal separately. */
    if (exchange(conn, built, &r) != 0 || stn_parse_rf_status(&st, conn->msg_buf, r.n) != 0
        || st.status != 0)
        return -1;
    return 0;
}

int stn_rf_mfg_test(stn_conn_t *conn)
{
    return rf_exchange(conn, stn_build_header(conn->msg_buf, conn->rf_test.msg_type, 0));
}

int stn_rf_mfg_packet_start(stn_conn_t *conn)
{
    return rf_exchange(conn, stn_build_rf_mfg_packet_start(conn->msg_buf, STN_MSG_BUF_SIZE,
                                                           conn->rf_test.direction,
                                                           conn->rf_test.channel));
}

int stn_rf_mfg_packet_stop(stn_conn_t *conn, uint32_t *first, uint32_t *last, uint32_t *nb)
{
    reply_t r;
    stn_rf_packet_stats_msg_t st;
    if (exchange(conn, stn_build_header(conn->msg_buf, STN_MSG_RF_MFG_PACKET_STOP, 0), &r) != 0
        || stn_parse_rf_packet_stats(&st, conn->msg_buf, r.n) != 0)
        return -1;
    /* Each counter is optional, and none is written unless the whole reply was parsed. */
    if (first)
        *first = st.first;
    if (last)
        *last = st.last;
    if (nb)
        *nb = st.nb;
    return 0;
}

/* The 0x0106 status byte (0 to 255), -2 for a reply of another form, -1 for a failed
 * exchange. */
static int bt_exchange(stn_conn_t *conn, int built)
{
    reply_t r;
    stn_bt_status_msg_t st;
    if (exchange(conn, built, &r) != 0)
        return -1;
    /* Kept apart from -1 because the exchange itself worked. A real status is 0 to 255, so it
       cannot collide with either negative code. */
    if (stn_parse_bt_status(&st, conn->msg_buf, r.n) != 0)
        return -2;
    return st.status;
}

/* Folds a non-zero status and a reply of another form into one refusal: status 5 and an inner -2
   both give -2. */
static int bt_mode_exchange(stn_conn_t *conn, int built)
{
    int rc = bt_exchange(conn, built);
    if (rc == -1)
        return -1;
    return rc == 0 ? 0 : -2;
}

/* Passes the status byte on, so a positive result such as 5 is the station's own status and not a
   success; callers must compare with 0. Both negative codes become -1. */
static int bt_status_exchange(stn_conn_t *conn, int built)
{
    int rc = bt_exchange(conn, built);
    return rc < 0 ? -1 : rc;
}

int stn_bt_mfg_enter(stn_conn_t *conn)
{
    return bt_mode_exchange(conn, stn_build_bt_mfg_enter(conn->msg_buf, STN_MSG_BUF_SIZE));
}

int stn_bt_mfg_leave(stn_conn_t *conn)
{
    return bt_mode_exchange(conn, stn_build_bt_mfg_leave(conn->msg_buf, STN_MSG_BUF_SIZE));
}

int stn_bt_mfg_tx_test(stn_conn_t *conn)
{
    const stn_bt_test_params_t *bt = &conn->bt_test;
    return bt_status_exchange(conn, stn_build_bt_mfg_tx_test(
                                        conn->msg_buf, STN_MSG_BUF_SIZE, bt->bd_addr, bt->hopping,
                                        bt->frequency, bt->modulation, bt->channel,
                                        bt->packet_type, bt->packet_length, bt->tx_power));
}

int stn_bt_mfg_rx_test(stn_conn_t *conn)
{
    const stn_bt_test_params_t *bt = &conn->bt_test;
    return bt_status_exchange(conn, stn_build_bt_mfg_rx_test(
                                        conn->msg_buf, STN_MSG_BUF_SIZE, bt->bd_addr,
                                        bt->report_period, bt->frequency, bt->modulation,
                                        bt->channel, bt->packet_type, bt->packet_length));
}

/* For the test commands that consist of a header alone. */
static int bt_empty(stn_conn_t *conn, uint16_t type)
{
    return bt_status_exchange(conn, stn_build_header(conn->msg_buf, type, 0));
}

int stn_bt_mfg_stop(stn_conn_t *conn)
{
    return bt_empty(conn, STN_MSG_BT_MFG_STOP);
}

int stn_bt_mfg_tx_carrier_start(stn_conn_t *conn)
{
    /* The carrier has its own frequency, mode and modulation fields but shares tx_power with the
       packet transmit test, so changing that affects both. */
    const stn_bt_test_params_t *bt = &conn->bt_test;
    return bt_status_exchange(conn, stn_build_bt_mfg_tx_carrier(
                                        conn->msg_buf, STN_MSG_BUF_SIZE, bt->carrier_frequency,
                                        bt->carrier_mode, bt->carrier_modulation, bt->tx_power));
}

int stn_bt_mfg_tx_carrier_stop(stn_conn_t *conn)
{
    return bt_empty(conn, STN_MSG_BT_MFG_TX_CARRIER_STOP);
}

int stn_bt_mfg_dut_start(stn_conn_t *conn)
{
    return bt_empty(conn, STN_MSG_BT_MFG_DUT_START);
}

int stn_bt_mfg_dut_stop(stn_conn_t *conn)
{
    return bt_empty(conn, STN_MSG_BT_MFG_DUT_STOP);
}

int stn_ble_dtm_start(stn_conn_t *conn)
{
    /* The parameters come from ble_test, but the answer is read as the same status message as in
       the bt_test commands. */
    return bt_status_exchange(conn, stn_build_ble_dtm_start(
                                        conn->msg_buf, STN_MSG_BUF_SIZE, conn->ble_test.mode,
                                        conn->ble_test.frequency, conn->ble_test.packet_type,
                                        conn->ble_test.packet_length));
}

int stn_ble_dtm_stop(stn_conn_t *conn)
{
    return bt_empty(conn, STN_MSG_BLE_DTM_STOP);
}
