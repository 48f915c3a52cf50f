#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

#include "LogKey.h"
#include "LogManager.h"
#include "ModulesManager.h"

namespace {

// Station module records from "aabbccddeeff/hw ..." (address in hex, hardware-type code).
QByteArray records(const QByteArray &text)
{
    QByteArray out;
    for (const QByteArray &item : text.simplified().split(' ')) {
        if (item.isEmpty())
            continue;
        const QList<QByteArray> parts = item.split('/');
        QByteArray rec = QByteArray::fromHex(parts[0]);
        rec.append(char(parts.value(1, "0").toInt()));
        rec.append(3, '\x5a'); // bytes 7-9 are not the registry's
        out += rec;
    }
    return out;
}

void setModules(ModulesManager &m, const QByteArray &text)
{
    const QByteArray r = records(text);
    m.setModules(reinterpret_cast<const unsigned char *>(r.constData()),
                 int(r.size() / ModulesManager::RecordSize));
}

// Staged entries as "aabbccddeeff=name*" (the star marks changed).
QByteArray staged(const ModulesManager &m)
{
    QList<ModuleInfo> infos;
    m.moduleInfoList(infos);
    QList<QByteArray> out;
    for (const ModuleInfo &i : infos)
        out << i.mac.toHex() + (i.name.isNull() ? QByteArray() : "=" + i.name.toUtf8());
    return out.join(' ');
}

QByteArray committed(ModulesManager &m)
{
    QList<QByteArray> out;
    m.resetIteration();
    for (QByteArray mac = m.nextModuleMac(true); !mac.isNull(); mac = m.nextModuleMac(true))
        out << mac.toHex();
    m.resetIteration();
    return out.join(' ');
}

// The "ExistingModule" records of the log, each as "label mac mac ...".
QList<QByteArray> moduleRecords(const LogManager &log)
{
    QList<QByteArray> out;
    for (const QVariant &r : log.snapshot()) {
        const QVariantMap rec = r.toMap();
        if (!rec.contains(LogKey::ExistingModule))
            continue;
        QList<QByteArray> words;
        for (const QVariant &v : rec.value(LogKey::ExistingModule).toList())
            words << (v.typeId() == QMetaType::QString ? v.toString().toUtf8() : "<not-text>");
        out << words.join(' ');
    }
    return out;
}

LogManager::Clock fixedClock()
{
    return [] { return qint64(1700000000); };
}

} // namespace

class TestModulesManager : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void deviceKinds_data();
    void deviceKinds();
    void kindSweep();
    void constructorLogs();
    void refill_data();
    void refill();
    void walk();
    void moduleInfoList();
    void canAddModule();
    void unknownModule();
    void renameQueue();
    void workerRefillWhileGuiReads();
};

void TestModulesManager::deviceKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("hwType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("kindFromType");
    QTest::newRow("main-250") << "OVMain" << 250 << 0 << 0;
    QTest::newRow("outdoor-2") << "OVModule1" << 2 << 1 << 1;
    QTest::newRow("outdoor-wrong-hw") << "OVModule1" << 3 << 9 << 1;
    QTest::newRow("indoor-1") << "OVModule4" << 1 << 2 << 2;
    QTest::newRow("rain-3") << "OVModule3" << 3 << 3 << 3;
    QTest::newRow("wind-6") << "OVModule2" << 6 << 4 << 4;
    QTest::newRow("plug-248") << "OVPlug" << 248 << 5 << 5;
    QTest::newRow("therm-4") << "OVTherm1" << 4 << 6 << 6;
    QTest::newRow("tzw-9") << "TZW" << 9 << 7 << 7;
    QTest::newRow("empty-type-hw7") << "" << 7 << 8 << 9;
    QTest::newRow("known-type-hw7") << "OVModule1" << 7 << 8 << 1;
    QTest::newRow("empty-type-hw1") << "" << 1 << 9 << 9;
    QTest::newRow("case-matters") << "ovmain" << 250 << 9 << 9;
    QTest::newRow("unknown-type") << "OVModule9" << 1 << 9 << 9;
}

// Guards against a kind chosen on the type alone or the hardware code alone.
void TestModulesManager::deviceKinds()
{
    QFETCH(QString, type);
    QFETCH(int, hwType);
    QFETCH(int, kind);
    QFETCH(int, kindFromType);
    QCOMPARE(ModulesManager::moduleKind(type, static_cast<unsigned char>(hwType)), kind);
    QCOMPARE(ModulesManager::moduleKindFromType(type), kindFromType);
}

