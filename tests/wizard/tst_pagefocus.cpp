// Where the focus goes as the window turns from one page to the next, as a listener hears it:
// the real window over the simulated station and the fake cloud, each hand-over made the way
// the setup makes it (Next on the welcome page, the connection page's own decision, the Wi-Fi
// page's saved configuration).
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "ConnectionRig.h"
#include "WaitTextFocus.h"
#include "ReadAloud.h"
#include "WifiPageRig.h"

namespace {

const QString kWpaKey = QStringLiteral("correct horse");

// What a listener heard while the window turned from one page to another: from the moment the
// page left asked for the next one until the window had shown it.
class HandOver
{
public:
    // Begins when `from` asks for another page. Called before `from` is entered, so that this
    // runs ahead of the window's own link to the page (made as the page is entered).
    void beginOn(WizardPage *from)
    {
        QObject::connect(from, &WizardPage::goToNextPage, &context, [this] { begin(); });
        QObject::connect(from, &WizardPage::goToPage, &context, [this] { begin(); });
    }
    // Ends once the page entered has the focus on something the user presses or types into:
    // the waits it began as it was entered have ended (their texts would take the focus only
    // much later, WaitTextFocus's delay being set long by the test).
    void endOnceSettledIn(const WizardPage *to)
    {
        QTRY_VERIFY_WITH_TIMEOUT(settledIn(to), 20000);
        end();
    }
    static bool settledIn(const WizardPage *to)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && to->isAncestorOf(focus) && !qobject_cast<QLabel *>(focus);
    }
    const QList<readaloud::HeardFocus> &eventsSoFar() const { return heard.events(); }
    QString describeSoFar() const { return heard.describe(); }
    void begin()
    {
        heard.clear();
        begun = true;
    }
    void end()
    {
        if (!begun || ended)
            return;
        ended = true;
        events = heard.events();
        described = heard.describe();
        misheard = heard.misheard();
        focus = QApplication::focusWidget();
    }

    // Empty when the switch to `to` was heard as one focus event, on a named, showing, enabled
    // widget of `to` that has the keyboard; else what was heard.
    QString fault(const WizardPage *to) const
    {
        if (!ended)
            return QStringLiteral("no page switch seen");
        const QString where = focus ? focus->objectName() : QStringLiteral("nothing");
        if (!misheard.isEmpty())
            return QStringLiteral("heard %1 (misheard: %2), the focus on %3")
                .arg(described, misheard, where);
        if (events.size() != 1 || events.last().widget != focus)
            return QStringLiteral("heard %1 for the focus on %2").arg(described, where);
        if (!focus || !to->isAncestorOf(focus))
            return QStringLiteral("the focus on %1, outside the page shown").arg(where);
        return QString();
    }

private:
    readaloud::FocusLog heard;
    QObject context;
    bool begun = false;
    bool ended = false;
    QList<readaloud::HeardFocus> events;
    QString described;
    QString misheard;
    QPointer<QWidget> focus;
};

} // namespace

class TestPageFocus : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void pageSwitchHeardOnce_data();
    void pageSwitchHeardOnce();

private:
    void welcomeToConnection();
    void fromConnection(bool keepStored);
    void wifiToFinal();
};

void TestPageFocus::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestPageFocus::pageSwitchHeardOnce_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("welcome-to-connection") << "welcome";
    QTest::newRow("connection-to-wifi") << "connection";
    QTest::newRow("connection-to-final-stored-kept") << "connection-kept";
    QTest::newRow("wifi-to-final") << "wifi";
}

// Each page switch of the setup is heard as one focus event, on the page shown: the widget
// that then has the keyboard, named. Guards against a switch that hides the page holding the
// focus before the new one takes it, so that the focus first falls on a nameless pane of the
// window and a listener hears an empty object before every page.
void TestPageFocus::pageSwitchHeardOnce()
{
    QFETCH(QString, from);
    // A wait's text takes the focus only when the test says the wait has lasted.
    WaitTextFocus::setDelay(600000);
    const auto usualDelay = qScopeGuard([] { WaitTextFocus::setDelay(-1); });
    if (from == QLatin1String("welcome"))
        welcomeToConnection();
    else if (from == QLatin1String("connection"))
        fromConnection(false);
    else if (from == QLatin1String("connection-kept"))
        fromConnection(true);
    else
        wifiToFinal();
}

void TestPageFocus::welcomeToConnection()
{
    WizardFixture kit;
    kit.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(kit.wizard.get()));
    auto *next = kit.wizard->welcomePage.findChild<QPushButton *>(QStringLiteral("nextButton"));
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 15000);
    next->setFocus(Qt::TabFocusReason);
    // The page switch runs inside the key press.
    HandOver heard;
    heard.begin();
    QTest::keyClick(next, Qt::Key_Space);
    QCOMPARE(kit.wizard->currentPage(), &kit.wizard->connectionPage);
    // The connection page waits for the station: nothing is heard as it is entered, and its
    // text once the wait has lasted.
    QVERIFY2(heard.eventsSoFar().isEmpty(), qPrintable(heard.describeSoFar()));
    WaitTextFocus::settlePending();
    heard.end();
    const QString fault = heard.fault(&kit.wizard->connectionPage);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPageFocus::fromConnection(bool keepStored)
{
    conntest::ConnectionRig rig(NormalMode);
    QVERIFY(rig.ok);
    if (keepStored) {
        // A stored configuration that works, kept: the question "overwrite it?" answered No.
        const QByteArray rec = conntest::storedConfig("Home");
        sb_config_set(rig.sb(), 7, 0, rec.constData(), size_t(rec.size()));
        sb_config_set(rig.sb(), 30, 0, "\0\0", 2);
        rig.answers = QStringList{QStringLiteral("No")};
    }
    HandOver heard;
    heard.beginOn(rig.page);
    static_cast<QWidget &>(rig.w()).show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.w()));
    rig.start();
    QCOMPARE(rig.w().currentPage(), rig.page);
    QVERIFY(rig.waitLeft());
    const QString to = keepStored ? QStringLiteral("end") : QStringLiteral("wifi");
    QTRY_COMPARE(rig.pageName(), to);
    heard.endOnceSettledIn(rig.w().currentPage());
    const QString fault = heard.fault(rig.w().currentPage());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestPageFocus::wifiToFinal()
{
    wifitest::WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    QVERIFY(rig.start());
    HandOver heard;
    heard.beginOn(rig.page());
    rig.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.wizard));
    QVERIFY(rig.enterAndScan());
    QVERIFY(rig.clickRow(QStringLiteral("Home")));
    rig.typeKey(kWpaKey);
    QTest::keyClick(rig.edit("keyEdit"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(rig.wizard->currentPage(), &rig.wizard->endPage, 20000);
    heard.endOnceSettledIn(&rig.wizard->endPage);
    const QString fault = heard.fault(&rig.wizard->endPage);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(rig.waitIdle());
    rig.wizard->hide();
}

QTEST_MAIN(TestPageFocus)
#include "tst_pagefocus.moc"
