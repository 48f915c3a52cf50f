// The account dialog on its own: the real ApiManager against the fake cloud and the real
// DeviceManager over the simulated station (for the station's identity).
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#include "ApiManager.h"
#include "AssociationDialog.h"
#include "DeviceManagerFixture.h"
#include "FakeCloud.h"
#include "LogCapture.h"
#include "MessageCatalogue.h"
#include "ReadAloud.h"
#include "TabRound.h"
#include "WaitTextFocus.h"
#include "WaitUntil.h"
#include "WrappedLines.h"

using Script = FakeCloud::Script;
Q_DECLARE_METATYPE(FakeCloud::Script)

namespace {

const QByteArray &kStationSecret = FakeCloud::kStationSecret;

// Types text as key presses carrying it (QTest's key clicks take Latin-1 letters only).
void typeInto(QWidget *w, const QString &t)
{
    for (const QChar c : t) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

Script dropped()
{
    Script s;
    s.drop = true;
    return s;
}

Script failedWith(int code)
{
    Script s;
    s.body = "{\"status\":\"failed\",\"error\":{\"code\":" + QByteArray::number(code) +
             ",\"message\":\"refused\"}}";
    return s;
}

} // namespace

class TestAssociationDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void associateNeedsPlausibleEntries_data();
    void associateNeedsPlausibleEntries();
    void pastedAddressWithNewline();
    void returnOnDisabledAssociateDoesNothing();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void results_data();
    void results();
    void reopenShowsEmptyPasswordAndKeepsEmail_data();
    void reopenShowsEmptyPasswordAndKeepsEmail();
    void wrongPasswordAfterRightOneFails();
    void typedWhereTheFocusIs();
    void tabRound_data();
    void tabRound();
    void tabHeardOncePerMove_data();
    void tabHeardOncePerMove();
    void refusalReadWithTheField();
    void refusalReadPlainOnBothFields_data();
    void refusalReadPlainOnBothFields();
    void signInWaitHeldOffCancel();
    void answerAtOnceHeardOnlyWhereTheUserGoesOn_data();
    void answerAtOnceHeardOnlyWhereTheUserGoesOn();
    void lateReplyAfterCancelReachesNobody();
    void textsBreakCleanly_data();
    void textsBreakCleanly();

private:
    void type(const QString &email, const QString &password);
    QLineEdit *emailEdit() const
    {
        return dialog->findChild<QLineEdit *>(QStringLiteral("emailEdit"));
    }
    QLineEdit *passwordEdit() const
    {
        return dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
    }
    QPushButton *associateButton() const
    {
        return dialog->findChild<QPushButton *>(QStringLiteral("associateButton"));
    }
    QLabel *messageLabel() const
    {
        return dialog->findChild<QLabel *>(QStringLiteral("messageLabel"));
    }
    QList<QByteArray> secrets() const;

    std::unique_ptr<DeviceManagerFixture> station;
    std::unique_ptr<FakeCloud> cloud;
    std::unique_ptr<ApiManager> api;
    std::unique_ptr<QWidget> parent;
    AssociationDialog *dialog = nullptr;
    QList<QByteArray> tokensSeen;
};

void TestAssociationDialog::textsBreakCleanly_data()
{
    addLanguageRows();
}

// Guards against a dialog too narrow for Chinese and Japanese: the heading broken inside a
// word (账/户, 帳/號), a character alone on a line, at a few desktop font sizes.
void TestAssociationDialog::textsBreakCleanly()
{
    QFETCH(int, language);
    TextSetting text(language);
    for (const int points : {9, 10, 12}) {
        text.setPoints(points);
        auto *d = new AssociationDialog(&station->dm, api.get(), parent.get());
        d->open();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // A Chinese or Japanese heading breaks anywhere, so it stays on one line (a Latin one
        // may wrap between words on a narrow screen).
        const QStringList heading =
            wrappedLines(d->findChild<QLabel *>(QStringLiteral("headingLabel")));
        const QByteArray code = QByteArray(languageNames[language]).left(2);
        if (code == "ja" || code == "zh")
            QCOMPARE(heading.size(), 1);
        for (const QStringList &lines :
             {heading, wrappedLines(d->findChild<QLabel *>(QStringLiteral("introLabel")))})
            for (const QString &line : lines)
                QVERIFY2(
                    line.size() != 1,
                    qPrintable(
                        QStringLiteral("%1 pt: %2").arg(points).arg(lines.join(QLatin1Char('|')))));
        d->reject();
        delete d;
    }
}

