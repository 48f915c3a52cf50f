#include "MfgTestPage.h"

#include <QVBoxLayout>

MfgTestPage::MfgTestPage(DeviceManager *)
{
    buildLayout(false, false);
}

void MfgTestPage::initializePage()
{
    InstallerPage::initializePage();
}

QLayout *MfgTestPage::createLayout()
{
    return new QVBoxLayout;
}
