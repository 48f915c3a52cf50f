#pragma once
// The Wi-Fi page in the page-test kit's window (WizardFixture: the real services over the
// simulated station and the fake cloud, boxes answered by presets), with the page's host side
// on fakes (host settings, neighbour probe) and loopback ports, so nothing reaches the local
// network.
//
//   WifiPageRig rig;
//   rig.addNetwork("Home", 0x84, 60);
//   QVERIFY(rig.start());          // station connected, identified, Wi-Fi initialised
//   QVERIFY(rig.enterAndScan());   // the page shown, its scan finished

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "FakeStationServer.h"
#include "IPField.h"
#include "InstallerWizard.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "StaticIpWidget.h"
#include "WifiPage.h"
#include "WizardKit.h"

namespace wifitest {

inline QString row(int r)
{
    return QString::fromUtf8(uiText(MessageId(r)));
}

inline uint32_t addr(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v = 0;
    memcpy(&v, bytes, 4);
    return v;
}

// The join request as the station received it (payload of 0x0033).
struct JoinRequest
{
    uint32_t security = 0;
    uint32_t keyLen = 0;
    uint32_t ssidLen = 0;
    uint32_t scanByte = 0;
    QByteArray ssid;
    QByteArray key;
    int flag = -1;
};

inline uint32_t le32(const QByteArray &p, int at)
{
    if (at + 4 > p.size())
        return 0;
    const auto *b = reinterpret_cast<const uint8_t *>(p.constData() + at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline JoinRequest parseJoin(const QByteArray &p)
{
    JoinRequest j;
    j.security = le32(p, 4);
    j.keyLen = le32(p, 8);
    j.ssidLen = le32(p, 12);
    j.scanByte = le32(p, 16);
    j.ssid = p.mid(24, int(j.ssidLen));
    j.key = p.mid(24 + int(j.ssidLen), int(j.keyLen));
    const int flagAt = 24 + int(j.ssidLen) + int(j.keyLen);
    if (flagAt < p.size())
        j.flag = uint8_t(p.at(flagAt));
    return j;
}

class WifiPageRig
{
public:
    // Requests of the station's join sequence.
    static constexpr uint16_t kJoin = 0x0033, kDhcp = 0x0034, kStatic = 0x0035, kIpInfo = 0x0036,
                              kLeave = 0x0037, kCheck = 0x003A, kScan = 0x0031, kProbe = 0x0032,
                              kConfigSet = 0x0022;

    WifiPageRig()
        : station(kit.station), wizard(kit.wizard.get()), dm(kit.devices()), log(kit.log())
    {
        sb_config_set(sb(), 2, 0, "127.0.0.1", 9);
        const uint8_t report[20] = {192, 168, 50,  77,  255, 255, 255, 0, 192, 168,
                                    50,  1,   192, 168, 50,  1,   0,   0, 0,   0};
        sb_set_ip_report(sb(), report);

        // The host side: a computer at 192.168.50.10/24 behind .1, neighbours .11 and .12 in
        // use, and a server on loopback ports where nobody listens.
        hostResult = 0;
        hostAddress = addr(192, 168, 50, 10);
        inUse = {addr(192, 168, 50, 11), addr(192, 168, 50, 12)};
        access.readHostConfig = [this](ipv4_settings_t *out) {
            {
                // The reader runs on the thread object the page made for it.
                std::lock_guard<std::mutex> l(readerLock);
                lastReader = QThread::currentThread();
            }
            reads++;
            if (holdReader.load()) {
                std::unique_lock<std::mutex> l(readerLock);
                readerGo.wait(l, [this] { return !holdReader.load(); });
            }
            if (hostResult.load() != 0)
                return -1;
            out->address = hostAddress.load();
            out->netmask = addr(255, 255, 255, 0);
            out->gateway = addr(192, 168, 50, 1);
            out->dns1 = addr(192, 168, 50, 1);
            out->dns2 = 0;
            return 0;
        };
        access.probe = [this](uint32_t candidate) {
            std::lock_guard<std::mutex> l(probeLock);
            probed.push_back(candidate);
            return inUse.count(candidate) ? NETPROBE_IN_USE : NETPROBE_SILENT;
        };
        access.serverTcpPort = FakeStationServer::refusingPort();
        access.serverHttpPort = FakeStationServer::refusingPort();
        // The server check's own bounds at their real length: every server here answers or refuses
        // at once, and a test of a bound shortens that one alone.
        page()->setHostAccess(access);
    }

    ~WifiPageRig() { releaseReader(); }

    WifiPageRig(const WifiPageRig &) = delete;
    WifiPageRig &operator=(const WifiPageRig &) = delete;

    sb_t *sb() const { return station.behaviour(); }
    WifiPage *page() const { return &wizard->wifiPage; }

    void addNetwork(const QByteArray &name, uint8_t security, uint8_t level, int lenByte = -1)
    {
        sb_scan_add(sb(), uint8_t(lenByte < 0 ? name.size() : lenByte), name.constData(),
                    size_t(name.size()), security, level);
    }

    // A QSignalSpy, or a ThreadSpy for a signal of the worker thread.
    template <typename Spy> static bool waitFor(Spy &spy, int n = 1, int ms = 10000)
    {
        return DeviceManagerFixture::waitFor(spy, n, ms);
    }

    // Connected, identified, Wi-Fi initialised.
    bool start()
    {
        ThreadSpy connected(dm, &DeviceManager::deviceConnected);
        dm->connectDevice();
        if (!waitFor(connected))
            return false;
        ThreadSpy ids(dm, &DeviceManager::deviceGotIDs);
        if (!waitIdle())
            return false;
        dm->getDeviceIDs();
        if (!waitFor(ids) || !waitIdle())
            return false;
        ThreadSpy init(dm, &DeviceManager::wifiInitOK);
        dm->wifiInit();
        return waitFor(init) && waitIdle();
    }

    bool waitIdle(int ms = 10000) { return DeviceManagerFixture::waitIdle(*dm, ms); }

    void enter() { wizard->setCurrentWidget(page()); }

    // The page shown and its scan ended (Search enabled again).
    bool enterAndScan()
    {
        enter();
        return waitScanned();
    }
    bool waitScanned(int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                return button("wifiSearchButton")->isEnabled() &&
                       !widget("wifiLoader")->isVisible() && !dm->isRunning();
            },
            ms);
    }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return page()->findChild<T *>(QLatin1String(name));
    }
    QWidget *widget(const char *name) const { return find<QWidget>(name); }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    QLabel *label(const char *name) const { return find<QLabel>(name); }
    QListWidget *list() const { return find<QListWidget>("networkList"); }
    QCheckBox *hiddenBox() const { return find<QCheckBox>("hiddenBox"); }
    StaticIpWidget *staticIp() const { return find<StaticIpWidget>("staticIpWidget"); }