// Guards against a dialog that opens with nothing focused (the e-mail typed is lost, Tab
// reaches the field only on the third press) and against a refusal or a second opening that
// leaves the focus off the password field.
void TestAssociationDialog::typedWhereTheFocusIs()
{
    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    const QString password = QString::fromUtf8(FakeCloud::kUserPassword);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), emailEdit());
    typeInto(QApplication::focusWidget(), user);
    QCOMPARE(emailEdit()->text(), user);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    typeInto(QApplication::focusWidget(), QStringLiteral("wrong-pa55"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);

    // Refused: the password is typed again over the one refused.
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    typeInto(QApplication::focusWidget(), password);
    QCOMPARE(passwordEdit()->text(), password);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.value(0).value(0).toInt(), 1);

    // Opened again with the e-mail kept: the password is what is typed.
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    typeInto(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(passwordEdit()->text(), QStringLiteral("x"));
    QCOMPARE(emailEdit()->text(), user);
    dialog->reject();
}

void TestAssociationDialog::tabRound_data()
{
    QTest::addColumn<bool>("networkFailure"); // the message shows row 7 with its support link
    QTest::addColumn<QStringList>("stops");   // from the top
    QTest::newRow("empty-message") << false
                                   << QStringList{"introLabel", "emailEdit", "passwordEdit",
                                                  "associateButton", "cancelButton"};
    QTest::newRow("message-with-link")
        << true << QStringList{"introLabel",   "messageLabel",    "emailEdit",
                               "passwordEdit", "associateButton", "cancelButton"};
}

// Tab round the dialog by keyboard: one stop per link, on the link and shown ("create one",
// the support link of a message), then the fields and the buttons, in screen order. Guards
// against a text that takes a stop showing nothing before its link, a stop on the empty message
// and a round that runs from the buttons up to the text.
void TestAssociationDialog::tabRound()
{
    QFETCH(bool, networkFailure);
    QFETCH(QStringList, stops);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    typeInto(emailEdit(), QString::fromUtf8(FakeCloud::kUserEmail));
    typeInto(passwordEdit(), QString::fromUtf8(FakeCloud::kUserPassword));
    if (networkFailure) {
        cloud->setScript("/oauth2/token", dropped());
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(7), 10000);
    }
    QTRY_VERIFY(associateButton()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), networkFailure ? passwordEdit() : emailEdit());
    const QString fault = tabround::roundFault(stops);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    dialog->reject();
}

void TestAssociationDialog::tabHeardOncePerMove_data()
{
    QTest::addColumn<bool>("backward");
    QTest::newRow("tab") << false;
    QTest::newRow("shift-tab") << true;
}

// Every Tab (or Shift+Tab) once round the dialog is heard as one focus event, for the widget
// the keys then go to. Guards against the empty message line taking the last focus event
// after the e-mail field's, so that a screen reader holds the empty line while the typing goes
// into the field.
void TestAssociationDialog::tabHeardOncePerMove()
{
    QFETCH(bool, backward);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), emailEdit());
    for (int move = 0; move < 7; ++move) {
        const QString fault = backward ? readaloud::heardOneMove(Qt::Key_Backtab, Qt::ShiftModifier)
                                       : readaloud::heardOneMove(Qt::Key_Tab);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    dialog->reject();
}

// "Wrong login or password", shown above the fields, is read with the field the focus returns
// to, and no longer once the dialog shows no message. Guards against a refusal that only
// changes a text out of the focus, so the password field reads as it did before.
void TestAssociationDialog::refusalReadWithTheField()
{
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    type(QString::fromUtf8(FakeCloud::kUserEmail), QStringLiteral("wrong password"));
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    const auto description = [](QWidget *w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    QCOMPARE(description(passwordEdit()), text(11));
    dialog->reject();
    QVERIFY(messageLabel()->text().isEmpty());
    QCOMPARE(description(passwordEdit()), QString());
    QCOMPARE(description(emailEdit()), QString());
}

void TestAssociationDialog::refusalReadPlainOnBothFields_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("networkFailure");
    QTest::addColumn<int>("messageRow");
    QTest::newRow("wrong-login") << "wrong password" << false << 11;
    QTest::newRow("network-error-with-link")
        << QString::fromUtf8(FakeCloud::kUserPassword) << true << 7;
}

