#include "MyEndPage.h"

#include <QVBoxLayout>

MyEndPage::MyEndPage(DeviceManager *, ApiManager *, LogManager *)
{
    buildLayout(true, false);
}

void MyEndPage::initializePage()
{
    InstallerPage::initializePage();
}

bool MyEndPage::shortcutRequested() const
{
    return false;
}

QLayout *MyEndPage::createLayout()
{
    return new QVBoxLayout;
}
