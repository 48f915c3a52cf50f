#pragma once
// The station connection page's behaviour: waits for the station on USB, reads its identity,
// has the cloud check it, changes its address when the cloud asks, brings its firmware up to
// date, gives it its country parameters, tests the network configuration stored on it and
// routes on (Wi-Fi page, final page, or the manufacturing-test page). The window restarts the
// setup here after a lost station (initializePage) and after a changed network interface
// (reinitializePage).
//
// The page is a chain of steps without buttons. Each step connects the one result it waits
// for, calls the service, and the result slot cuts that link first. Results arrive queued, so
// a result already posted when its link was cut is still delivered: every result slot first
// checks that it belongs to the step in progress of the current visit and ignores it
// otherwise.
//
// The visit's own links (deviceConnected, deviceGotIDs, netwFoundConfig and deviceGeoInfoSet,
// which reads the stored configuration) are cut on every way out of the page, so a country
// update sent later by another page does not run this page's routing behind it.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "InstallerPage.h"

class ApiManager;
class CommandTicket;
class DeviceManager;
class FirmwareUpdater;
class LogManager;
class QLabel;
class QProgressBar;
class QVBoxLayout;

class DeviceConnectionPage : public InstallerPage
{
    Q_OBJECT
public:
    DeviceConnectionPage(DeviceManager *dm, ApiManager *api, LogManager *log);
    ~DeviceConnectionPage() override;

    void initializePage() override;
    void reinitializePage() override;
    void endVisit() override;

    // The English notice of the manufacturing mode after a firmware update.
    static const QString mfgFirmwareNotice;
    // The address changes the cloud may ask for in one visit; a further request is ignored.
    static constexpr int maxMacChanges = 3;
    // From the end of a firmware update to the reconnection of the restarted station.
    static constexpr int reconnectDelayMs = 1000;
    // A station command the station manager could not hand over is given again this many
    // times, this long after its report; one more report restarts the setup through the
    // window's loss path.
    static constexpr int maxCommandRetries = 2;
    static constexpr int commandRetryDelayMs = 500;

signals:
    void deviceGrantError();

protected:
    virtual void initializeHook();
    virtual void restartHook();
    virtual void connectedHook();
    virtual void startFirmwareCheck();

    QLayout *buildConnectionLayout();
    void showConnected();
    void routeToNextPage();

    QVBoxLayout *bodyLayout = nullptr;
    DeviceManager *deviceManager;
    ApiManager *apiManager;
    LogManager *logManager;
    QLabel *statusLabel;              // objectName "connectionStatusLabel"
    QProgressBar *busyBar;            // objectName "connectionBusyBar"
    FirmwareUpdater *firmwareUpdater; // objectName "firmwareUpdater"
    bool fwUpdated = false;
    int cfgType = 0;

private slots:
    void deviceConnected();
    void deviceGotIDs();
    void deviceGrantChecked(bool success, QVariantMap body);
    void deviceDoubleMacChecked(bool success, QVariantMap body);
    void deviceMacChanged();
    void fwUpdateStarted();
    void fwUpdateDone(bool updated);
    void gotIpInfo(bool success, QVariantMap body);
    void gotWifiTranslation(bool success, QVariantMap body);
    void testNetwConfig(int cfg_type);
    void netwCheckCfgContinue(bool success);
    void netwCheckCfgFail();
    void netwCheckCfgEnd(bool success);
    void routeAfterEthLinkCheck(bool eth_up);
    void routeForMfgMode(bool wifi_already_init);
    void emitGoToWifiPage();
    void emitGoToMfgPage();
    void stackChanged();
    void commandDropped(int command);
    // The manager's results that the page follows with a command of the same step: the stored
    // configuration read once the country is set, its test once the interface is up.
    void readStoredConfig();
    void testStoredConfig();

private:
    // What the page waits for; a result of any other step is ignored.
    enum class Step {
        Idle,         // not entered, or cut off by the window
        WaitUsb,      // deviceConnected()
        Ids,          // deviceGotIDs()
        Grant,        // completed() of checkDeviceGrant
        DoubleMac,    // completed() of deviceCheckDoubleMac
        ChangeMac,    // deviceMacChanged()
        Firmware,     // the firmware box's started() / completed(bool)
        IpInfo,       // completed() of getIpInfo
        Translate,    // completed() of wifiCountryTranslation
        GeoInfo,      // netwFoundConfig(int), after the country parameters
        TestConfig,   // the stored configuration's join results
        Box,          // a message box of the page is open
        WaitWifiInit, // wifiInitOK() before the next page
        Left,         // handed over to another page
    };

    void expect(Step s);
    bool awaiting(Step s) const;
    void connectVisitLinks();
    // Cuts every link the page made for the visit: the visit's own and those of any step.
    void dropVisitLinks();
    void dropTestLinks();
    void dropApiLink();
    // The next page of the mode once the station's Wi-Fi interface is initialised: at once
    // when it is, else after wifiInit's wifiInitOK().
    void routeWhenWifiReady(bool toMfgPage, bool wifiReady);
    // Ends the visit when the window shows another page while a step still runs.
    void watchStack();
    // Every way out: the visit's links cut, nothing more awaited.
    void leavePage();
    void leaveTo(WizardPage *page);
    // An information box of the page; false when the step ended meanwhile (answer 0: a held
    // station signal was delivered, or the window cut the page off while it was open).
    bool notice(const QString &message);
    // The address the cloud asked for, when it may be sent to the station; else empty.
    QByteArray acceptedNewMac(const QVariantMap &body);
    // Gives the station command the current step waits for through call, and keeps call so
    // that the drop of that command, or of a command that follows it in the same step
    // (giveFollowUp), gives it again.
    void giveStation(std::function<void()> call);
    void giveFollowUp(const std::function<void()> &call);

    Step step = Step::Idle;
    quint64 stepVisit = 0;
    int macChanges = 0;
    // The station command of the step in progress, how to give it again, and how often it was
    // given again.
    CommandTicket *stationTicket = nullptr;
    Step awaitedStep = Step::Idle;
    std::function<void()> stationCall;
    int commandRetries = 0;
};
