#include "WelcomePage.h"

#include <QVBoxLayout>

WelcomePage::WelcomePage(ApiManager *, LogManager *)
{
    buildLayout(true, false);
}

void WelcomePage::initializePage()
{
    InstallerPage::initializePage();
}

QLayout *WelcomePage::createLayout()
{
    return new QVBoxLayout;
}
