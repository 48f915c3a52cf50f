#pragma once
// Everything a wizard test logs, kept so the test can show that no secret reached a log line.
//
// install() turns on the debug output of the areas that see secrets (cloud requests, the
// station, the statistics, the wizard) and keeps every message of the process from then on;
// messages of warning level and above still reach the previous handler.

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

class LogCapture
{
public:
    static void install()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("cloud.*.debug=true\n"
                                                        "station*.debug=true\n"
                                                        "stats.debug=true\n"
                                                        "wizard*.debug=true\n"));
        state().previous = qInstallMessageHandler(&LogCapture::handler);
    }

    static QStringList lines()
    {
        QMutexLocker lock(&state().mutex);
        return state().lines;
    }

    // Where any of the secrets (raw, or as a form or a URL carries it) occurs in the texts:
    // one description per hit, naming the secret by its position in the list and showing the
    // text with the secret masked, so the report itself leaks nothing.
    static QStringList leaks(const QStringList &texts, const QList<QByteArray> &secrets)
    {
        QStringList found;
        for (int i = 0; i < secrets.size(); ++i) {
            const QByteArray &secret = secrets[i];
            if (secret.isEmpty())
                continue;
            const QList<QByteArray> forms = {secret, secret.toPercentEncoding(),
                                             QUrl::toPercentEncoding(QString::fromUtf8(secret))};
            for (const QString &t : texts) {
                for (const QByteArray &form : forms) {
                    const QString f = QString::fromUtf8(form);
                    if (t.contains(f)) {
                        found << QStringLiteral("secret %1 in: ").arg(i) +
                                     QString(t).replace(f, QStringLiteral("***")).left(300);
                        break;
                    }
                }
            }
        }
        found.removeDuplicates();
        return found;
    }

private:
    struct State
    {
        QMutex mutex;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        {
            QMutexLocker lock(&state().mutex);
            state().lines << QString::fromLatin1(context.category ? context.category : "") +
                                 QLatin1Char(' ') + msg;
        }
        if (type != QtDebugMsg && type != QtInfoMsg && state().previous)
            state().previous(type, context, msg);
    }
};
