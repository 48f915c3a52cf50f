#include "OrvalonWizard.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "ApiManager.h"
#include "BuildSettings.h"
#include "CommandTicket.h"
#include "DeviceManager.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "NavigationItem.h"
#include "OwedCommand.h"
#include "WizardPage.h"

// What the close gives up (a command cut short, a release never confirmed). Never carries the
// station's secret.
Q_LOGGING_CATEGORY(lcWindow, "wizard.window")

QIcon appIcon()
{
    return QIcon(QStringLiteral(":/resources/HBQAppIcon.png"));
}

namespace {

// Cuts every connection of the signals the class mo declares itself (not those of its base
// classes, such as destroyed() or QThread::finished(), which the object relies on).
void cutDeclaredSignals(QObject *sender, const QMetaObject &mo)
{
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod method = mo.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            QObject::disconnect(sender, method, nullptr, QMetaMethod());
    }
}

} // namespace

OrvalonWizard::OrvalonWizard(const QString &appName, const QString &title, WizardServices services,
                             QWidget *parent)
    : QWidget(parent)
{
    services = WizardServices::withDefaults(services, appName);
    api = services.api;
    logManager = services.logManager;
    modulesManager = services.modulesManager;
    deviceManager = services.deviceManager;
    api->setParent(this);
    logManager->setParent(this);
    modulesManager->setParent(this);
    deviceManager->setParent(this);

    logManager->log(LogKey::System, osVersionText());

    // The texts' links point where this deployment says, before any page shows one.
    const DeploymentSettings &settings = api->settings();
    setLinkTargets(CatalogueLinks{settings.supportUrl, webAppUrl(settings), settings.signupUrl});

    pageStack = new QStackedWidget(this);
    pageStack->setObjectName(QStringLiteral("pageStack"));
    steps = new QList<StepEntry>;
    stepBar = new QHBoxLayout;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *main = new QVBoxLayout;
    main->addLayout(stepBar, 0);
    main->addWidget(line, 0);
    main->addWidget(pageStack, 1);
    main->setContentsMargins(0, 5, 0, 0);

    setWindowTitle(title);
    setLayout(main); // the window icon follows the first paint (paintEvent)

    connectDevice();
}

OrvalonWizard::~OrvalonWizard()
{
    // Pages first (they hold pointers to the services), then DeviceManager, whose worker
    // writes into the log and the registry, then the rest.
    delete pageStack;
    pageStack = nullptr;
    connectedPage = nullptr;
    delete deviceManager;
    deviceManager = nullptr;
    delete api;
    api = nullptr;
    delete modulesManager;
    modulesManager = nullptr;
    delete logManager;
    logManager = nullptr;
    delete steps;
    steps = nullptr;
}

void OrvalonWizard::setTimings(const Timings &t)
{
    timings = t;
}

WizardPage *OrvalonWizard::currentPage() const
{
    return qobject_cast<WizardPage *>(pageStack->currentWidget());
}

int OrvalonWizard::addPage(WizardPage *page, const QString &stepName)
{
    if (pageStack->count() > 0) {
        if (auto *last = qobject_cast<WizardPage *>(pageStack->widget(pageStack->count() - 1)))
            last->setNextButtonText();
    } else {
        connectPage(page);
    }
    page->setFinishButtonText();
    const int index = pageStack->addWidget(page);
    if (stepName.isEmpty())
        return index;

    for (StepEntry &entry : *steps) {
        if (entry.item->hasText(stepName)) {
            entry.pages.append(index);
            return index;
        }
    }
    const QString n = QString::number(steps->size() + 1);
    auto *item =
        new NavigationItem(stepName, QStringLiteral(":/resources/Step%1_Blue_Empty.png").arg(n),
                           QStringLiteral(":/resources/Step%1_Blue.png").arg(n));
    item->setObjectName(QStringLiteral("stepItem") + n);
    steps->append(StepEntry{item, {index}});
    stepBar->addWidget(item, 0, Qt::AlignHCenter);
    return index;
}

void OrvalonWizard::preparePage(int index)
{
    auto *page = qobject_cast<WizardPage *>(pageStack->widget(index));
    if (!page)
        return;
    connectPage(page);

    int current = -1;
    for (int i = 0; i < steps->size() && current < 0; ++i)
        if (steps->at(i).pages.contains(index))
            current = i;
    if (current < 0)
        return;
    for (int i = 0; i < steps->size(); ++i) {
        NavigationItem *item = steps->at(i).item;
        if (i < current)
            item->setPassed();
        else if (i == current)
            item->setCurrent();
        else
            item->setPending();
    }
}

void OrvalonWizard::setCurrentIndex(int index)
{
    switchTo(index, false);
}

