// The firmware box with the real DeviceManager over the simulated station and the real
// ApiManager against the fake cloud.

#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "ApiManager.h"
#include "DeviceManagerFixture.h"
#include "FakeCloud.h"
#include "FirmwareUpdater.h"
#include "LogKey.h"
#include "MessageCatalogue.h"
#include "WaitUntil.h"

namespace {

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// The station connected and identified, the cloud, and the box.
struct Bench
{
    explicit Bench(uint8_t product)
    {
        sb_set_hello(f.station.behaviour(), 26, 0x2A, product);
        ok = cloud.listen() && f.connectAndIdentify();
        api = std::make_unique<ApiManager>(cloud.clientSettings());
        box = std::make_unique<FirmwareUpdater>(&f.dm, api.get(), &f.log);
        bar = box->findChild<QProgressBar *>(QStringLiteral("fwProgressBar"));
        status = box->findChild<QLabel *>(QStringLiteral("fwStatusLabel"));
    }
    int fwInfoRequests() const { return int(cloud.requestsTo("/api/getfirmwareinfo").size()); }

    DeviceManagerFixture f;
    FakeCloud cloud;
    std::unique_ptr<ApiManager> api;
    std::unique_ptr<FirmwareUpdater> box;
    QProgressBar *bar = nullptr;
    QLabel *status = nullptr;
    bool ok = false;
};

} // namespace

class TestFirmwareUpdater : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void outcome_data();
    void outcome();
    void secondStartReportsAtOnce();
    void writeProgressOnlyFromTheStation();
    void downloadProgressKeepsKnownTotal();
    void slowStationBeforeTheWrite_data();
    void slowStationBeforeTheWrite();
};

void TestFirmwareUpdater::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Each row: the product id, what the cloud offers, then the outcome, whether the cloud was
// asked, and what reached the station.
void TestFirmwareUpdater::outcome_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("offer"); // none, image, badMd5, imageFails, empty
    QTest::addColumn<bool>("updated");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("name"); // the product name logged with the version

    QTest::newRow("product 246: never updated, cloud not asked")
        << 246 << "image" << false << 0 << false << "CJT     ";
    QTest::newRow("product 242: unknown, still asked; nothing offered")
        << 242 << "none" << false << 1 << false << "Unknown product ID 242";
    QTest::newRow("product 241: image written")
        << 241 << "image" << true << 1 << true << "HBQ V3  ";
    QTest::newRow("MD5 mismatch: nothing written")
        << 241 << "badMd5" << false << 1 << false << "HBQ V3  ";
    QTest::newRow("download error: nothing written")
        << 241 << "imageFails" << false << 1 << false << "HBQ V3  ";
    QTest::newRow("empty image: nothing to write")
        << 241 << "empty" << false << 1 << false << "HBQ V3  ";
}

void TestFirmwareUpdater::outcome()
{
    QFETCH(int, product);
    QFETCH(QString, offer);
    QFETCH(bool, updated);
    QFETCH(int, asked);
    QFETCH(bool, written);
    QFETCH(QString, name);

    Bench b{uint8_t(product)};
    QVERIFY(b.ok);
    const QByteArray image = dmtest::pattern(5000);
    if (offer == QLatin1String("image") || offer == QLatin1String("imageFails"))
        b.cloud.setFirmware(image);
    else if (offer == QLatin1String("badMd5"))
        b.cloud.setFirmware(image, "00112233445566778899aabbccddeeff  station.bin\n");
    else if (offer == QLatin1String("empty"))
        b.cloud.setFirmware(QByteArray(""));
    if (offer == QLatin1String("imageFails")) {
        FakeCloud::Script fail;
        fail.status = 500;
        b.cloud.setScript(FakeCloud::kFirmwarePath, fail);
        // Said once on the cloud's category.
        QTest::ignoreMessage(QtWarningMsg, FakeCloud::failureWarning(QStringLiteral("HTTP 500 ")));
    }

    QSignalSpy started(b.box.get(), &FirmwareUpdater::started);
    QSignalSpy completed(b.box.get(), &FirmwareUpdater::completed);
    // The writing begins only after the page was told (it shows the box on started()).
    int beginsAtStarted = -1;
    QList<int> values;
    connect(b.box.get(), &FirmwareUpdater::started, this, [&] {
        beginsAtStarted = int(b.f.station.count(0x0013));
        values.clear(); // from here on the bar shows the writing
    });
    connect(b.bar, &QProgressBar::valueChanged, this, [&](int v) { values << v; });

    b.box->start();
    QVERIFY(b.f.waitFor(completed, 1, 20000));
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.at(0).at(0).toBool(), updated);
    QCOMPARE(started.size(), written ? 1 : 0);
    QCOMPARE(b.fwInfoRequests(), asked);
    if (asked)
        QCOMPARE(b.cloud.requestsTo("/api/getfirmwareinfo")
                     .value(0)
                     .form.value(QStringLiteral("hw_version")),
                 QByteArray::number(product));
    QVERIFY(b.f.waitIdle());
    QCOMPARE(int(b.f.station.count(0x0013)), written ? 1 : 0);
    QCOMPARE(b.f.logValues(LogKey::CurrentFw),
             (QVariantList{QVariantList{QStringLiteral("42"), name}}));
    if (written) {
        QCOMPARE(beginsAtStarted, 0);
        QCOMPARE(b.f.station.firmware(), image);
        // The bar followed the chunks up to the whole image, then turned busy again.
        QVERIFY(values.size() >= 2);
        QCOMPARE(values.last(), int(image.size()));
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(b.bar->maximum(), 0);
        QCOMPARE(b.status->text(), text(59));
    } else {
        QVERIFY(b.f.station.firmware().isEmpty());
    }
}

