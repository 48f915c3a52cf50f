// The station connection page in the real window: the real DeviceManager over the simulated
// station, the real ApiManager against the fake cloud, boxes answered from a list.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <optional>

#include "BuildSettings.h"
#include "ConnectionRig.h"
#include "FirmwareUpdater.h"
#include "LogKey.h"
#include "ReadAloud.h"
#include "procstate.h"

using namespace conntest;

namespace {

const QByteArray kNewMac = "02:5b:c4:00:00:01";
const QString kZone = QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3");

QVariantMap macAnswer(const QVariant &newId, bool change = true)
{
    QVariantMap m;
    m.insert(QStringLiteral("change_mac"), change);
    if (newId.isValid())
        m.insert(QStringLiteral("new_device_id"), newId);
    return m;
}

// The country parameters the page passed, as DeviceManager recorded them: country|zone|mask.
QString geoOf(const QVariantList &records)
{
    QStringList out;
    for (const QVariant &r : records) {
        const QVariantList v = r.toList();
        out << v.value(0).toString() + QLatin1Char('|') + v.value(2).toString() + QLatin1Char('|') +
                   v.value(3).toString();
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestConnectionPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scenario_data();
    void scenario();

    void countryParametersReachTheStation();
    void moduleAddressesReachTheCloud_data();
    void moduleAddressesReachTheCloud();
    void laterCountryUpdateElsewhereIsIgnored();
    void lateDownDoneAfterWorkingCheckIsIgnored();
    void initialisedWifiDoesNotStallTheRoute();

    void closeDuringFirmwareWrite();
    void firmwareUpdateHeardOnItsTexts();
    void focusReadsTheWaitWhileConnecting_data();
    void focusReadsTheWaitWhileConnecting();
    void noReconnectAfterTheClose();
    void unplugDuringStep_data();
    void unplugDuringStep();

    void slowStationBeforeCommand_data();
    void slowStationBeforeCommand();

    void screenshots_data();
    void screenshots();

private:
    // Applies a row's setup words to the rig (see scenario_data).
    void setUp(ConnectionRig &rig, const QStringList &setup);
    QByteArray image() const { return dmtest::pattern(3000); }

    QList<QVariantMap> macAnswers; // the cloud's duplicate-address answers still to give
};

void TestConnectionPage::init()
{
    // Warnings a row expects are declared with ignoreMessage; any other one fails it, but for
    // the offscreen platform's note on a shown window (the manufacturing dialog, the pictures).
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$).*")));
    qputenv("LC_ALL", "C.UTF-8");
    setLanguage(EnglishLanguage);
}

void TestConnectionPage::cleanup()
{
    qputenv("LC_ALL", "C.UTF-8");
}

void TestConnectionPage::setUp(ConnectionRig &rig, const QStringList &setup)
{
    sb_t *sb = rig.sb();
    macAnswers.clear();
    for (const QString &word : setup) {
        const QString arg = word.section(QLatin1Char(':'), 1);
        if (word == QLatin1String("refused")) {
            sb_config_set(sb, 3, 0, "not-the-secret", 14);
        } else if (word == QLatin1String("tokenDrop")) {
            FakeCloud::Script drop;
            drop.drop = true;
            rig.cloud.setScript("/oauth2device/token", drop);
            // Only the first token request is lost.
            QObject::connect(&rig.cloud, &FakeCloud::requestReceived, &rig.cloud,
                             [&rig](const QByteArray &path) {
                                 if (path == "/oauth2device/token")
                                     rig.cloud.clearScripts();
                             });
        } else if (word.startsWith(QLatin1String("mac:"))) {
            macAnswers.append(macAnswer(arg));
            rig.cloud.addStation(arg.toLatin1(), FakeCloud::kStationSecret);
        } else if (word == QLatin1String("macNoId")) {
            macAnswers.append(macAnswer(QVariant()));
        } else if (word.startsWith(QLatin1String("macAlways:"))) {
            rig.cloud.setMethodBody("devicecheckdoublemac", macAnswer(arg));
            rig.cloud.addStation(arg.toLatin1(), FakeCloud::kStationSecret);
        } else if (word == QLatin1String("fw") || word == QLatin1String("fwChunkFail")) {
            rig.cloud.setFirmware(image());
            if (word == QLatin1String("fwChunkFail"))
                sb_add_fault(sb, 0x0015, 2, SB_FAULT_STATUS, 1);
            // The station comes back with its new firmware version.
            auto *box = rig.page->findChild<FirmwareUpdater *>(QStringLiteral("firmwareUpdater"));
            QObject::connect(box, &FirmwareUpdater::completed, box, [sb](bool updated) {
                if (updated)
                    sb_set_hello(sb, 26, 0x2B, 0xF4);
            });
        } else if (word == QLatin1String("fwBadMd5")) {
            rig.cloud.setFirmware(image(), "00112233445566778899aabbccddeeff  station.bin\n");
        } else if (word == QLatin1String("fwRefused")) {
            rig.cloud.setFirmware(image());
            FakeCloud::Script refuse;
            refuse.status = 403;
            rig.cloud.setScript("/api/getfirmwareinfo", refuse);
        } else if (word == QLatin1String("fwEmpty")) {
            rig.cloud.setFirmware(QByteArray(""));
        } else if (word == QLatin1String("ip:zone")) {
            rig.cloud.setMethodBody("getipinfo",
                                    {{QStringLiteral("wifi_country"), QStringLiteral("FR")},
                                     {QStringLiteral("timezone_code"), kZone},
                                     {QStringLiteral("channel_mask"), 8191}});
        } else if (word == QLatin1String("ip:bare")) {
            rig.cloud.setMethodBody("getipinfo",
                                    {{QStringLiteral("wifi_country"), QStringLiteral("DE")}});
        } else if (word == QLatin1String("ipFail") || word == QLatin1String("trFail")) {
            FakeCloud::Script fail;
            fail.status = 500;
            rig.cloud.setScript(word == QLatin1String("ipFail") ? "/mgt/getipinfo"
                                                                : "/mgt/wificountrytranslation",
                                fail);
        } else if (word.startsWith(QLatin1String("locale:"))) {
            qputenv("LC_ALL", arg.toLatin1());
        } else if (word == QLatin1String("cfg:wifi") || word == QLatin1String("cfg:eth")) {
            const QByteArray rec = storedConfig(word == QLatin1String("cfg:wifi") ? "Home" : "");
            sb_config_set(sb, 7, 0, rec.constData(), size_t(rec.size()));
            sb_config_set(sb, 30, 0, "\0\0", 2); // the marker of a configuration that worked
        } else if (word == QLatin1String("joinFail")) {
            sb_set_status(sb, 0x0033, -20);
        } else if (word == QLatin1String("checkFail")) {
            sb_set_status(sb, 0x003A, -20);
        } else if (word == QLatin1String("dhcpFail")) {
            sb_set_status(sb, 0x0034, -20);
        } else if (word == QLatin1String("pulledOnLeave")) {
            // The station answers the stored configuration test's leave of the network and is
            // pulled out before that answer leaves.
            rig.station.pullAsItAnswers(0x0037);
        } else if (word == QLatin1String("ifChange")) {
            // The first Wi-Fi initialisation finds the station on another interface.
            sb_add_fault(sb, 0x0030, 1, SB_FAULT_STATUS, -8);
        } else if (word != QLatin1String("mfg")) {
            QFAIL(qPrintable(QStringLiteral("unknown setup word ") + word));
        }
    }
    if (!macAnswers.isEmpty()) {
        // One answer per duplicate-address request, then no change.
        rig.cloud.setMethodBody("devicecheckdoublemac", macAnswers.first());
        QObject::connect(&rig.cloud, &FakeCloud::requestReceived, &rig.cloud,
                         [this, &rig](const QByteArray &path) {
                             if (path != "/api/devicecheckdoublemac" || macAnswers.isEmpty())
                                 return;
                             macAnswers.removeFirst();
                             rig.cloud.setMethodBody("devicecheckdoublemac",
                                                     macAnswers.isEmpty()
                                                         ? macAnswer(QVariant(), false)
                                                         : macAnswers.first());
                         });
    }
}

// Each row: the setup words, the box answers, then what must come out: the boxes shown
// (kind:row), the cloud requests in order, the station's messages (Wi-Fi inits, joins, DHCP
// starts, stored-configuration reads, address changes, firmware uploads), the country
// parameters passed (country|zone|mask, one per setDeviceGeoInfo) and the page handed to.
//
// Setup words: mfg (manufacturing mode), refused (the station's secret is not the cloud's),
// tokenDrop (the first token request is lost), mac:X / macNoId / macAlways:X (the cloud's
// duplicate-address answers), fw / fwRefused / fwBadMd5 / fwEmpty / fwChunkFail (the image
// offered), ip:zone
// / ip:bare / ipFail / trFail (IP information and translation), locale:L, cfg:wifi / cfg:eth
// (a stored configuration), joinFail / checkFail / dhcpFail (its test), pulledOnLeave (the
// station is pulled as it answers the test's leave of the network), ifChange (the first
// Wi-Fi initialisation reports a changed interface).
void TestConnectionPage::scenario_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("geo");
    QTest::addColumn<QString>("page");

