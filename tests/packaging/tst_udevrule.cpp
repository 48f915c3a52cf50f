// The station's udev rule as Debian's own udev applies it: `udevadm test` over a modelled sysfs
// of a USB tree (PCI host controller, root hub, any hubs, the USB device, its interface, the
// HID device, its hidraw node), in a private mount namespace where the rule is the only rule
// file and udev's writes (/run, /dev) stay inside. Needs root (as CI runs).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString kRule = QStringLiteral(ORVALON_UDEV_RULE);
// Where the package installs the rule (CPack's prefix is /usr).
const QString kInstalledRule = QStringLiteral("/usr/lib/udev/rules.d/70-orvalon-station.rules");

// Inside the namespace: our tree over /sys, empty file systems over udev's writable places and
// over every folder udev reads rules from, then the rule alone, then udev's test run.
// Arguments: sysfs tree, rule file, action, device path, where the rule goes.
const char kNamespaceScript[] = R"sh(
mount --bind "$1" /sys
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /dev
for d in /etc/udev/rules.d /usr/local/lib/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d; do
    if [ -d "$d" ]; then mount -t tmpfs tmpfs "$d"; fi
done
cp "$2" "$5"
SYSTEMD_DEVICE_VERIFY_SYSFS=0 exec udevadm test --action="$3" "$4"
)sh";

// One USB device of the modelled tree, as "vvvv:pppp".
struct UsbId
{
    QString vendor;
    QString product;
};

