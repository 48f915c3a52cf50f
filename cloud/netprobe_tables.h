/*
 * The readers of the kernel's routing and neighbour tables behind netprobe_host_config and
 * netprobe_host_alive, on an open table text (the whole text, header line first). Every field
 * is checked before use; a line longer than the reader's buffer is skipped whole.
 */
#ifndef ORVALON_NETPROBE_TABLES_H
#define ORVALON_NETPROBE_TABLES_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Room for an interface name with its terminator (the kernel's IFNAMSIZ). */
#define NETPROBE_IFNAME_CAP 16

/* The IPv4 default route through a gateway with the lowest metric in a /proc/net/route text:
 * fills *gateway (32-bit address value) and ifname (NUL-terminated) and returns 0, or returns
 * -1 and leaves both untouched when the table has none (or table is NULL). */
int netprobe_default_route_in(FILE *table, uint32_t *gateway, char ifname[NETPROBE_IFNAME_CAP]);

/* 1 when a /proc/net/arp text holds a complete entry for candidate (32-bit address value),
 * else 0 (also for a NULL table). */
int netprobe_arp_complete_in(FILE *table, uint32_t candidate);

#ifdef __cplusplus
}
#endif

#endif
