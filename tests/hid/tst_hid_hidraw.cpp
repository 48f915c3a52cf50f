// The hidraw backend's matching against fixture sysfs trees, and its open on a node that is no
// hidraw device.
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "hid_platform_hidraw.h"
#include "hid_transport.h"
#include "procstate.h"

namespace {

const uint16_t kVids[] = {0x7A31, 0x7A31, 0};
const uint16_t kPids[] = {1, 9, 0};

// Writes <root>/<name>/device/uevent for each "name=uevent text" entry (no text: no file).
void makeTree(const QString &root, const QStringList &nodes)
{
    for (const QString &node : nodes) {
        const QString name = node.section(QLatin1Char('='), 0, 0);
        const QString text = node.section(QLatin1Char('='), 1);
        QVERIFY(QDir(root).mkpath(name + QLatin1String("/device")));
        if (text.isEmpty())
            continue;
        QFile f(root + QLatin1Char('/') + name + QLatin1String("/device/uevent"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1().replace("\\n", "\n"));
    }
}

QString uevent(const char *hidId)
{
    return QStringLiteral("DRIVER=hid-generic\\nHID_ID=%1\\nHID_NAME=Weather Station\\n")
        .arg(QLatin1String(hidId));
}

} // namespace

class TestHidHidraw : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void match_data();
    void match();
    void openRefusesNonHidrawNode();
};

void TestHidHidraw::match_data()
{
    QTest::addColumn<QStringList>("nodes"); // name=uevent text
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("node"); // the opened node when count is 1

    const QString usb9 = QLatin1String("hidraw3=") + uevent("0003:00007A31:00000009");
    QTest::newRow("one-usb-match") << QStringList{usb9} << 1 << "hidraw3";
    QTest::newRow("lower-case-hex")
        << QStringList{QLatin1String("hidraw0=") + uevent("0003:00007a31:00000001")} << 1
        << "hidraw0";
    QTest::newRow("none") << QStringList{} << 0 << "";
    QTest::newRow("two-matches") << QStringList{usb9, QLatin1String("hidraw4=") +
                                                          uevent("0003:00007A31:00000001")}
                                 << 2 << "";
    // Bluetooth (bus 0005) with the station's ids, an unlisted product, a listed product of
    // another vendor, a malformed id, a node without uevent: none of them counts.
    QTest::newRow("only-usb-and-listed-count")
        << QStringList{usb9,
                       QLatin1String("hidraw0=") + uevent("0005:00007A31:00000009"),
                       QLatin1String("hidraw1=") + uevent("0003:00007A31:00000005"),
                       QLatin1String("hidraw2=") + uevent("0003:00001234:00000001"),
                       QLatin1String("hidraw5=") + uevent("0003:7A31"),
                       QLatin1String("hidraw6=") + uevent("0003:-0007A31:00000001"),
                       QLatin1String("hidraw7=")}
        << 1 << "hidraw3";
    QTest::newRow("vendor-out-of-range")
        << QStringList{QLatin1String("hidraw0=") + uevent("0003:100007A31:00000001")} << 0 << "";
}

// Guards against matching another bus, vendor or product, and against miscounting stations.
void TestHidHidraw::match()
{
    QFETCH(QStringList, nodes);
    QFETCH(int, count);
    QFETCH(QString, node);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QLatin1String("/sys");
    QVERIFY(QDir().mkpath(root));
    makeTree(root, nodes);
    char path[256] = "";
    QCOMPARE(hid_hidraw_match(root.toLocal8Bit().constData(), "/fixture-dev", kVids, kPids, path,
                              sizeof path),
             count);
    if (count == 1)
        QCOMPARE(QString::fromLocal8Bit(path), QLatin1String("/fixture-dev/") + node);
    QCOMPARE(hid_hidraw_match("/nonexistent-sysfs", "/dev", kVids, kPids, path, sizeof path), -1);
}

// Guards against a backend that takes any matched file for a station, or leaks its fd doing so.
void TestHidHidraw::openRefusesNonHidrawNode()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QLatin1String("/sys");
    const QString dev = tmp.path() + QLatin1String("/dev");
    QVERIFY(QDir().mkpath(root) && QDir().mkpath(dev));
    makeTree(root, {QLatin1String("hidraw0=") + uevent("0003:00007A31:00000001")});
    QFile plain(dev + QLatin1String("/hidraw0"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    hid_set_platform(nullptr);
    hid_set_match_lists(kVids, kPids);
    hid_hidraw_set_paths(root.toLocal8Bit().constData(), dev.toLocal8Bit().constData());
    const int fds = procstate::openFds();
    hid_transport_t t = {};
    QCOMPARE(hid_open(&t), -1);
    QCOMPARE(procstate::openFds(), fds);
    hid_hidraw_set_paths(nullptr, nullptr);
}

QTEST_GUILESS_MAIN(TestHidHidraw)
#include "tst_hid_hidraw.moc"
