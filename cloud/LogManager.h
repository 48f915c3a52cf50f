#pragma once
// The installation statistics of one run: an ordered, in-memory list of timestamped records,
// sent once at the close through ApiManager::storeStats and then emptied. No file, no other
// output.
//
// A record is a QVariantMap {"Timestamp": quint32 seconds since 1970 UTC, key: value}; a record
// without a value carries the empty text "". Every log opens with two records: the application
// name (empty value) and "InstallerVersion" (the build number as int). Key texts: LogKey.h.
//
// Threads: log() may be called from any thread (the GUI thread and DeviceManager's worker);
// reset(), commit(), isEnabled() and enableLog() belong to the GUI thread. One mutex makes
// every append, the reset and the copy the commit sends mutually exclusive. It is held only
// for list operations (no I/O, no logging, no call out), so a worker never waits long and
// never blocks inside it; storeStats is called after it is released.
//
// The list is bounded: past maxRecords, further records are dropped (the commit's own records
// always fit), so a station that floods events cannot exhaust memory or the upload.

#include <QMutex>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>

#include "StatisticsSink.h"

class ApiManager;

class LogManager : public QObject, public StatisticsSink
{
    Q_OBJECT
public:
    // Seconds since 1970-01-01 00:00 UTC. Called on whichever thread logs.
    using Clock = std::function<qint64()>;

    static constexpr int maxRecords = 20000;

    LogManager(const QString &appName, int installerVersion, QObject *parent = nullptr);
    // The same with another clock (tests).
    LogManager(const QString &appName, int installerVersion, Clock clock,
               QObject *parent = nullptr);
    ~LogManager() override;

    // Empties the list and appends the two opening records.
    void reset();

    void log(const QString &key) override;
    void log(const QString &key, const QVariant &value) override;
    void log(const QString &key, const QVariantList &values);
    // Appends record as given, without a timestamp.
    void log(const QVariantMap &record);

    bool isEnabled() const;

    // Sends the log with the station's id and secret and starts a fresh one. Returns -1 and
    // leaves the list untouched when mac or secret is null (the identity was never read) or
    // api is null; otherwise calls api->storeStats once and returns 0. A disabled log is sent
    // as its two opening records, "LogDisabled" and "LogCommit", all with the commit's time;
    // an enabled one as it stands, closed by "LogCommit". The upload's outcome is not seen
    // here. Records logged by another thread during the commit land either in the log sent
    // or in the fresh one, never in neither.
    int commit(const QByteArray &mac, const QByteArray &secret, ApiManager *api);

    // The log part of commit(), without the guard and the upload: closes the log, starts the
    // fresh one and returns the records commit() sends.
    QVariantList closeForCommit();

    // A copy of the records as they stand.
    QVariantList snapshot() const;

public slots:
    // Statistics are on for Qt::Checked (2) only; unchecked and partially checked turn them off.
    void enableLog(int state);

private:
    QVariantMap newRecord() const;
    QVariantMap newRecord(quint32 time, const QString &key, const QVariant &value) const;
    quint32 now() const;
    QVariantList openingRecords(quint32 time) const;
    void append(QVariant record);

    const QString appName;
    const int installerVersion;
    const Clock clock;
    std::atomic<bool> enabled{true};

    mutable QMutex mutex;
    QVariantList records; // guarded by mutex
    qint64 dropped = 0;   // guarded by mutex: records refused since the last reset
};
