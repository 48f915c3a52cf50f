// Pure HID functions: report cutting, reassembly and the report-descriptor parser.
#include <QRegularExpression>
#include <QTest>

#include "hid_rdesc.h"
#include "hid_report.h"

namespace {

QList<int32_t> intList(const QString &text)
{
    QList<int32_t> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(part.toInt(nullptr, 0));
    return out;
}

// Payload byte i of a test packet: never 0, so a zero tail cannot pass for data.
QByteArray pattern(int n, int seed = 0)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; i++)
        b[i] = char((i + seed) % 251 + 1);
    return b;
}

// Cuts a whole packet; each report as it would be sent.
QList<QByteArray> cutAll(const QList<int32_t> &ids, const QList<int32_t> &sizes,
                         const QByteArray &packet)
{
    QList<QByteArray> reports;
    hid_cutter_t cut;
    hid_cutter_init(&cut, reinterpret_cast<const uint8_t *>(packet.constData()),
                    size_t(packet.size()));
    uint8_t buf[HID_REPORT_COUNT_MAX + 1];
    long len;
    while ((len = hid_cut_next(&cut, ids.constData(), sizes.constData(), int32_t(sizes.size()), buf,
                               sizeof buf)) > 0)
        reports.append(QByteArray(reinterpret_cast<const char *>(buf), int(len)));
    if (len < 0)
        reports.append(QByteArray("error"));
    return reports;
}

// "63/02/62 15*63/03/62 63/01/31": [repeat*]count/control/payload bytes per report.
struct Shape
{
    int count, control, payload;
};

QList<Shape> parseShapes(const QString &text)
{
    QList<Shape> out;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int times = 1;
        QString rest = item;
        if (rest.contains(QLatin1Char('*'))) {
            times = rest.section(QLatin1Char('*'), 0, 0).toInt();
            rest = rest.section(QLatin1Char('*'), 1);
        }
        const QStringList f = rest.split(QLatin1Char('/'));
        for (int i = 0; i < times; i++)
            out.append({f[0].toInt(), f[1].toInt(nullptr, 16), f[2].toInt()});
    }
    return out;
}

} // namespace

class TestHidReports : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void cutExact_data();
    void cutExact();
    void cutShape_data();
    void cutShape();
    void cutRefusesUnusableTable();
    void reassembleExact_data();
    void reassembleExact();
    void reassembleOverflow_data();
    void reassembleOverflow();
    void rdesc_data();
    void rdesc();
};

void TestHidReports::cutExact_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("sizes");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QStringList>("reports"); // hex: id, control, payload, zero tail

    QTest::newRow("one-byte-alone")
        << "5"
        << "4" << QByteArray::fromHex("a1") << QStringList{"05 00 a1 00 00"};
    QTest::newRow("count-1-fits-one")
        << "5"
        << "4" << QByteArray::fromHex("a1b2c3") << QStringList{"05 00 a1 b2 c3"};
    // A packet of exactly the report count needs a second report for its last byte.
    QTest::newRow("exactly-count") << "5"
                                   << "4" << QByteArray::fromHex("a1b2c3d4")
                                   << QStringList{"05 02 a1 b2 c3", "05 01 d4 00 00"};
    QTest::newRow("first-middle-last")
        << "5"
        << "4" << QByteArray::fromHex("a1a2a3a4a5a6a7")
        << QStringList{"05 02 a1 a2 a3", "05 03 a4 a5 a6", "05 01 a7 00 00"};
    QTest::newRow("small-row-fits")
        << "1,2"
        << "3,6" << QByteArray::fromHex("a1a2") << QStringList{"01 00 a1 a2"};
    // r = 3 is not below the small row's count: the last row takes it.
    QTest::newRow("small-row-not-greater")
        << "1,2"
        << "3,6" << QByteArray::fromHex("a1a2a3") << QStringList{"02 00 a1 a2 a3 00 00"};
    QTest::newRow("large-then-small-rest")
        << "1,2"
        << "3,6" << QByteArray::fromHex("a1a2a3a4a5a6a7a8")
        << QStringList{"02 02 a1 a2 a3 a4 a5", "02 01 a6 a7 a8 00 00"};
    // A zero data byte is carried like any other.
    QTest::newRow("zero-data") << "5"
                               << "4" << QByteArray::fromHex("0000")
                               << QStringList{"05 00 00 00 00"};
}

