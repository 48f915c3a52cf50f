// Framed reply reading over real pipes: message boundaries, bounds, end of file, time-out and
// stop, in byte-stream and packet mode.
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "stn_codec.h"
#include "stn_reply.h"

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    explicit Pipe(bool packet = false) { QVERIFY(pipe2(fd, O_CLOEXEC | (packet ? O_DIRECT : 0)) == 0); }
    ~Pipe()
    {
        closeWrite();
        if (fd[0] >= 0)
            close(fd[0]);
    }
    void write(const QByteArray &b) { QCOMPARE(::write(fd[1], b.constData(), size_t(b.size())), ssize_t(b.size())); }
    void closeWrite()
    {
        if (fd[1] >= 0)
            close(fd[1]);
        fd[1] = -1;
    }
};

QByteArray msg(uint16_t type, const QByteArray &payload)
{
    QByteArray m(4, '\0');
    m[0] = char(type & 0xFF);
    m[1] = char(type >> 8);
    m[2] = char(payload.size() & 0xFF);
    m[3] = char(payload.size() >> 8);
    return m + payload;
}

QByteArray readOne(stn_reply_reader_t *rd, int fd, int *rc, int stop = -1, unsigned timeout = 2000)
{
    static uint8_t buf[STN_MSG_BUF_SIZE];
    *rc = stn_reply_read(rd, fd, stop, buf, sizeof buf, timeout);
    return *rc > 0 ? QByteArray(reinterpret_cast<char *>(buf), *rc) : QByteArray();
}

} // namespace

class TestReply : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void backToBack_data();
    void backToBack();
    void bounds();
    void endAndStop();
};

void TestReply::backToBack_data()
{
    QTest::addColumn<bool>("packet");
    QTest::newRow("byte-stream") << false;
    QTest::newRow("packet-mode") << true;
}

// Guards against losing the second of two messages the link wrote in one write (a scan's
// last entry and its closing status), and against reading ahead past the first.
void TestReply::backToBack()
{
    QFETCH(bool, packet);
    Pipe p(packet);
    stn_reply_reader_t rd = {};
    rd.packet = packet;
    const QByteArray entry = msg(STN_MSG_SCAN_ENTRY, QByteArray(44, 'e'));
    const QByteArray status = msg(STN_MSG_STATUS, QByteArray(4, '\0'));
    const QByteArray big = msg(STN_MSG_CONFIG_VALUE, QByteArray(1008, 'v'));
    p.write(entry + status);
    p.write(big);
    int rc;
    QCOMPARE(readOne(&rd, p.fd[0], &rc), entry);
    // Without read-ahead the status is still in the pipe (or, in packet mode, held as pending).
    QCOMPARE(stn_reply_wait(&rd, p.fd[0], -1, 0), 0);
    QCOMPARE(readOne(&rd, p.fd[0], &rc), status);
    QCOMPARE(readOne(&rd, p.fd[0], &rc), big);
    QCOMPARE(stn_reply_wait(&rd, p.fd[0], -1, 10), 1);
}

// Guards against trusting a header length above the 1008-byte payload limit (the 1012-byte
// message buffer would overflow) and against accepting a message cut short.
void TestReply::bounds()
{
    {
        Pipe p;
        p.write(msg(STN_MSG_CONFIG_VALUE, QByteArray(1009, 'x')));
        int rc;
        readOne(nullptr, p.fd[0], &rc);
        QCOMPARE(rc, -1);
    }
    {
        Pipe p;
        QByteArray shortMsg = msg(STN_MSG_SCAN_ENTRY, QByteArray(44, 'e')).left(14);
        p.write(shortMsg);
        p.closeWrite();
        int rc;
        readOne(nullptr, p.fd[0], &rc);
        QCOMPARE(rc, -1);
    }
    {
        // A header split over two writes is still one message.
        Pipe p;
        QByteArray m = msg(STN_MSG_STATUS, QByteArray(4, '\x01'));
        p.write(m.left(3));
        p.write(m.mid(3));
        int rc;
        QCOMPARE(readOne(nullptr, p.fd[0], &rc), m);
    }
}

// Guards against a request that waits forever: end of file (the link thread is gone), the
// time-out and the stop descriptor all end the wait.
void TestReply::endAndStop()
{
    int rc;
    {
        Pipe p;
        p.closeWrite();
        readOne(nullptr, p.fd[0], &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(stn_reply_wait(nullptr, p.fd[0], -1, 1000), 0);
    }
    {
        Pipe p;
        readOne(nullptr, p.fd[0], &rc, -1, 20);
        QCOMPARE(rc, -1);
    }
    {
        Pipe p, stop;
        stop.write("x");
        readOne(nullptr, p.fd[0], &rc, stop.fd[0], 0);
        QCOMPARE(rc, -1);
        QCOMPARE(stn_reply_wait(nullptr, p.fd[0], stop.fd[0], 1000), -1);
    }
}

QTEST_GUILESS_MAIN(TestReply)
#include "tst_reply.moc"
