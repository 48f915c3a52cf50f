// Station command requests against the simulated station's command behaviour, over the
// connection's real packet pipes (no link: the behaviour reads the request pipe and writes
// each reply with one write, as the link thread does).
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <functional>
#include <memory>
#include <vector>
#include <unistd.h>

#include "stationbehaviour.h"
#include "stn_conn.h"
#include "stn_requests.h"

using Request = std::function<int(stn_conn_t *)>;
using Setup = std::function<void(sb_t *)>;
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Setup)

namespace {

const uint8_t kModule[6] = {0x03, 0x00, 0x00, 0x12, 0x34, 0x56};

// Rows that get no reply end on the reply wait; it is kept short here.
constexpr unsigned kShortReplyWaitMs = 200;

// One connection with the station behaviour serving its pipes, with a short reply wait.
struct Station {
    stn_conn_t *conn = stn_conn_new();
    sb_t *sb = sb_new();
    Station()
    {
        if (conn)
            stn_set_reply_timeout_ms(conn, kShortReplyWaitMs);
        if (conn && sb)
            sb_run_on_fds(sb, conn->request_pipe[0], conn->reply_pipe[1]);
    }
    ~Station()
    {
        sb_free(sb);
        stn_conn_free(conn);
    }
    // The reply stream ends, as when the link thread is gone.
    void endStream()
    {
        sb_free(sb);
        sb = nullptr;
        close(conn->reply_pipe[1]);
        conn->reply_pipe[1] = -1;
    }
    QByteArray lastRequest(uint16_t *type = nullptr)
    {
        size_t n = sb_request_count(sb);
        if (n == 0)
            return QByteArray("none");
        uint8_t buf[1100];
        int len = sb_request(sb, n - 1, type, buf, sizeof buf);
        return QByteArray(reinterpret_cast<char *>(buf), len).toHex(' ');
    }
};

Setup status(uint16_t type, int32_t s)
{
    return [=](sb_t *sb) { sb_set_status(sb, type, s); };
}

Setup fault(uint16_t type, sb_fault_kind_t kind, int32_t arg = 0)
{
    return [=](sb_t *sb) { sb_add_fault(sb, type, 1, kind, arg); };
}

const Setup none = [](sb_t *) {};

} // namespace

class TestRequests : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void results_data();
    void results();
    void streamEnd();
    void abortWakesBlockedRequest();
    void replyWaitPerConnection();
    void connectionsKeepOwnState();
    void blobRead();
    void hello_data();
    void hello();
    void scan_data();
    void scan();
    void scanNames();
    void pairing_data();
    void pairing();
    void configItems();
    void configList();
    void firmware();
    void noReplyRequests();
    void changeMac();
};

