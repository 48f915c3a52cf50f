/*
 * The echo reply comes from whatever host holds the probed address. The first two input
 * bytes are the identifier the probe waits for, the rest is the datagram as the ping socket
 * delivers it; the match must read nothing past it and agree with the reply layout.
 */
#include "netprobe.h"

#include <stdlib.h>
#include <string.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t ident = (uint16_t)(data[0] << 8 | data[1]);
    const uint8_t *reply = data + 2;
    const size_t len = size - 2;

    /* A copy of exactly len bytes, so a read past the datagram is a sanitizer error. */
    uint8_t *exact = calloc(len ? len : 1, 1);
    if (!exact)
        return 0;
    if (len)
        memcpy(exact, reply, len);
    const int got = netprobe_echo_reply_matches(exact, len, ident);
    const int expected = len >= 8 && exact[0] == 0 && (uint16_t)(exact[4] << 8 | exact[5]) == ident;
    if (got != expected)
        abort();
    if (netprobe_echo_reply_matches(NULL, len, ident) != 0)
        abort();
    free(exact);
    return 0;
}
