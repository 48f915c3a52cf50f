#ifndef ORVALON_LOCALNETWMANAGER_H
#define ORVALON_LOCALNETWMANAGER_H

#include <QThread>

#include <atomic>
#include <functional>

#include "netprobe.h"

// Reads the computer's IPv4 settings (netprobe_host_config) on a short-lived worker thread and
// reports by completed(int) on the object's own thread.
//
// The caller keeps the record alive until completed() arrives or the thread has finished, and
// disposes of the object after its thread finished (finished() -> deleteLater()). The
// destructor waits for a running read, which takes milliseconds.
class LocalNetwManager : public QThread
{
    Q_OBJECT
public:
    // Reads the settings into its record: 0, or -1 and the record untouched (the contract of
    // netprobe_host_config). Runs on the worker thread.
    using Reader = std::function<int(ipv4_settings_t *out)>;

    explicit LocalNetwManager(QObject *parent = nullptr);
    ~LocalNetwManager() override;

    // Replaces the read (netprobe_host_config by default), for tests that must not look at the
    // computer's own network. Set before readHostConfig().
    void setReader(Reader r);

    // Starts a read into out; with forceDns the DNS fields become 8.8.8.8 and 8.8.4.4 after
    // the read, also after a failed one. Ignored while a read is running.
    void readHostConfig(ipv4_settings_t *out, bool forceDns);
    // Waits for a running read; afterwards the record holds what it wrote. For a caller on
    // another worker thread, which takes the record there instead of waiting for completed().
    void waitForRead();

signals:
    // 0 settings read, -1 failure.
    void completed(int result);

protected:
    void run() override;

private slots:
    void emitCompleted();

private:
    ipv4_settings_t *out = nullptr;
    int result = -1;
    bool forceDns = false;
    Reader reader;
    // Released at the end of each read and acquired by waitForRead() and by the completion on
    // the object's thread, so the record's hand-over is one a race detector sees too
    // (QThread::wait's and the queued finished()'s own are inside Qt).
    std::atomic<unsigned> readsDone{0};
};

#endif