// Guards against a second update in one run: the start after an update logs the new version
// and reports false without asking the cloud.
void TestFirmwareUpdater::secondStartReportsAtOnce()
{
    Bench b{241};
    QVERIFY(b.ok);
    b.cloud.setFirmware(dmtest::pattern(2000));
    QSignalSpy completed(b.box.get(), &FirmwareUpdater::completed);
    b.box->start();
    QVERIFY(b.f.waitFor(completed, 1, 20000));
    QCOMPARE(completed.at(0).at(0).toBool(), true);
    QVERIFY(b.f.waitIdle());

    sb_set_hello(b.f.station.behaviour(), 26, 0x2B, 241);
    ThreadSpy ids(&b.f.dm, &DeviceManager::deviceGotIDs);
    b.f.dm.getDeviceIDs();
    QVERIFY(b.f.waitFor(ids));
    b.box->start();
    QCOMPARE(completed.size(), 2); // before start() returned
    QCOMPARE(completed.at(1).at(0).toBool(), false);
    QCOMPARE(b.fwInfoRequests(), 1);
    const QVariantList logged = b.f.logValues(LogKey::CurrentFw);
    QCOMPARE(int(logged.size()), 2);
    QCOMPARE(logged.at(1).toList().value(0).toString(), QStringLiteral("43"));
}

// Guards against the download still driving the bar once the writing has begun: the bar
// must show the station's progress alone.
void TestFirmwareUpdater::writeProgressOnlyFromTheStation()
{
    Bench b{241};
    QVERIFY(b.ok);
    const QByteArray image = dmtest::pattern(4000);
    b.cloud.setFirmware(image);
    int maxAfterStray = -1;
    connect(b.box.get(), &FirmwareUpdater::started, this, [&] {
        emit b.api->fwDownloadProgress(1, 7);
        maxAfterStray = b.bar->maximum();
    });
    QSignalSpy completed(b.box.get(), &FirmwareUpdater::completed);
    b.box->start();
    QVERIFY(b.f.waitFor(completed, 1, 20000));
    QCOMPARE(maxAfterStray, 0);
}

// While downloading, the bar takes a total once one is known and keeps it after.
void TestFirmwareUpdater::downloadProgressKeepsKnownTotal()
{
    Bench d{241};
    QVERIFY(d.ok);
    FakeCloud::Script hang;
    hang.hang = true;
    d.cloud.setScript("/api/getfirmwareinfo", hang);
    d.box->start();
    emit d.api->fwDownloadProgress(5, 10);
    QCOMPARE(d.bar->maximum(), 10);
    QCOMPARE(d.bar->value(), 5);
    emit d.api->fwDownloadProgress(7, -1);
    QCOMPARE(d.bar->maximum(), 10);
    QCOMPARE(d.bar->value(), 7);
    QCOMPARE(d.status->text(), text(38));
}

void TestFirmwareUpdater::slowStationBeforeTheWrite_data()
{
    QTest::addColumn<bool>("ping");    // the keep-alive's ping held, else another command
    QTest::addColumn<bool>("updated"); // the outcome

    QTest::newRow("slow ping: written once it ended") << true << true;
    QTest::newRow("command still running: failed update") << false << false;
}

// Guards against a box left at "Weather Station firmware upgrading" for ever: the image is
// handed over while the station still answers slowly a command before it (a held ping, or
// another command past the hand-over wait).
void TestFirmwareUpdater::slowStationBeforeTheWrite()
{
    QFETCH(bool, ping);
    QFETCH(bool, updated);

    HeldOnce held(ping ? 0x0000 : 0x01B0, 1500);
    Bench b{0xF4};
    QVERIFY(b.ok);
    const auto unhold = held.install(b.f.station);
    const QByteArray image = dmtest::pattern(3000);
    b.cloud.setFirmware(image);
    DeviceManager *dm = &b.f.dm;
    // Before the box's own link: it runs just before the box hands the image over.
    connect(b.api.get(), &ApiManager::fwDownloadCompleted, this, [&] {
        QVERIFY(held.start(*dm, [dm, ping] {
            if (ping)
                dm->ping();
            else
                dm->ethLinkCheck();
        }));
    });
    QSignalSpy completed(b.box.get(), &FirmwareUpdater::completed);
    b.box->start();
    QVERIFY(b.f.waitFor(completed, 1, 20000));
    QCOMPARE(completed.first().value(0).toBool(), updated);
    QCOMPARE(held.held(), 1);
    QVERIFY(b.f.waitIdle());
    if (updated) {
        QCOMPARE(b.f.station.firmware(), image);
        QCOMPARE(b.status->text(), text(59));
    } else {
        QCOMPARE(b.f.station.count(0x0013), 0u);
    }
    // One outcome only.
    QVERIFY(!completed.wait(600));
}

QTEST_MAIN(TestFirmwareUpdater)
#include "tst_firmwareupdater.moc"