    const QString plain = QStringLiteral("token doublemac fwinfo ipinfo translate");
    const QString geoFr = QStringLiteral("FR|Europe/Paris|8191");

    // ---- grant and address ----
    QTest::newRow("granted, no change, nothing stored")
        << QStringList{"ip:zone"} << QStringList() << QStringList{"i:100"} << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0"
        << "FR|" + kZone + "|8191"
        << "wifi";
    QTest::newRow("grant refused, normal: refusal, nothing more asked")
        << QStringList{"refused"} << QStringList() << QStringList{"c:26"} << "token"
        << "init=0 join=0 dhcp=0 cfg=0 mac=0 fw=0"
        << ""
        << "quit";
    // The refusal box opens from inside the cloud's reply; the loss it holds neither shows
    // the lost-connection box nor starts the page again, and the window still closes.
    QTest::newRow("grant refused, normal, station lost during the refusal")
        << QStringList{"refused"} << QStringList{"unplug"} << QStringList{"c:26"} << "token"
        << "init=0 join=0 dhcp=0 cfg=0 mac=0 fw=0"
        << ""
        << "quit";
    // The refused token is asked for again by each station method; none reaches its method.
    QTest::newRow("grant refused, mfg: the chain goes on")
        << QStringList{"mfg", "refused"} << QStringList() << QStringList()
        << "token token token ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "mfg";
    QTest::newRow("grant lost on the network: duplicate check still asked")
        << QStringList{"tokenDrop"} << QStringList() << QStringList{"i:100"}
        << "token token doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("address change, valid: identity read and granted again")
        << QStringList{"mac:" + QString::fromLatin1(kNewMac)} << QStringList()
        << QStringList{"i:100"} << "token doublemac token doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=1 fw=0" << geoFr << "wifi";
    QTest::newRow("address change, not an address: treated as none")
        << QStringList{"mac:02:5b:c4:00:00"} << QStringList() << QStringList{"i:100"} << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("address change without the new address: none")
        << QStringList{"macNoId"} << QStringList() << QStringList{"i:100"} << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("address change asked for ever: three, then the firmware check")
        << QStringList{"macAlways:" + QString::fromLatin1(kNewMac)} << QStringList()
        << QStringList{"i:100"}
        << "token doublemac token doublemac doublemac doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=3 fw=0" << geoFr << "wifi";

    // ---- firmware ----
    QTest::newRow("firmware written: reconnect, second pass, update notice")
        << QStringList{"fw"} << QStringList() << QStringList{"i:101"}
        << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=1" << geoFr << "wifi";
    QTest::newRow("firmware failing its MD5: nothing written")
        << QStringList{"fwBadMd5"} << QStringList() << QStringList{"i:100"}
        << "token doublemac fwinfo image md5 ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("firmware refused by the cloud: nothing downloaded")
        << QStringList{"fwRefused"} << QStringList() << QStringList{"i:100"} << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("firmware image empty: nothing to update")
        << QStringList{"fwEmpty"} << QStringList() << QStringList{"i:100"}
        << "token doublemac fwinfo image ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    // A refused chunk loses the station: the restarted page asks the box again, which says
    // false at once, and the IP information is asked for once.
    QTest::newRow("restart after a station error while writing")
        << QStringList{"fwChunkFail"} << QStringList() << QStringList{"i:25", "i:100"}
        << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=1" << geoFr << "wifi";

