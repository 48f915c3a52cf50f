#include <QTest>

#include "ApiManager.h"
#include "CloudWire.h"
#include "FakeCloud.h"
#include "ReplyWatch.h"
#include "WaitUntil.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <functional>
#include <memory>

using Call = std::function<void(ApiManager &)>;
Q_DECLARE_METATYPE(Call)
using Script = FakeCloud::Script;
Q_DECLARE_METATYPE(FakeCloud::Script)

namespace {

const QByteArray &kMac = FakeCloud::kStationId; // references: no static order issue
const QByteArray &kSecret = FakeCloud::kStationSecret;
const QByteArray kModule = "02:00:00:aa:bb:cc";
const QByteArray kModuleWire = "02%3A00%3A00%3Aaa%3Abb%3Acc";

// A plain JSON writer for the tests; the exact statistics text is the writer's own concern.
QByteArray compactJson(const QVariant &v)
{
    return QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact);
}

QVariantMap map(const QVariant &v)
{
    return v.toMap();
}

Script status(int code, const QByteArray &body)
{
    Script s;
    s.status = code;
    s.body = body;
    return s;
}

// A reply that never falls silent for long but takes far longer than any wait of these tests:
// one byte every 20 ms.
Script dripping(const QByteArray &body)
{
    Script s;
    s.body = body;
    s.dripChunks = int(body.size());
    s.dripIntervalMs = 20;
    return s;
}

// The running image reply of api once its head and first bytes came (the toolkit spaces its
// progress reports out, so the bytes waiting to be read tell); null if they never do.
QNetworkReply *imageReplyWith(ApiManager &api, qsizetype bytes)
{
    QNetworkReply *rep = nullptr;
    const bool came = waitUntil([&] {
        for (QNetworkReply *r : api.findChildren<QNetworkReply *>()) {
            if (r->isRunning() && r->url().path() == QString::fromLatin1(FakeCloud::kFirmwarePath))
                rep = r;
        }
        return rep && rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
               rep->bytesAvailable() == bytes;
    });
    return came ? rep : nullptr;
}

// A reply whose first bytes come at once and the rest once the test releases it.
Script held(qsizetype first = 0, Script s = Script())
{
    s.holdAfterBytes = first;
    return s;
}

QByteArray padded(const QByteArray &head, const QByteArray &tail = "\"}")
{
    return head + QByteArray(1000, 'x') + tail;
}

// Expects the one warning of a failed request (none when cause is empty).
void expectFailureLine(const QString &cause)
{
    if (!cause.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, FakeCloud::failureWarning(cause));
}

// Every message while it lives goes to lines; the handler before it comes back however the
// test ends (a failed comparison returns at once), so no later message writes to a list gone.
class CapturedMessages
{
public:
    explicit CapturedMessages(QStringList *lines)
    {
        into = lines;
        previous = qInstallMessageHandler(&CapturedMessages::capture);
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(previous);
        into = nullptr;
    }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

private:
    static void capture(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (into)
            into->append(msg);
    }
    static inline QStringList *into = nullptr;
    QtMessageHandler previous = nullptr;
};

// A client that counts the ticks of its firmware image's rate timer from the very first one,
// and the tick at which the image was cut.
class TickCountingApi : public ApiManager
{
public:
    using ApiManager::ApiManager;
    int tickMs = 0;
    int ticks = 0;
    int cutAtTick = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        QNetworkReply *rep = ApiManager::createRequest(op, request, outgoingData);
        const QPointer<ReplyWatch> watch = ReplyWatch::of(rep);
        if (watch && request.url().path() == QString::fromLatin1(FakeCloud::kFirmwarePath)) {
            for (QTimer *timer : watch->findChildren<QTimer *>()) {
                tickMs = timer->interval();
                // Linked after the watch's own sampling: the tick's judgement is made.
                connect(timer, &QTimer::timeout, this, [this, watch] {
                    ++ticks;
                    if (watch && watch->failed() && cutAtTick == 0)
                        cutAtTick = ticks;
                });
            }
        }
        return rep;
    }
};

} // namespace

class TestApiManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void methods_data();
    void methods();
    void tokenRequestForm();
    void stationTokenRefused_data();
    void stationTokenRefused();
    void modifyDeviceNameGuard();
    void tokenCache_data();
    void tokenCache();
    void userTokenNeedsPassword();
    void nestedChainOnCachedToken();
    void checkDeviceGrant_data();
    void checkDeviceGrant();
    void associateDevice_data();
    void associateDevice();
    void ipChain_data();
    void ipChain();
    void storeStats();
    void storeStatsRefusedLocally_data();
    void storeStatsRefusedLocally();
    void replyFailures_data();
    void replyFailures();
    void hangingReplyTimesOut();
    void requestBounds_data();
    void requestBounds();
    void slowHonestImageNotCut();
    void floorJudgedOverWholeWindow_data();
    void floorJudgedOverWholeWindow();
    void floorWindowRunsOnItsOwnTimer();
    void announcedSizeOverCap_data();
    void announcedSizeOverCap();
    void capOfWholeReply_data();
    void capOfWholeReply();
    void tokenReplyWithoutToken_data();
    void tokenReplyWithoutToken();
    void untrustedCertificate();
    void failureSaidOnce_data();
    void failureSaidOnce();
    void failureKeyIsStatusCode();
    void ipv6HostInBrackets();
    void missingSettings_data();
    void missingSettings();
    void lateReplyAfterNewRequest();
    void closeDuringPageRequest();
    void abandonedDownloadAfterDisconnect();
    void foreignReplyIgnored();
    void destroyedWhileDownloading();
    void noSecretInLogs();

private:
    std::unique_ptr<ApiManager> makeApi(const DeploymentSettings &s);
    std::unique_ptr<ApiManager> makeApi() { return makeApi(cloud->clientSettings()); }
    // A client whose firmware download has begun: a quarter of the image came, the fake holds
    // the rest until the test releases it.
    std::unique_ptr<ApiManager> startSlowDownload();
    // Waits until the fake has ended its late reply to path, and says whether it ended as
    // expected (written to a client still connected, or dropped because the client had gone).
    // Each late reply ends once, so no fixed time is waited for.
    bool lateReplyEnds(const QByteArray &path, bool written);

    std::unique_ptr<FakeCloud> cloud;
    QList<QPair<QByteArray, bool>> lateEnds; // the fake's late replies as they end
};

void TestApiManager::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    cloud = std::make_unique<FakeCloud>();
    lateEnds.clear();
    connect(cloud.get(), &FakeCloud::lateReplyEnded, this,
            [this](const QByteArray &path, bool written) {
                lateEnds.append({path, written});
            });
    QVERIFY(cloud->listen());
}

void TestApiManager::cleanup()
{
    cloud.reset();
}

std::unique_ptr<ApiManager> TestApiManager::makeApi(const DeploymentSettings &s)
{
    auto api = std::make_unique<ApiManager>(s);
    api->setJsonWriter(compactJson);
    return api;
}

std::unique_ptr<ApiManager> TestApiManager::startSlowDownload()
{
    cloud->setFirmware(QByteArray(64 * 1024, 'f'));
    cloud->setScript(FakeCloud::kFirmwarePath, held(16 * 1024));
    auto api = makeApi();
    api->getFirmwareInfo(kMac, kSecret, 1, 2);
    if (!imageReplyWith(*api, 16 * 1024))
        return nullptr;
    return api;
}

bool TestApiManager::lateReplyEnds(const QByteArray &path, bool written)
{
    const auto endsOf = [this, &path] {
        QList<bool> out;
        for (const auto &e : std::as_const(lateEnds)) {
            if (e.first == path)
                out.append(e.second);
        }
        return out;
    };
    // A bound for a loaded machine only: a dripping reply the client fails to cut ends by
    // itself well before it (written), which the caller then sees.
    const bool ended = waitUntil([&] { return !endsOf().isEmpty(); }, 60000);
    // Whatever the client does with what reached it is delivered before the caller looks.
    QCoreApplication::sendPostedEvents();
    return ended && endsOf() == QList<bool>{written};
}

