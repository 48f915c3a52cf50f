// The Wi-Fi page in the real window over the simulated station: scan list, key entry, hidden
// network, the join sequence and its errors, the static entry, the server check, saving, and
// restarts in the middle.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "FakeHttpServer.h"
#include "FakeStationServer.h"
#include "IPField.h"
#include "LogKey.h"
#include "MyValidator.h"
#include "TabRound.h"
#include "WifiListElmt.h"
#include "WifiPageRig.h"

using namespace wifitest;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {
// A station scan entry for the test tables: name bytes, length byte (-1: the name's length),
// security code.
struct ScanLine
{
    QByteArray name;
    int lenByte;
    int security;
};

const QString kWpaKey = QStringLiteral("correct horse");

// Every text and number of a log snapshot, byte arrays as text and as hex.
QString flatten(const QVariant &v)
{
    if (v.typeId() == QMetaType::QVariantList) {
        QString out;
        for (const QVariant &e : v.toList())
            out += flatten(e) + QLatin1Char('|');
        return out;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QString out;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            out += it.key() + QLatin1Char('=') + flatten(it.value()) + QLatin1Char('|');
        return out;
    }
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray()) + QLatin1Char('|') +
               QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}
QString flatten(const QVariantList &records)
{
    return flatten(QVariant(records));
}
} // namespace
Q_DECLARE_METATYPE(QList<ScanLine>)

class TestWifiPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void listBuilding_data();
    void listBuilding();
    void keyTyped_data();
    void keyTyped();
    void unsupportedAndNoSelection();
    void joinBytes_data();
    void joinBytes();
    void hiddenNetwork();
    void hiddenOpenJoinedAtOnce();
    void listedAfterHiddenProbe();
    void keyFollowsJoinedNetwork_data();
    void keyFollowsJoinedNetwork();
    void hiddenFormAligned_data();
    void hiddenFormAligned();
    void tabFollowsScreen_data();
    void tabFollowsScreen();
    void dhcpJoinSaves();
    void joinErrors_data();
    void joinErrors();
    void wrongKeyKeepsKey();
    void productRetry_data();
    void productRetry();
    void wepQuestion_data();
    void wepQuestion();
    void staticEntry();
    void staticAddressNotPrivate();
    void staticRefusedThenSecondPath();
    void staticLinkFailsBackToList_data();
    void staticLinkFailsBackToList();
    void serverCheck_data();
    void serverCheck();
    void saveFails();
    void scanNeverAnswers();
    void stationIdEscaped();
    void lossDuringBox_data();
    void lossDuringBox();
    void refusalAfterStationLoss();
    void restartDuringScan();
    void unplugged_data();
    void unplugged();
    void restartInStaticEntry();
    void abandonedAddressSearchStops();
    void restartDuringJoin();
    void restartDuringServerCheck();
    void searchDuringClose();
    void slowStationBeforeCommand_data();
    void slowStationBeforeCommand();

    void keyboardWalksList_data();
    void keyboardWalksList();
    void firstKeyChoosesRow_data();
    void firstKeyChoosesRow();
    void choiceTakesFocus_data();
    void choiceTakesFocus();
    void listTakesFocusBack_data();
    void listTakesFocusBack();
    void listReadAloud_data();
    void listReadAloud();
    void focusAfterEmptyHandedScan_data();
    void focusAfterEmptyHandedScan();
};

void TestWifiPage::initTestCase()
{
    setLanguage(EnglishLanguage);
}

void TestWifiPage::cleanup()
{
    setLanguage(EnglishLanguage);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Scan streams into the list. Guards against duplicates listed twice, names that differ in
// case merged, empty names (or names of zero bytes, hidden access points) listed, a name cut
// at a zero byte inside it (and then merged with its prefix), non-UTF-8 names lost, a length
// byte above 32 read past the name, and a failing scan that leaves the page disabled.
void TestWifiPage::listBuilding_data()
{
    QTest::addColumn<QList<ScanLine>>("scan");
    QTest::addColumn<int>("closing");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("listEnabled");
    QTest::newRow("duplicates-first-wins")
        << QList<ScanLine>{{"Home", -1, 0x84}, {"Home", -1, 0x00}, {"Cafe", -1, 0}} << 0
        << QStringList{"Home", "Cafe"} << QString() << true;
    QTest::newRow("case-differs") << QList<ScanLine>{{"Home", -1, 0}, {"HOME", -1, 0}} << 0
                                  << QStringList{"Home", "HOME"} << QString() << true;
    QTest::newRow("empty-name-skipped") << QList<ScanLine>{{"", -1, 0}, {"Home", -1, 0}} << 0
                                        << QStringList{"Home"} << QString() << true;
    QTest::newRow("zero-bytes-name-is-hidden")
        << QList<ScanLine>{{QByteArray(8, '\0'), -1, 0x84}, {"Home", -1, 0}} << 0
        << QStringList{"Home"} << QString() << true;
    QTest::newRow("zero-byte-inside-shown-and-kept-apart")
        << QList<ScanLine>{{QByteArray("Home\0Guest", 10), -1, 0x84}, {"Home", -1, 0x84}} << 0
        << QStringList{QStringLiteral("Home\uFFFDGuest"), QStringLiteral("Home")} << QString()
        << true;
    QTest::newRow("not-utf8") << QList<ScanLine>{{"Caf\xe9", -1, 0x84}, {"Caf\xe8", -1, 0x84}} << 0
                              << QStringList{QString::fromUtf8("Caf\xef\xbf\xbd"),
                                             QString::fromUtf8("Caf\xef\xbf\xbd")}
                              << QString() << true;
    QTest::newRow("length-byte-40")
        << QList<ScanLine>{{QByteArray(32, 'n'), 40, 0}} << 0
        << QStringList{QString(32, QLatin1Char('n'))} << QString() << true;
    QTest::newRow("none") << QList<ScanLine>{} << 0 << QStringList{} << QString() << true;
    QList<ScanLine> fifty;
    QStringList fiftyNames;
    for (int i = 0; i < 50; ++i) {
        fifty.append({QByteArray("net-") + QByteArray::number(i), -1, 0x84});
        fiftyNames << QStringLiteral("net-%1").arg(i);
    }
    QTest::newRow("fifty") << fifty << 0 << fiftyNames << QString() << true;
    QTest::newRow("failing-scan") << QList<ScanLine>{{"Home", -1, 0}} << 5 << QStringList{"Home"}
                                  << row(102) << false;
}

void TestWifiPage::listBuilding()
{
    QFETCH(QList<ScanLine>, scan);
    QFETCH(int, closing);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    QFETCH(bool, listEnabled);
    WifiPageRig rig;
    for (const ScanLine &l : scan)
        rig.addNetwork(l.name, uint8_t(l.security), 60, l.lenByte);
    sb_set_status(rig.sb(), WifiPageRig::kScan, closing);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    QCOMPARE(rig.listNames(), listed);
    QCOMPARE(rig.label("wifiMessageLabel")->text(), message);
    QCOMPARE(rig.list()->isEnabled(), listEnabled);
    QVERIFY(rig.hiddenBox()->isEnabled());
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    // A second scan starts over: the same list, nothing doubled.
    rig.button("wifiSearchButton")->click();
    QVERIFY(rig.waitScanned());
    QCOMPARE(rig.listNames(), listed);
    QCOMPARE(rig.count(WifiPageRig::kScan), 2u);
}

// The key rules typed into the real field, as the user does. Guards against a validator on
// the wrong signal, a mask or hints missing, and Connect enabled by a key the rules refuse.
void TestWifiPage::keyTyped_data()
{
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("wep-5") << 0x20 << "ab de" << true;
    QTest::newRow("wep-13") << 0x22 << "~!@#$%^&*()_+" << true;
    QTest::newRow("wep-10-hex") << 0x21 << "0123456789" << true;
    QTest::newRow("wep-26-hex") << 0x20 << "0123456789abcdefABCDEF0123" << true;
    QTest::newRow("wep-11") << 0x20 << "01234567890" << false;
    QTest::newRow("wep-non-ascii") << 0x20 << QString::fromUtf8("abcd\xc3\xa9") << false;
    QTest::newRow("wpa-7") << 0x84 << "1234567" << false;
    QTest::newRow("wpa-8") << 0x84 << "12345678" << true;
    QTest::newRow("wpa-63") << 0x40 << QString(63, QLatin1Char('a')) << true;
    QTest::newRow("wpa-64-hex") << 0x8C << QString(64, QLatin1Char('F')) << true;
    QTest::newRow("wpa-64-not-hex") << 0x8C << QString(64, QLatin1Char('g')) << false;
    QTest::newRow("wpa-spaces-at-ends") << 0x84 << "  pass word  " << true;
    QTest::newRow("wpa-non-ascii") << 0x84 << QString::fromUtf8("passw\xc3\xb6rd1") << false;
}

void TestWifiPage::keyTyped()
{
    QFETCH(int, security);
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    WifiPageRig rig;
    rig.addNetwork("Home", uint8_t(security), 60);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    QLineEdit *keyEdit = rig.edit("keyEdit");
    QCOMPARE(keyEdit->echoMode(), QLineEdit::Password);
    QVERIFY(keyEdit->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    QVERIFY(keyEdit->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
    QVERIFY(rig.select(QStringLiteral("Home")));
    QVERIFY(keyEdit->isVisible() || !rig.wizard->isVisible());
    QVERIFY(!keyEdit->isHidden());
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    rig.typeKey(key);
    QCOMPARE(keyEdit->text(), key.left(keyEdit->maxLength()));
    QCOMPARE(rig.button("wifiConnectButton")->isEnabled(), enabled);
}

// Guards against a network that cannot be joined (unsupported security) offering Connect, and
// Connect left enabled when the selection goes.
void TestWifiPage::unsupportedAndNoSelection()
{
    WifiPageRig rig;
    rig.addNetwork("Odd", 0x60, 60);
    rig.addNetwork("Open", 0x00, 60);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.select(QStringLiteral("Odd")));
    QVERIFY(rig.edit("keyEdit")->isHidden());
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    QVERIFY(rig.select(QStringLiteral("Open")));
    QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    rig.list()->setCurrentItem(nullptr);
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    // Connect without a network does nothing.
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.count(WifiPageRig::kJoin), 0u);
    // Ticking the hidden box with nothing found leaves Connect off.
    QVERIFY(rig.select(QStringLiteral("Open")));
    rig.hiddenBox()->setChecked(true);
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
}

// The bytes the station receives for a join, with DHCP and on the static path (the DHCP
// join fails, the static entry follows). Guards against a name re-encoded from its display
// text or cut at a zero byte inside it (then joined as another network, or as none), the key
// before the name, the wrong security or scan byte, and the key conversion.
void TestWifiPage::joinBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sentKey");
    QTest::addColumn<bool>("viaStatic");
    QTest::newRow("wpa") << QByteArray("Home") << 0x84 << kWpaKey << kWpaKey.toUtf8() << false;
    QTest::newRow("open") << QByteArray("Open") << 0x00 << QString() << QByteArray() << false;
    QTest::newRow("wep-5-printable")
        << QByteArray("Old") << 0x20 << "abcde" << QByteArray("6162636465") << false;
    QTest::newRow("wep-13-printable") << QByteArray("Old") << 0x22 << "ABCDEFGHIJKLM"
                                      << QByteArray("4142434445464748494a4b4c4d") << false;
    QTest::newRow("wep-26-hex") << QByteArray("Old") << 0x20 << "0123456789ABCDEF0123456789"
                                << QByteArray("0123456789ABCDEF0123456789") << false;
    QTest::newRow("not-utf8") << QByteArray("Caf\xe9-\xff") << 0x84 << kWpaKey << kWpaKey.toUtf8()
                              << false;
    QTest::newRow("utf8") << QByteArray("Caf\xc3\xa9") << 0x84 << kWpaKey << kWpaKey.toUtf8()
                          << false;
    // "Other" is the first network scanned: a name cut at its zero byte would be joined as it.
    QTest::newRow("zero-byte-inside")
        << QByteArray("Other\0Guest", 11) << 0x84 << kWpaKey << kWpaKey.toUtf8() << false;
    QTest::newRow("32-bytes") << QByteArray(32, 'n') << 0x84 << kWpaKey << kWpaKey.toUtf8()
                              << false;
    QTest::newRow("static-32-bytes")
        << QByteArray(32, 'n') << 0x84 << kWpaKey << kWpaKey.toUtf8() << true;
    QTest::newRow("static-wep-5-printable")
        << QByteArray("Old") << 0x20 << "abcde" << QByteArray("6162636465") << true;
    QTest::newRow("static-zero-byte-inside")
        << QByteArray("Other\0Guest", 11) << 0x84 << kWpaKey << kWpaKey.toUtf8() << true;
}

