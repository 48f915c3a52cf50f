#pragma once
// The manufacturing-test dialog: up to four tabs (Wi-Fi, RF, BT, BLE, chosen by the station's
// product id) from which a factory operator starts and stops the station's radio test modes
// and reads their results. Start and Stop go to the current tab; `running` says that a test
// was started from the current tab and not yet stopped.
//
// Stops. Every tab's stop lives in one MfgHeldStop from the moment it is owed to its end: it
// is held while a command runs (and while the start's reply is still to come, until the dialog
// releases it or that command ends), handed over when that ends, given again after a drop
// (bounded), given up on the loss of its connection or when it cannot go out; it decides when
// it goes, when it ends quietly and when it gives up, and the dialog hears every end. The
// dialog keeps its screen, and tells the stop what only it sees there: the start's reply came
// (it alone reads the tab's statuses, which also answer the stop), the start never reached the
// station (its own ticket's drop), the stop's reply came, the operator gave the stop again,
// and the dialog goes. What stays here, and why: the tab the stop belongs to (the screen it
// restores), the replies the tab still expects (read by the tab, in order), and the close's
// bounds (they free the operator, not the stop). A start or a band step the manager drops
// restores its tab with "Station busy, try again" and Exit enabled; a stop given up while the
// test may still run shows the same text with Stop enabled again.
//
// Opening. The neutral country set goes out once before any test of the dialog: at once, or,
// while a stop of an earlier dialog is still carried, once that stop has ended. Start answers
// "Station busy, try again" until then.
//
// Closing. Exit, the window's close button, Escape and a test failure all end in the one close
// path: the stop of a running test is sent and its reply awaited, 5 s at most, 5 s more while
// the stop is still held behind the command before it and may still go out, and no longer
// than the stop lasts (answered or given up); then the dialog hides with finished(0) and is
// deleted later. The bounds free the operator, not the stop: one still held goes on
// without the dialog (MfgHeldStop) and goes out when the command before it ends; a new dialog
// starts no test meanwhile. The path runs once (`closing`). Every box of the dialog
// goes through runBox(), which counts the nesting and keeps the open boxes: a close that comes
// while a box is open (a station lost while the operator reads a result) closes the dialog at once,
// closes the boxes, and the deletion waits until the outermost box has returned, so no box loop
// runs on a deleted dialog. After each box the code looks at `closing` before it touches a widget.
//
// Files: MfgTestDialog.cpp (frame), MfgTestDialogWifi.cpp, MfgTestDialogRf.cpp,
// MfgTestDialogBt.cpp (BT and BLE).

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>

#include "MfgTestTypes.h"

class CommandTicket;
class DeviceManager;
class MfgHeldStop;
class MyLoader;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class SafeMessageBox;

// Kind of each tab position; 4 marks a position without a tab.
enum MfgTabKind : int {
    MFG_TAB_WIFI = 0,
    MFG_TAB_RF = 1,
    MFG_TAB_BT = 2,
    MFG_TAB_BLE = 3,
    MFG_TAB_NONE = 4,
};

// Wi-Fi mode menu values (there is no 1).
enum MfgWifiMode : int {
    MFG_WIFI_TX_PACKET = 0,
    MFG_WIFI_TX_UNMODULATED = 2,
    MFG_WIFI_RX_PACKET = 3,
    MFG_WIFI_RX_SENSITIVITY = 4,
};

// RF mode menu values.
enum MfgRfMode : int {
    MFG_RF_NORMAL = 0,
    MFG_RF_TX_PERMANENT = 1,
    MFG_RF_RX_PERMANENT = 2,
    MFG_RF_TX_PACKET = 3,
    MFG_RF_RX_PACKET = 4,
};

// The station message an RF test asks for (header only, except the packet start).
enum MfgRfTestCode : unsigned short {
    MFG_RF_CODE_NONE = 0,
    MFG_RF_CODE_TX_MODULATED_CH5 = 0x130,
    MFG_RF_CODE_TX_MODULATED_CH9 = 0x133,
    MFG_RF_CODE_RX_PERMANENT = 0x134,
    MFG_RF_CODE_TX_UNMODULATED_CH5 = 0x136,
    MFG_RF_CODE_TX_UNMODULATED_CH9 = 0x137,
    MFG_RF_CODE_PACKET_START = 0x138,
};

