// The second half of WifiPage: from Connect to the saved configuration.
#include "WifiPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "CommandTicket.h"
#include "DeviceManager.h"
#include "IPField.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "MyLoader.h"
#include "MyValidator.h"
#include "OrvalonWizard.h"
#include "SafeMessageBox.h"
#include "StaticIpWidget.h"
#include "WifiListElmt.h"

namespace {
QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// The station's codes, as the page reads them.
enum : int {
    JoinSignalLost = 3,
    JoinWrongKey = 8,
    JoinInternal = 13,
    JoinWeakSignal = 14,
    JoinRejected = 15,
    JoinTimeout = 16,
    CheckNoAddress = -26,
    CheckNoGateway = -20,
    CheckNoDns = -21,
};
} // namespace

QByteArray WifiPage::JoinTarget::ssid() const
{
    return QByteArray(reinterpret_cast<const char *>(entry.ssid),
                      std::min<qsizetype>(entry.ssid_len, sizeof entry.ssid));
}

bool WifiPage::JoinTarget::isWEP() const
{
    return WifiListElmt::isWepCode(entry.security);
}

bool WifiPage::captureTarget()
{
    WifiListElmt *network = selectedNetwork();
    if (!network)
        return false;
    target.valid = true;
    target.entry = network->scanEntry();
    target.name = network->ssid();
    return true;
}

// ---- join with DHCP ----

void WifiPage::keyEntered()
{
    if (step != Step::Selecting || !captureTarget()) {
        connectButton->setEnabled(hasSelection() && connectButton->isEnabled());
        return;
    }
    startJoin(false);
}

void WifiPage::startJoin(bool staticJoin)
{
    disconnect(keyEdit, &QLineEdit::textEdited, this, nullptr);
    loader->show();
    showMessage(text(123));
    holdFocusForWait();
    setWidgetsEnabled({networkList, searchButton, hiddenBox, hiddenSsidEdit, hiddenSecurityCombo,
                       hiddenSearchButton, keyEdit, connectButton},
                      false);
    step = Step::Joining;
    joinQueuedStatic = staticJoin;
    // The station runs one join at a time: the previous one first leaves the network.
    if (joinRunning) {
        joinQueued = true;
        return;
    }
    runJoin();
}

void WifiPage::runJoin()
{
    joinQueued = false;
    joinStatic = joinQueuedStatic;
    const bool secured = target.entry.security != 0;
    QByteArray key = secured ? stationKey(keyEdit->text(), target.isWEP()) : QByteArray();
    if (!joinStatic && logManager)
        logManager->log(LogKey::JoinTry,
                        QVariantList{target.name, uint(target.entry.signal_level)});
    connectJoinSignals();
    joinRunning = true;
    joinVisit = visit();
    joinStep = JoinStep::Link;
    joinChecked = false;
    // The station joins only a network of its latest scan table, and every probe empties it.
    giveAwaited([&] {
        deviceManager->wifiAddNetw(&target.entry);
        const QByteArray ssid = target.ssid();
        if (joinStatic) {
            QByteArray ip, netmask, gateway, dns1, dns2;
            staticIpWidget->getValues(ip, netmask, gateway, dns1, dns2);
            const auto bytes = [](const QByteArray &a) {
                return reinterpret_cast<const unsigned char *>(a.constData());
            };
            deviceManager->netwWifiStartWithIp(ssid.constData(), uint(ssid.size()), key.constData(),
                                               uint(key.size()), bytes(ip), bytes(netmask),
                                               bytes(gateway), bytes(dns1), bytes(dns2));
        } else {
            deviceManager->netwWifiStartWithDHCP(ssid.constData(), uint(ssid.size()),
                                                 key.constData(), uint(key.size()));
        }
    });
    key.fill('\0');
}

