#pragma once
// OwedCommand: a station command that a caller still owes the station before its session ends,
// known to whoever ends the session.
//
// A factory test's stop is owed from the moment its test is to be stopped until it went out
// or was given up, held meanwhile behind the command before it. The window's close must know
// of it: it lets the stop go out before it releases the station's Wi-Fi and disconnects, and
// when its bounds end first it ends the stop, which then says in its own log why.
//
// Contract:
//  - An OwedCommand is a direct child of the DeviceManager it is owed through (madeFor() and
//    of() find it there, and only there), so the close sees it whether its caller (a dialog) is
//    still open or gone.
//  - isOwed(): the command is still to be handed over (held, or given again after a drop).
//    Once handed over it is no longer owed: it runs as the manager's command, which the close
//    awaits as any other.
//  - handedOver() when it goes to the worker, settled() once it is no longer owed in any way
//    (out and ended, or given up). Both are signals of this object: the window's restart, which
//    cuts the signals DeviceManager declares, does not cut them.
//  - sessionEnds(): the session ends now (the close's bounds are over); nothing of the command
//    goes out any more. settled() follows at once.
//  GUI thread only.

#include <QList>
#include <QObject>

class OwedCommand : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOwed() const = 0;
    virtual void sessionEnds() = 0;

    // Every command made for manager, owed or not: its direct children.
    static QList<OwedCommand *> madeFor(const QObject *manager)
    {
        return manager->findChildren<OwedCommand *>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Those still owed.
    static QList<OwedCommand *> of(const QObject *manager)
    {
        QList<OwedCommand *> owed;
        for (OwedCommand *c : madeFor(manager))
            if (c->isOwed())
                owed.append(c);
        return owed;
    }

signals:
    void handedOver();
    void settled();
};
