#pragma once
// What waits for the keep-alive ping: the slot steps that DeviceManager could not hand over
// because its worker was running only the ping (a ping that needs a link resend or meets a
// busy station outlasts the hand-over wait). They run, in the order given, as soon as the ping
// has ended, instead of being dropped.
//
// Contract:
//  - A step is kept with everything it needs: it must own copies of the slot's arguments (a
//    caller's buffer may be gone once the slot returns), never refer to them.
//  - Only the ping is waited behind. While the worker runs any other command, a step is
//    dropped as before (DeviceManager reports it with commandDropped).
//  - Steps that only look at the connection (no command, DEVICE_CMD_NONE) may wait behind one
//    another; at most one command waits, and it is the last step kept. A step given while a
//    command waits is not kept (decide() answers Drop): it could run only once that command
//    had ended, which is the worker's ordinary busy case, and letting it wait would let it
//    run in an order its caller never saw. So a second command is reported, never reordered.
//  - clear() forgets every step without running it (the station was lost: the loss path
//    answers for them, nothing is reported).
//  - Nothing here waits, locks or emits. GUI thread only (DeviceManager's hand-over lock is
//    held around every use that runs a step).

#include <QtGlobal>

#include <deque>
#include <functional>

class PendingCommand
{
public:
    // What a step does with the connection once the worker is idle; false when it refused
    // (the command then does not follow). command 0 (DEVICE_CMD_NONE): a look, no command.
    using Step = std::function<bool()>;
    struct Entry
    {
        int command = 0;
        quint64 ticket = 0; // the hand-over's identity (0 for a look)
        int guards = 0;
        Step step;
    };

    // How a hand-over that found the worker busy goes on.
    enum class Decision {
        Now,  // the worker is idle (the steps kept run first): hand over at once
        Park, // wait behind the ping
        Drop, // dropped (and reported when it is a command)
    };
    // workerBusy: the worker still runs after the hand-over's wait; runningIsPing: what it runs
    // is the keep-alive's ping.
    Decision decide(bool workerBusy, bool runningIsPing) const;

    // Keeps a step; false (nothing kept) when decide() would not park it.
    bool park(int command, quint64 ticket, int guards, Step step);
    bool isEmpty() const { return entries.empty(); }
    // The waiting command's code, 0 when only looks (or nothing) wait.
    int command() const;
    // The first step kept, taken out. Precondition: !isEmpty().
    Entry takeNext();
    // Forgets every step; returns the code of the command forgotten (0: none) and, in ticket
    // when given, its hand-over's identity.
    int clear(quint64 *ticket = nullptr);

private:
    std::deque<Entry> entries;
};
