/*
 * Answers the cloud's token, API, management and firmware requests over TLS on loopback, from
 * tables held in memory. A connection passes from LazyTlsServer to onReadyRead, which gathers one
 * request; handle then takes the reply that route works out, lays a matching script over it, and
 * has respond write it whole, in drips or partly held back. The token endpoints fill the token
 * table that the API methods check, so a client must log in first. Call listen() before
 * clientSettings(), host() or baseUrl(), since the port is known only then.
 */
#include "FakeCloud.h"

#include "stationbehaviour.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

#include <cerrno>
#include <sys/socket.h>

const QByteArray FakeCloud::kMgtKey = "0123456789abcdef0123456789abcdef";
const QByteArray FakeCloud::kClientId = "lo_enlybs_wuk";
const QByteArray FakeCloud::kClientSecret = "fedcba9876543210fedcba9876543210";
const QByteArray FakeCloud::kUserEmail = "user@example.org";
// The space, &, =, + and non-ASCII letter make this match only when the client percent-encodes the
// form: a bare & would cut the value short in decodeForm.
const QByteArray FakeCloud::kUserPassword = "pa ss&w=rd+é";
// The simulated station's own identity, so a page test's station is one this cloud knows.
const QByteArray FakeCloud::kStationId = SB_STATION_ID;
const QByteArray FakeCloud::kStationSecret = SB_STATION_SECRET;
const QByteArray FakeCloud::kFirmwarePath = "/fw/station.bin";

namespace {

// A request larger than this is not one the client sends; the connection is dropped.
constexpr qsizetype kMaxRequestBytes = 16 << 20;

QString certDir(FakeCloud::Cert cert)
{
    return QStringLiteral(ORVALON_FAKECLOUD_CERT_DIR "/") + (cert == FakeCloud::Cert::Trusted
                                                                 ? QStringLiteral("trusted")
                                                                 : QStringLiteral("untrusted"));
}

// A file that cannot be opened reads as empty; prepare() then gets a null key and refuses the
// connection.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A status outside this list still gets a phrase, so the status line stays complete; a script can
// put its own phrase in its place.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// A TLS server that puts its certificate and key together on its first connection, so that
// listening loads no TLS library. Each connection is handed out (pendingConnectionAvailable)
// once its handshake is done; one whose handshake fails is dropped.
class LazyTlsServer : public QTcpServer
{
public:
    LazyTlsServer(const QString &certificateDir, QObject *parent)
        : QTcpServer(parent), dir(certificateDir)
    {}

protected:
    // Nothing reaches the pending queue from here: the socket is queued only once it is encrypted,
    // so FakeCloud never sees a connection without TLS.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // The configuration is built once and reused. If that fails, only this connection is
        // dropped, and the next one tries again.
        if (!ssl && !prepare()) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setSslConfiguration(*ssl);
        // The server's handlers are cut before the handover, or its errorOccurred handler would
        // still delete a socket that FakeCloud now manages.
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            socket->disconnect(this);
            addPendingConnection(socket);
        });
        // Until the handshake is done, either signal means the connection is lost. Both may fire
        // for one socket, which is harmless because repeated deleteLater() calls delete it once.
        connect(socket, &QAbstractSocket::errorOccurred, this, [socket] { socket->deleteLater(); });
        connect(socket, &QAbstractSocket::disconnected, this, [socket] { socket->deleteLater(); });
        socket->startServerEncryption();
    }

private:
    bool prepare()
    {
        const QList<QSslCertificate> chain =
            QSslCertificate::fromPath(dir + QStringLiteral("/server.pem"));
        // The key has to be an elliptic-curve key in PEM form; any other kind loads as null and is
        // refused below.
        const QSslKey key(readFile(dir + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || key.isNull()) {
            qWarning("fake cloud: no certificate or key in %s", qPrintable(dir));
            return false;
        }
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificateChain(chain);
        c.setPrivateKey(key);
        // The client is not asked for a certificate of its own.
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl = c;
        return true;
    }

    QString dir;
    std::optional<QSslConfiguration> ssl; // even an empty configuration loads the TLS library
};

// Splits first and decodes after, so an encoded separator stays inside its value: "a=x%26y&b"
// gives a = "x&y" and b empty. One layer of encoding is removed, a "+" stays a "+", and the last
// of several equal names wins.
QMap<QString, QByteArray> decodeForm(const QByteArray &body)
{
    QMap<QString, QByteArray> form;
    if (body.isEmpty())
        return form;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        form.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                    QByteArray::fromPercentEncoding(value));
    }
    return form;
}

