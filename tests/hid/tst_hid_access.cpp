// A station whose hidraw node this user may not open: the backend's once-per-node report, and
// what the wizard's station side makes of it while it keeps polling (one line on standard
// error, one warning in its log, no signal). The node is a file of mode 000 in a fixture tree;
// root (as CI runs) gives up its right to override file modes for the test, so the kernel
// refuses the open as it refuses any user.
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "DeviceManager.h"
#include "StationAccessNotice.h"
#include "hid_platform_hidraw.h"
#include "hid_transport.h"

namespace {

const uint16_t kVids[] = {0x7A31, 0};
const uint16_t kPids[] = {1, 0};

// Takes the rights to override file modes off this thread and the threads it starts from now
// on; gives them back when it goes.
class WithoutModeOverride
{
public:
    WithoutModeOverride()
    {
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct dropped[2];
        std::memcpy(dropped, saved, sizeof dropped);
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed = syscall(SYS_capset, &header, dropped) == 0;
    }
    ~WithoutModeOverride()
    {
        if (changed)
            syscall(SYS_capset, &header, saved);
    }
    WithoutModeOverride(const WithoutModeOverride &) = delete;
    WithoutModeOverride &operator=(const WithoutModeOverride &) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool changed = false;
};

// A fixture tree with one station node (product 1): <tmp>/sys/hidraw0 and <tmp>/dev/hidraw0,
// a plain file whose mode the test sets. The backend looks there while the tree lives.
struct StationNode
{
    QTemporaryDir tmp;
    QString sys = tmp.path() + QStringLiteral("/sys");
    QString entry = sys + QStringLiteral("/hidraw0");
    QString uevent = entry + QStringLiteral("/device/uevent");
    QString node = tmp.path() + QStringLiteral("/dev/hidraw0");

    bool make()
    {
        if (!tmp.isValid() || !QDir().mkpath(tmp.path() + QStringLiteral("/dev")) ||
            !QFile(node).open(QIODevice::WriteOnly) || !plug())
            return false;
        hid_set_platform(nullptr);
        hid_set_match_lists(kVids, kPids);
        hid_hidraw_set_paths(QFile::encodeName(sys).constData(),
                             QFile::encodeName(tmp.path() + QStringLiteral("/dev")).constData());
        return true;
    }
    ~StationNode() { hid_hidraw_set_paths(nullptr, nullptr); }

    bool plug()
    {
        QFile f(uevent);
        return QDir().mkpath(entry + QStringLiteral("/device")) && f.open(QIODevice::WriteOnly) &&
               f.write("DRIVER=hid-generic\nHID_ID=0003:00007A31:00000001\n") > 0;
    }
    bool unplug() { return QDir(entry).removeRecursively(); }
    bool setMode(mode_t mode) { return ::chmod(QFile::encodeName(node).constData(), mode) == 0; }
    // The kernel's answer to an open of the node by this thread.
    int openError() const
    {
        const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    }
};

struct Refusal
{
    QByteArray node;
    int err = 0;
};

void collectRefusal(void *ctx, const char *node, int err)
{
    static_cast<QList<Refusal> *>(ctx)->append({QByteArray(node), err});
}

// Every message while it lives (from any thread), none passed on.
class MessageCapture
{
public:
    struct Record
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    MessageCapture() { previous = qInstallMessageHandler(&MessageCapture::handler); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    QList<Record> records() const
    {
        QMutexLocker lock(&mutex);
        return seen;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
    {
        QMutexLocker lock(&mutex);
        seen.append({type, QByteArray(ctx.category), text});
    }
    static QMutex mutex;
    static QList<Record> seen;
    QtMessageHandler previous = nullptr;
};
QMutex MessageCapture::mutex;
QList<MessageCapture::Record> MessageCapture::seen;

// Standard error into a file while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!file.open())
            return;
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        std::fflush(stderr);
        file.seek(0);
        return file.readAll();
    }
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// How often the backend has read the station entry's uevent, that is, looked for the station.
class PollCounter
{
public:
    explicit PollCounter(const QString &path)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch(fd < 0 ? -1 : inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN))
    {}
    ~PollCounter()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isValid() const { return watch >= 0; }
    int count()
    {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            seen += int(n / ssize_t(sizeof(inotify_event)));
        return seen;
    }

private:
    int fd;
    int watch;
    int seen = 0;
};

} // namespace

class TestHidAccess : public QObject
{
    Q_OBJECT
private slots:
    void refusalReportedOncePerNode_data();
    void refusalReportedOncePerNode();
    void wizardSaysItOnceAndWaits();
};

