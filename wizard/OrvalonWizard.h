#pragma once
// The wizard's one window: it owns the four services, shows one page at a time under a bar of
// numbered steps, handles the station's emergencies (lost, network interface changed, fatal
// error) and the orderly close, which waits for the statistics upload.
//
// A page switch is always: preparePage(index), the page's initializePage(), then the stack
// shows it. Only the page shown has its three signals connected to the window.

#include <QList>
#include <QString>
#include <QWidget>

#include "WizardServices.h"

class CommandTicket;
class QCloseEvent;
class QPaintEvent;
class QHBoxLayout;
class QIcon;
class QStackedWidget;
class QTimer;
class WizardPage;
struct StepEntry;

QIcon appIcon();

class OrvalonWizard : public QWidget
{
    Q_OBJECT
public:
    // Waits the close can be shortened to in tests.
    struct Timings
    {
        int closeWaitMs = 5000;   // statistics upload answer at the close
        int releaseWaitMs = 1500; // wifiReleaseOK() before the station is disconnected
        // A station command still running before the release; a firmware write's every chunk
        // restarts it, and so does the hand-over of a command still owed (a factory test's
        // stop held behind the command before it): the close then waits up to twice this long,
        // once for the command before the stop and once for the stop's own.
        int commandWaitMs = 5000;
    };

    // Takes ownership of services (each becomes a child of the window; DeviceManager is
    // deleted first). services with null members get the production ones (createDefault).
    OrvalonWizard(const QString &appName, const QString &title, WizardServices services,
                  QWidget *parent = nullptr);
    ~OrvalonWizard() override;

    int addPage(WizardPage *page, const QString &stepName);
    void preparePage(int index);

    void setTimings(const Timings &t);
    bool isClosing() const { return closing; }

    ApiManager *apiManager() const { return api; }
    DeviceManager *devices() const { return deviceManager; }
    LogManager *statistics() const { return logManager; }
    ModulesManager *modules() const { return modulesManager; }
    QStackedWidget *pages() const { return pageStack; }
    WizardPage *currentPage() const;

signals:
    void quitApp();

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(WizardPage *widget);
    void show();
    void quitRequest();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    virtual void showError(bool internal, int code) = 0;
    virtual void finishWizard(WizardPage *lastPage) = 0;
    virtual WizardPage *restartPage() = 0;
    // The setup is being ended (a box before the close): a station loss or interface change
    // held by that box restarts nothing.
    void endSetup();

    ApiManager *api;
    DeviceManager *deviceManager;
    LogManager *logManager;
    ModulesManager *modulesManager;
    QTimer *closeTimer = nullptr;
    bool quitMenuAllowed = false;
    QStackedWidget *pageStack;
    QList<StepEntry> *steps;
    QHBoxLayout *stepBar;

private slots:
    void deviceError();
    void netwInterfaceChange();
    void fatalError(int my_errno);
    void nextPageRequest();
    void continueClose();
    // A command of the station ended (or was dropped) while the close waits for the manager
    // to be idle: nothing running and nothing waiting for the keep-alive's ping.
    void commandEnded();
    // The command wait's bound: what still runs is cut short by the disconnect.
    void commandWaitEnded();
    void releaseWifi();
    // The Wi-Fi release was reported dropped: given again within the release's bound, once
    // the manager is idle.
    void releaseDropped();
    void retryRelease();
    // The release's bound: the station is let go with its Wi-Fi release unconfirmed.
    void releaseWaitEnded();
    void finishClose();

private:
    // Where the close stands: the statistics upload awaited, then the station command still
    // running, then the Wi-Fi release.
    enum class CloseStage {
        Open,
        Upload,
        Command,
        Release,
        Done,
    };

    // Moves the close from one stage to the next, ending the bound of the first; false when
    // the close is not at from.
    bool advanceClose(CloseStage from, CloseStage to);
    // Lays every page out and gives the window the size of the largest (before the first show).
    void fitToPages();
    void switchTo(int index, bool reinitialize);
    void restart(bool withBox);
    void cutServices();
    void connectDevice();
    // Connects page's three signals to the window, after cutting those of the page connected
    // before (whichever page that was).
    void connectPage(WizardPage *page);
    // Gives the Wi-Fi release through its ticket, noting whether it may be on its way.
    void giveRelease();
    // A command runs or waits for the ping, or a caller still owes the station one
    // (OwedCommand.h).
    bool commandsPending() const;
    // The close's command wait is over: every command still owed is ended (and says why).
    void endOwedCommands();

    Timings timings;
    WizardPage *connectedPage = nullptr;
    quint64 switchGeneration = 0;
    bool closing = false;
    bool fatal = false;
    bool lossRestarted = false; // a loss restart ran in the current delivery of held signals
    bool iconPending = true;    // the window icon is set after the first paint
    bool sizedForPages = false; // the window took its size for every page (at its first show)
    CloseStage closeStage = CloseStage::Open;
    CommandTicket *releaseTicket = nullptr; // the close's Wi-Fi release (made by the close)
    bool releaseOut = false; // the last release given is not known to be dropped
};
