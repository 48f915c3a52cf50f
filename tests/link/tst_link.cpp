#include <QRegularExpression>
#include <QTest>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "acc_link.h"
#include "fdio.h"
#include "simstation.h"

// The host link against the simulated station over two plain pipes (no HID transport), with the
// session pipes in packet mode as the station connection makes them.

namespace {

QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

void echoHook(simstation_t *s, const uint8_t *msg, size_t len, void *)
{
    simstation_send(s, msg, len);
}

struct Frame
{
    simstation_dir_t dir;
    uint64_t t;
    QByteArray bytes;
    QByteArray payload() const
    {
        // short form: 55 L payload ck; long form: 55 00 HH LL payload ck
        int hdr = bytes.size() > 1 && bytes[1] == '\0' ? 4 : 2;
        return bytes.mid(hdr, bytes.size() - hdr - 1);
    }
};

QList<Frame> frames(simstation_t *st, simstation_dir_t dir, char cmd = 0)
{
    QList<Frame> out;
    std::vector<uint8_t> buf(70000);
    for (size_t i = 0, n = simstation_log_count(st); i < n; i++) {
        Frame f{};
        size_t len = simstation_log_entry(st, i, &f.dir, &f.t, buf.data(), buf.size());
        f.bytes = QByteArray(reinterpret_cast<const char *>(buf.data()), qsizetype(len));
        const QByteArray pl = f.payload();
        if (f.dir == dir && (cmd == 0 || (pl.size() > 1 && pl[1] == cmd)))
            out.append(f);
    }
    return out;
}

// Whether the host sent a frame with this payload.
bool hostSent(simstation_t *st, const QByteArray &payload)
{
    const QList<Frame> sent = frames(st, SIMSTATION_FROM_HOST);
    return std::any_of(sent.cbegin(), sent.cend(),
                       [&](const Frame &f) { return f.payload() == payload; });
}

uint64_t fastClock(void *)
{
    return fdio_now_ms() * 25; // 500 ms of link time pass in 20 ms
}

// One host link and one station joined by two pipes.
struct Rig
{
    int toStation[2] = {-1, -1};
    int toHost[2] = {-1, -1};
    int request[2] = {-1, -1};
    int reply[2] = {-1, -1};
    acc_link_t *link = nullptr;
    simstation_t *st = nullptr;

