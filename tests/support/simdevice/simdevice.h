/*
 * Simulated HID devices for tests: each plugged device is the far end of a SOCK_SEQPACKET
 * socket pair, and a simulated platform (installed with simdev_install) matches and opens the
 * plugged devices exactly as the hidraw backend matches hidraw nodes. The transport above it
 * runs unchanged, including the shared poll/eventfd event loop and the output-report send.
 *
 * Packet format (both directions, one SOCK_SEQPACKET packet = one HID report):
 *   byte 0      report id. Always present, also for a descriptor without Report ID items, where
 *               it is 0 (hidraw strips or adds nothing here: the simulated platform passes the
 *               packet through as it stands).
 *   byte 1      link-control byte: bit 0 (0x01) the report continues the previous report's
 *               packet, bit 1 (0x02) more reports of this packet follow; other bits 0.
 *   byte 2...   payload, then zeros up to the full length.
 *   length      host to device: always the full report, report count + 1 bytes (the id byte
 *               plus the row's report count), the unused tail zero-filled.
 *               device to host: whatever one write() holds; the host accepts 2 bytes up to its
 *               maximum input report size + 1 and treats every byte after byte 1 as payload
 *               (zero padding included). A longer packet is cut to that size.
 *
 * The default descriptor (simdev_default_rdesc) declares report id 1 with one input and one
 * output report of report count 63 and report size 8: every packet is 64 bytes, 62 of them
 * payload, like a full-speed interrupt endpoint with a 64-byte maximum packet size.
 *
 * Threads: every function may be called from any thread; the registry of plugged devices is
 * guarded by one mutex that is never held while a host callback runs. The device fd is the
 * test's own: reading it blocks until the host sends an output report. After an unplug the same
 * descriptor number reads end of file (0) and swallows write()s (it then refers to /dev/null),
 * so a station writing after the unplug never gets SIGPIPE; send() on it fails with ENOTSOCK.
 */
#ifndef ORVALON_SIMDEVICE_H
#define ORVALON_SIMDEVICE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct simdev simdev_t;

/* Plugs in a simulated HID device (vid, pid, report descriptor, copied). Several may exist at
   once: the simulated platform's matching sees every plugged one against the transport's match
   lists, and 0 or 2 and more matching devices make the open fail. A plugged device can be held
   open by one host at a time (a second open fails, like the hidraw backend's flock).
   NULL when memory or the socket pair cannot be had, or rdesc_len exceeds 4096. */
simdev_t *simdev_new(uint16_t vid, uint16_t pid, const uint8_t *rdesc, size_t rdesc_len);

/* Writes the standard station descriptor (see above) into out; returns its length, or 0 when
   cap is too small. */
size_t simdev_default_rdesc(uint8_t *out, size_t cap);

/* Like simdev_default_rdesc with report id report_id (0: no Report ID item, packets still carry
   a 0 id byte) and input and output report count count (1 to 255). */
size_t simdev_rdesc(uint8_t *out, size_t cap, uint8_t report_id, uint8_t count);

void simdev_install(void);   /* hid_set_platform(the simulated platform) */
void simdev_uninstall(void); /* hid_set_platform(NULL): the hidraw default again */

/* Device side of the socket pair (owned by the simdev, valid until simdev_free): each read()
   returns one output report exactly as the host sent it; each write() of one buffer delivers
   one input report to the host. O_CLOEXEC, blocking. Reports written while no host holds the
   device open are discarded at the next open, as a hidraw node does. A write blocks only when
   the host has stopped reading (about 200 reports queued). */
int simdev_fd(simdev_t *d);

/* Pacing like a full-speed interrupt endpoint: at most one report per direction per
   us_per_report microseconds (0 = none, the default). The host's send of an output report
   waits for its slot; input reports are handed to the host no faster. Takes effect at once,
   also on an open host. */
void simdev_set_pacing_us(simdev_t *d, unsigned us_per_report);

/* The host sees the removal exactly once, after it has read the input reports already sent;
   the device is no longer matched by later opens. Idempotent. */
void simdev_unplug(simdev_t *d);

/* Unplugs if needed and frees; the device fd is closed. NULL is ignored. */
void simdev_free(simdev_t *d);

/* Bytes the device wrote that the host has not read yet (0 once the host's run loop took every
   input report), or -1. */
int simdev_pending_input(simdev_t *d);

/* Number of times a host currently holds this device open (0 or 1). */
int simdev_host_open(simdev_t *d);

#ifdef __cplusplus
}
#endif

#endif
