/*
 * Fuzzes the link frame parser: the input (after its first byte, which picks the read size)
 * is fed in pieces as the link thread would get it from the transport. Every accepted frame
 * must have a payload of 2 to 65535 bytes, the parser must never claim more bytes than it was
 * given, and framing an accepted payload again must parse back to the same payload.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "acc_link.h"

static uint8_t payload[ACC_MAX_PAYLOAD];
static uint8_t again[ACC_MAX_PAYLOAD];
static uint8_t frame[ACC_FRAME_MAX];

static void check_roundtrip(size_t n)
{
    memcpy(frame + ACC_HEADER_ROOM, payload, n);
    size_t start = 0;
    size_t len = acc_frame_wrap(frame, sizeof frame, ACC_HEADER_ROOM, n, ACC_KIND_HID, &start);
    if (len == 0)
        abort();
    acc_frame_parser_t p;
    memset(&p, 0, sizeof p);
    size_t used = 0;
    if (acc_frame_parse(&p, again, sizeof again, frame + start, len, &used) != 1 || used != len ||
        p.paylen != n || memcmp(again, payload, n) != 0)
        abort();
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t chunk = (size_t)(data[0] % 64) * 17 + 1;
    data++;
    size--;
    acc_frame_parser_t p;
    memset(&p, 0, sizeof p);
    for (size_t off = 0; off < size; off += chunk) {
        const uint8_t *in = data + off;
        size_t left = size - off < chunk ? size - off : chunk;
        while (left > 0) {
            size_t used = 0;
            int got = acc_frame_parse(&p, payload, sizeof payload, in, left, &used);
            if (used > left || (got == 0 && used != left))
                abort();
            if (got == 1) {
                if (p.paylen < 2 || p.paylen > ACC_MAX_PAYLOAD)
                    abort();
                check_roundtrip(p.paylen);
            }
            in += used;
            left -= used;
            if (got == 0)
                break;
        }
    }
    return 0;
}
