// The free-address search and the settings reader without the kernel: IpFinder with a
// scripted prober, LocalNetwManager's reporting, and the echo-reply check.
#include "ThreadSpy.h"
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstring>
#include <mutex>

#include "IpFinder.h"
#include "LocalNetwManager.h"
#include "addresses.h"
#include "netprobe.h"

namespace {

uint32_t addr(const char *text)
{
    uint32_t v = 0;
    if (!addressValue(QString::fromLatin1(text), &v))
        qFatal("bad test address %s", text);
    return v;
}

// Answers "in use" for a set of addresses and records the order of the probes.
struct ScriptedNetwork
{
    std::mutex lock;
    QStringList probed;
    QStringList alive;
    QString alivePrefix; // every address starting with this is in use
    int unavailableAt = -1;

    int probe(uint32_t candidate)
    {
        const QString text = dottedText(candidate);
        std::lock_guard<std::mutex> g(lock);
        probed << text;
        if (probed.size() - 1 == unavailableAt)
            return NETPROBE_UNAVAILABLE;
        const bool inUse =
            alive.contains(text) || (!alivePrefix.isEmpty() && text.startsWith(alivePrefix));
        return inUse ? NETPROBE_IN_USE : NETPROBE_SILENT;
    }
};

QStringList range(const QString &prefix, int from, int to)
{
    QStringList r;
    for (int i = from; i <= to; i++)
        r << prefix + QString::number(i);
    return r;
}

} // namespace

class TestHostThreads : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void search_data();
    void search();
    void immediateAnswer_data();
    void immediateAnswer();
    void stoppedMidway();
    void destroyedWhileSearching();
    void readerReports();
    void replacedReader_data();
    void replacedReader();
    void echoReply_data();
    void echoReply();
};

void TestHostThreads::search_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("netmask");
    QTest::addColumn<QStringList>("alive");
    QTest::addColumn<QString>("alivePrefix");
    QTest::addColumn<int>("unavailableAt");
    QTest::addColumn<QStringList>("probes");
    QTest::addColumn<QString>("found");

    QTest::newRow("/24-first-silent")
        << "192.168.1.10"
        << "255.255.255.0" << QStringList{"192.168.1.11", "192.168.1.12"} << QString() << -1
        << QStringList{"192.168.1.11", "192.168.1.12", "192.168.1.13"} << "192.168.1.13";
    QTest::newRow("/24-all-in-use") << "192.168.1.250"
                                    << "255.255.255.0" << QStringList() << "192.168.1." << -1
                                    << range("192.168.1.", 251, 254) << "0.0.0.0";
    QTest::newRow("/16-carry") << "10.0.0.254"
                               << "255.255.0.0" << QStringList{"10.0.1.0"} << QString() << -1
                               << QStringList{"10.0.1.0", "10.0.1.1"} << "10.0.1.1";
    // The subnet's broadcast address (.127) is never proposed.
    QTest::newRow("/25-broadcast") << "192.168.1.120"
                                   << "255.255.255.128" << QStringList() << "192.168.1.12" << -1
                                   << range("192.168.1.", 121, 126) << "0.0.0.0";
    QTest::newRow("/30-broadcast") << "10.1.2.5"
                                   << "255.255.255.252" << QStringList{"10.1.2.6"} << QString()
                                   << -1 << QStringList{"10.1.2.6"} << "0.0.0.0";
    // A netmask that would walk out of the private range, or has no subnet, is refused.
    QTest::newRow("mask-0") << "192.168.1.10"
                            << "0.0.0.0" << QStringList() << QString() << -1 << QStringList()
                            << "0.0.0.0";
    QTest::newRow("mask-wider-than-private")
        << "192.168.1.10"
        << "255.0.0.0" << QStringList() << QString() << -1 << QStringList() << "0.0.0.0";
    QTest::newRow("mask-with-holes")
        << "10.1.2.3"
        << "255.0.255.0" << QStringList() << QString() << -1 << QStringList() << "0.0.0.0";
    QTest::newRow("/8-in-10") << "10.1.2.3"
                              << "255.0.0.0" << QStringList() << QString() << -1
                              << QStringList{"10.1.2.4"} << "10.1.2.4";
    // No probe possible: nothing is proposed unchecked.
    QTest::newRow("probe-unavailable") << "192.168.1.10"
                                       << "255.255.255.0" << QStringList() << QString() << 0
                                       << QStringList{"192.168.1.11"} << "0.0.0.0";
    // A busy large subnet ends after a bounded number of probes.
    QStringList capped;
    for (int c = 0; capped.size() < IpFinder::kMaxProbes; c++)
        for (int d = (c == 0 ? 2 : 0); d <= 254 && capped.size() < IpFinder::kMaxProbes; d++)
            capped << QStringLiteral("10.9.%1.%2").arg(c).arg(d);
    QTest::newRow("probe-budget") << "10.9.0.1"
                                  << "255.255.0.0" << QStringList() << "10.9." << -1 << capped
                                  << "0.0.0.0";
}

