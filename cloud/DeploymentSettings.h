#pragma once
// Deployment settings of the cloud client and the wizard: hosts, addresses and the two secrets
// shared with the maker's cloud.
//
// Each value has a build-time default (a CMake cache variable, see cloud/settings.cmake) and a
// run-time override by an environment variable; a set variable wins, even when empty. The
// management key and the OAuth2 client secret have no default in the source tree: a build
// without them talks to the cloud only once they are given at run time, and every call that
// needs a missing secret fails without sending anything.
//
//   setting          CMake cache variable             environment variable
//   apiHost          ORVALON_API_HOST                 ORVALON_API_HOST
//   apiMgtKey        ORVALON_API_MGT_KEY              ORVALON_API_MGT_KEY
//   apiClientSecret  ORVALON_API_CLIENT_SECRET        ORVALON_API_CLIENT_SECRET
//   webAppHost       ORVALON_WEBAPP_HOST              ORVALON_WEBAPP_HOST
//   firmwareHost     ORVALON_FW_HOST                  ORVALON_FW_HOST
//   supportUrl       ORVALON_SUPPORT_URL              ORVALON_SUPPORT_URL
//   signupUrl        ORVALON_SIGNUP_URL               ORVALON_SIGNUP_URL
//   extra CAs        (none)                           ORVALON_EXTRA_CA_CERTIFICATES (a PEM file)
//
// Hosts are "name" or "name:port", without a scheme; the two addresses are whole https URLs
// (another address is replaced by its default, and a line on cloud.http says so). The two
// secrets are taken out of the environment when first read, so that child processes do not
// inherit them; later reads in the process give the values taken. The secrets never reach a
// log line (see CloudLog.h).

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

struct DeploymentSettings
{
    QString apiHost;
    QByteArray apiMgtKey;
    QByteArray apiClientSecret;
    QString webAppHost;
    QString firmwareHost;
    QString supportUrl;
    QString signupUrl;
    // Certificate authorities (PEM text) added to the system's trust anchors for every TLS
    // connection of the cloud client. Kept as text: parsing it loads the TLS library, which
    // nothing needs before the first https request (the cloud client parses it then).
    QByteArray extraCaPem;
    // Where extraCaPem came from, for messages (the file name), or empty.
    QString extraCaSource;

    // The certificates of extraCaPem (none when it holds none). Loads the TLS library.
    QList<QSslCertificate> extraCaCertificates() const;

    // The build-time defaults, with no environment applied.
    static DeploymentSettings builtIn();
    // builtIn() with every set environment variable applied; the extra CA file is read here
    // (its bytes only). A CA file that cannot be read, is empty or larger than 1 MiB adds
    // nothing and says so on the cloud.http category; one that holds no certificate says so
    // on the first https request.
    static DeploymentSettings fromEnvironment();

    // The one line a start prints when a setting the cloud needs is empty (the API host, the
    // management key, the client secret), naming them and the README section; empty when
    // none is missing.
    QString missingCloudSettingsNotice() const;
};
