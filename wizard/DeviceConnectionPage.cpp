#include "DeviceConnectionPage.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// The manufacturing page as a WizardPage (InstallerWizard.h only names its class).
#include "../mfgtest/MfgTestPage.h"
#include "AddressText.h"
#include "ApiManager.h"
#include "CommandTicket.h"
#include "DeviceManager.h"
#include "FirmwareUpdater.h"
#include "InstallerWizard.h"
#include "LocaleCountry.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "OrvalonWizard.h"
#include "SafeMessageBox.h"
#include "stn_codec.h"

Q_LOGGING_CATEGORY(lcConnectionPage, "wizard.connection")

namespace {

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// The maximum transmit power given to the station with its country parameters.
constexpr unsigned char maxPowerDbm = 20;
// The channel mask when the place of the station is not known.
constexpr unsigned short anyChannelMask = 0x3FFF;

} // namespace

const QString DeviceConnectionPage::mfgFirmwareNotice = QStringLiteral(
    "Base firmware updated. To update modules over the air, ensure RF Mode \"Normal\" and either "
    "868MHz or 915MHz band is selected in the next screen (RF tab). Update over the air need at "
    "least 1h30 per module.");

DeviceConnectionPage::DeviceConnectionPage(DeviceManager *dm, ApiManager *api, LogManager *log)
    : deviceManager(dm), apiManager(api), logManager(log), statusLabel(new QLabel(this)),
      busyBar(new QProgressBar(this)), firmwareUpdater(new FirmwareUpdater(dm, api, log, this)),
      stationTicket(new CommandTicket(dm, this))
{
    setObjectName(QStringLiteral("connectionPage"));
    statusLabel->setObjectName(QStringLiteral("connectionStatusLabel"));
    statusLabel->setTextFormat(Qt::RichText);
    statusLabel->setWordWrap(true);
    setStatusLine(statusLabel);
    busyBar->setObjectName(QStringLiteral("connectionBusyBar"));
    busyBar->setRange(0, 0);
    busyBar->setTextVisible(false);
    // The box lives as long as the page, and so do its two links (the window never cuts them).
    connect(firmwareUpdater, &FirmwareUpdater::started, this,
            &DeviceConnectionPage::fwUpdateStarted);
    connect(firmwareUpdater, &FirmwareUpdater::completed, this,
            &DeviceConnectionPage::fwUpdateDone);
    connect(stationTicket, &CommandTicket::dropped, this, &DeviceConnectionPage::commandDropped);
}

DeviceConnectionPage::~DeviceConnectionPage() = default;

QLayout *DeviceConnectionPage::buildConnectionLayout()
{
    // The page opens with the plug picture (initializePage): the window is sized with it.
    statusLabel->setText(QStringLiteral("<img src=\"") +
                         resourcePath(QStringLiteral("HBQPlugIn.png")) + QStringLiteral("\" />"));
    bodyLayout = new QVBoxLayout;
    bodyLayout->addStretch(2);
    bodyLayout->addWidget(statusLabel, 1, Qt::AlignTop);
    bodyLayout->addStretch(2);
    bodyLayout->addWidget(busyBar, 0, Qt::AlignBottom);
    bodyLayout->addWidget(firmwareUpdater, 0, Qt::AlignBottom);
    return bodyLayout;
}

void DeviceConnectionPage::initializeHook() {}
void DeviceConnectionPage::restartHook() {}
void DeviceConnectionPage::connectedHook() {}

void DeviceConnectionPage::startFirmwareCheck()
{
    firmwareUpdater->start();
}

// ---- steps and links ----

void DeviceConnectionPage::expect(Step s)
{
    step = s;
    stepVisit = visit();
}

bool DeviceConnectionPage::awaiting(Step s) const
{
    return step == s && isCurrentVisit(stepVisit);
}

