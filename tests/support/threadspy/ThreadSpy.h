#pragma once
// A signal spy for signals emitted on other threads (DeviceManager's worker, the host-network
// threads). QSignalSpy records on the emitting thread, so a test reading it races with the
// emitter; this one records on its own thread.

#include <QList>
#include <QObject>
#include <QVariant>

#include <type_traits>

// Records the emissions of one signal, like QSignalSpy, but on the thread the spy belongs to:
// an emission from another thread (DeviceManager's worker) is queued to this thread before it
// is recorded, so the record is never written while the test reads it. One entry per
// emission with its arguments (a signal named by its SIGNAL() text is recorded without them).
class ThreadSpy : public QObject, public QList<QList<QVariant>>
{
    Q_OBJECT
public:
    template <typename Sender, typename Signal,
              typename = std::enable_if_t<std::is_member_function_pointer_v<Signal>>>
    ThreadSpy(const Sender *sender, Signal signal)
    {
        relay(sender, signal, typename QtPrivate::FunctionPointer<Signal>::Arguments());
    }
    ThreadSpy(const QObject *sender, const char *signal);

    // Delivers what is queued until one more emission is recorded, or ms pass.
    bool wait(int ms = 5000);

private slots:
    void recordBare();

private:
    template <typename Sender, typename Signal, typename... Args>
    void relay(const Sender *sender, Signal signal, QtPrivate::List<Args...>)
    {
        QObject::connect(sender, signal, this, [this](Args... args) {
            append(QList<QVariant>{QVariant::fromValue(std::decay_t<Args>(args))...});
        });
    }
};
