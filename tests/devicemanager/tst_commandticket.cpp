// CommandTicket over the real DeviceManager and the simulated station: which drop reports a
// ticket passes on to its caller, when, and what give() answers.

#include <QSignalSpy>
#include <QTest>

#include "CommandTicket.h"
#include "DeviceManagerFixture.h"

namespace {

// What the ticket's give() runs.
enum class Give {
    Nothing,         // no slot at all
    LinkCheck,       // ethLinkCheck(), command 15
    Probe,           // wifiProbe() with the interface down: refused at once, command 11
    ProbeAndRelease, // wifiProbe() then wifiRelease(), both refused at once (11, 14)
};

// What happens after give() returned, before the event loop runs.
enum class Then {
    Nothing,
    OtherLinkCheck, // another caller's ethLinkCheck(), dropped behind the ticket's held one
    GiveLinkCheck,  // the ticket gives ethLinkCheck() now, which is handed over
    Forget,         // the caller stops waiting
};

} // namespace

Q_DECLARE_METATYPE(Give)
Q_DECLARE_METATYPE(Then)

class TestCommandTicket : public QObject
{
    Q_OBJECT
private slots:
    void contract_data();
    void contract();
};

void TestCommandTicket::contract_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("otherHeld"); // another caller's ethLinkCheck() holds the worker first
    QTest::addColumn<Give>("give");
    QTest::addColumn<Then>("then");
    QTest::addColumn<bool>("answer");      // what give() answers
    QTest::addColumn<QList<int>>("drops"); // the codes the ticket passes on, in order
    QTest::addColumn<int>("reports");      // drops the manager reported, to anyone
    QTest::addColumn<unsigned>("checks");  // ethLinkCheck() requests the station received

    // Guards against a ticket that misses its own command's drop, or answers true for it.
    QTest::newRow("own-dropped-behind-another")
        << true << true << Give::LinkCheck << Then::Nothing << false
        << QList<int>{DEVICE_CMD_ETH_LINK_CHECK} << 1 << 1u;
    QTest::newRow("own-refused-at-once") << true << false << Give::Probe << Then::Nothing << false
                                         << QList<int>{DEVICE_CMD_WIFI_PROBE} << 1 << 0u;
    // Guards against a ticket that takes another caller's drop of the same code for its own.
    QTest::newRow("other-callers-same-code")
        << true << false << Give::LinkCheck << Then::OtherLinkCheck << true << QList<int>{} << 1
        << 1u;
    // Guards against a ticket that passes on the drop of its earlier command once it gave again.
    QTest::newRow("earlier-own-drop")
        << true << false << Give::Probe << Then::GiveLinkCheck << false << QList<int>{} << 1 << 1u;
    // Guards against a drop passed on after the caller stopped waiting.
    QTest::newRow("forgotten") << true << false << Give::Probe << Then::Forget << false
                               << QList<int>{} << 1 << 0u;
    // Guards against more than one drop passed on for one give().
    QTest::newRow("two-drops-one-give") << true << false << Give::ProbeAndRelease << Then::Nothing
                                        << false << QList<int>{DEVICE_CMD_WIFI_PROBE} << 2 << 0u;
    // Guards against a ticket that answers false for a command the loss path answers for, or
    // passes on a drop nobody reported.
    QTest::newRow("refused-while-disconnected")
        << false << false << Give::LinkCheck << Then::Nothing << true << QList<int>{} << 0 << 0u;
    QTest::newRow("nothing-given")
        << true << false << Give::Nothing << Then::Nothing << false << QList<int>{} << 0 << 0u;
    QTest::newRow("handed-over") << true << false << Give::LinkCheck << Then::Nothing << true
                                 << QList<int>{} << 0 << 1u;
}

void TestCommandTicket::contract()
{
    QFETCH(bool, connected);
    QFETCH(bool, otherHeld);
    QFETCH(Give, give);
    QFETCH(Then, then);
    QFETCH(bool, answer);
    QFETCH(QList<int>, drops);
    QFETCH(int, reports);
    QFETCH(unsigned, checks);

    // The first link check is held at the station, whoever gave it.
    HeldMessage held(0x01B0);
    DeviceManagerFixture f;
    const auto unhold = held.install(f.station);
    if (connected)
        QVERIFY(f.connect());
    DeviceManager &dm = f.dm;
    if (otherHeld) {
        dm.ethLinkCheck();
        QVERIFY(held.waitEntered());
    }
    CommandTicket ticket(&dm);
    QSignalSpy passed(&ticket, &CommandTicket::dropped);
    ThreadSpy reported(&dm, &DeviceManager::commandDropped);

    bool answered = false;
    switch (give) {
    case Give::Nothing:
        answered = ticket.give([] {});
        break;
    case Give::LinkCheck:
        answered = ticket.give([&dm] { dm.ethLinkCheck(); });
        break;
    case Give::Probe:
        answered = ticket.give([&dm] { dm.wifiProbe(); });
        break;
    case Give::ProbeAndRelease:
        answered = ticket.give([&dm] {
            dm.wifiProbe();
            dm.wifiRelease();
        });
        break;
    }
    QCOMPARE(answered, answer);
    QCOMPARE(passed.count(), 0); // never from inside give()

    switch (then) {
    case Then::Nothing:
        break;
    case Then::OtherLinkCheck:
        QVERIFY(held.waitEntered());
        dm.ethLinkCheck();
        break;
    case Then::GiveLinkCheck:
        QVERIFY(ticket.give([&dm] { dm.ethLinkCheck(); }));
        break;
    case Then::Forget:
        ticket.forget();
        break;
    }
    QCOMPARE(passed.count(), 0);

    held.release();
    QVERIFY(f.waitIdle());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Every drop the rows make was reported by the manager; the ticket passed on its own only.
    QList<int> got;
    for (const QList<QVariant> &args : std::as_const(passed))
        got << args.value(0).toInt();
    QCOMPARE(got, drops);
    QCOMPARE(reported.count(), reports);
    QCOMPARE(f.station.count(0x01B0), checks);
}

QTEST_GUILESS_MAIN(TestCommandTicket)
#include "tst_commandticket.moc"
