// The manufacturing-test dialog's frame: tabs by product id, the reset on a tab change, the
// start and stop dispatch, the boxes and the close path.

#include "MfgTestDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "CommandTicket.h"
#include "DeviceManager.h"
#include "MessageCatalogue.h"
#include "MfgHeldStop.h"
#include "MfgLog.h"
#include "MfgTestTexts.h"
#include "MyLoader.h"
#include "SafeMessageBox.h"

Q_LOGGING_CATEGORY(lcMfgTest, "mfgtest")

namespace {

constexpr int kDialogHeight = 520;
// A close waits this long at most for the reply of the stop it sent.
constexpr int kCloseBoundMs = 5000;

QPushButton *frameButton(const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(objectName));
    // Return in a field must never start a test, a reboot or the close.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The widgets of a layout that Tab stops at, in the order the layout shows them: a grid row
// by row and left to right, a box in its own order.
void appendTabStops(QLayout *layout, QList<QWidget *> &stops)
{
    if (!layout)
        return;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    QList<std::pair<std::pair<int, int>, QLayoutItem *>> items;
    for (int i = 0; i < layout->count(); i++) {
        int row = i, column = 0, rowSpan = 0, columnSpan = 0;
        if (grid)
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        items.append({{row, column}, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &item : items) {
        if (QWidget *w = item.second->widget()) {
            if (w->focusPolicy() & Qt::TabFocus)
                stops.append(w);
        } else {
            appendTabStops(item.second->layout(), stops);
        }
    }
}

} // namespace

// ---- pure helpers ----

bool MfgTestDialog::hasRfTab(int productId)
{
    return productId != 0xEE;
}

bool MfgTestDialog::hasBleTab(int productId)
{
    return productId == 0xF6 || productId == 0xEF;
}

std::array<MfgTabKind, 4> MfgTestDialog::tabKindsFor(int productId)
{
    std::array<MfgTabKind, 4> kinds{{MFG_TAB_NONE, MFG_TAB_NONE, MFG_TAB_NONE, MFG_TAB_NONE}};
    size_t n = 0;
    kinds[n++] = MFG_TAB_WIFI;
    if (hasRfTab(productId))
        kinds[n++] = MFG_TAB_RF;
    if (productId != 0xEC)
        kinds[n++] = MFG_TAB_BT;
    if (hasBleTab(productId))
        kinds[n++] = MFG_TAB_BLE;
    return kinds;
}

// ---- construction ----

MfgTestDialog::MfgTestDialog(DeviceManager *dm, QWidget *parent)
    : QDialog(parent), deviceManager(dm)
{
    setObjectName(QStringLiteral("mfgTestDialog"));
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    startButton = frameButton("startButton", this);
    stopButton = frameButton("stopButton", this);
    loader = new MyLoader;
    loader->setObjectName(QStringLiteral("loader"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    exitButton = frameButton("exitButton", this);
    exitButton->setText(mfgText(MfgText::Exit));

    // Every page is built with the dialog as parent, so a page the product does not show is
    // released with the dialog; addTab takes the shown ones over.
    QWidget *pages[4] = {buildWifiTab(), buildRfTab(), buildBtTab(), buildBleTab()};
    alignFieldColumns(pages);
    orderTabStops(pages);
    const char *labels[4] = {MfgText::TabWifi, MfgText::TabRf, MfgText::TabBt, MfgText::TabBle};
    tabKinds = tabKindsFor(deviceManager->productId());
    for (MfgTabKind kind : tabKinds) {
        if (kind == MFG_TAB_NONE)
            continue;
        tabWidget->addTab(pages[kind], mfgText(labels[kind]));
        pages[kind] = nullptr;
    }
    for (QWidget *unused : pages)
        if (unused)
            unused->hide();
    // Connected only now: adding the first tab made it current.
    connect(tabWidget, &QTabWidget::currentChanged, this, &MfgTestDialog::tabChanged);

    // The deferred-test row: built, never placed (grid row 1 stays empty).
    auto *deferredRow = new QWidget(this);
    deferredRow->setObjectName(QStringLiteral("deferredRow"));
    auto *deferredBox = new QHBoxLayout(deferredRow);
    deferredBox->addWidget(new QLabel(mfgText(MfgText::DeferredLabel), deferredRow), 0);
    deferredCheck = new QCheckBox(deferredRow);
    deferredCheck->setObjectName(QStringLiteral("deferredCheck"));
    deferredBox->addWidget(deferredCheck, 1, Qt::AlignLeft);
    deferredRow->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(tabWidget, 0, 0, 1, 2);
    // The buttons keep their natural width (Start and Stop on the left, Exit on the right), and
    // the spare height goes to the tabs, whose last row takes it: no empty band under Start.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton, 0);
    buttons->addWidget(stopButton, 0);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // The busy indicator and the status line come and go while a test starts, runs and stops:
    // their row keeps the room of both at all times, so no button moves under the pointer.
    QSizePolicy keptWhenHidden = loader->sizePolicy();
    keptWhenHidden.setRetainSizeWhenHidden(true);
    loader->setSizePolicy(keptWhenHidden);
    statusLabel->setMinimumHeight(statusLabel->fontMetrics().height());
    grid->addWidget(loader, 3, 0);
    grid->addWidget(statusLabel, 3, 1);
    grid->addWidget(exitButton, 4, 0, 1, 2, Qt::AlignRight);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);

    connect(exitButton, &QPushButton::clicked, this, &MfgTestDialog::quit);
    connect(startButton, &QPushButton::clicked, this, &MfgTestDialog::startTest);
    connect(stopButton, &QPushButton::clicked, this, &MfgTestDialog::stopTest);
    connect(deviceManager, &DeviceManager::deferredMfgSent, this, &MfgTestDialog::stopTest);
    connect(deviceManager, &DeviceManager::mfgError, this, &MfgTestDialog::quitOnError);
    connect(deviceManager, &DeviceManager::wifiMfgStatus, this,
            &MfgTestDialog::updateWifiMfgStatus);
    connect(deviceManager, &DeviceManager::finished, this, &MfgTestDialog::workerFinished);
    startTicket = new CommandTicket(deviceManager, this);
    connect(startTicket, &CommandTicket::dropped, this, &MfgTestDialog::startDropped);
    openingTicket = new CommandTicket(deviceManager, this);
    connect(openingTicket, &CommandTicket::dropped, this, &MfgTestDialog::openingSetDropped);
    connect(deviceManager, &DeviceManager::btMfgStatus, this, &MfgTestDialog::updateBtMfgStatus);
    connect(deviceManager, &DeviceManager::bleMfgStatus, this, &MfgTestDialog::updateBleMfgStatus);

    closeBound = new QTimer(this);
    closeBound->setSingleShot(true);
    closeBound->setInterval(kCloseBoundMs);
    connect(closeBound, &QTimer::timeout, this, [this] {
        if (!closing)
            return;
        // The bound ends the wait for the stop's reply, not the stop: one that may still go out
        // (held behind a start that has not answered yet, on its own connection) goes first,
        // the dialog waiting for that one more bound at most (a station that never answers the
        // start would hold it for the whole reply wait).
        if (stop && stop->mayGoOut() && !closeBoundOver) {
            closeBoundOver = true;
            closeBound->start();
            return;
        }
        closeNow();
    });

    setFixedHeight(qMax(kDialogHeight, sizeHint().height()));
    setWindowTitle(QString::fromUtf8(uiText(MsgWizardTitle)));
}

MfgTestDialog::~MfgTestDialog() = default;

MfgTestDialog *MfgTestDialog::create(DeviceManager *deviceManager, QWidget *parent)
{
    auto *dialog = new MfgTestDialog(deviceManager, parent);
    dialog->initAndOpen();
    return dialog;
}

QGridLayout *MfgTestDialog::tabGrid(QWidget *page, const char *title)
{
    auto *grid = new QGridLayout(page);
    // The labels' column keeps its natural width; the fields take the rest.
    grid->setColumnStretch(1, 1);
    auto *titleLabel = new QLabel(mfgText(title), page);
    grid->addWidget(titleLabel, 0, 0, 1, 2, Qt::AlignCenter);
    return grid;
}

void MfgTestDialog::alignFieldColumns(QWidget *const (&pages)[4])
{
    // One label column width on every tab, so the fields start at one x whichever tab shows.
    QList<QGridLayout *> grids;
    int width = 0;
    for (QWidget *page : pages) {
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        if (!grid)
            continue;
        grids.append(grid);
        for (int i = 0; i < grid->count(); i++) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            if (row > 0 && column == 0 && columnSpan == 1)
                width = qMax(width, grid->itemAt(i)->sizeHint().width());
        }
    }
    for (QGridLayout *grid : grids)
        grid->setColumnMinimumWidth(0, width);
}

void MfgTestDialog::orderTabStops(QWidget *const (&pages)[4])
{
    // The buttons are made before the tabs, so the focus chain would visit them first. The
    // pages of the other tabs are hidden: Tab passes over their fields.
    QList<QWidget *> chain{tabWidget->tabBar()};
    for (QWidget *page : pages)
        appendTabStops(page->layout(), chain);
    chain << startButton << stopButton << exitButton;
    for (qsizetype i = 1; i < chain.size(); i++)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    startButton->installEventFilter(this);
    stopButton->installEventFilter(this);
}

bool MfgTestDialog::focusNextPrevChild(bool next)
{
    // Qt moves the focus on along the chain when its widget is disabled, and would give it to
    // Exit when Start disables itself before Stop is enabled: the operator's next Space ("stop
    // it") would end factory mode with the radio on. This runs as Start or Stop is disabled
    // under the focus, before a listener is told it is: the focus goes to the status text,
    // which says what the test is doing now (each start and stop sets it before it disables
    // its button), and rests there until Start or Stop is enabled again (eventFilter). With no
    // text to hear, it goes to the other button if that one can take it, else to the dialog.
    QWidget *leaving = focusWidget();
    if ((leaving == startButton || leaving == stopButton) && !leaving->isEnabled()) {
        QPushButton *other = leaving == startButton ? stopButton : startButton;
        if (!statusLabel->text().isEmpty()) {
            focusParked = true;
            statusLabel->setFocus(Qt::OtherFocusReason);
        } else if (other->isEnabled() && other->isVisible()) {
            other->setFocus(Qt::OtherFocusReason);
        } else {
            focusParked = true;
            setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

bool MfgTestDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (focusParked && event->type() == QEvent::EnabledChange &&
        (watched == startButton || watched == stopButton)) {
        auto *button = static_cast<QPushButton *>(watched);
        if (focusWidget() != statusLabel && focusWidget() != this) {
            focusParked = false; // the operator has moved on
        } else if (button->isEnabled()) {
            // Given once the button has told it is enabled (after this event): a focus given
            // now would be heard on a button still unavailable.
            QMetaObject::invokeMethod(
                this,
                [this, button = QPointer<QPushButton>(button)] {
                    const bool parked = focusWidget() == statusLabel || focusWidget() == this;
                    if (!focusParked || closing || !button || !parked)
                        return;
                    if (button->isEnabled() && button->isVisible()) {
                        focusParked = false;
                        button->setFocus(Qt::OtherFocusReason);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MfgTestDialog::initAndOpen()
{
    selectTabOfKind(MFG_TAB_WIFI);
    setOtherTabsEnabled(true, MFG_TAB_NONE);
    tabChanged(tabWidget->currentIndex());
    // The connection page's own chain (country set, then read and test the stored network
    // configuration) would run again on this set: the test page owns the station now.
    QObject::disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, nullptr, nullptr);
    // An earlier dialog's stop still carried holds the worker, and the set would be dropped
    // behind it: it goes once that stop has ended.
    if (MfgHeldStop *earlier = MfgHeldStop::carried(deviceManager, this))
        connect(earlier, &OwedCommand::settled, this, &MfgTestDialog::sendOpeningSet,
                Qt::QueuedConnection);
    else
        sendOpeningSet();
    setWindowModality(Qt::WindowModal);
    open();
    // The tab bar would take it, and with it the tab widget it stands for, a pane that reads
    // no name: the first field of the tab reads its own (Shift+Tab reaches the tab bar).
    wifiModeCombo->setFocus(Qt::OtherFocusReason);
}

void MfgTestDialog::sendOpeningSet()
{
    if (closed || openingSet != OpeningSet::Due || MfgHeldStop::carried(deviceManager, this))
        return;
    openingSet = OpeningSet::Given;
    DeviceManager *dm = deviceManager;
    openingTicket->give([dm] { dm->setDeviceGeoInfo(QStringLiteral("ALL"), nullptr, 0x3FFF, 20); });
}

void MfgTestDialog::openingSetDropped()
{
    // Dropped behind a command (a ping that outlasted the wait): given again at its end.
    if (openingSet == OpeningSet::Given)
        openingSet = OpeningSet::Due;
}

bool MfgTestDialog::stationBusyForStart() const
{
    // Once the set is handed over, a start follows it (its hand-over waits for the set's
    // command to end).
    return openingSet == OpeningSet::Due || MfgHeldStop::carried(deviceManager, this);
}

// ---- tabs ----

MfgTabKind MfgTestDialog::currentTabKind() const
{
    const int index = tabWidget->currentIndex();
    return index >= 0 && index < 4 ? tabKinds[size_t(index)] : MFG_TAB_NONE;
}

int MfgTestDialog::tabIndexOfKind(MfgTabKind kind) const
{
    for (size_t i = 0; i < tabKinds.size(); i++)
        if (tabKinds[i] == kind)
            return int(i);
    return -1;
}

void MfgTestDialog::selectTabOfKind(MfgTabKind kind)
{
    const int index = tabIndexOfKind(kind);
    if (index >= 0)
        tabWidget->setCurrentIndex(index);
}

void MfgTestDialog::setOtherTabsEnabled(bool enabled, MfgTabKind except)
{
    for (size_t i = 0; i < tabKinds.size(); i++)
        if (tabKinds[i] != MFG_TAB_NONE && tabKinds[i] != except)
            tabWidget->setTabEnabled(int(i), enabled);
}

void MfgTestDialog::setAllTabsEnabled(bool enabled)
{
    setOtherTabsEnabled(enabled, MFG_TAB_NONE);
}

void MfgTestDialog::tabChanged(int index)
{
    if (closing)
        return;
    startButton->setEnabled(false);
    stopButton->setEnabled(false);
    startButton->setText(mfgText(MfgText::Start));
    stopButton->setText(mfgText(MfgText::Stop));
    startButton->setVisible(true);
    stopButton->setVisible(true);
    exitButton->setVisible(true);
    loader->setVisible(false);
    statusLabel->clear();
    running = false;
    // The Wi-Fi replies still expected are kept, so a late one is read as its own command's;
    // only a stop of this visit keeps Start off.
    ++wifiVisit;
    wifiFailure.clear();
    btFailure.clear();
    bleFailure.clear();
    deferredCheck->setEnabled(true);
    switch (index >= 0 && index < 4 ? tabKinds[size_t(index)] : MFG_TAB_NONE) {
    case MFG_TAB_WIFI:
        wifiDefaults();
        break;
    case MFG_TAB_RF:
        rfDefaults();
        break;
    case MFG_TAB_BT:
        btDefaults();
        break;
    case MFG_TAB_BLE:
        bleDefaults();
        break;
    case MFG_TAB_NONE:
        break;
    }
}

// ---- start and stop dispatch ----

void MfgTestDialog::startTest()
{
    if (closing)
        return;
    if (stationBusyForStart()) {
        // An earlier dialog's test is still being stopped (its replies would be taken for this
        // one's), or this dialog's country set has not gone out yet.
        statusLabel->setText(mfgText(MfgText::StationBusy));
        return;
    }
    deferredCheck->setEnabled(false);
    switch (currentTabKind()) {
    case MFG_TAB_WIFI:
        startWifiTest();
        break;
    case MFG_TAB_RF:
        startRfTest();
        break;
    case MFG_TAB_BT:
        startBtTest();
        break;
    case MFG_TAB_BLE:
        startBleTest();
        break;
    case MFG_TAB_NONE:
        break;
    }
    running = true;
}

void MfgTestDialog::stopTest()
{
    if (!running)
        return;
    running = false;
    switch (currentTabKind()) {
    case MFG_TAB_WIFI:
        stopWifiTest();
        break;
    case MFG_TAB_RF:
        stopRfTest();
        break;
    case MFG_TAB_BT:
        stopBtTest();
        break;
    case MFG_TAB_BLE:
        stopBleTest();
        break;
    case MFG_TAB_NONE:
        break;
    }
    if (!closing && deferred()) {
        runBox(QMessageBox::Information, mfgText(MfgText::BoxTitle),
               mfgText(MfgText::DeferredSaved));
        if (!closing)
            deferredCheck->setEnabled(true);
    }
}

// ---- deferred tests ----

bool MfgTestDialog::deferred() const
{
    return deferredCheck->isChecked();
}

bool MfgTestDialog::sendDeferred(unsigned short type, const uint8_t *msg, int size)
{
    if (!deferred() || size <= 0)
        return false;
    deviceManager->sendDeferredMfgTest(type, static_cast<unsigned short>(size), msg);
    statusLabel->setText(mfgText(MfgText::PleaseWait));
    stopButton->setEnabled(false);
    return true;
}

// ---- boxes and the close path ----

int MfgTestDialog::runBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new SafeMessageBox(icon, title, text, deviceManager, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("mfgTestBox"));
    QPointer<SafeMessageBox> guard(box);
    openBoxes.append(guard);
    ++boxDepth;
    const int result = box->exec();
    --boxDepth;
    openBoxes.removeAll(guard);
    delete guard.data();
    if (boxDepth == 0 && deleteWhenBoxesClosed) {
        deleteWhenBoxesClosed = false;
        deleteLater();
    }
    return result;
}

void MfgTestDialog::closeNow()
{
    if (closed)
        return;
    closed = true;
    closing = true;
    running = false;
    closeBound->stop();
    // The bounds free the operator, not the stop: it goes on without the dialog.
    if (MfgHeldStop *s = stop) {
        disconnect(s, nullptr, this, nullptr);
        s->leave();
    }
    stop = nullptr;
    if (boxDepth > 0) {
        // Deleting now would delete the boxes' own loops' owner: wait for the outermost box.
        deleteWhenBoxesClosed = true;
        const QList<QPointer<SafeMessageBox>> boxes = openBoxes;
        for (const QPointer<SafeMessageBox> &b : boxes)
            if (b)
                b->done(0);
    } else {
        deleteLater();
    }
    QDialog::done(0);
}

void MfgTestDialog::quit()
{
    if (closing)
        return;
    closing = true;
    // The stop of a running test goes out before the dialog closes, and the dialog waits for
    // its reply (bounded), also for a stop sent before and still unanswered: a dialog gone
    // earlier could never send it again.
    stopTest();
    if (stopOutstanding()) {
        exitButton->setEnabled(false);
        closeBound->start();
        return;
    }
    closeNow();
}

void MfgTestDialog::reject()
{
    // Escape: the same close as Exit, so the running test is stopped and the dialog goes.
    quit();
}

void MfgTestDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    quit();
}

void MfgTestDialog::quitOnError(bool displayPopup)
{
    if (closed)
        return;
    if (displayPopup && !closing && MfgHeldStop::carried(deviceManager, this)) {
        // The failure of an earlier dialog's test: this dialog has started none meanwhile.
        qCInfo(lcMfgTest, "a closed test dialog's test command failed");
        return;
    }
    running = false;
    if (closing) {
        // A close path is already under way and waits in a box (the error box of an earlier
        // failure) or for a stop that can no longer go out: close now, so the dialog is gone
        // before the wizard's own error handling.
        if (boxDepth > 0 || stopOutstanding())
            closeNow();
        return;
    }
    closing = true;
    if (displayPopup) {
        runBox(QMessageBox::Critical, mfgText(MfgText::BoxTitle), mfgText(MfgText::LaunchFailed));
        if (closed)
            return;
    }
    stopTest();
    // The station link has failed: a held stop cannot go out any more.
    closeNow();
}

// ---- every tab's stop ----

bool MfgTestDialog::handOverStop(MfgTabKind kind, bool startReplyDue, std::function<void()> call)
{
    stopKind = kind;
    stop = MfgHeldStop::owe(deviceManager, std::move(call), this);
    connect(stop, &MfgHeldStop::handedOver, this, &MfgTestDialog::stopHandedOver);
    connect(stop, &MfgHeldStop::commandBeforeEnded, this, &MfgTestDialog::startUnanswered);
    connect(stop, &MfgHeldStop::givenUp, this, &MfgTestDialog::stopAbandoned);
    connect(stop, &OwedCommand::settled, this, &MfgTestDialog::stopEnded);
    // The start still to answer: a stop handed over now would be dropped and the station would
    // go on testing, or its reply would be read as the start's.
    if (!startReplyDue)
        stop->release();
    return stop && stop->isOut();
}

bool MfgTestDialog::stopHeld() const
{
    return stop && stop->isHeld();
}

void MfgTestDialog::stopHandedOver()
{
    if (closed)
        return;
    if (stopKind == MFG_TAB_WIFI && deviceManager->isWifiInitialised())
        wifiReplies.append({true, stopWifiMode, 0, wifiVisit});
    if (closing) {
        // A close whose bound has ended waited only for this stop to go out.
        if (closeBoundOver)
            closeNow();
        return;
    }
    heldStopSent(stopKind);
}

void MfgTestDialog::stopAbandoned(bool testMayRun)
{
    // Its end (stopEnded) follows.
    if (!closed && testMayRun)
        stopGivenUp(stopKind);
}

void MfgTestDialog::stopEnded()
{
    if (closed || sender() != stop)
        return;
    stop = nullptr;
    if (closing)
        closeNow();
}

void MfgTestDialog::startUnanswered()
{
    if (closed)
        return;
    // Every reply of the ended command came before its end: a start still awaited ended
    // without one (dropped, or the station changed its interface), and none will come.
    if (stopKind == MFG_TAB_WIFI)
        wifiReplies.removeIf([](const WifiReply &r) { return !r.stop; });
    else
        btFamilyStartDue = false;
}

void MfgTestDialog::giveStart(MfgTabKind kind, const std::function<void()> &call)
{
    startKind = kind;
    startTicket->give(call);
}

void MfgTestDialog::sendHeldStop()
{
    if (stopHeld() && !closed)
        stop->release();
}

void MfgTestDialog::heldStopSent(MfgTabKind kind)
{
    if (kind == MFG_TAB_WIFI && currentTabKind() == kind)
        restoreWifiTab();
}

bool MfgTestDialog::stopReplied(MfgTabKind kind)
{
    if (!stop || !stop->isOut() || stopKind != kind)
        return false;
    stop->replied();
    return true;
}

void MfgTestDialog::workerFinished()
{
    if (!closed && openingSet == OpeningSet::Due)
        sendOpeningSet();
}

void MfgTestDialog::startDropped()
{
    if (closed)
        return;
    switch (startKind) {
    case MFG_TAB_WIFI:
        wifiStartDropped();
        break;
    case MFG_TAB_BT:
    case MFG_TAB_BLE:
        btFamilyStartDropped(startKind);
        break;
    case MFG_TAB_RF:
        rfStepDropped();
        break;
    case MFG_TAB_NONE:
        break;
    }
}

// A start that never reached the station: nothing to stop, and the tab is free again.
void MfgTestDialog::cancelStopOf(MfgTabKind kind)
{
    if (stop && stopKind == kind)
        stop->startNeverRan();
}

void MfgTestDialog::restoreBusy(MfgTabKind kind)
{
    if (closing || currentTabKind() != kind)
        return;
    running = false;
    const QString busy = mfgText(MfgText::StationBusy);
    loader->setVisible(false);
    exitButton->setEnabled(true);
    switch (kind) {
    case MFG_TAB_WIFI:
        wifiFailure = busy;
        restoreWifiTab();
        break;
    case MFG_TAB_RF:
        rfStep = RfIdle;
        restoreRfTab();
        statusLabel->setText(busy);
        break;
    case MFG_TAB_BT:
    case MFG_TAB_BLE:
        (kind == MFG_TAB_BT ? btFailure : bleFailure) = busy;
        restoreBtFamily(kind);
        break;
    case MFG_TAB_NONE:
        break;
    }
}

void MfgTestDialog::stopGivenUp(MfgTabKind kind)
{
    if (closing || currentTabKind() != kind)
        return;
    running = true;
    statusLabel->setText(mfgText(MfgText::StationBusy));
    loader->setVisible(false);
    setOtherTabsEnabled(false, kind);
    startButton->setEnabled(false);
    stopButton->setEnabled(true);
    exitButton->setEnabled(true);
}
