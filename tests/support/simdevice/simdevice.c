/*
 * Simulated HID devices over SOCK_SEQPACKET socket pairs. The host side of each pair is kept
 * here and duplicated for each open; the descriptor event loop of the product's hidraw backend
 * runs on the duplicate. One mutex guards the registry of devices; no callback runs under it.
 */
#include "simdevice.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "bytes.h"
#include "hid_platform.h"
#include "hid_platform_fd.h"

enum { SIM_RDESC_MAX = 4096, SIM_SEND_TIMEOUT_S = 5 };

struct simdev
{
    uint16_t vid, pid;
    uint8_t rdesc[SIM_RDESC_MAX];
    size_t rdesc_len;
    int dev_fd;
    int host_fd;
    int plugged;
    int freed; /* simdev_free came while a host held it open */
    unsigned pacing_us;
    hid_device_t *host; /* the open host device, or NULL */
    struct simdev *next;
};

static pthread_mutex_t registry_lock = PTHREAD_MUTEX_INITIALIZER;
static simdev_t *registry;

static void unlink_and_free(simdev_t *d)
{
    for (simdev_t **p = &registry; *p; p = &(*p)->next) {
        if (*p == d) {
            *p = d->next;
            break;
        }
    }
    if (d->host_fd >= 0)
        close(d->host_fd);
    free(d);
}

simdev_t *simdev_new(uint16_t vid, uint16_t pid, const uint8_t *rdesc, size_t rdesc_len)
{
    if (rdesc_len > SIM_RDESC_MAX)
        return NULL;
    simdev_t *d = calloc(1, sizeof *d);
    if (!d)
        return NULL;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        free(d);
        return NULL;
    }
    /* Like hidraw's interrupt OUT transfer, a send the device never takes gives up. */
    struct timeval tv = {SIM_SEND_TIMEOUT_S, 0};
    setsockopt(sv[0], SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    d->vid = vid;
    d->pid = pid;
    if (rdesc_len)
        memcpy(d->rdesc, rdesc, rdesc_len);
    d->rdesc_len = rdesc_len;
    d->host_fd = sv[0];
    d->dev_fd = sv[1];
    d->plugged = 1;
    pthread_mutex_lock(&registry_lock);
    d->next = registry;
    registry = d;
    pthread_mutex_unlock(&registry_lock);
    return d;
}

size_t simdev_rdesc(uint8_t *out, size_t cap, uint8_t report_id, uint8_t count)
{
    /* Vendor page, one application collection, one input and one output report of count
       bytes. */
    const uint8_t head[] = {0x06, 0x00, 0xFF,        /* Usage Page (vendor 0xFF00) */
                            0x09, 0x01,              /* Usage (1) */
                            0xA1, 0x01};             /* Collection (Application) */
    const uint8_t id_item[] = {0x85, report_id};     /* Report ID */
    const uint8_t body[] = {0x75, 0x08,              /* Report Size (8) */
                            0x95, count,             /* Report Count */
                            0x09, 0x01,  0x81, 0x02, /* Usage, Input (Data,Var,Abs) */
                            0x09, 0x01,  0x91, 0x02, /* Usage, Output (Data,Var,Abs) */
                            0xC0};                   /* End Collection */
    size_t n = sizeof head + (report_id ? sizeof id_item : 0) + sizeof body;
    if (!out || cap < n || count == 0)
        return 0;
    size_t off = 0;
    bytes_put(out, cap, off, head, sizeof head);
    off += sizeof head;
    if (report_id) {
        bytes_put(out, cap, off, id_item, sizeof id_item);
        off += sizeof id_item;
    }
    bytes_put(out, cap, off, body, sizeof body);
    return n;
}

size_t simdev_default_rdesc(uint8_t *out, size_t cap)
{
    return simdev_rdesc(out, cap, 1, 63);
}

int simdev_fd(simdev_t *d)
{
    return d->dev_fd;
}

void simdev_set_pacing_us(simdev_t *d, unsigned us_per_report)
{
    pthread_mutex_lock(&registry_lock);
    d->pacing_us = us_per_report;
    if (d->host)
        hid_fd_set_pacing_us(d->host, us_per_report);
    pthread_mutex_unlock(&registry_lock);
}

void simdev_unplug(simdev_t *d)
{
    pthread_mutex_lock(&registry_lock);
    if (d->plugged) {
        d->plugged = 0;
        /* The station's descriptor number now refers to /dev/null, so its later writes vanish
           (no SIGPIPE) and its reads see end of file; the shutdown of the socket itself wakes a
           read blocked on it and shows the host POLLHUP once it has read what is queued. */
        int sock = fcntl(d->dev_fd, F_DUPFD_CLOEXEC, 0);
        int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null_fd >= 0) {
            dup3(null_fd, d->dev_fd, O_CLOEXEC);
            close(null_fd);
        }
        if (sock >= 0) {
            shutdown(sock, SHUT_RDWR);
            close(sock);
        } else {
            shutdown(d->dev_fd, SHUT_RDWR);
        }
    }
    pthread_mutex_unlock(&registry_lock);
}

void simdev_free(simdev_t *d)
{
    if (!d)
        return;
    simdev_unplug(d);
    pthread_mutex_lock(&registry_lock);
    close(d->dev_fd);
    d->dev_fd = -1;
    if (d->host)
        d->freed = 1; /* the host's close frees it */
    else
        unlink_and_free(d);
    pthread_mutex_unlock(&registry_lock);
}

int simdev_pending_input(simdev_t *d)
{
    /* A unix socket charges a sent packet to its sender until the receiver has taken it. */
    int queued = 0;
    return ioctl(d->dev_fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

int simdev_host_open(simdev_t *d)
{
    pthread_mutex_lock(&registry_lock);
    int open = d->host != NULL;
    pthread_mutex_unlock(&registry_lock);
    return open;
}

static int sim_open(const uint16_t *vids, const uint16_t *pids, hid_device_t **out)
{
    pthread_mutex_lock(&registry_lock);
    simdev_t *match = NULL;
    int count = 0;
    for (simdev_t *d = registry; d; d = d->next) {
        if (d->plugged && hid_match_lists_contain(vids, pids, d->vid, d->pid)) {
            match = d;
            count++;
        }
    }
    hid_device_t *dev = NULL;
    if (count == 1 && !match->host) {
        /* Reports sent while nobody held the device open are lost, as with a hidraw node. */
        uint8_t scrap[1];
        while (recv(match->host_fd, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
        }
        int fd = fcntl(match->host_fd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0)
            dev = hid_fd_device_new(fd, match->rdesc, match->rdesc_len, HID_FD_SOCKET);
        if (dev) {
            hid_fd_set_pacing_us(dev, match->pacing_us);
            match->host = dev;
        }
    }
    pthread_mutex_unlock(&registry_lock);
    if (!dev)
        return -1;
    *out = dev;
    return 0;
}

static void sim_close(hid_device_t *dev)
{
    pthread_mutex_lock(&registry_lock);
    for (simdev_t *d = registry; d; d = d->next) {
        if (d->host == dev) {
            d->host = NULL;
            if (d->freed)
                unlink_and_free(d);
            break;
        }
    }
    pthread_mutex_unlock(&registry_lock);
    hid_fd_close(dev);
}

static const hid_platform_ops_t sim_platform = {
    sim_open,           hid_fd_elements, hid_fd_max_input_report_size, hid_fd_run, hid_fd_stop,
    hid_fd_send_output, sim_close,
};

void simdev_install(void)
{
    hid_set_platform(&sim_platform);
}

void simdev_uninstall(void)
{
    hid_set_platform(NULL);
}