void TestWifiPage::joinBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, security);
    QFETCH(QString, typed);
    QFETCH(QByteArray, sentKey);
    QFETCH(bool, viaStatic);
    WifiPageRig rig;
    rig.addNetwork("Other", 0x84, 50);
    rig.addNetwork(name, uint8_t(security), 61);
    if (viaStatic) {
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
        // A WEP network asks whether the key was right: it was, on to the static entry.
        rig.kit.answers.answer(row(112), QMessageBox::No);
    }
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    QCOMPARE(rig.list()->count(), 2);
    rig.list()->setCurrentRow(1);
    if (security != 0)
        rig.typeKey(typed);
    QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    if (viaStatic) {
        QTRY_VERIFY(!rig.staticIp()->isHidden());
        QTRY_VERIFY(rig.button("wifiConnectButton")->isEnabled());
        rig.button("wifiConnectButton")->click();
    }
    QVERIFY(rig.waitFor(next));
    const QList<JoinRequest> joins = rig.joins();
    QCOMPARE(joins.size(), viaStatic ? 2 : 1);
    QCOMPARE(rig.count(WifiPageRig::kStatic), viaStatic ? 1u : 0u);
    for (const JoinRequest &j : joins) {
        QCOMPARE(j.ssid, name);
        QCOMPARE(int(j.ssidLen), name.size());
        QCOMPARE(int(j.security), security);
        QCOMPARE(int(j.scanByte), 0x12); // the second network's scan byte, given back as scanned
        QCOMPARE(int(j.keyLen), sentKey.size());
        QVERIFY2(j.key == sentKey, "the key sent is not the expected one");
        QCOMPARE(j.flag, 1);
    }
    // The JoinTry record: the name and signal level, never the key.
    QVariantList tries;
    for (const QVariant &r : rig.log->snapshot())
        if (r.toMap().contains(LogKey::JoinTry))
            tries << r.toMap().value(LogKey::JoinTry);
    QCOMPARE(tries.size(), 1);
    QCOMPARE(tries.first().toList().value(1).toUInt(), 61u);
    // Nothing in the log carries the key, the join's own records included.
    if (!typed.isEmpty()) {
        const QString logged = flatten(rig.log->snapshot());
        QVERIFY2(!logged.contains(typed) && !logged.contains(QString::fromLatin1(sentKey)),
                 "the key reached the statistics log");
    }
    // The key field is emptied once the configuration is saved.
    QVERIFY(rig.edit("keyEdit")->text().isEmpty());
}

// A hidden network found by its probe and joined. Guards against the probe sent without the
// typed bytes, a name found under another case accepted, and the join of a hidden network
// losing its name (the static path after a failed check included).
void TestWifiPage::hiddenNetwork()
{
    WifiPageRig rig;
    rig.addNetwork("Listed", 0x84, 60);
    rig.addNetwork("Secret", 0x84, 70);
    rig.addNetwork("Open Secret", 0x00, 70);
    sb_add_fault(rig.sb(), WifiPageRig::kCheck, 1, SB_FAULT_STATUS, -20);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    rig.hiddenBox()->setChecked(true);
    QLineEdit *name = rig.edit("hiddenSsidEdit");
    QPushButton *search = rig.button("hiddenSearchButton");
    QVERIFY(!search->isEnabled());
    QCOMPARE(rig.label("wifiMessageLabel")->text(), row(89));

    // Another case is not the network.
    QTest::keyClicks(name, QStringLiteral("secret"));
    QVERIFY(search->isEnabled());
    search->click();
    QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(99));
    QCOMPARE(rig.station.lastPayload(WifiPageRig::kProbe), QByteArray("\x06\x00secret", 8));

    // 33 bytes in UTF-8 from 17 characters: Search stays off.
    name->clear();
    WifiPageRig::typeText(name, QString(16, QChar(0xE9)) + QLatin1Char('x'));
    QVERIFY(!search->isEnabled());

    name->clear();
    QTest::keyClicks(name, QStringLiteral("Secret"));
    search->click();
    QTRY_VERIFY(!rig.edit("keyEdit")->isHidden());
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    rig.typeKey(kWpaKey);
    QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    rig.button("wifiConnectButton")->click();

    // The check fails for the gateway: the static entry opens, prefilled from the station.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.staticIp()->isHidden(), 15000);
    QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(108));
    QCOMPARE(WifiPageRig::fieldText(rig.staticIp()->netmaskField), QStringLiteral("255.255.255.0"));
    QTRY_COMPARE(WifiPageRig::fieldText(rig.staticIp()->ipField), QStringLiteral("192.168.50.78"));
    QTRY_VERIFY(rig.button("wifiConnectButton")->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    const QList<JoinRequest> joins = rig.joins();
    QCOMPARE(joins.size(), 2);
    for (const JoinRequest &j : joins)
        QCOMPARE(j.ssid, QByteArray("Secret"));
    QCOMPARE(rig.station.lastPayload(WifiPageRig::kStatic).toHex(),
             QByteArray("c0a8324effffff00c0a83201c0a8320100000000"));
}

// Guards against an open hidden network that waits for a Connect nobody needs to press.
void TestWifiPage::hiddenOpenJoinedAtOnce()
{
    WifiPageRig open;
    open.addNetwork("Open Secret", 0x00, 70);
    QVERIFY(open.start());
    QVERIFY(open.enterAndScan());
    open.hiddenBox()->setChecked(true);
    QTest::keyClicks(open.edit("hiddenSsidEdit"), QStringLiteral("Open Secret"));
    QSignalSpy openNext(open.page(), &WizardPage::goToNextPage);
    open.button("hiddenSearchButton")->click();
    QVERIFY(open.waitFor(openNext));
    QCOMPARE(open.joins().value(0).ssid, QByteArray("Open Secret"));
}

// Guards against a listed network that cannot be joined after a hidden-network probe emptied
// the station's scan table (the join must give the scan entry back first).
void TestWifiPage::listedAfterHiddenProbe()
{
    WifiPageRig rig;
    rig.addNetwork("Listed", 0x84, 60);
    rig.addNetwork("Secret", 0x84, 70);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Listed"), kWpaKey));
    rig.hiddenBox()->setChecked(true);
    QTest::keyClicks(rig.edit("hiddenSsidEdit"), QStringLiteral("Nowhere"));
    rig.button("hiddenSearchButton")->click();
    QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(99));
    rig.hiddenBox()->setChecked(false);
    QVERIFY(rig.select(QStringLiteral("Listed")));
    rig.typeKey(kWpaKey);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.joins().value(0).ssid, QByteArray("Listed"));
    QCOMPARE(int(rig.joins().value(0).scanByte), 0x11);
}