    // ---- country parameters ----
    QTest::newRow("IP information without zone and mask")
        << QStringList{"ip:bare"} << QStringList() << QStringList{"i:100"} << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0"
        << "DE||0"
        << "wifi";
    QTest::newRow("IP information failing: locale country translated")
        << QStringList{"ipFail", "locale:fr_FR.UTF-8"} << QStringList() << QStringList{"i:100"}
        << "token doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0"
        << "FR||16383"
        << "wifi";
    QTest::newRow("IP information failing, locale without a country: ALL")
        << QStringList{"ipFail", "locale:fr"} << QStringList() << QStringList{"i:100"}
        << "token doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0"
        << "ALL||16383"
        << "wifi";
    QTest::newRow("IP information and translation failing")
        << QStringList{"ipFail", "trFail"} << QStringList() << QStringList{"i:100"}
        << "token doublemac fwinfo ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0"
        << "ALL||16383"
        << "wifi";

    // ---- the stored configuration ----
    QTest::newRow("stored Wi-Fi works, keep it: final page")
        << QStringList{"cfg:wifi"} << QStringList{"No"} << QStringList{"q:71"} << plain
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "end";
    QTest::newRow("stored Wi-Fi works, overwrite: Wi-Fi page at once")
        << QStringList{"cfg:wifi"} << QStringList{"Yes"} << QStringList{"q:71"} << plain
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    // The unplugged station's error is held while the question is open: the answer is
    // dropped, the window restarts the page, and the second question decides.
    QTest::newRow("stored Wi-Fi works, station lost during the question")
        << QStringList{"cfg:wifi"} << QStringList{"unplug", "Ok", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    // The station is pulled as it answers the test's last request, which still waits when the
    // question opens; it had answered, and that answer never left. Whenever the station comes
    // back around the connection-lost box (before it opens, while it is open, as it closes),
    // its next connection is a new one that answers what it is asked: one loss, one box, one
    // restart.
    QTest::newRow("stored Wi-Fi works, pulled as it answers, back before the loss box")
        << QStringList{"cfg:wifi", "pulledOnLeave"} << QStringList{"unplug+back", "Ok", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    QTest::newRow("stored Wi-Fi works, pulled as it answers, back in the loss box")
        << QStringList{"cfg:wifi", "pulledOnLeave"} << QStringList{"unplug", "Ok", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    QTest::newRow("stored Wi-Fi works, pulled as it answers, back as the loss box closes")
        << QStringList{"cfg:wifi", "pulledOnLeave"} << QStringList{"unplug", "Ok+backAfter", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    // The loss supersedes the change held with it: one restart, and the whole chain again
    // once the station is back (no interface-change notice, no jump past the identity).
    QTest::newRow("stored Wi-Fi works, station lost and interface changed during the question")
        << QStringList{"cfg:wifi"} << QStringList{"unplug+change", "Ok", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    // The other order: the station is pulled as the question closes, so the loss reaches the
    // page just after its answer, on the way to the final page. One restart as well, and the
    // whole chain again once the station is back.
    QTest::newRow("stored Wi-Fi works, keep it, station lost just after the question")
        << QStringList{"cfg:wifi"} << QStringList{"No+unplug", "Ok", "No"}
        << QStringList{"q:71", "i:25", "q:71"}
        << "token doublemac fwinfo ipinfo translate doublemac ipinfo translate"
        << "init=2 join=2 dhcp=2 cfg=2 mac=0 fw=0" << geoFr + " " + geoFr << "end";
    QTest::newRow("stored Ethernet works, overwrite: Wi-Fi initialised first")
        << QStringList{"cfg:eth"} << QStringList{"Yes"} << QStringList{"q:71"} << plain
        << "init=1 join=0 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("stored Ethernet works, keep it")
        << QStringList{"cfg:eth"} << QStringList{"No"} << QStringList{"q:71"} << plain
        << "init=0 join=0 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "end";
    QTest::newRow("stored Wi-Fi, link down: one notice")
        << QStringList{"cfg:wifi", "joinFail"} << QStringList() << QStringList{"i:67"} << plain
        << "init=1 join=1 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("stored Wi-Fi, check failed: one notice")
        << QStringList{"cfg:wifi", "checkFail"} << QStringList() << QStringList{"i:67"} << plain
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("stored Ethernet, DHCP failed: one notice, then Wi-Fi initialised")
        << QStringList{"cfg:eth", "dhcpFail"} << QStringList() << QStringList{"i:67"} << plain
        << "init=1 join=0 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("firmware written, stored Wi-Fi works: update question")
        << QStringList{"fw", "cfg:wifi"} << QStringList{"Yes"} << QStringList{"q:72"}
        << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=1" << geoFr << "wifi";
    QTest::newRow("firmware written, stored Wi-Fi failing: update notice")
        << QStringList{"fw", "cfg:wifi", "joinFail"} << QStringList() << QStringList{"i:68"}
        << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=1 dhcp=0 cfg=1 mac=0 fw=1" << geoFr << "wifi";

    // ---- manufacturing mode ----
    QTest::newRow("mfg, nothing stored, no update: no box")
        << QStringList{"mfg"} << QStringList() << QStringList() << plain
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "mfg";
    QTest::newRow("mfg, firmware written: manufacturing notice")
        << QStringList{"mfg", "fw"} << QStringList() << QStringList{"i:mfg"}
        << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=0 dhcp=0 cfg=1 mac=0 fw=1" << geoFr << "mfg";
    QTest::newRow("mfg, stored Wi-Fi works: no question")
        << QStringList{"mfg", "cfg:wifi"} << QStringList() << QStringList() << plain
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=0" << geoFr << "mfg";
    QTest::newRow("mfg, stored Wi-Fi failing, update: manufacturing notice")
        << QStringList{"mfg", "fw", "cfg:wifi", "checkFail"} << QStringList()
        << QStringList{"i:mfg"} << "token doublemac fwinfo image md5 doublemac ipinfo translate"
        << "init=1 join=1 dhcp=1 cfg=1 mac=0 fw=1" << geoFr << "mfg";

    // ---- network-interface change (the page's reinitialisation) ----
    QTest::newRow("interface change, normal: notice, Wi-Fi initialised again")
        << QStringList{"ifChange"} << QStringList() << QStringList{"i:100", "i:56"} << plain
        << "init=2 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "wifi";
    QTest::newRow("interface change, mfg: Wi-Fi initialised again")
        << QStringList{"mfg", "ifChange"} << QStringList() << QStringList{"i:56"} << plain
        << "init=2 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "mfg";
    // The stored Wi-Fi configuration made the route skip the initialisation.
    QTest::newRow("interface change, mfg, stored Wi-Fi: Wi-Fi initialised again")
        << QStringList{"mfg", "cfg:wifi", "ifChange"} << QStringList() << QStringList{"i:56"}
        << plain << "init=2 join=0 dhcp=0 cfg=1 mac=0 fw=0" << geoFr << "mfg";
}

void TestConnectionPage::scenario()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QString, cloud);
    QFETCH(QString, station);
    QFETCH(QString, geo);
    QFETCH(QString, page);

    const bool refusedMac = setup.contains(QStringLiteral("mac:02:5b:c4:00:00"));
    const bool boundedMac = setup.contains("macAlways:" + QString::fromLatin1(kNewMac));
    if (refusedMac)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("address change refused: not an")));
    if (boundedMac)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "address change refused: already 3 changes")));
    // A cloud request that fails is said once (per host and cause) on the cloud's category.
    if (setup.contains(QStringLiteral("fwRefused")) || setup.contains(QStringLiteral("ipFail")) ||
        setup.contains(QStringLiteral("trFail")))
        QTest::ignoreMessage(QtWarningMsg,
                             FakeCloud::failureWarning(QStringLiteral("HTTP (403|500) ")));

    ConnectionRig rig(setup.contains(QStringLiteral("mfg")) ? MfgMode : NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, setup);
    rig.answers = answers;
    rig.start();
    QVERIFY2(rig.waitLeft(), qPrintable(rig.boxes.join(QLatin1Char(' '))));
    QTRY_COMPARE(rig.pageName(), page);
    QVERIFY2(rig.misses.isEmpty(), qPrintable(rig.misses.join(QLatin1Char('\n'))));

    // Up to the hand-over (the next page may show its own), or all of them when the window
    // closes after the refusal box.
    const QStringList shown = page == QLatin1String("quit") ? rig.boxes : rig.snap.boxes;
    QStringList errors; // the station errors logged, which name the cause of a loss box
    const QVariantList records = rig.log->snapshot();
    for (const QVariant &r : records)
        if (r.toMap().contains(QStringLiteral("Error")))
            errors << QString::fromUtf8(
                QJsonDocument::fromVariant(QVariantList{r.toMap().value(QStringLiteral("Error"))})
                    .toJson(QJsonDocument::Compact));
    QVERIFY2(shown == boxes,
             qPrintable(QStringLiteral("boxes shown [%1], expected [%2]; all [%3]; errors [%4]")
                            .arg(shown.join(QLatin1Char(' ')), boxes.join(QLatin1Char(' ')),
                                 rig.boxes.join(QLatin1Char(' ')), errors.join(QLatin1Char(' ')))));
    // One loss record per connection-lost box: a loss is reported once, and a station put back
    // is not reported lost again.
    if (page != QLatin1String("quit"))
        QCOMPARE(int(errors.size()), int(shown.count(QStringLiteral("i:25"))));
    // The station was pulled as it answered, not before the request reached it.
    if (setup.contains(QStringLiteral("pulledOnLeave")))
        QCOMPARE(rig.station.pulls(), 1u);
    QCOMPARE(rig.snap.cloud.join(QLatin1Char(' ')), cloud);
    // The status text as the user last saw it: once the connected text, once the check of a
    // stored configuration (also after a second pass), or the wait after an interface change.
    if (page != QLatin1String("quit")) {
        const bool stored =
            setup.contains(QStringLiteral("cfg:wifi")) || setup.contains(QStringLiteral("cfg:eth"));
        QCOMPARE(rig.snap.status, setup.contains(QStringLiteral("ifChange")) ? text(58)
                                  : stored                                   ? text(23) + text(20)
                                                                             : text(23));
    }
    QCOMPARE(rig.stationFacts(), station);
    QCOMPARE(geoOf(rig.logged(LogKey::CountryParams)), geo);

    // The address changes the station was asked for, and their statistics records.
    const int macs = rig.sent(0x0027);
    QCOMPARE(int(rig.logged(LogKey::ChangeMac).size()), macs);
    if (macs > 0) {
        QCOMPARE(rig.station.lastPayload(0x0027).mid(17, 17), kNewMac);
        QByteArray id(17, '\0');
        QCOMPARE(sb_config_get(rig.sb(), 1, 0, id.data(), 17), 17);
        QCOMPARE(id, kNewMac);
    }
    // One "CurrentFw" per firmware check; the one after an update shows the new version.
    const bool written = rig.sent(0x0013) > 0 && !setup.contains(QStringLiteral("fwChunkFail"));
    QVariantList fw = rig.logged(LogKey::CurrentFw);
    if (page != QLatin1String("quit")) {
        QCOMPARE(fw.value(0).toList(), (QVariantList{QStringLiteral("42"), "MVF V2  "}));
        if (written) {
            QCOMPARE(int(fw.size()), 2);
            QCOMPARE(fw.value(1).toList(), (QVariantList{QStringLiteral("43"), "MVF V2  "}));
            QCOMPARE(rig.station.firmware(), image());
        }
    } else {
        QVERIFY(fw.isEmpty());
    }
    // The IP information as logged: its values, or the failure and the translation.
    const QVariantList ip = rig.logged(LogKey::ApiIpInfo);
    if (setup.contains(QStringLiteral("ipFail"))) {
        QCOMPARE(ip.value(0).toString(), QStringLiteral("Fail to retrieve location from IP"));
        QCOMPARE(int(ip.size()), 2);
    } else if (page != QLatin1String("quit")) {
        QVERIFY(!ip.isEmpty());
        QVERIFY(ip.value(0).toList().contains(QStringLiteral("TR:FR")) ||
                ip.value(0).toList().contains(QStringLiteral("TR:DE")));
    }
}