void TestApiManager::methods_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("wire"); // {S}/{U}: the station/user token; {K}: the key
    const QByteArray modulesAB = cloudwire::percentEncode(R"(["aa:01","bb:02"])");

    QTest::newRow("ping") << Call([](ApiManager &a) { a.ping(); }) << QByteArray("/mgt/ping")
                          << QByteArray("mgtkey={K}");
    QTest::newRow("getipinfo") << Call([](ApiManager &a) { a.getIpInfo(); })
                               << QByteArray("/mgt/getipinfo") << QByteArray("mgtkey={K}");
    QTest::newRow("wificountrytranslation")
        << Call([](ApiManager &a) { a.wifiCountryTranslation(QStringLiteral("FR")); })
        << QByteArray("/mgt/wificountrytranslation") << QByteArray("country=FR&mgtkey={K}");
    QTest::newRow("getdevicetype")
        << Call([](ApiManager &a) { a.getDeviceType(kModule); }) << QByteArray("/mgt/getdevicetype")
        << "device_id=" + kModuleWire + "&mgtkey={K}";
    QTest::newRow("associatedevice") << Call([](ApiManager &a) {
        a.associateDevice(QString::fromUtf8(FakeCloud::kUserEmail),
                          QString::fromUtf8(FakeCloud::kUserPassword), kMac, kSecret);
    }) << QByteArray("/api/associatedevice")
                                     << QByteArray("access_token={U}&access_token_device={S}");
    QTest::newRow("associateifipmatch")
        << Call([](ApiManager &a) { a.associateIfIpMatch(kMac, kSecret); })
        << QByteArray("/api/associateifipmatch") << QByteArray("access_token={S}");
    QTest::newRow("getfirmwareinfo")
        << Call([](ApiManager &a) { a.getFirmwareInfo(kMac, kSecret, 5, 9); })
        << QByteArray("/api/getfirmwareinfo") << QByteArray("access_token={S}&fw=5&hw_version=9");
    QTest::newRow("upsertplacefromip")
        << Call([](ApiManager &a) { a.upsertPlaceFromIp(kMac, kSecret); })
        << QByteArray("/api/upsertplacefromip") << QByteArray("access_token={S}");
    QTest::newRow("associatemodule")
        << Call([](ApiManager &a) { a.associateModule(kMac, kSecret, kModule); })
        << QByteArray("/api/associatemodule") << "access_token={S}&module_id=" + kModuleWire;
    QTest::newRow("associatemodule-manual")
        << Call([](ApiManager &a) { a.associateModule(kMac, kSecret, kModule, true); })
        << QByteArray("/api/associatemodule")
        << "access_token={S}&manual=true&module_id=" + kModuleWire;
    QTest::newRow("getdevice") << Call([](ApiManager &a) { a.getDevice(kMac, kSecret); })
                               << QByteArray("/api/getdevice") << QByteArray("access_token={S}");
    QTest::newRow("getdevice-module")
        << Call([](ApiManager &a) { a.getDevice(kMac, kSecret, kModule); })
        << QByteArray("/api/getdevice") << "access_token={S}&module_id=" + kModuleWire;
    QTest::newRow("modifydevicename-both")
        << Call([](ApiManager &a) {
               a.modifyDeviceName(kMac, kSecret, QStringLiteral("Home"), QStringLiteral("Indoor"));
           })
        << QByteArray("/api/modifydevicename")
        << QByteArray("access_token={S}&module_name=Indoor&station_name=Home");
    QTest::newRow("modifydevicename-station-escaped")
        << Call([](ApiManager &a) {
               a.modifyDeviceName(kMac, kSecret, QString::fromUtf8("H\xc3\xa9&m"));
           })
        << QByteArray("/api/modifydevicename")
        << QByteArray("access_token={S}&station_name=H%C3%A9%26m");
    QTest::newRow("modifydevicename-module")
        << Call([](ApiManager &a) {
               a.modifyDeviceName(kMac, kSecret, kModule, QStringLiteral("Kitchen"));
           })
        << QByteArray("/api/modifydevicename")
        << "access_token={S}&module_id=" + kModuleWire + "&module_name=Kitchen";
    QTest::newRow("modifydevicename-station-as-module") << Call([](ApiManager &a) {
        a.modifyDeviceName(kMac, kSecret, kMac, QStringLiteral("Base"));
    }) << QByteArray("/api/modifydevicename") << QByteArray("access_token={S}&module_name=Base");
    QTest::newRow("dissociatemodule")
        << Call([](ApiManager &a) { a.dissociateModule(kMac, kSecret, kModule); })
        << QByteArray("/api/dissociatemodule") << "access_token={S}&module_id=" + kModuleWire;
    QTest::newRow("devicecheckdoublemac-empty")
        << Call([](ApiManager &a) { a.deviceCheckDoubleMac(kMac, kSecret, 3, {}); })
        << QByteArray("/api/devicecheckdoublemac")
        << QByteArray("access_token={S}&fw=3&modules=%5B%5D");
    QTest::newRow("devicecheckdoublemac-two") << Call([](ApiManager &a) {
        a.deviceCheckDoubleMac(kMac, kSecret, 255, {"aa:01", "bb:02"});
    }) << QByteArray("/api/devicecheckdoublemac")
                                              << "access_token={S}&fw=255&modules=" + modulesAB;
    QTest::newRow("iscamerainstalled")
        << Call([](ApiManager &a) { a.isCameraInstalled(kMac, kSecret); })
        << QByteArray("/api/iscamerainstalled") << QByteArray("access_token={S}");
    QTest::newRow("cameraselfreset")
        << Call([](ApiManager &a) { a.cameraSelfReset(kMac, kSecret); })
        << QByteArray("/api/cameraselfreset") << QByteArray("access_token={S}");
}

// Guards against a wrong path, a wrong token kind in a field, a wrong field order or encoding,
// a missing content type, and a method that does not end in its one report.
void TestApiManager::methods()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, wire);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    call(*api);
    WAIT_COMPARE(done.size() + fwDone.size(), 1);

    const QList<FakeCloud::Request> sent = cloud->requestsTo(path);
    QCOMPARE(sent.size(), 1);
    const FakeCloud::Request &req = sent.first();
    const bool twoTokens = wire.contains("{U}");
    const QByteArray user =
        twoTokens ? req.form.value(QStringLiteral("access_token")) : QByteArray();
    const QByteArray station = req.form.value(twoTokens ? QStringLiteral("access_token_device")
                                                        : QStringLiteral("access_token"));
    QByteArray expected = wire;
    expected.replace("{K}", FakeCloud::kMgtKey).replace("{U}", user).replace("{S}", station);
    QCOMPARE(req.body, expected);
    if (wire.contains("{S}"))
        QVERIFY(station.startsWith("S-"));
    if (twoTokens)
        QVERIFY(user.startsWith("U-"));
    // The fake accepts only the right token kind and key, so a report of success proves them.
    if (done.size() == 1)
        QVERIFY2(done.first().at(0).toBool(), req.body.constData());
    for (const FakeCloud::Request &r : cloud->requests()) {
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }
}

// Guards against a token request with the wrong grant, fields out of order, or the station's
// id and secret in the wrong fields.
void TestApiManager::tokenRequestForm()
{
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->associateDevice(QString::fromUtf8(FakeCloud::kUserEmail),
                         QString::fromUtf8(FakeCloud::kUserPassword), kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    const QByteArray head = "client_id=lo_enlybs_wuk&client_secret=" + FakeCloud::kClientSecret +
                            "&grant_type=password&password=";
    QCOMPARE(cloud->requestsTo("/oauth2/token").value(0).body,
             head + cloudwire::percentEncode(FakeCloud::kUserPassword) +
                 "&username=user%40example.org");
    QCOMPARE(cloud->requestsTo("/oauth2device/token").value(0).body,
             head + kSecret + "&username=70%3Aee%3A50%3A00%3A00%3A01");
    const QList<FakeCloud::Request> all = cloud->requests();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(2).path, QByteArray("/api/associatedevice"));
}

