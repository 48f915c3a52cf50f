// SafeMessageBox: the guarded box, its answers, and the station signals held while it is open,
// in the real window and on a bare DeviceManager.

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "DeviceManager.h"
#include "MessageCatalogue.h"
#include "SafeMessageBox.h"
#include "WizardKit.h"
#include "WrappedLines.h"

namespace {

enum Form { Critical, Information, Question, Warning, Exec };

// Opens one box of the given form over parent; what the static form or exec() returned.
int openBox(Form form, QWidget *parent, DeviceManager *dm, QMessageBox::StandardButtons buttons)
{
    const QString title = QStringLiteral("Box title");
    const QString text = QStringLiteral("Box text");
    switch (form) {
    case Critical:
        return SafeMessageBox::critical(parent, title, text, dm, buttons);
    case Information:
        return SafeMessageBox::information(parent, title, text, dm, buttons);
    case Question:
        return SafeMessageBox::question(parent, title, text, dm, buttons);
    case Warning:
        return SafeMessageBox::warning(parent, title, text, dm, buttons);
    case Exec:
        break;
    }
    SafeMessageBox box(QMessageBox::Question, title, text, dm, buttons, parent);
    return box.exec();
}

// Records the two held signals and the fatal error of a manager, in order.
struct Recorder : QObject
{
    QStringList seen;
    explicit Recorder(DeviceManager &dm)
    {
        connect(&dm, &DeviceManager::deviceError, this,
                [this] { seen << QStringLiteral("deviceError"); });
        connect(&dm, &DeviceManager::netwInterfaceChange, this,
                [this] { seen << QStringLiteral("netwInterfaceChange"); });
        connect(&dm, &DeviceManager::fatalError, this,
                [this](int code) { seen << QStringLiteral("fatalError(%1)").arg(code); });
    }
};

} // namespace

class TestSafeMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void answered_data();
    void answered();
    void heldStationLoss_data();
    void heldStationLoss();
    void fatalErrorNotHeld();
    void bothHeldInOrder();
    void nestedBoxes();
    void realBox_data();
    void realBox();
    void linksOnlyHttps_data();
    void linksOnlyHttps();
    void noLoneCharacter_data();
    void noLoneCharacter();
    void defaultButtonTakesSpace_data();
    void defaultButtonTakesSpace();
};

void TestSafeMessageBox::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestSafeMessageBox::answered_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("icon");
    QTest::newRow("critical") << int(Critical) << int(QMessageBox::Critical);
    QTest::newRow("information") << int(Information) << int(QMessageBox::Information);
    QTest::newRow("question") << int(Question) << int(QMessageBox::Question);
    QTest::newRow("warning") << int(Warning) << int(QMessageBox::Warning);
    QTest::newRow("exec") << int(Exec) << int(QMessageBox::Question);
}

// Guards against a box whose answer is lost, or that shows other texts or buttons than asked.
void TestSafeMessageBox::answered()
{
    QFETCH(int, form);
    QFETCH(int, icon);
    DeviceManager dm(nullptr, nullptr);
    QWidget parent;
    QMessageBox::StandardButtons seenButtons;
    QWidget *seenParent = nullptr;
    SafeMessageBox::setRunner([&](SafeMessageBox &box) -> int {
        seenButtons = box.standardButtons();
        seenParent = box.parentWidget();
        return QMessageBox::No;
    });
    const int got = openBox(Form(form), &parent, &dm, QMessageBox::Yes | QMessageBox::No);
    SafeMessageBox::setRunner(SafeMessageBox::Runner());
    QCOMPARE(got, int(QMessageBox::No));
    QCOMPARE(seenButtons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seenParent, &parent);

    // Through the kit's runner: icon, title and text as the user saw them.
    BoxAnswers kit;
    kit.answer(QStringLiteral("Box text"), QMessageBox::Yes);
    QCOMPARE(openBox(Form(form), nullptr, &dm, QMessageBox::Yes | QMessageBox::No),
             int(QMessageBox::Yes));
    QCOMPARE(kit.shown().size(), 1);
    QCOMPARE(int(kit.last().icon), icon);
    QCOMPARE(kit.last().title, QStringLiteral("Box title"));
    QCOMPARE(kit.last().text, QStringLiteral("Box text"));
}

