// The registry's commit and name retrieval, end to end: the real DeviceManager against the
// simulated station, and the real ApiManager against the fake HTTPS cloud on loopback.

#include "DeviceManagerFixture.h"

#include "ApiManager.h"
#include "FakeCloud.h"
#include "LogKey.h"
#include "MessageCatalogue.h"
#include "WaitUntil.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using Edit = std::function<void(ModulesManager &)>;
using CloudScript = std::function<void(FakeCloud &)>;
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(CloudScript)

namespace {

const QByteArray kA = QByteArray::fromHex("02000000a0a1");
const QByteArray kB = QByteArray::fromHex("05000000b0b1");
const QByteArray kC = QByteArray::fromHex("03000000c0c1");
const QByteArray kD = QByteArray::fromHex("06000000d0d1");
const QByteArray kAText = "02:00:00:00:a0:a1";
const QByteArray kBText = "05:00:00:00:b0:b1";
const QByteArray kCText = "03:00:00:00:c0:c1";
const QByteArray kDText = "06:00:00:00:d0:d1";

QByteArray record(const QByteArray &mac, uint8_t hwType)
{
    return mac + char(hwType) + QByteArray(3, '\0');
}

FakeCloud::Script refusal(int code)
{
    FakeCloud::Script s;
    s.status = 400;
    s.body = QByteArrayLiteral("{\"status\":\"failed\",\"error\":{\"code\":") +
             QByteArray::number(code) + QByteArrayLiteral(",\"message\":\"refused\"}}");
    return s;
}

// The cloud methods called, as "method field=value ..." (token requests left out).
QStringList methods(const FakeCloud &cloud)
{
    QStringList out;
    for (const FakeCloud::Request &r : cloud.requests()) {
        if (!r.path.startsWith("/api/"))
            continue;
        QString line = QString::fromLatin1(r.path.mid(5));
        for (const QString &key : {QStringLiteral("module_id"), QStringLiteral("module_name"),
                                   QStringLiteral("station_name")}) {
            if (r.form.contains(key))
                line += QStringLiteral(" %1=%2").arg(key, QString::fromUtf8(r.form.value(key)));
        }
        out.append(line);
    }
    return out;
}

// The station, the registry filled by the identity read, the cloud and its client.
struct Rig
{
    explicit Rig(const QList<QByteArray> &modules, bool compactDeletes = true)
    {
        sb_t *sb = f.station.behaviour();
        sb_config_set(sb, 3, 0, FakeCloud::kStationSecret.constData(),
                      size_t(FakeCloud::kStationSecret.size()));
        for (int i = 0; i < modules.size(); i++)
            sb_config_set(sb, 12, uint8_t(i), modules[i].constData(), size_t(modules[i].size()));
        sb_set_delete_compacts(sb, compactDeletes ? 1 : 0);
        ok = cloud.listen() && f.connectAndIdentify();
        api = std::make_unique<ApiManager>(cloud.clientSettings());
        f.station.clearLog();
    }
    ModulesManager &registry() { return *f.modules(); }
    QList<QByteArray> stagedMacs()
    {
        QList<ModuleInfo> infos;
        registry().moduleInfoList(infos);
        QList<QByteArray> out;
        for (const ModuleInfo &i : infos)
            out.append(i.mac);
        return out;
    }
    bool commit(bool *result)
    {
        QSignalSpy done(&registry(), &ModulesManager::committed);
        registry().commit(&f.dm, api.get());
        if (!waitUntil([&] { return done.count() > 0; }, 10000))
            return false;
        // Nothing else may follow the end of the chain.
        if (!settle())
            return false;
        if (done.count() != 1)
            return false;
        *result = done.at(0).at(0).toBool();
        return true;
    }

    // Waits until nothing is in flight: the worker idle, no request of the client running and
    // every connection to the fake closed, with what they queued delivered.
    bool settle()
    {
        const auto clientBusy = [this] {
            const QList<QNetworkReply *> replies = api->findChildren<QNetworkReply *>();
            return std::any_of(replies.cbegin(), replies.cend(),
                               [](const QNetworkReply *r) { return r->isRunning(); });
        };
        const bool quiet = waitUntil(
            [&] { return !f.dm.isRunning() && !clientBusy() && cloud.openConnections() == 0; },
            10000);
        return quiet && f.waitIdle();
    }

