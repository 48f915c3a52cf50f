#pragma once
// The connection page's test bench on the page-test kit (the real window over the simulated
// station and the fake cloud): message boxes answered in the order they come, and what the
// page left behind when it handed over (station messages, cloud requests, statistics), taken
// at the moment it handed over so that the next page's own traffic is not mixed in.

#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "ApiManager.h"
#include "DeviceConnectionPage.h"
#include "DeviceManager.h"
#include "DeviceManagerFixture.h"
#include "FakeCloud.h"
#include "InstallerWizard.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "MfgTestPage.h"
#include "SafeMessageBox.h"
#include "WaitUntil.h"
#include "WizardKit.h"

namespace conntest {

inline QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// A box text as the row that holds it ("mfg" for the manufacturing notice).
inline QString rowOf(const QString &t)
{
    if (t == DeviceConnectionPage::mfgFirmwareNotice)
        return QStringLiteral("mfg");
    for (int r = 1; r <= MessageCount; r++)
        if (text(r) == t)
            return QString::number(r);
    return QStringLiteral("?") + t.left(40);
}

inline QString kindOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("i");
    case QMessageBox::Question:
        return QStringLiteral("q");
    case QMessageBox::Critical:
        return QStringLiteral("c");
    case QMessageBox::Warning:
        return QStringLiteral("w");
    default:
        return QStringLiteral("n");
    }
}

// A stored network configuration (item 7): Wi-Fi when ssid is given, else Ethernet (DHCP).
inline QByteArray storedConfig(const QByteArray &ssid)
{
    QByteArray r(130, '\0');
    const QByteArray key = ssid.isEmpty() ? QByteArray() : QByteArrayLiteral("stored-key-1");
    r.replace(0, ssid.size(), ssid);
    r[32] = char(ssid.size());
    r.replace(33, key.size(), key);
    r[97] = char(key.size());
    r[104] = char(ssid.isEmpty() ? 0 : 4);
    r[128] = 1;
    return r;
}

// What the station, the cloud and the statistics held when the page handed over.
struct Snapshot
{
    bool taken = false;
    QList<uint16_t> types;
    int configReads = 0; // reads of item 7
    QStringList cloud;   // short names of the page's cloud requests
    QStringList boxes;   // the boxes shown so far
    bool beforeLoss = false; // taken while a loss the rig caused was still to reach the page
    QString status;      // the page's status text
    QVariantList log;
};

class ConnectionRig
{
public:
    explicit ConnectionRig(int mode)
        : kit(mode), station(kit.station), cloud(kit.cloud), api(kit.api()), log(kit.log()),
          dm(kit.devices()), window(kit.wizard.get()), page(&kit.wizard->connectionPage)
    {
        ok = station.ok() && cloud.port() != 0;
        // The kit answers by text; these rows answer by order.
        SafeMessageBox::setRunner([this](SafeMessageBox &box) { return answer(box); });
        // Before the window's own links (made when the page is shown), so the snapshot sees
        // what the page did and nothing the next page started.
        QObject::connect(page, &WizardPage::goToPage, page, [this] { takeSnapshot(); });
        QObject::connect(page, &DeviceConnectionPage::deviceGrantError, page,
                         [this] { takeSnapshot(); });
    }
    ConnectionRig(const ConnectionRig &) = delete;
    ConnectionRig &operator=(const ConnectionRig &) = delete;

    sb_t *sb() const { return station.behaviour(); }
    InstallerWizard &w() const { return *window; }

    void start() { window->setCurrentIndex(1); }

    // Waits until the page handed over for the last time (or the window closes); false on
    // time-out. A hand-over made while a loss the rig caused was still on its way is not the
    // last: the loss restarts the page, which hands over again.
    bool waitLeft(int ms = 30000)
    {
        return waitUntil([this] { return (snap.taken && !snap.beforeLoss) || window->isClosing(); },
                         ms);
    }
    QString pageName() const
    {
        if (window->isClosing())
            return QStringLiteral("quit");
        WizardPage *p = window->currentPage();
        if (p == page)
            return QStringLiteral("connection");
        if (p == &window->wifiPage)
            return QStringLiteral("wifi");
        if (p == &window->endPage)
            return QStringLiteral("end");
        if (window->mfgTestPage && p == window->mfgTestPage)
            return QStringLiteral("mfg");
        return QStringLiteral("other");
    }