    explicit Rig(simstation_config_t cfg = {})
    {
        fdio_pipe(toStation, 0);
        fdio_pipe(toHost, 0);
        fdio_pipe(request, 1);
        fdio_pipe(reply, 1);
        link = acc_link_new(ACC_KIND_HID, toHost[0], toStation[1]);
        st = simstation_new_on_fds(&cfg, toStation[0], toHost[1]);
        simstation_set_hook(st, echoHook, nullptr);
    }
    ~Rig()
    {
        acc_stop_link_thread(link);
        int in = acc_session_in_fd(link);
        acc_link_free(link);
        close(toHost[0]);
        close(toStation[1]);
        simstation_free(st);
        close(request[0]);
        if (request[1] >= 0)
            close(request[1]);
        close(reply[0]);
        if (in >= 0)
            close(reply[1]);
    }
    bool start(acc_clock_fn clock = nullptr)
    {
        if (acc_answer_identification(link, 1, 2000) != 0 || acc_open_session(link, 2000) != 0)
            return false;
        acc_set_clock(link, clock, nullptr);
        return acc_set_session_pipes(link, 0, request[0], reply[1]) == 0 &&
               acc_start_link_thread(link) == 0;
    }
    bool send(const QByteArray &msg)
    {
        return fdio_write(request[1], msg.constData(), size_t(msg.size())) == msg.size();
    }
    // One read of the reply pipe within a bound; eof set at end of file.
    QByteArray read(bool *eof, int ms = 5000)
    {
        *eof = false;
        struct pollfd pfd = {reply[0], POLLIN, 0};
        if (poll(&pfd, 1, ms) <= 0)
            return "<timeout>";
        char buf[4096];
        ssize_t n = ::read(reply[0], buf, sizeof buf);
        if (n == 0)
            *eof = true;
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
    bool roundTrip(const QByteArray &msg)
    {
        bool eof = false;
        return send(msg) && read(&eof) == msg && !eof;
    }
    bool endsWithEof()
    {
        bool eof = false;
        for (int i = 0; i < 8 && !eof; i++)
            read(&eof);
        return eof;
    }
    unsigned violations()
    {
        simstation_stats_t stats;
        simstation_get_stats(st, &stats);
        char why[160];
        simstation_last_violation(st, why, sizeof why);
        if (stats.violations)
            qWarning("station saw: %s", why);
        return stats.violations;
    }
    simstation_stats_t stats()
    {
        simstation_stats_t s;
        simstation_get_stats(st, &s);
        return s;
    }
};

simstation_config_t config(simstation_announce_t announce = SIMSTATION_ANNOUNCE)
{
    simstation_config_t c{};
    c.announce = announce;
    c.announce_ms = 50;
    return c;
}

simstation_config_t withFault(simstation_config_t c, const simstation_fault_t *f, size_t n)
{
    c.faults = f;
    c.n_faults = n;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(simstation_fault_t)

class TestLink : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void identificationAnswer();
    void identificationFails_data();
    void identificationFails();
    void budgetNotRestartedByTraffic();
    void sessionOpen_data();
    void sessionOpen();
    void announcementsCrossTheAnswer();
    void dataRoundTrip();
    void resendAfterLoss_data();
    void resendAfterLoss();
    void stationSideFaults_data();
    void stationSideFaults();
    void neverAcknowledged();
    void duplicatesDeliveredOnce();
    void firstTransferWithTidFFFF();
    void strayFrames_data();
    void strayFrames();
    void refusedTransferEndsLink();
    void unplugDuringTransfer();
    void deliveredBeforeUnplug();
    void requestSideClosed();
    void backToBackMessagesStayApart();
    void holdIsCapped();
    void closeSession();
};

// Guards against a wrong host acknowledgement of the station's announcement.
void TestLink::identificationAnswer()
{
    Rig rig(config(SIMSTATION_ANNOUNCE_NEVER));
    // The host flushes old input first, so announce until the station has been answered.
    int rc = -99;
    std::thread host([&] { rc = acc_answer_identification(rig.link, 1, 3000); });
    QTRY_VERIFY_WITH_TIMEOUT((simstation_send_frame(rig.st, (const uint8_t *)"\x00\x38\x12\x34", 4),
                              rig.stats().identified),
                             4000);
    host.join();
    QCOMPARE(rc, 0);
    const QList<Frame> acks = frames(rig.st, SIMSTATION_FROM_HOST, 0x02);
    QVERIFY(!acks.isEmpty());
    // 00 02, echo 1234, status FF (no authentication), command 38
    QCOMPARE(acks.first().bytes.toHex(' '), hex("55 06 00 02 1234 FF 38 7B").toHex(' '));
}

void TestLink::identificationFails_data()
{
    QTest::addColumn<int>("announce");
    QTest::newRow("silent") << int(SIMSTATION_ANNOUNCE_NEVER);
    QTest::newRow("wrong-command-first") << int(SIMSTATION_ANNOUNCE_WRONG_CMD);
    QTest::newRow("other-group") << int(SIMSTATION_ANNOUNCE_GROUP_1);
}

// Guards against identification that accepts the wrong frame or waits past its budget.
void TestLink::identificationFails()
{
    QFETCH(int, announce);
    Rig rig(config(simstation_announce_t(announce)));
    QCOMPARE(acc_answer_identification(rig.link, 1, 400), -1);
    QVERIFY(frames(rig.st, SIMSTATION_FROM_HOST, 0x02).isEmpty());
}

// Guards against a wait budget that restarts with every frame, so a chatty station that never
// announces keeps identification waiting for ever.
void TestLink::budgetNotRestartedByTraffic()
{
    Rig rig(config(SIMSTATION_ANNOUNCE_NEVER));
    std::atomic<bool> done{false};
    int rc = -99;
    std::thread host([&] {
        rc = acc_answer_identification(rig.link, 1, 400);
        done = true;
    });
    // A notification of type 0 (handled and ignored) every 50 ms, for at most 5 s.
    const uint8_t notify[] = {0x00, 0x4A, 0x00, 0x07, 0x00};
    for (int i = 0; i < 100 && !done; i++) {
        simstation_send_frame(rig.st, notify, sizeof notify);
        QTest::qWait(50);
    }
    const bool endedByItself = done;
    host.join();
    QVERIFY(endedByItself);
    QCOMPARE(rc, -1);
}

void TestLink::sessionOpen_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<unsigned>("arg");
    QTest::addColumn<int>("result");
    QTest::newRow("ack-00") << 0 << 0u << 0;
    QTest::newRow("status-FF") << int(SIMSTATION_ACK_STATUS) << 0xFFu << -1;
    QTest::newRow("status-04") << int(SIMSTATION_ACK_STATUS) << 0x04u << -1;
    QTest::newRow("4-byte-form") << int(SIMSTATION_ACK_SHORT_FORM) << 0u << -1;
    QTest::newRow("10-byte-pending") << int(SIMSTATION_ACK_PENDING_FORM) << 0u << -1;
    QTest::newRow("no-ack") << int(SIMSTATION_NO_ACK) << 0u << -1;
}

// Guards against a session taken as open on a refused, odd or missing acknowledgement.
void TestLink::sessionOpen()
{
    QFETCH(int, action);
    QFETCH(unsigned, arg);
    QFETCH(int, result);
    const simstation_fault_t f[] = {
        {SIMSTATION_FROM_HOST, 0x3F, 1, simstation_action_t(action), arg}};
    Rig rig(withFault(config(), f, action ? 1 : 0));
    QCOMPARE(acc_answer_identification(rig.link, 1, 2000), 0);
    QCOMPARE(acc_open_session(rig.link, 400), result);
    const QList<Frame> opens = frames(rig.st, SIMSTATION_FROM_HOST, 0x3F);
    QCOMPARE(opens.size(), 1);
    // 00 3F, the host's first tid 0000, session 0001, protocol index 01
    QCOMPARE(opens.first().bytes.toHex(' '), hex("55 07 00 3F 0000 0001 01 B8").toHex(' '));
}

// Guards against a session open given up over the announcements the station sent before the
// host's answer reached it.
void TestLink::announcementsCrossTheAnswer()
{
    // The station takes the answer 150 ms late and announces every 50 ms meanwhile; the open,
    // later still, finds it identified.
    const simstation_fault_t f[] = {{SIMSTATION_FROM_HOST, 0x02, 1, SIMSTATION_DELAY, 150},
                                    {SIMSTATION_FROM_HOST, 0x3F, 1, SIMSTATION_DELAY, 250}};
    Rig rig(withFault(config(), f, 2));
    QVERIFY(rig.start());
    QVERIFY(rig.roundTrip("one"));
    // Announcements did come after the answer.
    const QList<Frame> log =
        frames(rig.st, SIMSTATION_FROM_HOST) + frames(rig.st, SIMSTATION_TO_HOST);
    const auto answer = std::find_if(log.cbegin(), log.cend(), [](const Frame &fr) {
        return fr.payload().startsWith(hex("00 02"));
    });
    QVERIFY(answer != log.cend());
    QVERIFY(std::any_of(log.cbegin(), log.cend(), [&](const Frame &fr) {
        return fr.dir == SIMSTATION_TO_HOST && fr.t > answer->t &&
               fr.payload().startsWith(hex("00 38"));
    }));
    QCOMPARE(rig.violations(), 0u);
}

// Guards against a broken data path or wrong data-transfer and acknowledgement frames.
void TestLink::dataRoundTrip()
{
    Rig rig(config());
    QVERIFY(rig.start());
    QVERIFY(rig.roundTrip(hex("0000 0000")));
    QVERIFY(rig.roundTrip(hex("0300 0100 07")));
    const QList<Frame> data = frames(rig.st, SIMSTATION_FROM_HOST, 0x43);
    QCOMPARE(data.size(), 2);
    // data, tid 1 (the open took 0), session 1, the message
    QCOMPARE(data[0].bytes.toHex(' '), hex("55 0A 00 43 0001 0001 0000 0000 B1").toHex(' '));
    QCOMPARE(data[1].payload().left(6), hex("00 43 0002 0001"));
    // Each station transfer is acknowledged with its own tid echoed.
    const QList<Frame> sent = frames(rig.st, SIMSTATION_TO_HOST, 0x42);
    QCOMPARE(sent.size(), 2);
    for (const Frame &s : sent)
        QTRY_VERIFY(hostSent(rig.st, hex("00 02") + s.payload().mid(2, 2) + hex("00 42")));
    QCOMPARE(rig.violations(), 0u);
}

void TestLink::resendAfterLoss_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<unsigned>("repeats");
    QTest::newRow("transfer-lost") << int(SIMSTATION_DROP) << 0u;
    QTest::newRow("ack-lost") << int(SIMSTATION_NO_ACK) << 1u;
}