void TestRequests::results_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("rc");

    // The common status mapping, for every request that uses it.
    const struct {
        const char *name;
        uint16_t type;
        Request fn;
    } mapped[] = {
        {"wifi-init", 0x0030, [](stn_conn_t *c) { return stn_wifi_init(c); }},
        {"release", 0x0038, [](stn_conn_t *c) { return stn_status_request(c, 0x0038); }},
        {"join", 0x0033, [](stn_conn_t *c) { return stn_wifi_join(c, nullptr); }},
        {"dhcp", 0x0034, [](stn_conn_t *c) { return stn_dhcp_start(c, 30000); }},
        {"static", 0x0035, [](stn_conn_t *c) { return stn_set_static_ip(c); }},
        {"leave", 0x0037, [](stn_conn_t *c) { return stn_wifi_leave(c); }},
        {"wifi-mfg-start", 0x0110, [](stn_conn_t *c) { return stn_wifi_mfg_start(c); }},
    };
    for (const auto &m : mapped) {
        const QByteArray n(m.name);
        QTest::newRow(n + "/status-0") << m.fn << none << 0;
        QTest::newRow(n + "/status-minus8") << m.fn << status(m.type, -8) << -3;
        QTest::newRow(n + "/status-1") << m.fn << status(m.type, 1) << -2;
        QTest::newRow(n + "/status-minus5") << m.fn << fault(m.type, SB_FAULT_STATUS, -5) << -2;
        QTest::newRow(n + "/wrong-type") << m.fn << fault(m.type, SB_FAULT_WRONG_TYPE) << -1;
        QTest::newRow(n + "/wrong-length") << m.fn << fault(m.type, SB_FAULT_WRONG_LENGTH) << -1;
        QTest::newRow(n + "/no-reply") << m.fn << fault(m.type, SB_FAULT_NO_REPLY) << -1;
        QTest::newRow(n + "/short") << m.fn << fault(m.type, SB_FAULT_SHORT, 4) << -1;
        QTest::newRow(n + "/length-1009") << m.fn << fault(m.type, SB_FAULT_LENGTH_FIELD, 1009) << -1;
    }

    // Requests with a mapping of their own.
    Request netwCheck = [](stn_conn_t *c) {
        int32_t raw = 12345;
        int rc = stn_netw_check(c, &raw);
        return rc == 0 || rc == -2 || rc == -3 ? rc * 1000 + raw : rc; // code and raw status
    };
    QTest::newRow("netw-check/status-1") << netwCheck << status(0x003A, 1) << 1;
    QTest::newRow("netw-check/status-0") << netwCheck << none << 0;
    QTest::newRow("netw-check/status-minus8") << netwCheck << status(0x003A, -8) << -3008;
    QTest::newRow("netw-check/status-minus5") << netwCheck << status(0x003A, -5) << -2005;
    QTest::newRow("netw-check/wrong-type") << netwCheck << fault(0x003A, SB_FAULT_WRONG_TYPE) << -1;

    // A station status of -1 is a status, not a transport failure.
    Request mfgStop = [](stn_conn_t *c) {
        int32_t raw = 12345;
        int rc = stn_wifi_mfg_stop(c, &raw);
        return rc == 0 ? raw * 10 : rc - 100;
    };
    QTest::newRow("wifi-mfg-stop/status-minus1") << mfgStop << status(0x0112, -1) << -10;
    QTest::newRow("wifi-mfg-stop/status-3") << mfgStop << status(0x0112, 3) << 30;
    QTest::newRow("wifi-mfg-stop/wrong-type") << mfgStop << fault(0x0112, SB_FAULT_WRONG_TYPE) << -101;
    QTest::newRow("wifi-mfg-stop/direction-2") << Request([mfgStop](stn_conn_t *c) {
        c->wifi_test.direction = 2;
        return mfgStop(c);
    }) << none << -101;
    QTest::newRow("wifi-mfg-start/direction-4") << Request([](stn_conn_t *c) {
        c->wifi_test.direction = 4;
        return stn_wifi_mfg_start(c);
    }) << none << -1;
    // A negative direction must not index the message-type table.
    QTest::newRow("wifi-mfg-start/direction-minus1") << Request([](stn_conn_t *c) {
        c->wifi_test.direction = -1;
        return stn_wifi_mfg_start(c);
    }) << none << -1;

    // Bluetooth mode: another status or another reply is a refusal.
    Request btEnter = [](stn_conn_t *c) { return stn_bt_mfg_enter(c); };
    QTest::newRow("bt-enter/status-0") << btEnter << none << 0;
    QTest::newRow("bt-enter/status-3") << btEnter << status(0x0100, 3) << -2;
    QTest::newRow("bt-enter/wrong-type") << btEnter << fault(0x0100, SB_FAULT_WRONG_TYPE) << -2;
    QTest::newRow("bt-enter/no-reply") << btEnter << fault(0x0100, SB_FAULT_NO_REPLY) << -1;
    QTest::newRow("bt-leave/status-9") << Request([](stn_conn_t *c) { return stn_bt_mfg_leave(c); })
                                       << status(0x0105, 9) << -2;
    // Bluetooth tests: the status byte itself.
    QTest::newRow("bt-tx/status-7") << Request([](stn_conn_t *c) { return stn_bt_mfg_tx_test(c); })
                                    << status(0x0140, 7) << 7;
    QTest::newRow("bt-rx/status-255") << Request([](stn_conn_t *c) { return stn_bt_mfg_rx_test(c); })
                                      << status(0x0141, 255) << 255;
    QTest::newRow("ble-start/wrong-length") << Request([](stn_conn_t *c) { return stn_ble_dtm_start(c); })
                                            << fault(0x0145, SB_FAULT_WRONG_LENGTH) << -1;
    QTest::newRow("bt-dut-stop/status-0") << Request([](stn_conn_t *c) { return stn_bt_mfg_dut_stop(c); })
                                          << none << 0;
    // RF tests and pairing requests: a refusal is -1.
    Request rfTest = [](stn_conn_t *c) {
        c->rf_test.msg_type = 0x0133;
        return stn_rf_mfg_test(c);
    };
    QTest::newRow("rf-test/status-0") << rfTest << none << 0;
    QTest::newRow("rf-test/status-1") << rfTest << status(0x0133, 1) << -1;
    QTest::newRow("rf-packet-start/status-2") << Request([](stn_conn_t *c) { return stn_rf_mfg_packet_start(c); })
                                              << status(0x0138, 2) << -1;
    QTest::newRow("rf-packet-stop") << Request([](stn_conn_t *c) {
        uint32_t f = 0, l = 0, nb = 0;
        int rc = stn_rf_mfg_packet_stop(c, &f, &l, &nb);
        return rc == 0 ? int(f * 100 + l * 10 + nb) : rc;
    }) << Setup([](sb_t *sb) { sb_set_rf_stats(sb, 1, 2, 3); }) << 123;
    QTest::newRow("coupling-start/status-1") << Request([](stn_conn_t *c) { return stn_rf_coupling_start(c); })
                                             << status(0x0090, 1) << -1;
    QTest::newRow("coupling-stop/status-0") << Request([](stn_conn_t *c) { return stn_rf_coupling_stop(c); })
                                            << none << 0;
    // Firmware status byte 1 is a refusal.
    QTest::newRow("fw-begin/status-0") << Request([](stn_conn_t *c) { return stn_fw_begin(c, 100); }) << none << 0;
    QTest::newRow("fw-begin/status-1") << Request([](stn_conn_t *c) { return stn_fw_begin(c, 100); })
                                       << status(0x0013, 1) << -1;
    QTest::newRow("fw-chunk/status-1") << Request([](stn_conn_t *c) {
        const uint8_t d[3] = {1, 2, 3};
        return stn_fw_chunk(c, d, 3);
    }) << status(0x0015, 1) << -1;
    QTest::newRow("fw-url/status-2") << Request([](stn_conn_t *c) { return stn_send_fw_url(c, "https://fw.example.test/x"); })
                                     << status(0x0018, 2) << 0;
    // Replies checked by type alone, or type and length.
    QTest::newRow("ping") << Request([](stn_conn_t *c) { return stn_ping(c); }) << none << 0;
    QTest::newRow("ping/wrong-type") << Request([](stn_conn_t *c) { return stn_ping(c); })
                                     << fault(0x0000, SB_FAULT_WRONG_TYPE) << -1;
    QTest::newRow("factory-reset") << Request([](stn_conn_t *c) { return stn_factory_reset(c); }) << none << 0;
    QTest::newRow("eth-link/state-0") << Request([](stn_conn_t *c) {
        int32_t st = 7;
        int rc = stn_eth_link_state(c, &st);
        return rc == 0 ? st : rc - 100;
    }) << status(0x01B0, 0) << 0;
    QTest::newRow("eth-link/wrong-length") << Request([](stn_conn_t *c) {
        int32_t st = 7;
        return stn_eth_link_state(c, &st);
    }) << fault(0x01B0, SB_FAULT_WRONG_LENGTH) << -1;
    QTest::newRow("set-config/wrong-type") << Request([](stn_conn_t *c) { return stn_set_config(c, 8, nullptr, 0); })
                                           << fault(0x0022, SB_FAULT_WRONG_TYPE) << -1;
    QTest::newRow("delete-config") << Request([](stn_conn_t *c) { return stn_delete_config(c, 12, 255); })
                                   << none << 0;
    // The address report: 24 bytes fill the reported block, 4 bytes clear it.
    QTest::newRow("ip-info/24") << Request([](stn_conn_t *c) {
        int rc = stn_get_ip_info(c);
        const uint8_t *a = reinterpret_cast<const uint8_t *>(&c->ip_reported.address);
        return rc == 0 ? a[0] * 1000 + a[3] : rc;
    }) << Setup([](sb_t *sb) {
        const uint8_t ip[20] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1, 8, 8, 8, 8, 1, 1, 1, 1};
        sb_set_ip_report(sb, ip);
    }) << 192010;
    QTest::newRow("ip-info/4") << Request([](stn_conn_t *c) {
        c->ip_reported.address = 0x01020304;
        int rc = stn_get_ip_info(c);
        return rc == 0 ? int(c->ip_reported.address) : rc;
    }) << none << 0;
    // A join with a station-derived SSID length above the field is refused unsent.
    QTest::newRow("join/ssid-33") << Request([](stn_conn_t *c) {
        c->join.ssid_len = 33;
        return stn_wifi_join(c, nullptr);
    }) << none << -1;
}

