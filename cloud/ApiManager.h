#pragma once
// ApiManager: the one client of the maker's cloud API (OAuth2 tokens, url-encoded form POSTs,
// JSON reply envelope, firmware download with its MD5 check).
//
// Thread: GUI thread only; no locks.
//
// Request pattern: each step of a method is linked to the next by a one-shot connection to the
// client's own signals (finished(QNetworkReply*), accessTokenProcessed(bool,bool)), made just
// before the step and undone first thing by the slot it reaches. The client serves one method
// at a time: starting a public method slot abandons the method still in progress, which then
// never reports (its reply is aborted with the client's handlers disconnected), and a handler
// only accepts the reply of the request that is current. So a reply of a method abandoned by
// the window (which drops every connection of the client when the station is lost) never
// reaches the handler of a later request.
//
// Reports: every public method slot ends in exactly one report, completed(...) or, for
// getFirmwareInfo, fwDownloadCompleted(bool), for getMinVersion, minVersionCompleted(...),
// unless the method is abandoned. Some reports come before the slot returns (a cached token, a
// failed guard, a missing setting), so callers connect their result slot first.
//
// Transport: Qt's secure TLS defaults, peers always verified (extra trust anchors only from the
// deployment settings); API and token POSTs follow no redirect; firmware GETs follow only
// redirects that stay on https, the minimum-version text at most kMaxMinVersionRedirects of
// them. Every request of this manager has the transfer (inactivity) time-out and a bound of its
// own: it ends within kRequestTimeoutMs of its start, the firmware image once its transfer falls
// below kFirmwareFloorBytesPerS over the last kFirmwareRateWindowMs. What a reply may bring is
// capped (kMaxReplyBytes, kMaxFirmwareBytes, kMaxMd5TextBytes, kMaxMinVersionBytes), judged on
// the size the head announces as it arrives and at each progress report, the last one included
// (it can come once the reply has ended). Each
// reply's bounds and cause are held by its ReplyWatch; a reply cut by a bound or over its cap
// is a failed exchange, whatever the toolkit reports of it, and its method reports failure as
// for a request that timed out. A failed request is logged once per host and kind of cause (an
// HTTP status by its code, not its reason phrase; an IPv6 host in brackets), warning,
// cloud.http. Tokens and secrets travel only in POST bodies and never reach a log line.

#include "CloudWire.h"
#include "DeploymentSettings.h"
#include "ReplyWatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// One cached OAuth2 token.
struct AccessToken
{
    QByteArray token;
    QByteArray login; // the e-mail (user record) or the station id text (station record)
    QDateTime expiry; // null until a successful reply; reused only while strictly later than now
    // Salted digest of the password that obtained the token (salt per client, memory only):
    // a token is reused only for the same login and the same password.
    QByteArray secretDigest;
};

class ApiManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // JSON text of a variant in the statistics serializer's form; a null result means the
    // value cannot be written. Used for the "log" of storestats and the "modules" list.
    using JsonWriter = std::function<QByteArray(const QVariant &)>;

    // Inactivity time-out of every request, the bounds of a request as a whole, and the caps
    // on what a reply may bring.
    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr int kRequestTimeoutMs = 60000; // every request but the firmware image
    // The image may take hours over a slow link, but not stall at a trickle: it fails once
    // less than the floor rate came in over the last window.
    static constexpr qint64 kFirmwareFloorBytesPerS = 4096;
    static constexpr int kFirmwareRateWindowMs = 60000;
    static constexpr qint64 kMaxReplyBytes = 1 << 20;       // API and token replies
    static constexpr qint64 kMaxFirmwareBytes = 32ll << 20; // the firmware image
    static constexpr qint64 kMaxMd5TextBytes = 4096;        // the MD5 text
    // The minimum-version text is a number of a few digits: a longer body is no answer.
    static constexpr qint64 kMaxMinVersionBytes = 4096;
    static constexpr int kMaxMinVersionRedirects = 5;

    // Settings from DeploymentSettings::fromEnvironment().
    explicit ApiManager(QObject *parent = nullptr);
    ApiManager(const DeploymentSettings &settings, QObject *parent = nullptr);
    ~ApiManager() override;

    const DeploymentSettings &settings() const { return cfg; }
    // The writer for "log" and "modules" (JsonWriter::write unless replaced); without one,
    // storeStats and deviceCheckDoubleMac report failure without sending anything.
    void setJsonWriter(JsonWriter writer);
    // The transfer time-out is the inherited setTransferTimeout(), kTransferTimeoutMs unless
    // changed (tests use a short one); it applies to requests started afterwards, as do the
    // two bounds below. setRequestTimeout sets the bound of every request but the image
    // (kRequestTimeoutMs), or with a path that of the requests to that URL path alone, which
    // then keeps it whatever the bound of the others.
    void setRequestTimeout(int ms, const QString &path = QString());
    void setFirmwareFloor(qint64 bytesPerS, int windowMs)
    {
        firmwareFloorBytesPerS = bytesPerS;
        firmwareRateWindowMs = windowMs;
    }

    // The last firmware image; meaningful only after fwDownloadCompleted(true).
    const QByteArray &firmwareImage() const { return fwImage; }

    // Blocking lookup of apiHost; the first address as text or "". Nothing calls it.
    QString apiHostAddress() const;

