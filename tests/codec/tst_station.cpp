// Requests end to end: the connection over the simulated HID device, the link, and the
// simulated station with its command behaviour plugged into its message hook.
#include <QRegularExpression>
#include <QTest>

#include <cstring>

#include "simdevice.h"
#include "simstation.h"
#include "stationbehaviour.h"
#include "stn_conn.h"
#include "stn_requests.h"

namespace {

// Opens a connection to the simulated station, waiting a bounded time for it to be plugged in;
// none on failure.
stn_conn_t *connectStation()
{
    stn_conn_t *c = stn_conn_new();
    if (!c)
        return nullptr;
    int opened = -1;
    for (int attempt = 0; attempt < 10 && opened != 0; attempt++) {
        opened = stn_conn_open_hid(c);
        if (opened != 0)
            QTest::qWait(200);
    }
    if (opened != 0 || stn_conn_identify(c, STN_CONN_IDENTIFY_MS) != 0
        || stn_conn_start(c, STN_CONN_START_MS) != 0) {
        stn_conn_free(c);
        return nullptr;
    }
    return c;
}

} // namespace

class TestStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void commandsOverTheLink();
    void rebootDisappearsAndComesBack();
    void joinChecksTheNetworkKey_data();
    void joinChecksTheNetworkKey();

private:
    simstation_t *sim = nullptr;
    sb_t *sb = nullptr;
    stn_conn_t *conn = nullptr;
};

void TestStation::initTestCase()
{
    simdev_install();
}

void TestStation::cleanupTestCase()
{
    simdev_uninstall();
}

void TestStation::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    sim = simstation_new(nullptr);
    QVERIFY(sim);
    sb = sb_new();
    sb_attach(sb, sim);
    conn = connectStation();
    QVERIFY(conn);
}

void TestStation::cleanup()
{
    stn_conn_free(conn);
    conn = nullptr;
    sb_free(sb); // before the station it is plugged into
    sb = nullptr;
    simstation_free(sim);
    sim = nullptr;
}

// Guards against messages that the station puts back to back into one data transfer (a
// scan's last entry and its closing status, a pairing event and the reply) being lost above
// the link, and against a firmware image altered on its way.
void TestStation::commandsOverTheLink()
{
    QCOMPARE(stn_hello(conn, 0), 0);
    QCOMPARE(int(conn->product_id), 0xF4);

    for (const char *name : {"alpha", "beta", "gamma"})
        sb_scan_add(sb, uint8_t(std::strlen(name)), name, std::strlen(name), 0x84, 50);
    sb_add_fault(sb, 0x0031, 1, SB_FAULT_MERGE, 2);
    QCOMPARE(stn_wifi_scan_start(conn, nullptr, 0), 0);
    int entries = 0, rc;
    while ((rc = stn_wifi_scan_next(conn, unsigned(entries))) == 1)
        entries++;
    QCOMPARE(rc, 0);
    QCOMPARE(entries, 3);

    sb_pair_step_t steps[] = {
        {SB_PAIR_MSG, 0x0099, {1, 2, 3, 4, 5, 6, 4}, 7, 0},
        {SB_PAIR_WAIT, 0, {0}, 0, 0},
        {SB_PAIR_MSG, 0x009B, {0}, 0, 1}, // one transfer with the reply
        {SB_PAIR_REPLY, 0, {0}, 0, 0},
        {SB_PAIR_MSG, 0x009A, {0}, 0, 0},
    };
    sb_set_pairing(sb, steps, 5);
    QCOMPARE(stn_rf_coupling_start(conn), 0);
    QList<uint32_t> seen;
    while (seen.size() < 10 && !seen.contains(0x9A)) {
        QCOMPARE(stn_rf_coupling_wait(conn, 5000), 0);
        rf_coupling_event_t ev;
        QCOMPARE(stn_rf_coupling_event(conn, &ev), 0);
        seen << ev.type;
        if (ev.type == 0x0099)
            QCOMPARE(stn_rf_coupling_accept(conn, ev.data), 0);
    }
    QCOMPARE(seen, (QList<uint32_t>{0x99, 0x9B, 0x9A}));
    QCOMPARE(stn_rf_coupling_stop(conn), 0);

    QByteArray image(3000, '\0');
    for (int i = 0; i < image.size(); i++)
        image[i] = char(i * 13 + 1);
    QCOMPARE(stn_fw_begin(conn, uint32_t(image.size())), 0);
    for (int off = 0; off < image.size(); off += 1008)
        QCOMPARE(stn_fw_chunk(conn, reinterpret_cast<const uint8_t *>(image.constData()) + off,
                              size_t(std::min(1008, int(image.size()) - off))), 0);
    QCOMPARE(stn_fw_chunk(conn, nullptr, 0), 0);
    QCOMPARE(stn_ping(conn), 0);
    QByteArray got(4000, '\0');
    size_t n = sb_firmware(sb, reinterpret_cast<uint8_t *>(got.data()), size_t(got.size()), nullptr);
    QCOMPARE(got.left(int(n)), image);
}

