/*
 * Runs cloud methods one at a time over a QNetworkAccessManager. A station method abandons the one
 * before it, parks its arguments in members, obtains an access token, cached or fetched, and lets
 * a continuation slot post the real call. That call's reply handler then emits completed() or, for
 * firmware, fwDownloadCompleted(). Management calls carry a key instead of a token, and the
 * minimum-version text needs neither. The parked arguments, the awaited reply in pending and the
 * connected slots are shared, so a method started before the last one has reported replaces it,
 * and the replaced one emits no result.
 */
#include "ApiManager.h"

#include "CloudLog.h"
#include "CloudWire.h"
#include "JsonWriter.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QSslConfiguration>

#include <algorithm>

namespace {

const QString kApiPath = QStringLiteral("/api");
const QString kMgtPath = QStringLiteral("/mgt");
// The two token endpoints fill separate cached records, userToken and deviceToken, so a user's
// token and a station's token can be valid side by side.
const QString kUserTokenPath = QStringLiteral("/oauth2");
const QString kDeviceTokenPath = QStringLiteral("/oauth2device");
const QByteArray kClientId = QByteArrayLiteral("lo_enlybs_wuk");

// Marks the replies this client sent, so that it releases only its own stale replies.
const char kOwnReply[] = "orvalonApiReply";
// What the request is (ApiManager::Transfer), for its bounds.
constexpr QNetworkRequest::Attribute kTransferAttribute = QNetworkRequest::User;

// A reply that was never sent: it stands for a request refused before the network (a missing
// setting), so the step's own handler reports it like any failed exchange.
class RefusedReply : public QNetworkReply
{
public:
    // Builds the reply already finished, with its error and request in place, because the handlers
    // read error() and request().url() from it as from a real one.
    RefusedReply(const QUrl &url, const QString &why, QObject *parent) : QNetworkReply(parent)
    {
        setUrl(url);
        setRequest(QNetworkRequest(url));
        setOperation(QNetworkAccessManager::PostOperation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ProtocolFailure, why);
        // This only sets the state and emits no finished(), so refuse() has to call the handler
        // itself. It also makes isRunning() false, so abandonPending() releases the reply without
        // trying to abort it.
        setFinished(true);
    }
    void abort() override {}

protected:
    // There is no body: -1 tells QIODevice that nothing can be read.
    qint64 readData(char *, qint64) override { return -1; }
};

bool transportOk(QNetworkReply *rep)
{
    return ReplyWatch::ok(rep);
}

QByteArray readContent(QNetworkReply *rep)
{
    return ReplyWatch::content(rep);
}

// Turns a SLOT() text into the bare method name that QMetaObject::invokeMethod expects:
// SLOT(fwMd5Handler(QNetworkReply *)) gives "fwMd5Handler".
QByteArray slotName(const char *slotSignature)
{
    // SLOT() gives a code digit followed by "name(args)".
    QByteArray s(slotSignature + 1);
    return s.left(s.indexOf('('));
}

// The system's trust store, read once per process: reading it takes a noticeable time.
const QList<QSslCertificate> &systemTrustStore()
{
    static const QList<QSslCertificate> store = QSslConfiguration::systemCaCertificates();
    return store;
}

// Writes a version byte as decimal digits for a form field: the value 132 becomes the three
// characters "132", not one raw byte.
QByteArray decimal(quint8 v)
{
    return QByteArray::number(uint(v));
}

} // namespace

ApiManager::ApiManager(QObject *parent) : ApiManager(DeploymentSettings::fromEnvironment(), parent)
{}

ApiManager::ApiManager(const DeploymentSettings &settings, QObject *parent)
    : QNetworkAccessManager(parent), cfg(settings), writer(&::JsonWriter::write)
{
    // The process-wide TLS default is left alone: Qt's secure protocols, peers verified.
    setTransferTimeout(kTransferTimeoutMs);
    // Four 32-bit words make a 16-byte random salt, drawn anew for each ApiManager. requestToken()
    // mixes it into the digest by which it recognises a repeated password, so that digest means
    // nothing outside this object.
    quint32 salt[4];
    QRandomGenerator::system()->fillRange(salt);
    digestSalt = QByteArray(reinterpret_cast<const char *>(salt), sizeof salt);
    // The trust anchors are put together on the first https request: reading the system's
    // store takes long and nothing before that request needs it.
}

ApiManager::~ApiManager()
{
    // The base class releases the replies still running; none of them may reach a handler of
    // this half-destroyed object.
    disconnect(this, nullptr, this, nullptr);
    // While an image downloads, the reply has its own downloadProgress connection to this object.
    // The call above covers only signals sent by the manager itself.
    if (pending)
        disconnect(pending.data(), nullptr, this, nullptr);
}

// Replaces the function that turns a QVariant into JSON text for storeStats() and
// continueDeviceCheckDoubleMac(). An empty function is accepted: both then emit completed(false)
// instead of posting their call.
void ApiManager::setJsonWriter(JsonWriter w)
{
    writer = std::move(w);
}

