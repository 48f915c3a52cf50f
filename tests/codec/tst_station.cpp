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

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
