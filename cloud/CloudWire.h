#pragma once
// Pure pieces of the cloud wire format: the url-encoded form, the JSON reply envelope, the token
// reply, the firmware URL rules and the MD5 text. No network, no event loop.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace cloudwire {

// A value percent-encoded as the form writes it: A-Z a-z 0-9 - . _ ~ kept, every other byte
// as %XX with upper-case hex (a space is %20, never +).
QByteArray percentEncode(const QByteArray &value);

// The form body: name=value pairs in ascending name order, joined by "&"; names are written as
// given (lower-case ASCII), values percent-encoded. An empty map gives an empty body.
QByteArray encodeForm(const QMap<QString, QByteArray> &fields);

// The content as a JSON object's map; empty when it is not a JSON object (a scalar, an array,
// invalid UTF-8, broken JSON). JSON null members are kept as null variants (test with isNull()).
// isObject, when given, says whether it was one (an empty object gives an empty map too).
QVariantMap jsonObject(const QByteArray &content, bool *isObject = nullptr);

struct Envelope
{
    bool success = false;
    bool json = false; // the content was a JSON object
    QVariantMap body;  // the "body" member when it is an object, else empty
    QVariantMap error; // the "error" member when it is an object, else empty
};
// transportOk: the exchange itself worked (no network error, HTTP 2xx). Success also needs a
// null (absent or JSON null) "error" and "status" exactly "ok". The maps are taken from the
// content whatever the outcome.
Envelope parseEnvelope(bool transportOk, const QByteArray &content);

struct TokenReply
{
    // transportOk, a JSON object, a null "error" and a non-empty text "access_token": anything
    // else (a proxy's or a captive portal's page answering 200) is no token.
    bool ok = false;
    bool idFail = false;  // the reply carried a non-null "error": the login was refused
    QByteArray token;     // "access_token"; empty unless ok
    qint64 expiresIn = 0; // "expires_in" in whole seconds; 0 when absent or not a JSON number
};
TokenReply parseTokenReply(bool transportOk, const QByteArray &content);

// A firmware image URL may be fetched only over https from a named host.
bool firmwareUrlAccepted(const QUrl &url);
// The MD5 text's URL: the image URL's fully encoded text with ".md5" at its very end (after any
// query part).
QUrl md5UrlFor(const QUrl &imageUrl);
// The MD5 text's first word (bytes before the first 0x20, trimmed at both ends) equals the
// image's digest in lower-case hex, byte for byte.
bool md5TextMatches(const QByteArray &md5Text, const QByteArray &image);

} // namespace cloudwire
