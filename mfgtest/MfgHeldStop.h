#pragma once
// MfgHeldStop: the stop of a factory test that outlives its dialog.
//
// The close's bounds free the operator, not the stop. When the test dialog goes while its stop
// still waits for the command before it (a start the station is slow to answer), or was handed
// over with its drop report still possible, the dialog hands the stop to an MfgHeldStop and is
// deleted as usual. The stop then goes on by itself:
//  - Held: it is handed over once the worker is idle after the command before it ended (the
//    worker's finished(), or a look every kPollMs), so whatever the station answers to that
//    command, or the link's own give-up of it, the stop and what its command sends after it
//    (the leave of the BT test mode) still go out.
//  - Handed over: done once the worker is idle again with no drop report of it come. A drop
//    holds it again; the attempts of the dialog and of this object together stay within
//    kStopAttempts.
//  - Nothing is sent once the station link is lost (mfgError(false), or the manager
//    disconnected when the stop is due): the stop is given up. It is given up too when it is not
//    out within kLifeMs. Every give-up is logged in the "mfgtest" category (no station identity,
//    no key).
//  - While a stop is carried for a manager, isCarried() is true: a new dialog on that manager
//    starts no test then (its start and this stop would be taken for one another), and takes
//    no test failure (mfgError(true)) for its own.
// The object is a child of the DeviceManager and deletes itself when done. GUI thread only.

#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <functional>

#include "stn_reply.h"

class CommandTicket;
class DeviceManager;

// The factory dialog's diagnostics: what a close gave up.
Q_DECLARE_LOGGING_CATEGORY(lcMfgTest)

class MfgHeldStop : public QObject
{
    Q_OBJECT
public:
    // A dropped stop is handed over again this often at most in all, the next try this long
    // after a drop that found the worker idle (otherwise at the worker's end).
    static constexpr int kStopAttempts = 20;
    static constexpr int kStopRetryMs = 100;
    // The command before the stop (at most two requests, each within the reply wait), then the
    // stop's own two requests.
    static constexpr int kLifeMs = 4 * int(STN_REPLY_TIMEOUT_MS);
    static constexpr int kPollMs = 250;

    // Takes the stop over: ticket (reparented here) carries its hand-overs, call is the station
    // call alone (it must not refer to the dialog), handedOver whether it is out already, with
    // attempts made so far.
    static void carry(DeviceManager *manager, CommandTicket *ticket, std::function<void()> call,
                      bool handedOver, int attempts);
    // Whether a stop of an earlier dialog is still carried for this manager.
    static bool isCarried(DeviceManager *manager);

private slots:
    void look();
    void dropped();
    void mfgError(bool mfgOnly);

private:
    MfgHeldStop(DeviceManager *manager, CommandTicket *ticket, std::function<void()> call,
                bool handedOver, int attempts);
    void handOver();
    void confirm();
    void giveUp(const char *why);
    void finish();

    DeviceManager *manager;
    CommandTicket *ticket;
    std::function<void()> call;
    bool inFlight;
    int attempts;
    bool done = false;
    QTimer poll;
};