// A refusal is read with each field, the e-mail as the password, as the words a listener hears
// of the message above them: the network error's support link reads as its text, never as
// its markup. Guards against a description that carries the message's HTML (a screen reader
// then spells out "<a href=...") and against one field that reads the refusal while the other
// reads nothing.
void TestAssociationDialog::refusalReadPlainOnBothFields()
{
    QFETCH(QString, password);
    QFETCH(bool, networkFailure);
    QFETCH(int, messageRow);
    if (networkFailure)
        cloud->setScript("/oauth2/token", dropped());
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    type(QString::fromUtf8(FakeCloud::kUserEmail), password);
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(messageRow), 10000);
    // The link's row shows markup; what a listener hears of the message is its words.
    QCOMPARE(messageLabel()->text().contains(QLatin1String("<a ")), networkFailure);
    const QString heard = readaloud::name(messageLabel());
    QVERIFY2(!heard.isEmpty() && !heard.contains(QLatin1Char('<')), qPrintable(heard));
    for (QLineEdit *field : {emailEdit(), passwordEdit()}) {
        const QString description =
            QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
        QVERIFY2(description == heard, qPrintable(field->objectName() + QStringLiteral(": ") +
                                                  description));
    }
    dialog->reject();
}

// While the cloud checks the password, the focus rests on nothing and then on the message that
// names the wait, never on Cancel or a disabled field, and comes back to the password after a
// refusal: the message once, with its text, then the password, from Return to the end.
// Guards against the disabled fields sending the focus
// to Cancel, where one Space ends the sign-in.
void TestAssociationDialog::signInWaitHeldOffCancel()
{
    // The cloud holds its answer to the sign-in until the wait has been heard.
    WaitTextFocus::setDelay(0);
    const auto usualDelay = qScopeGuard([] { WaitTextFocus::setDelay(-1); });
    Script held;
    held.holdAfterBytes = 0;
    cloud->setScript("/oauth2/token", held);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    type(QString::fromUtf8(FakeCloud::kUserEmail), QStringLiteral("wrong password"));
    readaloud::FocusLog heard;
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    QCOMPARE(messageLabel()->text(), text(58));
    QVERIFY(!passwordEdit()->isEnabled());
    // Space where the focus is during the wait does not end the sign-in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(messageLabel()),
                              10000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(dialog->isVisible());
    QVERIFY(waitUntil([&] { return !cloud->requestsTo("/oauth2/token").isEmpty(); }, 10000));
    cloud->clearScripts();
    cloud->releaseHeld("/oauth2/token");
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    const QString fault = heard.faultDuringWait(2, {QStringLiteral("cancelButton")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(heard.objectNames() ==
                 (QStringList{QStringLiteral("messageLabel"), QStringLiteral("passwordEdit")}),
             qPrintable(heard.describe()));
    QCOMPARE(heard.events().first().heardName, text(58));
    dialog->reject();
}

void TestAssociationDialog::answerAtOnceHeardOnlyWhereTheUserGoesOn_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("right-password") << QString::fromUtf8(FakeCloud::kUserPassword);
    QTest::newRow("wrong-password") << QStringLiteral("wrong password");
}

// A sign-in the cloud answers at once is not heard as a wait: nothing of the dialog after a
// right password (it closes), the password field alone, read with the refusal, after a wrong
// one. Guards against the message that takes the focus as the wait starts, so that a screen
// reader, reading it a moment later, finds it emptied, or reads the refusal on it and then
// again with the field.
void TestAssociationDialog::answerAtOnceHeardOnlyWhereTheUserGoesOn()
{
    QFETCH(QString, password);
    const bool right = password == QString::fromUtf8(FakeCloud::kUserPassword);
    // Longer than any answer of the fake cloud: the wait ends before its text would speak.
    WaitTextFocus::setDelay(600000);
    const auto usualDelay = qScopeGuard([] { WaitTextFocus::setDelay(-1); });
    cloud->addStation(station->dm.deviceId(false), kStationSecret);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    type(QString::fromUtf8(FakeCloud::kUserEmail), password);
    readaloud::FocusLog heard;
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    if (right) {
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.value(0).value(0).toInt(), int(QDialog::Accepted));
        for (const readaloud::HeardFocus &h : heard.events())
            QVERIFY2(h.widget != dialog && !dialog->isAncestorOf(h.widget),
                     qPrintable(heard.describe()));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);
    QCOMPARE(QApplication::focusWidget(), passwordEdit());
    // The moment the message waits for passes after the answer: nothing more is heard.
    WaitTextFocus::settlePending();
    QVERIFY2(heard.objectNames() == QStringList{QStringLiteral("passwordEdit")},
             qPrintable(heard.describe()));
    QVERIFY2(heard.misheard().isEmpty(), qPrintable(heard.misheard()));
    QVERIFY(QAccessible::queryAccessibleInterface(passwordEdit())
                ->text(QAccessible::Description)
                .contains(QTextDocumentFragment::fromHtml(text(11)).toPlainText()));
    dialog->reject();
}