    // Values of the statistics records of one key, as logged up to the hand-over.
    QVariantList logged(const QString &key) const
    {
        QVariantList out;
        for (const QVariant &r : snap.log) {
            const QVariantMap m = r.toMap();
            if (m.contains(key))
                out << m.value(key);
        }
        return out;
    }
    int sent(uint16_t type) const { return int(snap.types.count(type)); }
    QString stationFacts() const
    {
        return QStringLiteral("init=%1 join=%2 dhcp=%3 cfg=%4 mac=%5 fw=%6")
            .arg(sent(0x0030))
            .arg(sent(0x0033))
            .arg(sent(0x0034))
            .arg(snap.configReads)
            .arg(sent(0x0027))
            .arg(sent(0x0013));
    }
    int configReadsNow() const
    {
        int n = 0;
        for (const QByteArray &p : station.payloads(0x0020))
            n += p.size() >= 2 && p[1] == 7;
        return n;
    }

    static QString cloudName(const QByteArray &path)
    {
        static const QMap<QByteArray, QString> names = {
            {"/oauth2device/token", QStringLiteral("token")},
            {"/api/devicecheckdoublemac", QStringLiteral("doublemac")},
            {"/api/getfirmwareinfo", QStringLiteral("fwinfo")},
            {FakeCloud::kFirmwarePath, QStringLiteral("image")},
            {FakeCloud::kFirmwarePath + ".md5", QStringLiteral("md5")},
            {"/mgt/getipinfo", QStringLiteral("ipinfo")},
            {"/mgt/wificountrytranslation", QStringLiteral("translate")},
        };
        return names.value(path);
    }
    QStringList cloudNow() const
    {
        QStringList out;
        const QList<FakeCloud::Request> all = cloud.requests();
        for (const FakeCloud::Request &r : all)
            if (!cloudName(r.path).isEmpty())
                out << cloudName(r.path);
        return out;
    }

    WizardFixture kit;
    SimulatedStation &station;
    FakeCloud &cloud;
    ApiManager *api;
    LogManager *log;
    DeviceManager *dm;
    InstallerWizard *window;
    DeviceConnectionPage *page;
    bool ok = false;

    // Box answers in order: "Yes", "No", "Ok", "unplug" (the station is pulled while the box is
    // open, and the box closes once it holds the loss, so it returns no answer),
    // "unplug+back" (the same, and the station is plugged back before the box closes, so it is
    // there before the connection-lost box opens), "unplug+change" (the same as unplug, and an
    // interface change held by the same box) or "No+unplug" (No, and the station is pulled as
    // the box closes, so the loss reaches the page just after the answer). The
    // connection-lost box plugs the station back while it is open; answered "Ok+backAfter",
    // only as it closes. Past the list: Yes where offered, else Ok.
    QStringList answers;
    // Every box shown, as kind ("i", "q", "c", "w") and row: "q:71".
    QStringList boxes;
    // The answers that could not do what they say ("q:71 unplug: ..."): a row that has any
    // tested another order than its own.
    QStringList misses;
    Snapshot snap;

private:
    void takeSnapshot()
    {
        if (snap.taken && !snap.beforeLoss)
            return;
        snap.taken = true;
        snap.beforeLoss = lossOwed;
        snap.types = station.requestTypes();
        snap.configReads = configReadsNow();
        snap.cloud = cloudNow();
        snap.log = log->snapshot();
        snap.boxes = boxes;
        if (auto *label = page->findChild<QLabel *>(QStringLiteral("connectionStatusLabel")))
            snap.status = label->text();
    }

