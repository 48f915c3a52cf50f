// Station configuration records as bytes: golden bytes worked out by hand from the layouts
// (little-endian), the bounds every packer checks, and values that are refused.
#include <QRegularExpression>
#include <QTest>

#include <cstring>

#include "stn_records.h"

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text)); // blanks between bytes are skipped
}

const uint8_t *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void countryParams_data();
    void countryParams();
    void countryParamsRefused();
    void deferredRecord_data();
    void deferredRecord();
    void pairingValue_data();
    void pairingValue();
};

void TestRecords::countryParams_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("power");
    QTest::addColumn<QByteArray>("country"); // the 4 stored bytes
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("de-mask-1fff") << 0x1FFF << 20 << hex("44 45 00 00")
                                  << hex("ff1f 14 44450000 00");
    QTest::newRow("us-mask-07ff") << 0x07FF << 30 << hex("55 53 00 00")
                                  << hex("ff07 1e 55530000 00");
    QTest::newRow("four-bytes-no-nul")
        << 0x8001 << 0 << hex("41 42 43 44") << hex("0180 00 41424344 00");
    QTest::newRow("all-zero") << 0 << 0 << hex("00 00 00 00") << hex("0000 00 00000000 00");
}

// Guards against a mask in the wrong byte order, a country that runs into the last byte, or a
// last byte that is not 0; and against a decode that reads a different layout than the encode.
void TestRecords::countryParams()
{
    QFETCH(int, mask);
    QFETCH(int, power);
    QFETCH(QByteArray, country);
    QFETCH(QByteArray, wire);
    stn_country_params_t p{};
    p.channel_mask = uint16_t(mask);
    p.max_power_dbm = uint8_t(power);
    std::memcpy(p.country, country.constData(), sizeof p.country);
    uint8_t out[12];
    std::memset(out, 0xEE, sizeof out);
    QCOMPARE(stn_country_params_encode(&p, out, sizeof out), 8);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 8), wire);
    QCOMPARE(out[8], uint8_t(0xEE)); // nothing past the record

    stn_country_params_t back{};
    QByteArray longer = wire + hex("9999"); // a longer value: its first 8 bytes count
    QCOMPARE(stn_country_params_decode(&back, bytes(longer), size_t(longer.size())), 0);
    QCOMPARE(int(back.channel_mask), mask);
    QCOMPARE(int(back.max_power_dbm), power);
    QCOMPARE(QByteArray(back.country, 4), country);
}

// Guards against a write into a buffer too small for the record, or a short value taken as a
// whole one (the record then keeps what it held).
void TestRecords::countryParamsRefused()
{
    stn_country_params_t p{};
    p.channel_mask = 0x1234;
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    QCOMPARE(stn_country_params_encode(&p, out, 7), -1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 8), QByteArray(8, '\xEE'));
    QCOMPARE(stn_country_params_encode(nullptr, out, sizeof out), -1);
    QCOMPARE(stn_country_params_encode(&p, nullptr, 8), -1);

    const QByteArray shortValue = hex("ff1f 14 444500");
    QCOMPARE(stn_country_params_decode(&p, bytes(shortValue), size_t(shortValue.size())), -1);
    QCOMPARE(int(p.channel_mask), 0x1234);
    QCOMPARE(stn_country_params_decode(&p, nullptr, 8), -1);
}

void TestRecords::deferredRecord_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<int>("cap");         // -1: exactly the record's size
    QTest::addColumn<QByteArray>("wire"); // null: refused
    QTest::newRow("empty-message") << 2 << QByteArray() << -1 << hex("0200 0000");
    QTest::newRow("even-message") << 1 << hex("a1a2a3a4") << -1 << hex("0100 0400 a1a2a3a4");
    QTest::newRow("odd-message-padded") << 3 << hex("b1b2b3") << -1 << hex("0300 0300 b1b2b3 00");
    QTest::newRow("type-high-byte") << 0x0102 << hex("c1") << -1 << hex("0201 0100 c1 00");
    QTest::newRow("largest-message") << 0 << QByteArray(DEFERRED_MSG_MAX, '\x5A') << -1
                                     << hex("0000 ea03") + QByteArray(DEFERRED_MSG_MAX, '\x5A');
    QTest::newRow("message-too-long")
        << 0 << QByteArray(DEFERRED_MSG_MAX + 1, '\x5A') << 2048 << QByteArray();
    QTest::newRow("no-room-for-padding") << 0 << hex("d1d2d3") << 7 << QByteArray();
    QTest::newRow("no-room-for-header") << 0 << QByteArray() << 3 << QByteArray();
}

// Guards against a header in the wrong byte order, an odd message without its padding byte,
// and a record written past its buffer or over the one configuration write it must fit.
void TestRecords::deferredRecord()
{
    QFETCH(int, type);
    QFETCH(QByteArray, msg);
    QFETCH(int, cap);
    QFETCH(QByteArray, wire);
    const uint16_t msgsize = uint16_t(msg.size());
    const size_t size = stn_deferred_record_size(msgsize);
    const size_t room = cap < 0 ? size : size_t(cap);
    QByteArray out(qsizetype(room) + 1, '\xEE');
    const int n = stn_deferred_record_pack(reinterpret_cast<uint8_t *>(out.data()), room,
                                           uint16_t(type), bytes(msg), msgsize);
    if (wire.isNull()) {
        QCOMPARE(n, -1);
        QCOMPARE(out, QByteArray(qsizetype(room) + 1, '\xEE')); // nothing written
        return;
    }
    QCOMPARE(n, int(size));
    QCOMPARE(out.left(n), wire);
    QCOMPARE(out.at(n), '\xEE');
}

void TestRecords::pairingValue_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("value");
    QTest::newRow("little-endian") << hex("78563412 ffffffff") << 0x12345678u;
    QTest::newRow("high-bit") << hex("000000 80") << 0x80000000u;
    QTest::newRow("short-is-zero") << hex("785634") << 0u;
}

// Guards against a pairing value read in the wrong byte order, or read past a short event.
void TestRecords::pairingValue()
{
    QFETCH(QByteArray, data);
    QTEST(uint(stn_pairing_value(bytes(data), size_t(data.size()))), "value");
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