// Guards against the country parameters being built but not sent as the station stores them.
void TestConnectionPage::countryParametersReachTheStation()
{
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, {"ip:zone"});
    rig.start();
    QVERIFY(rig.waitLeft());
    QByteArray country(8, '\0');
    QCOMPARE(sb_config_get(rig.sb(), 8, 0, country.data(), 8), 8);
    // [0-1] mask LE16, [2] power, [3-6] country, [7] 0
    QCOMPARE(country.toHex(), QByteArray("ff1f144652000000"));
    QByteArray zone(64, '\0');
    QCOMPARE(sb_config_get(rig.sb(), 5, 0, zone.data(), 64), 64);
    QVERIFY(zone.count('\0') < 64); // a rule the parser read, not an empty record
}

// Guards against the duplicate-address check naming the station's modules in another form
// than the cloud's (lower-case hexadecimal bytes joined by ':'), or not at all.
void TestConnectionPage::moduleAddressesReachTheCloud_data()
{
    QTest::addColumn<QList<QByteArray>>("records"); // item 12 values, 10 bytes each
    QTest::addColumn<QStringList>("modules");       // the JSON list the cloud receives

    QTest::newRow("no modules") << QList<QByteArray>() << QStringList();
    QTest::newRow("two modules") << QList<QByteArray>{QByteArray::fromHex("02000000abcd01000000"),
                                                      QByteArray::fromHex("06FF00001e2f04000000")}
                                 << QStringList{"02:00:00:00:ab:cd", "06:ff:00:00:1e:2f"};
}

