// Station message codec and test messages: golden bytes worked out by hand from the message
// layouts (little-endian, header length without the header), capacity bounds, refused inputs,
// truncated and oversized replies.
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <functional>
#include <vector>

#include "stn_codec.h"
#include "stn_test_msgs.h"

using BuildFn = std::function<int(uint8_t *, size_t)>;
// Parses n bytes at msg; on 0 puts a text of the decoded fields into *out.
using ParseFn = std::function<int(const uint8_t *, size_t, QByteArray *)>;
// Both function types are table columns, and QTest needs a metatype for each to store and fetch
// them.
Q_DECLARE_METATYPE(BuildFn)
Q_DECLARE_METATYPE(ParseFn)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text)); // blanks between bytes are skipped
}

// Six different bytes, so a reversed or shifted address shows up in the expected output.
const uint8_t kAddr[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// Builds an address field as it lies in memory, whatever the host's byte order. On a little-endian
// machine addr4(192, 168, 1, 10) has the value 0x0A01A8C0, yet its bytes are C0 A8 01 0A, which is
// what the static-ip row expects.
uint32_t addr4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v = 0;
    std::memcpy(&v, bytes, 4); // memory order, first octet first
    return v;
}

// The inverse of addr4: reads the octets back in memory order, so the text does not depend on the
// host's byte order either.
QByteArray dotted(uint32_t field)
{
    uint8_t b[4];
    std::memcpy(b, &field, 4);
    return QByteArray::number(b[0]) + '.' + QByteArray::number(b[1]) + '.'
        + QByteArray::number(b[2]) + '.' + QByteArray::number(b[3]);
}

// Two lower-case digits per byte without separators, so cutting the text to 16 characters shows 8
// bytes.
QByteArray bytesText(const uint8_t *p, size_t n)
{
    return QByteArray(reinterpret_cast<const char *>(p), int(n)).toHex();
}

// A message whose header announces len payload bytes of the given type, all present.
QByteArray message(uint16_t type, int len, char fill = '\x11')
{
    // The fill covers the header too, which is then overwritten low byte first: a length of 1009 =
    // 0x03F1 gives F1 03. len must fit in 16 bits, otherwise header and size would disagree.
    QByteArray m(4 + len, fill);
    m[0] = char(type & 0xFF);
    m[1] = char(type >> 8);
    m[2] = char(len & 0xFF);
    m[3] = char(len >> 8);
    return m;
}

// Runs a parser on an exact-size heap copy, so the sanitizer sees any read past the input.
int runParser(const ParseFn &fn, const QByteArray &bytes, QByteArray *out)
{
    // Empty input is passed on as a null pointer with size 0, since data() of an empty vector need
    // not be null. The zero-length prefix in parsers() takes this path, so parsers must refuse
    // null.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    return fn(exact.empty() ? nullptr : exact.data(), exact.size(), out);
}

// The two status parsers share a signature and a message struct, so one adapter serves both. The
// text is written even when the parser refuses, so callers have to look at the return code first.
ParseFn statusParser(int (*parse)(stn_status_msg_t *, const uint8_t *, size_t))
{
    return [parse](const uint8_t *m, size_t n, QByteArray *out) {
        stn_status_msg_t d = {};
        int rc = parse(&d, m, n);
        *out = "status=" + QByteArray::number(d.status);
        return rc;
    };
}