void DeviceConnectionPage::connectVisitLinks()
{
    connect(deviceManager, &DeviceManager::deviceConnected, this,
            &DeviceConnectionPage::deviceConnected, Qt::UniqueConnection);
    connect(deviceManager, &DeviceManager::deviceGotIDs, this, &DeviceConnectionPage::deviceGotIDs,
            Qt::UniqueConnection);
    // The stored configuration is read as soon as the country parameters are set. Queued,
    // since the signal comes from the worker thread.
    connect(deviceManager, &DeviceManager::deviceGeoInfoSet, this,
            &DeviceConnectionPage::readStoredConfig, Qt::UniqueConnection);
    connect(deviceManager, &DeviceManager::netwFoundConfig, this,
            &DeviceConnectionPage::testNetwConfig, Qt::UniqueConnection);
}

void DeviceConnectionPage::dropTestLinks()
{
    disconnect(deviceManager, &DeviceManager::wifiInitOK, this,
               &DeviceConnectionPage::testStoredConfig);
    disconnect(deviceManager, &DeviceManager::netwLinkStatus, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwDownDone, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwCheckDone, this, nullptr);
}

void DeviceConnectionPage::dropApiLink()
{
    disconnect(apiManager, &ApiManager::completed, this, nullptr);
}

void DeviceConnectionPage::dropVisitLinks()
{
    disconnect(deviceManager, &DeviceManager::deviceConnected, this, nullptr);
    disconnect(deviceManager, &DeviceManager::deviceGotIDs, this, nullptr);
    disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, this, nullptr);
    disconnect(deviceManager, &DeviceManager::netwFoundConfig, this, nullptr);
    disconnect(deviceManager, &DeviceManager::deviceMacChanged, this, nullptr);
    disconnect(deviceManager, &DeviceManager::wifiInitOK, this, nullptr);
    stationTicket->forget();
    stationCall = nullptr;
    dropTestLinks();
    dropApiLink();
}

void DeviceConnectionPage::leavePage()
{
    dropVisitLinks();
    expect(Step::Left);
}

void DeviceConnectionPage::leaveTo(WizardPage *page)
{
    leavePage();
    emit goToPage(page);
}

bool DeviceConnectionPage::notice(const QString &message)
{
    expect(Step::Box);
    const auto focusRelease = releaseTextFocusForBox();
    const int answer = SafeMessageBox::information(
        this, text(MsgWizardTitle), message, deviceManager, QMessageBox::Ok, QMessageBox::NoButton);
    return answer != 0 && awaiting(Step::Box);
}

void DeviceConnectionPage::watchStack()
{
    if (OrvalonWizard *w = wizard())
        connect(w->pages(), &QStackedWidget::currentChanged, this,
                &DeviceConnectionPage::stackChanged, Qt::UniqueConnection);
}

void DeviceConnectionPage::stackChanged()
{
    // Another page was shown while a step of this one was still running: that is a way out
    // too, and the step's results must not drive the station or the cloud behind it.
    OrvalonWizard *w = wizard();
    if (w && w->currentPage() != this && step != Step::Idle && step != Step::Left)
        endVisit();
}

void DeviceConnectionPage::endVisit()
{
    InstallerPage::endVisit();
    dropVisitLinks();
    step = Step::Idle;
}

// ---- station commands that were not handed over ----

void DeviceConnectionPage::giveStation(std::function<void()> call)
{
    commandRetries = 0;
    awaitedStep = step;
    stationCall = std::move(call);
    stationTicket->give(stationCall);
}

void DeviceConnectionPage::giveFollowUp(const std::function<void()> &call)
{
    stationTicket->give(call);
}

void DeviceConnectionPage::readStoredConfig()
{
    if (!awaiting(Step::GeoInfo))
        return;
    giveFollowUp([this] { deviceManager->getNetwConfig(); });
}

void DeviceConnectionPage::testStoredConfig()
{
    disconnect(deviceManager, &DeviceManager::wifiInitOK, this,
               &DeviceConnectionPage::testStoredConfig);
    if (!awaiting(Step::TestConfig))
        return;
    giveFollowUp([this] { deviceManager->testNetwConfig(); });
}

