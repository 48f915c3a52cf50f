#pragma once
// The station connection page the window holds (see DeviceConnectionPage): title, body and no
// buttons.

#include "DeviceConnectionPage.h"

class ProductConnectionPage : public DeviceConnectionPage
{
    Q_OBJECT
public:
    ProductConnectionPage(DeviceManager *dm, ApiManager *api, LogManager *log);

protected:
    QLayout *createLayout() override;
};
