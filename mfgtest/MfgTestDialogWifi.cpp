// The Wi-Fi tab: packet transmit, unmodulated transmit, packet receive and receive sensitivity.
//
// One signal (wifiMfgStatus) answers starts and stops alike. The tab keeps the replies it still
// expects in order, each with the mode it was sent for, so a reply is never read as another
// command's: "Running..." only once the station confirmed the start, a late start or stop reply
// never stops the next test, and the sensitivity count belongs to the mode that was stopped.

#include "MfgTestDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "DeviceManager.h"
#include "MfgTestTexts.h"
#include "MfgTestWidgets.h"
#include "MyLoader.h"
#include "stn_test_msgs.h"

using namespace mfgwidgets;

namespace {

const MfgMenu &wifiModeRows()
{
    static const MfgMenu rows = {
        {QStringLiteral("TX packet"), MFG_WIFI_TX_PACKET},
        {QStringLiteral("TX unmodulated"), MFG_WIFI_TX_UNMODULATED},
        {QStringLiteral("RX packet"), MFG_WIFI_RX_PACKET},
        {QStringLiteral("RX sensitivity"), MFG_WIFI_RX_SENSITIVITY},
    };
    return rows;
}

// The rate values are not in menu order.
const MfgMenu &wifiRateRows()
{
    static const MfgMenu rows = [] {
        MfgMenu r = {
            {QStringLiteral("Auto"), 0},     {QStringLiteral("1 Mbps"), 1},
            {QStringLiteral("2 Mbps"), 2},   {QStringLiteral("5.5 Mbps"), 3},
            {QStringLiteral("6 Mbps"), 5},   {QStringLiteral("9 Mbps"), 6},
            {QStringLiteral("11 Mbps"), 4},  {QStringLiteral("12 Mbps"), 7},
            {QStringLiteral("18 Mbps"), 8},  {QStringLiteral("24 Mbps"), 9},
            {QStringLiteral("36 Mbps"), 10}, {QStringLiteral("48 Mbps"), 11},
            {QStringLiteral("54 Mbps"), 12},
        };
        for (int mcs = 0; mcs <= 7; mcs++)
            r.append({QStringLiteral("MCS%1").arg(mcs), 13 + mcs});
        return r;
    }();
    return rows;
}

const MfgMenu &wifiBandwidthRows()
{
    static const MfgMenu rows = {
        {QStringLiteral("20MHz"), 0},
        {QStringLiteral("40MHz Upper Sideband"), 2},
        {QStringLiteral("40MHz Lower Sideband"), 1},
    };
    return rows;
}

MfgMenu numberRows(int from, int to)
{
    MfgMenu rows;
    for (int v = from; v <= to; v++)
        rows.append({QString::number(v), v});
    return rows;
}

} // namespace

// ---- pure helpers ----

MfgWifiCommand MfgTestDialog::wifiModeToCommand(int mode, bool infinite, uint number, uint length)
{
    switch (mode) {
    case MFG_WIFI_TX_PACKET:
        return {WMFGT_TX, length, infinite ? 0u : number, false};
    case MFG_WIFI_TX_UNMODULATED:
        return {WMFGT_UNMODULATED_TX, 0, 0, true};
    default: // both receive modes
        return {WMFGT_RX, 0, 0, false};
    }
}

int MfgTestDialog::wifiChannelToMHz(int channel)
{
    return channel == 14 ? 2484 : 2407 + 5 * channel;
}

// ---- the tab ----

