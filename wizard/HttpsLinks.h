#pragma once
// Links inside the wizard's rich-text labels are opened by the wizard itself, never by the
// label: only https addresses with a host reach the system browser. A label whose text holds
// outside data (an e-mail from the cloud or typed by the user) then cannot make the browser
// open a local file or another scheme, even if markup got through.
//
// A label's links are reached by Tab as the user sees them: one stop per link, each with its
// link shown, and no stop at all on a label whose text holds none (an empty message line).

#include <QString>

class QLabel;
class QUrl;

// True for an absolute https address with a host.
bool isOpenableLink(const QUrl &url);

// Opens link in the system browser when isOpenableLink allows it; false otherwise.
bool openHttpsLink(const QString &link);

// True when the label's text holds a link (an anchor with an address).
bool holdsLink(const QLabel *label);

// The label's links become tab stops, one per link: Tab into the label shows its first link
// (Shift+Tab its last). A label whose text holds no link is no stop at all: the focus never
// rests on it, so a screen reader is never told it has it. Its text is then set through
// setLinkText, which keeps the stop with the links; one set otherwise that lost its links
// still passes the focus on, but only after the label has reported it. Return activates the
// link shown.
void makeLinkStops(QLabel *label);

// The label is a tab stop exactly while its text holds a link.
void keepStopWithLinks(QLabel *label);

// Sets the text of a label made by makeLinkStops, which is a stop only while it holds a link.
void setLinkText(QLabel *label, const QString &text);

// The label keeps its links clickable and reachable by Tab (makeLinkStops) but no longer opens
// them itself; an activation goes through openHttpsLink.
void routeLinksThroughHttps(QLabel *label);
