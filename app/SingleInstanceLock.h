#pragma once
// The single-instance lock: one wizard per machine, since there is one station on the cable.
//
// The lock is a write lock (fcntl F_SETLK) on the first byte of a file at a machine-wide path
// in a world-writable folder. Another user can plant anything there first, so the file is
// taken with care:
// - an existing file is opened with O_RDWR | O_NOFOLLOW | O_CLOEXEC, never created over (a
//   second user's start opens the first user's file instead of failing on O_CREAT);
// - only when there is none is it created, with O_CREAT | O_EXCL as well, and only then is its
//   mode set to 0666 (through the descriptor), so every user can lock it later;
// - a link, a directory or anything else that is not a regular file is refused untouched;
// - nothing is ever written to the file.
//
// The descriptor holds the lock for the life of the process; the system drops it when the
// process ends, also by a crash. fcntl locks belong to the process and are dropped when any of
// its descriptors of the file closes, so nothing else in the process may open the lock file.

#include <QByteArray>
#include <QString>

enum class LockOutcome {
    Taken,          // this process holds the lock
    Held,           // another process holds it
    NotRegularFile, // the path is a link, a directory or another kind of file
    Failed,         // the file could not be opened or created (error holds errno)
};

struct LockResult
{
    LockOutcome outcome = LockOutcome::Failed;
    int fd = -1;   // Taken only: the descriptor that holds the lock, never to be closed
    int error = 0; // errno of the failing call (Held, NotRegularFile and Failed)
};

// "/tmp/OrvalonWizard.lock"
QString defaultInstanceLockPath();

// Takes the lock on path (the file system's own bytes). No message, no box.
LockResult takeInstanceLock(const QByteArray &path);
