// The RF tab: every start sets the chosen band as the station's country, reboots the station,
// waits until it is connected again with its identity read and its Wi-Fi initialised, and only
// then sends the test request.
//
// Links across the reboot. Every receiver of deviceGeoInfoSet() is cut before the band is set:
// the manager's own link to its stored-configuration read (made by the connection page) would
// run that page's chain again. On deviceConnected(), deviceGotIDs() and wifiInitOK() the tab
// cuts and makes only its own links: the manager's own receiver of deviceConnected() starts
// its keep-alive behind the commands given on the connection, and must stay first. The
// reconnection's links are made with the dialog as context, so they go with the dialog if it
// closes during the reboot. A step the manager drops restores the tab ("Station busy").

#include "MfgTestDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "DeviceManager.h"
#include "MfgTestTexts.h"
#include "MfgTestWidgets.h"
#include "MyLoader.h"
#include "stn_codec.h"

using namespace mfgwidgets;

namespace {

// Longest reconnection after the band reboot.
constexpr uint kRebootBudgetMs = 60000;

bool excluded(int productId, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (id == productId)
            return true;
    return false;
}

} // namespace

// ---- pure helpers ----

QString MfgTestDialog::floatText(float value)
{
    return QString::number(double(value), 'g', 6);
}

MfgMenu MfgTestDialog::rfBandRows(int productId)
{
    MfgMenu rows;
    if (productId == 0xF7 || productId == 0xFE)
        return rows;
    struct Candidate
    {
        int mhz;
        const char *country;
        std::initializer_list<int> notFor;
    };
    const Candidate candidates[] = {
        {868, "ALL", {}},
        {915, "US", {0xF7, 0xFE, 0xF4}},
        {783, "CN", {0xFD, 0xF8, 0xF5, 0xF7, 0xFE, 0xF4}},
        {921, "SG", {0xFD, 0xF8, 0xF5, 0xF7, 0xFE, 0xF4}},
    };
    const bool offset = productId == 0xEF || productId == 0xF6;
    for (const Candidate &c : candidates) {
        if (excluded(productId, c.notFor))
            continue;
        // Added in single precision, printed as the operator reads it (869.4, not 869.4000244).
        const QString mhz = offset ? floatText(float(c.mhz) + 1.4f) : QString::number(c.mhz);
        rows.append({QStringLiteral("%1 MHz").arg(mhz), QString::fromLatin1(c.country)});
    }
    return rows;
}

MfgMenu MfgTestDialog::rfChannelRows(int productId)
{
    MfgMenu rows;
    if (productId == 0xF6 || productId == 0xEF || productId == 0xFE)
        return rows;
    for (int channel : {5, 9}) {
        const int shown = productId == 0xF7 ? (channel == 5 ? 2 : 0) : channel;
        rows.append({QStringLiteral("%1 (+ %2 MHz)").arg(shown).arg(floatText(float(shown) * 0.2f)),
                     channel});
    }
    return rows;
}

int MfgTestDialog::mapRfChannel(int productId, int channel)
{
    if (productId == 0xF7)
        return channel == 9 ? 0 : channel == 5 ? 2 : channel;
    if (productId == 0xEC)
        return channel == 9 ? 3 : channel == 5 ? 1 : channel;
    return channel;
}

MfgRfRequest MfgTestDialog::rfRequestFor(int mode, bool modulation, int channelData, int productId)
{
    const int channel = channelData < 0 ? 5 : channelData;
    MfgRfRequest r;
    switch (mode) {
    case MFG_RF_TX_PERMANENT:
        if (modulation)
            r.code = channel == 5 ? MFG_RF_CODE_TX_MODULATED_CH5 : MFG_RF_CODE_TX_MODULATED_CH9;
        else
            r.code = channel == 5 ? MFG_RF_CODE_TX_UNMODULATED_CH5 : MFG_RF_CODE_TX_UNMODULATED_CH9;
        break;
    case MFG_RF_RX_PERMANENT:
        r.code = MFG_RF_CODE_RX_PERMANENT;
        break;
    case MFG_RF_TX_PACKET:
    case MFG_RF_RX_PACKET:
        r.code = MFG_RF_CODE_PACKET_START;
        r.direction = mode == MFG_RF_TX_PACKET ? 2 : 1;
        r.channel = static_cast<unsigned char>(mapRfChannel(productId, channel));
        break;
    default:
        break;
    }
    return r;
}

