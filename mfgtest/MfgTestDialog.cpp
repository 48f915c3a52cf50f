// The manufacturing-test dialog's frame: tabs by product id, the reset on a tab change, the
// start and stop dispatch, the boxes and the close path.

#include "MfgTestDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "DeviceManager.h"
#include "MessageCatalogue.h"
#include "MfgTestTexts.h"
#include "MyLoader.h"
#include "SafeMessageBox.h"

namespace {

constexpr int kDialogHeight = 520;

QPushButton *frameButton(const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(objectName));
    // Return in a field must never start a test, a reboot or the close.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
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
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton, 0);
    buttons->addWidget(stopButton, 0);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(loader, 3, 0);
    grid->addWidget(statusLabel, 3, 1);
    grid->addWidget(exitButton, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    connect(exitButton, &QPushButton::clicked, this, &MfgTestDialog::quit);
    connect(startButton, &QPushButton::clicked, this, &MfgTestDialog::startTest);
    connect(stopButton, &QPushButton::clicked, this, &MfgTestDialog::stopTest);
    connect(deviceManager, &DeviceManager::deferredMfgSent, this, &MfgTestDialog::stopTest);
    connect(deviceManager, &DeviceManager::mfgError, this, &MfgTestDialog::quitOnError);
    connect(deviceManager, &DeviceManager::wifiMfgStatus, this,
            &MfgTestDialog::updateWifiMfgStatus);
    connect(deviceManager, &DeviceManager::finished, this, &MfgTestDialog::wifiWorkerFinished);
    connect(deviceManager, &DeviceManager::btMfgStatus, this, &MfgTestDialog::updateBtMfgStatus);
    connect(deviceManager, &DeviceManager::bleMfgStatus, this, &MfgTestDialog::updateBleMfgStatus);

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
    auto *titleLabel = new QLabel(mfgText(title), page);
    grid->addWidget(titleLabel, 0, 0, 1, 2, Qt::AlignCenter);
    return grid;
}

void MfgTestDialog::initAndOpen()
{
    selectTabOfKind(MFG_TAB_WIFI);
    setOtherTabsEnabled(true, MFG_TAB_NONE);
    tabChanged(tabWidget->currentIndex());
    // The connection page's own chain (country set, then read and test the stored network
    // configuration) would run again on this set: the test page owns the station now.
    QObject::disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, nullptr, nullptr);
    deviceManager->setDeviceGeoInfo(QStringLiteral("ALL"), nullptr, 0x3FFF, 20);
    setWindowModality(Qt::WindowModal);
    open();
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
    // The Wi-Fi replies still expected belong to the tab's last visit: one that never comes
    // must not keep Start disabled for good.
    wifiReplies.clear();
    wifiStopHeld = false;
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
    // The stop command of a running test goes out before the dialog closes. A Wi-Fi stop held
    // behind a command still running closes the dialog once it has gone out.
    stopTest();
    if (wifiStopHeld) {
        exitButton->setEnabled(false);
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
    running = false;
    if (closing) {
        // A close path is already under way and waits in a box (the error box of an earlier
        // failure, or a held Wi-Fi stop that can no longer go out): close now, so the dialog
        // is gone before the wizard's own error handling.
        if (boxDepth > 0 || wifiStopHeld)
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
    // The station link has failed: a held Wi-Fi stop cannot go out any more.
    wifiStopHeld = false;
    closeNow();
}