void WifiPage::connectJoinSignals()
{
    cutJoinSignals();
    if (joinStatic)
        connect(deviceManager, &DeviceManager::netwLinkStatus, this, &WifiPage::wifiStaticJoined);
    else
        connect(deviceManager, &DeviceManager::netwLinkStatus, this, &WifiPage::wifiDHCPJoined);
    connect(deviceManager, &DeviceManager::netwDHCPDone, this, &WifiPage::wifiDHCPDone);
    connect(deviceManager, &DeviceManager::netwStaticDone, this, &WifiPage::wifiStaticConfigured);
    connect(deviceManager, &DeviceManager::netwCheckDone, this, &WifiPage::wifiCheckDone);
    connect(deviceManager, &DeviceManager::netwDownDone, this, &WifiPage::wifiJoinDown);
}

void WifiPage::cutJoinSignals()
{
    disconnect(deviceManager, &DeviceManager::netwLinkStatus, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwDHCPDone, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwStaticDone, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwCheckDone, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwDownDone, this, nullptr);
}

bool WifiPage::joinReporting() const
{
    return joinRunning && step == Step::Joining && isCurrentVisit(joinVisit);
}

bool WifiPage::linkJoined(bool success, uint my_errno)
{
    // A second link report is the station's own retry starting over.
    if (!joinReporting())
        return false;
    if (!success) {
        joinStep = JoinStep::Down;
        handleJoinError(my_errno);
        return false;
    }
    joinStep = JoinStep::Address;
    return true;
}

void WifiPage::wifiDHCPJoined(bool success, uint my_errno)
{
    if (linkJoined(success, my_errno))
        showMessage(text(125));
}

void WifiPage::wifiDHCPDone(bool success)
{
    if (!joinReporting() || joinStep != JoinStep::Address)
        return;
    if (success) {
        wifiFinalCheck();
        return;
    }
    joinStep = JoinStep::Down;
    step = Step::Selecting;
    showMessage(QString());
    loader->hide();
    if (target.isWEP()) {
        // Two answers under standard buttons with the catalogue's texts, so the answer is
        // the box's result; closing the box is the first answer.
        SafeMessageBox box(QMessageBox::Question, text(50), text(112), deviceManager,
                           QMessageBox::Yes | QMessageBox::No, nullptr);
        box.button(QMessageBox::Yes)->setText(text(109));
        box.button(QMessageBox::No)->setText(text(110));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Yes);
        const int answer = box.exec();
        if (answer == -1)
            return;
        if (answer != QMessageBox::No) {
            updateNetwSelectionMethod();
            prepareKeyEntry(target.entry.security, false);
            focusKeyEntry();
            return;
        }
    }
    if (!hostConfig) {
        hostConfig = std::make_unique<ipv4_settings_t>();
        requestLocalNetworkConfig();
    } else {
        showStaticIpEntry(text(111), false);
    }
}

// ---- static address ----

bool WifiPage::requestLocalNetworkConfig()
{
    auto *reader = new LocalNetwManager;
    if (hostAccess.readHostConfig)
        reader->setReader(hostAccess.readHostConfig);
    // The reader writes into a record of its own on its thread; the record lives until the
    // reader is gone, whatever becomes of this visit.
    auto record = std::make_shared<ipv4_settings_t>();
    connect(reader, &QObject::destroyed, [record] {});
    connect(reader, &LocalNetwManager::completed, this, &WifiPage::gotLocalNetworkConfig);
    hostReader = reader;
    hostReadRecord = record;
    helpers.removeAll(QPointer<QThread>());
    helpers.append(reader);
    step = Step::ReadingHost;
    showMessage(text(58));
    messageLabel->show();
    loader->show();
    reader->readHostConfig(record.get(), true);
    return true;
}

void WifiPage::gotLocalNetworkConfig(int result)
{
    auto *reader = qobject_cast<LocalNetwManager *>(sender());
    if (reader) {
        disconnect(reader, nullptr, this, nullptr);
        reader->deleteLater();
    }
    if (!reader || reader != hostReader || step != Step::ReadingHost)
        return;
    hostReader = nullptr;
    const std::shared_ptr<ipv4_settings_t> record = std::move(hostReadRecord);
    if (result < 0 || !hostConfig || !record) {
        hostConfig.reset();
        showStaticIpEntry(text(111), false);
        return;
    }
    *hostConfig = *record;
    showStaticIpEntry(text(111), true);
}

