// The HID transport over simulated devices: open failures, lifecycle, data in both directions,
// removal, and what an open leaves behind after close.
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "hid_transport.h"
#include "procstate.h"
#include "simdevice.h"

namespace {

const uint16_t kVids[] = {0x7A31, 0x7A31, 0};
const uint16_t kPids[] = {1, 9, 0};
const uint16_t kVidsOther[] = {0x7A31, 0};
const uint16_t kPidsOther[] = {4, 0};

QByteArray defaultRdesc()
{
    uint8_t buf[64];
    const size_t n = simdev_default_rdesc(buf, sizeof buf);
    return QByteArray(reinterpret_cast<const char *>(buf), int(n));
}

simdev_t *plug(uint16_t pid, const QByteArray &rdesc = defaultRdesc())
{
    return simdev_new(0x7A31, pid, reinterpret_cast<const uint8_t *>(rdesc.constData()),
                      size_t(rdesc.size()));
}

// One read of fd within 5 s; "timeout" when nothing came.
QByteArray readOnce(int fd, int cap = 8192)
{
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
        return "timeout";
    QByteArray buf(cap, '\0');
    const ssize_t n = read(fd, buf.data(), size_t(cap));
    return n < 0 ? QByteArray("error") : buf.left(int(n));
}

// Reads the inbound pipe until want bytes have come (or end of file, or 5 s of silence).
QByteArray readInbound(const hid_transport_t &t, int want)
{
    QByteArray got;
    while (got.size() < want) {
        const QByteArray part = readOnce(hid_inbound_fd(&t));
        if (part == "timeout" || part == "error" || part.isEmpty())
            break;
        got += part;
    }
    return got;
}

bool writeAll(int fd, const QByteArray &b)
{
    return write(fd, b.constData(), size_t(b.size())) == b.size();
}

QByteArray pattern(int n, int seed = 0)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; i++)
        b[i] = char((i + seed) % 251 + 1);
    return b;
}

// An input report of the default descriptor: id 1, control, payload, zero tail to 64 bytes.
QByteArray inputReport(int control, const QByteArray &payload)
{
    QByteArray r = QByteArray(1, '\x01') + char(control) + payload;
    r.append(QByteArray(64 - r.size(), '\0'));
    return r;
}

} // namespace

class TestHidTransport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openFails_data();
    void openFails();
    void removalDuringOpen();
    void closeRightAfterOpen();
    void dataThenRemoval();
    void reopenSameRecord();
    void transportsSideBySide();

private:
    hid_transport_t t_ = {};
};

void TestHidTransport::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    simdev_install();
    hid_set_match_lists(kVids, kPids);
}

void TestHidTransport::cleanup()
{
    hid_close(&t_);
    simdev_uninstall();
}

void TestHidTransport::openFails_data()
{
    QTest::addColumn<QList<int>>("pids"); // plugged devices, vendor 0x7A31
    QTest::addColumn<QByteArray>("rdesc");

    const QByteArray good = defaultRdesc();
    QTest::newRow("no-device") << QList<int>{} << good;
    QTest::newRow("only-unlisted-product") << QList<int>{5} << good;
    QTest::newRow("two-devices") << QList<int>{1, 9} << good;
    // Report ID 1, Size 16, Count 32, Input; Output: fields must be bytes.
    QTest::newRow("16-bit-element")
        << QList<int>{1} << QByteArray::fromHex("8501 7510 9520 8102 9102");
    // Size 8, Count 1, Input and Output: no row could carry a payload byte.
    QTest::newRow("no-usable-row") << QList<int>{1} << QByteArray::fromHex("7508 9501 8102 9102");
    QTest::newRow("descriptor-truncated") << QList<int>{1} << QByteArray::fromHex("8501 75");
}