// Adapters that bring the parsers, each with its own output struct, to the one ParseFn shape, so
// that a single table and a single test body can cover them. The members have default values, so a
// plain Parsers object is ready to use. Some adapters expect a full message with header, the later
// ones a bare payload.
struct Parsers {
    // The type is printed in hex and the length in decimal, so expected texts mix both: "type=5
    // len=65535" would be type 0x0005 with length 0xFFFF.
    ParseFn header = [](const uint8_t *m, size_t n, QByteArray *out) {
        stn_msg_hdr_t h = {};
        int rc = stn_parse_header(&h, m, n);
        *out = "type=" + QByteArray::number(h.type, 16) + " len=" + QByteArray::number(h.length);
        return rc;
    };
    ParseFn status = statusParser(stn_parse_status);
    ParseFn rfStatus = statusParser(stn_parse_rf_status);
    ParseFn fwStatus = [](const uint8_t *m, size_t n, QByteArray *out) {
        stn_fw_status_msg_t d = {};
        int rc = stn_parse_fw_status(&d, m, n);
        *out = "status=" + QByteArray::number(d.status);
        return rc;
    };
    // The text is built only after success because the decoded length decides how many value bytes
    // are read; after a refusal that length could not be relied on. At most the first 8 value
    // bytes are shown.
    ParseFn configValue = [](const uint8_t *m, size_t n, QByteArray *out) {
        auto d = std::make_unique<stn_config_value_msg_t>();
        int rc = stn_parse_config_value(d.get(), m, n);
        if (rc == 0)
            *out = "len=" + QByteArray::number(d->hdr.length) + " "
                + bytesText(d->value, d->hdr.length).left(16);
        return rc;
    };
    // Eight data bytes are printed whatever the event type, so a row can tell bytes that were
    // copied, cleared to 00 or left at the EE fill. The type is printed in hex, which makes a
    // marked type such as 0x10099 visible.
    ParseFn rfEvent = [](const uint8_t *m, size_t n, QByteArray *out) {
        rf_coupling_event_t e;
        std::memset(e.data, 0xEE, sizeof e.data); // shows what the parser leaves untouched
        int rc = stn_parse_rf_event(&e, m, n);
        *out = "type=" + QByteArray::number(e.type, 16) + " " + bytesText(e.data, 8);
        return rc;
    };
    ParseFn btStatus = [](const uint8_t *m, size_t n, QByteArray *out) {
        stn_bt_status_msg_t d = {};
        int rc = stn_parse_bt_status(&d, m, n);
        *out = "status=" + QByteArray::number(d.status);
        return rc;
    };
    // The counters are unsigned: FF FF FF FF has to come out as 4294967295, not -1.
    ParseFn rfStats = [](const uint8_t *m, size_t n, QByteArray *out) {
        stn_rf_packet_stats_msg_t d = {};
        int rc = stn_parse_rf_packet_stats(&d, m, n);
        *out = QByteArray::number(d.first) + "," + QByteArray::number(d.last) + ","
            + QByteArray::number(d.nb);
        return rc;
    };
    // Payload parsers.
    ParseFn i32 = [](const uint8_t *m, size_t n, QByteArray *out) {
        int32_t v = 0;
        int rc = stn_parse_i32(&v, m, n);
        *out = QByteArray::number(v);
        return rc;
    };
    // Only the first four SSID bytes are printed, while the length is printed separately. That way
    // the clamped 32-byte name in scan-entry-len200 still gives a short text.
    ParseFn scanEntry = [](const uint8_t *m, size_t n, QByteArray *out) {
        wifi_ap_t ap = {};
        int rc = stn_parse_scan_entry(&ap, m, n);
        *out = "len=" + QByteArray::number(ap.ssid_len) + " scan=" + QByteArray::number(ap.scan_byte)
            + " sec=" + QByteArray::number(ap.security) + " sig=" + QByteArray::number(ap.signal_level)
            + " ssid=" + QByteArray(reinterpret_cast<const char *>(ap.ssid), 4)
            + " extra=" + bytesText(ap.extra, 8);
        return rc;
    };
    // Prints the five addresses in the order address, netmask, gateway and the two DNS servers.
    // The payload's first four bytes do not appear in this text.
    ParseFn ipInfo = [](const uint8_t *m, size_t n, QByteArray *out) {
        stn_ip_info_t d = {};
        int rc = stn_parse_ip_info(&d, m, n);
        *out = dotted(d.ip.address) + " " + dotted(d.ip.netmask) + " " + dotted(d.ip.gateway) + " "
            + dotted(d.ip.dns1) + " " + dotted(d.ip.dns2);
        return rc;
    };
    // Makes an adapter for any of the hello parsers, which share one reply struct. It is static,
    // so rows can call it without a Parsers object. The version is printed in hex and the product
    // id in decimal, so a last byte of F4 reads as 244.
    static ParseFn hello(int (*parse)(stn_hello_reply_t *, const uint8_t *, size_t))
    {
        return [parse](const uint8_t *m, size_t n, QByteArray *out) {
            stn_hello_reply_t h = {};
            int rc = parse(&h, m, n);
            *out = QByteArray(reinterpret_cast<const char *>(h.station_id), 17) + " fw="
                + QByteArray::number(h.fw_version, 16) + " pid=" + QByteArray::number(h.product_id);
            return rc;
        };
    }
};

// The address-less hello payload: id text, then the bytes after it.
QByteArray helloPayload(const char *tail)
{
    // The id text takes 17 bytes and the tail starts right after it. The tails of the hello rows
    // add 6, 8 and 9 bytes, giving payloads of 23, 25 and 26 bytes, the numbers in the parsers'
    // names.
    return QByteArray("70:ee:50:00:00:01") + hex(tail);
}

} // namespace

// Table-driven checks of both directions. Builder rows hold a call and its exact bytes, refused
// rows a call that must fail despite ample room, and parser rows the input, return code and
// decoded text. oversizedLengths() alone has no table, because it runs the same lengths over
// several parsers.
class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void builders_data();
    void builders();
    void refusedInputs_data();
    void refusedInputs();
    void parsers_data();
    void parsers();
    void oversizedLengths();
    void macText_data();
    void macText();
};