void TestAssociationDialog::initTestCase()
{
    LogCapture::install();
}

void TestAssociationDialog::init()
{
    station = std::make_unique<DeviceManagerFixture>();
    QVERIFY(station->station.ok());
    QVERIFY(station->connectAndIdentify());
    cloud = std::make_unique<FakeCloud>();
    QVERIFY(cloud->listen());
    api = std::make_unique<ApiManager>(cloud->clientSettings());
    api->setTransferTimeout(5000);
    parent = std::make_unique<QWidget>();
    parent->show();
    dialog = new AssociationDialog(&station->dm, api.get(), parent.get());
}

void TestAssociationDialog::cleanup()
{
    for (const FakeCloud::Request &r : cloud->requests()) {
        for (const char *field : {"access_token", "access_token_device"})
            tokensSeen << r.form.value(QString::fromLatin1(field));
    }
    parent.reset(); // the dialog with it
    dialog = nullptr;
    api.reset();
    cloud.reset();
    station.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// No password, token or station secret reached any line the tests logged.
void TestAssociationDialog::cleanupTestCase()
{
    QList<QByteArray> all = tokensSeen;
    all << FakeCloud::kUserPassword << QByteArray("wrong-pa55") << kStationSecret
        << FakeCloud::kClientSecret << FakeCloud::kMgtKey;
    QVERIFY(!LogCapture::lines().isEmpty());
    const QStringList leaks = LogCapture::leaks(LogCapture::lines(), all);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

void TestAssociationDialog::type(const QString &email, const QString &password)
{
    emailEdit()->clear();
    passwordEdit()->clear();
    typeInto(emailEdit(), email);
    typeInto(passwordEdit(), password);
}

// Associate is offered only for an address of the form name@domain.suffix without blanks, and
// a password.
void TestAssociationDialog::associateNeedsPlausibleEntries_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one-letter-parts") << "a@b.c"
                                      << "x" << true;
    QTest::newRow("no-dot-after-at") << "a@bc"
                                     << "x" << false;
    QTest::newRow("blank-in-name") << "a b@c.d"
                                   << "x" << false;
    QTest::newRow("empty-password") << "a@b.c"
                                    << "" << false;
    QTest::newRow("nothing-before-at") << "@b.c"
                                       << "x" << false;
    QTest::newRow("nothing-after-dot") << "a@b."
                                       << "x" << false;
    QTest::newRow("fixture-user") << QString::fromUtf8(FakeCloud::kUserEmail)
                                  << QString::fromUtf8(FakeCloud::kUserPassword) << true;
}

void TestAssociationDialog::associateNeedsPlausibleEntries()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    dialog->open();
    QVERIFY(!associateButton()->isEnabled());
    type(email, password);
    QCOMPARE(associateButton()->isEnabled(), enabled);
}

// A pasted address that brings its line end along is not taken as an address.
void TestAssociationDialog::pastedAddressWithNewline()
{
    dialog->open();
    typeInto(passwordEdit(), QStringLiteral("x"));
    QApplication::clipboard()->setText(QStringLiteral("a@b.c\n"));
    emailEdit()->setFocus();
    emailEdit()->paste();
    if (emailEdit()->text() == QLatin1String("a@b.c"))
        QSKIP("the line edit dropped the pasted line end");
    QVERIFY(!associateButton()->isEnabled());
}

// Return in the password field presses Associate, the default button, and nothing at all while
// Associate is disabled.
void TestAssociationDialog::returnOnDisabledAssociateDoesNothing()
{
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QVERIFY(associateButton()->isDefault());
    type(QStringLiteral("not-an-address"), QString::fromUtf8(FakeCloud::kUserPassword));
    QVERIFY(!associateButton()->isEnabled());
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    QTest::keyClick(passwordEdit(), Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(messageLabel()->text(), QString());
    QVERIFY(cloud->requests().isEmpty());

    type(QString::fromUtf8(FakeCloud::kUserEmail), QString::fromUtf8(FakeCloud::kUserPassword));
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.value(0).value(0).toInt(), 1);
}