// Guards against an open that succeeds on a wrong device set, or leaves threads or fds behind.
void TestHidTransport::openFails()
{
    QFETCH(QList<int>, pids);
    QFETCH(QByteArray, rdesc);
    QList<simdev_t *> devs;
    for (int pid : pids)
        devs.append(plug(uint16_t(pid), rdesc));
    const int fds = procstate::openFds(), tasks = procstate::threads();
    QCOMPARE(hid_open(&t_), -1);
    QCOMPARE(hid_is_present(&t_), 0);
    QCOMPARE(procstate::openFds(), fds);
    QTRY_COMPARE(procstate::threads(), tasks);
    for (simdev_t *d : devs) {
        QCOMPARE(simdev_host_open(d), 0);
        simdev_free(d);
    }
}

// Guards against an open that reports success for a station gone within the settle time,
// and against threads left running by that failure.
void TestHidTransport::removalDuringOpen()
{
    simdev_t *d = plug(1);
    const int fds = procstate::openFds(), tasks = procstate::threads();
    std::thread unplugger([d] {
        for (int i = 0; i < 2000 && !simdev_host_open(d); i++)
            usleep(1000);
        simdev_unplug(d);
    });
    const int rc = hid_open(&t_);
    unplugger.join();
    QCOMPARE(rc, -1);
    QCOMPARE(hid_is_present(&t_), 0);
    QCOMPARE(simdev_host_open(d), 0);
    QCOMPARE(procstate::openFds(), fds);
    QTRY_COMPARE(procstate::threads(), tasks);
    simdev_free(d);
}

// Guards against a close that hangs on threads just started, and against leaked fds or threads.
void TestHidTransport::closeRightAfterOpen()
{
    simdev_t *d = plug(9);
    const int fds = procstate::openFds(), tasks = procstate::threads();
    QCOMPARE(hid_open(&t_), 0);
    QCOMPARE(hid_is_present(&t_), 1);
    QCOMPARE(procstate::threads(), tasks + 2);
    hid_close(&t_);
    QCOMPARE(hid_is_present(&t_), 0);
    QCOMPARE(simdev_host_open(d), 0);
    QCOMPARE(procstate::openFds(), fds);
    QTRY_COMPARE(procstate::threads(), tasks);
    hid_close(&t_); // a second close is harmless
    simdev_free(d);
}

// Guards against lost, reordered or unpadded reports, against a packet cut across two reads of
// the outbound pipe being merged into one run, and against data lost or a missing end of file
// when the station goes away with input still queued.
void TestHidTransport::dataThenRemoval()
{
    simdev_t *d = plug(1);
    simdev_set_pacing_us(d, 200);
    const int dev = simdev_fd(d);
    QCOMPARE(hid_open(&t_), 0);

    // Out: a 6-byte frame (start 55, length 03, payload 00 01 02, checksum fa) goes in one
    // full-length report: id 01, control 00, the frame, zero tail.
    QVERIFY(writeAll(hid_outbound_fd(&t_), QByteArray::fromHex("55 03 000102 fa")));
    QCOMPARE(readOnce(dev).toHex(),
             (QByteArray::fromHex("0100 5503000102fa") + QByteArray(56, '\0')).toHex());

    // Out: 4097 bytes in one write are two packets: 4096 bytes (66 full reports and one of 4),
    // then 1 byte alone.
    const QByteArray big = pattern(4097);
    QVERIFY(writeAll(hid_outbound_fd(&t_), big));
    QByteArray carried;
    QList<int> controls;
    for (int i = 0; i < 68; i++) {
        const QByteArray r = readOnce(dev);
        QCOMPARE(r.size(), 64);
        QCOMPARE(int(r[0]), 1);
        controls.append(int(r[1]));
        const int n = i < 66 ? 62 : i == 66 ? 4 : 1;
        carried += r.mid(2, n);
        QCOMPARE(r.mid(2 + n), QByteArray(62 - n, '\0'));
    }
    QCOMPARE(carried, big);
    QCOMPARE(controls.first(), 0x02);
    QCOMPARE(controls.count(0x03), 65);
    QCOMPARE(controls.mid(66), (QList<int>{0x01, 0x00}));

    // In: a three-report packet arrives as one, padding included; then a single report.
    const QByteArray a = pattern(62, 1), b = pattern(62, 2), c = pattern(10, 3);
    QVERIFY(writeAll(dev, inputReport(0x02, a)));
    QVERIFY(writeAll(dev, inputReport(0x03, b)));
    QVERIFY(writeAll(dev, inputReport(0x01, c)));
    const QByteArray expected = a + b + c + QByteArray(52, '\0');
    QCOMPARE(readInbound(t_, expected.size()).toHex(), expected.toHex());

    // Queued input, then the unplug: the data first, then end of file.
    const QByteArray last = QByteArray::fromHex("55020041bd") + QByteArray(57, '\0');
    QVERIFY(writeAll(dev, inputReport(0x00, last.left(5))));
    simdev_unplug(d);
    QCOMPARE(readInbound(t_, last.size()).toHex(), last.toHex());
    QCOMPARE(readOnce(hid_inbound_fd(&t_)), QByteArray());
    QTRY_COMPARE(hid_is_present(&t_), 0);
    // The station's own descriptor after the unplug: end of file, writes swallowed, no SIGPIPE.
    QCOMPARE(readOnce(dev), QByteArray());
    QVERIFY(writeAll(dev, inputReport(0x00, "late")));

    // The writer's failed send ends it quietly; the close still joins everything.
    QVERIFY(writeAll(hid_outbound_fd(&t_), "frame"));
    hid_close(&t_);
    simdev_free(d);
}

