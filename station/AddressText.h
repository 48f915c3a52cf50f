// Address text helpers: station and module MAC addresses and IPv4 addresses as ASCII text and
// back.
//
// Every text result is a QByteArray of ASCII characters. The functions keep no state and may
// be called from any thread.
#ifndef ORVALON_ADDRESSTEXT_H
#define ORVALON_ADDRESSTEXT_H

#include <QByteArray>
#include <QString>

#include <cstdint>

// The locale's country (systemCountryCode) lives beside these, in LocaleCountry.h.
#include "LocaleCountry.h"

// The len bytes at data, each as two lower-case hexadecimal digits (hex) or in decimal
// without leading zeros, with separator between consecutive bytes. len <= 0 or a null data
// gives an empty text.
QByteArray bytesToText(const unsigned char *data, int len, char separator, bool hex);

// The four bytes of address as they lie in memory, in decimal, joined by '.'.
QByteArray ipv4ToText(uint32_t address);

// The 6 bytes at mac as twelve upper-case hexadecimal digits (empty for a null mac).
QByteArray macToHex(const unsigned char *mac);

// One byte per ':'-separated field of text. A field of hexadecimal digits gives the low byte
// of its value, however long it is; any other field (empty, blanks, signs, "0x", other
// characters) gives 0. A ':' at the end adds no field; one at the start gives a first 0.
QByteArray hexTextToBytes(const QByteArray &text);

// hexTextToBytes of text into out: the first 6 bytes when there are more, otherwise all of
// them, leaving the rest of out as it was. Returns how many bytes were written (0 to 6).
int macFromText(const QByteArray &text, unsigned char out[6]);

// Short label of the 6-byte module address at mac: a letter for the module kind followed by
// the last three bytes in lower-case hexadecimal, or the full "xx:xx:xx:xx:xx:xx" text.
QByteArray moduleShortLabel(const unsigned char *mac);

#endif
