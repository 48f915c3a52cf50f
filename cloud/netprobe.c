/*
 * Host network probes on Linux: the routing and neighbour tables from procfs, interfaces from
 * getifaddrs, name servers from the resolver, the echo on a ping socket. No threads of its own;
 * every descriptor and buffer lives for one call.
 */
#include "netprobe.h"

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bytes.h"
#include "fdio.h"
#include "netprobe_tables.h"

_Static_assert(NETPROBE_IFNAME_CAP == IFNAMSIZ, "interface name room");

#define ROUTE_FILE "/proc/net/route"
#define ARP_FILE "/proc/net/arp"

/* Flags of /proc/net/route (RTF_UP, RTF_GATEWAY) and /proc/net/arp (ATF_COM). */
#define ROUTE_FLAG_UP 0x1u
#define ROUTE_FLAG_GATEWAY 0x2u
#define ARP_FLAG_COMPLETE 0x2u

/* Table lines are short; a longer one is skipped whole. */
#define LINE_MAX_LEN 512
#define TABLE_FIELDS_MAX 12

#define ECHO_LEN 64
#define ECHO_RECV_LEN 256
#define ICMP_ECHO_REQUEST 8
#define ICMP_ECHO_REPLY 0
/* The fallback datagram goes to the discard port; a refusal proves presence as well. */
#define FALLBACK_PORT 9

/* Reads one line into buf (NUL-terminated, newline dropped). Returns 1 for a line, 0 at end of
 * file; a line that does not fit is consumed and reported as an empty line. */
static int read_line(FILE *f, char *buf, size_t cap)
{
    if (!fgets(buf, (int)cap, f))
        return 0;
    size_t n = strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
        buf[n - 1] = '\0';
        return 1;
    }
    if (!feof(f)) {
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n')
            ;
        buf[0] = '\0';
    }
    return 1;
}

/* Splits line at blanks into at most max fields; returns their number. */
static int split_fields(char *line, char **fields, int max)
{
    int n = 0;
    char *save = NULL;
    for (char *tok = strtok_r(line, " \t", &save); tok && n < max;
         tok = strtok_r(NULL, " \t", &save))
        fields[n++] = tok;
    return n;
}

/* Calls row(fields, count, ctx) for every line after the header line of table until row
 * returns non-zero. */
static void for_each_row(FILE *f, int (*row)(char **fld, int n, void *ctx), void *ctx)
{
    char line[LINE_MAX_LEN];
    int header = 1;
    while (read_line(f, line, sizeof line)) {
        if (header) {
            header = 0;
            continue;
        }
        char *fld[TABLE_FIELDS_MAX];
        if (row(fld, split_fields(line, fld, TABLE_FIELDS_MAX), ctx))
            break;
    }
}

/* Parses 1 to 8 hexadecimal digits (an optional "0x" in front) into *out. */
static int parse_hex32(const char *s, uint32_t *out)
{
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s += 2;
    size_t n = strlen(s);
    if (n == 0 || n > 8 || strspn(s, "0123456789abcdefABCDEF") != n)
        return -1;
    *out = (uint32_t)strtoul(s, NULL, 16);
    return 0;
}

static int parse_dec32(const char *s, uint32_t *out)
{
    size_t n = strlen(s);
    if (n == 0 || n > 10 || strspn(s, "0123456789") != n)
        return -1;
    unsigned long long v = strtoull(s, NULL, 10);
    if (v > UINT32_MAX)
        return -1;
    *out = (uint32_t)v;
    return 0;
}

struct default_route
{
    int found;
    uint32_t metric;
    uint32_t gateway;
    char ifname[IFNAMSIZ];
};

/* Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT */
static int route_row(char **fld, int n, void *ctx)
{
    struct default_route *best = ctx;
    uint32_t dest, gw, flags, metric, mask;
    if (n < 8 || parse_hex32(fld[1], &dest) || parse_hex32(fld[2], &gw) ||
        parse_hex32(fld[3], &flags) || parse_dec32(fld[6], &metric) || parse_hex32(fld[7], &mask))
        return 0;
    if (dest != 0 || mask != 0 || gw == 0)
        return 0;
    /* A default route without a gateway (a point-to-point device) names no neighbour. */
    if ((flags & (ROUTE_FLAG_UP | ROUTE_FLAG_GATEWAY)) != (ROUTE_FLAG_UP | ROUTE_FLAG_GATEWAY))
        return 0;
    if (strlen(fld[0]) >= IFNAMSIZ)
        return 0;
    if (!best->found || metric < best->metric) {
        best->found = 1;
        best->metric = metric;
        best->gateway = gw;
        strcpy(best->ifname, fld[0]);
    }
    return 0;
}

/*
 * The IPv4 default route: destination 0.0.0.0, mask 0, up, through a gateway, lowest metric
 * (the first listed among equals). /proc/net/route prints each address as the hexadecimal of
 * its native 32-bit value, so the parsed value is already a 32-bit address value.
 */
int netprobe_default_route_in(FILE *table, uint32_t *gateway, char ifname[NETPROBE_IFNAME_CAP])
{
    struct default_route best;
    memset(&best, 0, sizeof best);
    if (!table)
        return -1;
    for_each_row(table, route_row, &best);
    if (!best.found)
        return -1;
    *gateway = best.gateway;
    memcpy(ifname, best.ifname, IFNAMSIZ);
    return 0;
}

static int read_default_route(const char *path, uint32_t *gateway, char ifname[IFNAMSIZ])
{
    FILE *f = fopen(path, "re");
    if (!f)
        return -1;
    int rc = netprobe_default_route_in(f, gateway, ifname);
    fclose(f);
    return rc;
}

static uint32_t sockaddr_in_value(const struct sockaddr *sa)
{
    struct sockaddr_in sin;
    memcpy(&sin, sa, sizeof sin);
    return sin.sin_addr.s_addr;
}

/* The entry belongs to device ifname: its name, or an alias label "ifname:...". */
static int same_device(const char *entry, const char *ifname)
{
    size_t n = strlen(ifname);
    return strncmp(entry, ifname, n) == 0 && (entry[n] == '\0' || entry[n] == ':');
}

/*
 * Address and netmask of the interface that reaches gateway: a non-loopback IPv4 entry whose
 * subnet holds the gateway, the route's own device first. Loopback is told by its flag: a
 * name test would also reject names such as "wlo1".
 */
static int find_interface(uint32_t gateway, const char *ifname, uint32_t *addr, uint32_t *mask)
{
    struct ifaddrs *list = NULL;
    if (getifaddrs(&list) != 0 || !list)
        return -1;
    int found = 0;
    for (int pass = 0; pass < 2 && !found; pass++) {
        for (const struct ifaddrs *ifa = list; ifa; ifa = ifa->ifa_next) {
            if (!ifa->ifa_addr || !ifa->ifa_netmask || ifa->ifa_addr->sa_family != AF_INET)
                continue;
            if (ifa->ifa_flags & IFF_LOOPBACK)
                continue;
            if (pass == 0 && (!ifa->ifa_name || !same_device(ifa->ifa_name, ifname)))
                continue;
            uint32_t a = sockaddr_in_value(ifa->ifa_addr);
            uint32_t m = sockaddr_in_value(ifa->ifa_netmask);
            if ((m & (a ^ gateway)) != 0)
                continue;
            *addr = a;
            *mask = m;
            found = 1;
            break;
        }
    }
    freeifaddrs(list);
    return found ? 0 : -1;
}

/* The first two IPv4 name servers of the resolver configuration (0 where there are fewer).
 * IPv6 servers are listed with a zero family in nsaddr_list and are skipped. */
static int read_name_servers(uint32_t *dns1, uint32_t *dns2)
{
    struct __res_state st;
    memset(&st, 0, sizeof st);
    if (res_ninit(&st) != 0)
        return -1;
    uint32_t found[2] = {0, 0};
    int n = 0;
    for (int i = 0; i < st.nscount && i < MAXNS && n < 2; i++) {
        if (st.nsaddr_list[i].sin_family == AF_INET)
            found[n++] = st.nsaddr_list[i].sin_addr.s_addr;
    }
    res_nclose(&st);
    *dns1 = found[0];
    *dns2 = found[1];
    return 0;
}