// Guards against a wrong hardware-type code anywhere in the table: every code of 0-255 with
// every device-type code, against the table as the product defines it.
void TestModulesManager::kindSweep()
{
    const QList<QPair<QString, QList<int>>> table = {
        {"OVMain", {241, 250, 251}}, {"OVModule1", {1, 2, 11}},
        {"OVModule4", {1}},          {"OVModule3", {3}},
        {"OVModule2", {6}},          {"OVPlug", {245, 248, 253}},
        {"OVTherm1", {4}},           {"TZW", {9}},
    };
    for (int kind = 0; kind < table.size(); kind++) {
        for (int hw = 0; hw < 256; hw++) {
            const int expected = table[kind].second.contains(hw) ? kind : hw == 7 ? 8 : 9;
            QCOMPARE(ModulesManager::moduleKind(table[kind].first, static_cast<unsigned char>(hw)),
                     expected);
        }
    }
    QCOMPARE(deviceKindTable().size(), table.size());
    for (int kind = 0; kind < 8; kind++) {
        QCOMPARE(ModulesManager::isStationFamilyKind(kind), kind <= 4);
        QCOMPARE(ModulesManager::isPlugFamilyKind(kind), kind == 5 || kind == 6);
    }
}

// Guards against opening records other than the two empty lists (the statistics' opening
// order depends on them) and a crash without a log.
void TestModulesManager::constructorLogs()
{
    LogManager log(QStringLiteral("OrvalonWizard"), 27648, fixedClock());
    ModulesManager m(&log);
    QCOMPARE(moduleRecords(log), (QList<QByteArray>{"Commited", "Staged"}));
    ModulesManager silent(nullptr);
    setModules(silent, "0a0000010203/1");
    QCOMPARE(committed(silent), QByteArray("0a0000010203"));
}

void TestModulesManager::refill_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("expectedCommitted");
    QTest::addColumn<QByteArray>("expectedStaged");

    // first read, then every module is named after its first byte; then the second read.
    QTest::newRow("same-again") << QByteArray("a10000000001/1 a20000000002/3")
                                << QByteArray("a10000000001/1 a20000000002/3")
                                << QByteArray("a10000000001 a20000000002")
                                << QByteArray("a10000000001=a1 a20000000002=a2");
    QTest::newRow("module-left") << QByteArray("a10000000001/1 a20000000002/3")
                                 << QByteArray("a20000000002/3") << QByteArray("a20000000002")
                                 << QByteArray("a20000000002=a2");
    QTest::newRow("reordered") << QByteArray("a10000000001/1 a20000000002/3 a30000000003/6")
                               << QByteArray("a30000000003/6 a10000000001/1 a20000000002/3")
                               << QByteArray("a30000000003 a10000000001 a20000000002")
                               << QByteArray("a30000000003=a3 a10000000001=a1 a20000000002=a2");
    QTest::newRow("new-module") << QByteArray("a10000000001/1")
                                << QByteArray("a10000000001/1 b10000000001/2")
                                << QByteArray("a10000000001 b10000000001")
                                << QByteArray("a10000000001=a1 b10000000001");
    QTest::newRow("emptied") << QByteArray("a10000000001/1") << QByteArray() << QByteArray()
                             << QByteArray();
    // Two records of one address used to collapse into one staged entry.
    QTest::newRow("same-mac-twice-in-one-read")
        << QByteArray("a10000000001/1") << QByteArray("a10000000001/1 a10000000001/1")
        << QByteArray("a10000000001 a10000000001") << QByteArray("a10000000001=a1 a10000000001");
    QTest::newRow("same-mac-twice-stays-two")
        << QByteArray("a10000000001/1 a10000000001/1 a20000000002/3")
        << QByteArray("a10000000001/1 a10000000001/1") << QByteArray("a10000000001 a10000000001")
        << QByteArray("a10000000001=a1 a10000000001=a1");
}