void TestApiManager::stationTokenRefused_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("firmware");
    const QByteArray bad = "wrong-secret";
    QTest::newRow("associateifipmatch")
        << Call([bad](ApiManager &a) { a.associateIfIpMatch(kMac, bad); }) << false;
    QTest::newRow("storestats") << Call([bad](ApiManager &a) {
        a.storeStats(kMac, bad, QVariantList{1});
    }) << false;
    QTest::newRow("associatemodule")
        << Call([bad](ApiManager &a) { a.associateModule(kMac, bad, kModule); }) << false;
    QTest::newRow("modifydevicename")
        << Call([bad](ApiManager &a) { a.modifyDeviceName(kMac, bad, QStringLiteral("x")); })
        << false;
    QTest::newRow("devicecheckdoublemac")
        << Call([bad](ApiManager &a) { a.deviceCheckDoubleMac(kMac, bad, 1, {}); }) << false;
    QTest::newRow("getfirmwareinfo")
        << Call([bad](ApiManager &a) { a.getFirmwareInfo(kMac, bad, 1, 2); }) << true;
}

// Guards against a station method that posts, or reports anything but a bare failure, when
// its station token is refused.
void TestApiManager::stationTokenRefused()
{
    QFETCH(Call, call);
    QFETCH(bool, firmware);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    call(*api);
    if (firmware) {
        WAIT_COMPARE(fwDone.size(), 1);
        QCOMPARE(fwDone.first().at(0).toBool(), false);
    } else {
        WAIT_COMPARE(done.size(), 1);
        QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
    }
    QCOMPARE(cloud->requests().size(), 1);
    QCOMPARE(cloud->requests().first().path, QByteArray("/oauth2device/token"));
}

// Guards against renaming the station as a module of itself, or posting a renaming with
// nothing to change.
void TestApiManager::modifyDeviceNameGuard()
{
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->modifyDeviceName(kMac, kSecret, kMac, QString());
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), false);
    QCOMPARE(cloud->requestsTo("/oauth2device/token").size(), 1);
    QCOMPARE(cloud->requestsTo("/api/modifydevicename").size(), 0);
}

void TestApiManager::tokenCache_data()
{
    QTest::addColumn<QVariant>("lifetime");
    QTest::addColumn<QByteArray>("secondId");
    QTest::addColumn<QByteArray>("secondSecret");
    QTest::addColumn<int>("tokenRequests");
    QTest::addColumn<bool>("secondGranted");
    QTest::newRow("cached") << QVariant(3600) << kMac << kSecret << 1 << true;
    QTest::newRow("expired-at-once") << QVariant(0) << kMac << kSecret << 2 << true;
    QTest::newRow("no-expires_in") << QVariant() << kMac << kSecret << 2 << true;
    QTest::newRow("expires_in-as-text")
        << QVariant(QStringLiteral("3600")) << kMac << kSecret << 2 << true;
    QTest::newRow("other-station")
        << QVariant(3600) << QByteArray("70:ee:50:00:00:02") << QByteArray("second") << 2 << true;
    QTest::newRow("same-station-other-secret")
        << QVariant(3600) << kMac << QByteArray("wrong") << 2 << false;
}

// Guards against reusing a token after its lifetime, for another login or another secret,
// and against asking the server again while a token is still good.
void TestApiManager::tokenCache()
{
    QFETCH(QVariant, lifetime);
    QFETCH(QByteArray, secondId);
    QFETCH(QByteArray, secondSecret);
    cloud->setTokenLifetime(lifetime);
    cloud->addStation("70:ee:50:00:00:02", "second");
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->checkDeviceGrant(kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst().at(0).toBool(), true);

    api->checkDeviceGrant(secondId, secondSecret);
    QFETCH(int, tokenRequests);
    if (tokenRequests == 1)
        QCOMPARE(done.size(), 1); // a cached token reports before the call returns
    WAIT_COMPARE(done.size(), 1);
    QTEST(done.first().at(0).toBool(), "secondGranted");
    QCOMPARE(cloud->requestsTo("/oauth2device/token").size(), tokenRequests);
}

// Guards against reusing the user's token for a mistyped or changed password (a login left
// unchecked), and against keeping a token after a refused request.
void TestApiManager::userTokenNeedsPassword()
{
    const QString email = QString::fromUtf8(FakeCloud::kUserEmail);
    const QString good = QString::fromUtf8(FakeCloud::kUserPassword);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);

    api->associateDevice(email, good, kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst().at(0).toBool(), true);

    api->associateDevice(email, QStringLiteral("typo"), kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst(), (QVariantList{false, QVariantMap{{"idFail", true}}, QVariantMap()}));
    QCOMPARE(cloud->requestsTo("/oauth2/token").size(), 2);
    QCOMPARE(cloud->requestsTo("/api/associatedevice").size(), 1);

    // The refusal emptied the record: the right password asks the server again.
    api->associateDevice(email, good, kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    QCOMPARE(cloud->requestsTo("/oauth2/token").size(), 3);

    // The same e-mail and password again: the token is still good and is reused.
    api->associateDevice(email, good, kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(cloud->requestsTo("/oauth2/token").size(), 3);
}

// Guards against a chain that breaks when a page starts its next method from inside the
// report of a cached-token step (the connection page's grant check, then its duplicate check).
void TestApiManager::nestedChainOnCachedToken()
{
    auto api = makeApi();
    QSignalSpy primed(api.get(), &ApiManager::completed);
    api->checkDeviceGrant(kMac, kSecret);
    WAIT_COMPARE(primed.size(), 1);

    QList<QVariantList> reports; // what the page sees: the grant, then the duplicate check
    connect(api.get(), &ApiManager::completed, this, [&](bool ok, const QVariantMap &body) {
        reports.append({ok, body});
        if (reports.size() == 1 && ok)
            api->deviceCheckDoubleMac(kMac, kSecret, 3, {"aa:01"});
    });
    api->checkDeviceGrant(kMac, kSecret);
    QCOMPARE(reports.size(), 1); // the cached grant reports before the call returns
    WAIT_COMPARE(reports.size(), 2);
    QCOMPARE(reports.at(1).at(0).toBool(), true);
    QVERIFY(reports.at(1).at(1).toMap().contains(QStringLiteral("change_mac")));
    QCOMPARE(cloud->requestsTo("/oauth2device/token").size(), 1);
    QCOMPARE(cloud->requestsTo("/api/devicecheckdoublemac").size(), 1);
}

void TestApiManager::checkDeviceGrant_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("idFail");
    QTest::addColumn<QString>("logged"); // the failure's cause in its warning, if it gives one
    Script drop;
    drop.drop = true;
    QTest::newRow("granted") << Script() << true << false << QString();
    QTest::newRow("refused-400") << status(400, R"({"error":"invalid_grant"})") << false << true
                                 << QString();
    QTest::newRow("refused-200") << status(200, R"({"error":"x"})") << false << true << QString();
    QTest::newRow("error-null") << status(200, R"({"access_token":"t","error":null})") << true
                                << false << QString();
    QTest::newRow("server-error-html")
        << status(500, "<html>down</html>") << false << false << QStringLiteral("HTTP 500 ");
    QTest::newRow("dropped") << drop << false << false << QStringLiteral(".*RemoteHostClosedError");
}

