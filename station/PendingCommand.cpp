#include "PendingCommand.h"

#include <utility>

PendingCommand::Decision PendingCommand::decide(bool workerBusy, bool runningIsPing) const
{
    if (!workerBusy)
        return Decision::Now;
    // A look and a command wait alike, behind the ping only and never behind a command.
    if (!runningIsPing || command() != 0)
        return Decision::Drop;
    return Decision::Park;
}

bool PendingCommand::park(int command, quint64 ticket, int guards, Step step)
{
    if (this->command() != 0)
        return false;
    entries.push_back(Entry{command, ticket, guards, std::move(step)});
    return true;
}

int PendingCommand::command() const
{
    // A command is always the last step kept.
    return entries.empty() ? 0 : entries.back().command;
}

PendingCommand::Entry PendingCommand::takeNext()
{
    Entry e = std::move(entries.front());
    entries.pop_front();
    return e;
}

int PendingCommand::clear(quint64 *ticket)
{
    const int forgotten = command();
    if (ticket)
        *ticket = forgotten ? entries.back().ticket : 0;
    entries.clear();
    return forgotten;
}
