#pragma once
// Dotted text and 32-bit address values (network byte order) for the host-network tests.
#include <QString>

#include <arpa/inet.h>

#include <cstdint>

inline QString dottedText(uint32_t value)
{
    char text[INET_ADDRSTRLEN] = "";
    in_addr a;
    a.s_addr = value;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return QString::fromLatin1(text);
}

// False for anything but a dotted-decimal IPv4 address.
inline bool addressValue(const QString &text, uint32_t *out)
{
    in_addr a;
    if (inet_pton(AF_INET, text.toLatin1().constData(), &a) != 1)
        return false;
    *out = a.s_addr;
    return true;
}