int netprobe_host_config_from(const netprobe_sources_t *src, ipv4_settings_t *out)
{
    if (!out)
        return -1;
    const char *route = src && src->route ? src->route : ROUTE_FILE;
    uint32_t gateway = 0, addr = 0, mask = 0, dns1 = 0, dns2 = 0;
    char ifname[IFNAMSIZ];
    if (read_default_route(route, &gateway, ifname) != 0)
        return -1;
    if (find_interface(gateway, ifname, &addr, &mask) != 0)
        return -1;
    if (read_name_servers(&dns1, &dns2) != 0)
        return -1;
    out->address = addr;
    out->netmask = mask;
    out->gateway = gateway;
    out->dns1 = dns1;
    out->dns2 = dns2;
    return 0;
}

int netprobe_host_config(ipv4_settings_t *out)
{
    return netprobe_host_config_from(NULL, out);
}

struct arp_query
{
    uint32_t candidate;
    int present;
};

/* IP address, HW type, Flags, HW address, Mask, Device */
static int arp_row(char **fld, int n, void *ctx)
{
    struct arp_query *q = ctx;
    struct in_addr ip;
    uint32_t flags;
    if (n < 4 || inet_pton(AF_INET, fld[0], &ip) != 1 || parse_hex32(fld[2], &flags))
        return 0;
    if (ip.s_addr == q->candidate && (flags & ARP_FLAG_COMPLETE))
        q->present = 1;
    return q->present;
}

/* 1 when the neighbour table holds a complete entry for candidate. Entries being resolved,
 * or whose resolution failed, are listed too, with flags 0x0. */
int netprobe_arp_complete_in(FILE *table, uint32_t candidate)
{
    struct arp_query q = {candidate, 0};
    if (!table)
        return 0;
    for_each_row(table, arp_row, &q);
    return q.present;
}

static int arp_has_complete(const char *path, uint32_t candidate)
{
    FILE *f = fopen(path, "re");
    if (!f)
        return 0;
    int present = netprobe_arp_complete_in(f, candidate);
    fclose(f);
    return present;
}

/* RFC 1071 Internet checksum over len bytes. */
static uint16_t inet_checksum(const uint8_t *buf, size_t len)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2) {
        uint16_t w = 0;
        bytes_get_be16(buf, len, i, &w);
        sum += w;
    }
    if (len & 1)
        sum += (uint32_t)buf[len - 1] << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFFu) + (sum >> 16);
    return (uint16_t)~sum;
}

int netprobe_echo_reply_matches(const uint8_t *buf, size_t len, uint16_t ident)
{
    uint8_t type = 0xFF;
    uint16_t id = 0;
    if (!buf || bytes_get_u8(buf, len, 0, &type) || bytes_get_be16(buf, len, 4, &id) || len < 8)
        return 0;
    return type == ICMP_ECHO_REPLY && id == ident;
}

/* Sends len bytes on fd (to dst, or to the connected peer when dst is NULL) before deadline.
 * A full send buffer is waited out with poll. Returns 0, or -1 with errno set. */