QString ApiManager::apiHostAddress() const
{
    // The host setting may carry a port, so QUrl takes it apart: "host:8443" gives "host". The
    // lookup that follows blocks the calling thread until the resolver answers, and a failed
    // lookup ends as an empty string.
    const QString host = QUrl(QStringLiteral("https://") + cfg.apiHost).host();
    const QList<QHostAddress> addresses = QHostInfo::fromName(host).addresses();
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

// QNetworkAccessManager routes its get() and post() calls through this override, so a plain
// request made on this manager by other code also gets the extra trust anchors and a watch.
QNetworkReply *ApiManager::createRequest(Operation op, const QNetworkRequest &request,
                                         QIODevice *outgoingData)
{
    QNetworkRequest r(request);
    if (!cfg.extraCaPem.isEmpty() && request.url().scheme() == QLatin1String("https")) {
        if (!trustBuilt) {
            // The extra authorities are parsed here, not at start: parsing loads the TLS
            // library.
            trustBuilt = true;
            const QList<QSslCertificate> extra = cfg.extraCaCertificates();
            if (extra.isEmpty())
                qCWarning(lcCloudHttp) << "no certificate authority in" << cfg.extraCaSource;
            else
                trustAnchors = systemTrustStore() + extra;
        }
        // Without any, only the system's own authorities, as without the file.
        if (!trustAnchors.isEmpty()) {
            QSslConfiguration ssl = r.sslConfiguration();
            // This replaces the request's list of authorities rather than adding to it, which is
            // why trustAnchors holds the system's store as well as the extra ones.
            ssl.setCaCertificates(trustAnchors);
            r.setSslConfiguration(ssl);
        }
    }
    QNetworkReply *rep = QNetworkAccessManager::createRequest(op, r, outgoingData);
    // send() marks its requests with their kind. One without the mark counts as Other and still
    // gets a deadline from boundsFor(). The watch is made here, before a caller can connect to the
    // reply, so its slots run ahead of theirs; fwDownloadProgressHandler() depends on that order.
    const auto kind = Transfer(request.attribute(kTransferAttribute, int(Transfer::Other)).toInt());
    auto *watch = new ReplyWatch(rep, transferTimeout(), boundsFor(kind, request.url().path()));
    connect(watch, &ReplyWatch::failureFound, this, &ApiManager::logFailure);
    return rep;
}

// ---- Bounds and failures ----

void ApiManager::setRequestTimeout(int ms, const QString &path)
{
    // An empty path changes the default deadline, any other path an override for that exact URL
    // path, prefix included: "/api/getdevice", not "getdevice". Bounds are worked out when a
    // request is created, so one already running keeps its old deadline, and a firmware image does
    // not use these values.
    if (path.isEmpty())
        requestTimeoutMs = ms;
    else
        pathTimeoutMs.insert(path, ms);
}

// Chooses the limits for one request. A firmware image gets a size cap and a minimum rate over a
// window in place of a path deadline, so a long download that keeps up its rate is not cut for its
// total time. The other kinds get a deadline and, except for Other, a size cap of their own.
ReplyWatch::Bounds ApiManager::boundsFor(Transfer kind, const QString &path) const
{
    ReplyWatch::Bounds b;
    if (kind == Transfer::Firmware) {
        b.capBytes = kMaxFirmwareBytes;
        b.floorBytesPerS = firmwareFloorBytesPerS;
        b.floorWindowMs = firmwareRateWindowMs;
        return b;
    }
    // With an override of 5000 for "/api/getdevice", that path gets 5000 ms and a path without an
    // override gets requestTimeoutMs.
    b.deadlineMs = pathTimeoutMs.value(path, requestTimeoutMs);
    switch (kind) {
    case Transfer::Form:
        b.capBytes = kMaxReplyBytes;
        break;
    case Transfer::Md5Text:
        b.capBytes = kMaxMd5TextBytes;
        break;
    case Transfer::VersionText:
        b.capBytes = kMaxMinVersionBytes;
        b.maxRedirects = kMaxMinVersionRedirects;
        break;
    // Other keeps the cap that Bounds starts with. Firmware has already returned above and does
    // not reach the switch.
    case Transfer::Other:
    case Transfer::Firmware:
        break;
    }
    return b;
}

// Reports a fault found in the content of an exchange that itself went well. It goes through the
// reply's watch; a reply without one is left as it is.
void ApiManager::noteBadContent(QNetworkReply *rep, const QString &cause)
{
    if (ReplyWatch *w = ReplyWatch::of(rep))
        w->fail(cause);
}

void ApiManager::logFailure(const QUrl &url, const ReplyWatch::Cause &cause)
{
    QString host = url.host();
    // QUrl::host() gives an IPv6 address without its brackets, so they are put back before a port
    // is added: ::1 with port 8443 reads [::1]:8443.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    if (url.port() >= 0)
        host += QLatin1Char(':') + QString::number(url.port());
    // The key uses the cause's kind, not its text, so failures of one kind whose wording differs
    // are said once. The port is part of the key: two ports on one host are reported separately.
    const QString key = host + QLatin1Char('\n') + cause.kind;
    if (failuresLogged.contains(key))
        return;
    failuresLogged.insert(key);
    qCWarning(lcCloudHttp).noquote().nospace()
        << "request to " << host << " failed: " << cause.text << " (" << cloudlog::redactedUrl(url)
        << "; said once for this host and cause)";
}

// ---- Request routing ----

void ApiManager::abandonMethod()
{
    // Starts the clean slate each new method needs. A continuation left over from an abandoned
    // method would otherwise run on the next method's token result and post the old call.
    disconnect(this, SIGNAL(accessTokenProcessed(bool, bool)), this, nullptr);
    abandonPending();
}

// Drops the awaited reply and its handler but keeps the token continuation. That is the difference
// from abandonMethod(): send() and refuse() call this after requestToken() has connected the
// continuation, which must survive to receive the result.
void ApiManager::abandonPending()
{
    // Handlers first: abort() reports finished at once, and that report must reach nobody.
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this, nullptr);
    // The reply is moved out of pending before anything is aborted, so that isCurrent() no longer
    // accepts it whatever runs during the abort.
    QNetworkReply *old = pending.data();
    pending.clear();
    if (!old)
        return;
    disconnect(old, nullptr, this, nullptr);
    if (old->isRunning()) {
        qCDebug(lcCloudHttp) << "abandoned" << cloudlog::redactedUrl(old->request().url());
        // Nobody, not even a slot of a page on this manager's finished(), is told of it, and
        // it is no failure to say.
        const QSignalBlocker quiet(this);
        if (ReplyWatch *w = ReplyWatch::of(old))
            w->drop();
        else
            old->abort();
    }
    // A reply whose handler has already scheduled its deletion can come through here again, since
    // handlers do not clear pending. A repeated deleteLater() does no harm in Qt.
    old->deleteLater();
}

