// The Wi-Fi page by keyboard and as a listener hears it: its buttons under Return, where the
// focus goes during its waits, what its refusals read and how its list shows the focus. The
// real window over the simulated station and the fake cloud (WifiPageRig).
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

#include "ReadAloud.h"
#include "WaitTextFocus.h"
#include "WifiPageRig.h"

using namespace wifitest;

namespace {

const QString kWpaKey = QStringLiteral("correct horse");

// Two pictures of one size that differ nowhere by more than a gradient's rounding.
bool looksAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 ||
                qAbs(qBlue(p) - qBlue(q)) > 8)
                return false;
        }
    return true;
}

// How long a wait lasts before its text takes the focus, for one test.
class WaitTextDelay
{
public:
    explicit WaitTextDelay(int ms) { WaitTextFocus::setDelay(ms); }
    ~WaitTextDelay() { WaitTextFocus::setDelay(-1); }
    WaitTextDelay(const WaitTextDelay &) = delete;
    WaitTextDelay &operator=(const WaitTextDelay &) = delete;
};

// Longer than any answer of the simulated station: the wait ends before its text would speak.
constexpr int kAnswerFirstMs = 600000;

} // namespace

class TestWifiPageFocus : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void buttonsPressedByReturn_data();
    void buttonsPressedByReturn();
    void refusalReadWithItsField_data();
    void refusalReadWithItsField();
    void waitHeardOnItsStatus_data();
    void waitHeardOnItsStatus();
    void waitEndedAtOnceHeardOnlyWhereTheUserGoesOn_data();
    void waitEndedAtOnceHeardOnlyWhereTheUserGoesOn();
    void heldWaitHeardOnItsTextThenWhereTheUserGoesOn();
    void listShowsTheFocusWithNoRowChosen_data();
    void listShowsTheFocusWithNoRowChosen();
    void staticEntryBackHeardOnce_data();
    void staticEntryBackHeardOnce();

private:
    // The rig shown and active, scanned; state: list (a network chosen, its key typed),
    // hidden (the hidden network's name typed), static (the static entry after a refused
    // DHCP).
    bool reach(WifiPageRig &rig, const QString &state);
};

void TestWifiPageFocus::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

bool TestWifiPageFocus::reach(WifiPageRig &rig, const QString &state)
{
    rig.addNetwork("Home", 0x84, 60);
    if (state == QLatin1String("static"))
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    if (!rig.start())
        return false;
    rig.wizard->show();
    if (!QTest::qWaitForWindowActive(rig.wizard) || !rig.enterAndScan())
        return false;
    if (state == QLatin1String("list") || state == QLatin1String("static")) {
        if (!rig.clickRow(QStringLiteral("Home")))
            return false;
        rig.typeKey(kWpaKey);
    }
    if (state == QLatin1String("static")) {
        rig.button("wifiConnectButton")->click();
        return QTest::qWaitFor(
            [&] {
                return rig.staticIp()->isVisible() && rig.button("wifiConnectButton")->isEnabled();
            },
            15000);
    }
    if (state == QLatin1String("hidden")) {
        rig.hiddenBox()->setChecked(true);
        QTest::keyClicks(rig.edit("hiddenSsidEdit"), QStringLiteral("Other"));
        return rig.button("hiddenSearchButton")->isEnabled();
    }
    return true;
}

void TestWifiPageFocus::buttonsPressedByReturn_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    const struct
    {
        const char *state;
        const char *button;
    } buttons[] = {{"scanned", "wifiSearchButton"},
                   {"hidden", "hiddenSearchButton"},
                   {"static", "wifiBackButton"},
                   {"static", "wifiConnectButton"}};
    for (const auto &b : buttons)
        for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return)})
            QTest::addRow("%s-%s", b.button, key == Qt::Key_Space ? "space" : "return")
                << QString::fromLatin1(b.state) << QString::fromLatin1(b.button) << key;
}

