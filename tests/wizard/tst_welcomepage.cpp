// The welcome page in the real window against the fake cloud: the minimum-version check (what
// counts as a number, what stops the wizard, what counts as no answer), the ping with its
// retries, the manufacturing mode that skips both, and the statistics switch.

#include "ApiManager.h"
#include "BuildSettings.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ReadAloud.h"
#include "WaitUntil.h"
#include "WizardKit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

const QByteArray kVersionPath = "/OrvalonWizard_MinVersion.txt";
const QByteArray kPingPath = "/mgt/ping";

// Expects the one warning of a failed request (none when cause is empty).
void expectFailureLine(const QString &cause)
{
    if (!cause.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, FakeCloud::failureWarning(cause));
}

} // namespace

class TstWelcomePage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void versionCheck_data();
    void versionCheck();
    void redirect_data();
    void redirect();
    void redirectLoopStops();
    void pingRetriesUntilAnswered();
    void manufacturingModeSkipsChecks();
    void staleVersionReplyIgnored();
    void versionRequestEndsWithVisit();
    void statisticsSwitch_data();
    void statisticsSwitch();
    void keyboardStartsOnStatisticsBox_data();
    void keyboardStartsOnStatisticsBox();
    void readyKeepsFocusMovedMeanwhile();
    void tabHeardOnceOnTheInput_data();
    void tabHeardOnceOnTheInput();
    void checksHeardOnTheirStatus();

private:
    // The window over the simulated station and the fake cloud, not shown yet, with a short
    // retry interval.
    void make(int mode);
    // On the page itself: other pages have a "statusLabel" too.
    QLabel *status() const { return page()->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    QWidget *spinner() const { return f->find(QStringLiteral("spinner")); }
    QPushButton *next() const
    {
        return page()->findChild<QPushButton *>(QStringLiteral("nextButton"));
    }
    QCheckBox *statsBox() const { return f->find<QCheckBox>(QStringLiteral("statsBox")); }
    WelcomePage *page() const { return &f->wizard->welcomePage; }
    QString readyText() const
    {
        return composeRich(MessageId(13), QStringLiteral("Next"), MessageId(14));
    }
    bool isReady() const;
    bool isTooOld() const;
    // Waits until a request of the test's own has reached the fake: the requests the page
    // sent before it have had their chance to arrive.
    bool settle();

    std::unique_ptr<WizardFixture> f;
};

void TstWelcomePage::init()
{
    // The offscreen platform's note on size hints is noise; any other warning is a fault.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$)")));
}

