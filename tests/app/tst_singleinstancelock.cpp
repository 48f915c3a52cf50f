// The single-instance lock: one holder at a time across processes, released by a crash, and
// never fooled into touching what someone planted at its path.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SingleInstanceLock.h"

namespace {

const uid_t kOtherUid = 65534; // nobody

enum class Planted {
    Nothing,
    OwnFile,        // a file of this user, mode 0600
    OtherUsersFile, // a file of another user, mode 0660 (needs root to make)
    LinkToFile,     // a symbolic link to a file of this user
    DanglingLink,   // a symbolic link to a name that does not exist
    Directory,
    Fifo,
    MissingFolder, // the lock's folder does not exist
};

struct FileState
{
    bool exists = false;
    mode_t type = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    uid_t owner = 0;
};

FileState stateOf(const QString &path)
{
    FileState s;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        s.exists = true;
        s.type = st.st_mode & S_IFMT;
        s.mode = st.st_mode & 07777;
        s.inode = st.st_ino;
        s.owner = st.st_uid;
    }
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &data, mode_t mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A second process holding (or trying to hold) the lock.
class Holder
{
public:
    explicit Holder(const QString &path)
    {
        proc.setProgram(QStringLiteral(ORVALON_ENTRY_PROBE));
        proc.setArguments({QStringLiteral("lock"), path});
        proc.start();
    }
    ~Holder()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    // The holder's first line: "taken", "held", "not-regular" or "failed <errno>".
    QByteArray answer()
    {
        if (!proc.waitForStarted(5000))
            return "not-started";
        while (!proc.canReadLine())
            if (!proc.waitForReadyRead(10000))
                return "no-answer";
        return proc.readLine().trimmed();
    }
    void crash()
    {
        proc.kill(); // SIGKILL: no exit handler runs, only the kernel releases the lock
        proc.waitForFinished(5000);
    }

private:
    QProcess proc;
};

} // namespace

Q_DECLARE_METATYPE(Planted)
Q_DECLARE_METATYPE(LockOutcome)

class TestSingleInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void plantedPath_data();
    void plantedPath();
    void secondProcessRefusedUntilHolderDies();
    void heldLockSeenFromThisProcess();
};

void TestSingleInstanceLock::plantedPath_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<LockOutcome>("outcome");

    QTest::newRow("nothing-created-0666") << Planted::Nothing << LockOutcome::Taken;
    QTest::newRow("own-file-opened-mode-kept") << Planted::OwnFile << LockOutcome::Taken;
    QTest::newRow("other-users-file-opened-not-recreated")
        << Planted::OtherUsersFile << LockOutcome::Taken;
    QTest::newRow("link-to-file-refused") << Planted::LinkToFile << LockOutcome::NotRegularFile;
    QTest::newRow("dangling-link-refused-target-not-created")
        << Planted::DanglingLink << LockOutcome::NotRegularFile;
    QTest::newRow("directory-refused") << Planted::Directory << LockOutcome::NotRegularFile;
    QTest::newRow("fifo-refused") << Planted::Fifo << LockOutcome::NotRegularFile;
    QTest::newRow("missing-folder-fails") << Planted::MissingFolder << LockOutcome::Failed;
}

