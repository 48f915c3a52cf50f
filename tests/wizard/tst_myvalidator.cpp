// MyValidator: the flag that enables a button, from persistent, one-shot and reset signals.

#include <QSignalSpy>
#include <QTest>

#include "MyValidator.h"

namespace {

// The watched signals: a bool, a one-shot and a reset.
class Source : public QObject
{
    Q_OBJECT
signals:
    void value(bool v);
    void fired();
    void reset();
};

} // namespace

class TestMyValidator : public QObject
{
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
};

void TestMyValidator::sequence_data()
{
    // setup: "P0"/"P1" a persistent sender registered false/true, "O" a one-shot sender,
    // "R" a reset sender, "X" kind 99. steps: "eval", "bool:0", "bool:1", "shot", "reset",
    // "direct" (catchBool called without a sender); after each step the values changed(bool)
    // gave during it ("-" none), one letter per emission: t or f.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("nothing-watched-is-valid")
        << QStringList{} << QStringList{"eval"} << QStringList{"t"};
    QTest::newRow("persistent-false-one-shot-pending")
        << QStringList{"P0", "O", "R"}
        << QStringList{"eval", "bool:1", "shot", "reset", "eval", "bool:1", "shot"}
        << QStringList{"f", "f", "t", "f", "f", "f", "t"};
    QTest::newRow("persistent-follows-last-value")
        << QStringList{"P1"} << QStringList{"eval", "bool:0", "bool:1", "bool:1"}
        << QStringList{"t", "f", "t", "t"};
    QTest::newRow("one-shot-stays-valid")
        << QStringList{"O"} << QStringList{"eval", "shot", "eval", "eval"}
        << QStringList{"f", "t", "t", "t"};
    QTest::newRow("reset-beats-a-true-bool")
        << QStringList{"P1", "R"} << QStringList{"eval", "reset", "eval", "bool:1"}
        << QStringList{"t", "f", "f", "t"};
    QTest::newRow("direct-call-changes-nothing")
        << QStringList{"P1"} << QStringList{"direct", "eval"} << QStringList{"-", "t"};
    QTest::newRow("unknown-kind-ignored")
        << QStringList{"X"} << QStringList{"eval", "bool:0"} << QStringList{"t", "-"};
    QTest::newRow("registered-twice-replaces-and-doubles")
        << QStringList{"P1", "P0"} << QStringList{"eval", "bool:1"} << QStringList{"f", "tt"};
}

// Guards against a validator that enables a button while something watched is invalid, or
// keeps it disabled once everything is valid.
void TestMyValidator::sequence()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, emitted);
    Source src;
    MyValidator v;
    for (const QString &s : setup) {
        if (s.startsWith(QLatin1Char('P')))
            v.addSignal(&src, SIGNAL(value(bool)), MyValidator::Persistent,
                        s == QLatin1String("P1"));
        else if (s == QLatin1String("O"))
            v.addSignal(&src, SIGNAL(fired()), MyValidator::OneShot, true);
        else if (s == QLatin1String("R"))
            v.addSignal(&src, SIGNAL(reset()), MyValidator::Reset, true);
        else
            v.addSignal(&src, SIGNAL(value(bool)), 99, true);
    }
    QSignalSpy changed(&v, &MyValidator::changed);
    QSignalSpy allValid(&v, &MyValidator::allValid);
    QSignalSpy oneInvalid(&v, &MyValidator::oneInvalid);
    QStringList got;
    for (const QString &step : steps) {
        changed.clear();
        if (step == QLatin1String("eval"))
            v.evaluate();
        else if (step == QLatin1String("bool:0"))
            emit src.value(false);
        else if (step == QLatin1String("bool:1"))
            emit src.value(true);
        else if (step == QLatin1String("shot"))
            emit src.fired();
        else if (step == QLatin1String("reset"))
            emit src.reset();
        else if (step == QLatin1String("direct"))
            QVERIFY(QMetaObject::invokeMethod(&v, "catchBool", Q_ARG(bool, false)));
        QString letters;
        for (const QList<QVariant> &args : changed)
            letters += args.at(0).toBool() ? QLatin1Char('t') : QLatin1Char('f');
        got << (letters.isEmpty() ? QStringLiteral("-") : letters);
    }
    QCOMPARE(got, emitted);
    // allValid() and oneInvalid() follow every changed(bool).
    const QString all = got.join(QString()).remove(QLatin1Char('-'));
    QCOMPARE(allValid.count(), int(all.count(QLatin1Char('t'))));
    QCOMPARE(oneInvalid.count(), int(all.count(QLatin1Char('f'))));
}

QTEST_GUILESS_MAIN(TestMyValidator)
#include "tst_myvalidator.moc"