// Guards against a network failure shown as a refused station (or the reverse), and JSON
// null read as a refusal.
void TestApiManager::checkDeviceGrant()
{
    QFETCH(Script, script);
    QFETCH(QString, logged);
    expectFailureLine(logged);
    cloud->setScript("/oauth2device/token", script);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->checkDeviceGrant(kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QFETCH(bool, granted);
    QFETCH(bool, idFail);
    QCOMPARE(done.first(), (QVariantList{granted, QVariantMap{{"idFail", idFail}}, QVariantMap()}));
}

void TestApiManager::associateDevice_data()
{
    QTest::addColumn<QByteArray>("failing"); // the token endpoint that fails
    QTest::addColumn<Script>("script");
    QTest::addColumn<QVariantList>("report");
    QTest::addColumn<QString>("logged");
    Script drop;
    drop.drop = true;
    QTest::newRow("user-refused") << QByteArray("/oauth2/token")
                                  << status(400, R"({"error":"invalid_grant"})")
                                  << QVariantList{false, QVariantMap{{"idFail", true}},
                                                  QVariantMap()}
                                  << QString();
    QTest::newRow("user-network") << QByteArray("/oauth2/token") << drop
                                  << QVariantList{false, QVariantMap{{"idFail", false}},
                                                  QVariantMap()}
                                  << QStringLiteral(".*RemoteHostClosedError");
    QTest::newRow("station-refused")
        << QByteArray("/oauth2device/token") << status(400, R"({"error":"invalid_grant"})")
        << QVariantList{false, QVariantMap(), QVariantMap()} << QString();
}

// Guards against the wrong "idFail" (the dialog then shows the wrong message) and a post
// after a failed token step.
void TestApiManager::associateDevice()
{
    QFETCH(QByteArray, failing);
    QFETCH(Script, script);
    QFETCH(QString, logged);
    expectFailureLine(logged);
    cloud->setScript(failing, script);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->associateDevice(QString::fromUtf8(FakeCloud::kUserEmail),
                         QString::fromUtf8(FakeCloud::kUserPassword), kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QTEST(done.first(), "report");
    QCOMPARE(cloud->requestsTo("/api/associatedevice").size(), 0);
}

void TestApiManager::ipChain_data()
{
    QTest::addColumn<Script>("ipInfo");
    QTest::addColumn<Script>("translation");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("report");
    QTest::addColumn<QByteArray>("translationSent"); // null: none sent
    QTest::addColumn<QString>("logged");
    const QVariantMap ip{
        {"wifi_country", "FR"}, {"timezone_code", "Europe/Paris"}, {"channel_mask", 8191}};
    QVariantMap translated = ip;
    translated.insert("wifi_country", "FR");
    translated.insert("wifi_country_tr", "TR:FR");
    QTest::newRow("both-ok") << Script() << Script() << true << translated
                             << QByteArray("country=FR") << QString();
    QTest::newRow("ipinfo-fails")
        << status(500, R"({"status":"failed","error":{"code":9},"body":{"x":1}})") << Script()
        << false << QVariantMap{{"x", 1}} << QByteArray() << QString();
    QTest::newRow("translation-fails") << Script() << status(500, "{}") << true << ip
                                       << QByteArray("country=FR") << QStringLiteral("HTTP 500 ");
    QVariantMap noCountry = ip;
    noCountry.insert("wifi_country", QVariant());
    noCountry.insert("wifi_country_tr", "TR:FR");
    QTest::newRow("translation-without-country")
        << Script() << status(200, R"({"status":"ok","body":{}})") << true << noCountry
        << QByteArray("country=FR") << QString();
    QTest::newRow("ipinfo-without-country")
        << status(200, R"({"status":"ok","body":{"timezone_code":"UTC"}})")
        << status(200, R"({"status":"ok","body":{}})") << true
        << QVariantMap{{"timezone_code", "UTC"},
                       {"wifi_country", QVariant()},
                       {"wifi_country_tr", "TR:"}}
        << QByteArray("country=") << QString();
}

// Guards against the chain's report (always true once the IP information came), a lost
// untranslated country, and a translation sent after a failed IP request.
void TestApiManager::ipChain()
{
    QFETCH(Script, ipInfo);
    QFETCH(Script, translation);
    QFETCH(QByteArray, translationSent);
    QFETCH(QString, logged);
    expectFailureLine(logged);
    cloud->setScript("/mgt/getipinfo", ipInfo);
    cloud->setScript("/mgt/wificountrytranslation", translation);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->getIpInfo();
    WAIT_COMPARE(done.size(), 1);
    QTEST(done.first().at(0).toBool(), "success");
    const QVariantMap got = map(done.first().at(1));
    QFETCH(QVariantMap, report);
    QCOMPARE(got.keys(), report.keys());
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        QCOMPARE(got.value(it.key()).isNull(), it.value().isNull());
        if (!it.value().isNull())
            QCOMPARE(got.value(it.key()).toString(), it.value().toString());
    }
    const QList<FakeCloud::Request> sent = cloud->requestsTo("/mgt/wificountrytranslation");
    QCOMPARE(sent.size(), translationSent.isNull() ? 0 : 1);
    if (!translationSent.isNull())
        QVERIFY(sent.first().body.startsWith(translationSent + "&mgtkey="));
    WAIT_COMPARE(done.size(), 1);
}

// Guards against "fixing" the double encoding of the statistics the server relies on, or
// encoding them only once.
void TestApiManager::storeStats()
{
    const QVariantList records{
        QVariantMap{{"OrvalonWizard", ""}, {"Timestamp", 1700000000}},
        QVariantMap{{"JoinTry", QVariantList{"caf\xc3\xa9 & co", 3}}, {"Timestamp", 1700000001}}};
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->storeStats(kMac, kSecret, records);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    const FakeCloud::Request req = cloud->requestsTo("/api/storestats").value(0);
    const QByteArray rawLog = req.body.mid(req.body.indexOf("&log=") + 5);
    QVERIFY2(rawLog.startsWith("%255B%257B%2522OrvalonWizard%2522"), rawLog.left(40).constData());
    QCOMPARE(FakeCloud::decodeStatsLog(req.form.value(QStringLiteral("log"))),
             QVariant(QJsonDocument::fromVariant(records).toVariant()));
}

void TestApiManager::storeStatsRefusedLocally_data()
{
    QTest::addColumn<QVariant>("log");
    QTest::addColumn<bool>("withWriter");
    QTest::newRow("null-log") << QVariant() << true;
    QTest::newRow("no-writer") << QVariant(QVariantList{1}) << false;
}

// Guards against sending (or waiting for) a log that cannot be written: the close waits on
// this report.
void TestApiManager::storeStatsRefusedLocally()
{
    QFETCH(QVariant, log);
    QFETCH(bool, withWriter);
    auto api = makeApi();
    if (!withWriter)
        api->setJsonWriter(nullptr);
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->storeStats(kMac, kSecret, log);
    QCOMPARE(done.size(), 1); // before storeStats returns
    QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
    QTest::qWait(0);
    QCOMPARE(cloud->requests().size(), 0);
}

void TestApiManager::replyFailures_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QVariantMap>("error");
    QTest::addColumn<QString>("logged");
    Script redirect = status(302, R"({"status":"ok"})");
    redirect.headers = {{"Location", "/mgt/elsewhere"}};
    Script drop;
    drop.drop = true;
    Script huge = status(200, R"({"status":"ok","body":{"pad":")" +
                                  QByteArray(ApiManager::kMaxReplyBytes, 'x') + "\"}}");
    QTest::newRow("redirect-not-followed")
        << redirect << QVariantMap() << QStringLiteral("HTTP 302 ");
    // Not a redirect the toolkit knows, and no success either.
    QTest::newRow("status-300") << status(300, R"({"status":"ok","body":{}})") << QVariantMap()
                                << QStringLiteral("HTTP 300 ");
    QTest::newRow("malformed-json") << status(200, R"({"status":"ok",)") << QVariantMap()
                                    << QStringLiteral("the reply is not the cloud's JSON");
    QTest::newRow("http-400-json-error")
        << status(400, R"({"status":"failed","error":{"code":21,"message":"bad"}})")
        << QVariantMap{{"code", 21}, {"message", "bad"}} << QString();
    QTest::newRow("dropped-connection")
        << drop << QVariantMap() << QStringLiteral(".*RemoteHostClosedError");
    QTest::newRow("oversized-reply")
        << huge << QVariantMap()
        << QStringLiteral("reply over %1 bytes").arg(ApiManager::kMaxReplyBytes);
    Script unsized = status(200, R"({"status":"ok"})");
    unsized.unsized = true;
    QTest::newRow("unsized-ok-is-still-ok") << unsized << QVariantMap() << QString();
}