UsbId usbId(const QString &text)
{
    return {text.section(QLatin1Char(':'), 0, 0), text.section(QLatin1Char(':'), 1, 1)};
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

bool symlinkTo(const QString &target, const QString &at)
{
    return QFile::link(QFileInfo(at).dir().relativeFilePath(target), at);
}

// A sysfs tree under root: bus 1's root hub first in chain, then each device plugged into
// the one before it; the last one carries a HID interface with a hidraw node.
struct UsbTree
{
    // Device paths as udev names them (below /sys).
    QString hidraw;
    QString usbDevice; // the last USB device of the chain

    bool build(const QString &root, const QStringList &chain)
    {
        const QString pci = QStringLiteral("/devices/pci0000:00/0000:00:14.0");
        bool ok = QDir().mkpath(root + pci) &&
                  QDir().mkpath(root + QStringLiteral("/class/hidraw")) &&
                  QDir().mkpath(root + QStringLiteral("/bus/usb/devices")) &&
                  QDir().mkpath(root + QStringLiteral("/bus/hid/devices")) &&
                  QDir().mkpath(root + QStringLiteral("/bus/pci/devices"));
        ok = ok &&
             symlinkTo(root + QStringLiteral("/bus/pci"),
                       root + pci + QStringLiteral("/subsystem")) &&
             writeFile(root + pci + QStringLiteral("/uevent"),
                       "DRIVER=xhci_hcd\nPCI_CLASS=C0330\nPCI_ID=8086:A36D\n"
                       "PCI_SLOT_NAME=0000:00:14.0\n") &&
             writeFile(root + pci + QStringLiteral("/vendor"), "0x8086\n") &&
             writeFile(root + pci + QStringLiteral("/device"), "0xa36d\n") &&
             writeFile(root + pci + QStringLiteral("/class"), "0x0c0330\n");

        QString path = pci;
        QString name;
        for (int i = 0; ok && i < chain.size(); ++i) {
            const UsbId id = usbId(chain.at(i));
            // Kernel names: usb1 for the root hub, 1-1 below it, 1-1.1 below that.
            name = i == 0   ? QStringLiteral("usb1")
                   : i == 1 ? QStringLiteral("1-1")
                            : name + QStringLiteral(".1");
            path += QLatin1Char('/') + name;
            const QString dir = root + path;
            const QByteArray devnum = QByteArray::number(i + 1).rightJustified(3, '0');
            ok = QDir().mkpath(dir) &&
                 symlinkTo(root + QStringLiteral("/bus/usb"), dir + QStringLiteral("/subsystem")) &&
                 symlinkTo(dir, root + QStringLiteral("/bus/usb/devices/") + name) &&
                 writeFile(dir + QStringLiteral("/uevent"),
                           "MAJOR=189\nMINOR=" + QByteArray::number(i) + "\nDEVNAME=bus/usb/001/" +
                               devnum + "\nDEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=" +
                               id.vendor.toLatin1() + '/' + id.product.toLatin1() +
                               "/100\nTYPE=" + (i + 1 < chain.size() ? "9/0/1" : "0/0/0") +
                               "\nBUSNUM=001\nDEVNUM=" + devnum + '\n') &&
                 writeFile(dir + QStringLiteral("/dev"), "189:" + QByteArray::number(i) + '\n') &&
                 writeFile(dir + QStringLiteral("/idVendor"), id.vendor.toLatin1() + '\n') &&
                 writeFile(dir + QStringLiteral("/idProduct"), id.product.toLatin1() + '\n') &&
                 writeFile(dir + QStringLiteral("/bDeviceClass"),
                           i + 1 < chain.size() ? "09\n" : "00\n");
        }
        if (!ok || chain.isEmpty())
            return false;
        usbDevice = path;

        const UsbId id = usbId(chain.last());
        const QByteArray vid = id.vendor.toUpper().toLatin1();
        const QByteArray pid = id.product.toUpper().toLatin1();
        const QString intf = path + QLatin1Char('/') + name + QStringLiteral(":1.0");
        const QString hid = intf + QStringLiteral("/0003:%1:%2.0001")
                                       .arg(QString::fromLatin1(vid), QString::fromLatin1(pid));
        hidraw = hid + QStringLiteral("/hidraw/hidraw0");
        return QDir().mkpath(root + hidraw) &&
               symlinkTo(root + QStringLiteral("/bus/usb"),
                         root + intf + QStringLiteral("/subsystem")) &&
               writeFile(root + intf + QStringLiteral("/uevent"),
                         "DEVTYPE=usb_interface\nDRIVER=usbhid\nINTERFACE=3/0/0\n") &&
               writeFile(root + intf + QStringLiteral("/bInterfaceClass"), "03\n") &&
               symlinkTo(root + QStringLiteral("/bus/hid"),
                         root + hid + QStringLiteral("/subsystem")) &&
               writeFile(root + hid + QStringLiteral("/uevent"),
                         "DRIVER=hid-generic\nHID_ID=0003:0000" + vid + ":0000" + pid +
                             "\nHID_NAME=Weather Station\n") &&
               symlinkTo(root + QStringLiteral("/class/hidraw"),
                         root + hidraw + QStringLiteral("/subsystem")) &&
               writeFile(root + hidraw + QStringLiteral("/uevent"),
                         "MAJOR=245\nMINOR=0\nDEVNAME=hidraw0\n") &&
               writeFile(root + hidraw + QStringLiteral("/dev"), "245:0\n") &&
               symlinkTo(root + hidraw, root + QStringLiteral("/class/hidraw/hidraw0"));
    }
};

// Outside CI a machine without root or without udev skips these tests; CI runs as root and
// must run them, so there the same condition is a failure.
#define UDEV_UNAVAILABLE(why)                                                                      \
    do {                                                                                           \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                   \
            QFAIL(why);                                                                            \
        QSKIP(why);                                                                                \
    } while (false)

} // namespace

class TestUdevRule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tags_data();
    void tags();

private:
    QString unshare;
};

void TestUdevRule::initTestCase()
{
    if (geteuid() != 0)
        UDEV_UNAVAILABLE("needs root for a private mount namespace (unshare -m)");
    if (QStandardPaths::findExecutable(QStringLiteral("udevadm")).isEmpty())
        UDEV_UNAVAILABLE("needs udevadm (Debian package udev)");
    unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        UDEV_UNAVAILABLE("needs unshare (Debian package util-linux)");
    QVERIFY(QFile::exists(kRule));
}