// Guards against a reopen of the same record inheriting stale table, fds or reassembly state,
// both for the same station and for a new one after an unplug.
void TestHidTransport::reopenSameRecord()
{
    const int fds = procstate::openFds(), tasks = procstate::threads();
    simdev_t *d = plug(1);
    QCOMPARE(hid_open(&t_), 0);
    // Leave a run open in the reassembly buffer, then close.
    QVERIFY(writeAll(simdev_fd(d), inputReport(0x02, "stale")));
    QTRY_COMPARE(simdev_pending_input(d), 0);
    hid_close(&t_);

    simdev_unplug(d);
    simdev_free(d);
    d = plug(9, QByteArray::fromHex("8502 7508 9510 8102 9102")); // id 2, 16-byte reports
    QCOMPARE(hid_open(&t_), 0);
    QCOMPARE(t_.n_reports, 2);
    QVERIFY(writeAll(simdev_fd(d), QByteArray::fromHex("0201") + "fresh"));
    QCOMPARE(readInbound(t_, 5), QByteArray("fresh"));
    QVERIFY(writeAll(hid_outbound_fd(&t_), "hi"));
    QCOMPARE(readOnce(simdev_fd(d)).toHex(),
             (QByteArray::fromHex("0200") + "hi" + QByteArray(13, '\0')).toHex());
    hid_close(&t_);
    simdev_free(d);
    QCOMPARE(procstate::openFds(), fds);
    QTRY_COMPARE(procstate::threads(), tasks);
}

// Guards against reassembly state shared between transports: interleaved runs stay apart.
void TestHidTransport::transportsSideBySide()
{
    simdev_t *d1 = plug(1);
    simdev_t *d4 = plug(4);
    hid_transport_t other = {};
    QCOMPARE(hid_open(&t_), 0);
    hid_set_match_lists(kVidsOther, kPidsOther);
    QCOMPARE(hid_open(&other), 0);

    QVERIFY(writeAll(simdev_fd(d1), inputReport(0x02, pattern(62, 10))));
    QVERIFY(writeAll(simdev_fd(d4), inputReport(0x02, pattern(62, 20))));
    QVERIFY(writeAll(simdev_fd(d1), inputReport(0x01, "one")));
    QVERIFY(writeAll(simdev_fd(d4), inputReport(0x01, "four")));
    const QByteArray want1 = pattern(62, 10) + "one" + QByteArray(59, '\0');
    const QByteArray want4 = pattern(62, 20) + "four" + QByteArray(58, '\0');
    QCOMPARE(readInbound(t_, want1.size()).toHex(), want1.toHex());
    QCOMPARE(readInbound(other, want4.size()).toHex(), want4.toHex());

    hid_close(&other);
    hid_close(&t_);
    simdev_free(d1);
    simdev_free(d4);
}

QTEST_GUILESS_MAIN(TestHidTransport)
#include "tst_hid_transport.moc"