// Guards against wrong control bytes, short reports, a missing zero tail and `>=` in the row rule.
void TestHidReports::cutExact()
{
    QFETCH(QString, ids);
    QFETCH(QString, sizes);
    QFETCH(QByteArray, packet);
    QFETCH(QStringList, reports);
    QList<QByteArray> expected;
    for (const QString &r : reports)
        expected.append(QByteArray::fromHex(r.toLatin1()));
    QCOMPARE(cutAll(intList(ids), intList(sizes), packet), expected);
}

void TestHidReports::cutShape_data()
{
    QTest::addColumn<QString>("sizes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shape"); // count/control/payload bytes per report

    QTest::newRow("63:1") << "63" << 1 << "63/00/1";
    QTest::newRow("63:62") << "63" << 62 << "63/00/62";
    QTest::newRow("63:63") << "63" << 63 << "63/02/62 63/01/1";
    QTest::newRow("63:data-frame-1023") << "63" << 1023 << "63/02/62 15*63/03/62 63/01/31";
    QTest::newRow("63:4096") << "63" << 4096 << "63/02/62 65*63/03/62 63/01/4";
    // Rows in descriptor order: a small packet takes the first row whose count exceeds it.
    QTest::newRow("64,8:5") << "64,8" << 5 << "64/00/5";
    QTest::newRow("64,8:100") << "64,8" << 100 << "8/02/7 5*8/03/7 64/01/58";
    QTest::newRow("8,64:5") << "8,64" << 5 << "8/00/5";
    QTest::newRow("8,64:100") << "8,64" << 100 << "64/02/63 64/01/37";
    QTest::newRow("8,64:7") << "8,64" << 7 << "8/00/7";
    QTest::newRow("8,64:8") << "8,64" << 8 << "64/00/8";
}

// Guards against a wrong row choice and payload lost or reordered across a report run.
void TestHidReports::cutShape()
{
    QFETCH(QString, sizes);
    QFETCH(int, length);
    QFETCH(QString, shape);
    const QList<int32_t> rowSizes = intList(sizes);
    QList<int32_t> rowIds;
    for (int i = 0; i < rowSizes.size(); i++)
        rowIds.append(0x10 + i);
    const QByteArray packet = pattern(length);
    const QList<QByteArray> reports = cutAll(rowIds, rowSizes, packet);
    const QList<Shape> expected = parseShapes(shape);
    QCOMPARE(reports.size(), expected.size());
    QByteArray carried;
    for (int i = 0; i < reports.size(); i++) {
        const QByteArray &r = reports[i];
        const Shape &s = expected[i];
        const int row = int(rowSizes.indexOf(s.count));
        QCOMPARE(r.size(), s.count + 1);
        QCOMPARE(int(uint8_t(r[0])), 0x10 + row);
        QCOMPARE(int(uint8_t(r[1])), s.control);
        carried += r.mid(2, s.payload);
        QCOMPARE(r.mid(2 + s.payload), QByteArray(s.count - 1 - s.payload, '\0'));
    }
    QCOMPARE(carried, packet);
}

// Guards against the writer looping or overrunning on a table it cannot use.
void TestHidReports::cutRefusesUnusableTable()
{
    QCOMPARE(cutAll({}, {}, "ab"), QList<QByteArray>{"error"});
    QCOMPARE(cutAll({1}, {1}, "ab"), QList<QByteArray>{"error"});
    QCOMPARE(cutAll({1}, {HID_REPORT_COUNT_MAX + 1}, "ab"), QList<QByteArray>{"error"});
    hid_cutter_t cut;
    const int32_t ids[] = {1}, sizes[] = {63};
    uint8_t small[10];
    hid_cutter_init(&cut, reinterpret_cast<const uint8_t *>("ab"), 2);
    QCOMPARE(hid_cut_next(&cut, ids, sizes, 1, small, sizeof small), -1L);
}

