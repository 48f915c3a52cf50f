#include "StationAccessNotice.h"

#include <QString>

#include "DeviceManager.h"
#include "hid_platform_hidraw.h"

QByteArray stationAccessNotice(const char *node, int err)
{
    return QByteArrayLiteral("cannot open the station at ") + QByteArray(node) + ": " +
           qt_error_string(err).toLocal8Bit() + " (see \"Station access on Linux\" in the README)";
}

namespace {

void sayRefusal(void *, const char *node, int err)
{
    // One record: the toolkit's handler writes it to standard error ("station: " and the
    // notice), so a line printed beside it would only say it twice.
    qCWarning(lcStation, "%s", stationAccessNotice(node, err).constData());
}

} // namespace

void reportStationAccessRefusals()
{
    hid_hidraw_set_refusal_report(&sayRefusal, nullptr);
}
