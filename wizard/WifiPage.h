#pragma once
// Joins the station to the user's Wi-Fi: scanned or hidden network, key, DHCP or static address.

#include "InstallerPage.h"

class DeviceManager;
class LogManager;

class WifiPage : public InstallerPage
{
    Q_OBJECT
public:
    WifiPage(DeviceManager *deviceManager, LogManager *logManager);

    void initializePage() override;

protected:
    QLayout *createLayout() override;
};
