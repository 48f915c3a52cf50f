/* Simulated HID devices: a first stand-in until the socket-pair device lands. */
#include "simdevice.h"

#include "hid_platform.h"

#include <stdlib.h>

struct simdev {
    int fd;
};

simdev_t *simdev_new(uint16_t vid, uint16_t pid, const uint8_t *rdesc, size_t rdesc_len)
{
    (void)vid;
    (void)pid;
    (void)rdesc;
    (void)rdesc_len;
    return NULL;
}

size_t simdev_rdesc(uint8_t *out, size_t cap, uint8_t report_id, uint8_t count)
{
    (void)out;
    (void)cap;
    (void)report_id;
    (void)count;
    return 0;
}

size_t simdev_default_rdesc(uint8_t *out, size_t cap)
{
    return simdev_rdesc(out, cap, 1, 63);
}

void simdev_install(void) {}
void simdev_uninstall(void) { hid_set_platform(NULL); }
int simdev_fd(simdev_t *d) { return d ? d->fd : -1; }
void simdev_set_pacing_us(simdev_t *d, unsigned us_per_report) { (void)d; (void)us_per_report; }
void simdev_unplug(simdev_t *d) { (void)d; }
void simdev_free(simdev_t *d) { free(d); }
int simdev_host_open(simdev_t *d) { (void)d; return 0; }