void WifiPage::showStaticIpEntry(const QString &message, bool prefill)
{
    if (prefill && hostConfig) {
        staticIpWidget->netmaskField->setAddress(hostConfig->netmask);
        staticIpWidget->gatewayField->setAddress(hostConfig->gateway);
        staticIpWidget->dns1Field->setAddress(hostConfig->dns1);
        staticIpWidget->dns2Field->setAddress(hostConfig->dns2);
        staticIpMessage = message;
        stopAddressFinder();
        auto *finder = new IpFinder;
        if (hostAccess.probe)
            finder->setProber(hostAccess.probe);
        // The proposal may come before find() returns.
        connect(finder, &IpFinder::ipfound, this, &WifiPage::setStaticIpAddr);
        addressFinder = finder;
        helpers.removeAll(QPointer<QThread>());
        helpers.append(finder);
        step = Step::FindingAddress;
        finder->find(hostConfig->address, hostConfig->netmask);
        return;
    }
    step = Step::StaticEntry;
    setConnectTarget(true);
    connect(staticIpWidget, &StaticIpWidget::fieldChanged, connectButton, &QPushButton::setEnabled,
            Qt::UniqueConnection);
    staticIpWidget->validator->evaluate();
    staticIpWidget->statusLabel->clear();
    instructionLabel->setText(message);
    backButton->setEnabled(true);
    staticIpWidget->enableFields(true);
    backButton->show();
    staticIpWidget->show();
    staticIpWidget->loader->hide();
    // The first field takes what is typed, before the message line that held the focus during
    // the join is hidden: hidden with it, it would pass the focus down the chain first.
    staticIpWidget->ipField->octet(0)->setFocus(Qt::OtherFocusReason);
    setWidgetsVisible({networkList, messageLabel, loader, searchButton, hiddenBox, hiddenSsidEdit,
                       hiddenSsidLabel, hiddenSecurityCombo, hiddenSecurityLabel,
                       hiddenSearchButton, keyEdit, keyLabel},
                      false);
    takeFocus();
}

void WifiPage::setStaticIpAddr(uint32_t ip)
{
    auto *finder = qobject_cast<IpFinder *>(sender());
    if (finder) {
        disconnect(finder, nullptr, this, nullptr);
        finder->deleteLater();
    }
    if (!finder || finder != addressFinder || step != Step::FindingAddress)
        return;
    addressFinder = nullptr;
    staticIpWidget->ipField->setAddress(ip);
    showStaticIpEntry(staticIpMessage, false);
}

void WifiPage::doStaticConfig()
{
    // Only from the static entry (every way back to the list makes Connect a DHCP join
    // again). The network is the one selected now; with none (the static entry hides the
    // list), the one whose join led here.
    if (step != Step::StaticEntry)
        return;
    if (!captureTarget() && !target.valid)
        return;
    staticIpWidget->statusLabel->setText(text(123));
    holdFocusForWait(staticIpWidget->statusLabel);
    staticIpWidget->disableFields(true);
    backButton->setEnabled(false);
    staticIpWidget->loader->show();
    startJoin(true);
    loader->hide();
}

void WifiPage::wifiStaticJoined(bool success, uint my_errno)
{
    linkJoined(success, my_errno);
}

void WifiPage::wifiStaticConfigured(bool success)
{
    if (!joinReporting() || joinStep != JoinStep::Address)
        return;
    if (success) {
        leaveStaticEntry();
        wifiFinalCheck();
        return;
    }
    joinStep = JoinStep::Down;
    // Back to the entry the address came from, shown whole, with the refusal under it.
    showStaticIpEntry(instructionLabel->text(), false);
    staticIpWidget->statusLabel->setText(text(118));
}

// ---- the station's check and the server check ----

void WifiPage::wifiFinalCheck()
{
    joinStep = JoinStep::Check;
    showMessage(text(122));
    staticIpWidget->statusLabel->setText(text(122));
}

