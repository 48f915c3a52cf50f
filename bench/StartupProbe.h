#pragma once
// The start-up probe shared by the wizard's simulated setup and the bare QWizard of the
// start-up benchmark, so both report the same moment the same way: the first page painted at
// the size the window keeps. The window is painted as it is first shown and again after each
// resize; once it has kept one size for a while (kSettleMs), the process prints
// "shown rss_kib=<peak resident KiB> at_ms=<monotonic ms>" for the first paint at that size and
// ends at once (no teardown is measured). A window that grows after its first paint is thus
// measured to the paint after its growth.

#include <QEvent>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace startupprobe {

// How long the window keeps its size before that size counts as its final one.
constexpr int kSettleMs = 1000;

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

// CLOCK_MONOTONIC in milliseconds: the benchmark reads the same clock when it spawns.
inline double monotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Paints the window at each size it takes and keeps the moment and the peak memory of the
// first paint at the last one.
class FinalSizeProbe : public QObject
{
public:
    explicit FinalSizeProbe(QWidget *shownWindow) : QObject(shownWindow), window(shownWindow)
    {
        settle.setSingleShot(true);
        settle.setInterval(kSettleMs);
        QObject::connect(&settle, &QTimer::timeout, this, [this] { report(); });
        shownWindow->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { paint(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Resize && window->isVisible())
            QTimer::singleShot(0, this, [this] { paint(); });
        return false;
    }

private:
    // Paints the whole window now (its page with every picture it shows), the same way for the
    // first show and for every later size.
    void paint()
    {
        if (window->size() == paintedSize)
            return;
        window->repaint();
        paintedSize = window->size();
        paintedAtMs = monotonicMs();
        rssKib = peakRssKib();
        settle.start();
    }

    void report()
    {
        std::printf("shown rss_kib=%ld at_ms=%.3f\n", rssKib, paintedAtMs);
        std::fflush(stdout);
        std::_Exit(0);
    }

    QWidget *window;
    QTimer settle;
    QSize paintedSize;
    double paintedAtMs = 0;
    long rssKib = -1;
};

// Call right after window->show().
inline void reportWhenShown(QWidget *window)
{
    new FinalSizeProbe(window);
}

} // namespace startupprobe
