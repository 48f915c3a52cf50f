// The descriptor event loop shared by the hidraw backend and the simulated device, driven
// directly over a socket pair: sticky stop, removal once, the id byte of id-less devices.
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "hid_platform_fd.h"

namespace {

// Size 8, Count 4, Input, Output; with "8501" in front when ids are used.
const QByteArray kNoIds = QByteArray::fromHex("7508 9504 8102 9102");
const QByteArray kId1 = QByteArray::fromHex("8501 7508 9504 8102 9102");

struct Seen
{
    std::atomic<int> removals{0};
    QList<QByteArray> reports; // run-loop thread only until it is joined
};

void onReport(void *ctx, int result, const uint8_t *report, size_t len)
{
    if (result == 0)
        static_cast<Seen *>(ctx)->reports.append(
            QByteArray(reinterpret_cast<const char *>(report), int(len)));
}

void onRemoval(void *ctx)
{
    static_cast<Seen *>(ctx)->removals++;
}

struct Pair
{
    int host = -1, peer = -1;
    Pair()
    {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) == 0) {
            host = sv[0];
            peer = sv[1];
        }
    }
    ~Pair()
    {
        if (peer >= 0)
            close(peer);
    }
};

hid_device_t *device(int fd, const QByteArray &rdesc, unsigned flags)
{
    return hid_fd_device_new(fd, reinterpret_cast<const uint8_t *>(rdesc.constData()),
                             size_t(rdesc.size()), flags);
}

} // namespace

class TestHidPlatformFd : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void stopBeforeRun();
    void removalOnceAfterQueuedReports();
    void idByte_data();
    void idByte();
    void sendAfterPeerGone();
};

// Guards against a lost stop: a stop issued before the loop runs must end it at once, or the
// close of a transport whose writer failed to start would hang in the join.
void TestHidPlatformFd::stopBeforeRun()
{
    Pair p;
    hid_device_t *dev = device(p.host, kId1, HID_FD_SOCKET);
    QVERIFY(dev);
    hid_fd_stop(dev);
    uint8_t buf[8];
    Seen seen;
    QCOMPARE(hid_fd_run(dev, buf, sizeof buf, onReport, onRemoval, &seen), 0);
    // Still stopped for a second run: the stop is never consumed.
    QCOMPARE(hid_fd_run(dev, buf, sizeof buf, onReport, onRemoval, &seen), 0);
    hid_fd_close(dev);
}

// Guards against reports lost at an unplug and against a removal reported again and again by a
// loop that keeps polling a hung-up descriptor.
void TestHidPlatformFd::removalOnceAfterQueuedReports()
{
    Pair p;
    hid_device_t *dev = device(p.host, kId1, HID_FD_SOCKET);
    QVERIFY(dev);
    const QByteArray a = QByteArray::fromHex("01 00 aa bb cc"), b = QByteArray::fromHex("01 00 dd");
    QCOMPARE(write(p.peer, a.constData(), size_t(a.size())), ssize_t(a.size()));
    QCOMPARE(write(p.peer, b.constData(), size_t(b.size())), ssize_t(b.size()));
    shutdown(p.peer, SHUT_RDWR);
    Seen seen;
    uint8_t buf[6];
    std::thread loop([&] { hid_fd_run(dev, buf, sizeof buf, onReport, onRemoval, &seen); });
    QTRY_COMPARE(seen.removals.load(), 1);
    hid_fd_stop(dev);
    loop.join();
    QCOMPARE(seen.removals.load(), 1);
    QCOMPARE(seen.reports, (QList<QByteArray>{a, b}));
    hid_fd_close(dev);
}

void TestHidPlatformFd::idByte_data()
{
    QTest::addColumn<QByteArray>("rdesc");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QByteArray>("sent");     // what the device side writes
    QTest::addColumn<QByteArray>("received"); // what the transport gets: id byte first

    // hidraw reads of a device without report ids lack the id byte: a 0 goes in front.
    QTest::newRow("hidraw-no-ids") << kNoIds << unsigned(HID_FD_PREPEND_ID)
                                   << QByteArray::fromHex("00 aa bb") // control, payload
                                   << QByteArray::fromHex("00 00 aa bb");
    QTest::newRow("hidraw-with-ids")
        << kId1 << unsigned(HID_FD_PREPEND_ID) << QByteArray::fromHex("01 00 aa")
        << QByteArray::fromHex("01 00 aa");
    // The simulated device always carries the id byte.
    QTest::newRow("socket-no-ids")
        << kNoIds << unsigned(HID_FD_SOCKET) << QByteArray::fromHex("00 00 aa")
        << QByteArray::fromHex("00 00 aa");
    // A report longer than the buffer is cut to it (buffer: 5 bytes).
    QTest::newRow("cut-to-buffer")
        << kNoIds << unsigned(HID_FD_PREPEND_ID) << QByteArray::fromHex("00 01 02 03 04 05 06")
        << QByteArray::fromHex("00 00 01 02 03");
}

// Guards against payload shifted by one byte for devices without report ids.
void TestHidPlatformFd::idByte()
{
    QFETCH(QByteArray, rdesc);
    QFETCH(unsigned, flags);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, received);
    Pair p;
    hid_device_t *dev = device(p.host, rdesc, flags);
    QVERIFY(dev);
    QCOMPARE(write(p.peer, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
    Seen seen;
    uint8_t buf[5];
    std::thread loop([&] { hid_fd_run(dev, buf, sizeof buf, onReport, onRemoval, &seen); });
    shutdown(p.peer, SHUT_RDWR);
    QTRY_COMPARE(seen.removals.load(), 1);
    hid_fd_stop(dev);
    loop.join();
    QCOMPARE(seen.reports, QList<QByteArray>{received});
    hid_fd_close(dev);
}

// Guards against SIGPIPE killing the process when the device side is gone, and against a send
// reported as done when it was not.
void TestHidPlatformFd::sendAfterPeerGone()
{
    Pair p;
    hid_device_t *dev = device(p.host, kId1, HID_FD_SOCKET);
    QVERIFY(dev);
    const uint8_t report[] = {0x01, 0x00, 0xaa, 0x00, 0x00};
    QCOMPARE(hid_fd_send_output(dev, 0x01, report, sizeof report), 0);
    QCOMPARE(hid_fd_send_output(dev, 0x02, report, sizeof report), -1); // id byte disagrees
    close(p.peer);
    p.peer = -1;
    QCOMPARE(hid_fd_send_output(dev, 0x01, report, sizeof report), -1);
    hid_fd_close(dev);
}

QTEST_GUILESS_MAIN(TestHidPlatformFd)
#include "tst_hid_platform_fd.moc"