QWidget *MfgTestDialog::buildWifiTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("wifiTab"));
    QGridLayout *grid = tabGrid(page, MfgText::WifiTitle);

    wifiModeCombo = menuCombo("wifiModeCombo", wifiModeRows(), page);
    wifiPacketNumberSpin = spin("wifiPacketNumberSpin", 1, 2147483647, 10000, page);
    wifiInfiniteCheck = new QCheckBox(page);
    wifiInfiniteCheck->setObjectName(QStringLiteral("wifiInfiniteCheck"));
    wifiPacketLengthSpin = spin("wifiPacketLengthSpin", 1, 2147483647, 1000, page);
    wifiRateCombo = menuCombo("wifiRateCombo", wifiRateRows(), page);
    wifiChannelCombo = menuCombo("wifiChannelCombo", numberRows(1, 14), page);
    wifiBandwidthCombo = menuCombo("wifiBandwidthCombo", wifiBandwidthRows(), page);
    wifiPowerCombo = menuCombo("wifiPowerCombo", numberRows(0, 20), page);

    grid->addWidget(fieldLabel(MfgText::Mode, wifiModeCombo, page), 1, 0);
    grid->addWidget(wifiModeCombo, 1, 1);
    grid->addWidget(fieldLabel(MfgText::PacketNumber, wifiPacketNumberSpin, page), 2, 0);
    grid->addWidget(wifiPacketNumberSpin, 2, 1);
    auto *infiniteRow = new QHBoxLayout;
    infiniteRow->addWidget(fieldLabel(MfgText::Infinite, wifiInfiniteCheck, page), 0);
    infiniteRow->addWidget(wifiInfiniteCheck, 1, Qt::AlignLeft);
    grid->addLayout(infiniteRow, 3, 1, 1, 2);
    grid->addWidget(fieldLabel(MfgText::PacketLength, wifiPacketLengthSpin, page), 4, 0);
    grid->addWidget(wifiPacketLengthSpin, 4, 1);
    grid->addWidget(fieldLabel(MfgText::Rate, wifiRateCombo, page), 5, 0);
    grid->addWidget(wifiRateCombo, 5, 1);
    grid->addWidget(fieldLabel(MfgText::Channel, wifiChannelCombo, page), 6, 0);
    grid->addWidget(wifiChannelCombo, 6, 1);
    grid->addWidget(fieldLabel(MfgText::ChannelBandwidth, wifiBandwidthCombo, page), 7, 0);
    grid->addWidget(wifiBandwidthCombo, 7, 1);
    addTopRow(grid, 8, fieldLabel(MfgText::Power, wifiPowerCombo, page), wifiPowerCombo);

    connect(wifiModeCombo, &QComboBox::currentIndexChanged, this,
            &MfgTestDialog::updateWifiTestParameters);
    connect(wifiInfiniteCheck, &QCheckBox::clicked, this, &MfgTestDialog::updateWifiTestParameters);
    return page;
}

void MfgTestDialog::setWifiFieldsEnabled(bool enabled)
{
    mfgwidgets::setEnabled({wifiModeCombo, wifiPacketNumberSpin, wifiInfiniteCheck,
                            wifiPacketLengthSpin, wifiRateCombo, wifiChannelCombo,
                            wifiBandwidthCombo, wifiPowerCombo},
                           enabled);
}

void MfgTestDialog::wifiDefaults()
{
    setWifiFieldsEnabled(true);
    wifiPacketNumberSpin->setEnabled(false);
    wifiInfiniteCheck->setChecked(true);
    selectData(wifiModeCombo, MFG_WIFI_TX_PACKET);
    selectData(wifiRateCombo, 13);
    selectData(wifiChannelCombo, 9);
    selectData(wifiBandwidthCombo, 0);
    selectData(wifiPowerCombo, 20);
    updateWifiTestParameters();
}

void MfgTestDialog::updateWifiTestParameters()
{
    if (closing)
        return;
    const int mode = itemData(wifiModeCombo);
    wifiPacketNumberSpin->setEnabled(mode == MFG_WIFI_TX_PACKET && !wifiInfiniteCheck->isChecked());
    wifiInfiniteCheck->setEnabled(mode == MFG_WIFI_TX_PACKET);
    wifiPacketLengthSpin->setEnabled(mode == MFG_WIFI_TX_PACKET);
    wifiRateCombo->setEnabled(true);
    wifiBandwidthCombo->setEnabled(true);
    // Start waits for the reply of every stop sent, so that reply is never taken for the
    // next start's.
    bool stopPending = stopHeld() && stopKind == MFG_TAB_WIFI;
    for (const WifiReply &r : wifiReplies)
        stopPending = stopPending || (r.stop && r.visit == wifiVisit);
    if (currentTabKind() == MFG_TAB_WIFI && !running)
        startButton->setEnabled(!stopPending);
}

void MfgTestDialog::startWifiTest()
{
    // Said first: Start gives the focus to this text as it is disabled.
    wifiFailure.clear();
    statusLabel->setText(mfgText(MfgText::WifiStarting));
    setOtherTabsEnabled(false, MFG_TAB_WIFI);
    setWifiFieldsEnabled(false);
    startButton->setEnabled(false);
    loader->setVisible(true);

    const int mode = itemData(wifiModeCombo);
    const int rate = itemData(wifiRateCombo);
    const int channel = itemData(wifiChannelCombo);
    const int bandwidth = itemData(wifiBandwidthCombo);
    const int power = itemData(wifiPowerCombo);
    const MfgWifiCommand c =
        wifiModeToCommand(mode, wifiInfiniteCheck->isChecked(), uint(wifiPacketNumberSpin->value()),
                          uint(wifiPacketLengthSpin->value()));

    static const uint16_t types[4] = {0x0110, 0x0111, 0x0115, 0x0114};
    uint8_t msg[17];
    const int size =
        stn_build_wifi_mfg_test(msg, sizeof msg, types[c.direction], 2, uint(rate), uint(channel),
                                uint(power), uint(bandwidth), c.length, c.count);
    if (sendDeferred(MFG_DEFERRED_WIFI, msg, size))
        return;

    stopButton->setEnabled(true);
    ++wifiStartId;
    // Without the station's Wi-Fi up the manager drops the command unanswered: no reply to
    // wait for (the tab stays at "Starting..." until Stop).
    if (deviceManager->isWifiInitialised())
        wifiReplies.append({false, mode, wifiStartId, wifiVisit});
    giveStart(MFG_TAB_WIFI, [&] {
        deviceManager->wifiStartMfgTest(
            c.direction, wifi_rates_e(rate), static_cast<unsigned char>(channel),
            static_cast<unsigned char>(power), wifi_bw_e(bandwidth), c.length, c.count);
    });
}