QString MfgTestDialog::perText(uint first, uint last, uint nb)
{
    // The packet count wraps as an unsigned 32-bit value; the rate is single precision.
    const uint count = last - first + 1u;
    if (count == 0)
        return mfgText(MfgText::PerNoPackets);
    const float per = 100.0f - float(nb) / float(count) * 100.0f;
    return mfgText(MfgText::PerPrefix) + floatText(per) + QLatin1Char('%');
}

// ---- the tab ----

QWidget *MfgTestDialog::buildRfTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("rfTab"));
    QGridLayout *grid = tabGrid(page, MfgText::RfTitle);
    const int productId = deviceManager->productId();

    const MfgMenu modes = {
        {QStringLiteral("Normal"), MFG_RF_NORMAL},
        {QStringLiteral("Base: TX permanent"), MFG_RF_TX_PERMANENT},
        {QStringLiteral("Base: RX permanent"), MFG_RF_RX_PERMANENT},
        {QStringLiteral("Base: TX packet"), MFG_RF_TX_PACKET},
        {QStringLiteral("Base: RX packet"), MFG_RF_RX_PACKET},
    };
    rfModeCombo = menuCombo("rfModeCombo", modes, page);
    grid->addWidget(fieldLabel(MfgText::Mode, rfModeCombo, page), 1, 0);
    grid->addWidget(rfModeCombo, 1, 1);
    const MfgMenu bands = rfBandRows(productId);
    if (!bands.isEmpty()) {
        rfBandCombo = menuCombo("rfBandCombo", bands, page);
        grid->addWidget(fieldLabel(MfgText::Band, rfBandCombo, page), 2, 0);
        grid->addWidget(rfBandCombo, 2, 1);
    }
    const MfgMenu channels = rfChannelRows(productId);
    if (!channels.isEmpty()) {
        rfChannelCombo = menuCombo("rfChannelCombo", channels, page);
        grid->addWidget(fieldLabel(MfgText::Channel, rfChannelCombo, page), 3, 0);
        grid->addWidget(rfChannelCombo, 3, 1);
    }
    rfDataModulationCheck = new QCheckBox(page);
    rfDataModulationCheck->setObjectName(QStringLiteral("rfDataModulationCheck"));
    addTopRow(grid, 4, fieldLabel(MfgText::DataModulation, rfDataModulationCheck, page),
              rfDataModulationCheck);

    connect(rfModeCombo, &QComboBox::currentIndexChanged, this,
            &MfgTestDialog::updateRfTestParameters);
    return page;
}

void MfgTestDialog::setRfFieldsEnabled(bool enabled)
{
    mfgwidgets::setEnabled({rfModeCombo, rfBandCombo, rfChannelCombo, rfDataModulationCheck},
                           enabled);
}

void MfgTestDialog::rfDefaults()
{
    setRfFieldsEnabled(true);
    selectData(rfModeCombo, MFG_RF_NORMAL);
    updateRfTestParameters();
    startButton->setEnabled(true);
}

