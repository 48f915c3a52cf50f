#include "WifiPage.h"

#include <QVBoxLayout>

WifiPage::WifiPage(DeviceManager *, LogManager *)
{
    buildLayout(false, false);
}

void WifiPage::initializePage()
{
    InstallerPage::initializePage();
}

QLayout *WifiPage::createLayout()
{
    return new QVBoxLayout;
}
