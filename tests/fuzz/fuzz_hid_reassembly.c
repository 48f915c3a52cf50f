/* Fuzzes HID reassembly: the input is a sequence of reports, each a length byte (0 to 255)
   and that many report bytes; every packet must stay within the packet limit and the reports'
   payloads. A report length byte of 0xFF stands for a long report of the rest of the input. */
#include <stdint.h>
#include <stdlib.h>

#include "hid_report.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static hid_reassembly_t r;
    r.fill = 0;
    size_t off = 0;
    size_t held = 0; /* payload bytes offered since the last packet: a bound on the next one */
    while (off < size) {
        size_t len = data[off++];
        if (len == 0xFF || len > size - off)
            len = size - off;
        const uint8_t *packet = NULL;
        size_t packet_len = 0;
        int result = (len > 0 && data[off] == 0xEE) ? -1 : 0; /* a failed delivery now and then */
        held += len >= 2 ? len - 2 : 0;
        if (hid_reassemble(&r, result, data + off, len, &packet, &packet_len)) {
            if (packet != r.buf || packet_len > HID_PACKET_MAX || packet_len > held)
                abort();
            held = 0;
        }
        if (r.fill < 0 || r.fill > HID_PACKET_MAX)
            abort();
        off += len;
    }
    return 0;
}