void TestHidAccess::refusalReportedOncePerNode_data()
{
    // One open per step: R the node refuses (mode 000), O it opens (mode 600; it is no hidraw
    // device, so the open still fails after it), G the station's sysfs entry is gone.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("reports"); // reports heard so far, after each step

    QTest::newRow("refused-every-poll") << "RRRRR"
                                        << "01111";
    QTest::newRow("gone-and-back") << "RRGRR"
                                   << "01112";
    QTest::newRow("opened-and-refused-again") << "RRORR"
                                              << "01112";
    // udev gives the rights a moment after the node appears.
    QTest::newRow("refused-once-then-opens") << "RORO"
                                             << "0000";
}

// Guards against a refused node passed over in silence (it looks like no station at all) and
// against the same refusal said again on every poll.
void TestHidAccess::refusalReportedOncePerNode()
{
    QFETCH(QString, steps);
    QFETCH(QString, reports);
    StationNode station;
    QVERIFY(station.make());
    QList<Refusal> heard;
    hid_hidraw_set_refusal_report(&collectRefusal, &heard);
    WithoutModeOverride asUser;
    QVERIFY(station.setMode(0));
    QCOMPARE(station.openError(), EACCES);

    for (int i = 0; i < steps.size(); ++i) {
        const QChar step = steps.at(i);
        if (step == QLatin1Char('G')) {
            QVERIFY(station.unplug());
        } else {
            QVERIFY(station.plug());
            QVERIFY(station.setMode(step == QLatin1Char('R') ? 0 : 0600));
        }
        hid_transport_t t = {};
        QCOMPARE(hid_open(&t), -1);
        QVERIFY2(heard.size() == reports.at(i).digitValue(),
                 qPrintable(QStringLiteral("after step %1 of %2").arg(i + 1).arg(steps)));
    }
    hid_hidraw_set_refusal_report(nullptr, nullptr);
    for (const Refusal &r : qAsConst(heard)) {
        QCOMPARE(r.node, QFile::encodeName(station.node));
        QCOMPARE(r.err, EACCES);
    }
}

// Guards against a wizard that waits for a plugged-in station without a word, and against one
// that repeats itself on every poll or gives up waiting.
void TestHidAccess::wizardSaysItOnceAndWaits()
{
    StationNode station;
    QVERIFY(station.make());
    WithoutModeOverride asUser;
    QVERIFY(station.setMode(0));
    QCOMPARE(station.openError(), EACCES);
    PollCounter polls(station.uevent);
    QVERIFY(polls.isValid());

    MessageCapture log;
    StderrCapture err;
    {
        DeviceManager dm(nullptr, nullptr);
        DeviceManager::Timings timing = dm.timings();
        timing.hidRetryMs = 10;
        dm.setTimings(timing);
        QSignalSpy connected(&dm, &DeviceManager::deviceConnected);
        QSignalSpy lost(&dm, &DeviceManager::deviceError);
        QSignalSpy fatal(&dm, &DeviceManager::fatalError);
        dm.connectDevice();
        // Well past the poll that says it: later polls stay silent.
        QTRY_VERIFY_WITH_TIMEOUT(polls.count() >= 6, 20000);
        QVERIFY(dm.isBusy()); // still looking for the station
        QCOMPARE(connected.count(), 0);
        QCOMPARE(lost.count(), 0);
        QCOMPARE(fatal.count(), 0);
        dm.disconnectDevice();
    }
    const QByteArray printed = err.text();
    err.restore();

    const QByteArray notice = stationAccessNotice(QFile::encodeName(station.node), EACCES);
    QVERIFY(notice.contains(QFile::encodeName(station.node)));
    QVERIFY(notice.contains(qt_error_string(EACCES).toLocal8Bit()));
    QVERIFY(notice.contains("\"Station access on Linux\" in the README"));
    // The record is the one line: the toolkit's handler prints it on standard error, so
    // nothing else may print it beside it (this capture takes the handler's place).
    QVERIFY2(!printed.contains("cannot open the station"), printed.constData());
    QStringList station_warnings;
    for (const MessageCapture::Record &r : log.records())
        if (r.category == "station" && r.type == QtWarningMsg)
            station_warnings << r.text;
    QCOMPARE(station_warnings, QStringList{QString::fromLocal8Bit(notice)});
}

QTEST_GUILESS_MAIN(TestHidAccess)
#include "tst_hid_access.moc"