void TestConnectionPage::moduleAddressesReachTheCloud()
{
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, modules);

    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    for (int i = 0; i < records.size(); i++)
        sb_config_set(rig.sb(), 12, uint8_t(i), records[i].constData(), size_t(records[i].size()));
    rig.start();
    QVERIFY(rig.waitLeft());
    const QList<FakeCloud::Request> sent = rig.cloud.requestsTo("/api/devicecheckdoublemac");
    QCOMPARE(int(sent.size()), 1);
    const QJsonDocument list =
        QJsonDocument::fromJson(sent[0].form.value(QStringLiteral("modules")));
    QVERIFY(list.isArray());
    QCOMPARE(list.array().toVariantList(), QVariant(modules).toList());
    QCOMPARE(sent[0].form.value(QStringLiteral("fw")), QByteArray("42"));
}

// Guards against the visit's links outliving the page: another page that sets the country
// parameters later (the manufacturing dialog does as it opens) must not make the station's
// stored configuration be read and tested again, nor bring back this page's notices.
void TestConnectionPage::laterCountryUpdateElsewhereIsIgnored()
{
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, {"fw", "cfg:eth"});
    rig.answers = QStringList{"Yes"};
    rig.start();
    QVERIFY(rig.waitLeft());
    QTRY_COMPARE(rig.pageName(), QStringLiteral("wifi"));
    QVERIFY(waitUntil([&] { return !rig.dm->isRunning(); }, 10000));

    ThreadSpy set(rig.dm, &DeviceManager::deviceGeoInfoSet);
    rig.dm->setDeviceGeoInfo(QStringLiteral("ALL"), nullptr, 0x3FFF, 20);
    QVERIFY(set.wait(10000));
    // Anything the page would still do is queued behind the signal: let it run, then look.
    for (int i = 0; i < 3; i++) {
        QVERIFY(waitUntil([&] { return !rig.dm->isRunning(); }, 10000));
        QCoreApplication::processEvents();
    }
    QCOMPARE(rig.configReadsNow(), rig.snap.configReads);
    QCOMPARE(int(rig.station.count(0x0034)), rig.sent(0x0034));
    QCOMPARE(rig.boxes, rig.snap.boxes);
    QCOMPARE(rig.pageName(), QStringLiteral("wifi"));
}

// Guards against a netwDownDone already posted behind a working check's netwCheckDone being
// acted on after its link was cut: it would show the failed-test notice and route a second
// time. For Ethernet the manager emits both back to back, so it is always posted already.
void TestConnectionPage::lateDownDoneAfterWorkingCheckIsIgnored()
{
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, {"cfg:eth"});
    // The down report is delivered while the question is open (a real box runs its own loop).
    bool downSeen = false;
    QObject::connect(rig.dm, &DeviceManager::netwDownDone, rig.dm, [&] { downSeen = true; });
    SafeMessageBox::setRunner([&](SafeMessageBox &box) {
        rig.boxes << kindOf(box.icon()) + QLatin1Char(':') + rowOf(box.text());
        waitUntil([&] { return downSeen; }, 10000);
        QCoreApplication::processEvents();
        return int(QMessageBox::No);
    });
    rig.start();
    QVERIFY(rig.waitLeft());
    QTRY_COMPARE(rig.pageName(), QStringLiteral("end"));
    QVERIFY(downSeen);
    QCOMPARE(rig.snap.boxes, QStringList{"q:71"});
    QCOMPARE(rig.station.count(0x0030), 0u);
}

// Guards against a silent stall: wifiInit does nothing (and no wifiInitOK comes) while the
// station's Wi-Fi interface is initialised already, so a route that waited for it would wait
// for ever. Here the interface comes up while the notice before the route is open.
void TestConnectionPage::initialisedWifiDoesNotStallTheRoute()
{
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    SafeMessageBox::setRunner([&](SafeMessageBox &box) {
        rig.boxes << kindOf(box.icon()) + QLatin1Char(':') + rowOf(box.text());
        ThreadSpy up(rig.dm, &DeviceManager::wifiInitOK);
        rig.dm->wifiInit();
        up.wait(10000);
        return int(QMessageBox::Ok);
    });
    rig.start();
    QVERIFY(rig.waitLeft());
    QTRY_COMPARE(rig.pageName(), QStringLiteral("wifi"));
    QCOMPARE(rig.snap.boxes, QStringList{"i:100"});
    QCOMPARE(rig.sent(0x0030), 1);
}

