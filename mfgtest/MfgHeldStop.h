#pragma once
// MfgHeldStop: the one home of a factory test's stop, from the moment the stop is owed to its
// end, whether the test dialog is open or gone.
//
// The manager drops a command handed over while another still runs, so a stop is never given
// blindly. It is:
//  - Held while the command before it runs (a start the station is slow to answer), and while
//    its dialog says it still waits for that command's reply (until its release(), or that
//    command's end: commandBeforeEnded()). It is handed over at the first look that finds the
//    manager idle: the worker's end (QThread::finished, which the window's restart does not
//    cut), the look after a release, a retry, or the poll every kPollMs. Only this object
//    waits for the idle manager: its dialog says what happened (the reply came, the start never
//    reached the station) whenever it happens.
//  - Handed over only to an idle manager, so the outcome is known at once: the worker started
//    it (the manager's lastStartedTicket() is the hand-over's own), or it was refused or
//    dropped. A refused stop is held again and given again kStopRetryMs later (never sooner:
//    the poll and the worker's end meanwhile leave it held), kStopAttempts hand-overs in all; a
//    drop report is never needed to tell, so one the window's restart cut is never taken for
//    "went out".
//  - Out once the worker took it (handedOver()); done when its dialog has the stop's reply
//    (replied()) or at the end of that command, or given up when the link was lost before that
//    end (the station may never have got it).
//  - Bound to the station connection it was made for (DeviceManager::connectionNumber()):
//    once that connection is lost nothing of the stop is sent, whatever the window's restart
//    cut in between (it cuts the signals DeviceManager declares, mfgError() and the drop
//    reports among them), also when a station is plugged in again meanwhile.
//  - Given up when the attempts are spent (the test may still run: givenUp(true), so the
//    dialog offers Stop again) or it is not out within kLifeMs (givenUp(true) while its
//    connection is up, givenUp(false) once it is lost), on the loss of its connection
//    (givenUp(false)), and when the window's close ends the session first (sessionEnds()).
//    Every give-up is logged in the "mfgtest" category and says why; a stop that went out after
//    its dialog closed is logged as information.
//  - Ended quietly when its dialog gives the stop again (owe() for the same owner takes the
//    earlier one's place, which its owner no longer hears) and when the start it was held for
//    never reached the station (startNeverRan()).
// Every end emits settled(), which the dialog hears too. A stop whose dialog has gone (leave())
// is "carried": a new dialog then starts no test and takes no test failure for its own until
// it has ended. The object is a child of the DeviceManager (the window's close finds it there,
// OwedCommand.h) and deletes itself when done. GUI thread only.

#include <QPointer>
#include <QTimer>

#include <functional>

#include "OwedCommand.h"
#include "stn_reply.h"

class DeviceManager;

class MfgHeldStop : public OwedCommand
{
    Q_OBJECT
public:
    static constexpr int kStopAttempts = 20;
    static constexpr int kStopRetryMs = 100;
    // The command before the stop (at most two requests, each within the reply wait), then the
    // stop's own two requests.
    static constexpr int kLifeMs = 4 * int(STN_REPLY_TIMEOUT_MS);
    static constexpr int kPollMs = 250;

    // The stop of owner's test is owed from now on, held for the owner until its release()
    // (the owner connects to the signals first, then releases it when it awaits nothing more).
    // A stop the owner still owed before ends quietly: this one takes its place. call is the
    // station call alone (one DeviceManager test slot; it must not refer to the owner: it may
    // run after the owner has gone); it is always given.
    static MfgHeldStop *owe(DeviceManager *manager, std::function<void()> call, QObject *owner);
    // The stop of an earlier dialog still under way for manager (not asker's), or null.
    static MfgHeldStop *carried(DeviceManager *manager, const QObject *asker);

    // The owner has the reply of the command before: the stop goes once the manager is idle.
    void release();
    // The command the owner held the stop for never reached the station: nothing to stop. A
    // stop still held ends without a word.
    void startNeverRan();
    // The owner has the stop's own reply: done.
    void replied();
    // The owner goes: the stop goes on by itself, unless a loss reported in the same delivery
    // (mfgError(false), before the manager has marked the link down) gives it up.
    void leave();

    bool isHeld() const { return state == State::Held; }
    bool isOut() const { return state == State::Out; }
    // Held, and its connection still up: it may yet go out.
    bool mayGoOut() const { return state == State::Held && !connectionLost(); }
    bool isOwed() const override { return state == State::Held; }
    void sessionEnds() override;

signals:
    // The command before the stop has ended while the stop was held (the worker's end found
    // the manager idle): every reply of it has come, and a reply the owner still awaits will
    // not (the command was dropped, or the station changed its interface).
    void commandBeforeEnded();
    // The stop will not go out. testMayRun: the station link is up and the test may still run
    // (the owner offers its stop again). settled() follows.
    void givenUp(bool testMayRun);

private:
    MfgHeldStop(DeviceManager *manager, std::function<void()> call, QObject *owner);
    void workerEnded();
    void look();
    void mfgError(bool mfgOnly);
    void handOver();
    bool connectionLost() const;
    void giveUp(const QByteArray &why, bool testMayRun);
    void finish();

    enum class State { Held, Out, Done };
    DeviceManager *manager;
    std::function<void()> call;
    QPointer<QObject> owner;
    bool ownerHolds = true;
    quint64 connection;
    int attempts = 0;
    State state = State::Held;
    QTimer poll;
    QTimer retry;
};
