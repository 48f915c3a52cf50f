// The setup end to end: the real window, pages and services over the simulated station and
// the fake cloud, walked as a user would (Next pressed once enabled, the account dialog and the
// naming row filled, boxes answered by the page-test kit's presets), with every logging
// category on.
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>
#include <set>
#include <string>

#include "ApiManager.h"
#include "ApplicationEntry.h"
#include "BuildSettings.h"
#include "FullLogCapture.h"
#include "InstallerWizard.h"
#include "MessageCatalogue.h"
#include "MfgTestDialog.h"
#include "MfgTestPage.h"
#include "SimSetup.h"
#include "SimWalker.h"
#include "StartupChoices.h"
#include "WizardKit.h"
#include "procstate.h"

namespace {

QString row(int n)
{
    return QString::fromUtf8(uiText(MessageId(n)));
}

// A run: the kit's window with a scenario on its station and cloud, walked.
struct Run
{
    explicit Run(const SimScenario &s, int mode = NormalMode)
        : scenario(s), kit(mode), driver(kit.station, kit.cloud, scenario),
          walker(*kit.wizard, QString(), false)
    {
        applyScenario(kit.station, kit.cloud, scenario);
        driver.attach(*kit.wizard, 500);
        walker.start();
    }

    // The station's stored network configuration (item 7) as it stands.
    QByteArray storedConfig() const
    {
        QByteArray cfg(256, '\0');
        const int n = sb_config_get(kit.station.behaviour(), 7, 0, cfg.data(), size_t(cfg.size()));
        return n < 0 ? QByteArray() : cfg.left(n);
    }
    QList<QByteArray> cloudPaths() const
    {
        QList<QByteArray> out;
        for (const FakeCloud::Request &r : kit.cloud.requests())
            out << r.path;
        return out;
    }
    // Every statistics record the close sent.
    QVariantList sentStatistics() const
    {
        QVariantList all;
        for (const FakeCloud::Request &r : kit.cloud.requestsTo("/api/storestats"))
            all << FakeCloud::decodeStatsLog(r.form.value(QStringLiteral("log"))).toList();
        return all;
    }
    // Tokens the cloud handed out and the client sent back.
    QList<QByteArray> tokens() const
    {
        QList<QByteArray> out;
        for (const FakeCloud::Request &r : kit.cloud.requests())
            for (const char *field : {"access_token", "access_token_device"})
                if (!r.form.value(QString::fromLatin1(field)).isEmpty())
                    out << r.form.value(QString::fromLatin1(field));
        return out;
    }

    SimScenario scenario;
    WizardFixture kit;
    ScenarioDriver driver;
    SimWalker walker;
};

// Names of this process's threads that belong to the station link or its worker.
QStringList stationThreads()
{
    QStringList out;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &t : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        if (name == QLatin1String("stn-link") || name == QLatin1String("DeviceManager"))
            out << name;
    }
    return out;
}

// The address block the static entry stores: the first free address above the computer's
// (192.168.1.20/24 behind .1) with the public name servers.
const QByteArray kStaticIpv4 = QByteArray::fromHex("c0a80115ffffff00c0a801010808080808080404");

// The association by address refused: no account matches (code 33).
FakeCloud::Script noMatchingAccount()
{
    FakeCloud::Script refused;
    refused.body = "{\"status\":\"failed\",\"error\":{\"code\":33,\"message\":\"no account\"}}";
    return refused;
}

// Notes the first paint of the object it filters.
struct PaintSeen : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
    bool seen = false;
};

// The size the window is first shown at, and every size it takes after that.
struct SizesFromShow : QObject
{
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && !shown.isValid())
            shown = w->size();
        else if (event->type() == QEvent::Resize && shown.isValid())
            resizes << static_cast<QResizeEvent *>(event)->size();
        return false;
    }
    QString describe() const
    {
        QStringList all{QStringLiteral("shown at %1x%2").arg(shown.width()).arg(shown.height())};
        for (const QSize &s : resizes)
            all << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        return all.join(QStringLiteral(", then "));
    }
    QSize shown;
    QList<QSize> resizes;
};

