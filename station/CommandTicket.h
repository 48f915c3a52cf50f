#pragma once
// CommandTicket: one caller's wait for the station command it gave, its result or its drop.
//
// DeviceManager gives every command hand-over an identity (DeviceManager::lastTicket()) and a
// drop report carries it (commandDropped(command, ticket)). A ticket keeps the identities of
// the hand-overs its caller made and passes on the drop of those alone, so a caller never
// takes another caller's drop (or a drop of an earlier command of its own with the same code)
// for its own.
//
// Contract:
//  - give(call): call runs DeviceManager command slots (usually one). Every hand-over the call
//    begins is this ticket's from now on; what the ticket awaited before is forgotten, its drop
//    no longer passed on. A call that began no hand-over (a slot refused by its own rule, or
//    no slot called) leaves the ticket awaiting nothing.
//  - give() answers whether the command was handed over or waits for the keep-alive's ping:
//    false when nothing was handed over or its drop is already known (its report still comes,
//    as dropped(), from the event loop).
//  - dropped(command) comes once per awaited hand-over that was lost, from the event loop
//    (never from inside give()), with its device_cmd_t code. The ticket then awaits nothing.
//  - The result is the caller's own signal: on its result the caller calls settle(), after
//    which nothing of that command is passed on. forget() is the same when the caller stops
//    waiting for another reason (it leaves, it is reset).
//  - A command refused while the station is disconnected, or lost with the station, is not
//    reported (DeviceManager leaves it to the loss path): the ticket then awaits it until the
//    caller gives again or forgets.
//  - The link to DeviceManager's report is made on each give(), so a window that cut every
//    connection of the manager (its restart) does not leave a ticket deaf. GUI thread only.

#include <QObject>

#include <functional>

class DeviceManager;

class CommandTicket : public QObject
{
    Q_OBJECT
public:
    explicit CommandTicket(DeviceManager *manager, QObject *parent = nullptr);

    bool give(const std::function<void()> &call);
    // Whether a hand-over of the last give() is still awaited (neither dropped nor settled).
    bool isAwaiting() const { return last != 0; }
    void settle() { first = last = 0; }
    void forget() { settle(); }

signals:
    void dropped(int command);

private slots:
    void commandDropped(int command, quint64 ticket);

private:
    DeviceManager *deviceManager;
    // The identities of the awaited hand-overs, first to last; 0 and 0: none.
    quint64 first = 0;
    quint64 last = 0;
};