// Guards against wrong result codes for the station's replies: each request's own mapping of
// status, refusal, interface change, wrong type, wrong length, silence and cut messages.
void TestRequests::results()
{
    QFETCH(Request, request);
    QFETCH(Setup, setup);
    QFETCH(int, rc);
    Station st;
    QVERIFY(st.conn && st.sb);
    std::memcpy(st.conn->join_ssid, "Home", 4);
    std::memcpy(st.conn->join_key, "secret12", 8);
    st.conn->join = wifi_join_t{0, 0x84, 8, 4, 0x11, 0};
    setup(st.sb);
    QCOMPARE(request(st.conn), rc);
    // Unless the stream is out of step (-1), the next request gets its own reply.
    if (rc != -1 && rc > -100)
        QCOMPARE(stn_ping(st.conn), 0);
}

// Guards against a request that hangs or succeeds once the reply stream has ended.
void TestRequests::streamEnd()
{
    Station st;
    st.endStream();
    QCOMPARE(stn_ping(st.conn), -1);
    QCOMPARE(stn_wifi_scan_next(st.conn, 0), -1);
    rf_coupling_event_t ev;
    QCOMPARE(stn_rf_coupling_wait(st.conn, 1000), 0); // end of file is readable
    QCOMPARE(stn_rf_coupling_event(st.conn, &ev), -1);
}

