/*
 * Every parser of station input on the fuzzer's bytes, in a buffer of exactly their size.
 * Whole-message parsers must accept only a header whose announced payload is present and
 * within the payload limit; a scan entry's SSID length never exceeds its field; an offer
 * too short to hold an address is never reported as an offer.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "stn_codec.h"
#include "stn_test_msgs.h"

static void check_whole(int rc, const uint8_t *data, size_t size)
{
    if (rc != 0)
        return;
    stn_msg_hdr_t h;
    if (stn_parse_header(&h, data, size) != 0 || h.length > STN_MAX_PAYLOAD
        || (size_t)STN_HDR_LEN + h.length > size)
        abort();
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    stn_msg_hdr_t hdr;
    stn_parse_header(&hdr, data, size);
    check_whole(stn_parse_msg_header(&hdr, data, size), data, size);

    stn_status_msg_t st;
    check_whole(stn_parse_status(&st, data, size), data, size);
    check_whole(stn_parse_rf_status(&st, data, size), data, size);
    stn_fw_status_msg_t fw;
    check_whole(stn_parse_fw_status(&fw, data, size), data, size);
    static stn_config_value_msg_t cv;
    check_whole(stn_parse_config_value(&cv, data, size), data, size);
    stn_bt_status_msg_t bt;
    check_whole(stn_parse_bt_status(&bt, data, size), data, size);
    stn_rf_packet_stats_msg_t rs;
    check_whole(stn_parse_rf_packet_stats(&rs, data, size), data, size);

    rf_coupling_event_t ev;
    memset(&ev, 0, sizeof ev);
    if (stn_parse_rf_event(&ev, data, size) == 0) {
        check_whole(0, data, size);
        if ((ev.type == STN_MSG_RF_OFFER || ev.type == STN_MSG_RF_OFFER_0) && hdr.length < 7)
            abort();
    }

    /* Payload parsers see the same bytes as a payload. */
    int32_t v;
    stn_parse_i32(&v, data, size);
    wifi_ap_t ap;
    if (stn_parse_scan_entry(&ap, data, size) == 0 && ap.ssid_len > STN_SSID_MAX)
        abort();
    stn_ip_info_t ip;
    stn_parse_ip_info(&ip, data, size);
    stn_hello_reply_t hello;
    stn_parse_hello_23(&hello, data, size);
    stn_parse_hello_25(&hello, data, size);
    stn_parse_hello_26(&hello, data, size);
    stn_mac_text_valid((const char *)data, size);
    return 0;
}