// Guards against wrong carry logic, proposing the broadcast address, walking out of the
// private range on a bad netmask, unbounded searches and proposing unprobed addresses.
void TestHostThreads::search()
{
    QFETCH(QString, ip);
    QFETCH(QString, netmask);
    QFETCH(QStringList, alive);
    QFETCH(QString, alivePrefix);
    QFETCH(int, unavailableAt);
    QFETCH(QStringList, probes);
    QFETCH(QString, found);

    ScriptedNetwork net;
    net.alive = alive;
    net.alivePrefix = alivePrefix;
    net.unavailableAt = unavailableAt;
    IpFinder finder;
    finder.setProber([&net](uint32_t c) { return net.probe(c); });
    ThreadSpy spy(&finder, &IpFinder::ipfound);
    finder.find(addr(ip.toLatin1().constData()), addr(netmask.toLatin1().constData()));
    QVERIFY(spy.wait(10000));
    QVERIFY(finder.wait(10000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dottedText(spy.at(0).at(0).value<uint32_t>()), found);
    QCOMPARE(net.probed, probes);
}

void TestHostThreads::immediateAnswer_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("searches");
    QTest::newRow("public") << "8.8.8.8" << false;
    QTest::newRow("172.32-not-private") << "172.32.0.1" << false;
    QTest::newRow("172.15-not-private") << "172.15.255.1" << false;
    QTest::newRow("192.169-not-private") << "192.169.0.1" << false;
    QTest::newRow("zero") << "0.0.0.0" << false;
    QTest::newRow("172.31-private") << "172.31.0.1" << true;
}

// Guards against an answer for a non-private address arriving later than find() returns
// (the page relies on it being synchronous) or a search started for it.
void TestHostThreads::immediateAnswer()
{
    QFETCH(QString, ip);
    QFETCH(bool, searches);
    std::atomic<int> probes{0};
    IpFinder finder;
    finder.setProber([&probes](uint32_t) {
        probes++;
        return NETPROBE_SILENT;
    });
    ThreadSpy spy(&finder, &IpFinder::ipfound);
    finder.find(addr(ip.toLatin1().constData()), addr("255.255.0.0"));
    if (!searches) {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<uint32_t>(), 0u);
        QVERIFY(!finder.isRunning());
        QCOMPARE(probes.load(), 0);
    } else {
        QVERIFY(spy.wait(10000));
        QCOMPARE(probes.load(), 1);
    }
}

// Guards against a search that cannot be stopped: after the stop request no further probe
// runs and no result is reported.
void TestHostThreads::stoppedMidway()
{
    IpFinder finder;
    std::atomic<int> probes{0};
    finder.setProber([&](uint32_t) {
        if (++probes == 3)
            finder.requestInterruption();
        return NETPROBE_IN_USE;
    });
    ThreadSpy found(&finder, &IpFinder::ipfound);
    ThreadSpy done(&finder, &QThread::finished);
    finder.find(addr("192.168.7.10"), addr("255.255.255.0"));
    QVERIFY(done.wait(10000));
    QCOMPARE(probes.load(), 3);
    QCOMPARE(found.count(), 0);
}

// Guards against destroying a running search thread (an abort in Qt 6).
void TestHostThreads::destroyedWhileSearching()
{
    std::atomic<int> probes{0};
    auto *finder = new IpFinder;
    finder->setProber([&probes](uint32_t) {
        probes++;
        QThread::msleep(5); // a probe takes time
        return NETPROBE_IN_USE;
    });
    finder->find(addr("10.20.0.1"), addr("255.255.0.0"));
    QTRY_VERIFY(probes.load() > 0);
    delete finder;
    const int after = probes.load();
    QVERIFY(after < IpFinder::kMaxProbes);
}

