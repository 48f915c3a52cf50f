/*
 * The USB HID transport of the station link: finds the one attached station, opens it
 * exclusively, and turns its HID reports into two byte pipes.
 *
 *   outbound  the link layer writes whole frames into hid_outbound_fd(); the writer thread reads
 *             up to 4096 bytes at a time (one packet) and cuts each packet into output reports.
 *   inbound   the run-loop thread reassembles input reports into packets and writes each packet
 *             into the inbound pipe; the link layer reads hid_inbound_fd(). The zero tail of
 *             each packet's last report stays in the stream. After the device is removed the
 *             pipe's write end is closed, so the reader sees end of file once it has drained.
 *
 * Threads: the opening thread calls hid_open and hid_close; the transport runs its run-loop
 * thread (input reports and the removal, on the platform's run) and its writer thread between
 * them. Nothing but the two pipes joins them; hid_is_present may be called from any thread.
 *
 * A zero-filled record is a closed transport. hid_open re-initialises every field, so a record
 * can be opened again after hid_close.
 */
#ifndef ORVALON_HID_TRANSPORT_H
#define ORVALON_HID_TRANSPORT_H

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include "hid_platform.h"
#include "hid_report.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HID_MAX_INPUT_REPORT = 65536, /* a device claiming a larger input report is refused */
    HID_SETTLE_MS = 1000          /* hid_open watches for an immediate removal this long */
};

typedef struct hid_transport
{
    int32_t n_reports;                     /* valid rows, 1 to HID_MAX_REPORTS once open */
    int32_t report_ids[HID_MAX_REPORTS];   /* report id of each row */
    int32_t report_sizes[HID_MAX_REPORTS]; /* report count of each row, 2 to 4096 */
    const hid_platform_ops_t *ops;         /* the platform this transport was opened with */
    hid_device_t *device;                  /* owned; released at close */
    long input_size;                       /* the maximum input report size + 1 */
    uint8_t *input_buf;                    /* input_size bytes, owned */
    int out_pipe[2];                       /* [0] writer thread, [1] link layer */
    int in_pipe[2];                        /* [0] link layer, [1] run loop; [1] is -1 once the
                                              device is removed; [1] is only accessed
                                              atomically */
    int stop_fd;                           /* eventfd: stops the writer and a blocked delivery */
    int stopping;                          /* atomic; set with stop_fd, read between reports */
    pthread_t runloop_thread;
    pthread_t writer_thread;
    int opened;                  /* 1 between a successful hid_open and hid_close */
    hid_reassembly_t reassembly; /* run-loop thread only */
} hid_transport_t;

/* Installs the two parallel, zero-terminated match lists (vendor ids, product ids). The pointers
   are stored: the lists must outlive every later open. Process-wide; set before opening. */
void hid_set_match_lists(const uint16_t *vids, const uint16_t *pids);

/* Fixed list pairs, vendor 0x7A31: product 1; 1 and 9; 2; 3 and 6; 4. Without a call the
   default lists hold products 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12. */
void hid_select_product_1(void);
void hid_select_products_1_9(void);
void hid_select_product_2(void);
void hid_select_products_3_6(void);
void hid_select_product_4(void);

/* Finds and opens the one matching device on the selected platform and starts both threads.
   Takes at least HID_SETTLE_MS when it succeeds. 0, or -1 with nothing left open or running:
   no device or more than one, an input or output element not 8 bits wide or with a count above
   4096, no row of count 2 or more, a missing or oversized maximum input report, no memory,
   pipes or threads, or the device gone again within HID_SETTLE_MS. t must be closed. */
int hid_open(hid_transport_t *t);

/* Stops and joins the writer, then the run loop, then closes the pipes and the device. Blocks
   while the writer finishes a send in progress (hidraw: up to the kernel's 5 s). Does nothing on
   a closed record. */
void hid_close(hid_transport_t *t);

/* 1 while open and the device has not been removed, else 0. Any thread. */
int hid_is_present(const hid_transport_t *t);

/* The link layer's ends: inbound read end (station packets), outbound write end (frames to the
   station). Valid from hid_open until hid_close, which closes them; -1 when closed. */
int hid_inbound_fd(const hid_transport_t *t);
int hid_outbound_fd(const hid_transport_t *t);

#ifdef __cplusplus
}
#endif

#endif