void MfgTestDialog::updateRfTestParameters()
{
    if (closing)
        return;
    const int mode = itemData(rfModeCombo);
    if (mode == MFG_RF_NORMAL || mode == MFG_RF_RX_PERMANENT) {
        if (rfChannelCombo) {
            rfChannelCombo->setCurrentIndex(0);
            rfChannelCombo->setEnabled(false);
        }
        rfDataModulationCheck->setChecked(true);
        rfDataModulationCheck->setEnabled(false);
    } else {
        if (rfChannelCombo)
            rfChannelCombo->setEnabled(true);
        if (mode == MFG_RF_TX_PERMANENT) {
            rfDataModulationCheck->setEnabled(true);
        } else {
            rfDataModulationCheck->setChecked(true);
            rfDataModulationCheck->setEnabled(false);
        }
    }
}

void MfgTestDialog::startRfTest()
{
    QObject::disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, nullptr, nullptr);
    // Said first: Start gives the focus to this text as it is disabled.
    statusLabel->setText(mfgText(MfgText::SettingBand));
    setRfFieldsEnabled(false);
    setOtherTabsEnabled(false, MFG_TAB_RF);
    startButton->setEnabled(false);
    exitButton->setEnabled(false);
    loader->setVisible(true);

    if (deferred()) {
        // Only a test request can wait for the next power-up: the band change cannot.
        const MfgRfRequest r = rfRequestFor(
            itemData(rfModeCombo), rfDataModulationCheck->isChecked(),
            rfChannelCombo ? itemData(rfChannelCombo) : -1, deviceManager->productId());
        uint8_t msg[STN_HDR_LEN];
        const int size = r.code == MFG_RF_CODE_NONE ? -1 : stn_build_header(msg, r.code, 0);
        if (sendDeferred(MFG_DEFERRED_RF, msg, size)) {
            rfStep = RfIdle;
            exitButton->setEnabled(true);
            return;
        }
    }

    if (rfBandCombo) {
        rfStep = RfSettingBand;
        connect(deviceManager, &DeviceManager::deviceGeoInfoSet, this,
                &MfgTestDialog::rebootAfterBandUpdate, Qt::UniqueConnection);
        const QString band = rfBandCombo->currentData().toString();
        giveStart(MFG_TAB_RF,
                  [this, band] { deviceManager->setDeviceGeoInfo(band, nullptr, 0x3FFF, 20); });
    } else {
        // No band to set: the station is rebooted all the same.
        rfStep = RfSettingBand;
        rebootAfterBandUpdate();
    }
}

void MfgTestDialog::rebootAfterBandUpdate()
{
    QObject::disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, this,
                        &MfgTestDialog::rebootAfterBandUpdate);
    if (closing || rfStep != RfSettingBand)
        return;
    DeviceManager *dm = deviceManager;
    dropRfRebootLinks();
    rfLinks[0] = connect(dm, &DeviceManager::deviceConnected, this,
                         [this, dm] { giveStart(MFG_TAB_RF, [dm] { dm->getDeviceIDs(); }); });
    rfLinks[1] = connect(dm, &DeviceManager::deviceGotIDs, this,
                         [this, dm] { giveStart(MFG_TAB_RF, [dm] { dm->wifiInit(); }); });
    rfLinks[2] = connect(dm, &DeviceManager::wifiInitOK, this,
                         &MfgTestDialog::deviceConnectedAfterBandUpdate);
    rfStep = RfRebooting;
    statusLabel->setText(mfgText(MfgText::UpdatingBase));
    giveStart(MFG_TAB_RF, [dm] { dm->rebootDevice(kRebootBudgetMs); });
}

void MfgTestDialog::dropRfRebootLinks()
{
    for (QMetaObject::Connection &c : rfLinks) {
        if (c)
            QObject::disconnect(c);
        c = QMetaObject::Connection();
    }
}

