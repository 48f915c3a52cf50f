// The manufacturing-test dialog in the real window over the real DeviceManager and the
// simulated station: what each tab sends to the station for start and stop (types and payload
// bytes), how it reads the statuses, and the close paths, including a station lost while one
// of its boxes is open.

#include "ApiManager.h"
#include "MfgBench.h"
#include "MfgHeldStop.h"
#include "OwedCommand.h"
#include "TabRound.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

using Types = QList<uint16_t>;
using Action = std::function<void(MfgBench &)>;
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Types)
Q_DECLARE_METATYPE(SeenBoxes)

namespace {

const Types kWifiTypes = {0x0110, 0x0111, 0x0112, 0x0113, 0x0114, 0x0116};
const Types kBtTypes = {0x0100, 0x0105, 0x0140, 0x0141, 0x0142, 0x0143,
                        0x0144, 0x0145, 0x0146, 0x0147, 0x0148};
const Types kRfTypes = {0x0022, 0x0017, 0x0030, 0x0130, 0x0133,
                        0x0134, 0x0136, 0x0137, 0x0138, 0x0139};

// The refusals of one command as the manager logs them (in the same call that refused it, before
// its caller goes on), from its making to its end; every message goes on to the handler before
// it, which comes back at the end whatever the test's outcome.
// The caller of a refused command starts its retry timer right after the refusal returns, so
// the time from a refusal's return to the next refusal is at least the retry's interval for a
// retry that never comes early, however loaded the machine.
class RefusalClock
{
public:
    explicit RefusalClock(int command)
        : prefix(QStringLiteral("command %1 dropped:").arg(command))
    {
        clock.start();
        current() = this;
        previous = qInstallMessageHandler(&RefusalClock::handle);
    }
    ~RefusalClock()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    RefusalClock(const RefusalClock &) = delete;
    RefusalClock &operator=(const RefusalClock &) = delete;

    // The times from one refusal's return to the next refusal shorter than ms, as text; empty
    // when none was.
    QString gapsUnder(int ms) const
    {
        QStringList out;
        for (qsizetype i = 1; i < refused.size(); i++) {
            const qint64 gap = refused[i] - returned[i - 1];
            if (gap < qint64(ms) * 1000000)
                out << QStringLiteral("%1: %2 ms").arg(i).arg(double(gap) / 1e6);
        }
        return out.join(QStringLiteral(", "));
    }
    qsizetype count() const { return refused.size(); }

private:
    static RefusalClock *&current()
    {
        static RefusalClock *c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        RefusalClock *c = current();
        const bool refusal = c && message.startsWith(c->prefix);
        if (refusal)
            c->refused << c->clock.nsecsElapsed();
        if (c && c->previous)
            c->previous(type, context, message);
        if (refusal)
            c->returned << c->clock.nsecsElapsed();
    }

    QString prefix;
    QElapsedTimer clock;
    QList<qint64> refused;  // ns since the clock's start
    QList<qint64> returned; // the same refusals' returns
    QtMessageHandler previous = nullptr;
};

SeenBox box(const char *title, const QString &text)
{
    return {QString::fromUtf8(title), text};
}

// The station is lost while a box is open: the keep-alive's next command fails.
void loseStation(MfgBench &b)
{
    ThreadSpy lost(&b.f.dm, &DeviceManager::mfgError);
    b.f.station.unplug();
    b.f.dm.ping();
    DeviceManagerFixture::waitFor(lost);
}

// A test started on a tab (radio: the test's button, none on the Wi-Fi tab) whose message of
// the held type the station keeps unanswered.
bool startHeld(MfgBench &b, HeldOnce &held, const QString &tab, const QString &radio)
{
    if (!b.showTab(tab))
        return false;
    if (!radio.isEmpty())
        b.w<QRadioButton>(radio.toLatin1().constData())->click();
    return held.start(b.f.dm, [&b] { b.button("startButton")->click(); }) &&
           QTest::qWaitFor([&held] { return held.held() == 1; }, 10000);
}

// A BT TX test whose start the station leaves unanswered, then Exit: the dialog closing, its
// stop held for the start's reply.
bool exitDuringBtStart(MfgBench &b, HeldOnce &held)
{
    if (!b.open() || !startHeld(b, held, QStringLiteral("BT"), QStringLiteral("btTxRadio")))
        return false;
    b.button("exitButton")->click();
    return b.status() == QStringLiteral("Stopping...");
}

// The same with the start unanswered past both close bounds: the dialog has gone with its stop
// still held.
bool exitWithBtStartHeld(MfgBench &b, HeldOnce &held)
{
    return exitDuringBtStart(b, held) && b.waitGone(30000);
}

// A BT TX test running, its start answered; the station's log cleared.
bool startBt(MfgBench &b)
{
    if (!b.showTab(QStringLiteral("BT")))
        return false;
    b.w<QRadioButton>("btTxRadio")->click();
    b.button("startButton")->click();
    if (!waitUntil([&b] { return b.status() == QStringLiteral("Running..."); }, 10000) ||
        !b.f.waitIdle())
        return false;
    b.f.station.clearLog();
    return true;
}

// A BT TX test running, then the station's interface released by a command whose answer
// slowRelease holds; the station's log cleared before the release.
bool btRunningWhileReleaseHeld(MfgBench &b, HeldOnce &slowRelease)
{
    return b.open() && startBt(b) && slowRelease.start(b.f.dm, [&b] { b.f.dm.wifiRelease(); });
}

// The first refusal of a BT stop (the station's interface down) brings the interface up again
// at once, after first (when given); the stop is then due again.
void raiseWifiOnFirstStopRefusal(MfgBench &b, QObject &context,
                                 const std::function<void()> &first = {})
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&b.f.dm, &DeviceManager::commandDropped, &context,
                     [&b, first, done](int command, quint64) {
                         if (command != DEVICE_CMD_BT_MFG_STOP || std::exchange(*done, true))
                             return;
                         if (first)
                             first();
                         b.f.dm.wifiInit();
                     });
}

// The country sets (configuration item 8) the station received since the last clear of its
// log, as their payloads.
QList<QByteArray> countrySets(const MfgBench &b)
{
    QList<QByteArray> out;
    for (const QByteArray &p : b.f.station.payloads(0x0022))
        if (p.size() >= 2 && uint8_t(p[1]) == 8)
            out << p;
    return out;
}

} // namespace

class TestMfgDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject|QWidget|QLayout")));
    }
    void cleanup()
    {
        // Nothing of a dialog (boxes, pages of hidden tabs) is left behind.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Opening: exactly one neutral country set (ALL, mask 0x3FFF, 20 dBm), the default time
    // zone record and a hello; the Wi-Fi tab current with every tab enabled and idle. The
    // connection page's links on the country set are still in place (a stored Ethernet
    // configuration would be read and joined again): the opening does not run them.
    void opening()
    {
        MfgBench b(0xF6);
        QByteArray ethernet(130, '\0'); // SSID length 0: an Ethernet configuration
        sb_config_set(b.sb(), 7, 0, ethernet.constData(), size_t(ethernet.size()));
        QVERIFY(b.connectStation());
        DeviceManager *dm = &b.f.dm;
        QObject::connect(dm, &DeviceManager::deviceGeoInfoSet, dm, &DeviceManager::getNetwConfig);
        QObject::connect(dm, &DeviceManager::netwFoundConfig, dm, [dm] { dm->testNetwConfig(); });
        ThreadSpy found(dm, &DeviceManager::netwFoundConfig);
        b.f.station.clearLog();
        QVERIFY(b.enterPage());
        QCOMPARE(b.f.station.requestTypes(), (Types{0x0022, 0x0022, 0x0003}));
        QCOMPARE(found.count(), 0);
        const QList<QByteArray> sets = b.f.station.payloads(0x0022);
        QCOMPARE(sets[0], hex("00 08 FF 3F 14 41 4C 4C 00 00"));
        QCOMPARE(sets[1].left(2), hex("00 05"));
        QCOMPARE(sets[1].size(), 2 + 64);
        QVERIFY(b.dialog->isVisible());
        QCOMPARE(b.dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(b.tabLabels(), (QStringList{"Wi-Fi", "RF", "BT", "BLE"}));
        QCOMPARE(b.w<QTabWidget>("tabWidget")->currentIndex(), 0);
        QCOMPARE(b.tabsEnabled(), (QList<bool>{true, true, true, true}));
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QCOMPARE(b.button("startButton")->text(), QStringLiteral("Start"));
        QCOMPARE(b.button("stopButton")->text(), QStringLiteral("Stop"));
        QVERIFY(!b.w<QWidget>("loader")->isVisible());
        QVERIFY(b.status().isEmpty());
        // Return in a field must not press a button.
        for (const char *name : {"startButton", "stopButton", "exitButton"})
            QVERIFY2(!b.button(name)->autoDefault() && !b.button(name)->isDefault(), name);
    }

    // Tabs per product id as the operator sees them; the pages not shown still belong to the
    // dialog (released with it) and stay hidden.
    // The frame's buttons keep their natural width, the fields of every tab start at one x,
    // and each label stands level with its field, the last row's (which takes the spare
    // height) too.
    void layout()
    {
        MfgBench b(0xEF);
        QVERIFY(b.open());
        QCOMPARE(b.dialog->height(), 520);
        for (const char *name : {"startButton", "stopButton", "exitButton"})
            QCOMPARE(b.button(name)->width(), b.button(name)->sizeHint().width());
        QSet<int> fieldX;
        for (const QString &tab : b.tabLabels()) {
            QVERIFY(b.showTab(tab));
            QWidget *page = b.w<QTabWidget>("tabWidget")->currentWidget();
            auto *grid = qobject_cast<QGridLayout *>(page->layout());
            QVERIFY(grid);
            QTRY_VERIFY(page->isVisible());
            grid->activate();
            for (int row = 1; row < grid->rowCount(); row++) {
                QLayoutItem *label = grid->itemAtPosition(row, 0);
                QLayoutItem *field = grid->itemAtPosition(row, 1);
                if (!label || !field || label == field || !label->widget() || !field->widget())
                    continue;
                fieldX.insert(field->widget()->x());
                const int drift = label->widget()->geometry().center().y() -
                                  field->widget()->geometry().center().y();
                QVERIFY2(qAbs(drift) <= 1, qPrintable(tab + QString::number(row)));
            }
        }
        QCOMPARE(fieldX.size(), 1);
    }

    void buttonsStayPut_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<Action>("setup");
        QTest::newRow("wifi") << QStringLiteral("Wi-Fi") << Action([](MfgBench &) {});
        QTest::newRow("bt") << QStringLiteral("BT")
                            << Action([](MfgBench &b) { b.w<QRadioButton>("btTxRadio")->click(); });
    }
    // Guards against Start, Stop and Exit moving when a test starts or stops (the busy
    // indicator and the status line appearing and disappearing): a click on Stop where it
    // was must land on it.
    void buttonsStayPut()
    {
        QFETCH(QString, tab);
        QFETCH(Action, setup);
        MfgBench b(0xF6);
        QVERIFY(b.open());
        QVERIFY(b.showTab(tab));
        setup(b);
        // Where each button is in the dialog, once the layout has taken in what changed.
        const auto places = [&b] {
            QCoreApplication::sendPostedEvents();
            b.dialog->layout()->activate();
            QList<QRect> out;
            for (const char *name : {"startButton", "stopButton", "exitButton"}) {
                const QPushButton *button = b.button(name);
                out << QRect(button->mapTo(b.dialog.data(), QPoint(0, 0)), button->size());
            }
            return out;
        };
        const QList<QRect> idle = places();
        const QWidget *loader = b.w<QWidget>("loader");
        QVERIFY(!loader->isVisible());
        b.button("startButton")->click();
        QVERIFY(loader->isVisible());
        QCOMPARE(places(), idle); // starting
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QCOMPARE(places(), idle);
        b.button("stopButton")->click();
        QCOMPARE(places(), idle); // stopping
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!loader->isVisible());
        QCOMPARE(places(), idle);
    }

    void tabsPerProduct_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("0xEE") << 0xEE << QStringList{"Wi-Fi", "BT"};
        QTest::newRow("0xEC") << 0xEC << QStringList{"Wi-Fi", "RF"};
        QTest::newRow("0xEF") << 0xEF << QStringList{"Wi-Fi", "RF", "BT", "BLE"};
        QTest::newRow("0xF4") << 0xF4 << QStringList{"Wi-Fi", "RF", "BT"};
    }
    void tabsPerProduct()
    {
        QFETCH(int, productId);
        QFETCH(QStringList, labels);
        MfgBench b(productId);
        QVERIFY(b.open());
        QCOMPARE(b.tabLabels(), labels);
        for (const char *page : {"wifiTab", "rfTab", "btTab", "bleTab"}) {
            auto *w = b.w<QWidget>(page);
            QVERIFY2(w, page);
            if (b.w<QTabWidget>("tabWidget")->indexOf(w) < 0)
                QVERIFY2(!w->isVisible(), page);
        }
    }

    // (menu choices, fields) -> the Wi-Fi start message and the stop of its mode.
    void wifiMessages_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("bandwidth");
        QTest::addColumn<int>("power");
        QTest::addColumn<uint16_t>("startType");
        // [2][rate][channel][power][bandwidth][length LE32][count LE32]
        QTest::addColumn<QByteArray>("startPayload");
        QTest::addColumn<uint16_t>("stopType");
        QTest::addColumn<QByteArray>("stopPayload");
        QTest::newRow("tx-packet-infinite-defaults")
            << 0 << true << 13 << 9 << 0 << 20 << uint16_t(0x0110)
            << hex("02 0D 09 14 00 00020000 00000000") << uint16_t(0x0112) << QByteArray();
        QTest::newRow("tx-packet-counted-11mbps-upper-ch14")
            << 0 << false << 4 << 14 << 2 << 0 << uint16_t(0x0110)
            << hex("02 04 0E 00 02 00020000 2C010000") << uint16_t(0x0112) << QByteArray();
        QTest::newRow("tx-unmodulated-6mbps-lower")
            << 2 << false << 5 << 1 << 1 << 15 << uint16_t(0x0114)
            << hex("02 05 01 0F 01 00000000 00000000") << uint16_t(0x0114)
            << hex("02 00 00 00 00 00000000 00000000");
        QTest::newRow("rx-packet-mcs7")
            << 3 << false << 20 << 6 << 0 << 10 << uint16_t(0x0111)
            << hex("02 14 06 0A 00 00000000 00000000") << uint16_t(0x0113) << QByteArray();
        QTest::newRow("rx-sensitivity")
            << 4 << true << 0 << 11 << 0 << 20 << uint16_t(0x0111)
            << hex("02 00 0B 14 00 00000000 00000000") << uint16_t(0x0113) << QByteArray();
    }
    void wifiMessages()
    {
        QFETCH(int, mode);
        QFETCH(bool, infinite);
        QFETCH(int, rate);
        QFETCH(int, channel);
        QFETCH(int, bandwidth);
        QFETCH(int, power);
        QFETCH(uint16_t, startType);
        QFETCH(QByteArray, startPayload);
        QFETCH(uint16_t, stopType);
        QFETCH(QByteArray, stopPayload);
        MfgBench b;
        QVERIFY(b.open());
        QVERIFY(b.select("wifiModeCombo", mode));
        if (b.w<QCheckBox>("wifiInfiniteCheck")->isChecked() != infinite)
            b.w<QCheckBox>("wifiInfiniteCheck")->click();
        b.w<QSpinBox>("wifiPacketNumberSpin")->setValue(300);
        b.w<QSpinBox>("wifiPacketLengthSpin")->setValue(512);
        QVERIFY(b.select("wifiRateCombo", rate));
        QVERIFY(b.select("wifiChannelCombo", channel));
        QVERIFY(b.select("wifiBandwidthCombo", bandwidth));
        QVERIFY(b.select("wifiPowerCombo", power));
        b.button("startButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Starting..."));
        QVERIFY(b.button("stopButton")->isEnabled());
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QCOMPARE(b.sent(kWifiTypes), Types{startType});
        QCOMPARE(b.f.station.lastPayload(startType), startPayload);

        sb_set_status(b.sb(), 0x0113, 0);
        b.button("stopButton")->click();
        QVERIFY(b.waitSent(stopType, startType == stopType ? 2 : 1));
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        QCOMPARE(b.sent(kWifiTypes), (Types{startType, stopType}));
        QCOMPARE(b.f.station.lastPayload(stopType), stopPayload);
        // The count box only after a sensitivity test, also for 0 packets.
        const SeenBoxes expected =
            mode == 4 ? SeenBoxes{box("Sensitivity test", "Number of packets received: 0")}
                      : SeenBoxes{};
        QCOMPARE(b.seen(), expected);
        QCOMPARE(b.tabsEnabled(), (QList<bool>{true, true, true}));
    }

    // Field rules: the packet number only for TX packet without Infinite, Infinite and length
    // only for TX packet.
    void wifiFieldRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("infiniteEnabled");
        QTest::newRow("tx-infinite") << 0 << true << false << true;
        QTest::newRow("tx-counted") << 0 << false << true << true;
        QTest::newRow("tx-unmodulated") << 2 << false << false << false;
        QTest::newRow("rx-packet") << 3 << false << false << false;
        QTest::newRow("rx-sensitivity") << 4 << true << false << false;
    }
    void wifiFieldRules()
    {
        QFETCH(int, mode);
        QFETCH(bool, infinite);
        QFETCH(bool, number);
        QFETCH(bool, infiniteEnabled);
        MfgBench b;
        QVERIFY(b.open());
        if (!infinite)
            b.w<QCheckBox>("wifiInfiniteCheck")->click();
        QVERIFY(b.select("wifiModeCombo", mode));
        QCOMPARE(b.w<QSpinBox>("wifiPacketNumberSpin")->isEnabled(), number);
        QCOMPARE(b.w<QCheckBox>("wifiInfiniteCheck")->isEnabled(), infiniteEnabled);
        QCOMPARE(b.w<QSpinBox>("wifiPacketLengthSpin")->isEnabled(), infiniteEnabled);
        QVERIFY(b.combo("wifiRateCombo")->isEnabled());
        QVERIFY(b.combo("wifiBandwidthCombo")->isEnabled());
        QVERIFY(b.button("startButton")->isEnabled());
        // A tab change back restores the defaults; the spin values stay.
        b.w<QSpinBox>("wifiPacketLengthSpin")->setValue(777);
        QVERIFY(b.select("wifiRateCombo", 4));
        QVERIFY(b.showTab(QStringLiteral("BT")));
        QVERIFY(b.showTab(QStringLiteral("Wi-Fi")));
        QCOMPARE(b.combo("wifiModeCombo")->currentData().toInt(), 0);
        QVERIFY(b.w<QCheckBox>("wifiInfiniteCheck")->isChecked());
        QVERIFY(!b.w<QSpinBox>("wifiPacketNumberSpin")->isEnabled());
        QCOMPARE(b.combo("wifiRateCombo")->currentText(), QStringLiteral("MCS0"));
        QCOMPARE(b.combo("wifiChannelCombo")->currentData().toInt(), 9);
        QCOMPARE(b.combo("wifiBandwidthCombo")->currentText(), QStringLiteral("20MHz"));
        QCOMPARE(b.combo("wifiPowerCombo")->currentData().toInt(), 20);
        QCOMPARE(b.w<QSpinBox>("wifiPacketLengthSpin")->value(), 777);
    }

    // A refused start sends the mode's stop; the failure stays readable after the restore,
    // and Start comes back only with the stop's reply. The refusal may reach the tab while its
    // command still runs (the stop is then held and sent at the worker's end): the row
    // "worker-ends-late" holds that end back until the tab has read the refusal.
    void wifiRefused_data()
    {
        QTest::addColumn<bool>("holdWorkerEnd");
        QTest::newRow("worker-ends-first") << false;
        QTest::newRow("worker-ends-late") << true;
    }
    void wifiRefused()
    {
        QFETCH(bool, holdWorkerEnd);
        MfgBench b;
        QVERIFY(b.open());
        std::unique_ptr<HeldWorkerEnd> held;
        if (holdWorkerEnd)
            held = std::make_unique<HeldWorkerEnd>(b.f.dm, &DeviceManager::wifiMfgStatus);
        sb_set_status(b.sb(), 0x0110, -5);
        b.button("startButton")->click();
        QVERIFY(b.waitSent(0x0112));
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        QCOMPARE(held && held->wasHeld(), holdWorkerEnd);
        QCOMPARE(b.status(), QStringLiteral("Can't start Wi-Fi test"));
        QVERIFY(!b.button("stopButton")->isEnabled());
        QVERIFY(!b.dialog->isRunning());
        QCOMPARE(b.tabsEnabled(), (QList<bool>{true, true, true}));
        QCOMPARE(b.sent(kWifiTypes), (Types{0x0110, 0x0112}));
    }

    // Stop before the start's reply, then Start again: the late replies belong to the first
    // test and never stop the second.
    void wifiFastStopAndRestart()
    {
        MfgBench b;
        QVERIFY(b.open());
        sb_set_status(b.sb(), 0x0112, 3); // the station's own count after TX packet
        b.button("startButton")->click();
        b.button("stopButton")->click(); // before the start's reply
        QVERIFY(!b.button("startButton")->isEnabled());
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kWifiTypes), (Types{0x0110, 0x0112, 0x0110}));
        QVERIFY(b.dialog->isRunning());
        QVERIFY(b.button("stopButton")->isEnabled());
    }

    // With the station's Wi-Fi released the manager drops the test commands: nothing reaches
    // the station, the tab says "Starting..." (never "Running..."), and Stop gives Start back.
    void wifiNotInitialised()
    {
        MfgBench b;
        QVERIFY(b.open());
        ThreadSpy released(&b.f.dm, &DeviceManager::wifiReleaseOK);
        b.f.dm.wifiRelease();
        QVERIFY(DeviceManagerFixture::waitFor(released) && b.f.waitIdle());
        b.f.station.clearLog();
        b.button("startButton")->click();
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.status(), QStringLiteral("Starting..."));
        b.button("stopButton")->click();
        QVERIFY(b.f.waitIdle());
        QVERIFY(b.button("startButton")->isEnabled());
        QCOMPARE(b.sent(kWifiTypes), Types{});
    }

    // Stop while the start still runs on the station link: the stop is held, the tab says
    // "Stopping..." with every control but Exit off, and once the link is free 0x0112 reaches
    // the station; the tab ends idle with Start back, also after a tab round trip.
    void wifiStopWhileCommandRuns()
    {
        const Types sent{0x0110, 0x0112};
        HeldMessage held(0x0110);
        MfgBench b;
        QVERIFY(b.open());
        const auto unhold = held.install(b.f.station);
        b.button("startButton")->click();
        QVERIFY(held.waitEntered());
        b.button("stopButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QVERIFY(!b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QVERIFY(b.button("exitButton")->isEnabled());
        QCOMPARE(b.tabsEnabled(), (QList<bool>{true, false, false}));
        QCOMPARE(b.sent(kWifiTypes).count(0x0112), 0);
        held.release();
        QVERIFY(b.waitSent(0x0112));
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kWifiTypes), sent);
        QVERIFY(b.status().isEmpty());
        QVERIFY(!b.dialog->isRunning());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QVERIFY(!b.w<QWidget>("loader")->isVisible());
        QVERIFY(b.combo("wifiModeCombo")->isEnabled());
        QCOMPARE(b.tabsEnabled(), (QList<bool>{true, true, true}));
        QVERIFY(b.showTab(QStringLiteral("RF")) && b.showTab(QStringLiteral("Wi-Fi")));
        QVERIFY(b.button("startButton")->isEnabled());
    }

    // A stop's reply still outstanding keeps Start off, but only for this visit of the tab: after
    // a tab round trip Start is back. Start is pressed once the stop has ended on the station
    // link and before its reply (a count of 3) is read: that reply is the stop's, never the new
    // start's failure, and the new test runs.
    void wifiStopReplyOutstandingAcrossTabs()
    {
        HeldMessage held(0x0112);
        MfgBench b;
        QVERIFY(b.open());
        const auto unhold = held.install(b.f.station);
        sb_set_status(b.sb(), 0x0112, 3);
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        b.button("stopButton")->click();
        QVERIFY(held.waitEntered());
        QVERIFY(!b.button("startButton")->isEnabled());
        QVERIFY(b.showTab(QStringLiteral("RF")) && b.showTab(QStringLiteral("Wi-Fi")));
        QVERIFY(b.button("startButton")->isEnabled());
        held.release();
        // The worker ends; its reply waits in the event queue.
        QVERIFY(b.f.dm.wait(10000));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.dialog->isRunning());
        QVERIFY(b.button("stopButton")->isEnabled());
        QCOMPARE(b.sent(kWifiTypes), (Types{0x0110, 0x0112, 0x0110}));
    }

    // Guards against a start dropped behind the stop of an unmodulated test (the same command)
    // taken for the stop's drop: a third 0x0114 went out, the stop's reply was read as the new
    // start's, and the tab was left with Start and Stop disabled.
    void wifiStartDroppedBehindUnmodulatedStop()
    {
        HeldMessage held(0x0114);
        MfgBench b;
        QVERIFY(b.open());
        QVERIFY(b.select("wifiModeCombo", 2));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.f.waitIdle());
        // The stop's reply comes late: its command holds the station link.
        const auto unhold = held.install(b.f.station);
        b.button("stopButton")->click();
        QVERIFY(held.waitEntered());
        QVERIFY(b.showTab(QStringLiteral("RF")) && b.showTab(QStringLiteral("Wi-Fi")));
        QVERIFY(b.button("startButton")->isEnabled());
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Station busy, try again"));
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QVERIFY(!b.dialog->isRunning());
        // The stop's end reaches the dialog before it reaches endSeen (connected later): a stop
        // given again would be handed over there, so the count below comes after it.
        QObject endSeen;
        int ends = 0;
        QObject::connect(&b.f.dm, &DeviceManager::finished, &endSeen, [&ends] { ++ends; });
        held.release();
        QTRY_VERIFY(ends > 0);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.status(), QStringLiteral("Station busy, try again"));
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QCOMPARE(b.sent(kWifiTypes), (Types{0x0114, 0x0114}));
    }

    // A start the manager drops (another command still runs on the station link, here a slow
    // country set): the tab is idle again with "Station busy, try again", Start and Exit enabled,
    // every tab enabled, nothing of the test sent; a Stop pressed before the drop was known sends
    // nothing either (the start never reached the station: after a permanent unmodulated test
    // the stored direction has no stop request, which would fail the whole dialog), and Exit
    // then closes with no stop.
    void startDropped_data()
    {
        QTest::addColumn<Action>("setup");
        QTest::addColumn<bool>("pressStop");
        QTest::addColumn<Types>("types");
        const Types rf = kRfTypes.mid(1); // without the country set the test makes itself
        QTest::newRow("wifi") << Action([](MfgBench &) {}) << false << kWifiTypes;
        QTest::newRow("wifi-rx-after-unmodulated-stop-pressed") << Action([](MfgBench &b) {
            b.select("wifiModeCombo", 2);
            b.button("startButton")->click();
            QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
            b.button("stopButton")->click();
            QTRY_VERIFY(b.button("startButton")->isEnabled());
            QVERIFY(b.f.waitIdle());
            b.select("wifiModeCombo", 4);
            b.f.station.clearLog();
        }) << true << kWifiTypes;
        QTest::newRow("bt") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("BT"));
            b.w<QRadioButton>("btTxRadio")->click();
        }) << false << kBtTypes;
        QTest::newRow("ble") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("BLE"));
            b.w<QRadioButton>("bleRxRadio")->click();
        }) << false << kBtTypes;
        QTest::newRow("rf-band") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("RF"));
            b.select("rfModeCombo", 3);
        }) << false << rf;
    }
    void startDropped()
    {
        QFETCH(Action, setup);
        QFETCH(bool, pressStop);
        QFETCH(Types, types);
        HeldMessage held(0x0022);
        MfgBench b(0xEF);
        QVERIFY(b.open());
        setup(b);
        const auto unhold = held.install(b.f.station);
        b.f.dm.setDeviceGeoInfo(QStringLiteral("ALL"), nullptr, 0x3FFF, 20);
        QVERIFY(held.waitEntered());
        const QList<bool> tabs = b.tabsEnabled();
        b.button("startButton")->click();
        if (pressStop && b.button("stopButton")->isEnabled())
            b.button("stopButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Station busy, try again"));
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QVERIFY(b.button("exitButton")->isEnabled());
        QVERIFY(!b.w<QWidget>("loader")->isVisible());
        QCOMPARE(b.tabsEnabled(), tabs);
        QVERIFY(!b.dialog->isRunning());
        held.release();
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.status(), QStringLiteral("Station busy, try again"));
        b.button("exitButton")->click();
        QVERIFY(b.waitGone());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(types), Types{});
        QCOMPARE(b.seen(), SeenBoxes{});
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
    }

    // Every tab's stop reaches the station when it is given while another command still runs
    // (the tab's own slow start, or a slow country set): it is held until the link is free, the
    // tab says "Stopping...", and a close waits for the stop's reply before the dialog goes.
    void stopHeldBehindCommand_data()
    {
        QTest::addColumn<Action>("start");
        QTest::addColumn<uint16_t>("heldType");
        QTest::addColumn<Action>("act");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<Types>("types");
        QTest::addColumn<Types>("sent");
        const Action exitButton = [](MfgBench &b) { b.button("exitButton")->click(); };
        const Action stop = [](MfgBench &b) { b.button("stopButton")->click(); };
        const Action escape = [](MfgBench &b) { QTest::keyClick(b.dialog.data(), Qt::Key_Escape); };
        QTest::newRow("bt-exit-during-slow-start") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("BT"));
            b.w<QRadioButton>("btTxRadio")->click();
            b.button("startButton")->click();
        }) << uint16_t(0x0140) << exitButton << true
                                                   << kBtTypes
                                                   << Types{0x0100, 0x0140, 0x0142, 0x0105};
        QTest::newRow("ble-stop-behind-command") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("BLE"));
            b.w<QRadioButton>("bleTxRadio")->click();
            b.button("startButton")->click();
            QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        }) << uint16_t(0x0022) << stop << false << kBtTypes
                                                 << Types{0x0100, 0x0145, 0x0146, 0x0105};
        QTest::newRow("rf-escape-behind-command") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("RF"));
            b.select("rfModeCombo", 3);
            b.button("startButton")->click();
            QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
            b.f.station.clearLog();
        }) << uint16_t(0x0022) << escape << true << Types{0x0139}
                                                  << Types{0x0139};
    }
    void stopHeldBehindCommand()
    {
        QFETCH(Action, start);
        QFETCH(uint16_t, heldType);
        QFETCH(Action, act);
        QFETCH(bool, closes);
        QFETCH(Types, types);
        QFETCH(Types, sent);
        // The tab's own slow start is held from the start; otherwise a country set of the test's
        // own is held once the test runs.
        const bool slowStart = heldType != 0x0022;
        HeldMessage held(heldType);
        MfgBench b(0xEF);
        QVERIFY(b.open());
        std::optional<decltype(held.install(b.f.station))> unhold;
        if (slowStart)
            unhold.emplace(held.install(b.f.station));
        start(b);
        if (!slowStart) {
            unhold.emplace(held.install(b.f.station));
            b.f.dm.setDeviceGeoInfo(QStringLiteral("ALL"), nullptr, 0x3FFF, 20);
        }
        QVERIFY(held.waitEntered());
        act(b);
        QVERIFY(b.dialog && b.dialog->isVisible());
        QCOMPARE(b.finished->count(), 0);
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QVERIFY(!b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QCOMPARE(b.button("exitButton")->isEnabled(), !closes);
        held.release();
        if (closes) {
            QVERIFY(b.waitGone());
            QCOMPARE(b.finished->count(), 1);
        } else {
            QTRY_VERIFY(b.status().isEmpty());
            QVERIFY(b.button("startButton")->isEnabled());
            QCOMPARE(b.tabsEnabled().count(true), 4);
        }
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(types), sent);
    }

    // Guards against a held stop thrown away by the close's bound: a start whose status comes
    // after the bound, then Exit, and the station never received the stop.
    void closeBoundSendsHeldStop_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<uint16_t>("heldType");
        QTest::addColumn<Types>("sent");
        QTest::newRow("bt") << QStringLiteral("BT") << QStringLiteral("btTxRadio")
                            << uint16_t(0x0140) << Types{0x0100, 0x0140, 0x0142, 0x0105};
        QTest::newRow("ble") << QStringLiteral("BLE") << QStringLiteral("bleTxRadio")
                             << uint16_t(0x0145) << Types{0x0100, 0x0145, 0x0146, 0x0105};
    }
    void closeBoundSendsHeldStop()
    {
        QFETCH(QString, tab);
        QFETCH(QString, radio);
        QFETCH(uint16_t, heldType);
        QFETCH(Types, sent);
        HeldMessage held(heldType);
        QObject releaser;
        MfgBench b(0xEF);
        QVERIFY(b.open());
        const auto unhold = held.install(b.f.station);
        QVERIFY(b.showTab(tab));
        b.w<QRadioButton>(radio.toLatin1().constData())->click();
        b.button("startButton")->click();
        QVERIFY(held.waitEntered());
        b.button("exitButton")->click();
        // The start's status comes only after the close's bound of 5000 ms.
        QTimer::singleShot(6500, &releaser, [&held] { held.release(); });
        QVERIFY(b.waitGone(20000));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kBtTypes), sent);
        QCOMPARE(b.finished->count(), 1);
    }

    // Guards against the close's bounds throwing a held stop away: the start's status came only
    // after the dialog had gone, and the station got neither the stop nor the leave of its test
    // mode.
    void heldStopOutlivesDialog_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<uint16_t>("heldType");
        QTest::addColumn<Types>("types");
        QTest::addColumn<Types>("sent");
        QTest::newRow("bt-tx") << QStringLiteral("BT") << QStringLiteral("btTxRadio")
                               << uint16_t(0x0140) << kBtTypes
                               << Types{0x0100, 0x0140, 0x0142, 0x0105};
        QTest::newRow("ble-tx") << QStringLiteral("BLE") << QStringLiteral("bleTxRadio")
                                << uint16_t(0x0145) << kBtTypes
                                << Types{0x0100, 0x0145, 0x0146, 0x0105};
        QTest::newRow("wifi-tx") << QStringLiteral("Wi-Fi") << QString() << uint16_t(0x0110)
                                 << kWifiTypes << Types{0x0110, 0x0112};
    }
    void heldStopOutlivesDialog()
    {
        QFETCH(QString, tab);
        QFETCH(QString, radio);
        QFETCH(uint16_t, heldType);
        QFETCH(Types, types);
        QFETCH(Types, sent);
        // Longer than both close bounds together: the answer comes when the test lets it.
        HeldOnce slowStart(heldType, 40000);
        MfgBench b(0xEF);
        QVERIFY(b.open());
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(startHeld(b, slowStart, tab, radio));
        b.button("exitButton")->click();
        QVERIFY(b.waitGone(30000));
        QCOMPARE(b.finished->count(), 1);
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
        // The start is still unanswered: the stop is yet to go.
        QVERIFY(b.f.dm.isRunning());
        QCOMPARE(b.sent(types), sent.mid(0, sent.indexOf(heldType)));
        slowStart.release();
        QVERIFY(b.waitSent(sent.last()));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(types), sent);
    }

    // Guards against a new dialog taking the replies of the test an earlier one left running
    // for its own (the old start's status as its start's, the old stop stopping its test): while
    // that stop is still to go, the new dialog starts nothing, and it stays open and idle.
    void heldStopBeforeNewDialog()
    {
        HeldOnce slowStart(0x0140, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(exitWithBtStartHeld(b, slowStart));
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
        b.kit.wizard->setCurrentWidget(b.kit.wizard->mfgTestPage);
        QVERIFY(b.kit.waitForPage(b.kit.wizard->mfgTestPage));
        b.dialog = b.kit.wizard->mfgTestPage->dialog();
        QVERIFY(b.dialog);
        QSignalSpy finished(b.dialog.data(), &QDialog::finished);
        QVERIFY(b.showTab(QStringLiteral("BT")));
        b.w<QRadioButton>("btTxRadio")->click();
        b.button("startButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Station busy, try again"));
        QVERIFY(!b.dialog->isRunning());
        slowStart.release();
        QVERIFY(b.waitSent(0x0105));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kBtTypes), (Types{0x0100, 0x0140, 0x0142, 0x0105}));
        QVERIFY(b.dialog && b.dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(b.seen(), SeenBoxes{});
        QVERIFY(b.button("startButton")->isEnabled());
        // The stop out and seen ended (its carrier gone), the new dialog's own test runs.
        QTRY_VERIFY(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kBtTypes), (Types{0x0100, 0x0140, 0x0142, 0x0105, 0x0100, 0x0140}));
        QCOMPARE(b.status(), QStringLiteral("Running..."));
        // The new dialog's neutral country set went out once, after the carried stop and
        // before the new dialog's own test (the set ends with a hello).
        QCOMPARE(b.sent(kBtTypes + Types{0x0003}),
                 (Types{0x0100, 0x0140, 0x0142, 0x0105, 0x0003, 0x0100, 0x0140}));
        // index 0, item 8: mask 0x3FFF, 20 dBm, "ALL"
        QCOMPARE(countrySets(b), (QList<QByteArray>{hex("00 08 FF 3F 14 41 4C 4C 00 00")}));
    }

    // Guards against a stop carried past its dialog going out after the station was lost, or
    // being dropped without a word: nothing is sent and the log says the stop was given up.
    // Also when the window's restart (an interface change) had cut the manager's signals the
    // carrier listened to before the loss: the lost station's BT stop and leave went to the
    // station plugged in after it.
    void heldStopGivenUpWhenStationLost_data()
    {
        QTest::addColumn<Action>("lose");
        QTest::addColumn<bool>("unplugAfter"); // the station is unplugged once the start ended
        QTest::newRow("unplugged") << Action([](MfgBench &b) {
            ThreadSpy lost(&b.f.dm, &DeviceManager::mfgError);
            b.f.station.unplug();
            QVERIFY(DeviceManagerFixture::waitFor(lost));
        }) << false;
        QTest::newRow("restart-then-lost") << Action([](MfgBench &b) {
            b.kit.postInterfaceChange();
            // The loss as the worker reports it, while the start is still held.
            b.kit.postStationLoss();
        }) << true;
    }
    void heldStopGivenUpWhenStationLost()
    {
        QFETCH(Action, lose);
        QFETCH(bool, unplugAfter);
        HeldOnce slowStart(0x0140, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(exitWithBtStartHeld(b, slowStart));
        QVERIFY(b.f.dm.isRunning());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stop.*given up.*station link")));
        lose(b);
        slowStart.release();
        if (unplugAfter)
            b.f.station.unplug();
        // The station back: the window connects it again, and still no stop comes.
        QVERIFY(b.f.station.replug());
        QTRY_VERIFY_WITH_TIMEOUT(b.f.dm.isConnected(), 20000);
        // The carrier has ended: nothing of the stop can go out any more.
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent({0x0142, 0x0105}), Types{});
        QCOMPARE(b.sent(kBtTypes).mid(0, 2), (Types{0x0100, 0x0140}));
    }

    // Guards against the window's close ending the station session with a stop still owed
    // and saying nothing: a BT TX start the station is slow to answer, Exit (the stop carried
    // past the dialog), then the window's close. A start answered within the close's command
    // wait lets the stop and the leave out before the Wi-Fi release, also when the stop's own
    // command outlasts what was left of that wait; one answered after every bound leaves the
    // test mode on, and the factory log says the window closed.
    void windowCloseWithCarriedStop_data()
    {
        QTest::addColumn<int>("waitMs");        // the close's command wait
        QTest::addColumn<int>("answerAfterMs"); // after the upload's answer; -1: window gone
        QTest::addColumn<int>("stopMs");        // the station's delay of the stop's answer
        QTest::addColumn<Types>("sent");
        const Types all{0x0100, 0x0140, 0x0142, 0x0105, 0x0038};
        QTest::newRow("start-answered-within-close") << 10000 << 0 << 0 << all;
        // The start's answer and the stop's together outlast the wait by a second whatever the
        // load (each only lengthens); the start is answered 6 s before the wait ends and the
        // stop 3 s before its own wait does.
        QTest::newRow("stop-outlasts-rest-of-wait") << 10000 << 4000 << 7000 << all;
        QTest::newRow("start-answered-after-close") << 2000 << -1 << 0 << Types{0x0100, 0x0140};
    }
    void windowCloseWithCarriedStop()
    {
        QFETCH(int, waitMs);
        QFETCH(int, answerAfterMs);
        QFETCH(int, stopMs);
        QFETCH(Types, sent);
        HeldOnce station(0x0140, 40000);
        if (stopMs > 0)
            station.alsoSlow(0x0142, stopMs);
        MfgBench b(0xEF);
        OrvalonWizard::Timings t = WizardFixture::testTimings();
        t.commandWaitMs = waitMs;
        b.kit.wizard->setTimings(t);
        const auto unhold = station.install(b.f.station);
        QVERIFY(exitWithBtStartHeld(b, station));
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
        QVERIFY(b.f.dm.isRunning());
        QObject context;
        if (answerAfterMs < 0) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("stop.*given up.*window closed")));
            QObject::connect(b.kit.wizard.get(), &OrvalonWizard::quitApp, &context,
                             [&station] { station.release(); });
        }
        QSignalSpy quit(b.kit.wizard.get(), &OrvalonWizard::quitApp);
        b.kit.wizard->close();
        if (answerAfterMs >= 0) {
            // Behind the window's own link: the close has seen the upload's answer first.
            QObject::connect(b.kit.api(), &ApiManager::completed, &context,
                             [&station, &context, answerAfterMs] {
                                 QTimer::singleShot(answerAfterMs, Qt::PreciseTimer, &context,
                                                    [&station] { station.release(); });
                             });
        }
        QVERIFY(quit.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(DeviceManagerFixture::waitIdle(b.f.dm));
        QTRY_COMPARE_WITH_TIMEOUT(b.sent(kBtTypes + Types{0x0038}), sent, 10000);
    }

    // Guards against the window's close taking an idle manager for a finished one while a stop
    // is still owed: the station's interface went down under a running BT test (a release
    // still running when the close began), so the stop was refused at that command's end and
    // was due again once the interface was back. The close let its own Wi-Fi release out at
    // once and the stop never went.
    void windowCloseWaitsForRefusedStop()
    {
        HeldOnce slowRelease(0x0038, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowRelease.install(b.f.station);
        QVERIFY(btRunningWhileReleaseHeld(b, slowRelease));
        b.button("stopButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QObject context;
        raiseWifiOnFirstStopRefusal(b, context);
        QSignalSpy quit(b.kit.wizard.get(), &OrvalonWizard::quitApp);
        b.kit.wizard->close();
        // Behind the window's own link: the close has begun before the release ends.
        QObject::connect(b.kit.api(), &ApiManager::completed, &context,
                         [&slowRelease] { slowRelease.release(); });
        QVERIFY(quit.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(DeviceManagerFixture::waitIdle(b.f.dm));
        QCOMPARE(b.sent(kBtTypes + Types{0x0030, 0x0038}),
                 (Types{0x0038, 0x0030, 0x0142, 0x0105, 0x0038}));
    }

    // Guards against a new dialog's opening country set overtaking an earlier dialog's stop
    // that waits to be given again: the stop was refused at the end of the command before it
    // (the station's interface gone down meanwhile) and the new dialog opened then, with the
    // manager idle. The set went out at once, before the old test was stopped.
    void newDialogSetWaitsForRefusedStop()
    {
        HeldOnce slowRelease(0x0038, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowRelease.install(b.f.station);
        QVERIFY(btRunningWhileReleaseHeld(b, slowRelease));
        b.button("exitButton")->click();
        QVERIFY(b.waitGone(30000));
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
        QObject context;
        raiseWifiOnFirstStopRefusal(b, context, [&b] {
            b.kit.wizard->setCurrentWidget(b.kit.wizard->mfgTestPage);
            b.dialog = b.kit.wizard->mfgTestPage->dialog();
        });
        slowRelease.release();
        QTRY_VERIFY(b.dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(b.waitSent(0x0003));
        QVERIFY(b.f.waitIdle());
        // The set ends with a hello.
        QCOMPARE(b.sent(kBtTypes + Types{0x0030, 0x0038, 0x0003}),
                 (Types{0x0038, 0x0030, 0x0142, 0x0105, 0x0003}));
        QCOMPARE(countrySets(b), (QList<QByteArray>{hex("00 08 FF 3F 14 41 4C 4C 00 00")}));
        QVERIFY(b.dialog && b.dialog->isVisible());
        QCOMPARE(b.seen(), SeenBoxes{});
    }

    // Guards against a held stop going to the station connected after a loss that no look of
    // the stop saw (lost and connected again while the GUI thread was busy, after the window's
    // restart had cut the loss report the stop listens to): the lost session's BT stop and
    // leave reached the new session, whose link is up again.
    void heldStopNotToNextSession()
    {
        HeldOnce slowStart(0x0140, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(exitWithBtStartHeld(b, slowStart));
        b.kit.postInterfaceChange();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stop.*given up.*station link")));
        // From here to the new session's Wi-Fi up, nothing is delivered on the GUI thread.
        slowStart.release();
        QVERIFY(b.f.dm.wait(20000));
        b.f.station.unplug();
        b.kit.postStationLoss();
        QVERIFY(b.f.station.replug());
        // The window's restart has connected the station again.
        QVERIFY(b.f.dm.wait(20000));
        QVERIFY(b.f.dm.isConnected());
        b.f.dm.wifiInit();
        QVERIFY(b.f.dm.wait(20000));
        QVERIFY(b.f.dm.isWifiInitialised());
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent({0x0142, 0x0105}), Types{});
    }

    // Guards against a dialog that waits in its close for a stop already given up: after the
    // window's restart (which cut the loss report the dialog listens to) the station was lost,
    // the stop gave up, and the dialog stayed on "Stopping..." until its close bounds ended.
    void closingDialogHearsStopGivenUp()
    {
        HeldOnce slowStart(0x0140, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(exitDuringBtStart(b, slowStart));
        auto *stop = b.f.dm.findChild<OwedCommand *>(QStringLiteral("mfgHeldStop"));
        QVERIFY(stop);
        int closedAtStopEnd = -1;
        QObject::connect(stop, &OwedCommand::settled, stop,
                         [&] { closedAtStopEnd = b.finished->count(); });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stop.*given up.*station link")));
        b.kit.postInterfaceChange();
        b.kit.postStationLoss();
        QTRY_VERIFY_WITH_TIMEOUT(closedAtStopEnd >= 0, 20000);
        QCOMPARE(closedAtStopEnd, 1);
        QVERIFY(b.waitGone());
        slowStart.release();
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent({0x0142, 0x0105}), Types{});
    }

    // Guards against a stop handed over inside the report of a station loss: the closing
    // dialog's stop was held for its start's reply, the start had ended (its reply not read
    // yet), and the loss made the dialog go; the stop went out as the dialog let it go, before
    // it heard of the loss itself.
    void stopNotHandedOverIntoLoss()
    {
        HeldOnce slowStart(0x0140, 40000);
        MfgBench b(0xEF);
        const auto unhold = slowStart.install(b.f.station);
        QVERIFY(exitDuringBtStart(b, slowStart));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stop.*given up.*station link")));
        // Nothing delivered between the start's end and the loss.
        slowStart.release();
        QVERIFY(b.f.dm.wait(20000));
        b.kit.postStationLoss();
        QVERIFY(b.waitGone());
        QTRY_VERIFY_WITH_TIMEOUT(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")),
                                 20000);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent({0x0142, 0x0105}), Types{});
    }

    // Guards against a stop given up after its retries leaving Stop disabled and the test taken
    // for stopped: a later Exit sent nothing and the station went on transmitting. Also against
    // a refused stop given again sooner than its retry bound (at the next poll, or a timer that
    // may fire early), which spends its attempts in less than the time they are meant to span:
    // each refusal comes at least the bound after the one before, as the manager's own log
    // times them (a loaded machine can only lengthen a gap).
    void stopGivenUpStaysAvailable()
    {
        MfgBench b(0xEF);
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("BT")));
        b.w<QRadioButton>("btTxRadio")->click();
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.f.waitIdle());
        // With the station's interface released the manager refuses every stop.
        ThreadSpy released(&b.f.dm, &DeviceManager::wifiReleaseOK);
        b.f.dm.wifiRelease();
        QVERIFY(DeviceManagerFixture::waitFor(released));
        b.f.station.clearLog();
        QSignalSpy drops(&b.f.dm, &DeviceManager::commandDropped);
        const auto stopDrops = [&drops] {
            return std::count_if(drops.cbegin(), drops.cend(), [](const QList<QVariant> &d) {
                return d.first().toInt() == DEVICE_CMD_BT_MFG_STOP;
            });
        };
        // The attempts end it, not the stop's life (minutes away).
        QTest::ignoreMessage(QtWarningMsg, "the test's stop was given up: dropped 20 times");
        QElapsedTimer sinceStop;
        sinceStop.start();
        std::optional<RefusalClock> refusals(std::in_place, int(DEVICE_CMD_BT_MFG_STOP));
        b.button("stopButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.status(), QStringLiteral("Station busy, try again"), 20000);
        QCOMPARE(refusals->count(), qsizetype(MfgHeldStop::kStopAttempts));
        const QString early = refusals->gapsUnder(MfgHeldStop::kStopRetryMs);
        refusals.reset();
        QVERIFY2(early.isEmpty(), qPrintable(early));
        // Twenty hand-overs, each given no sooner than the retry bound after the refusal before
        // it; a loaded machine can only lengthen this.
        const qint64 spanMs = sinceStop.elapsed();
        QVERIFY2(spanMs >= (MfgHeldStop::kStopAttempts - 1) * MfgHeldStop::kStopRetryMs,
                 qPrintable(QString::number(spanMs)));
        // Each refused, and no more: the last drop report is posted before the give-up is
        // heard, and the stop has ended.
        QTRY_COMPARE(stopDrops(), 20);
        QTRY_VERIFY(!b.f.dm.findChild<QObject *>(QStringLiteral("mfgHeldStop")));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(stopDrops(), 20);
        QCOMPARE(drops.count(), 20);
        QVERIFY(b.dialog->isRunning());
        QVERIFY(b.button("stopButton")->isEnabled());
        QVERIFY(b.button("exitButton")->isEnabled());
        QCOMPARE(b.sent(kBtTypes), Types{});
        ThreadSpy up(&b.f.dm, &DeviceManager::wifiInitOK);
        b.f.dm.wifiInit();
        QVERIFY(DeviceManagerFixture::waitFor(up));
        QVERIFY(b.f.waitIdle());
        b.button("exitButton")->click();
        QVERIFY(b.waitGone());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kBtTypes), (Types{0x0142, 0x0105}));
    }

    // Exit (or Escape) while the start still runs: the dialog stays, "Stopping..." with Exit off,
    // until the start's reply; then 0x0112 goes out and only then the dialog closes, once.
    void wifiCloseWhileStartRuns_data()
    {
        QTest::addColumn<Action>("close");
        QTest::newRow("exit") << Action([](MfgBench &b) { b.button("exitButton")->click(); });
        QTest::newRow("escape") << Action(
            [](MfgBench &b) { QTest::keyClick(b.dialog.data(), Qt::Key_Escape); });
    }
    void wifiCloseWhileStartRuns()
    {
        QFETCH(Action, close);
        HeldMessage held(0x0110);
        MfgBench b;
        QVERIFY(b.open());
        const auto unhold = held.install(b.f.station);
        b.button("startButton")->click();
        QVERIFY(held.waitEntered());
        close(b);
        QVERIFY(b.dialog && b.dialog->isVisible());
        QCOMPARE(b.finished->count(), 0);
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QVERIFY(!b.button("exitButton")->isEnabled());
        held.release();
        QVERIFY(b.waitGone());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.finished->count(), 1);
        QCOMPARE(b.sent(kWifiTypes), (Types{0x0110, 0x0112}));
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
    }

    // The count box reads the mode that was stopped, not the one chosen since.
    void wifiSensitivityModeAtStop()
    {
        MfgBench b;
        QVERIFY(b.open());
        sb_set_status(b.sb(), 0x0113, 42);
        QVERIFY(b.select("wifiModeCombo", 4));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        b.button("stopButton")->click();
        QVERIFY(b.select("wifiModeCombo", 3)); // changed before the stop's reply
        QTRY_COMPARE(b.boxes.shown().size(), 1);
        QCOMPARE(b.seen(), SeenBoxes{box("Sensitivity test", "Number of packets received: 42")});
    }

    // BT and BLE starts and stops, by radio button and fields.
    void btMessages_data()
    {
        QTest::addColumn<Action>("setup");
        QTest::addColumn<Types>("start");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<Types>("stop");
        // [bd6][hopping][freq][pattern][logical ch][packet type][length LE16][power]
        QTest::newRow("tx") << Action([](MfgBench &b) {
            b.w<QRadioButton>("btTxRadio")->click();
            b.select("btPatternCombo", 9); // 0xF0 8-bit Pattern
            b.select("btTxPowerCombo", 2); // -8 dBm
            b.w<QSpinBox>("btPacketLengthSpin")->setValue(65535);
        }) << Types{0x0100, 0x0140}
                            << hex("112233445600 01 00 09 01 03 FFFF 02") << Types{0x0142, 0x0105};
        // [bd6][period LE16][freq][pattern][logical ch][packet type][length LE16]
        QTest::newRow("rx") << Action([](MfgBench &b) {
            b.w<QRadioButton>("btRxRadio")->click();
            b.w<QSpinBox>("btReportPeriodSpin")->setValue(65535);
            b.select("btFrequencyCombo", 78); // 2480 MHz
            b.select("btPatternCombo", 4);    // PRBS9 Pattern
        }) << Types{0x0100, 0x0141}
                            << hex("112233445600 FFFF 4E 04 01 03 1400") << Types{0x0142, 0x0105};
        // [MHz LE16][mode][modulation][power]
        QTest::newRow("carrier-mhz") << Action([](MfgBench &b) {
            b.w<QRadioButton>("btCarrierRadio")->click();
            b.select("btCarrierFrequencyCombo", 2485);
            b.select("btCarrierModeCombo", 1);
            b.select("btModulationCombo", 1);
        }) << Types{0x0100, 0x0143} << hex("B509 01 01 00")
                                     << Types{0x0144, 0x0105};
        QTest::newRow("dut") << Action(
                                    [](MfgBench &b) { b.w<QRadioButton>("btDutRadio")->click(); })
                             << Types{0x0147} << QByteArray() << Types{0x0148};
        // [mode][index][payload][length]: TX is 2, 2480 MHz is index 39
        QTest::newRow("ble-tx") << Action([](MfgBench &b) {
            b.w<QRadioButton>("bleTxRadio")->click();
            b.select("bleFrequencyCombo", 39);
            b.select("blePayloadCombo", 1);
            b.w<QSpinBox>("blePacketLengthSpin")->setValue(37);
        }) << Types{0x0100, 0x0145}
                                << hex("02 27 01 25") << Types{0x0146, 0x0105};
        QTest::newRow("ble-rx") << Action([](MfgBench &b) {
            b.w<QRadioButton>("bleRxRadio")->click();
        }) << Types{0x0100, 0x0145}
                                << hex("01 00 00 14") << Types{0x0146, 0x0105};
    }
    void btMessages()
    {
        QFETCH(Action, setup);
        QFETCH(Types, start);
        QFETCH(QByteArray, payload);
        QFETCH(Types, stop);
        MfgBench b(0xF6);
        sb_config_set(b.sb(), 1, 0, "11:22:33:44:55:ff", 17);
        QVERIFY(b.open());
        QVERIFY(
            b.showTab(QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("ble"))
                          ? QStringLiteral("BLE")
                          : QStringLiteral("BT")));
        QVERIFY(!b.button("startButton")->isEnabled()); // no radio button checked yet
        setup(b);
        QVERIFY(b.button("startButton")->isEnabled());
        b.button("startButton")->click();
        QCOMPARE(b.status(),
                 QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("ble"))
                     ? QStringLiteral("Initializing BT/BLE...")
                     : QStringLiteral("Initializing BT..."));
        QVERIFY(!b.button("stopButton")->isEnabled());
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QVERIFY(b.button("stopButton")->isEnabled());
        QCOMPARE(b.sent(kBtTypes), start);
        if (!payload.isEmpty())
            QCOMPARE(b.f.station.lastPayload(start.last()), payload);
        QCOMPARE(b.tabsEnabled().count(true), 1);
        b.button("stopButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QVERIFY(!b.button("startButton")->isEnabled());
        QTRY_VERIFY(b.status().isEmpty());
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QCOMPARE(b.sent(kBtTypes), start + stop);
        QCOMPARE(b.tabsEnabled().count(true), 4);
    }

    // A refused start (the test mode refused: -1, or a test status) sends the checked test's
    // stop; the failure text is readable once the stop has restored the tab.
    void btRefused_data()
    {
        QTest::addColumn<bool>("ble");
        QTest::addColumn<uint16_t>("refusedType");
        QTest::addColumn<Types>("sent");
        QTest::addColumn<QString>("failure");
        QTest::newRow("bt-carrier-enter-refused")
            << false << uint16_t(0x0100) << Types{0x0100, 0x0144, 0x0105}
            << QStringLiteral("Can't start BT test");
        QTest::newRow("bt-carrier-test-refused")
            << false << uint16_t(0x0143) << Types{0x0100, 0x0143, 0x0144, 0x0105}
            << QStringLiteral("Can't start BT test");
        QTest::newRow("ble-enter-refused")
            << true << uint16_t(0x0100) << Types{0x0100, 0x0146, 0x0105}
            << QStringLiteral("Can't start BLE test");
    }
    void btRefused()
    {
        QFETCH(bool, ble);
        QFETCH(uint16_t, refusedType);
        QFETCH(Types, sent);
        QFETCH(QString, failure);
        MfgBench b(0xEF);
        QVERIFY(b.open());
        sb_set_status(b.sb(), refusedType, 2);
        QVERIFY(b.showTab(ble ? QStringLiteral("BLE") : QStringLiteral("BT")));
        b.w<QRadioButton>(ble ? "bleTxRadio" : "btCarrierRadio")->click();
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), failure);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kBtTypes), sent);
        QVERIFY(b.button("startButton")->isEnabled());
        QVERIFY(!b.button("stopButton")->isEnabled());
        QCOMPARE(b.tabsEnabled().count(true), 4);
    }

    // BT field rules across radio changes: the transmit-only packet rows, the RX "Fixed
    // Pattern" frequency row, and the fields each test uses.
    void btFieldRules()
    {
        MfgBench b;
        sb_config_set(b.sb(), 1, 0, "11:22:33:44:55:ff", 17);
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("BT")));
        // The station id plus one, with carry.
        QCOMPARE(b.w<QLineEdit>("btAddressEdit")->text(), QStringLiteral("11:22:33:44:56:00"));
        QComboBox *types = b.combo("btPacketTypeCombo");
        QComboBox *freq = b.combo("btFrequencyCombo");
        b.w<QRadioButton>("btTxRadio")->click();
        QCOMPARE(types->itemText(0), QStringLiteral("NULL"));
        QCOMPARE(types->itemText(3), QStringLiteral("DM1"));
        QCOMPARE(types->currentText(), QStringLiteral("DM1"));
        QVERIFY(b.combo("btPatternCombo")->isVisible() &&
                !b.combo("btModulationCombo")->isVisible());
        QVERIFY(freq->isEnabled()); // single frequency
        QVERIFY(b.select("btHoppingCombo", 0));
        QVERIFY(!freq->isEnabled());
        QVERIFY(b.select("btHoppingCombo", 2)); // fixed pattern forces channel and type
        QCOMPARE(b.combo("btLogicalChannelCombo")->currentText(), QStringLiteral("ACL Basic"));
        QCOMPARE(types->currentText(), QStringLiteral("DH1 / 2-DH1"));
        QVERIFY(!types->isEnabled());
        QVERIFY(b.select("btHoppingCombo", 1));
        QVERIFY(b.select("btPacketTypeCombo", 0)); // NULL current when RX takes it away
        b.w<QRadioButton>("btRxRadio")->click();
        b.w<QRadioButton>("btRxRadio")->click();
        QCOMPARE(types->findData(0), -1);
        QCOMPARE(types->currentText(), QStringLiteral("DM1"));
        QCOMPARE(freq->count(), 80);
        QCOMPARE(freq->itemData(79).toInt(), 240);
        QVERIFY(b.w<QSpinBox>("btReportPeriodSpin")->isEnabled());
        QVERIFY(b.select("btFrequencyCombo", 240));
        QVERIFY(!b.combo("btLogicalChannelCombo")->isEnabled());
        QCOMPARE(types->currentText(), QStringLiteral("DH1 / 2-DH1"));
        b.w<QRadioButton>("btCarrierRadio")->click();
        QVERIFY(!freq->isVisible() && b.combo("btCarrierFrequencyCombo")->isVisible());
        QVERIFY(b.combo("btModulationCombo")->isVisible());
        QVERIFY(!b.combo("btModulationCombo")->isEnabled()); // Unmodulated
        QVERIFY(b.select("btCarrierModeCombo", 2));
        QVERIFY(b.combo("btModulationCombo")->isEnabled());
        b.w<QRadioButton>("btTxRadio")->click();
        QCOMPARE(freq->count(), 79);
        b.w<QRadioButton>("btDutRadio")->click();
        QVERIFY(!b.w<QLineEdit>("btAddressEdit")->isEnabled());
        QVERIFY(!b.combo("btPatternCombo")->isEnabled());
        QVERIFY(b.button("startButton")->isEnabled());
    }

    // The RF start: band set (when the product has a band box), reboot, the reconnection's
    // identity read and Wi-Fi init, then the request with the channel's item data.
    void rfMessages_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("channel"); // item data; -1 leaves it
        QTest::addColumn<bool>("modulation");
        QTest::addColumn<QString>("band");
        QTest::addColumn<Types>("sent");
        QTest::addColumn<QByteArray>("requestPayload");
        const Types reboot = {0x0017, 0x0030};
        QTest::newRow("f7-tx-packet-shown-0")
            << 0xF7 << 3 << 9 << true << QString() << reboot + Types{0x0138} << hex("02 00");
        QTest::newRow("ec-rx-packet-ch9")
            << 0xEC << 4 << 9 << true << QStringLiteral("ALL")
            << Types{0x0022, 0x0022} + reboot + Types{0x0138} << hex("01 03");
        QTest::newRow("ec-tx-permanent-ch9")
            << 0xEC << 1 << 9 << true << QStringLiteral("ALL")
            << Types{0x0022, 0x0022} + reboot + Types{0x0133} << QByteArray();
        QTest::newRow("f6-tx-unmodulated-us")
            << 0xF6 << 1 << -1 << false << QStringLiteral("US")
            << Types{0x0022, 0x0022} + reboot + Types{0x0136} << QByteArray();
        QTest::newRow("f6-packet-ch5")
            << 0xF6 << 3 << -1 << true << QStringLiteral("SG")
            << Types{0x0022, 0x0022} + reboot + Types{0x0138} << hex("02 05");
        QTest::newRow("normal-no-request") << 0xF4 << 0 << -1 << true << QStringLiteral("ALL")
                                           << Types{0x0022, 0x0022} + reboot << QByteArray();
        QTest::newRow("tx-permanent-ch9-unmodulated")
            << 0xF5 << 1 << 9 << false << QStringLiteral("US")
            << Types{0x0022, 0x0022} + reboot + Types{0x0137} << QByteArray();
        QTest::newRow("fe-no-boxes")
            << 0xFE << 4 << -1 << true << QString() << reboot + Types{0x0138} << hex("01 05");
    }
    void rfMessages()
    {
        QFETCH(int, productId);
        QFETCH(int, mode);
        QFETCH(int, channel);
        QFETCH(bool, modulation);
        QFETCH(QString, band);
        QFETCH(Types, sent);
        QFETCH(QByteArray, requestPayload);
        MfgBench b(productId);
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("RF")));
        QVERIFY(b.select("rfModeCombo", mode));
        if (channel >= 0)
            QVERIFY(b.select("rfChannelCombo", channel));
        if (b.w<QCheckBox>("rfDataModulationCheck")->isChecked() != modulation)
            b.w<QCheckBox>("rfDataModulationCheck")->click();
        QCOMPARE(b.combo("rfBandCombo") != nullptr, !band.isEmpty());
        if (!band.isEmpty())
            QVERIFY(b.select("rfBandCombo", band));
        b.button("startButton")->click();
        QVERIFY(!b.button("exitButton")->isEnabled());
        QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
        QCOMPARE(b.seen(), SeenBoxes{box("RF Manufacturing tests",
                                         "The product will enter the selected mode in a few "
                                         "seconds.")});
        QVERIFY(b.button("exitButton")->isEnabled());
        QCOMPARE(b.sent(kRfTypes), sent);
        if (!band.isEmpty()) {
            QByteArray country = band.toLatin1();
            country.append(QByteArray(4 - country.size(), '\0'));
            QCOMPARE(b.f.station.payloads(0x0022).first(),
                     hex("00 08 FF 3F 14") + country + QByteArray(1, '\0'));
        }
        if (!requestPayload.isEmpty())
            QCOMPARE(b.f.station.lastPayload(0x0138), requestPayload);
        // The reconnection read the identity again (hello and the identity items).
        QVERIFY(b.f.station.count(0x0003) >= 1);
        const bool packet = mode >= 3;
        QCOMPARE(b.button("stopButton")->isEnabled(), packet);
        QCOMPARE(b.button("startButton")->isEnabled(), !packet);
        QCOMPARE(b.tabsEnabled().count(true), packet ? 1 : b.tabsEnabled().size());
    }

    // The packet receive result: the packet error rate in single precision, or that nothing
    // arrived; a transmit packet test shows no box.
    void rfPacketResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<uint>>("stats");
        QTest::addColumn<SeenBoxes>("boxes");
        QTest::newRow("rx-per") << 4 << QList<uint>{0, 999, 997}
                                << SeenBoxes{box("Sensitivity test", "PER: 0.300003%")};
        QTest::newRow("rx-no-packets")
            << 4 << QList<uint>{10, 9, 0}
            << SeenBoxes{box("Sensitivity test", "PER: n/a (no packets)")};
        QTest::newRow("tx-no-box") << 3 << QList<uint>{0, 999, 997} << SeenBoxes{};
    }
    void rfPacketResult()
    {
        QFETCH(int, mode);
        QFETCH(QList<uint>, stats);
        QFETCH(SeenBoxes, boxes);
        MfgBench b;
        QVERIFY(b.open());
        sb_set_rf_stats(b.sb(), stats[0], stats[1], stats[2]);
        QVERIFY(b.showTab(QStringLiteral("RF")));
        QVERIFY(b.select("rfModeCombo", mode));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
        b.boxes.clear();
        b.button("stopButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Stopping..."));
        QVERIFY(!b.button("exitButton")->isEnabled());
        QTRY_VERIFY(b.button("exitButton")->isEnabled());
        QCOMPARE(b.seen(), boxes);
        QVERIFY(b.button("startButton")->isEnabled());
        QCOMPARE(b.tabsEnabled().count(true), 3);
        QCOMPARE(b.f.station.count(0x0139), 1u);
    }

    // The keep-alive resumes after the band reboot, and no link of the dialog outlives it.
    void rfKeepAliveAndLinks()
    {
        MfgBench b;
        DeviceManager::Timings t = DeviceManagerFixture::testTimings();
        t.keepAliveMs = 150;
        b.f.dm.setTimings(t);
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("RF")));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
        b.f.station.clearLog();
        QVERIFY(waitUntil([&] { return b.f.station.count(0x0000) >= 2; }));
        b.button("exitButton")->click();
        QVERIFY(b.waitGone());
        // Without the dialog a getDeviceIDs is only that: no Wi-Fi init follows it.
        QVERIFY(b.f.waitIdle());
        b.f.station.clearLog();
        ThreadSpy ids(&b.f.dm, &DeviceManager::deviceGotIDs);
        b.f.dm.getDeviceIDs();
        QVERIFY(DeviceManagerFixture::waitFor(ids));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.f.station.count(0x0030), 0u);
    }

    // Field rules of the RF tab, with a product without band or channel box.
    void rfFieldRules_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("channelEnabled");
        QTest::addColumn<bool>("modulationEnabled");
        QTest::newRow("normal") << 0xF4 << 0 << false << false;
        QTest::newRow("tx-permanent") << 0xF4 << 1 << true << true;
        QTest::newRow("rx-permanent") << 0xF4 << 2 << false << false;
        QTest::newRow("tx-packet") << 0xF4 << 3 << true << false;
        QTest::newRow("rx-packet") << 0xF4 << 4 << true << false;
        QTest::newRow("fe-tx-permanent") << 0xFE << 1 << true << true;
        QTest::newRow("fe-normal") << 0xFE << 0 << false << false;
    }
    void rfFieldRules()
    {
        QFETCH(int, productId);
        QFETCH(int, mode);
        QFETCH(bool, channelEnabled);
        QFETCH(bool, modulationEnabled);
        MfgBench b(productId);
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("RF")));
        QCheckBox *mod = b.w<QCheckBox>("rfDataModulationCheck");
        QVERIFY(b.select("rfModeCombo", 1));
        mod->click(); // unchecked in mode 1
        if (QComboBox *ch = b.combo("rfChannelCombo"))
            ch->setCurrentIndex(1);
        QVERIFY(b.select("rfModeCombo", mode));
        QCOMPARE(mod->isEnabled(), modulationEnabled);
        QCOMPARE(mod->isChecked(), mode == 1 ? false : true);
        if (QComboBox *ch = b.combo("rfChannelCombo")) {
            QCOMPARE(ch->isEnabled(), channelEnabled);
            QCOMPARE(ch->currentIndex(), channelEnabled ? 1 : 0);
        }
        QVERIFY(b.button("startButton")->isEnabled());
    }

    // A station that never answers the request: the tab waits at its text with Exit off; the
    // window's close still closes the dialog.
    void rfRequestUnanswered()
    {
        MfgBench b;
        QVERIFY(b.open());
        sb_add_fault(b.sb(), 0x0133, 1, SB_FAULT_NO_REPLY, 0);
        QVERIFY(b.showTab(QStringLiteral("RF")));
        QVERIFY(b.select("rfModeCombo", 1));
        QVERIFY(b.select("rfChannelCombo", 9));
        b.button("startButton")->click();
        QVERIFY(b.waitSent(0x0133));
        QTRY_COMPARE(b.status(), QStringLiteral("Starting RF test..."));
        QVERIFY(!b.button("exitButton")->isEnabled());
        b.dialog->close();
        // The held stop is waited for one more close bound before the dialog goes without it.
        QVERIFY(b.waitGone(20000));
        QCOMPARE(b.finished->count(), 1);
    }

    // A station that does not come back from the band reboot: the tab waits at its text with
    // Exit off, the window's close still closes the dialog, and nothing of it is left on the
    // manager for the reconnection.
    void rfRebootNeverReturns()
    {
        MfgBench b;
        QVERIFY(b.open());
        b.f.station.setRebootNeverReturns(true);
        QVERIFY(b.showTab(QStringLiteral("RF")));
        b.button("startButton")->click();
        QVERIFY(waitUntil([&] { return b.f.station.reboots() == 1; }));
        QTRY_COMPARE(b.status(), QStringLiteral("Updating base..."));
        QVERIFY(!b.button("exitButton")->isEnabled());
        QVERIFY(!b.button("startButton")->isEnabled());
        b.dialog->close();
        QVERIFY(b.waitGone());
        QCOMPARE(b.finished->count(), 1);
    }

    // The close paths: the stop of a running test goes out, nothing when idle; the dialog
    // closes once and is deleted.
    void closePaths_data()
    {
        QTest::addColumn<Action>("start");
        QTest::addColumn<Action>("close");
        QTest::addColumn<Types>("stops");
        const Action idle = [](MfgBench &) {};
        const Action wifi = [](MfgBench &b) {
            b.button("startButton")->click();
            QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        };
        // A permanent RF mode keeps running after its start: Exit sends the packet stop.
        const Action rfPermanent = [](MfgBench &b) {
            b.showTab(QStringLiteral("RF"));
            b.select("rfModeCombo", 2);
            b.button("startButton")->click();
            QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
        };
        const Action exitButton = [](MfgBench &b) { b.button("exitButton")->click(); };
        const Action window = [](MfgBench &b) { b.dialog->close(); };
        const Action escape = [](MfgBench &b) { QTest::keyClick(b.dialog.data(), Qt::Key_Escape); };
        QTest::newRow("exit-idle") << idle << exitButton << Types{};
        QTest::newRow("exit-running") << wifi << exitButton << Types{0x0112};
        QTest::newRow("exit-rf-permanent") << rfPermanent << exitButton << Types{0x0139};
        QTest::newRow("window-idle") << idle << window << Types{};
        QTest::newRow("window-running") << wifi << window << Types{0x0112};
        QTest::newRow("escape-idle") << idle << escape << Types{};
        QTest::newRow("escape-running") << wifi << escape << Types{0x0112};
    }
    void closePaths()
    {
        QFETCH(Action, start);
        QFETCH(Action, close);
        QFETCH(Types, stops);
        MfgBench b;
        QVERIFY(b.open());
        start(b);
        close(b);
        QVERIFY(b.waitGone());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.finished->count(), 1);
        QCOMPARE(b.finished->first().first().toInt(), 0);
        QCOMPARE(b.sent({0x0112, 0x0139}), stops);
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
    }

    // RF non-packet start, then a tab change: nothing runs any more, so Exit sends nothing.
    void rfTabChangeClearsRunning()
    {
        MfgBench b;
        QVERIFY(b.open());
        QVERIFY(b.showTab(QStringLiteral("RF")));
        QVERIFY(b.select("rfModeCombo", 2));
        b.button("startButton")->click();
        QTRY_COMPARE(b.status(), QStringLiteral("RF Test started"));
        QVERIFY(b.dialog->isRunning());
        QVERIFY(b.showTab(QStringLiteral("Wi-Fi")));
        b.button("exitButton")->click();
        QVERIFY(b.waitGone());
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.f.station.count(0x0139), 0u);
    }

    // A failed test command (a malformed reply, or an RF request the station refuses): the
    // critical box, no stop, closed, and the wizard on its final page.
    void mfgErrorTrue_data()
    {
        QTest::addColumn<Action>("fail");
        QTest::addColumn<Types>("sent");
        QTest::newRow("wifi-malformed-reply") << Action([](MfgBench &b) {
            sb_add_fault(b.sb(), 0x0110, 1, SB_FAULT_WRONG_LENGTH, 0);
        }) << Types{0x0110};
        QTest::newRow("rf-refused") << Action([](MfgBench &b) {
            sb_set_status(b.sb(), 0x0134, 3);
            b.showTab(QStringLiteral("RF"));
            b.select("rfModeCombo", 2);
        }) << Types{0x0134};
    }
    void mfgErrorTrue()
    {
        QFETCH(Action, fail);
        QFETCH(Types, sent);
        MfgBench b;
        QVERIFY(b.open());
        fail(b);
        b.button("startButton")->click();
        QVERIFY(b.waitGone());
        QCOMPARE(b.seen().last(),
                 box("Manufacturing tests",
                     "We were unable to launch manufacturing tests. It is most likely that "
                     "manufacturing tests are not available on this product."));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(kWifiTypes + Types{0x0134, 0x0139}), sent);
        QCOMPARE(b.finished->count(), 1);
        QVERIFY(b.kit.waitForPage(&b.kit.wizard->endPage));
    }

    // The station lost while one of the dialog's boxes is open: the dialog closes at once and
    // once, the box loop returns on a live dialog, and the deletion follows (ASan watches).
    void lostDuringBox_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<Action>("reach");
        QTest::newRow("sensitivity-box")
            << QStringLiteral("Sensitivity test") << Action([](MfgBench &b) {
                   b.select("wifiModeCombo", 4);
                   b.button("startButton")->click();
                   QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
                   b.button("stopButton")->click();
               });
        QTest::newRow("rf-info-box")
            << QStringLiteral("RF Manufacturing tests") << Action([](MfgBench &b) {
                   b.showTab(QStringLiteral("RF"));
                   b.button("startButton")->click();
               });
        QTest::newRow("critical-box")
            << QStringLiteral("Manufacturing tests") << Action([](MfgBench &b) {
                   sb_add_fault(b.sb(), 0x0110, 1, SB_FAULT_WRONG_LENGTH, 0);
                   b.button("startButton")->click();
               });
    }
    void lostDuringBox()
    {
        QFETCH(QString, boxText);
        QFETCH(Action, reach);
        MfgBench b;
        QVERIFY(b.open());
        bool closedInBox = false;
        b.boxes.answer(boxText, QMessageBox::Ok, [&] {
            loseStation(b);
            // Events keep flowing inside the box: the dialog finishes there, and is still
            // there once the deferred deletions have run.
            (void)QTest::qWaitFor([&] { return b.finished->count() == 1; }, 10000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closedInBox = b.finished->count() == 1 && !b.dialog.isNull();
        });
        reach(b);
        QVERIFY(b.waitGone());
        QVERIFY(closedInBox);
        QCOMPARE(b.finished->count(), 1);
    }

    // Deferred tests: the record (type word, size, the message the direct command would
    // send, a pad byte for an odd size) goes to the station instead of the test.
    void deferredRecord_data()
    {
        QTest::addColumn<Action>("setup");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("wifi") << Action([](MfgBench &) {})
                              << hex("0000 1100 1001 0D00 02 0D 09 14 00 E8030000 00000000 00");
        QTest::newRow("bt-carrier") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("BT"));
            b.w<QRadioButton>("btCarrierRadio")->click();
        }) << hex("0100 0900 4301 0500 6009 00 00 00 00");
        QTest::newRow("rf-rx-permanent") << Action([](MfgBench &b) {
            b.showTab(QStringLiteral("RF"));
            b.select("rfModeCombo", 2);
        }) << hex("0200 0400 3401 0000");
    }
    void deferredRecord()
    {
        QFETCH(Action, setup);
        QFETCH(QByteArray, record);
        MfgBench b;
        QVERIFY(b.open());
        setup(b);
        b.w<QCheckBox>("deferredCheck")->setChecked(true);
        b.button("startButton")->click();
        QCOMPARE(b.status(), QStringLiteral("Please wait..."));
        QTRY_COMPARE(b.boxes.shown().size(), 1);
        QCOMPARE(
            b.boxes.shown().first().text,
            QStringLiteral("Setting saved. The test will be launched once the product has been "
                           "power-cycled. Don't disconnect the product from the computer until "
                           "told to do so."));
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.f.station.payloads(0x0022).last(), hex("00 28") + record);
        QCOMPARE(b.sent(kWifiTypes + kBtTypes + Types{0x0017}), Types{});
        QTRY_VERIFY(b.button("startButton")->isEnabled());
    }

    // ---- the keyboard ----

    // The Wi-Fi and BT tests by keyboard alone: the tab by the arrows, the BT test chosen by
    // Tab and Space, Start by Space, and once the test runs the next Space stops it (Return
    // presses nothing), the dialog still open and the focus back on Start. Guards against
    // Start handing the focus on to Exit (Stop still disabled when Start disables itself),
    // where the operator's "stop it" Space ends factory mode with the radio on.
    void spaceStartsAndStops_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<Types>("types"); // the tab's station messages
        QTest::newRow("wifi") << QStringLiteral("Wi-Fi") << kWifiTypes;
        QTest::newRow("bt") << QStringLiteral("BT") << kBtTypes;
    }
    void spaceStartsAndStops()
    {
        QFETCH(QString, tab);
        QFETCH(Types, types);
        MfgBench b;
        QVERIFY(openActive(b));
        QVERIFY(toTab(b, tab));
        if (tab == QLatin1String("BT")) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), b.w<QWidget>("btTxRadio"));
            press(Qt::Key_Space);
            QVERIFY(b.w<QRadioButton>("btTxRadio")->isChecked());
        }
        for (int i = 0; i < 20 && QApplication::focusWidget() != b.button("startButton"); i++)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b.button("startButton"));

        press(Qt::Key_Space);
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QTRY_COMPARE(QApplication::focusWidget(), b.button("stopButton"));
        QVERIFY(b.f.waitIdle());
        const qsizetype started = b.sent(types).size();
        QVERIFY(started > 0);
        press(Qt::Key_Return);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(types).size(), started);
        QVERIFY(b.dialog->isRunning());

        press(Qt::Key_Space);
        QTRY_VERIFY(b.button("startButton")->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), b.button("startButton"));
        QVERIFY(b.f.waitIdle());
        QVERIFY(b.sent(types).size() > started);
        QVERIFY(!b.dialog->isRunning());
        QVERIFY(b.dialog->isVisible());
        QCOMPARE(b.finished->count(), 0);
    }

    // Tab follows the screen on the Wi-Fi and BT tabs: the tab bar, the tab's test choice and
    // fields top to bottom and left to right, then Start, Stop and Exit; Tab into the choices
    // lands on the chosen one, and the arrows move among them as they stand. Guards against Tab
    // going from the tab bar to the frame's buttons first (they are made before the tabs), and
    // the BT choices visited in the order they were made rather than shown.
    void tabFollowsScreen_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QStringList>("arrows"); // key, then the choice that has the focus
        // Stop is disabled while no test runs, so Tab passes it.
        const QStringList wifi{
            "tabBar",        "wifiModeCombo",    "wifiInfiniteCheck",  "wifiPacketLengthSpin",
            "wifiRateCombo", "wifiChannelCombo", "wifiBandwidthCombo", "wifiPowerCombo",
            "startButton",   "exitButton"};
        const QStringList bt{"tabBar",
                             "btRxRadio",
                             "btAddressEdit",
                             "btReportPeriodSpin",
                             "btFrequencyCombo",
                             "btPatternCombo",
                             "btLogicalChannelCombo",
                             "btPacketTypeCombo",
                             "btPacketLengthSpin",
                             "startButton",
                             "exitButton"};
        QTest::newRow("wifi") << QStringLiteral("Wi-Fi") << wifi << QStringList{};
        QTest::newRow("bt") << QStringLiteral("BT") << bt
                            << QStringList{"Left btCarrierRadio", "Left btTxRadio",
                                           "Right btCarrierRadio", "Right btRxRadio",
                                           "Right btDutRadio"};
    }
    void tabFollowsScreen()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, stops);
        QFETCH(QStringList, arrows);
        MfgBench b;
        QVERIFY(openActive(b));
        QVERIFY(toTab(b, tab));
        QTabBar *bar = b.w<QTabWidget>("tabWidget")->tabBar();
        const tabround::Namer name = [bar](QWidget *w) {
            if (w == bar)
                return QStringLiteral("tabBar");
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                return spin->objectName();
            return w->objectName();
        };
        if (tab == QLatin1String("BT")) {
            // "RX test" chosen as the operator does: into the choices, right twice, Space.
            press(Qt::Key_Tab);
            press(Qt::Key_Right);
            press(Qt::Key_Right);
            press(Qt::Key_Space);
            QVERIFY(b.w<QRadioButton>("btRxRadio")->isChecked());
            bar->setFocus(Qt::BacktabFocusReason);
        }
        QCOMPARE(QApplication::focusWidget(), bar);
        QList<QWidget *> round = tabround::walk();
        QVERIFY(!round.isEmpty());
        QCOMPARE(tabround::names(round, name), stops);
        const QString jump = tabround::outOfScreenOrder(round, name);
        QVERIFY2(jump.isEmpty(), qPrintable(jump));

        if (arrows.isEmpty())
            return;
        press(Qt::Key_Tab); // into the choices, on the chosen one
        for (const QString &step : arrows) {
            const QStringList parts = step.split(QLatin1Char(' '));
            press(parts[0] == QLatin1String("Left") ? Qt::Key_Left : Qt::Key_Right);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->objectName() == parts[1], qPrintable(step));
            QVERIFY2(qobject_cast<QRadioButton *>(focus)->isChecked(), qPrintable(step));
        }
    }

private:
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // The dialog open and the active window, keys going to its focus. The window is made
    // active first, so that its own activation cannot come after the dialog's.
    static bool openActive(MfgBench &b)
    {
        return QTest::qWaitForWindowActive(b.kit.wizard.get()) && b.open() &&
               QTest::qWaitFor([&] { return QApplication::activeWindow() == b.dialog; });
    }
    // The tab of this label made current from the tab bar by the arrow keys, the focus on the
    // tab bar.
    static bool toTab(MfgBench &b, const QString &label)
    {
        auto *tabs = b.w<QTabWidget>("tabWidget");
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < tabs->count() && tabs->tabText(tabs->currentIndex()) != label; i++)
            press(Qt::Key_Right);
        return tabs->tabText(tabs->currentIndex()) == label &&
               QApplication::focusWidget() == tabs->tabBar();
    }
};

QTEST_MAIN(TestMfgDialog)
#include "tst_mfgtest_dialog.moc"
