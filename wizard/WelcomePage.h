#pragma once
// The greeting, the statistics switch and, in normal mode, the minimum-version check and the wait for the cloud.

#include "InstallerPage.h"

class ApiManager;
class LogManager;

class WelcomePage : public InstallerPage
{
    Q_OBJECT
public:
    WelcomePage(ApiManager *api, LogManager *logManager);

    void initializePage() override;

protected:
    QLayout *createLayout() override;
};