void MfgTestDialog::deviceConnectedAfterBandUpdate()
{
    const int mode = itemData(rfModeCombo);
    dropRfRebootLinks();
    if (closing || rfStep != RfRebooting)
        return;
    // The product id is read afresh: the station has just said hello again.
    const MfgRfRequest r =
        rfRequestFor(mode, rfDataModulationCheck->isChecked(),
                     rfChannelCombo ? itemData(rfChannelCombo) : -1, deviceManager->productId());
    rfStep = RfStarting;
    if (r.code == MFG_RF_CODE_NONE) {
        rfTestStarted(0);
        return;
    }
    connect(deviceManager, &DeviceManager::rfMfgStatus, this, &MfgTestDialog::rfTestStarted,
            Qt::UniqueConnection);
    statusLabel->setText(mfgText(MfgText::StartingRf));
    giveStart(MFG_TAB_RF, [this, r] {
        if (r.code == MFG_RF_CODE_PACKET_START)
            deviceManager->rfMfgPacketStart(r.direction, r.channel);
        else
            deviceManager->rfMfgTest(r.code);
    });
}

void MfgTestDialog::rfTestStarted(int)
{
    QObject::disconnect(deviceManager, &DeviceManager::rfMfgStatus, this,
                        &MfgTestDialog::rfTestStarted);
    if (closing || rfStep != RfStarting)
        return;
    statusLabel->clear();
    loader->setVisible(false);
    runBox(QMessageBox::Information, mfgText(MfgText::RfBoxTitle), mfgText(MfgText::RfEnterMode));
    if (closing)
        return;
    statusLabel->setText(mfgText(MfgText::RfStarted));
    const int mode = itemData(rfModeCombo);
    if (mode == MFG_RF_TX_PACKET || mode == MFG_RF_RX_PACKET) {
        rfStep = RfPacketRunning;
        startButton->setEnabled(false);
        stopButton->setEnabled(true);
    } else {
        // The mode runs on by itself; `running` stays set, so Exit still sends the packet stop.
        rfStep = RfIdle;
        restoreRfTab();
    }
    exitButton->setEnabled(true);
}

void MfgTestDialog::restoreRfTab()
{
    setRfFieldsEnabled(true);
    setOtherTabsEnabled(true, MFG_TAB_RF);
    updateRfTestParameters();
    startButton->setEnabled(true);
    stopButton->setEnabled(false);
}

void MfgTestDialog::stopRfTest()
{
    connect(deviceManager, &DeviceManager::rfMfgPacketStatus, this, &MfgTestDialog::rfTestStopped,
            Qt::UniqueConnection);
    rfStep = RfStopping;
    statusLabel->setText(mfgText(MfgText::Stopping));
    stopButton->setEnabled(false);
    exitButton->setEnabled(false);
    DeviceManager *dm = deviceManager;
    handOverStop(MFG_TAB_RF, false, [dm] { dm->rfMfgPacketStop(); });
}

void MfgTestDialog::rfStepDropped()
{
    // The ticket passes on only the drop of the tab's last start step; it counts while that
    // start is still under way.
    if (rfStep != RfSettingBand && rfStep != RfRebooting && rfStep != RfStarting)
        return;
    QObject::disconnect(deviceManager, &DeviceManager::deviceGeoInfoSet, this,
                        &MfgTestDialog::rebootAfterBandUpdate);
    QObject::disconnect(deviceManager, &DeviceManager::rfMfgStatus, this,
                        &MfgTestDialog::rfTestStarted);
    dropRfRebootLinks();
    rfStep = RfIdle;
    restoreBusy(MFG_TAB_RF);
}

void MfgTestDialog::rfTestStopped(uint first, uint last, uint nb)
{
    QObject::disconnect(deviceManager, &DeviceManager::rfMfgPacketStatus, this,
                        &MfgTestDialog::rfTestStopped);
    stopReplied(MFG_TAB_RF);
    if (closing || rfStep != RfStopping)
        return;
    rfStep = RfIdle;
    statusLabel->clear();
    loader->setVisible(false);
    restoreRfTab();
    exitButton->setEnabled(true);
    if (itemData(rfModeCombo) != MFG_RF_RX_PACKET)
        return;
    runBox(QMessageBox::Information, mfgText(MfgText::SensitivityTitle), perText(first, last, nb));
}
