#include "WizardPage.h"

#include <QAccessible>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include "MyValidator.h"
#include "OrvalonWizard.h"
#include "WaitTextFocus.h"

namespace {

// The wizard-style values of QStyle::SH_WizardStyle.
constexpr int MacStyle = 2;
constexpr int AeroStyle = 3;

QString wizardText(const char *source)
{
    return QCoreApplication::translate("QWizard", source);
}

// A widget the keyboard can reach on page: shown with it, enabled, a tab stop.
bool reachable(const QWidget *w, const QWidget *page)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page);
}

// What the user types into or chooses with: not a command button, not the links of a text.
bool isInput(const QWidget *w)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->isCheckable();
    return !qobject_cast<const QLabel *>(w);
}

// Whether a listener hears a text for the label (a picture alone reads nothing).
bool readsText(QLabel *label)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
    return a && !a->text(QAccessible::Name)
                     .remove(QChar::ObjectReplacementCharacter)
                     .trimmed()
                     .isEmpty();
}

// Watches a text that holds the focus: when the window loses the keys (a box took them), the
// text is no longer the window's focus widget. It no longer has the focus then, so nothing is
// told to the bus.
class FocusReleaseOnDeactivate : public QObject
{
public:
    explicit FocusReleaseOnDeactivate(QWidget *text) : watched(text)
    {
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched && event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
            watched->removeEventFilter(this);
            if (!watched->hasFocus())
                watched->clearFocus();
        }
        return false;
    }

private:
    QWidget *watched;
};

} // namespace