void OrvalonWizard::setCurrentWidget(WizardPage *widget)
{
    switchTo(pageStack->indexOf(widget), false);
}

void OrvalonWizard::show()
{
    if (pageStack->count() > 0)
        switchTo(0, false);
    // A window manager places a window by the size it is first mapped with: it is mapped at
    // the size it keeps.
    if (!sizedForPages) {
        sizedForPages = true;
        fitToPages();
    }
    QWidget::show();
}

void OrvalonWizard::fitToPages()
{
    // Laid out before they are first entered, the later pages still show all of their parts
    // (a page hides what a step does not need only when it is entered), and the first page
    // keeps room for what it hides; so the stack's hint is that of the fullest state of the
    // largest page. The window takes that size once, before it is first shown, and keeps it:
    // no page switch or page state resizes it.
    for (int i = 0; i < pageStack->count(); ++i)
        if (auto *page = qobject_cast<WizardPage *>(pageStack->widget(i)))
            page->ensureLayout();
    ensurePolished(); // the hints as the shown window has them (show() would polish only now)
    QLayout *main = layout();
    main->activate();
    QSize wanted = sizeHint();
    if (main->hasHeightForWidth())
        wanted.setHeight(qMax(wanted.height(), main->totalHeightForWidth(wanted.width())));
    if (const QScreen *s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    resize(wanted.expandedTo(minimumSizeHint()));
}

void OrvalonWizard::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (iconPending) {
        // Nothing of the first page needs the icon: it is decoded once the first page is on
        // the screen, on the next turn of the event loop.
        iconPending = false;
        QTimer::singleShot(0, this, [this] { setWindowIcon(appIcon()); });
    }
}

void OrvalonWizard::quitRequest()
{
    // The close runs once: a second request would send the statistics again and restart the
    // wait.
    if (closing)
        return;
    closing = true;
    closeStage = CloseStage::Upload;

    // The page's chains stop here: none of its results is acted on, and no page result slot
    // stays on the cloud client, since each client method abandons the one in flight and the
    // upload must not be abandoned. The page whose visit began last is the one connected to the
    // window: a close requested inside its initializePage() comes before the stack shows it.
    if (connectedPage)
        connectedPage->endVisit();
    // Nor does a button of the page shown: a command it started now would take the worker
    // from the Wi-Fi release at the end of the close.
    pageStack->setEnabled(false);
    disconnect(api, &ApiManager::completed, nullptr, nullptr);
    connect(api, &ApiManager::completed, this, &OrvalonWizard::continueClose);

    if (!closeTimer) {
        closeTimer = new QTimer(this);
        closeTimer->setSingleShot(true);
    }
    disconnect(closeTimer, &QTimer::timeout, this, nullptr);
    connect(closeTimer, &QTimer::timeout, this, &OrvalonWizard::continueClose);
    closeTimer->stop();
    closeTimer->start(timings.closeWaitMs);

    const int rc =
        logManager->commit(deviceManager->deviceId(true), deviceManager->deviceSecret(true), api);
    if (rc != 0)
        continueClose();
}

void OrvalonWizard::closeEvent(QCloseEvent *event)
{
    event->ignore();
    quitRequest();
}

void OrvalonWizard::deviceError()
{
    restart(true);
}

void OrvalonWizard::netwInterfaceChange()
{
    // A box that held a loss and a change delivers both as it closes, the loss first: the
    // loss's restart reconnects and runs the restart page's whole chain, which a second
    // restart for the change would cut off.
    if (lossRestarted)
        return;
    restart(false);
}

void OrvalonWizard::fatalError(int my_errno)
{
    endSetup();
    showError(true, my_errno);
    quitRequest();
}

void OrvalonWizard::nextPageRequest()
{
    if (closing)
        return;
    const int current = pageStack->currentIndex();
    if (current + 1 == pageStack->count()) {
        finishWizard(currentPage());
        quitRequest();
    } else {
        switchTo(current + 1, false);
    }
}

bool OrvalonWizard::advanceClose(CloseStage from, CloseStage to)
{
    // Each stage ends once, by its event or its bound, whichever comes first.
    if (closeStage != from)
        return false;
    closeStage = to;
    closeTimer->stop();
    disconnect(closeTimer, &QTimer::timeout, this, nullptr);
    return true;
}

