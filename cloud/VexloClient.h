#ifndef ORVALON_VEXLOCLIENT_H
#define ORVALON_VEXLOCLIENT_H

#include <QMetaType>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>

#include "netprobe.h"
#include "stn_codec.h"

class LogManager;
class QNetworkAccessManager;

// Outcome of the TCP part of the server check; the names are also the texts logged.
typedef enum {
    TCP_OK = 0,          // the server greeted with a type-3 header and the type-5 answer went out
    TCP_KO_INTERNAL = 1, // the TCP part did not run (also: the server host was not acceptable)
    TCP_KO_CONNECT = 2,  // no connection in time
    TCP_KO_READ = 3,     // no 4-byte header in time, the peer closed first, or another type
    TCP_KO_WRITE = 4     // the answer was not written in time
} tcp_status_t;
Q_DECLARE_METATYPE(tcp_status_t)

// Checks from the computer whether the station's server can be reached: first the station
// header on TCP (the server sends type 3, we answer type 5 with length 0), then, where that
// failed, the server's HTTP path. Logs the outcome and the computer's own settings and emits
// connectivityCheckComplete() once per check.
//
// Threads: the object lives on the GUI thread, where checkConnectivity(), the HTTP part, the
// logging and the signal run. The TCP part and the read of the computer's settings run on the
// object's worker thread with a socket of their own; its waits are sliced so that a stop
// request is seen within kStopSliceMs. The destructor stops and waits for a running check and
// drops any HTTP request under way without reporting.
//
// The server host comes from the station and is used only when it is an IPv4 address in
// dotted decimal or a host name (letters, digits and hyphens in dot-separated labels);
// anything else fails both parts (TCP_KO_INTERNAL, no HTTP success) without any connection.
// An HTTP body is read up to kMaxHttpBodyBytes; a longer one is cut there and its transfer
// aborted, so a host that keeps sending costs no more memory than that.
class VexloClient : public QThread
{
    Q_OBJECT
public:
    static constexpr quint16 kTcpPort = 25050;
    static constexpr quint16 kHttpPort = 80;
    // Longest wait of each TCP step: connect, first header, answer written, close.
    static constexpr int kTcpWaitMs = 10000;
    // Longest time an HTTP request may take from start to end.
    static constexpr int kHttpTransferTimeoutMs = 10000;
    // How often a waiting worker looks for a stop request.
    static constexpr int kStopSliceMs = 100;
    // Most bytes of an HTTP body held: the check reads only the body's first message.
    static constexpr qint64 kMaxHttpBodyBytes = STN_MAX_PAYLOAD;

    explicit VexloClient(QObject *parent = nullptr);
    ~VexloClient() override;

    // Other ports and waits (tests). Set before a check.
    void setPorts(quint16 tcpPort, quint16 httpPort);
    void setTimeouts(int tcpWaitMs, int httpTransferTimeoutMs);

    // True for a dotted-decimal IPv4 address or a host name of at most 253 characters made of
    // labels of 1 to 63 letters, digits and inner hyphens, the last label not all digits.
    static bool isAcceptableHost(const QString &host);
    // "TCP_OK", "TCP_KO_INTERNAL", ...
    static QString statusName(tcp_status_t status);

signals:
    void connectivityCheckComplete(tcp_status_t tcp_status, bool http_status);

public slots:
    // Starts a check of target, logging into lm when given. Ignored (with a warning) while a
    // check is under way: the caller waits for connectivityCheckComplete() first.
    void checkConnectivity(QString target, LogManager *lm = nullptr);

protected:
    void run() override;

private slots:
    void continueConnectivityCheck();
    void continueHttpConnectivityCheck(QNetworkReply *rep);

private:
    void tcpCheck();
    void reportResult();
    // Runs the worker's events until done() holds (true), or ms pass or a stop is requested
    // (false).
    bool runEventsUntil(const std::function<bool()> &done, int ms);
    QUrl serverUrl(const QString &query) const;
    QNetworkReply *startHttpGet(const QString &query);
    static QString ipToString(uint32_t ip);

    QString target;
    std::array<uint8_t, STN_MAX_PAYLOAD> buffer{};
    tcp_status_t tcpStatus = TCP_KO_INTERNAL;
    bool httpOk = false;
    ipv4_settings_t hostSettings{};
    QNetworkAccessManager *networkManager = nullptr;
    QPointer<LogManager> logManager;
    QPointer<QNetworkReply> pendingReply; // the first request, until its answer is in

    bool targetAccepted = false;
    bool busy = false; // GUI thread: a check runs, from checkConnectivity() to the signal
    quint16 tcpPort = kTcpPort;
    quint16 httpPort = kHttpPort;
    int tcpWaitMs = kTcpWaitMs;
    int httpTransferTimeoutMs = kHttpTransferTimeoutMs;
};

#endif
