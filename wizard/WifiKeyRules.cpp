// The key and name rules of WifiPage: plain functions, kept apart from the page's widgets.
#include "WifiPage.h"

namespace {
QRegularExpression anchored(const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}
} // namespace

// Printable is space to tilde; the whole key must match.
const QRegularExpression WifiPage::wepHexKeyRegExp =
    anchored("(?:[0-9A-Fa-f]{10}|[0-9A-Fa-f]{26})");
const QRegularExpression WifiPage::wepAsciiKeyRegExp =
    anchored("(?:[\\x20-\\x7E]{5}|[\\x20-\\x7E]{13})");
const QRegularExpression WifiPage::wpaKeyRegExp =
    anchored("(?:[0-9A-Fa-f]{64}|[\\x20-\\x7E]{8,63})");

bool WifiPage::isValidWepKey(const QString &key)
{
    return wepHexKeyRegExp.match(key).hasMatch() || wepAsciiKeyRegExp.match(key).hasMatch();
}

bool WifiPage::isValidWpaKey(const QString &key)
{
    return wpaKeyRegExp.match(key).hasMatch();
}

QByteArray WifiPage::stationKey(const QString &key, bool wep)
{
    // Every accepted key is ASCII, so its UTF-8 bytes are its characters.
    const QByteArray bytes = key.toUtf8();
    if (wep && wepAsciiKeyRegExp.match(key).hasMatch())
        return bytes.toHex();
    return bytes;
}

bool WifiPage::isValidHiddenName(const QString &name)
{
    const qsizetype bytes = name.toUtf8().size();
    return bytes >= 1 && bytes <= STN_SSID_MAX;
}