// Guards against a request blocked on a silent station that only killing its thread could
// end, and against the stop of one connection leaking into the next.
void TestRequests::abortWakesBlockedRequest()
{
    {
        Station st;
        stn_set_reply_timeout_ms(st.conn, 0); // the full 60 s wait
        sb_add_fault(st.sb, 0x0000, 1, SB_FAULT_NO_REPLY, 0);
        std::atomic<int> rc{99};
        std::thread worker([&] { rc = stn_ping(st.conn); });
        QTRY_COMPARE(sb_request_count_of(st.sb, 0x0000), 1u); // the request is out
        stn_requests_abort(st.conn);
        QTRY_COMPARE_WITH_TIMEOUT(rc.load(), -1, 5000);
        worker.join();
        QCOMPARE(stn_ping(st.conn), -1);
        QCOMPARE(stn_rf_coupling_wait(st.conn, 10), -1);
    }
    {
        Station st;
        QCOMPARE(stn_ping(st.conn), 0);
    }
}

// Guards against a reply wait shared by every connection: a short wait set on one connection
// must leave another one's wait as it was. Both stations stay silent; the connection with the
// short wait gives up while the other, whose request went out first, still waits.
void TestRequests::replyWaitPerConnection()
{
    Station patient;
    Station brief;
    QVERIFY(patient.conn && brief.conn);
    stn_set_reply_timeout_ms(patient.conn, 0); // back to the full wait
    stn_set_reply_timeout_ms(brief.conn, 100);
    sb_add_fault(patient.sb, 0x0000, 1, SB_FAULT_NO_REPLY, 0);
    sb_add_fault(brief.sb, 0x0000, 1, SB_FAULT_NO_REPLY, 0);

    std::atomic<int> patientRc{99};
    std::thread worker([&] { patientRc = stn_ping(patient.conn); });
    auto join = qScopeGuard([&] {
        stn_requests_abort(patient.conn);
        worker.join();
    });
    QTRY_COMPARE(sb_request_count_of(patient.sb, 0x0000), 1u);
    QCOMPARE(stn_ping(brief.conn), -1); // gave up after its own short wait
    QCOMPARE(patientRc.load(), 99);     // still waiting
    stn_requests_abort(patient.conn);
    QTRY_COMPARE_WITH_TIMEOUT(patientRc.load(), -1, 5000);
}

// Guards against request-side state shared out among a fixed number of connections: with ten
// alive at once, each keeps its own held-back second message, pairing queue and stop.
void TestRequests::connectionsKeepOwnState()
{
    const int kCount = 10;
    std::vector<std::unique_ptr<Station>> sts;
    for (int i = 0; i < kCount; i++) {
        sts.push_back(std::make_unique<Station>());
        Station &st = *sts.back();
        QVERIFY(st.conn && st.sb);
        const QByteArray name = "net-" + QByteArray::number(i);
        sb_scan_add(st.sb, uint8_t(name.size()), name.constData(), size_t(name.size()), 0x84, 40);
        // The closing status rides in the entry's transfer and is held back until asked for.
        sb_set_status(st.sb, 0x0031, i % 2 ? -8 : 0);
        sb_add_fault(st.sb, 0x0031, 1, SB_FAULT_MERGE, 2);
        const sb_pair_step_t steps[] = {
            {SB_PAIR_MSG, 0x0099, {0x03, 0x00, 0x00, 0x12, 0x34, 0x56, 0x03}, 7, 0},
            {SB_PAIR_WAIT, 0, {0}, 0, 0},
            {SB_PAIR_MSG, 0x009D, {uint8_t(i), 0, 0, 0}, 4, 0},
            {SB_PAIR_REPLY, 0, {0}, 0, 0},
        };
        sb_set_pairing(st.sb, steps, sizeof steps / sizeof steps[0]);
    }

    for (auto &st : sts) {
        QCOMPARE(stn_wifi_scan_start(st->conn, nullptr, 0), 0);
        QCOMPARE(stn_wifi_scan_next(st->conn, 0), 1);
    }
    for (int i = 0; i < kCount; i++)
        QCOMPARE(stn_wifi_scan_next(sts[i]->conn, 1), i % 2 ? -3 : 0);

    rf_coupling_event_t ev;
    for (auto &st : sts) {
        QCOMPARE(stn_rf_coupling_start(st->conn), 0);
        QCOMPARE(stn_rf_coupling_wait(st->conn, 2000), 0);
        QCOMPARE(stn_rf_coupling_event(st->conn, &ev), 0);
        QCOMPARE(ev.type, uint32_t(0x0099));
        QCOMPARE(stn_rf_coupling_accept(st->conn, ev.data), 0); // queues the value event
    }
    for (int i = 0; i < kCount; i++) {
        QCOMPARE(stn_rf_coupling_wait(sts[i]->conn, 0), 0);
        QCOMPARE(stn_rf_coupling_event(sts[i]->conn, &ev), 0);
        QCOMPARE(ev.type, uint32_t(0x009D));
        QCOMPARE(int(ev.data[0]), i);
    }

    for (int i = 0; i < kCount; i += 2)
        stn_requests_abort(sts[i]->conn);
    for (int round = 0; round < 2; round++)
        for (int i = kCount - 1; i >= 0; i--)
            QCOMPARE(stn_ping(sts[i]->conn), i % 2 ? 0 : -1);
}

