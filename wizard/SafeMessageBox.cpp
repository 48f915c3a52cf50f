#include "SafeMessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

#include "DeviceManager.h"
#include "HttpsLinks.h"
#include "TextFit.h"

namespace {

SafeMessageBox::Runner &currentRunner()
{
    static SafeMessageBox::Runner runner;
    return runner;
}

int runModally(SafeMessageBox &box)
{
    return box.QMessageBox::exec();
}

// The one guarded run of every box: the station's restart signals are held while the box is
// open and delivered as it closes. held tells whether one was delivered.
int runGuarded(SafeMessageBox &box, DeviceManager *deviceManager, bool *held)
{
    // A box's labels open their links themselves, past the https-only opener of the pages
    // (the informative label is made only when its text is set, so they are looked for here).
    // A box's texts stay as they are while it is open: one without a link is no tab stop at
    // all, and is not read as focusable.
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->openExternalLinks())
            routeLinksThroughHttps(label);
        if (!holdsLink(label))
            label->setFocusPolicy(Qt::NoFocus);
    }
    if (deviceManager)
        deviceManager->deferSignals(true);
    const SafeMessageBox::Runner runner = currentRunner();
    const int result = runner ? runner(box) : runModally(box);
    *held = deviceManager && deviceManager->deferSignals(false);
    return result;
}

int staticBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
              DeviceManager *deviceManager, QMessageBox::StandardButtons buttons,
              QMessageBox::StandardButton defaultButton)
{
    SafeMessageBox box(icon, title, text, deviceManager, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    bool held = false;
    const int pressed = runGuarded(box, deviceManager, &held);
    return held ? 0 : pressed;
}

} // namespace

SafeMessageBox::SafeMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                               DeviceManager *manager, QMessageBox::StandardButtons buttons,
                               QWidget *parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags), deviceManager(manager)
{
    setObjectName(QStringLiteral("safeMessageBox"));
}

int SafeMessageBox::exec()
{
    bool held = false;
    const int result = runGuarded(*this, deviceManager, &held);
    return held ? -1 : result;
}

int SafeMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                             DeviceManager *deviceManager, QMessageBox::StandardButtons buttons,
                             QMessageBox::StandardButton defaultButton)
{
    return staticBox(Critical, parent, title, text, deviceManager, buttons, defaultButton);
}

int SafeMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                DeviceManager *deviceManager, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    return staticBox(Information, parent, title, text, deviceManager, buttons, defaultButton);
}

int SafeMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                             DeviceManager *deviceManager, QMessageBox::StandardButtons buttons,
                             QMessageBox::StandardButton defaultButton)
{
    return staticBox(Question, parent, title, text, deviceManager, buttons, defaultButton);
}

int SafeMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                            DeviceManager *deviceManager, QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton defaultButton)
{
    return staticBox(Warning, parent, title, text, deviceManager, buttons, defaultButton);
}

bool SafeMessageBox::event(QEvent *event)
{
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fitTextWidth(); // the toolkit has just sized the box again
    return handled;
}

void SafeMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    focusDefaultButton();
    fitTextWidth();
}

void SafeMessageBox::focusDefaultButton()
{
    // Without a default button of its own, the box's first button in its tab order is the one
    // the toolkit focuses, and a focused button of a dialog is its default.
    QAbstractButton *target = defaultButton();
    const QList<QAbstractButton *> own = buttons();
    for (QWidget *w = nextInFocusChain(); !target && w && w != this; w = w->nextInFocusChain()) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (button && own.contains(button) && button->isVisibleTo(this) && button->isEnabled())
            target = button;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void SafeMessageBox::fitTextWidth()
{
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QLayout *grid = layout();
    if (!label || !label->wordWrap() || !grid)
        return;
    grid->setGeometry(rect());
    const int offset = label->contentsRect().width() - width();
    int most = width() / 3;
    if (const QScreen *s = screen())
        most = qMin(most, s->availableGeometry().width() - width());
    const int w = widthWithoutLoneCharacter({label}, {offset}, width(), qMax(0, most));
    if (w == width())
        return;
    const int h = grid->hasHeightForWidth() ? grid->totalHeightForWidth(w)
                                            : grid->totalMinimumSize().height();
    setFixedSize(w, h);
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

void SafeMessageBox::setRunner(Runner runner)
{
    currentRunner() = std::move(runner);
}
