#include "StationAccessNotice.h"

#include <QString>

#include <cstdio>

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
    const QByteArray notice = stationAccessNotice(node, err);
    std::fprintf(stderr, "orvalon-wizard: %s\n", notice.constData());
    std::fflush(stderr);
    qCWarning(lcStation, "%s", notice.constData());
}

} // namespace

void reportStationAccessRefusals()
{
    hid_hidraw_set_refusal_report(&sayRefusal, nullptr);
}