void TestSafeMessageBox::heldStationLoss_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("expected");
    QTest::newRow("static") << int(Question) << 0;
    QTest::newRow("exec") << int(Exec) << -1;
}

// Guards against a station loss that tears the page down under an open box, or a box that
// reports an answer after the window restarted behind it.
void TestSafeMessageBox::heldStationLoss()
{
    QFETCH(int, form);
    QFETCH(int, expected);
    WizardFixture f;
    f.wizard->show();
    f.wizard->setCurrentWidget(&f.wizard->wifiPage);
    const QString lost = QString::fromUtf8(uiText(MessageId(25)));
    int lostWhileOpen = -1;
    f.answers.answer(QStringLiteral("Box text"), QMessageBox::Yes, [&] {
        f.postStationLoss();
        lostWhileOpen = f.answers.count(lost);
    });
    const int got =
        openBox(Form(form), f.wizard.get(), f.devices(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(lostWhileOpen, 0);
    // The window's restart ran before the box returned.
    QCOMPARE(f.answers.count(lost), 1);
    QCOMPARE(f.wizard->currentPage(), &f.wizard->connectionPage);
    QCOMPARE(got, expected);
}

// Guards against a fatal error held back by a box: it must reach the window at once.
void TestSafeMessageBox::fatalErrorNotHeld()
{
    DeviceManager dm(nullptr, nullptr);
    Recorder rec(dm);
    BoxAnswers answers;
    QStringList whileOpen;
    answers.answer(QStringLiteral("Box text"), QMessageBox::Ok, [&] {
        dm.setDeviceError(true, 0x0102);
        whileOpen = rec.seen;
    });
    QCOMPARE(openBox(Warning, nullptr, &dm, QMessageBox::Ok), int(QMessageBox::Ok));
    QCOMPARE(whileOpen, QStringList{"fatalError(258)"});
    QCOMPARE(rec.seen, QStringList{"fatalError(258)"});
}

// Guards against held signals delivered in the wrong order.
void TestSafeMessageBox::bothHeldInOrder()
{
    DeviceManager dm(nullptr, nullptr);
    Recorder rec(dm);
    BoxAnswers answers;
    answers.answer(QStringLiteral("Box text"), QMessageBox::Ok, [&] {
        dm.setNetwInterfaceChanged();
        dm.setDeviceError(false, 0);
        QCOMPARE(rec.seen, QStringList());
    });
    QCOMPARE(openBox(Information, nullptr, &dm, QMessageBox::Ok), 0);
    QCOMPARE(rec.seen, (QStringList{"deviceError", "netwInterfaceChange"}));
}

// Guards against an inner box (a fatal-error box over a page's box) that delivers the outer
// box's held signal early or loses it.
void TestSafeMessageBox::nestedBoxes()
{
    DeviceManager dm(nullptr, nullptr);
    Recorder rec(dm);
    BoxAnswers answers;
    int inner = -1;
    QStringList afterInner;
    answers.answer(QStringLiteral("Inner"), QMessageBox::Ok, [&] { dm.setDeviceError(false, 0); });
    answers.answer(QStringLiteral("Box text"), QMessageBox::Yes, [&] {
        inner = SafeMessageBox::critical(nullptr, QStringLiteral("Inner"), QStringLiteral("Inner"),
                                         &dm);
        afterInner = rec.seen;
    });
    QCOMPARE(openBox(Question, nullptr, &dm, QMessageBox::Yes | QMessageBox::No), 0);
    QCOMPARE(inner, int(QMessageBox::Ok));
    QCOMPARE(afterInner, QStringList());
    QCOMPARE(rec.seen, QStringList{"deviceError"});
}

void TestSafeMessageBox::realBox_data()
{
    QTest::addColumn<bool>("loseStation");
    QTest::addColumn<int>("expected");
    QTest::newRow("answered") << false << int(QMessageBox::No);
    QTest::newRow("station-lost") << true << -1;
}

// Guards against the default runner not running the real modal box, or the hold not wrapping
// it.
void TestSafeMessageBox::realBox()
{
    QFETCH(bool, loseStation);
    QFETCH(int, expected);
    SafeMessageBox::setRunner(SafeMessageBox::Runner());
    DeviceManager dm(nullptr, nullptr);
    Recorder rec(dm);
    QString seenText;
    // The answerer: waits for the modal box to be up, then presses No.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        answerer.stop();
        seenText = box->text();
        if (loseStation)
            dm.setDeviceError(false, 0);
        box->button(QMessageBox::No)->click();
    });
    answerer.start();
    SafeMessageBox box(QMessageBox::Question, QStringLiteral("Box title"),
                       QStringLiteral("Box text"), &dm, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.exec(), expected);
    QCOMPARE(seenText, QStringLiteral("Box text"));
    QCOMPARE(rec.seen, loseStation ? QStringList{"deviceError"} : QStringList());
}

