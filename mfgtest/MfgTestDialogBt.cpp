// The BT tab (transmit, receive, carrier and device-under-test modes) and the BLE tab (direct
// test, transmit or receive). Both stay locked from Start until the start's status and from
// Stop until the stop's status, so every status belongs to the command before it.

#include "MfgTestDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>

#include "DeviceManager.h"
#include "MfgTestTexts.h"
#include "MfgTestWidgets.h"
#include "MyLoader.h"
#include "stn_test_msgs.h"

using namespace mfgwidgets;

namespace {

// These values are item data of the menus or mode numbers of the BLE start. The rules below
// compare them with itemData() and never with row numbers, so rows may come and go, but a value
// changed here changes what is sent to the station as well.
enum : int {
    HopSingleFrequency = 1,
    HopFixedPattern = 2,
    // Stored beside the frequency indexes in btFrequencyCombo. Those run from 0 (2402 MHz) to 78
    // (2480 MHz), so 240 cannot be mistaken for a frequency.
    FreqFixedPattern = 240,
    CarrierUnmodulated = 0,
    ChannelAclBasic = 1,
    PacketDm1 = 3,
    PacketDh1 = 4,
    BleModeRx = 1,
    BleModeTx = 2,
};

// Both ends are included. With dataIsMhz false the data is the row's index: from 2402 in steps of
// 1, 2441 MHz carries 39; in steps of 2, 2440 MHz carries 19. With dataIsMhz true, the same 2441
// MHz row would carry 2441.
MfgMenu mhzRows(int firstMhz, int lastMhz, int step, bool dataIsMhz)
{
    MfgMenu rows;
    for (int mhz = firstMhz, i = 0; mhz <= lastMhz; mhz += step, i++)
        rows.append({QStringLiteral("%1 MHz").arg(mhz), dataIsMhz ? mhz : i});
    return rows;
}

// Builds menu rows whose data is given by hand, for menus where the value cannot be derived from
// the row's position.
MfgMenu rows(std::initializer_list<std::pair<const char *, int>> items)
{
    MfgMenu out;
    for (const auto &item : items)
        out.append({QString::fromUtf8(item.first), item.second});
    return out;
}

// The packet-type rows that exist only for the transmit test, in their order at the top.
const std::pair<const char *, int> kTxOnlyPacketTypes[] = {{"NULL", 0}, {"POLL", 1}, {"FHS", 2}};

// The parent matters beyond ownership: Qt makes radio buttons with the same parent exclusive, so
// the buttons of one page form one group and at most one of them is checked.
QRadioButton *radio(const char *objectName, const char *text, QWidget *parent)
{
    auto *r = new QRadioButton(mfgText(text), parent);
    r->setObjectName(QLatin1String(objectName));
    return r;
}

} // namespace

// ---- pure helpers ----

QString MfgTestDialog::bdAddressDefault(const QString &idText)
{
    // The station id plus one, as a 48-bit number: a part that overflows carries into the one
    // before (…:44:55:ff gives …:44:56:00). A part that does not read as hexadecimal counts 0.
    QStringList parts = idText.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // Walks from the last part to the first and goes on only while there is a carry. If every part
    // is ff, the loop runs out and the address wraps to all 00.
    for (qsizetype i = parts.size() - 1; i >= 0; i--) {
        bool ok = false;
        uint value = parts[i].toUInt(&ok, 16);
        if (!ok)
            value = 0;
        const uint next = value + 1;
        // A part of more than two characters takes the addition whole and never carries: "0fff"
        // becomes "1000". An unreadable part counts as 0, so it becomes "01" and ends the loop.
        if (next <= 0xFF || parts[i].size() > 2) {
            parts[i] = QStringLiteral("%1").arg(next, 2, 16, QLatin1Char('0'));
            break;
        }
        // Reached only when a part of at most two digits was ff: it turns to 00 and the next turn
        // adds the one to the part on its left.
        parts[i] = QStringLiteral("00");
    }
    return parts.join(QLatin1Char(':'));
}

