#include "WifiPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include <cstring>

#include "CommandTicket.h"
#include "DeviceManager.h"
#include "IPField.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "MyLoader.h"
#include "StaticIpWidget.h"
#include "WifiListElmt.h"

namespace {
QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// The list of networks. The toolkit's view makes its first row current whenever it takes the
// focus with none; here only Tab and Shift+Tab do that, and they choose the row as well: the
// user moved into the list. The focus the page gives it, or the window's coming back to the
// front, leaves no row chosen until the user chooses one.
class NetworkList : public QListWidget
{
protected:
    // With no row current the view draws no focus at all: the list then shows the focus frame
    // of the style, as a focused input does.
    void paintEvent(QPaintEvent *event) override
    {
        QListWidget::paintEvent(event);
        if (!hasFocus() || currentIndex().isValid())
            return;
        QPainter painter(viewport());
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = viewport()->rect().adjusted(1, 1, -1, -1);
        frame.backgroundColor = palette().color(QPalette::Base);
        frame.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        if (!currentItem()) {
            const Qt::FocusReason reason = event->reason();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && count() > 0)
                setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            else
                // No current row, set on purpose: the view then makes none current itself.
                setCurrentIndex(QModelIndex());
        }
        QListWidget::focusInEvent(event);
    }

    // With no row current the toolkit's view answers every move with its first row; End
    // chooses the last one, as it does once a row is chosen, whatever the modifiers (the
    // keypad's End with Num Lock off, Shift+End, Ctrl+End).
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!currentItem() && event->key() == Qt::Key_End && count() > 0) {
            setCurrentRow(count() - 1, QItemSelectionModel::ClearAndSelect);
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};
} // namespace

void WifiPage::setWidgetsVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *w : widgets)
        w->setVisible(visible);
}

void WifiPage::setWidgetsEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

WifiPage::WifiPage(DeviceManager *dm, LogManager *lm)
    : deviceManager(dm), logManager(lm), stationTicket(new CommandTicket(dm, this))
{
    setObjectName(QStringLiteral("wifiPage"));
    qRegisterMetaType<uint32_t>("uint32_t");
    scanWatchdog.setSingleShot(true);
    scanWatchdog.setInterval(kScanTimeoutMs);
    connect(&scanWatchdog, &QTimer::timeout, this, &WifiPage::scanTimedOut);
    connect(stationTicket, &CommandTicket::dropped, this, &WifiPage::commandDropped);
    buildLayoutLater(false, false);
    setTitle(text(70));
}

WifiPage::~WifiPage()
{
    delete hiddenNetw;
    disposeHelpers();
}

void WifiPage::setHostAccess(const WifiHostAccess &access)
{
    hostAccess = access;
    if (vexloClient && !serverCheckRunning) {
        vexloClient->setPorts(hostAccess.serverTcpPort, hostAccess.serverHttpPort);
        vexloClient->setTimeouts(hostAccess.serverTcpWaitMs, hostAccess.serverHttpTimeoutMs);
    }
}

void WifiPage::setScanTimeout(int ms)
{
    scanWatchdog.setInterval(ms);
}

