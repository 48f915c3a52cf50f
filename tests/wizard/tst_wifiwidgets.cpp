// The Wi-Fi page's small widgets and rules without a station: the list item, the key rules,
// the hidden-name rule, the IPv4 entry field and the static address group.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstring>

#include "IPField.h"
#include "MessageCatalogue.h"
#include "MyValidator.h"
#include "StaticIpWidget.h"
#include "WifiListElmt.h"
#include "WifiPage.h"

namespace {
wifi_ap_t entry(const QByteArray &name, uint8_t security, uint8_t level, int lenByte = -1)
{
    wifi_ap_t e{};
    e.ssid_len = uint8_t(lenByte < 0 ? name.size() : lenByte);
    e.scan_byte = 0x5A;
    e.security = security;
    e.signal_level = level;
    memcpy(e.ssid, name.constData(), size_t(qMin<qsizetype>(name.size(), 32)));
    for (int i = 0; i < 8; ++i)
        e.extra[i] = uint8_t(0xE0 + i);
    return e;
}

uint32_t addrOf(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v = 0;
    memcpy(&v, bytes, 4);
    return v;
}

QString row(int r)
{
    return QString::fromUtf8(uiText(MessageId(r)));
}
} // namespace

class TestWifiWidgets : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void security_data();
    void security();
    void signalIcon_data();
    void signalIcon();
    void names_data();
    void names();
    void toWifiApRoundTrip();
    void keyRules_data();
    void keyRules();
    void stationKey_data();
    void stationKey();
    void hiddenName_data();
    void hiddenName();
    void ipTyping_data();
    void ipTyping();
    void ipAddressBytes();
    void ipKeys_data();
    void ipKeys();
    void staticGroup();
    void staticEntryReadAloud_data();
    void staticEntryReadAloud();
};

void TestWifiWidgets::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Guards against a code read into the wrong class (a WPA2 code taken for WEP, an unknown code
// taken as joinable) or the wrong text or padlock.
void TestWifiWidgets::security_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("textRow");
    QTest::addColumn<bool>("secured");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("wep");
    QTest::addColumn<bool>("wpa");
    QTest::addColumn<QString>("lock");
    QTest::newRow("open") << 0x00 << 75 << false << true << false << false << "";
    QTest::newRow("wep") << 0x20 << 77 << true << true << true << false << "S";
    QTest::newRow("wep-open") << 0x21 << 78 << true << true << true << false << "S";
    QTest::newRow("wep-shared") << 0x22 << 79 << true << true << true << false << "S";
    QTest::newRow("wpa") << 0x40 << 86 << true << true << false << true << "S";
    QTest::newRow("wpa-aes") << 0x44 << 84 << true << true << false << true << "S";
    QTest::newRow("wpa-tkip") << 0x48 << 87 << true << true << false << true << "S";
    QTest::newRow("wpa-aes-tkip") << 0x4C << 85 << true << true << false << true << "S";
    QTest::newRow("wpa2") << 0x80 << 82 << true << true << false << true << "S";
    QTest::newRow("wpa2-aes") << 0x84 << 80 << true << true << false << true << "S";
    QTest::newRow("wpa2-tkip") << 0x88 << 83 << true << true << false << true << "S";
    QTest::newRow("wpa2-aes-tkip") << 0x8C << 81 << true << true << false << true << "S";
    QTest::newRow("unsupported-0x60") << 0x60 << 76 << true << false << false << false << "SU";
    QTest::newRow("unsupported-0xA0") << 0xA0 << 76 << true << false << false << false << "SU";
}

void TestWifiWidgets::security()
{
    QFETCH(int, code);
    QFETCH(int, textRow);
    QFETCH(bool, secured);
    QFETCH(bool, supported);
    QFETCH(bool, wep);
    QFETCH(bool, wpa);
    QFETCH(QString, lock);
    const wifi_ap_t e = entry("Home", uint8_t(code), 60);
    WifiListElmt item(&e);
    QCOMPARE(item.securityText(), row(textRow));
    QCOMPARE(item.isSecured(), secured);
    QCOMPARE(item.isSupported(), supported);
    QCOMPARE(item.isWEP(), wep);
    QCOMPARE(item.isWPA(), wpa);
    QCOMPARE(WifiListElmt::iconPath(60, uint8_t(code)),
             QStringLiteral(":/resources/WifiRSSI2%1.png").arg(lock));
}