void DeviceConnectionPage::commandDropped(int command)
{
    // The ticket passes on only the drop of this page's command; it must still belong to the
    // step in progress of this visit.
    if (!awaiting(awaitedStep) || !stationCall)
        return;
    if (commandRetries >= maxCommandRetries) {
        qCInfo(lcConnectionPage, "station command %d lost again: the setup restarts", command);
        stationCall = nullptr;
        // The window's loss path: the station is let go and the setup restarts on this page.
        deviceManager->setDeviceError(false, 0);
        return;
    }
    ++commandRetries;
    qCInfo(lcConnectionPage, "station command %d given again", command);
    const quint64 v = stepVisit;
    const Step s = awaitedStep;
    QTimer::singleShot(commandRetryDelayMs, this, [this, v, s] {
        if (step != s || !isCurrentVisit(v) || stepVisit != v || !stationCall)
            return;
        const std::function<void()> call = stationCall;
        stationTicket->give(call);
    });
}

// ---- entering ----

void DeviceConnectionPage::initializePage()
{
    beginVisit();
    watchStack();
    macChanges = 0;
    dropVisitLinks();
    connectVisitLinks();
    bodyLayout->setStretchFactor(statusLabel, 2);
    statusLabel->setText(QStringLiteral("<img src=\"") +
                         resourcePath(QStringLiteral("HBQPlugIn.png")) + QStringLiteral("\" />"));
    statusLabel->setAlignment(Qt::AlignCenter);
    initializeHook();
    busyBar->hide();
    firmwareUpdater->hide();
    expect(Step::WaitUsb);
    deviceManager->connectDevice();
    InstallerPage::initializePage();
}

void DeviceConnectionPage::reinitializePage()
{
    beginVisit();
    watchStack();
    dropVisitLinks();
    bodyLayout->setStretchFactor(statusLabel, 0);
    statusLabel->setText(text(58));
    statusLabel->setAlignment(Qt::Alignment());
    restartHook();
    busyBar->hide();
    firmwareUpdater->hide();
    InstallerPage::initializePage();
    if (!notice(text(56)))
        return;
    routeAfterEthLinkCheck(false);
}

// ---- identity, grant, address ----

void DeviceConnectionPage::showConnected()
{
    bodyLayout->setStretchFactor(statusLabel, 0);
    statusLabel->setText(text(23));
    statusLabel->setAlignment(Qt::Alignment());
    // The picture gives way to a text: the focus, which held the title, moves to it.
    holdFocusForWait();
    connectedHook();
    busyBar->show();
    firmwareUpdater->hide();
}

void DeviceConnectionPage::deviceConnected()
{
    if (!awaiting(Step::WaitUsb))
        return;
    showConnected();
    expect(Step::Ids);
    giveStation([this] { deviceManager->getDeviceIDs(); });
}

void DeviceConnectionPage::deviceGotIDs()
{
    if (!awaiting(Step::Ids))
        return;
    connect(apiManager, &ApiManager::completed, this, &DeviceConnectionPage::deviceGrantChecked);
    expect(Step::Grant);
    apiManager->checkDeviceGrant(deviceManager->deviceId(false),
                                 deviceManager->deviceSecret(false));
}

void DeviceConnectionPage::deviceGrantChecked(bool success, QVariantMap body)
{
    if (!awaiting(Step::Grant))
        return;
    dropApiLink();
    const bool refused = !success && body.value(QStringLiteral("idFail")).toBool();
    if (refused && !installerWizard()->isMfgMode()) {
        leavePage();
        emit deviceGrantError();
        return;
    }
    QList<ModuleInfo> modules;
    deviceManager->moduleInfoList(modules);
    QList<QByteArray> macs;
    for (const ModuleInfo &m : std::as_const(modules))
        macs << bytesToText(reinterpret_cast<const unsigned char *>(m.mac.constData()),
                            int(qMin<qsizetype>(m.mac.size(), 6)), ':', true);
    connect(apiManager, &ApiManager::completed, this,
            &DeviceConnectionPage::deviceDoubleMacChecked);
    expect(Step::DoubleMac);
    apiManager->deviceCheckDoubleMac(deviceManager->deviceId(false),
                                     deviceManager->deviceSecret(false),
                                     static_cast<unsigned char>(deviceManager->fwVersion()), macs);
}