// b is a subsequence of a (in order, gaps allowed).
bool inOrder(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    int i = 0;
    for (const QByteArray &x : a)
        if (i < b.size() && x == b[i])
            i++;
    return i == b.size();
}

} // namespace

class TestE2eSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void storedConfigurationKept_data();
    void storedConfigurationKept();
    void joinNetwork_data();
    void joinNetwork();
    void manufacturingRoute_data();
    void manufacturingRoute();
    void unplugAtStep_data();
    void unplugAtStep();
    void windowKeepsOneSize_data();
    void windowKeepsOneSize();
    void windowShownAtItsSize_data();
    void windowShownAtItsSize();

private:
    QTemporaryDir home;
    std::unique_ptr<FullLogCapture> capture;
};

void TestE2eSetup::initTestCase()
{
    QVERIFY(home.isValid());
    // The desktop shortcut lands in this home's Desktop, never a real one.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
}

void TestE2eSetup::cleanup()
{
    capture.reset();
    setLanguage(EnglishLanguage);
    QDir desktop(home.path() + QStringLiteral("/Desktop"));
    for (const QString &f : desktop.entryList(QDir::Files))
        desktop.remove(f);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestE2eSetup::storedConfigurationKept_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en_US";
    QTest::newRow("de") << "de_DE";
}

// The station holds a working Wi-Fi configuration: it is tested, the user keeps it, and the
// setup goes straight to the final page, associates, and closes with the statistics and the
// shortcut; the stored configuration is left exactly as it was.
void TestE2eSetup::storedConfigurationKept()
{
    QFETCH(QString, language);
    for (int i = 0; i < LanguageCount; i++)
        if (language == QLatin1String(languageNames[i]))
            setLanguage(i);
    capture = std::make_unique<FullLogCapture>();
    SimScenario scenario;
    scenario.storedWifi = true;
    Run run(scenario);
    InstallerWizard &w = *run.kit.wizard;
    // "Do you want to change it?": no, keep the working configuration.
    run.kit.answers.answer(row(71).left(30), QMessageBox::No);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);

    w.show();
    QVERIFY(quit.wait(60000));
    QCOMPARE(run.walker.trail(),
             (QStringList{QStringLiteral("WelcomePage"), QStringLiteral("ProductConnectionPage"),
                          QStringLiteral("MyEndPage")}));
    QCOMPARE(run.kit.answers.count(row(71).left(30)), 1);

    // The station: its configuration untouched, released and closed at the end.
    QCOMPARE(run.storedConfig().toHex(), storedWifiConfig().toHex());
    QCOMPARE(run.kit.station.count(0x0022 /* set configuration */) > 0, true);
    QVERIFY(run.kit.station.count(0x0038) >= 1); // Wi-Fi released at the close

    // The cloud, in order: the welcome page's checks, the station's token and grant, the final
    // page's calls, the statistics last.
    const QList<QByteArray> paths = run.cloudPaths();
    QVERIFY2(
        inOrder(paths, {"/OrvalonWizard_MinVersion.txt", "/mgt/ping", "/oauth2device/token",
                        "/api/associateifipmatch", "/api/upsertplacefromip", "/api/storestats"}),
        paths.join(' ').constData());
    QCOMPARE(paths.last(), QByteArray("/api/storestats"));
    QCOMPARE(paths.count("/api/storestats"), 1);

    // The statistics sent at the close open with the name and the build and end with the
    // commit.
    const QVariantList stats = run.sentStatistics();
    QVERIFY(stats.size() >= 3);
    QVERIFY(stats.first().toMap().contains(QStringLiteral("OrvalonWizard")) ||
            QJsonDocument::fromVariant(stats.first()).toJson().contains("OrvalonWizard"));
    QVERIFY(QJsonDocument::fromVariant(stats.last()).toJson().contains("LogCommit"));

    // The shortcut: one link to the web application in the Desktop folder.
    const QDir desktop(home.path() + QStringLiteral("/Desktop"));
    const QStringList links = desktop.entryList(QDir::Files);
    QCOMPARE(links.size(), 1);
    QFile link(desktop.filePath(links.first()));
    QVERIFY(link.open(QIODevice::ReadOnly));
    const QByteArray entry = link.readAll();
    QVERIFY(entry.contains("Type=Link"));
    QVERIFY(entry.contains("URL=" + webAppUrl(run.kit.api()->settings()).toUtf8()));

    // No secret in any log line (every category on) or in the statistics.
    QList<QByteArray> secrets = run.tokens();
    secrets << storedWifiConfig().mid(NETW_CONFIG_KEY, storedWifiConfig()[NETW_CONFIG_KEY_LEN])
            << FakeCloud::kUserPassword << FakeCloud::kStationSecret << FakeCloud::kMgtKey
            << FakeCloud::kClientSecret;
    QVERIFY(!capture->lines().isEmpty());
    QCOMPARE(capture->secretsInLog(secrets).size(), 0);
    QCOMPARE(FullLogCapture::secretsIn(QJsonDocument::fromVariant(stats).toJson(), secrets).size(),
             0);
    w.hide();
}