// Keeps the order of the text, the first pair in bytes[0]. It never fails: missing or unreadable
// parts give 0, parts after the sixth are ignored, and of a larger value only the low byte is
// kept. "00:1a:ff" gives 00 1a ff 00 00 00.
std::array<uint8_t, 6> MfgTestDialog::bdAddressBytes(const QString &text)
{
    std::array<uint8_t, 6> bytes{};
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < parts.size() && i < 6; i++) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok, 16);
        bytes[size_t(i)] = ok ? static_cast<uint8_t>(value & 0xFF) : 0;
    }
    return bytes;
}

// ---- BT tab ----

QWidget *MfgTestDialog::buildBtTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("btTab"));
    QGridLayout *grid = tabGrid(page, MfgText::BtTitle);

    btTxRadio = radio("btTxRadio", MfgText::TxTest, page);
    btRxRadio = radio("btRxRadio", MfgText::RxTest, page);
    btCarrierRadio = radio("btCarrierRadio", MfgText::CarrierTest, page);
    btDutRadio = radio("btDutRadio", MfgText::DutTest, page);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *r : {btTxRadio, btCarrierRadio, btRxRadio, btDutRadio})
        radios->addWidget(r);
    grid->addLayout(radios, 1, 0, 1, 2);

    btAddressEdit = new QLineEdit(page);
    btAddressEdit->setObjectName(QStringLiteral("btAddressEdit"));
    // With an input mask, text() leaves out the blanks but keeps the colons, so a half-filled
    // field still splits into six parts. bdAddressBytes() reads "a_" as 0x0a and an empty pair as
    // 0.
    btAddressEdit->setInputMask(QStringLiteral("HH:HH:HH:HH:HH:HH;_"));
    btReportPeriodSpin = spin("btReportPeriodSpin", 0, 65535, 100, page);
    btHoppingCombo = menuCombo("btHoppingCombo",
                               rows({{"79 channel", 0},
                                     {"Single frequency", HopSingleFrequency},
                                     {"Fixed pattern", HopFixedPattern}}),
                               page);
    // The two frequency menus carry different data: this one the index from 2402 MHz, the
    // carrier's the frequency in MHz, because btMfgTxCarrierStart() is given MHz. Their values
    // must not be exchanged.
    btFrequencyCombo = menuCombo("btFrequencyCombo", mhzRows(2402, 2480, 1, false), page);
    btCarrierFrequencyCombo =
        menuCombo("btCarrierFrequencyCombo", mhzRows(2400, 2485, 1, true), page);
    btCarrierModeCombo = menuCombo("btCarrierModeCombo",
                                   rows({{"Unmodulated", CarrierUnmodulated},
                                         {"PRBS9", 1},
                                         {"PRBS15", 2},
                                         {"All Zeros", 3},
                                         {"All Ones", 4},
                                         {"Incrementing Symbols", 5}}),
                                   page);
    // The data does not follow the row order (the fourth row carries 9, the fifth 4), so this menu
    // must be read and set by data.
    btPatternCombo = menuCombo("btPatternCombo",
                               rows({{"0x00 8-bit Pattern", 1},
                                     {"0xFF 8-bit Pattern", 2},
                                     {"0xAA 8-bit Pattern", 3},
                                     {"0xF0 8-bit Pattern", 9},
                                     {"PRBS9 Pattern", 4}}),
                               page);
    btModulationCombo =
        menuCombo("btModulationCombo", rows({{"GFSK", 0}, {"QPSK", 1}, {"8PSK", 2}}), page);
    btLogicalChannelCombo = menuCombo("btLogicalChannelCombo",
                                      rows({{"ACL EDR", 0},
                                            {"ACL Basic", ChannelAclBasic},
                                            {"eSCO EDR", 2},
                                            {"eSCO Basic", 3},
                                            {"SCO Basic", 4}}),
                                      page);
    // The list starts without the transmit-only rows. updateBtTestParameters() puts them on top
    // for TX and takes them out for RX.
    btPacketTypeCombo = menuCombo("btPacketTypeCombo",
                                  rows({{"DM1", PacketDm1},
                                        {"DH1 / 2-DH1", PacketDh1},
                                        {"HV1", 5},
                                        {"HV2 / 2-EV3", 6},
                                        {"HV3 / EV3 / 3-EV3", 7},
                                        {"DV / 3-DH1", 8},
                                        {"AUX1 / PS", 9},
                                        {"DM3 / 2-DH3", 10},
                                        {"DH3 / 3-DH3", 11},
                                        {"EV4 / 2-EV5", 12},
                                        {"EV5 / 3-EV5", 13},
                                        {"DM5 / 2-DH5", 14},
                                        {"DH5 / 3-DH5", 15}}),
                                  page);
    btPacketLengthSpin = spin("btPacketLengthSpin", 0, 65535, 20, page);
    btTxPowerCombo = menuCombo("btTxPowerCombo",
                               rows({{"0 dBm", 0},
                                     {"-4 dBm", 1},
                                     {"-8 dBm", 2},
                                     {"-12 dBm", 3},
                                     {"-16 dBm", 4},
                                     {"-20 dBm", 5},
                                     {"-24 dBm", 6},
                                     {"-28 dBm", 7}}),
                               page);

    // Two boxes share one cell here and in the modulation row. updateBtTestParameters() shows one
    // of each pair and hides the other, according to the chosen test.
    auto *frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(btFrequencyCombo);
    frequencyRow->addWidget(btCarrierFrequencyCombo);
    auto *modulationRow = new QHBoxLayout;
    modulationRow->addWidget(btPatternCombo);
    modulationRow->addWidget(btModulationCombo);

    grid->addWidget(fieldLabel(MfgText::BdAddr, btAddressEdit, page), 2, 0);
    grid->addWidget(btAddressEdit, 2, 1);
    grid->addWidget(fieldLabel(MfgText::ReportPeriod, btReportPeriodSpin, page), 3, 0);
    grid->addWidget(btReportPeriodSpin, 3, 1);
    grid->addWidget(fieldLabel(MfgText::HoppingMode, btHoppingCombo, page), 4, 0);
    grid->addWidget(btHoppingCombo, 4, 1);
    QLabel *frequencyLabel =
        sharedFieldLabel(MfgText::Frequency, btFrequencyCombo, btCarrierFrequencyCombo, page);
    QLabel *modulationLabel =
        sharedFieldLabel(MfgText::Modulation, btPatternCombo, btModulationCombo, page);
    grid->addWidget(frequencyLabel, 5, 0);
    grid->addLayout(frequencyRow, 5, 1);
    grid->addWidget(fieldLabel(MfgText::Mode, btCarrierModeCombo, page), 6, 0);
    grid->addWidget(btCarrierModeCombo, 6, 1);
    grid->addWidget(modulationLabel, 7, 0);
    grid->addLayout(modulationRow, 7, 1);
    grid->addWidget(fieldLabel(MfgText::LogicalChannel, btLogicalChannelCombo, page), 8, 0);
    grid->addWidget(btLogicalChannelCombo, 8, 1);
    grid->addWidget(fieldLabel(MfgText::PacketType, btPacketTypeCombo, page), 9, 0);
    grid->addWidget(btPacketTypeCombo, 9, 1);
    grid->addWidget(fieldLabel(MfgText::PacketLength, btPacketLengthSpin, page), 10, 0);
    grid->addWidget(btPacketLengthSpin, 10, 1);
    addTopRow(grid, 11, fieldLabel(MfgText::TxPower, btTxPowerCombo, page), btTxPowerCombo);

    // clicked, unlike toggled, comes once per choice and only from the button pressed, when the
    // group has already settled. The rules therefore run once and see a single checked button.
    for (QRadioButton *r : {btTxRadio, btRxRadio, btCarrierRadio, btDutRadio})
        connect(r, &QRadioButton::clicked, this, &MfgTestDialog::updateBtTestParameters);
    // Only the boxes on which other fields depend are connected. They are filled before this
    // point, so building the menus does not run the rules.
    for (QComboBox *c : {btHoppingCombo, btFrequencyCombo, btCarrierModeCombo})
        connect(c, &QComboBox::currentIndexChanged, this, &MfgTestDialog::updateBtTestParameters);
    return page;
}

