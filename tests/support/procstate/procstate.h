#pragma once
// What this process holds right now, from /proc/self: open descriptors and threads. A test
// takes the counts before an open and compares them after the close or free, so a leaked
// descriptor or an unjoined thread shows. The descriptor count includes the one the count
// itself opens, the same every time; descriptors() sorts them by kind, for a process where
// other parts (the toolkit's threads, a simulated device) open and close their own meanwhile.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace procstate {

// Entries of a /proc directory, without "." and ".."; -1 when it cannot be read.
inline int countEntries(const char *dir)
{
    DIR *d = opendir(dir);
    if (!d)
        return -1;
    int n = 0;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            n++;
    closedir(d);
    return n;
}

inline int openFds()
{
    return countEntries("/proc/self/fd");
}

inline int threads()
{
    return countEntries("/proc/self/task");
}

// The ids of this process's threads (empty when /proc/self/task cannot be read).
inline std::set<std::string> threadIds()
{
    std::set<std::string> out;
    DIR *d = opendir("/proc/self/task");
    if (!d)
        return out;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            out.insert(e->d_name);
    closedir(d);
    return out;
}

// Open descriptors by what they refer to (the target of /proc/self/fd/N).
struct Descriptors
{
    int pipes = 0;         // either end of a pipe
    int eventfds = 0;      // eventfd objects (stop and wake-up signals, event dispatchers)
    int sharedSockets = 0; // descriptors that duplicate a socket another one is open on
};

inline Descriptors descriptors()
{
    Descriptors out;
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return out;
    std::set<std::string> sockets;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        char path[300];
        char target[256];
        snprintf(path, sizeof path, "/proc/self/fd/%s", e->d_name);
        const ssize_t n = readlink(path, target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (strncmp(target, "pipe:", 5) == 0)
            out.pipes++;
        else if (strcmp(target, "anon_inode:[eventfd]") == 0)
            out.eventfds++;
        else if (strncmp(target, "socket:", 7) == 0 && !sockets.insert(target).second)
            out.sharedSockets++;
    }
    closedir(d);
    return out;
}

} // namespace procstate
