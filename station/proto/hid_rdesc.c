/* HID report descriptor parser. */
#include "hid_rdesc.h"

#include <string.h>

#include "bytes.h"

/* Walks a report descriptor item by item, keeping the current global values and recording an
   element for each Input, Output or Feature item from the globals in force at that point. Input
   items also add their bits to a sum per report id, and the largest sum gives the input report
   size at the end. Each item is checked to fit in the remaining bytes before its data is read. */
enum {
    ITEM_MAIN = 0,
    ITEM_GLOBAL = 1,
    LONG_ITEM_PREFIX = 0xFE,
    TAG_INPUT = 0x8,
    TAG_OUTPUT = 0x9,
    TAG_FEATURE = 0xB,
    TAG_REPORT_SIZE = 0x7,
    TAG_REPORT_ID = 0x8,
    TAG_REPORT_COUNT = 0x9,
    TAG_PUSH = 0xA,
    TAG_POP = 0xB,
    PUSH_DEPTH = 16,
    MAX_REPORT_IDS = 256
};

typedef struct globals
{
    uint32_t report_size;
    uint32_t report_id;
    uint32_t report_count;
} globals_t;

/* Reads item data as an unsigned little-endian number; an item without data counts as 0. The
   caller has already checked that size bytes fit at off. */
static uint32_t item_value(const uint8_t *desc, size_t len, size_t off, size_t size)
{
    uint8_t b8 = 0;
    uint16_t b16 = 0;
    uint32_t b32 = 0;
    switch (size) {
    case 1:
        bytes_get_u8(desc, len, off, &b8);
        return b8;
    case 2:
        bytes_get_le16(desc, len, off, &b16);
        return b16;
    case 4:
        bytes_get_le32(desc, len, off, &b32);
        return b32;
    default:
        return 0;
    }
}

int hid_rdesc_parse(const uint8_t *desc, size_t len, hid_rdesc_t *out)
{
    /* Input bits per report id; 64-bit sums cannot overflow with at most 256 items of at most
       2^32 * 4096 bits each. */
    uint64_t input_bits[MAX_REPORT_IDS];
    globals_t stack[PUSH_DEPTH];
    int depth = 0;
    globals_t g = {0, 0, 0};

    memset(out, 0, sizeof *out);
    memset(input_bits, 0, sizeof input_bits);
    if (len > HID_RDESC_MAX_LEN)
        return -1;

    size_t off = 0;
    while (off < len) {
        uint8_t prefix = desc[off];
        if (prefix == LONG_ITEM_PREFIX) {
            uint8_t data_size = 0;
            if (bytes_get_u8(desc, len, off + 1, &data_size) != 0 ||
                !bytes_fit(len, off + 3, data_size))
                return -1;
            /* A long item has three header bytes (prefix, data size, tag) before its data, so a
               data size of 5 moves on by 8. */
            off += 3 + (size_t)data_size;
            continue;
        }
        /* Size code 3 means four bytes. Prefix 0x75 splits into size 1, type 1 (global) and tag 7,
           so 0x75 0x08 sets the report size to 8. */
        size_t size = (prefix & 0x3) == 3 ? 4 : (size_t)(prefix & 0x3);
        int type = (prefix >> 2) & 0x3;
        int tag = prefix >> 4;
        if (!bytes_fit(len, off + 1, size))
            return -1;
        uint32_t v = item_value(desc, len, off + 1, size);
        off += 1 + size;

        if (type == ITEM_GLOBAL) {
            switch (tag) {
            case TAG_REPORT_SIZE:
                g.report_size = v;
                break;
            case TAG_REPORT_ID:
                /* The id indexes input_bits below, so this check keeps that access inside the
                   array. */
                if (v == 0 || v >= MAX_REPORT_IDS)
                    return -1;
                g.report_id = v;
                out->uses_report_ids = 1;
                break;
            case TAG_REPORT_COUNT:
                g.report_count = v;
                break;
            case TAG_PUSH:
                if (depth == PUSH_DEPTH)
                    return -1;
                stack[depth++] = g;
                break;
            case TAG_POP:
                if (depth == 0)
                    return -1;
                /* Restores the report id along with size and count; uses_report_ids stays set, as
                   it describes the whole descriptor. */
                g = stack[--depth];
                break;
            default:
                break;
            }
        } else if (type == ITEM_MAIN &&
                   (tag == TAG_INPUT || tag == TAG_OUTPUT || tag == TAG_FEATURE)) {
            int el_type = tag == TAG_INPUT    ? HID_ELEMENT_INPUT
                          : tag == TAG_OUTPUT ? HID_ELEMENT_OUTPUT
                                              : HID_ELEMENT_OTHER;
            if (el_type != HID_ELEMENT_OTHER && g.report_count > HID_RDESC_MAX_REPORT_COUNT)
                return -1;
            if (out->n_elements == HID_RDESC_MAX_ELEMENTS)
                return -1;
            hid_element_t *e = &out->elements[out->n_elements++];
            e->type = el_type;
            e->report_size = g.report_size;
            e->report_id = g.report_id;
            e->report_count = g.report_count;
            if (el_type == HID_ELEMENT_INPUT) {
                /* Several Input items with one id share a report, so their bits add up. The
                   product is widened first because two 32-bit values can exceed 32 bits. */
                input_bits[g.report_id] += (uint64_t)g.report_size * g.report_count;
                if (input_bits[g.report_id] > (uint64_t)HID_RDESC_MAX_INPUT_REPORT * 8)
                    return -1;
            }
        }
    }

    uint64_t max_bits = 0;
    for (int id = 0; id < MAX_REPORT_IDS; id++)
        if (input_bits[id] > max_bits)
            max_bits = input_bits[id];
    /* Round up to whole bytes, then count the id byte: 512 bits give 64 bytes, or 65 with ids. */
    long max_bytes = (long)((max_bits + 7) / 8);
    if (max_bytes > 0 && out->uses_report_ids)
        max_bytes += 1;
    /* Needed after the check per item, because the id byte can push a report of exactly the
       maximum size over it. */
    if (max_bytes > HID_RDESC_MAX_INPUT_REPORT)
        return -1;
    out->max_input_report_size = max_bytes;
    return 0;
}
