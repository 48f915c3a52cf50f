/*
 * Probes a station server in two stages and reports one result per check. checkConnectivity()
 * fills the shared fields and starts the worker thread, where run() does the TCP exchange and
 * reads the computer's settings. The finished signal then brings control back to the object's own
 * thread, which either reports at once or tries HTTP first. The fields carry no lock: they are
 * written before start() or by the worker, and read after finished. Both stages accept the server
 * by the same greeting test, and reportResult() ends every check that is not dropped by the
 * destructor.
 */
#include "VexloClient.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>

#include <cstring>

#include "LocalNetwManager.h"
#include "LogKey.h"
#include "LogManager.h"

namespace {

const QString kServerPath = QStringLiteral("/vexlo_server");
const QString kQueryKey = QStringLiteral("vexlo");

// The body bytes a reply brought so far, never more than the cap.
const char kBodyHead[] = "orvalonBodyHead";

QByteArray answerHeader()
{
    // The explicit size keeps zero bytes of the header, and QByteArray makes its own copy, so the
    // result outlives this stack buffer.
    uint8_t hdr[STN_HDR_LEN];
    stn_build_header(hdr, STN_MSG_SERVER_ANSWER, 0);
    return QByteArray(reinterpret_cast<const char *>(hdr), sizeof hdr);
}

// True when data starts with a station header of the server's greeting type.
bool startsWithGreeting(const uint8_t *data, qint64 n)
{
    stn_msg_hdr_t hdr;
    // The length is tested first, so a body or read shorter than a header never reaches the
    // parser.
    return n >= STN_HDR_LEN && stn_parse_header(&hdr, data, size_t(n)) == 0 &&
           hdr.type == STN_MSG_HELLO;
}

} // namespace

VexloClient::VexloClient(QObject *parent)
    : QThread(parent), networkManager(new QNetworkAccessManager)
{}

VexloClient::~VexloClient()
{
    // The request makes runEventsUntil() give up at its next tick; wait() then holds until run()
    // has returned, because the worker still uses this object's fields.
    requestInterruption();
    wait();
    // A request under way is dropped with the manager, without reaching our slots.
    if (pendingReply)
        disconnect(pendingReply, nullptr, this, nullptr);
    delete networkManager;
}

void VexloClient::setPorts(quint16 tcp, quint16 http)
{
    tcpPort = tcp;
    httpPort = http;
}

void VexloClient::setTimeouts(int tcpWait, int httpTransferTimeout)
{
    // This wait applies to each TCP step separately: with 10000 ms, the four steps together can
    // take about 40 s.
    tcpWaitMs = tcpWait;
    httpTransferTimeoutMs = httpTransferTimeout;
}

bool VexloClient::isAcceptableHost(const QString &host)
{
    in_addr a;
    if (inet_pton(AF_INET, host.toLatin1().constData(), &a) == 1 && !host.contains(QChar(0)))
        return true;
    // A label is one character, up to 61 inner ones and a last one, hence 63. \z is used because $
    // would also match before a trailing newline.
    static const QRegularExpression name(
        QStringLiteral("\\A(?=.{1,253}\\z)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\z"));
    static const QRegularExpression numericLast(QStringLiteral("(\\A|\\.)[0-9]+\\z"));
    return name.match(host).hasMatch() && !numericLast.match(host).hasMatch();
}

QString VexloClient::statusName(tcp_status_t status)
{
    switch (status) {
    case TCP_OK:
        return QStringLiteral("TCP_OK");
    case TCP_KO_INTERNAL:
        return QStringLiteral("TCP_KO_INTERNAL");
    case TCP_KO_CONNECT:
        return QStringLiteral("TCP_KO_CONNECT");
    case TCP_KO_READ:
        return QStringLiteral("TCP_KO_READ");
    case TCP_KO_WRITE:
        return QStringLiteral("TCP_KO_WRITE");
    }
    return QStringLiteral("TCP_KO_INTERNAL");
}