// Guards against a read by offset that writes past the caller's buffer or stops early.
void TestRequests::blobRead()
{
    Station st;
    QByteArray blob(100, '\0');
    for (int i = 0; i < blob.size(); i++)
        blob[i] = char(i);
    sb_set_blob(st.sb, blob.constData(), size_t(blob.size()), 30);
    QByteArray out(64, '\0');
    size_t total = 0;
    QCOMPARE(stn_read_blob(st.conn, reinterpret_cast<uint8_t *>(out.data()), size_t(out.size()), &total), 0);
    QCOMPARE(total, size_t(64));
    QCOMPARE(out, blob.left(64));
    QByteArray all(200, '\0');
    QCOMPARE(stn_read_blob(st.conn, reinterpret_cast<uint8_t *>(all.data()), size_t(all.size()), &total), 0);
    QCOMPARE(total, size_t(100));
    QCOMPARE(all.left(100), blob);
}

void TestRequests::hello_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("rc");
    QTest::addColumn<int>("productId");
    QTest::newRow("23") << 23 << 0 << 250;
    QTest::newRow("24") << 24 << -1 << 0xFF;
    QTest::newRow("25") << 25 << 0 << 250;
    QTest::newRow("26") << 26 << 0 << 0xF4;
    QTest::newRow("27") << 27 << -1 << 0xFF;
}

// Guards against wrong identity bytes from the hello reply forms, a refused form left in the
// stream, a repeated nonce and a nonce byte outside 0 to 254.
void TestRequests::hello()
{
    QFETCH(int, form);
    QFETCH(int, rc);
    QFETCH(int, productId);
    Station st;
    sb_set_hello(st.sb, unsigned(form), 0x012A, 0xF4);
    QCOMPARE(stn_hello(st.conn, 0x11223344u), rc);
    QCOMPARE(int(st.conn->product_id), productId);
    QCOMPARE(int(st.conn->fw_version), rc == 0 ? 0x2A : 0);
    QCOMPARE(stn_ping(st.conn), 0); // a refused reply was drained whole
    uint8_t first[20], second[20];
    uint16_t type;
    QCOMPARE(sb_request(st.sb, 0, &type, first, sizeof first), 20);
    QCOMPARE(type, uint16_t(0x0003));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(first), 4).toHex(), QByteArray("44332211"));
    stn_hello(st.conn, 0);
    sb_request(st.sb, 2, &type, second, sizeof second);
    QVERIFY(std::memcmp(first + 4, second + 4, 16) != 0);
    for (int i = 4; i < 20; i++)
        QVERIFY(first[i] < 255 && second[i] < 255);
}

void TestRequests::scan_data()
{
    QTest::addColumn<int>("networks");
    QTest::addColumn<bool>("merged"); // the closing status in the same write as the last entry
    QTest::addColumn<int>("closing");
    QTest::addColumn<int>("endRc");
    QTest::newRow("0") << 0 << false << 0 << 0;
    QTest::newRow("1") << 1 << false << 0 << 0;
    QTest::newRow("50") << 50 << false << 0 << 0;
    QTest::newRow("51") << 51 << false << 0 << 0;
    QTest::newRow("1-merged") << 1 << true << 0 << 0;
    QTest::newRow("51-merged") << 51 << true << 0 << 0;
    QTest::newRow("3-refused") << 3 << true << -5 << -2;
    QTest::newRow("2-iface-change") << 2 << false << -8 << -3;
}