    int answer(SafeMessageBox &box)
    {
        const QString row = rowOf(box.text());
        const QString shown = kindOf(box.icon()) + QLatin1Char(':') + row;
        boxes << shown;
        const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
        // The connection-lost box: the station comes back while it is open, or as it closes
        // (once the window's restart has asked for the station again).
        if (row == QLatin1String("25")) {
            lossOwed = false;
            if (a == QLatin1String("Ok+backAfter"))
                QTimer::singleShot(0, page, [this] {
                    if (!station.stats().plugged)
                        station.replug();
                });
            else if (!station.stats().plugged)
                station.replug();
        }
        if (a == QLatin1String("unplug") || a == QLatin1String("unplug+back") ||
            a == QLatin1String("unplug+change")) {
            // A lost station while the box is open: the box holds the loss until it closes.
            // What it let through while open is counted, so a row never passes on another order.
            int delivered = 0;
            const auto count = [&delivered] { ++delivered; };
            const QMetaObject::Connection lossSeen =
                QObject::connect(dm, &DeviceManager::deviceError, dm, count);
            const QMetaObject::Connection changeSeen =
                QObject::connect(dm, &DeviceManager::netwInterfaceChange, dm, count);
            // The end of the page's command still on the link, as this thread hears it: behind
            // whatever that command reported (the loss it met included).
            bool runEnded = false;
            const QMetaObject::Connection endSeen = QObject::connect(
                dm, &QThread::finished, page, [&runEnded] { runEnded = true; },
                Qt::QueuedConnection);
            const bool onLink = dm->isRunning();
            const int errors = errorRecords();
            // A station set to be pulled as it answers goes by itself, once the page's command
            // still on its way reaches it.
            if (!station.pullPending())
                station.unplug();
            // The box holds the loss once the manager has taken it in on this thread: the loss
            // logged and the station no longer connected. The page's command still on the link
            // meets the pull; when none was, or it had its answer before the pull, the loss is
            // found as the keep-alive finds it: by one ping, given once the worker is free.
            bool pinged = false;
            const bool held = waitInBox(
                [&] {
                    if (errorRecords() > errors && !dm->isConnected())
                        return true;
                    if (!pinged && (!onLink || runEnded) && !dm->isBusy()) {
                        dm->ping();
                        pinged = dm->isRunning();
                    }
                    return false;
                },
                15000);
            QObject::disconnect(endSeen);
            // And the station reports another network interface before the box closes: the
            // box holds both.
            if (a == QLatin1String("unplug+change"))
                dm->setNetwInterfaceChanged();
            // Or the station is back before the box closes.
            if (a == QLatin1String("unplug+back"))
                station.replug();
            QObject::disconnect(lossSeen);
            QObject::disconnect(changeSeen);
            if (!held || delivered > 0)
                misses << shown + QLatin1Char(' ') + a +
                              (held ? QStringLiteral(": the box let the loss or change through")
                                    : QStringLiteral(": no loss reported while the box was open"));
        }
        if (a == QLatin1String("No+unplug")) {
            // Pulled as the box closes: what reports the loss is handed over only after the
            // box has returned (this runner runs no events from here on), so the loss reaches
            // the page after its answer. A ping finds it when the page's next step does not.
            station.unplug();
            lossOwed = true;
            QTimer::singleShot(0, dm, [m = dm] { m->ping(); });
            return QMessageBox::No;
        }
        if (a == QLatin1String("No"))
            return QMessageBox::No;
        if (a == QLatin1String("Ok") || a == QLatin1String("Ok+backAfter"))
            return QMessageBox::Ok;
        return (box.standardButtons() & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    // Waits inside an event loop of its own, as an open box does. A box may open from inside
    // a signal of an object its caller has already handed to deleteLater() (the refusal box
    // opens inside the cloud reply's finished()); a plain wait from here runs those deletions
    // while the object is still in use, and the caller then reads a freed object.
    // The rig pulled the station as a box closed and the loss has not yet reached the window.
    bool lossOwed = false;

    template <typename F> static bool waitInBox(F cond, int ms)
    {
        QEventLoop loop;
        bool met = false;
        QTimer::singleShot(0, &loop, [&] {
            met = waitUntil(cond, ms);
            loop.quit();
        });
        loop.exec();
        return met;
    }
    int errorRecords() const
    {
        int n = 0;
        const QVariantList records = log->snapshot();
        for (const QVariant &r : records)
            n += r.toMap().contains(QStringLiteral("Error"));
        return n;
    }
};

} // namespace conntest
