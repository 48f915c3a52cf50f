/*
 * Matching for the Linux hidraw backend, open to tests: which hidraw nodes a sysfs tree shows
 * for the match lists, and where the backend looks (pure file reading; any thread); and who
 * hears of a station node this process may not open.
 */
#ifndef ORVALON_HID_PLATFORM_HIDRAW_H
#define ORVALON_HID_PLATFORM_HIDRAW_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HID_HIDRAW_SYSFS_ROOT "/sys/class/hidraw"
#define HID_HIDRAW_DEV_DIR "/dev"

/* Counts the entries <sysfs_root>/<name> whose device/uevent holds a line
   HID_ID=0003:<vendor>:<product> (hexadecimal; bus 0003 is USB) with a pair of the two
   parallel match lists (ended by the first entry with a 0 vendor or product id). When exactly
   one matches, its node path <dev_dir>/<name> is written to node (cap bytes, NUL-terminated).
   The count, or -1 when sysfs_root cannot be read. */
int hid_hidraw_match(const char *sysfs_root, const char *dev_dir, const uint16_t *vids,
                     const uint16_t *pids, char *node, size_t cap);

/* Hears of the station's node found but refused to this process (EACCES or EPERM) on open:
   the node's path and the errno, called on the opening thread, never under a lock of ours.
   Once per node: a node is reported when it refuses two opens in a row (the first may fall
   while udev is still giving the node its rights), then not again until a later open finds no
   station node, opens that node, or is refused by another node or with the other errno. */
typedef void (*hid_hidraw_refusal_fn)(void *ctx, const char *node, int err);
/* Installs who hears (NULL: nobody) for the whole process; any thread. */
void hid_hidraw_set_refusal_report(hid_hidraw_refusal_fn fn, void *ctx);

/* Points the backend's open at another sysfs root and device directory (fixture trees in
   tests); NULL restores HID_HIDRAW_SYSFS_ROOT or HID_HIDRAW_DEV_DIR. The strings are copied.
   Call before any open, not concurrently with one. */
void hid_hidraw_set_paths(const char *sysfs_root, const char *dev_dir);

#ifdef __cplusplus
}
#endif

#endif