void TstWelcomePage::cleanup()
{
    if (f) {
        // The welcome page shows no box, whatever the network does.
        QCOMPARE(f->answers.shown().size(), 0);
    }
    f.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstWelcomePage::make(int mode)
{
    f = std::make_unique<WizardFixture>(mode);
    page()->setRetryInterval(20);
}

bool TstWelcomePage::isReady() const
{
    return status()->text() == readyText() && next()->isEnabled() && !spinner()->isVisible() &&
           f->find(QStringLiteral("cableImage"))->isVisible() &&
           f->find(QStringLiteral("cableText"))->isVisible() && statsBox()->isVisible();
}

bool TstWelcomePage::isTooOld() const
{
    return status()->text() == composeRichLink(MessageId(35), downloadUrl(f->api()->settings()),
                                               text(42), MessageId(36));
}

bool TstWelcomePage::settle()
{
    QNetworkAccessManager probe;
    QNetworkRequest req(QUrl(f->cloud.baseUrl() + QStringLiteral("/settle")));
    QSslConfiguration ssl = req.sslConfiguration();
    ssl.setCaCertificates(FakeCloud::trustedCaCertificates());
    req.setSslConfiguration(ssl);
    std::unique_ptr<QNetworkReply> rep(probe.get(req));
    return waitUntil([&] { return rep->isFinished(); }) &&
           !f->cloud.requestsTo("/settle").isEmpty();
}

void TstWelcomePage::versionCheck_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus"); // 0: 200
    QTest::addColumn<QString>("how");    // "", "drop", "hang", "unsized", "pieces", "drip"
    QTest::addColumn<bool>("tooOld");
    QTest::addColumn<QString>("logged"); // the cause in the failure's warning, if any

    QTest::newRow("equal") << QByteArray("27648") << 0 << "" << false << QString();
    QTest::newRow("equal, line feed") << QByteArray("27648\n") << 0 << "" << false << QString();
    QTest::newRow("older minimum") << QByteArray("27000") << 0 << "" << false << QString();
    QTest::newRow("newer") << QByteArray("27649") << 0 << "" << true << QString();
    QTest::newRow("newer, spaces around") << QByteArray(" 27700 ") << 0 << "" << true << QString();
    QTest::newRow("newer, CRLF and tab")
        << QByteArray("\t27649\r\n") << 0 << "" << true << QString();
    QTest::newRow("newer, 32-bit maximum")
        << QByteArray("2147483647") << 0 << "" << true << QString();
    QTest::newRow("trailing letter") << QByteArray("27649x") << 0 << "" << false << QString();
    QTest::newRow("two numbers") << QByteArray("27649 27650") << 0 << "" << false << QString();
    QTest::newRow("hexadecimal") << QByteArray("0x6C01") << 0 << "" << false << QString();
    QTest::newRow("NUL inside") << QByteArray("27649\0"
                                              "1",
                                              7)
                                << 0 << "" << false << QString();
    QTest::newRow("empty") << QByteArray("") << 0 << "" << false << QString();
    QTest::newRow("negative") << QByteArray("-1") << 0 << "" << false << QString();
    QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << 0 << "" << false << QString();
    QTest::newRow("beyond 32 bits by one")
        << QByteArray("2147483648") << 0 << "" << false << QString();
    // Over 4 KiB: a number padded with white space would read as "too old" if read whole. Cut
    // as soon as it shows too long (announced, arrived whole, or in pieces): no answer, and a
    // failure of the exchange, said as for any reply over its cap.
    const QString overCap = QStringLiteral("reply over 4096 bytes");
    QTest::newRow("too long") << QByteArray("27649") + QByteArray(5000, ' ') << 0 << "" << false
                              << overCap;
    QTest::newRow("too long, no length")
        << QByteArray("27649") + QByteArray(100000, ' ') << 0 << "unsized" << false << overCap;
    QTest::newRow("too long, in pieces")
        << QByteArray("27649") + QByteArray(100000, ' ') << 0 << "pieces" << false << overCap;
    QTest::newRow("4 KiB exactly")
        << QByteArray("27649") + QByteArray(4091, ' ') << 0 << "" << true << QString();
    QTest::newRow("404") << QByteArray("27649") << 404 << "" << false << "HTTP 404 ";
    QTest::newRow("500") << QByteArray("27649") << 500 << "" << false << "HTTP 500 ";
    QTest::newRow("connection dropped")
        << QByteArray("27649") << 0 << "drop" << false << ".*RemoteHostClosedError";
    QTest::newRow("time-out") << QByteArray("27649") << 0 << "hang" << false
                              << "no data for 300 ms";
    // A byte every 20 ms (a failing proxy): never silent for long, never done.
    QTest::newRow("dripping") << QByteArray("27649") + QByteArray(1000, ' ') << 0 << "drip" << false
                              << "no end within 300 ms";
}

