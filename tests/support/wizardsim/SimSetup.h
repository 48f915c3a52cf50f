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
class InstallerWizard;
class QCommandLineParser;
class SimulatedStation;

struct SimScenario
{
    bool firmwareUpdate = false; // the cloud offers a newer firmware, the station runs an old one
    bool storedWifi = false;     // the station holds a working Wi-Fi configuration
    bool hiddenNetwork = false;  // one network of the scan hides its name
    bool mfg = false;            // manufacturing-test mode
    QString unplugAt;            // one of unplugSteps(), or empty
    QString language;            // a locale name ("de", "ja_JP"); empty: the system's

    // welcome, connection, scan, join, static, final, dialog
    static QStringList unplugSteps();

    static void addOptions(QCommandLineParser &parser);
    // False, with the reason in error, for an unknown unplug step.
    static bool fromParser(const QCommandLineParser &parser, SimScenario *out, QString *error);
};

// One network of the simulated scan, with the key that joins it.
struct SimNetwork
{
    QByteArray ssid; // empty: a hidden network (its name is hiddenName)
    QByteArray hiddenName;
    quint8 security = 0; // station security code (0x00 open, 0x2x WEP, 0x4x WPA, 0x8x WPA2)
    quint8 signal = 0;   // grows as the signal weakens
    QByteArray key;
};
QList<SimNetwork> simNetworks(const SimScenario &scenario);

// The stored configuration of --stored-wifi: the 130 bytes of configuration item 7.
QByteArray storedWifiConfig();

class SimSetup : public QObject
{
    Q_OBJECT
public:
    explicit SimSetup(const SimScenario &scenario, QObject *parent = nullptr);
    ~SimSetup() override;

    // Plugs the station in, starts the cloud and the servers, and points the cloud client's
    // environment at them. False, with the reason in error, when one cannot start.
    bool start(QString *error);

    // Services for the window: a DeviceManager over the simulated station with timings (the
    // production ones unless given), an ApiManager with the settings the environment now
    // gives. The window adopts them.
    WizardServices createServices(const DeviceManager::Timings &timings = DeviceManager::Timings());

    // Called with the window once it exists: arms the scenario's unplug (the station comes
    // back replugMs later) and the window's fakes.
    void attach(InstallerWizard &wizard, int replugMs = 3000);

    SimulatedStation &station() const { return *simStation; }
    FakeCloud &cloud() const { return *fakeCloud; }
    const SimScenario &scenario() const { return sim; }
    // Unplugs done so far.
    int unplugs() const { return unplugCount; }

signals:
    void unplugged();
    void replugged();

private:
    void pollStation();
    void unplugNow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    SimScenario sim;
    std::unique_ptr<SimulatedStation> simStation;
    std::unique_ptr<FakeCloud> fakeCloud;
    InstallerWizard *window = nullptr;
    int replugDelayMs = 3000;
    bool unplugArmed = false;
    int unplugCount = 0;
    unsigned seenOfStepType = 0;
};
