#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "procstate.h"
#include "simdevice.h"
#include "simstation.h"
#include "rawreply.h"
#include "stn_conn.h"

// The station connection over the real HID transport on a simulated device, against the
// simulated station: opening steps, requests and replies, unplugging, and freeing.

namespace {

QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Frees c and checks that the descriptor and thread counts are back where they were, and that
// a descriptor opened meanwhile survives (a double close would hit its reused number).
bool freeLeavesNothing(stn_conn_t *c, int fds, int tasks)
{
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    stn_conn_free(c);
    bool alive = fcntl(probe, F_GETFD) >= 0;
    close(probe);
    const int fdsAfter = procstate::openFds(), tasksAfter = procstate::threads();
    if (!alive || fdsAfter != fds || tasksAfter != tasks) {
        qWarning("alive %d, fds %d -> %d, threads %d -> %d", alive, fds, fdsAfter, tasks,
                 tasksAfter);
        return false;
    }
    return true;
}

// Answers each message with its type + 1 and the same payload; type 0x77 gets two answers
// queued at once.
void replyHook(simstation_t *s, const uint8_t *msg, size_t len, void *)
{
    QByteArray reply(reinterpret_cast<const char *>(msg), int(len));
    if (reply.size() >= 1 && uchar(reply[0]) == 0x77) {
        simstation_send(s, (const uint8_t *)"\x78\x00\x01\x00\x01", 5);
        simstation_send(s, (const uint8_t *)"\x78\x00\x01\x00\x02", 5);
        return;
    }
    if (!reply.isEmpty())
        reply[0] = char(reply[0] + 1);
    simstation_send(s, reinterpret_cast<const uint8_t *>(reply.constData()), size_t(len));
}

simstation_config_t config()
{
    simstation_config_t c{};
    c.announce_ms = 100;
    return c;
}

QList<QByteArray> hostPayloads(simstation_t *st, char cmd)
{
    QList<QByteArray> out;
    uint8_t buf[2048];
    for (size_t i = 0, n = simstation_log_count(st); i < n; i++) {
        simstation_dir_t dir;
        size_t len = simstation_log_entry(st, i, &dir, nullptr, buf, sizeof buf);
        if (dir != SIMSTATION_FROM_HOST || len < 4 || len > sizeof buf)
            continue;
        int hdr = buf[1] == 0 ? 4 : 2;
        QByteArray p(reinterpret_cast<const char *>(buf + hdr), int(len) - hdr - 1);
        if (p.size() > 1 && p[1] == cmd)
            out.append(p);
    }
    return out;
}

// Writes msg as one request; reads one reply (as the requests do: a whole message at once).
QByteArray exchange(stn_conn_t *c, const QByteArray &msg)
{
    memcpy(c->msg_buf, msg.constData(), size_t(msg.size()));
    if (stn_write_request(c, size_t(msg.size())) != msg.size())
        return "<write failed>";
    if (stn_wait_reply(c, 5000) != 0)
        return "<no reply>";
    ssize_t n = stn_read_reply(c, STN_CONN_MSG_SIZE);
    return n > 0 ? QByteArray(reinterpret_cast<const char *>(c->msg_buf), int(n)) : "<eof>";
}

struct StationGuard
{
    simstation_t *st;
    ~StationGuard() { simstation_free(st); }
};
struct ConnGuard
{
    stn_conn_t *c;
    ~ConnGuard() { stn_conn_free(c); }
};

} // namespace

class TestConn : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void initTestCase();
    void cleanupTestCase();
    void startExchangeAndFree();
    void noSingleStation_data();
    void noSingleStation();
    void silentStationThenRetry();
    void sessionRefused_data();
    void sessionRefused();
    void unplugDuringOpening_data();
    void unplugDuringOpening();
    void blockedReaderSeesEndOfFile();
    void waitReply();
    void backToBackReplies();
    void freeInEveryState_data();
    void freeInEveryState();
    void freeWhileNobodyReads();
};

void TestConn::initTestCase()
{
    simdev_install();
}

void TestConn::cleanupTestCase()
{
    simdev_uninstall();
}