// Each row wraps one builder call in a lambda that takes just a buffer and a capacity, so
// builders() can repeat the call with an exact, a short and a null buffer.
void TestCodec::builders_data()
{
    QTest::addColumn<BuildFn>("build");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("capped"); // takes a capacity (all but the bare header)

    // This buffer and the values below are captured by value: the lambdas run after this function
    // has returned and its locals are gone.
    const QByteArray chunk(1008, '\xAB');
    wifi_join_t join = {0, 0x84, 8, 4, 0x11, 0};
    ipv4_settings_t ip = {addr4(192, 168, 1, 10), addr4(255, 255, 255, 0), addr4(192, 168, 1, 1),
                          addr4(8, 8, 8, 8), addr4(1, 1, 1, 1)};
    // Ascending bytes make a shifted or reversed nonce visible in the hello row.
    uint8_t nonce[16];
    for (int i = 0; i < 16; i++)
        nonce[i] = uint8_t(i);

    // type 0x0005, length 0
    QTest::newRow("header") << BuildFn([](uint8_t *b, size_t) { return stn_build_header(b, 5, 0); })
                            << hex("05 00 00 00") << false;
    // All four bytes are zero, so the test depends on the buffer being filled with 0x5A beforehand
    // to show that they were really written.
    QTest::newRow("ping") << BuildFn([](uint8_t *b, size_t c) { return stn_build_ping(b, c); })
                          << hex("00 00 00 00") << true;
    // one zero byte
    QTest::newRow("reboot") << BuildFn([](uint8_t *b, size_t c) { return stn_build_reboot(b, c); })
                            << hex("17 00 01 00 00") << true;
    // kind 1, size 300000 = 0x000493E0, chunk 1008 = 0x03F0
    QTest::newRow("fw-begin")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_fw_begin(b, c, 300000); })
        << hex("13 00 07 00 01 E0 93 04 00 F0 03") << true;
    // An odd-sized chunk goes out without padding, unlike an odd-sized config value.
    QTest::newRow("fw-chunk-3") << BuildFn([](uint8_t *b, size_t c) {
        const uint8_t d[3] = {0xAA, 0xBB, 0xCC};
        return stn_build_fw_chunk(b, c, d, 3);
    }) << hex("15 00 03 00 AA BB CC") << true;
    // A null pointer is accepted as long as the count is 0; with a count of 3 the same pointer is
    // refused in fw-chunk-no-data.
    QTest::newRow("fw-chunk-empty")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_fw_chunk(b, c, nullptr, 0); })
        << hex("15 00 00 00") << true;
    // The largest chunk accepted, with 1008 = 0x03F0 sent as F0 03. The refused counterpart is
    // fw-chunk-1009.
    QTest::newRow("fw-chunk-1008") << BuildFn([chunk](uint8_t *b, size_t c) {
        return stn_build_fw_chunk(b, c, reinterpret_cast<const uint8_t *>(chunk.data()), 1008);
    }) << (hex("15 00 F0 03") + chunk) << true;
    // kind, then the text without its terminator: length = 8 + 1
    QTest::newRow("fw-url")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_fw_url(b, c, 1, "http://a"); })
        << hex("18 00 09 00 01 68 74 74 70 3A 2F 2F 61") << true;
    // time 0x01020304, then 16 nonce bytes
    QTest::newRow("hello") << BuildFn([nonce](uint8_t *b, size_t c) {
        return stn_build_hello(b, c, 0x01020304u, nonce);
    }) << hex("03 00 14 00 04 03 02 01 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F") << true;
    // index 0, item 7
    QTest::newRow("config-get")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_get_config(b, c, 0, 7); })
        << hex("20 00 02 00 00 07") << true;
    // index, item, 3 value bytes, one padding byte: length 6
    QTest::newRow("config-set-odd") << BuildFn([](uint8_t *b, size_t c) {
        const uint8_t v[3] = {1, 2, 3};
        return stn_build_set_config(b, c, 0, 8, v, 3);
    }) << hex("22 00 06 00 00 08 01 02 03 00") << true;
    // Index, item and 4 value bytes make 6, the same length as the padded 3-byte value above, so
    // the length alone does not reveal the padding.
    QTest::newRow("config-set-even") << BuildFn([](uint8_t *b, size_t c) {
        const uint8_t v[4] = {1, 2, 3, 4};
        return stn_build_set_config(b, c, 0, 5, v, 4);
    }) << hex("22 00 06 00 00 05 01 02 03 04") << true;
    // an empty value travels as two zero bytes
    QTest::newRow("config-set-empty")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_set_config(b, c, 0, 30, nullptr, 0); })
        << hex("22 00 04 00 00 1E 00 00") << true;
    // index 255 (all), item 12
    QTest::newRow("config-delete-all")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_delete_config(b, c, 255, 12); })
        << hex("25 00 02 00 FF 0C") << true;
    // The 16-bit argument goes out low byte first: 0x1234 becomes 34 12.
    QTest::newRow("blob-read")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_blob_read(b, c, 0x1234); })
        << hex("24 00 02 00 34 12") << true;
    // Two texts of 17 characters give 34 = 0x22 payload bytes, without terminators. Letter case is
    // passed through unchanged, which is why the two addresses differ in it.
    QTest::newRow("change-mac") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_change_mac(b, c, "70:ee:50:00:00:01", "70:EE:50:00:00:02");
    }) << (hex("27 00 22 00") + "70:ee:50:00:00:01" + "70:EE:50:00:00:02") << true;
    QTest::newRow("wifi-init") << BuildFn([](uint8_t *b, size_t c) { return stn_build_wifi_init(b, c); })
                               << hex("30 00 00 00") << true;
    QTest::newRow("wifi-scan") << BuildFn([](uint8_t *b, size_t c) { return stn_build_wifi_scan(b, c); })
                               << hex("31 00 00 00") << true;
    // SSID length, 0, SSID
    QTest::newRow("scan-ssid") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_scan_ssid(b, c, reinterpret_cast<const uint8_t *>("abc"), 3);
    }) << hex("32 00 05 00 03 00 61 62 63") << true;
    // A 32-byte SSID still fits: 2 + 32 = 34 = 0x22 for the payload and 0x20 for the SSID length.
    // One byte more is refused in scan-ssid-33.
    QTest::newRow("scan-ssid-32") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_scan_ssid(b, c, reinterpret_cast<const uint8_t *>(
            "0123456789abcdef0123456789abcdef"), 32);
    }) << (hex("32 00 22 00 20 00") + "0123456789abcdef0123456789abcdef") << true;
    // Uses the layout of scan-ssid, so the payload length is 2 + 4 = 6.
    QTest::newRow("wifi-leave") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_leave(b, c, reinterpret_cast<const uint8_t *>("Home"), 4);
    }) << hex("37 00 06 00 04 00 48 6F 6D 65") << true;
    // head {0, security 0x84, key length 8, SSID length 4, scan byte 0x11, 0}, then the SSID
    // before the key, then the flag: length 25 + 4 + 8 = 37
    QTest::newRow("wifi-join") << BuildFn([join](uint8_t *b, size_t c) {
        return stn_build_wifi_join(b, c, &join, reinterpret_cast<const uint8_t *>("Home"),
                                   reinterpret_cast<const uint8_t *>("secret12"), 1);
    }) << hex("33 00 25 00 00000000 84000000 08000000 04000000 11000000 00000000"
              " 486F6D65 7365637265743132 01") << true;
    // 30000 ms = 0x7530
    QTest::newRow("dhcp")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_dhcp_start(b, c, 30000); })
        << hex("34 00 04 00 30 75 00 00") << true;
    // five addresses, first octet first
    QTest::newRow("static-ip")
        << BuildFn([ip](uint8_t *b, size_t c) { return stn_build_static_ip(b, c, &ip); })
        << hex("35 00 14 00 C0A8010A FFFFFF00 C0A80101 08080808 01010101") << true;
    // The zero argument still takes four bytes on the wire.
    QTest::newRow("netw-check")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_netw_check(b, c, 0); })
        << hex("3A 00 04 00 00 00 00 00") << true;
    // Both bytes of type 0x01B0 are non-zero and different, so a swapped or cut type would be
    // noticed.
    QTest::newRow("eth-link")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_eth_link_state(b, c); })
        << hex("B0 01 00 00") << true;
    // The coupling builders are reached through stn_rf_coupling_ops, so these rows also check that
    // its members lead to the right messages.
    QTest::newRow("coupling-start")
        << BuildFn([](uint8_t *b, size_t c) { return stn_rf_coupling_ops.build_start(b, c); })
        << hex("90 00 00 00") << true;
    QTest::newRow("coupling-stop")
        << BuildFn([](uint8_t *b, size_t c) { return stn_rf_coupling_ops.build_stop(b, c); })
        << hex("92 00 00 00") << true;
    QTest::newRow("coupling-accept")
        << BuildFn([](uint8_t *b, size_t c) { return stn_rf_coupling_ops.build_accept(b, c, kAddr); })
        << hex("91 00 06 00 01 02 03 04 05 06") << true;
    // Same payload as coupling-accept; only the type tells them apart, 0x94 here and 0x91 there.
    // Mixing up the two members would turn a refusal into an acceptance.
    QTest::newRow("coupling-decline")
        << BuildFn([](uint8_t *b, size_t c) { return stn_rf_coupling_ops.build_decline(b, c, kAddr); })
        << hex("94 00 06 00 01 02 03 04 05 06") << true;

    // Test messages: first byte 2, rate 7, channel 6, power 15, bandwidth 0, length 1024,
    // 1000 frames
    QTest::newRow("wifi-mfg-tx") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_mfg_test(b, c, 0x0110, 2, 7, 6, 15, 0, 1024, 1000);
    }) << hex("10 01 0D 00 02 07 06 0F 00 00 04 00 00 E8 03 00 00") << true;
    // the deferred record's type builds too; byte fields keep the low byte (0x1FF -> FF)
    QTest::newRow("wifi-mfg-0115-lowbyte") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_mfg_test(b, c, 0x0115, 2, 0x1FF, 0x10B, 1, 2, 0x01020304, 0);
    }) << hex("15 01 0D 00 02 FF 0B 01 02 04 03 02 01 00 00 00 00") << true;
    // address, hopping 1, frequency 2, modulation 3, channel 4, type 5, length 0x0153, power 7
    QTest::newRow("bt-tx") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_bt_mfg_tx_test(b, c, kAddr, 1, 2, 3, 4, 5, 0x0153, 7);
    }) << hex("40 01 0E 00 010203040506 01 02 03 04 05 5301 07") << true;
    // address, report period 0x0102 right after it, frequency 3, modulation 4, channel 5,
    // type 6, length 0x0153
    QTest::newRow("bt-rx") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_bt_mfg_rx_test(b, c, kAddr, 0x0102, 3, 4, 5, 6, 0x0153);
    }) << hex("41 01 0E 00 010203040506 0201 03 04 05 06 5301") << true;
    // frequency 0x0962 (16-bit), mode 1, modulation 2, power 3
    QTest::newRow("bt-carrier") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_bt_mfg_tx_carrier(b, c, 0x0962, 1, 2, 3);
    }) << hex("43 01 05 00 62 09 01 02 03") << true;
    // Four single-byte fields in argument order; the last one is 37 = 0x25.
    QTest::newRow("ble-dtm")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_ble_dtm_start(b, c, 1, 2, 3, 37); })
        << hex("45 01 04 00 01 02 03 25") << true;
    QTest::newRow("rf-packet-start")
        << BuildFn([](uint8_t *b, size_t c) { return stn_build_rf_mfg_packet_start(b, c, 2, 5); })
        << hex("38 01 02 00 02 05") << true;
    // Type 0x0100 has a zero low byte, so a builder that kept just one type byte would send a ping
    // header here.
    QTest::newRow("bt-enter") << BuildFn([](uint8_t *b, size_t c) { return stn_build_bt_mfg_enter(b, c); })
                              << hex("00 01 00 00") << true;
    QTest::newRow("bt-leave") << BuildFn([](uint8_t *b, size_t c) { return stn_build_bt_mfg_leave(b, c); })
                              << hex("05 01 00 00") << true;
}