QByteArray json(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

} // namespace

// One user and one station are known from the start, so the constants above can log in without
// further setup.
FakeCloud::FakeCloud(Cert c, QObject *parent) : QObject(parent), cert(c)
{
    users.insert(kUserEmail, kUserPassword);
    stations.insert(kStationId, kStationSecret);
}

FakeCloud::~FakeCloud()
{
    // Sockets go first, while the maps their handlers touch still exist.
    const QList<QTcpSocket *> sockets =
        findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *s : sockets) {
        // abort() can emit disconnected, whose handler would touch the buffers and schedule a
        // second deletion; cutting the connections first prevents both.
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

bool FakeCloud::listen(quint16 wanted)
{
    // Only a cheap look at the files here: parsing them loads the TLS library, which waits for
    // the first client (a process that starts the fake before its window pays nothing for it).
    const QString dir = certDir(cert);
    // size() is 0 for a missing file too, so this one test covers missing and empty files.
    if (QFileInfo(dir + QStringLiteral("/server.pem")).size() <= 0 ||
        QFileInfo(dir + QStringLiteral("/server.key")).size() <= 0)
        return false;
    server = new LazyTlsServer(dir, this);
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several queued connections, so the queue is drained.
        while (QTcpSocket *s = server->nextPendingConnection()) {
            ++accepted;
            // The destructor looks only at direct children, so the socket has to move here from
            // the server.
            s->setParent(this);
            buffers.insert(s, QByteArray());
            // Sockets deleted since the last connection have left null pointers behind; dropping
            // them keeps the list from growing.
            clients.removeAll(nullptr);
            clients.append(s);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                buffers.remove(s);
                s->deleteLater();
            });
            // Request bytes may have arrived before readyRead was connected, and no signal would
            // come again for them, so the buffer is read once by hand.
            onReadyRead(s);
        }
    });
    // A wanted port of 0 lets the system choose a free one, which port() then reports.
    return server->listen(QHostAddress::LocalHost, wanted);
}

quint16 FakeCloud::port() const
{
    return server ? server->serverPort() : 0;
}

QString FakeCloud::host() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

QString FakeCloud::baseUrl() const
{
    return QStringLiteral("https://") + host();
}

// Names the trusted folder's CA whichever certificate this fake serves with.
QString FakeCloud::trustedCaFile()
{
    return certDir(Cert::Trusted) + QStringLiteral("/ca.pem");
}

QList<QSslCertificate> FakeCloud::trustedCaCertificates()
{
    return QSslCertificate::fromPath(trustedCaFile());
}

// All three hosts lead to this one server, and each carries the port, so settings taken before
// listen() would hold port 0.
DeploymentSettings FakeCloud::clientSettings() const
{
    DeploymentSettings s;
    s.apiHost = host();
    s.firmwareHost = host();
    s.webAppHost = host();
    s.apiMgtKey = kMgtKey;
    s.apiClientSecret = kClientSecret;
    s.extraCaPem = readFile(trustedCaFile());
    s.extraCaSource = trustedCaFile();
    return s;
}

void FakeCloud::addUser(const QByteArray &email, const QByteArray &password)
{
    users.insert(email, password);
}

void FakeCloud::addStation(const QByteArray &id, const QByteArray &secret)
{
    stations.insert(id, secret);
}

// The lifetime is only announced in the token reply; liveToken never checks it. A null value
// leaves "expires_in" out.
void FakeCloud::setTokenLifetime(const QVariant &expiresIn)
{
    tokenLifetime = expiresIn;
}

// Later calls with an old token get 403. The serial number keeps counting, so a new token cannot
// equal a revoked one.
void FakeCloud::revokeTokens()
{
    tokens.clear();
}

// The body replaces the built-in one for a method of that name, but the token or management key is
// still checked first.
void FakeCloud::setMethodBody(const QByteArray &method, const QVariantMap &body)
{
    methodBodies.insert(method, body);
}

// A null md5Text means the digest is worked out here, in the "digest, two spaces, file name" form
// of md5sum; an empty but non-null text is served as it is. A null image takes the firmware away,
// so its paths answer 404.
void FakeCloud::setFirmware(const QByteArray &image, const QByteArray &md5Text)
{
    firmware = image;
    firmwareMd5 =
        md5Text.isNull()
            ? QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + "  station.bin\n"
            : md5Text;
}

