/*
 * Records text-named signals and waits, running the event loop, for new entries.
 */
#include "ThreadSpy.h"

#include <QTest>

ThreadSpy::ThreadSpy(const QObject *sender, const char *signal)
{
    QObject::connect(sender, signal, this, SLOT(recordBare()));
}

bool ThreadSpy::wait(int ms)
{
    // Entries already recorded do not end the wait.
    const qsizetype before = size();
    return QTest::qWaitFor([&] { return size() > before; }, ms);
}

void ThreadSpy::recordBare()
{
    append(QList<QVariant>());
}
