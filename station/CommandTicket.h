#pragma once
// CommandTicket: passes on to one caller the drop report of the station commands it gave, and
// no other.
//
// DeviceManager gives every command hand-over an identity (DeviceManager::lastTicket()) and a
// drop report carries it (commandDropped(command, ticket)). A ticket keeps the identities of
// the hand-overs its caller's last give() began and passes on the drop of those alone, so a
// caller never takes another caller's drop (or a drop of an earlier command of its own with the
// same code) for its own.
//
// Contract:
//  - give(call): call runs DeviceManager command slots (usually one). The hand-overs the call
//    begins are the ticket's from now on; what the ticket held before is forgotten, and a drop
//    of it that is still on its way is not passed on. A call that began no hand-over (no slot
//    called, or a slot that refuses before its hand-over) leaves the ticket holding nothing.
//  - give() answers false when the call began no hand-over or one of its hand-overs is already
//    known to be dropped (its report still comes, as dropped(), from the event loop); true
//    otherwise. True does not mean handed over: a command that waits for the keep-alive's ping,
//    and one refused while the station is disconnected, answer true too.
//  - dropped(command) comes at most once per give(), for the first of its hand-overs reported
//    lost, from the event loop (never from inside give()), with its device_cmd_t code. The
//    ticket then holds nothing: a further drop of the same call is not passed on.
//  - The result is the caller's own signal. On its result, or when it stops waiting for another
//    reason (it leaves, it is reset), the caller calls forget(): nothing of that command is
//    passed on afterwards.
//  - A command refused while the station is disconnected, or lost with the station, is not
//    reported (DeviceManager leaves it to the loss path): the ticket then holds it until the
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
    void forget() { first = last = 0; }

signals:
    void dropped(int command);

private slots:
    void commandDropped(int command, quint64 ticket);

private:
    DeviceManager *deviceManager;
    // The identities of the hand-overs held, first to last; 0 and 0: none.
    quint64 first = 0;
    quint64 last = 0;
};