// Newer than this build stops the wizard with the download link and sends no ping; every
// other reply (equal, older, not a number, too long, an HTTP or network failure, one that
// never ends) is no restriction: one ping, then ready. A failure of the exchange is said once.
void TstWelcomePage::versionCheck()
{
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, how);
    QFETCH(bool, tooOld);
    QFETCH(QString, logged);

    make(NormalMode);
    expectFailureLine(logged);
    FakeCloud::Script script;
    script.status = httpStatus;
    script.body = body;
    script.contentType = "text/plain";
    script.drop = how == QLatin1String("drop");
    script.hang = how == QLatin1String("hang");
    script.unsized = how == QLatin1String("unsized");
    if (how == QLatin1String("pieces")) {
        script.dripChunks = 25;
        script.dripIntervalMs = 20;
    } else if (how == QLatin1String("drip")) {
        script.dripChunks = int(body.size());
        script.dripIntervalMs = 20;
        // Only the version text's bound is short: the ping after it keeps its own.
        f->api()->setRequestTimeout(300, QString::fromLatin1(kVersionPath));
    }
    f->cloud.setScript(kVersionPath, script);
    if (script.hang)
        f->api()->setTransferTimeout(300);
    f->wizard->show();
    // The page starts checking: row 12 with the spinner, Next disabled, extras hidden.
    QCOMPARE(status()->text(), text(12));
    QVERIFY(spinner()->isVisible());
    QVERIFY(!next()->isEnabled());
    QVERIFY(!statsBox()->isVisible());
    // The short inactivity bound is the version text's alone: the ping after it is sent with
    // the real one, so a slow ping on a loaded machine is not cut and sent again.
    if (script.hang) {
        QVERIFY(waitUntil([&] { return !f->cloud.requestsTo(kVersionPath).isEmpty(); }, 10000));
        f->api()->setTransferTimeout(ApiManager::kTransferTimeoutMs);
    }

    if (tooOld) {
        QVERIFY(waitUntil([&] { return isTooOld(); }, 10000));
        QVERIFY(status()->text().contains(QStringLiteral("href=\"") +
                                          downloadUrl(f->api()->settings()).toHtmlEscaped()));
        QVERIFY(!spinner()->isVisible());
        QVERIFY(settle());
        QVERIFY(f->cloud.requestsTo(kPingPath).isEmpty());
        QVERIFY(!next()->isEnabled());
        QVERIFY(!statsBox()->isVisible());
    } else {
        QVERIFY2(waitUntil([&] { return isReady(); }, 10000), qPrintable(status()->text()));
        QVERIFY(settle());
        QCOMPARE(f->cloud.requestsTo(kPingPath).size(), 1);
    }
    // One GET (the toolkit itself resends a GET whose connection closed before any answer).
    if (!script.drop)
        QCOMPARE(f->cloud.requestsTo(kVersionPath).size(), 1);
}

void TstWelcomePage::redirect_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("tooOld");
    QTest::addColumn<QString>("logged");
    QTest::newRow("to https: followed") << "https" << true << QString();
    QTest::newRow("to http: refused") << "http" << false << ".*InsecureRedirectError";
}

// The version file may move to another https address; a redirect to plain http is not
// followed (its answer could be anyone's), so the check counts as no answer.
void TstWelcomePage::redirect()
{
    QFETCH(QString, scheme);
    QFETCH(bool, tooOld);
    QFETCH(QString, logged);
    make(NormalMode);
    expectFailureLine(logged);
    FakeCloud::Script moved;
    moved.status = 302;
    moved.headers << qMakePair(
        QByteArray("Location"),
        (scheme + QStringLiteral("://") + f->cloud.host() + QStringLiteral("/moved.txt")).toUtf8());
    f->cloud.setScript(kVersionPath, moved);
    FakeCloud::Script target;
    target.status = 200;
    target.body = "27649";
    f->cloud.setScript("/moved.txt", target);
    f->wizard->show();

    if (tooOld) {
        QVERIFY(waitUntil([&] { return isTooOld(); }, 10000));
        QCOMPARE(f->cloud.requestsTo("/moved.txt").size(), 1);
    } else {
        QVERIFY(waitUntil([&] { return isReady(); }, 10000));
        QVERIFY(f->cloud.requestsTo("/moved.txt").isEmpty());
    }
}

// A version file that redirects to itself is given up after five redirects, the limit the
// page asks for, and counts as no answer.
void TstWelcomePage::redirectLoopStops()
{
    make(NormalMode);
    expectFailureLine(QStringLiteral("more than 5 redirects"));
    FakeCloud::Script loop;
    loop.status = 302;
    loop.headers << qMakePair(QByteArray("Location"),
                              (f->cloud.baseUrl() + QString::fromLatin1(kVersionPath)).toUtf8());
    f->cloud.setScript(kVersionPath, loop);
    f->wizard->show();
    QVERIFY2(waitUntil([&] { return isReady(); }, 10000), qPrintable(status()->text()));
    QCOMPARE(f->cloud.requestsTo(kVersionPath).size(), 1 + 5);
}