// One menu row: the text shown and the value kept as item data.
struct MfgMenuRow
{
    QString text;
    QVariant data;
};
using MfgMenu = QList<MfgMenuRow>;

// What a Wi-Fi mode sends.
struct MfgWifiCommand
{
    wmfgt_direction_t direction;
    uint length;
    uint count;
    bool unmodulatedStop; // stopped by the permanent-unmodulated stop, not wifiStopMfgTest()
};

// What an RF start asks for after the reconnection.
struct MfgRfRequest
{
    MfgRfTestCode code = MFG_RF_CODE_NONE; // NONE: no request (mode Normal)
    unsigned char direction = 0;           // packet start only
    unsigned char channel = 0;             // packet start only, remapped by product id
};

class MfgTestDialog : public QDialog
{
    Q_OBJECT
public:
    MfgTestDialog(DeviceManager *deviceManager, QWidget *parent);
    ~MfgTestDialog() override;

    // Constructs the dialog, opens it (initAndOpen) and returns it.
    static MfgTestDialog *create(DeviceManager *deviceManager, QWidget *parent);

    // ---- pure helpers (no widgets) ----
    static std::array<MfgTabKind, 4> tabKindsFor(int productId);
    static bool hasRfTab(int productId);
    static bool hasBleTab(int productId);
    static MfgMenu rfBandRows(int productId);    // empty: no band box
    static MfgMenu rfChannelRows(int productId); // empty: no channel box
    static int mapRfChannel(int productId, int channel);
    // channelData -1: no channel box.
    static MfgRfRequest rfRequestFor(int mode, bool modulation, int channelData, int productId);
    static MfgWifiCommand wifiModeToCommand(int mode, bool infinite, uint number, uint length);
    static int wifiChannelToMHz(int channel);
    // A float as the operator reads it: general format, at most 6 significant digits.
    static QString floatText(float value);
    static QString perText(uint first, uint last, uint nb);
    // The BD address proposed for a station id text: the id plus one, with carry.
    static QString bdAddressDefault(const QString &idText);
    static std::array<uint8_t, 6> bdAddressBytes(const QString &text);

    // ---- frame helpers ----
    MfgTabKind currentTabKind() const;
    int tabIndexOfKind(MfgTabKind kind) const;
    void selectTabOfKind(MfgTabKind kind);
    bool isRunning() const { return running; }
    bool isClosing() const { return closing; }

public slots:
    void tabChanged(int index);
    void startTest();
    void stopTest();
    void quit();
    void quitOnError(bool displayPopup);
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Start and Stop, disabled under the focus, hand it to the status text (see focusParked).
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Wi-Fi tab
    void updateWifiTestParameters();
    void startWifiTest();
    void stopWifiTest();
    void updateWifiMfgStatus(int status);
    // Any tab: the worker's end, and the drop of the dialog's own start (known by its ticket,
    // never by its code: a Wi-Fi start and a permanent test's stop share one).
    void workerFinished();
    void startDropped();
    // The stop went to the station; it was given up (testMayRun: Stop is offered again); it
    // ended, in any way; the command it was held behind ended.
    void stopHandedOver();
    void stopAbandoned(bool testMayRun);
    void stopEnded();
    void startUnanswered();
    // The opening country set: given once nothing of an earlier dialog is carried any more.
    void sendOpeningSet();
    void openingSetDropped();
    // RF tab
    void updateRfTestParameters();
    void startRfTest();
    void rebootAfterBandUpdate();
    void deviceConnectedAfterBandUpdate();
    void rfTestStarted(int status);
    void stopRfTest();
    void rfTestStopped(uint first, uint last, uint nb);
    // BT tab
    void updateBtTestParameters();
    void startBtTest();
    void stopBtTest();
    void updateBtMfgStatus(int status);
    // BLE tab
    void updateBleTestParameters();
    void startBleTest();
    void stopBleTest();
    void updateBleMfgStatus(int status);

private:
    void initAndOpen();
    void setOtherTabsEnabled(bool enabled, MfgTabKind except);
    void setAllTabsEnabled(bool enabled);
    // The dialog's one way to show a box: guarded, nested boxes counted. Returns the box's
    // result; callers look at `closing` afterwards.
    int runBox(QMessageBox::Icon icon, const QString &title, const QString &text);
    // Hides the dialog with finished(0) (once) and deletes it, at once or, while a box is
    // open, after the outermost box has returned.
    void closeNow();
    // Deferred tests: true when the deferred box is checked and the record was handed over.
    bool sendDeferred(unsigned short type, const uint8_t *msg, int size);
    bool deferred() const;

