#pragma once
// Links inside the wizard's rich-text labels are opened by the wizard itself, never by the
// label: only https addresses with a host reach the system browser. A label whose text holds
// outside data (an e-mail from the cloud or typed by the user) then cannot make the browser
// open a local file or another scheme, even if markup got through.

#include <QString>

class QLabel;
class QUrl;

// True for an absolute https address with a host.
bool isOpenableLink(const QUrl &url);

// Opens link in the system browser when isOpenableLink allows it; false otherwise.
bool openHttpsLink(const QString &link);

// The label keeps its links clickable but no longer opens them itself; a click goes through
// openHttpsLink.
void routeLinksThroughHttps(QLabel *label);