// A hidden WPA network found, then a switch of mode. Guards against Connect enabled with the
// key row hidden, so that it joins the secured hidden network without a key: after an open
// listed network was selected in list mode, and after Back from the static entry.
void TestWifiPage::keyFollowsJoinedNetwork_data()
{
    QTest::addColumn<bool>("backFromStaticEntry");
    QTest::newRow("hidden-again-after-open-listed") << false;
    QTest::newRow("back-from-static-entry") << true;
}

void TestWifiPage::keyFollowsJoinedNetwork()
{
    QFETCH(bool, backFromStaticEntry);
    WifiPageRig rig;
    rig.addNetwork("Cafe", 0x00, 60);
    rig.addNetwork("Secret", 0x84, 70);
    if (backFromStaticEntry)
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    QLineEdit *key = rig.edit("keyEdit");
    QPushButton *connect = rig.button("wifiConnectButton");
    rig.hiddenBox()->setChecked(true);
    QTest::keyClicks(rig.edit("hiddenSsidEdit"), QStringLiteral("Secret"));
    rig.button("hiddenSearchButton")->click();
    QTRY_VERIFY(!key->isHidden());

    if (backFromStaticEntry) {
        rig.typeKey(kWpaKey);
        connect->click();
        QTRY_VERIFY(!rig.staticIp()->isHidden());
        QTRY_VERIFY(connect->isEnabled());
        rig.button("wifiBackButton")->click();
        QVERIFY(rig.staticIp()->isHidden());
    } else {
        rig.hiddenBox()->setChecked(false);
        QVERIFY(rig.select(QStringLiteral("Cafe")));
        QVERIFY(connect->isEnabled());
        rig.hiddenBox()->setChecked(true);
    }
    // Hidden mode again: Connect joins "Secret", so its key row is there and Connect follows
    // the key.
    QVERIFY(!key->isHidden());
    QCOMPARE(connect->isEnabled(), backFromStaticEntry);
    if (!backFromStaticEntry) {
        rig.typeKey(QStringLiteral("short"));
        QVERIFY(!connect->isEnabled());
        rig.typeKey(kWpaKey);
    }
    QVERIFY(connect->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    const int joinsBefore = rig.joins().size();
    connect->click();
    QVERIFY(rig.waitFor(next));
    const QList<JoinRequest> joins = rig.joins();
    QCOMPARE(joins.size(), joinsBefore + 1);
    QCOMPARE(joins.last().ssid, QByteArray("Secret"));
    QVERIFY(joins.last().key == kWpaKey.toUtf8());
}

void TestWifiPage::hiddenFormAligned_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("en") << QByteArray("en");
    QTest::newRow("de") << QByteArray("de");
}

// Hidden mode as shown. Guards against the name and the key fields starting at different
// edges, and the hint of the hidden name standing above the box that opens it.
void TestWifiPage::hiddenFormAligned()
{
    QFETCH(QByteArray, language);
    setLanguage(languageIndex(language.constData()));
    WifiPageRig rig;
    rig.addNetwork("Secret", 0x84, 70);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(rig.enterAndScan());
    rig.hiddenBox()->setChecked(true);
    QWidget *page = rig.page();
    const auto at = [page](QWidget *w) { return w->mapTo(page, QPoint(0, 0)); };
    QLabel *hint = rig.label("wifiMessageLabel");
    QCOMPARE(hint->text(), row(89));
    QVERIFY(at(hint).y() > at(rig.hiddenBox()).y());
    QVERIFY(at(hint).y() < at(rig.edit("hiddenSsidEdit")).y());
    QTest::keyClicks(rig.edit("hiddenSsidEdit"), QStringLiteral("Secret"));
    rig.button("hiddenSearchButton")->click();
    QTRY_VERIFY(rig.edit("keyEdit")->isVisible());
    QCOMPARE(at(rig.edit("keyEdit")).x(), at(rig.edit("hiddenSsidEdit")).x());
    QCOMPARE(at(rig.label("keyLabel")).x(), at(rig.label("hiddenSsidLabel")).x());
    QVERIFY(at(rig.edit("keyEdit")).y() > at(rig.edit("hiddenSsidEdit")).y());
    rig.wizard->hide();
    setLanguage(EnglishLanguage);
}

void TestWifiPage::tabFollowsScreen_data()
{
    // scan (the list as its scan leaves it), list (a network chosen), hidden, static
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("focused");   // the tab stop that holds the focus in that state
    QTest::addColumn<QStringList>("stops"); // the tab stops, from the top ("static": a field)
    QTest::newRow("scan") << "scan"
                          << "networkList"
                          << QStringList{"wifiSearchButton", "networkList", "hiddenBox"};
    QTest::newRow("list") << "list"
                          << "keyEdit"
                          << QStringList{"wifiSearchButton", "networkList", "hiddenBox", "keyEdit",
                                         "wifiConnectButton"};
    QTest::newRow("hidden") << "hidden"
                            << "keyEdit"
                            << QStringList{"hiddenBox", "hiddenSsidEdit", "hiddenSearchButton",
                                           "keyEdit", "wifiConnectButton"};
    QTest::newRow("static") << "static"
                            << "static"
                            << QStringList{"static", "wifiBackButton", "wifiConnectButton"};
}

// Guards against a tab order that jumps about the page (key field, hidden box, Search, list),
// against a first stop that is not the top one (Search at the top right reached last), and
// against static fields that open without the focus.
void TestWifiPage::tabFollowsScreen()
{
    QFETCH(QString, state);
    QFETCH(QString, focused);
    QFETCH(QStringList, stops);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    rig.addNetwork("Secret", 0x84, 70);
    if (state == QLatin1String("static"))
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    if (state == QLatin1String("list") || state == QLatin1String("static")) {
        // Chosen with the mouse, so the key field has the focus.
        QVERIFY(rig.clickRow(QStringLiteral("Home")));
        rig.typeKey(kWpaKey);
    }
    if (state == QLatin1String("static")) {
        rig.button("wifiConnectButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.staticIp()->isVisible(), 15000);
        QTRY_VERIFY(rig.button("wifiConnectButton")->isEnabled());
    }
    if (state == QLatin1String("hidden")) {
        rig.hiddenBox()->setChecked(true);
        QTest::keyClicks(rig.edit("hiddenSsidEdit"), QStringLiteral("Secret"));
        rig.button("hiddenSearchButton")->click();
        QTRY_VERIFY(rig.edit("keyEdit")->isVisible());
        rig.typeKey(kWpaKey);
    }
    const auto stopName = [&rig](QWidget *w) {
        if (!w)
            return QStringLiteral("(none)");
        return rig.staticIp()->isAncestorOf(w) ? QStringLiteral("static") : w->objectName();
    };
    QTRY_COMPARE(stopName(QApplication::focusWidget()), focused);

    // Once round with Tab, from the stop that has the focus.
    QList<QWidget *> round = tabround::walk();
    QVERIFY(!round.isEmpty());
    QVERIFY(tabround::startAt(round, stopName, stops.first()));
    QCOMPARE(tabround::names(round, stopName), stops);
    // Each stop lies below the one before, or to its right on the same line.
    const QString jump = tabround::outOfScreenOrder(round, stopName);
    QVERIFY2(jump.isEmpty(), qPrintable(jump));
    // The page's first stop is the top one: Tab from the page itself, which holds the focus
    // while none of its inputs does, lands there.
    rig.page()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(rig.page(), Qt::Key_Tab);
    QCOMPARE(stopName(QApplication::focusWidget()), stops.first());
    rig.wizard->hide();
}

// DHCP success against an instant station: link, address, check, down and save follow one
// another without a gap. Guards against a step signal that arrives before its link is made,
// and against the saved record not being what worked.
void TestWifiPage::dhcpJoinSaves()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    QTest::keyClick(rig.edit("keyEdit"), Qt::Key_Return);
    QVERIFY(rig.waitFor(next));
    QCOMPARE(next.count(), 1);
    QCOMPARE(rig.wizard->currentPage(), static_cast<WizardPage *>(&rig.wizard->endPage));
    QByteArray want(130, '\0');
    want.replace(0, 4, "Home");
    want[32] = 4;
    want.replace(33, kWpaKey.size(), kWpaKey.toUtf8());
    want[97] = char(kWpaKey.size());
    want[104] = char(0x84);
    want[128] = 1;
    const QByteArray stored = rig.storedConfig();
    QCOMPARE(stored.size(), 130);
    QVERIFY2(stored == want, "the stored configuration differs");
    QVERIFY(rig.boxes().isEmpty());
}

// Link errors: box text and the way back. Guards against a wrong text per code and a page
// left disabled after the box.
void TestWifiPage::joinErrors_data()
{
    QTest::addColumn<int>("security");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("3-signal-lost") << 0x84 << 3 << row(95);
    QTest::newRow("13-internal") << 0x84 << 13
                                 << composeRich(MessageId(51), QStringLiteral("13"), MessageId(52));
    QTest::newRow("14-weak") << 0x84 << 14 << row(93);
    QTest::newRow("15-rejected") << 0x84 << 15 << row(94);
    QTest::newRow("16-wpa") << 0x84 << 16 << row(96);
    QTest::newRow("16-wep") << 0x20 << 16 << row(97);
    QTest::newRow("99-unknown") << 0x84 << 99
                                << composeRich(MessageId(61), QStringLiteral("99"), MessageId(62));
}

void TestWifiPage::joinErrors()
{
    QFETCH(int, security);
    QFETCH(int, code);
    QFETCH(QString, text);
    WifiPageRig rig;
    rig.addNetwork("Home", uint8_t(security), 60);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, code);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"),
                              security == 0x20 ? QStringLiteral("abcde") : kWpaKey));
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(rig.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(rig.boxes().first().title, row(50));
    QCOMPARE(rig.boxes().first().text, text);
    QVERIFY(rig.waitRequests(WifiPageRig::kLeave, 1));
    QVERIFY(rig.list()->isEnabled());
    QVERIFY(rig.button("wifiSearchButton")->isEnabled());
    QCOMPARE(rig.list()->currentRow(), -1);
    QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
    // A second attempt joins again.
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(security == 0x20 ? QStringLiteral("abcde") : kWpaKey);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kJoin), 2u);
}

