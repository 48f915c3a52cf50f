// Where the focus goes when a box closes or a wait ends, as a listener hears it: once, to where
// the user goes on. The real window over the simulated station and the fake cloud
// (WifiPageRig); its boxes open as windows of their own, take the keys from the wizard and give
// them back as a desktop does: the window manager activates the wizard again as the box goes,
// and the toolkit then focuses the wizard's focus widget once more.
#include <QAccessible>
#include <QApplication>
#include <QMap>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include "ReadAloud.h"
#include "WaitTextFocus.h"
#include "WifiPageRig.h"

using namespace wifitest;

namespace {

const QString kWpaKey = QStringLiteral("correct horse");

// Answers every box as a user on a desktop does: the box is shown and takes the keys, then is
// closed with Ok (Yes where offered) and the window behind it takes the keys again. The focus
// log is emptied as each box closes, so it holds what was heard from the last close on.
class DesktopBoxes
{
public:
    explicit DesktopBoxes(readaloud::FocusLog &heard) : log(heard)
    {
        SafeMessageBox::setRunner([this](SafeMessageBox &box) { return run(box); });
    }
    ~DesktopBoxes() { SafeMessageBox::setRunner(SafeMessageBox::Runner()); }
    DesktopBoxes(const DesktopBoxes &) = delete;
    DesktopBoxes &operator=(const DesktopBoxes &) = delete;

