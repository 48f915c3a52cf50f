#pragma once
// ReplyWatch: the bounds of one reply of the cloud client, and why the reply failed.
//
// ApiManager makes one for each reply it creates, as a child of the reply, so it ends with the
// reply. It owns the reply's bounds:
// - a deadline: the request ends within deadlineMs of its start;
// - a floor rate (the firmware image): the reply fails once less than floorBytesPerS came in
//   over the last floorWindowMs, judged over that whole window (bytes that came before the
//   first sample count in the first window);
// - a byte cap: what the reply announces or brings may not pass capBytes; the announced size
//   is checked as the head arrives, what came at each of the toolkit's progress reports, the
//   last one included, which can come once the reply has ended (a small reply arrives whole
//   before its size is reported): a cause given then still makes the reply a failure;
// - a number of redirects the reply may follow.
// A bound that is crossed aborts the reply with its cause (fail()). A reply with a cause is a
// failed exchange whatever the toolkit reports of it: ok() is false and content() empty, so its
// handler reports failure as for any failed exchange; the content of another failed exchange
// (an HTTP error with the cloud's JSON error) is still there to read.
//
// Saying: a reply's failure is said at most once, through failureFound(), and never for a reply
// dropped by its sender: when it ends with a cause or a failure of the toolkit (the cloud's own
// refusal with its JSON error excepted: the caller shows that), or when its handler later
// gives a cause for content that came whole but is no answer (fail() on an ended reply).
//
// Thread: the reply's (the GUI thread).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkReply;
class QTimer;

class ReplyWatch : public QObject
{
    Q_OBJECT
public:
    struct Bounds
    {
        qint64 capBytes = 0;       // 0: no cap
        int deadlineMs = 0;        // 0: no deadline
        qint64 floorBytesPerS = 0; // 0 (or no window): no floor
        int floorWindowMs = 0;
        int maxRedirects = -1; // -1: as many as the request's redirect policy follows
    };

    // Why a reply failed: kind is what tells one cause from another (an HTTP status by its
    // code), text what is said (the status with its reason phrase).
    struct Cause
    {
        QString kind;
        QString text;
    };

    // The floor's window is sampled this many times (kRateSteps + 1 samples span a window).
    static constexpr int kRateSteps = 6;

    // idleMs: the inactivity time-out the reply was sent with, for its cause.
    ReplyWatch(QNetworkReply *reply, int idleMs, const Bounds &bounds);

    // The watch of a reply; null for a reply no ApiManager created.
    static ReplyWatch *of(const QNetworkReply *reply);
    // The exchange worked: no cause of the watch, no network error and an HTTP success status
    // (a redirect that was not followed is a failure).
    static bool ok(const QNetworkReply *reply);
    // What a reply brought, never more than its cap; empty for a reply with a cause.
    static QByteArray content(QNetworkReply *reply);

    // Ends the reply as failed for cause, or, once it has ended, makes it a failure and says
    // so. The first cause given stands.
    void fail(const QString &cause);
    // Ends the reply without saying anything: its sender gave it up.
    void drop();
    bool failed() const { return !own.isEmpty(); }

    // One sample of the floor's window; its timer takes kRateSteps a window.
    void sampleRate();

signals:
    // The one saying of this reply's failure.
    void failureFound(const QUrl &url, const ReplyWatch::Cause &cause);

private:
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void checkCap(qint64 got, qint64 total);
    Cause toolkitCause() const;
    void say(const Cause &cause);

    QNetworkReply *rep;
    const int idleMs;
    const Bounds bounds;
    QString own; // the cause this watch gave
    QStringList tlsErrors;
    int redirects = 0;
    bool dropped = false;
    bool said = false;
    qint64 received = 0;
    QList<qint64> samples{0};
    QTimer *deadline = nullptr;
    QTimer *rateTick = nullptr;
};