// Guards against a lost transfer never resent, resent early or changed, or processed twice.
void TestLink::resendAfterLoss()
{
    QFETCH(int, action);
    QFETCH(unsigned, repeats);
    const simstation_fault_t f[] = {
        {SIMSTATION_FROM_HOST, 0x43, 1, simstation_action_t(action), 0}};
    Rig rig(withFault(config(), f, 1));
    QVERIFY(rig.start());
    // Both requests queued at once: the second may only go once the first is acknowledged
    // (the station counts a new transfer over an unacknowledged one as a violation).
    QVERIFY(rig.send(hex("0000 0000")));
    QVERIFY(rig.send(hex("0300 0000")));
    bool eof = false;
    QCOMPARE(rig.read(&eof), hex("0000 0000"));
    QCOMPARE(rig.read(&eof), hex("0300 0000"));
    const QList<Frame> data = frames(rig.st, SIMSTATION_FROM_HOST, 0x43);
    QCOMPARE(data.size(), 3);
    QCOMPARE(data[1].bytes, data[0].bytes);
    QVERIFY2(data[1].t - data[0].t >= 450, qPrintable(QString::number(data[1].t - data[0].t)));
    QCOMPARE(data[2].payload().mid(2, 2), hex("0002"));
    QCOMPARE(rig.stats().messages, 2u);
    QCOMPARE(rig.stats().repeats, repeats);
    QCOMPARE(rig.violations(), 0u);
}

