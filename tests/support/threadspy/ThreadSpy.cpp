#include "ThreadSpy.h"

#include <QElapsedTimer>
#include <QTest>

ThreadSpy::ThreadSpy(const QObject *sender, const char *signal)
{
    QObject::connect(sender, signal, this, SLOT(recordBare()));
}

bool ThreadSpy::wait(int ms)
{
    const qsizetype before = size();
    QElapsedTimer t;
    t.start();
    while (size() == before && t.elapsed() < ms)
        QTest::qWait(1);
    return size() > before;
}

void ThreadSpy::recordBare()
{
    append(QList<QVariant>());
}
