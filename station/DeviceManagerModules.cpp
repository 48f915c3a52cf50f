// Radio-module, manufacturing-test and deferred-record commands of DeviceManager.
// (Placeholder bodies: no station request yet.)
#include "DeviceManager.h"

void DeviceManager::wifiStartMfgTest(wmfgt_direction_t, wifi_rates_e, unsigned char,
                                     unsigned char, wifi_bw_e, uint, uint)
{
}
void DeviceManager::wifiStopMfgTest() {}
void DeviceManager::wifiStopMfgPermanentUnmodulatedTxTest() {}
void DeviceManager::wifiStopMfgPermanentTxTest() {}
void DeviceManager::rfMfgTest(unsigned short) {}
void DeviceManager::rfMfgPacketStart(unsigned char, unsigned char) {}
void DeviceManager::rfMfgPacketStop() {}
void DeviceManager::btMfgTxTest(unsigned char *, brcm43xx_btmfg_hm_t, brcm43xx_btmfg_freq_t,
                                brcm43xx_btmfg_mt_t, brcm43xx_btmfg_lc_t, brcm43xx_btmfg_bbpt_t,
                                unsigned short, brcm43xx_btmfg_txpwr_t)
{
}
void DeviceManager::btMfgRxTest(unsigned char *, unsigned short, brcm43xx_btmfg_freq_t,
                                brcm43xx_btmfg_mt_t, brcm43xx_btmfg_lc_t, brcm43xx_btmfg_bbpt_t,
                                unsigned short)
{
}
void DeviceManager::btMfgStop() {}
void DeviceManager::btMfgTxCarrierStart(unsigned short, brcm43xx_btmfg_txcarrier_mode_t,
                                        brcm43xx_btmfg_txcarrier_mt_t, brcm43xx_btmfg_txpwr_t)
{
}
void DeviceManager::btMfgTxCarrierStop() {}
void DeviceManager::btMfgDeviceUnderTestStart() {}
void DeviceManager::btMfgDeviceUnderTestStop() {}
void DeviceManager::bleDtmStart(brcm43xx_btmfg_bledtm_tm_t, unsigned char,
                                brcm43xx_btmfg_bledtm_pt_t, unsigned char)
{
}
void DeviceManager::bleDtmStop() {}
void DeviceManager::rfCouplingStart() {}
void DeviceManager::rfCouplingStop() {}
void DeviceManager::rfCouplingAccept() {}
void DeviceManager::rfCouplingDecline() {}
void DeviceManager::rfDeleteAllModules() {}
void DeviceManager::rfDeleteModule(QByteArray) {}
void DeviceManager::rfGetModules() {}
void DeviceManager::sendDeferredMfgTest(unsigned short, unsigned short, const unsigned char *) {}

void DeviceManager::runWifiMfgStart() {}
void DeviceManager::runWifiMfgStop() {}
void DeviceManager::runRfMfgTest() {}
void DeviceManager::runRfMfgPacketStart() {}
void DeviceManager::runRfMfgPacketStop() {}
void DeviceManager::runBtMfgTxTest() {}
void DeviceManager::runBtMfgRxTest() {}
void DeviceManager::runBtMfgStop() {}
void DeviceManager::runBtMfgTxCarrierStart() {}
void DeviceManager::runBtMfgTxCarrierStop() {}
void DeviceManager::runBtMfgDutStart() {}
void DeviceManager::runBtMfgDutStop() {}
void DeviceManager::runBleDtmStart() {}
void DeviceManager::runBleDtmStop() {}
void DeviceManager::runRfCoupling() {}
void DeviceManager::runRfCouplingStop() {}
void DeviceManager::runRfDeleteAllModules() {}
void DeviceManager::runRfDeleteModule() {}
void DeviceManager::runRfDeleteModuleHex() {}
void DeviceManager::runRfGetModules() {}
void DeviceManager::runSendDeferredMfgTest() {}
