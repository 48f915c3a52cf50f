/*
 * Reads the manager's ticket counter before and after a call; the numbers issued in between form
 * the range that later drop reports are checked against.
 */
#include "CommandTicket.h"

#include "DeviceManager.h"

CommandTicket::CommandTicket(DeviceManager *manager, QObject *parent)
    : QObject(parent), deviceManager(manager)
{}

bool CommandTicket::give(const std::function<void()> &call)
{
    connect(deviceManager, &DeviceManager::commandDropped, this, &CommandTicket::commandDropped,
            Qt::UniqueConnection);
    const quint64 before = deviceManager->lastTicket();
    forget();
    if (call)
        call();
    const quint64 after = deviceManager->lastTicket();
    if (after == before)
        return false;
    first = before + 1;
    last = after;
    const quint64 lost = deviceManager->lastDroppedTicket();
    return lost < first || lost > last;
}

void CommandTicket::commandDropped(int command, quint64 ticket)
{
    // Ticket 0 needs its own test, since it would match the empty range 0 to 0.
    if (ticket == 0 || ticket < first || ticket > last)
        return;
    // Cleared before the signal, so a directly connected slot that gives again keeps its new
    // range.
    forget();
    emit dropped(command);
}
