#include "ProductConnectionPage.h"

#include "MessageCatalogue.h"

ProductConnectionPage::ProductConnectionPage(DeviceManager *dm, ApiManager *api, LogManager *log)
    : DeviceConnectionPage(dm, api, log)
{
    buildLayoutLater(false, false); // before the first visit: the window shows without it
    setTitle(QString::fromUtf8(uiText(MessageId(24))));
}

QLayout *ProductConnectionPage::createLayout()
{
    return buildConnectionLayout();
}