// Guards against a failed exchange reported as success (a followed redirect resends the
// management key), and against losing the error map of an HTTP error.
void TestApiManager::replyFailures()
{
    QFETCH(Script, script);
    const bool expectOk = script.unsized;
    QFETCH(QString, logged);
    expectFailureLine(logged);
    cloud->setScript("/mgt/ping", script);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->ping();
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), expectOk);
    QTEST(map(done.first().at(2)), "error");
    QCOMPARE(cloud->requestsTo("/mgt/elsewhere").size(), 0);
}

// Guards against a page that stays busy for ever on a reply that never comes.
void TestApiManager::hangingReplyTimesOut()
{
    Script hang;
    hang.hang = true;
    cloud->setScript("/mgt/ping", hang);
    expectFailureLine(QStringLiteral("no data for 300 ms"));
    auto api = makeApi();
    api->setTransferTimeout(300);
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->ping();
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
}

void TestApiManager::requestBounds_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("path"); // the reply that drips
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("cause");
    const QString bound = QStringLiteral("no end within 300 ms");
    const QByteArray okPad = R"({"status":"ok","pad":")";
    const QByteArray md5 =
        QCryptographicHash::hash(QByteArray(4096, 'f'), QCryptographicHash::Md5).toHex();

    QTest::newRow("version-text") << Call([](ApiManager &a) {
        a.getMinVersion(QUrl(QStringLiteral("https://") + a.settings().firmwareHost +
                             QStringLiteral("/OrvalonWizard_MinVersion.txt")));
    }) << QByteArray("/OrvalonWizard_MinVersion.txt")
                                  << dripping("27648" + QByteArray(1000, ' ')) << bound;
    QTest::newRow("ping") << Call([](ApiManager &a) { a.ping(); }) << QByteArray("/mgt/ping")
                          << dripping(padded(okPad)) << bound;
    QTest::newRow("station-token")
        << Call([](ApiManager &a) { a.checkDeviceGrant(kMac, kSecret); })
        << QByteArray("/oauth2device/token") << dripping(padded(R"({"access_token":")")) << bound;
    QTest::newRow("api-method") << Call([](ApiManager &a) { a.getDevice(kMac, kSecret); })
                                << QByteArray("/api/getdevice") << dripping(padded(okPad)) << bound;
    QTest::newRow("md5-text") << Call([](ApiManager &a) { a.getFirmwareInfo(kMac, kSecret, 1, 2); })
                              << FakeCloud::kFirmwarePath + ".md5"
                              << dripping(md5 + "  " + QByteArray(1000, ' ')) << bound;
    // 50 bytes every 50 ms (about 1 KB/s, a minute for the whole image), far under the test's
    // floor of 32 KiB/s: a starved process only slows it further.
    Script trickle;
    trickle.dripChunks = 64 * 1024 / 50 + 1;
    trickle.dripIntervalMs = 50;
    QTest::newRow("firmware-image")
        << Call([](ApiManager &a) { a.getFirmwareInfo(kMac, kSecret, 1, 2); })
        << FakeCloud::kFirmwarePath << trickle << QStringLiteral("under 32768 bytes/s over 300 ms");
}

// Guards against a request kept going for as long as its server drips (a failing proxy, a
// captive portal): each one ends at its own bound, failing as a time-out does, and says why.
// Only the bound under test is short: the requests before it (the token of a method) keep
// their own.
void TestApiManager::requestBounds()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(Script, script);
    QFETCH(QString, cause);
    cloud->setFirmware(QByteArray(4096, 'f'));
    if (path == FakeCloud::kFirmwarePath) // a larger image, so that the trickle lasts
        cloud->setFirmware(QByteArray(64 * 1024, 'f'));
    cloud->setScript(path, script);
    auto api = makeApi();
    if (path == FakeCloud::kFirmwarePath)
        api->setFirmwareFloor(32 * 1024, 300);
    else
        api->setRequestTimeout(300, QString::fromLatin1(path));
    expectFailureLine(cause);
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    QSignalSpy versionDone(api.get(), &ApiManager::minVersionCompleted);
    call(*api);
    // The client, not the fake, ended the reply: it went before its last byte.
    QVERIFY(lateReplyEnds(path, false));
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "version-text") {
        WAIT_COMPARE(versionDone.size(), 1);
        QCOMPARE(versionDone.first(), (QVariantList{false, QByteArray()}));
    } else if (tag == "md5-text" || tag == "firmware-image") {
        WAIT_COMPARE(fwDone.size(), 1);
        QCOMPARE(fwDone.first().at(0).toBool(), false);
    } else if (tag == "station-token") {
        WAIT_COMPARE(done.size(), 1);
        QCOMPARE(done.first(),
                 (QVariantList{false, QVariantMap{{"idFail", false}}, QVariantMap()}));
    } else {
        WAIT_COMPARE(done.size(), 1);
        QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
    }
}

// Guards against a bound that cuts the firmware image over a slow but honest link: it takes
// several times a bound that cuts every other request.
void TestApiManager::slowHonestImageNotCut()
{
    const QByteArray image(256 * 1024, 'i');
    cloud->setFirmware(image);
    Script steady;
    steady.dripChunks = 32; // 8 KiB every 50 ms: some 1.6 s at the least
    steady.dripIntervalMs = 50;
    cloud->setScript(FakeCloud::kFirmwarePath, steady);
    auto api = makeApi();
    api->setRequestTimeout(300, QString::fromLatin1(FakeCloud::kFirmwarePath));
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    api->getFirmwareInfo(kMac, kSecret, 1, 2);
    QVERIFY(lateReplyEnds(FakeCloud::kFirmwarePath, true));
    WAIT_COMPARE(fwDone.size(), 1);
    QCOMPARE(fwDone.first().at(0).toBool(), true);
    QCOMPARE(api->firmwareImage(), image);
}

void TestApiManager::floorJudgedOverWholeWindow_data()
{
    // The floor is 600 bytes over a window the test steps through by hand, sample by sample
    // (its timer is far out of reach); the image's first `first` bytes come at once, the rest
    // once the samples are taken.
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("cut");
    const int window = ReplyWatch::kRateSteps;
    // Nothing for all but the last step of the window, then the whole image.
    QTest::newRow("silent-then-whole") << qsizetype(0) << window - 1 << false;
    // The floor's worth before the first sample, then nothing for the rest of the window: the
    // first piece counts in the first window.
    QTest::newRow("first-piece-before-first-sample") << qsizetype(600) << window << false;
    // ...but not in the next one.
    QTest::newRow("silent-last-window") << qsizetype(600) << window + 1 << true;
}

// Guards against a floor judged over less than its window, at either end: it would cut an
// image whose bytes come unevenly but above the floor on the whole.
void TestApiManager::floorJudgedOverWholeWindow()
{
    QFETCH(qsizetype, first);
    QFETCH(int, samples);
    QFETCH(bool, cut);
    const QByteArray image(4096, 'w');
    cloud->setFirmware(image);
    cloud->setScript(FakeCloud::kFirmwarePath, held(first));
    auto api = makeApi();
    api->setFirmwareFloor(1, 600 * 1000);
    if (cut)
        expectFailureLine(QStringLiteral("under 1 bytes/s over 600 s"));
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    api->getFirmwareInfo(kMac, kSecret, 1, 2);
    ReplyWatch *watch = ReplyWatch::of(imageReplyWith(*api, first));
    QVERIFY(watch);
    for (int i = 0; i < samples; ++i)
        watch->sampleRate();
    if (cut) {
        WAIT_COMPARE(fwDone.size(), 1);
        QCOMPARE(fwDone.first().at(0).toBool(), false);
        QCOMPARE(cloud->requestsTo(FakeCloud::kFirmwarePath + ".md5").size(), 0);
        return;
    }
    cloud->releaseHeld(FakeCloud::kFirmwarePath);
    WAIT_COMPARE(fwDone.size(), 1);
    QCOMPARE(fwDone.first().at(0).toBool(), true);
    QCOMPARE(api->firmwareImage(), image);
}

