/*
 * Turns one scan record into a list row and answers what its security code allows. The constructor
 * copies the record and caps its name length; the name, the text and the icon are then worked out
 * from that copy. The security rules all rest on one table of codes, so a code that is not listed
 * there is neither WEP nor WPA and gets the unsupported text and icon.
 */
#include "WifiListElmt.h"

#include <QIcon>

#include <algorithm>
#include <cstring>

#include "MessageCatalogue.h"

namespace {
struct SecurityRow
{
    unsigned char code;
    int row;
};
// The supported codes (bit 0x20 WEP, 0x40 WPA, 0x80 WPA2; 0x04 AES, 0x08 TKIP; for WEP
// 1 open and 2 shared authentication) and their texts.
constexpr SecurityRow kSecurityRows[] = {
    {0x00, 75}, {0x20, 77}, {0x21, 78}, {0x22, 79}, {0x40, 86}, {0x44, 84},
    {0x48, 87}, {0x4C, 85}, {0x80, 82}, {0x84, 80}, {0x88, 83}, {0x8C, 81},
};
constexpr int kUnsupportedRow = 76;

const SecurityRow *findSecurity(unsigned char code)
{
    for (const SecurityRow &r : kSecurityRows)
        if (r.code == code)
            return &r;
    return nullptr;
}
} // namespace

WifiListElmt::WifiListElmt(const wifi_ap_t *netw, QListWidget *parent)
    : QListWidgetItem(parent, QListWidgetItem::UserType), security(0), rssi(0), entry{}
{
    // Without a record the entry stays zeroed: an empty name and code 0, which counts as
    // unsecured.
    if (netw) {
        entry = *netw;
        // The name readers below take this many bytes without a check of their own, so the cap
        // keeps them inside the array.
        entry.ssid_len = std::min<uint8_t>(netw->ssid_len, sizeof entry.ssid);
    }
    security = entry.security;
    rssi = entry.signal_level;
    setText(ssid());
    setIcon(QIcon(iconPath(rssi, security)));
}

QString WifiListElmt::ssid() const
{
    QString name = QString::fromUtf8(ssidBytes());
    // A zero byte decodes to a character that labels drop or cut at: it is shown as what it
    // is, a byte that is no text.
    name.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return name;
}

QByteArray WifiListElmt::ssidBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(entry.ssid), entry.ssid_len);
}

bool WifiListElmt::isHiddenName() const
{
    // True for an empty range too, so a name of length 0 counts as hidden.
    return std::all_of(entry.ssid, entry.ssid + entry.ssid_len, [](uint8_t b) { return b == 0; });
}

QString WifiListElmt::securityText() const
{
    return securityTextOf(security);
}

void WifiListElmt::toWifiAp(wifi_ap_t *out) const
{
    if (!out)
        return;
    memset(out, 0, sizeof *out);
    out->ssid_len = entry.ssid_len;
    out->security = security;
    out->signal_level = rssi;
    memcpy(out->ssid, entry.ssid, entry.ssid_len);
}

bool WifiListElmt::isSupportedCode(unsigned char code)
{
    return findSecurity(code) != nullptr;
}

bool WifiListElmt::isWepCode(unsigned char code)
{
    // The bit alone is not enough: 0x60 carries it but is not in the table, so it is no WEP code.
    return isSupportedCode(code) && (code & 0x20) != 0;
}

bool WifiListElmt::isWpaCode(unsigned char code)
{
    // The WEP codes in the table end at 0x22, so a listed code from 0x40 up is WPA or WPA2.
    return isSupportedCode(code) && code >= 0x40;
}

QString WifiListElmt::securityTextOf(unsigned char code)
{
    const SecurityRow *r = findSecurity(code);
    return QString::fromUtf8(uiText(MessageId(r ? r->row : kUnsupportedRow)));
}

QString WifiListElmt::iconPath(unsigned char signalLevel, unsigned char code)
{
    const char *bars = signalLevel >= 87   ? "0"
                       : signalLevel >= 72 ? "1"
                       : signalLevel >= 57 ? "2"
                                           : "3";
    // Code 0 is tested first because it is in the table as well and would otherwise get the lock.
    // Level 60 with code 0x84 gives WifiRSSI2S.png.
    const char *lock = code == 0 ? "" : isSupportedCode(code) ? "S" : "SU";
    return QStringLiteral(":/resources/WifiRSSI%1%2.png")
        .arg(QLatin1String(bars), QLatin1String(lock));
}