// Covers the hidden boxes too. startBtTest() uses it to lock the tab; unlocking goes through
// updateBtTestParameters(), since the fields to enable depend on the chosen test.
void MfgTestDialog::setBtFieldsEnabled(bool enabled)
{
    // The namespace is needed: inside a member function the plain name would find
    // QWidget::setEnabled() first.
    mfgwidgets::setEnabled({btTxRadio, btRxRadio, btCarrierRadio, btDutRadio, btAddressEdit,
                            btReportPeriodSpin, btHoppingCombo, btFrequencyCombo,
                            btCarrierFrequencyCombo, btCarrierModeCombo, btPatternCombo,
                            btModulationCombo, btLogicalChannelCombo, btPacketTypeCombo,
                            btPacketLengthSpin, btTxPowerCombo},
                           enabled);
}

// Needs the whole tab and the Start button to exist, because a selection that moves the hopping
// box already runs updateBtTestParameters().
void MfgTestDialog::btDefaults()
{
    btAddressEdit->setText(bdAddressDefault(QString::fromLatin1(deviceManager->deviceId(true))));
    btReportPeriodSpin->setValue(100);
    selectData(btHoppingCombo, HopSingleFrequency);
    selectData(btLogicalChannelCombo, ChannelAclBasic);
    selectData(btPacketTypeCombo, PacketDm1);
    btPacketLengthSpin->setValue(20);
    // Called explicitly because the selections above emit nothing when the wanted row is already
    // the current one, and the fields would then keep their old state.
    updateBtTestParameters();
}