// The URL goes out in getfirmwareinfo even when no image is set; a null one returns to this
// server's own firmware path.
void FakeCloud::setFirmwareUrl(const QByteArray &url)
{
    firmwareUrl = url;
}

void FakeCloud::setMinVersionText(const QByteArray &text)
{
    minVersion = text;
}

// The key may be a full target with its query or a bare path; scriptFor tries the full target
// first.
void FakeCloud::setScript(const QByteArray &targetOrPath, const Script &script)
{
    scripts.insert(targetOrPath, script);
}

void FakeCloud::setFieldScript(const QByteArray &path, const QString &field,
                               const QByteArray &value, const Script &script)
{
    // An equal path, field and value replaces the script in place, so it keeps its rank: scriptFor
    // takes the first match in list order.
    for (FieldScript &f : fieldScripts) {
        if (f.path == path && f.field == field && f.value == value) {
            f.script = script;
            return;
        }
    }
    fieldScripts.append({path, field, value, script});
}

void FakeCloud::clearScripts()
{
    scripts.clear();
    fieldScripts.clear();
}

int FakeCloud::openConnections() const
{
    int open = 0;
    for (const QPointer<QTcpSocket> &s : clients) {
        if (s && s->state() != QAbstractSocket::UnconnectedState)
            open++;
    }
    return open;
}

// Whether the client has closed its end. The descriptor is looked at without reading (a
// pending end of file shows before the event loop has delivered it), so whether a late reply
// reaches the client depends on what the client did, not on when the loop last ran.
bool FakeCloud::clientClosed(QTcpSocket *socket)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return true;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return true;
    char c = 0;
    // A result of 0 is end of file. EAGAIN, EWOULDBLOCK and EINTR mean the connection is open with
    // nothing to see yet, and a waiting byte also counts as open; other errors count as closed.
    const ssize_t n = ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

QList<FakeCloud::Request> FakeCloud::requestsTo(const QByteArray &path) const
{
    QList<Request> out;
    for (const Request &r : log) {
        if (r.path == path)
            out << r;
    }
    return out;
}

// The cause goes into the pattern unescaped, so it may itself be a regular expression and must
// escape its own special characters. The end is left open, and any port matches.
QRegularExpression FakeCloud::failureWarning(const QString &cause)
{
    return QRegularExpression(QStringLiteral("^request to 127\\.0\\.0\\.1:\\d+ failed: ") + cause);
}

// Unlike failureWarning, this matches one whole line: the text is escaped, both ends are anchored,
// and the port must be this server's.
QRegularExpression FakeCloud::failureLine(const QString &text, const QByteArray &path) const
{
    return QRegularExpression(
        QLatin1Char('^') +
        QRegularExpression::escape(QStringLiteral("request to ") + host() +
                                   QStringLiteral(" failed: ") + text + QStringLiteral(" (") +
                                   baseUrl() + QString::fromLatin1(path) +
                                   QStringLiteral("; said once for this host and cause)")) +
        QLatin1Char('$'));
}

// Expects the form value after decodeForm took off the first encoding: "%5B%20%7B" becomes "[ {"
// here. Text that is not JSON gives an invalid QVariant.
QVariant FakeCloud::decodeStatsLog(const QByteArray &onceDecoded)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(onceDecoded));
    return doc.isNull() ? QVariant() : doc.toVariant();
}

// Runs for each piece that arrives and parses the head afresh, returning early until the whole
// request is in the buffer.
void FakeCloud::onReadyRead(QTcpSocket *socket)
{
    auto it = buffers.find(socket);
    if (it == buffers.end())
        return;
    QByteArray &buf = it.value();
    buf += socket->readAll();
    if (buf.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Method, target and version must all be there; anything else ends the connection without a
    // reply.
    if (requestLine.size() != 3) {
        socket->abort();
        return;
    }
    Request req;
    req.method = requestLine[0];
    req.target = requestLine[1];
    const qsizetype q = req.target.indexOf('?');
    req.path = q < 0 ? req.target : req.target.left(q);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines without a name before the colon are skipped. Names are lower-cased so that the
        // "content-length" lookup works however the client spells it.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(),
                               lines[i].mid(colon + 1).trimmed());
    }
    bool sized = false;
    // A missing length counts as 0, so a GET is complete at its blank line; a length that is no
    // number, negative or too large ends the connection.
    const qsizetype length = req.headers.value("content-length", "0").toLongLong(&sized);
    if (!sized || length < 0 || length > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    // The 4 is the blank line's own bytes: with headEnd 100 and length 20, the request is whole at
    // 124 bytes.
    if (buf.size() < headEnd + 4 + length)
        return;
    req.body = buf.mid(headEnd + 4, length);
    if (req.method == "POST")
        req.form = decodeForm(req.body);
    // buf refers into this map and must not be used after the removal; what is needed has been put
    // in req.
    buffers.remove(socket); // one request per connection
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Recorded before handling, so a request whose script hangs or drops it still shows up in
    // requestsTo().
    log << req;
    handle(socket, req);
    emit requestReceived(req.path);
}

