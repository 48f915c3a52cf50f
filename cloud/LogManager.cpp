#include "LogManager.h"

#include "ApiManager.h"
#include "LogKey.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStats, "stats")

LogManager::LogManager(const QString &name, int version, QObject *parent)
    : LogManager(name, version, &QDateTime::currentSecsSinceEpoch, parent)
{
}

LogManager::LogManager(const QString &name, int version, Clock secondsSinceEpoch,
                       QObject *parent)
    : QObject(parent), appName(name), installerVersion(version),
      clock(std::move(secondsSinceEpoch))
{
    reset();
}

LogManager::~LogManager() = default;

quint32 LogManager::now() const
{
    return quint32(clock());
}

QVariantMap LogManager::newRecord() const
{
    return QVariantMap{{LogKey::Timestamp, QVariant::fromValue(now())}};
}

QVariantMap LogManager::newRecord(quint32 time, const QString &key, const QVariant &value) const
{
    return QVariantMap{{LogKey::Timestamp, QVariant::fromValue(time)}, {key, value}};
}

QVariantList LogManager::openingRecords(quint32 time) const
{
    return QVariantList{newRecord(time, appName, QString("")),
                        newRecord(time, LogKey::InstallerVersion, installerVersion)};
}

void LogManager::reset()
{
    QVariantList opening = openingRecords(now());
    QVariantList old;
    {
        QMutexLocker lock(&mutex);
        old.swap(records);
        records.swap(opening);
        dropped = 0;
    }
}

void LogManager::append(QVariant record)
{
    bool firstDrop = false;
    {
        QMutexLocker lock(&mutex);
        if (records.size() < maxRecords) {
            records.append(std::move(record));
            return;
        }
        firstDrop = dropped++ == 0;
    }
    if (firstDrop)
        qCWarning(lcStats, "statistics log full (%d records); further records are dropped",
                  maxRecords);
}

void LogManager::log(const QString &key)
{
    log(key, QVariant(QString("")));
}

void LogManager::log(const QString &key, const QVariant &value)
{
    QVariantMap record = newRecord();
    record.insert(key, value);
    append(std::move(record));
}

void LogManager::log(const QString &key, const QVariantList &values)
{
    log(key, QVariant(values));
}

void LogManager::log(const QVariantMap &record)
{
    append(record);
}

bool LogManager::isEnabled() const
{
    return enabled.load();
}

void LogManager::enableLog(int state)
{
    enabled.store(state == Qt::Checked);
}

QVariantList LogManager::snapshot() const
{
    // An element-wise copy: the list the other thread appends to never shares its buffer with
    // a list that lives outside the lock.
    QVariantList copy;
    QMutexLocker lock(&mutex);
    copy.reserve(records.size());
    copy.append(records);
    return copy;
}

int LogManager::commit(const QByteArray &mac, const QByteArray &secret, ApiManager *api)
{
    if (mac.isNull() || secret.isNull() || !api)
        return -1;
    const QVariantList sent = closeForCommit();
    // Outside the lock: storeStats may report before it returns, and what runs on that report
    // waits for the worker, which may be about to log.
    api->storeStats(mac, secret, QVariant(sent));
    return 0;
}

QVariantList LogManager::closeForCommit()
{
    // Everything is built before the lock; the one critical section takes the log and starts
    // the fresh one, so a record from another thread cannot fall between the copy and the
    // reset (and be lost) or land behind "LogCommit".
    const quint32 time = now();
    QVariantList fresh = openingRecords(time);
    const bool on = enabled.load();

    QVariantList sent;
    qint64 lost = 0;
    {
        QMutexLocker lock(&mutex);
        sent.swap(records);
        records.swap(fresh);
        lost = dropped;
        dropped = 0;
    }
    if (!on) {
        sent = openingRecords(time);
        sent.append(newRecord(time, LogKey::LogDisabled, QString("")));
    }
    sent.append(newRecord(time, LogKey::LogCommit, QString("")));
    if (lost > 0)
        qCWarning(lcStats, "statistics log sent without %lld dropped records", qlonglong(lost));
    return sent;
}