void TestUdevRule::tags_data()
{
    QTest::addColumn<QStringList>("chain"); // USB devices from the root hub down, "vvvv:pppp"
    QTest::addColumn<bool>("usbNode");      // the USB device itself, not its hidraw node
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("uaccess");

    const QString add = QStringLiteral("add");
    for (int product = 1; product <= 12; ++product) {
        const QString id = QStringLiteral("7a31:%1").arg(product, 4, 16, QLatin1Char('0'));
        QTest::newRow(qPrintable(QStringLiteral("station-") + id))
            << QStringList{QStringLiteral("1d6b:0002"), id} << false << add << true;
    }
    const QStringList station{QStringLiteral("1d6b:0002"), QStringLiteral("7a31:0001")};
    QTest::newRow("station-usb3-root-hub")
        << QStringList{QStringLiteral("1d6b:0003"), QStringLiteral("7a31:0009")} << false << add
        << true;
    QTest::newRow("station-behind-hub")
        << QStringList{QStringLiteral("1d6b:0002"), QStringLiteral("05e3:0608"),
                       QStringLiteral("7a31:0009")}
        << false << add << true;
    QTest::newRow("change-event") << station << false << QStringLiteral("change") << true;
    QTest::newRow("remove-event") << station << false << QStringLiteral("remove") << false;
    QTest::newRow("usb-device-node") << station << true << add << false;
    QTest::newRow("other-vendor-station-product")
        << QStringList{QStringLiteral("1d6b:0002"), QStringLiteral("046d:0001")} << false << add
        << false;
    QTest::newRow("product-000d") << QStringList{QStringLiteral("1d6b:0002"),
                                                 QStringLiteral("7a31:000d")}
                                  << false << add << false;
    // The root hubs' own product ids are station product ids: matched on the hub, they must
    // not count for the station vendor's other device below it.
    for (const char *hub : {"1d6b:0001", "1d6b:0002", "1d6b:0003"})
        QTest::newRow(
            qPrintable(QStringLiteral("product-000d-under-root-hub-") + QLatin1String(hub)))
            << QStringList{QLatin1String(hub), QStringLiteral("7a31:000d")} << false << add
            << false;
    // Vendor on one device, product on another: not the station.
    QTest::newRow("vendor-and-product-on-two-devices")
        << QStringList{QStringLiteral("1d6b:0002"), QStringLiteral("7a31:000d"),
                       QStringLiteral("046d:0001")}
        << false << add << false;
}

// Guards against a rule that tags nothing (a negated ATTRS test that any parent fails), and
// against one that tags more than the station's hidraw node on add and change.
void TestUdevRule::tags()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, usbNode);
    QFETCH(QString, action);
    QFETCH(bool, uaccess);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString sys = tmp.path() + QStringLiteral("/sys");
    UsbTree tree;
    QVERIFY(tree.build(sys, chain));
    const QString devpath = usbNode ? tree.usbDevice : tree.hidraw;

    QProcess p;
    p.start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                      QStringLiteral("-euc"), QString::fromLatin1(kNamespaceScript),
                      QStringLiteral("sh"), sys, kRule, action, devpath, kInstalledRule});
    QVERIFY2(p.waitForFinished(60000), "udevadm test did not finish");
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const QString both = out + err;
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(both));

    // udev read our device and no rule file but ours.
    const QStringList lines = both.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("DEVPATH=") + devpath), qPrintable(both));
    QVERIFY2(lines.contains(QStringLiteral("ACTION=") + action), qPrintable(both));
    QVERIFY2(lines.contains(QStringLiteral("SUBSYSTEM=") +
                            (usbNode ? QStringLiteral("usb") : QStringLiteral("hidraw"))),
             qPrintable(both));
    const QStringList read = lines.filter(QStringLiteral("Reading rules file:"));
    QCOMPARE(read, QStringList{QStringLiteral("Reading rules file: ") + kInstalledRule});

    // The properties end with the tags, ":uaccess:" style; no line when there is none.
    QStringList tags;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("TAGS=")))
            tags = line.mid(5).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QVERIFY2(
        tags.contains(QStringLiteral("uaccess")) == uaccess,
        qPrintable(QStringLiteral("tags of %1: \"%2\"").arg(devpath, tags.join(QLatin1Char(':')))));
}

QTEST_GUILESS_MAIN(TestUdevRule)
#include "tst_udevrule.moc"