static int send_by(int fd, const void *buf, size_t len, const struct sockaddr_in *dst,
                   uint64_t deadline)
{
    for (;;) {
        ssize_t n = dst ? sendto(fd, buf, len, 0, (const struct sockaddr *)dst, sizeof *dst)
                        : send(fd, buf, len, 0);
        if (n >= 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        struct pollfd p = {fd, POLLOUT, 0};
        const int r = fdio_poll_until(&p, 1, deadline);
        if (r < 0)
            return -1;
        if (r == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
}

/* Waits until fd is readable or in error before deadline. Returns the revents, 0 when the
 * time ran out, -1 on a poll failure. */
static int wait_readable(int fd, uint64_t deadline)
{
    struct pollfd p = {fd, POLLIN | POLLPRI, 0};
    const int r = fdio_poll_until(&p, 1, deadline);
    return r > 0 ? p.revents : r;
}

enum { ECHO_ANSWERED = 0, ECHO_SILENT = -1, ECHO_NOT_PERMITTED = -2 };

/* One echo request on a ping socket. The kernel delivers only replies carrying the socket's
 * identifier (the ident it bound, whatever the request says) and without the IP header. */
static int echo_probe(uint32_t candidate)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT ||
            errno == EAFNOSUPPORT || errno == ESOCKTNOSUPPORT)
            return ECHO_NOT_PERMITTED;
        return ECHO_SILENT;
    }
    uint8_t req[ECHO_LEN];
    memset(req, 0, sizeof req);
    bytes_put_u8(req, sizeof req, 0, ICMP_ECHO_REQUEST);
    bytes_put_be16(req, sizeof req, 4, (uint16_t)(getpid() & 0xFFFF));
    bytes_put_be16(req, sizeof req, 6, 1);
    bytes_put_be16(req, sizeof req, 2, inet_checksum(req, sizeof req));

    struct sockaddr_in dst;
    memset(&dst, 0, sizeof dst);
    dst.sin_family = AF_INET;
    dst.sin_addr.s_addr = candidate;

    uint64_t deadline = fdio_now_ms() + NETPROBE_WAIT_MS;
    int result = ECHO_SILENT;
    /* A refused send (no route, a broadcast address) is an unanswered probe: the result says
     * so, and the caller decides what to report. */
    if (send_by(fd, req, sizeof req, &dst, deadline) != 0) {
        close(fd);
        return ECHO_SILENT;
    }
    struct sockaddr_in self;
    socklen_t self_len = sizeof self;
    if (getsockname(fd, (struct sockaddr *)&self, &self_len) == 0) {
        int ev = wait_readable(fd, deadline);
        if (ev > 0 && !(ev & (POLLERR | POLLHUP | POLLNVAL))) {
            uint8_t reply[ECHO_RECV_LEN];
            ssize_t n = recv(fd, reply, sizeof reply, 0);
            if (n > 0 && netprobe_echo_reply_matches(reply, (size_t)n, ntohs(self.sin_port)))
                result = ECHO_ANSWERED;
        }
    }
    close(fd);
    return result;
}

/* Where echo is not permitted: one UDP datagram makes the kernel resolve the neighbour; a
 * port-unreachable answer (the socket reports a refusal) shows presence early, a failed
 * resolution (host unreachable) absence. Returns 0 once that is known or the time ran out,
 * -1 when the neighbour is known unreachable, NETPROBE_UNAVAILABLE without a socket. */
static int nudge_neighbour(uint32_t candidate)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return NETPROBE_UNAVAILABLE;
    struct sockaddr_in dst;
    memset(&dst, 0, sizeof dst);
    dst.sin_family = AF_INET;
    dst.sin_port = htons(FALLBACK_PORT);
    dst.sin_addr.s_addr = candidate;
    uint64_t deadline = fdio_now_ms() + NETPROBE_WAIT_MS;
    int result = -1;
    const uint8_t byte = 0;
    if (connect(fd, (const struct sockaddr *)&dst, sizeof dst) == 0 &&
        send_by(fd, &byte, 1, NULL, deadline) == 0) {
        result = 0;
        int ev = wait_readable(fd, deadline);
        if (ev > 0 && (ev & POLLERR)) {
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
                (err == EHOSTUNREACH || err == ENETUNREACH))
                result = -1;
        }
    }
    close(fd);
    return result;
}

int netprobe_host_alive_from(const netprobe_sources_t *src, const uint32_t *candidate)
{
    if (!candidate)
        return NETPROBE_SILENT;
    const char *arp = src && src->arp ? src->arp : ARP_FILE;
    uint32_t c = *candidate;
    int echo = echo_probe(c);
    if (echo == ECHO_SILENT)
        return NETPROBE_SILENT;
    if (echo == ECHO_NOT_PERMITTED) {
        int nudged = nudge_neighbour(c);
        if (nudged != 0)
            return nudged == NETPROBE_UNAVAILABLE ? NETPROBE_UNAVAILABLE : NETPROBE_SILENT;
    }
    return arp_has_complete(arp, c) ? NETPROBE_IN_USE : NETPROBE_SILENT;
}

int netprobe_host_alive(const uint32_t *candidate)
{
    return netprobe_host_alive_from(NULL, candidate);
}
