/* HID report cutting and reassembly. */
#include "hid_report.h"

#include <string.h>

#include "bytes.h"

/* Splits a packet into fixed-length reports and joins received reports back into packets. The
   cutter keeps its offset between calls and picks a row afresh for the bytes left, while
   reassembly appends payloads to a buffer until a report without the "more" bit arrives. */
int hid_choose_row(const int32_t *sizes, int32_t n, size_t r)
{
    if (n <= 0)
        return -1;
    for (int32_t i = 0; i < n - 1; i++)
        if (sizes[i] > 0 && (size_t)sizes[i] > r)
            return i;
    return n - 1;
}

void hid_cutter_init(hid_cutter_t *c, const uint8_t *data, size_t len)
{
    c->data = data;
    c->len = len;
    c->off = 0;
    c->started = 0;
}

long hid_cut_next(hid_cutter_t *c, const int32_t *ids, const int32_t *sizes, int32_t n,
                  uint8_t *out, size_t cap)
{
    if (c->off >= c->len)
        return 0;
    size_t r = c->len - c->off;
    int row = hid_choose_row(sizes, n, r);
    if (row < 0 || sizes[row] < 2 || sizes[row] > HID_REPORT_COUNT_MAX)
        return -1;
    size_t s = (size_t)sizes[row];
    if (cap < s + 1)
        return -1;

    memset(out, 0, s + 1);
    size_t chunk;
    uint8_t ctl;
    /* The control byte uses one of the s bytes, so s equal to r still needs another report. With
       one row of 64, a 100-byte packet goes out as 63 bytes with control 0x02, then 37 with 0x01. */
    if (s <= r) {
        chunk = s - 1;
        ctl = c->started ? (HID_CTL_MORE | HID_CTL_CONTINUES) : HID_CTL_MORE;
    } else {
        chunk = r;
        ctl = c->started ? HID_CTL_CONTINUES : 0;
    }
    bytes_put_u8(out, cap, 0, (uint8_t)ids[row]);
    bytes_put_u8(out, cap, 1, ctl);
    bytes_put(out, cap, 2, c->data + c->off, chunk);
    c->off += chunk;
    c->started = 1;
    return (long)(s + 1);
}

int hid_reassemble(hid_reassembly_t *r, int result, const uint8_t *report, size_t len,
                   const uint8_t **packet, size_t *packet_len)
{
    if (result != 0 || len < 2)
        return 0;
    uint8_t ctl = report[1];
    if (!(ctl & HID_CTL_CONTINUES))
        r->fill = 0;
    size_t add = len - 2;
    if ((size_t)r->fill + add > HID_PACKET_MAX)
        return 0;
    bytes_put(r->buf, sizeof r->buf, (size_t)r->fill, report + 2, add);
    r->fill += (int32_t)add;
    if (ctl & HID_CTL_MORE)
        return 0;
    *packet = r->buf;
    *packet_len = (size_t)r->fill;
    /* Only the length is reset; the bytes stay in place for the caller to read. */
    r->fill = 0;
    return 1;
}