// Guards against a close that cuts the firmware write short: the station would be left with
// part of an image and no end of the upload.
void TestConnectionPage::closeDuringFirmwareWrite()
{
    HeldMessage chunk(0x0015);
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    const auto releaseChunk = chunk.install(rig.station);
    setUp(rig, {QStringLiteral("fw")});
    auto *bar = rig.page->findChild<QProgressBar *>(QStringLiteral("fwProgressBar"));
    QVERIFY(bar);
    int shown = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, bar,
                     [&shown](int value) { shown = qMax(shown, value); });
    QSignalSpy quit(&rig.w(), &OrvalonWizard::quitApp);
    rig.start();
    QVERIFY(chunk.waitEntered());
    rig.w().close();
    // The statistics went out and were answered while the first chunk was still held.
    QVERIFY(waitUntil([&] { return rig.cloud.requestsTo("/api/storestats").size() == 1; }, 10000));
    chunk.release();
    QVERIFY(!quit.isEmpty() || quit.wait(20000));
    QCOMPARE(rig.station.firmware(), image());
    // Every chunk, and the empty one that ends the upload.
    const QList<QByteArray> chunks = rig.station.payloads(0x0015);
    QCOMPARE(int(chunks.size()), int(image().size() + 1007) / 1008 + 1);
    QVERIFY(chunks.last().isEmpty());
    // The box showed the write to its end.
    QCOMPARE(shown, int(image().size()));
}

// The firmware update heard by a listener: while the station is written and while it restarts,
// the focus is on the box's status text, heard with "Weather Station firmware upgrading" and
// then, on the same text, "Rebooting Weather Station"; then, once the station is back, the
// update notice and the Wi-Fi page. Guards against the
// focus left on the window (its title) through the write and the restart, so that neither step
// is heard, and against any focus event on a nameless, hidden or disabled widget.
void TestConnectionPage::firmwareUpdateHeardOnItsTexts()
{
    HeldMessage chunk(0x0015);
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    const auto releaseChunk = chunk.install(rig.station);
    setUp(rig, {QStringLiteral("fw")});
    static_cast<QWidget &>(rig.w()).show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.w()));
    // From the page shown to its hand-over, taken before the window's own link switches the
    // page (the page switches are not this test's).
    std::optional<readaloud::FocusLog> focus;
    std::optional<readaloud::BusLog> bus;
    QString misheard = QStringLiteral("no hand-over");
    QObject::connect(rig.page, &WizardPage::goToPage, rig.page,
                     [&] { misheard = focus->misheard(); });
    rig.start();
    focus.emplace();
    bus.emplace();
    QVERIFY(chunk.waitEntered());
    auto *box = rig.page->findChild<FirmwareUpdater *>(QStringLiteral("firmwareUpdater"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // In the middle of the write, the wait's text has the keyboard.
    QWidget *status = box->statusText();
    QTRY_COMPARE(QApplication::focusWidget(), status);
    QCOMPARE(readaloud::name(status), text(41));
    const QString unnamed = readaloud::focusedWithoutName(&rig.w());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
    chunk.release();
    QVERIFY(rig.waitLeft());
    QCOMPARE(rig.pageName(), QStringLiteral("wifi"));
    QCOMPARE(rig.snap.boxes, QStringList{QStringLiteral("i:101")});
    QVERIFY2(misheard.isEmpty(), qPrintable(misheard));
    // From the write to the station's return, the listener hears the box's two steps and
    // nothing else.
    const QStringList heard = bus->heard();
    const QString writing = QStringLiteral("fwStatusLabel: ") + text(41);
    const qsizetype from = heard.indexOf(writing);
    QVERIFY2(from >= 0, qPrintable(heard.join(QStringLiteral(" | "))));
    QCOMPARE(heard.mid(from, 2),
             (QStringList{writing, QStringLiteral("fwStatusLabel: ") + text(59)}));
    // Once the station is back, the box's texts are not heard again; "Station connected,
    // please wait..." is, if that wait lasts long enough to be told at all.
    for (const QString &later : heard.mid(from + 2))
        QVERIFY2(!later.startsWith(QLatin1String("fwStatusLabel: ")),
                 qPrintable(heard.join(QStringLiteral(" | "))));
}

void TestConnectionPage::focusReadsTheWaitWhileConnecting_data()
{
    QTest::addColumn<bool>("movedElsewhere");
    QTest::newRow("focus-left-to-the-page") << false;
    QTest::newRow("focus-moved-elsewhere") << true;
}

// While the page waits for the station and then for the cloud, the focus is on the text that
// names the wait: the title while the page shows the cable's picture, then "Station connected,
// please wait...". Guards against the focus held on the page's own pane, which reads no name;
// and, where the user puts the focus on an input outside the page meanwhile (a field the test
// adds to the window), against a wait that takes it from there.
void TestConnectionPage::focusReadsTheWaitWhileConnecting()
{
    QFETCH(bool, movedElsewhere);
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    FakeCloud::Script hang;
    hang.hang = true;
    rig.cloud.setScript("/oauth2device/token", hang);
    // The cable first: the page shows its picture until the station is plugged in.
    rig.station.unplug();
    auto *elsewhere = new QLineEdit(&rig.w());
    elsewhere->setObjectName(QStringLiteral("elsewhere"));
    static_cast<QWidget &>(rig.w()).show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.w()));
    rig.start();
    auto *status = rig.page->findChild<QLabel *>(QStringLiteral("connectionStatusLabel"));
    QVERIFY(status);
    const auto heard = [] {
        QAccessibleInterface *a =
            QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        return a ? a->text(QAccessible::Name) : QString();
    };
    QTRY_COMPARE(QApplication::focusWidget(), rig.page->findChild<QLabel *>("titleLabel"));
    QVERIFY2(heard().contains(QString::fromUtf8(uiText(MessageId(24)))), qPrintable(heard()));
    if (movedElsewhere)
        elsewhere->setFocus(Qt::MouseFocusReason);
    QVERIFY(rig.station.replug());
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString::fromUtf8(uiText(MessageId(23))), 20000);
    if (movedElsewhere) {
        QCOMPARE(QApplication::focusWidget(), elsewhere);
    } else {
        // The wait lasts (the cloud holds its answer): its text takes the focus a moment later.
        QTRY_COMPARE(QApplication::focusWidget(), status);
        QCOMPARE(heard().trimmed(),
                 QTextDocumentFragment::fromHtml(QString::fromUtf8(uiText(MessageId(23))))
                     .toPlainText()
                     .trimmed());
        const QString unnamed = readaloud::focusedWithoutName(&rig.w());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
    }
    rig.cloud.clearScripts();
}

