/*
 * The routing and neighbour tables are text the kernel writes, but their interface names and
 * fields come from whatever configured the computer. The first four input bytes are the
 * neighbour address asked about, the rest is the table text; each reader must stay inside its
 * line buffer and hand back only what it checked.
 */
#include "netprobe_tables.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE *open_text(uint8_t *text, size_t len)
{
    return len ? fmemopen(text, len, "r") : NULL;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t candidate;
    memcpy(&candidate, data, sizeof candidate);
    const size_t len = size - 4;
    uint8_t *text = calloc(len ? len : 1, 1);
    if (!text)
        return 0;
    if (len)
        memcpy(text, data + 4, len);

    FILE *route = open_text(text, len);
    uint32_t gateway = 0;
    char ifname[NETPROBE_IFNAME_CAP];
    memset(ifname, 'x', sizeof ifname);
    if (netprobe_default_route_in(route, &gateway, ifname) == 0) {
        /* A found route names a gateway and a terminated interface name of the text. */
        if (gateway == 0 || memchr(ifname, '\0', sizeof ifname) == NULL || ifname[0] == '\0')
            abort();
        if (!memmem(text, len, ifname, strlen(ifname)))
            abort();
    } else if (memchr(ifname, '\0', sizeof ifname) != NULL) {
        abort(); /* a failed read leaves the name untouched */
    }
    if (route)
        fclose(route);

    FILE *arp = open_text(text, len);
    const int present = netprobe_arp_complete_in(arp, candidate);
    if (present != 0 && present != 1)
        abort();
    if (arp)
        fclose(arp);
    free(text);
    return 0;
}