void OrvalonWizard::continueClose()
{
    if (!advanceClose(CloseStage::Upload, CloseStage::Command))
        return;
    disconnect(api, &ApiManager::completed, this, nullptr);

    // The release is handed over only to an idle manager, and only then is it known whether
    // there is an interface to release: a Wi-Fi start still running (or waiting for the ping)
    // brings it up as it ends. A ping started now would take the release's place, a command
    // still running is awaited rather than dropped, and so is a page's command that waits for
    // the ping (it takes the worker as the ping ends, before the ping's end reaches the
    // window). A firmware write is never cut short (the station would keep part of an image);
    // it reports each chunk, so the wait lasts as long as the write goes on. Without a session
    // nothing can bring the interface up: a connect that waits for the station is not awaited.
    // A command a caller still owes the station (a factory test's stop held behind the command
    // before it) goes out first, when that command ends within the same bound; its hand-over
    // gives its own command the whole bound again.
    deviceManager->stopPing();
    if (commandsPending() && deviceManager->isConnected()) {
        connect(deviceManager, &QThread::finished, this, &OrvalonWizard::commandEnded,
                Qt::UniqueConnection);
        connect(deviceManager, &DeviceManager::commandDropped, this, &OrvalonWizard::commandEnded,
                Qt::UniqueConnection);
        connect(deviceManager, &DeviceManager::fwUpdateProgress, closeTimer,
                qOverload<>(&QTimer::start), Qt::UniqueConnection);
        for (OwedCommand *owed : OwedCommand::of(deviceManager)) {
            connect(owed, &OwedCommand::handedOver, closeTimer, qOverload<>(&QTimer::start),
                    Qt::UniqueConnection);
            connect(owed, &OwedCommand::settled, this, &OrvalonWizard::commandEnded,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        }
        connect(closeTimer, &QTimer::timeout, this, &OrvalonWizard::commandWaitEnded);
        closeTimer->start(timings.commandWaitMs);
        // It may have ended between the look and the connection.
        if (commandsPending())
            return;
    }
    endOwedCommands();
    releaseWifi();
}

bool OrvalonWizard::commandsPending() const
{
    return deviceManager->isBusy() || !OwedCommand::of(deviceManager).isEmpty();
}

void OrvalonWizard::endOwedCommands()
{
    // The session ends here: what is still owed says in its own log why it never went out.
    for (OwedCommand *owed : OwedCommand::of(deviceManager))
        owed->sessionEnds();
}

void OrvalonWizard::commandEnded()
{
    // The end of a ping reaches the window after what waited for it has taken the worker; an
    // owed command is handed over at the end of the one before it.
    if (closeStage != CloseStage::Command || commandsPending())
        return;
    releaseWifi();
}

void OrvalonWizard::commandWaitEnded()
{
    if (closeStage != CloseStage::Command)
        return;
    if (deviceManager->isBusy())
        qCWarning(lcWindow,
                  "close: a station command still runs after %d ms; the close goes on "
                  "without it",
                  timings.commandWaitMs);
    endOwedCommands();
    releaseWifi();
}

void OrvalonWizard::releaseWifi()
{
    if (!advanceClose(CloseStage::Command, CloseStage::Release))
        return;
    disconnect(deviceManager, &QThread::finished, this, nullptr);
    disconnect(deviceManager, &DeviceManager::commandDropped, this, nullptr);
    disconnect(deviceManager, &DeviceManager::fwUpdateProgress, closeTimer, nullptr);
    for (OwedCommand *owed : OwedCommand::madeFor(deviceManager)) {
        disconnect(owed, nullptr, this, nullptr);
        disconnect(owed, nullptr, closeTimer, nullptr);
    }

    // disconnectDevice() aborts whatever is in flight, so the Wi-Fi release is awaited first
    // (with a bound: the station may be gone or refuse it).
    if (deviceManager->isWifiInitialised()) {
        if (!releaseTicket) {
            releaseTicket = new CommandTicket(deviceManager, this);
            connect(releaseTicket, &CommandTicket::dropped, this, &OrvalonWizard::releaseDropped);
        }
        connect(deviceManager, &DeviceManager::wifiReleaseOK, this, &OrvalonWizard::finishClose,
                Qt::UniqueConnection);
        connect(closeTimer, &QTimer::timeout, this, &OrvalonWizard::releaseWaitEnded);
        closeTimer->start(timings.releaseWaitMs);
        giveRelease();
        return;
    }
    finishClose();
}

void OrvalonWizard::giveRelease()
{
    releaseOut = releaseTicket->give([this] { deviceManager->wifiRelease(); });
}

void OrvalonWizard::releaseDropped()
{
    releaseOut = false;
    if (closeStage != CloseStage::Release)
        return;
    // Refused because the interface is down already: nothing is left to release.
    if (!deviceManager->isWifiInitialised()) {
        finishClose();
        return;
    }
    retryRelease();
}

void OrvalonWizard::retryRelease()
{
    disconnect(deviceManager, &QThread::finished, this, &OrvalonWizard::retryRelease);
    if (closeStage != CloseStage::Release)
        return;
    // Given again once nothing runs; the release's bound still ends the close in any case.
    if (deviceManager->isBusy()) {
        connect(deviceManager, &QThread::finished, this, &OrvalonWizard::retryRelease,
                Qt::UniqueConnection);
        return;
    }
    giveRelease();
}

void OrvalonWizard::releaseWaitEnded()
{
    if (closeStage != CloseStage::Release)
        return;
    if (releaseOut)
        qCWarning(lcWindow, "close: the Wi-Fi release was not confirmed within %d ms",
                  timings.releaseWaitMs);
    else
        qCWarning(lcWindow,
                  "close: the Wi-Fi release could not be handed over within %d ms; the "
                  "station's Wi-Fi may stay on",
                  timings.releaseWaitMs);
    finishClose();
}

void OrvalonWizard::finishClose()
{
    if (!advanceClose(CloseStage::Release, CloseStage::Done))
        return;
    disconnect(deviceManager, &DeviceManager::wifiReleaseOK, this, nullptr);
    disconnect(deviceManager, &QThread::finished, this, nullptr);
    if (releaseTicket)
        releaseTicket->forget();
    deviceManager->disconnectDevice();
    emit quitApp();
}

void OrvalonWizard::switchTo(int index, bool reinitialize)
{
    // No page starts a visit once closing: its requests would abandon the statistics upload.
    if (closing || index < 0 || index >= pageStack->count())
        return;
    auto *page = qobject_cast<WizardPage *>(pageStack->widget(index));
    if (!page)
        return;
    // A page may ask for another page from inside its initializePage(): that later switch
    // has then shown its page, and this one must not set the stack back.
    const quint64 generation = ++switchGeneration;
    page->ensureLayout(); // a page switch before the first paint: laid out now
    preparePage(index);
    if (reinitialize)
        page->reinitializePage();
    else
        page->initializePage();
    if (generation == switchGeneration && !closing) {
        // The new page takes the focus while the old one still shows: hidden with the focus,
        // the old page would hand it to the stack's next pane first, and a listener would hear
        // that nameless pane before every page.
        page->show();
        page->takeFocus();
        pageStack->setCurrentIndex(index);
    }
}

void OrvalonWizard::restart(bool withBox)
{
    // Once the close has begun (or a fatal error started it), it runs to its end.
    if (closing || fatal)
        return;
    cutServices();
    if (connectedPage)
        connectedPage->endVisit();
    if (withBox)
        showError(false, 0);
    deviceManager->resetSignalState();
    connectDevice();
    switchTo(pageStack->indexOf(restartPage()), !withBox);
    if (withBox && !lossRestarted) {
        // Until the delivery that brought the loss has returned.
        lossRestarted = true;
        QTimer::singleShot(0, this, [this] { lossRestarted = false; });
    }
}

void OrvalonWizard::endSetup()
{
    // From here on a station loss or interface change neither restarts nor cuts the close.
    fatal = true;
}

void OrvalonWizard::cutServices()
{
    cutDeclaredSignals(deviceManager, DeviceManager::staticMetaObject);
    cutDeclaredSignals(api, ApiManager::staticMetaObject);
    disconnect(api, &QNetworkAccessManager::finished, nullptr, nullptr);
}

void OrvalonWizard::connectDevice()
{
    connect(deviceManager, &DeviceManager::deviceError, this, &OrvalonWizard::deviceError,
            Qt::UniqueConnection);
    connect(deviceManager, &DeviceManager::netwInterfaceChange, this,
            &OrvalonWizard::netwInterfaceChange, Qt::UniqueConnection);
    connect(deviceManager, &DeviceManager::fatalError, this, &OrvalonWizard::fatalError,
            Qt::UniqueConnection);
}

void OrvalonWizard::connectPage(WizardPage *page)
{
    // Only the three signals: a concrete window's own links to a page (the connection page's
    // grant error) outlive the page's visits.
    if (connectedPage && connectedPage != page) {
        disconnect(connectedPage, &WizardPage::goToNextPage, this, nullptr);
        disconnect(connectedPage, &WizardPage::goToPage, this, nullptr);
        disconnect(connectedPage, &WizardPage::requestQuit, this, nullptr);
    }
    connectedPage = page;
    connect(page, &WizardPage::goToNextPage, this, &OrvalonWizard::nextPageRequest,
            Qt::UniqueConnection);
    connect(page, &WizardPage::goToPage, this, &OrvalonWizard::setCurrentWidget,
            Qt::UniqueConnection);
    connect(page, &WizardPage::requestQuit, this, &OrvalonWizard::quitRequest,
            Qt::UniqueConnection);
}
