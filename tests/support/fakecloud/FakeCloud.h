#pragma once
// FakeCloud: the maker's cloud as the client sees it, over HTTPS on 127.0.0.1 only.
//
// It speaks HTTP/1.1 with one request per connection (every reply has Connection: close),
// serves both token endpoints, every /api and /mgt method, firmware images with their MD5 text
// and the minimum-version text, and checks what the real server checks: the client id and
// secret on token requests, the station token (or the user token where it belongs) in
// "access_token", the station token in "access_token_device", the management key in "mgtkey".
// Every request is recorded with its raw body. A test scripts a route's status, body, headers,
// delay, hang, dropped connection, reason phrase, unsized, dripping or held body.
//
// Thread: the thread that created it (the test's GUI thread); it answers from the event loop.

#include "DeploymentSettings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QTcpServer;
class QTcpSocket;

class FakeCloud : public QObject
{
    Q_OBJECT
public:
    // Which certificate the server shows: one from the authority the tests trust, or one from
    // an authority nobody trusts.
    enum class Cert { Trusted, Untrusted };

    struct Request
    {
        QByteArray method;
        QByteArray target;                    // path with its query, as sent
        QByteArray path;                      // target without the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;                      // raw, as on the wire
        QMap<QString, QByteArray> form;       // the body decoded once (POST only)
    };

    // A route's script. Unset members keep what the fake's own logic answers.
    struct Script
    {
        int status = 0;                               // 0: the fake's own status
        QByteArray body;                              // null: the fake's own body
        QByteArray contentType;                       // empty: application/json or octet-stream
        QList<QPair<QByteArray, QByteArray>> headers; // extra reply headers (Location, ...)
        int delayMs = 0;                              // answer late
        bool hang = false;                            // never answer
        bool drop = false;                            // close the connection instead of answering
        bool unsized = false;   // no Content-Length: the body ends at the close
        int dripChunks = 0;     // send the body in this many pieces...
        int dripIntervalMs = 0; // ...this far apart
        // At least 0: send this many bytes of the body at once and hold the rest until
        // releaseHeld().
        qsizetype holdAfterBytes = -1;
        QByteArray reason; // null: the status's usual reason phrase
        // At least 0: the Content-Length announced, whatever the body's size (a sized body
        // cut short, with holdAfterBytes a huge one that stalls).
        qint64 announcedLength = -1;
    };

    // Fixture values (test values, never real ones).
    static const QByteArray kMgtKey;
    static const QByteArray kClientId;
    static const QByteArray kClientSecret;
    static const QByteArray kUserEmail;
    static const QByteArray kUserPassword;
    static const QByteArray kStationId;
    static const QByteArray kStationSecret;
    static const QByteArray kFirmwarePath; // "/fw/station.bin"

    explicit FakeCloud(Cert cert = Cert::Trusted, QObject *parent = nullptr);
    ~FakeCloud() override;

    // Listens on 127.0.0.1 (port 0: any free port). False when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString host() const;    // "127.0.0.1:<port>"
    QString baseUrl() const; // "https://127.0.0.1:<port>"

    // The test authority (the one behind Cert::Trusted) as a PEM file and as certificates.
    static QString trustedCaFile();
    static QList<QSslCertificate> trustedCaCertificates();
    // Client settings for this fake: its host as API and firmware host, the fixture keys and
    // the trusted test authority.
    DeploymentSettings clientSettings() const;

    // Accounts: the fixture user and station exist from the start; adding one again changes
    // its password.
    void addUser(const QByteArray &email, const QByteArray &password);
    void addStation(const QByteArray &id, const QByteArray &secret);
    // "expires_in" of the token replies, as a JSON value (a number, a string, or null to omit).
    void setTokenLifetime(const QVariant &expiresIn);
    // Every token issued so far stops being accepted.
    void revokeTokens();