// Derives the state of the whole tab, Start included, from the checked radio and the menus. It can
// run any number of times, which is why the clicks, the defaults and restoreBtFamily() share it.
void MfgTestDialog::updateBtTestParameters()
{
    // A restore or a menu signal that comes during a close must not enable Start again.
    if (closing)
        return;
    // All four may be false, when no test is chosen yet. Such a tab takes the last branch of each
    // choice below, the same one as the device-under-test mode: fields shown but locked.
    const bool tx = btTxRadio->isChecked();
    const bool rx = btRxRadio->isChecked();
    const bool carrier = btCarrierRadio->isChecked();
    const bool dut = btDutRadio->isChecked();

    mfgwidgets::setEnabled({btTxRadio, btRxRadio, btCarrierRadio, btDutRadio}, true);
    btAddressEdit->setEnabled(tx || rx);
    btReportPeriodSpin->setEnabled(rx);
    btHoppingCombo->setEnabled(tx);
    btCarrierModeCombo->setEnabled(carrier);
    btPacketLengthSpin->setEnabled(tx || rx);
    btTxPowerCombo->setEnabled(tx || carrier);

    // Row 7: the pattern for TX and RX, the carrier modulation for the carrier.
    if (tx || rx) {
        btPatternCombo->setVisible(true);
        btPatternCombo->setEnabled(true);
        btModulationCombo->setVisible(false);
        btModulationCombo->setEnabled(false);
    } else if (carrier) {
        btPatternCombo->setVisible(false);
        btPatternCombo->setEnabled(false);
        btModulationCombo->setVisible(true);
        // An unmodulated carrier has no modulation to choose. Selecting "PRBS9" (data 1) in the
        // mode box, for example, enables this one.
        btModulationCombo->setEnabled(itemData(btCarrierModeCombo) != CarrierUnmodulated);
    } else {
        btPatternCombo->setVisible(true);
        btPatternCombo->setEnabled(false);
        btModulationCombo->setVisible(false);
        btModulationCombo->setEnabled(false);
    }

    // Row 5. The row edits would run these rules again from inside (the current row moves):
    // they are made with the box's signals blocked, and everything below reads the boxes
    // afresh.
    {
        const QSignalBlocker block(btFrequencyCombo);
        // findData() gives -1 when the row is absent, so repeated runs neither add it twice nor
        // remove a wrong row. Carrier and device-under-test modes leave the list as it is.
        const int fixedRow = btFrequencyCombo->findData(FreqFixedPattern);
        if (rx && fixedRow < 0)
            btFrequencyCombo->addItem(mfgText(MfgText::FixedPatternRow), FreqFixedPattern);
        else if (tx && fixedRow >= 0)
            btFrequencyCombo->removeItem(fixedRow);
    }
    if (rx) {
        btFrequencyCombo->setVisible(true);
        btFrequencyCombo->setEnabled(true);
        btCarrierFrequencyCombo->setVisible(false);
        btCarrierFrequencyCombo->setEnabled(false);
    } else if (tx) {
        btFrequencyCombo->setVisible(true);
        // TX takes its frequency from this box only for single-frequency hopping; with 79 channels
        // or the fixed pattern the box stays visible but locked.
        btFrequencyCombo->setEnabled(itemData(btHoppingCombo) == HopSingleFrequency);
        btCarrierFrequencyCombo->setVisible(false);
        btCarrierFrequencyCombo->setEnabled(false);
    } else if (carrier) {
        btFrequencyCombo->setVisible(false);
        btFrequencyCombo->setEnabled(false);
        btCarrierFrequencyCombo->setVisible(true);
        btCarrierFrequencyCombo->setEnabled(true);
    } else {
        btFrequencyCombo->setVisible(true);
        btFrequencyCombo->setEnabled(false);
        btCarrierFrequencyCombo->setVisible(false);
        btCarrierFrequencyCombo->setEnabled(false);
    }

    // Rows 8 and 9.
    const bool fixedPattern = (tx && itemData(btHoppingCombo) == HopFixedPattern) ||
                              (rx && itemData(btFrequencyCombo) == FreqFixedPattern);
    // The fixed pattern is tied to ACL Basic and DH1, so both are selected and locked. These two
    // boxes are not connected to the rules, so selecting here does not run them again.
    // Transmit-only rows may still be in the list for RX, which does no harm while the selection
    // is DH1 and locked.
    if (fixedPattern) {
        selectData(btLogicalChannelCombo, ChannelAclBasic);
        btLogicalChannelCombo->setEnabled(false);
        selectData(btPacketTypeCombo, PacketDh1);
        btPacketTypeCombo->setEnabled(false);
    } else if (tx || rx) {
        btLogicalChannelCombo->setEnabled(true);
        if (rx) {
            for (const auto &row : kTxOnlyPacketTypes) {
                // Looked up by data for each row, because every removal shifts the rows after it
                // and the row may be gone already.
                const int at = btPacketTypeCombo->findData(row.second);
                if (at >= 0)
                    btPacketTypeCombo->removeItem(at);
            }
        } else {
            // Goes backwards because each row is inserted at the top: FHS, then POLL, then NULL
            // gives NULL, POLL, FHS, DM1 and so on. The lookup keeps a second run from doubling
            // them.
            for (int i = int(std::size(kTxOnlyPacketTypes)) - 1; i >= 0; i--)
                if (btPacketTypeCombo->findData(kTxOnlyPacketTypes[i].second) < 0)
                    btPacketTypeCombo->insertItem(0, QString::fromUtf8(kTxOnlyPacketTypes[i].first),
                                                  kTxOnlyPacketTypes[i].second);
        }
        btPacketTypeCombo->setEnabled(true);
    } else {
        btLogicalChannelCombo->setEnabled(false);
        btPacketTypeCombo->setEnabled(false);
    }

    // Start needs a chosen test and nothing else here. During a test this function must not run,
    // or Start and the fields would be unlocked; the locked fields see to that for clicks.
    startButton->setEnabled(tx || rx || carrier || dut);
}