void TestLink::stationSideFaults_data()
{
    QTest::addColumn<simstation_fault_t>("fault");
    QTest::addColumn<unsigned>("repeats");
    QTest::addColumn<unsigned>("resends");
    // The reply's first send is corrupted: the host drops it, the station resends it.
    QTest::newRow("reply-corrupted")
        << simstation_fault_t{SIMSTATION_TO_HOST, 0x42, 1, SIMSTATION_CORRUPT, 3} << 0u << 1u;
    // The reply's first send is lost on the way.
    QTest::newRow("reply-lost") << simstation_fault_t{SIMSTATION_TO_HOST, 0x42, 1, SIMSTATION_DROP,
                                                      0}
                                << 0u << 1u;
    // The acknowledgement of the request (the second 41 after the open's) comes after the
    // host's resend: the station sees the repeat and does not process it again.
    QTest::newRow("ack-late") << simstation_fault_t{SIMSTATION_TO_HOST, 0x41, 2, SIMSTATION_DELAY,
                                                    700}
                              << 1u << 0u;
    // The host's acknowledgement of the reply is lost: the station resends, the host acks again
    // without delivering twice.
    QTest::newRow("host-ack-lost")
        << simstation_fault_t{SIMSTATION_FROM_HOST, 0x02, 2, SIMSTATION_DROP, 0} << 0u << 1u;
    // The session open is acknowledged twice: the second reaches the running link.
    QTest::newRow("open-acked-twice")
        << simstation_fault_t{SIMSTATION_TO_HOST, 0x41, 1, SIMSTATION_DUPLICATE, 0} << 0u << 0u;
}

// Guards against losses and corruption on the station's side that lose or double a message.
void TestLink::stationSideFaults()
{
    QFETCH(simstation_fault_t, fault);
    QFETCH(unsigned, repeats);
    QFETCH(unsigned, resends);
    Rig rig(withFault(config(), &fault, 1));
    QVERIFY(rig.start());
    QVERIFY(rig.roundTrip("one"));
    QVERIFY(rig.roundTrip("two"));
    QTRY_COMPARE(rig.stats().queued, 0u);
    QCOMPARE(rig.stats().messages, 2u);
    QCOMPARE(rig.stats().repeats, repeats);
    QCOMPARE(rig.stats().resends, resends);
    QCOMPARE(rig.violations(), 0u);
}

// Guards against endless resends, a changed resend, or a request left waiting after giving up.
void TestLink::neverAcknowledged()
{
    const simstation_fault_t f[] = {{SIMSTATION_FROM_HOST, 0x43, 0, SIMSTATION_NO_ACK, 0}};
    Rig rig(withFault(config(), f, 1));
    QVERIFY(rig.start(fastClock));
    QVERIFY(rig.send(hex("0000 0000")));
    QVERIFY(rig.endsWithEof());
    const QList<Frame> data = frames(rig.st, SIMSTATION_FROM_HOST, 0x43);
    QCOMPARE(data.size(), int(ACC_MAX_SENDS));
    for (const Frame &d : data)
        QCOMPARE(d.bytes, data.first().bytes);
    acc_stop_link_thread(rig.link);
    QCOMPARE(acc_session_in_fd(rig.link), -1);
}