// Gate at the top of each reply handler. The manager's finished() fires for whatever reply it
// carries, so a handler has to ask whether this is the one awaited. On true, the handler takes
// over the reply and must release it; on false, it must return without touching its connection.
bool ApiManager::isCurrent(QNetworkReply *rep)
{
    if (rep && rep == pending.data())
        return true;
    // A reply of an abandoned request, or one this client did not send (a plain GET through
    // the manager): not ours to handle, and the handler stays connected for its own reply.
    if (rep && rep->property(kOwnReply).toBool())
        rep->deleteLater();
    return false;
}

QNetworkReply *ApiManager::send(const QNetworkRequest &request, Transfer kind,
                                const QByteArray &body, const char *handlerSlot)
{
    // This must come before the connect below, because it removes every finished() connection from
    // this object to itself and would take the new handler with it.
    abandonPending();
    connect(this, SIGNAL(finished(QNetworkReply *)), this, handlerSlot);
    QNetworkRequest r(request);
    // The kind travels on the request because createRequest() runs inside post() or get() and
    // picks the bounds there. dropMinVersion() reads it back later.
    r.setAttribute(kTransferAttribute, int(kind));
    QNetworkReply *rep = kind == Transfer::Form ? post(r, body) : get(r);
    rep->setProperty(kOwnReply, true);
    // pending has to be set before control returns to the event loop, where finished() arrives;
    // otherwise isCurrent() would turn the new reply away and delete it.
    pending = rep;
    return rep;
}

// Ends a step that cannot be sent, through the step's usual handler. The handler runs before this
// returns, so the result signal can be emitted while the public method is still on the stack:
// callers must connect to the result before they call, and must expect it that early.
void ApiManager::refuse(const QUrl &url, const char *handlerSlot, const char *why)
{
    // Said as a failed request is (the pages retry every second): once for its host and cause.
    const QString cause = QString::fromLatin1(why) + QStringLiteral(", nothing sent");
    logFailure(url, {cause, cause});
    abandonPending();
    // This reply does not pass through createRequest() and gets no watch there, which is why the
    // failure is logged directly above.
    auto *rep = new RefusedReply(url, QString::fromLatin1(why), this);
    rep->setProperty(kOwnReply, true);
    pending = rep;
    connect(this, SIGNAL(finished(QNetworkReply *)), this, handlerSlot);
    // The call goes by name through the meta-object, so each handler passed to refuse() must be
    // declared as a slot or as invokable, with QNetworkReply * as its argument.
    QMetaObject::invokeMethod(this, slotName(handlerSlot).constData(), Qt::DirectConnection,
                              Q_ARG(QNetworkReply *, rep));
}

// ---- Core operations ----

