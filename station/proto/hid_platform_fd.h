/*
 * The descriptor-backed HID device shared by the hidraw backend and the simulated device of
 * the tests: one descriptor carrying one report per read and per write (a hidraw node, or one
 * end of a SOCK_SEQPACKET socket pair), its parsed report descriptor, and an eventfd stop.
 *
 * Threads: hid_fd_run runs on one thread (the transport's run loop) and is the only reader of
 * the descriptor; hid_fd_send_output runs on another (the writer); hid_fd_stop and
 * hid_fd_set_pacing_us on any. hid_fd_close only once neither run nor a send is active.
 *
 * Removal: POLLHUP or POLLERR without data left, or a read failing with anything but EINTR
 * and EAGAIN (hidraw: EIO, ENODEV), is the removal. It is reported once; the descriptor is then
 * left out of the poll set, so the loop sleeps until its stop instead of spinning on a node that
 * stays readable forever. Reports still queued before the removal are delivered first.
 */
#ifndef ORVALON_HID_PLATFORM_FD_H
#define ORVALON_HID_PLATFORM_FD_H

#include <stddef.h>
#include <stdint.h>

#include "hid_platform.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* Reads carry no id byte when the descriptor has no report ids (hidraw): put a 0 in front. */
    HID_FD_PREPEND_ID = 1 << 0,
    /* The descriptor is a socket: send with MSG_NOSIGNAL, so a gone peer never raises SIGPIPE. */
    HID_FD_SOCKET = 1 << 1
};

/* Wraps fd (taken over: closed here on failure, and by hid_fd_close) with the parsed report
   descriptor rdesc. flags: HID_FD_*. NULL when the descriptor does not parse or no memory or
   eventfd can be had. */
hid_device_t *hid_fd_device_new(int fd, const uint8_t *rdesc, size_t rdesc_len, unsigned flags);
/* 1 when the report descriptor uses report ids. */
int hid_fd_uses_report_ids(const hid_device_t *dev);

long hid_fd_elements(hid_device_t *dev, const hid_element_t **list);
long hid_fd_max_input_report_size(hid_device_t *dev);
int hid_fd_run(hid_device_t *dev, uint8_t *buf, size_t cap, hid_input_report_fn on_report,
               hid_removal_fn on_removal, void *ctx);
void hid_fd_stop(hid_device_t *dev);
int hid_fd_send_output(hid_device_t *dev, uint8_t report_id, const uint8_t *report, size_t len);
void hid_fd_close(hid_device_t *dev);

/* At most one report per direction per us microseconds (0: no limit, the default). Models a
   full-speed interrupt endpoint for the simulated device; the hidraw backend leaves it at 0. */
void hid_fd_set_pacing_us(hid_device_t *dev, unsigned us);

#ifdef __cplusplus
}
#endif

#endif
