// startup: the wizard's start-up against a bare QWizard, side by side in one run.
//
//   startup [--runs N]
//
// Starts the simulated setup (orvalon-wizard-sim --startup-probe) and bare_wizard (a QWizard of
// four empty pages) N times each (default 7), alternately, after one warm-up run of each, on
// the same Qt platform plugin (offscreen unless QT_QPA_PLATFORM says otherwise). For each run
// it takes the time from the spawn to the moment the probe reports (the first page painted at
// the size the window keeps; a window that grows after its first paint counts to the paint
// after its growth) and the peak resident memory at that moment. Prints the medians, one
// "name: value" line each: wizard_ms, bare_ms, time_ratio, wizard_rss_kib, bare_rss_kib,
// rss_ratio.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Sample
{
    double ms = 0;
    long rssKib = 0;
};

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Runs argv once; false when it did not report.
bool runOnce(const std::vector<std::string> &args, Sample *out)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const double start = nowMs();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return false;
    }
    // The probe's line: "shown rss_kib=<KiB> at_ms=<CLOCK_MONOTONIC ms of the paint>"; a short
    // output, read to its end.
    constexpr size_t kMaxOutput = 64 * 1024;
    std::string text;
    char buf[256];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (text.size() < kMaxOutput)
            text.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t rss = text.find("shown rss_kib=");
    const size_t at = text.find(" at_ms=", rss == std::string::npos ? 0 : rss);
    if (rss == std::string::npos || at == std::string::npos) {
        std::fprintf(stderr, "%s did not report\n", argv[0]);
        return false;
    }
    out->ms = std::strtod(text.c_str() + at + 7, nullptr) - start;
    out->rssKib = std::strtol(text.c_str() + rss + 14, nullptr, 10);
    return true;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 7;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
            return 2;
        }
    }
    if (runs < 1)
        runs = 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const std::vector<std::string> wizard = {ORVALON_WIZARD_SIM, "--startup-probe"};
    const std::vector<std::string> bare = {ORVALON_BARE_WIZARD};
    Sample s;
    if (!runOnce(wizard, &s) || !runOnce(bare, &s))
        return 1;

    std::vector<double> wizardMs, bareMs;
    std::vector<long> wizardRss, bareRss;
    for (int i = 0; i < runs; i++) {
        if (!runOnce(wizard, &s))
            return 1;
        wizardMs.push_back(s.ms);
        wizardRss.push_back(s.rssKib);
        if (!runOnce(bare, &s))
            return 1;
        bareMs.push_back(s.ms);
        bareRss.push_back(s.rssKib);
    }
    const double wm = median(wizardMs), bm = median(bareMs);
    const long wr = median(wizardRss), br = median(bareRss);
    std::printf("wizard_ms: %.1f\nbare_ms: %.1f\ntime_ratio: %.2f\n", wm, bm, wm / bm);
    std::printf("wizard_rss_kib: %ld\nbare_rss_kib: %ld\nrss_ratio: %.2f\n", wr, br,
                double(wr) / double(br));
    return 0;
}
