/* Linux hidraw backend (first stand-in: finds nothing yet). */
#include "hid_platform.h"

static int hidraw_open(const uint16_t *vids, const uint16_t *pids, hid_device_t **out)
{
    (void)vids;
    (void)pids;
    (void)out;
    return -1;
}

const hid_platform_ops_t hid_platform_hidraw = {hidraw_open, 0, 0, 0, 0, 0, 0};
