// orvalon-lock-holder PATH: takes the single-instance lock on PATH the way the wizard does,
// prints "taken", "held", "not-regular" or "failed <errno>", and when it holds the lock keeps
// it until its standard input ends or it is killed. A second process for the lock tests, since
// fcntl locks never conflict within one process.
#include <cstdio>
#include <unistd.h>

#include "SingleInstanceLock.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    const LockResult r = takeInstanceLock(QByteArray(argv[1]));
    switch (r.outcome) {
    case LockOutcome::Taken:
        std::printf("taken\n");
        break;
    case LockOutcome::Held:
        std::printf("held\n");
        break;
    case LockOutcome::NotRegularFile:
        std::printf("not-regular\n");
        break;
    case LockOutcome::Failed:
        std::printf("failed %d\n", r.error);
        break;
    }
    std::fflush(stdout);
    if (r.outcome != LockOutcome::Taken)
        return 1;
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
