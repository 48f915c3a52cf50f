#pragma once
// What the wizard says when it finds the station's hidraw node but may not open it: one warning
// in lcStation, which the toolkit's message handler writes to standard error, where whoever
// started the wizard looks, with the node, the error and the README section that gives the fix. The wizard goes on
// waiting for the station meanwhile (the user may fix the rights and plug it in again). When
// it is said, once per node, is the hidraw backend's rule (hid_platform_hidraw.h).
#include <QByteArray>

// The notice for node refused with errno err, without the program's name.
QByteArray stationAccessNotice(const char *node, int err);

// From now on, for the whole process, every refusal the hidraw backend reports is said on
// in lcStation (on standard error "station: " and the notice). Idempotent; any thread.
void reportStationAccessRefusals();