// Guards against wrong byte orders, lengths, field orders and padding, and against a builder
// that writes past a buffer of exactly the message's size or into one byte too small.
void TestCodec::builders()
{
    QFETCH(BuildFn, build);
    QFETCH(QByteArray, expected);
    QFETCH(bool, capped);

    // Sized to the expected message, so a write past its end leaves the heap block, where a
    // sanitizer can see it. The 0x5A fill exposes bytes the builder skipped.
    std::vector<uint8_t> exact(size_t(expected.size()), 0x5A);
    QCOMPARE(build(exact.data(), exact.size()), int(expected.size()));
    // Compared as spaced hex text so that a failure prints readable bytes.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(exact.data()), int(exact.size())).toHex(' '),
             expected.toHex(' '));
    // The bare header builder is given no capacity and cannot notice a short buffer, so the
    // remaining checks do not apply to it.
    if (!capped)
        return;
    // One byte short must give -1 with the fill intact, so a builder has to compare the full
    // message size with the capacity before its first write. For a bare 4-byte message this buffer
    // has 3 bytes.
    std::vector<uint8_t> small(size_t(expected.size()) - 1, 0x5A);
    QCOMPARE(build(small.data(), small.size()), -1);
    QVERIFY(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0x5A; }));
    // The capacity claimed is ample, so the refusal has to come from the null pointer itself.
    QCOMPARE(build(nullptr, 4096), -1);
}

