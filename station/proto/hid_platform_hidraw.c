/*
 * Linux hidraw backend: sysfs matching, an flock-exclusive open of the node, the report
 * descriptor through HIDIOCGRDESC, and the shared descriptor event loop for reports. A node
 * that refuses us is told to whoever listens (hid_hidraw_set_refusal_report), once per node.
 */
#include "hid_platform_hidraw.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hid_platform.h"
#include "hid_platform_fd.h"
#include "hid_rdesc.h"

enum { UEVENT_MAX = 4096, PATH_MAX_LEN = 512, USB_BUS = 0x0003, REFUSALS_REPORTED_AT = 2 };

static char sysfs_root_path[PATH_MAX_LEN] = HID_HIDRAW_SYSFS_ROOT;
static char dev_dir_path[PATH_MAX_LEN] = HID_HIDRAW_DEV_DIR;

void hid_hidraw_set_paths(const char *sysfs_root, const char *dev_dir)
{
    snprintf(sysfs_root_path, sizeof sysfs_root_path, "%s",
             sysfs_root ? sysfs_root : HID_HIDRAW_SYSFS_ROOT);
    snprintf(dev_dir_path, sizeof dev_dir_path, "%s", dev_dir ? dev_dir : HID_HIDRAW_DEV_DIR);
}

/* Parses one hexadecimal field of HID_ID up to the separator end; 0 or -1. */
static int hex_field(const char **p, char end, unsigned long max, unsigned long *out)
{
    char *stop = NULL;
    if (**p < '0' || (**p > '9' && **p < 'A') || **p > 'f')
        return -1;
    errno = 0;
    unsigned long v = strtoul(*p, &stop, 16);
    if (errno != 0 || stop == *p || *stop != end || v > max)
        return -1;
    *p = stop + (end ? 1 : 0);
    *out = v;
    return 0;
}

/* Reads HID_ID out of a uevent file: 0 and bus, vendor, product, or -1. */
static int read_hid_id(const char *path, unsigned long *bus, unsigned long *vid, unsigned long *pid)
{
    char text[UEVENT_MAX + 1];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t n = 0;
    while (n < UEVENT_MAX) {
        ssize_t got = read(fd, text + n, UEVENT_MAX - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += (size_t)got;
    }
    close(fd);
    text[n] = '\0';

    for (char *line = text; line && *line;) {
        char *next = strchr(line, '\n');
        if (next)
            *next++ = '\0';
        if (strncmp(line, "HID_ID=", 7) == 0) {
            const char *p = line + 7;
            if (hex_field(&p, ':', 0xFFFFFFFFul, bus) == 0 &&
                hex_field(&p, ':', 0xFFFFFFFFul, vid) == 0 &&
                hex_field(&p, '\0', 0xFFFFFFFFul, pid) == 0)
                return 0;
            return -1;
        }
        line = next;
    }
    return -1;
}

int hid_hidraw_match(const char *sysfs_root, const char *dev_dir, const uint16_t *vids,
                     const uint16_t *pids, char *node, size_t cap)
{
    DIR *dir = opendir(sysfs_root);
    if (!dir)
        return -1;
    int count = 0;
    char found[PATH_MAX_LEN] = "";
    struct dirent *e;
    while ((e = readdir(dir)) != NULL) {
        if (e->d_name[0] == '.')
            continue;
        char path[PATH_MAX_LEN];
        int len = snprintf(path, sizeof path, "%s/%s/device/uevent", sysfs_root, e->d_name);
        if (len < 0 || (size_t)len >= sizeof path)
            continue;
        unsigned long bus, vid, pid;
        if (read_hid_id(path, &bus, &vid, &pid) != 0 || bus != USB_BUS ||
            !hid_match_lists_contain(vids, pids, vid, pid))
            continue;
        if (count++ == 0) {
            len = snprintf(found, sizeof found, "%s/%s", dev_dir, e->d_name);
            if (len < 0 || (size_t)len >= sizeof found)
                found[0] = '\0';
        }
    }
    closedir(dir);
    if (count == 1 && node && cap > 0) {
        if (found[0] == '\0' || strlen(found) >= cap)
            return -1;
        memcpy(node, found, strlen(found) + 1);
    }
    return count;
}

/* Who hears, and the node that refused us last with how often in a row (counted to one past
   the report); all under refusal_lock. */
static pthread_mutex_t refusal_lock = PTHREAD_MUTEX_INITIALIZER;
static hid_hidraw_refusal_fn refusal_fn;
static void *refusal_ctx;
static char refused_node[PATH_MAX_LEN];
static int refused_err;
static int refused_times;

void hid_hidraw_set_refusal_report(hid_hidraw_refusal_fn fn, void *ctx)
{
    pthread_mutex_lock(&refusal_lock);
    refusal_fn = fn;
    refusal_ctx = ctx;
    pthread_mutex_unlock(&refusal_lock);
}

static void forget_refusal(void)
{
    pthread_mutex_lock(&refusal_lock);
    refused_node[0] = '\0';
    refused_times = 0;
    pthread_mutex_unlock(&refusal_lock);
}

static void note_refusal(const char *node, int err)
{
    pthread_mutex_lock(&refusal_lock);
    if (refused_times == 0 || err != refused_err || strcmp(node, refused_node) != 0) {
        snprintf(refused_node, sizeof refused_node, "%s", node);
        refused_err = err;
        refused_times = 0;
    }
    if (refused_times <= REFUSALS_REPORTED_AT)
        refused_times++;
    hid_hidraw_refusal_fn fn = refused_times == REFUSALS_REPORTED_AT ? refusal_fn : NULL;
    void *ctx = refusal_ctx;
    pthread_mutex_unlock(&refusal_lock);
    if (fn)
        fn(ctx, node, err);
}

static int hidraw_open(const uint16_t *vids, const uint16_t *pids, hid_device_t **out)
{
    char node[PATH_MAX_LEN];
    int found = hid_hidraw_match(sysfs_root_path, dev_dir_path, vids, pids, node, sizeof node);
    if (found != 1) {
        if (found >= 0)
            forget_refusal(); /* the node is gone (or two stations are in): news when back */
        return -1;
    }
    int fd = open(node, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        /* Found but not ours to open: the user would otherwise only see a station that never
           answers. Other errors (the node not made yet, gone again) pass with the next poll. */
        if (errno == EACCES || errno == EPERM)
            note_refusal(node, errno);
        return -1;
    }
    forget_refusal();
    /* hidraw has no exclusive open; the lock keeps a second instance of ours off the node. */
    int desc_size = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, HIDIOCGRDESCSIZE, &desc_size) != 0 ||
        desc_size <= 0 || desc_size > HID_RDESC_MAX_LEN) {
        close(fd);
        return -1;
    }
    struct hidraw_report_descriptor rd;
    memset(&rd, 0, sizeof rd);
    rd.size = (__u32)desc_size;
    if (ioctl(fd, HIDIOCGRDESC, &rd) != 0 || rd.size > HID_RDESC_MAX_LEN) {
        close(fd);
        return -1;
    }
    hid_device_t *dev = hid_fd_device_new(fd, rd.value, rd.size, HID_FD_PREPEND_ID);
    if (!dev)
        return -1;
    *out = dev;
    return 0;
}

const hid_platform_ops_t hid_platform_hidraw = {
    hidraw_open,        hid_fd_elements, hid_fd_max_input_report_size, hid_fd_run, hid_fd_stop,
    hid_fd_send_output, hid_fd_close,
};