signals:
    void accessTokenProcessed(bool success, bool idFail = false);
    void completed(bool success, QVariantMap body = QVariantMap(),
                   QVariantMap error = QVariantMap());
    void fwDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void fwDownloadCompleted(bool success);
    // The one report of getMinVersion: success when the text came whole within its bounds,
    // with the text (empty otherwise).
    void minVersionCompleted(bool success, QByteArray text);

public slots:
    // Management methods (management key, no token).
    void ping();
    void getIpInfo();
    void wifiCountryTranslation(QString country);
    void getDeviceType(QByteArray mac);

    // Station and account methods (station token of mac and secret).
    void associateDevice(QString login, QString passwd, QByteArray mac, QByteArray secret);
    void associateIfIpMatch(QByteArray mac, QByteArray secret);
    void getFirmwareInfo(QByteArray mac, QByteArray secret, unsigned char current_version,
                         unsigned char product_id);
    void upsertPlaceFromIp(QByteArray mac, QByteArray secret);
    void storeStats(QByteArray mac, QByteArray secret, QVariant log);
    void associateModule(QByteArray mac, QByteArray secret, QByteArray module_mac,
                         bool manual = false);
    void getDevice(QByteArray mac, QByteArray secret);
    void getDevice(QByteArray mac, QByteArray secret, QByteArray module_id);
    void modifyDeviceName(QByteArray mac, QByteArray secret, QString station_name,
                          QString module_name);
    void modifyDeviceName(QByteArray mac, QByteArray secret, QString station_name);
    void modifyDeviceName(QByteArray mac, QByteArray secret, QByteArray module_id,
                          QString module_name);
    void dissociateModule(QByteArray mac, QByteArray secret, QByteArray module_mac);
    void checkDeviceGrant(QByteArray mac, QByteArray secret);
    void deviceCheckDoubleMac(QByteArray mac, QByteArray secret, unsigned char firmware_version,
                              QList<QByteArray> module_macs);
    void isCameraInstalled(QByteArray mac, QByteArray secret);
    void cameraSelfReset(QByteArray mac, QByteArray secret);
    void debugConnectivity();

    // GET of the minimum-version text at url (redirects only to https, kMaxMinVersionRedirects
    // at most; kMaxMinVersionBytes at most).
    void getMinVersion(QUrl url);
    // Ends the minimum-version request in progress, if it is the one in progress, without a
    // report or a failure line: nobody waits for it any more.
    void dropMinVersion();

protected:
    // Every request of this manager trusts the extra certificate authorities of the deployment
    // settings and is watched for its bounds (ReplyWatch).
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

    // Core operations. handlerSlot and continuationSlot are SLOT(...) signatures of the
    // client's own private slots.
    void postForm(QUrl url, QMap<QString, QByteArray> fields, const char *handlerSlot);
    void apiCall(QString method, QMap<QString, QByteArray> fields, const char *handlerSlot);
    void apiCall(QString method, const char *handlerSlot);
    void mgtCall(QString method, QMap<QString, QByteArray> fields, const char *handlerSlot);
    void mgtCall(QString method, const char *handlerSlot);
    void requestToken(AccessToken &record, QUrl url, QByteArray login, QByteArray password,
                      const char *handlerSlot, const char *continuationSlot);
    void requestUserToken(QString login, QString passwd, const char *continuationSlot);
    void requestDeviceToken(QByteArray mac, QByteArray secret, const char *continuationSlot);
    void tokenReplyHandler(QNetworkReply *rep, AccessToken &record);