// Field scripts come first, then the full target, then the bare path. The pointer leads into the
// fake's own containers, so handle copies the script at once.
const FakeCloud::Script *FakeCloud::scriptFor(const Request &req) const
{
    for (const FieldScript &f : fieldScripts) {
        const auto field = req.form.constFind(f.field);
        if (f.path == req.path && field != req.form.cend() && *field == f.value)
            return &f.script;
    }
    auto it = scripts.constFind(req.target);
    if (it == scripts.cend())
        it = scripts.constFind(req.path);
    return it == scripts.cend() ? nullptr : &it.value();
}

void FakeCloud::handle(QTcpSocket *socket, const Request &req)
{
    const Script *found = scriptFor(req);
    const Script script = found ? *found : Script();
    // route runs even when a script replaces the whole reply, so its effects remain: a login still
    // issues a token.
    Reply reply = route(req);
    // A status of 0 keeps the routed one.
    if (script.status)
        reply.status = script.status;
    // Null keeps the routed body, while an empty non-null body really sends an empty one.
    if (!script.body.isNull())
        reply.body = script.body;
    if (!script.contentType.isEmpty())
        reply.contentType = script.contentType;
    // Hanging wins over dropping, and dropping over a delay, when a script sets several.
    if (script.hang)
        return; // the socket stays open until the client gives up or the fake ends
    if (script.drop) {
        socket->abort();
        return;
    }
    if (script.delayMs > 0) {
        // The socket may be deleted during the wait; the guard then turns null, which clientClosed
        // reports as closed.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(script.delayMs, this, [this, guard, reply, script, path = req.path] {
            if (clientClosed(guard)) {
                if (guard)
                    guard->abort();
                emit lateReplyEnded(path, false);
                return;
            }
            respond(guard, path, reply, script);
        });
        return;
    }
    respond(socket, req.path, reply, script);
}

