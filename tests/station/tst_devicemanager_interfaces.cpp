// DeviceManager over the station side's own two interfaces, in an executable that links the
// station library alone (no statistics log, no module registry, no cloud code): what the
// manager logs and what it reads of the module list goes through them.
#include <QTest>

#include <thread>

#include "DeviceManager.h"
#include "LogKey.h"
#include "ModuleListStore.h"
#include "StatisticsSink.h"

namespace {

class RecordingSink : public StatisticsSink
{
public:
    void log(const QString &key) override { records << key; }
    void log(const QString &key, const QVariant &value) override
    {
        records << key + QLatin1Char('=') + value.toStringList().join(QLatin1Char(','));
    }
    QStringList records;
};

class TwoModules : public ModuleListStore
{
public:
    void setModules(const unsigned char *, int count) override { lastCount = count; }
    void resetIteration() override { cursor = 0; }
    QByteArray nextModuleMac(bool advance) override
    {
        if (cursor >= 2)
            return QByteArray();
        const QByteArray mac(6, char(0x10 + cursor));
        if (advance)
            cursor++;
        return mac;
    }
    int currentModuleKind() const override { return cursor < 2 ? 3 : KindUnknown; }
    int moduleInfoList(QList<ModuleInfo> &out) const override
    {
        out.append(ModuleInfo{QByteArray(6, '\x10'), 3, QStringLiteral("Hall")});
        out.append(ModuleInfo{QByteArray(6, '\x11'), 3, QStringLiteral("Attic")});
        return int(out.size());
    }
    int cursor = 0;
    int lastCount = -1;
};

} // namespace

class TestDeviceManagerInterfaces : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void moduleWalkThroughStore();
    void loggingThroughSink();
    void withoutEither();
    void deliberateRace();
};

// Guards against the manager bypassing the module-list interface (the walk, the kinds, the
// list the pages read) or formatting the addresses differently over it.
void TestDeviceManagerInterfaces::moduleWalkThroughStore()
{
    TwoModules store;
    DeviceManager dm(static_cast<StatisticsSink *>(nullptr), &store);
    QCOMPARE(dm.nextModuleMac(false), QByteArray("10:10:10:10:10:10"));
    QCOMPARE(dm.currentModuleKind(), 3);
    QCOMPARE(dm.nextModuleMac(true), QByteArray("10:10:10:10:10:10"));
    QCOMPARE(dm.nextModuleMac(true), QByteArray("11:11:11:11:11:11"));
    QCOMPARE(dm.nextModuleMac(true), QByteArray());
    QCOMPARE(dm.currentModuleKind(), int(ModuleListStore::KindUnknown));
    dm.resetModuleIteration();
    QCOMPARE(store.cursor, 0);
    QList<ModuleInfo> infos;
    QCOMPARE(dm.moduleInfoList(infos), 2);
    QCOMPARE(infos.at(1).name, QStringLiteral("Attic"));
}

// Guards against a statistics record that does not reach the sink: a firmware address is
// logged before its command is handed over, also without a station.
void TestDeviceManagerInterfaces::loggingThroughSink()
{
    RecordingSink sink;
    DeviceManager dm(&sink, static_cast<ModuleListStore *>(nullptr));
    dm.sendFwUrl("https://fw.example/image.bin");
    QCOMPARE(sink.records, QStringList{LogKey::FwUpdateStart +
                                       QStringLiteral("=0,https://fw.example/image.bin")});
}

// Guards against a manager that needs either interface: both may be absent.
void TestDeviceManagerInterfaces::withoutEither()
{
    DeviceManager dm(nullptr, nullptr);
    QCOMPARE(dm.nextModuleMac(true), QByteArray());
    QCOMPARE(dm.currentModuleKind(), int(ModuleListStore::KindUnknown));
    QList<ModuleInfo> infos;
    QCOMPARE(dm.moduleInfoList(infos), 0);
    dm.sendFwUrl("https://fw.example/image.bin");
    QVERIFY(!dm.isConnected());
}

// Not a test of the product: with ORVALON_DELIBERATE_RACE=1 in the environment two threads
// write one plain int without synchronisation, so that a run under ThreadSanitizer shows the
// step reports a race between test threads. Skipped otherwise (CI never sets it).
void TestDeviceManagerInterfaces::deliberateRace()
{
    if (qEnvironmentVariable("ORVALON_DELIBERATE_RACE") != QLatin1String("1"))
        QSKIP("set ORVALON_DELIBERATE_RACE=1 to run the deliberate race");
    int shared = 0;
    std::thread other([&shared] {
        for (int i = 0; i < 1000; i++)
            shared++;
    });
    for (int i = 0; i < 1000; i++)
        shared++;
    other.join();
    QVERIFY(shared > 0);
}

QTEST_GUILESS_MAIN(TestDeviceManagerInterfaces)
#include "tst_devicemanager_interfaces.moc"
