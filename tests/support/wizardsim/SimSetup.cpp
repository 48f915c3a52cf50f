#include "SimSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>

#include <cstring>

#include "netprobe.h"

#include "ApiManager.h"
#include "BuildSettings.h"
#include "DeploymentSettings.h"
#include "DeviceManagerFixture.h"
#include "FakeCloud.h"
#include "FakeStationServer.h"
#include "InstallerWizard.h"
#include "LogManager.h"
#include "ModulesManager.h"

namespace {

const quint8 kStationProduct = 250; // the weather station's own product id
const quint16 kOldFirmware = 0x2A;
const quint16 kNewFirmware = 0x2B;
const int kPollMs = 20;
const quint8 kDataTransfer = 0x43; // the link command that carries a station message

// The station message each message-driven unplug step waits for.
quint16 stepMessage(const QString &step)
{
    if (step == QLatin1String("scan"))
        return 0x0031;
    if (step == QLatin1String("join"))
        return 0x0033;
    if (step == QLatin1String("static"))
        return 0x0035;
    return 0;
}

QByteArray firmwareImage()
{
    QByteArray image(48 * 1024, '\0');
    for (int i = 0; i < image.size(); i++)
        image[i] = char((i * 31 + i / 1008) & 0xFF);
    return image;
}

} // namespace

QStringList SimScenario::unplugSteps()
{
    return {QStringLiteral("welcome"), QStringLiteral("connection"), QStringLiteral("scan"),
            QStringLiteral("join"),    QStringLiteral("static"),     QStringLiteral("final"),
            QStringLiteral("dialog")};
}

void SimScenario::addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("firmware-update"),
         QStringLiteral("The cloud offers a newer firmware; the station is updated first.")},
        {QStringLiteral("stored-wifi"),
         QStringLiteral("The station holds a working Wi-Fi configuration.")},
        {QStringLiteral("hidden-network"),
         QStringLiteral("One network hides its name (it is \"Garden-Shed\", key "
                        "\"shed-key-2024\").")},
        {QStringLiteral("static-address"),
         QStringLiteral("The station gets no address by DHCP; it is given a static one.")},
        {QStringLiteral("new-station"),
         QStringLiteral("The cloud has never seen the station: the final page asks for its name, "
                        "and the account dialog opens (sign in with the account printed at the "
                        "start; a wrong password is refused).")},
        {QStringLiteral("unplug-at"),
         QStringLiteral("Unplug the station at STEP (%1); it comes back 3 s later. \"dialog\" "
                        "is the account dialog, and implies --new-station.")
             .arg(unplugSteps().join(QStringLiteral(", "))),
         QStringLiteral("STEP")},
        {QStringLiteral("mfg"), QStringLiteral("Manufacturing-test mode.")},
        {QStringLiteral("language"),
         QStringLiteral("Run in this language (a locale name: de, fr_FR, ja, zh_TW, ...)."),
         QStringLiteral("CODE")},
    });
}

bool SimScenario::fromParser(const QCommandLineParser &parser, SimScenario *out, QString *error)
{
    SimScenario s;
    s.firmwareUpdate = parser.isSet(QStringLiteral("firmware-update"));
    s.storedWifi = parser.isSet(QStringLiteral("stored-wifi"));
    s.hiddenNetwork = parser.isSet(QStringLiteral("hidden-network"));
    s.staticAddress = parser.isSet(QStringLiteral("static-address"));
    s.mfg = parser.isSet(QStringLiteral("mfg"));
    s.newStation = parser.isSet(QStringLiteral("new-station"));
    s.language = parser.value(QStringLiteral("language"));
    s.unplugAt = parser.value(QStringLiteral("unplug-at"));
    if (!s.unplugAt.isEmpty() && !unplugSteps().contains(s.unplugAt)) {
        *error = QStringLiteral("unknown step for --unplug-at: %1 (one of %2)")
                     .arg(s.unplugAt, unplugSteps().join(QStringLiteral(", ")));
        return false;
    }
    *out = s;
    return true;
}

