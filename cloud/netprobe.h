/*
 * Host network probes: the computer's own IPv4 settings and whether a neighbour address is in
 * use. Plain C on Linux; used by LocalNetwManager, IpFinder and VexloClient.
 *
 * Addresses are "32-bit address values": the four bytes of the address in network order, first
 * octet at the lowest address (an ipv4_settings_t field's contents). Octets are always taken
 * with memcpy, never by shifting a host-order value.
 *
 * Every function here may be called from any thread, keeps no state between calls and owns
 * nothing after it returns. What they read belongs to the calling process's network namespace
 * (the routing and neighbour tables under /proc/self/net) and mount namespace (the resolver
 * configuration, /etc/resolv.conf).
 */
#ifndef ORVALON_NETPROBE_H
#define ORVALON_NETPROBE_H

#include <stddef.h>
#include <stdint.h>

#include "stn_codec.h" /* ipv4_settings_t */

#ifdef __cplusplus
extern "C" {
#endif

/* netprobe_host_alive: the candidate answered (echo answered and a complete ARP entry, or,
 * where echo cannot be sent, a complete ARP entry after a datagram). */
#define NETPROBE_IN_USE 0
/* netprobe_host_alive: no answer, no complete ARP entry, or the probe failed on the way. */
#define NETPROBE_SILENT (-1)
/* netprobe_host_alive: no probe could be sent at all, so nothing is known about the address. */
#define NETPROBE_UNAVAILABLE (-2)

/* Longest wait for an echo reply, or for the neighbour's reaction to the fallback datagram. */
#define NETPROBE_WAIT_MS 1000

/*
 * Fills out with the computer's address, netmask, default gateway and first two IPv4 name
 * servers (0 where fewer are configured) and returns 0; or returns -1 and leaves out untouched
 * (no IPv4 default route through a gateway, no non-loopback interface whose subnet holds the
 * gateway, the resolver could not be initialised, out is NULL).
 *
 * The default route is the 0.0.0.0/0 route through a gateway with the lowest metric (the one
 * the kernel uses); only that route is tried. Its interface's address is preferred; otherwise
 * the first non-loopback IPv4 interface whose subnet holds the gateway. Name servers come from
 * the resolver (glibc reports 127.0.0.1 when no name server is configured, and a host using a
 * local stub resolver lists that stub; both are passed on as they are).
 *
 * Does not block beyond reading a few small files.
 */
int netprobe_host_config(ipv4_settings_t *out);

/*
 * Probes whether *candidate is in use on the local network. Returns NETPROBE_IN_USE (0),
 * NETPROBE_SILENT (-1) or NETPROBE_UNAVAILABLE (-2); a NULL candidate gives -1.
 *
 * Sends one ICMP echo on an ICMP datagram socket ("ping socket", needs the caller's group in
 * net.ipv4.ping_group_range) and waits up to NETPROBE_WAIT_MS for the reply; the address is in
 * use when the reply came and the neighbour table holds a complete entry for it. When the ping
 * socket is not permitted, one UDP datagram to the candidate makes the kernel resolve the
 * neighbour; after up to NETPROBE_WAIT_MS the complete ARP entry alone decides.
 *
 * Blocks for up to about NETPROBE_WAIT_MS.
 */
int netprobe_host_alive(const uint32_t *candidate);

/* Where the probes read the kernel's tables; a NULL member means the kernel's own file. */
typedef struct netprobe_sources
{
    const char *route; /* routing table text, /proc/net/route layout */
    const char *arp;   /* neighbour table text, /proc/net/arp layout */
} netprobe_sources_t;

/* netprobe_host_config and netprobe_host_alive reading their tables from src (NULL: the
 * kernel's). For tests; the resolver is pointed elsewhere through the mount namespace. */
int netprobe_host_config_from(const netprobe_sources_t *src, ipv4_settings_t *out);
int netprobe_host_alive_from(const netprobe_sources_t *src, const uint32_t *candidate);

/*
 * 1 when the len bytes in buf are an ICMP echo reply (no IP header in front, as a ping socket
 * delivers it) carrying the identifier ident (host order), else 0.
 */
int netprobe_echo_reply_matches(const uint8_t *buf, size_t len, uint16_t ident);

#ifdef __cplusplus
}
#endif

#endif