// A focused button of the page does what it says under Return as under Space: Search scans
// again, the hidden network's Search probes for it, the static entry's Back returns to the
// list and its Connect joins. Guards against a button outside a dialog that lets Return pass
// to the page, which does nothing there (or presses Next behind it).
void TestWifiPageFocus::buttonsPressedByReturn()
{
    QFETCH(QString, state);
    QFETCH(QString, button);
    QFETCH(int, key);
    WifiPageRig rig;
    QVERIFY(reach(rig, state));
    QPushButton *pressed = rig.button(button.toLatin1().constData());
    pressed->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), pressed);
    const unsigned scans = rig.count(WifiPageRig::kScan);
    const int joins = rig.joins().size();
    QTest::keyClick(pressed, Qt::Key(key));
    if (button == QLatin1String("wifiSearchButton"))
        QVERIFY(rig.waitRequests(WifiPageRig::kScan, scans + 1));
    else if (button == QLatin1String("hiddenSearchButton"))
        QVERIFY(rig.waitRequests(WifiPageRig::kProbe, 1));
    else if (button == QLatin1String("wifiBackButton"))
        QTRY_VERIFY(rig.staticIp()->isHidden() && rig.list()->isVisible());
    else
        QTRY_COMPARE_WITH_TIMEOUT(rig.joins().size(), joins + 1, 15000);
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

void TestWifiPageFocus::refusalReadWithItsField_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("hidden-network-not-found") << "hidden";
    QTest::newRow("octet-999") << "octet";
}

// A refusal shown beside a field is read with the field that has the focus, and no longer once
// it is gone: "Wi-Fi network not found" with the hidden network's name, the invalid address
// with the octet that holds 999. Guards against a refusal that changes only a text or an
// icon out of the focus, so the field the focus returns to reads as before.
void TestWifiPageFocus::refusalReadWithItsField()
{
    QFETCH(QString, refusal);
    WifiPageRig rig;
    const auto description = [] {
        QAccessibleInterface *a =
            QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        return a ? a->text(QAccessible::Description) : QString();
    };
    if (refusal == QLatin1String("hidden")) {
        QVERIFY(reach(rig, QStringLiteral("hidden")));
        QLineEdit *name = rig.edit("hiddenSsidEdit");
        const QString usual =
            QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rig.label("wifiMessageLabel")->text(), row(99), 15000);
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QVERIFY2(description().contains(row(99)), qPrintable(description()));
        // A new search takes the refusal away.
        rig.addNetwork("Other", 0x84, 50);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(rig.edit("keyEdit")->isVisible(), 15000);
        QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description),
                 usual);
    } else {
        QVERIFY(reach(rig, QStringLiteral("static")));
        IPField *field = rig.staticIp()->gatewayField;
        QLineEdit *octet = field->octet(3);
        octet->setFocus(Qt::TabFocusReason);
        octet->clear();
        QTest::keyClicks(octet, QStringLiteral("999"));
        QCOMPARE(QApplication::focusWidget(), octet);
        QVERIFY2(description().startsWith(QStringLiteral("4/4")), qPrintable(description()));
        QVERIFY2(description().contains(row(54)), qPrintable(description()));
        QTest::keyClick(octet, Qt::Key_Backspace);
        QCOMPARE(description(), QStringLiteral("4/4"));
        // A key that leaves the refusal as it was tells the bus of no description change.
        readaloud::FocusLog told;
        QTest::keyClick(octet, Qt::Key_Backspace);
        QCOMPARE(told.descriptionChanges(), 0);
    }
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

void TestWifiPageFocus::waitHeardOnItsStatus_data()
{
    QTest::addColumn<QString>("wait");
    QTest::newRow("static-join") << "static";
    QTest::newRow("dhcp-join") << "dhcp";
    QTest::newRow("scan") << "scan";
    QTest::newRow("hidden-probe") << "hidden";
    QTest::newRow("dhcp-refused-to-static-entry") << "dhcp-refused";
}

