/*
 * Reads the computer's IPv4 settings on the worker thread into a record the caller owns.
 * readHostConfig() stores the request and starts the thread, run() fills the record, and the
 * thread's finished() leads to emitCompleted(), which reports the result.
 */
#include "LocalNetwManager.h"

#include <cstring>

namespace {
// The public resolvers the station gets when the user keeps the computer's settings.
constexpr uint8_t kPublicDns1[4] = {8, 8, 8, 8};
constexpr uint8_t kPublicDns2[4] = {8, 8, 4, 4};
} // namespace

LocalNetwManager::LocalNetwManager(QObject *parent) : QThread(parent) {}

LocalNetwManager::~LocalNetwManager()
{
    requestInterruption();
    wait();
}

void LocalNetwManager::setReader(Reader r)
{
    if (!isRunning())
        reader = std::move(r);
}

void LocalNetwManager::readHostConfig(ipv4_settings_t *record, bool force)
{
    if (isRunning())
        return;
    connect(this, &QThread::finished, this, &LocalNetwManager::emitCompleted, Qt::UniqueConnection);
    out = record;
    result = -1;
    forceDns = force;
    start(QThread::InheritPriority);
}

void LocalNetwManager::run()
{
    if (!out) {
        result = -1;
    } else {
        result = reader ? reader(out) : netprobe_host_config(out);
        if (forceDns) {
            memcpy(&out->dns1, kPublicDns1, sizeof out->dns1);
            memcpy(&out->dns2, kPublicDns2, sizeof out->dns2);
        }
    }
    // Stays the last step: it publishes the writes to the record and to result made above.
    readsDone.fetch_add(1, std::memory_order_release);
}

void LocalNetwManager::waitForRead()
{
    wait();
    readsDone.load(std::memory_order_acquire);
}

void LocalNetwManager::emitCompleted()
{
    // The result and the record are the read's: taken as waitForRead() takes them.
    readsDone.load(std::memory_order_acquire);
    // Comes before the emit: a slot on completed() may start the next read, whose new connection a
    // later disconnect would remove.
    disconnect(this, &QThread::finished, this, &LocalNetwManager::emitCompleted);
    emit completed(result);
}