// Code 8: the key stays for correction. Guards against the key cleared or key entry for
// another network.
void TestWifiPage::wrongKeyKeepsKey()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, 8);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(rig.boxes().first().text, row(92));
    QTRY_VERIFY(!rig.edit("keyEdit")->isHidden());
    QVERIFY(rig.edit("keyEdit")->text() == kWpaKey);
    QVERIFY(rig.edit("keyEdit")->hasSelectedText());
    QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
}

// The station's own retry (products 250/251 from firmware 69, and 241) starts the join again
// and reports the link a second time. Guards against the page that hung waiting for a signal
// the retry had already sent or would never send.
void TestWifiPage::productRetry_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("fw");
    QTest::addColumn<QString>("failure"); // what fails
    QTest::addColumn<QString>("outcome");
    QTest::newRow("dhcp-then-saved") << 250 << 69 << "dhcp"
                                     << "saved";
    QTest::newRow("dhcp-then-wrong-key") << 250 << 69 << "dhcp+join8"
                                         << "box92";
    QTest::newRow("check-then-dhcp-fails") << 241 << 1 << "check+dhcp"
                                           << "static";
    QTest::newRow("check-twice") << 251 << 0 << "check+check"
                                 << "static-gateway";
    QTest::newRow("no-retry-fw-68") << 250 << 68 << "dhcp"
                                    << "static";
}

void TestWifiPage::productRetry()
{
    QFETCH(int, product);
    QFETCH(int, fw);
    QFETCH(QString, failure);
    QFETCH(QString, outcome);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_set_hello(rig.sb(), 26, uint16_t(fw), uint8_t(product));
    if (failure.startsWith(QLatin1String("dhcp")))
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    if (failure == QLatin1String("dhcp+join8"))
        sb_add_fault(rig.sb(), WifiPageRig::kJoin, 2, SB_FAULT_STATUS, 8);
    if (failure.startsWith(QLatin1String("check"))) {
        sb_add_fault(rig.sb(), WifiPageRig::kCheck, 1, SB_FAULT_STATUS, -20);
        if (failure == QLatin1String("check+dhcp"))
            sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 2, SB_FAULT_STATUS, 1);
        else
            sb_add_fault(rig.sb(), WifiPageRig::kCheck, 2, SB_FAULT_STATUS, -20);
    }
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    if (outcome == QLatin1String("saved")) {
        QVERIFY(rig.waitFor(next));
        QCOMPARE(rig.count(WifiPageRig::kJoin), 2u);
        QCOMPARE(rig.joins().value(1).flag, 0);
        QCOMPARE(int(uint8_t(rig.storedConfig().mid(128, 1).at(0))), 0);
    } else if (outcome == QLatin1String("box92")) {
        QVERIFY(rig.waitBoxes(1));
        QCOMPARE(rig.boxes().first().text, row(92));
        QTRY_VERIFY(!rig.edit("keyEdit")->isHidden());
        QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!rig.staticIp()->isHidden(), 15000);
        QCOMPARE(rig.label("wifiInstructionLabel")->text(),
                 outcome == QLatin1String("static-gateway") ? row(108) : row(111));
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.count(WifiPageRig::kJoin), product == 250 && fw == 68 ? 1u : 2u);
    }
}

// A WEP network without an address asks first. Guards against the question skipped, its
// answers swapped, and the static path taken on a closed box.
void TestWifiPage::wepQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staticEntry");
    QTest::newRow("reset-password") << int(QMessageBox::Yes) << false;
    QTest::newRow("static") << int(QMessageBox::No) << true;
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
}

void TestWifiPage::wepQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, staticEntry);
    WifiPageRig rig;
    rig.addNetwork("Old", 0x20, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Old"), QStringLiteral("abcde")));
    rig.kit.answers.answer(row(112), answer);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(rig.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(rig.boxes().first().text, row(112));
    if (staticEntry) {
        QTRY_VERIFY(!rig.staticIp()->isHidden());
        QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(111));
    } else {
        QTRY_VERIFY(!rig.edit("keyEdit")->isHidden());
        QVERIFY(rig.edit("keyEdit")->text() == QStringLiteral("abcde"));
        QVERIFY(rig.button("wifiConnectButton")->isEnabled());
        QVERIFY(rig.staticIp()->isHidden());
    }
}

// The static entry after DHCP gave nothing. Guards against a proposal that is not the first
// free address above the computer's, DNS fields not forced, Connect enabled by invalid fields
// or 0.0.0.0, Enter that does not connect, and a static join whose bytes are not the fields'.
void TestWifiPage::staticEntry()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    StaticIpWidget *w = rig.staticIp();
    QTRY_VERIFY(!w->isHidden());
    QVERIFY(rig.boxes().isEmpty());
    QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(111));
    QCOMPARE(WifiPageRig::fieldText(w->ipField), QStringLiteral("192.168.50.13"));
    QCOMPARE(WifiPageRig::fieldText(w->netmaskField), QStringLiteral("255.255.255.0"));
    QCOMPARE(WifiPageRig::fieldText(w->gatewayField), QStringLiteral("192.168.50.1"));
    QCOMPARE(WifiPageRig::fieldText(w->dns1Field), QStringLiteral("8.8.8.8"));
    QCOMPARE(WifiPageRig::fieldText(w->dns2Field), QStringLiteral("8.8.4.4"));
    QVERIFY(rig.list()->isHidden());
    QVERIFY(!rig.button("wifiBackButton")->isHidden());
    QPushButton *connect = rig.button("wifiConnectButton");
    QVERIFY(connect->isEnabled());

    WifiPageRig::typeAddress(w->gatewayField, QStringLiteral("192.168.50.256"));
    QVERIFY(!connect->isEnabled());
    WifiPageRig::typeAddress(w->gatewayField, QStringLiteral("192.168.50.1"));
    QVERIFY(connect->isEnabled());
    WifiPageRig::typeAddress(w->ipField, QStringLiteral("0.0.0.0"));
    QVERIFY(!connect->isEnabled());
    WifiPageRig::typeAddress(w->dns2Field, QStringLiteral("8..."));
    WifiPageRig::typeAddress(w->ipField, QStringLiteral("192.168.50.40"));
    QVERIFY(!connect->isEnabled());
    w->dns2Field->setAddress(0);
    QVERIFY(connect->isEnabled());
    WifiPageRig::typeAddress(w->netmaskField, QStringLiteral("255.255.255"));
    QVERIFY(!connect->isEnabled());
    WifiPageRig::typeAddress(w->netmaskField, QStringLiteral("255.255.0.0"));
    QVERIFY(connect->isEnabled());

    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    QTest::keyClick(w->dns1Field->octet(3), Qt::Key_Return);
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kJoin), 2u);
    QCOMPARE(rig.station.lastPayload(WifiPageRig::kStatic).toHex(),
             QByteArray("c0a83228ffff0000c0a832010808080800000000"));
    QVERIFY(rig.joins().value(1).key == kWpaKey.toUtf8());
    const QByteArray stored = rig.storedConfig();
    QCOMPARE(stored.mid(106, 20).toHex(), QByteArray("c0a83228ffff0000c0a832010808080800000000"));
    // The proposal probed upwards from the computer's address only.
    std::lock_guard<std::mutex> l(rig.probeLock);
    QVERIFY(!rig.probed.empty());
    QCOMPARE(rig.probed.front(), addr(192, 168, 50, 11));
}

// Guards against a proposal outside the private ranges (no search there), and a host read that
// failed prefilling anything.
void TestWifiPage::staticAddressNotPrivate()
{
    for (int failedRead = 0; failedRead < 2; ++failedRead) {
        WifiPageRig rig;
        rig.addNetwork("Home", 0x84, 60);
        rig.hostAddress = addr(8, 8, 1, 10);
        rig.hostResult = failedRead ? -1 : 0;
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
        QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
        rig.button("wifiConnectButton")->click();
        QTRY_VERIFY(!rig.staticIp()->isHidden());
        QCOMPARE(WifiPageRig::fieldText(rig.staticIp()->ipField), QStringLiteral("..."));
        QCOMPARE(WifiPageRig::fieldText(rig.staticIp()->gatewayField),
                 failedRead ? QStringLiteral("...") : QStringLiteral("192.168.50.1"));
        QVERIFY(!rig.button("wifiConnectButton")->isEnabled());
        std::lock_guard<std::mutex> l(rig.probeLock);
        QVERIFY(rig.probed.empty());
    }
}

// A refused static address, then Back, then a second static path in the same visit. Guards
// against fields left disabled after the refusal, a second path that reads the settings again
// or forgets the values, and Connect wired twice (two joins per click).
void TestWifiPage::staticRefusedThenSecondPath()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 0, SB_FAULT_STATUS, 1);
    sb_add_fault(rig.sb(), WifiPageRig::kStatic, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    StaticIpWidget *w = rig.staticIp();
    QTRY_VERIFY(!w->isHidden());
    rig.button("wifiConnectButton")->click();
    QTRY_COMPARE(w->statusLabel->text(), row(118));
    QVERIFY(rig.button("wifiBackButton")->isEnabled());
    QVERIFY(w->ipField->octet(0)->isEnabled());
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.count(WifiPageRig::kJoin), 2u);
    WifiPageRig::typeAddress(w->ipField, QStringLiteral("192.168.50.44"));
    QVERIFY(rig.button("wifiConnectButton")->isEnabled());

    // Back to the list: Connect joins with DHCP again; its failure opens the entry again and
    // reads the settings again (Back dropped them).
    rig.button("wifiBackButton")->click();
    QVERIFY(w->isHidden());
    QVERIFY(!rig.list()->isHidden());
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    rig.button("wifiConnectButton")->click();
    QTRY_VERIFY(!w->isHidden());
    QCOMPARE(rig.reads.load(), 2);
    QVERIFY(rig.waitIdle());
    const unsigned joinsBefore = rig.count(WifiPageRig::kJoin);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kJoin), joinsBefore + 1);
}

