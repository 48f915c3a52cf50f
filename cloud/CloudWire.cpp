/*
 * Converts between the client's values and the bytes on the wire, keeping no state between calls.
 * Outgoing fields become a form body; incoming bytes are parsed as JSON and reduced to an envelope
 * or a token reply, with the caller's verdict on the transport as one condition of success. The
 * firmware helpers check an image URL, derive its checksum URL and compare the digest.
 */
#include "CloudWire.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace cloudwire {

namespace {
// Longer lifetimes are cut to this, so the expiry arithmetic stays far from overflow.
constexpr qint64 kMaxTokenLifetimeS = 366ll * 24 * 3600;
} // namespace

QByteArray percentEncode(const QByteArray &value)
{
    // Qt's default set is exactly RFC 3986's unreserved characters, with upper-case hex.
    return value.toPercentEncoding();
}

QByteArray encodeForm(const QMap<QString, QByteArray> &fields)
{
    // QMap iterates in key order, so b="x y" and a="1&2" give "a=1%262&b=x%20y" whatever the order
    // of insertion.
    QByteArray body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it != fields.cbegin())
            body += '&';
        body += it.key().toUtf8();
        body += '=';
        body += percentEncode(it.value());
    }
    return body;
}

QVariantMap jsonObject(const QByteArray &content, bool *isObject)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(content, &err);
    const bool object = err.error == QJsonParseError::NoError && doc.isObject();
    if (isObject)
        *isObject = object;
    return object ? doc.object().toVariantMap() : QVariantMap();
}

Envelope parseEnvelope(bool transportOk, const QByteArray &content)
{
    Envelope env;
    const QVariantMap map = jsonObject(content, &env.json);
    const QVariant error = map.value(QStringLiteral("error"));
    const QVariant status = map.value(QStringLiteral("status"));
    // An "error" that is plain text or a number also prevents success, yet leaves env.error empty,
    // because toMap() converts only objects.
    env.success = transportOk && error.isNull() && status.toString() == QLatin1String("ok");
    env.body = map.value(QStringLiteral("body")).toMap();
    env.error = error.toMap();
    return env;
}

TokenReply parseTokenReply(bool transportOk, const QByteArray &content)
{
    TokenReply reply;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(content, &err);
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    const QJsonValue error = obj.value(QLatin1String("error"));
    const bool errorNull = error.isUndefined() || error.isNull();
    // Set without regard to transportOk: OAuth2 servers send a refusal with an HTTP error status,
    // and the caller must still tell it from a network failure.
    reply.idFail = !errorNull;
    const QJsonValue token = obj.value(QLatin1String("access_token"));
    // A call with an empty token can only be refused: without one, nothing is granted.
    reply.ok = transportOk && errorNull && token.isString() && !token.toString().isEmpty();
    if (!reply.ok)
        return reply;
    reply.token = token.toString().toUtf8();
    const QJsonValue expires = obj.value(QLatin1String("expires_in"));
    if (expires.isDouble()) {
        // The range is checked on the double, before the cast, because converting an out-of-range
        // double to qint64 is undefined. 10800.9 becomes 10800, and 1e12 is cut to 31622400.
        const double s = expires.toDouble();
        if (std::isfinite(s) && s > 0)
            reply.expiresIn = s >= double(kMaxTokenLifetimeS) ? kMaxTokenLifetimeS : qint64(s);
    }
    return reply;
}

bool firmwareUrlAccepted(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QUrl md5UrlFor(const QUrl &imageUrl)
{
    return QUrl::fromEncoded(imageUrl.toEncoded() + ".md5", QUrl::StrictMode);
}

bool md5TextMatches(const QByteArray &md5Text, const QByteArray &image)
{
    // Without a space the whole text is the word, and trimming removes its line end. A text that
    // starts with a space gives an empty word, which never matches.
    const qsizetype space = md5Text.indexOf(' ');
    const QByteArray word = (space < 0 ? md5Text : md5Text.left(space)).trimmed();
    return word == QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();
}

} // namespace cloudwire