void TestE2eSetup::joinNetwork_data()
{
    QTest::addColumn<bool>("staticAddress");
    QTest::addColumn<bool>("hidden");    // the network joined is the one that hides its name
    QTest::addColumn<bool>("firmware");  // the cloud offers a newer firmware, taken first
    // The cloud has never seen the station: no names (the naming row) and no account matches
    // its address (the account dialog).
    QTest::addColumn<bool>("newStation");
    QTest::addColumn<bool>(
        "interfaceChange");               // the station's network interface changes at the join
    QTest::addColumn<bool>("wrongFirst"); // a wrong key (and password) typed first
    QTest::addColumn<QByteArray>("ipv4"); // the stored address block (empty: DHCP)
    // Typed where the focus is and Return for every button (SimWalker::setKeyboard).
    QTest::addColumn<bool>("keyboard");
    // The scanned network joined (empty: the first of the scan, or the hidden one).
    QTest::addColumn<QByteArray>("network");
    QTest::newRow("dhcpOnScannedNetwork") << false << false << false << false << false << false
                                          << QByteArray() << false << QByteArray();
    // DHCP gives the station nothing: the static entry with the proposed address.
    QTest::newRow("staticAddress") << true << false << false << false << false << false
                                   << kStaticIpv4 << false << QByteArray();
    // The hidden network: probed by the name typed, joined by DHCP; the station refuses a
    // wrong key for it too.
    QTest::newRow("hiddenNetwork") << false << true << false << false << false << true
                                   << QByteArray() << false << QByteArray();
    // The connection page's firmware box: the image is sent, the station reboots into it and
    // comes back, and the setup goes on with the scanned network by DHCP.
    QTest::newRow("firmwareFirst") << false << false << true << false << false << false
                                   << QByteArray() << false << QByteArray();
    // The station refuses the wrong key (the wrong-key box), joins with the right one; the
    // final page asks for the station's name, the association by address is refused (code
    // 33), the account dialog refuses a wrong password and takes the right one, and the
    // station is associated to that account.
    QTest::newRow("newStation") << false << false << false << true << false << true << QByteArray()
                                << false << QByteArray();
    // The first join reports a changed network interface: the window starts again at the
    // connection page (re-initialised, with its notice box), then the Wi-Fi page joins.
    QTest::newRow("interfaceChange") << false << false << false << false << true << false
                                     << QByteArray() << false << QByteArray();
    // The same walks by keyboard: each page shown holds the focus, the key, the name, the
    // e-mail and the password land where they are typed, and Return on the final page ends
    // the setup.
    QTest::newRow("newStationByKeyboard")
        << false << false << false << true << false << true << QByteArray() << true << QByteArray();
    QTest::newRow("staticAddressByKeyboard")
        << true << false << false << false << false << false << kStaticIpv4 << true << QByteArray();
    // By keyboard, a secured network below an open one (and a WEP one): the arrows walk the
    // list down to it with the focus in the list, Return on it leads to its key.
    QTest::newRow("securedBelowOpenByKeyboard")
        << false << false << false << false << false << false << QByteArray() << true
        << QByteArray("Bureau 5G");
}