void TestSafeMessageBox::noLoneCharacter_data()
{
    addLanguageRows();
}

// Guards against a box whose width leaves one character alone on a line ("之" / "一",
// "重" / "试"): Chinese and Japanese texts break between any two characters. Every row of the
// catalogue, shown in a box, at a few desktop font sizes.
void TestSafeMessageBox::noLoneCharacter()
{
    QFETCH(int, language);
    TextSetting text(language);
    QStringList faults;
    // Desktop font sizes move every line break.
    for (const int points : {9, 10, 11, 12}) {
        text.setPoints(points);
        for (int row = 1; row <= MessageCount; ++row) {
            SafeMessageBox box(QMessageBox::Information, QString::fromUtf8(uiText(MsgWizardTitle)),
                               QString::fromUtf8(uiText(MessageId(row))), nullptr, QMessageBox::Ok);
            box.show();
            QCoreApplication::processEvents();
            const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            for (const QString &line : wrappedLines(label))
                if (line.size() == 1)
                    faults << QStringLiteral("%1 pt, row %2: \"%3\" alone")
                                  .arg(points)
                                  .arg(row)
                                  .arg(line);
            box.hide();
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestSafeMessageBox::defaultButtonTakesSpace_data()
{
    QTest::addColumn<int>("form");    // a Form
    QTest::addColumn<int>("buttons"); // QMessageBox::StandardButtons
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("link"); // in the box's text; empty: a plain text
    QTest::addColumn<bool>("opened");  // the link reached the browser
    const int ok = QMessageBox::Ok;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int none = QMessageBox::NoButton;
    QTest::newRow("information") << int(Information) << ok << none << QString() << false;
    QTest::newRow("critical") << int(Critical) << ok << none << QString() << false;
    QTest::newRow("question-default-no")
        << int(Question) << yesNo << int(QMessageBox::No) << QString() << false;
    QTest::newRow("exec-renamed-default-yes")
        << int(Exec) << yesNo << int(QMessageBox::Yes) << QString() << false;
    QTest::newRow("warning-https-link")
        << int(Warning) << ok << none << QStringLiteral("https://support.example.org/x") << true;
    QTest::newRow("warning-file-link")
        << int(Warning) << ok << none << QStringLiteral("file:///etc/passwd") << false;
}

// The real box, shown and active: it opens with its default button focused and Space presses
// it; its text is focusable only when it holds a link, which is one Tab away, shown, and Return
// opens it only when it is https. Guards against a box whose text holds the focus (every label
// made a tab stop for its links), so Space presses nothing, and against a link that opens past
// the https-only opener.
void TestSafeMessageBox::defaultButtonTakesSpace()
{
    QFETCH(int, form);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, link);
    QFETCH(bool, opened);
    SafeMessageBox::setRunner(SafeMessageBox::Runner());
    LinkRecorder recorder;
    const QStringList schemes{"https", "file"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    const auto unset = qScopeGuard([&] {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    });
    const int expected = defaultButton != QMessageBox::NoButton ? defaultButton : buttons;
    const QString title = QStringLiteral("Box title");
    const QString text =
        link.isEmpty()
            ? QStringLiteral("Box text")
            : QStringLiteral("Call <a href=\"%1\">support</a>.").arg(link.toHtmlEscaped());
    DeviceManager dm(nullptr, nullptr);

    QString fault = QStringLiteral("no box came up");
    QString focusedButton;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QApplication::activeWindow() != box)
            return;
        answerer.stop();
        fault.clear();
        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (!button || box->standardButton(button) != QMessageBox::StandardButton(expected)) {
            fault = QStringLiteral("the focus is on %1, not on the default button")
                        .arg(QApplication::focusWidget()
                                 ? QString::fromLatin1(
                                       QApplication::focusWidget()->metaObject()->className())
                                 : QStringLiteral("nothing"));
            box->reject();
            return;
        }
        // A screen reader hears the text as focusable only when it holds a link.
        auto *boxText = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QAccessibleInterface *read =
            boxText ? QAccessible::queryAccessibleInterface(boxText) : nullptr;
        if (!read || read->state().focusable != !link.isEmpty()) {
            fault = link.isEmpty() ? QStringLiteral("a text without a link is read as focusable")
                                   : QStringLiteral("a text with a link is not read as focusable");
            box->reject();
            return;
        }
        if (!link.isEmpty()) {
            press(Qt::Key_Tab);
            auto *label = qobject_cast<QLabel *>(QApplication::focusWidget());
            if (!label || label->selectedText() != QLatin1String("support")) {
                fault = QStringLiteral("Tab does not show the link");
                box->reject();
                return;
            }
            press(Qt::Key_Return);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            if (QApplication::focusWidget() != button) {
                fault = QStringLiteral("Shift+Tab does not come back to the button");
                box->reject();
                return;
            }
        }
        press(Qt::Key_Space);
        if (box->isVisible()) {
            fault = QStringLiteral("Space did not press the button");
            box->reject();
        }
    });
    answerer.start();
    int result = 0;
    if (form == Exec) {
        SafeMessageBox box(QMessageBox::Question, title, text, &dm,
                           QMessageBox::StandardButtons(buttons));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Reset"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Static"));
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
        result = box.exec();
    } else {
        const auto b = QMessageBox::StandardButtons(buttons);
        const auto d = QMessageBox::StandardButton(defaultButton);
        switch (form) {
        case Critical:
            result = SafeMessageBox::critical(nullptr, title, text, &dm, b, d);
            break;
        case Information:
            result = SafeMessageBox::information(nullptr, title, text, &dm, b, d);
            break;
        case Question:
            result = SafeMessageBox::question(nullptr, title, text, &dm, b, d);
            break;
        default:
            result = SafeMessageBox::warning(nullptr, title, text, &dm, b, d);
            break;
        }
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(result, expected);
    QCOMPARE(recorder.opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
}

QTEST_MAIN(TestSafeMessageBox)
void TestSafeMessageBox::linksOnlyHttps_data()
{
    QTest::addColumn<bool>("informative");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    for (const bool informative : {false, true}) {
        const char *where = informative ? "informative-" : "text-";
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow((QByteArray(where) + name).constData()) << informative;
        };
        row("https") << QStringLiteral("https://support.example.org/x") << true;
        row("http") << QStringLiteral("http://support.example.org/x") << false;
        row("file") << QStringLiteral("file:///etc/passwd") << false;
        row("javascript") << QStringLiteral("javascript:alert(1)") << false;
        row("https-without-host") << QStringLiteral("https:///x") << false;
    }
}

