/* Fuzzes the HID report-descriptor parser: any bytes, never a read past them, and a result
   within the documented limits. */
#include <stdint.h>
#include <stdlib.h>

#include "hid_rdesc.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static hid_rdesc_t out;
    if (hid_rdesc_parse(data, size, &out) != 0)
        return 0;
    if (out.n_elements < 0 || out.n_elements > HID_RDESC_MAX_ELEMENTS ||
        out.max_input_report_size < 0 || out.max_input_report_size > HID_RDESC_MAX_INPUT_REPORT)
        abort();
    for (int i = 0; i < out.n_elements; i++)
        if (out.elements[i].type != HID_ELEMENT_OTHER &&
            out.elements[i].report_count > HID_RDESC_MAX_REPORT_COUNT)
            abort();
    return 0;
}
