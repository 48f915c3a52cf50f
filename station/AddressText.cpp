/*
 * Turns address bytes into text through joinBytes, and text back into bytes by cutting it at
 * colons and reading each field with fieldByte. Malformed fields become 0 instead of being
 * skipped, so the fields after them keep their positions.
 */
#include "AddressText.h"

#include <cstring>

namespace {

const char kHexDigits[] = "0123456789abcdef";
const int kMacSize = 6;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The low byte of a field of hexadecimal digits, 0 for anything else.
unsigned char fieldByte(const char *field, qsizetype n)
{
    unsigned value = 0;
    for (qsizetype i = 0; i < n; i++) {
        const int digit = hexValue(field[i]);
        // One bad character voids the whole field: "4g" gives 0, not 4.
        if (digit < 0)
            return 0;
        // Masking at each digit keeps long fields from overflowing: "1a2" goes through 0x01 and
        // 0x1a to 0xa2.
        value = ((value << 4) | unsigned(digit)) & 0xFFu;
    }
    return n > 0 ? static_cast<unsigned char>(value) : 0;
}

// The len bytes joined by separator (nothing when it is empty).
QByteArray joinBytes(const unsigned char *data, int len, const QByteArray &separator, bool hex)
{
    QByteArray out;
    if (!data || len <= 0)
        return out;
    // Four characters per byte cover the longest case, three decimal digits and a one-character
    // separator.
    out.reserve(len * 4);
    for (int i = 0; i < len; i++) {
        if (i > 0)
            out += separator;
        if (hex) {
            out += kHexDigits[data[i] >> 4];
            out += kHexDigits[data[i] & 0x0F];
        } else {
            out += QByteArray::number(data[i]);
        }
    }
    return out;
}

} // namespace

QByteArray bytesToText(const unsigned char *data, int len, char separator, bool hex)
{
    return joinBytes(data, len, QByteArray(1, separator), hex);
}

QByteArray ipv4ToText(uint32_t address)
{
    unsigned char bytes[sizeof address];
    memcpy(bytes, &address, sizeof address); // memory order is the address's octet order
    return bytesToText(bytes, int(sizeof bytes), '.', false);
}

QByteArray macToHex(const unsigned char *mac)
{
    return joinBytes(mac, kMacSize, QByteArray(), true).toUpper();
}

QByteArray hexTextToBytes(const QByteArray &text)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype colon = text.indexOf(':', pos);
        if (colon < 0)
            colon = text.size();
        out += char(fieldByte(text.constData() + pos, colon - pos));
        // After the last field this passes the end of the text, which ends the loop.
        pos = colon + 1;
    }
    return out;
}

int macFromText(const QByteArray &text, unsigned char out[6])
{
    const QByteArray bytes = hexTextToBytes(text);
    const int n = int(qMin<qsizetype>(bytes.size(), kMacSize));
    memcpy(out, bytes.constData(), size_t(n));
    return n;
}

QByteArray moduleShortLabel(const unsigned char *mac)
{
    if (!mac)
        return QByteArray();
    // First bytes 2 to 7 followed by two zeros map to 'h' to 'm': 04:00:00:12:34:ab becomes
    // "j1234ab". Zero means no known prefix matched.
    char letter = 0;
    if (mac[0] >= 2 && mac[0] <= 7 && mac[1] == 0 && mac[2] == 0)
        letter = char('h' + (mac[0] - 2));
    else if (mac[0] == 0x02 && mac[1] == 0x5b && mac[2] == 0xc4)
        letter = 'g';
    if (!letter)
        return bytesToText(mac, kMacSize, ':', true);
    return letter + joinBytes(mac + 3, 3, QByteArray(), true);
}