void WifiPage::wifiCheckDone(bool success, uint my_errno)
{
    if (!joinReporting() || joinStep != JoinStep::Check)
        return;
    joinStep = JoinStep::Down;
    if (success) {
        joinChecked = true;
        return;
    }
    checkError = int(my_errno);
    if (!vexloClient || serverCheckRunning) {
        // A check of an earlier visit may still run; it is stopped, never waited for.
        delete vexloClient;
        vexloClient = new VexloClient(this);
        vexloClient->setObjectName(QStringLiteral("vexloClient"));
        vexloClient->setPorts(hostAccess.serverTcpPort, hostAccess.serverHttpPort);
        vexloClient->setTimeouts(hostAccess.serverTcpWaitMs, hostAccess.serverHttpTimeoutMs);
    }
    connect(vexloClient, &VexloClient::connectivityCheckComplete, this,
            &WifiPage::wifiCheckHandleError, Qt::UniqueConnection);
    step = Step::ServerCheck;
    serverCheckRunning = true;
    serverCheckVisit = visit();
    vexloClient->checkConnectivity(deviceManager->tcpTarget(), logManager);
}

void WifiPage::wifiCheckHandleError()
{
    serverCheckRunning = false;
    if (vexloClient)
        disconnect(vexloClient, nullptr, this, nullptr);
    if (!isCurrentVisit(serverCheckVisit) || step != Step::ServerCheck)
        return;
    loader->hide();
    int row = 0;
    switch (checkError) {
    case CheckNoAddress:
        row = 111;
        break;
    case CheckNoGateway:
        row = 108;
        break;
    case CheckNoDns:
        row = 113;
        break;
    default:
        break;
    }
    if (row == 0) {
        step = Step::Selecting;
        leaveStaticEntry();
        if (showConnectivityError(checkError) != 0) {
            updateNetwSelectionMethod();
            networkList->setCurrentItem(nullptr);
            // The join's status line is emptied: the list is where the user chooses again.
            focusList();
        }
        return;
    }
    if (hostConfig) {
        showStaticIpEntry(text(row), false);
        return;
    }
    hostConfig = std::make_unique<ipv4_settings_t>();
    if (checkError == CheckNoAddress) {
        requestLocalNetworkConfig();
        return;
    }
    *hostConfig = *deviceManager->ipInfo();
    showStaticIpEntry(text(row), true);
}

// ---- down and saving ----

void WifiPage::wifiJoinDown(bool)
{
    if (!joinRunning || !isCurrentVisit(joinVisit))
        return;
    joinRunning = false;
    cutJoinSignals();
    if (joinChecked && step == Step::Joining) {
        joinChecked = false;
        wifiSaveConfig();
        return;
    }
    if (joinQueued && step == Step::Joining)
        runJoin();
}

void WifiPage::wifiSaveConfig()
{
    step = Step::Saving;
    showMessage(text(124));
    staticIpWidget->statusLabel->setText(text(124));
    connect(deviceManager, &DeviceManager::netwConfigSaved, this, &WifiPage::wifiConfigSaved,
            Qt::UniqueConnection);
    giveAwaited([this] { deviceManager->netwSaveConfig(); });
}

void WifiPage::wifiConfigSaved(bool success)
{
    if (step != Step::Saving)
        return;
    disconnect(deviceManager, &DeviceManager::netwConfigSaved, this, nullptr);
    step = Step::Idle;
    if (success) {
        keyEdit->clear();
        emit goToNextPage();
        return;
    }
    loader->hide();
    showMessage(QString());
    if (SafeMessageBox::critical(this, text(50), text(104), deviceManager, QMessageBox::Ok,
                                 QMessageBox::NoButton) == 0)
        return;
    emit requestQuit();
}

void WifiPage::backToList()
{
    if (step != Step::StaticEntry)
        return;
    // Where the user goes on, the list with no row chosen (the hidden network's name in hidden
    // mode), is shown and takes the focus before the static entry is hidden: hidden with the
    // focus, Back would pass it down the chain over Connect and Search first.
    QWidget *goesOn = hiddenBox->isChecked() ? static_cast<QWidget *>(hiddenSsidEdit)
                                             : static_cast<QWidget *>(networkList);
    networkList->setCurrentItem(nullptr);
    goesOn->setEnabled(true);
    goesOn->show();
    goesOn->setFocus(Qt::OtherFocusReason);
    leaveStaticEntry();
    hostConfig.reset();
    step = Step::Selecting;
    updateNetwSelectionMethod();
}

