#include <QRegularExpression>
#include <QTest>

#include <vector>

#include "acc_link.h"

// Link frame encoding and parsing, without any descriptor.

namespace {

QByteArray hex(const char *s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Frames payload with the host's encoder; the header goes into room before the payload.
QByteArray wrap(const QByteArray &payload)
{
    std::vector<uint8_t> buf(ACC_FRAME_MAX);
    memcpy(buf.data() + ACC_HEADER_ROOM, payload.constData(), size_t(payload.size()));
    size_t start = 0;
    size_t len = acc_frame_wrap(buf.data(), buf.size(), ACC_HEADER_ROOM, size_t(payload.size()),
                                ACC_KIND_HID, &start);
    return QByteArray(reinterpret_cast<const char *>(buf.data() + start), qsizetype(len));
}

// Feeds data in chunks of chunk bytes; returns every accepted payload in order.
QList<QByteArray> parseAll(const QByteArray &data, int chunk)
{
    acc_frame_parser_t p{};
    std::vector<uint8_t> payload(ACC_MAX_PAYLOAD);
    QList<QByteArray> out;
    for (int off = 0; off < data.size(); off += chunk) {
        const QByteArray piece = data.mid(off, chunk);
        const auto *in = reinterpret_cast<const uint8_t *>(piece.constData());
        size_t left = size_t(piece.size());
        while (left > 0) {
            size_t used = 0;
            int got = acc_frame_parse(&p, payload.data(), payload.size(), in, left, &used);
            if (got == 1)
                out.append(QByteArray(reinterpret_cast<const char *>(payload.data()),
                                      qsizetype(p.paylen)));
            in += used;
            left -= used;
            if (got == 0)
                break;
        }
    }
    return out;
}

QByteArray dataPayload(int n)
{
    // 00 43 tid=0001 session=0001, then zeros up to n bytes
    QByteArray p = hex("00 43 0001 0001");
    p.append(QByteArray(n - p.size(), '\0'));
    return p;
}

} // namespace

class TestLinkFrame : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void vectors_data();
    void vectors();
    void prefixesAreIncomplete_data() { vectors_data(); }
    void prefixesAreIncomplete();
    void corruptionIsRejected_data() { vectors_data(); }
    void corruptionIsRejected();
    void parsing_data();
    void parsing();
    void refusesWhatCannotBeFramed();
};

void TestLinkFrame::vectors_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // Worked out by hand: checksum = -(length bytes + payload bytes) mod 256.
    QTest::newRow("identification-answer")
        << hex("00 02 1234 FF 38")           // group, host ack, echo tid 1234, status FF, cmd 38
        << hex("55 06 00 02 1234 FF 38 7B"); // 06+02+12+34+FF+38 = 0x185 -> 7B
    QTest::newRow("open-session")
        << hex("00 3F 0000 0001 01")           // open, tid 0, session 1, protocol index 1
        << hex("55 07 00 3F 0000 0001 01 B8"); // 07+3F+01+01 = 0x48 -> B8
    QTest::newRow("close-session") << hex("00 40 0005 0001")           // close, tid 5, session 1
                                   << hex("55 06 00 40 0005 0001 B4"); // 06+40+05+01 = 0x4C -> B4
    QTest::newRow("state-change-4") << hex("00 23 0000 04") // state change, tid 0, state 4
                                    << hex("55 05 00 23 0000 04 D4"); // 05+23+04 = 0x2C -> D4
    QTest::newRow("data-ping")
        << hex("00 43 0001 0001 0000 0000")           // data, tid 1, session 1, message 0000 len 0
        << hex("55 0A 00 43 0001 0001 0000 0000 B1"); // 0A+43+01+01 = 0x4F -> B1
    QTest::newRow("ack-of-station-data")
        << hex("00 02 0005 00 42")           // host ack, echo 5, status 0, cmd 42
        << hex("55 06 00 02 0005 00 42 B1"); // 06+02+05+42 = 0x4F -> B1
    // 255 bytes still use the one-byte length: FF + 43+01+01 = 0x144 -> BC
    QTest::newRow("short-form-255")
        << dataPayload(255) << hex("55 FF") + dataPayload(255) + hex("BC");
    // 256 bytes switch to 00 HH LL; the 00 marker adds nothing: 01+00 + 0x45 = 0x46 -> BA
    QTest::newRow("long-form-256")
        << dataPayload(256) << hex("55 00 0100") + dataPayload(256) + hex("BA");
}

// Guards against a wrong checksum, length form or header layout on the wire.
void TestLinkFrame::vectors()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(wrap(payload).toHex(' '), frame.toHex(' '));
    const QList<QByteArray> got = parseAll(frame, frame.size());
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), payload);
}

// Guards against a parser that accepts a frame before its checksum byte has arrived.
void TestLinkFrame::prefixesAreIncomplete()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, payload);
    for (int n = 0; n < frame.size(); n++)
        QVERIFY2(parseAll(frame.left(n), frame.size()).isEmpty(), qPrintable(QString::number(n)));
    // The same bytes one at a time still give the frame once it is whole.
    QCOMPARE(parseAll(frame, 1), QList<QByteArray>{payload});
}

