/*
 * A HID report descriptor parser: the elements (one per Input, Output or Feature main item, in
 * descriptor order) and the largest input report, which is what the HID transport needs from a
 * device. Pure: bytes and their length in, a record out; no state, any thread.
 *
 * Only short items are interpreted: the globals Report ID, Report Size, Report Count, Push and
 * Pop, and the main items Input, Output and Feature. Long items and every other item are
 * skipped by their declared size.
 */
#ifndef ORVALON_HID_RDESC_H
#define ORVALON_HID_RDESC_H

#include <stddef.h>
#include <stdint.h>

#include "hid_platform.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HID_RDESC_MAX_LEN = 4096,          /* the kernel's largest report descriptor */
    HID_RDESC_MAX_ELEMENTS = 256,      /* main items kept; more refuse the descriptor */
    HID_RDESC_MAX_REPORT_COUNT = 4096, /* a larger Input or Output count refuses it */
    HID_RDESC_MAX_INPUT_REPORT = 65536 /* a larger input report refuses it */
};

typedef struct hid_rdesc
{
    int n_elements;
    hid_element_t elements[HID_RDESC_MAX_ELEMENTS];
    int uses_report_ids; /* 1 when a Report ID item appeared: every report then starts with it */
    /* Bytes of the largest input report, its report id byte included when ids are used; 0 when
       the descriptor has no input item. */
    long max_input_report_size;
} hid_rdesc_t;

/* Parses len bytes of desc into *out. 0, or -1 when the descriptor is malformed (an item runs
   past the end, Report ID 0 or above 255, Pop without Push, Push deeper than 16) or exceeds the
   limits above (then *out holds no usable result). */
int hid_rdesc_parse(const uint8_t *desc, size_t len, hid_rdesc_t *out);

#ifdef __cplusplus
}
#endif

#endif