// Guards against a floor judged over less than its window by its own timer (a step shorter
// than a window's share cuts an honest image up to 7/6 of the floor), and against a first
// judgement a step late (the reply's start taken for no sample): the image brings nothing, so
// the first judgement over the whole window cuts it.
void TestApiManager::floorWindowRunsOnItsOwnTimer()
{
    cloud->setFirmware(QByteArray(4096, 'w'));
    cloud->setScript(FakeCloud::kFirmwarePath, held());
    TickCountingApi api(cloud->clientSettings());
    const int window = ReplyWatch::kRateSteps * 100;
    api.setFirmwareFloor(1000, window);
    expectFailureLine(QStringLiteral("under 1000 bytes/s over 600 ms"));
    QSignalSpy fwDone(&api, &ApiManager::fwDownloadCompleted);
    api.getFirmwareInfo(kMac, kSecret, 1, 2);
    WAIT_COMPARE(fwDone.size(), 1);
    QCOMPARE(fwDone.first().at(0).toBool(), false);
    QCOMPARE(api.tickMs * ReplyWatch::kRateSteps, window);
    QCOMPARE(api.cutAtTick, ReplyWatch::kRateSteps);
}

void TestApiManager::announcedSizeOverCap_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qsizetype>("sent"); // what of the body comes before it stalls
    QTest::addColumn<qint64>("cap");
    const Call image = [](ApiManager &a) { a.getFirmwareInfo(kMac, kSecret, 1, 2); };
    QTest::newRow("image-terabyte-stalled")
        << image << FakeCloud::kFirmwarePath << qint64(1000000000000) << qsizetype(0)
        << ApiManager::kMaxFirmwareBytes;
    QTest::newRow("image-100MiB-sized")
        << image << FakeCloud::kFirmwarePath << qint64(100) * 1024 * 1024 << qsizetype(64 * 1024)
        << ApiManager::kMaxFirmwareBytes;
    QTest::newRow("version-text") << Call([](ApiManager &a) {
        a.getMinVersion(QUrl(QStringLiteral("https://") + a.settings().firmwareHost +
                             QStringLiteral("/OrvalonWizard_MinVersion.txt")));
    }) << QByteArray("/OrvalonWizard_MinVersion.txt")
                                  << ApiManager::kMaxMinVersionBytes + 1 << qsizetype(0)
                                  << ApiManager::kMaxMinVersionBytes;
    QTest::newRow("ping") << Call([](ApiManager &a) { a.ping(); }) << QByteArray("/mgt/ping")
                          << ApiManager::kMaxReplyBytes + 1 << qsizetype(0)
                          << ApiManager::kMaxReplyBytes;
}

// Guards against an announced size over its cap judged only as body bytes come: a stalled
// body would wait for the inactivity time-out (30 s here), a large one be read up to its cap.
// The head alone ends the reply, with the cap's cause and the toolkit's error by its name.
void TestApiManager::announcedSizeOverCap()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(qint64, announced);
    QFETCH(qsizetype, sent);
    QFETCH(qint64, cap);
    cloud->setFirmware(QByteArray(128 * 1024, 'f'));
    Script s = held(sent);
    s.announcedLength = announced;
    cloud->setScript(path, s);
    QTest::ignoreMessage(
        QtWarningMsg,
        cloud->failureLine(QStringLiteral("reply over %1 bytes, OperationCanceledError").arg(cap),
                           path));
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    QSignalSpy versionDone(api.get(), &ApiManager::minVersionCompleted);
    call(*api);
    WAIT_COMPARE(done.size() + fwDone.size() + versionDone.size(), 1);
    if (!fwDone.isEmpty())
        QCOMPARE(fwDone.first().at(0).toBool(), false);
    else if (!versionDone.isEmpty())
        QCOMPARE(versionDone.first(), (QVariantList{false, QByteArray()}));
    else
        QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
    // The client, not the fake, ended it: the fake sees the connection closed, and the rest
    // of the reply finds it so.
    QVERIFY(waitUntil([&] { return cloud->openConnections() == 0; }));
    cloud->releaseHeld(path);
    QVERIFY(lateReplyEnds(path, false));
    QCOMPARE(cloud->requestsTo(FakeCloud::kFirmwarePath + ".md5").size(), 0);
}

void TestApiManager::capOfWholeReply_data()
{
    QTest::addColumn<bool>("unsized");
    QTest::addColumn<bool>("version"); // the minimum-version text, else the MD5 text
    QTest::newRow("announced") << false << false;
    QTest::newRow("unsized") << true << false;
    QTest::newRow("version-text-announced") << false << true;
    QTest::newRow("version-text-unsized") << true << true;
}

// Guards against a small reply over its cap that came whole before its size was reported:
// taken as read up to the cap, an MD5 text over its cap was accepted while a failure was
// said. It fails the download, and is said once.
void TestApiManager::capOfWholeReply()
{
    QFETCH(bool, unsized);
    QFETCH(bool, version);
    if (version) {
        // A version text over its cap is no answer: reported as failed, not as an empty text.
        const QByteArray path = "/OrvalonWizard_MinVersion.txt";
        cloud->setMinVersionText("27648" + QByteArray(ApiManager::kMaxMinVersionBytes, ' '));
        Script s;
        s.unsized = unsized;
        cloud->setScript(path, s);
        expectFailureLine(
            QStringLiteral("reply over %1 bytes").arg(ApiManager::kMaxMinVersionBytes));
        auto api = makeApi();
        QSignalSpy versionDone(api.get(), &ApiManager::minVersionCompleted);
        api->getMinVersion(QUrl(cloud->baseUrl() + QString::fromLatin1(path)));
        WAIT_COMPARE(versionDone.size(), 1);
        QCOMPARE(versionDone.first(), (QVariantList{false, QByteArray()}));
        return;
    }
    const QByteArray image(1024, 'c');
    QByteArray md5 = QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + "  ";
    md5 += QByteArray(ApiManager::kMaxMd5TextBytes + 1 - md5.size(), ' ');
    cloud->setFirmware(image, md5);
    Script s;
    s.unsized = unsized;
    cloud->setScript(FakeCloud::kFirmwarePath + ".md5", s);
    expectFailureLine(QStringLiteral("reply over %1 bytes").arg(ApiManager::kMaxMd5TextBytes));
    auto api = makeApi();
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    api->getFirmwareInfo(kMac, kSecret, 1, 2);
    WAIT_COMPARE(fwDone.size(), 1);
    QCOMPARE(fwDone.first().at(0).toBool(), false);
}

void TestApiManager::tokenReplyWithoutToken_data()
{
    QTest::addColumn<Script>("script");
    Script portal = status(200, "<html><body>Sign in to the hotel Wi-Fi</body></html>");
    portal.contentType = "text/html";
    QTest::newRow("html-page") << portal;
    QTest::newRow("json-without-token") << status(200, R"({"expires_in":3600})");
    QTest::newRow("empty-token") << status(200, R"({"access_token":"","expires_in":3600})");
    QTest::newRow("token-not-text") << status(200, R"({"access_token":12,"expires_in":3600})");
}

// Guards against a proxy's or captive portal's page taken as a granted token: the method fails
// as for a refused token (no "idFail": not a wrong login) and no call goes out with an empty
// token.
void TestApiManager::tokenReplyWithoutToken()
{
    QFETCH(Script, script);
    cloud->setScript("/oauth2device/token", script);
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    expectFailureLine(QStringLiteral("no token in the reply"));
    api->getDevice(kMac, kSecret);
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first(), (QVariantList{false, QVariantMap(), QVariantMap()}));
    api->checkDeviceGrant(kMac, kSecret);
    WAIT_COMPARE(done.size(), 2);
    QCOMPARE(done.last(), (QVariantList{false, QVariantMap{{"idFail", false}}, QVariantMap()}));
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    api->getFirmwareInfo(kMac, kSecret, 1, 2);
    WAIT_COMPARE(fwDone.size(), 1);
    QCOMPARE(fwDone.first().at(0).toBool(), false);
    for (const FakeCloud::Request &r : cloud->requests())
        QCOMPARE(r.path, QByteArray("/oauth2device/token"));
    QCOMPARE(cloud->requests().size(), 3);
}

