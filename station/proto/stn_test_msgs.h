/*
 * Manufacturing-test messages of the station (Wi-Fi, sub-GHz radio, Bluetooth, BLE), on the
 * header, conventions and builder/parser contracts of stn_codec.h. Test requests with an
 * empty payload are built with stn_build_header. Byte fields take the low byte of the value
 * passed. No state: any thread may call these.
 */
#ifndef ORVALON_STN_TEST_MSGS_H
#define ORVALON_STN_TEST_MSGS_H

#include "stn_codec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Manufacturing tests. Byte fields take the low byte of the value passed. */
/* type one of 0x0110, 0x0111, 0x0114, 0x0115, 0x0116; 17. */
int stn_build_wifi_mfg_test(uint8_t *buf, size_t cap, uint16_t type, unsigned first,
                            unsigned rate, unsigned channel, unsigned power, unsigned bandwidth,
                            uint32_t length, uint32_t nb_frames);
int stn_build_bt_mfg_tx_test(uint8_t *buf, size_t cap, const uint8_t bd_addr[STN_MAC_LEN],
                             unsigned hopping, unsigned frequency, unsigned modulation,
                             unsigned channel, unsigned packet_type, uint16_t packet_length,
                             unsigned tx_power);                                    /* 18 */
int stn_build_bt_mfg_rx_test(uint8_t *buf, size_t cap, const uint8_t bd_addr[STN_MAC_LEN],
                             uint16_t report_period, unsigned frequency, unsigned modulation,
                             unsigned channel, unsigned packet_type,
                             uint16_t packet_length);                               /* 18 */
int stn_build_bt_mfg_tx_carrier(uint8_t *buf, size_t cap, uint16_t frequency, unsigned mode,
                                unsigned modulation, unsigned tx_power);            /* 9 */
int stn_build_ble_dtm_start(uint8_t *buf, size_t cap, unsigned mode, unsigned frequency,
                            unsigned packet_type, unsigned packet_length);          /* 8 */
int stn_build_rf_mfg_packet_start(uint8_t *buf, size_t cap, unsigned direction,
                                  unsigned channel);                                /* 6 */
int stn_build_bt_mfg_enter(uint8_t *buf, size_t cap);               /* 0x0100, 4 */
int stn_build_bt_mfg_leave(uint8_t *buf, size_t cap);               /* 0x0105, 4 */

int stn_parse_bt_status(stn_bt_status_msg_t *dst, const uint8_t *msg, size_t n); /* 0x0106, 1 */
int stn_parse_rf_packet_stats(stn_rf_packet_stats_msg_t *dst, const uint8_t *msg, size_t n);

#ifdef __cplusplus
}
#endif

#endif
