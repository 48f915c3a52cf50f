#pragma once
// The focus during a wait: the input that had it gives it up without a word, so that
// disabling it walks the focus over nothing, and the text that names the wait takes it only
// once the wait has lasted a moment. A wait that ends at once (a station or a server that
// answers within that moment) is then never heard at all: a screen reader reads the focused
// object a moment after it is told, and would find the text already emptied, or showing a
// refusal that the field the focus goes back to reads again.
//
//   WaitTextFocus waitFocus(this, [this] { return nothingTakesKeys(); });
//   waitFocus.hold(statusLabel);   // before the inputs are disabled
//   ...                            // the wait ends: the owner gives the focus on, once
//
// The text takes the focus only while it still shows what it showed when the wait began, the
// owner is shown, and idle() says no widget took the keys meanwhile.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QWidget;

class WaitTextFocus : public QObject
{
public:
    WaitTextFocus(QWidget *scope, std::function<bool()> isIdle);
    ~WaitTextFocus() override;

    // Takes the focus off the focused widget of scope (unless it is text itself) and gives it to
    // text after delay(), if the wait is still on then. With from, the focus is let go when it
    // is anywhere in from (a page just entered takes it from the page it replaces).
    void hold(QLabel *text, QWidget *from = nullptr);
    // The wait ended: its text no longer takes the focus.
    void drop();
    bool pending() const { return timer.isActive(); }

    // How long a wait lasts before its text takes the focus (ms).
    static int delay();
    // For tests: a delay long enough that an answer surely comes first, or 0. Negative: the
    // usual one.
    static void setDelay(int ms);
    // For tests: every wait whose delay is still running reaches its end now.
    static void settlePending();

private:
    void settle();

    QWidget *owner;
    std::function<bool()> idle;
    QTimer timer;
    QPointer<QLabel> text;
    QString shown;
};
