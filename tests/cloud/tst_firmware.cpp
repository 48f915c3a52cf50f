/*
 * Drives ApiManager's firmware download against a local FakeCloud, one data row per scenario. A
 * row carries a setup function that scripts the fake's replies, plus the expected result, GET
 * targets in order, first announced total and warning. chain() starts the fake, applies the setup,
 * builds the client from the fake's settings and calls getFirmwareInfo. Progress and completion
 * signals go into one shared event list, so their relative order can be checked once the
 * completion signal has arrived.
 */
#include <QTest>

#include "ApiManager.h"
#include "FakeCloud.h"
#include "WaitUntil.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <memory>

using Setup = std::function<void(FakeCloud &)>;
// QTest stores and fetches table columns by metatype, so the std::function alias has to be
// declared before it can be a column.
Q_DECLARE_METATYPE(Setup)

namespace {

// Qt reports download progress at most every 100 ms, so pieces come further apart than that.
constexpr int kDripMs = 150;

const QByteArray &image()
{
    // Built once and then shared. The i >> 9 term changes the pattern from one 512-byte block to
    // the next (byte 0 is 0, byte 512 is 1), so neighbouring blocks that are swapped or repeated
    // show up in the comparison.
    static const QByteArray bytes = [] {
        QByteArray b(200 * 1024, '\0');
        char *p = b.data();
        for (qsizetype i = 0; i < b.size(); ++i)
            p[i] = char((i * 131) ^ (i >> 9));
        return b;
    }();
    return bytes;
}

// toHex() gives lower-case digits; the md5-upper-case row depends on that to differ from the
// normal digest in case alone.
QByteArray md5Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

FakeCloud::Script served(int status, const QByteArray &body)
{
    FakeCloud::Script s;
    s.status = status;
    s.body = body;
    return s;
}

FakeCloud::Script redirectTo(const QByteArray &location)
{
    FakeCloud::Script s = served(302, "");
    s.headers = {{"Location", location}};
    return s;
}

// The warning of a failed request: the fake's host, then the cause.
QString failed(const char *cause)
{
    // Taken as pattern text rather than as an expression, so that the column can be a QString
    // whose empty value means no warning and chain() can put an anchor in front.
    return FakeCloud::failureWarning(QLatin1String(cause)).pattern();
}

// One received signal. Completion is stored with done set and both counts 0; its success flag is
// read from the signal spy instead.
struct Event
{
    bool done;
    qint64 received;
    qint64 total;
};

} // namespace

class TestFirmware : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row, which matters because QTest drops the setting after every test
    // function. Warnings announced with ignoreMessage are exempt.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void chain_data();
    void chain();
};

void TestFirmware::chain_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QList<QByteArray>>("gets");
    QTest::addColumn<qint64>("firstTotal"); // of the first progress report; 0: none, -3: any
    QTest::addColumn<QString>("warning");   // the client's warning, when it gives one
    const QByteArray fw = FakeCloud::kFirmwarePath;
    const QByteArray md5 = fw + ".md5";
    const qint64 size = image().size();

    QTest::newRow("match-dripping") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        FakeCloud::Script drip;
        drip.dripChunks = 3;
        drip.dripIntervalMs = kDripMs;
        c.setScript(FakeCloud::kFirmwarePath, drip);
    }) << true << QList<QByteArray>{fw, md5}
                                    << size << QString();
    // The digest text is well formed, with a file name after it, but belongs to other bytes. Both
    // files are therefore fetched before the result turns false.
    QTest::newRow("md5-mismatch") << Setup([](FakeCloud &c) {
        c.setFirmware(image(), md5Of("other") + "  station.bin\n");
    }) << false << QList<QByteArray>{fw, md5}
                                  << size << QString();
    // The right digest in the wrong case counts as a mismatch, and no warning is expected.
    QTest::newRow("md5-upper-case")
        << Setup([](FakeCloud &c) { c.setFirmware(image(), md5Of(image()).toUpper() + "\n"); })
        << false << QList<QByteArray>{fw, md5} << size << QString();
    QTest::newRow("no-fw_url") << Setup([](FakeCloud &) {}) << false << QList<QByteArray>{}
                               << qint64(0) << QString();
    QTest::newRow("image-404") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        c.setScript(FakeCloud::kFirmwarePath, served(404, "gone"));
    }) << false << QList<QByteArray>{fw}
                               << qint64(-3) << failed("HTTP 404 ");
    // The image arrives in full before its digest is missed, so progress carries the real size
    // although the result is false.
    QTest::newRow("md5-404") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        c.setScript(FakeCloud::kFirmwarePath + ".md5", served(404, "gone"));
    }) << false << QList<QByteArray>{fw, md5}
                             << size << failed("HTTP 404 ");
    // Without an announced size the total is reported as -1, Qt's value for unknown, and the
    // download must still succeed.
    QTest::newRow("unsized-image") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        FakeCloud::Script unsized;
        unsized.unsized = true;
        unsized.dripChunks = 3;
        unsized.dripIntervalMs = kDripMs;
        c.setScript(FakeCloud::kFirmwarePath, unsized);
    }) << true << QList<QByteArray>{fw, md5}
                                   << qint64(-1) << QString();
    // The suffix goes after the whole URL, query included: "?v=1" becomes "?v=1.md5".
    QTest::newRow("query-in-url") << Setup([](FakeCloud &c) {
        c.setFirmwareUrl(c.baseUrl().toUtf8() + "/fw/station.bin?v=1");
        c.setScript("/fw/station.bin?v=1", served(200, image()));
        c.setScript("/fw/station.bin?v=1.md5", served(200, md5Of(image()) + "\n"));
    }) << true << QList<QByteArray>{"/fw/station.bin?v=1", "/fw/station.bin?v=1.md5"}
                                  << size << QString();
    // The digest is requested beside the original URL, not beside the redirect target, hence the
    // third GET for fw + ".md5".
    QTest::newRow("https-redirect-md5-from-original") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        c.setScript(FakeCloud::kFirmwarePath,
                    redirectTo(c.baseUrl().toUtf8() + "/cdn/station.bin"));
        c.setScript("/cdn/station.bin", served(200, image()));
    }) << true << QList<QByteArray>{fw, "/cdn/station.bin", md5}
                                                      << size << QString();
    // The target is on the fake's own port, so a followed redirect would not go unnoticed
    // elsewhere; just the first GET may appear.
    QTest::newRow("redirect-to-http") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        c.setScript(
            FakeCloud::kFirmwarePath,
            redirectTo("http://127.0.0.1:" + QByteArray::number(c.port()) + "/cdn/station.bin"));
    }) << false << QList<QByteArray>{fw}
                                      << qint64(-3) << failed(".*InsecureRedirectError");
    QTest::newRow("http-fw_url") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        c.setFirmwareUrl("http://127.0.0.1:" + QByteArray::number(c.port()) +
                         FakeCloud::kFirmwarePath);
    }) << false << QList<QByteArray>{}
                                 << qint64(0) << QStringLiteral("firmware URL refused");
    QTest::newRow("file-fw_url") << Setup([](FakeCloud &c) {
        c.setFirmwareUrl("file:///etc/hostname");
    }) << false << QList<QByteArray>{}
                                 << qint64(0) << QStringLiteral("firmware URL refused");
    // The image is requested, but an empty one ends the chain before the digest is asked for.
    QTest::newRow("empty-image") << Setup([](FakeCloud &c) { c.setFirmware(QByteArray("")); })
                                 << false << QList<QByteArray>{fw} << qint64(-3) << QString();
    QTest::newRow("oversized-image") << Setup([](FakeCloud &c) {
        c.setFirmware(image());
        FakeCloud::Script huge;
        huge.unsized = true; // the size below is the only one announced
        huge.headers = {{"Content-Length", QByteArray::number(ApiManager::kMaxFirmwareBytes + 1)}};
        c.setScript(FakeCloud::kFirmwarePath, huge);
    }) << false << QList<QByteArray>{fw}
                                     << qint64(0) << failed("reply over ");
}