// From the key press that starts a wait to its end (the page done, or the list back after a
// scan) the listener hears at most two focus events, none for a disabled widget, the wait's own
// status text only first and never emptied: Return in an octet of the static entry, Return in the key
// field, Search. Guards against the focus that runs over the inputs as they are disabled (and
// rests on a disabled Connect), and against a scan that holds it on a pane with no name.
void TestWifiPageFocus::waitHeardOnItsStatus()
{
    QFETCH(QString, wait);
    WifiPageRig rig;
    const bool hidden = wait == QLatin1String("hidden");
    const bool refused = wait == QLatin1String("dhcp-refused");
    if (refused) {
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
        wait = QStringLiteral("dhcp");
    }
    QVERIFY(reach(rig, wait == QLatin1String("static") ? QStringLiteral("static")
                       : wait == QLatin1String("dhcp") ? QStringLiteral("list")
                       : hidden                        ? QStringLiteral("hidden")
                                                       : QStringLiteral("scanned")));
    if (hidden)
        rig.addNetwork("Other", 0x84, 50);
    QWidget *start = wait == QLatin1String("static")
                         ? static_cast<QWidget *>(rig.staticIp()->ipField->octet(3))
                     : wait == QLatin1String("dhcp") ? rig.widget("keyEdit")
                     : hidden                        ? rig.widget("hiddenSsidEdit")
                                                     : rig.widget("wifiSearchButton");
    start->setFocus(Qt::TabFocusReason);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    const unsigned scans = rig.count(WifiPageRig::kScan);
    const QString status = wait == QLatin1String("static")
                               ? rig.staticIp()->statusLabel->objectName()
                               : rig.label("wifiMessageLabel")->objectName();
    readaloud::FocusLog heard;
    QTest::keyClick(start, wait == QLatin1String("scan") ? Qt::Key_Space : Qt::Key_Return);
    if (wait == QLatin1String("scan")) {
        QVERIFY(rig.waitRequests(WifiPageRig::kScan, scans + 1));
        QVERIFY(rig.waitScanned());
        QTRY_COMPARE(QApplication::focusWidget(), rig.list());
    } else if (refused) {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  static_cast<QWidget *>(rig.staticIp()->ipField->octet(0)), 15000);
    } else if (hidden) {
        QVERIFY(rig.waitRequests(WifiPageRig::kProbe, 1));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), rig.widget("keyEdit"), 15000);
    } else {
        QVERIFY(rig.waitFor(next, 1, 20000));
    }
    QVERIFY2(heard.faultDuringWait(2).isEmpty(), qPrintable(heard.faultDuringWait(2)));
    // A join that ends at once leaves the page before its text is heard; the next page is
    // entered without a word until its own wait has lasted or it has something to press.
    const bool join = wait == QLatin1String("static") || (wait == QLatin1String("dhcp") && !refused);
    QVERIFY(join || !heard.events().isEmpty());
    // The wait's text, when the wait lasted long enough to be heard, is heard first and while
    // it names the wait.
    for (int i = 0; i < heard.events().size(); ++i)
        if (heard.events().at(i).objectName == status)
            QVERIFY2(i == 0 && !heard.events().at(i).heardName.isEmpty(),
                     qPrintable(heard.describe()));
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

void TestWifiPageFocus::waitEndedAtOnceHeardOnlyWhereTheUserGoesOn_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("target"); // empty: the next page
    QTest::newRow("scan") << "scan" << "networkList";
    QTest::newRow("hidden-name-found") << "hidden-found" << "keyEdit";
    QTest::newRow("hidden-name-refused") << "hidden-refused" << "hiddenSsidEdit";
    QTest::newRow("right-key") << "key" << "";
}