// Each row breaks one rule and keeps its other arguments acceptable where it can, so that a
// refusal points at the rule named in the row.
void TestCodec::refusedInputs_data()
{
    QTest::addColumn<BuildFn>("build");
    // Static because the lambdas keep a pointer into it and run after this function has returned.
    // At 2048 bytes it is longer than any count passed with it, so a builder that wrongly accepted
    // a row would still read valid memory.
    static const QByteArray big(2048, 'x');
    const uint8_t *p = reinterpret_cast<const uint8_t *>(big.constData());

    // One byte above the 1008-byte payload limit.
    QTest::newRow("fw-chunk-1009") << BuildFn([p](uint8_t *b, size_t c) { return stn_build_fw_chunk(b, c, p, 1009); });
    QTest::newRow("fw-chunk-no-data") << BuildFn([](uint8_t *b, size_t c) { return stn_build_fw_chunk(b, c, nullptr, 3); });
    // Index and item count towards the limit: 2 + 1007 = 1009 is already over 1008, before any
    // padding.
    QTest::newRow("config-set-1007") << BuildFn([p](uint8_t *b, size_t c) { return stn_build_set_config(b, c, 0, 7, p, 1007); });
    // The kind byte takes one place, so a text of 1008 characters makes 1009. The temporary made
    // by left() lives until the call has returned, which keeps the pointer valid.
    QTest::newRow("fw-url-1008") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_fw_url(b, c, 1, big.left(1008).constData());
    });
    QTest::newRow("scan-ssid-33") << BuildFn([p](uint8_t *b, size_t c) { return stn_build_wifi_scan_ssid(b, c, p, 33); });
    QTest::newRow("leave-ssid-33") << BuildFn([p](uint8_t *b, size_t c) { return stn_build_wifi_leave(b, c, p, 33); });
    // The key length of 8 is fine, as in the wifi-join row, so only the SSID length of 33 can
    // cause the refusal.
    QTest::newRow("join-ssid-33") << BuildFn([p](uint8_t *b, size_t c) {
        wifi_join_t j = {0, 0x84, 8, 33, 0, 0};
        return stn_build_wifi_join(b, c, &j, p, p, 0);
    });
    // The reverse case: the SSID length of 4 is fine and the key length of 65 is not.
    QTest::newRow("join-key-65") << BuildFn([p](uint8_t *b, size_t c) {
        wifi_join_t j = {0, 0x84, 65, 4, 0, 0};
        return stn_build_wifi_join(b, c, &j, p, p, 0);
    });
    // The first address is one character short here, and the next row makes the second one too
    // long, so both arguments have to be checked.
    QTest::newRow("mac-16-chars") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_change_mac(b, c, "70:ee:50:00:00:0", "70:ee:50:00:00:02");
    });
    QTest::newRow("mac-18-chars") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_change_mac(b, c, "70:ee:50:00:00:01", "70:ee:50:00:00:021");
    });
    // This builder takes the message type as an argument. It accepts 0x0110 and 0x0115 in the
    // builders table but must refuse 0x0112.
    QTest::newRow("wifi-mfg-stop-type") << BuildFn([](uint8_t *b, size_t c) {
        return stn_build_wifi_mfg_test(b, c, 0x0112, 2, 0, 0, 0, 0, 0, 0);
    });
    // Ignores the buffer it is handed and passes null, since the bare header builder can fail in
    // no other way shown here.
    QTest::newRow("no-buffer-header") << BuildFn([](uint8_t *, size_t) { return stn_build_header(nullptr, 5, 0); });
}