// A scanned WPA2 network with its key, by DHCP or with a static address: the Wi-Fi page joins
// it, the station stores exactly that network, and the setup closes with the statistics and
// the shortcut.
void TestE2eSetup::joinNetwork()
{
    QFETCH(bool, staticAddress);
    QFETCH(bool, hidden);
    QFETCH(bool, firmware);
    QFETCH(bool, newStation);
    QFETCH(bool, interfaceChange);
    QFETCH(bool, wrongFirst);
    QFETCH(QByteArray, ipv4);
    QFETCH(bool, keyboard);
    QFETCH(QByteArray, network);
    capture = std::make_unique<FullLogCapture>();
    SimScenario scenario;
    scenario.staticAddress = staticAddress;
    scenario.hiddenNetwork = hidden;
    scenario.firmwareUpdate = firmware;
    scenario.newStation = newStation;
    Run run(scenario);
    run.walker.setWrongFirst(wrongFirst);
    run.walker.setKeyboard(keyboard);
    if (interfaceChange) // the station's status for a changed interface
        sb_add_fault(run.kit.station.behaviour(), 0x0033 /* join */, 1, SB_FAULT_STATUS, -8);
    InstallerWizard &w = *run.kit.wizard;
    SimNetwork net = hidden ? simNetworks(scenario).last() : simNetworks(scenario).first();
    for (const SimNetwork &scanned : simNetworks(scenario))
        if (!network.isEmpty() && scanned.ssid == network)
            net = scanned;
    QVERIFY(network.isEmpty() || net.ssid == network);
    run.walker.setNetwork(net);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);

    w.show();
    if (keyboard) // keys reach the focus of the active window
        QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(quit.wait(90000));
    const QStringList misses = run.walker.keyboardMisses();
    QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QStringLiteral(", "))));
    QStringList pages{QStringLiteral("WelcomePage"), QStringLiteral("ProductConnectionPage"),
                      QStringLiteral("WifiPage")};
    if (interfaceChange)
        pages << QStringLiteral("ProductConnectionPage") << QStringLiteral("WifiPage");
    pages << QStringLiteral("MyEndPage");
    QCOMPARE(run.walker.trail(), pages);
    QCOMPARE(run.kit.answers.count(row(56)), interfaceChange ? 1 : 0);
    // The wrong key: refused by the station with the wrong-key box, once; then the right one
    // joined (the stored configuration below).
    QCOMPARE(run.kit.answers.count(row(92)), wrongFirst ? 1 : 0);
    // The stored configuration: the network's name and key, WPA2-AES, its address block (0
    // for DHCP), the join flag.
    if (hidden)
        QVERIFY(run.kit.station.count(0x0032 /* probe by name */) >= 1);
    QByteArray expected = wifiConfig(net);
    if (!ipv4.isEmpty())
        expected.replace(NETW_CONFIG_IPV4, 20, ipv4);
    QCOMPARE(run.storedConfig().toHex(), expected.toHex());
    const QList<QByteArray> paths = run.cloudPaths();
    QList<QByteArray> order = {"/OrvalonWizard_MinVersion.txt", "/mgt/ping", "/oauth2device/token",
                               "/api/associateifipmatch", "/api/upsertplacefromip"};
    // The dialog's sign-in: the user's token, then the station associated with it.
    if (newStation)
        order << "/oauth2/token"
              << "/api/associatedevice";
    order << "/api/storestats";
    QVERIFY2(inOrder(paths, order), paths.join(' ').constData());
    QCOMPARE(paths.count("/api/associatedevice"), newStation ? 1 : 0);
    if (newStation) {
        // The naming row asked for the station's name, and the cloud got it.
        bool named = false;
        for (const FakeCloud::Request &r : run.kit.cloud.requestsTo("/api/modifydevicename"))
            named = named || r.form.value(QStringLiteral("station_name")) == "Home";
        QVERIFY(named);
        // The wrong password was tried first and refused; the right one signed in. (Compared
        // without printing either.)
        const QList<FakeCloud::Request> logins = run.kit.cloud.requestsTo("/oauth2/token");
        QCOMPARE(logins.size(), 2);
        for (const FakeCloud::Request &login : logins)
            QCOMPARE(login.form.value(QStringLiteral("username")), FakeCloud::kUserEmail);
        QVERIFY(logins.first().form.value(QStringLiteral("password")) != FakeCloud::kUserPassword);
        QVERIFY(logins.last().form.value(QStringLiteral("password")) == FakeCloud::kUserPassword);
    } else {
        QCOMPARE(paths.count("/api/modifydevicename"), 0);
    }
    QCOMPARE(run.kit.cloud.requestsTo("/api/storestats").size(), 1);
    QCOMPARE(paths.last(), QByteArray("/api/storestats"));
    if (firmware) {
        // The image fetched once, before the association, and the station got all of it.
        QCOMPARE(paths.count(FakeCloud::kFirmwarePath), 1);
        QVERIFY2(inOrder(paths, {FakeCloud::kFirmwarePath, "/api/associateifipmatch"}),
                 paths.join(' ').constData());
        uint32_t announced = 0;
        const size_t got = sb_firmware(run.kit.station.behaviour(), nullptr, 0, &announced);
        QVERIFY(announced > 0);
        QCOMPARE(got, size_t(announced));
    } else {
        QCOMPARE(paths.count(FakeCloud::kFirmwarePath), 0);
    }
    const QVariantList stats = run.sentStatistics();
    QVERIFY(stats.size() >= 3);
    QVERIFY(QJsonDocument::fromVariant(stats.last()).toJson().contains("LogCommit"));
    QCOMPARE(QDir(home.path() + QStringLiteral("/Desktop")).entryList(QDir::Files).size(), 1);

    QList<QByteArray> secrets = run.tokens();
    secrets << net.key << FakeCloud::kUserPassword << FakeCloud::kStationSecret
            << FakeCloud::kMgtKey << FakeCloud::kClientSecret;
    QCOMPARE(capture->secretsInLog(secrets).size(), 0);
    QCOMPARE(FullLogCapture::secretsIn(QJsonDocument::fromVariant(stats).toJson(), secrets).size(),
             0);
    w.hide();
}