// A wait the station answers at once (a scan, a hidden name found or refused, a right key) is
// not heard: from the key press to where the user goes on, the one focus event is there (the
// list, the key, the refused name read with its refusal), or, for the key, none on this page. Guards against the wait's text that takes the focus as the wait starts, so that a
// screen reader, reading it a moment later, finds it emptied, or reads the refusal on it and
// then again with the field.
void TestWifiPageFocus::waitEndedAtOnceHeardOnlyWhereTheUserGoesOn()
{
    QFETCH(QString, wait);
    QFETCH(QString, target);
    WaitTextDelay answerFirst(kAnswerFirstMs);
    WifiPageRig rig;
    const bool hidden = wait.startsWith(QLatin1String("hidden"));
    QVERIFY(reach(rig, hidden                        ? QStringLiteral("hidden")
                       : wait == QLatin1String("key") ? QStringLiteral("list")
                                                      : QStringLiteral("scanned")));
    if (wait == QLatin1String("hidden-found"))
        rig.addNetwork("Other", 0x84, 50);
    QWidget *start = wait == QLatin1String("scan") ? rig.widget("wifiSearchButton")
                     : hidden                      ? rig.widget("hiddenSsidEdit")
                                                   : rig.widget("keyEdit");
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QSignalSpy next(rig.page(), &WizardPage::goToNextPage);
    readaloud::FocusLog heard;
    QTest::keyClick(start, wait == QLatin1String("scan") ? Qt::Key_Space : Qt::Key_Return);
    if (target.isEmpty()) {
        QVERIFY(rig.waitFor(next, 1, 20000));
        // What the next page is heard on is the page switch's.
        for (const readaloud::HeardFocus &h : heard.events())
            QVERIFY2(!h.widget || !rig.page()->isAncestorOf(h.widget),
                     qPrintable(heard.describe()));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  rig.widget(target.toLatin1().constData()), 15000);
        QVERIFY(rig.waitIdle());
        // The moment a wait's text waits for passes after the wait: nothing more is heard.
        WaitTextFocus::settlePending();
        QVERIFY2(heard.objectNames() == QStringList{target}, qPrintable(heard.describe()));
        QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    }
    if (wait == QLatin1String("hidden-refused")) {
        QCOMPARE(rig.label("wifiMessageLabel")->text(), row(99));
        QVERIFY(QAccessible::queryAccessibleInterface(rig.widget(target.toLatin1().constData()))
                    ->text(QAccessible::Description)
                    .contains(row(99)));
    }
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

// A wait that lasts (the station refused DHCP and the computer's own settings are slow to
// read) is heard once on its text, "Connecting..." while it still shows, then once where the
// user goes on, the static entry's first field. Guards against a wait whose text never takes
// the focus, leaving a listener with nothing while the page works.
void TestWifiPageFocus::heldWaitHeardOnItsTextThenWhereTheUserGoesOn()
{
    WaitTextDelay atOnce(0);
    WifiPageRig rig;
    QVERIFY(reach(rig, QStringLiteral("list")));
    sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
    rig.holdReads();
    QLineEdit *key = rig.edit("keyEdit");
    key->setFocus(Qt::TabFocusReason);
    readaloud::FocusLog heard;
    QTest::keyClick(key, Qt::Key_Return);
    QLabel *status = rig.label("wifiMessageLabel");
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(status), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.reads.load() > 0, 15000);
    rig.releaseReader();
    QWidget *first = rig.staticIp()->ipField->octet(0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), first, 15000);
    QVERIFY(rig.waitIdle());
    QVERIFY2(heard.objectNames() == (QStringList{status->objectName(), first->objectName()}),
             qPrintable(heard.describe()));
    QCOMPARE(heard.events().first().heardName, row(123));
    QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    rig.wizard->hide();
}

void TestWifiPageFocus::listShowsTheFocusWithNoRowChosen_data()
{
    QTest::addColumn<QString>("style");
    for (const QString &key : QStyleFactory::keys())
        QTest::newRow(qPrintable(key)) << key;
}

