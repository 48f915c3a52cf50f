#pragma once
// Joins the station to the user's Wi-Fi: the station scans, the user picks a listed network or
// probes a hidden one by name and types its key; Connect starts the join with DHCP, or with a
// static address that the computer's own network settings help to fill in; the station checks
// its network, the computer checks the station's server where that check failed, and the
// configuration that worked is saved on the station. Then the page asks for the next page.
//
// The join is one station command that reports its steps one after the other (link, address,
// check, down); all of its signals are connected before it starts, and a second link report
// is the station's own retry starting over. A new join starts only once the previous one is
// down. What is joined is captured when Connect is pressed: the whole scan entry, put back
// into the station's scan table first (every probe empties that table), and the SSID as its
// raw bytes.
//
// Every result slot ignores a result of an earlier visit or of another step: queued results
// outlive disconnects, and the window's restart does not cut the host helpers' links.
//
// Split over two files: WifiPage.cpp (layout, scan, list, hidden network, key entry) and
// WifiPageJoin.cpp (join, address set-up, checks, saving).

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "InstallerPage.h"
#include "IpFinder.h"
#include "LocalNetwManager.h"
#include "VexloClient.h"
#include "stn_codec.h"

class CommandTicket;
class DeviceManager;
class LogManager;
class MyLoader;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class StaticIpWidget;
class WifiListElmt;

// How the page reaches the computer's network. Empty members mean the computer's own: tests
// and end-to-end runs give a fake host-settings read and probe, and the ports of loopback
// servers, so nothing reaches the local network.
struct WifiHostAccess
{
    LocalNetwManager::Reader readHostConfig; // the computer's address, netmask, gateway
    IpFinder::Prober probe;                  // whether a neighbour address is in use
    quint16 serverTcpPort = VexloClient::kTcpPort;
    quint16 serverHttpPort = VexloClient::kHttpPort;
    int serverTcpWaitMs = VexloClient::kTcpWaitMs;
    int serverHttpTimeoutMs = VexloClient::kHttpTransferTimeoutMs;
};

class WifiPage : public InstallerPage
{
    Q_OBJECT
public:
    WifiPage(DeviceManager *deviceManager, LogManager *logManager);
    ~WifiPage() override;

    void initializePage() override;
    void endVisit() override;

    // Seams: the host side, and how long a scan may stay without any answer before the page
    // gives up on it (60 s).
    void setHostAccess(const WifiHostAccess &access);
    void setScanTimeout(int ms);
    static constexpr int kScanTimeoutMs = 60000;

    // Key rules by form: WEP 5 or 13 printable characters or 10 or 26 hexadecimal digits, WPA
    // 8 to 63 printable characters or 64 hexadecimal digits (printable: space to tilde).
    static bool isValidWepKey(const QString &key);
    static bool isValidWpaKey(const QString &key);
    // The key as the station takes it: a WEP key of 5 or 13 printable characters becomes the
    // lower-case hexadecimal text of its bytes; anything else goes as typed.
    static QByteArray stationKey(const QString &key, bool wep);
    // A hidden network's name fits the station's 32-byte field.
    static bool isValidHiddenName(const QString &name);

protected:
    QLayout *createLayout() override;

private slots:
    void getWifiList();
    void wifiCheckProbe(bool success);
    void populateWifiList(const wifi_ap_t *netw);
    void wifiScanComplete(bool success);
    void wifiSelected(int idx);
    void listSelectionChanged();
    void wifiClicked(QListWidgetItem *item);
    void wifiActivated(QListWidgetItem *item);
    void updateNetwSelectionMethod();
    void hiddenBoxClicked(bool checked);
    void hiddenSSIDChanged();
    void probeHiddenWifi();
    void hiddenWifiProbed(const wifi_ap_t *netw);
    void wifiProbeComplete(bool success);
    void hiddenAuthmodeChanged();
    void WEPValidator();
    void WPAValidator();
    void scanTimedOut();

    void keyEntered();
    void wifiDHCPJoined(bool success, uint my_errno);
    void wifiDHCPDone(bool success);
    void gotLocalNetworkConfig(int result);
    void setStaticIpAddr(uint32_t ip);
    void doStaticConfig();
    void wifiStaticJoined(bool success, uint my_errno);
    void wifiStaticConfigured(bool success);
    void wifiFinalCheck();
    void wifiCheckDone(bool success, uint my_errno);
    void wifiCheckHandleError();
    void wifiJoinDown(bool success);
    void wifiSaveConfig();
    void wifiConfigSaved(bool success);
    void backToList();
    void commandDropped();

private:
    // What the page is waiting for.
    enum class Step {
        Idle,
        Scanning,       // a full scan
        ProbingHidden,  // the directed probe of a hidden name
        Selecting,      // the list or the hidden name, key entry
        Joining,        // the join command runs (its own steps in JoinStep)
        ReadingHost,    // the computer's settings
        FindingAddress, // a free address
        StaticEntry,    // the static fields
        ServerCheck,    // the computer checks the station's server
        Saving,
    };
    enum class JoinStep { Link, Address, Check, Down };

    // The network a join is for, captured when Connect is pressed.
    struct JoinTarget
    {
        bool valid = false;
        wifi_ap_t entry{}; // the whole scan entry
        QString name;      // its name as shown, for the log
        QByteArray ssid() const;
        bool isWEP() const;
    };