// Guards against the reconnect after a firmware write outliving the page's visit: it would take
// the station again behind the close.
void TestConnectionPage::noReconnectAfterTheClose()
{
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, {QStringLiteral("fw")});
    auto *box = rig.page->findChild<FirmwareUpdater *>(QStringLiteral("firmwareUpdater"));
    QVERIFY(box);
    bool pastReconnect = false;
    // After the page's own reaction to the written image (its reconnect is armed by then).
    QObject::connect(box, &FirmwareUpdater::completed, box, [&](bool updated) {
        if (!updated)
            return;
        rig.w().quitRequest();
        QTimer::singleShot(DeviceConnectionPage::reconnectDelayMs + 200, Qt::PreciseTimer, box,
                           [&] { pastReconnect = true; });
    });
    QSignalSpy quit(&rig.w(), &OrvalonWizard::quitApp);
    rig.start();
    QVERIFY(QTest::qWaitFor([&] { return pastReconnect; }, 30000));
    // Past the reconnect's time and the close's end, whichever comes last on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 30000);
    QVERIFY(!rig.dm->isRunning());
    QVERIFY(!rig.dm->isConnected());
}

// An unplug while the page waits for each station step: the window shows the connection-lost
// box, restarts the page, and the chain runs to its end once the station is back, with no
// thread or descriptor left behind.
void TestConnectionPage::unplugDuringStep_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("type"); // the station message left unanswered, then the unplug
    QTest::addColumn<int>("nth");  // which one of its type

    // Identity: items 1 and 3, hello, module list, item 2. Country: items 8 and 5, hello.
    // Then the read of item 7 (the fifth config read).
    QTest::newRow("identity") << QStringList() << 0x0020 << 1;
    QTest::newRow("hello") << QStringList() << 0x0003 << 1;
    QTest::newRow("address change")
        << QStringList{"mac:" + QString::fromLatin1(kNewMac)} << 0x0027 << 1;
    QTest::newRow("firmware write") << QStringList{"fw"} << 0x0015 << 2;
    QTest::newRow("country parameters") << QStringList() << 0x0022 << 1;
    QTest::newRow("stored configuration") << QStringList() << 0x0020 << 5;
    QTest::newRow("configuration test") << QStringList{"cfg:wifi"} << 0x0033 << 1;
    QTest::newRow("wifi init") << QStringList() << 0x0030 << 1;
}

void TestConnectionPage::unplugDuringStep()
{
    QFETCH(QStringList, setup);
    QFETCH(int, type);
    QFETCH(int, nth);

    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, setup);
    // Warm the network stack up, so the threads it keeps are in the baseline.
    {
        QSignalSpy pinged(rig.api, &ApiManager::completed);
        rig.api->ping();
        QVERIFY(pinged.wait(10000));
    }
    const int fds = procstate::openFds();
    const int threads = procstate::threads();

    sb_add_fault(rig.sb(), uint16_t(type), unsigned(nth), SB_FAULT_NO_REPLY, 0);
    rig.start();
    QVERIFY(waitUntil([&] { return int(rig.station.count(uint16_t(type))) >= nth; }, 20000));
    rig.station.unplug();
    QVERIFY2(rig.waitLeft(40000), qPrintable(rig.boxes.join(QLatin1Char(' '))));
    QTRY_COMPARE(rig.pageName(), QStringLiteral("wifi"));
    QCOMPARE(int(rig.snap.boxes.count(QStringLiteral("i:25"))), 1);

    rig.dm->disconnectDevice();
    QVERIFY(waitUntil([&] { return procstate::threads() <= threads; }, 10000));
    // The simulated station keeps the pair of descriptors of each device it unplugged until it
    // is freed: one replug, two descriptors that are not the host's.
    QVERIFY(waitUntil([&] { return procstate::openFds() <= fds + 2; }, 10000));
}

// A slow station answer met by the page's next command: the keep-alive's ping held (a link
// resend, a busy station), or another command still running past the hand-over wait (a real
// drop). Each row: the setup words, the moment the slow command starts (just before the page
// gives its own), which command is slow and for how long, then what must come out: the boxes
// shown, the station's messages and the page handed to.
void TestConnectionPage::slowStationBeforeCommand_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("before"); // ipinfo, doublemac, firmware, config, box:<row>
    QTest::addColumn<QString>("slow");   // ping, or eth (another command: a real drop)
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("station");

    const QString none = QStringLiteral("init=1 join=0 dhcp=0 cfg=1 mac=0 fw=0");
    QTest::newRow("ping before the country parameters")
        << QStringList() << "ipinfo"
        << "ping" << 1500 << QStringList{"i:100"} << none;
    QTest::newRow("ping before the Wi-Fi initialisation")
        << QStringList() << "box:100"
        << "ping" << 1500 << QStringList{"i:100"} << none;
    QTest::newRow("ping before the stored configuration's test")
        << QStringList{"cfg:eth"} << "config"
        << "ping" << 1500 << QStringList{"q:71"}
        << QStringLiteral("init=1 join=0 dhcp=1 cfg=1 mac=0 fw=0");
    QTest::newRow("ping before the address change")
        << QStringList{"mac:" + QString::fromLatin1(kNewMac)} << "doublemac"
        << "ping" << 1500 << QStringList{"i:100"}
        << QStringLiteral("init=1 join=0 dhcp=0 cfg=1 mac=1 fw=0");
    QTest::newRow("ping before the firmware write")
        << QStringList{"fw"} << "firmware"
        << "ping" << 1500 << QStringList{"i:101"}
        << QStringLiteral("init=1 join=0 dhcp=0 cfg=1 mac=0 fw=1");
    QTest::newRow("command still running: country given again")
        << QStringList() << "ipinfo"
        << "eth" << 1500 << QStringList{"i:100"} << none;
    QTest::newRow("command running for long: restart through the loss")
        << QStringList() << "ipinfo"
        << "eth" << 8000 << QStringList{"i:25", "i:100"} << none;
}