// The static join's link fails (the box), then the network is joined again from the list.
// Guards against Connect still starting a static join from list mode, whose refused address
// then dead-ends the page (fields of a hidden entry enabled, the list and Connect disabled).
void TestWifiPage::staticLinkFailsBackToList_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("3-signal-lost") << 3;
    QTest::newRow("14-weak") << 14;
    QTest::newRow("15-rejected") << 15;
    QTest::newRow("16-timeout") << 16;
}

void TestWifiPage::staticLinkFailsBackToList()
{
    QFETCH(int, code);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 2, SB_FAULT_STATUS, code);
    sb_add_fault(rig.sb(), WifiPageRig::kStatic, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    QPushButton *connect = rig.button("wifiConnectButton");
    connect->click();
    QTRY_VERIFY(!rig.staticIp()->isHidden());
    QTRY_VERIFY(connect->isEnabled());
    connect->click();
    QVERIFY(rig.waitBoxes(1));
    QTRY_VERIFY(rig.staticIp()->isHidden());
    QVERIFY(rig.waitIdle());
    QVERIFY(!rig.list()->isHidden());
    QVERIFY(rig.list()->isEnabled());
    QVERIFY(rig.button("wifiSearchButton")->isEnabled());

    // Joined again from the list: the join with DHCP, which now succeeds.
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    QVERIFY(connect->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    connect->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kJoin), 3u);
    QCOMPARE(rig.count(WifiPageRig::kStatic), 0u);
    QCOMPARE(rig.count(WifiPageRig::kDhcp), 2u);
}

// The server check from the computer after the station's check failed, against servers on
// loopback. Guards against the wrong next step per code, a check that never ends, and a check
// sent anywhere but the station's server.
void TestWifiPage::serverCheck_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("instruction"); // static entry, or empty
    QTest::addColumn<QString>("box");         // warning text, or empty
    QTest::addColumn<QString>("ipPrefill");
    QTest::newRow("-26-no-address")
        << -26 << true << row(111) << QString() << QStringLiteral("192.168.50.13");
    QTest::newRow("-20-gateway") << -20 << false << row(108) << QString()
                                 << QStringLiteral("192.168.50.78");
    QTest::newRow("-21-dns") << -21 << true << row(113) << QString()
                             << QStringLiteral("192.168.50.78");
    QTest::newRow("-22-services") << -22 << true << QString() << row(69) << QString();
    QTest::newRow("-25-services") << -25 << false << QString() << row(69) << QString();
    QTest::newRow("-23-unknown") << -23 << true << QString()
                                 << composeRich(MessageId(61), QStringLiteral("-23"), MessageId(62))
                                 << QString();
}

void TestWifiPage::serverCheck()
{
    QFETCH(int, code);
    QFETCH(bool, serverUp);
    QFETCH(QString, instruction);
    QFETCH(QString, box);
    QFETCH(QString, ipPrefill);
    WifiPageRig rig;
    FakeStationServer tcp(FakeStationServer::Script::Greet);
    FakeHttpServer http(FakeHttpServer::Script::Greet);
    QVERIFY(tcp.listen());
    QVERIFY(http.listen());
    WifiHostAccess access = rig.access;
    access.serverTcpPort = serverUp ? tcp.port() : FakeStationServer::refusingPort();
    access.serverHttpPort = http.port();
    rig.setHostAccess(access);
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kCheck, 1, SB_FAULT_STATUS, code);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    if (!instruction.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!rig.staticIp()->isHidden(), 15000);
        QCOMPARE(rig.label("wifiInstructionLabel")->text(), instruction);
        QTRY_COMPARE(WifiPageRig::fieldText(rig.staticIp()->ipField), ipPrefill);
        QVERIFY(rig.boxes().isEmpty());
    } else {
        QVERIFY(rig.waitBoxes(1));
        QCOMPARE(rig.boxes().first().text, box);
        QTRY_VERIFY(rig.list()->isEnabled());
        QCOMPARE(rig.list()->currentRow(), -1);
    }
    // The computer checked the station's server, and only there.
    if (serverUp)
        QTRY_COMPARE(tcp.connections(), 1);
    else
        QTRY_VERIFY(!http.requests().isEmpty());
    for (const QString &target : http.requests())
        QVERIFY(target.startsWith(QStringLiteral("/vexlo_server")));
    QCOMPARE(rig.storedConfig(), QByteArray());
}

// Guards against a failed write reported as saved, and a page that goes on after it.
void TestWifiPage::saveFails()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    sb_add_fault(rig.sb(), WifiPageRig::kConfigSet, 1, SB_FAULT_WRONG_TYPE, 0);
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    QSignalSpy quit(rig.wizard, &OrvalonWizard::quitApp);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(rig.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(rig.boxes().first().text.startsWith(row(51) + QStringLiteral("4/0")));
    QVERIFY(rig.waitFor(quit, 1, 15000));
    QCOMPARE(next.count(), 0);
}

// A scan command that was dropped answers nothing at all. Guards against a page that waits for
// it forever with everything disabled.
void TestWifiPage::scanNeverAnswers()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    rig.page()->setScanTimeout(300);
    // Without an initialised Wi-Fi interface the scan is refused without a word.
    ThreadSpy released(rig.dm, &DeviceManager::wifiReleaseOK);
    rig.dm->wifiRelease();
    QVERIFY(rig.waitFor(released));
    rig.enter();
    QCOMPARE(rig.label("wifiMessageLabel")->text(), row(105));
    QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(102));
    QVERIFY(rig.button("wifiSearchButton")->isEnabled());
    QVERIFY(rig.hiddenBox()->isEnabled());
    QVERIFY(rig.widget("wifiLoader")->isHidden());
}

// Guards against markup in the station's id reaching the rich-text label.
void TestWifiPage::stationIdEscaped()
{
    WifiPageRig rig;
    const char id[] = "<a href=\"x\">y</a>";
    sb_config_set(rig.sb(), 1, 0, id, sizeof id - 1);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    const QString text = rig.label("macLabel")->text();
    QVERIFY(text.contains(QStringLiteral("&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;")));
    QVERIFY(!text.contains(QStringLiteral("<a ")));
    QVERIFY(text.contains(row(121)));
}

// The station lost while one of the page's boxes is open: the box ends with no answer and the
// window restarts. Guards against a page that acts on the box after the restart (key entry,
// the static path) behind the connection page.
void TestWifiPage::lossDuringBox_data()
{
    QTest::addColumn<int>("security");
    QTest::addColumn<int>("joinStatus");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("link-error") << 0x84 << 8 << row(92);
    QTest::newRow("wep-question") << 0x20 << 0 << row(112);
}

void TestWifiPage::lossDuringBox()
{
    QFETCH(int, security);
    QFETCH(int, joinStatus);
    QFETCH(QString, boxText);
    WifiPageRig rig;
    rig.addNetwork("Home", uint8_t(security), 60);
    if (joinStatus)
        sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, joinStatus);
    else
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    // Answered with the static path, which must not be taken.
    rig.kit.answers.answer(boxText, QMessageBox::No, [&rig] { rig.kit.postStationLoss(); });
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"),
                              security == 0x20 ? QStringLiteral("abcde") : kWpaKey));
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitBoxes(2));
    QCOMPARE(rig.boxes().at(0).text, boxText);
    QCOMPARE(rig.boxes().at(1).text, row(25));
    QTRY_COMPARE(rig.wizard->currentPage(), static_cast<WizardPage *>(&rig.wizard->connectionPage));
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.reads.load(), 0);
    QVERIFY(rig.staticIp()->isHidden());
    QVERIFY(rig.edit("keyEdit")->isHidden() || !rig.edit("keyEdit")->isEnabled());
}

// A wrong-key refusal whose delivery comes after a station loss was posted: the page lets the
// loss go first, and the window's restart it brings shows its box. Guards against the refusal's
// "Wrong password" box opened after that, over the restarted window, and the key entry it leads
// to behind the connection page.
void TestWifiPage::refusalAfterStationLoss()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, 8);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), QStringLiteral("wrong horse")));
    HeldMessage join(WifiPageRig::kJoin);
    const auto unhold = join.install(rig.station);
    rig.button("wifiConnectButton")->click();
    QVERIFY(join.waitEntered());
    // The refusal's delivery to the page is posted once the join command has ended, before this
    // thread turns its event loop again: the station loss is posted behind it.
    join.release();
    QVERIFY(rig.dm->wait(10000));
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&rig] { rig.kit.postStationLoss(); }, Qt::QueuedConnection);
    QTRY_COMPARE(rig.wizard->currentPage(), static_cast<WizardPage *>(&rig.wizard->connectionPage));
    QVERIFY(rig.waitIdle());
    QStringList texts;
    for (const ShownBox &box : rig.boxes())
        texts << box.text;
    QCOMPARE(texts, QStringList{row(25)});
    QVERIFY(rig.edit("keyEdit")->isHidden() || !rig.edit("keyEdit")->isEnabled());
}