void MfgTestDialog::stopWifiTest()
{
    // Said first: Stop gives the focus to this text as it is disabled (here when the stop is
    // held, or as the tab is restored when it goes out at once).
    statusLabel->setText(mfgText(MfgText::Stopping));
    const int mode = itemData(wifiModeCombo);
    // With the station's Wi-Fi released the manager refuses every test command: none runs.
    if (deferred() || !deviceManager->isWifiInitialised()) {
        restoreWifiTab();
        return;
    }
    stopWifiMode = mode;
    // Sent now: the tab is restored as it goes out (heldStopSent).
    if (handOverStop(MFG_TAB_WIFI, false, wifiStopCall(mode)))
        return;
    // Held: the tab says so until the stop has gone out.
    startButton->setEnabled(false);
    stopButton->setEnabled(false);
}

std::function<void()> MfgTestDialog::wifiStopCall(int mode) const
{
    DeviceManager *dm = deviceManager;
    if (wifiModeToCommand(mode, true, 0, 0).unmodulatedStop)
        return [dm] { dm->wifiStopMfgPermanentUnmodulatedTxTest(); };
    return [dm] { dm->wifiStopMfgTest(); };
}

void MfgTestDialog::restoreWifiTab()
{
    // Stop goes first, so a focus it held goes to the text still saying what was under way.
    stopButton->setEnabled(false);
    // A refused start's text outlives the restore (which may come later, at the worker's end).
    statusLabel->setText(wifiFailure);
    loader->setVisible(false);
    setWifiFieldsEnabled(true);
    setOtherTabsEnabled(true, MFG_TAB_WIFI);
    updateWifiTestParameters();
}

void MfgTestDialog::wifiStartDropped()
{
    // Only a start whose reply the tab awaits: with the station's Wi-Fi released none is, and
    // the tab stays at its text until Stop.
    const bool awaited = wifiReplies.removeIf([this](const WifiReply &r) {
        return !r.stop && r.id == wifiStartId;
    }) > 0;
    if (!awaited)
        return;
    // The start never reached the station: a stop held for it has nothing to stop (the stop
    // of the previous test was answered before this start could be given).
    cancelStopOf(MFG_TAB_WIFI);
    restoreBusy(MFG_TAB_WIFI);
}

void MfgTestDialog::updateWifiMfgStatus(int status)
{
    if (closed || wifiReplies.isEmpty())
        return;
    const WifiReply reply = wifiReplies.takeFirst();
    if (!reply.stop && stopHeld() && stopKind == MFG_TAB_WIFI) {
        // The start the held stop waited for has answered: the stop goes once the start's
        // command has ended.
        sendHeldStop();
        return;
    }
    const bool lastStop = std::none_of(wifiReplies.cbegin(), wifiReplies.cend(),
                                       [](const WifiReply &r) { return r.stop; });
    if (reply.stop && lastStop)
        stopReplied(MFG_TAB_WIFI);
    if (closing)
        return;
    if (!reply.stop) {
        // A start's reply counts only while that very start still runs.
        const bool current = running && reply.id == wifiStartId && currentTabKind() == MFG_TAB_WIFI;
        if (!current)
            return;
        if (status == 0) {
            statusLabel->setText(mfgText(MfgText::Running));
            return;
        }
        // Set first: the restore may come now or, with the stop held, at the worker's end.
        wifiFailure = mfgText(MfgText::WifiFailed);
        stopTest();
        statusLabel->setText(wifiFailure);
        return;
    }
    // The reply to a stop: Start may follow once no stop is outstanding.
    updateWifiTestParameters();
    if (reply.mode != MFG_WIFI_RX_SENSITIVITY)
        return;
    runBox(QMessageBox::Information, mfgText(MfgText::SensitivityTitle),
           mfgText(MfgText::PacketsReceived) + QString::number(status));
}
