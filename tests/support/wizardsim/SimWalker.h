#pragma once
// Walks the wizard through the simulated setup as a user would, and optionally photographs
// every page and every message box on the way (the screenshots tool).
//
// Boxes are answered through the SafeMessageBox runner: the box's default button, else the
// first of Yes, Ok, Retry, Open. Pages are driven by what a user sees: Next is pressed once it
// is enabled and the page has settled; the Wi-Fi page gets the first scanned network and its
// key; the account dialog gets the fake cloud's account; the naming row gets a name; the
// factory dialog is left by its Exit button. The walk ends with quitApp().
//
// A page is photographed whenever it shows another state (its title and status texts, the
// firmware box, the hidden-network fields, the key field, the static entry); the factory dialog
// once per tab; the account dialog when it opens and when it refuses a password.

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "SimSetup.h"

class InstallerWizard;
class QAbstractButton;
class QLineEdit;
class QListWidget;
class QWidget;
class SafeMessageBox;
struct SimNetwork;

class SimWalker : public QObject
{
    Q_OBJECT
public:
    // shotsDir empty: no pictures. answerBoxes false: the boxes are left to the runner already
    // installed (a test's preset answers).
    SimWalker(InstallerWizard &wizard, const QString &shotsDir, bool answerBoxes = true,
              QObject *parent = nullptr);
    ~SimWalker() override;

    // Starts answering boxes and driving pages.
    void start();

    // What the walk saw, in order: page class names and "box: <text start>".
    QStringList trail() const { return seen; }
    // Pictures written so far.
    int pictures() const { return shots; }
    // false: the desktop-shortcut box is unticked before the last Next (no shortcut is left).
    void setKeepShortcut(bool keep) { keepShortcut = keep; }
    // The network the walk joins (the first of the scan unless set).
    void setNetwork(const SimNetwork &net) { network = net; }
    // true: a wrong Wi-Fi key and a wrong password are typed first, and the right ones once
    // they were refused.
    void setWrongFirst(bool wrong) { wrongFirst = wrong; }
    // true: the station's stored Wi-Fi configuration is kept when the wizard offers to change
    // it (the walk goes on to the final page without the Wi-Fi page).
    void setKeepStoredWifi(bool keep) { keepStoredWifi = keep; }
    // false: the factory dialog is left open (the walk then stays on the factory page).
    void setLeaveFactory(bool leave) { leaveFactory = leave; }
    // true: the walk uses the keyboard where a user types: names, key, e-mail and password are
    // typed where the focus is (never into a named widget), Tab goes from the e-mail to the
    // password, the network is chosen with Tab and the arrow keys and Return on its row, and
    // Return stands for Next, Connect, OK and Associate. Every page shown is
    // checked to hold the focus. What did not land is done by hand so that the walk ends, and
    // noted in keyboardMisses().
    void setKeyboard(bool on) { keyboard = on; }
    QStringList keyboardMisses() const { return misses; }

private:
    int answerBox(SafeMessageBox &box);
    void tick();
    // The account dialog and the final page's naming row, when shown: filled and confirmed.
    bool driveDialog(QWidget *page);
    bool driveNaming(QWidget *page);
    // The Wi-Fi page: the walk's network chosen from the scan, its key typed, Connect.
    bool driveWifi(QWidget *page);
    // By keyboard: Tab into the list (or Home in the list that holds the focus with no row
    // chosen), the arrows down (or up) to the row, Return on it.
    void chooseByKeys(QListWidget *list, int row);
    // A hidden network: the box ticked, its name typed and searched, then its key and Connect.
    bool driveHidden(QWidget *page);
    // The key typed (a wrong one first when asked) and Connect pressed.
    void joinWithKey(QWidget *page);
    // The factory dialog: each tab photographed, then Exit.
    bool driveFactory(QWidget *page);
    void photograph(QWidget *widget, const QString &what);
    // Next, by Return where the focus is in keyboard mode, else clicked.
    void pressNext(QWidget *page);
    // The widget keys go to: the focus of the active (or modal) window, else that window.
    QWidget *focusTarget() const;
    void typeAtFocus(const QString &text);
    void keyAtFocus(Qt::Key key);
    // Types text where the focus is; when it did not land in edit, noted and set by hand.
    void typeInto(QLineEdit *edit, const QString &text, const QString &what);
    // edit holds text (typed where the focus is when it does not), then Return, which is to
    // press button; noted, and pressed by hand, when it did not.
    void typeAndReturn(QLineEdit *edit, const QString &text, QAbstractButton *button,
                       const QString &what);
    void checkFocusInPage();

    InstallerWizard *window;
    QDir dir;
    bool photographing;
    bool answering;
    bool keepShortcut = true;
    bool wrongFirst = false;
    bool leaveFactory = true;
    bool keepStoredWifi = false;
    bool keyboard = false;
    // The page shown last left the keys with nothing (a wait): the next widget of the window
    // that takes them must be in the page shown then.
    bool focusOwed = false;
    QStringList misses;
    SimNetwork network;
    QStringList seen;
    int shots = 0;
    QWidget *lastPage = nullptr;
    int settleTicks = 0;
    std::optional<QString> photographedState; // none: this page not photographed yet
    bool dialogPhotographed = false;
    bool refusalPhotographed = false;
    int keyTries = 0;      // Connect presses with a key
    int passwordTries = 0; // Associate presses
    int factoryTabsShot = 0;
};
