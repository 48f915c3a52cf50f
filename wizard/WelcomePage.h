#pragma once
// The first page: the greeting, the micro-USB note and the statistics switch. In normal mode
// it lets the user go on only once two network checks passed: this build is not older than
// the minimum version published on the firmware host (ApiManager::getMinVersion of
// minVersionUrl), and the cloud API answers its ping, which is retried every second until
// it does. A build older than the published minimum stops here with a link to the download
// page. In manufacturing mode both checks are skipped and Next is enabled at once.
//
// The version request, the first TLS request of the process, is sent only once the page has been
// painted (queued after its first paint), so the window shows before the TLS set-up.
//
// Steps: checking the version -> pinging (-> waiting to retry -> pinging ...) -> ready, or
// checking the version -> too old (for good). Each result slot first checks that it belongs to
// the step and visit in progress; a visit's links to the cloud client, its version request and
// its retry timer are cut in one place (cutLinks), at the start of each visit and when the
// window cuts the page off (endVisit).

#include "InstallerPage.h"

class ApiManager;
class LogManager;
class MyLoader;
class QCheckBox;
class QLabel;
class QTimer;

class WelcomePage : public InstallerPage
{
    Q_OBJECT
public:
    WelcomePage(ApiManager *api, LogManager *logManager);

    void initializePage() override;
    void endVisit() override;

    // The ready state: status "Please click <Next>.", the cable picture and text and the
    // statistics switch shown, the spinner hidden.
    void showReady();

    // The wait between a failed ping and the next one (1000 ms unless changed; tests shorten
    // it). Applies to the next wait.
    void setRetryInterval(int ms);

    // The minimum build number in a minimum-version body: the text without leading and
    // trailing white space must be a whole base-10 signed 32-bit integer (an optional sign and
    // digits, nothing else). False for anything else.
    static bool parseMinVersion(const QByteArray &body, int *version);

signals:
    // The network checks passed (or were skipped): makes the Next validator valid.
    void netConnected();

protected:
    QLayout *createLayout() override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void pongHandler(bool success);
    void continueDeprecationCheck(bool success, const QByteArray &body);
    void retryPing();

private:
    enum class Step {
        Idle,            // not shown yet, or cut off by the window
        CheckingVersion, // the minimum-version GET is out
        TooOld,          // a newer build is required: the page stops here
        Pinging,         // a ping is out
        WaitingToRetry,  // the last ping failed; the retry timer runs
        Ready,           // Next enabled
    };

    void queueVersionCheck();
    void sendVersionCheck();
    void startPing();
    void cutLinks();
    bool isMfgMode() const;

    ApiManager *api;
    LogManager *logManager;
    QLabel *statusLabel = nullptr; // objectName "statusLabel"
    QLabel *cableImage = nullptr;  // objectName "cableImage"
    QLabel *cableText = nullptr;   // objectName "cableText"
    MyLoader *spinner = nullptr;   // objectName "spinner"
    QCheckBox *statsBox = nullptr; // objectName "statsBox"

    Step step = Step::Idle;
    bool painted = false;                 // the page has been painted once
    bool versionCheckAfterPaint = false;  // the version GET waits for the first paint
    quint64 stepVisit = 0;                // the visit the step in progress belongs to
    bool versionSent = false;             // the minimum-version request of this visit is out
    QTimer *retryTimer;
};