// Guards against a reader that reports twice after a second start, or that writes through
// a null record.
void TestHostThreads::readerReports()
{
    LocalNetwManager reader;
    ThreadSpy spy(&reader, &LocalNetwManager::completed);
    reader.readHostConfig(nullptr, true);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), -1);

    ipv4_settings_t rec{};
    for (int run = 0; run < 2; run++) {
        QVERIFY(reader.wait(5000));
        spy.clear();
        reader.readHostConfig(&rec, true);
        QVERIFY(spy.wait(5000));
        // The thread has ended: a second, duplicate report is queued by now; deliver it.
        QVERIFY(reader.wait(5000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(dottedText(rec.dns1), QStringLiteral("8.8.8.8"));
        QCOMPARE(dottedText(rec.dns2), QStringLiteral("8.8.4.4"));
    }
}

// Guards against a replaced read that is not the one run, or whose result or record is not the
// one reported (the public DNS override still applies on top of it).
void TestHostThreads::replacedReader_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("forceDns");
    QTest::addColumn<QString>("dns1");
    QTest::newRow("read-kept-dns") << 0 << false << QStringLiteral("192.168.50.1");
    QTest::newRow("read-forced-dns") << 0 << true << QStringLiteral("8.8.8.8");
    QTest::newRow("failed-forced-dns") << -1 << true << QStringLiteral("8.8.8.8");
}

void TestHostThreads::replacedReader()
{
    QFETCH(int, result);
    QFETCH(bool, forceDns);
    QFETCH(QString, dns1);
    LocalNetwManager reader;
    std::atomic<int> calls{0};
    reader.setReader([&calls, result](ipv4_settings_t *out) {
        calls++;
        if (result == 0) {
            const uint8_t addr[4] = {192, 168, 50, 10};
            const uint8_t dns[4] = {192, 168, 50, 1};
            memcpy(&out->address, addr, 4);
            memcpy(&out->dns1, dns, 4);
        }
        return result;
    });
    QSignalSpy spy(&reader, &LocalNetwManager::completed);
    ipv4_settings_t rec{};
    reader.readHostConfig(&rec, forceDns);
    QVERIFY(spy.wait(5000));
    QCOMPARE(calls.load(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), result);
    QCOMPARE(dottedText(rec.address),
             result == 0 ? QStringLiteral("192.168.50.10") : QStringLiteral("0.0.0.0"));
    QCOMPARE(dottedText(rec.dns1), dns1);
}

void TestHostThreads::echoReply_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("ident");
    QTest::addColumn<bool>("matches");
    // type, code, checksum, identifier, sequence, then data
    QTest::newRow("reply-ours") << QByteArray::fromHex("00 00 0000 3fc8 0001 0000") << 0x3fc8
                                << true;
    QTest::newRow("reply-header-only")
        << QByteArray::fromHex("00 00 0000 3fc8 0001") << 0x3fc8 << true;
    QTest::newRow("reply-other-ident")
        << QByteArray::fromHex("00 00 0000 3fc9 0001 0000") << 0x3fc8 << false;
    QTest::newRow("unreachable") << QByteArray::fromHex("03 01 0000 3fc8 0001 0000") << 0x3fc8
                                 << false;
    QTest::newRow("short") << QByteArray::fromHex("00 00 0000 3fc8 00") << 0x3fc8 << false;
    // A reply read as if an IP header came first (IHL 5) is not ours.
    QTest::newRow("with-ip-header") << QByteArray::fromHex("45 00 0054 0000 4000 4001 0000") +
                                           QByteArray::fromHex("00 00 0000 3fc8 0001")
                                    << 0x3fc8 << false;
}

// Guards against taking the ping socket's reply for one with an IP header in front.
void TestHostThreads::echoReply()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, ident);
    QFETCH(bool, matches);
    const auto *bytes = reinterpret_cast<const uint8_t *>(datagram.constData());
    QCOMPARE(netprobe_echo_reply_matches(bytes, size_t(datagram.size()), uint16_t(ident)) == 1,
             matches);
}

QTEST_GUILESS_MAIN(TestHostThreads)
#include "tst_hostthreads.moc"
