#pragma once
// The simulated setup: the real wizard's services against a simulated station (the real link
// over the simulated HID platform, the station's command behaviour) and a fake HTTPS cloud on
// 127.0.0.1 whose test authority the cloud client trusts through
// ORVALON_EXTRA_CA_CERTIFICATES, with the station's server check on loopback and the host's
// own network settings faked. orvalon-wizard-sim runs the application on it; the end-to-end
// tests drive the same composition in-process.
//
// The station, by default: identity shared with the fake cloud, product 250, server host
// 127.0.0.1, two radio modules (an outdoor module and a rain gauge), nothing stored, and a
// scan of the networks of simNetworks(). A scenario changes one thing at a time.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "DeviceManager.h"
#include "WizardServices.h"

class FakeCloud;
class FakeStationServer;
class InstallerWizard;
class QCommandLineParser;
class SimulatedStation;

struct SimScenario
{
    bool firmwareUpdate = false; // the cloud offers a newer firmware, the station runs an old one
    bool storedWifi = false;     // the station holds a working Wi-Fi configuration
    bool hiddenNetwork = false;  // one network of the scan hides its name
    bool staticAddress = false;  // the station gets no address by DHCP: the static entry
    bool mfg = false;            // manufacturing-test mode
    // A station the cloud has never seen: it knows no names for the station and its modules
    // (the final page's naming row) and no account at its address (the account dialog).
    bool newStation = false;
    QString unplugAt;            // one of unplugSteps(), or empty
    QString language;            // a locale name ("de", "ja_JP"); empty: the system's

    // welcome, connection, scan, join, static, final, dialog (the account dialog: implies
    // newStation)
    static QStringList unplugSteps();

    static void addOptions(QCommandLineParser &parser);
    // False, with the reason in error, for an unknown unplug step.
    static bool fromParser(const QCommandLineParser &parser, SimScenario *out, QString *error);
};

// One network of the simulated scan, with the key that joins it (the station refuses any
// other).
struct SimNetwork
{
    QByteArray ssid; // empty: a hidden network (its name is hiddenName)
    QByteArray hiddenName;
    quint8 security = 0; // station security code (0x00 open, 0x2x WEP, 0x4x WPA, 0x8x WPA2)
    quint8 signal = 0;   // grows as the signal weakens
    QByteArray key;
};
QList<SimNetwork> simNetworks(const SimScenario &scenario);

// The configuration item 7 the station stores for a network joined by DHCP (130 bytes).
QByteArray wifiConfig(const SimNetwork &net);
// The stored configuration of --stored-wifi, the first network of the scan by DHCP: the 130
// bytes of configuration item 7.
QByteArray storedWifiConfig();

// Puts the scenario on a station and a cloud (before the window starts talking to them):
// identity, product, server host, modules, scan with the networks' keys, stored configuration,
// firmware offer, what the cloud knows of the station.
void applyScenario(SimulatedStation &station, FakeCloud &cloud, const SimScenario &scenario);

// Plays the scenario's moves while the window runs: the unplug at its step (the station comes
// back replugMs later) and, after a firmware update, the new version on the station and
// nothing newer in the cloud. Works on any station and cloud (the tool's own, or a
// WizardFixture's).
class ScenarioDriver : public QObject
{
    Q_OBJECT
public:
    ScenarioDriver(SimulatedStation &station, FakeCloud &cloud, const SimScenario &scenario,
                   QObject *parent = nullptr);
    ~ScenarioDriver() override;

    void attach(InstallerWizard &wizard, int replugMs = 3000);
    // Unplugs done so far.
    int unplugs() const { return unplugCount; }

signals:
    void unplugged();
    void replugged();

private:
    void poll();
    void unplugNow();
    void unplugAtNextTransfer();
    // Step "final": the fake cloud leaves the final page's first call (its scripts for
    // /api/associatemodule and /api/getdevice) unanswered, or answers again.
    void holdFinalPageCloud(bool hold);
    // Step "dialog": the fake cloud leaves the user's token request unanswered, or answers
    // again.
    void holdDialogCloud(bool hold);
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<FakeStationServer> stationServer;
    SimulatedStation &simStation;
    FakeCloud &fakeCloud;
    SimScenario sim;
    InstallerWizard *window = nullptr;
    int replugDelayMs = 3000;
    bool unplugArmed = false;
    int unplugCount = 0;
    bool unplugByFault = false; // the station unplugs itself at a message of the host
};

// The tool's own composition: its station and cloud, the cloud client's environment pointed
// at them, and services with the production timings unless told otherwise.
class SimSetup
{
public:
    explicit SimSetup(const SimScenario &scenario);
    ~SimSetup();

    // Plugs the station in, starts the cloud, and points the cloud client's environment at it
    // (ORVALON_API_HOST and the others, the test authority in ORVALON_EXTRA_CA_CERTIFICATES).
    // False, with the reason in error, when one cannot start.
    bool start(QString *error);

    // Services for the window: a DeviceManager over the simulated station with timings (the
    // production ones unless given), an ApiManager with the settings the environment now
    // gives. The window adopts them.
    WizardServices createServices(const DeviceManager::Timings &timings = DeviceManager::Timings());

    // Called with the window once it exists: the scenario's moves (ScenarioDriver).
    void attach(InstallerWizard &wizard, int replugMs = 3000);

    SimulatedStation &station() const { return *simStation; }
    FakeCloud &cloud() const { return *fakeCloud; }
    ScenarioDriver &driver() const { return *scenarioDriver; }
    const SimScenario &scenario() const { return sim; }

private:
    SimScenario sim;
    std::unique_ptr<SimulatedStation> simStation;
    std::unique_ptr<FakeCloud> fakeCloud;
    std::unique_ptr<ScenarioDriver> scenarioDriver;
};