WizardPage::WizardPage(QWidget *parent)
    : QWidget(parent), wizardStyle(style()->styleHint(QStyle::SH_WizardStyle, nullptr, this)),
      waitFocus(new WaitTextFocus(this, [this] { return focusIsIdle(); }))
{
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleLabel->setWordWrap(true);

    nextButton = new QPushButton(this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    setNextButtonText();
    connect(nextButton, &QPushButton::clicked, this, &WizardPage::nextClicked);

    cancelButton = new QPushButton(wizardText("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &WizardPage::exitClicked);
}

WizardPage::~WizardPage() = default;

void WizardPage::buildLayout(bool withNext, bool withCancel)
{
    if (!withNext && nextButton) {
        disconnect(nextButton, nullptr, this, nullptr);
        delete nextButton;
        nextButton = nullptr;
    }
    if (!withCancel && cancelButton) {
        disconnect(cancelButton, nullptr, this, nullptr);
        delete cancelButton;
        cancelButton = nullptr;
    }

    auto *buttons = new QHBoxLayout;
    if (cancelButton)
        buttons->addWidget(cancelButton, 0, Qt::AlignLeft | Qt::AlignBottom);
    buttons->addStretch(1);
    if (nextButton)
        buttons->addWidget(nextButton, 0, Qt::AlignRight | Qt::AlignBottom);

    auto *page = new QVBoxLayout;
    page->addWidget(titleLabel, 0, Qt::AlignTop);
    page->addLayout(createLayout(), 1);
    page->addLayout(buttons, 0);
    setLayout(page);
}

void WizardPage::buildLayoutLater(bool withNext, bool withCancel)
{
    layoutPending = true;
    pendingNext = withNext;
    pendingCancel = withCancel;
}

bool WizardPage::ensureLayout()
{
    if (!layoutPending)
        return false;
    layoutPending = false;
    buildLayout(pendingNext, pendingCancel);
    return true;
}

void WizardPage::setTitle(const QString &text)
{
    titleLabel->setText(QStringLiteral("<h2>") + text + QStringLiteral("</h2>"));
}

void WizardPage::setNextButtonText()
{
    if (!nextButton)
        return;
    if (wizardStyle == AeroStyle)
        nextButton->setText(wizardText("&Next"));
    else if (wizardStyle == MacStyle)
        nextButton->setText(wizardText("Continue"));
    else
        nextButton->setText(wizardText("&Next >"));
}

void WizardPage::setFinishButtonText()
{
    if (!nextButton)
        return;
    nextButton->setText(wizardStyle == MacStyle ? wizardText("Done") : wizardText("&Finish"));
}

QString WizardPage::nextButtonPlainText() const
{
    if (!nextButton)
        return QString();
    // Translations that cannot mark a letter of their own word carry the mnemonic in
    // parentheses ("次へ(&N) >"); quoted in a sentence, neither it nor the arrow (of either
    // width) belongs there.
    static const QRegularExpression mnemonic(
        QStringLiteral("\\s*[(\\x{FF08}]&[^)\\x{FF09}][)\\x{FF09}]"));
    QString text = nextButton->text();
    text.remove(mnemonic);
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('>'));
    text.remove(QChar(0xFF1E)); // the full-width arrow
    return text.trimmed();
}

void WizardPage::setNextValidator(MyValidator *v)
{
    if (nextButton && v)
        connect(v, &MyValidator::changed, nextButton, &QPushButton::setEnabled);
    nextValidator = v;
}

void WizardPage::setCancelValidator(MyValidator *v)
{
    if (cancelButton && v)
        connect(v, &MyValidator::changed, cancelButton, &QPushButton::setEnabled);
    cancelValidator = v;
}

void WizardPage::connectValidator(MyValidator *v, QWidget *w)
{
    if (v && w)
        connect(v, &MyValidator::changed, w, &QWidget::setEnabled);
}

void WizardPage::hideNextButton()
{
    hideWidget(nextButton);
}

void WizardPage::showNextButton()
{
    showWidget(nextButton);
}

void WizardPage::hideCancelButton()
{
    hideWidget(cancelButton);
}

void WizardPage::showCancelButton()
{
    showWidget(cancelButton);
}

void WizardPage::hideWidget(QWidget *w)
{
    if (w)
        w->setVisible(false);
}

void WizardPage::showWidget(QWidget *w)
{
    if (w)
        w->setVisible(true);
}

void WizardPage::focusNextButton()
{
    if (nextButton)
        nextButton->setFocus(Qt::OtherFocusReason);
}

void WizardPage::takeFocus()
{
    waitFocus->drop();
    // A page being prepared behind the one shown leaves the focus where it is.
    if (!isVisibleTo(window()))
        return;
    QWidget *current = window()->focusWidget();
    if (current && isAncestorOf(current) && reachable(current, this) && isInput(current))
        return;
    QWidget *target = nullptr;
    for (QWidget *w = nextInFocusChain(); w && w != this && !target; w = w->nextInFocusChain())
        if (isAncestorOf(w) && reachable(w, this) && isInput(w))
            target = w;
    if (!target && nextButton && nextButton->isEnabled() && nextButton->isVisibleTo(this))
        target = nextButton;
    // With nothing to press, what the page is doing is what a listener hears: its status, or
    // its title while the status is a picture alone. That text is most often a wait's, begun
    // as the page was entered: it takes the focus as a wait's text does, once it has lasted a
    // moment, and the focus the window had (the page left behind, an input of this page the
    // wait disabled) lets go without a word meanwhile. A wait that ends at once is then heard
    // only where the user goes on, never on a text already changed or emptied.
    if (!target && statusLine && statusLine->isVisibleTo(this)) {
        waitFocus->hold(readsText(statusLine) ? statusLine : titleLabel, window());
        return;
    }
    (target ? target : this)->setFocus(Qt::OtherFocusReason);
}

void WizardPage::holdFocusForWait(QLabel *status)
{
    QLabel *holder = status ? status : statusLine;
    if (!holder || !holder->isVisibleTo(this) || !isVisibleTo(window()))
        return;
    const QWidget *current = window()->focusWidget();
    if (current && current != this && !isAncestorOf(current))
        return;
    waitFocus->hold(holder);
}

void WizardPage::endVisit()
{
    ++visitNumber;
    waitFocus->drop();
}

std::unique_ptr<QObject> WizardPage::releaseTextFocusForBox()
{
    auto *text = qobject_cast<QLabel *>(window()->focusWidget());
    if (!text || !isAncestorOf(text))
        return nullptr;
    return std::make_unique<FocusReleaseOnDeactivate>(text);
}

bool WizardPage::focusIsIdle() const
{
    if (!isVisibleTo(window()))
        return false;
    const QWidget *current = window()->focusWidget();
    return !current || current == this || (isAncestorOf(current) && !reachable(current, this));
}

OrvalonWizard *WizardPage::wizard() const
{
    QWidget *stack = parentWidget();
    return stack ? qobject_cast<OrvalonWizard *>(stack->parentWidget()) : nullptr;
}

void WizardPage::initializePage()
{
    if (nextValidator)
        nextValidator->evaluate();
    if (cancelValidator)
        cancelValidator->evaluate();
}

void WizardPage::reinitializePage()
{
    initializePage();
}

void WizardPage::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // A button outside a dialog lets Return pass; here it presses the focused button, as Space
    // does and as Return does in a dialog, rather than Next behind it.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    if (enter && mods == Qt::NoModifier && focused && focused->isEnabled() &&
        isAncestorOf(focused)) {
        focused->click();
        return;
    }
    if (enter && mods == Qt::NoModifier && nextButton && nextButton->isVisible() &&
        nextButton->isEnabled() && !qobject_cast<QLineEdit *>(focusWidget())) {
        nextButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WizardPage::nextClicked()
{
    emit goToNextPage();
}

void WizardPage::exitClicked()
{
    emit requestQuit();
}
