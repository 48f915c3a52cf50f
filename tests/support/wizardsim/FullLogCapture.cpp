/*
 * Collects the process's log in one shared list behind a mutex and searches it for secrets. The
 * constructor empties the list and hooks Qt's message handler, capture() appends from whichever
 * thread logs, and lines() hands out a copy for secretsInLog() to scan.
 */
#include "FullLogCapture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QUrl>

namespace {

QMutex captureLock;
QStringList captured;
QtMessageHandler previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&captureLock);
        captured << QString::fromUtf8(context.category ? context.category : "default") +
                        QStringLiteral(": ") + message;
    }
    // Debug lines are only captured: with every category on they would drown the test log.
    if (previous && type != QtDebugMsg && type != QtInfoMsg)
        previous(type, context, message);
}

} // namespace

FullLogCapture::FullLogCapture()
{
    {
        QMutexLocker locker(&captureLock);
        captured.clear();
    }
    // Hooked before the debug rules are switched on, so the extra lines meet capture() and not the
    // earlier handler.
    previous = qInstallMessageHandler(capture);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
}

FullLogCapture::~FullLogCapture()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    previous = nullptr;
}

QStringList FullLogCapture::lines() const
{
    QMutexLocker locker(&captureLock);
    return captured;
}

QList<QByteArray> FullLogCapture::secretsIn(const QByteArray &text,
                                            const QList<QByteArray> &secrets)
{
    QList<QByteArray> found;
    for (const QByteArray &secret : secrets) {
        // Any text contains the empty string, so an empty secret would be reported every time.
        if (secret.isEmpty())
            continue;
        // A secret a/b is looked for as a/b, a%2Fb, 612f62 and 612F62; the first form found lists
        // it once.
        const QList<QByteArray> forms = {secret, QUrl::toPercentEncoding(QString::fromUtf8(secret)),
                                         secret.toHex(), secret.toHex().toUpper()};
        for (const QByteArray &form : forms)
            if (text.contains(form)) {
                found << secret;
                break;
            }
    }
    return found;
}

QList<QByteArray> FullLogCapture::secretsInLog(const QList<QByteArray> &secrets) const
{
    return secretsIn(lines().join(QLatin1Char('\n')).toUtf8(), secrets);
}