// Guards against a broken full stack, a missing session close at free, and leaked or
// double-closed descriptors and threads.
void TestConn::startExchangeAndFree()
{
    simstation_t *st = simstation_new(nullptr);
    StationGuard stationGuard{st};
    QVERIFY(st);
    simstation_set_hook(st, replyHook, nullptr);
    const int fds = procstate::openFds();
    const int tasks = procstate::threads();
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QVERIFY(c);
    QCOMPARE(c->product_id, uint8_t(0xFF));
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
    for (int i = 0; i < 20; i++)
        QCOMPARE(exchange(c, hex("0000 0100") + char(i)), hex("0100 0100") + char(i));
    // The data transfers are numbered from 1 (the session open took 0).
    QCOMPARE(hostPayloads(st, 0x43).first().mid(2, 4), hex("0001 0001"));
    QVERIFY(freeLeavesNothing(c, fds, tasks));
    connGuard.c = nullptr;
    // The station was attached: the session was closed (00 40, tid 21, session 1).
    QCOMPARE(hostPayloads(st, 0x40), QList<QByteArray>{hex("00 40 0015 0001")});
    simstation_stats_t stats;
    simstation_get_stats(st, &stats);
    QCOMPARE(stats.violations, 0u);
}

void TestConn::noSingleStation_data()
{
    QTest::addColumn<int>("devices");
    QTest::newRow("none") << int(SIMSTATION_NO_DEVICE);
    QTest::newRow("two") << 2;
}

// Guards against opening some station when there is none or more than one.
void TestConn::noSingleStation()
{
    QFETCH(int, devices);
    simstation_config_t cfg = config();
    cfg.devices = devices;
    simstation_t *st = simstation_new(&cfg);
    StationGuard stationGuard{st};
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), -1);
    QCOMPARE(stn_conn_identify(c, 100), int(STN_CONN_NO_TRANSPORT));
}

// Guards against a failed identification that closes the transport or forgets the state change.
void TestConn::silentStationThenRetry()
{
    simstation_config_t cfg = config();
    cfg.announce = SIMSTATION_ANNOUNCE_NEVER;
    simstation_t *st = simstation_new(&cfg);
    StationGuard stationGuard{st};
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, 300), int(STN_CONN_ERR_IDENTIFY));
    QCOMPARE(int(c->hid_is_open), 1);
    // state change, the new link's first tid 0000, state 4
    QTRY_COMPARE(hostPayloads(st, 0x23), QList<QByteArray>{hex("00 23 0000 04")});
    // The same connection identifies once the station speaks.
    simstation_set_announce(st, SIMSTATION_ANNOUNCE);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
}

void TestConn::sessionRefused_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<unsigned>("arg");
    QTest::newRow("status-FF") << int(SIMSTATION_ACK_STATUS) << 0xFFu;
    QTest::newRow("no-ack") << int(SIMSTATION_NO_ACK) << 0u;
}

// Guards against a refused session taken as open, or one that closes the transport.
void TestConn::sessionRefused()
{
    QFETCH(int, action);
    QFETCH(unsigned, arg);
    const simstation_fault_t f[] = {
        {SIMSTATION_FROM_HOST, 0x3F, 0, simstation_action_t(action), arg}};
    simstation_config_t cfg = config();
    cfg.faults = f;
    cfg.n_faults = 1;
    simstation_t *st = simstation_new(&cfg);
    StationGuard stationGuard{st};
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, 300), int(STN_CONN_ERR_SESSION));
    QCOMPARE(int(c->hid_is_open), 1);
    QVERIFY(!c->link);
}

void TestConn::unplugDuringOpening_data()
{
    QTest::addColumn<bool>("duringStart");
    QTest::newRow("identify") << false;
    QTest::newRow("session-open") << true;
}

// Guards against an unplug during opening reported as a station fault, or a transport left open.
void TestConn::unplugDuringOpening()
{
    QFETCH(bool, duringStart);
    const simstation_fault_t f[] = {{SIMSTATION_FROM_HOST, 0x3F, 1, SIMSTATION_UNPLUG, 0}};
    simstation_config_t cfg = config();
    if (duringStart) {
        cfg.faults = f;
        cfg.n_faults = 1;
    } else {
        cfg.announce = SIMSTATION_ANNOUNCE_NEVER;
    }
    simstation_t *st = simstation_new(&cfg);
    StationGuard stationGuard{st};
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    if (duringStart) {
        QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
        QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), int(STN_CONN_UNPLUGGED));
    } else {
        int rc = -99;
        std::thread worker([&] { rc = stn_conn_identify(c, 5000); });
        QTRY_COMPARE(hid_is_present(&c->hid), 1);
        simstation_unplug(st);
        worker.join();
        QCOMPARE(rc, int(STN_CONN_UNPLUGGED));
    }
    QCOMPARE(int(c->hid_is_open), 0);
    QVERIFY(!c->link);
    if (duringStart) {
        // The rebooted station is found again through the same connection and transport record.
        simstation_set_faults(st, nullptr, 0);
        QCOMPARE(simstation_replug(st), 0);
        QCOMPARE(stn_conn_open_hid(c), 0);
        QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
        QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
    }
}