    static void setWidgetsVisible(std::initializer_list<QWidget *> widgets, bool visible);
    static void setWidgetsEnabled(std::initializer_list<QWidget *> widgets, bool enabled);
    void selectNetwork(WifiListElmt *network, bool clearKey);
    // The key row and Connect for a network of this security; prepareKeyEntry also joins an
    // open hidden network at once.
    void prepareKeyEntry(unsigned char security, bool clearKey);
    void showKeyEntry(unsigned char security, bool clearKey);
    // The key field takes the focus when it is shown: after a choice by click or Return, a
    // hidden network found, a key refused. Moves through the list by keyboard leave it there.
    void focusKeyEntry();
    // The list takes the focus with no row chosen, so that Return joins nothing the user did
    // not choose: when a scan ends, the hidden box is unticked, the static entry is left, or a
    // refused join or save leads back. The first arrow key, Home, End or letter chooses a row;
    // Tab into the list from another stop chooses its first.
    void focusList();
    // After a scan: the list, or Search when the scan gave none, takes the focus unless the
    // user moved it meanwhile.
    void focusAfterScan();
    // The network Connect would join: the hidden one in hidden mode, else the list's current
    // row while it shows as selected.
    WifiListElmt *selectedNetwork() const;
    bool hasSelection() const;
    void followSelection();
    // The message line shows message; a refusal read with a field ends with it.
    void showMessage(const QString &message);
    bool captureTarget();
    void startScan(const char *ssid, uint ssidLen, bool hidden);
    void cutScanSignals();
    void stopVisitWork();
    void resetToList();
    void stopAddressFinder();
    // Connect leads to the join with DHCP again: every way back to the list goes through here.
    void leaveStaticEntry();
    void setConnectTarget(bool staticJoin);

    bool requestLocalNetworkConfig();
    void showStaticIpEntry(const QString &message, bool prefill);
    void startJoin(bool staticJoin);
    void runJoin();
    void connectJoinSignals();
    bool joinReporting() const;
    // The link report of a join: false when it is not the current join's, or the link failed
    // (the error handled); true when the address step follows.
    bool linkJoined(bool success, uint my_errno);
    void cutJoinSignals();
    void handleJoinError(uint code);
    // Delivers what waits in the event queue (a close the user asked for during the join);
    // true when the refusal of visit refusedVisit is no longer the page's to show: the
    // window's close has begun, or what was delivered moved the page on meanwhile.
    bool refusalOvertaken(quint64 refusedVisit);
    // The station command the step waits for (scan, join, save), for its drop report.
    // Gives the station command of the step in progress through call; its drop, and only its,
    // comes to commandDropped.
    void giveAwaited(const std::function<void()> &call);
    int showJoinError(uint code, bool wep);
    int showConnectivityError(int code);
    // Stops and deletes every helper still alive (their destructors wait, briefly).
    void disposeHelpers();

    static const QRegularExpression wepHexKeyRegExp;
    static const QRegularExpression wepAsciiKeyRegExp;
    static const QRegularExpression wpaKeyRegExp;

    DeviceManager *deviceManager;
    LogManager *logManager;
    VexloClient *vexloClient = nullptr;
    QLabel *instructionLabel = nullptr;
    QListWidget *networkList = nullptr;
    QLabel *messageLabel = nullptr;
    MyLoader *loader = nullptr;
    QPushButton *searchButton = nullptr;
    QCheckBox *hiddenBox = nullptr;
    QLabel *hiddenSsidLabel = nullptr;
    QLineEdit *hiddenSsidEdit = nullptr;
    QLabel *hiddenSecurityLabel = nullptr;
    QComboBox *hiddenSecurityCombo = nullptr;
    QPushButton *hiddenSearchButton = nullptr;
    QLabel *keyLabel = nullptr;
    QLineEdit *keyEdit = nullptr;
    QLabel *macLabel = nullptr;
    QPushButton *connectButton = nullptr;
    StaticIpWidget *staticIpWidget = nullptr;
    QPushButton *backButton = nullptr;
    WifiListElmt *hiddenNetw = nullptr;
    std::unique_ptr<ipv4_settings_t> hostConfig;
    QString staticIpMessage;
    int checkError = 0;

    // ---- our own additions ----
    Step step = Step::Idle;
    WifiHostAccess hostAccess;
    QTimer scanWatchdog;
    JoinTarget target;
    // The join command: whether it runs on the station (until netwDownDone), which of its
    // steps is next, whether it is the static kind, whether its check passed, and a join that
    // waits for it to be down.
    bool joinRunning = false;
    quint64 joinVisit = 0;
    JoinStep joinStep = JoinStep::Link;
    bool joinStatic = false;
    bool joinChecked = false;
    bool joinQueued = false;
    bool joinQueuedStatic = false;
    // The host helpers of this visit (results of others are only disposed of), and every
    // helper not yet disposed of, so the page never outlives a running one.
    QPointer<LocalNetwManager> hostReader;
    std::shared_ptr<ipv4_settings_t> hostReadRecord;
    QPointer<IpFinder> addressFinder;
    bool serverCheckRunning = false;
    quint64 serverCheckVisit = 0;
    QList<QPointer<QThread>> helpers;
    // The station command of the step in progress and its visit (commandDropped).
    CommandTicket *stationTicket;
    quint64 awaitedVisit = 0;
};