// Guards against a repeated station transfer delivered twice, or a new one taken as a repeat.
void TestLink::duplicatesDeliveredOnce()
{
    const simstation_fault_t f[] = {{SIMSTATION_TO_HOST, 0x42, 1, SIMSTATION_DUPLICATE, 0}};
    Rig rig(withFault(config(), f, 1));
    QVERIFY(rig.start());
    QVERIFY(rig.roundTrip("first"));
    QVERIFY(rig.roundTrip("second"));
    // Both copies were acknowledged (and the announcement once).
    QTRY_COMPARE(frames(rig.st, SIMSTATION_FROM_HOST, 0x02).size(), 1 + 3);
    // A tid seen before is new again once another came between (tid 6, 5, 6).
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\x00\x06\x00\x01"
                                           "A",
                          7);
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\x00\x05\x00\x01"
                                           "B",
                          7);
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\x00\x06\x00\x01"
                                           "C",
                          7);
    bool eof = false;
    QCOMPARE(rig.read(&eof), QByteArray("A"));
    QCOMPARE(rig.read(&eof), QByteArray("B"));
    QCOMPARE(rig.read(&eof), QByteArray("C"));
    QCOMPARE(rig.violations(), 0u);
}

// Guards against losing the first station transfer when its tid happens to be FFFF.
void TestLink::firstTransferWithTidFFFF()
{
    Rig rig(config());
    QVERIFY(rig.start());
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\xFF\xFF\x00\x01"
                                           "A",
                          7);
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\xFF\xFF\x00\x01"
                                           "A",
                          7);
    simstation_send_frame(rig.st,
                          (const uint8_t *)"\x00\x42\x00\x00\x00\x01"
                                           "B",
                          7);
    bool eof = false;
    QCOMPARE(rig.read(&eof), QByteArray("A"));
    QCOMPARE(rig.read(&eof), QByteArray("B"));
}

void TestLink::strayFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("survives");
    QTest::addColumn<QByteArray>("answer"); // host's answer payload, when one is due
    QTest::newRow("ignored-6A") << hex("00 6A") << true << QByteArray();
    QTest::newRow("state-1") << hex("00 23 0007 01") << true << QByteArray();
    QTest::newRow("state-4") << hex("00 23 0007 04") << false << QByteArray();
    QTest::newRow("notify-type-0") << hex("00 4A 0007 00") << true << QByteArray();
    QTest::newRow("identify-again") << hex("00 00 0007") << false << QByteArray();
    QTest::newRow("group-1") << hex("01 38 0007") << false << QByteArray();
    QTest::newRow("unknown-command") << hex("00 7E 0007") << false << QByteArray();
    // A late second acknowledgement of the session open is harmless; one of a close the host
    // never sent is not.
    QTest::newRow("ack-of-open") << hex("00 41 0007 00 3F") << true << QByteArray();
    QTest::newRow("ack-of-close") << hex("00 41 0007 00 40") << false << QByteArray();
    QTest::newRow("ack-other-tid") << hex("00 41 0999 00 43") << true << QByteArray();
    QTest::newRow("station-reopens-same")
        << hex("00 3F 0007 0001 01") << true << hex("00 02 0007 00 3F");
    // A session closed by the station drops what was in flight: the link ends.
    QTest::newRow("station-closes") << hex("00 40 0007 0001") << false << hex("00 02 0007 00 40");
    QTest::newRow("data-too-short") << hex("00 42 0007 00") << true << hex("00 02 0007 04 42");
    QTest::newRow("data-wrong-session")
        << hex("00 42 0007 0002 AA") << true << hex("00 02 0007 04 42");
}

// Guards against unsolicited frames that should end the link but do not, or the reverse.
void TestLink::strayFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, survives);
    QFETCH(QByteArray, answer);
    Rig rig(config());
    QVERIFY(rig.start());
    simstation_send_frame(rig.st, reinterpret_cast<const uint8_t *>(frame.constData()),
                          size_t(frame.size()));
    if (survives)
        QVERIFY(rig.roundTrip(hex("0000 0000")));
    else
        QVERIFY(rig.endsWithEof());
    if (!answer.isEmpty())
        QTRY_VERIFY(hostSent(rig.st, answer));
}