// Guards against firmware sent on without a matching digest, fetched over plain http or
// from a file, an empty or oversized image taken as good, the MD5 text looked up in the
// wrong place (query, redirect), and progress reported after the result.
void TestFirmware::chain()
{
    QFETCH(Setup, setup);
    QFETCH(QList<QByteArray>, gets);
    QFETCH(qint64, firstTotal);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + warning));
    // The order matters: setups read the fake's base URL and port, so it must be listening first,
    // and its replies must be scripted before the client sends anything.
    FakeCloud cloud;
    QVERIFY(cloud.listen());
    setup(cloud);
    ApiManager api(cloud.clientSettings());
    QList<Event> events;
    connect(&api, &ApiManager::fwDownloadProgress, this, [&events](qint64 got, qint64 total) {
        events << Event{false, got, total};
    });
    connect(&api, &ApiManager::fwDownloadCompleted, this, [&events](bool) {
        events << Event{true, 0, 0};
    });
    // Connected after the recording lambda, so by the time the spy counts a completion, events
    // already holds it and events.last() is valid.
    QSignalSpy done(&api, &ApiManager::fwDownloadCompleted);
    api.getFirmwareInfo(FakeCloud::kStationId, FakeCloud::kStationSecret, 7, 9);
    WAIT_COMPARE(done.size(), 1);
    QTEST(done.first().at(0).toBool(), "success");

    // The info request is not a GET and is left out here; the form check below covers it.
    QList<QByteArray> seen;
    for (const FakeCloud::Request &r : cloud.requests()) {
        if (r.method == "GET")
            seen << r.target;
    }
    QCOMPARE(seen, gets);
    QCOMPARE(cloud.requestsTo("/api/getfirmwareinfo").value(0).form.value(QStringLiteral("fw")),
             QByteArray("7"));

    // Progress only before the one result; its first total as the reply announced it.
    QVERIFY(events.last().done);
    for (qsizetype i = 0; i + 1 < events.size(); ++i)
        QVERIFY(!events.at(i).done);
    // A total of -3 matches neither branch and leaves progress unchecked.
    if (firstTotal > 0 || firstTotal == -1) {
        QVERIFY(events.size() >= 2);
        QCOMPARE(events.first().total, firstTotal);
    } else if (firstTotal == 0) {
        QCOMPARE(events.size(), 1); // nothing relayed
    }
    // Rows that succeed expect a first total above 0 or of -1, so the branch above has already
    // proved that size() - 2 is a valid index. That entry is the last progress report, which must
    // cover the full image.
    if (done.first().at(0).toBool()) {
        QCOMPARE(api.firmwareImage(), image());
        const Event &last = events.at(events.size() - 2);
        QCOMPARE(last.received, qint64(image().size()));
    }
}

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