void TestHidReports::reassembleExact_data()
{
    QTest::addColumn<QStringList>(
        "reports"); // hex: id, control, payload; "fail:" = failed delivery
    QTest::addColumn<QStringList>("packets"); // hex packets written to the inbound pipe

    QTest::newRow("alone") << QStringList{"01 00 aa bb"} << QStringList{"aabb"};
    QTest::newRow("first-middle-last")
        << QStringList{"01 02 a1 a2", "01 03 b1 b2", "01 01 c1 c2"} << QStringList{"a1a2b1b2c1c2"};
    // The padding of the last report stays: the frame parser skips it.
    QTest::newRow("zero-tail-kept")
        << QStringList{"01 02 a1", "01 01 b1 00 00"} << QStringList{"a1b10000"};
    QTest::newRow("partial-dropped-by-new-packet")
        << QStringList{"01 02 a1 a2", "01 00 b1"} << QStringList{"b1"};
    QTest::newRow("continuation-with-nothing-held") << QStringList{"01 01 c1"} << QStringList{"c1"};
    QTest::newRow("too-short-ignored") << QStringList{"01", "", "01 00 d1"} << QStringList{"d1"};
    QTest::newRow("failed-delivery-ignored")
        << QStringList{"01 02 a1", "fail:01 03 ee", "01 01 b1"} << QStringList{"a1b1"};
    QTest::newRow("two-packets") << QStringList{"01 00 a1", "01 02 b1", "01 01 c1"}
                                 << QStringList{"a1", "b1c1"};
    QTest::newRow("run-left-open") << QStringList{"01 02 a1", "01 03 b1"} << QStringList{};
}

// Guards against merged or split packets, stripped padding and failed reports used as data.
void TestHidReports::reassembleExact()
{
    QFETCH(QStringList, reports);
    QFETCH(QStringList, packets);
    hid_reassembly_t r = {};
    QStringList got;
    for (QString hex : reports) {
        int result = 0;
        if (hex.startsWith(QLatin1String("fail:"))) {
            result = -1;
            hex = hex.mid(5);
        }
        const QByteArray rep = QByteArray::fromHex(hex.toLatin1());
        const uint8_t *packet = nullptr;
        size_t len = 0;
        if (hid_reassemble(&r, result, reinterpret_cast<const uint8_t *>(rep.constData()),
                           size_t(rep.size()), &packet, &len))
            got.append(QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(packet), int(len)).toHex()));
    }
    QCOMPARE(got, packets);
}

void TestHidReports::reassembleOverflow_data()
{
    QTest::addColumn<QString>("reports"); // control:payload bytes per report
    QTest::addColumn<QString>("packets"); // per packet: the reports whose payloads it holds

    QTest::newRow("middle-overflows") << "02:4000 03:200 01:50"
                                      << "0+2";
    QTest::newRow("exactly-full") << "02:4000 01:96"
                                  << "0+1";
    QTest::newRow("one-past-full") << "02:4000 03:97 01:96"
                                   << "0+2";
    QTest::newRow("single-report-too-big") << "00:4097 00:3"
                                           << "1";
    // The dropped last report leaves the run open until a new packet begins.
    QTest::newRow("last-overflows") << "02:4000 01:97 00:2"
                                    << "2";
}

// Guards against a buffer overrun and against losing more than the overflowing report.
void TestHidReports::reassembleOverflow()
{
    QFETCH(QString, reports);
    QFETCH(QString, packets);
    QList<QByteArray> payloads;
    QList<QByteArray> sent;
    for (const QString &item : reports.split(QLatin1Char(' '))) {
        const int ctl = item.section(QLatin1Char(':'), 0, 0).toInt(nullptr, 16);
        const QByteArray payload =
            pattern(item.section(QLatin1Char(':'), 1).toInt(), int(payloads.size()) * 37);
        payloads.append(payload);
        sent.append(QByteArray(1, '\x01') + char(ctl) + payload);
    }
    QStringList expected;
    for (const QString &p : packets.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QByteArray want;
        for (const QString &i : p.split(QLatin1Char('+')))
            want += payloads[i.toInt()];
        expected.append(QString::fromLatin1(want.toHex()));
    }
    auto *r = new hid_reassembly_t{};
    QStringList got;
    for (const QByteArray &rep : sent) {
        const uint8_t *packet = nullptr;
        size_t len = 0;
        if (hid_reassemble(r, 0, reinterpret_cast<const uint8_t *>(rep.constData()),
                           size_t(rep.size()), &packet, &len))
            got.append(QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(packet), int(len)).toHex()));
    }
    delete r;
    QCOMPARE(got, expected);
}

