#include "SimWalker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "FakeCloud.h"

#include "InstallerWizard.h"
#include "MessageCatalogue.h"
#include "SafeMessageBox.h"

namespace {

const int kTickMs = 100;
const int kSettleTicks = 6; // a page is photographed and driven once it has been still this long

// Key events that carry their text, so a character no key names (the fixture password's
// accented letter) is typed too.
void sendText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &up);
    }
}

// Types text into an empty, enabled, visible field; true when it did.
bool fill(QLineEdit *edit, const QString &text)
{
    if (!edit || !edit->isVisible() || !edit->isEnabled() || !edit->text().isEmpty())
        return false;
    sendText(edit, text);
    return true;
}

// Clicks a visible, enabled button; true when it did.
bool press(QAbstractButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// Sets a field to text as typed, replacing what it holds; true when it did.
bool retype(QLineEdit *edit, const QString &text)
{
    if (!edit || !edit->isVisible() || !edit->isEnabled())
        return false;
    if (edit->text() != text) {
        edit->clear();
        fill(edit, text);
    }
    return true;
}

// A wrong form of a secret: its characters reversed, so it keeps the length and the
// characters that make it a valid key or password, and is just not the right one.
QString wrongForm(const QByteArray &secret)
{
    QString text = QString::fromUtf8(secret);
    std::reverse(text.begin(), text.end());
    return text;
}

// What a page shows that is worth a picture of its own.
QString pageState(QWidget *page)
{
    QString state;
    for (const char *name : {"titleLabel", "statusLabel", "connectionStatusLabel", "fwHeadingLabel",
                             "staticStatusLabel"})
        if (auto *label = page->findChild<QLabel *>(QString::fromLatin1(name)))
            if (label->isVisible())
                state += label->text() + QLatin1Char('\n');
    for (const char *name :
         {"firmwareUpdater", "hiddenSsidEdit", "keyEdit", "staticIpWidget", "nameEdit"})
        if (auto *w = page->findChild<QWidget *>(QString::fromLatin1(name)))
            state += QLatin1String(w->isVisible() ? "+" : "-");
    return state;
}

QString fileSafe(QString text)
{
    for (QChar &c : text)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return text;
}

} // namespace

SimWalker::SimWalker(InstallerWizard &wizard, const QString &shotsDir, bool answerBoxes,
                     QObject *parent)
    : QObject(parent), window(&wizard), dir(shotsDir), photographing(!shotsDir.isEmpty()),
      answering(answerBoxes), network(simNetworks(SimScenario()).first())
{
    if (photographing)
        dir.mkpath(QStringLiteral("."));
}

SimWalker::~SimWalker()
{
    if (answering)
        SafeMessageBox::setRunner(SafeMessageBox::Runner());
}

void SimWalker::start()
{
    if (answering)
        SafeMessageBox::setRunner([this](SafeMessageBox &box) { return answerBox(box); });
    // The trail follows the page stack itself, so no page shown only briefly is missed.
    auto record = [this] {
        if (QWidget *page = window->pages()->currentWidget())
            seen << QString::fromLatin1(page->metaObject()->className());
    };
    connect(window->pages(), &QStackedWidget::currentChanged, this, record);
    // Once the switch has run to its end.
    connect(window->pages(), &QStackedWidget::currentChanged, this, &SimWalker::checkFocusInPage,
            Qt::QueuedConnection);
    // A page entered during a wait leaves the keys with nothing for a moment: the first widget
    // of the window that takes them then is judged instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (focusOwed && now && now->window() == window) {
            focusOwed = false;
            checkFocusInPage();
        }
    });
    record(); // the page shown first (or to be shown by show()) changes no index
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &SimWalker::tick);
    timer->start(kTickMs);
}

int SimWalker::answerBox(SafeMessageBox &box)
{
    seen << QStringLiteral("box: ") + box.text().left(60);
    if (photographing) {
        box.show();
        QCoreApplication::processEvents();
        photograph(&box, QStringLiteral("box"));
        box.hide();
        // As a window manager does when a box closes: its window is active again.
        window->activateWindow();
    }
    // "Do you want to change it?", asked of a working stored configuration.
    const QString changeStored = QString::fromUtf8(uiText(MessageId(71))).left(30);
    if (keepStoredWifi && box.text().contains(changeStored) && box.button(QMessageBox::No))
        return int(QMessageBox::No);
    if (QPushButton *def = box.defaultButton())
        return int(box.standardButton(def));
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Retry, QMessageBox::Open})
        if (box.button(b))
            return int(b);
    const QList<QAbstractButton *> buttons = box.buttons();
    return buttons.isEmpty() ? int(QMessageBox::NoButton)
                             : int(box.standardButton(buttons.first()));
}