private slots:
    void genericReplyHandler(QNetworkReply *rep);
    void userAccessTokenHandler(QNetworkReply *rep);
    void deviceAccessTokenHandler(QNetworkReply *rep);

    void continueAssociateDevice(bool success, bool idFail);
    void continueAssociateDevice2(bool success);
    void continueAssociateIfIpMatch(bool success);
    void continueUpsertPlaceFromIp(bool success);
    void continueStoreStats(bool success);
    void continueAssociateModule(bool success);
    void continueGetDevice(bool success);
    void continueModifyDeviceName(bool success);
    void continueDissociateModule(bool success);
    void continueDeviceCheckDoubleMac(bool success);
    void continueIsCameraInstalled(bool success);
    void continueCameraSelfReset(bool success);
    void checkDeviceGrantHandler(bool success, bool idFail);
    void getIpInfoHandler(QNetworkReply *rep);
    void wifiCountryTranslationHandler(QNetworkReply *rep);

    void continueGetFirmwareInfo(bool success);
    void getFirmwareInfoHandler(QNetworkReply *rep);
    void fwDownloadProgressHandler(qint64 received, qint64 total);
    void fwDownloadHandler(QNetworkReply *rep);
    void fwMd5Handler(QNetworkReply *rep);
    void minVersionHandler(QNetworkReply *rep);

private:
    // What a request is, for its bounds (a plain GET through the manager is Other).
    enum class Transfer { Other, Form, Firmware, Md5Text, VersionText };

    ReplyWatch::Bounds boundsFor(Transfer kind, const QString &path) const;
    // Logs a failed request once per host and kind of cause.
    void logFailure(const QUrl &url, const ReplyWatch::Cause &cause);
    // Makes a reply whose exchange worked but which is no answer of the cloud a failure.
    void noteBadContent(QNetworkReply *rep, const QString &cause);
    // Drops the method in progress: its continuation, its handler and its reply.
    void abandonMethod();
    // Drops the request in progress (its handler and reply) before the next one is sent.
    void abandonPending();
    // Sends the request as the current one, with handlerSlot linked to finished().
    QNetworkReply *send(const QNetworkRequest &request, Transfer kind, const QByteArray &body,
                        const char *handlerSlot);
    // Reports a request that cannot be sent (a missing setting) through its handler, and says
    // so as for a failed request.
    void refuse(const QUrl &url, const char *handlerSlot, const char *why);
    // True for the reply of the current request; releases a stale reply of this client.
    bool isCurrent(QNetworkReply *rep);
    cloudwire::Envelope parseReply(QNetworkReply *rep);
    QUrl apiUrl(const QString &path) const;
    static QNetworkRequest firmwareRequest(const QUrl &url);
    void dropContinuation(const char *continuationSlot);
    // The last step of a station method: POST with the station token, or report the failure.
    void stationCall(const char *method, QMap<QString, QByteArray> fields, bool success);

    DeploymentSettings cfg;
    QSet<QString> failuresLogged; // host and kind of cause
    int requestTimeoutMs = kRequestTimeoutMs;
    QMap<QString, int> pathTimeoutMs; // bounds set for one URL path
    qint64 firmwareFloorBytesPerS = kFirmwareFloorBytesPerS;
    int firmwareRateWindowMs = kFirmwareRateWindowMs;
    // System CAs plus the extra ones, when there are any; filled on the first https request
    // (trustBuilt then set).
    QList<QSslCertificate> trustAnchors;
    bool trustBuilt = false;
    JsonWriter writer;
    QByteArray digestSalt;
    QPointer<QNetworkReply> pending;

    AccessToken userToken;
    AccessToken deviceToken;
    QByteArray stationMac;
    QByteArray stationSecret;
    quint8 firmwareVersion = 0;
    quint8 hardwareVersion = 0;
    QByteArray fwImage;
    QByteArray statsPayload;
    QList<QByteArray> moduleIds;
    QVariantMap ipInfoMap;
    QString stationName;
    QString moduleName;
    bool manual = false;
};