// Locks the tab, reads the fields once, then either hands a record to the deferred tests or gives
// the start to the station. The outcome comes later, through btFamilyStatus() or
// btFamilyStartDropped().
void MfgTestDialog::startBtTest()
{
    // Said first: Start gives the focus to this text as it is disabled.
    statusLabel->setText(mfgText(MfgText::InitBt));
    setBtFieldsEnabled(false);
    setOtherTabsEnabled(false, MFG_TAB_BT);
    loader->setVisible(true);
    startButton->setEnabled(false);
    // Stop is offered only when the start's status is 0; btFamilyStatus() enables it then.
    stopButton->setEnabled(false);
    // restoreBtFamily() shows this text at the end of each test, so one left from an earlier
    // failure would appear after a good run.
    btFailure.clear();

    // Locked and hidden boxes still have a current value. Everything is read here, and each branch
    // below passes on only what its test uses.
    const int hopping = itemData(btHoppingCombo);
    const int frequency = itemData(btFrequencyCombo);
    const int pattern = itemData(btPatternCombo);
    const int channel = itemData(btLogicalChannelCombo);
    const int packetType = itemData(btPacketTypeCombo);
    const int txPower = itemData(btTxPowerCombo);
    const int carrierMhz = itemData(btCarrierFrequencyCombo);
    const int carrierMode = itemData(btCarrierModeCombo);
    const int carrierModulation = itemData(btModulationCombo);
    std::array<uint8_t, 6> bd = bdAddressBytes(btAddressEdit->text());
    // The spin boxes are limited to 0 to 65535, so neither conversion cuts a value.
    const auto period = static_cast<uint16_t>(btReportPeriodSpin->value());
    const auto length = static_cast<uint16_t>(btPacketLengthSpin->value());

    uint8_t msg[18];
    // Stays -1 for the device-under-test mode, for which no record is built.
    int size = -1;
    if (btTxRadio->isChecked())
        size = stn_build_bt_mfg_tx_test(msg, sizeof msg, bd.data(), uint(hopping), uint(frequency),
                                        uint(pattern), uint(channel), uint(packetType), length,
                                        uint(txPower));
    else if (btRxRadio->isChecked())
        size = stn_build_bt_mfg_rx_test(msg, sizeof msg, bd.data(), period, uint(frequency),
                                        uint(pattern), uint(channel), uint(packetType), length);
    else if (btCarrierRadio->isChecked())
        size =
            stn_build_bt_mfg_tx_carrier(msg, sizeof msg, static_cast<uint16_t>(carrierMhz),
                                        uint(carrierMode), uint(carrierModulation), uint(txPower));
    // Once the record is handed over, no command goes out and no status will come, so
    // btFamilyStartDue must stay false; hence this return before it is set.
    if (sendDeferred(MFG_DEFERRED_BT, msg, size))
        return;

    // Set before the start is given: btFamilyStatus() would otherwise take the start's status for
    // a stop's, and btFamilyStartDropped() would ignore a drop.
    btFamilyStartDue = btTxRadio->isChecked() || btRxRadio->isChecked() ||
                       btCarrierRadio->isChecked() || btDutRadio->isChecked();
    // No test is chosen, so no start's status will come. With the flag false, the stop given here
    // does not wait for one.
    if (!btFamilyStartDue) {
        stopTest();
        return;
    }
    // The call refers to the locals of this function, so it is valid only until startBtTest()
    // returns and must not be kept for later.
    giveStart(MFG_TAB_BT, [&] {
        if (btTxRadio->isChecked())
            deviceManager->btMfgTxTest(
                bd.data(), brcm43xx_btmfg_hm_t(hopping), brcm43xx_btmfg_freq_t(frequency),
                brcm43xx_btmfg_mt_t(pattern), brcm43xx_btmfg_lc_t(channel),
                brcm43xx_btmfg_bbpt_t(packetType), length, brcm43xx_btmfg_txpwr_t(txPower));
        else if (btRxRadio->isChecked())
            deviceManager->btMfgRxTest(bd.data(), period, brcm43xx_btmfg_freq_t(frequency),
                                       brcm43xx_btmfg_mt_t(pattern), brcm43xx_btmfg_lc_t(channel),
                                       brcm43xx_btmfg_bbpt_t(packetType), length);
        else if (btCarrierRadio->isChecked())
            deviceManager->btMfgTxCarrierStart(static_cast<unsigned short>(carrierMhz),
                                               brcm43xx_btmfg_txcarrier_mode_t(carrierMode),
                                               brcm43xx_btmfg_txcarrier_mt_t(carrierModulation),
                                               brcm43xx_btmfg_txpwr_t(txPower));
        else
            deviceManager->btMfgDeviceUnderTestStart();
    });
}