// A restart while the scan reports. Guards against results of the first visit's scan filling
// the list behind the restarted window, or twice on the next visit.
void TestWifiPage::restartDuringScan()
{
    WifiPageRig rig;
    for (int i = 0; i < 20; ++i)
        rig.addNetwork(QByteArray("net-") + QByteArray::number(i), 0x84, 60);
    QVERIFY(rig.start());
    ThreadSpy started(rig.dm, &DeviceManager::wifiProbeStarted);
    rig.enter();
    emit rig.dm->deviceError();
    QVERIFY(rig.waitBoxes(1));
    QVERIFY(rig.waitIdle());
    QVERIFY(rig.wizard->currentPage() != static_cast<WizardPage *>(rig.page()));
    QCOMPARE(rig.list()->count(), 0);
    QVERIFY(rig.enterAndScan());
    QCOMPARE(rig.list()->count(), 20);
    QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(107));
}

// The station unplugged while a command of the page waits for its answer. Guards against a
// page that waits on after the station is gone instead of the window restarting at the
// connection page.
void TestWifiPage::unplugged_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("fatal"); // the station manager treats a lost save as fatal
    QTest::newRow("scan") << int(WifiPageRig::kScan) << false;
    QTest::newRow("join") << int(WifiPageRig::kJoin) << false;
    QTest::newRow("dhcp") << int(WifiPageRig::kDhcp) << false;
    QTest::newRow("check") << int(WifiPageRig::kCheck) << false;
    QTest::newRow("save") << int(WifiPageRig::kConfigSet) << true;
}

void TestWifiPage::unplugged()
{
    QFETCH(int, request);
    QFETCH(bool, fatal);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    QSignalSpy quit(rig.wizard, &OrvalonWizard::quitApp);
    const unsigned before = rig.count(uint16_t(request));
    sb_add_fault(rig.sb(), uint16_t(request), 1, SB_FAULT_NO_REPLY, 0);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.enter();
    if (request != WifiPageRig::kScan) {
        QVERIFY(rig.waitScanned());
        QVERIFY(rig.select(QStringLiteral("Home")));
        rig.typeKey(kWpaKey);
        rig.button("wifiConnectButton")->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.count(uint16_t(request)) > before, 10000);
    rig.station.unplug();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(next.count(), 0);
    if (fatal) {
        QVERIFY(rig.boxes().first().text.startsWith(row(51) + QStringLiteral("4/0")));
        QVERIFY(rig.waitFor(quit));
        return;
    }
    QCOMPARE(rig.boxes().first().text, row(25));
    QTRY_COMPARE(rig.wizard->currentPage(), static_cast<WizardPage *>(&rig.wizard->connectionPage));
}

// A restart while the computer's settings are being read, then the page entered again. Guards
// against the late settings opening the static entry on the new visit, and Connect still wired
// to the static join after re-entry.
void TestWifiPage::restartInStaticEntry()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.holdReads();
    rig.button("wifiConnectButton")->click();
    QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(58));
    QVERIFY(rig.waitIdle());

    // The station is lost: the window restarts at the connection page.
    emit rig.dm->deviceError();
    QVERIFY(rig.waitBoxes(1));
    QCOMPARE(rig.boxes().first().text, row(25));
    QVERIFY(rig.wizard->currentPage() != static_cast<WizardPage *>(rig.page()));

    // Entered again: list mode, empty key, a fresh scan.
    QVERIFY(rig.enterAndScan());
    rig.releaseReader();
    QVERIFY(rig.edit("keyEdit")->text().isEmpty());
    QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(107));
    // The first visit's reader has ended and its late result reached the page.
    QTRY_VERIFY(rig.readerGone());
    QTRY_VERIFY(rig.reads.load() == 1);
    QVERIFY(rig.staticIp()->isHidden());
    QVERIFY(!rig.list()->isHidden());
    // Connect joins with DHCP again (a static join would send 0x0035).
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kStatic), 0u);
}

// A restart while the free address is searched. Guards against the abandoned search probing
// on through the neighbours (and living on) after the page was left.
void TestWifiPage::abandonedAddressSearchStops()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    // Every neighbour answers; the first probe waits until the test lets it go. The state is
    // shared with the search's thread, which may outlive this function on a faulty page.
    struct Hold
    {
        std::mutex lock;
        std::condition_variable go;
        bool held = true;
        int probes = 0;
        QPointer<QThread> thread;
    };
    const auto hold = std::make_shared<Hold>();
    WifiHostAccess access = rig.access;
    access.probe = [hold](uint32_t) {
        std::unique_lock<std::mutex> l(hold->lock);
        hold->thread = QThread::currentThread();
        if (++hold->probes == 1)
            hold->go.wait(l, [&] { return !hold->held; });
        return NETPROBE_IN_USE;
    };
    const auto probes = [hold] {
        std::lock_guard<std::mutex> l(hold->lock);
        return hold->probes;
    };
    const auto finderGone = [hold] {
        std::lock_guard<std::mutex> l(hold->lock);
        return hold->thread.isNull();
    };
    rig.setHostAccess(access);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return probes() == 1; }, 15000));

    emit rig.dm->deviceError();
    QVERIFY(rig.waitBoxes(1));
    QVERIFY(rig.wizard->currentPage() != static_cast<WizardPage *>(rig.page()));
    {
        std::lock_guard<std::mutex> l(hold->lock);
        hold->held = false;
    }
    hold->go.notify_all();
    // The search ends after the probe under way and its thread object goes.
    QTRY_VERIFY_WITH_TIMEOUT(finderGone(), 10000);
    QVERIFY(probes() <= 2);
}

// A restart in the middle of the join sequence, then the page again. Guards against results of
// the first visit's join acting on the second visit.
void TestWifiPage::restartDuringJoin()
{
    HeldMessage dhcp(WifiPageRig::kDhcp);
    WifiPageRig rig;
    const auto releaseDhcp = dhcp.install(rig.station);
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    ThreadSpy linked(rig.dm, &DeviceManager::netwLinkStatus);
    rig.button("wifiConnectButton")->click();
    // The window's restart comes while the join still reports: the station holds the address
    // request until the restart's box has been shown.
    QVERIFY(rig.waitFor(linked));
    QVERIFY(dhcp.waitEntered());
    emit rig.dm->deviceError();
    QVERIFY(rig.waitBoxes(1));
    dhcp.release();
    QVERIFY(rig.waitIdle());
    QVERIFY(rig.waitRequests(WifiPageRig::kLeave, 1));
    QCOMPARE(next.count(), 0);
    QCOMPARE(rig.storedConfig(), QByteArray());
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.edit("keyEdit")->text().isEmpty());
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    rig.button("wifiConnectButton")->click();
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.count(WifiPageRig::kJoin), 2u);
}

// A restart while the computer checks the station's server. Guards against the late check
// result opening the static entry on the next visit, and a second check refused because the
// first still runs.
void TestWifiPage::restartDuringServerCheck()
{
    WifiPageRig rig;
    FakeStationServer silent(FakeStationServer::Script::Silent);
    QVERIFY(silent.listen());
    WifiHostAccess access = rig.access;
    access.serverTcpPort = silent.port();
    // The restart comes well within the first visit's check.
    access.serverTcpWaitMs = 6000;
    rig.setHostAccess(access);
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kCheck, 0, SB_FAULT_STATUS, -20);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    rig.button("wifiConnectButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, 10000);
    emit rig.dm->deviceError();
    QVERIFY(rig.waitBoxes(1));
    QVERIFY(rig.waitIdle());
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.select(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    rig.button("wifiConnectButton")->click();
    // The second visit's check runs and leads to the static entry for this visit only.
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.staticIp()->isHidden(), 30000);
    QCOMPARE(rig.label("wifiInstructionLabel")->text(), row(108));
    QCOMPARE(rig.boxes().size(), 1);
}

// Guards against a scan started during the close: it would take the worker from the Wi-Fi
// release, and the station's interface would stay held.
void TestWifiPage::searchDuringClose()
{
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    QVERIFY(rig.enterAndScan());
    FakeCloud::Script late;
    late.delayMs = 1000; // the close still waits for the upload when Search is pressed
    rig.kit.cloud.setScript("/api/storestats", late);
    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.closeWaitMs = 60000;
    t.releaseWaitMs = 60000; // only wifiReleaseOK() ends the close in time
    rig.wizard->setTimings(t);
    QSignalSpy quit(rig.wizard, &OrvalonWizard::quitApp);
    const unsigned scans = rig.count(WifiPageRig::kScan);
    rig.wizard->quitRequest();
    rig.button("wifiSearchButton")->click();
    QVERIFY(quit.wait(20000));
    QCOMPARE(rig.count(WifiPageRig::kScan), scans);
    QCOMPARE(rig.count(0x0038), 1u);
}

// A slow station answer met by the page's next station command: the keep-alive's ping held
// (a link resend, a busy station), or another command still running past the hand-over wait
// (a real drop). Guards against a page left with every control disabled: the command runs once
// the ping ended, or the page goes back to the list with its step's failure message.
void TestWifiPage::slowStationBeforeCommand_data()
{
    QTest::addColumn<QString>("before"); // join, static, save
    QTest::addColumn<bool>("ping");      // the ping held, else another command
    QTest::addColumn<QString>("box");    // the box shown, empty: none (the next page follows)
    QTest::newRow("ping before the join") << "join" << true << QString();
    QTest::newRow("ping before the static join") << "static" << true << QString();
    QTest::newRow("ping before the save") << "save" << true << QString();
    QTest::newRow("command still running: join") << "join" << false << row(96);
    QTest::newRow("command still running: save") << "save" << false << row(104);
}

