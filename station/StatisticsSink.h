#pragma once
// What the station side writes into the statistics log: a key alone (logged with the empty
// text) or a key with its value. Key texts: LogKey.h. The log behind it (LogManager) may be
// written from any thread, so DeviceManager's worker calls it directly.

#include <QString>
#include <QVariant>

class StatisticsSink
{
public:
    virtual ~StatisticsSink() = default;
    virtual void log(const QString &key) = 0;
    virtual void log(const QString &key, const QVariant &value) = 0;

protected:
    StatisticsSink() = default;
    StatisticsSink(const StatisticsSink &) = default;
    StatisticsSink &operator=(const StatisticsSink &) = default;
};