void TestConnectionPage::slowStationBeforeCommand()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, before);
    QFETCH(QString, slow);
    QFETCH(int, holdMs);
    QFETCH(QStringList, boxes);
    QFETCH(QString, station);

    HeldOnce held(slow == QLatin1String("ping") ? 0x0000 : 0x01B0, holdMs);
    ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    setUp(rig, setup);
    const auto unhold = held.install(rig.station);
    DeviceManager *dm = rig.dm;
    bool fired = false;
    const auto startSlow = [&] {
        if (fired)
            return;
        fired = true;
        QVERIFY(held.start(*dm, [dm, &slow] {
            if (slow == QLatin1String("ping"))
                dm->ping();
            else
                dm->ethLinkCheck();
        }));
    };
    // Made before the page's own links, so each runs just before the page acts on the result.
    QByteArray lastAsked;
    QObject::connect(&rig.cloud, &FakeCloud::requestReceived, rig.api,
                     [&](const QByteArray &path) { lastAsked = path; });
    const auto afterCloud = [&](const char *path) {
        return [&, path] {
            if (lastAsked == path)
                startSlow();
        };
    };
    if (before == QLatin1String("ipinfo"))
        QObject::connect(rig.api, &ApiManager::completed, rig.api,
                         afterCloud("/mgt/wificountrytranslation"));
    if (before == QLatin1String("doublemac"))
        QObject::connect(rig.api, &ApiManager::completed, rig.api,
                         afterCloud("/api/devicecheckdoublemac"));
    if (before == QLatin1String("firmware"))
        QObject::connect(rig.api, &ApiManager::fwDownloadCompleted, rig.api, startSlow);
    if (before == QLatin1String("config"))
        QObject::connect(dm, &DeviceManager::netwFoundConfig, rig.api, startSlow);
    // The loss box: the long command is let go (the station answers again).
    QObject::connect(dm, &DeviceManager::deviceError, rig.api, [&held] { held.release(); });
    SafeMessageBox::setRunner([&](SafeMessageBox &box) {
        const QString row = rowOf(box.text());
        rig.boxes << kindOf(box.icon()) + QLatin1Char(':') + row;
        if (before == QLatin1String("box:") + row)
            startSlow();
        return (box.standardButtons() & QMessageBox::Yes) ? int(QMessageBox::Yes)
                                                          : int(QMessageBox::Ok);
    });
    rig.start();
    QVERIFY2(rig.waitLeft(25000), qPrintable(rig.boxes.join(QLatin1Char(' '))));
    QVERIFY(fired);
    QCOMPARE(held.held(), 1);
    QTRY_COMPARE(rig.pageName(), QStringLiteral("wifi"));
    QCOMPARE(rig.snap.boxes, boxes);
    QCOMPARE(rig.stationFacts(), station);
    // The country reached the station once, after the slow command.
    QCOMPARE(int(rig.logged(LogKey::CountryParams).size()), 1);
}

// Not a check: pictures of the page's states for a person to look at, written (under
// /tmp/orvalon-shots) only when ORVALON_SCREENSHOTS is set.
void TestConnectionPage::screenshots_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en") << "en_US";
    QTest::newRow("de") << "de_DE";
    QTest::newRow("ja") << "ja_JP";
}

void TestConnectionPage::screenshots()
{
    QFETCH(QString, locale);
    if (qEnvironmentVariableIsEmpty("ORVALON_SCREENSHOTS"))
        QSKIP("ORVALON_SCREENSHOTS not set");
    setLanguage(languageIndex(locale.toLatin1().constData()));
    const QString lang = locale.left(2);
    {
        ConnectionRig rig(NormalMode);
        QVERIFY(rig.ok);
        setUp(rig, {"fw", "cfg:wifi"});
        QWidget &win = rig.w();
        win.resize(win.sizeHint().expandedTo(QSize(640, 480)));
        static_cast<QWidget &>(win).show();
        auto shoot = [&](const QString &name) {
            QCoreApplication::processEvents();
            QVERIFY(!WizardFixture::saveScreenshot(&win, QStringLiteral("connection-") + lang +
                                                             QLatin1Char('-') + name)
                         .isEmpty());
        };
        rig.station.unplug();
        rig.start();
        shoot(QStringLiteral("1-plug-in"));
        auto *box = rig.page->findChild<FirmwareUpdater *>(QStringLiteral("firmwareUpdater"));
        bool shotWriting = false;
        connect(rig.dm, &DeviceManager::fwUpdateProgress, this, [&](qint64 sent, qint64) {
            if (sent > 0 && !shotWriting) {
                shotWriting = true;
                shoot(QStringLiteral("3-firmware"));
                QVERIFY(!WizardFixture::saveScreenshot(box, QStringLiteral("connection-") + lang +
                                                                QStringLiteral("-fwbox"))
                             .isEmpty());
            }
        });
        connect(
            rig.dm, &DeviceManager::deviceGotIDs, box,
            [&] { shoot(QStringLiteral("2-connected")); }, Qt::SingleShotConnection);
        SafeMessageBox::setRunner([&](SafeMessageBox &b) {
            shoot(QStringLiteral("4-") + rowOf(b.text()));
            return int(QMessageBox::Yes);
        });
        QVERIFY(rig.station.replug());
        QVERIFY(rig.waitLeft());
    }
    {
        // The reinitialisation after a network-interface change, under its notice.
        ConnectionRig rig(NormalMode);
        QVERIFY(rig.ok);
        setUp(rig, {"ifChange"});
        QWidget &win = rig.w();
        win.resize(win.sizeHint().expandedTo(QSize(640, 480)));
        static_cast<QWidget &>(win).show();
        SafeMessageBox::setRunner([&](SafeMessageBox &b) {
            if (rowOf(b.text()) == QLatin1String("56"))
                WizardFixture::saveScreenshot(&win, QStringLiteral("connection-") + lang +
                                                        QStringLiteral("-5-reinit"));
            return int(QMessageBox::Ok);
        });
        rig.start();
        QVERIFY(rig.waitLeft());
    }
    setLanguage(EnglishLanguage);
}

QTEST_MAIN(TestConnectionPage)
#include "tst_connectionpage.moc"