    // Runs while a box of this text is open (before it is answered).
    QMap<QString, std::function<void()>> whileOpen;
    QStringList texts;
    int closed = 0;
    bool activated = true; // every shown box took the keys

private:
    int run(SafeMessageBox &box)
    {
        texts << box.text();
        QWidget *behind = box.parentWidget() ? box.parentWidget()->window() : nullptr;
        if (const auto action = whileOpen.value(box.text()))
            action();
        box.show();
        box.activateWindow();
        activated = takesKeys(&box) && activated;
        log.clear();
        box.hide();
        ++closed;
        // The window manager gives the window behind the keys back before the box's call has
        // returned to the page.
        if (behind) {
            behind->activateWindow();
            activated = takesKeys(behind) && activated;
        }
        return (box.standardButtons() & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    static bool takesKeys(QWidget *w)
    {
        return QTest::qWaitFor([w] {
            return QGuiApplication::focusWindow() == w->windowHandle() &&
                   QApplication::activeWindow() == w;
        });
    }
    readaloud::FocusLog &log;
};

// The events up to and including the first one on a widget inside within (all when none is).
QList<readaloud::HeardFocus> upTo(const readaloud::FocusLog &log, const QWidget *within)
{
    QList<readaloud::HeardFocus> out;
    for (const readaloud::HeardFocus &h : log.events()) {
        out << h;
        if (h.widget && within->isAncestorOf(h.widget))
            break;
    }
    return out;
}

QString describe(const QList<readaloud::HeardFocus> &events)
{
    QStringList out;
    for (const readaloud::HeardFocus &h : events)
        out << h.objectName + (h.showing ? QString() : QStringLiteral("(hidden)")) +
                   (h.heardName.isEmpty() ? QStringLiteral(" ''") : QString());
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestFocusAfterBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void stationDetectedBoxHeardOnceOnTheWifiPage_data();
    void stationDetectedBoxHeardOnceOnTheWifiPage();
    void joinRefusalHeardOnceWhereTheUserGoesOn_data();
    void joinRefusalHeardOnceWhereTheUserGoesOn();
    void secondVisitAfterUnplugHeardOnce();

private:
    // The window shown and active.
    static bool showWindow(WifiPageRig &rig);
};

void TestFocusAfterBox::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

bool TestFocusAfterBox::showWindow(WifiPageRig &rig)
{
    rig.wizard->show();
    return QTest::qWaitForWindowActive(rig.wizard);
}

void TestFocusAfterBox::stationDetectedBoxHeardOnceOnTheWifiPage_data()
{
    QTest::addColumn<bool>("stored"); // a working Ethernet configuration is on the station
    QTest::addColumn<int>("boxRow");
    QTest::newRow("nothing-stored") << false << 100;
    QTest::newRow("working-configuration-replaced") << true << 71;
}

// "Congratulations, your Weather Station has been detected!" (or, with a working stored
// configuration, the question whether to keep it, answered Yes) closes while the page still
// readies the station's Wi-Fi; the next thing heard is the Wi-Fi page. Guards against the
// page's "Station connected, please wait..." heard again as the window gets the keys back.
void TestFocusAfterBox::stationDetectedBoxHeardOnceOnTheWifiPage()
{
    QFETCH(bool, stored);
    QFETCH(int, boxRow);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    if (stored) {
        // Ethernet with DHCP, marked as having worked.
        QByteArray config(130, '\0');
        config[128] = 1;
        sb_config_set(rig.sb(), 7, 0, config.constData(), size_t(config.size()));
        sb_config_set(rig.sb(), 30, 0, "\0\0", 2);
    }
    readaloud::FocusLog heard;
    DesktopBoxes boxes(heard);
    QVERIFY(showWindow(rig));
    rig.wizard->setCurrentWidget(&rig.wizard->connectionPage);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.closed, 1, 20000);
    QVERIFY(boxes.activated);
    QCOMPARE(boxes.texts.first(), row(boxRow));
    QTRY_VERIFY_WITH_TIMEOUT(rig.page()->isAncestorOf(QApplication::focusWidget()), 20000);
    const QList<readaloud::HeardFocus> first = upTo(heard, rig.page());
    QVERIFY2(first.size() == 1 && rig.page()->isAncestorOf(first.first().widget),
             qPrintable(describe(first)));
    QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    QVERIFY(rig.waitScanned());
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

void TestFocusAfterBox::joinRefusalHeardOnceWhereTheUserGoesOn_data()
{
    QTest::addColumn<int>("request"); // the station request that refuses
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("boxRow");
    QTest::addColumn<QString>("target");
    QTest::newRow("wrong-key") << int(WifiPageRig::kJoin) << 8 << 92 << "keyEdit";
    QTest::newRow("server-unreachable") << int(WifiPageRig::kCheck) << -25 << 69 << "networkList";
}

// A refused join's box closes and the focus goes once to where the user goes on: the key after
// a wrong key, the list after a server the station cannot reach. Guards against the join's
// status ("Connecting...", or the same line emptied) heard again as the window gets the keys
// back, though nothing connects any more, before the field or the list.
void TestFocusAfterBox::joinRefusalHeardOnceWhereTheUserGoesOn()
{
    QFETCH(int, request);
    QFETCH(int, status);
    QFETCH(int, boxRow);
    QFETCH(QString, target);
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), uint16_t(request), 1, SB_FAULT_STATUS, status);
    QVERIFY(rig.start());
    QVERIFY(showWindow(rig));
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.clickRow(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    QLineEdit *key = rig.edit("keyEdit");
    QCOMPARE(QApplication::focusWidget(), key);
    readaloud::FocusLog heard;
    DesktopBoxes boxes(heard);
    QTest::keyClick(key, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.closed, 1, 20000);
    QVERIFY(boxes.activated);
    QCOMPARE(boxes.texts.first(), row(boxRow));
    QTRY_COMPARE(QApplication::focusWidget(), rig.widget(target.toLatin1().constData()));
    QVERIFY(rig.waitIdle());
    QVERIFY2(heard.objectNames() == QStringList{target}, qPrintable(heard.describe()));
    QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    rig.wizard->hide();
}

// The station is pulled during the join and put back while the window says it was lost; the
// setup runs again to the Wi-Fi page, whose second visit is heard as its first: the scan, then
// the list. Guards against the connection page's wait heard again as the station-detected box
// closes, against a focus that walks over the list while it is not showing, and against the
// rows of the first visit's scan, the chosen one above another, heard as they are cleared
// behind the connection page (the list tells the bus of each new current row).
void TestFocusAfterBox::secondVisitAfterUnplugHeardOnce()
{
    // Every wait's text would take the focus only much later than its answer: the scan that
    // ends at once is heard only on the list.
    WaitTextFocus::setDelay(600000);
    const auto usualDelay = qScopeGuard([] { WaitTextFocus::setDelay(-1); });
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    rig.addNetwork("Cafe", 0x84, 40);
    readaloud::FocusLog heard;
    DesktopBoxes boxes(heard);
    boxes.whileOpen.insert(row(25), [&rig] { QVERIFY(rig.station.replug()); });
    QVERIFY(rig.start());
    QVERIFY(showWindow(rig));
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.clickRow(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_NO_REPLY, 0);
    const unsigned joins = rig.count(WifiPageRig::kJoin);
    QTest::keyClick(rig.edit("keyEdit"), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(rig.count(WifiPageRig::kJoin) > joins, 10000);
    rig.station.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.closed, 2, 30000);
    QVERIFY(boxes.activated);
    QCOMPARE(boxes.texts, (QStringList{row(25), row(100)}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.wizard->currentPage(), static_cast<WizardPage *>(rig.page()), 20000);
    QVERIFY(rig.waitScanned());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rig.list()));
    // From the station-detected box's close: the Wi-Fi page's list, once; nothing of the
    // connection page, nothing hidden, not the scan that ended at once.
    const QStringList names = heard.objectNames();
    QVERIFY2(names == QStringList{rig.list()->objectName()},
             qPrintable(heard.describe()));
    QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

QTEST_MAIN(TestFocusAfterBox)
#include "tst_focusafterbox.moc"