// Guards against ignored certificate errors and a client that changes the process's TLS
// default.
void TestApiManager::untrustedCertificate()
{
    const QSsl::SslProtocol before = QSslConfiguration::defaultConfiguration().protocol();
    FakeCloud rogue(FakeCloud::Cert::Untrusted);
    QVERIFY(rogue.listen());
    DeploymentSettings s = cloud->clientSettings();
    s.apiHost = rogue.host();
    auto api = makeApi(s);
    QCOMPARE(QSslConfiguration::defaultConfiguration().protocol(), before);
    expectFailureLine(QStringLiteral(".*SslHandshakeFailedError"));
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->ping();
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().at(0).toBool(), false);
    QCOMPARE(rogue.requests().size(), 0);

    // The same client trusts the fake signed by the test authority.
    DeploymentSettings good = cloud->clientSettings();
    auto trusted = makeApi(good);
    QSignalSpy ok(trusted.get(), &ApiManager::completed);
    trusted->ping();
    QVERIFY(ok.wait(5000));
    QCOMPARE(ok.first().at(0).toBool(), true);

    // Authority text that holds no certificate trusts nothing more: the same fake is refused,
    // and the client says why at its first https request.
    DeploymentSettings noCa = cloud->clientSettings();
    noCa.extraCaPem = "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n-----END CERTIFICATE-----\n";
    noCa.extraCaSource = QStringLiteral("broken-ca.pem");
    auto untrusting = makeApi(noCa);
    const qsizetype served = cloud->requests().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "no certificate authority in .*broken-ca\\.pem")));
    expectFailureLine(QStringLiteral(".*SslHandshakeFailedError"));
    QSignalSpy refused(untrusting.get(), &ApiManager::completed);
    untrusting->ping();
    QVERIFY(refused.wait(5000));
    QCOMPARE(refused.first().at(0).toBool(), false);
    QCOMPARE(cloud->requests().size(), served);
}

void TestApiManager::missingSettings_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QVariantList>("report");
    QTest::addColumn<QByteArray>("path"); // of the request that was not sent
    QTest::addColumn<QString>("cause");
    const QString noKey = QStringLiteral("no management key, nothing sent");
    const QString noSecret = QStringLiteral("no client secret, nothing sent");
    QTest::newRow("no-mgtkey-ping")
        << "mgtkey" << Call([](ApiManager &a) { a.ping(); })
        << QVariantList{false, QVariantMap(), QVariantMap()} << QByteArray("/mgt/ping") << noKey;
    QTest::newRow("no-mgtkey-getipinfo") << "mgtkey" << Call([](ApiManager &a) { a.getIpInfo(); })
                                         << QVariantList{false, QVariantMap(), QVariantMap()}
                                         << QByteArray("/mgt/getipinfo") << noKey;
    QTest::newRow("no-client-secret")
        << "secret" << Call([](ApiManager &a) { a.checkDeviceGrant(kMac, kSecret); })
        << QVariantList{false, QVariantMap{{"idFail", false}}, QVariantMap()}
        << QByteArray("/oauth2device/token") << noSecret;
    QTest::newRow("no-client-secret-method")
        << "secret" << Call([](ApiManager &a) { a.getDevice(kMac, kSecret); })
        << QVariantList{false, QVariantMap(), QVariantMap()} << QByteArray("/oauth2device/token")
        << noSecret;
    QTest::newRow("no-host") << "host" << Call([](ApiManager &a) { a.ping(); })
                             << QVariantList{false, QVariantMap(), QVariantMap()}
                             << QByteArray("/mgt/ping")
                             << QStringLiteral("no API host, nothing sent");
}

// Guards against sending a request without its key (or anywhere at all without a host),
// against a missing setting that never reports, and against its cause logged at every retry
// (the pages retry every second): once per reason.
void TestApiManager::missingSettings()
{
    QFETCH(QString, blank);
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(QString, cause);
    DeploymentSettings s = cloud->clientSettings();
    if (blank == QLatin1String("mgtkey"))
        s.apiMgtKey.clear();
    else if (blank == QLatin1String("secret"))
        s.apiClientSecret.clear();
    else
        s.apiHost.clear();
    auto api = makeApi(s);
    QSignalSpy done(api.get(), &ApiManager::completed);
    // Said as any failed request is, once.
    if (blank == QLatin1String("host"))
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QLatin1Char('^') +
                               QRegularExpression::escape(
                                   QStringLiteral("request to  failed: ") + cause +
                                   QStringLiteral(" (https://") + QString::fromLatin1(path) +
                                   QStringLiteral("; said once for this host "
                                                  "and cause)")) +
                               QLatin1Char('$')));
    else
        QTest::ignoreMessage(QtWarningMsg, cloud->failureLine(cause, path));
    call(*api);
    QCOMPARE(done.size(), 1);
    QTEST(done.first(), "report");
    call(*api);
    QCOMPARE(done.size(), 2);
    QTEST(done.last(), "report");
    QTest::qWait(0);
    QCOMPARE(cloud->connectionCount(), 0);
}

// Guards against a late reply of an earlier request handed to the next request's handler.
void TestApiManager::lateReplyAfterNewRequest()
{
    cloud->setScript("/api/getdevice",
                     held(0, status(200, R"({"status":"ok","body":{"station_name":"LATE"}})")));
    cloud->setScript("/mgt/getdevicetype", held());
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->getDevice(kMac, kSecret);
    WAIT_COMPARE(cloud->requestsTo("/api/getdevice").size(), 1);
    api->getDeviceType(kModule);
    WAIT_COMPARE(cloud->requestsTo("/mgt/getdevicetype").size(), 1);
    // The earlier reply ends first, while the later request is out: it found its request
    // abandoned and reached nobody.
    cloud->releaseHeld("/api/getdevice");
    QVERIFY(lateReplyEnds("/api/getdevice", false));
    cloud->releaseHeld("/mgt/getdevicetype");
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(map(done.first().at(1)), (QVariantMap{{"type", "OVModule2"}}));
    QVERIFY(lateReplyEnds("/mgt/getdevicetype", true));
    QCOMPARE(done.size(), 1);
}

// Guards against a page's reply that reaches the close's receiver (or a second report) when
// the statistics are sent while the page's request is still running.
void TestApiManager::closeDuringPageRequest()
{
    cloud->setScript("/api/associateifipmatch", held());
    auto api = makeApi();
    QStringList finished; // paths of the replies the manager announced
    connect(api.get(), &QNetworkAccessManager::finished, this,
            [&finished](QNetworkReply *r) { finished << r->request().url().path(); });
    api->associateIfIpMatch(kMac, kSecret);
    WAIT_COMPARE(cloud->requestsTo("/api/associateifipmatch").size(), 1);

    QSignalSpy done(api.get(), &ApiManager::completed); // the close's receiver
    api->storeStats(kMac, kSecret, QVariantList{QStringLiteral("LogCommit")});
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(FakeCloud::decodeStatsLog(
                 cloud->requestsTo("/api/storestats").value(0).form.value(QStringLiteral("log"))),
             QVariant(QVariantList{QStringLiteral("LogCommit")}));
    cloud->releaseHeld("/api/associateifipmatch"); // the page's late reply
    QVERIFY(lateReplyEnds("/api/associateifipmatch", false));
    QCOMPARE(done.size(), 1);
    QVERIFY(!finished.contains(QStringLiteral("/api/associateifipmatch")));
    QVERIFY(finished.contains(QStringLiteral("/api/storestats")));
}

// Guards against the image of a download the window abandoned (station lost) being parsed
// as the reply of the next page's request.
void TestApiManager::abandonedDownloadAfterDisconnect()
{
    cloud->setScript("/mgt/getipinfo", held());
    auto api = startSlowDownload();
    QVERIFY(api);

    // What the window does when the station is lost.
    disconnect(api.get(), nullptr, nullptr, nullptr);
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy fwDone(api.get(), &ApiManager::fwDownloadCompleted);
    api->getIpInfo();
    WAIT_COMPARE(cloud->requestsTo("/mgt/getipinfo").size(), 1);
    // The rest of the abandoned image ends first.
    cloud->releaseHeld(FakeCloud::kFirmwarePath);
    QVERIFY(lateReplyEnds(FakeCloud::kFirmwarePath, false));
    cloud->releaseHeld("/mgt/getipinfo");
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(map(done.first().at(1)).value("timezone_code").toString(),
             QStringLiteral("Europe/Paris"));
    QVERIFY(lateReplyEnds("/mgt/getipinfo", true));
    QCOMPARE(done.size(), 1);
    QCOMPARE(fwDone.size(), 0);
    QCOMPARE(cloud->requestsTo(FakeCloud::kFirmwarePath + ".md5").size(), 0);
}