// Whatever is planted at the path, the lock never follows a link, never recreates or widens a
// file it did not make, and never writes a byte.
void TestSingleInstanceLock::plantedPath()
{
    QFETCH(Planted, planted);
    QFETCH(LockOutcome, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("OrvalonWizard.lock"));
    const QString target = dir.filePath(QStringLiteral("victim"));
    const QByteArray victimText = "the victim's own file\n";
    const QByteArray cpath = QFile::encodeName(path);
    const QByteArray ctarget = QFile::encodeName(target);

    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::OwnFile:
        QVERIFY(writeFile(path, QByteArray(), 0600));
        break;
    case Planted::OtherUsersFile:
        if (::geteuid() != 0)
            QSKIP("making a file of another user needs root");
        QVERIFY(writeFile(path, QByteArray(), 0660));
        QCOMPARE(::chown(cpath.constData(), kOtherUid, kOtherUid), 0);
        break;
    case Planted::LinkToFile:
        QVERIFY(writeFile(target, victimText, 0600));
        QCOMPARE(::symlink(ctarget.constData(), cpath.constData()), 0);
        break;
    case Planted::DanglingLink:
        QCOMPARE(::symlink(ctarget.constData(), cpath.constData()), 0);
        break;
    case Planted::Directory:
        QCOMPARE(::mkdir(cpath.constData(), 0755), 0);
        break;
    case Planted::Fifo:
        QCOMPARE(::mkfifo(cpath.constData(), 0600), 0);
        break;
    case Planted::MissingFolder:
        break;
    }
    const QString usedPath =
        planted == Planted::MissingFolder ? dir.filePath(QStringLiteral("gone/x.lock")) : path;
    const FileState before = stateOf(usedPath);
    const FileState targetBefore = stateOf(target);

    const mode_t oldMask = ::umask(022); // the usual umask narrows a new file to 0644
    const LockResult r = takeInstanceLock(QFile::encodeName(usedPath));
    ::umask(oldMask);
    QCOMPARE(r.outcome, outcome);
    if (r.outcome == LockOutcome::Taken) {
        QVERIFY(r.fd >= 0);
        QVERIFY(::fcntl(r.fd, F_GETFD) & FD_CLOEXEC); // children never inherit the lock
    } else {
        QCOMPARE(r.fd, -1);
    }

    const FileState after = stateOf(usedPath);
    switch (planted) {
    case Planted::Nothing:
        QVERIFY(after.exists);
        QCOMPARE(after.type, mode_t(S_IFREG));
        QCOMPARE(after.mode, mode_t(0666)); // every user can open it to lock it later
        QCOMPARE(after.owner, ::geteuid());
        break;
    case Planted::OwnFile:
    case Planted::OtherUsersFile:
        QCOMPARE(after.inode, before.inode); // opened, not recreated
        QCOMPARE(after.mode, before.mode);   // not widened
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(readAll(path), QByteArray());
        break;
    case Planted::LinkToFile:
        QCOMPARE(after.type, mode_t(S_IFLNK));
        QCOMPARE(readAll(target), victimText);
        QCOMPARE(stateOf(target).mode, targetBefore.mode);
        QCOMPARE(stateOf(target).inode, targetBefore.inode);
        break;
    case Planted::DanglingLink:
        QCOMPARE(after.type, mode_t(S_IFLNK));
        QVERIFY(!stateOf(target).exists); // nothing created through the link
        break;
    case Planted::Directory:
        QCOMPARE(after.type, mode_t(S_IFDIR));
        QCOMPARE(after.mode, mode_t(0755));
        QVERIFY(QDir(path).isEmpty());
        break;
    case Planted::Fifo:
        QCOMPARE(after.type, mode_t(S_IFIFO));
        QCOMPARE(after.mode, mode_t(0600));
        break;
    case Planted::MissingFolder:
        QCOMPARE(r.error, ENOENT);
        QVERIFY(!after.exists);
        break;
    }
    if (r.fd >= 0)
        ::close(r.fd);
}

// A second start is refused while the first runs; once the first dies (even by SIGKILL) the
// next start takes the lock.
void TestSingleInstanceLock::secondProcessRefusedUntilHolderDies()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("OrvalonWizard.lock"));

    Holder first(path);
    QCOMPARE(first.answer(), QByteArray("taken"));
    {
        Holder second(path);
        QCOMPARE(second.answer(), QByteArray("held"));
    }
    first.crash();
    Holder third(path);
    QCOMPARE(third.answer(), QByteArray("taken"));
}

// The lock taken here keeps another process out: the descriptor really holds it.
void TestSingleInstanceLock::heldLockSeenFromThisProcess()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("OrvalonWizard.lock"));

    const LockResult mine = takeInstanceLock(QFile::encodeName(path));
    QCOMPARE(mine.outcome, LockOutcome::Taken);
    {
        Holder other(path);
        QCOMPARE(other.answer(), QByteArray("held"));
    }
    ::close(mine.fd);
    Holder after(path);
    QCOMPARE(after.answer(), QByteArray("taken"));
}

QTEST_GUILESS_MAIN(TestSingleInstanceLock)
#include "tst_singleinstancelock.moc"
