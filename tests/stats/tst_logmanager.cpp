#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include "ApiManager.h"

#include "JsonWriter.h"
#include "LogKey.h"
#include "LogManager.h"

namespace {

// A clock the test moves by hand; read from any thread.
struct ManualClock
{
    std::atomic<qint64> seconds{1700000000};
    LogManager::Clock fn()
    {
        return [this] { return seconds.load(); };
    }
};

// The event key of a record: its one member besides "Timestamp".
QString keyOf(const QVariant &record)
{
    QStringList keys = record.toMap().keys();
    keys.removeOne(LogKey::Timestamp);
    return keys.size() == 1 ? keys.first() : QStringLiteral("<%1 members>").arg(keys.size() + 1);
}

QStringList keysOf(const QVariantList &records)
{
    QStringList keys;
    for (const QVariant &r : records)
        keys << keyOf(r);
    return keys;
}

quint32 timeOf(const QVariant &record)
{
    return record.toMap().value(LogKey::Timestamp).toUInt();
}

} // namespace

class TestLogManager : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void recordsInOrder();
    void resetStartsAgain();
    void boundedLog();
    void commitForms_data();
    void commitForms();
    void commitNeedsIdentity_data();
    void commitNeedsIdentity();
    void appendsDuringCommit();
};

// Guards against a wrong record shape or order: the opening pair, a key-only record carrying
// "" (not null), list values, members ordered by key around "Timestamp", raw maps without a
// timestamp, and same-second appends kept in append order.
void TestLogManager::recordsInOrder()
{
    ManualClock clock;
    LogManager log(LogKey::OrvalonWizard, 27648, clock.fn());
    log.log(LogKey::NetwInterfaceChange);
    log.log(LogKey::NetwInterfaceChange);
    clock.seconds = 1700000007;
    log.log(LogKey::ApiIpInfo, QVariantList{QString("FR"), 16383});
    log.log(LogKey::WifiChangePwSv, 0);
    log.log(LogKey::JoinStart, QVariantList{3u, QByteArray("Caf\xc3\xa9 \"net\""), true});
    log.log(QVariantMap{{"Raw", 1}});

    const QByteArray expected =
        R"([ { "OrvalonWizard" : "", "Timestamp" : 1700000000 }, )"
        R"({ "InstallerVersion" : 27648, "Timestamp" : 1700000000 }, )"
        R"({ "NetwInterfaceChange" : "", "Timestamp" : 1700000000 }, )"
        R"({ "NetwInterfaceChange" : "", "Timestamp" : 1700000000 }, )"
        R"({ "ApiIpInfo" : [ "FR", 16383 ], "Timestamp" : 1700000007 }, )"
        R"({ "Timestamp" : 1700000007, "WifiChangePwSv" : 0 }, )"
        R"({ "JoinStart" : [ 3, "Caf\u00e9 \"net\"", true ], "Timestamp" : 1700000007 }, )"
        R"({ "Raw" : 1 } ])";
    QCOMPARE(JsonWriter::write(log.snapshot()), expected);
    // The timestamp is an unsigned 32-bit value, as the server has always received it.
    QCOMPARE(log.snapshot().first().toMap().value(LogKey::Timestamp).typeId(),
             int(QMetaType::UInt));
}

// Guards against a reset that keeps old records or keeps the old opening timestamps.
void TestLogManager::resetStartsAgain()
{
    ManualClock clock;
    LogManager log(QStringLiteral("Name"), 7, clock.fn());
    log.log(LogKey::Error, 3);
    clock.seconds = 1700000100;
    log.reset();
    QCOMPARE(JsonWriter::write(log.snapshot()),
             QByteArray(R"([ { "Name" : "", "Timestamp" : 1700000100 }, )"
                        R"({ "InstallerVersion" : 7, "Timestamp" : 1700000100 } ])"));
}

// Guards against unbounded growth when events flood in: the log stops at its bound and keeps
// its oldest records, and a reset opens it again.
void TestLogManager::boundedLog()
{
    ManualClock clock;
    LogManager log(LogKey::OrvalonWizard, 27648, clock.fn());
    QTest::ignoreMessage(QtWarningMsg,
                         "statistics log full (20000 records); further records are dropped");
    for (int i = 0; i < LogManager::maxRecords + 10; ++i)
        log.log(LogKey::RfCouplingEvent, QVariantList{uint(i)});
    const QVariantList records = log.snapshot();
    QCOMPARE(records.size(), LogManager::maxRecords);
    QCOMPARE(records.last().toMap().value(LogKey::RfCouplingEvent).toList().value(0).toUInt(),
             uint(LogManager::maxRecords - 3));
    log.reset();
    log.log(LogKey::Error, 1);
    QCOMPARE(log.snapshot().size(), 3);
}

void TestLogManager::commitForms_data()
{
    QTest::addColumn<QList<int>>("switchStates"); // enableLog() calls before the close
    QTest::addColumn<bool>("sentWhole");
    QTest::newRow("enabled") << QList<int>{} << true;
    QTest::newRow("unchecked") << QList<int>{Qt::Unchecked} << false;
    QTest::newRow("partially-checked") << QList<int>{Qt::PartiallyChecked} << false;
    QTest::newRow("off-then-on") << QList<int>{Qt::Unchecked, Qt::Checked} << true;
    QTest::newRow("on-then-off") << QList<int>{Qt::Checked, Qt::Unchecked} << false;
}

