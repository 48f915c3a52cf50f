#ifndef ORVALON_IPFINDER_H
#define ORVALON_IPFINDER_H

#include <QThread>

#include <cstdint>
#include <functional>

// Proposes a free address in the computer's private subnet: the first address above the
// computer's own that does not answer a probe. Addresses are 32-bit address values (network
// byte order, first octet in the lowest byte).
//
// One search ends in exactly one ipfound(): a free address, or 0 for none (not a private
// address, a netmask reaching outside the private range, the subnet or the probe budget
// exhausted, no probe possible). A search stopped by requestInterruption() ends without a
// signal. The destructor stops a running search and waits for the probe under way (at most
// about a second); dispose of the object after finished(), through deleteLater().
class IpFinder : public QThread
{
    Q_OBJECT
public:
    // Probes one candidate: NETPROBE_IN_USE, NETPROBE_SILENT or NETPROBE_UNAVAILABLE.
    using Prober = std::function<int(uint32_t candidate)>;

    // Most candidates one search probes: a /24's worth of neighbours.
    static constexpr int kMaxProbes = 254;

    explicit IpFinder(QObject *parent = nullptr);
    ~IpFinder() override;

    // With ip 0 or outside 10/8, 172.16/12 and 192.168/16 emits ipfound(0) before returning;
    // otherwise starts the search. Ignored while a search is running.
    void find(uint32_t ip, uint32_t netmask);

    // Replaces the probe (netprobe_host_alive by default). Set before find().
    void setProber(Prober prober);

signals:
    void ipfound(uint32_t ip);

protected:
    void run() override;

private:
    uint32_t ip = 0;
    uint32_t netmask = 0;
    Prober prober;
};

#endif