QLayout *WifiPage::createLayout()
{
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    instructionLabel = new QLabel;
    named(instructionLabel, "wifiInstructionLabel");
    instructionLabel->setWordWrap(true);
    searchButton = new QPushButton(text(103));
    named(searchButton, "wifiSearchButton");
    connect(searchButton, &QPushButton::clicked, this, &WifiPage::getWifiList);

    networkList = new NetworkList;
    named(networkList, "networkList");
    // A screen reader names the list by the label above it.
    networkList->setAccessibleName(text(107));
    networkList->setIconSize(QSize(120, 40));
    networkList->setMinimumHeight(300);
    connect(networkList, &QListWidget::currentRowChanged, this, &WifiPage::wifiSelected);
    connect(networkList, &QListWidget::itemSelectionChanged, this, &WifiPage::listSelectionChanged);
    connect(networkList, &QListWidget::itemClicked, this, &WifiPage::wifiClicked);
    connect(networkList, &QListWidget::itemActivated, this, &WifiPage::wifiActivated);

    messageLabel = new QLabel;
    named(messageLabel, "wifiMessageLabel");
    messageLabel->setWordWrap(true);
    // At least one line's height; a longer translation wraps instead of clipping.
    messageLabel->setMinimumHeight(30);
    setStatusLine(messageLabel);
    loader = new MyLoader;
    named(loader, "wifiLoader");
    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(messageLabel, 1, Qt::AlignVCenter);
    messageRow->addWidget(loader, 0, Qt::AlignRight);

    hiddenBox = new QCheckBox(text(74));
    named(hiddenBox, "hiddenBox");
    connect(hiddenBox, &QCheckBox::stateChanged, this, &WifiPage::updateNetwSelectionMethod);
    connect(hiddenBox, &QCheckBox::clicked, this, &WifiPage::hiddenBoxClicked);

    hiddenSsidLabel = new QLabel(text(91));
    named(hiddenSsidLabel, "hiddenSsidLabel");
    hiddenSsidEdit = new QLineEdit;
    named(hiddenSsidEdit, "hiddenSsidEdit");
    hiddenSsidEdit->setMaxLength(STN_SSID_MAX);
    hiddenSsidLabel->setBuddy(hiddenSsidEdit);
    connect(hiddenSsidEdit, &QLineEdit::textEdited, this, &WifiPage::hiddenSSIDChanged);

    // The security of a hidden network always comes from its probe: the chooser lives on a
    // container that is never shown.
    auto *securityBox = new QWidget(this);
    securityBox->setObjectName(QStringLiteral("hiddenSecurityBox"));
    hiddenSecurityLabel = new QLabel(text(90));
    named(hiddenSecurityLabel, "hiddenSecurityLabel");
    hiddenSecurityCombo = new QComboBox;
    named(hiddenSecurityCombo, "hiddenSecurityCombo");
    hiddenSecurityLabel->setBuddy(hiddenSecurityCombo);
    hiddenSecurityCombo->addItem(QIcon(), text(75), 0);
    hiddenSecurityCombo->addItem(QIcon(), text(77), 0x20);
    hiddenSecurityCombo->addItem(QIcon(), text(88), 0x40);
    connect(hiddenSecurityCombo, &QComboBox::currentIndexChanged, this,
            &WifiPage::hiddenAuthmodeChanged);
    auto *securityRow = new QHBoxLayout(securityBox);
    securityRow->addWidget(hiddenSecurityLabel);
    securityRow->addWidget(hiddenSecurityCombo);
    securityBox->hide();

    hiddenSearchButton = new QPushButton(text(106));
    named(hiddenSearchButton, "hiddenSearchButton");
    connect(hiddenSearchButton, &QPushButton::clicked, this, &WifiPage::probeHiddenWifi);
    connect(hiddenSsidEdit, &QLineEdit::returnPressed, hiddenSearchButton, &QPushButton::click);

    keyLabel = new QLabel(text(98));
    named(keyLabel, "keyLabel");
    keyEdit = new QLineEdit;
    named(keyEdit, "keyEdit");
    keyEdit->setEchoMode(QLineEdit::Password);
    keyEdit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    keyLabel->setBuddy(keyEdit);

    staticIpWidget = new StaticIpWidget(true, false, nullptr);

    macLabel = new QLabel;
    named(macLabel, "macLabel");
    connectButton = new QPushButton(text(73));
    named(connectButton, "wifiConnectButton");
    connectButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setConnectTarget(false);
    connect(keyEdit, &QLineEdit::returnPressed, connectButton, &QPushButton::click);
    connect(staticIpWidget, &StaticIpWidget::returnPressed, connectButton, &QPushButton::click);

    // The toolkit's own wizard text, in the locale's language.
    backButton =
        new QPushButton(wizardStyle == 2 ? QCoreApplication::translate("QWizard", "Go Back")
                                         : QCoreApplication::translate("QWizard", "< &Back"));
    named(backButton, "wifiBackButton");
    connect(backButton, &QPushButton::clicked, this, &WifiPage::backToList);

    auto *grid = new QGridLayout;
    // The instruction and the search button share the top row side by side, so a long
    // instruction wraps instead of running under the button.
    auto *topRow = new QHBoxLayout;
    topRow->addWidget(instructionLabel, 1);
    topRow->addWidget(searchButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(topRow, 0, 0, 1, 3);
    grid->addWidget(networkList, 1, 0, 1, 3, Qt::AlignTop);
    grid->addWidget(staticIpWidget, 1, 0, 1, 3, Qt::AlignTop);
    // The hidden box, then the line that speaks of what follows it (the hint of the hidden
    // name, the progress of a scan or a join), then the fields as a form: labels in the first
    // column, the name and the key in the second, so both fields start at one edge.
    grid->addWidget(hiddenBox, 2, 0, 1, 3, Qt::AlignVCenter);
    grid->addLayout(messageRow, 3, 0, 1, 3, Qt::AlignVCenter);
    grid->addWidget(hiddenSsidLabel, 4, 0, Qt::AlignVCenter);
    grid->addWidget(hiddenSsidEdit, 4, 1, Qt::AlignVCenter);
    grid->addWidget(hiddenSearchButton, 4, 2, Qt::AlignVCenter);
    grid->addWidget(keyLabel, 5, 0, Qt::AlignVCenter);
    grid->addWidget(keyEdit, 5, 1, Qt::AlignVCenter);
    // The bottom row is a row of its own, so the station's address does not widen the form's
    // label column.
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(macLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bottomRow->addWidget(backButton, 0, Qt::AlignRight | Qt::AlignBottom);
    bottomRow->addWidget(connectButton, 0, Qt::AlignBottom);
    grid->addLayout(bottomRow, 7, 0, 1, 3);
    grid->setRowStretch(6, 1);
    return grid;
}

void WifiPage::initializePage()
{
    beginVisit();
    // Whatever the last visit left (a scan, a join, the static entry), this one starts over
    // in list mode, with Connect leading to the join with DHCP and an empty key.
    resetToList();
    keyEdit->clear();

    // Tab follows the screen: the search at the top right, the list, the hidden box, the
    // hidden name with its search, the key, then Back and Connect at the bottom. (The static
    // fields, shown instead of the list, keep their place after it.)
    setTabOrder(searchButton, networkList);
    setTabOrder(hiddenBox, hiddenSsidEdit);
    setTabOrder(hiddenSsidEdit, hiddenSearchButton);
    setTabOrder(hiddenSearchButton, keyEdit);
    setTabOrder(keyEdit, backButton);
    setTabOrder(backButton, connectButton);
    hiddenBox->setChecked(false);
    updateNetwSelectionMethod();
    instructionLabel->setText(text(107));
    const QByteArray id = deviceManager->deviceId(false);
    const qsizetype nul = id.indexOf('\0');
    const QString station = QString::fromUtf8(nul < 0 ? id : id.left(nul)).toHtmlEscaped();
    macLabel->setText(QStringLiteral("<span style=\"font-size:small\">%1 %2</span>")
                          .arg(text(121).toHtmlEscaped(), station));
    getWifiList();
    InstallerPage::initializePage();
}

void WifiPage::endVisit()
{
    InstallerPage::endVisit();
    stopVisitWork();
}

void WifiPage::stopVisitWork()
{
    scanWatchdog.stop();
    cutScanSignals();
    cutJoinSignals();
    disconnect(deviceManager, &DeviceManager::netwConfigSaved, this, nullptr);
    stationTicket->forget();
    joinRunning = false;
    joinQueued = false;
    step = Step::Idle;
    // Results of the host helpers still under way now belong to an earlier visit.
    hostReader = nullptr;
    hostReadRecord.reset();
    stopAddressFinder();
}

void WifiPage::stopAddressFinder()
{
    IpFinder *finder = addressFinder.data();
    addressFinder = nullptr;
    if (!finder)
        return;
    // A search nobody waits for would go on probing the neighbours: it stops after the probe
    // under way and goes once its thread has ended.
    disconnect(finder, nullptr, this, nullptr);
    connect(finder, &QThread::finished, finder, &QObject::deleteLater);
    finder->requestInterruption();
    if (!finder->isRunning())
        finder->deleteLater();
}

void WifiPage::resetToList()
{
    stopVisitWork();
    target = JoinTarget();
    delete hiddenNetw;
    hiddenNetw = nullptr;
    // What backToList() does: Connect leads to the join with DHCP, the static entry is closed
    // and its settings dropped.
    leaveStaticEntry();
    hostConfig.reset();
    staticIpWidget->loader->hide();
    staticIpWidget->statusLabel->clear();
}

void WifiPage::leaveStaticEntry()
{
    disconnect(staticIpWidget, &StaticIpWidget::fieldChanged, connectButton, nullptr);
    setConnectTarget(false);
}

void WifiPage::setConnectTarget(bool staticJoin)
{
    disconnect(connectButton, &QPushButton::clicked, this, nullptr);
    if (staticJoin)
        connect(connectButton, &QPushButton::clicked, this, &WifiPage::doStaticConfig);
    else
        connect(connectButton, &QPushButton::clicked, this, &WifiPage::keyEntered);
}

void WifiPage::showMessage(const QString &message)
{
    messageLabel->setText(message);
    // A refusal of the hidden name is read with the name only while it is shown.
    hiddenSsidEdit->setAccessibleDescription(QString());
}

// ---- list mode and hidden mode ----

void WifiPage::updateNetwSelectionMethod()
{
    setWidgetsVisible({keyLabel, keyEdit, loader, staticIpWidget, backButton}, false);
    setWidgetsVisible({messageLabel, networkList, searchButton, hiddenBox}, true);
    hiddenBox->setEnabled(true);
    instructionLabel->setText(text(107));
    const bool hidden = hiddenBox->isChecked();
    if (hidden) {
        networkList->setEnabled(false);
        searchButton->setEnabled(false);
        hiddenSsidEdit->setEnabled(true);
        hiddenSearchButton->setEnabled(true);
        hiddenSSIDChanged();
        showMessage(text(89));
        networkList->setCurrentItem(nullptr);
    } else {
        networkList->setEnabled(true);
        searchButton->setEnabled(true);
        hiddenSsidEdit->setEnabled(false);
        hiddenSecurityCombo->setEnabled(false);
        hiddenSearchButton->setEnabled(false);
        showMessage(QString());
    }
    setWidgetsVisible({hiddenSsidLabel, hiddenSsidEdit, hiddenSecurityLabel, hiddenSecurityCombo,
                       hiddenSearchButton},
                      hidden);
    // The key row and Connect follow the network that Connect would join in this mode, not the
    // one selected in the other.
    followSelection();
}

WifiListElmt *WifiPage::selectedNetwork() const
{
    if (hiddenBox->isChecked())
        return hiddenNetw;
    // Only a row shown as chosen is joined: the list's current row can be unselected (Ctrl+Space).
    QListWidgetItem *item = networkList->currentItem();
    return item && item->isSelected() ? dynamic_cast<WifiListElmt *>(item) : nullptr;
}

bool WifiPage::hasSelection() const
{
    return selectedNetwork() != nullptr;
}

void WifiPage::followSelection()
{
    if (WifiListElmt *network = selectedNetwork()) {
        showKeyEntry(network->securityCode(), false);
        return;
    }
    disconnect(keyEdit, &QLineEdit::textEdited, this, nullptr);
    keyLabel->hide();
    keyEdit->hide();
    connectButton->setEnabled(false);
}

// ---- scans ----

void WifiPage::getWifiList()
{
    // The list tells the bus of every new current row, shown or not: with no current row, the
    // rows of the last scan go without a word, and none is heard while the page is hidden.
    networkList->setCurrentItem(nullptr);
    while (networkList->count() > 0)
        delete networkList->takeItem(0);
    networkList->clear();
    showMessage(text(105));
    holdFocusForWait();
    keyLabel->hide();
    keyEdit->hide();
    connectButton->setEnabled(false);
    networkList->setEnabled(false);
    searchButton->setEnabled(false);
    hiddenBox->setEnabled(false);
    loader->show();
    startScan(nullptr, 0, false);
}

void WifiPage::startScan(const char *ssid, uint ssidLen, bool hidden)
{
    cutScanSignals();
    step = hidden ? Step::ProbingHidden : Step::Scanning;
    connect(deviceManager, &DeviceManager::wifiProbeStarted, this, &WifiPage::wifiCheckProbe);
    if (hidden) {
        connect(deviceManager, &DeviceManager::wifiNewNetw, this, &WifiPage::hiddenWifiProbed);
        connect(deviceManager, &DeviceManager::wifiProbeComplete, this,
                &WifiPage::wifiProbeComplete);
    } else {
        connect(deviceManager, &DeviceManager::wifiNewNetw, this, &WifiPage::populateWifiList);
        connect(deviceManager, &DeviceManager::wifiProbeComplete, this,
                &WifiPage::wifiScanComplete);
    }
    // A scan command that was refused answers nothing at all.
    scanWatchdog.start();
    giveAwaited([this, ssid, ssidLen] { deviceManager->wifiProbe(ssid, ssidLen); });
}

void WifiPage::cutScanSignals()
{
    disconnect(deviceManager, &DeviceManager::wifiProbeStarted, this, nullptr);
    disconnect(deviceManager, &DeviceManager::wifiNewNetw, this, nullptr);
    disconnect(deviceManager, &DeviceManager::wifiProbeComplete, this, nullptr);
}

void WifiPage::wifiCheckProbe(bool success)
{
    if (step != Step::Scanning && step != Step::ProbingHidden)
        return;
    disconnect(deviceManager, &DeviceManager::wifiProbeStarted, this, nullptr);
    if (success) {
        scanWatchdog.start();
        return;
    }
    scanTimedOut();
}

void WifiPage::scanTimedOut()
{
    if (step != Step::Scanning && step != Step::ProbingHidden)
        return;
    scanWatchdog.stop();
    cutScanSignals();
    step = Step::Selecting;
    loader->hide();
    showMessage(text(102));
    hiddenBox->setEnabled(true);
    if (hiddenBox->isChecked()) {
        hiddenSsidEdit->setEnabled(true);
        hiddenSSIDChanged();
        if (focusIsIdle())
            hiddenSsidEdit->setFocus(Qt::OtherFocusReason);
    } else {
        searchButton->setEnabled(true);
        focusAfterScan();
    }
}

void WifiPage::populateWifiList(const wifi_ap_t *netw)
{
    if (step != Step::Scanning || !netw)
        return;
    scanWatchdog.start();
    auto *item = new WifiListElmt(netw, nullptr);
    // An access point that hides its name reports none, or as many zero bytes: it can only be
    // joined by the name the user types.
    if (item->isHiddenName()) {
        delete item;
        return;
    }
    // The first entry of a name wins. Names are compared as the station sent them, whole, so
    // two networks whose names are not UTF-8 or hold a zero byte stay apart even when they
    // show alike.
    const QByteArray name = item->ssidBytes();
    for (int row = 0; row < networkList->count(); ++row) {
        const auto *other = dynamic_cast<WifiListElmt *>(networkList->item(row));
        if (other && other->ssidBytes() == name) {
            delete item;
            return;
        }
    }
    item->setToolTip(item->securityText());
    // Read aloud after the network's name: what the lock icon and the tooltip show.
    item->setData(Qt::AccessibleDescriptionRole, item->securityText());
    networkList->addItem(item);
}

void WifiPage::wifiScanComplete(bool success)
{
    if (step != Step::Scanning)
        return;
    scanWatchdog.stop();
    cutScanSignals();
    step = Step::Selecting;
    loader->hide();
    hiddenBox->setEnabled(true);
    searchButton->setEnabled(true);
    if (success) {
        networkList->setEnabled(true);
        showMessage(QString());
    } else {
        showMessage(text(102));
    }
    focusAfterScan();
}

void WifiPage::focusAfterScan()
{
    // The scan disabled the list, Search and the hidden box, and the focus with them.
    if (!focusIsIdle())
        return;
    if (networkList->isEnabled())
        focusList();
    else
        searchButton->setFocus(Qt::OtherFocusReason);
}

void WifiPage::focusList()
{
    if (!isVisible() || !networkList->isVisibleTo(this) || !networkList->isEnabled())
        return;
    networkList->setFocus(Qt::OtherFocusReason);
}

// ---- selection and key entry ----

void WifiPage::wifiSelected(int idx)
{
    // A row that becomes current is shown as chosen, whatever made it current: the row the page
    // takes as chosen is the one shown as chosen.
    QListWidgetItem *item = networkList->item(idx);
    if (item && !item->isSelected())
        networkList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    auto *network = dynamic_cast<WifiListElmt *>(item);
    if (network) {
        selectNetwork(network, true);
        return;
    }
    // Nothing selected in the list: nothing to join, unless the hidden network is the
    // selection.
    followSelection();
}

void WifiPage::listSelectionChanged()
{
    // A row chosen or unchosen without moving (Space, Ctrl+Space); a move comes to
    // wifiSelected as well, which clears the key.
    if (!hiddenBox->isChecked())
        followSelection();
}

void WifiPage::wifiClicked(QListWidgetItem *item)
{
    // The keyboard walks the list and leaves the focus there; a click chooses, so the key is
    // typed next.
    if (item && item == selectedNetwork())
        focusKeyEntry();
}

void WifiPage::wifiActivated(QListWidgetItem *item)
{
    auto *network = dynamic_cast<WifiListElmt *>(item);
    if (!network || network != selectedNetwork())
        return;
    if (network->isSecured())
        focusKeyEntry();
    else if (connectButton->isEnabled())
        connectButton->click();
}

void WifiPage::focusKeyEntry()
{
    if (keyEdit->isVisibleTo(this) && keyEdit->isEnabled())
        keyEdit->setFocus(Qt::OtherFocusReason);
}

void WifiPage::selectNetwork(WifiListElmt *network, bool clearKey)
{
    if (!network)
        return;
    prepareKeyEntry(network->securityCode(), clearKey);
}

void WifiPage::prepareKeyEntry(unsigned char security, bool clearKey)
{
    showKeyEntry(security, clearKey);
    if (security == 0 && hiddenBox->isChecked())
        connectButton->click();
}

void WifiPage::showKeyEntry(unsigned char security, bool clearKey)
{
    disconnect(keyEdit, &QLineEdit::textEdited, this, nullptr);
    connectButton->setEnabled(false);
    keyLabel->hide();
    keyEdit->hide();
    showMessage(QString());
    const bool wep = WifiListElmt::isWepCode(security);
    const bool wpa = WifiListElmt::isWpaCode(security);
    if (security == 0) {
        connectButton->setEnabled(true);
    } else if (wep || wpa) {
        keyEdit->setMaxLength(wep ? 26 : 64);
        keyEdit->setEnabled(true);
        keyLabel->show();
        keyEdit->show();
        if (wep)
            connect(keyEdit, &QLineEdit::textEdited, this, &WifiPage::WEPValidator);
        else
            connect(keyEdit, &QLineEdit::textEdited, this, &WifiPage::WPAValidator);
    }
    if (clearKey) {
        keyEdit->clear();
    } else if (!keyEdit->text().isEmpty() && (wep || wpa)) {
        if (wep)
            WEPValidator();
        else
            WPAValidator();
        keyEdit->selectAll();
    }
}

void WifiPage::WEPValidator()
{
    connectButton->setEnabled(isValidWepKey(keyEdit->text()));
}

void WifiPage::WPAValidator()
{
    connectButton->setEnabled(isValidWpaKey(keyEdit->text()));
}

// ---- hidden network ----

void WifiPage::hiddenBoxClicked(bool checked)
{
    // Ticked by the user: the name is what comes next; unticked: the list.
    if (checked && hiddenSsidEdit->isEnabled())
        hiddenSsidEdit->setFocus(Qt::OtherFocusReason);
    else if (!checked)
        focusList();
}

void WifiPage::hiddenSSIDChanged()
{
    hiddenSearchButton->setEnabled(isValidHiddenName(hiddenSsidEdit->text()));
}

void WifiPage::probeHiddenWifi()
{
    const QByteArray name = hiddenSsidEdit->text().toUtf8();
    if (!isValidHiddenName(hiddenSsidEdit->text()))
        return;
    keyLabel->hide();
    keyEdit->hide();
    delete hiddenNetw;
    hiddenNetw = nullptr;
    showMessage(text(105));
    holdFocusForWait();
    setWidgetsEnabled(
        {connectButton, hiddenBox, hiddenSearchButton, hiddenSsidEdit, hiddenSecurityCombo}, false);
    loader->show();
    startScan(name.constData(), uint(name.size()), true);
}

void WifiPage::hiddenWifiProbed(const wifi_ap_t *netw)
{
    if (step != Step::ProbingHidden || !netw)
        return;
    scanWatchdog.start();
    if (hiddenNetw)
        return;
    hiddenNetw = new WifiListElmt(netw, nullptr);
    if (hiddenNetw->ssid() != hiddenSsidEdit->text()) {
        delete hiddenNetw;
        hiddenNetw = nullptr;
    }
}

void WifiPage::wifiProbeComplete(bool success)
{
    if (step != Step::ProbingHidden)
        return;
    scanWatchdog.stop();
    cutScanSignals();
    step = Step::Selecting;
    setWidgetsEnabled({hiddenBox, hiddenSsidEdit, hiddenSecurityCombo, hiddenSearchButton}, true);
    hiddenSSIDChanged();
    loader->hide();
    if (success && hiddenNetw) {
        selectNetwork(hiddenNetw, true);
        focusKeyEntry();
        return;
    }
    showMessage(text(99));
    // Read with the name it refuses, which the focus returns to.
    hiddenSsidEdit->setAccessibleDescription(text(99));
    delete hiddenNetw;
    hiddenNetw = nullptr;
    // The probe disabled the name with the focus: the name is what is typed again.
    if (focusIsIdle())
        hiddenSsidEdit->setFocus(Qt::OtherFocusReason);
}

void WifiPage::hiddenAuthmodeChanged()
{
    const QByteArray name = hiddenSsidEdit->text().toUtf8().left(STN_SSID_MAX);
    wifi_ap_t entry{};
    entry.ssid_len = uint8_t(name.size());
    entry.security = uint8_t(hiddenSecurityCombo->currentData().toInt());
    memcpy(entry.ssid, name.constData(), size_t(name.size()));
    delete hiddenNetw;
    hiddenNetw = new WifiListElmt(&entry, nullptr);
    selectNetwork(hiddenNetw, false);
    hiddenSsidEdit->setFocus(Qt::OtherFocusReason);
}
