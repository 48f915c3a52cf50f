#pragma once
// The manufacturing-test page: opens the test dialog that drives the station's radio test modes.

#include "InstallerPage.h"

class DeviceManager;

class MfgTestPage : public InstallerPage
{
    Q_OBJECT
public:
    MfgTestPage(DeviceManager *deviceManager);

    void initializePage() override;

protected:
    QLayout *createLayout() override;
};