// Guards against the signal scale read the wrong way round (the level grows as it weakens).
void TestWifiWidgets::signalIcon_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("bars");
    QTest::newRow("0") << 0 << "3";
    QTest::newRow("56") << 56 << "3";
    QTest::newRow("57") << 57 << "2";
    QTest::newRow("71") << 71 << "2";
    QTest::newRow("72") << 72 << "1";
    QTest::newRow("86") << 86 << "1";
    QTest::newRow("87") << 87 << "0";
    QTest::newRow("255") << 255 << "0";
}

void TestWifiWidgets::signalIcon()
{
    QFETCH(int, level);
    QFETCH(QString, bars);
    const wifi_ap_t e = entry("Home", 0, uint8_t(level));
    WifiListElmt item(&e);
    QCOMPARE(item.signalLevel(), uint8_t(level));
    QCOMPARE(WifiListElmt::iconPath(uint8_t(level), 0),
             QStringLiteral(":/resources/WifiRSSI%1.png").arg(bars));
}

// Guards against a name decoded as Latin-1, a non-UTF-8 name losing its bytes, a length byte
// above 32 reading past the name field, a name cut at a zero byte inside it (shown and kept
// short), and a name of zero bytes taken for a name.
void TestWifiWidgets::names_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lenByte");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("ascii") << QByteArray("Home") << -1 << "Home" << QByteArray("Home");
    QTest::newRow("utf8-accent") << QByteArray("Caf\xc3\xa9") << -1
                                 << QString::fromUtf8("Caf\xc3\xa9") << QByteArray("Caf\xc3\xa9");
    QTest::newRow("not-utf8") << QByteArray("Caf\xe9") << -1 << QString::fromUtf8("Caf\xef\xbf\xbd")
                              << QByteArray("Caf\xe9");
    const QByteArray full(32, 'x');
    QTest::newRow("len-byte-40") << full << 40 << QString(full) << full;
    QTest::newRow("len-byte-32") << full << 32 << QString(full) << full;
    QTest::newRow("zero-byte-inside")
        << QByteArray("Home\0Guest", 10) << -1 << QStringLiteral("Home\uFFFDGuest")
        << QByteArray("Home\0Guest", 10);
    QTest::newRow("zero-byte-last")
        << QByteArray("Home\0", 5) << -1 << QStringLiteral("Home\uFFFD") << QByteArray("Home\0", 5);
    QTest::newRow("zero-bytes-only")
        << QByteArray(8, '\0') << -1 << QString(8, QChar(0xFFFD)) << QByteArray(8, '\0');
    QTest::newRow("empty") << QByteArray() << -1 << QString() << QByteArray();
}

void TestWifiWidgets::names()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lenByte);
    QFETCH(QString, shown);
    QFETCH(QByteArray, raw);
    const wifi_ap_t e = entry(bytes, 0x84, 60, lenByte);
    WifiListElmt item(&e);
    QCOMPARE(item.ssid(), shown);
    QCOMPARE(item.text(), shown);
    QCOMPARE(item.ssidBytes(), raw);
    QCOMPARE(int(item.scanEntry().ssid_len), raw.size());
    QCOMPARE(item.isHiddenName(), raw.count('\0') == raw.size());
    wifi_ap_t rebuilt;
    item.toWifiAp(&rebuilt);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(rebuilt.ssid), rebuilt.ssid_len), raw);
}

// Guards against the rebuilt record keeping bytes the station must not see again, and the
// kept scan entry losing the bytes a join gives back.
void TestWifiWidgets::toWifiApRoundTrip()
{
    const wifi_ap_t e = entry("Garden", 0x48, 77);
    WifiListElmt item(&e);
    wifi_ap_t out;
    memset(&out, 0xFF, sizeof out);
    item.toWifiAp(&out);
    QCOMPARE(int(out.ssid_len), 6);
    QCOMPARE(int(out.scan_byte), 0);
    QCOMPARE(int(out.security), 0x48);
    QCOMPARE(int(out.signal_level), 77);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.ssid), 32),
             QByteArray("Garden") + QByteArray(26, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.extra), 8), QByteArray(8, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&item.scanEntry()), sizeof(wifi_ap_t)),
             QByteArray(reinterpret_cast<const char *>(&e), sizeof(wifi_ap_t)));
}