void SimWalker::tick()
{
    QWidget *page = window->pages()->currentWidget();
    if (page != lastPage) {
        lastPage = page;
        settleTicks = 0;
        photographedState.reset();
        return;
    }
    if (++settleTicks != kSettleTicks)
        return;
    settleTicks = 0; // look again once the page has been still once more
    if (photographing) {
        const QString state = pageState(page);
        if (photographedState != state) {
            photographedState = state;
            photograph(window, QString::fromLatin1(page->metaObject()->className()));
        }
    }
    if (driveFactory(page) || driveDialog(page) || driveNaming(page) || driveWifi(page))
        return;
    if (!keepShortcut)
        if (auto *box = page->findChild<QCheckBox *>(QStringLiteral("shortcutBox")))
            if (box->isVisible() && box->isChecked())
                box->setChecked(false);
    pressNext(page);
}

void SimWalker::pressNext(QWidget *page)
{
    auto *next = page->findChild<QPushButton *>(QStringLiteral("nextButton"));
    if (!keyboard || !next || !next->isVisible() || !next->isEnabled()) {
        press(next);
        return;
    }
    keyAtFocus(Qt::Key_Return);
    if (window->pages()->currentWidget() == page && !window->isClosing()) {
        misses << QStringLiteral("Return on ") +
                      QString::fromLatin1(page->metaObject()->className());
        press(next);
    }
}

QWidget *SimWalker::focusTarget() const
{
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = QApplication::activeWindow();
    if (!top)
        top = window;
    QWidget *focus = top->focusWidget();
    return focus ? focus : top;
}

void SimWalker::typeAtFocus(const QString &text)
{
    sendText(focusTarget(), text);
}

void SimWalker::keyAtFocus(Qt::Key key)
{
    QTest::keyClick(focusTarget(), key);
}

void SimWalker::typeInto(QLineEdit *edit, const QString &text, const QString &what)
{
    typeAtFocus(text);
    if (edit->text() == text)
        return;
    misses << QStringLiteral("typed ") + what;
    edit->clear();
    fill(edit, text);
}

void SimWalker::typeAndReturn(QLineEdit *edit, const QString &text, QAbstractButton *button,
                              const QString &what)
{
    if (edit->text() != text)
        typeInto(edit, text, what);
    keyAtFocus(Qt::Key_Return);
    // The button's request disables the field.
    if (edit->isEnabled()) {
        misses << QStringLiteral("Return after the ") + what;
        press(button);
    }
}

void SimWalker::checkFocusInPage()
{
    if (!keyboard)
        return;
    QWidget *page = window->pages()->currentWidget();
    QWidget *focus = window->focusWidget();
    focusOwed = !focus;
    if (!focus)
        return;
    if (page && focus != page && !page->isAncestorOf(focus))
        misses << QStringLiteral("focus outside ") +
                      QString::fromLatin1(page->metaObject()->className());
}

bool SimWalker::driveFactory(QWidget *page)
{
    auto *dialog = page->findChild<QDialog *>(QStringLiteral("mfgTestDialog"));
    if (!dialog || !dialog->isVisible())
        return false;
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    if (photographing && tabs && factoryTabsShot < tabs->count()) {
        // One tab a look: a tab's start may talk to the station before it settles.
        if (tabs->currentIndex() != factoryTabsShot) {
            tabs->setCurrentIndex(factoryTabsShot);
            return true;
        }
        photograph(dialog, QStringLiteral("MfgTestDialog-") + tabs->tabText(factoryTabsShot));
        factoryTabsShot++;
        return true;
    }
    if (leaveFactory)
        press(dialog->findChild<QPushButton *>(QStringLiteral("exitButton")));
    return true;
}

bool SimWalker::driveDialog(QWidget *page)
{
    auto *dialog = page->findChild<QDialog *>(QStringLiteral("associationDialog"));
    if (!dialog || !dialog->isVisible())
        return false;
    if (photographing && !dialogPhotographed) {
        dialogPhotographed = true;
        photograph(dialog, QStringLiteral("AssociationDialog"));
    }
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
    if (!password || !password->isEnabled())
        return true; // the cloud is being asked
    if (photographing && passwordTries > 0 && !refusalPhotographed) {
        refusalPhotographed = true;
        photograph(dialog, QStringLiteral("AssociationDialog-refused"));
    }
    auto *email = dialog->findChild<QLineEdit *>(QStringLiteral("emailEdit"));
    auto *associate = dialog->findChild<QPushButton *>(QStringLiteral("associateButton"));
    const QString secret = wrongFirst && passwordTries == 0
                               ? wrongForm(FakeCloud::kUserPassword)
                               : QString::fromUtf8(FakeCloud::kUserPassword);
    if (keyboard) {
        if (email->text().isEmpty()) {
            typeInto(email, QString::fromUtf8(FakeCloud::kUserEmail), QStringLiteral("e-mail"));
            keyAtFocus(Qt::Key_Tab);
        }
        // A refused password is still there: typing replaces it.
        typeAndReturn(password, secret, associate, QStringLiteral("password"));
        passwordTries++;
        return true;
    }
    fill(email, QString::fromUtf8(FakeCloud::kUserEmail));
    retype(password, secret);
    if (press(associate))
        passwordTries++;
    return true;
}

