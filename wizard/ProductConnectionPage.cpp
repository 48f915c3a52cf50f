#include "ProductConnectionPage.h"

#include "MessageCatalogue.h"

ProductConnectionPage::ProductConnectionPage(DeviceManager *dm, ApiManager *api, LogManager *log)
    : DeviceConnectionPage(dm, api, log)
{
    buildLayout(false, false);
    setTitle(QString::fromUtf8(uiText(MessageId(24))));
}

QLayout *ProductConnectionPage::createLayout()
{
    return buildConnectionLayout();
}