    DeviceManagerFixture f;
    FakeCloud cloud;
    std::unique_ptr<ApiManager> api;
    bool ok = false;
};

} // namespace

class TestModulesCommit : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void commit_data();
    void commit();
    void commitAfterRefusalStartsClean();
    void retrieveNames();
    void retrieveNamesMainFails();
};

void TestModulesCommit::commit_data()
{
    QTest::addColumn<QList<QByteArray>>("station");
    QTest::addColumn<bool>("compact"); // the station closes the gap a deleted index leaves
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<CloudScript>("script");
    QTest::addColumn<QList<QByteArray>>("deletes"); // station delete payloads: index, item
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<QByteArray>>("after"); // staged addresses afterwards

    const QList<QByteArray> three = {record(kA, 1), record(kB, 6), record(kC, 3)};
    const CloudScript plain = [](FakeCloud &) {};
    const QList<QByteArray> none;

    QTest::newRow("nothing-to-do") << QList<QByteArray>{} << true << Edit([](ModulesManager &) {})
                                   << plain << none << QStringList{} << true << none;
    QTest::newRow("one-removed") << three << true
                                 << Edit([](ModulesManager &m) { m.removeModule(kB); }) << plain
                                 << QList<QByteArray>{QByteArray::fromHex("010c")}
                                 << QStringList{"dissociatemodule module_id=" +
                                                QString::fromLatin1(kBText)}
                                 << true << QList<QByteArray>{kA, kC};
    QTest::newRow("all-removed")
        << three << true << Edit([](ModulesManager &m) {
               m.removeModule(kA);
               m.removeModule(kB);
               m.removeModule(kC);
           })
        << plain << QList<QByteArray>{QByteArray::fromHex("ff0c"), QByteArray::fromHex("ff16")}
        << QStringList{"dissociatemodule module_id=" + QString::fromLatin1(kAText),
                       "dissociatemodule module_id=" + QString::fromLatin1(kBText),
                       "dissociatemodule module_id=" + QString::fromLatin1(kCText)}
        << true << none;
    QTest::newRow("one-rename") << three << true
                                << Edit([](ModulesManager &m) { m.renameModule(kA, "Garden"); })
                                << plain << none
                                << QStringList{"modifydevicename module_id=" +
                                               QString::fromLatin1(kAText) + " module_name=Garden"}
                                << true << QList<QByteArray>{kA, kB, kC};
    // A refused name ends the commit; the later rename is not sent.
    QTest::newRow("rename-refused-36")
        << three << true << Edit([](ModulesManager &m) {
               m.renameModule(kA, "Gar<den>");
               m.renameModule(kC, "Shed");
           })
        << CloudScript([](FakeCloud &c) { c.setScript("/api/modifydevicename", refusal(36)); })
        << none
        << QStringList{"modifydevicename module_id=" + QString::fromLatin1(kAText) +
                       " module_name=Gar<den>"}
        << false << QList<QByteArray>{kA, kB, kC};
    QTest::newRow("rename-refused-other")
        << three << true << Edit([](ModulesManager &m) {
               m.renameModule(kA, "Garden");
               m.renameModule(kC, "Shed");
           })
        << CloudScript([](FakeCloud &c) { c.setScript("/api/modifydevicename", refusal(2)); })
        << none
        << QStringList{"modifydevicename module_id=" + QString::fromLatin1(kAText) +
                           " module_name=Garden",
                       "modifydevicename module_id=" + QString::fromLatin1(kCText) +
                           " module_name=Shed"}
        << true << QList<QByteArray>{kA, kB, kC};
    QTest::newRow("main-name-only")
        << three << true << Edit([](ModulesManager &m) { m.setMainModuleName("Living room"); })
        << plain << none << QStringList{"modifydevicename module_name=Living room"} << true
        << QList<QByteArray>{kA, kB, kC};
    // A station without modules is never told to delete them all just to rename the main one.
    QTest::newRow("main-name-no-modules")
        << QList<QByteArray>{} << true
        << Edit([](ModulesManager &m) { m.setMainModuleName("Living room"); }) << plain << none
        << QStringList{"modifydevicename module_name=Living room"} << true << none;
    // Two deletions after a renamed module walk past it three times: its rename goes out once.
    QTest::newRow("rename-with-two-deletions")
        << QList<QByteArray>{record(kA, 1), record(kB, 6), record(kC, 3), record(kD, 1)} << true
        << Edit([](ModulesManager &m) {
               m.renameModule(kA, "Roof");
               m.removeModule(kB);
               m.removeModule(kC);
           })
        << plain << QList<QByteArray>{QByteArray::fromHex("010c"), QByteArray::fromHex("010c")}
        << QStringList{"dissociatemodule module_id=" + QString::fromLatin1(kBText),
                       "dissociatemodule module_id=" + QString::fromLatin1(kCText),
                       "modifydevicename module_id=" + QString::fromLatin1(kAText) +
                           " module_name=Roof"}
        << true << QList<QByteArray>{kA, kD};
    // The re-read no longer lists the renamed module (the station left a gap): no rename.
    QTest::newRow("rename-of-vanished-module")
        << three << false << Edit([](ModulesManager &m) {
               m.renameModule(kC, "Shed");
               m.removeModule(kB);
           })
        << plain << QList<QByteArray>{QByteArray::fromHex("010c")}
        << QStringList{"dissociatemodule module_id=" + QString::fromLatin1(kBText)} << true
        << QList<QByteArray>{kA};
}