QList<SimNetwork> simNetworks(const SimScenario &scenario)
{
    QList<SimNetwork> nets = {
        {"Maison-Dupont", QByteArray(), 0x84, 40, "correct-horse-42"},
        {"Cafe Libre", QByteArray(), 0x00, 62, QByteArray()},
        {"Voisin-WEP", QByteArray(), 0x21, 75, "wep5k"},
        {"Bureau 5G", QByteArray(), 0x8C, 80, "bureau-secret-5"},
    };
    if (scenario.hiddenNetwork)
        nets.append({QByteArray(), "Garden-Shed", 0x84, 50, "shed-key-2024"});
    return nets;
}

QByteArray wifiConfig(const SimNetwork &net)
{
    const QByteArray name = net.ssid.isEmpty() ? net.hiddenName : net.ssid;
    QByteArray cfg(NETW_CONFIG_SIZE, '\0');
    cfg.replace(NETW_CONFIG_SSID, int(name.size()), name);
    cfg[NETW_CONFIG_SSID_LEN] = char(name.size());
    cfg.replace(NETW_CONFIG_KEY, int(net.key.size()), net.key);
    cfg[NETW_CONFIG_KEY_LEN] = char(net.key.size());
    cfg[NETW_CONFIG_SECURITY] = char(net.security);
    cfg[NETW_CONFIG_JOIN_FLAG] = 1; // DHCP: the address block stays 0
    return cfg;
}

QByteArray storedWifiConfig()
{
    return wifiConfig(simNetworks(SimScenario()).first());
}

void applyScenario(SimulatedStation &station, FakeCloud &cloud, const SimScenario &scenario)
{
    sb_t *sb = station.behaviour();
    sb_set_hello(sb, 26, kOldFirmware, kStationProduct);
    static const char serverHost[] = "127.0.0.1";
    sb_config_set(sb, 2, 0, serverHost, sizeof serverHost);
    // Two radio modules: an outdoor module (hardware type 2) and a rain gauge (3).
    const quint8 modules[2][10] = {{0x02, 0x00, 0x00, 0x11, 0x22, 0x33, 2, 0, 0, 0},
                                   {0x05, 0x00, 0x00, 0x44, 0x55, 0x66, 3, 0, 0, 0}};
    for (quint8 i = 0; i < 2; i++)
        sb_config_set(sb, 12, i, modules[i], sizeof modules[i]);
    sb_scan_clear(sb);
    for (const SimNetwork &net : simNetworks(scenario)) {
        const QByteArray name = net.ssid.isEmpty() ? net.hiddenName : net.ssid;
        if (net.ssid.isEmpty())
            sb_scan_add_hidden(sb, name.constData(), size_t(name.size()), net.security, net.signal);
        else
            sb_scan_add(sb, quint8(name.size()), name.constData(), size_t(name.size()),
                        net.security, net.signal);
        if (!net.key.isEmpty())
            sb_scan_set_key(sb, name.constData(), size_t(name.size()), net.key.constData(),
                            size_t(net.key.size()));
    }
    if (scenario.storedWifi) {
        const QByteArray cfg = storedWifiConfig();
        sb_config_set(sb, 7, 0, cfg.constData(), size_t(cfg.size()));
    }
    if (scenario.firmwareUpdate)
        cloud.setFirmware(firmwareImage());
    if (scenario.staticAddress)
        sb_add_fault(sb, 0x0034 /* DHCP */, 0, SB_FAULT_STATUS, 1);
    // The account dialog opens only for a station no account matches.
    if (scenario.newStation || scenario.unplugAt == QLatin1String("dialog")) {
        // No names, so the final page asks for the station's; and the association by address
        // refused as the cloud does when no account matches (code 33).
        QVariantMap device;
        device.insert(QStringLiteral("type"), QStringLiteral("OVMain"));
        cloud.setMethodBody("getdevice", device);
        FakeCloud::Script noMatch;
        noMatch.body = R"({"status":"failed","error":{"code":33,"message":"no account matches"}})";
        cloud.setScript("/api/associateifipmatch", noMatch);
    }
}