void TestHidReports::rdesc_data()
{
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("elements"); // type:size:id:count, descriptor order
    QTest::addColumn<int>("maxInput");     // bytes, id byte included when ids are used
    QTest::addColumn<bool>("usesIds");

    // Usage Page (FF00), Usage 1, Collection; Report ID 1, Size 8, Count 63; Usage, Input;
    // Usage, Output; End Collection.
    QTest::newRow("station-id-1") << QByteArray::fromHex("0600ff 0901 a101 8501 7508 953f "
                                                         "0901 8102 0901 9102 c0")
                                  << 0 << "in:8:1:63 out:8:1:63" << 64 << true;
    // No Report ID: reports carry no id byte on the bus.
    QTest::newRow("no-ids-64") << QByteArray::fromHex("0600ff 0901 a101 7508 9540 0901 8102 "
                                                      "0901 9102 c0")
                               << 0 << "in:8:0:64 out:8:0:64" << 64 << false;
    // Id 1: Input 8x8; Id 2: Input 8x32 and 16x2 (36 bytes); Feature 8x4; Output id 2 8x8.
    QTest::newRow("two-ids-and-feature")
        << QByteArray::fromHex("0600ff 0901 a101 8501 7508 9508 8102 8502 9520 8102 7510 9502 "
                               "8102 7508 9504 b102 9508 9102 c0")
        << 0 << "in:8:1:8 in:8:2:32 in:16:2:2 other:8:2:4 out:8:2:8" << 37 << true;
    // Push saves size 8 / count 16; the 1-bit padding inside is undone by Pop.
    QTest::newRow("push-pop") << QByteArray::fromHex("7508 9510 a4 7501 9508 8103 b4 8102 9102")
                              << 0 << "in:1:0:8 in:8:0:16 out:8:0:16" << 17 << false;
    // A long item (FE, 2 data bytes, tag) and a 4-byte Report Count are read by their sizes.
    QTest::newRow("long-item-4-byte-count")
        << QByteArray::fromHex("fe02 10 aabb 7508 970a000000 8102") << 0 << "in:8:0:10" << 10
        << false;
    QTest::newRow("empty") << QByteArray() << 0 << "" << 0 << false;
    QTest::newRow("truncated-item") << QByteArray::fromHex("7508 95") << -1 << "" << 0 << false;
    QTest::newRow("truncated-long-item")
        << QByteArray::fromHex("fe05 10 aabb") << -1 << "" << 0 << false;
    QTest::newRow("report-id-0") << QByteArray::fromHex("8500 7508 9540 8102") << -1 << "" << 0
                                 << false;
    QTest::newRow("pop-without-push") << QByteArray::fromHex("b4 8102") << -1 << "" << 0 << false;
    QTest::newRow("count-above-4096")
        << QByteArray::fromHex("7508 960110 8102") << -1 << "" << 0 << false;
    // 32-bit fields x 4096 = 16 KiB per item; five of them pass 64 KiB.
    QTest::newRow("input-above-64KiB")
        << QByteArray::fromHex("7520 960010 8102 8102 8102 8102 8102") << -1 << "" << 0 << false;
}

// Guards against a wrong element list or input size, and against reading past a bad descriptor.
void TestHidReports::rdesc()
{
    QFETCH(QByteArray, desc);
    QFETCH(int, result);
    QFETCH(QString, elements);
    QFETCH(int, maxInput);
    QFETCH(bool, usesIds);
    auto *parsed = new hid_rdesc_t;
    const int rc = hid_rdesc_parse(reinterpret_cast<const uint8_t *>(desc.constData()),
                                   size_t(desc.size()), parsed);
    QStringList got;
    for (int i = 0; i < parsed->n_elements; i++) {
        const hid_element_t &e = parsed->elements[i];
        const char *type = e.type == HID_ELEMENT_INPUT    ? "in"
                           : e.type == HID_ELEMENT_OUTPUT ? "out"
                                                          : "other";
        got.append(QStringLiteral("%1:%2:%3:%4")
                       .arg(QLatin1String(type))
                       .arg(e.report_size)
                       .arg(e.report_id)
                       .arg(e.report_count));
    }
    const long max = parsed->max_input_report_size;
    const bool ids = parsed->uses_report_ids != 0;
    delete parsed;
    QCOMPARE(rc, result);
    if (result != 0)
        return;
    QCOMPARE(got.join(QLatin1Char(' ')), elements);
    QCOMPARE(max, long(maxInput));
    QCOMPARE(ids, usesIds);
}

QTEST_GUILESS_MAIN(TestHidReports)
#include "tst_hid_reports.moc"
