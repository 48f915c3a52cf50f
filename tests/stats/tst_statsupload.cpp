#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ApiManager.h"
#include "FakeCloud.h"
#include "JsonWriter.h"
#include "LogKey.h"
#include "LogManager.h"

// The statistics upload end to end: LogManager::commit through the real cloud client to the
// fake HTTPS cloud on loopback, checked on the raw request body the fake recorded.
class TestStatsUpload : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void wireForm_data();
    void wireForm();
};

void TestStatsUpload::wireForm_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("json"); // the log text the server must end up with
    QTest::newRow("enabled")
        << true
        << QByteArray(R"([ { "OrvalonWizard" : "", "Timestamp" : 1700000000 }, )"
                      R"({ "InstallerVersion" : 27648, "Timestamp" : 1700000000 }, )"
                      R"({ "JoinTry" : [ "Home & Co=1+\u00e9 %", 3 ], "Timestamp" : 1700000000 }, )"
                      R"({ "LogCommit" : "", "Timestamp" : 1700000000 } ])");
    QTest::newRow("disabled")
        << false
        << QByteArray(R"([ { "OrvalonWizard" : "", "Timestamp" : 1700000000 }, )"
                      R"({ "InstallerVersion" : 27648, "Timestamp" : 1700000000 }, )"
                      R"({ "LogDisabled" : "", "Timestamp" : 1700000000 }, )"
                      R"({ "LogCommit" : "", "Timestamp" : 1700000000 } ])");
}

// Guards against a "log" field the server cannot read: it must be the JSON text percent-encoded
// twice (the server decodes the form, then holds the once-encoded text), with the statistics
// serializer's exact spelling; a single encoding, a raw JSON form or Qt's own JSON output would
// all differ. Also guards against a disabled log leaking its records.
void TestStatsUpload::wireForm()
{
    QFETCH(bool, enabled);
    QFETCH(QByteArray, json);

    FakeCloud cloud;
    QVERIFY(cloud.listen());
    ApiManager api(cloud.clientSettings());
    api.setJsonWriter(&JsonWriter::write);
    LogManager log(LogKey::OrvalonWizard, 27648, [] { return qint64(1700000000); });
    log.log(LogKey::JoinTry, QVariantList{QString::fromUtf8("Home & Co=1+\xc3\xa9 %"), 3u});
    log.enableLog(enabled ? Qt::Checked : Qt::Unchecked);

    QSignalSpy completed(&api, &ApiManager::completed);
    QCOMPARE(log.commit(FakeCloud::kStationId, FakeCloud::kStationSecret, &api), 0);
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
    QCOMPARE(completed.at(0).at(0).toBool(), true);

    const QList<FakeCloud::Request> posts = cloud.requestsTo("/api/storestats");
    QCOMPARE(posts.size(), 1);
    const FakeCloud::Request &post = posts.first();
    // Exactly two fields, access_token first; the log begins "[ {" encoded twice.
    const QList<QByteArray> fields = post.body.split('&');
    QCOMPARE(fields.size(), 2);
    QVERIFY(fields.at(0).startsWith("access_token="));
    QVERIFY(fields.at(1).startsWith("log=%255B%2520%257B"));
    QCOMPARE(fields.at(1), "log=" + json.toPercentEncoding().toPercentEncoding());
    QCOMPARE(QByteArray::fromPercentEncoding(post.form.value(QStringLiteral("log"))), json);

    const QVariantList records = FakeCloud::decodeStatsLog(post.form.value("log")).toList();
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.last().toMap().value(LogKey::LogCommit), QVariant(QString("")));
}

QTEST_GUILESS_MAIN(TestStatsUpload)
#include "tst_statsupload.moc"