// Without the cloud the page retries once per interval, shows row 15 with the spinner still
// turning after the first failure, and sends exactly one ping per result: a result slot
// linked again on each retry would multiply the pings. The failure is said once, not once
// per retry.
void TstWelcomePage::pingRetriesUntilAnswered()
{
    make(NormalMode);
    expectFailureLine(QStringLiteral("HTTP 503 "));
    FakeCloud::Script down;
    down.status = 503;
    f->cloud.setScript(kPingPath, down);
    int pings = 0;
    QString statusAfterFirstFailure;
    bool spinnerAfterFirstFailure = false;
    connect(&f->cloud, &FakeCloud::requestReceived, this, [&](const QByteArray &path) {
        if (path != kPingPath)
            return;
        if (++pings == 2) {
            // The first failure has been handled by the time its retry arrives.
            statusAfterFirstFailure = status()->text();
            spinnerAfterFirstFailure = spinner()->isVisible();
            f->cloud.clearScripts(); // the third ping is answered
        }
    });
    f->wizard->show();

    QVERIFY2(waitUntil([&] { return isReady(); }, 10000), qPrintable(status()->text()));
    QCOMPARE(statusAfterFirstFailure, text(15));
    QVERIFY(spinnerAfterFirstFailure);
    QVERIFY(settle());
    QCOMPARE(f->cloud.requestsTo(kPingPath).size(), 3);
}

// The factory has no Internet: no request at all, Next enabled as soon as the page shows.
void TstWelcomePage::manufacturingModeSkipsChecks()
{
    make(MfgMode);
    f->wizard->show();
    QVERIFY(isReady());
    QVERIFY(settle());
    QCOMPARE(f->cloud.requests().size(), 1); // the test's own
}

// A version reply of a visit the window has cut off (restart) does not decide the next visit:
// the first visit's "too old" arrives while the second visit's check is still out.
void TstWelcomePage::staleVersionReplyIgnored()
{
    make(NormalMode);
    FakeCloud::Script first;
    first.body = "27649";
    first.delayMs = 200;
    f->cloud.setScript(kVersionPath, first);
    f->wizard->show();
    QVERIFY(waitUntil([&] { return f->cloud.requestsTo(kVersionPath).size() == 1; }));

    FakeCloud::Script second;
    second.body = "27648";
    second.delayMs = 600;
    f->cloud.setScript(kVersionPath, second);
    page()->endVisit();
    page()->initializePage();
    QVERIFY(waitUntil([&] { return isReady() || isTooOld(); }, 10000));
    QVERIFY2(isReady(), qPrintable(status()->text()));
    QCOMPARE(f->cloud.requestsTo(kVersionPath).size(), 2);
    QVERIFY(settle());
    QCOMPARE(f->cloud.requestsTo(kPingPath).size(), 1);
}

// A version request nobody waits for any more (the window cut the page off) is ended, not left
// to run on and have its failure said: the fake, holding its reply, sees the connection closed.
void TstWelcomePage::versionRequestEndsWithVisit()
{
    make(NormalMode);
    FakeCloud::Script held;
    held.holdAfterBytes = 0;
    f->cloud.setScript(kVersionPath, held);
    QSignalSpy ended(&f->cloud, &FakeCloud::lateReplyEnded);
    f->wizard->show();
    QVERIFY(waitUntil([&] { return f->cloud.requestsTo(kVersionPath).size() == 1; }));
    page()->endVisit();
    QVERIFY(waitUntil([&] { return f->cloud.openConnections() == 0; }));
    f->cloud.releaseHeld(kVersionPath);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first(), (QVariantList{kVersionPath, false}));
    QVERIFY(settle());
    QCOMPARE(f->cloud.requestsTo(kPingPath).size(), 0);
}

void TstWelcomePage::statisticsSwitch_data()
{
    QTest::addColumn<bool>("enabledOnEntry");
    QTest::newRow("entered with statistics on") << true;
    QTest::newRow("entered with statistics off") << false;
}

// The box shows the log's switch on entry and drives it at once; partially checked is off.
void TstWelcomePage::statisticsSwitch()
{
    QFETCH(bool, enabledOnEntry);
    make(MfgMode);
    f->log()->enableLog(enabledOnEntry ? Qt::Checked : Qt::Unchecked);
    f->wizard->show();
    QCheckBox *box = statsBox();
    QCOMPARE(box->isChecked(), enabledOnEntry);
    QCOMPARE(f->log()->isEnabled(), enabledOnEntry);

    box->click();
    QCOMPARE(f->log()->isEnabled(), !enabledOnEntry);
    box->click();
    QCOMPARE(f->log()->isEnabled(), enabledOnEntry);
    box->setCheckState(Qt::PartiallyChecked);
    QVERIFY(!f->log()->isEnabled());
    box->setCheckState(Qt::Checked);
    QVERIFY(f->log()->isEnabled());
}