void TestE2eSetup::manufacturingRoute_data()
{
    QTest::addColumn<bool>("exitButton"); // false: the window is quit with the dialog open
    QTest::newRow("exitButton") << true;
    QTest::newRow("windowQuit") << false;
}

// Manufacturing mode: the welcome page lets the factory through, the connection page reads the
// station and hands over to the test page (between the connection and Wi-Fi pages), which
// opens the test dialog. The dialog's Exit leads to the final page and the end of the setup;
// quitting the window closes the dialog too.
void TestE2eSetup::manufacturingRoute()
{
    QFETCH(bool, exitButton);
    SimScenario scenario;
    scenario.mfg = true;
    Run run(scenario, MfgMode);
    run.walker.setLeaveFactory(exitButton);
    InstallerWizard &w = *run.kit.wizard;
    QCOMPARE(w.pages()->indexOf(w.mfgTestPage), 2);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);

    w.show();
    QVERIFY(run.kit.waitForPage(w.mfgTestPage, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(quit.size() > 0 ||
                                 (w.mfgTestPage->dialog() && w.mfgTestPage->dialog()->isVisible()),
                             10000);
    // The route went through the station: its identity was read on the way.
    QVERIFY(run.kit.station.count(0x0003) >= 1);
    QCOMPARE(run.kit.devices()->deviceId(true), QByteArray(SB_STATION_ID));

    QStringList pages{QStringLiteral("WelcomePage"), QStringLiteral("ProductConnectionPage"),
                      QStringLiteral("MfgTestPage")};
    if (exitButton) {
        pages << QStringLiteral("MyEndPage");
    } else {
        QVERIFY(w.mfgTestPage->dialog() && w.mfgTestPage->dialog()->isVisible());
        w.quitRequest();
    }
    QVERIFY(quit.size() > 0 || quit.wait(30000));
    QCOMPARE(run.walker.trail(), pages);
    QTRY_VERIFY_WITH_TIMEOUT(!w.mfgTestPage->dialog() || !w.mfgTestPage->dialog()->isVisible(),
                             5000);
    w.hide();
}

void TestE2eSetup::unplugAtStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("lostBoxes");
    QTest::addColumn<int>("keepAliveMs"); // 0: off, as in the kit
    QTest::addColumn<bool>("storedWifi"); // false: the Wi-Fi page joins the scanned network
    QTest::addColumn<bool>("staticAddress"); // no address by DHCP: the static entry
    // At the welcome page nothing talks to the station yet: the connection page simply finds
    // it once it is back.
    QTest::newRow("welcome") << "welcome" << 0 << 0 << true << false;
    QTest::newRow("connection") << "connection" << 1 << 0 << true << false;
    // On the Wi-Fi page the station takes the request and goes before it answers: the scan,
    // the join of the scanned network, the static address after DHCP gave none.
    QTest::newRow("scan") << "scan" << 1 << 0 << false << false;
    QTest::newRow("join") << "join" << 1 << 0 << false << false;
    QTest::newRow("static") << "static" << 1 << 0 << false << true;
    // The final page sends the station nothing after its start, nor while the account dialog
    // is open (the scenario's station is then one the cloud has never seen): the keep-alive
    // notices.
    QTest::newRow("final") << "final" << 1 << 300 << true << false;
    QTest::newRow("dialog") << "dialog" << 1 << 300 << true << false;
}