void ApiManager::postForm(QUrl url, QMap<QString, QByteArray> fields, const char *handlerSlot)
{
    if (cfg.apiHost.isEmpty() || !url.isValid()) {
        refuse(url, handlerSlot, "no API host");
        return;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A POST carries secrets: it is never resent to wherever a redirect points.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    qCDebug(lcCloudHttp) << "POST" << cloudlog::redactedUrl(url) << cloudlog::redactedForm(fields);
    send(req, Transfer::Form, cloudwire::encodeForm(fields), handlerSlot);
}

// The path is put straight after the host and must start with a slash. Strict mode makes a
// malformed host setting or path an invalid URL, which postForm() refuses, where the tolerant mode
// might quietly repair it into another address.
QUrl ApiManager::apiUrl(const QString &path) const
{
    return QUrl(QStringLiteral("https://") + cfg.apiHost + path, QUrl::StrictMode);
}

void ApiManager::apiCall(QString method, QMap<QString, QByteArray> fields, const char *handlerSlot)
{
    postForm(apiUrl(kApiPath + QLatin1Char('/') + method), fields, handlerSlot);
}

void ApiManager::apiCall(QString method, const char *handlerSlot)
{
    apiCall(method, {}, handlerSlot);
}

// Management methods need no token. The key is added as a form field, so it travels in the body
// and not in the URL, and a missing key is refused before anything is sent.
void ApiManager::mgtCall(QString method, QMap<QString, QByteArray> fields, const char *handlerSlot)
{
    const QUrl url = apiUrl(kMgtPath + QLatin1Char('/') + method);
    if (cfg.apiMgtKey.isEmpty()) {
        refuse(url, handlerSlot, "no management key");
        return;
    }
    fields.insert(QStringLiteral("mgtkey"), cfg.apiMgtKey);
    postForm(url, fields, handlerSlot);
}

void ApiManager::mgtCall(QString method, const char *handlerSlot)
{
    mgtCall(method, {}, handlerSlot);
}

// Ends in accessTokenProcessed(success, idFail) on each path: at once for a cached token or a
// refused request, later for a network exchange. The record is the caller's member, which
// continuations read once the signal arrives.
void ApiManager::requestToken(AccessToken &record, QUrl url, QByteArray login, QByteArray password,
                              const char *handlerSlot, const char *continuationSlot)
{
    // Connected before the cache is looked at, because the cached path emits immediately. The
    // continuation must disconnect itself when it runs, or it would run again on the next token.
    connect(this, SIGNAL(accessTokenProcessed(bool, bool)), this, continuationSlot);
    // The record keeps this digest and not the password. A changed password for the same login
    // gives another digest and so forces a new token.
    const QByteArray digest =
        QCryptographicHash::hash(digestSalt + password, QCryptographicHash::Sha256);
    // Strictly later than now: a token that expires in this very millisecond is not reused.
    if (record.expiry.isValid() && record.expiry > QDateTime::currentDateTime() &&
        record.login == login && record.secretDigest == digest) {
        // The continuation normally runs inside this emit, so the method's real call is already
        // posted when requestToken() returns.
        emit accessTokenProcessed(true, false);
        return;
    }
    // The record is emptied before the request goes out. If the exchange fails, no token of an
    // earlier login remains under the new one, and the invalid expiry makes the next call ask
    // again.
    record.login = login;
    record.token.clear();
    record.expiry = QDateTime();
    record.secretDigest = digest;
    if (cfg.apiClientSecret.isEmpty()) {
        refuse(url, handlerSlot, "no client secret");
        return;
    }
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("client_id"), kClientId);
    fields.insert(QStringLiteral("client_secret"), cfg.apiClientSecret);
    fields.insert(QStringLiteral("grant_type"), QByteArrayLiteral("password"));
    fields.insert(QStringLiteral("password"), password);
    fields.insert(QStringLiteral("username"), login);
    postForm(url, fields, handlerSlot);
}

void ApiManager::requestUserToken(QString login, QString passwd, const char *continuationSlot)
{
    requestToken(userToken, apiUrl(kUserTokenPath + QStringLiteral("/token")), login.toUtf8(),
                 passwd.toUtf8(), SLOT(userAccessTokenHandler(QNetworkReply *)), continuationSlot);
}

// A station uses the same password grant as a user, with its MAC as the user name and its secret
// as the password.
void ApiManager::requestDeviceToken(QByteArray mac, QByteArray secret, const char *continuationSlot)
{
    requestToken(deviceToken, apiUrl(kDeviceTokenPath + QStringLiteral("/token")), mac, secret,
                 SLOT(deviceAccessTokenHandler(QNetworkReply *)), continuationSlot);
}

void ApiManager::userAccessTokenHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    // Disconnecting comes before the result signal here and in the other reply handlers. A
    // receiver may start a new method inside that signal, and a disconnect made afterwards could
    // cut off the handler just connected for it.
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(userAccessTokenHandler(QNetworkReply *)));
    tokenReplyHandler(rep, userToken);
}

void ApiManager::deviceAccessTokenHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(deviceAccessTokenHandler(QNetworkReply *)));
    tokenReplyHandler(rep, deviceToken);
}

void ApiManager::tokenReplyHandler(QNetworkReply *rep, AccessToken &record)
{
    const bool exchanged = transportOk(rep);
    const cloudwire::TokenReply t = cloudwire::parseTokenReply(exchanged, readContent(rep));
    if (exchanged && !t.ok && !t.idFail) // a proxy's or portal's page, a grant without a token
        noteBadContent(rep, QStringLiteral("no token in the reply"));
    qCDebug(lcCloudHttp) << "token reply" << cloudlog::redactedUrl(rep->request().url()) << "ok"
                         << t.ok << "refused" << t.idFail << rep->error();
    if (t.ok) {
        // Filled before the signal below, since the continuation reads the token from the record.
        // The expiry counts from the reply's arrival on the local clock: 3600 seconds received at
        // 12:00 last until 13:00. On failure the record stays as empty as requestToken() left it.
        record.token = t.token;
        record.expiry = QDateTime::currentDateTime().addSecs(t.expiresIn);
    }
    rep->deleteLater();
    emit accessTokenProcessed(t.ok, t.idFail);
}

void ApiManager::genericReplyHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(genericReplyHandler(QNetworkReply *)));
    const cloudwire::Envelope env = parseReply(rep);
    rep->deleteLater();
    emit completed(env.success, env.body, env.error);
}

