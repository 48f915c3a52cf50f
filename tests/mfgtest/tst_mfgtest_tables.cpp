// The manufacturing-test dialog's pure rules: tabs and RF rows per product id, the RF request
// and Wi-Fi command tables, the packet error rate and the BD address proposal.

#include <QTest>

#include "MfgTestDialog.h"

using Kinds = QList<int>;
using Rows = QList<QPair<QString, QVariant>>;
// The alias keeps the comma inside QPair out of the macro argument, which the preprocessor would
// otherwise split in two.
Q_DECLARE_METATYPE(Rows)

namespace {

// Keeps only the text and the data of each menu row, in menu order, so comparing two results
// checks labels, values and sequence at once.
Rows rowsOf(const MfgMenu &menu)
{
    Rows out;
    for (const MfgMenuRow &r : menu)
        out.append({r.text, r.data});
    return out;
}

} // namespace

// Every test calls static functions of MfgTestDialog, so no dialog, window or station is needed.
// Each _data slot fills a table, and the slot of the same name runs once per row.
class TestMfgTables : public QObject
{
    Q_OBJECT
private slots:
    // Tabs the operator gets for a product (the hello byte, not the USB product id).
    void tabKinds_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<Kinds>("kinds");
        // The result always has four entries here: 0 is Wi-Fi, 1 RF, 2 BT, 3 BLE, and 4 fills the
        // places left over. 0xEE thus gives Wi-Fi and BT, then two fillers.
        QTest::newRow("0xEE-no-rf") << 0xEE << Kinds{0, 2, 4, 4};
        QTest::newRow("0xEC-no-bt") << 0xEC << Kinds{0, 1, 4, 4};
        QTest::newRow("0xF6-all") << 0xF6 << Kinds{0, 1, 2, 3};
        QTest::newRow("0xEF-all") << 0xEF << Kinds{0, 1, 2, 3};
        QTest::newRow("0x00") << 0x00 << Kinds{0, 1, 2, 4};
        QTest::newRow("0xF4") << 0xF4 << Kinds{0, 1, 2, 4};
        // 250 and 255 are plain values to the function and get the same three tabs as 0xF4, so the
        // operator still has Wi-Fi, RF and BT when the id is not a real product's.
        QTest::newRow("250-short-hello") << 250 << Kinds{0, 1, 2, 4};
        QTest::newRow("255-no-station") << 255 << Kinds{0, 1, 2, 4};
    }
    void tabKinds()
    {
        QFETCH(int, productId);
        QFETCH(Kinds, kinds);
        Kinds got;
        // The enum values go through int so that they compare with the plain numbers of the table;
        // reordering MfgTabKind would fail here.
        for (MfgTabKind k : MfgTestDialog::tabKindsFor(productId))
            got.append(int(k));
        QCOMPARE(got, kinds);
    }

    // Band and channel rows: texts as the operator reads them, values as item data.
    void rfRows_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<Rows>("bands");
        QTest::addColumn<Rows>("channels");
        const Rows all = {{QStringLiteral("868 MHz"), QStringLiteral("ALL")},
                          {QStringLiteral("915 MHz"), QStringLiteral("US")},
                          {QStringLiteral("783 MHz"), QStringLiteral("CN")},
                          {QStringLiteral("921 MHz"), QStringLiteral("SG")}};
        const Rows ch = {{QStringLiteral("5 (+ 1 MHz)"), 5}, {QStringLiteral("9 (+ 1.8 MHz)"), 9}};
        // Each frequency is 1.4 MHz above its counterpart in the first list (868 becomes 869.4),
        // while the item data stays the same. Code that reads the data therefore needs no case for
        // these products.
        const Rows offset = {{QStringLiteral("869.4 MHz"), QStringLiteral("ALL")},
                             {QStringLiteral("916.4 MHz"), QStringLiteral("US")},
                             {QStringLiteral("784.4 MHz"), QStringLiteral("CN")},
                             {QStringLiteral("922.4 MHz"), QStringLiteral("SG")}};
        const Rows two = all.mid(0, 2);
        QTest::newRow("0xF4-868-only") << 0xF4 << all.mid(0, 1) << ch;
        QTest::newRow("0xF5") << 0xF5 << two << ch;
        QTest::newRow("0xF8") << 0xF8 << two << ch;
        QTest::newRow("0xFD") << 0xFD << two << ch;
        // With no channel rows there is no channel data to read; the rfRequest rows named no-box
        // cover that case with -1.
        QTest::newRow("0xEF-offset-no-channel") << 0xEF << offset << Rows{};
        QTest::newRow("0xF6-offset-no-channel") << 0xF6 << offset << Rows{};
        // Only the labels differ for this product: the row shown as 2 still carries 5 and the row
        // shown as 0 still carries 9. The conversion to 2 and 0 happens later, in rfRequestFor,
        // and only for the packet modes.
        QTest::newRow("0xF7-shown-2-and-0")
            << 0xF7 << Rows{}
            << Rows{{QStringLiteral("2 (+ 0.4 MHz)"), 5}, {QStringLiteral("0 (+ 0 MHz)"), 9}};
        QTest::newRow("0xFE-no-boxes") << 0xFE << Rows{} << Rows{};
        QTest::newRow("0xEC") << 0xEC << all << ch;
        QTest::newRow("255") << 255 << all << ch;
    }
    void rfRows()
    {
        QFETCH(int, productId);
        QFETCH(Rows, bands);
        QFETCH(Rows, channels);
        QCOMPARE(rowsOf(MfgTestDialog::rfBandRows(productId)), bands);
        QCOMPARE(rowsOf(MfgTestDialog::rfChannelRows(productId)), channels);
    }

    // The request after the reconnection: channel item data (not the shown number) decides
    // the code; only the packet channel is remapped by product.
    void rfRequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("modulation");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("packetChannel");
        // Mode 0 yields code 0 whatever the other inputs are set to here. The last two columns are
        // placeholders in every row whose code is not 0x138.
        QTest::newRow("normal-none") << 0 << true << 5 << 0xF4 << 0 << 0 << 0;
        QTest::newRow("tx-mod-ch5") << 1 << true << 5 << 0xF4 << 0x130 << 0 << 0;
        QTest::newRow("tx-mod-ch9") << 1 << true << 9 << 0xF4 << 0x133 << 0 << 0;
        QTest::newRow("tx-unmod-ch5") << 1 << false << 5 << 0xF4 << 0x136 << 0 << 0;
        QTest::newRow("tx-unmod-ch9") << 1 << false << 9 << 0xF4 << 0x137 << 0 << 0;
        // A channel of -1 behaves like 5: modulated gives 0x130 and unmodulated 0x136, the same
        // codes as the ch5 rows.
        QTest::newRow("tx-mod-no-box") << 1 << true << -1 << 0xF6 << 0x130 << 0 << 0;
        QTest::newRow("tx-unmod-no-box") << 1 << false << -1 << 0xF6 << 0x136 << 0 << 0;
        QTest::newRow("ec-mode1-not-remapped") << 1 << true << 9 << 0xEC << 0x133 << 0 << 0;
        QTest::newRow("rx-permanent") << 2 << true << 5 << 0xF4 << 0x134 << 0 << 0;
        // Both packet modes share code 0x138 and differ in direction: mode 3 (TX) gives 2, mode 4
        // (RX) gives 1.
        QTest::newRow("tx-packet") << 3 << true << 9 << 0xF4 << 0x138 << 2 << 9;
        QTest::newRow("rx-packet") << 4 << true << 5 << 0xF4 << 0x138 << 1 << 5;
        QTest::newRow("f7-tx-packet-9-is-0") << 3 << true << 9 << 0xF7 << 0x138 << 2 << 0;
        QTest::newRow("f7-rx-packet-5-is-2") << 4 << true << 5 << 0xF7 << 0x138 << 1 << 2;
        // For 0xEC the packet channel 9 becomes 3 and 5 becomes 1, whereas in mode 1 the same 9
        // only selects code 0x133.
        QTest::newRow("ec-rx-packet-9-is-3") << 4 << true << 9 << 0xEC << 0x138 << 1 << 3;
        QTest::newRow("ec-tx-packet-5-is-1") << 3 << true << 5 << 0xEC << 0x138 << 2 << 1;
        QTest::newRow("no-box-packet-5") << 3 << true << -1 << 0xF6 << 0x138 << 2 << 5;
    }
    void rfRequest()
    {
        QFETCH(int, mode);
        QFETCH(bool, modulation);
        QFETCH(int, channel);
        QFETCH(int, productId);
        QFETCH(int, code);
        QFETCH(int, direction);
        QFETCH(int, packetChannel);
        const MfgRfRequest r = MfgTestDialog::rfRequestFor(mode, modulation, channel, productId);
        QCOMPARE(int(r.code), code);
        // Direction and packet channel are compared for the packet code alone; for other codes the
        // test makes no demand on them.
        if (code == 0x138) {
            QCOMPARE(int(r.direction), direction);
            QCOMPARE(int(r.channel), packetChannel);
        }
    }

    // Modes to directions (2 is unmodulated TX, direction 3); length only for TX packet.
    void wifiCommand_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<int>("direction");
        QTest::addColumn<uint>("length");
        QTest::addColumn<uint>("count");
        QTest::addColumn<bool>("unmodulatedStop");
        QTest::newRow("tx-infinite") << 0 << true << 0 << 1000u << 0u << false;
        QTest::newRow("tx-counted") << 0 << false << 0 << 1000u << 77u << false;
        // The count is 0 although infinite is false, so the 77 passed in must be dropped outside
        // mode 0, as must the length.
        QTest::newRow("tx-unmodulated") << 2 << false << 3 << 0u << 0u << true;
        QTest::newRow("rx-packet") << 3 << false << 1 << 0u << 0u << false;
        QTest::newRow("rx-sensitivity") << 4 << true << 1 << 0u << 0u << false;
    }
    void wifiCommand()
    {
        QFETCH(int, mode);
        QFETCH(bool, infinite);
        QFETCH(int, direction);
        QFETCH(uint, length);
        QFETCH(uint, count);
        QFETCH(bool, unmodulatedStop);
        // The packet count 77 and the length 1000 are the same for every row, so a 0 in the table
        // means the function discarded the value for that mode.
        const MfgWifiCommand c = MfgTestDialog::wifiModeToCommand(mode, infinite, 77, 1000);
        QCOMPARE(int(c.direction), direction);
        QCOMPARE(c.length, length);
        QCOMPARE(c.count, count);
        QCOMPARE(c.unmodulatedStop, unmodulatedStop);
        // Channel 14 lies off the 5 MHz grid: counting on from channel 1 at 2412 would give 2477.
        // These two checks don't depend on the row.
        QCOMPARE(MfgTestDialog::wifiChannelToMHz(14), 2484);
        QCOMPARE(MfgTestDialog::wifiChannelToMHz(1), 2412);
    }

    // Single precision as the station's counters are read; no packets is said, not "nan%".
    void per_data()
    {
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("last");
        QTest::addColumn<uint>("nb");
        QTest::addColumn<QString>("text");
        // Both ends count, so 0 to 999 is 1000 packets, of which 3 are missing. The exact rate is
        // 0.3%; the trailing digits come from single-precision rounding and would vanish in
        // double.
        QTest::newRow("float-not-double") << 0u << 999u << 997u << QStringLiteral("PER: 0.300003%");
        QTest::newRow("all-received") << 1u << 100u << 100u << QStringLiteral("PER: 0%");
        QTest::newRow("none-received") << 1u << 100u << 0u << QStringLiteral("PER: 100%");
        // Here last - first + 1 is 4 - 5 + 1 = 0, which can't serve as a divisor, hence the
        // separate text.
        QTest::newRow("count-0") << 5u << 4u << 0u << QStringLiteral("PER: n/a (no packets)");
        // The unsigned difference wraps: 0 - 0xFFFFFFFF + 1 is 2 modulo 2^32, matching the 2
        // packets received.
        QTest::newRow("count-wraps") << 0xFFFFFFFFu << 0u << 2u << QStringLiteral("PER: 0%");
    }
    void per()
    {
        QFETCH(uint, first);
        QFETCH(uint, last);
        QFETCH(uint, nb);
        QFETCH(QString, text);
        QCOMPARE(MfgTestDialog::perText(first, last, nb), text);
    }

    // The proposal adds one to the station id as a 48-bit number.
    void bdAddress_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "11:22:33:44:55:1a"
                               << "11:22:33:44:55:1b";
        QTest::newRow("digit-carry") << "11:22:33:44:55:0f"
                                     << "11:22:33:44:55:10";
        QTest::newRow("byte-carry") << "11:22:33:44:55:ff"
                                    << "11:22:33:44:56:00";
        QTest::newRow("two-byte-carry") << "11:22:33:44:ff:ff"
                                        << "11:22:33:45:00:00";
        // The carry out of the top byte is lost, so the highest address goes round to all zeros.
        QTest::newRow("wraps") << "ff:ff:ff:ff:ff:ff"
                               << "00:00:00:00:00:00";
        // A part that isn't hexadecimal counts as 0 before the one is added, so zz becomes 01 and
        // the other parts stay.
        QTest::newRow("not-hex") << "11:22:33:44:55:zz"
                                 << "11:22:33:44:55:01";
        // An empty id yields a single part, not six; the short row of bdBytes shows what becomes
        // of such a text.
        QTest::newRow("empty") << ""
                               << "01";
    }
    void bdAddress()
    {
        QFETCH(QString, id);
        QFETCH(QString, proposed);
        QCOMPARE(MfgTestDialog::bdAddressDefault(id), proposed);
    }

    void bdBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("full") << "11:22:33:44:55:1b" << QByteArray::fromHex("11223344551b");
        // An empty part still holds its place as 00, so the parts after it don't shift.
        QTest::newRow("empty-part") << "11::33:44:55:66" << QByteArray::fromHex("110033445566");
        // Parts fill the array from the front and missing ones are 0, so a lone 01 lands in the
        // first byte, not the last.
        QTest::newRow("short") << "01" << QByteArray::fromHex("010000000000");
        QTest::newRow("not-hex") << "zz:22:33:44:55:66" << QByteArray::fromHex("002233445566");
    }
    void bdBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::array<uint8_t, 6> b = MfgTestDialog::bdAddressBytes(text);
        // The explicit length is needed because the bytes may contain zeros, at which a plain C
        // string would end.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), 6), bytes);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below
// it.
QTEST_MAIN(TestMfgTables)
#include "tst_mfgtest_tables.moc"
