#include "WaitTextFocus.h"

#include <QApplication>
#include <QInputMethod>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>

// QWidget::clearFocus tells the bus that the widget losing the focus is focused, and a screen
// reader reads it again; the toolkit's own switch of the focus widget, as when the window loses
// the keys, tells it nothing.
#include <private/qapplication_p.h>

namespace {

// Long enough for an answer that comes at once, short enough that a listener hears the wait
// before wondering what happens.
constexpr int kUsualDelayMs = 400;

int &delayOverride()
{
    static int ms = -1;
    return ms;
}

std::vector<WaitTextFocus *> &instances()
{
    static std::vector<WaitTextFocus *> all;
    return all;
}

// The focus leaves w for nothing, without a word to the bus; disabling or hiding w afterwards
// moves nothing.
void letGo(QWidget *w)
{
    if (w->hasFocus()) {
        if (w->testAttribute(Qt::WA_InputMethodEnabled))
            QGuiApplication::inputMethod()->commit();
        QApplicationPrivate::setFocusWidget(nullptr, Qt::OtherFocusReason);
    }
    // No longer the application's focus widget: this only forgets it as its window's.
    w->clearFocus();
}

} // namespace

WaitTextFocus::WaitTextFocus(QWidget *scope, std::function<bool()> isIdle)
    : QObject(scope), owner(scope), idle(std::move(isIdle))
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &WaitTextFocus::settle);
    instances().push_back(this);
}

WaitTextFocus::~WaitTextFocus()
{
    auto &all = instances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void WaitTextFocus::hold(QLabel *waitText, QWidget *from)
{
    drop();
    if (!waitText)
        return;
    const QWidget *scope = from ? from : owner;
    QWidget *current = owner->window()->focusWidget();
    if (current && current != waitText && (current == scope || scope->isAncestorOf(current)))
        letGo(current);
    if (waitText->hasFocus())
        return;
    text = waitText;
    shown = waitText->text();
    timer.start(delay());
}

void WaitTextFocus::drop()
{
    timer.stop();
    text.clear();
}

void WaitTextFocus::settle()
{
    QLabel *waitText = text;
    text.clear();
    if (!waitText || waitText->text() != shown || shown.isEmpty())
        return;
    QWidget *window = owner->window();
    if (!waitText->isVisibleTo(window) || !owner->isVisible() || !idle())
        return;
    // A box over the window has the keys: the text would be read as the box closes.
    const QWidget *active = QApplication::activeWindow();
    if (active && active != window)
        return;
    waitText->setFocus(Qt::OtherFocusReason);
}

int WaitTextFocus::delay()
{
    return delayOverride() < 0 ? kUsualDelayMs : delayOverride();
}

void WaitTextFocus::setDelay(int ms)
{
    delayOverride() = ms;
}

void WaitTextFocus::settlePending()
{
    const std::vector<WaitTextFocus *> all = instances();
    for (WaitTextFocus *w : all)
        if (w->timer.isActive()) {
            w->timer.stop();
            w->settle();
        }
}
