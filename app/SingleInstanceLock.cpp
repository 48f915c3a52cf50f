#include "SingleInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the file at path without following a link and without ever creating over an existing
// one. created tells whether this call made the file. -1 with errno set on failure.
int openLockFile(const char *path, bool *created)
{
    // An existing file and a missing one can swap places between the two opens (another start
    // creating it, or someone removing it); a few rounds settle that.
    for (int round = 0; round < 4; round++) {
        int fd = ::open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            *created = false;
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

LockResult failure(LockOutcome outcome, int error, int fd)
{
    if (fd >= 0)
        ::close(fd);
    LockResult r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

} // namespace

QString defaultInstanceLockPath()
{
    return QStringLiteral("/tmp/OrvalonWizard.lock");
}

LockResult takeInstanceLock(const QByteArray &path)
{
    if (path.isEmpty() || path.contains('\0'))
        return failure(LockOutcome::Failed, ENOENT, -1);

    bool created = false;
    const int fd = openLockFile(path.constData(), &created);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW on a link gives ELOOP; a directory cannot be opened for writing.
        if (err == ELOOP || err == EISDIR)
            return failure(LockOutcome::NotRegularFile, err, -1);
        return failure(LockOutcome::Failed, err, -1);
    }

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failure(LockOutcome::Failed, errno, fd);
    if (!S_ISREG(st.st_mode))
        return failure(LockOutcome::NotRegularFile, EINVAL, fd);

    // The umask narrowed the creation mode; every user must be able to open the file to lock
    // it. A file someone else made keeps its mode.
    if (created && ::fchmod(fd, 0666) != 0)
        return failure(LockOutcome::Failed, errno, fd);

    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EAGAIN || err == EACCES)
            return failure(LockOutcome::Held, err, fd);
        return failure(LockOutcome::Failed, err, fd);
    }

    LockResult r;
    r.outcome = LockOutcome::Taken;
    r.fd = fd;
    return r;
}