// Guards against a client handler that takes (and releases) a reply it did not send (a plain
// GET through the manager).
void TestApiManager::foreignReplyIgnored()
{
    cloud->setScript("/mgt/ping", held());
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    QSignalSpy finished(api.get(), &QNetworkAccessManager::finished);
    api->ping();
    WAIT_COMPARE(cloud->requestsTo("/mgt/ping").size(), 1);
    QNetworkReply *version = api->get(
        QNetworkRequest(QUrl(cloud->baseUrl() + QStringLiteral("/OrvalonWizard_MinVersion.txt"))));
    WAIT_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<QNetworkReply *>(), version);
    cloud->releaseHeld("/mgt/ping");
    WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(version->readAll(), QByteArray("27648\n"));
    delete version;
}

// Guards against a running download's reply reaching a destroyed client (the window is
// closed while the firmware comes in).
void TestApiManager::destroyedWhileDownloading()
{
    auto api = startSlowDownload();
    QVERIFY(api);
    api.reset();
    cloud->releaseHeld(FakeCloud::kFirmwarePath); // the rest of the image
    QVERIFY(lateReplyEnds(FakeCloud::kFirmwarePath, false));
    QCOMPARE(cloud->requestsTo(FakeCloud::kFirmwarePath + ".md5").size(), 0);
}

// Guards against a password, token, key or secret in any log line of the client.
void TestApiManager::noSecretInLogs()
{
    QStringList lines;
    {
        QLoggingCategory::setFilterRules(QStringLiteral("cloud.http.debug=true"));
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        const CapturedMessages capture(&lines);
        auto api = makeApi();
        QSignalSpy done(api.get(), &ApiManager::completed);
        api->associateDevice(QString::fromUtf8(FakeCloud::kUserEmail),
                             QString::fromUtf8(FakeCloud::kUserPassword), kMac, kSecret);
        WAIT_COMPARE(done.size(), 1);
        api->ping();
        WAIT_COMPARE(done.size(), 2);
        api->storeStats(kMac, kSecret, QVariantList{QStringLiteral("statistics-text")});
        WAIT_COMPARE(done.size(), 3);
    }

    QVERIFY(lines.size() >= 6);
    QList<QByteArray> secrets{FakeCloud::kMgtKey,
                              FakeCloud::kClientSecret,
                              FakeCloud::kUserPassword,
                              cloudwire::percentEncode(FakeCloud::kUserPassword),
                              kSecret,
                              FakeCloud::kUserEmail,
                              "statistics-text"};
    for (const FakeCloud::Request &r : cloud->requests()) {
        for (const char *field : {"access_token", "access_token_device"}) {
            const QByteArray token = r.form.value(QLatin1String(field));
            if (!token.isEmpty())
                secrets << token;
        }
    }
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QByteArray &secret : std::as_const(secrets))
        QVERIFY2(!all.contains(QString::fromUtf8(secret)), secret.constData());
}

void TestApiManager::failureSaidOnce_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("body"); // of the version text's 404
    QTest::newRow("untrusted-certificate") << true << QByteArray("gone");
    QTest::newRow("version-text-404") << false << QByteArray("gone");
    // Only the cloud's own refusal of a POST is left to its caller to show: the firmware
    // host's error page is said whatever it holds.
    QTest::newRow("version-text-404-json-error")
        << false << QByteArray(R"({"error":{"code":404,"message":"not found"}})");
}

// Guards against a failure that only a debug line tells of (a proxy that replaces certificates
// looks like no Internet), against one line per retry (the welcome page retries every second),
// and against a secret or a query value in the line.
void TestApiManager::failureSaidOnce()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, body);
    FakeCloud rogue(FakeCloud::Cert::Untrusted);
    QVERIFY(rogue.listen());
    DeploymentSettings s = cloud->clientSettings();
    if (tls)
        s.apiHost = rogue.host();
    cloud->setScript("/OrvalonWizard_MinVersion.txt", status(404, body));
    auto api = makeApi(s);
    const QUrl versionUrl(cloud->baseUrl() +
                          QStringLiteral("/OrvalonWizard_MinVersion.txt?key=query-secret"));

    QStringList lines;
    {
        const CapturedMessages capture(&lines);
        QSignalSpy done(api.get(), &ApiManager::completed);
        QSignalSpy versionDone(api.get(), &ApiManager::minVersionCompleted);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (tls) {
                api->ping();
                WAIT_COMPARE(done.size(), attempt);
                QCOMPARE(done.last().at(0).toBool(), false);
            } else {
                api->getMinVersion(versionUrl);
                WAIT_COMPARE(versionDone.size(), attempt);
                // The error page is no text of the firmware host.
                QCOMPARE(versionDone.last(), (QVariantList{false, QByteArray()}));
            }
        }
    }

    const QString host = tls ? rogue.host() : cloud->host();
    const QStringList said = lines.filter(QRegularExpression(QStringLiteral("^request to ")));
    QCOMPARE(said.size(), 1);
    QVERIFY2(
        said.first().startsWith(QStringLiteral("request to ") + host + QStringLiteral(" failed: ")),
        qPrintable(said.first()));
    if (tls) {
        QVERIFY2(said.first().contains(QStringLiteral("SslHandshakeFailedError")),
                 qPrintable(said.first()));
        QVERIFY2(said.first().contains(
                     QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString()),
                 qPrintable(said.first()));
    } else {
        QVERIFY2(said.first().contains(QStringLiteral("HTTP 404 ")) &&
                     said.first().contains(QStringLiteral("ContentNotFoundError")),
                 qPrintable(said.first()));
    }
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QByteArray &secret :
         {FakeCloud::kMgtKey, FakeCloud::kClientSecret, kSecret, QByteArray("query-secret")})
        QVERIFY2(!all.contains(QString::fromUtf8(secret)), secret.constData());
}

// Guards against a failure said at every retry when the server words its status otherwise
// each time (and a set of said causes that grows for ever): the status counts by its code.
void TestApiManager::failureKeyIsStatusCode()
{
    auto api = makeApi();
    QSignalSpy done(api.get(), &ApiManager::completed);
    QTest::ignoreMessage(QtWarningMsg,
                         FakeCloud::failureWarning(QStringLiteral("HTTP 503 Busy, ")));
    const QList<QByteArray> phrases{"Busy", "Very Busy", "Busy"};
    for (const QByteArray &phrase : phrases) {
        Script s = status(503, "{}");
        s.reason = phrase;
        cloud->setScript("/mgt/ping", s);
        const qsizetype before = done.size();
        api->ping();
        WAIT_COMPARE(done.size(), before + 1);
        QCOMPARE(done.last().at(0).toBool(), false);
    }
    QCOMPARE(done.size(), 3);
    // Another status is another cause.
    QTest::ignoreMessage(QtWarningMsg, FakeCloud::failureWarning(QStringLiteral("HTTP 502 ")));
    cloud->setScript("/mgt/ping", status(502, "{}"));
    api->ping();
    WAIT_COMPARE(done.size(), 4);
}

// Guards against an IPv6 address run into its port in the failure line ("::1:443").
void TestApiManager::ipv6HostInBrackets()
{
    DeploymentSettings s = cloud->clientSettings();
    s.apiHost = QStringLiteral("[::1]:1"); // nothing listens there
    auto api = makeApi(s);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^request to \\[::1\\]:1 failed: ")));
    QSignalSpy done(api.get(), &ApiManager::completed);
    api->ping();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().at(0).toBool(), false);
}

QTEST_GUILESS_MAIN(TestApiManager)
#include "tst_apimanager.moc"