void FakeCloud::respond(QTcpSocket *socket, const QByteArray &path, const Reply &reply,
                        const Script &script)
{
    const QByteArray phrase = script.reason.isNull() ? reason(reply.status) : script.reason;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + phrase +
                      "\r\nContent-Type: " + reply.contentType + "\r\n";
    // Without a length, only the close marks the end of the body. An announced length may differ
    // from the real one: 20 announced for a 10-byte body makes the client see the reply cut short.
    if (!script.unsized)
        head += "Content-Length: " +
                QByteArray::number(script.announcedLength >= 0 ? script.announcedLength
                                                               : qint64(reply.body.size())) +
                "\r\n";
    for (const auto &h : script.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // 0 sends the head alone, and a negative value holds nothing back. The connection stays open
    // until releaseHeld() is called for this path.
    if (script.holdAfterBytes >= 0) {
        socket->write(reply.body.left(script.holdAfterBytes));
        held.append({socket, path, reply.body.mid(script.holdAfterBytes)});
        return;
    }
    if (script.dripChunks <= 1) {
        socket->write(reply.body);
        // The socket closes only after the data written so far has gone out.
        socket->disconnectFromHost();
        // A reply sent whole without a delay emits no lateReplyEnded.
        if (script.delayMs > 0)
            emit lateReplyEnded(path, true);
        return;
    }
    // Pieces far enough apart that the client sees each as its own progress step.
    const qsizetype piece = (reply.body.size() + script.dripChunks - 1) / script.dripChunks;
    // Rounding up makes 10 bytes in 4 chunks go out as 3, 3, 3 and 1; 5 bytes in 4 chunks need
    // only three ticks of 2, 2 and 1. The count of sent bytes is shared because it must outlive
    // this call.
    auto offset = std::make_shared<qsizetype>(0);
    QPointer<QTcpSocket> guard(socket);
    auto *timer = new QTimer(this);
    timer->setInterval(script.dripIntervalMs);
    connect(timer, &QTimer::timeout, this,
            [this, guard, timer, offset, piece, path, body = reply.body] {
                // Checked at every tick, so a client that leaves midway ends the drip with false
                // instead of being written to.
                if (clientClosed(guard)) {
                    if (guard)
                        guard->abort();
                    timer->stop();
                    timer->deleteLater();
                    emit lateReplyEnded(path, false);
                    return;
                }
                guard->write(body.mid(*offset, piece));
                *offset += piece;
                if (*offset >= body.size()) {
                    guard->disconnectFromHost();
                    timer->stop();
                    timer->deleteLater();
                    emit lateReplyEnded(path, true);
                }
            });
    timer->start();
}

void FakeCloud::releaseHeld(const QByteArray &path)
{
    // The list is taken out first, so replies for other paths can be put back in their order while
    // the loop walks the old one.
    const QList<Held> all = std::exchange(held, {});
    for (const Held &h : all) {
        if (h.path != path) {
            held.append(h);
            continue;
        }
        if (clientClosed(h.socket)) {
            if (h.socket)
                h.socket->abort();
            emit lateReplyEnded(path, false);
            continue;
        }
        h.socket->write(h.rest);
        h.socket->disconnectFromHost();
        emit lateReplyEnded(path, true);
    }
}

// Both prefixes are 5 characters long, so "/api/getdevice" leaves "getdevice". The firmware is
// matched on the full target, so a query added to it gives 404, while the version text ignores a
// query.
FakeCloud::Reply FakeCloud::route(const Request &req)
{
    if (req.method == "POST") {
        if (req.path == "/oauth2/token")
            return tokenEndpoint(req, true);
        if (req.path == "/oauth2device/token")
            return tokenEndpoint(req, false);
        if (req.path.startsWith("/api/"))
            return apiMethod(req, req.path.mid(5));
        if (req.path.startsWith("/mgt/"))
            return mgtMethod(req, req.path.mid(5));
    } else if (req.method == "GET") {
        if (req.path == "/OrvalonWizard_MinVersion.txt")
            return {200, minVersion, "text/plain"};
        if (!firmware.isNull() && req.target == kFirmwarePath)
            return {200, firmware, "application/octet-stream"};
        if (!firmware.isNull() && req.target == kFirmwarePath + ".md5")
            return {200, firmwareMd5, "text/plain"};
    }
    return {404, "not found\n", "text/plain"};
}

// The HTTP status and the code inside the JSON are separate: a bad token gives status 403 with
// code 2.
FakeCloud::Reply FakeCloud::failure(int status, int code, const QString &message)
{
    QVariantMap error;
    error.insert(QStringLiteral("code"), code);
    error.insert(QStringLiteral("message"), message);
    QVariantMap top;
    top.insert(QStringLiteral("status"), QStringLiteral("failed"));
    top.insert(QStringLiteral("error"), error);
    return {status, json(top), "application/json"};
}

FakeCloud::Reply FakeCloud::envelope(const QVariantMap &body) const
{
    QVariantMap top;
    top.insert(QStringLiteral("status"), QStringLiteral("ok"));
    top.insert(QStringLiteral("body"), body);
    return {200, json(top), "application/json"};
}

// A token counts only for its own kind, so a station's token is refused where a user's is needed,
// and the other way round.
bool FakeCloud::liveToken(const QByteArray &token, bool user) const
{
    auto it = tokens.constFind(token);
    return it != tokens.cend() && it->user == user;
}

FakeCloud::Reply FakeCloud::tokenEndpoint(const Request &req, bool user)
{
    const auto &f = req.form;
    QVariantMap err;
    // The client is checked before the account: a wrong client gets 401, a wrong login or grant
    // type 400.
    if (f.value(QStringLiteral("client_id")) != kClientId ||
        f.value(QStringLiteral("client_secret")) != kClientSecret) {
        err.insert(QStringLiteral("error"), QStringLiteral("invalid_client"));
        return {401, json(err), "application/json"};
    }
    const QByteArray login = f.value(QStringLiteral("username"));
    const auto &accounts = user ? users : stations;
    // contains() is needed because value() gives an empty password for an unknown login, which
    // would equal a missing password field.
    const bool known = f.value(QStringLiteral("grant_type")) == "password" &&
                       accounts.contains(login) &&
                       accounts.value(login) == f.value(QStringLiteral("password"));
    if (!known) {
        err.insert(QStringLiteral("error"), QStringLiteral("invalid_grant"));
        return {400, json(err), "application/json"};
    }
    // The first token for a station is "S-1-" and the login in hex. The serial makes two logins of
    // one account differ, and hex keeps the token free of characters a form must encode.
    const QByteArray token =
        (user ? "U-" : "S-") + QByteArray::number(++tokenSerial) + '-' + login.toHex();
    tokens.insert(token, {user, login});
    QVariantMap ok;
    ok.insert(QStringLiteral("access_token"), QString::fromLatin1(token));
    if (!tokenLifetime.isNull())
        ok.insert(QStringLiteral("expires_in"), tokenLifetime);
    return {200, json(ok), "application/json"};
}

// The checks run in a fixed order: unknown method, token, body set by the test, built-in body. A
// method without a case below, such as storestats, succeeds with an empty body.
FakeCloud::Reply FakeCloud::apiMethod(const Request &req, const QByteArray &method)
{
    static const QSet<QByteArray> known = {
        "associatedevice",  "associateifipmatch",   "getfirmwareinfo",   "upsertplacefromip",
        "storestats",       "associatemodule",      "getdevice",         "modifydevicename",
        "dissociatemodule", "devicecheckdoublemac", "iscamerainstalled", "cameraselfreset"};
    if (!known.contains(method))
        return failure(404, 404, QStringLiteral("unknown method"));
    const QByteArray token = req.form.value(QStringLiteral("access_token"));
    // This method alone takes two tokens, a user's and a station's; the others take a station's.
    if (method == "associatedevice") {
        if (!liveToken(token, true) ||
            !liveToken(req.form.value(QStringLiteral("access_token_device")), false))
            return failure(403, 2, QStringLiteral("invalid access token"));
    } else if (!liveToken(token, false)) {
        return failure(403, 2, QStringLiteral("invalid access token"));
    }
    if (methodBodies.contains(method))
        return envelope(methodBodies.value(method));
    QVariantMap body;
    if (method == "getfirmwareinfo") {
        // A set URL wins over the server's own firmware path; with neither, "fw_url" is left out
        // of the reply.
        const QByteArray url = !firmwareUrl.isNull() ? firmwareUrl
                               : !firmware.isNull()  ? baseUrl().toUtf8() + kFirmwarePath
                                                     : QByteArray();
        if (!url.isNull())
            body.insert(QStringLiteral("fw_url"), QString::fromUtf8(url));
    } else if (method == "getdevice") {
        body.insert(QStringLiteral("station_name"), QStringLiteral("Home"));
        body.insert(QStringLiteral("module_name"), QStringLiteral("Indoor"));
        body.insert(QStringLiteral("type"), QStringLiteral("OVMain"));
    } else if (method == "devicecheckdoublemac") {
        body.insert(QStringLiteral("change_mac"), false);
    } else if (method == "associateifipmatch") {
        body.insert(QStringLiteral("mail"), QString::fromUtf8(kUserEmail));
    }
    return envelope(body);
}

// These methods are opened by the management key in the form, not by a token, so they work before
// any login.
FakeCloud::Reply FakeCloud::mgtMethod(const Request &req, const QByteArray &method)
{
    static const QSet<QByteArray> known = {"ping", "getipinfo", "wificountrytranslation",
                                           "getdevicetype"};
    if (!known.contains(method))
        return failure(404, 404, QStringLiteral("unknown method"));
    if (req.form.value(QStringLiteral("mgtkey")) != kMgtKey)
        return failure(403, 3, QStringLiteral("invalid management key"));
    if (methodBodies.contains(method))
        return envelope(methodBodies.value(method));
    QVariantMap body;
    if (method == "getipinfo") {
        body.insert(QStringLiteral("wifi_country"), QStringLiteral("FR"));
        body.insert(QStringLiteral("timezone_code"), QStringLiteral("Europe/Paris"));
        body.insert(QStringLiteral("channel_mask"), 8191);
    } else if (method == "wificountrytranslation") {
        // Sends the given country back in upper case, so "fr" gives "FR"; a missing field gives an
        // empty string.
        body.insert(QStringLiteral("country"),
                    QString::fromUtf8(req.form.value(QStringLiteral("country"))).toUpper());
    } else if (method == "getdevicetype") {
        body.insert(QStringLiteral("type"), QStringLiteral("OVModule2"));
    }
    return envelope(body);
}
