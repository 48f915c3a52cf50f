#pragma once
// The final step: association with the account, names of the station and its modules, the desktop shortcut.

#include "InstallerPage.h"

class ApiManager;
class DeviceManager;
class LogManager;

class MyEndPage : public InstallerPage
{
    Q_OBJECT
public:
    MyEndPage(DeviceManager *deviceManager, ApiManager *api, LogManager *logManager);

    void initializePage() override;

    // Whether the desktop-shortcut box is ticked.
    bool shortcutRequested() const;
protected:
    QLayout *createLayout() override;
};