void MfgTestDialog::stopBtTest()
{
    if (deferred()) {
        // No test ran: nothing to stop on the station.
        restoreBtFamily(MFG_TAB_BT);
        return;
    }
    // The calls below capture this copy of the pointer and not the dialog, because a held stop may
    // run after the dialog has been deleted.
    DeviceManager *dm = deviceManager;
    // The radios have been locked since Start, so they still tell which test is running. TX and RX
    // share one stop; the carrier and device-under-test modes each have their own.
    if (btCarrierRadio->isChecked())
        stopBtFamily(MFG_TAB_BT, [dm] { dm->btMfgTxCarrierStop(); });
    else if (btDutRadio->isChecked())
        stopBtFamily(MFG_TAB_BT, [dm] { dm->btMfgDeviceUnderTestStop(); });
    else
        stopBtFamily(MFG_TAB_BT, [dm] { dm->btMfgStop(); });
}

// The stop waits for the start's status (so every status belongs to the command before it)
// and for the worker's end; the tab says "Stopping..." until the stop's status.
void MfgTestDialog::stopBtFamily(MfgTabKind kind, std::function<void()> send)
{
    statusLabel->setText(mfgText(MfgText::Stopping));
    startButton->setEnabled(false);
    stopButton->setEnabled(false);
    // While the start's status is due the stop is held, and btFamilyStatus() releases it through
    // sendHeldStop(). The result is not needed: sent or held, the tab looks the same until the
    // stop's status restores it.
    handOverStop(kind, btFamilyStartDue, std::move(send));
}