// The list after a scan holds the focus with no row chosen, and shows it, in every style the
// toolkit offers: its picture focused differs from its picture with the focus on Search.
// Guards against a list whose focus draws nothing until a row is current, so that a sighted
// keyboard user cannot tell where the keys go.
void TestWifiPageFocus::listShowsTheFocusWithNoRowChosen()
{
    QFETCH(QString, style);
    // Outlives the list that draws with it.
    std::unique_ptr<QStyle> look(QStyleFactory::create(style));
    QVERIFY(look);
    WifiPageRig rig;
    QVERIFY(reach(rig, QStringLiteral("scanned")));
    rig.list()->setStyle(look.get());
    QTRY_COMPARE(QApplication::focusWidget(), rig.list());
    QVERIFY(!rig.list()->currentIndex().isValid());
    // What the window shows of the list comes to what the list draws now: the frame appears
    // and goes as the focus does, not only in a fresh picture.
    // Inside the list's own frame, whose rounded corners show what lies behind it.
    const QRect inner = rig.list()->rect().adjusted(2, 2, -2, -2);
    const auto shown = [&rig, inner] {
        const QPoint at = rig.list()->mapTo(rig.wizard, inner.topLeft());
        return rig.wizard->screen()
            ->grabWindow(rig.wizard->winId(), at.x(), at.y(), inner.width(), inner.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&rig, inner] {
        return rig.list()->grab(inner).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTRY_VERIFY(looksAlike(shown(), drawn()));
    const QImage focused = drawn();
    rig.button("wifiSearchButton")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(looksAlike(shown(), drawn()));
    QVERIFY(!looksAlike(focused, drawn()));
    rig.list()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(looksAlike(shown(), drawn()));
    QVERIFY(looksAlike(drawn(), focused));
    // A row chosen shows the focus itself: below the rows the list looks the same focused or
    // not.
    QTest::keyClick(rig.list(), Qt::Key_Down);
    QVERIFY(rig.list()->currentIndex().isValid());
    const QRect below(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
    const QImage rowFocused = rig.list()->grab(below).toImage();
    rig.button("wifiSearchButton")->setFocus(Qt::TabFocusReason);
    QVERIFY(looksAlike(rowFocused, rig.list()->grab(below).toImage()));
    rig.list()->setStyle(nullptr);
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

void TestWifiPageFocus::staticEntryBackHeardOnce_data()
{
    QTest::addColumn<bool>("hidden"); // the static entry of a hidden network
    QTest::addColumn<int>("key");
    QTest::newRow("list-return") << false << int(Qt::Key_Return);
    QTest::newRow("list-space") << false << int(Qt::Key_Space);
    QTest::newRow("hidden-return") << true << int(Qt::Key_Return);
}

// Back on the static entry is heard once, on where the user goes on: the list, or the hidden
// network's name in hidden mode. Guards against Back hiding the static entry (itself with it)
// while it holds the focus, which then runs down the chain over Connect and Search before it
// reaches the list.
void TestWifiPageFocus::staticEntryBackHeardOnce()
{
    QFETCH(bool, hidden);
    QFETCH(int, key);
    WifiPageRig rig;
    if (hidden) {
        sb_add_fault(rig.sb(), WifiPageRig::kDhcp, 1, SB_FAULT_STATUS, 1);
        QVERIFY(reach(rig, QStringLiteral("hidden")));
        rig.addNetwork("Other", 0x84, 50);
        QTest::keyClick(rig.edit("hiddenSsidEdit"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(rig.edit("keyEdit")->isVisible(), 15000);
        rig.typeKey(kWpaKey);
        rig.button("wifiConnectButton")->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.staticIp()->isVisible() && rig.button("wifiConnectButton")->isEnabled();
            },
            15000));
    } else {
        QVERIFY(reach(rig, QStringLiteral("static")));
    }
    QPushButton *back = rig.button("wifiBackButton");
    back->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), back);
    QWidget *goesOn = hidden ? rig.widget("hiddenSsidEdit") : static_cast<QWidget *>(rig.list());
    readaloud::FocusLog heard;
    QTest::keyClick(back, Qt::Key(key));
    QVERIFY(rig.staticIp()->isHidden());
    QCOMPARE(QApplication::focusWidget(), goesOn);
    QVERIFY2(heard.events().size() == 1 && heard.last() == goesOn && heard.misheard().isEmpty(),
             qPrintable(heard.describe()));
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

QTEST_MAIN(TestWifiPageFocus)
#include "tst_wifipagefocus.moc"