void TestAssociationDialog::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QList<int>>("moves"); // keys from the e-mail field, before the press
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("signsIn");
    const int tab = Qt::Key_Tab, back = Qt::Key_Backtab;
    QTest::newRow("return-on-cancel") << QList<int>{tab, tab, tab} << int(Qt::Key_Return) << false;
    QTest::newRow("enter-on-cancel") << QList<int>{tab, tab, tab} << int(Qt::Key_Enter) << false;
    QTest::newRow("return-on-associate") << QList<int>{tab, tab} << int(Qt::Key_Return) << true;
    QTest::newRow("return-in-field-after-cancel")
        << QList<int>{tab, tab, tab, back, back} << int(Qt::Key_Return) << true;
}

// Return presses the button that has the focus, as in every dialog: on Cancel it cancels, and
// the typed password reaches nobody; on Associate, or back in a field after Cancel had the
// focus, it signs in. Guards against a Cancel that lets Return through to Associate, which
// sends the password the user asked to keep back, and against a Cancel that stays the default
// button once the focus has left it.
void TestAssociationDialog::returnPressesTheFocusedButton()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, key);
    QFETCH(bool, signsIn);
    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    const QByteArray right = FakeCloud::kUserPassword;
    const QByteArray typed = signsIn ? right : QByteArrayLiteral("wrong-pa55");
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), emailEdit());
    typeInto(emailEdit(), user);
    typeInto(passwordEdit(), QString::fromUtf8(typed));
    for (const int move : moves)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(move),
                        move == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    const QString landed = QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    if (signsIn) {
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.value(0).value(0).toInt(), 1);
    } else {
        QVERIFY2(finished.count() == 1, qPrintable(QStringLiteral("Return on %1: %2 closes, "
                                                                  "message '%3'")
                                                       .arg(landed)
                                                       .arg(finished.count())
                                                       .arg(messageLabel()->text())));
        QCOMPARE(finished.value(0).value(0).toInt(), 0);
        QVERIFY(!dialog->isVisible());
        // The next opening signs in by Return in the password field; that sign-in is the only
        // one the cloud ever received.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(QApplication::focusWidget(), passwordEdit());
        typeInto(passwordEdit(), QString::fromUtf8(right));
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(finished.value(1).value(0).toInt(), 1);
    }
    const QList<FakeCloud::Request> logins = cloud->requestsTo("/oauth2/token");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().form.value(QStringLiteral("password")), right);
    QCOMPARE(cloud->requestsTo("/api/associatedevice").size(), 1);
}

// What the cloud answers decides what the user sees: attached (closed with 1), the login
// refused (row 11), anything else (row 7); on a failure the dialog stays for another try.
void TestAssociationDialog::results_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("scriptPath");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("stationSecret");
    QTest::addColumn<int>("messageRow"); // 0: accepted

    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    const QString pass = QString::fromUtf8(FakeCloud::kUserPassword);
    QTest::newRow("sign-in-ok") << user << pass << QByteArray() << Script() << kStationSecret << 0;
    QTest::newRow("wrong-password")
        << user << "wrong-pa55" << QByteArray() << Script() << kStationSecret << 11;
    QTest::newRow("unknown-account")
        << "nobody@example.org" << pass << QByteArray() << Script() << kStationSecret << 11;
    QTest::newRow("network-failure-at-login")
        << user << pass << QByteArray("/oauth2/token") << dropped() << kStationSecret << 7;
    QTest::newRow("network-failure-at-association")
        << user << pass << QByteArray("/api/associatedevice") << dropped() << kStationSecret << 7;
    QTest::newRow("station-token-refused")
        << user << pass << QByteArray() << Script() << QByteArray("not-the-secret") << 7;
    QTest::newRow("association-refused") << user << pass << QByteArray("/api/associatedevice")
                                         << failedWith(10) << kStationSecret << 7;
}

