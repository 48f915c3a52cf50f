// Runs one host-network probe in the namespaces it was started in (by `ip netns exec`) and
// prints its outcome on one line, for tst_netns:
//   config [--force-dns] [--resolv FILE] [--route FILE]
//                              -> "<result> <address> <netmask> <gateway> <dns1> <dns2>"
//   alive ADDRESS [--arp FILE] -> "<result>"
//   find ADDRESS NETMASK       -> "<proposed address>"
// --route and --arp read that table text in place of the kernel's (config then calls the
// probe directly, without LocalNetwManager).
// --resolv makes FILE the resolver configuration of this process only (a private mount
// namespace with FILE bound over /etc/resolv.conf). The config record starts out as
// 1.1.1.1 in every field, so an untouched field shows as such.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <cstring>

#include "IpFinder.h"
#include "LocalNetwManager.h"
#include "addresses.h"

namespace {

bool useResolverFile(const QString &file)
{
    if (unshare(CLONE_NEWNS) != 0) {
        perror("unshare");
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(file.toLocal8Bit().constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        perror("mount");
        return false;
    }
    return true;
}

int usage()
{
    fprintf(stderr, "usage: netprobe_nshelper config [--force-dns] [--resolv FILE] [--route "
                    "FILE] | alive ADDRESS [--arp FILE] | find ADDRESS NETMASK\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();

    if (cmd == QLatin1String("config")) {
        bool force = false;
        QByteArray routeFile;
        while (!args.isEmpty()) {
            const QString opt = args.takeFirst();
            if (opt == QLatin1String("--force-dns")) {
                force = true;
            } else if (opt == QLatin1String("--resolv") && !args.isEmpty()) {
                if (!useResolverFile(args.takeFirst()))
                    return 1;
            } else if (opt == QLatin1String("--route") && !args.isEmpty()) {
                routeFile = args.takeFirst().toLocal8Bit();
            } else {
                return usage();
            }
        }
        ipv4_settings_t rec;
        memset(&rec, 1, sizeof rec);
        int result = -100;
        LocalNetwManager reader;
        if (routeFile.isEmpty()) {
            QObject::connect(&reader, &LocalNetwManager::completed, &app, [&](int r) {
                result = r;
                app.quit();
            });
            reader.readHostConfig(&rec, force);
            app.exec();
        } else {
            netprobe_sources_t src{routeFile.constData(), nullptr};
            result = netprobe_host_config_from(&src, &rec);
        }
        out << result << ' ' << dottedText(rec.address) << ' ' << dottedText(rec.netmask) << ' '
            << dottedText(rec.gateway) << ' ' << dottedText(rec.dns1) << ' ' << dottedText(rec.dns2)
            << '\n';
        return 0;
    }
    if (cmd == QLatin1String("alive") && (args.size() == 1 || args.size() == 3)) {
        uint32_t a = 0;
        if (!addressValue(args.at(0), &a))
            return usage();
        if (args.size() == 1) {
            out << netprobe_host_alive(&a) << '\n';
            return 0;
        }
        if (args.at(1) != QLatin1String("--arp"))
            return usage();
        const QByteArray arpFile = args.at(2).toLocal8Bit();
        netprobe_sources_t src{nullptr, arpFile.constData()};
        out << netprobe_host_alive_from(&src, &a) << '\n';
        return 0;
    }
    if (cmd == QLatin1String("find") && args.size() == 2) {
        uint32_t a = 0, m = 0;
        if (!addressValue(args.at(0), &a) || !addressValue(args.at(1), &m))
            return usage();
        IpFinder finder;
        uint32_t found = 1;
        QObject::connect(&finder, &IpFinder::ipfound, &app, [&](uint32_t v) {
            found = v;
            app.quit();
        });
        QTimer::singleShot(0, &app, [&] { finder.find(a, m); });
        app.exec();
        finder.wait();
        out << dottedText(found) << '\n';
        return 0;
    }
    return usage();
}