    // The "body" member the fake answers for an /api or /mgt method (its own default otherwise).
    void setMethodBody(const QByteArray &method, const QVariantMap &body);
    // Serves the image at kFirmwarePath and its MD5 text beside it; md5Text null: the right one
    // ("<digest>  station.bin\n"). getfirmwareinfo then offers it.
    void setFirmware(const QByteArray &image, const QByteArray &md5Text = QByteArray());
    // The "fw_url" getfirmwareinfo offers (null: the served image's URL when there is one).
    void setFirmwareUrl(const QByteArray &url);
    void setMinVersionText(const QByteArray &text);

    // Scripts apply to every later request whose target (path and query) matches exactly, or
    // whose path matches when no target script does.
    void setScript(const QByteArray &targetOrPath, const Script &script);
    // A script for the requests to path whose decoded form field equals value (one module of
    // several, one name refused); it comes before the target and path scripts.
    void setFieldScript(const QByteArray &path, const QString &field, const QByteArray &value,
                        const Script &script);
    void clearScripts();
    // Sends the rest of every held reply to path and ends it (lateReplyEnded).
    void releaseHeld(const QByteArray &path);

    QList<Request> requests() const { return log; }
    QList<Request> requestsTo(const QByteArray &path) const;
    void clearRequests() { log.clear(); }
    // Connections accepted so far (a request refused at the TLS handshake never becomes one).
    int connectionCount() const { return accepted; }
    // Connections still open (a request being answered, or a reply the client has not closed).
    int openConnections() const;

    // The statistics "log" field after the form's decoding: decoded once more and parsed.
    static QVariant decodeStatsLog(const QByteArray &onceDecoded);
    // The cloud client's warning of a failed request to a fake on 127.0.0.1 (any port) whose
    // cause begins with the pattern cause, for QTest::ignoreMessage.
    static QRegularExpression failureWarning(const QString &cause);
    // The whole warning of a failed request to path of this fake whose cause reads text.
    QRegularExpression failureLine(const QString &text, const QByteArray &path) const;

signals:
    void requestReceived(const QByteArray &path);
    // A late reply (a delayed or dripping script) has ended: written, its last byte was
    // written to a client still connected; not written, the client had closed the connection
    // before (the rest of the reply was dropped).
    void lateReplyEnded(const QByteArray &path, bool written);

private:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
    };
    struct TokenInfo
    {
        bool user = false;
        QByteArray login;
    };

    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Request &req);
    Reply route(const Request &req);
    Reply tokenEndpoint(const Request &req, bool user);
    Reply apiMethod(const Request &req, const QByteArray &method);
    Reply mgtMethod(const Request &req, const QByteArray &method);
    Reply envelope(const QVariantMap &body) const;
    static Reply failure(int status, int code, const QString &message);
    const Script *scriptFor(const Request &req) const;
    void respond(QTcpSocket *socket, const QByteArray &path, const Reply &reply,
                 const Script &script);
    static bool clientClosed(QTcpSocket *socket);
    bool liveToken(const QByteArray &token, bool user) const;

    Cert cert;
    QTcpServer *server = nullptr;
    QMap<QTcpSocket *, QByteArray> buffers;
    QList<QPointer<QTcpSocket>> clients;
    QList<Request> log;
    int accepted = 0;
    QMap<QByteArray, QByteArray> users;
    QMap<QByteArray, QByteArray> stations;
    QMap<QByteArray, TokenInfo> tokens;
    int tokenSerial = 0;
    QVariant tokenLifetime = 3600;
    QMap<QByteArray, QVariantMap> methodBodies;
    QByteArray firmware;
    QByteArray firmwareMd5;
    QByteArray firmwareUrl;
    QByteArray minVersion = "27648\n";
    QMap<QByteArray, Script> scripts;
    struct FieldScript
    {
        QByteArray path;
        QString field;
        QByteArray value;
        Script script;
    };
    QList<FieldScript> fieldScripts;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray path;
        QByteArray rest;
    };
    QList<Held> held;
};