void TestWifiPage::slowStationBeforeCommand()
{
    QFETCH(QString, before);
    QFETCH(bool, ping);
    QFETCH(QString, box);

    // A held ping ends by itself past the hand-over wait; a held command only once its drop is
    // seen, however late the page asks.
    HeldOnce held(ping ? 0x0000 : 0x01B0, ping ? 1500 : 40000);
    WifiPageRig rig;
    const auto unhold = held.install(rig.station);
    rig.addNetwork("Home", 0x84, 60);
    if (before == QLatin1String("static"))
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), kWpaKey));
    DeviceManager *dm = rig.dm;
    const auto slow = [&] {
        QVERIFY(held.start(*dm, [dm, ping] {
            if (ping)
                dm->ping();
            else
                dm->ethLinkCheck();
        }));
    };
    // Before the page's own link: runs just before the page asks for the save.
    if (before == QLatin1String("save"))
        QObject::connect(dm, &DeviceManager::netwDownDone, rig.wizard, slow,
                         Qt::SingleShotConnection);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    QSignalSpy quit(rig.wizard, &OrvalonWizard::quitApp);
    if (before == QLatin1String("static")) {
        rig.button("wifiConnectButton")->click();
        QTRY_VERIFY(!rig.staticIp()->isHidden());
        QTRY_VERIFY(rig.button("wifiConnectButton")->isEnabled());
    }
    if (before != QLatin1String("save"))
        slow();
    rig.button("wifiConnectButton")->click();
    if (box.isEmpty()) {
        QVERIFY(rig.waitFor(next, 1, 20000));
        QCOMPARE(rig.wizard->currentPage(), static_cast<WizardPage *>(&rig.wizard->endPage));
        QCOMPARE(rig.storedConfig().size(), 130);
        QVERIFY(rig.boxes().isEmpty());
    } else {
        QVERIFY(rig.waitBoxes(1, 20000));
        QCOMPARE(rig.boxes().first().text, box);
        held.release();
        // Back to the list, which the user can use again.
        QTRY_VERIFY(rig.list()->isEnabled());
        QVERIFY(rig.button("wifiSearchButton")->isEnabled());
        QVERIFY(rig.widget("wifiLoader")->isHidden());
        QCOMPARE(next.count(), 0);
        QCOMPARE(quit.count(), 0);
        // Nothing of the lost command reached the station.
        if (before == QLatin1String("join"))
            QCOMPARE(rig.count(WifiPageRig::kJoin), 0u);
        else
            QVERIFY(rig.storedConfig().size() != 130);
    }
    QCOMPARE(held.held(), 1);
}

// The list walked by keyboard from Search: Tab, Down row by row, Home, a typed letter, End,
// Ctrl+Space and Space, then Tab on to the key of the last network and Return. Guards against the
// focus jumping to the key field on a secured row (the rows below it then out of reach of the
// arrows), and against a row the page takes as chosen that the list does not show as chosen (Tab
// into the list makes its first row current without selecting it).
void TestWifiPage::keyboardWalksList_data()
{
    QTest::addColumn<QList<ScanLine>>("scan");
    QTest::newRow("open-first") << QList<ScanLine>{
        {"Cafe", -1, 0x00}, {"Home", -1, 0x84}, {"Voisin", -1, 0x21}, {"Bureau", -1, 0x8C}};
    QTest::newRow("secured-first") << QList<ScanLine>{
        {"Home", -1, 0x84}, {"Cafe", -1, 0x00}, {"Voisin", -1, 0x21}, {"Bureau", -1, 0x8C}};
}

void TestWifiPage::keyboardWalksList()
{
    QFETCH(QList<ScanLine>, scan);
    WifiPageRig rig;
    for (const ScanLine &l : scan)
        rig.addNetwork(l.name, uint8_t(l.security), 60, l.lenByte);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    QListWidget *list = rig.list();
    QLineEdit *key = rig.edit("keyEdit");
    QPushButton *connect = rig.button("wifiConnectButton");
    const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    // The row as the user sees it reached: the only one shown as chosen, the focus still in the
    // list, the key field there for a secured network and Connect at once for an open one.
    const auto reached = [&](int row) -> QString {
        const QString at = QString::fromLatin1(scan[row].name) + QLatin1Char(':');
        if (QApplication::focusWidget() != list)
            return at + QStringLiteral(" the focus left the list");
        if (list->currentRow() != row ||
            list->selectedItems() != QList<QListWidgetItem *>{list->item(row)})
            return at + QStringLiteral(" not the one shown as chosen");
        const bool secured = scan[row].security != 0;
        if (key->isVisible() != secured || connect->isEnabled() == secured)
            return at + QStringLiteral(" key field or Connect wrong");
        return QString();
    };

    rig.button("wifiSearchButton")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    QString miss = reached(0);
    QVERIFY2(miss.isEmpty(), qPrintable(miss));
    for (int row = 1; row < scan.size(); ++row) {
        press(Qt::Key_Down);
        miss = reached(row);
        QVERIFY2(miss.isEmpty(), qPrintable(miss));
    }
    press(Qt::Key_Home);
    miss = reached(0);
    QVERIFY2(miss.isEmpty(), qPrintable(miss));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("V"));
    miss = reached(2);
    QVERIFY2(miss.isEmpty(), qPrintable(miss));
    press(Qt::Key_End);
    miss = reached(int(scan.size()) - 1);
    QVERIFY2(miss.isEmpty(), qPrintable(miss));
    // Unchosen in place (Ctrl+Space): nothing shown as chosen, nothing to join; Space chooses
    // it again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(!key->isVisible());
    QVERIFY(!connect->isEnabled());
    press(Qt::Key_Space);
    miss = reached(int(scan.size()) - 1);
    QVERIFY2(miss.isEmpty(), qPrintable(miss));

    // Tab goes on, past the hidden box, to the key; Return joins the network shown as chosen.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rig.hiddenBox());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), key);
    WifiPageRig::typeText(key, kWpaKey);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    press(Qt::Key_Return);
    QVERIFY(rig.waitFor(next));
    QCOMPARE(rig.joins().value(0).ssid, QByteArray("Bureau"));
    rig.wizard->hide();
}

// The first key in a list that took the focus with no row chosen chooses the row it names and
// shows it chosen, as the same key does once a row is chosen; Shift+Tab back into the list
// chooses its first row, as Tab does. Guards against End answered with the first row, as the
// toolkit's view does when no row is current (also the keypad's End, which comes with the keypad
// modifier when Num Lock is off, and Shift+End and Ctrl+End), and against Shift+Tab leaving the
// list with nothing chosen.
void TestWifiPage::firstKeyChoosesRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed"); // typed instead of the key
    QTest::addColumn<int>("chosen");
    const int none = Qt::NoModifier;
    QTest::newRow("down-first") << int(Qt::Key_Down) << none << QString() << 0;
    QTest::newRow("home-first") << int(Qt::Key_Home) << none << QString() << 0;
    QTest::newRow("end-last") << int(Qt::Key_End) << none << QString() << 2;
    QTest::newRow("keypad-end-last")
        << int(Qt::Key_End) << int(Qt::KeypadModifier) << QString() << 2;
    QTest::newRow("shift-end-last") << int(Qt::Key_End) << int(Qt::ShiftModifier) << QString() << 2;
    QTest::newRow("ctrl-end-last")
        << int(Qt::Key_End) << int(Qt::ControlModifier) << QString() << 2;
    QTest::newRow("letter-names-row") << 0 << none << QStringLiteral("B") << 2;
    // From the box below the list.
    QTest::newRow("shift-tab-first")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QString() << 0;
}

void TestWifiPage::firstKeyChoosesRow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    WifiPageRig rig;
    rig.addNetwork("Cafe", 0x00, 60);
    rig.addNetwork("Home", 0x84, 60);
    rig.addNetwork("Bureau", 0x84, 60);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    QListWidget *list = rig.list();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentRow(), -1);
    const auto press = [&] {
        if (!typed.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), typed);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
    };
    if (key == Qt::Key_Backtab) {
        rig.hiddenBox()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), rig.hiddenBox());
    }
    press();
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentRow(), chosen);
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(chosen)});
    // Each End is one the toolkit's view answers with the last row once a row is chosen.
    if (key == Qt::Key_End) {
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        press();
        QCOMPARE(list->currentRow(), chosen);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(chosen)});
    }
    rig.wizard->hide();
}

// What takes the focus when the user chooses: a click or Return on a secured row gives it to
// the key field, Return on an open row joins it, and the hidden box ticked by Space gives it to
// the hidden name (whose Return searches, and the key field takes it once the network is
// found). Guards against a click that no longer leads to the key (a guard), Return on a
// secured row doing nothing, and a ticked hidden box that keeps the focus from the name.
void TestWifiPage::choiceTakesFocus_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("focused"); // "joined": the open network joined
    QTest::newRow("click-secured") << "click-secured"
                                   << "keyEdit";
    QTest::newRow("return-secured") << "return-secured"
                                    << "keyEdit";
    QTest::newRow("return-open") << "return-open"
                                 << "joined";
    QTest::newRow("space-hidden-box") << "space-hidden-box"
                                      << "keyEdit";
}

void TestWifiPage::choiceTakesFocus()
{
    QFETCH(QString, how);
    QFETCH(QString, focused);
    WifiPageRig rig;
    rig.addNetwork("Cafe", 0x00, 60);
    rig.addNetwork("Home", 0x84, 60);
    rig.addNetwork("Secret", 0x84, 70);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    rig.button("wifiSearchButton")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab); // into the list: "Cafe"
    QCOMPARE(QApplication::focusWidget(), rig.list());
    if (how == QLatin1String("click-secured")) {
        QVERIFY(rig.clickRow(QStringLiteral("Home")));
    } else if (how == QLatin1String("return-secured")) {
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), rig.list());
        press(Qt::Key_Return);
    } else if (how == QLatin1String("return-open")) {
        press(Qt::Key_Return);
    } else {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.hiddenBox());
        press(Qt::Key_Space);
        QVERIFY(rig.hiddenBox()->isChecked());
        QCOMPARE(QApplication::focusWidget(), rig.edit("hiddenSsidEdit"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Secret"));
        press(Qt::Key_Return);
        QTRY_VERIFY(rig.edit("keyEdit")->isVisible());
    }
    if (focused == QLatin1String("joined")) {
        QVERIFY(rig.waitFor(next));
        QCOMPARE(rig.joins().value(0).ssid, QByteArray("Cafe"));
    } else {
        QTRY_COMPARE(QApplication::focusWidget(), rig.edit(focused.toLatin1().constData()));
        // What is typed is the key.
        WifiPageRig::typeText(QApplication::focusWidget(), kWpaKey);
        QVERIFY(rig.edit("keyEdit")->text() == kWpaKey);
        QVERIFY(rig.button("wifiConnectButton")->isEnabled());
    }
    rig.wizard->hide();
}

