#include "DeploymentSettings.h"

#include "CloudLog.h"
#include "DeploymentDefaults.h"

#include <QFile>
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
    return QString::fromUtf8(fromEnv(name, fallback)).trimmed();
}

} // namespace

DeploymentSettings DeploymentSettings::builtIn()
{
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
    s.apiMgtKey = fromEnv("ORVALON_API_MGT_KEY", ORVALON_DEFAULT_API_MGT_KEY).trimmed();
    s.apiClientSecret =
        fromEnv("ORVALON_API_CLIENT_SECRET", ORVALON_DEFAULT_API_CLIENT_SECRET).trimmed();
    s.webAppHost = textFromEnv("ORVALON_WEBAPP_HOST", ORVALON_DEFAULT_WEBAPP_HOST);
    s.firmwareHost = textFromEnv("ORVALON_FW_HOST", ORVALON_DEFAULT_FW_HOST);
    s.supportUrl = textFromEnv("ORVALON_SUPPORT_URL", ORVALON_DEFAULT_SUPPORT_URL);
    s.signupUrl = textFromEnv("ORVALON_SIGNUP_URL", ORVALON_DEFAULT_SIGNUP_URL);

    const QString caFile = qEnvironmentVariable("ORVALON_EXTRA_CA_CERTIFICATES");
    if (!caFile.isEmpty()) {
        QFile f(caFile);
        if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxCaFileBytes)
            s.extraCaPem = f.read(kMaxCaFileBytes);
        if (s.extraCaPem.trimmed().isEmpty()) {
            s.extraCaPem.clear();
            qCWarning(lcCloudHttp) << "no certificate authority read from" << caFile;
        } else {
            s.extraCaSource = caFile;
        }
    }
    return s;
}

QList<QSslCertificate> DeploymentSettings::extraCaCertificates() const
{
    return extraCaPem.isEmpty() ? QList<QSslCertificate>()
                                : QSslCertificate::fromData(extraCaPem, QSsl::Pem);
}