// Guards against a refused transfer taken as delivered, which leaves the request waiting.
void TestLink::refusedTransferEndsLink()
{
    const simstation_fault_t f[] = {{SIMSTATION_FROM_HOST, 0x43, 1, SIMSTATION_ACK_STATUS, 4}};
    Rig rig(withFault(config(), f, 1));
    QVERIFY(rig.start());
    QVERIFY(rig.send(hex("0000 0000")));
    QVERIFY(rig.endsWithEof());
}

// Guards against a request blocked for ever when the station disappears mid-transfer.
void TestLink::unplugDuringTransfer()
{
    const simstation_fault_t f[] = {{SIMSTATION_FROM_HOST, 0x43, 0, SIMSTATION_NO_ACK, 0}};
    Rig rig(withFault(config(), f, 1));
    QVERIFY(rig.start());
    QVERIFY(rig.send(hex("0000 0000")));
    QTRY_COMPARE(rig.stats().messages, 1u);
    simstation_unplug(rig.st);
    QVERIFY(rig.endsWithEof());
}

// Guards against dropping what the station sent just before it went away (data and hang-up
// reported together).
void TestLink::deliveredBeforeUnplug()
{
    const simstation_fault_t f[] = {{SIMSTATION_TO_HOST, 0x42, 2, SIMSTATION_UNPLUG, 0}};
    simstation_config_t c = withFault(config(), f, 1);
    c.back_to_back = 1;
    Rig rig(c);
    QVERIFY(rig.start());
    simstation_send(rig.st, (const uint8_t *)"last", 4);
    simstation_send(rig.st, (const uint8_t *)"lost", 4);
    bool eof = false;
    QCOMPARE(rig.read(&eof), QByteArray("last"));
    QVERIFY(rig.endsWithEof());
}

// Guards against a link thread that keeps running after the request side went away.
void TestLink::requestSideClosed()
{
    Rig rig(config());
    QVERIFY(rig.start());
    close(rig.request[1]);
    rig.request[1] = -1;
    QVERIFY(rig.endsWithEof());
}

// Guards against two station messages merging into one read of the reply pipe.
void TestLink::backToBackMessagesStayApart()
{
    simstation_config_t c = config();
    c.back_to_back = 1;
    Rig rig(c);
    QVERIFY(rig.start());
    simstation_send(rig.st, (const uint8_t *)"\x21\x00\x01\x00\x01", 5);
    simstation_send(rig.st, (const uint8_t *)"\x21\x00\x01\x00\x02", 5);
    QTRY_COMPARE(frames(rig.st, SIMSTATION_TO_HOST, 0x42).size(), 2);
    bool eof = false;
    QCOMPARE(rig.read(&eof), hex("2100 0100 01"));
    QCOMPARE(rig.read(&eof), hex("2100 0100 02"));
}

// Guards against a station hold (notification 02) that freezes the link for up to 71 minutes.
void TestLink::holdIsCapped()
{
    Rig rig(config());
    QVERIFY(rig.start());
    // 00 4A, tid, type 02, FFFFFFFF microseconds, two more bytes: 11 in all
    const QByteArray hold = hex("00 4A 0007 02 FFFFFFFF 0000");
    simstation_send_frame(rig.st, reinterpret_cast<const uint8_t *>(hold.constData()),
                          size_t(hold.size()));
    QVERIFY(rig.roundTrip(hex("0000 0000")));
    // A stop during a hold is not held up by it.
    simstation_send_frame(rig.st, reinterpret_cast<const uint8_t *>(hold.constData()),
                          size_t(hold.size()));
    QTRY_COMPARE(frames(rig.st, SIMSTATION_TO_HOST, 0x4A).size(), 2);
    acc_stop_link_thread(rig.link);
}

// Guards against a close that is not sent or not waited for after the thread stopped.
void TestLink::closeSession()
{
    Rig rig(config());
    QVERIFY(rig.start());
    QVERIFY(rig.roundTrip(hex("0000 0000")));
    acc_stop_link_thread(rig.link);
    QCOMPARE(acc_close_session(rig.link), 0);
    const QList<Frame> closes = frames(rig.st, SIMSTATION_FROM_HOST, 0x40);
    QCOMPARE(closes.size(), 1);
    // close, tid 2 (open 0, one transfer 1), session 1
    QCOMPARE(closes.first().payload(), hex("00 40 0002 0001"));
    QTRY_COMPARE(rig.stats().session_open, 0);
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