// Shared by the handlers that expect the cloud's JSON. It neither disconnects the handler nor
// releases the reply; the caller does both.
cloudwire::Envelope ApiManager::parseReply(QNetworkReply *rep)
{
    const bool exchanged = transportOk(rep);
    const cloudwire::Envelope env = cloudwire::parseEnvelope(exchanged, readContent(rep));
    if (exchanged && !env.json) // a proxy's or portal's page
        noteBadContent(rep, QStringLiteral("the reply is not the cloud's JSON"));
    qCDebug(lcCloudHttp) << "reply" << cloudlog::redactedUrl(rep->request().url()) << "HTTP"
                         << rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                         << rep->error() << "success" << env.success;
    return env;
}

// ---- Management methods ----

void ApiManager::ping()
{
    abandonMethod();
    mgtCall(QStringLiteral("ping"), SLOT(genericReplyHandler(QNetworkReply *)));
}

// Takes two requests, the lookup and then a translation of the Wi-Fi country, but reports once.
// ipInfoMap carries the result between them and is cleared first, so no entry of an earlier lookup
// is left.
void ApiManager::getIpInfo()
{
    abandonMethod();
    ipInfoMap.clear();
    mgtCall(QStringLiteral("getipinfo"), SLOT(getIpInfoHandler(QNetworkReply *)));
}

void ApiManager::getIpInfoHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(getIpInfoHandler(QNetworkReply *)));
    const cloudwire::Envelope env = parseReply(rep);
    rep->deleteLater();
    if (!env.success) {
        ipInfoMap.clear();
        emit completed(false, env.body, env.error);
        return;
    }
    // Success is not reported yet: the translation step emits completed() with this map after its
    // own reply. A missing wifi_country reads as an empty string and is still sent on.
    ipInfoMap = env.body;
    wifiCountryTranslation(ipInfoMap.value(QStringLiteral("wifi_country")).toString());
}

void ApiManager::wifiCountryTranslation(QString country)
{
    abandonMethod();
    // An entry already in the map stands; the argument only fills a gap. It is the argument that
    // is sent for translation in either case.
    if (!ipInfoMap.contains(QStringLiteral("wifi_country")))
        ipInfoMap.insert(QStringLiteral("wifi_country"), country);
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("country"), country.toUtf8());
    mgtCall(QStringLiteral("wificountrytranslation"), fields,
            SLOT(wifiCountryTranslationHandler(QNetworkReply *)));
}

void ApiManager::wifiCountryTranslationHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(wifiCountryTranslationHandler(QNetworkReply *)));
    const cloudwire::Envelope env = parseReply(rep);
    rep->deleteLater();
    if (env.success) {
        // The order of the two inserts matters, because this one reads the value the next one
        // overwrites. With wifi_country "A" and a reply of "B", the map ends with wifi_country_tr
        // "TR:A" and wifi_country "B".
        ipInfoMap.insert(QStringLiteral("wifi_country_tr"),
                         QStringLiteral("TR:") +
                             ipInfoMap.value(QStringLiteral("wifi_country")).toString());
        ipInfoMap.insert(QStringLiteral("wifi_country"), env.body.value(QStringLiteral("country")));
    }
    // The translation is a refinement: without it the untranslated country stands.
    emit completed(true, ipInfoMap, env.error);
}

void ApiManager::getDeviceType(QByteArray mac)
{
    abandonMethod();
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("device_id"), mac);
    mgtCall(QStringLiteral("getdevicetype"), fields, SLOT(genericReplyHandler(QNetworkReply *)));
}

// ---- Station and account methods ----

void ApiManager::dropContinuation(const char *continuationSlot)
{
    // Each continuation calls this first, with the same signature it gave to requestToken(), so
    // that it runs once. In associateDevice() the first continuation would otherwise run again on
    // the station's token.
    disconnect(this, SIGNAL(accessTokenProcessed(bool, bool)), this, continuationSlot);
}

// Common last step of the station methods: it turns a failed token into completed(false), or adds
// the station's token and posts. It must run from a continuation, when deviceToken has just been
// confirmed.
void ApiManager::stationCall(const char *method, QMap<QString, QByteArray> fields, bool success)
{
    if (!success) {
        emit completed(false);
        return;
    }
    fields.insert(QStringLiteral("access_token"), deviceToken.token);
    apiCall(QString::fromLatin1(method), fields, SLOT(genericReplyHandler(QNetworkReply *)));
}

// Needs two tokens in a row, the user's and then the station's, before the call that joins them.
// The station's MAC and secret are parked because they are first used in the second step.
void ApiManager::associateDevice(QString login, QString passwd, QByteArray mac, QByteArray secret)
{
    abandonMethod();
    stationMac = mac;
    stationSecret = secret;
    requestUserToken(login, passwd, SLOT(continueAssociateDevice(bool, bool)));
}

void ApiManager::continueAssociateDevice(bool success, bool idFail)
{
    dropContinuation(SLOT(continueAssociateDevice(bool, bool)));
    if (!success) {
        // idFail lets the receiver tell credentials the server refused from an exchange that
        // failed for another reason.
        QVariantMap body;
        body.insert(QStringLiteral("idFail"), idFail);
        emit completed(false, body, QVariantMap());
        return;
    }
    requestDeviceToken(stationMac, stationSecret, SLOT(continueAssociateDevice2(bool)));
}

