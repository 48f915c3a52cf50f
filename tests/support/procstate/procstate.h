#pragma once
// What this process holds right now, from /proc/self: open descriptors and threads. A test
// takes the counts before an open and compares them after the close or free, so a leaked
// descriptor or an unjoined thread shows. The descriptor count includes the one the count
// itself opens, the same every time.

#include <dirent.h>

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

} // namespace procstate
