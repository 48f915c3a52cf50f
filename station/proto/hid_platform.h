/*
 * The HID platform layer: the few device operations the HID transport needs, as a table of
 * functions, so that the transport's logic (report table, cutting, reassembly, pipes, threads)
 * is the same on every platform. The product's backend is Linux hidraw; tests install a
 * simulated device through the same table.
 *
 * Threads: open, elements, max_input_report_size and close run on the thread that opens and
 * closes the transport. run runs on the transport's run-loop thread and calls both callbacks on
 * that thread. send_output runs on the transport's writer thread, concurrently with run. stop
 * may be called from any thread at any time after open and before close.
 */
#ifndef ORVALON_HID_PLATFORM_H
#define ORVALON_HID_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An opened device of some backend; opaque to the transport. */
typedef struct hid_device hid_device_t;

/* Element types the transport looks at; everything else (feature reports) is HID_ELEMENT_OTHER. */
enum hid_element_type { HID_ELEMENT_OTHER = 0, HID_ELEMENT_INPUT = 1, HID_ELEMENT_OUTPUT = 2 };

/* One report element: a main item of the report descriptor, in descriptor order. */
typedef struct hid_element
{
    int type;              /* enum hid_element_type */
    uint32_t report_size;  /* bits per field */
    uint32_t report_id;    /* 0 when the descriptor has no Report ID items */
    uint32_t report_count; /* number of fields */
} hid_element_t;

/* One input report: report[0] is the report id (0 for a device without report ids), len counts
   it. result is 0 for a report read successfully, anything else for a failed delivery. The
   buffer is the one given to run and is reused for the next report. */
typedef void (*hid_input_report_fn)(void *ctx, int result, const uint8_t *report, size_t len);
/* The device is gone; called at most once per run. */
typedef void (*hid_removal_fn)(void *ctx);

typedef struct hid_platform_ops
{
    /* Finds the devices that match any pair (vids[i], pids[i]) of the two parallel lists, which
       end at the first entry whose vendor or product id is 0. Exactly one match is opened, as
       exclusively as the platform allows. 0 and *out set; -1 when none matches, more than one
       matches, or the device cannot be opened or described. */
    int (*open)(const uint16_t *vids, const uint16_t *pids, hid_device_t **out);
    /* The device's elements in platform order; *list stays valid until close. Count, or -1. */
    long (*elements)(hid_device_t *dev, const hid_element_t **list);
    /* Largest input report in bytes, the report id byte included when ids are used; -1 when
       unknown. */
    long (*max_input_report_size)(hid_device_t *dev);
    /* Delivers input reports into buf (cap bytes; a longer report is cut) and the removal, on
       the calling thread, until stop. After the removal it only waits for stop. Returns 0 once
       stopped (at once when stop came first), -1 on a failure of the wait itself. */
    int (*run)(hid_device_t *dev, uint8_t *buf, size_t cap, hid_input_report_fn on_report,
               hid_removal_fn on_removal, void *ctx);
    /* Makes run return; sticky: a stop before run starts makes run return at once. */
    void (*stop)(hid_device_t *dev);
    /* Sends one output report: report[0] == report_id, len = the full report with the id byte.
       Blocks until the platform took it. 0, or -1 (device gone or refused). */
    int (*send_output)(hid_device_t *dev, uint8_t report_id, const uint8_t *report, size_t len);
    /* Releases the device; only after run has returned (or never ran) and no send is running. */
    void (*close)(hid_device_t *dev);
} hid_platform_ops_t;

/* Selects the platform for every later hid_open, process-wide (set it before opening; an open
   transport keeps the table it opened with). NULL restores the Linux hidraw default. */
void hid_set_platform(const hid_platform_ops_t *ops);
/* The table hid_open uses now. */
const hid_platform_ops_t *hid_platform(void);

/* 1 when (vid, pid) is a pair of the two parallel match lists, which end at the first entry
   whose vendor or product id is 0; else 0. For backends' matching. */
int hid_match_lists_contain(const uint16_t *vids, const uint16_t *pids, unsigned long vid,
                            unsigned long pid);

/* The Linux hidraw backend. */
extern const hid_platform_ops_t hid_platform_hidraw;

#ifdef __cplusplus
}
#endif

#endif