void ApiManager::continueAssociateDevice2(bool success)
{
    dropContinuation(SLOT(continueAssociateDevice2(bool)));
    // A failure of the station's token is reported without an idFail entry, so it is not taken for
    // a refused user login.
    if (!success) {
        emit completed(false);
        return;
    }
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("access_token"), userToken.token);
    fields.insert(QStringLiteral("access_token_device"), deviceToken.token);
    apiCall(QStringLiteral("associatedevice"), fields, SLOT(genericReplyHandler(QNetworkReply *)));
}

void ApiManager::associateIfIpMatch(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    requestDeviceToken(mac, secret, SLOT(continueAssociateIfIpMatch(bool)));
}

void ApiManager::continueAssociateIfIpMatch(bool success)
{
    dropContinuation(SLOT(continueAssociateIfIpMatch(bool)));
    stationCall("associateifipmatch", {}, success);
}

void ApiManager::upsertPlaceFromIp(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    requestDeviceToken(mac, secret, SLOT(continueUpsertPlaceFromIp(bool)));
}

void ApiManager::continueUpsertPlaceFromIp(bool success)
{
    dropContinuation(SLOT(continueUpsertPlaceFromIp(bool)));
    stationCall("upsertplacefromip", {}, success);
}

void ApiManager::storeStats(QByteArray mac, QByteArray secret, QVariant log)
{
    abandonMethod();
    // Serialised before a token is requested, so an unusable log fails without any network
    // traffic. The test below is for a null text, which marks failure, and not for an empty one.
    const QByteArray json = (log.isNull() || !writer) ? QByteArray() : writer(log);
    if (json.isNull()) {
        emit completed(false);
        return;
    }
    // The server expects the JSON text encoded once here and once more by the form.
    statsPayload = cloudwire::percentEncode(json);
    requestDeviceToken(mac, secret, SLOT(continueStoreStats(bool)));
}

void ApiManager::continueStoreStats(bool success)
{
    dropContinuation(SLOT(continueStoreStats(bool)));
    QMap<QString, QByteArray> fields;
    // The payload is already percent-encoded once, and the form encodes it again: a "{" in the
    // JSON is "%7B" here and "%257B" in the body.
    fields.insert(QStringLiteral("log"), statsPayload);
    stationCall("storestats", fields, success);
}

void ApiManager::associateModule(QByteArray mac, QByteArray secret, QByteArray module_mac,
                                 bool manualFlag)
{
    abandonMethod();
    // moduleIds is shared by several methods, so each one whose continuation reads it must set or
    // clear it before asking for the token.
    moduleIds = {module_mac};
    manual = manualFlag;
    requestDeviceToken(mac, secret, SLOT(continueAssociateModule(bool)));
}

void ApiManager::continueAssociateModule(bool success)
{
    dropContinuation(SLOT(continueAssociateModule(bool)));
    QMap<QString, QByteArray> fields;
    // value(0) yields an empty id if the list is empty, where first() would not tolerate that.
    fields.insert(QStringLiteral("module_id"), moduleIds.value(0));
    // The field is sent only when set; otherwise it is left out rather than sent as "false".
    if (manual)
        fields.insert(QStringLiteral("manual"), QByteArrayLiteral("true"));
    stationCall("associatemodule", fields, success);
}

void ApiManager::getDevice(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    // An empty list means no module_id is sent. Without the clear, an id left by an earlier method
    // would go out with this one.
    moduleIds.clear();
    requestDeviceToken(mac, secret, SLOT(continueGetDevice(bool)));
}

void ApiManager::getDevice(QByteArray mac, QByteArray secret, QByteArray module_id)
{
    abandonMethod();
    moduleIds = {module_id};
    requestDeviceToken(mac, secret, SLOT(continueGetDevice(bool)));
}

void ApiManager::continueGetDevice(bool success)
{
    dropContinuation(SLOT(continueGetDevice(bool)));
    QMap<QString, QByteArray> fields;
    if (!moduleIds.isEmpty())
        fields.insert(QStringLiteral("module_id"), moduleIds.first());
    stationCall("getdevice", fields, success);
}

void ApiManager::modifyDeviceName(QByteArray mac, QByteArray secret, QString station_name,
                                  QString module_name)
{
    abandonMethod();
    stationName = station_name;
    moduleIds.clear();
    moduleName = module_name;
    requestDeviceToken(mac, secret, SLOT(continueModifyDeviceName(bool)));
}

void ApiManager::modifyDeviceName(QByteArray mac, QByteArray secret, QString station_name)
{
    abandonMethod();
    stationName = station_name;
    moduleIds.clear();
    // The three rename overloads share one continuation, so each sets all of its inputs. Here an
    // empty module name keeps the last call's name from being sent.
    moduleName = QString();
    requestDeviceToken(mac, secret, SLOT(continueModifyDeviceName(bool)));
}

void ApiManager::modifyDeviceName(QByteArray mac, QByteArray secret, QByteArray module_id,
                                  QString module_name)
{
    abandonMethod();
    stationName = QString();
    // The station itself is named through station_name, never as a module of itself.
    if (module_id != mac)
        moduleIds = {module_id};
    else
        moduleIds.clear();
    moduleName = module_name;
    requestDeviceToken(mac, secret, SLOT(continueModifyDeviceName(bool)));
}