// Guards against builders that send oversized or malformed values (station-derived SSID and
// key lengths above the fields, chunks above the payload limit) when the buffer has room.
void TestCodec::refusedInputs()
{
    QFETCH(BuildFn, build);
    // With 4096 bytes there is room for the largest message, 4 + 1008, so -1 cannot be blamed on
    // the capacity. The intact fill shows that values are checked before anything is written.
    std::vector<uint8_t> buf(4096, 0x5A);
    QCOMPARE(build(buf.data(), buf.size()), -1);
    QVERIFY(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0x5A; }));
}

// Rows with return code -1 leave the decoded text empty, because parsers() stops before comparing
// it.
void TestCodec::parsers_data()
{
    QTest::addColumn<ParseFn>("parse");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("decoded");
    Parsers p;

    QTest::newRow("header") << p.header << hex("05 00 00 00") << 0 << QByteArray("type=5 len=0");
    // the bare header parser checks nothing beyond its 4 bytes
    QTest::newRow("header-unchecked") << p.header << hex("04 00 FF FF") << 0 << QByteArray("type=4 len=65535");
    // -8: the station changed its network interface
    QTest::newRow("status-minus8") << p.status << hex("3F 00 04 00 F8 FF FF FF") << 0 << QByteArray("status=-8");
    // All announced bytes are present in this row and the next, so the refusal is about the length
    // itself: a status payload has to be exactly 4 bytes, neither 3 nor 5.
    QTest::newRow("status-len3") << p.status << hex("3F 00 03 00 F8 FF FF") << -1 << QByteArray();
    QTest::newRow("status-len5") << p.status << hex("3F 00 05 00 00 00 00 00 00") << -1 << QByteArray();
    // A valid message for the other status parser. Together with rf-status-wrong-type it proves
    // that the parsers, alike in layout, check the type.
    QTest::newRow("status-wrong-type") << p.status << hex("9F 00 04 00 00 00 00 00") << -1 << QByteArray();
    QTest::newRow("rf-status") << p.rfStatus << hex("9F 00 04 00 01 00 00 00") << 0 << QByteArray("status=1");
    QTest::newRow("rf-status-wrong-type") << p.rfStatus << hex("3F 00 04 00 00 00 00 00") << -1 << QByteArray();
    QTest::newRow("fw-status") << p.fwStatus << hex("14 00 01 00 01") << 0 << QByteArray("status=1");
    // A status without its byte must be an error and not be read as status 0.
    QTest::newRow("fw-status-empty") << p.fwStatus << hex("14 00 00 00") << -1 << QByteArray();
    QTest::newRow("config-value") << p.configValue << hex("21 00 03 00 61 62 63") << 0 << QByteArray("len=3 616263");
    // Unlike an empty status, an empty value is valid. The decoded text ends in a space because
    // the adapter writes the separator before the missing bytes.
    QTest::newRow("config-value-empty") << p.configValue << hex("21 00 00 00") << 0 << QByteArray("len=0 ");
    // The largest value accepted; oversizedLengths() refuses 1009. The text shows the first 8 fill
    // bytes of 0x11.
    QTest::newRow("config-value-1008") << p.configValue << message(0x21, 1008) << 0
                                       << QByteArray("len=1008 1111111111111111");
    QTest::newRow("config-value-wrong-type") << p.configValue << hex("22 00 01 00 61") << -1 << QByteArray();
    // an event without data keeps its type and leaves the data as it was
    QTest::newRow("rf-event-9a") << p.rfEvent << hex("9A 00 00 00") << 0 << QByteArray("type=9a eeeeeeeeeeeeeeee");
    // address, kind byte
    QTest::newRow("rf-event-offer") << p.rfEvent << hex("99 00 07 00 01 02 03 04 05 06 03") << 0
                                    << QByteArray("type=99 0102030405060300");
    // an offer without its address is marked so that nobody answers it
    QTest::newRow("rf-event-offer-short") << p.rfEvent << hex("99 00 03 00 01 02 03") << 0
                                          << QByteArray("type=10099 0000000000000000");
    // The four value bytes are copied and the other data bytes cleared, so the EE fill is gone
    // completely.
    QTest::newRow("rf-event-value") << p.rfEvent << hex("9D 00 04 00 78 56 34 12") << 0
                                    << QByteArray("type=9d 7856341200000000");
    // Too short a value still returns 0 and keeps its type, but the data is cleared, so a partial
    // value is not passed on. An offer that is too short has its type changed as well.
    QTest::newRow("rf-event-value-short") << p.rfEvent << hex("9E 00 02 00 78 56") << 0
                                          << QByteArray("type=9e 0000000000000000");
    // payload 2-9 into data 0-7; data 6 becomes 7 because payload 1 is 'F'
    QTest::newRow("rf-event-a5") << p.rfEvent << hex("A5 00 0A 00 00 46 11 22 33 44 55 66 77 88") << 0
                                 << QByteArray("type=a5 1122334455660788");
    // payload 2-9 into data 0-7; data 6 becomes payload 6
    QTest::newRow("rf-event-a8") << p.rfEvent << hex("A8 00 0A 00 00 00 11 22 33 44 55 66 77 88") << 0
                                 << QByteArray("type=a8 1122334455665588");
    // Nine payload bytes are one fewer than the copy of payload 2-9 needs, so nothing is copied
    // and the data is cleared.
    QTest::newRow("rf-event-a8-short") << p.rfEvent << hex("A8 00 09 00 00 00 11 22 33 44 55 66 77") << 0
                                       << QByteArray("type=a8 0000000000000000");
    QTest::newRow("bt-status") << p.btStatus << hex("06 01 01 00 05") << 0 << QByteArray("status=5");
    // The first byte alone would make a usable status, yet a length of 2 is refused: the payload
    // has to be exactly one byte.
    QTest::newRow("bt-status-len2") << p.btStatus << hex("06 01 02 00 05 00") << -1 << QByteArray();
    QTest::newRow("rf-stats") << p.rfStats << hex("3A 01 0C 00 01000000 02000000 FFFFFFFF") << 0
                              << QByteArray("1,2,4294967295");
    // Three 32-bit counters need 12 bytes. With 11 the last counter would be incomplete, so the
    // whole message is refused.
    QTest::newRow("rf-stats-len11") << p.rfStats << hex("3A 01 0B 00 01000000 02000000 FFFFFF") << -1
                                    << QByteArray();
    // payload parsers
    QTest::newRow("i32") << p.i32 << hex("F8 FF FF FF") << 0 << QByteArray("-8");
    // SSID length 4, scan byte 0x11, security 0x84, signal 60, "Home", 8 further bytes kept
    QTest::newRow("scan-entry") << p.scanEntry
                                << (hex("04 11 84 3C") + QByteArray("Home").leftJustified(32, '\0')
                                    + hex("0102030405060708"))
                                << 0 << QByteArray("len=4 scan=17 sec=132 sig=60 ssid=Home extra=0102030405060708");
    // a length above the 32-byte field is clamped
    QTest::newRow("scan-entry-len200") << p.scanEntry
                                       << (hex("C8 00 00 00") + QByteArray(32, 'A') + QByteArray(8, '\0'))
                                       << 0 << QByteArray("len=32 scan=0 sec=0 sig=0 ssid=AAAA extra=0000000000000000");
    // The leading 01000000 must be skipped for the addresses to line up; the expected text starts
    // with the second group, C0A8010A.
    QTest::newRow("ip-info") << p.ipInfo
                             << hex("01000000 C0A8010A FFFFFF00 C0A80101 08080808 01010101") << 0
                             << QByteArray("192.168.1.10 255.255.255.0 192.168.1.1 8.8.8.8 1.1.1.1");
    // id text, version byte 0x2A, a 32-bit value, a byte
    QTest::newRow("hello-23") << Parsers::hello(stn_parse_hello_23) << helloPayload("2A 01020304 05") << 0
                              << QByteArray("70:ee:50:00:00:01 fw=2a pid=250");
    // id text, 16-bit version 0x012A, a 32-bit value, two bytes
    QTest::newRow("hello-25") << Parsers::hello(stn_parse_hello_25) << helloPayload("2A 01 01020304 05 06") << 0
                              << QByteArray("70:ee:50:00:00:01 fw=12a pid=250");
    // as 25, then the product id
    QTest::newRow("hello-26") << Parsers::hello(stn_parse_hello_26) << helloPayload("2A 01 01020304 05 06 F4") << 0
                              << QByteArray("70:ee:50:00:00:01 fw=12a pid=244");
}