// Guards the commit chain: the raw address goes to the station and its text to the cloud,
// every rename is pushed once, a code-36 refusal ends it with false, and a station without
// modules is not wiped.
void TestModulesCommit::commit()
{
    QFETCH(QList<QByteArray>, station);
    QFETCH(bool, compact);
    QFETCH(Edit, edit);
    QFETCH(CloudScript, script);
    QFETCH(QList<QByteArray>, deletes);
    QFETCH(QStringList, calls);
    QFETCH(bool, result);
    QFETCH(QList<QByteArray>, after);

    Rig rig(station, compact);
    QVERIFY(rig.ok);
    edit(rig.registry());
    script(rig.cloud);

    bool committed = !result;
    QVERIFY(rig.commit(&committed));
    QCOMPARE(committed, result);
    QCOMPARE(rig.f.station.payloads(0x0025), deletes);
    QCOMPARE(methods(rig.cloud), calls);
    QCOMPARE(rig.stagedMacs(), after);
    QVERIFY(rig.f.dm.isConnected());

    // Whatever was pushed is done: a second commit has nothing left to send.
    if (!result)
        return;
    rig.cloud.clearRequests();
    rig.f.station.clearLog();
    QVERIFY(rig.commit(&committed));
    QVERIFY(committed);
    QCOMPARE(rig.f.station.count(0x0025), 0u);
    QCOMPARE(methods(rig.cloud), QStringList());
}

// Guards the code-36 stop's cleanup: the next commit must run whole, with the refused name
// still marked to be pushed.
void TestModulesCommit::commitAfterRefusalStartsClean()
{
    Rig rig({record(kA, 1), record(kB, 6)});
    QVERIFY(rig.ok);
    rig.registry().renameModule(kA, "Bad|name");
    rig.registry().setMainModuleName("Home");
    rig.cloud.setScript("/api/modifydevicename", refusal(36));
    bool committed = true;
    QVERIFY(rig.commit(&committed));
    QVERIFY(!committed);

    rig.cloud.clearScripts();
    rig.cloud.clearRequests();
    rig.registry().renameModule(kA, "Good name");
    QVERIFY(rig.commit(&committed));
    QVERIFY(committed);
    QCOMPARE(methods(rig.cloud),
             (QStringList{"modifydevicename module_id=" + QString::fromLatin1(kAText) +
                              " module_name=Good name",
                          "modifydevicename module_name=Home"}));
}

namespace {

// Serves the "getdevice" answers in order: a body, or a failure for a null map.
void serveDevices(FakeCloud &cloud, const QList<QVariantMap> &answers)
{
    auto queue = std::make_shared<QList<QVariantMap>>(answers);
    auto apply = [&cloud, queue] {
        cloud.clearScripts();
        if (queue->isEmpty())
            return;
        const QVariantMap next = queue->takeFirst();
        if (next.isEmpty())
            cloud.setScript("/api/getdevice", refusal(9));
        else
            cloud.setMethodBody("getdevice", next);
    };
    apply();
    QObject::connect(&cloud, &FakeCloud::requestReceived, &cloud, [apply](const QByteArray &path) {
        if (path == "/api/getdevice")
            apply();
    });
}

QVariantMap body(const QString &type, const QString &name = QString())
{
    QVariantMap m;
    if (!type.isNull())
        m.insert(QStringLiteral("type"), type);
    if (!name.isNull())
        m.insert(QStringLiteral("module_name"), name);
    return m;
}

} // namespace