// The key rules. Guards against unanchored patterns, escapes read as something else than
// space and tilde, non-ASCII keys accepted, and spaces at the ends dropped.
void TestWifiWidgets::keyRules_data()
{
    QTest::addColumn<bool>("wep");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    QString printable;
    for (char c = 0x20; c <= 0x7E; ++c)
        printable.append(QLatin1Char(c));
    QTest::newRow("wep-5-printable") << true << "ab de" << true;
    QTest::newRow("wep-13-printable") << true << "~!@#$%^&*()_+" << true;
    QTest::newRow("wep-10-hex") << true << "0123456789" << true;
    QTest::newRow("wep-26-hex") << true << "0123456789abcdefABCDEF0123" << true;
    QTest::newRow("wep-13-hex") << true << "0123456789abc" << true;
    QTest::newRow("wep-11") << true << "01234567890" << false;
    QTest::newRow("wep-4") << true << "abcd" << false;
    QTest::newRow("wep-26-not-hex") << true << "0123456789abcdefABCDEF012g" << false;
    QTest::newRow("wep-non-ascii") << true << QString::fromUtf8("abcd\xc3\xa9") << false;
    QTest::newRow("wep-tab") << true << "abc\tx" << false;
    QTest::newRow("wep-spaces-at-ends") << true << " abc " << true;
    QTest::newRow("wpa-7") << false << "1234567" << false;
    QTest::newRow("wpa-8") << false << "12345678" << true;
    QTest::newRow("wpa-63") << false << QString(63, QLatin1Char('a')) << true;
    QTest::newRow("wpa-64-hex") << false << QString(64, QLatin1Char('F')) << true;
    QTest::newRow("wpa-64-not-hex") << false << QString(64, QLatin1Char('g')) << false;
    QTest::newRow("wpa-65") << false << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("wpa-every-printable-1") << false << printable.left(63) << true;
    QTest::newRow("wpa-every-printable-2") << false << printable.mid(32) << true;
    QTest::newRow("wpa-non-ascii") << false << QString::fromUtf8("passw\xc3\xb6rd1") << false;
    QTest::newRow("wpa-newline-end") << false << "password\n" << false;
    QTest::newRow("wpa-spaces-at-ends") << false << "  pass word  " << true;
    QTest::newRow("wpa-del") << false << QStringLiteral("password\x7f") << false;
}

void TestWifiWidgets::keyRules()
{
    QFETCH(bool, wep);
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    QCOMPARE(wep ? WifiPage::isValidWepKey(key) : WifiPage::isValidWpaKey(key), accepted);
}

// Guards against a printable WEP key sent as typed, a hexadecimal one converted twice, and a
// WPA key converted at all.
void TestWifiWidgets::stationKey_data()
{
    QTest::addColumn<bool>("wep");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("wep-5") << true << "abcde" << QByteArray("6162636465");
    QTest::newRow("wep-13") << true << "ABCDEFGHIJKLM" << QByteArray("4142434445464748494a4b4c4d");
    QTest::newRow("wep-10-hex") << true << "0123456789" << QByteArray("0123456789");
    QTest::newRow("wep-26-hex") << true << "0123456789ABCDEF0123456789"
                                << QByteArray("0123456789ABCDEF0123456789");
    QTest::newRow("wpa") << false << "abcde fgh" << QByteArray("abcde fgh");
}

void TestWifiWidgets::stationKey()
{
    QFETCH(bool, wep);
    QFETCH(QString, key);
    QFETCH(QByteArray, sent);
    QCOMPARE(WifiPage::stationKey(key, wep), sent);
}

// Guards against a name counted in characters: 32 characters can be more than the station's
// 32-byte field.
void TestWifiWidgets::hiddenName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one") << "a" << true;
    QTest::newRow("32-ascii") << QString(32, QLatin1Char('a')) << true;
    QTest::newRow("16-two-byte") << QString(16, QChar(0xE9)) << true;
    QTest::newRow("17-two-byte") << QString(17, QChar(0xE9)) << false;
    QTest::newRow("11-three-byte") << QString(11, QChar(0x65E5)) << false;
    QTest::newRow("10-three-byte") << QString(10, QChar(0x65E5)) << true;
}

void TestWifiWidgets::hiddenName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(WifiPage::isValidHiddenName(name), accepted);
}