// Guards against parsers that read stale or absent bytes: each row is checked as given and,
// when valid, every proper prefix of it must be refused.
void TestCodec::parsers()
{
    QFETCH(ParseFn, parse);
    QFETCH(QByteArray, bytes);
    QFETCH(int, rc);
    QFETCH(QByteArray, decoded);

    QByteArray out;
    // The return code is compared before the text, since for a refused input the text means
    // nothing.
    QCOMPARE(runParser(parse, bytes, &out), rc);
    if (rc != 0)
        return;
    QCOMPARE(out, decoded);
    // Cuts a valid input at each length below its own. The 5-byte fw-status message is tried with
    // 0 to 4 bytes, and the header still announces the full payload once it is complete. This
    // requires valid rows to hold no surplus bytes, because a prefix without them would be
    // accepted.
    for (int k = 0; k < bytes.size(); k++) {
        QByteArray ignored;
        if (runParser(parse, bytes.left(k), &ignored) != -1)
            QFAIL(qPrintable(QString("prefix of %1 bytes accepted").arg(k)));
    }
}

// Guards against trusting a header that announces more than the 1008-byte payload limit,
// even when that many bytes are present.
void TestCodec::oversizedLengths()
{
    Parsers p;
    // Each parser is paired with a type it accepts, so a refusal cannot come from the type check.
    // The bare header parser is left out because it accepts a length of 65535, as header-unchecked
    // shows.
    const struct {
        const char *name;
        ParseFn fn;
        uint16_t type;
    } cases[] = {
        {"status", p.status, STN_MSG_STATUS},       {"rf-status", p.rfStatus, STN_MSG_RF_STATUS},
        {"fw-status", p.fwStatus, STN_MSG_FW_STATUS}, {"config", p.configValue, STN_MSG_CONFIG_VALUE},
        {"rf-event", p.rfEvent, STN_MSG_RF_OFFER},  {"bt-status", p.btStatus, STN_MSG_BT_STATUS},
        {"rf-stats", p.rfStats, STN_MSG_RF_MFG_PACKET_STATS},
    };
    for (const auto &c : cases) {
        // 1009 is the first length over the limit and 65535 the largest a 16-bit field can hold.
        for (int len : {1009, 4096, 65535}) {
            QByteArray out;
            if (runParser(c.fn, message(c.type, len), &out) != -1)
                QFAIL(qPrintable(QString("%1 accepted length %2").arg(c.name).arg(len)));
        }
    }
    // The checking header parser is called directly too. Unlike stn_parse_header, it has to apply
    // the payload limit itself.
    stn_msg_hdr_t h = {};
    const QByteArray m = message(STN_MSG_CONFIG_VALUE, 1009);
    QCOMPARE(stn_parse_msg_header(&h, reinterpret_cast<const uint8_t *>(m.constData()), size_t(m.size())), -1);
}

// Valid means 17 characters: six pairs of hex digits in either case, with colons between them.
// Each invalid row departs from that in its own way.
void TestCodec::macText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower") << QByteArray("70:ee:50:0a:bc:01") << true;
    QTest::newRow("upper") << QByteArray("70:EE:50:0A:BC:01") << true;
    QTest::newRow("dashes") << QByteArray("70-ee-50-0a-bc-01") << false;
    QTest::newRow("non-hex") << QByteArray("70:ee:50:0g:bc:01") << false;
    // 16 characters, because the last pair lacks a digit; the next row has 18.
    QTest::newRow("short") << QByteArray("70:ee:50:0a:bc:1") << false;
    QTest::newRow("long") << QByteArray("70:ee:50:0a:bc:011") << false;
    // The right length and the right number of digits and colons (12 + 5 = 17), but in the wrong
    // places, so counting characters is not enough.
    QTest::newRow("no-separators") << QByteArray("70ee500abc01:::::") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Guards against sending a malformed new station address to the station.
void TestCodec::macText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    // The function returns an int and only exactly 1 is taken as valid, so any other value
    // satisfies the rows that expect a refusal.
    QCOMPARE(stn_mac_text_valid(text.constData(), size_t(text.size())) == 1, valid);
}

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
