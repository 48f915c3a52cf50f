/* Manufacturing-test messages; the contracts are in stn_test_msgs.h. */
#include "stn_test_msgs.h"

#include "bytes.h"
#include "stn_msg_internal.h"

/* Byte fields take the low byte of what the caller passes. */
static void put_byte(uint8_t *buf, size_t cap, size_t off, unsigned v)
{
    /* Masking makes the narrowing explicit: 300 (0x12C) goes out as 44 (0x2C), and no range error
       is reported. */
    bytes_put_u8(buf, cap, off, (uint8_t)(v & 0xFFu));
}

/* Five message types share this one layout, so the caller picks the type; a type outside the list
   gets -1 before buf is touched. */
int stn_build_wifi_mfg_test(uint8_t *buf, size_t cap, uint16_t type, unsigned first,
                            unsigned rate, unsigned channel, unsigned power, unsigned bandwidth,
                            uint32_t length, uint32_t nb_frames)
{
    switch (type) {
    case STN_MSG_WIFI_MFG_TX:
    case STN_MSG_WIFI_MFG_RX:
    case STN_MSG_WIFI_MFG_UNMOD_TX:
    case STN_MSG_WIFI_MFG_PERM_TX_REC:
    case STN_MSG_WIFI_MFG_PERM_TX:
        break;
    default:
        return -1;
    }
    /* The last argument is the payload size: five single bytes and two 32-bit words make 13,
       filling offsets 4 to 16 behind the four-byte header. The size and the offsets below must
       change together. */
    int total = stn_msg_begin(buf, cap, type, 13);
    /* A total that is not positive goes back to the caller as it came, with no field written; the
       builders below that carry a payload do the same. */
    if (total > 0) {
        put_byte(buf, cap, 4, first);
        put_byte(buf, cap, 5, rate);
        put_byte(buf, cap, 6, channel);
        /* Power before bandwidth on the wire. */
        put_byte(buf, cap, 7, power);
        put_byte(buf, cap, 8, bandwidth);
        bytes_put_le32(buf, cap, 9, length);
        bytes_put_le32(buf, cap, 13, nb_frames);
    }
    return total;
}

int stn_build_bt_mfg_tx_test(uint8_t *buf, size_t cap, const uint8_t bd_addr[STN_MAC_LEN],
                             unsigned hopping, unsigned frequency, unsigned modulation,
                             unsigned channel, unsigned packet_type, uint16_t packet_length,
                             unsigned tx_power)
{
    /* C passes the array parameter as a plain pointer, so NULL is caught here but a short array is
       not; the caller must supply STN_MAC_LEN readable bytes. */
    if (!bd_addr)
        return -1;
    int total = stn_msg_begin(buf, cap, STN_MSG_BT_MFG_TX_TEST, 14);
    if (total > 0) {
        bytes_put(buf, cap, 4, bd_addr, STN_MAC_LEN);
        put_byte(buf, cap, 10, hopping);
        put_byte(buf, cap, 11, frequency);
        put_byte(buf, cap, 12, modulation);
        put_byte(buf, cap, 13, channel);
        put_byte(buf, cap, 14, packet_type);
        bytes_put_le16(buf, cap, 15, packet_length);
        put_byte(buf, cap, 17, tx_power);
    }
    return total;
}

/* The payload is 14 bytes as in the transmit test, but the 16-bit report period at offset 10
   replaces the hopping byte, which moves frequency and the fields after it up by one, and no power
   follows. */
int stn_build_bt_mfg_rx_test(uint8_t *buf, size_t cap, const uint8_t bd_addr[STN_MAC_LEN],
                             uint16_t report_period, unsigned frequency, unsigned modulation,
                             unsigned channel, unsigned packet_type, uint16_t packet_length)
{
    if (!bd_addr)
        return -1;
    int total = stn_msg_begin(buf, cap, STN_MSG_BT_MFG_RX_TEST, 14);
    if (total > 0) {
        bytes_put(buf, cap, 4, bd_addr, STN_MAC_LEN);
        bytes_put_le16(buf, cap, 10, report_period);
        put_byte(buf, cap, 12, frequency);
        put_byte(buf, cap, 13, modulation);
        put_byte(buf, cap, 14, channel);
        put_byte(buf, cap, 15, packet_type);
        bytes_put_le16(buf, cap, 16, packet_length);
    }
    return total;
}

/* Frequency takes two bytes here, not one as in the two tests above, so mode starts at offset 6. */
int stn_build_bt_mfg_tx_carrier(uint8_t *buf, size_t cap, uint16_t frequency, unsigned mode,
                                unsigned modulation, unsigned tx_power)
{
    int total = stn_msg_begin(buf, cap, STN_MSG_BT_MFG_TX_CARRIER_START, 5);
    if (total > 0) {
        bytes_put_le16(buf, cap, 4, frequency);
        put_byte(buf, cap, 6, mode);
        put_byte(buf, cap, 7, modulation);
        put_byte(buf, cap, 8, tx_power);
    }
    return total;
}

/* The packet length is a single byte here, so 256 would go out as 0. */
int stn_build_ble_dtm_start(uint8_t *buf, size_t cap, unsigned mode, unsigned frequency,
                            unsigned packet_type, unsigned packet_length)
{
    int total = stn_msg_begin(buf, cap, STN_MSG_BLE_DTM_START, 4);
    if (total > 0) {
        put_byte(buf, cap, 4, mode);
        put_byte(buf, cap, 5, frequency);
        put_byte(buf, cap, 6, packet_type);
        put_byte(buf, cap, 7, packet_length);
    }
    return total;
}

int stn_build_rf_mfg_packet_start(uint8_t *buf, size_t cap, unsigned direction,
                                  unsigned channel)
{
    int total = stn_msg_begin(buf, cap, STN_MSG_RF_MFG_PACKET_START, 2);
    if (total > 0) {
        put_byte(buf, cap, 4, direction);
        put_byte(buf, cap, 5, channel);
    }
    return total;
}

int stn_build_bt_mfg_enter(uint8_t *buf, size_t cap)
{
    return stn_msg_begin(buf, cap, STN_MSG_BT_MFG_ENTER, 0);
}

int stn_build_bt_mfg_leave(uint8_t *buf, size_t cap)
{
    return stn_msg_begin(buf, cap, STN_MSG_BT_MFG_LEAVE, 0);
}

int stn_parse_bt_status(stn_bt_status_msg_t *dst, const uint8_t *msg, size_t n)
{
    /* The order matters: dst->hdr.length is read only after stn_msg_payload has succeeded. A wrong
       length is found with the header already stored in dst, so dst must not be used after -1. */
    if (!dst || stn_msg_payload(&dst->hdr, msg, n, STN_MSG_BT_STATUS) != 0
        || dst->hdr.length != 1)
        return -1;
    return bytes_get_u8(msg, n, STN_HDR_LEN, &dst->status);
}

int stn_parse_rf_packet_stats(stn_rf_packet_stats_msg_t *dst, const uint8_t *msg, size_t n)
{
    /* Twelve bytes are exactly the three 32-bit words read below at offsets 4, 8 and 12; a longer
       payload is refused too. */
    if (!dst || stn_msg_payload(&dst->hdr, msg, n, STN_MSG_RF_MFG_PACKET_STATS) != 0
        || dst->hdr.length != 12)
        return -1;
    bytes_get_le32(msg, n, 4, &dst->first);
    bytes_get_le32(msg, n, 8, &dst->last);
    bytes_get_le32(msg, n, 12, &dst->nb);
    return 0;
}