// The station unplugged at a step: the connection-lost box, the connection page again within
// 3 s, and once the station is back the setup completes, with no station thread or station
// descriptor left.
void TestE2eSetup::unplugAtStep()
{
    QFETCH(QString, step);
    QFETCH(int, lostBoxes);
    QFETCH(int, keepAliveMs);
    QFETCH(bool, storedWifi);
    QFETCH(bool, staticAddress);

    SimScenario scenario;
    scenario.storedWifi = storedWifi;
    scenario.staticAddress = staticAddress;
    scenario.unplugAt = step;
    Run run(scenario);
    InstallerWizard &w = *run.kit.wizard;
    if (keepAliveMs > 0) {
        DeviceManager::Timings timings = DeviceManagerFixture::testTimings();
        timings.keepAliveMs = keepAliveMs;
        run.kit.devices()->setTimings(timings);
    }
    run.kit.answers.answer(row(71).left(30), QMessageBox::No);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);
    // The simulated station and the fake cloud run; nothing of the station link is open yet.
    const procstate::Descriptors fdsBefore = procstate::descriptors();
    const std::set<std::string> threadsBefore = procstate::threadIds();
    QCOMPARE(fdsBefore.sharedSockets, 0);

    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(run.driver.unplugs() == 1, 30000);
    if (lostBoxes > 0) {
        // Bounds, not a speed claim: a loaded machine under the sanitizers takes longer.
        QTRY_VERIFY_WITH_TIMEOUT(run.kit.answers.count(row(25)) >= 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w.currentPage() == &w.connectionPage, 15000);
    }
    QVERIFY(quit.wait(60000));
    // One unplug, one box: a page's request and the keep-alive that fail together report one
    // loss.
    QCOMPARE(run.kit.answers.count(row(25)), lostBoxes);
    QCOMPARE(run.walker.trail().last(), QStringLiteral("MyEndPage"));
    QCOMPARE(run.kit.cloud.requestsTo("/api/storestats").size(), 1);
    // Kept, or the scanned network joined by DHCP: the same bytes; joined with the static
    // address, its address block as well.
    QByteArray expected = storedWifiConfig();
    if (staticAddress)
        expected.replace(NETW_CONFIG_IPV4, 20, kStaticIpv4);
    QCOMPARE(run.storedConfig().toHex(), expected.toHex());
    // The account dialog: opened, and after the restart the station was associated there.
    QCOMPARE(run.kit.cloud.requestsTo("/api/associatedevice").size(),
             step == QLatin1String("dialog") ? 1 : 0);

    QTRY_VERIFY_WITH_TIMEOUT(!run.kit.devices()->isRunning(), 5000);
    // Nothing of the station link is left running: the worker, the link thread and the HID
    // threads (named after the worker that started them) are gone.
    QTRY_COMPARE_WITH_TIMEOUT(stationThreads(), QStringList(), 5000);
    // Nor any of its descriptors: the connections' pipes, their stop and wake-up eventfds, and
    // the device each opened (a duplicate of the simulated device's host end, which the
    // simulated station keeps along with the device's own end, unplugged ones included). What
    // may be new is one event-dispatcher eventfd for each toolkit thread started meanwhile and
    // still alive (the network access thread, pooled threads); a pooled thread that expired
    // meanwhile may have let its own go.
    const auto threadsStarted = [&] {
        int n = 0;
        for (const std::string &id : procstate::threadIds())
            n += threadsBefore.count(id) == 0 ? 1 : 0;
        return n;
    };
    const auto fdsBack = [&] {
        const procstate::Descriptors now = procstate::descriptors();
        return now.pipes == fdsBefore.pipes && now.sharedSockets == 0 &&
               now.eventfds - fdsBefore.eventfds <= threadsStarted();
    };
    // Should the wait run out, the comparisons below say which kind is off.
    static_cast<void>(QTest::qWaitFor(fdsBack, 5000));
    const procstate::Descriptors fds = procstate::descriptors();
    QCOMPARE(fds.pipes, fdsBefore.pipes);
    QCOMPARE(fds.sharedSockets, 0);
    const int started = threadsStarted();
    QVERIFY2(fds.eventfds - fdsBefore.eventfds <= started,
             qPrintable(QStringLiteral("%1 eventfds more, %2 threads started")
                            .arg(fds.eventfds - fdsBefore.eventfds)
                            .arg(started)));
    w.hide();
}