// Guards against a checksum that misses a changed byte anywhere in the frame.
void TestLinkFrame::corruptionIsRejected()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, payload);
    // Every value at every position of the short frames; three bit patterns on the long ones.
    const QList<int> flips = frame.size() > 64 ? QList<int>{0x01, 0x80, 0xFF} : QList<int>{};
    for (int i = 0; i < frame.size(); i++) {
        for (int v = 0; v < 256; v++) {
            if (char(v) == frame[i] || (!flips.isEmpty() && !flips.contains(v ^ uchar(frame[i]))))
                continue;
            QByteArray bad = frame;
            bad[i] = char(v);
            const QList<QByteArray> got = parseAll(bad, bad.size());
            // A changed length byte may reframe the bytes, but never into the sent payload.
            for (const QByteArray &g : got)
                QVERIFY2(g != payload && i <= 1,
                         qPrintable(QStringLiteral("byte %1 = %2").arg(i).arg(v)));
        }
    }
}

void TestLinkFrame::parsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<QByteArray>>("payloads");
    const QByteArray ack = hex("55 06 00 02 0005 00 42 B1");
    const QByteArray ping = hex("55 0A 00 43 0001 0001 0000 0000 B1");
    QTest::newRow("padding-between") << QByteArray(5, '\0') + ack + QByteArray(40, '\0') + ping
                                     << 64 << QList<QByteArray>{ack.mid(2, 6), ping.mid(2, 10)};
    QTest::newRow("two-in-one-read")
        << ack + ping << 1024 << QList<QByteArray>{ack.mid(2, 6), ping.mid(2, 10)};
    QTest::newRow("split-in-three") << ping << 4 << QList<QByteArray>{ping.mid(2, 10)};
    // Long form for a short payload: 00 0002, payload 00 6A, 02 + 6A = 0x6C -> 94
    QTest::newRow("long-form-2-bytes")
        << hex("55 00 0002 00 6A 94") << 64 << QList<QByteArray>{hex("00 6A")};
    // A 1-byte payload with a correct checksum (01 + 6A = 0x6B -> 95) is too short.
    QTest::newRow("one-byte-payload")
        << hex("55 01 6A 95") + ack << 64 << QList<QByteArray>{ack.mid(2, 6)};
    QTest::newRow("bad-checksum-then-good")
        << hex("55 06 00 02 0005 00 42 B2") + ack << 64 << QList<QByteArray>{ack.mid(2, 6)};
    // A start byte inside a dropped frame is not looked at again: the inner frame 55 02 00 6A 94
    // is payload of an outer frame with a bad checksum.
    QTest::newRow("no-rescan-of-dropped")
        << hex("55 07 55 02 00 6A 94 00 00 00") << 64 << QList<QByteArray>{};
    // Length 0 in the long form is rejected and parsing goes on with the next frame.
    QTest::newRow("long-form-length-0")
        << hex("55 00 0000 00") + ack << 64 << QList<QByteArray>{ack.mid(2, 6)};
}

// Guards against lost frames at read boundaries, padding mistaken for frames, and rescans.
void TestLinkFrame::parsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chunk);
    QFETCH(QList<QByteArray>, payloads);
    QCOMPARE(parseAll(bytes, chunk), payloads);
}

// Guards against frames that overflow the length field or the buffer.
void TestLinkFrame::refusesWhatCannotBeFramed()
{
    std::vector<uint8_t> buf(64);
    size_t start = 0;
    QCOMPARE(acc_frame_wrap(buf.data(), buf.size(), ACC_HEADER_ROOM, 0, ACC_KIND_HID, &start),
             size_t(0));
    QCOMPARE(acc_frame_wrap(buf.data(), buf.size(), ACC_HEADER_ROOM, 59, ACC_KIND_HID, &start),
             size_t(0));
    QCOMPARE(acc_frame_wrap(buf.data(), buf.size(), 2, 4, ACC_KIND_HID, &start), size_t(0));
    std::vector<uint8_t> big(ACC_FRAME_MAX + 8);
    QCOMPARE(acc_frame_wrap(big.data(), big.size(), ACC_HEADER_ROOM, ACC_MAX_PAYLOAD + 1,
                            ACC_KIND_HID, &start),
             size_t(0));
    // A byte-stream frame is led by FF.
    buf[ACC_HEADER_ROOM] = 0x00;
    buf[ACC_HEADER_ROOM + 1] = 0x6A;
    size_t len =
        acc_frame_wrap(buf.data(), buf.size(), ACC_HEADER_ROOM, 2, ACC_KIND_STREAM, &start);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf.data() + start), qsizetype(len)),
             hex("FF 55 02 00 6A 94"));
}

QTEST_APPLESS_MAIN(TestLinkFrame)
#include "tst_link_frame.moc"