void ApiManager::continueModifyDeviceName(bool success)
{
    dropContinuation(SLOT(continueModifyDeviceName(bool)));
    // Empty values are left out of the form, so an empty name means "no change" and cannot be used
    // to erase a name. With all three empty there is nothing to ask for, and the method fails
    // here, after the token step.
    if (stationName.isEmpty() && moduleIds.isEmpty() && moduleName.isEmpty()) {
        emit completed(false);
        return;
    }
    QMap<QString, QByteArray> fields;
    if (!moduleIds.isEmpty())
        fields.insert(QStringLiteral("module_id"), moduleIds.first());
    if (!moduleName.isEmpty())
        fields.insert(QStringLiteral("module_name"), moduleName.toUtf8());
    if (!stationName.isEmpty())
        fields.insert(QStringLiteral("station_name"), stationName.toUtf8());
    stationCall("modifydevicename", fields, success);
}

void ApiManager::dissociateModule(QByteArray mac, QByteArray secret, QByteArray module_mac)
{
    abandonMethod();
    moduleIds = {module_mac};
    requestDeviceToken(mac, secret, SLOT(continueDissociateModule(bool)));
}

void ApiManager::continueDissociateModule(bool success)
{
    dropContinuation(SLOT(continueDissociateModule(bool)));
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("module_id"), moduleIds.value(0));
    stationCall("dissociatemodule", fields, success);
}

// The token exchange is itself the check, and no further call follows. An unexpired cached token
// for the same MAC and secret passes without contacting the server.
void ApiManager::checkDeviceGrant(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    requestDeviceToken(mac, secret, SLOT(checkDeviceGrantHandler(bool, bool)));
}

void ApiManager::checkDeviceGrantHandler(bool success, bool idFail)
{
    dropContinuation(SLOT(checkDeviceGrantHandler(bool, bool)));
    QVariantMap body;
    body.insert(QStringLiteral("idFail"), idFail);
    emit completed(success, body, QVariantMap());
}

void ApiManager::deviceCheckDoubleMac(QByteArray mac, QByteArray secret,
                                      unsigned char firmware_version, QList<QByteArray> module_macs)
{
    abandonMethod();
    moduleIds = module_macs;
    firmwareVersion = firmware_version;
    requestDeviceToken(mac, secret, SLOT(continueDeviceCheckDoubleMac(bool)));
}

void ApiManager::continueDeviceCheckDoubleMac(bool success)
{
    dropContinuation(SLOT(continueDeviceCheckDoubleMac(bool)));
    QVariantList modules;
    for (const QByteArray &id : std::as_const(moduleIds))
        modules << QVariant(id);
    // The ids become one JSON text in a single form field. A null text, from a failed or absent
    // writer, ends the method whatever the token's result was.
    const QByteArray json = writer ? writer(QVariant(modules)) : QByteArray();
    if (json.isNull()) {
        emit completed(false);
        return;
    }
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("fw"), decimal(firmwareVersion));
    fields.insert(QStringLiteral("modules"), json);
    stationCall("devicecheckdoublemac", fields, success);
}

void ApiManager::isCameraInstalled(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    requestDeviceToken(mac, secret, SLOT(continueIsCameraInstalled(bool)));
}

void ApiManager::continueIsCameraInstalled(bool success)
{
    dropContinuation(SLOT(continueIsCameraInstalled(bool)));
    stationCall("iscamerainstalled", {}, success);
}

void ApiManager::cameraSelfReset(QByteArray mac, QByteArray secret)
{
    abandonMethod();
    requestDeviceToken(mac, secret, SLOT(continueCameraSelfReset(bool)));
}

void ApiManager::continueCameraSelfReset(bool success)
{
    dropContinuation(SLOT(continueCameraSelfReset(bool)));
    stationCall("cameraselfreset", {}, success);
}

void ApiManager::debugConnectivity() {}

// ---- Firmware download and check ----

void ApiManager::getFirmwareInfo(QByteArray mac, QByteArray secret, unsigned char current_version,
                                 unsigned char product_id)
{
    // First of four steps: token, firmware information, image, MD5 text. Their outcome is reported
    // through fwDownloadCompleted() and not completed(), and the first failure ends the chain.
    abandonMethod();
    firmwareVersion = current_version;
    hardwareVersion = product_id;
    requestDeviceToken(mac, secret, SLOT(continueGetFirmwareInfo(bool)));
}

void ApiManager::continueGetFirmwareInfo(bool success)
{
    dropContinuation(SLOT(continueGetFirmwareInfo(bool)));
    // stationCall() is not used here because it would report a failed token through completed(),
    // which is not the signal for this chain.
    if (!success) {
        emit fwDownloadCompleted(false);
        return;
    }
    QMap<QString, QByteArray> fields;
    fields.insert(QStringLiteral("access_token"), deviceToken.token);
    fields.insert(QStringLiteral("fw"), decimal(firmwareVersion));
    fields.insert(QStringLiteral("hw_version"), decimal(hardwareVersion));
    apiCall(QStringLiteral("getfirmwareinfo"), fields,
            SLOT(getFirmwareInfoHandler(QNetworkReply *)));
}

