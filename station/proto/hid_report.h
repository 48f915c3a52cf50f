/*
 * HID report cutting and reassembly for the station link, as pure functions.
 *
 * Report layout, both directions: byte 0 the report id, byte 1 the link-control byte, then the
 * payload. Control bit 0 (HID_CTL_CONTINUES) says the report continues the previous report's
 * packet, bit 1 (HID_CTL_MORE) that more reports of this packet follow. An output report always
 * has its full length, report count + 1 bytes, its unused tail zero-filled, so one report
 * carries at most report count - 1 payload bytes.
 */
#ifndef ORVALON_HID_REPORT_H
#define ORVALON_HID_REPORT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HID_CTL_CONTINUES = 0x01,
    HID_CTL_MORE = 0x02,
    HID_PACKET_MAX = 4096,      /* one packet: one read of the outbound pipe, or one report run */
    HID_MAX_REPORTS = 20,       /* rows of the report table */
    HID_REPORT_COUNT_MAX = 4096 /* largest report count a row may have */
};

/* The row for a packet with r bytes still to send: the first of rows 0 to n - 2 whose count is
   greater than r, else the last row (n - 1). -1 when n <= 0. */
int hid_choose_row(const int32_t *sizes, int32_t n, size_t r);

/* Cuts one packet into reports, one call per report. */
typedef struct hid_cutter
{
    const uint8_t *data;
    size_t len;
    size_t off;
    int started;
} hid_cutter_t;

void hid_cutter_init(hid_cutter_t *c, const uint8_t *data, size_t len);

/* Builds the next report of the packet into out (cap bytes): the row's id, the control byte
   (0x02 first of several, 0x03 middle, 0x01 last of several, 0x00 alone), the payload and a zero
   tail. Returns the report length (row count + 1), 0 once the packet is done, or -1 when the
   table has no usable row (n <= 0, a count below 2 or above HID_REPORT_COUNT_MAX) or out is too
   small. Rows as in hid_choose_row; ids are written as their low byte. */
long hid_cut_next(hid_cutter_t *c, const int32_t *ids, const int32_t *sizes, int32_t n,
                  uint8_t *out, size_t cap);

/* Reassembly state of one transport: the packet held so far. */
typedef struct hid_reassembly
{
    uint8_t buf[HID_PACKET_MAX];
    int32_t fill;
} hid_reassembly_t;

/* Takes one input report (result 0 = delivered successfully; report[0] is the id, len counts
   it). A failed or too short (< 2 bytes) report is ignored. A report without the continuation
   bit starts a new packet (a partial one held is discarded); a report that would take the packet
   past HID_PACKET_MAX is dropped alone. Every byte after the control byte is payload, zero tail
   included. Returns 1 when the report ended a packet: *packet and *packet_len then give it,
   valid until the next call; else 0. */
int hid_reassemble(hid_reassembly_t *r, int result, const uint8_t *report, size_t len,
                   const uint8_t **packet, size_t *packet_len);

#ifdef __cplusplus
}
#endif

#endif
