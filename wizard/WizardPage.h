#pragma once
// The base of every wizard page: a title, a Next and a Cancel button driven by validators, and
// the three signals by which a page asks the window to go on, to jump or to quit. A page never
// switches pages itself.
//
// A concrete page's constructor calls buildLayout() once (createLayout() is pure, so the base
// cannot). initializePage() runs each time the page is about to be shown; overrides call the
// base last, which evaluates the validators.
//
// Queued results survive a disconnect: a result posted before the window cut a page's
// connections is still delivered. Each visit therefore has a number (beginVisit() in
// initializePage); a result slot that captured visit() when it started its request ignores
// the result unless isCurrentVisit() says it still belongs to this visit.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

class MyValidator;
class OrvalonWizard;
class QLayout;
class WaitTextFocus;

class WizardPage : public QWidget
{
    Q_OBJECT
public:
    explicit WizardPage(QWidget *parent = nullptr);
    ~WizardPage() override;

    void buildLayout(bool withNext, bool withCancel);
    // buildLayout(withNext, withCancel) left for later, once the concrete page is complete
    // (its constructor has run). The window builds it (ensureLayout) before it is first shown,
    // to size itself for every page, and in any case before the page's first initializePage().
    void buildLayoutLater(bool withNext, bool withCancel);
    // Builds a layout left for later; true when it did so now.
    bool ensureLayout();
    void setTitle(const QString &text);
    void setNextButtonText();
    void setFinishButtonText();
    QString nextButtonPlainText() const;
    void setNextValidator(MyValidator *v);
    void setCancelValidator(MyValidator *v);
    void connectValidator(MyValidator *v, QWidget *w);
    void hideNextButton();
    void showNextButton();
    void hideCancelButton();
    void showCancelButton();
    void hideWidget(QWidget *w);
    void showWidget(QWidget *w);
    void focusNextButton();
    // Puts the keyboard focus into the page while the window shows it: an input of the page
    // (what the user types into or ticks) that holds it keeps it; else the page's first input
    // in tab order, else Next, else the status line while shown (the title while it shows a
    // picture alone) as a wait's text: a moment later if still idle, the focus letting go of
    // whatever has it meanwhile without a word; else the page itself, so that keys reach this
    // page and never a page left behind or none. The window calls it on each page switch; a
    // page whose inputs come back after a wait calls it then, while focusIsIdle().
    void takeFocus();
    // True while the window shows the page and no widget takes keys for the user: the focus is
    // on nothing, on the page itself, or on a widget of the page that a wait disabled or hid.
    // A page whose inputs come back after a wait gives the focus only then, so a focus the
    // user moved meanwhile stays where it is.
    bool focusIsIdle() const;
    // The text that names what the page is waiting for; it holds the focus during a wait, so
    // a listener hears the wait and never the inputs as they are disabled.
    void setStatusLine(QLabel *line) { statusLine = line; }
    // Before inputs are disabled for a wait: the focus, while it is the page's, leaves the
    // input that has it without a word, and goes to status (else the status line) if the wait
    // is still on a moment later and nothing took it meanwhile; a wait that ends at once is not
    // heard. When the wait ends, takeFocus() or the page's own rule gives it on
    // (focusIsIdle() holds while nothing or a text has it).
    void holdFocusForWait(QLabel *status = nullptr);
    // Before a box opens over the page: a text of the page that holds the focus (a wait's)
    // gives up its place as the window's focus widget once the box has taken the keys, so the
    // window, given the keys back as the box closes, does not read it again; what the page
    // does after the box gives the focus on. Keep the result for as long as the box is open.
    [[nodiscard]] std::unique_ptr<QObject> releaseTextFocusForBox();
    OrvalonWizard *wizard() const;

    virtual void initializePage();
    virtual void reinitializePage();

    // The current visit's number; a new one begins with each beginVisit() and with the
    // window's restart (endVisit()), so results of an earlier visit can be told apart.
    quint64 visit() const { return visitNumber; }
    bool isCurrentVisit(quint64 v) const { return v == visitNumber; }
    void beginVisit() { ++visitNumber; }
    // Called by the window when it cuts the page off (restart, close): no result of the
    // visit in progress is acted on afterwards. Pages that hold more (timers, dialogs,
    // helper threads' links) override it and call the base.
    virtual void endVisit();

signals:
    void goToNextPage();
    void goToPage(WizardPage *page);
    void requestQuit();

protected slots:
    virtual void nextClicked();
    virtual void exitClicked();

protected:
    virtual QLayout *createLayout() = 0;
    // Return and Enter press the focused push button of the page, else a visible, enabled
    // Next, as in a dialog with a default button; a line edit keeps its own Return.
    void keyPressEvent(QKeyEvent *event) override;

    int wizardStyle;
    MyValidator *nextValidator = nullptr;
    MyValidator *cancelValidator = nullptr;
    QPushButton *nextButton = nullptr;   // objectName "nextButton"
    QPushButton *cancelButton = nullptr; // objectName "cancelButton"
    QLabel *titleLabel = nullptr;        // objectName "titleLabel"
    QLabel *statusLine = nullptr;

private:
    WaitTextFocus *waitFocus;
    quint64 visitNumber = 0;
    bool layoutPending = false;
    bool pendingNext = false;
    bool pendingCancel = false;
};