// When the list comes back after a wait or another view, it takes the focus with no row chosen,
// whatever the user tried before: the page's first scan, a rescan by Search (pressed by Space),
// a join refused for another cause than the key, Back from the static entry, a save that never
// reached the station, the hidden box unticked by Space. The first row is an open network and
// the user's choice lies further down. Guards against a list that comes back with the focus on
// nothing (Down does nothing, two Tabs are needed to reach the list), and against one that comes
// back with a row chosen for the user, so that one Return joins a network the user never chose
// (the open first row, with an empty key).
void TestWifiPage::listTakesFocusBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("scan-ends") << "scan-ends";
    QTest::newRow("search-rescan") << "search-rescan";
    QTest::newRow("join-refused") << "join-refused";
    QTest::newRow("back-from-static") << "back-from-static";
    QTest::newRow("save-failed") << "save-failed";
    QTest::newRow("hidden-unticked") << "hidden-unticked";
}

void TestWifiPage::listTakesFocusBack()
{
    QFETCH(QString, how);
    // A command still running when the save is handed over (until the save's failure is
    // shown): the save never reaches the station.
    HeldOnce held(0x01B0, 40000);
    WifiPageRig rig;
    const auto unhold = held.install(rig.station);
    rig.addNetwork("Cafe", 0x00, 60);
    rig.addNetwork("Home", 0x84, 60);
    rig.addNetwork("Bureau", 0x84, 60);
    if (how == QLatin1String("join-refused"))
        sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, 15);
    if (how == QLatin1String("back-from-static"))
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    DeviceManager *dm = rig.dm;
    if (how == QLatin1String("save-failed"))
        QObject::connect(
            dm, &DeviceManager::netwDownDone, rig.wizard,
            [&held, dm] { QVERIFY(held.start(*dm, [dm] { dm->ethLinkCheck(); })); },
            Qt::SingleShotConnection);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    QListWidget *list = rig.list();
    QLineEdit *key = rig.edit("keyEdit");
    QPushButton *connect = rig.button("wifiConnectButton");
    const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("nothing");
    };
    // The list holds the focus, with this row current and the only one shown as chosen (-1:
    // none current, none shown as chosen, nothing to join).
    const auto listAt = [&](int row) -> QString {
        if (QApplication::focusWidget() != list)
            return QStringLiteral("the focus is on ") + focusName();
        const QList<QListWidgetItem *> shown =
            row < 0 ? QList<QListWidgetItem *>{} : QList<QListWidgetItem *>{list->item(row)};
        if (list->currentRow() != row || list->selectedItems() != shown)
            return QStringLiteral("row %1 current, %2 shown as chosen, not row %3")
                .arg(list->currentRow())
                .arg(list->selectedItems().size())
                .arg(row);
        if (row < 0 && (key->isVisible() || connect->isEnabled()))
            return QStringLiteral("nothing chosen, but the key field or Connect is there");
        return QString();
    };
    // The user's choice, by keys from Search: Tab into the list (its first row), Down to
    // "Bureau".
    const auto chooseBureau = [&] {
        rig.button("wifiSearchButton")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        const QString first = listAt(0);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        return first.isEmpty() ? listAt(2) : first;
    };
    // ... and its key, joined by Return.
    const auto joinBureau = [&] {
        const QString chosen = chooseBureau();
        if (!chosen.isEmpty())
            return chosen;
        press(Qt::Key_Return);
        if (QApplication::focusWidget() != key)
            return QStringLiteral("Return on the row: the focus is on ") + focusName();
        WifiPageRig::typeText(key, kWpaKey);
        press(Qt::Key_Return);
        return QString();
    };
    if (how == QLatin1String("search-rescan")) {
        QCOMPARE(chooseBureau(), QString());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("wifiSearchButton"));
        press(Qt::Key_Space);
        QVERIFY(!rig.button("wifiSearchButton")->isEnabled());
        QVERIFY(rig.waitRequests(WifiPageRig::kScan, 2));
        QVERIFY(rig.waitScanned());
    } else if (how == QLatin1String("join-refused")) {
        QCOMPARE(joinBureau(), QString());
        QVERIFY(rig.waitBoxes(1));
        QCOMPARE(rig.boxes().first().text, row(94));
        QVERIFY(rig.waitRequests(WifiPageRig::kLeave, 1));
    } else if (how == QLatin1String("back-from-static")) {
        QCOMPARE(joinBureau(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(rig.staticIp()->isVisible(), 15000);
        QTRY_VERIFY(rig.staticIp()->isAncestorOf(QApplication::focusWidget()));
        rig.button("wifiBackButton")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QVERIFY(!rig.staticIp()->isVisible());
    } else if (how == QLatin1String("save-failed")) {
        QCOMPARE(joinBureau(), QString());
        QVERIFY(rig.waitBoxes(1, 20000));
        QCOMPARE(rig.boxes().first().text, row(104));
        held.release();
        QVERIFY(rig.waitIdle());
    } else if (how == QLatin1String("hidden-unticked")) {
        QCOMPARE(chooseBureau(), QString());
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("hiddenBox"));
        press(Qt::Key_Space);
        QCOMPARE(focusName(), QStringLiteral("hiddenSsidEdit"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("hiddenBox"));
        press(Qt::Key_Space);
        QVERIFY(!rig.hiddenBox()->isChecked());
    }
    QTRY_VERIFY2(listAt(-1).isEmpty(), qPrintable(listAt(-1)));
    // Return in the list with no row chosen joins nothing.
    const unsigned joins = rig.count(WifiPageRig::kJoin);
    press(Qt::Key_Return);
    QVERIFY(rig.waitIdle());
    QCOMPARE(rig.count(WifiPageRig::kJoin), joins);
    QVERIFY2(listAt(-1).isEmpty(), qPrintable(listAt(-1)));
    QVERIFY(list->isEnabled());
    // The first arrow key chooses a row and shows it chosen; Return joins that one, and only it.
    press(Qt::Key_Down);
    QVERIFY2(listAt(0).isEmpty(), qPrintable(listAt(0)));
    QVERIFY(connect->isEnabled());
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    press(Qt::Key_Return);
    QVERIFY(rig.waitFor(next, 1, 20000));
    QCOMPARE(rig.count(WifiPageRig::kJoin), joins + 1);
    QCOMPARE(rig.joins().last().ssid, QByteArray("Cafe"));
    QCOMPARE(rig.joins().last().keyLen, 0u);
    rig.wizard->hide();
}

// What a screen reader reads of the list: its name is its label's text, in the user's
// language, and each row's description is the security its lock and tooltip show. Guards
// against a list without a name and rows that read only the network's name.
void TestWifiPage::listReadAloud_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("en") << int(EnglishLanguage);
    QTest::newRow("de") << int(languageIndex("de"));
}

void TestWifiPage::listReadAloud()
{
    QFETCH(int, language);
    setLanguage(language);
    WifiPageRig rig;
    rig.addNetwork("Cafe", 0x00, 60);
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.wizard));
    QVERIFY(rig.enterAndScan());
    QCOMPARE(rig.listNames(), (QStringList{"Cafe", "Home"}));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rig.list());
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), row(107));
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    for (int r = 0; r < 2; ++r) {
        auto *item = dynamic_cast<WifiListElmt *>(rig.list()->item(r));
        QVERIFY(item);
        QAccessibleInterface *cell = table->cellAt(r, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), item->text());
        QCOMPARE(cell->text(QAccessible::Description), item->toolTip());
        QCOMPARE(cell->text(QAccessible::Description), item->securityText());
    }
    QVERIFY(!rig.list()->item(1)->toolTip().isEmpty());
    rig.wizard->hide();
}

// A scan that brings nothing back gives the focus to what tries again: Search after a scan the
// station never answered, the hidden name after a probe that found no network of that name.
// Guards against a page left with the focus on nothing once the controls the wait disabled come
// back.
void TestWifiPage::focusAfterEmptyHandedScan_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("focused");
    QTest::newRow("scan-unanswered") << "scan-unanswered"
                                     << "wifiSearchButton";
    QTest::newRow("hidden-not-found") << "hidden-not-found"
                                      << "hiddenSsidEdit";
}

void TestWifiPage::focusAfterEmptyHandedScan()
{
    QFETCH(QString, how);
    QFETCH(QString, focused);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("nothing");
    };
    if (how == QLatin1String("scan-unanswered")) {
        // Without an initialised Wi-Fi interface the scan is refused without a word.
        rig.page()->setScanTimeout(300);
        ThreadSpy released(rig.dm, &DeviceManager::wifiReleaseOK);
        rig.dm->wifiRelease();
        QVERIFY(rig.waitFor(released));
        rig.enter();
        QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(102));
    } else {
        QVERIFY(rig.enterAndScan());
        rig.hiddenBox()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(focusName(), QStringLiteral("hiddenSsidEdit"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nowhere"));
        press(Qt::Key_Return);
        QVERIFY(!rig.edit("hiddenSsidEdit")->isEnabled());
        QTRY_COMPARE(rig.label("wifiMessageLabel")->text(), row(99));
    }
    QCOMPARE(focusName(), focused);
    rig.wizard->hide();
}

QTEST_MAIN(TestWifiPage)
#include "tst_wifipage.moc"