QByteArray DeviceConnectionPage::acceptedNewMac(const QVariantMap &body)
{
    // The cloud's text becomes the station's identity: only a well-formed address goes out
    // (the station command sends exactly its 17 characters), and only a few times a visit, so
    // a faulty cloud cannot rewrite the station for ever.
    const QString asked = body.value(QStringLiteral("new_device_id")).toString();
    const QByteArray mac = asked.toLatin1();
    const QByteArray current = deviceManager->deviceId(false);
    if (!stn_mac_text_valid(mac.constData(), size_t(mac.size()))) {
        qCWarning(lcConnectionPage) << "address change refused: not an address:" << asked.left(40);
        return QByteArray();
    }
    if (!stn_mac_text_valid(current.constData(), size_t(current.size()))) {
        qCWarning(lcConnectionPage) << "address change refused: the station's own address is "
                                       "not well formed";
        return QByteArray();
    }
    if (macChanges >= maxMacChanges) {
        qCWarning(lcConnectionPage)
            << "address change refused: already" << macChanges << "changes in this visit";
        return QByteArray();
    }
    return mac;
}

void DeviceConnectionPage::deviceDoubleMacChecked(bool success, QVariantMap body)
{
    if (!awaiting(Step::DoubleMac))
        return;
    dropApiLink();
    const bool asks = success && body.contains(QStringLiteral("change_mac")) &&
                      body.contains(QStringLiteral("new_device_id")) &&
                      body.value(QStringLiteral("change_mac")).toBool();
    const QByteArray mac = asks ? acceptedNewMac(body) : QByteArray();
    if (mac.isEmpty()) {
        expect(Step::Firmware);
        startFirmwareCheck();
        return;
    }
    macChanges++;
    connect(deviceManager, &DeviceManager::deviceMacChanged, this,
            &DeviceConnectionPage::deviceMacChanged);
    logManager->log(LogKey::ChangeMac, body.values());
    expect(Step::ChangeMac);
    giveStation([this, mac] { deviceManager->changeMac(mac); });
}

void DeviceConnectionPage::deviceMacChanged()
{
    if (!awaiting(Step::ChangeMac))
        return;
    disconnect(deviceManager, &DeviceManager::deviceMacChanged, this, nullptr);
    expect(Step::Ids);
    giveStation([this] { deviceManager->getDeviceIDs(); });
}

// ---- firmware ----

void DeviceConnectionPage::fwUpdateStarted()
{
    if (!awaiting(Step::Firmware))
        return;
    firmwareUpdater->show();
    busyBar->hide();
    // Nothing on the page takes input while the station is written and restarts: the box's
    // status text names the wait and holds the focus, heard anew as it changes step.
    holdFocusForWait(firmwareUpdater->statusText());
}

void DeviceConnectionPage::fwUpdateDone(bool updated)
{
    if (!awaiting(Step::Firmware))
        return;
    if (updated) {
        // The station restarts with its new firmware; the chain runs again once it is back.
        fwUpdated = true;
        expect(Step::WaitUsb);
        deviceManager->disconnectDevice();
        // The reconnect belongs to this visit: a restart or the close makes its own.
        const quint64 v = visit();
        QTimer::singleShot(reconnectDelayMs, this, [this, v] {
            const OrvalonWizard *w = wizard();
            if (isCurrentVisit(v) && !(w && w->isClosing()))
                deviceManager->connectDevice();
        });
        return;
    }
    firmwareUpdater->hide();
    busyBar->show();
    connect(apiManager, &ApiManager::completed, this, &DeviceConnectionPage::gotIpInfo);
    expect(Step::IpInfo);
    apiManager->getIpInfo();
}