void TestE2eSetup::windowKeepsOneSize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("route");
    for (const char *language : {"en_US", "ja_JP"}) {
        // The Wi-Fi page's static entry, then the account dialog on the final page.
        QTest::addRow("%s-join", language) << language << "join";
        // The Wi-Fi page never shown: the final page straight after the connection page.
        QTest::addRow("%s-storedKept", language) << language << "storedKept";
        // The connection page again after an unplug on the Wi-Fi page.
        QTest::addRow("%s-unplug", language) << language << "unplug";
        // The manufacturing-test page between the connection and Wi-Fi pages.
        QTest::addRow("%s-mfg", language) << language << "mfg";
    }
}

// The window keeps one size from the moment the user can act on the first page to the end of
// the walk, whatever pages and page states the walk goes through, every state fits in it, and
// it fits a 1366x768 screen (with room for a title bar and a panel).
void TestE2eSetup::windowKeepsOneSize()
{
    QFETCH(QString, language);
    QFETCH(QString, route);
    for (int i = 0; i < LanguageCount; i++)
        if (language == QLatin1String(languageNames[i]))
            setLanguage(i);
    SimScenario scenario;
    scenario.storedWifi = route == QLatin1String("storedKept");
    scenario.staticAddress = route == QLatin1String("join");
    scenario.mfg = route == QLatin1String("mfg");
    if (route == QLatin1String("unplug"))
        scenario.unplugAt = QStringLiteral("scan");
    Run run(scenario, scenario.mfg ? MfgMode : NormalMode);
    if (route == QLatin1String("join"))
        run.kit.cloud.setScript("/api/associateifipmatch", noMatchingAccount());
    run.kit.answers.answer(row(71).left(30), QMessageBox::No);
    InstallerWizard &w = *run.kit.wizard;

    // Sizes seen from the moment the user can act (the window is on the screen, the event loop
    // has turned since, and the welcome page's Next is usable), at every page switch and every few
    // milliseconds in between; and every state that did not fit.
    QList<QSize> sizes;
    QStringList overflows;
    auto *next = w.welcomePage.findChild<QPushButton *>(QStringLiteral("nextButton"));
    QVERIFY(next);
    PaintSeen painted;
    w.installEventFilter(&painted);
    bool armed = false; // the first look after the first paint only arms: input comes later
    int testPageLooks = 0;
    const auto look = [&] {
        if (!painted.seen ||
            (w.currentPage() == &w.welcomePage && !(next->isVisible() && next->isEnabled())))
            return;
        if (!armed) {
            armed = true;
            return;
        }
        if (sizes.isEmpty() || sizes.last() != w.size())
            sizes << w.size();
        if (w.mfgTestPage && w.currentPage() == w.mfgTestPage)
            ++testPageLooks;
        QLayout *l = w.layout();
        const int needed = l->hasHeightForWidth() ? l->totalMinimumHeightForWidth(w.width())
                                                  : l->totalMinimumSize().height();
        if (needed > w.height() || l->totalMinimumSize().width() > w.width()) {
            const QString overflow =
                QStringLiteral("%1 needs %2x%3 in %4x%5")
                    .arg(QString::fromLatin1(w.currentPage()->metaObject()->className()))
                    .arg(l->totalMinimumSize().width())
                    .arg(needed)
                    .arg(w.width())
                    .arg(w.height());
            if (!overflows.contains(overflow))
                overflows << overflow;
        }
    };
    QObject looking; // the looks end before what they fill goes
    QObject::connect(w.pages(), &QStackedWidget::currentChanged, &looking, look);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &looking, look);
    sampler.start(20);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);

    w.show();
    if (scenario.mfg) {
        QVERIFY(run.kit.waitForPage(w.mfgTestPage, 30000));
        QTRY_VERIFY(testPageLooks >= 3); // a few looks at the test page, as it stands
        w.quitRequest();
    }
    QVERIFY(quit.wait(90000));
    sampler.stop();
    QVERIFY(run.walker.trail().size() >= 3);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QStringLiteral("; "))));
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(
        sizes.first().width() <= 1366 && sizes.first().height() <= 768 - 70,
        qPrintable(QStringLiteral("%1x%2").arg(sizes.first().width()).arg(sizes.first().height())));
    w.hide();
}

