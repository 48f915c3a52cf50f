#include <QRegularExpression>
#include <QTest>

#include "bytes.h"

class TestBytes : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void bounds_data();
    void bounds();
    void endianness();
};

void TestBytes::bounds_data()
{
    QTest::addColumn<qulonglong>("len");
    QTest::addColumn<qulonglong>("off");
    QTest::addColumn<qulonglong>("n");
    QTest::addColumn<bool>("fits");
    QTest::newRow("exact") << 4ull << 0ull << 4ull << true;
    QTest::newRow("tail") << 4ull << 2ull << 2ull << true;
    QTest::newRow("one-past") << 4ull << 3ull << 2ull << false;
    QTest::newRow("empty-at-end") << 4ull << 4ull << 0ull << true;
    QTest::newRow("offset-past-end") << 4ull << 5ull << 0ull << false;
    // An offset near SIZE_MAX must not wrap around into the buffer.
    QTest::newRow("wrap") << 4ull << qulonglong(SIZE_MAX) << 2ull << false;
}

// Guards against an access check that wraps around or lets one byte past the end through.
void TestBytes::bounds()
{
    QFETCH(qulonglong, len);
    QFETCH(qulonglong, off);
    QFETCH(qulonglong, n);
    QFETCH(bool, fits);
    QCOMPARE(bytes_fit(size_t(len), size_t(off), size_t(n)) == 1, fits);
    uint8_t buf[8] = {0};
    if (n == 2) {
        uint16_t v = 0;
        QCOMPARE(bytes_get_le16(buf, size_t(len), size_t(off), &v) == 0, fits);
        QCOMPARE(bytes_put_be16(buf, size_t(len), size_t(off), 0xBEEF) == 0, fits);
    }
}

// Guards against swapped byte orders between station messages and link frames.
void TestBytes::endianness()
{
    uint8_t buf[4] = {0};
    QCOMPARE(bytes_put_le32(buf, sizeof buf, 0, 0x11223344u), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 4).toHex(), QByteArray("44332211"));
    uint32_t be = 0;
    QCOMPARE(bytes_get_be32(buf, sizeof buf, 0, &be), 0);
    QCOMPARE(be, 0x44332211u);
    uint16_t le = 0;
    QCOMPARE(bytes_get_le16(buf, sizeof buf, 2, &le), 0);
    QCOMPARE(le, uint16_t(0x1122));
}

QTEST_GUILESS_MAIN(TestBytes)
#include "tst_bytes.moc"
