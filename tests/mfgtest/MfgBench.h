#pragma once
// The manufacturing-test dialog in the real window in manufacturing mode, over the real
// DeviceManager and the simulated station: the station connected, identified and its Wi-Fi
// initialised (as the connection page leaves it), the test page entered (it opens the dialog),
// the request log cleared. Boxes get the page-test kit's preset answers (Ok unless a test says
// otherwise; a preset may act while its box is "open").

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "DeviceManagerFixture.h"
#include "MfgTestDialog.h"
#include "MfgTestPage.h"
#include "SafeMessageBox.h"
#include "WaitUntil.h"
#include "WizardKit.h"

struct SeenBox
{
    QString title;
    QString text;
    bool operator==(const SeenBox &o) const { return title == o.title && text == o.text; }
};
inline char *toString(const SeenBox &b)
{
    return QTest::toString(QStringLiteral("[%1] %2").arg(b.title, b.text));
}
using SeenBoxes = QList<SeenBox>;

// What the tests use of the station side: the window's DeviceManager and the station.
struct StationSide
{
    DeviceManager &dm;
    SimulatedStation &station;

    // Spins the event loop until the worker is idle with the queued signals delivered.
    bool waitIdle(int ms = 10000)
    {
        return waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents();
                return !dm.isRunning();
            },
            ms);
    }
    bool connectAndIdentify()
    {
        ThreadSpy connected(&dm, &DeviceManager::deviceConnected);
        dm.connectDevice();
        if (!DeviceManagerFixture::waitFor(connected) || !waitIdle())
            return false;
        ThreadSpy ids(&dm, &DeviceManager::deviceGotIDs);
        dm.getDeviceIDs();
        return DeviceManagerFixture::waitFor(ids) && waitIdle();
    }
};

// Holds the worker's end back after it reported: the first emission of the signal blocks the
// worker (inside the emit, after the dialog's queued delivery was posted) until the GUI thread
// has delivered it, so the report reaches the dialog while the command still runs, and its
// finished() comes only afterwards. Make it after the dialog, so its GUI side runs last.
class HeldWorkerEnd
{
public:
    template <typename Signal> HeldWorkerEnd(DeviceManager &dm, Signal signal)
    {
        // Made first: its delivery must be posted before the worker's side blocks the emit.
        onGui = QObject::connect(&dm, signal, &context, [this] { deliver(); });
        onWorker = QObject::connect(
            &dm, signal, &context,
            [this] {
                if (held.exchange(true))
                    return;
                const auto leave = qScopeGuard([this] { inWorker = false; });
                inWorker = true;
                // Bounded: a test that fails before the delivery still ends.
                std::unique_lock<std::mutex> lock(deliveredLock);
                deliveredCv.wait_for(lock, std::chrono::seconds(10), [this] { return delivered; });
            },
            Qt::DirectConnection);
    }
    ~HeldWorkerEnd()
    {
        deliver();
        QObject::disconnect(onWorker);
        QObject::disconnect(onGui);
        (void)QTest::qWaitFor([&] { return !inWorker.load(); }, 15000);
    }
    HeldWorkerEnd(const HeldWorkerEnd &) = delete;
    HeldWorkerEnd &operator=(const HeldWorkerEnd &) = delete;
    bool wasHeld() const { return held.load(); }

private:
    void deliver()
    {
        {
            std::lock_guard<std::mutex> lock(deliveredLock);
            delivered = true;
        }
        deliveredCv.notify_all();
    }

    QObject context;
    QMetaObject::Connection onWorker;
    QMetaObject::Connection onGui;
    std::atomic<bool> held{false};
    std::atomic<bool> inWorker{false};
    std::mutex deliveredLock;
    std::condition_variable deliveredCv;
    bool delivered = false; // under deliveredLock
};

