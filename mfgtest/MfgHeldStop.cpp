#include "MfgHeldStop.h"

#include "DeviceManager.h"
#include "MfgLog.h"

namespace {

QList<MfgHeldStop *> stopsOf(const DeviceManager *manager)
{
    return manager->findChildren<MfgHeldStop *>(QString(), Qt::FindDirectChildrenOnly);
}

const QByteArray kLinkLost = QByteArrayLiteral("the station link was lost");

} // namespace

MfgHeldStop *MfgHeldStop::owe(DeviceManager *manager, std::function<void()> call, QObject *owner)
{
    // The owner gives its stop again (its earlier one was given up, or its reply is still
    // due): the earlier one ends, and the owner hears nothing more of it.
    for (MfgHeldStop *earlier : stopsOf(manager))
        if (earlier->state != State::Done && earlier->owner == owner) {
            QObject::disconnect(earlier, nullptr, owner, nullptr);
            earlier->finish();
        }
    return new MfgHeldStop(manager, std::move(call), owner);
}

MfgHeldStop *MfgHeldStop::carried(DeviceManager *manager, const QObject *asker)
{
    for (MfgHeldStop *s : stopsOf(manager))
        if (s->state != State::Done && s->owner != asker)
            return s;
    return nullptr;
}

MfgHeldStop::MfgHeldStop(DeviceManager *m, std::function<void()> c, QObject *o)
    : OwedCommand(m), manager(m), call(std::move(c)), owner(o), connection(m->connectionNumber())
{
    setObjectName(QStringLiteral("mfgHeldStop"));
    // QThread's own signal: the window's restart cuts only those DeviceManager declares.
    connect(manager, &QThread::finished, this, &MfgHeldStop::workerEnded);
    // Declared by DeviceManager, so a restart may cut it: the look at each tick then finds the
    // connection gone. Heard here it comes before the manager marks the link down.
    connect(manager, &DeviceManager::mfgError, this, &MfgHeldStop::mfgError);
    connect(&poll, &QTimer::timeout, this, &MfgHeldStop::look);
    poll.start(kPollMs);
    retry.setSingleShot(true);
    // A coarse timer may fire up to a twentieth early.
    retry.setTimerType(Qt::PreciseTimer);
    retry.setInterval(kStopRetryMs);
    connect(&retry, &QTimer::timeout, this, &MfgHeldStop::look);
    QTimer::singleShot(kLifeMs, this, [this] {
        if (state == State::Held)
            giveUp("not out within " + QByteArray::number(kLifeMs) + " ms", !connectionLost());
    });
}

void MfgHeldStop::release()
{
    ownerHolds = false;
    look();
}

void MfgHeldStop::startNeverRan()
{
    if (state == State::Held)
        finish();
}

void MfgHeldStop::replied()
{
    finish();
}

void MfgHeldStop::leave()
{
    if (state == State::Done)
        return;
    owner = nullptr;
    ownerHolds = false;
    // After the rest of this delivery: a loss that closed the dialog reaches this object's own
    // mfgError() only after the dialog's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (state == State::Done)
                return;
            qCInfo(lcMfgTest, "the closed test dialog's stop goes on by itself (%s)",
                   state == State::Out ? "handed over" : "held");
            look();
        },
        Qt::QueuedConnection);
}

void MfgHeldStop::sessionEnds()
{
    if (state != State::Held)
        return;
    giveUp(connectionLost() ? kLinkLost
                            : "the window closed, and the station stays in its test mode",
           false);
}

void MfgHeldStop::mfgError(bool mfgOnly)
{
    // A test command's own failure keeps the link: the stop still goes after it. A loss while
    // the stop's own command runs leaves it unknown whether the station got it.
    if (!mfgOnly)
        giveUp(kLinkLost, false);
}

bool MfgHeldStop::connectionLost() const
{
    return !manager->isConnected() || manager->connectionNumber() != connection;
}

void MfgHeldStop::workerEnded()
{
    // A queued end can come from a command that ended before the current one began. Every
    // reply of the ended command came before its end: the owner awaits none any more.
    if (state == State::Held && !manager->isBusy()) {
        ownerHolds = false;
        emit commandBeforeEnded();
    }
    look();
}

void MfgHeldStop::look()
{
    if (state == State::Done)
        return;
    // Out: its own command still runs. A link lost meanwhile ends it (the loss is reported
    // before the worker's end).
    if (state == State::Out && manager->isBusy())
        return;
    if (connectionLost()) {
        giveUp(kLinkLost, false);
        return;
    }
    if (state == State::Out) {
        if (!owner)
            qCInfo(lcMfgTest, "the closed test dialog's stop went out (attempt %d)", attempts);
        finish();
        return;
    }
    if (ownerHolds || retry.isActive() || manager->isBusy())
        return;
    handOver();
}

void MfgHeldStop::handOver()
{
    ++attempts;
    // The manager is idle and its connection the stop's own: the hand-over starts the worker
    // at once, or it is refused (or dropped) now.
    const quint64 before = manager->lastTicket();
    call();
    if (manager->lastTicket() != before && manager->lastStartedTicket() == manager->lastTicket()) {
        state = State::Out;
        emit handedOver();
        return;
    }
    if (attempts >= kStopAttempts) {
        giveUp("dropped " + QByteArray::number(attempts) + " times", true);
        return;
    }
    retry.start();
}

void MfgHeldStop::giveUp(const QByteArray &why, bool testMayRun)
{
    if (state == State::Done)
        return;
    qCWarning(lcMfgTest, "the test's stop was given up: %s%s", why.constData(),
              owner ? "" : " (its dialog has closed)");
    emit givenUp(testMayRun);
    finish();
}

void MfgHeldStop::finish()
{
    if (state == State::Done)
        return;
    state = State::Done;
    poll.stop();
    retry.stop();
    call = {};
    disconnect(manager, nullptr, this, nullptr);
    emit settled();
    deleteLater();
}
