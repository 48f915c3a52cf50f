#pragma once
// One line of the Wi-Fi page's network list: a scanned network's name with an icon for its
// signal and security, and the answers the page needs about its security.

#include <QByteArray>
#include <QListWidgetItem>
#include <QString>

#include "stn_codec.h"

class WifiListElmt : public QListWidgetItem
{
public:
    // Copies what it needs of the entry; a length byte above 32 is taken as 32 (the field's
    // size). With a parent the item is appended to that list at once.
    explicit WifiListElmt(const wifi_ap_t *netw, QListWidget *parent = nullptr);

    // The name decoded from UTF-8 (invalid sequences and zero bytes shown as replacement
    // characters).
    QString ssid() const;
    // The name as the station sent it, every byte of its length (zero bytes included): what a
    // join must carry and what tells two networks apart.
    QByteArray ssidBytes() const;
    // A name of zero bytes only (or none): what an access point that hides its name reports.
    bool isHiddenName() const;
    QString securityText() const;
    unsigned char signalLevel() const { return rssi; }
    unsigned char securityCode() const { return security; }
    bool isSecured() const { return security != 0; }
    bool isSupported() const { return isSupportedCode(security); }
    bool isWEP() const { return isWepCode(security); }
    bool isWPA() const { return isWpaCode(security); }
    // A zeroed record with the length, security, signal level and name (all its bytes) filled
    // in.
    void toWifiAp(wifi_ap_t *out) const;
    // The whole 44-byte entry as it was scanned (scan byte and trailing bytes included), so
    // that it can be put back into the station's scan table before a join.
    const wifi_ap_t &scanEntry() const { return entry; }

    // The rules by security code, for the page's join target too.
    static bool isSupportedCode(unsigned char code);
    static bool isWepCode(unsigned char code);
    static bool isWpaCode(unsigned char code);
    static QString securityTextOf(unsigned char code);
    // ":/resources/WifiRSSI" + bars + "", "S" or "SU" + ".png"; the level grows as the signal
    // weakens (87 and above: no bar, below 57: full bars).
    static QString iconPath(unsigned char signalLevel, unsigned char code);

private:
    unsigned char security;
    unsigned char rssi;
    wifi_ap_t entry;
};