// Guards against a wrong closing form: a disabled log must carry only the two opening records,
// "LogDisabled" and "LogCommit", all at the close's time; an enabled one everything plus
// "LogCommit"; only the switch at the close counts; afterwards a fresh log is open.
void TestLogManager::commitForms()
{
    QFETCH(QList<int>, switchStates);
    QFETCH(bool, sentWhole);
    ManualClock clock;
    LogManager log(LogKey::OrvalonWizard, 27648, clock.fn());
    log.log(LogKey::Error, 5);
    clock.seconds = 1700000050;
    for (int state : switchStates)
        log.enableLog(state);

    const QVariantList sent = log.closeForCommit();
    const QStringList expected = sentWhole
                                     ? QStringList{LogKey::OrvalonWizard, LogKey::InstallerVersion,
                                                   LogKey::Error, LogKey::LogCommit}
                                     : QStringList{LogKey::OrvalonWizard, LogKey::InstallerVersion,
                                                   LogKey::LogDisabled, LogKey::LogCommit};
    QCOMPARE(keysOf(sent), expected);
    QCOMPARE(timeOf(sent.first()), sentWhole ? 1700000000u : 1700000050u);
    QCOMPARE(timeOf(sent.last()), 1700000050u);
    QCOMPARE(sent.last().toMap().value(LogKey::LogCommit), QVariant(QString("")));

    const QVariantList after = log.snapshot();
    QCOMPARE(keysOf(after), (QStringList{LogKey::OrvalonWizard, LogKey::InstallerVersion}));
    QCOMPARE(timeOf(after.first()), 1700000050u);
}

void TestLogManager::commitNeedsIdentity_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<bool>("withApi");
    QTest::addColumn<int>("result");
    QTest::newRow("null-id") << QByteArray() << QByteArray("s") << true << -1;
    QTest::newRow("null-secret") << QByteArray("70:ee:50:00:00:01") << QByteArray() << true << -1;
    QTest::newRow("no-client") << QByteArray("70:ee:50:00:00:01") << QByteArray("s") << false << -1;
    QTest::newRow("empty-not-null") << QByteArray("") << QByteArray("") << true << 0;
}

// Guards against sending (or emptying the log) when the station's identity was never read,
// and against treating an empty but read identity as missing.
void TestLogManager::commitNeedsIdentity()
{
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, secret);
    QFETCH(bool, withApi);
    QFETCH(int, result);
    ManualClock clock;
    LogManager log(LogKey::OrvalonWizard, 27648, clock.fn());
    log.log(LogKey::Error, 5);
    // No host and no secrets: whatever storeStats does, it sends nothing anywhere.
    ApiManager api{DeploymentSettings{}};
    api.setJsonWriter(&JsonWriter::write);
    QSignalSpy completed(&api, &ApiManager::completed);

    if (result == 0) // the upload is refused before the network: no client secret here
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^request to .* failed: no client secret, nothing "
                                               "sent \\(")));
    QCOMPARE(log.commit(mac, secret, withApi ? &api : nullptr), result);
    if (result < 0) {
        QCOMPARE(keysOf(log.snapshot()),
                 (QStringList{LogKey::OrvalonWizard, LogKey::InstallerVersion, LogKey::Error}));
        QCOMPARE(completed.count(), 0);
    } else {
        QCOMPARE(keysOf(log.snapshot()),
                 (QStringList{LogKey::OrvalonWizard, LogKey::InstallerVersion}));
    }
}

// Guards against records lost, duplicated, torn or misplaced when DeviceManager's worker logs
// while the GUI thread closes the log: every record of the worker lands exactly once, in order,
// in one of the logs sent, each of which is two opening records, whole records, then LogCommit.
void TestLogManager::appendsDuringCommit()
{
    constexpr int workerRecords = 10000; // below the bound, so nothing may be dropped
    LogManager log(LogKey::OrvalonWizard, 27648);
    // Every 500 records the worker waits for one more close, so closes are sure to fall among
    // its appends; inside each stretch the two threads race freely.
    std::atomic<int> closes{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < workerRecords; ++i) {
            log.log(LogKey::RfCouplingEvent, QVariantList{uint(i)});
            if (i % 500 == 499) {
                const int seen = closes.load();
                while (closes.load() == seen && !stop.load())
                    QThread::yieldCurrentThread();
            }
        }
    }));
    worker->start();

    QList<QVariantList> sentLogs;
    for (int round = 0; round < 1000000 && !worker->isFinished(); ++round) {
        log.log(LogKey::System, QString("gui"));
        sentLogs << log.closeForCommit();
        ++closes;
    }
    stop = true;
    QVERIFY(worker->wait(30000));
    sentLogs << log.closeForCommit();

    int next = 0;
    int guiRecords = 0;
    for (const QVariantList &sent : sentLogs) {
        QVERIFY(sent.size() >= 3);
        QCOMPARE(keyOf(sent.at(0)), LogKey::OrvalonWizard);
        QCOMPARE(keyOf(sent.at(1)), LogKey::InstallerVersion);
        QCOMPARE(keyOf(sent.last()), LogKey::LogCommit);
        for (int i = 2; i < sent.size() - 1; ++i) {
            const QVariantMap record = sent.at(i).toMap();
            QCOMPARE(record.size(), 2);
            QVERIFY(record.value(LogKey::Timestamp).typeId() == QMetaType::UInt);
            if (record.contains(LogKey::System)) {
                ++guiRecords;
                continue;
            }
            QCOMPARE(record.value(LogKey::RfCouplingEvent).toList().value(0).toInt(), next);
            ++next;
        }
    }
    QCOMPARE(next, workerRecords);
    QCOMPARE(guiRecords, sentLogs.size() - 1);
    QVERIFY(sentLogs.size() > workerRecords / 500);
}

QTEST_GUILESS_MAIN(TestLogManager)
#include "tst_logmanager.moc"