ScenarioDriver::ScenarioDriver(SimulatedStation &station, FakeCloud &cloud,
                               const SimScenario &scenario, QObject *parent)
    : QObject(parent), simStation(station), fakeCloud(cloud), sim(scenario)
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ScenarioDriver::poll);
    timer->start(kPollMs);
}

ScenarioDriver::~ScenarioDriver()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ScenarioDriver::attach(InstallerWizard &wizard, int replugMs)
{
    window = &wizard;
    replugDelayMs = replugMs;
    // The computer's own network, faked: a fixed home network in which every other address is
    // free, and the station's server on loopback ports.
    stationServer = std::make_unique<FakeStationServer>(FakeStationServer::Script::Greet);
    stationServer->listen();
    WifiHostAccess host;
    host.readHostConfig = [](ipv4_settings_t *out) {
        const quint8 a[20] = {192, 168, 1,   20,  255, 255, 255, 0, 192, 168,
                              1,   1,   192, 168, 1,   1,   0,   0, 0,   0};
        std::memcpy(out, a, sizeof a);
        return 0;
    };
    host.probe = [](uint32_t) { return NETPROBE_SILENT; };
    host.serverTcpPort = stationServer->port();
    host.serverHttpPort = FakeStationServer::refusingPort();
    // The server check's own bounds at their real length: every server here answers or refuses
    // at once, and a test of a bound shortens that one alone.
    wizard.wifiPage.setHostAccess(host);
    if (sim.unplugAt.isEmpty())
        return;
    unplugArmed = true;
    // The message-driven steps: the station takes the step's next request and is pulled out
    // instead of answering it, so the host is waiting on it when the station goes (watching
    // the request log instead would come too late: a fast station has answered the whole
    // step before the next poll).
    if (const quint16 type = stepMessage(sim.unplugAt)) {
        sb_add_fault(simStation.behaviour(), type, 1, SB_FAULT_UNPLUG, 0);
        unplugByFault = true;
    }
    if (sim.unplugAt == QLatin1String("dialog"))
        qApp->installEventFilter(this);
    auto pageShown = [this] {
        if (!unplugArmed || !window)
            return;
        const QWidget *page = window->pages()->currentWidget();
        // Nothing talks to the station on the welcome page: it is simply gone for a while.
        // On the connection page the unplug comes with the page's next station request, so a
        // command is in flight when the station goes; on the final page with the keep-alive's.
        if (sim.unplugAt == QLatin1String("welcome") && page == &window->welcomePage) {
            QTimer::singleShot(300, this, &ScenarioDriver::unplugNow);
        } else if (sim.unplugAt == QLatin1String("connection") && page == &window->connectionPage) {
            unplugAtNextTransfer();
        } else if (sim.unplugAt == QLatin1String("final") && page == &window->endPage) {
            // The final page talks only to the cloud: it is kept at its first call until the
            // station is gone, so the keep-alive, which the final screen stops, meets the
            // unplug (a loopback cloud would otherwise reach that screen before the next ping).
            holdFinalPageCloud(true);
            unplugAtNextTransfer();
        }
    };
    connect(wizard.pages(), &QStackedWidget::currentChanged, this, pageShown);
    pageShown();
}

void ScenarioDriver::poll()
{
    sb_t *sb = simStation.behaviour();
    if (sim.firmwareUpdate) {
        // Once the whole image arrived the station runs the new firmware after its reboot,
        // and the cloud has nothing newer to offer.
        uint32_t announced = 0;
        const size_t got = sb_firmware(sb, nullptr, 0, &announced);
        if (announced > 0 && got >= announced) {
            sb_set_hello(sb, 26, kNewFirmware, kStationProduct);
            fakeCloud.setMethodBody("getfirmwareinfo", QVariantMap());
            sim.firmwareUpdate = false;
        }
    }
    if (unplugArmed && unplugByFault) {
        simstation_stats_t stats{};
        simstation_get_stats(simStation.link(), &stats);
        if (!stats.plugged) {
            simstation_set_faults(simStation.link(), nullptr, 0);
            unplugNow(); // counts it and plugs the station back in later
        }
    }
}