QNetworkRequest ApiManager::firmwareRequest(const QUrl &url)
{
    QNetworkRequest req(url);
    // No secrets travel here; a redirect may move to another https host, never to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    return req;
}

void ApiManager::getFirmwareInfoHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(getFirmwareInfoHandler(QNetworkReply *)));
    const cloudwire::Envelope env = parseReply(rep);
    rep->deleteLater();
    if (!env.success || !env.body.contains(QStringLiteral("fw_url"))) {
        emit fwDownloadCompleted(false);
        return;
    }
    // The address comes from the server's reply, so it is parsed strictly and has to pass
    // firmwareUrlAccepted() before any request goes to it.
    const QUrl url(env.body.value(QStringLiteral("fw_url")).toString(), QUrl::StrictMode);
    if (!cloudwire::firmwareUrlAccepted(url)) {
        qCWarning(lcCloudHttp) << "firmware URL refused:" << cloudlog::redactedUrl(url);
        emit fwDownloadCompleted(false);
        return;
    }
    qCDebug(lcCloudHttp) << "GET" << cloudlog::redactedUrl(url);
    QNetworkReply *image = send(firmwareRequest(url), Transfer::Firmware, QByteArray(),
                                SLOT(fwDownloadHandler(QNetworkReply *)));
    // Progress is a signal of the reply, not of the manager, so it is connected separately, after
    // send() has created the reply and its watch.
    connect(image, SIGNAL(downloadProgress(qint64, qint64)), this,
            SLOT(fwDownloadProgressHandler(qint64, qint64)));
}

void ApiManager::fwDownloadProgressHandler(qint64 received, qint64 total)
{
    // Only the awaited reply may report progress. sender() identifies it, so this works only when
    // called through the signal.
    QNetworkReply *rep = pending.data();
    if (!rep || sender() != rep)
        return;
    // The watch, linked first, has judged the cap: no progress follows its abort.
    const ReplyWatch *watch = ReplyWatch::of(rep);
    if (!watch || !watch->failed())
        emit fwDownloadProgress(received, total);
}

void ApiManager::fwDownloadHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(fwDownloadHandler(QNetworkReply *)));
    disconnect(rep, SIGNAL(downloadProgress(qint64, qint64)), this,
               SLOT(fwDownloadProgressHandler(qint64, qint64)));
    // The image stays in fwImage because the MD5 step needs it after this reply is released. It is
    // stored before it is judged, so its content counts only after fwDownloadCompleted(true).
    fwImage = readContent(rep);
    // Bytes still waiting in the reply mean that readContent() did not take the whole body, and a
    // partial image counts as a failure.
    const bool ok = transportOk(rep) && rep->bytesAvailable() == 0;
    qCDebug(lcCloudHttp) << "image" << cloudlog::redactedUrl(rep->request().url()) << rep->error()
                         << fwImage.size() << "bytes";
    // The MD5 text sits beside the URL the server named, wherever the image was redirected.
    const QUrl md5Url = cloudwire::md5UrlFor(rep->request().url());
    rep->deleteLater();
    // An empty image would verify against the digest of nothing and start an empty update.
    if (!ok || fwImage.isEmpty()) {
        emit fwDownloadCompleted(false);
        return;
    }
    send(firmwareRequest(md5Url), Transfer::Md5Text, QByteArray(),
         SLOT(fwMd5Handler(QNetworkReply *)));
}

void ApiManager::fwMd5Handler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this, SLOT(fwMd5Handler(QNetworkReply *)));
    // The MD5 text is read only after a good exchange, and this is the one place where the
    // firmware chain can report success. A mismatch reports false but leaves the image in fwImage.
    const bool ok = transportOk(rep) && cloudwire::md5TextMatches(readContent(rep), fwImage);
    qCDebug(lcCloudHttp) << "md5" << rep->error() << "match" << ok;
    rep->deleteLater();
    emit fwDownloadCompleted(ok);
}

// ---- Minimum-version text ----

void ApiManager::getMinVersion(QUrl url)
{
    abandonMethod();
    qCDebug(lcCloudHttp) << "GET" << cloudlog::redactedUrl(url);
    // Redirects, only to https, as for the firmware files.
    send(firmwareRequest(url), Transfer::VersionText, QByteArray(),
         SLOT(minVersionHandler(QNetworkReply *)));
}

void ApiManager::dropMinVersion()
{
    // Abandons the running request only if it is the version text, so calling this does not
    // disturb another method that has since taken its place.
    const QNetworkReply *rep = pending.data();
    if (rep &&
        Transfer(rep->request().attribute(kTransferAttribute).toInt()) == Transfer::VersionText)
        abandonMethod();
}

void ApiManager::minVersionHandler(QNetworkReply *rep)
{
    if (!isCurrent(rep))
        return;
    disconnect(this, SIGNAL(finished(QNetworkReply *)), this,
               SLOT(minVersionHandler(QNetworkReply *)));
    // On failure the receiver gets false with an empty text, even if the server sent a body with
    // its error status.
    const bool ok = transportOk(rep);
    // An error page is no text of the firmware host.
    const QByteArray text = ok ? readContent(rep) : QByteArray();
    rep->deleteLater();
    emit minVersionCompleted(ok, text);
}
