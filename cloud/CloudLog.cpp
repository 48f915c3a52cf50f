/*
 * Turns form fields and URLs into text for log lines and defines the category those lines are
 * written under. A form field is judged by its name alone, and a URL loses the parts that usually
 * carry credentials.
 */
#include "CloudLog.h"

#include <QSet>
#include <QStringList>

Q_LOGGING_CATEGORY(lcCloudHttp, "cloud.http", QtInfoMsg)

namespace cloudlog {

QString redactedForm(const QMap<QString, QByteArray> &fields)
{
    // An allow-list: a field added later stays hidden until someone decides it may be shown.
    static const QSet<QString> shown = {
        QStringLiteral("client_id"), QStringLiteral("country"),    QStringLiteral("device_id"),
        QStringLiteral("fw"),        QStringLiteral("grant_type"), QStringLiteral("hw_version"),
        QStringLiteral("manual"),    QStringLiteral("module_id"),  QStringLiteral("modules"),
    };
    QStringList parts;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // The fields grant_type=password and username=bob come out as
        // "grant_type=password&username=<redacted>". Shown values are written plain, not
        // percent-encoded as in the request body.
        const QString value =
            shown.contains(it.key()) ? QString::fromUtf8(it.value()) : QStringLiteral("<redacted>");
        parts << it.key() + QLatin1Char('=') + value;
    }
    return parts.join(QLatin1Char('&'));
}

QString redactedUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace cloudlog