void TestAssociationDialog::results()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QByteArray, scriptPath);
    QFETCH(Script, script);
    QFETCH(QByteArray, stationSecret);
    QFETCH(int, messageRow);
    cloud->addStation(station->dm.deviceId(false), stationSecret);
    if (!scriptPath.isEmpty())
        cloud->setScript(scriptPath, script);

    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    type(email, password);
    QTest::mouseClick(associateButton(), Qt::LeftButton);
    QCOMPARE(messageLabel()->text(), text(58));
    QVERIFY(!associateButton()->isEnabled());
    QVERIFY(!emailEdit()->isEnabled());
    QVERIFY(!passwordEdit()->isEnabled());

    if (messageRow == 0) {
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.value(0).value(0).toInt(), 1);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->email(), email);
        QCOMPARE(cloud->requestsTo("/api/associatedevice").size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(messageRow), 10000);
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(emailEdit()->text(), email);
        QCOMPARE(passwordEdit()->text(), password);
        QVERIFY(emailEdit()->isEnabled());
        QVERIFY(passwordEdit()->isEnabled());
        QVERIFY(associateButton()->isEnabled());
    }
    // The password travels only in the account token request.
    for (const FakeCloud::Request &r : cloud->requests()) {
        if (r.path != "/oauth2/token")
            QVERIFY2(!r.body.contains(password.toUtf8().toPercentEncoding()), r.path.constData());
    }
}

// Whatever closed the dialog, the next opening shows no password and no message, and the
// address typed before.
void TestAssociationDialog::reopenShowsEmptyPasswordAndKeepsEmail_data()
{
    QTest::addColumn<QString>("close");
    QTest::newRow("accepted") << "accept";
    QTest::newRow("cancel-button") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window-close") << "close";
    QTest::newRow("after-failure-then-cancel") << "fail-cancel";
}

void TestAssociationDialog::reopenShowsEmptyPasswordAndKeepsEmail()
{
    QFETCH(QString, close);
    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    type(user, close == QLatin1String("fail-cancel") ? QStringLiteral("wrong-pa55")
                                                     : QString::fromUtf8(FakeCloud::kUserPassword));
    int expected = 0;
    if (close == QLatin1String("accept")) {
        QTest::mouseClick(associateButton(), Qt::LeftButton);
        expected = 1;
    } else if (close == QLatin1String("cancel")) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    } else if (close == QLatin1String("escape")) {
        QTest::keyClick(passwordEdit(), Qt::Key_Escape);
    } else if (close == QLatin1String("close")) {
        dialog->close();
    } else {
        QTest::mouseClick(associateButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.value(0).value(0).toInt(), expected);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(passwordEdit()->text(), QString());

    dialog->open();
    QCOMPARE(passwordEdit()->text(), QString());
    QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(messageLabel()->text(), QString());
    QCOMPARE(emailEdit()->text(), user);
    QVERIFY(emailEdit()->isEnabled());
    QVERIFY(passwordEdit()->isEnabled());
    QVERIFY(!associateButton()->isEnabled()); // no password yet
}

// A second association with a wrong password is checked by the server again, not answered
// from the account token the right password obtained a moment before.
void TestAssociationDialog::wrongPasswordAfterRightOneFails()
{
    const QString user = QString::fromUtf8(FakeCloud::kUserEmail);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    type(user, QString::fromUtf8(FakeCloud::kUserPassword));
    QTest::mouseClick(associateButton(), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.value(0).value(0).toInt(), 1);
    const qsizetype tokenRequests = cloud->requestsTo("/oauth2/token").size();

    dialog->open();
    typeInto(passwordEdit(), QStringLiteral("wrong-pa55"));
    QTest::mouseClick(associateButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(messageLabel()->text(), text(11), 10000);
    QCOMPARE(cloud->requestsTo("/oauth2/token").size(), tokenRequests + 1);
    QCOMPARE(cloud->requestsTo("/oauth2/token").last().form.value(QStringLiteral("password")),
             QByteArray("wrong-pa55"));
    QCOMPARE(cloud->requestsTo("/api/associatedevice").size(), 1);
    QCOMPARE(finished.count(), 1);
}

// Cancel while the cloud is still working: the dialog closes with 0, and a reply that comes
// afterwards neither accepts nor reopens it.
void TestAssociationDialog::lateReplyAfterCancelReachesNobody()
{
    Script hang;
    hang.hang = true;
    cloud->setScript("/api/associatedevice", hang);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    type(QString::fromUtf8(FakeCloud::kUserEmail), QString::fromUtf8(FakeCloud::kUserPassword));
    QTest::mouseClick(associateButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !cloud->requestsTo("/api/associatedevice").isEmpty(); }, 10000));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.value(0).value(0).toInt(), 0);

    emit api->completed(true, QVariantMap(), QVariantMap());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
}

QTEST_MAIN(TestAssociationDialog)
#include "tst_associationdialog.moc"
