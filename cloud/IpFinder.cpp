#include "IpFinder.h"

#include <cstring>

#include <arpa/inet.h>

#include "netprobe.h"

namespace {

struct Octets
{
    uint8_t o[4];
};

Octets octetsOf(uint32_t value)
{
    Octets r;
    memcpy(r.o, &value, sizeof r.o);
    return r;
}

uint32_t valueOf(const Octets &octets)
{
    uint32_t v;
    memcpy(&v, octets.o, sizeof v);
    return v;
}

// Prefix length of the private block ip lies in (judged on its first octets), or -1.
int privateBlockPrefix(uint32_t ip)
{
    const Octets a = octetsOf(ip);
    if (a.o[0] == 10)
        return 8;
    if (a.o[0] == 172 && a.o[1] >= 16 && a.o[1] <= 31)
        return 12;
    if (a.o[0] == 192 && a.o[1] == 168)
        return 16;
    return -1;
}

// Prefix length of a contiguous netmask, -1 for a mask with holes.
int prefixLength(uint32_t netmask)
{
    const uint32_t m = ntohl(netmask);
    const uint32_t inv = ~m;
    if ((inv & (inv + 1)) != 0)
        return -1;
    int n = 0;
    for (uint32_t b = m; b & 0x80000000u; b <<= 1)
        n++;
    return n;
}

// Next candidate: the lowest octet counts up, an octet reaching 255 becomes 0 and carries.
// False when the highest octet would have to carry.
bool advance(Octets &c)
{
    for (int i = 3;; i--) {
        c.o[i] = uint8_t(c.o[i] + 1);
        if (c.o[i] != 255)
            return true;
        c.o[i] = 0;
        if (i == 0)
            return false;
    }
}

} // namespace

IpFinder::IpFinder(QObject *parent)
    : QThread(parent), prober([](uint32_t candidate) { return netprobe_host_alive(&candidate); })
{}

IpFinder::~IpFinder()
{
    requestInterruption();
    wait();
}

void IpFinder::setProber(Prober p)
{
    if (!isRunning())
        prober = std::move(p);
}

void IpFinder::find(uint32_t address, uint32_t mask)
{
    if (isRunning())
        return;
    if (address == 0 || privateBlockPrefix(address) < 0) {
        emit ipfound(0);
        return;
    }
    ip = address;
    netmask = mask;
    start(QThread::InheritPriority);
}

void IpFinder::run()
{
    // A mask shorter than the private block would walk the search out of the private range;
    // one with holes has no subnet to walk.
    const int prefix = prefixLength(netmask);
    if (prefix < privateBlockPrefix(ip)) {
        emit ipfound(0);
        return;
    }
    const uint32_t network = ip & netmask;
    const uint32_t broadcast = ip | ~netmask;
    Octets c = octetsOf(ip);
    int probes = 0;
    while (!isInterruptionRequested()) {
        if (!advance(c)) {
            break;
        }
        const uint32_t candidate = valueOf(c);
        if (((candidate ^ ip) & netmask) != 0 || candidate == broadcast)
            break;
        if (candidate == network)
            continue;
        if (probes++ == kMaxProbes)
            break;
        const int alive = prober(candidate);
        if (isInterruptionRequested())
            return;
        if (alive == NETPROBE_UNAVAILABLE)
            break;
        if (alive != NETPROBE_IN_USE) {
            emit ipfound(candidate);
            return;
        }
    }
    if (!isInterruptionRequested())
        emit ipfound(0);
}