    QStringList listNames() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    bool select(const QString &name)
    {
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->text() == name) {
                list()->setCurrentRow(i);
                return true;
            }
        return false;
    }
    // A click on the row of this name, as the mouse makes it; false when there is none.
    bool clickRow(const QString &name)
    {
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->text() == name) {
                list()->scrollToItem(list()->item(i));
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list()->visualItemRect(list()->item(i)).center());
                return true;
            }
        return false;
    }
    // Types text as a user would (textEdited), characters beyond ASCII included.
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &press);
                QApplication::sendEvent(w, &release);
            }
        }
    }
    void typeKey(const QString &key)
    {
        QLineEdit *k = edit("keyEdit");
        k->selectAll();
        QTest::keyClick(k, Qt::Key_Delete);
        typeText(k, key);
    }

    // Started, the page entered and scanned, the network selected and its key typed.
    bool chooseNetwork(const QString &name, const QString &key)
    {
        if (!start() || !enterAndScan() || !select(name))
            return false;
        typeKey(key);
        return true;
    }

    QList<JoinRequest> joins() const
    {
        QList<JoinRequest> out;
        for (const QByteArray &p : station.payloads(kJoin))
            out << parseJoin(p);
        return out;
    }
    unsigned count(uint16_t type) const { return station.count(type); }
    // Waits until the station received at least n requests of a type and the worker is idle.
    bool waitRequests(uint16_t type, unsigned n, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return station.count(type) >= n; }, ms) && waitIdle();
    }
    QByteArray storedConfig() const
    {
        QByteArray out(256, '\0');
        const int n = sb_config_get(sb(), 7, 0, out.data(), size_t(out.size()));
        return n < 0 ? QByteArray() : out.left(n);
    }

    // Static fields: type an address into a field, octet by octet.
    static void typeAddress(IPField *field, const QString &dotted)
    {
        const QStringList parts = dotted.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i) {
            QLineEdit *o = field->octet(i);
            o->clear();
            if (i < parts.size())
                QTest::keyClicks(o, parts.at(i));
        }
    }
    static QString fieldText(IPField *field)
    {
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << field->octet(i)->text();
        return parts.join(QLatin1Char('.'));
    }

    // ---- boxes (the kit's answers) ----
    const QList<ShownBox> &boxes() const { return kit.answers.shown(); }
    bool waitBoxes(int n, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return boxes().size() >= n; }, ms);
    }

    // ---- the host reader can be held in the middle of its read ----
    void holdReads() { holdReader = true; }
    void releaseReader()
    {
        {
            std::lock_guard<std::mutex> l(readerLock);
            holdReader = false;
        }
        readerGo.notify_all();
    }
    // The last host reader's thread object is gone: its result was delivered to the page (which
    // deletes the reader then) or the page disposed of it.
    bool readerGone()
    {
        std::lock_guard<std::mutex> l(readerLock);
        return lastReader.isNull();
    }
    void setHostAccess(const WifiHostAccess &a)
    {
        access = a;
        page()->setHostAccess(a);
    }

    WizardFixture kit;
    SimulatedStation &station;
    InstallerWizard *wizard;
    DeviceManager *dm;
    LogManager *log;
    WifiHostAccess access;

    std::atomic<int> hostResult{0};
    std::atomic<uint32_t> hostAddress{0};
    std::atomic<int> reads{0};
    std::mutex probeLock;
    std::set<uint32_t> inUse;
    std::vector<uint32_t> probed;

private:
    std::atomic<bool> holdReader{false};
    std::mutex readerLock;
    std::condition_variable readerGo;
    QPointer<QThread> lastReader; // under readerLock
};

} // namespace wifitest