// Guards against a scan that loses its closing status (or an entry) when the station writes
// them together, writes beyond the 50-slot table, or leaves the stream out of step.
void TestRequests::scan()
{
    QFETCH(int, networks);
    QFETCH(bool, merged);
    QFETCH(int, closing);
    QFETCH(int, endRc);
    Station st;
    for (int i = 0; i < networks; i++) {
        QByteArray name = "net-" + QByteArray::number(i);
        sb_scan_add(st.sb, uint8_t(name.size()), name.constData(), size_t(name.size()), 0x84, uint8_t(40 + i));
    }
    sb_set_status(st.sb, 0x0031, closing);
    if (merged)
        sb_add_fault(st.sb, 0x0031, 1, SB_FAULT_MERGE, 2);
    QCOMPARE(stn_wifi_scan_start(st.conn, nullptr, 0), 0);
    int entries = 0, rc;
    while ((rc = stn_wifi_scan_next(st.conn, unsigned(entries))) == 1)
        entries++;
    QCOMPARE(rc, endRc);
    QCOMPARE(entries, networks);
    for (int i = 0; i < STN_CONN_SCAN_SLOTS; i++) {
        const wifi_ap_t *ap = st.conn->scan_table[i];
        QCOMPARE(ap != nullptr, i < networks);
        if (ap)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(ap->ssid), ap->ssid_len),
                     "net-" + QByteArray::number(i));
    }
    const wifi_join_t untouched = {}; // the record right behind the table
    QCOMPARE(std::memcmp(&st.conn->join, &untouched, sizeof untouched), 0);
    QCOMPARE(stn_ping(st.conn), 0);
}

// Guards against names of 0 and 32 bytes, non-UTF-8 bytes and a length byte above the field
// reaching the table unbounded, and against a filtered scan sending the wrong SSID.
void TestRequests::scanNames()
{
    Station st;
    const QByteArray n32(32, 'x');
    const QByteArray raw("\xff\xfe\xc3(", 4);
    sb_scan_add(st.sb, 0, "", 0, 0, 80);
    sb_scan_add(st.sb, 32, n32.constData(), 32, 0x84, 50);
    sb_scan_add(st.sb, 4, raw.constData(), 4, 0x20, 60);
    sb_scan_add(st.sb, 200, n32.constData(), 32, 0x84, 70);
    QCOMPARE(stn_wifi_scan_start(st.conn, nullptr, 0), 0);
    for (unsigned i = 0; i < 4; i++)
        QCOMPARE(stn_wifi_scan_next(st.conn, i), 1);
    QCOMPARE(stn_wifi_scan_next(st.conn, 4), 0);
    QCOMPARE(int(st.conn->scan_table[0]->ssid_len), 0);
    QCOMPARE(int(st.conn->scan_table[1]->ssid_len), 32);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(st.conn->scan_table[2]->ssid), 4), raw);
    QCOMPARE(int(st.conn->scan_table[3]->ssid_len), 32);

    QCOMPARE(stn_wifi_scan_start(st.conn, reinterpret_cast<const uint8_t *>(raw.constData()), 4), 0);
    QCOMPARE(stn_wifi_scan_next(st.conn, 0), 1);
    QCOMPARE(stn_wifi_scan_next(st.conn, 1), 0);
    QCOMPARE(st.lastRequest(), QByteArray("04 00 ff fe c3 28"));
}

void TestRequests::pairing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("merged"); // the event and the reply in one write
    QTest::newRow("accept") << true << false;
    QTest::newRow("accept-merged") << true << true;
    QTest::newRow("decline") << false << false;
    QTest::newRow("decline-merged") << false << true;
}

