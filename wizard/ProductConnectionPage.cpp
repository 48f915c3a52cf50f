#include "ProductConnectionPage.h"

#include <QVBoxLayout>

ProductConnectionPage::ProductConnectionPage(DeviceManager *, ApiManager *, LogManager *)
{
    buildLayout(false, false);
}

void ProductConnectionPage::initializePage()
{
    InstallerPage::initializePage();
}

QLayout *ProductConnectionPage::createLayout()
{
    return new QVBoxLayout;
}
