// Network commands of DeviceManager: stored configuration, Wi-Fi initialisation and release,
// scan, join, save and the Ethernet link state. (Placeholder bodies: no station request yet.)
#include "DeviceManager.h"

void DeviceManager::getNetwConfig() {}
void DeviceManager::testNetwConfig() {}
void DeviceManager::netwWifiStartWithDHCP(const char *, const char *, uint) {}
void DeviceManager::netwWifiStartWithIp(const char *, const char *, uint, const unsigned char *,
                                        const unsigned char *, const unsigned char *,
                                        const unsigned char *, const unsigned char *)
{
}
void DeviceManager::netwEthStartWithDHCP() {}
void DeviceManager::netwEthStartWithIp(const unsigned char *, const unsigned char *,
                                       const unsigned char *, const unsigned char *,
                                       const unsigned char *)
{
}
void DeviceManager::netwSaveConfig() {}
void DeviceManager::ethLinkCheck() {}
void DeviceManager::wifiInit() {}
void DeviceManager::wifiProbe(const char *, uint) {}
void DeviceManager::wifiProbe(const char *) {}
void DeviceManager::wifiProbe() {}
void DeviceManager::wifiAddNetw(const wifi_ap_t *) {}
void DeviceManager::wifiRelease() {}

void DeviceManager::runGetNetwConfig() {}
void DeviceManager::runWifiInit() {}
void DeviceManager::runWifiProbe() {}
void DeviceManager::runNetwStart() {}
void DeviceManager::runNetwSaveConfig() {}
void DeviceManager::runWifiRelease() {}
void DeviceManager::runEthLinkCheck() {}