// Guards against a request blocked for ever on the reply pipe of a station that went away.
void TestConn::blockedReaderSeesEndOfFile()
{
    simstation_t *st = simstation_new(nullptr);
    StationGuard stationGuard{st}; // no hook: requests are never answered
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
    memcpy(c->msg_buf, "\x00\x00\x00\x00", 4);
    QCOMPARE(stn_write_request(c, 4), ssize_t(4));
    ssize_t got = -99;
    std::thread worker([&] { got = stn_read_reply(c, STN_CONN_MSG_SIZE); });
    simstation_stats_t stats{};
    QTRY_VERIFY((simstation_get_stats(st, &stats), stats.messages == 1));
    simstation_unplug(st);
    worker.join();
    QCOMPARE(got, ssize_t(0));
    // Free with the station gone: no session close is attempted.
    stn_conn_free(c);
    connGuard.c = nullptr;
    QVERIFY(hostPayloads(st, 0x40).isEmpty());
}

// Guards against a wait that misses end of file (POLLHUP alone) or returns early.
void TestConn::waitReply()
{
    simstation_t *st = simstation_new(nullptr);
    StationGuard stationGuard{st};
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
    QCOMPARE(stn_wait_reply(c, 200), 1);
    simstation_unplug(st);
    QCOMPARE(stn_wait_reply(c, 5000), 0);
    QCOMPARE(stn_read_reply(c, STN_CONN_MSG_SIZE), ssize_t(0));
}

// Guards against two station messages merging into one read when the reader is late.
void TestConn::backToBackReplies()
{
    simstation_config_t cfg = config();
    cfg.back_to_back = 1;
    simstation_t *st = simstation_new(&cfg);
    StationGuard stationGuard{st};
    simstation_set_hook(st, replyHook, nullptr);
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    QCOMPARE(stn_conn_open_hid(c), 0);
    QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
    memcpy(c->msg_buf, "\x77\x00\x00\x00", 4);
    QCOMPARE(stn_write_request(c, 4), ssize_t(4));
    // Read only once both have been acknowledged, so both wait in the pipe together.
    QTRY_COMPARE(hostPayloads(st, 0x02).size(), 3);
    QCOMPARE(stn_read_reply(c, STN_CONN_MSG_SIZE), ssize_t(5));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->msg_buf), 5), hex("7800 0100 01"));
    QCOMPARE(stn_read_reply(c, STN_CONN_MSG_SIZE), ssize_t(5));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(c->msg_buf), 5), hex("7800 0100 02"));
}

void TestConn::freeInEveryState_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("new") << 0;
    QTest::newRow("transport-open") << 1;
    QTest::newRow("identified") << 2;
    QTest::newRow("link-ended-by-itself") << 3;
}

// Guards against leaks, hangs and double closes when a connection is freed part-way.
void TestConn::freeInEveryState()
{
    QFETCH(int, steps);
    simstation_t *st = simstation_new(nullptr);
    StationGuard stationGuard{st};
    const int fds = procstate::openFds();
    const int tasks = procstate::threads();
    stn_conn_t *c = stn_conn_new();
    ConnGuard connGuard{c};
    if (steps >= 1)
        QCOMPARE(stn_conn_open_hid(c), 0);
    if (steps >= 2)
        QCOMPARE(stn_conn_identify(c, STN_CONN_IDENTIFY_MS), 0);
    if (steps >= 3) {
        QCOMPARE(stn_conn_start(c, STN_CONN_START_MS), 0);
        // The station closes the session: the link thread ends and closes the reply write end.
        simstation_send_frame(st, (const uint8_t *)"\x00\x40\x00\x07\x00\x01", 6);
        QCOMPARE(stn_wait_reply(c, 5000), 0);
        QCOMPARE(stn_read_reply(c, STN_CONN_MSG_SIZE), ssize_t(0));
    }
    QVERIFY(freeLeavesNothing(c, fds, tasks));
    connGuard.c = nullptr;
}

// Guards against a station thread stuck for ever in a send to a device no host reads, which
// left the free waiting on it.
void TestConn::freeWhileNobodyReads()
{
    simstation_t *st = simstation_new(nullptr);
    QVERIFY(st);
    // Cut into about a thousand reports: several times what the unread device socket holds.
    const QByteArray packet(65535, '\x55');
    QCOMPARE(simstation_send_raw(st, reinterpret_cast<const uint8_t *>(packet.constData()),
                                 size_t(packet.size())),
             0);
    // Logged just before it is written: the station is sending (or stuck) from here on.
    QTRY_VERIFY(simstation_log_count(st) > 0);
    simstation_free(st);
}

QTEST_GUILESS_MAIN(TestConn)
#include "tst_conn.moc"