// Typing into one octet of a field whose other octets hold "1". Guards against a non-digit
// that stays, a value above 255 taken as valid, and an optional field that is never valid.
void TestWifiWidgets::ipTyping_data()
{
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<bool>("othersEmpty");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("octetText");
    QTest::addColumn<bool>("valid");
    QTest::newRow("255") << true << false << "255"
                         << "255" << true;
    QTest::newRow("256") << true << false << "256"
                         << "256" << false;
    QTest::newRow("digit-letter") << true << false << "1a"
                                  << "1" << true;
    QTest::newRow("letter-only") << true << false << "x"
                                 << "" << false;
    QTest::newRow("four-digits") << true << false << "1234"
                                 << "123" << true;
    // A sign alone is no number, so it goes the moment it is typed.
    QTest::newRow("minus-one") << true << false << "-1"
                               << "1" << true;
    QTest::newRow("plus-one") << true << false << "+1"
                              << "1" << true;
    QTest::newRow("optional-all-empty") << false << true << ""
                                        << "" << true;
    QTest::newRow("optional-one-filled") << false << true << "7"
                                         << "7" << false;
    QTest::newRow("mandatory-one-filled") << true << true << "7"
                                          << "7" << false;
}

void TestWifiWidgets::ipTyping()
{
    QFETCH(bool, mandatory);
    QFETCH(bool, othersEmpty);
    QFETCH(QString, typed);
    QFETCH(QString, octetText);
    QFETCH(bool, valid);
    QWidget host;
    auto *field = new IPField;
    host.setLayout(field);
    field->setMandatory(mandatory);
    QSignalSpy changed(field, &IPField::IPChanged);
    if (!othersEmpty)
        for (int i = 0; i < 3; ++i)
            field->octet(i)->setText(QStringLiteral("1"));
    QLineEdit *last = field->octet(3);
    if (typed.isEmpty()) {
        // An edit that leaves the octet empty still reports.
        QTest::keyClicks(last, QStringLiteral("5"));
        QTest::keyClick(last, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(last, typed);
    }
    QCOMPARE(last->text(), octetText);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toBool(), valid);
    auto *icon = host.findChild<QLabel *>(QStringLiteral("validIcon"));
    QVERIFY(icon);
    QCOMPARE(icon->toolTip(), row(valid ? 64 : 54));
}