// Guards against pairing events that arrive while accept or decline waits for its reply being
// taken as that reply or lost (a success event dropped, the pairing ended by a type mismatch).
void TestRequests::pairing()
{
    QFETCH(bool, accept);
    QFETCH(bool, merged);
    Station st;
    const uint8_t merge = merged ? 1 : 0;
    sb_pair_step_t steps[] = {
        {SB_PAIR_MSG, 0x009D, {0x78, 0x56, 0x34, 0x12}, 4, 0},
        {SB_PAIR_MSG, 0x0099, {0x03, 0x00, 0x00, 0x12, 0x34, 0x56, 0x03}, 7, 0},
        {SB_PAIR_WAIT, 0, {0}, 0, 0},
        // while the answer waits for its reply: a value event and a success event
        {SB_PAIR_MSG, 0x009D, {1, 0, 0, 0}, 4, 0},
        {SB_PAIR_MSG, 0x009B, {0}, 0, merge},
        {SB_PAIR_REPLY, 0, {0}, 0, 0},
        {SB_PAIR_MSG, 0x009A, {0}, 0, 0},
    };
    sb_set_pairing(st.sb, steps, sizeof steps / sizeof steps[0]);

    QCOMPARE(stn_rf_coupling_start(st.conn), 0);
    bool success = false, ended = false;
    QList<uint32_t> seen;
    for (int guard = 0; guard < 20 && !ended; guard++) {
        QCOMPARE(stn_rf_coupling_wait(st.conn, 2000), 0);
        rf_coupling_event_t ev;
        QCOMPARE(stn_rf_coupling_event(st.conn, &ev), 0);
        seen << ev.type;
        if (ev.type == 0x0099) {
            QCOMPARE(QByteArray(reinterpret_cast<char *>(ev.data), 6), QByteArray(reinterpret_cast<const char *>(kModule), 6));
            QCOMPARE(accept ? stn_rf_coupling_accept(st.conn, ev.data)
                            : stn_rf_coupling_decline(st.conn, ev.data), 0);
        } else if (ev.type == 0x009B) {
            success = true;
        } else if (ev.type == 0x009A) {
            ended = true;
        }
    }
    QVERIFY(ended);
    QVERIFY(success);
    QCOMPARE(seen, (QList<uint32_t>{0x9D, 0x99, 0x9D, 0x9B, 0x9A}));
    QCOMPARE(stn_rf_coupling_stop(st.conn), 0);
    uint8_t *list = nullptr;
    unsigned count = 99;
    QCOMPARE(stn_get_config_list(st.conn, STN_ITEM_MODULES, &list, 10, &count), 0);
    QCOMPARE(count, accept ? 1u : 0u);
    if (accept)
        QCOMPARE(QByteArray(reinterpret_cast<char *>(list), 7).toHex(), QByteArray("03000012345603"));
    free(list);
}

// Guards against configuration values not coming back as written (padding, the empty value
// sent as two zero bytes), a get that frees the caller's buffer for an empty value, and a
// delete that leaves values behind.
void TestRequests::configItems()
{
    Station st;
    const uint8_t three[3] = {1, 2, 3};
    QCOMPARE(stn_set_config(st.conn, STN_ITEM_COUNTRY, three, 3), 0);
    QCOMPARE(st.lastRequest(), QByteArray("00 08 01 02 03 00"));
    QCOMPARE(stn_set_config(st.conn, STN_ITEM_NETW_MARKER, nullptr, 0), 0);
    QCOMPARE(st.lastRequest(), QByteArray("00 1e 00 00"));

    uint8_t *buf = nullptr;
    uint16_t len = 0;
    QCOMPARE(stn_get_config(st.conn, STN_ITEM_COUNTRY, &buf, &len), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), len).toHex(), QByteArray("01020300"));
    // A second read replaces the buffer (the sanitizer build sees a leak or a double free).
    QCOMPARE(stn_get_config(st.conn, STN_ITEM_NETW_MARKER, &buf, &len), 0);
    QCOMPARE(len, uint16_t(2));
    uint8_t *kept = buf;
    QCOMPARE(stn_get_config(st.conn, STN_ITEM_TZ_RULE, &buf, &len), 0); // never written
    QCOMPARE(len, uint16_t(0));
    QCOMPARE(buf, kept);
    free(buf);
    uint8_t *none = nullptr;
    QCOMPARE(stn_get_config_at(st.conn, STN_ITEM_MODULES, 3, &none, &len), 0);
    QVERIFY(none == nullptr);

    QCOMPARE(stn_delete_config(st.conn, STN_ITEM_COUNTRY, STN_INDEX_ALL), 0);
    QCOMPARE(st.lastRequest(), QByteArray("ff 08"));
    uint8_t probe[8];
    QCOMPARE(sb_config_get(st.sb, STN_ITEM_COUNTRY, 0, probe, sizeof probe), -1);
    // The secret is read like any value; the message buffer is cleared after it.
    QCOMPARE(stn_get_config(st.conn, STN_ITEM_SECRET, &st.conn->station_secret, &st.conn->station_secret_len), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(st.conn->station_secret), st.conn->station_secret_len),
             QByteArray("station-secret"));
    QVERIFY(std::all_of(st.conn->msg_buf, st.conn->msg_buf + STN_CONN_MSG_SIZE, [](uint8_t b) { return b == 0; }));
}