class MfgBench
{
public:
    explicit MfgBench(int productId = 0xF4)
        : kit(MfgMode), f{*kit.devices(), kit.station}, boxes(kit.answers)
    {
        sb_set_hello(f.station.behaviour(), 26, 0x2A, uint8_t(productId));
        kit.wizard->show();
    }
    MfgBench(const MfgBench &) = delete;
    MfgBench &operator=(const MfgBench &) = delete;

    sb_t *sb() const { return f.station.behaviour(); }

    // Connected, identified, Wi-Fi up.
    bool connectStation()
    {
        if (!f.connectAndIdentify())
            return false;
        ThreadSpy wifiUp(&f.dm, &DeviceManager::wifiInitOK);
        f.dm.wifiInit();
        return DeviceManagerFixture::waitFor(wifiUp) && f.waitIdle();
    }
    // The test page entered: its dialog open and the opening country set done.
    bool enterPage()
    {
        // The opening country set ends with a hello (its signal may come before any spy).
        const unsigned hellos = f.station.count(0x0003);
        kit.wizard->setCurrentWidget(kit.wizard->mfgTestPage);
        if (!kit.waitForPage(kit.wizard->mfgTestPage))
            return false;
        dialog = kit.wizard->mfgTestPage->dialog();
        if (!dialog)
            return false;
        finished.reset(new QSignalSpy(dialog.data(), &QDialog::finished));
        return waitSent(0x0003, hellos + 1) && f.waitIdle();
    }
    bool open()
    {
        if (!connectStation() || !enterPage())
            return false;
        f.station.clearLog();
        return true;
    }

    // The boxes shown so far, as (title, text).
    SeenBoxes seen() const
    {
        SeenBoxes out;
        for (const ShownBox &b : boxes.shown())
            out.append({b.title, b.text});
        return out;
    }

    template <typename T> T *w(const char *name) const
    {
        return dialog ? dialog->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QComboBox *combo(const char *name) const { return w<QComboBox>(name); }
    QPushButton *button(const char *name) const { return w<QPushButton>(name); }
    // Empty once the dialog is gone.
    QString status() const
    {
        const QLabel *label = w<QLabel>("statusLabel");
        return label ? label->text() : QString();
    }

    // Makes the row with this item data current; false when there is none.
    bool select(const char *name, const QVariant &data) const
    {
        QComboBox *c = combo(name);
        const int row = c ? c->findData(data) : -1;
        if (row < 0)
            return false;
        c->setCurrentIndex(row);
        return true;
    }
    bool showTab(const QString &label) const
    {
        auto *tabs = w<QTabWidget>("tabWidget");
        for (int i = 0; i < tabs->count(); i++)
            if (tabs->tabText(i) == label) {
                tabs->setCurrentIndex(i);
                return true;
            }
        return false;
    }
    QStringList tabLabels() const
    {
        QStringList out;
        auto *tabs = w<QTabWidget>("tabWidget");
        for (int i = 0; i < tabs->count(); i++)
            out << tabs->tabText(i);
        return out;
    }
    QList<bool> tabsEnabled() const
    {
        QList<bool> out;
        auto *tabs = w<QTabWidget>("tabWidget");
        for (int i = 0; i < tabs->count(); i++)
            out << tabs->isTabEnabled(i);
        return out;
    }

    // Station messages since the last clear, of these types only (pings never count).
    QList<uint16_t> sent(const QList<uint16_t> &only = {}) const
    {
        QList<uint16_t> out;
        for (uint16_t t : f.station.requestTypes())
            if (only.isEmpty() || only.contains(t))
                out.append(t);
        return out;
    }
    bool waitSent(uint16_t type, unsigned n = 1, int ms = 10000) const
    {
        return waitUntil([&] { return f.station.count(type) >= n; }, ms);
    }
    // The dialog is gone (its deferred deletion ran).
    bool waitGone(int ms = 10000) const
    {
        return waitUntil([&] { return dialog.isNull(); }, ms);
    }

    WizardFixture kit;
    StationSide f;
    BoxAnswers &boxes;
    QPointer<MfgTestDialog> dialog;
    std::unique_ptr<QSignalSpy> finished;
};

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