void MfgTestDialog::updateBtMfgStatus(int status)
{
    btFamilyStatus(MFG_TAB_BT, status);
}

// BT and BLE read their statuses alike: while running, the start's; otherwise the stop's,
// which restores the tab.
void MfgTestDialog::btFamilyStatus(MfgTabKind kind, int status)
{
    // Tests closed and not closing: a dialog that is closing still has to read the stop's status,
    // since its close waits for it.
    if (closed)
        return;
    if (btFamilyStartDue) {
        // Cleared before anything else, because stopTest() below passes this flag on through
        // stopBtFamily(). Left true, it would make the stop wait for a status that has already
        // come.
        btFamilyStartDue = false;
        if (stopHeld() && stopKind == kind) {
            // The start the held stop waited for has answered: the stop goes once the start's
            // command has ended.
            sendHeldStop();
            return;
        }
        // With no stop held, an answer that comes during a close, for another tab or after the
        // test has ended must not touch the screen.
        if (closing || currentTabKind() != kind || !running)
            return;
        if (status == 0) {
            statusLabel->setText(mfgText(MfgText::Running));
            stopButton->setEnabled(true);
            return;
        }
        // Shown once the stop's status has restored the tab.
        (kind == MFG_TAB_BT ? btFailure : bleFailure) =
            mfgText(kind == MFG_TAB_BT ? MfgText::BtFailed : MfgText::BleFailed);
        // A refused start is stopped as well. The stop's status then comes back to this function,
        // passes stopReplied() and restores the tab with the failure text.
        stopTest();
        return;
    }
    // False means that no stop of this tab is out, so the status belongs to nothing and is
    // ignored. The call comes before the closing test below because it is what lets a waiting
    // close go on.
    if (!stopReplied(kind))
        return;
    if (!closing && currentTabKind() == kind)
        restoreBtFamily(kind);
}

void MfgTestDialog::btFamilyStartDropped(MfgTabKind kind)
{
    // Once the start's status has been read there is no start left to drop, and restoring the tab
    // here would hide a running test.
    if (!btFamilyStartDue)
        return;
    btFamilyStartDue = false;
    // The start never reached the station: nothing to stop.
    cancelStopOf(kind);
    restoreBusy(kind);
}

// Brings the tab back to its idle look after the stop's status, or directly for a deferred test,
// where no status comes. The parameter rules unlock the fields that suit the chosen test and
// enable Start.
void MfgTestDialog::restoreBtFamily(MfgTabKind kind)
{
    if (kind == MFG_TAB_BT)
        updateBtTestParameters();
    else
        updateBleTestParameters();
    setOtherTabsEnabled(true, kind);
    loader->setVisible(false);
    // The text is empty unless the start was refused, so after a normal run this clears
    // "Stopping...".
    statusLabel->setText(kind == MFG_TAB_BT ? btFailure : bleFailure);
    stopButton->setEnabled(false);
}

// ---- BLE tab ----