// Guards against names lost on a refill, entries kept for modules that left, or duplicates
// collapsing; and checks the two log records that follow every refill.
void TestModulesManager::refill()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, expectedCommitted);
    QFETCH(QByteArray, expectedStaged);
    LogManager log(QStringLiteral("OrvalonWizard"), 27648, fixedClock());
    ModulesManager m(&log);
    setModules(m, first);
    QList<ModuleInfo> infos;
    m.moduleInfoList(infos);
    for (const ModuleInfo &i : infos)
        m.renameModule(i.mac, QString::fromLatin1(i.mac.left(1).toHex()));
    QSignalSpy updated(&m, &ModulesManager::updated);
    setModules(m, second);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(committed(m), expectedCommitted);
    QCOMPARE(staged(m), expectedStaged);

    auto colonised = [](QByteArray macs) {
        QList<QByteArray> out;
        for (const QByteArray &mac : macs.split(' '))
            if (!mac.isEmpty())
                out << QByteArray::fromHex(mac).toHex(':');
        return out.isEmpty() ? QByteArray() : ' ' + out.join(' ');
    };
    const QList<QByteArray> recs = moduleRecords(log);
    QCOMPARE(recs.mid(recs.size() - 2),
             (QList<QByteArray>{"Commited" + colonised(expectedCommitted),
                                "Staged" + colonised(expectedCommitted)}));
}

// Guards against a walk that runs past the end, moves when it should not, or is not reset by
// a refill.
void TestModulesManager::walk()
{
    ModulesManager m(nullptr);
    setModules(m, "a10000000001/1 a20000000002/7");
    QCOMPARE(m.nextModuleMac(false).toHex(), QByteArray("a10000000001"));
    QCOMPARE(m.nextModuleMac(false).toHex(), QByteArray("a10000000001"));
    QCOMPARE(m.nextModuleMac(true).toHex(), QByteArray("a10000000001"));
    QCOMPARE(m.currentModuleKind(), 8); // hardware code 7, no type
    QCOMPARE(m.nextModuleMac(true).toHex(), QByteArray("a20000000002"));
    QVERIFY(m.nextModuleMac(true).isNull());
    QVERIFY(m.nextModuleMac(true).isNull());
    QCOMPARE(m.currentModuleKind(), 9);
    m.resetIteration();
    QCOMPARE(m.nextModuleMac(true).toHex(), QByteArray("a10000000001"));
    setModules(m, "a20000000002/7");
    QCOMPARE(m.nextModuleMac(false).toHex(), QByteArray("a20000000002"));
    // Records that cannot be there count as none.
    m.setModules(nullptr, 3);
    QVERIFY(m.nextModuleMac(false).isNull());
    const QByteArray one = records("a10000000001/1");
    m.setModules(reinterpret_cast<const unsigned char *>(one.constData()), -1);
    QVERIFY(m.nextModuleMac(false).isNull());
}

// Guards against kinds other than 8 or 9 for live entries and a count of the appended rows
// instead of the list's size.
void TestModulesManager::moduleInfoList()
{
    ModulesManager m(nullptr);
    setModules(m, "a10000000001/7 a20000000002/1");
    QList<ModuleInfo> out{emptyModuleInfo};
    QCOMPARE(m.moduleInfoList(out), 3);
    QCOMPARE(out[0].mac, QByteArray(6, '\0'));
    QCOMPARE(out[0].kind, 9);
    QCOMPARE(out[1].kind, 8);
    QCOMPARE(out[2].kind, 9);
    QCOMPARE(out[2].mac.toHex(), QByteArray("a20000000002"));
}

// Guards against adding a module of a kind the station cannot take. (Staged types stay empty
// without name retrieval, so only kinds with no staged peers are reachable here.)
void TestModulesManager::canAddModule()
{
    ModulesManager m(nullptr);
    setModules(m, "a10000000001/1");
    const QByteArray staged = QByteArray::fromHex("a10000000001");
    const QByteArray fresh = QByteArray::fromHex("b10000000001");
    QVERIFY(m.canAddModule(staged, 0));
    QVERIFY(m.canAddModule(staged, 5));
    QVERIFY(!m.canAddModule(fresh, 0));
    QVERIFY(!m.canAddModule(fresh, 5));
    QVERIFY(!m.canAddModule(fresh, 9));
    for (int kind = 1; kind <= 4; kind++)
        QVERIFY(m.canAddModule(fresh, kind));
}