void ScenarioDriver::unplugAtNextTransfer()
{
    // The station goes as it takes the host's next data transfer.
    const simstation_fault_t unplug = {SIMSTATION_FROM_HOST, kDataTransfer, 1, SIMSTATION_UNPLUG,
                                       0};
    simstation_set_faults(simStation.link(), &unplug, 1);
    unplugByFault = true;
}

void ScenarioDriver::holdFinalPageCloud(bool hold)
{
    // Its first call: a module's association, or, with no module to associate, the station's
    // names.
    FakeCloud::Script script;
    script.hang = hold;
    for (const char *path : {"/api/associatemodule", "/api/getdevice"})
        fakeCloud.setScript(path, script);
}

void ScenarioDriver::holdDialogCloud(bool hold)
{
    // The dialog's first call: the user's token.
    FakeCloud::Script script;
    script.hang = hold;
    fakeCloud.setScript("/oauth2/token", script);
}

void ScenarioDriver::unplugNow()
{
    if (!unplugArmed)
        return;
    unplugArmed = false;
    // The call held stays unanswered; the restarted setup's next call abandons it.
    if (sim.unplugAt == QLatin1String("final"))
        holdFinalPageCloud(false);
    if (sim.unplugAt == QLatin1String("dialog"))
        holdDialogCloud(false);
    if (!unplugByFault)
        simStation.unplug();
    unplugCount++;
    emit unplugged();
    QTimer::singleShot(replugDelayMs, this, [this] {
        simStation.replug();
        emit replugged();
    });
}

bool ScenarioDriver::eventFilter(QObject *watched, QEvent *event)
{
    if (unplugArmed && event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // With the dialog open only the keep-alive talks to the station: it goes with the next
        // ping, so the outage cannot fall between two pings unnoticed.
        // The account is not asked meanwhile: a sign-in confirmed before that ping would
        // otherwise race the loss, and the station be associated before the outage as well as
        // after it.
        if (dialog && !qobject_cast<QMessageBox *>(dialog) && !unplugByFault) {
            holdDialogCloud(true);
            unplugAtNextTransfer();
        }
    }
    return QObject::eventFilter(watched, event);
}

SimSetup::SimSetup(const SimScenario &scenario) : sim(scenario) {}

SimSetup::~SimSetup()
{
    scenarioDriver.reset();
}

bool SimSetup::start(QString *error)
{
    simStation = std::make_unique<SimulatedStation>();
    if (!simStation->ok()) {
        *error = QStringLiteral("the simulated station did not start");
        return false;
    }
    fakeCloud = std::make_unique<FakeCloud>();
    applyScenario(*simStation, *fakeCloud, sim);
    if (!fakeCloud->listen()) {
        *error = QStringLiteral("the fake cloud cannot listen on 127.0.0.1");
        return false;
    }
    // The cloud client reads its settings from the environment, as the application does.
    const QByteArray host = fakeCloud->host().toUtf8();
    qputenv("ORVALON_API_HOST", host);
    qputenv("ORVALON_FW_HOST", host);
    qputenv("ORVALON_WEBAPP_HOST", host);
    qputenv("ORVALON_API_MGT_KEY", FakeCloud::kMgtKey);
    qputenv("ORVALON_API_CLIENT_SECRET", FakeCloud::kClientSecret);
    qputenv("ORVALON_EXTRA_CA_CERTIFICATES", FakeCloud::trustedCaFile().toUtf8());
    scenarioDriver = std::make_unique<ScenarioDriver>(*simStation, *fakeCloud, sim);
    return true;
}

WizardServices SimSetup::createServices(const DeviceManager::Timings &timings)
{
    const DeploymentSettings settings = DeploymentSettings::fromEnvironment();
    WizardServices s;
    s.api = new ApiManager(settings);
    s.logManager = new LogManager(QStringLiteral("OrvalonWizard"), buildNumber());
    s.modulesManager = new ModulesManager(s.logManager);
    s.deviceManager = new DeviceManager(s.logManager, s.modulesManager);
    s.deviceManager->setTimings(timings);
    return s;
}

void SimSetup::attach(InstallerWizard &wizard, int replugMs)
{
    scenarioDriver->attach(wizard, replugMs);
}
