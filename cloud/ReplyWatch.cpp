#include "ReplyWatch.h"

#include "CloudWire.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <algorithm>

namespace {

QString duration(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) + QStringLiteral(" s")
                          : QString::number(ms) + QStringLiteral(" ms");
}

bool toolkitOk(const QNetworkReply *rep)
{
    const int status = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return rep->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

} // namespace

ReplyWatch::ReplyWatch(QNetworkReply *reply, int idle, const Bounds &b)
    : QObject(reply), rep(reply), idleMs(idle), bounds(b)
{
    // Made before anyone else links to the reply, so each check runs before the handlers.
    connect(rep, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            tlsErrors << e.errorString();
    });
    // An announced size over the cap is judged as the head arrives: a stalled body would
    // otherwise wait for the inactivity time-out, and a large one be read up to the cap.
    connect(rep, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant announced = rep->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid())
            checkCap(received, announced.toLongLong());
    });
    connect(rep, &QNetworkReply::downloadProgress, this, &ReplyWatch::onProgress);
    connect(rep, &QNetworkReply::finished, this, &ReplyWatch::onFinished);
    if (bounds.maxRedirects >= 0) {
        // Counted here as they are followed: the toolkit's own count is not the one meant.
        connect(rep, &QNetworkReply::redirected, this, [this] {
            if (++redirects > bounds.maxRedirects)
                fail(QStringLiteral("more than %1 redirects").arg(bounds.maxRedirects));
        });
    }
    if (bounds.deadlineMs > 0) {
        deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("no end within ") + duration(bounds.deadlineMs)); });
        deadline->start(bounds.deadlineMs);
    }
    if (bounds.floorBytesPerS > 0 && bounds.floorWindowMs > 0) {
        rateTick = new QTimer(this);
        rateTick->setInterval(std::max(1, bounds.floorWindowMs / kRateSteps));
        connect(rateTick, &QTimer::timeout, this, &ReplyWatch::sampleRate);
        rateTick->start();
    }
}

ReplyWatch *ReplyWatch::of(const QNetworkReply *reply)
{
    return reply ? reply->findChild<ReplyWatch *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ReplyWatch::ok(const QNetworkReply *reply)
{
    const ReplyWatch *w = of(reply);
    return (!w || !w->failed()) && toolkitOk(reply);
}

QByteArray ReplyWatch::content(QNetworkReply *reply)
{
    const ReplyWatch *w = of(reply);
    if ((w && w->failed()) || !reply->isOpen())
        return QByteArray();
    return w && w->bounds.capBytes > 0 ? reply->read(w->bounds.capBytes) : reply->readAll();
}

void ReplyWatch::fail(const QString &cause)
{
    if (failed() || dropped)
        return;
    own = cause;
    if (rep->isRunning())
        rep->abort(); // onFinished says it
    else
        say({own, own});
}

void ReplyWatch::drop()
{
    dropped = true;
    if (rep->isRunning())
        rep->abort();
}

void ReplyWatch::sampleRate()
{
    // The toolkit spaces its progress reports out; what waits to be read is as recent as it
    // gets (the client reads a reply once it has ended).
    received = std::max(received, rep->bytesAvailable());
    samples.append(received);
    if (samples.size() > kRateSteps + 1)
        samples.removeFirst();
    const qint64 floorBytes = bounds.floorBytesPerS * bounds.floorWindowMs / 1000;
    if (samples.size() == kRateSteps + 1 && received - samples.first() < floorBytes)
        fail(QStringLiteral("under ") + QString::number(bounds.floorBytesPerS) +
             QStringLiteral(" bytes/s over ") + duration(bounds.floorWindowMs));
}

void ReplyWatch::onProgress(qint64 got, qint64 total)
{
    received = got;
    // The toolkit's last report may come once the reply has ended, the whole of a small reply
    // in it: fail() makes that reply a failure all the same.
    checkCap(got, total);
}

void ReplyWatch::checkCap(qint64 got, qint64 total)
{
    if (bounds.capBytes > 0 && (got > bounds.capBytes || total > bounds.capBytes))
        fail(QStringLiteral("reply over ") + QString::number(bounds.capBytes) +
             QStringLiteral(" bytes"));
}

void ReplyWatch::onFinished()
{
    if (deadline)
        deadline->stop();
    if (rateTick)
        rateTick->stop();
    if (dropped)
        return;
    if (failed()) {
        QString text = own;
        if (rep->error() != QNetworkReply::NoError) // the abort of a reply still running
            text +=
                QStringLiteral(", ") +
                QString::fromLatin1(
                    QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(rep->error()));
        say({own, text});
        return;
    }
    const Cause cause = toolkitCause();
    if (!cause.kind.isEmpty())
        say(cause);
}

ReplyWatch::Cause ReplyWatch::toolkitCause() const
{
    if (toolkitOk(rep))
        return {};
    // The cloud itself refused (a login, a token, a method) and said why in its "error": the
    // caller acts on that, and it is no failure to reach the cloud.
    if (rep->operation() == QNetworkAccessManager::PostOperation && rep->isOpen() &&
        !cloudwire::jsonObject(rep->peek(std::max<qint64>(bounds.capBytes, 1)))
             .value(QStringLiteral("error"))
             .isNull())
        return {};
    const QNetworkReply::NetworkError error = rep->error();
    QStringList kind;
    QStringList text;
    if (error == QNetworkReply::OperationCanceledError) {
        // Nothing of this watch ended it: the toolkit's inactivity time-out did.
        kind << QStringLiteral("no data for ") + duration(idleMs);
        text << kind.last();
    } else {
        const int status = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0) {
            kind << QStringLiteral("HTTP ") + QString::number(status);
            // The reason phrase is the server's own text: said, but no cause of its own.
            text << kind.last() + QLatin1Char(' ') +
                        rep->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        }
        if (!tlsErrors.isEmpty()) {
            kind << tlsErrors.join(QStringLiteral("; "));
            text << kind.last();
        }
    }
    // The toolkit's error by its name: its text may hold the URL, query and all.
    if (error != QNetworkReply::NoError) {
        kind << QString::fromLatin1(
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
        text << kind.last();
    }
    return {kind.join(QStringLiteral(", ")), text.join(QStringLiteral(", "))};
}

void ReplyWatch::say(const Cause &cause)
{
    if (said || dropped)
        return;
    said = true;
    emit failureFound(rep->url(), cause);
}
