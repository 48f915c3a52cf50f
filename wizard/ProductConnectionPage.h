#pragma once
// Finds the station, reads its identity, brings its firmware up to date, gives it its country parameters and routes to the next page.

#include "InstallerPage.h"

class ApiManager;
class DeviceManager;
class LogManager;

class ProductConnectionPage : public InstallerPage
{
    Q_OBJECT
public:
    ProductConnectionPage(DeviceManager *deviceManager, ApiManager *api, LogManager *logManager);

    void initializePage() override;

signals:
    void deviceGrantError();
protected:
    QLayout *createLayout() override;
};
