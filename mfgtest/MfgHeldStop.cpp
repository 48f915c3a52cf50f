#include "MfgHeldStop.h"

#include "DeviceManager.h"
#include "MfgLog.h"

MfgHeldStop *MfgHeldStop::owe(DeviceManager *manager, std::function<void()> call, QObject *owner)
{
    return new MfgHeldStop(manager, std::move(call), owner);
}

MfgHeldStop *MfgHeldStop::carried(DeviceManager *manager, const QObject *asker)
{
    const QList<MfgHeldStop *> stops =
        manager->findChildren<MfgHeldStop *>(QString(), Qt::FindDirectChildrenOnly);
    for (MfgHeldStop *s : stops)
        if (s->state != State::Done && s->owner != asker)
            return s;
    return nullptr;
}

MfgHeldStop::MfgHeldStop(DeviceManager *m, std::function<void()> c, QObject *o)
    : OwedCommand(m), manager(m), call(std::move(c)), owner(o), connection(m->connectionNumber())
{
    setObjectName(QStringLiteral("mfgHeldStop"));
    // QThread's own signal: the window's restart cuts only those DeviceManager declares.
    connect(manager, &QThread::finished, this, &MfgHeldStop::look);
    // Declared by DeviceManager, so a restart may cut it: the look at each tick then finds the
    // connection gone. Heard here it comes before the manager marks the link down.
    connect(manager, &DeviceManager::mfgError, this, &MfgHeldStop::mfgError);
    connect(&poll, &QTimer::timeout, this, &MfgHeldStop::look);
    poll.start(kPollMs);
    retry.setSingleShot(true);
    retry.setInterval(kStopRetryMs);
    connect(&retry, &QTimer::timeout, this, &MfgHeldStop::look);
    QTimer::singleShot(kLifeMs, this, [this] {
        if (state == State::Held)
            giveUp("not out within " + QByteArray::number(kLifeMs) + " ms");
    });
}

void MfgHeldStop::release()
{
    ownerHolds = false;
    look();
}

void MfgHeldStop::settle()
{
    finish();
}

void MfgHeldStop::leave(bool linkLost)
{
    if (state == State::Done)
        return;
    owner = nullptr;
    ownerHolds = false;
    if (linkLost && state == State::Held) {
        giveUp("the station link was lost");
        return;
    }
    qCInfo(lcMfgTest, "the closed test dialog's stop goes on by itself (%s)",
           state == State::Out ? "handed over" : "held");
    look();
}

void MfgHeldStop::sessionEnds()
{
    if (state != State::Held)
        return;
    giveUp(connectionLost() ? "the station link was lost"
                            : "the window closed, and the station stays in its test mode");
}

void MfgHeldStop::mfgError(bool mfgOnly)
{
    // A test command's own failure keeps the link: the stop still goes after it. A loss while
    // the stop's own command runs leaves it unknown whether the station got it.
    if (!mfgOnly)
        giveUp("the station link was lost");
}

bool MfgHeldStop::connectionLost() const
{
    return !manager->isConnected() || manager->connectionNumber() != connection;
}

void MfgHeldStop::look()
{
    switch (state) {
    case State::Done:
        return;
    case State::Out:
        // The stop's own command has ended; a link lost meanwhile ended it (its loss is
        // reported before the worker's end).
        if (manager->isBusy())
            return;
        if (connectionLost()) {
            giveUp("the station link was lost");
            return;
        }
        if (!owner)
            qCInfo(lcMfgTest, "the closed test dialog's stop went out (attempt %d)", attempts);
        finish();
        return;
    case State::Held:
        if (connectionLost()) {
            giveUp("the station link was lost");
            return;
        }
        if (ownerHolds || retry.isActive() || manager->isBusy())
            return;
        handOver();
        return;
    }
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
        giveUp("dropped " + QByteArray::number(attempts) + " times");
        emit givenUp();
        return;
    }
    retry.start();
}

void MfgHeldStop::giveUp(const QByteArray &why)
{
    if (state == State::Done)
        return;
    qCWarning(lcMfgTest, "the test's stop was given up: %s%s", why.constData(),
              owner ? "" : " (its dialog has closed)");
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