// Guards against a box's label opening a link itself (any scheme, past the pages' opener),
// the informative text included; an https link opens once.
void TestSafeMessageBox::linksOnlyHttps()
{
    QFETCH(bool, informative);
    QFETCH(QString, link);
    QFETCH(bool, opened);
    LinkRecorder recorder;
    const QStringList schemes{"https", "http", "file", "javascript"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    DeviceManager dm(nullptr, nullptr);
    bool allRouted = false;
    SafeMessageBox::setRunner([&](SafeMessageBox &box) -> int {
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        allRouted = !labels.isEmpty();
        for (QLabel *label : labels) {
            allRouted = allRouted && !label->openExternalLinks();
            if (label->text().contains(QLatin1String("<a ")))
                emit label->linkActivated(link);
        }
        return QMessageBox::Ok;
    });
    const QString rich =
        QStringLiteral("Call <a href=\"%1\">support</a>.").arg(link.toHtmlEscaped());
    SafeMessageBox box(QMessageBox::Warning, QStringLiteral("Title"),
                       informative ? QStringLiteral("Plain") : rich, &dm, QMessageBox::Ok);
    if (informative)
        box.setInformativeText(rich);
    box.exec();
    SafeMessageBox::setRunner(SafeMessageBox::Runner());
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QVERIFY(allRouted);
    QCOMPARE(recorder.opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
}

#include "tst_safemessagebox.moc"