    QWidget *buildWifiTab();
    QWidget *buildRfTab();
    QWidget *buildBtTab();
    QWidget *buildBleTab();
    QGridLayout *tabGrid(QWidget *page, const char *title);
    // Tab follows the screen: the tab bar, the current tab's fields as their grid shows them,
    // then Start, Stop and Exit.
    void orderTabStops(QWidget *const (&pages)[4]);
    void alignFieldColumns(QWidget *const (&pages)[4]);
    void wifiDefaults();
    void rfDefaults();
    void btDefaults();
    void bleDefaults();
    void setWifiFieldsEnabled(bool enabled);
    // The station call of the mode's stop alone, with nothing of the dialog in it.
    std::function<void()> wifiStopCall(int mode) const;
    void restoreWifiTab();
    void wifiStartDropped();
    // The stop of a tab, owed from now on (MfgHeldStop): handed over now, or held until the
    // worker's end and, while startReplyDue, until the start's reply (true: sent now). call is
    // the station call alone: it must not refer to the dialog, which may have gone when it runs.
    bool handOverStop(MfgTabKind kind, bool startReplyDue, std::function<void()> call);
    // A start step of the tab kind (the RF tab's band, reboot and reconnection steps too), given
    // through the start ticket.
    void giveStart(MfgTabKind kind, const std::function<void()> &call);
    // The start's reply has come: the held stop goes once the start's command has ended.
    void sendHeldStop();
    // The stop went out after being held: the tab takes its stopped look.
    void heldStopSent(MfgTabKind kind);
    // The reply of the tab's stop came: it ends (a close that waited for it goes on). False
    // when no stop of the tab is out.
    bool stopReplied(MfgTabKind kind);
    // The tab's start never reached the station: its stop, still held, has nothing to stop.
    void cancelStopOf(MfgTabKind kind);
    bool stopHeld() const;
    // A stop of an earlier dialog is carried, or the opening country set is not done yet.
    bool stationBusyForStart() const;
    // A command of the tab was dropped: "Station busy, try again", the tab idle, Exit enabled.
    void restoreBusy(MfgTabKind kind);
    // The stop was dropped as often as it may be: "Station busy, try again", the test still
    // running, so Stop and Exit give its stop again.
    void stopGivenUp(MfgTabKind kind);
    bool stopOutstanding() const { return !stop.isNull(); }
    void setRfFieldsEnabled(bool enabled);
    void setBtFieldsEnabled(bool enabled);
    void restoreRfTab();
    void dropRfRebootLinks();
    void rfStepDropped();
    void btFamilyStatus(MfgTabKind kind, int status);
    void restoreBtFamily(MfgTabKind kind);
    void btFamilyStartDropped(MfgTabKind kind);
    void stopBtFamily(MfgTabKind kind, std::function<void()> send);

    // ---- frame (names as the dialog's description gives them) ----
    DeviceManager *deviceManager;
    QTabWidget *tabWidget = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    MyLoader *loader = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *exitButton = nullptr;

    // ---- Wi-Fi tab ----
    QComboBox *wifiModeCombo = nullptr;
    QSpinBox *wifiPacketNumberSpin = nullptr;
    QCheckBox *wifiInfiniteCheck = nullptr;
    QSpinBox *wifiPacketLengthSpin = nullptr;
    QComboBox *wifiRateCombo = nullptr;
    QComboBox *wifiChannelCombo = nullptr;
    QComboBox *wifiBandwidthCombo = nullptr;
    QComboBox *wifiPowerCombo = nullptr;

    // ---- RF tab (band and channel boxes are null where the product has none) ----
    QComboBox *rfModeCombo = nullptr;
    QComboBox *rfBandCombo = nullptr;
    QComboBox *rfChannelCombo = nullptr;
    QCheckBox *rfDataModulationCheck = nullptr;