// Guards against a request that waits forever on a station that rebooted, and against a
// station that does not come back for the new connection.
void TestStation::rebootDisappearsAndComesBack()
{
    sb_set_reboot_delay(sb, 300);
    QCOMPARE(stn_reboot(conn), 0);
    QCOMPARE(stn_ping(conn), -1); // the link ended: end of file, not a hang
    stn_conn_free(conn);
    conn = connectStation();
    QVERIFY(conn);
    QCOMPARE(stn_ping(conn), 0);
    QCOMPARE(sb_reboots(sb), 1u);
}

void TestStation::joinChecksTheNetworkKey_data()
{
    QTest::addColumn<int>("security");
    QTest::addColumn<QByteArray>("networkKey"); // null: no key set on the network
    QTest::addColumn<QByteArray>("sentKey");
    QTest::addColumn<int>("status");
    QTest::newRow("wpaRightKey") << 0x84 << QByteArray("correct-horse-42")
                                 << QByteArray("correct-horse-42") << 0;
    QTest::newRow("wpaWrongKey") << 0x84 << QByteArray("correct-horse-42")
                                 << QByteArray("correct-horse-43") << int(SB_STATUS_WRONG_KEY);
    QTest::newRow("wpaKeyCutShort") << 0x84 << QByteArray("correct-horse-42")
                                    << QByteArray("correct-horse-4") << int(SB_STATUS_WRONG_KEY);
    QTest::newRow("wpaNoKey") << 0x84 << QByteArray("correct-horse-42") << QByteArray()
                              << int(SB_STATUS_WRONG_KEY);
    // The host sends an ASCII WEP key as its hexadecimal text; a hexadecimal key as typed.
    QTest::newRow("wepAsciiAsHex") << 0x21 << QByteArray("wep5k") << QByteArray("776570356b") << 0;
    QTest::newRow("wepHexUpperCase")
        << 0x21 << QByteArray("wep5k") << QByteArray("776570356B") << 0;
    QTest::newRow("wepOtherKey") << 0x21 << QByteArray("wep5k") << QByteArray("776570356c")
                                 << int(SB_STATUS_WRONG_KEY);
    QTest::newRow("noKeySet") << 0x84 << QByteArray() << QByteArray("anything-at-all") << 0;
}

// Guards against a simulated station that joins whatever key it is given, so that a wrong key
// could never be seen refused: the join of a keyed network with another key gets the station's
// wrong-key status, over the real link.
void TestStation::joinChecksTheNetworkKey()
{
    QFETCH(int, security);
    QFETCH(QByteArray, networkKey);
    QFETCH(QByteArray, sentKey);
    QFETCH(int, status);
    const QByteArray name = "Maison-Dupont";
    QCOMPARE(sb_scan_add(sb, uint8_t(name.size()), name.constData(), size_t(name.size()),
                         uint8_t(security), 40),
             0);
    const QByteArray other = "Voisin";
    QCOMPARE(sb_scan_add(sb, uint8_t(other.size()), other.constData(), size_t(other.size()),
                         uint8_t(security), 60),
             0);
    if (!networkKey.isNull())
        QCOMPARE(sb_scan_set_key(sb, name.constData(), size_t(name.size()), networkKey.constData(),
                                 size_t(networkKey.size())),
                 0);
    // Another network's key never applies to this one.
    QCOMPARE(sb_scan_set_key(sb, other.constData(), size_t(other.size()), "other-key", 9), 0);
    QCOMPARE(sb_scan_set_key(sb, "absent", 6, "k", 1), -1);

    std::memset(&conn->join, 0, sizeof conn->join);
    conn->join.security = uint32_t(security);
    conn->join.ssid_len = uint32_t(name.size());
    conn->join.key_len = uint32_t(sentKey.size());
    conn->join.scan_byte = 0x11;
    std::memcpy(conn->join_ssid, name.constData(), size_t(name.size()));
    std::memset(conn->join_key, 0, sizeof conn->join_key);
    std::memcpy(conn->join_key, sentKey.constData(), size_t(sentKey.size()));
    conn->join_flag = 1;
    int32_t raw = -1;
    stn_wifi_join(conn, &raw);
    QCOMPARE(int(raw), status);
    QCOMPARE(sb_request_count_of(sb, 0x0033), 1u);
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
