#pragma once
// The cloud.http logging category and the one redaction helper every log line of the cloud
// client goes through: no password, token, key, secret or statistics text ever reaches a log.

#include <QByteArray>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcCloudHttp)

namespace cloudlog {

// The form as "name=value&..." for a log line. Only fields known to carry nothing secret keep
// their value; every other value (password, username, client_secret, mgtkey, access_token*,
// log, ...) is written as "<redacted>".
QString redactedForm(const QMap<QString, QByteArray> &fields);
// A URL for a log line: no user information, no query, no fragment.
QString redactedUrl(const QUrl &url);

} // namespace cloudlog