// Guards name retrieval: the cloud's names and types land on the right staged entries, the
// kind's default name only where the kind has one, a failed request leaves the entry alone,
// and the chain ends once.
void TestModulesCommit::retrieveNames()
{
    Rig rig({record(kA, 1), record(kB, 9), record(kC, 3), record(kD, 6)});
    QVERIFY(rig.ok);
    rig.registry().renameModule(kC, "Kept");
    serveDevices(rig.cloud, {body("OVMain", "Home station"), body("OVModule1"), body("TZW"),
                             QVariantMap(), body("OVModule2", "Mast")});
    const int loggedBefore = rig.f.logValues(LogKey::ExistingModule).size();

    QSignalSpy done(&rig.registry(), &ModulesManager::namesRetrieved);
    rig.registry().retrieveNames(&rig.f.dm, rig.api.get());
    QVERIFY(waitUntil([&] { return done.count() > 0; }, 10000));
    QVERIFY(rig.settle()); // nothing else may follow the end of the chain
    QCOMPARE(done.count(), 1);

    QCOMPARE(rig.registry().mainModuleName(), QStringLiteral("Home station"));
    QList<ModuleInfo> infos;
    rig.registry().moduleInfoList(infos);
    QCOMPARE(infos.size(), 4);
    QCOMPARE(infos[0].name, QString::fromUtf8(uiText(MsgOutdoor)));
    QCOMPARE(infos[0].kind, 1);
    QVERIFY(infos[1].name.isEmpty()); // TZW has no default name
    QCOMPARE(infos[1].kind, 7);
    QCOMPARE(infos[2].name, QStringLiteral("Kept")); // the request failed
    QCOMPARE(infos[2].kind, ModulesManager::KindUnknown);
    QCOMPARE(infos[3].name, QStringLiteral("Mast"));
    QCOMPARE(infos[3].kind, 4);

    QStringList ids;
    for (const QString &line : methods(rig.cloud))
        ids.append(line);
    QCOMPARE(ids, (QStringList{"getdevice", "getdevice module_id=" + QString::fromLatin1(kAText),
                               "getdevice module_id=" + QString::fromLatin1(kBText),
                               "getdevice module_id=" + QString::fromLatin1(kCText),
                               "getdevice module_id=" + QString::fromLatin1(kDText)}));
    QCOMPARE(rig.f.logValues(LogKey::ExistingModule).size(), loggedBefore + 2);

    // The names the cloud gave are not pushed back; the local rename still is.
    rig.cloud.clearRequests();
    bool committed = false;
    QVERIFY(rig.commit(&committed));
    QVERIFY(committed);
    QCOMPARE(methods(rig.cloud), QStringList{"modifydevicename module_id=" +
                                             QString::fromLatin1(kCText) + " module_name=Kept"});
}

// Guards the main module's default: without a cloud name it takes the indoor text and is
// marked to be pushed by the next commit.
void TestModulesCommit::retrieveNamesMainFails()
{
    Rig rig({});
    QVERIFY(rig.ok);
    serveDevices(rig.cloud, {QVariantMap()});
    QSignalSpy done(&rig.registry(), &ModulesManager::namesRetrieved);
    rig.registry().retrieveNames(&rig.f.dm, rig.api.get());
    QVERIFY(waitUntil([&] { return done.count() > 0; }, 10000));
    const QString indoor = QString::fromUtf8(uiText(MsgIndoor));
    QCOMPARE(rig.registry().mainModuleName(), indoor);

    rig.cloud.clearRequests();
    bool committed = false;
    QVERIFY(rig.commit(&committed));
    QVERIFY(committed);
    QCOMPARE(methods(rig.cloud), QStringList{"modifydevicename module_name=" + indoor});
}

QTEST_MAIN(TestModulesCommit)
#include "tst_modulescommit.moc"
