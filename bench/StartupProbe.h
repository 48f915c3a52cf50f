#pragma once
// The start-up probe shared by the wizard's simulated setup and the bare QWizard of the
// start-up benchmark, so both report the same moment the same way: once the window is shown
// and its first page painted, the process prints "shown rss_kib=<peak resident KiB>" on its
// standard output and ends at once (no teardown is measured).

#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace startupprobe {

// Peak resident set size of this process (VmHWM), in KiB; -1 when it cannot be read.
inline long peakRssKib()
{
    std::FILE *f = std::fopen("/proc/self/status", "re");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kib;
}

// Call right after window->show(): on the event loop's first turn, paints the window
// (its first page with every picture it shows) and reports.
inline void reportWhenShown(QWidget *window)
{
    QTimer::singleShot(0, window, [window] {
        window->repaint();
        std::printf("shown rss_kib=%ld\n", peakRssKib());
        std::fflush(stdout);
        std::_Exit(0);
    });
}

} // namespace startupprobe