QString VexloClient::ipToString(uint32_t ip)
{
    uint8_t o[4];
    memcpy(o, &ip, sizeof o);
    return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

void VexloClient::checkConnectivity(QString host, LogManager *lm)
{
    // busy also covers the HTTP stage, when the worker has already ended and isRunning() is false.
    if (busy || isRunning()) {
        qWarning("server check already under way; request ignored");
        return;
    }
    busy = true;
    // This value stands if the host is refused, since run() then skips tcpCheck().
    tcpStatus = TCP_KO_INTERNAL;
    httpOk = false;
    target = host;
    targetAccepted = isAcceptableHost(host);
    logManager = lm;
    // finished is emitted on the worker thread, so the slot is queued to the thread this object
    // lives on.
    connect(this, &QThread::finished, this, &VexloClient::continueConnectivityCheck,
            Qt::UniqueConnection);
    start(QThread::InheritPriority);
}

void VexloClient::run()
{
    if (targetAccepted)
        tcpCheck();
    memset(&hostSettings, 0, sizeof hostSettings);
    LocalNetwManager reader;
    reader.readHostConfig(&hostSettings, false);
    reader.waitForRead();
}

bool VexloClient::runEventsUntil(const std::function<bool()> &done, int ms)
{
    QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
    const QDeadlineTimer deadline(ms);
    QTimer tick; // wakes the dispatcher so that the deadline and a stop request are seen
    // Waits of 10000, 30 and 0 ms give ticks of 100, 30 and 1 ms. Without a tick, a silent socket
    // would leave processEvents() blocked past the deadline.
    tick.start(std::min(kStopSliceMs, std::max(1, ms)));
    // done() is asked before the deadline and the stop request, so a condition that already holds
    // counts as success even then.
    while (!done()) {
        if (isInterruptionRequested() || deadline.hasExpired() || !events)
            return false;
        events->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void VexloClient::tcpCheck()
{
    // Created here so that it belongs to the worker thread, whose events runEventsUntil()
    // processes; run() has no event loop of its own.
    QTcpSocket socket;
    qint64 written = 0;
    connect(&socket, &QTcpSocket::bytesWritten, &socket, [&written](qint64 n) { written += n; });
    const auto connected = [&socket] { return socket.state() == QAbstractSocket::ConnectedState; };

    // Each step stores its own failure code beforehand, so leaving early needs no further
    // assignment.
    tcpStatus = TCP_KO_CONNECT;
    socket.connectToHost(target, tcpPort, QIODevice::ReadWrite);
    runEventsUntil(
        [&] {
            // The unconnected state ends the wait early when the connection is refused or the name
            // is not found.
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        },
        tcpWaitMs);
    if (!connected()) {
        socket.abort();
        return;
    }

    // The header may arrive in pieces: gather until it is whole, the peer closes or the time
    // is up.
    tcpStatus = TCP_KO_READ;
    // The result is not needed: a peer may send its header and close at once, so the bytes
    // received decide.
    runEventsUntil([&] { return socket.bytesAvailable() >= STN_HDR_LEN || !connected(); },
                   tcpWaitMs);
    const qint64 n = socket.read(reinterpret_cast<char *>(buffer.data()), qint64(buffer.size()));
    if (!isInterruptionRequested() && startsWithGreeting(buffer.data(), n)) {
        stn_build_header(buffer.data(), STN_MSG_SERVER_ANSWER, 0);
        socket.write(reinterpret_cast<const char *>(buffer.data()), STN_HDR_LEN);
        tcpStatus = TCP_KO_WRITE;
        // The wait also ends when the connection drops, hence the second look at the count.
        if (runEventsUntil([&] { return written >= STN_HDR_LEN || !connected(); }, tcpWaitMs) &&
            written >= STN_HDR_LEN)
            tcpStatus = TCP_OK;
    }

    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState &&
        !runEventsUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                        tcpWaitMs))
        socket.abort();
}

void VexloClient::continueConnectivityCheck()
{
    disconnect(this, &QThread::finished, this, &VexloClient::continueConnectivityCheck);
    // After a TCP success HTTP is not tried, so httpOk stays false and the log shows "TCP_OK"
    // beside "HTTP_KO".
    if (tcpStatus == TCP_OK || !targetAccepted) {
        reportResult();
        return;
    }
    QNetworkReply *rep = startHttpGet(QString());
    pendingReply = rep;
    connect(rep, &QNetworkReply::finished, this,
            [this, rep] { continueHttpConnectivityCheck(rep); });
}

QUrl VexloClient::serverUrl(const QString &query) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(target, QUrl::StrictMode);
    if (httpPort != kHttpPort)
        url.setPort(httpPort);
    url.setPath(kServerPath);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

QNetworkReply *VexloClient::startHttpGet(const QString &query)
{
    QNetworkRequest request(serverUrl(query));
    // One GET each: a redirect is an answer of its own, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(httpTransferTimeoutMs);
    QNetworkReply *rep = networkManager->get(request);
    // The time-out counts only silence, so a host that keeps sending is stopped by size: the
    // body is taken as it comes, up to the cap, and once that much came the transfer is
    // aborted (which reports finished). The reply never holds more than the cap either.
    rep->setReadBufferSize(kMaxHttpBodyBytes);
    connect(rep, &QIODevice::readyRead, rep, [rep] {
        QByteArray head = rep->property(kBodyHead).toByteArray();
        if (head.size() >= kMaxHttpBodyBytes)
            return;
        head += rep->read(kMaxHttpBodyBytes - head.size());
        // Stored before abort(), which can emit finished at once and so run
        // continueHttpConnectivityCheck(), which reads this property.
        rep->setProperty(kBodyHead, head);
        if (head.size() >= kMaxHttpBodyBytes)
            rep->abort();
    });
    return rep;
}

void VexloClient::continueHttpConnectivityCheck(QNetworkReply *rep)
{
    // Without an HTTP response the attribute is empty and converts to 0, which fails the 2xx test.
    const int status = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body as it came (readyRead took it), cut at the cap: a body stopped there is judged
    // by its first bytes, as a whole one would be.
    QByteArray head = rep->property(kBodyHead).toByteArray();
    // Collects what is left since the last readyRead; an aborted reply is closed and can't be
    // read.
    if (rep->isOpen() && head.size() < kMaxHttpBodyBytes)
        head += rep->read(kMaxHttpBodyBytes - head.size());
    const bool capped = head.size() >= kMaxHttpBodyBytes;
    // Aborting at the cap sets an error on the reply, so a capped body is accepted despite it.
    if ((rep->error() == QNetworkReply::NoError || capped) && status >= 200 && status < 300) {
        const QByteArray body = head.left(STN_MAX_PAYLOAD);
        if (startsWithGreeting(reinterpret_cast<const uint8_t *>(body.constData()), body.size())) {
            const QString query =
                kQueryKey + QLatin1Char('=') + QString::fromLatin1(answerHeader().toBase64());
            QNetworkReply *second = startHttpGet(query);
            // Nobody awaits this answer; the reply is released once it is in.
            connect(second, &QNetworkReply::finished, second, &QObject::deleteLater);
            // Success rests on the greeting alone; the second request may still be running when
            // the result is reported.
            httpOk = true;
        }
    }
    // Deferred because this runs inside a signal of rep, possibly within its own abort() call.
    rep->deleteLater();
    pendingReply = nullptr;
    reportResult();
}

void VexloClient::reportResult()
{
    if (logManager) {
        logManager->log(LogKey::VexloConnectivityCheck,
                        QVariantList{statusName(tcpStatus), httpOk ? QStringLiteral("HTTP_OK")
                                                                   : QStringLiteral("HTTP_KO")});
        logManager->log(LogKey::LocalIpInfo,
                        QVariantList{ipToString(hostSettings.address),
                                     ipToString(hostSettings.netmask),
                                     ipToString(hostSettings.gateway),
                                     ipToString(hostSettings.dns1), ipToString(hostSettings.dns2)});
    }
    // Cleared before the signal, so a directly connected slot can start the next check without
    // being ignored.
    busy = false;
    emit connectivityCheckComplete(tcpStatus, httpOk);
}