// ---- country parameters ----

void DeviceConnectionPage::gotIpInfo(bool success, QVariantMap body)
{
    if (!awaiting(Step::IpInfo))
        return;
    dropApiLink();
    if (!success) {
        logManager->log(LogKey::ApiIpInfo, QStringLiteral("Fail to retrieve location from IP"));
        QString country = systemCountryCode();
        if (country.isEmpty())
            country = QStringLiteral("ALL");
        connect(apiManager, &ApiManager::completed, this,
                &DeviceConnectionPage::gotWifiTranslation);
        expect(Step::Translate);
        apiManager->wifiCountryTranslation(country);
        return;
    }
    logManager->log(LogKey::ApiIpInfo, body.values());
    const bool hasZone = body.contains(QStringLiteral("timezone_code"));
    // Kept with the call (setDeviceGeoInfo takes its own copy each time).
    const QByteArray zone = body.value(QStringLiteral("timezone_code")).toString().toLatin1();
    const auto mask = static_cast<unsigned short>(
        body.value(QStringLiteral("channel_mask")).toLongLong() & 0xFFFF);
    const QString country = body.value(QStringLiteral("wifi_country")).toString();
    expect(Step::GeoInfo);
    // The manager's own link reads the stored configuration once the country is set.
    giveStation([this, country, hasZone, zone, mask] {
        deviceManager->setDeviceGeoInfo(country, hasZone ? zone.constData() : nullptr, mask,
                                        maxPowerDbm);
    });
}

void DeviceConnectionPage::gotWifiTranslation(bool success, QVariantMap body)
{
    Q_UNUSED(success); // the untranslated country stands when the translation fails
    if (!awaiting(Step::Translate))
        return;
    dropApiLink();
    logManager->log(LogKey::ApiIpInfo, body.values());
    expect(Step::GeoInfo);
    const QString country = body.value(QStringLiteral("wifi_country")).toString();
    giveStation([this, country] {
        deviceManager->setDeviceGeoInfo(country, nullptr, anyChannelMask, maxPowerDbm);
    });
}

// ---- the stored configuration ----

void DeviceConnectionPage::testNetwConfig(int cfg_type)
{
    if (!awaiting(Step::GeoInfo))
        return;
    cfgType = cfg_type;
    const bool mfg = installerWizard()->isMfgMode();
    if (cfg_type == 1 || cfg_type == 2) {
        statusLabel->setText(statusLabel->text() + text(20));
        connect(deviceManager, &DeviceManager::netwLinkStatus, this,
                &DeviceConnectionPage::netwCheckCfgContinue);
        connect(deviceManager, &DeviceManager::netwDownDone, this,
                &DeviceConnectionPage::netwCheckCfgFail);
        connect(deviceManager, &DeviceManager::netwCheckDone, this,
                &DeviceConnectionPage::netwCheckCfgEnd);
        expect(Step::TestConfig);
        // A stored Wi-Fi configuration is tested only on an initialised interface. wifiInit
        // does nothing (and no wifiInitOK comes) when it is initialised already.
        giveStation([this, cfg_type] {
            if (cfg_type == 1 && !deviceManager->isWifiInitialised()) {
                connect(deviceManager, &DeviceManager::wifiInitOK, this,
                        &DeviceConnectionPage::testStoredConfig, Qt::UniqueConnection);
                deviceManager->wifiInit();
            } else {
                disconnect(deviceManager, &DeviceManager::wifiInitOK, this,
                           &DeviceConnectionPage::testStoredConfig);
                deviceManager->testNetwConfig();
            }
        });
        return;
    }
    busyBar->hide();
    QString message;
    if (fwUpdated)
        message = mfg ? mfgFirmwareNotice : text(101);
    else if (!mfg)
        message = text(100);
    if (!message.isEmpty() && !notice(message))
        return;
    routeAfterEthLinkCheck(false);
}