void TstWelcomePage::keyboardStartsOnStatisticsBox_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("after-the-checks") << int(NormalMode);
    QTest::newRow("manufacturing") << int(MfgMode);
}

// The page opens, and is ready, with the focus on the statistics box: Space ticks and unticks
// it and Tab goes on to Next below it. Guards against a page whose only
// input appears after the checks with the focus left on the page itself (Space does nothing,
// the first Tab goes to Next).
void TstWelcomePage::keyboardStartsOnStatisticsBox()
{
    QFETCH(int, mode);
    make(mode);
    f->log()->enableLog(Qt::Checked);
    f->wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(f->wizard.get()));
    QVERIFY(waitUntil([&] { return isReady(); }, 10000));
    QCOMPARE(QApplication::focusWidget(), statsBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!statsBox()->isChecked());
    QVERIFY(!f->log()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(statsBox()->isChecked());
    QVERIFY(f->log()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), statsBox());
    f->wizard->hide();
}

// While the checks run, the user puts the focus on an input of the window outside the page (a
// field the test adds beside the page): the page that becomes ready leaves it there. Guards
// against a page whose input, as it appears, takes the focus from wherever the user moved it.
void TstWelcomePage::readyKeepsFocusMovedMeanwhile()
{
    make(NormalMode);
    FakeCloud::Script down;
    down.status = 503;
    f->cloud.setScript(kPingPath, down);
    expectFailureLine(QStringLiteral("HTTP 503 "));
    auto *elsewhere = new QLineEdit(f->wizard.get());
    elsewhere->setObjectName(QStringLiteral("elsewhere"));
    f->wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(f->wizard.get()));
    // Still checking: the ping is refused until the focus has moved.
    QVERIFY(waitUntil([&] { return f->cloud.requestsTo(kPingPath).size() >= 1; }, 10000));
    QVERIFY(!isReady());
    elsewhere->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), elsewhere);
    f->cloud.clearScripts();
    QVERIFY2(waitUntil([&] { return isReady(); }, 10000), qPrintable(status()->text()));
    QCOMPARE(QApplication::focusWidget(), elsewhere);
    f->wizard->hide();
}

void TstWelcomePage::tabHeardOnceOnTheInput_data()
{
    QTest::addColumn<bool>("backward");
    QTest::newRow("tab") << false;
    QTest::newRow("shift-tab") << true;
}

// Tab and Shift+Tab between Next and the statistics box are each heard once, on the box or on
// Next. Guards against the text "Please click Next." taking a focus event of its own after the
// box's, so that a screen reader holds the text while the keys go to the box.
void TstWelcomePage::tabHeardOnceOnTheInput()
{
    QFETCH(bool, backward);
    make(NormalMode);
    f->wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(f->wizard.get()));
    QVERIFY(waitUntil([&] { return isReady(); }, 10000));
    const int key = backward ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers mod = backward ? Qt::ShiftModifier : Qt::NoModifier;
    for (QWidget *expected : {static_cast<QWidget *>(next()), static_cast<QWidget *>(statsBox())}) {
        const QString fault = readaloud::heardOneMove(key, mod);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    f->wizard->hide();
}

// While the checks run, the focus is on the text that names them ("Checking network
// connection..."), and goes to the statistics box once it appears. Guards against the focus
// held on the page's own pane, which reads no name, during the checks.
void TstWelcomePage::checksHeardOnTheirStatus()
{
    make(NormalMode);
    // The ping is held until the test lets it go, so the checks are still running when the
    // focus is read.
    FakeCloud::Script held;
    held.holdAfterBytes = 0;
    f->cloud.setScript(kPingPath, held);
    f->wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(f->wizard.get()));
    QVERIFY(waitUntil([&] { return f->cloud.requestsTo(kPingPath).size() >= 1; }, 10000));
    QVERIFY(!isReady());
    // The checks are still held: their text takes the focus once they have lasted a moment.
    QTRY_COMPARE(QApplication::focusWidget(), status());
    QCOMPARE(readaloud::name(QApplication::focusWidget()), text(12));
    f->cloud.releaseHeld(kPingPath);
    QVERIFY2(waitUntil([&] { return isReady(); }, 10000), qPrintable(status()->text()));
    QCOMPARE(QApplication::focusWidget(), statsBox());
    f->wizard->hide();
}

QTEST_MAIN(TstWelcomePage)
#include "tst_welcomepage.moc"
