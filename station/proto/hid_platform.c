/* Process-wide selection of the HID platform backend. */
#include "hid_platform.h"

static const hid_platform_ops_t *selected;

void hid_set_platform(const hid_platform_ops_t *ops)
{
    /* Pairs with the acquire load in hid_platform: a thread that sees the new pointer also sees
       the table contents written before it. */
    __atomic_store_n(&selected, ops, __ATOMIC_RELEASE);
}

const hid_platform_ops_t *hid_platform(void)
{
    const hid_platform_ops_t *ops = __atomic_load_n(&selected, __ATOMIC_ACQUIRE);
    return ops ? ops : &hid_platform_hidraw;
}

int hid_match_lists_contain(const uint16_t *vids, const uint16_t *pids, unsigned long vid,
                            unsigned long pid)
{
    /* A zero in either list ends both, so a pair with one zero id hides those after it. */
    for (size_t i = 0; vids[i] != 0 && pids[i] != 0; i++)
        if (vids[i] == vid && pids[i] == pid)
            return 1;
    return 0;
}