// ---- errors ----

void WifiPage::giveAwaited(const std::function<void()> &call)
{
    awaitedVisit = visit();
    stationTicket->give(call);
}

void WifiPage::commandDropped()
{
    // The ticket passes on only the drop of the command this page gave last; it must still
    // belong to this visit, and the step in progress says which command that was.
    if (!isCurrentVisit(awaitedVisit))
        return;
    if (step == Step::Scanning || step == Step::ProbingHidden) {
        // As a scan that could not start.
        scanTimedOut();
    } else if (joinReporting() && joinStep == JoinStep::Link) {
        // The join never reached the station: nothing runs there and nothing more comes.
        joinRunning = false;
        cutJoinSignals();
        handleJoinError(JoinTimeout);
    } else if (step == Step::Saving) {
        // Nothing was written: the save's failure message, then the list to join again.
        disconnect(deviceManager, &DeviceManager::netwConfigSaved, this, nullptr);
        step = Step::Selecting;
        loader->hide();
        showMessage(QString());
        if (SafeMessageBox::critical(this, text(50), text(104), deviceManager, QMessageBox::Ok,
                                     QMessageBox::NoButton) == 0)
            return;
        updateNetwSelectionMethod();
        networkList->setCurrentItem(nullptr);
        focusList();
    }
}

void WifiPage::handleJoinError(uint code)
{
    loader->hide();
    staticIpWidget->loader->hide();
    step = Step::Selecting;
    // The box leads back to the list, where Connect is the join with DHCP again.
    leaveStaticEntry();
    if (refusalOvertaken(visit()) || showJoinError(code, target.isWEP()) == 0)
        return;
    updateNetwSelectionMethod();
    if (code == JoinWrongKey && target.entry.security != 0) {
        prepareKeyEntry(target.entry.security, false);
        focusKeyEntry();
    } else {
        networkList->setCurrentItem(nullptr);
        focusList();
    }
}

bool WifiPage::refusalOvertaken(quint64 refusedVisit)
{
    // The user may have asked to close the window while the join ran, and that request may
    // still wait behind this result: it goes first. A box opened over the window on its way
    // out would block that close and hold the process until someone answered it.
    // Both: a request posted before this result's own delivery began is not seen again by a
    // nested turn of the event loop, and one of the window system only by such a turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // What was delivered meanwhile may have moved the page on (the window's restart after a
    // lost station, a new join): the refusal is then no longer the page's to show.
    const OrvalonWizard *w = wizard();
    return !w || w->isClosing() || visit() != refusedVisit || step != Step::Selecting;
}

int WifiPage::showJoinError(uint code, bool wep)
{
    const int signedCode = int(code);
    QString body;
    switch (signedCode) {
    case JoinSignalLost:
        body = text(95);
        break;
    case JoinWrongKey:
        body = text(92);
        break;
    case JoinInternal:
        body = composeRich(MessageId(51), QString::number(signedCode), MessageId(52));
        break;
    case JoinWeakSignal:
        body = text(93);
        break;
    case JoinRejected:
        body = text(94);
        break;
    case JoinTimeout:
        body = text(wep ? 97 : 96);
        break;
    default:
        body = composeRich(MessageId(61), QString::number(signedCode), MessageId(62));
        break;
    }
    const auto focusRelease = releaseTextFocusForBox();
    return SafeMessageBox::warning(this, text(50), body, deviceManager, QMessageBox::Ok,
                                   QMessageBox::NoButton);
}

int WifiPage::showConnectivityError(int code)
{
    const QString body = (code == -25 || code == -24 || code == -22)
                             ? text(69)
                             : composeRich(MessageId(61), QString::number(code), MessageId(62));
    const auto focusRelease = releaseTextFocusForBox();
    return SafeMessageBox::warning(this, text(50), body, deviceManager, QMessageBox::Ok,
                                   QMessageBox::NoButton);
}

void WifiPage::disposeHelpers()
{
    for (const QPointer<QThread> &h : std::as_const(helpers)) {
        if (!h)
            continue;
        disconnect(h, nullptr, this, nullptr);
        delete h.data();
    }
    helpers.clear();
}
