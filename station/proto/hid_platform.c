/* Process-wide selection of the HID platform backend. */
#include "hid_platform.h"

static const hid_platform_ops_t *selected;

void hid_set_platform(const hid_platform_ops_t *ops)
{
    __atomic_store_n(&selected, ops, __ATOMIC_RELEASE);
}

const hid_platform_ops_t *hid_platform(void)
{
    const hid_platform_ops_t *ops = __atomic_load_n(&selected, __ATOMIC_ACQUIRE);
    return ops ? ops : &hid_platform_hidraw;
}
