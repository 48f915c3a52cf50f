/*
 * Fills the deployment settings from environment variables, falling back on compiled-in defaults.
 * Plain texts, secrets and links each have their own reader, which differ in what they do with the
 * variable or its value after reading it. Extra certificate authorities come from a file named by
 * a variable; their PEM text is kept and parsed only on request. Missing cloud settings do not
 * stop loading: a separate method names them in a notice.
 */
#include "DeploymentSettings.h"

#include "CloudLog.h"
#include "DeploymentDefaults.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

namespace {

const qint64 kMaxCaFileBytes = 1 << 20;

// A set variable wins over the default, even when it is empty (that is how a default is
// switched off).
QByteArray fromEnv(const char *name, const char *fallback)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray(fallback);
}

QString textFromEnv(const char *name, const char *fallback)
{
    // Trimming comes after the choice, so a variable holding only spaces counts as empty and
    // switches the default off too.
    return QString::fromUtf8(fromEnv(name, fallback)).trimmed();
}

// A secret is taken out of the environment once read, so that no child process (a browser
// opened for a link) inherits it; the value taken stays here for every later read.
QByteArray takeSecret(const char *name, const char *fallback)
{
    // The map outlives the call because the variable is gone after the first read. The lock keeps
    // reading, storing and unsetting together, so a second thread cannot find the variable removed
    // but its value not yet stored.
    static QMutex lock;
    static QHash<QByteArray, QByteArray> taken;
    QMutexLocker locker(&lock);
    if (qEnvironmentVariableIsSet(name)) {
        // A variable set again later replaces the value taken before at the next read.
        taken.insert(name, qgetenv(name).trimmed());
        qunsetenv(name);
    }
    // An empty value that was taken is still an entry, so it keeps the default switched off on
    // later reads as well.
    const auto it = taken.constFind(name);
    return it != taken.constEnd() ? *it : QByteArray(fallback).trimmed();
}

bool isHttpsUrl(const QString &text)
{
    // Strict mode rejects malformed text, where Qt's default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// An address the wizard shows as a link: only https reaches the user (an empty value switches
// the link off, as for every setting).
QString linkFromEnv(const char *name, const char *fallback)
{
    const QString value = textFromEnv(name, fallback);
    if (value.isEmpty() || isHttpsUrl(value))
        return value;
    qCWarning(lcCloudHttp).noquote()
        << name << "is not an https address; the built-in address is used instead";
    return QString::fromUtf8(fallback).trimmed();
}

} // namespace

DeploymentSettings DeploymentSettings::builtIn()
{
    // The environment is not consulted here, and the certificate fields keep their initial values.
    DeploymentSettings s;
    s.apiHost = QString::fromUtf8(ORVALON_DEFAULT_API_HOST);
    s.apiMgtKey = QByteArray(ORVALON_DEFAULT_API_MGT_KEY);
    s.apiClientSecret = QByteArray(ORVALON_DEFAULT_API_CLIENT_SECRET);
    s.webAppHost = QString::fromUtf8(ORVALON_DEFAULT_WEBAPP_HOST);
    s.firmwareHost = QString::fromUtf8(ORVALON_DEFAULT_FW_HOST);
    s.supportUrl = QString::fromUtf8(ORVALON_DEFAULT_SUPPORT_URL);
    s.signupUrl = QString::fromUtf8(ORVALON_DEFAULT_SIGNUP_URL);
    return s;
}

DeploymentSettings DeploymentSettings::fromEnvironment()
{
    DeploymentSettings s;
    s.apiHost = textFromEnv("ORVALON_API_HOST", ORVALON_DEFAULT_API_HOST);
    s.apiMgtKey = takeSecret("ORVALON_API_MGT_KEY", ORVALON_DEFAULT_API_MGT_KEY);
    s.apiClientSecret = takeSecret("ORVALON_API_CLIENT_SECRET", ORVALON_DEFAULT_API_CLIENT_SECRET);
    s.webAppHost = textFromEnv("ORVALON_WEBAPP_HOST", ORVALON_DEFAULT_WEBAPP_HOST);
    s.firmwareHost = textFromEnv("ORVALON_FW_HOST", ORVALON_DEFAULT_FW_HOST);
    s.supportUrl = linkFromEnv("ORVALON_SUPPORT_URL", ORVALON_DEFAULT_SUPPORT_URL);
    s.signupUrl = linkFromEnv("ORVALON_SIGNUP_URL", ORVALON_DEFAULT_SIGNUP_URL);

    const QString caFile = qEnvironmentVariable("ORVALON_EXTRA_CA_CERTIFICATES");
    if (!caFile.isEmpty()) {
        QFile f(caFile);
        // A file over 1 MiB is not read at all, so it ends in the same warning as one that cannot
        // be opened. The limit on read() still holds if the file grows after the size check.
        if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxCaFileBytes)
            s.extraCaPem = f.read(kMaxCaFileBytes);
        if (s.extraCaPem.trimmed().isEmpty()) {
            s.extraCaPem.clear();
            qCWarning(lcCloudHttp) << "no certificate authority read from" << caFile;
        } else {
            // Set only when the file gave some text; whether that text holds a certificate is not
            // checked here.
            s.extraCaSource = caFile;
        }
    }
    return s;
}

QList<QSslCertificate> DeploymentSettings::extraCaCertificates() const
{
    // Text without a PEM certificate gives an empty list, the same result as no text.
    return extraCaPem.isEmpty() ? QList<QSslCertificate>()
                                : QSslCertificate::fromData(extraCaPem, QSsl::Pem);
}

QString DeploymentSettings::missingCloudSettingsNotice() const
{
    QStringList missing;
    if (apiHost.isEmpty())
        missing << QStringLiteral("ORVALON_API_HOST");
    if (apiMgtKey.isEmpty())
        missing << QStringLiteral("ORVALON_API_MGT_KEY");
    if (apiClientSecret.isEmpty())
        missing << QStringLiteral("ORVALON_API_CLIENT_SECRET");
    if (missing.isEmpty())
        return QString();
    // Taking the last name out first lets the rest be joined by commas: three names read "A, B and
    // C are", two read "A and B are". With a single name the list is now empty, which below
    // selects "is".
    const QString last = missing.takeLast();
    const QString names = missing.isEmpty()
                              ? last
                              : missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("orvalon-wizard: ") + names +
           (missing.isEmpty() ? QStringLiteral(" is") : QStringLiteral(" are")) +
           QStringLiteral(" not set; the cloud cannot be reached (see README, \"Deployment "
                          "settings\")");
}