// Guards against the byte order of addresses (first octet is the low byte in memory), a
// cleared field read as something else than zeros, and 0.0.0.0 accepted where refused.
void TestWifiWidgets::ipAddressBytes()
{
    QWidget host;
    auto *field = new IPField;
    host.setLayout(field);
    QSignalSpy changed(field, &IPField::IPChanged);
    const uint8_t mem[4] = {0xC0, 0xA8, 0x00, 0x01};
    uint32_t address = 0;
    memcpy(&address, mem, 4);
    field->setAddress(address);
    QCOMPARE(field->octet(0)->text(), QStringLiteral("192"));
    QCOMPARE(field->octet(1)->text(), QStringLiteral("168"));
    QCOMPARE(field->octet(2)->text(), QStringLiteral("0"));
    QCOMPARE(field->octet(3)->text(), QStringLiteral("1"));
    QVERIFY(changed.last().at(0).toBool());
    QByteArray out("x");
    field->getAddress(out);
    QCOMPARE(out, QByteArray::fromHex("78 c0a80001"));

    field->setAddress(0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(field->octet(i)->text().isEmpty());
    QByteArray zeros;
    field->getAddress(zeros);
    QCOMPARE(zeros, QByteArray(4, '\0'));
    QVERIFY(!changed.last().at(0).toBool());

    for (int i = 0; i < 4; ++i)
        field->octet(i)->setText(QStringLiteral("0"));
    QVERIFY(changed.last().at(0).toBool());
    field->setZeroAllowed(false);
    field->octet(3)->setText(QStringLiteral("00"));
    QVERIFY(!changed.last().at(0).toBool());
    field->octet(3)->setText(QStringLiteral("1"));
    QVERIFY(changed.last().at(0).toBool());
    // A negative value set as text is a number, but no octet.
    field->octet(3)->setText(QStringLiteral("-1"));
    QVERIFY(!changed.last().at(0).toBool());
}

// Key handling between octets, in a shown and active window: octets hold "192", "16", "5",
// "7"; the key goes to one octet with the cursor at a position (and a selection of one
// character when asked). Guards against Backspace at an octet's start deleting in the previous
// octet, moves past the first or last octet, and a selection that no longer edits.
void TestWifiWidgets::ipKeys_data()
{
    QTest::addColumn<int>("octet");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focusAfter");
    QTest::addColumn<QString>("textsAfter");
    QTest::newRow("backspace-start-3")
        << 2 << 0 << false << int(Qt::Key_Backspace) << 1 << "192.16.5.7";
    QTest::newRow("left-start-2") << 1 << 0 << false << int(Qt::Key_Left) << 0 << "192.16.5.7";
    QTest::newRow("backspace-start-1")
        << 0 << 0 << false << int(Qt::Key_Backspace) << 0 << "192.16.5.7";
    QTest::newRow("backspace-inside")
        << 1 << 2 << false << int(Qt::Key_Backspace) << 1 << "192.1.5.7";
    QTest::newRow("right-end-2") << 1 << 2 << false << int(Qt::Key_Right) << 2 << "192.16.5.7";
    QTest::newRow("right-inside") << 1 << 1 << false << int(Qt::Key_Right) << 1 << "192.16.5.7";
    QTest::newRow("right-end-4") << 3 << 1 << false << int(Qt::Key_Right) << 3 << "192.16.5.7";
    QTest::newRow("backspace-selection")
        << 2 << 0 << true << int(Qt::Key_Backspace) << 2 << "192.16..7";
    QTest::newRow("three-digits-move-on")
        << 1 << 2 << false << int(Qt::Key_3) << 2 << "192.163.5.7";
}

void TestWifiWidgets::ipKeys()
{
    QFETCH(int, octet);
    QFETCH(int, cursor);
    QFETCH(bool, selected);
    QFETCH(int, key);
    QFETCH(int, focusAfter);
    QFETCH(QString, textsAfter);
    QWidget host;
    auto *field = new IPField;
    host.setLayout(field);
    const QStringList start{QStringLiteral("192"), QStringLiteral("16"), QStringLiteral("5"),
                            QStringLiteral("7")};
    for (int i = 0; i < 4; ++i)
        field->octet(i)->setText(start.at(i));
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QLineEdit *o = field->octet(octet);
    o->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(o));
    o->setCursorPosition(cursor);
    if (selected)
        o->setSelection(cursor, 1);
    QTest::keyClick(o, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field->octet(focusAfter)));
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << field->octet(i)->text();
    QCOMPARE(texts.join(QLatin1Char('.')), textsAfter);
}