// Guards against a list walk that wraps the one-byte index, entries copied beyond their size,
// a zero count that still replaces the caller's list, and a shrinking list read past its end.
void TestRequests::configList()
{
    Station st;
    uint8_t rec[12];
    for (uint8_t i = 0; i < 3; i++) {
        std::memset(rec, 0xA0 + i, sizeof rec);
        sb_config_set(st.sb, STN_ITEM_MODULES, i, rec, sizeof rec);
    }
    uint8_t *list = nullptr;
    unsigned count = 0;
    QCOMPARE(stn_get_config_list(st.conn, STN_ITEM_MODULES, &list, 10, &count), 0);
    QCOMPARE(count, 3u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(list), 30).toHex(),
             (QByteArray(10, '\xA0') + QByteArray(10, '\xA1') + QByteArray(10, '\xA2')).toHex());

    // The list shrinks between the two passes: index 1 reads empty the second time.
    sb_add_fault(st.sb, 0x0020, 6, SB_FAULT_EMPTY, 0);
    QCOMPARE(stn_get_config_list(st.conn, STN_ITEM_MODULES, &list, 10, &count), 0);
    QCOMPARE(count, 3u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(list), 30).toHex(),
             (QByteArray(10, '\xA0') + QByteArray(20, '\0')).toHex());

    uint8_t *kept = list;
    QCOMPARE(stn_get_config_list(st.conn, STN_ITEM_MODULE_ENTRIES, &list, 10, &count), 0);
    QCOMPARE(count, 0u);
    QCOMPARE(list, kept);

    sb_set_endless_item(st.sb, STN_ITEM_MODULE_ENTRIES, 1);
    QCOMPARE(stn_get_config_list(st.conn, STN_ITEM_MODULE_ENTRIES, &list, 10, &count), 0);
    QCOMPARE(count, unsigned(STN_LIST_MAX));
    free(list);
}

// Guards against a firmware image that reaches the station altered, and against waiting for
// an answer to the empty chunk that ends the upload.
void TestRequests::firmware()
{
    Station st;
    QByteArray image(2500, '\0');
    for (int i = 0; i < image.size(); i++)
        image[i] = char(i * 7);
    QCOMPARE(stn_fw_begin(st.conn, uint32_t(image.size())), 0);
    for (int off = 0; off < image.size(); off += 1008) {
        const int n = std::min(1008, int(image.size()) - off);
        QCOMPARE(stn_fw_chunk(st.conn, reinterpret_cast<const uint8_t *>(image.constData()) + off, size_t(n)), 0);
    }
    QCOMPARE(stn_fw_chunk(st.conn, nullptr, 0), 0);
    QCOMPARE(stn_fw_chunk(st.conn, reinterpret_cast<const uint8_t *>(image.constData()), 1009), -1);
    QCOMPARE(stn_ping(st.conn), 0);
    QByteArray got(3000, '\0');
    uint32_t announced = 0;
    size_t n = sb_firmware(st.sb, reinterpret_cast<uint8_t *>(got.data()), size_t(got.size()), &announced);
    QCOMPARE(announced, uint32_t(image.size()));
    QCOMPARE(got.left(int(n)), image);
}

// Guards against requests whose reply is never read (reboot, scan start) taking the next
// request's reply or blocking.
void TestRequests::noReplyRequests()
{
    Station st;
    QCOMPARE(stn_reboot(st.conn), 0);
    QCOMPARE(stn_ping(st.conn), 0);
    QCOMPARE(sb_reboots(st.sb), 1u);
    QCOMPARE(sb_request_count_of(st.sb, 0x0017), 1u);
}

// Guards against sending a new station address that is not six hexadecimal pairs.
void TestRequests::changeMac()
{
    Station st;
    QCOMPARE(stn_change_mac(st.conn, "70:ee:50:00:00:01", "70-ee-50-00-00-02"), -1);
    QCOMPARE(stn_change_mac(st.conn, "70:ee:50:00:00:01", "70:ee:50:00:00:0g"), -1);
    QCOMPARE(stn_change_mac(st.conn, "70:ee:50:00:00:01", "70:ee:50:00:00:2"), -1);
    QCOMPARE(sb_request_count_of(st.sb, 0x0027), 0u);
    QCOMPARE(stn_change_mac(st.conn, "70:ee:50:00:00:01", "70:EE:50:00:00:02"), 0);
    char id[17];
    QCOMPARE(sb_config_get(st.sb, STN_ITEM_STATION_ID, 0, id, sizeof id), 17);
    QCOMPARE(QByteArray(id, 17), QByteArray("70:EE:50:00:00:02"));
}

QTEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"