// Guards against an unknown module stored as hexadecimal text rather than its raw address.
void TestModulesManager::unknownModule()
{
    LogManager log(QStringLiteral("OrvalonWizard"), 27648, fixedClock());
    ModulesManager m(&log);
    m.addUnknownModule(0x0000665544332211ull);
    const QByteArray mac = m.nextModuleMac(false);
    QCOMPARE(mac.toHex(), QByteArray("112233445566"));
    QCOMPARE(m.currentModuleKind(), 8);
    m.removeModule(QByteArray::fromHex("ffffffffffff")); // logs the lists even so
    const QList<QByteArray> recs = moduleRecords(log);
    QCOMPARE(recs.mid(recs.size() - 2),
             (QList<QByteArray>{"Commited 11:22:33:44:55:66", "Staged"}));
}

// Guards against pending renames that point into a list that has since moved, repeat a
// module, or survive the module's departure.
void TestModulesManager::renameQueue()
{
    ModulesManager m(nullptr);
    setModules(m, "a10000000001/1 a20000000002/3 a30000000003/6");
    const QByteArray a = QByteArray::fromHex("a10000000001");
    const QByteArray b = QByteArray::fromHex("a20000000002");
    const QByteArray c = QByteArray::fromHex("a30000000003");
    m.renameModule(a, QStringLiteral("Garden"));
    m.renameModule(b, QStringLiteral("Roof"));
    m.renameModule(c, QStringLiteral("Shed"));

    ModuleEntry e;
    m.queueRename(a); // no queue yet: nothing is kept
    QVERIFY(!m.nextRename(e));

    m.beginRenameQueue();
    for (const QByteArray &mac : {a, b, a, c, a})
        m.queueRename(mac);
    // A refill moves every staged entry; b left the station, the order follows the station.
    setModules(m, "a30000000003/6 a10000000001/1 d40000000004/2");
    QList<QByteArray> pushed;
    while (m.nextRename(e)) {
        QVERIFY(e.changed);
        pushed << e.mac.toHex() + '=' + e.name.toUtf8();
        m.renameDone(e.mac);
    }
    QCOMPARE(pushed, (QList<QByteArray>{"a30000000003=Shed", "a10000000001=Garden"}));

    // A queued module removed from the staged list is skipped, not dereferenced.
    m.renameModule(a, QStringLiteral("Porch"));
    m.queueRename(a);
    m.removeModule(a);
    QVERIFY(!m.nextRename(e));
    m.endRenameQueue();
    QVERIFY(!m.nextRename(e));
}

// Guards against torn lists or a deadlock when the worker refills the registry while the GUI
// thread reads it, and against emitting updated() with the lock held (the receiver, on the
// worker thread, reads the registry back).
void TestModulesManager::workerRefillWhileGuiReads()
{
    LogManager log(QStringLiteral("OrvalonWizard"), 27648, fixedClock());
    ModulesManager m(&log);
    const QByteArray three = records("a10000000001/1 a20000000002/3 a30000000003/6");
    const QByteArray five =
        records("b10000000001/1 b20000000002/2 b30000000003/3 b40000000004/4 b50000000005/7");
    const int rounds = 2000;

    std::atomic<int> readBack{0};
    connect(
        &m, &ModulesManager::updated, &m,
        [&] {
            QList<ModuleInfo> infos;
            if (m.moduleInfoList(infos) >= 0)
                readBack++;
        },
        Qt::DirectConnection);

    QThread *worker = QThread::create([&] {
        for (int i = 0; i < rounds; i++) {
            const QByteArray &r = (i % 2) ? five : three;
            m.setModules(reinterpret_cast<const unsigned char *>(r.constData()),
                         int(r.size() / ModulesManager::RecordSize));
        }
    });
    worker->start();
    int reads = 0;
    bool torn = false;
    while (!worker->isFinished() && reads < 1000000) {
        QList<ModuleInfo> infos;
        const int n = m.moduleInfoList(infos);
        if (n != 0 && n != 3 && n != 5)
            torn = true;
        else if (n > 0 && (infos[0].mac.at(0) & 0xF0) != (infos[n - 1].mac.at(0) & 0xF0))
            torn = true; // a mix of two reads
        m.renameModule(QByteArray::fromHex("a20000000002"), QString::number(reads));
        m.nextModuleMac(reads % 3 == 0);
        m.currentModuleKind();
        reads++;
    }
    QVERIFY(worker->wait(60000));
    delete worker;
    QVERIFY(!torn);
    QCOMPARE(readBack.load(), rounds);
    // 2 opening records plus two per refill, none lost between the threads.
    QCOMPARE(moduleRecords(log).size(), 2 + 2 * rounds);
}

QTEST_GUILESS_MAIN(TestModulesManager)
#include "tst_modulesmanager.moc"