void DeviceConnectionPage::netwCheckCfgContinue(bool success)
{
    if (!awaiting(Step::TestConfig))
        return;
    if (!success)
        netwCheckCfgFail();
}

void DeviceConnectionPage::netwCheckCfgFail()
{
    if (!awaiting(Step::TestConfig))
        return;
    busyBar->hide();
    dropTestLinks();
    const bool mfg = installerWizard()->isMfgMode();
    QString message;
    if (fwUpdated)
        message = mfg ? mfgFirmwareNotice : text(68);
    else if (!mfg)
        message = text(67);
    if (!message.isEmpty() && !notice(message))
        return;
    routeToNextPage();
}

void DeviceConnectionPage::netwCheckCfgEnd(bool success)
{
    // A failed check is followed by netwDownDone, which reports it.
    if (!success || !awaiting(Step::TestConfig))
        return;
    busyBar->hide();
    dropTestLinks();
    if (installerWizard()->isMfgMode()) {
        if (fwUpdated && !notice(mfgFirmwareNotice))
            return;
        routeToNextPage();
        return;
    }
    expect(Step::Box);
    const auto focusRelease = releaseTextFocusForBox();
    const int answer = SafeMessageBox::question(
        this, text(MsgWizardTitle), text(fwUpdated ? 72 : 71), deviceManager,
        QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No), QMessageBox::NoButton);
    if (!awaiting(Step::Box))
        return;
    if (answer == QMessageBox::No)
        leaveTo(&installerWizard()->endPage); // the working configuration stays
    else if (answer == QMessageBox::Yes)
        routeToNextPage();
}

// ---- routing ----

void DeviceConnectionPage::routeWhenWifiReady(bool toMfgPage, bool wifiReady)
{
    connect(deviceManager, &DeviceManager::wifiInitOK, this,
            toMfgPage ? &DeviceConnectionPage::emitGoToMfgPage
                      : &DeviceConnectionPage::emitGoToWifiPage,
            Qt::UniqueConnection);
    expect(Step::WaitWifiInit);
    if (!wifiReady) {
        // Given again (after a drop report) only while the interface is still down.
        giveStation([this, toMfgPage] {
            if (deviceManager->isWifiInitialised())
                routeWhenWifiReady(toMfgPage, true);
            else
                deviceManager->wifiInit();
        });
        return;
    }
    // wifiInit would do nothing and no wifiInitOK would come: go on as if it had come, from
    // the event loop as the signal would (so a page switch in progress completes first).
    const quint64 v = visit();
    QTimer::singleShot(0, this, [this, v, toMfgPage] {
        if (!isCurrentVisit(v))
            return;
        if (toMfgPage)
            emitGoToMfgPage();
        else
            emitGoToWifiPage();
    });
}

void DeviceConnectionPage::routeToNextPage()
{
    // After a stored Wi-Fi configuration was tested the interface is initialised and the
    // next page follows at once; otherwise it is initialised first.
    routeWhenWifiReady(installerWizard()->isMfgMode(), deviceManager->isWifiInitialised());
}

void DeviceConnectionPage::routeAfterEthLinkCheck(bool eth_up)
{
    Q_UNUSED(eth_up);
    // Also after a network-interface change, which left the interface uninitialised: the
    // test commands of the manufacturing page need it as much as the Wi-Fi page does.
    routeToNextPage();
}

void DeviceConnectionPage::routeForMfgMode(bool wifi_already_init)
{
    routeWhenWifiReady(true, wifi_already_init);
}

void DeviceConnectionPage::emitGoToWifiPage()
{
    if (!awaiting(Step::WaitWifiInit))
        return;
    leaveTo(&installerWizard()->wifiPage);
}

void DeviceConnectionPage::emitGoToMfgPage()
{
    if (!awaiting(Step::WaitWifiInit))
        return;
    leaveTo(installerWizard()->mfgTestPage);
}
