#include "MfgHeldStop.h"

#include <algorithm>

#include "CommandTicket.h"
#include "DeviceManager.h"

Q_LOGGING_CATEGORY(lcMfgTest, "mfgtest")

void MfgHeldStop::carry(DeviceManager *manager, CommandTicket *ticket, std::function<void()> call,
                        bool handedOver, int attempts)
{
    new MfgHeldStop(manager, ticket, std::move(call), handedOver, attempts);
}

bool MfgHeldStop::isCarried(DeviceManager *manager)
{
    const QList<MfgHeldStop *> stops =
        manager->findChildren<MfgHeldStop *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(stops.cbegin(), stops.cend(), [](const MfgHeldStop *s) { return !s->done; });
}

MfgHeldStop::MfgHeldStop(DeviceManager *m, CommandTicket *t, std::function<void()> c,
                         bool handedOver, int made)
    : QObject(m), manager(m), ticket(t), call(std::move(c)), inFlight(handedOver), attempts(made)
{
    setObjectName(QStringLiteral("mfgHeldStop"));
    ticket->setParent(this);
    connect(ticket, &CommandTicket::dropped, this, &MfgHeldStop::dropped);
    connect(manager, &DeviceManager::finished, this, &MfgHeldStop::look);
    connect(manager, &DeviceManager::mfgError, this, &MfgHeldStop::mfgError);
    // A window that cuts every connection of the manager (its restart) leaves this object deaf
    // to finished(): the look every kPollMs still sees the worker idle.
    connect(&poll, &QTimer::timeout, this, &MfgHeldStop::look);
    poll.start(kPollMs);
    QTimer::singleShot(kLifeMs, this, [this] {
        giveUp(QByteArray("not out within " + QByteArray::number(kLifeMs) + " ms").constData());
    });
    qCInfo(lcMfgTest, "the closed test dialog's stop goes on by itself (%s)",
           inFlight ? "handed over" : "held");
}

void MfgHeldStop::look()
{
    if (done || manager->isBusy())
        return;
    if (!inFlight) {
        handOver();
        return;
    }
    // A drop report of the stop was posted before the worker went idle: it comes first.
    QMetaObject::invokeMethod(this, &MfgHeldStop::confirm, Qt::QueuedConnection);
}

void MfgHeldStop::handOver()
{
    if (!manager->isConnected()) {
        giveUp("the station link was lost");
        return;
    }
    inFlight = true;
    ++attempts;
    // A refusal while connected is reported (dropped()); one while disconnected is not.
    if (!ticket->give(call) && !manager->isConnected())
        giveUp("the station link was lost");
}

void MfgHeldStop::confirm()
{
    if (done || !inFlight || manager->isBusy())
        return;
    qCInfo(lcMfgTest, "the closed test dialog's stop went out (attempt %d)", attempts);
    finish();
}

void MfgHeldStop::dropped()
{
    if (done || !inFlight)
        return;
    inFlight = false;
    if (attempts >= kStopAttempts) {
        giveUp(QByteArray("dropped " + QByteArray::number(attempts) + " times").constData());
        return;
    }
    QTimer::singleShot(kStopRetryMs, this, &MfgHeldStop::look);
}

void MfgHeldStop::mfgError(bool mfgOnly)
{
    // A test command's own failure keeps the link: the stop still goes after it.
    if (!mfgOnly)
        giveUp("the station link was lost");
}

void MfgHeldStop::giveUp(const char *why)
{
    if (done)
        return;
    qCWarning(lcMfgTest, "the closed test dialog's stop was given up: %s", why);
    finish();
}

void MfgHeldStop::finish()
{
    done = true;
    poll.stop();
    call = {};
    ticket->forget();
    disconnect(manager, nullptr, this, nullptr);
    deleteLater();
}