    // ---- BT tab ----
    QRadioButton *btTxRadio = nullptr;
    QRadioButton *btRxRadio = nullptr;
    QRadioButton *btCarrierRadio = nullptr;
    QRadioButton *btDutRadio = nullptr;
    QLineEdit *btAddressEdit = nullptr;
    QSpinBox *btReportPeriodSpin = nullptr;
    QComboBox *btHoppingCombo = nullptr;
    QComboBox *btFrequencyCombo = nullptr;
    QComboBox *btCarrierFrequencyCombo = nullptr;
    QComboBox *btCarrierModeCombo = nullptr;
    QComboBox *btPatternCombo = nullptr;
    QComboBox *btModulationCombo = nullptr;
    QComboBox *btLogicalChannelCombo = nullptr;
    QComboBox *btPacketTypeCombo = nullptr;
    QSpinBox *btPacketLengthSpin = nullptr;
    QComboBox *btTxPowerCombo = nullptr;

    // ---- BLE tab ----
    QRadioButton *bleTxRadio = nullptr;
    QRadioButton *bleRxRadio = nullptr;
    QComboBox *bleFrequencyCombo = nullptr;
    QComboBox *blePayloadCombo = nullptr;
    QSpinBox *blePacketLengthSpin = nullptr;

    bool running = false;
    std::array<MfgTabKind, 4> tabKinds{{MFG_TAB_NONE, MFG_TAB_NONE, MFG_TAB_NONE, MFG_TAB_NONE}};
    QCheckBox *deferredCheck = nullptr; // built, never placed
    // The focus left a disabled Start or Stop: it rests on the status text (on the dialog when
    // that is empty), where Space and Return press nothing, until the first of the two is
    // enabled again, unless the operator moves it first.
    bool focusParked = false;

    // ---- close path ----
    bool closing = false; // a close path has begun; none begins again
    bool closed = false;  // done(0) has run
    bool deleteWhenBoxesClosed = false;
    int boxDepth = 0;
    QList<QPointer<SafeMessageBox>> openBoxes;

    // ---- Wi-Fi: the replies still to come, in order (DeviceManager runs commands one at a
    // time and reports in order), so a late reply is never taken for the next test's ----
    struct WifiReply
    {
        bool stop;
        int mode;      // the mode at the time of the command
        quint64 id;    // start number, for a start's reply
        quint64 visit; // the tab's visit it was sent in
    };
    QList<WifiReply> wifiReplies;
    quint64 wifiStartId = 0; // the start the current `running` belongs to
    // The refused start's text, shown once the stop has restored the tab.
    QString wifiFailure;
    // The tab's visits: a stop sent in an earlier one keeps Start off no more.
    quint64 wifiVisit = 0;

    // ---- the stop of the current test (any tab): its loop is MfgHeldStop's ----
    QPointer<MfgHeldStop> stop; // held, or out with its reply still to come
    MfgTabKind stopKind = MFG_TAB_NONE;
    int stopWifiMode = 0;         // the Wi-Fi mode the stop belongs to
    QTimer *closeBound = nullptr; // a close waits this long at most for the stop's reply
    // The bound has ended while the stop was still held: the dialog goes once it is out.
    bool closeBoundOver = false;
    // The hand-overs of the current start (and its steps).
    CommandTicket *startTicket = nullptr;
    MfgTabKind startKind = MFG_TAB_NONE;

    // ---- the opening country set ----
    enum class OpeningSet { Due, Given }; // Given: handed over (or waiting for the ping)
    OpeningSet openingSet = OpeningSet::Due;
    CommandTicket *openingTicket = nullptr;

    // ---- RF: the step a reply must belong to ----
    enum RfStep { RfIdle, RfSettingBand, RfRebooting, RfStarting, RfPacketRunning, RfStopping };
    RfStep rfStep = RfIdle;
    QMetaObject::Connection rfLinks[3];

    // ---- BT and BLE: the failure text shown once the stop has restored the tab ----
    QString btFailure;
    QString bleFailure;
    bool btFamilyStartDue = false; // the BT or BLE start's status is still to come
};