// The static group. Guards against an optional DNS that blocks the group, a half-filled one
// that passes, Enter that is not reported, and disabling that also touches the icons.
void TestWifiWidgets::staticGroup()
{
    StaticIpWidget w(true, false, nullptr);
    QSignalSpy changed(&w, &StaticIpWidget::fieldChanged);
    QSignalSpy enter(&w, &StaticIpWidget::returnPressed);
    QVERIFY(w.statusLabel);
    QVERIFY(w.loader);
    QVERIFY(!w.connectButton);
    w.ipField->setAddress(addrOf(192, 168, 1, 20));
    w.netmaskField->setAddress(addrOf(255, 255, 255, 0));
    w.gatewayField->setAddress(addrOf(192, 168, 1, 1));
    QVERIFY(!changed.last().at(0).toBool());
    w.dns1Field->setAddress(addrOf(8, 8, 8, 8));
    QVERIFY(changed.last().at(0).toBool());
    QByteArray ip, mask, gw, dns1, dns2;
    w.getValues(ip, mask, gw, dns1, dns2);
    QCOMPARE(ip.toHex(), QByteArray("c0a80114"));
    QCOMPARE(mask.toHex(), QByteArray("ffffff00"));
    QCOMPARE(gw.toHex(), QByteArray("c0a80101"));
    QCOMPARE(dns1.toHex(), QByteArray("08080808"));
    QCOMPARE(dns2, QByteArray(4, '\0'));

    w.dns2Field->octet(0)->setText(QStringLiteral("8"));
    QVERIFY(!changed.last().at(0).toBool());
    w.dns2Field->setAddress(0);
    QVERIFY(changed.last().at(0).toBool());
    w.ipField->setAddress(0);
    for (int i = 0; i < 4; ++i)
        w.ipField->octet(i)->setText(QStringLiteral("0"));
    QVERIFY(!changed.last().at(0).toBool());

    for (IPField *f : {w.ipField, w.netmaskField, w.gatewayField, w.dns1Field, w.dns2Field})
        QTest::keyClick(f->octet(2), Qt::Key_Return);
    QCOMPARE(enter.count(), 5);

    const QList<QLabel *> icons = w.findChildren<QLabel *>(QStringLiteral("validIcon"));
    QCOMPARE(icons.size(), 5);
    w.disableFields(true);
    for (IPField *f : {w.ipField, w.netmaskField, w.gatewayField, w.dns1Field, w.dns2Field})
        for (int i = 0; i < 4; ++i)
            QVERIFY(!f->octet(i)->isEnabled());
    for (QLabel *icon : icons)
        QVERIFY(icon->isEnabled());
    w.enableFields(true);
    QVERIFY(w.dns2Field->octet(3)->isEnabled());

    StaticIpWidget withButton(false, true, nullptr);
    QVERIFY(withButton.connectButton);
    QVERIFY(!withButton.statusLabel);
    QSignalSpy clicked(&withButton, &StaticIpWidget::returnPressed);
    withButton.validator->evaluate();
    QVERIFY(!withButton.connectButton->isEnabled());
    withButton.ipField->setAddress(addrOf(10, 0, 0, 2));
    withButton.netmaskField->setAddress(addrOf(255, 0, 0, 0));
    withButton.gatewayField->setAddress(addrOf(10, 0, 0, 1));
    withButton.dns1Field->setAddress(addrOf(10, 0, 0, 1));
    QVERIFY(withButton.connectButton->isEnabled());
    withButton.connectButton->click();
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestWifiWidgets)
void TestWifiWidgets::staticEntryReadAloud_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("label"); // the catalogue row of the label beside it
    const struct
    {
        const char *field;
        int label;
    } rows[] = {{"ipField", 119},
                {"netmaskField", 120},
                {"gatewayField", 115},
                {"dns1Field", 116},
                {"dns2Field", 117}};
    for (const char *locale : {"en_US", "de_DE", "ja_JP"})
        for (const auto &r : rows)
            QTest::addRow("%s-%s", locale, r.field) << locale << r.field << r.label;
}

// What a screen reader reads for the octets of each row of the static entry: the label beside
// the row (the label is the first octet's buddy), and the octet's place in the row. Guards
// against octets that all read the group's title, the address not told from the netmask nor
// one octet from the next.
void TestWifiWidgets::staticEntryReadAloud()
{
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(int, label);
    setLanguage(languageIndex(locale.toLatin1().constData()));
    const auto english = qScopeGuard([] { setLanguage(EnglishLanguage); });
    StaticIpWidget w(true, false, nullptr);
    QList<QLineEdit *> all = w.findChildren<QLineEdit *>();
    QCOMPARE(all.size(), 20);
    auto *f = w.findChild<IPField *>(field);
    QVERIFY(f);
    const QString name = row(label);
    QVERIFY(!name.isEmpty());
    QVERIFY(name != w.title());
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface *octet = QAccessible::queryAccessibleInterface(f->octet(i));
        QVERIFY(octet);
        QCOMPARE(octet->text(QAccessible::Name), name);
        QCOMPARE(octet->text(QAccessible::Description), QStringLiteral("%1/4").arg(i + 1));
        // No other octet of the entry reads the same.
        for (QLineEdit *other : all) {
            if (other == f->octet(i))
                continue;
            QAccessibleInterface *o = QAccessible::queryAccessibleInterface(other);
            QVERIFY2(o->text(QAccessible::Name) != name ||
                         o->text(QAccessible::Description) != octet->text(QAccessible::Description),
                     qPrintable(other->objectName()));
        }
    }
    // The label on the screen is what names the row (labelled-by), as it shows the text.
    const auto labels = QAccessible::queryAccessibleInterface(f->octet(0))
                            ->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    auto *shown = qobject_cast<QLabel *>(labels.first().first->object());
    QVERIFY(shown);
    QCOMPARE(shown->text(), name);
    QCOMPARE(labels.first().first->text(QAccessible::Name), name);
}

#include "tst_wifiwidgets.moc"