QWidget *MfgTestDialog::buildBleTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("bleTab"));
    QGridLayout *grid = tabGrid(page, MfgText::BleTitle);
    bleTxRadio = radio("bleTxRadio", MfgText::TxTest, page);
    bleRxRadio = radio("bleRxRadio", MfgText::RxTest, page);
    auto *radios = new QHBoxLayout;
    radios->addWidget(bleTxRadio);
    radios->addWidget(bleRxRadio);
    grid->addLayout(radios, 1, 0, 1, 2);
    // The data is the index in steps of 2 MHz, from 0 (2402 MHz) to 39 (2480 MHz).
    bleFrequencyCombo = menuCombo("bleFrequencyCombo", mhzRows(2402, 2480, 2, false), page);
    blePayloadCombo = menuCombo("blePayloadCombo",
                                rows({{"PRBS9 packet payload", 0},
                                      {"11110000 packet payload", 1},
                                      {"10101010 packet payload", 2}}),
                                page);
    blePacketLengthSpin = spin("blePacketLengthSpin", 0, 37, 20, page);
    grid->addWidget(fieldLabel(MfgText::Frequency, bleFrequencyCombo, page), 2, 0);
    grid->addWidget(bleFrequencyCombo, 2, 1);
    grid->addWidget(fieldLabel(MfgText::PacketType, blePayloadCombo, page), 3, 0);
    grid->addWidget(blePayloadCombo, 3, 1);
    grid->addWidget(fieldLabel(MfgText::PacketLength, blePacketLengthSpin, page), 4, 0);
    grid->addWidget(blePacketLengthSpin, 4, 1);
    // The empty row 11 takes the spare height, so the fields stay together at the top.
    grid->setRowStretch(11, 1);
    for (QRadioButton *r : {bleTxRadio, bleRxRadio})
        connect(r, &QRadioButton::clicked, this, &MfgTestDialog::updateBleTestParameters);
    return page;
}

void MfgTestDialog::bleDefaults()
{
    blePacketLengthSpin->setValue(20);
    updateBleTestParameters();
}

// Also the way the tab is unlocked after a test, so it enables the radios and the frequency each
// time. Payload and length apply to the transmit test only.
void MfgTestDialog::updateBleTestParameters()
{
    if (closing)
        return;
    const bool tx = bleTxRadio->isChecked();
    mfgwidgets::setEnabled({bleTxRadio, bleRxRadio, bleFrequencyCombo}, true);
    mfgwidgets::setEnabled({blePayloadCombo, blePacketLengthSpin}, tx);
    startButton->setEnabled(tx || bleRxRadio->isChecked());
}

void MfgTestDialog::startBleTest()
{
    // Said first: Start gives the focus to this text as it is disabled.
    statusLabel->setText(mfgText(MfgText::InitBle));
    mfgwidgets::setEnabled(
        {bleTxRadio, bleRxRadio, bleFrequencyCombo, blePayloadCombo, blePacketLengthSpin}, false);
    setOtherTabsEnabled(false, MFG_TAB_BLE);
    loader->setVisible(true);
    startButton->setEnabled(false);
    stopButton->setEnabled(false);
    bleFailure.clear();

    const int frequency = itemData(bleFrequencyCombo);
    const int payload = itemData(blePayloadCombo);
    const int length = blePacketLengthSpin->value();
    // 0 is neither of the two BLE modes.
    int mode = 0;
    if (bleTxRadio->isChecked())
        mode = BleModeTx;
    else if (bleRxRadio->isChecked())
        mode = BleModeRx;
    else {
        // Given before btFamilyStartDue is set, so this stop does not wait for the status of a
        // start that was never sent.
        stopTest();
        return;
    }
    uint8_t msg[8];
    const int size = stn_build_ble_dtm_start(msg, sizeof msg, uint(mode), uint(frequency),
                                             uint(payload), uint(length));
    if (sendDeferred(MFG_DEFERRED_BLE, msg, size))
        return;
    // As on the BT tab, set before the start is given, so that the first status is read as the
    // start's. Both tabs share this flag, which works because the other tabs are locked during a
    // test.
    btFamilyStartDue = true;
    giveStart(MFG_TAB_BLE, [&] {
        // The index is at most 39 and the length at most 37, so both fit in an unsigned char. For
        // RX the payload and length go along with the values their locked boxes hold.
        deviceManager->bleDtmStart(
            brcm43xx_btmfg_bledtm_tm_t(mode), static_cast<unsigned char>(frequency),
            brcm43xx_btmfg_bledtm_pt_t(payload), static_cast<unsigned char>(length));
    });
}

void MfgTestDialog::stopBleTest()
{
    if (deferred()) {
        restoreBtFamily(MFG_TAB_BLE);
        return;
    }
    DeviceManager *dm = deviceManager;
    // One stop serves both directions, so the radios are not looked at here.
    stopBtFamily(MFG_TAB_BLE, [dm] { dm->bleDtmStop(); });
}

void MfgTestDialog::updateBleMfgStatus(int status)
{
    btFamilyStatus(MFG_TAB_BLE, status);
}