bool SimWalker::driveWifi(QWidget *page)
{
    // The static entry: the proposed address and the computer's settings, connected as shown.
    auto *fields = page->findChild<QWidget *>(QStringLiteral("staticIpWidget"));
    if (fields && fields->isVisible()) {
        auto *connectButton = page->findChild<QPushButton *>(QStringLiteral("wifiConnectButton"));
        if (keyboard && connectButton->isEnabled()) {
            keyAtFocus(Qt::Key_Return);
            if (connectButton->isEnabled()) {
                misses << QStringLiteral("Return in the static entry");
                press(connectButton);
            }
            return true;
        }
        press(connectButton);
        return true;
    }
    auto *list = page->findChild<QListWidget *>(QStringLiteral("networkList"));
    if (!list || !list->isVisible())
        return false;
    if (network.ssid.isEmpty())
        return driveHidden(page);
    int wanted = -1;
    for (int i = 0; i < list->count() && wanted < 0; i++)
        if (list->item(i)->text().contains(QString::fromUtf8(network.ssid)))
            wanted = i;
    if (wanted < 0)
        return true; // the scan is still filling the list
    // By keyboard, the row is chosen with the focus in the list (the list takes it when its scan
    // ends, with no row chosen) and taken by Return, which leads to its key.
    if (list->currentRow() != wanted || !list->item(wanted)->isSelected() ||
        (keyboard && focusTarget() == list)) {
        if (keyboard)
            chooseByKeys(list, wanted);
        else
            list->setCurrentRow(wanted);
        return true;
    }
    joinWithKey(page);
    return true;
}

void SimWalker::chooseByKeys(QListWidget *list, int row)
{
    for (int i = 0; i < 10 && focusTarget() != list; i++)
        keyAtFocus(Qt::Key_Tab);
    if (focusTarget() != list) {
        misses << QStringLiteral("Tab into the network list");
        list->setFocus(Qt::TabFocusReason);
    }
    // The list holds the focus with no row chosen when the page gave it: Home chooses the first.
    if (!list->currentItem() && focusTarget() == list)
        keyAtFocus(Qt::Key_Home);
    for (int i = 0; i < list->count() && list->currentRow() != row && focusTarget() == list; i++)
        keyAtFocus(list->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
    if (focusTarget() != list || list->currentRow() != row || !list->item(row)->isSelected()) {
        misses << QStringLiteral("arrows to the network");
        list->setCurrentRow(row);
        return;
    }
    // Return chooses: an open network is joined, a secured one's key field takes the focus.
    keyAtFocus(Qt::Key_Return);
}

void SimWalker::joinWithKey(QWidget *page)
{
    const QString key = wrongFirst && keyTries == 0 && !network.key.isEmpty()
                            ? wrongForm(network.key)
                            : QString::fromUtf8(network.key);
    auto *keyEdit = page->findChild<QLineEdit *>(QStringLiteral("keyEdit"));
    auto *connectButton = page->findChild<QPushButton *>(QStringLiteral("wifiConnectButton"));
    if (keyboard && keyEdit && keyEdit->isVisible() && keyEdit->isEnabled()) {
        // A refused key is still there, selected: typing replaces it.
        typeAndReturn(keyEdit, key, connectButton, QStringLiteral("Wi-Fi key"));
        keyTries++;
        return;
    }
    const bool keyed = retype(keyEdit, key);
    if (press(connectButton) && keyed)
        keyTries++;
}

bool SimWalker::driveHidden(QWidget *page)
{
    auto *hidden = page->findChild<QCheckBox *>(QStringLiteral("hiddenBox"));
    if (!hidden || !hidden->isVisible() || !hidden->isEnabled())
        return true; // the scan is still running
    if (!hidden->isChecked()) {
        hidden->setChecked(true);
        return true;
    }
    if (fill(page->findChild<QLineEdit *>(QStringLiteral("hiddenSsidEdit")),
             QString::fromUtf8(network.hiddenName)))
        return true;
    auto *key = page->findChild<QLineEdit *>(QStringLiteral("keyEdit"));
    if (!key || !key->isVisible()) {
        press(page->findChild<QPushButton *>(QStringLiteral("hiddenSearchButton")));
        return true;
    }
    joinWithKey(page);
    return true;
}

bool SimWalker::driveNaming(QWidget *page)
{
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("nameEdit"));
    if (!name || !name->isVisible())
        return false;
    auto *ok = page->findChild<QPushButton *>(QStringLiteral("okButton"));
    if (keyboard && name->isEnabled()) {
        typeAndReturn(name, QStringLiteral("Home"), ok, QStringLiteral("station name"));
        return true;
    }
    fill(name, QStringLiteral("Home"));
    press(ok);
    return true;
}

void SimWalker::photograph(QWidget *widget, const QString &what)
{
    const QString name =
        QStringLiteral("%1-%2.png").arg(shots, 2, 10, QLatin1Char('0')).arg(fileSafe(what));
    if (widget->grab().save(dir.filePath(name)))
        shots++;
}