void TestE2eSetup::windowShownAtItsSize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("mfg");
    for (const char *language : {"en_US", "ja_JP", "de_DE", "zh_TW"}) {
        // A station the cloud does not know: the Wi-Fi page's join, then the final page's
        // naming row and the account dialog.
        QTest::addRow("%s-setup", language) << language << false;
        // The manufacturing-test page and its dialog, left by Exit, then the final page.
        QTest::addRow("%s-mfg", language) << language << true;
    }
}

// Guards against a window shown at the first page's size that grows to its full size once
// shown (a window manager places it by the first size, and it visibly jumps): from its first
// show to the close after the final page, the window is never resized.
void TestE2eSetup::windowShownAtItsSize()
{
    QFETCH(QString, language);
    QFETCH(bool, mfg);
    // The language as the application sets it up: texts, fonts and the toolkit's buttons.
    int column = EnglishLanguage;
    for (int i = 0; i < LanguageCount; i++)
        if (language == QLatin1String(languageNames[i]))
            column = i;
    setLanguage(column);
    const QFont platformFont = QApplication::font();
    QApplication::setFont(applicationFontFor(platformFont, column));
    QTranslator toolkit;
    QVERIFY(toolkit.load(qtTranslationBase(language)) || language == QLatin1String("en_US"));
    QCoreApplication::installTranslator(&toolkit);
    const auto restore = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&toolkit);
        QApplication::setFont(platformFont);
    });

    SimScenario scenario;
    scenario.mfg = mfg;
    scenario.newStation = !mfg;
    Run run(scenario, mfg ? MfgMode : NormalMode);
    InstallerWizard &w = *run.kit.wizard;
    SizesFromShow sizes;
    w.installEventFilter(&sizes);
    QSignalSpy quit(&w, &OrvalonWizard::quitApp);

    w.show();
    QVERIFY(quit.wait(90000));
    w.removeEventFilter(&sizes);
    QVERIFY2(run.walker.trail().contains(QStringLiteral("MyEndPage")),
             qPrintable(run.walker.trail().join(QLatin1Char(' '))));
    if (mfg)
        QVERIFY(run.walker.trail().contains(QStringLiteral("MfgTestPage")));
    else
        QVERIFY(run.walker.trail().contains(QStringLiteral("WifiPage")));
    QVERIFY(sizes.shown.isValid());
    QVERIFY2(sizes.resizes.isEmpty(), qPrintable(sizes.describe()));
    w.hide();
}

QTEST_MAIN(TestE2eSetup)
#include "tst_e2e_setup.moc"
