// The wizard window and page framework with small fake pages, against the simulated station and
// the fake cloud: button texts, steps, the page switch, the restarts and the close.

#include <QApplication>

#include <QCheckBox>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPixmap>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ApiManager.h"
#include "BuildSettings.h"
#include "DeviceManager.h"
#include "LogCapture.h"
#include "LogKey.h"
#include "LogManager.h"
#include "MessageCatalogue.h"
#include "ModulesManager.h"
#include "OrvalonWizard.h"
#include "ThreadSpy.h"
#include "WaitUntil.h"
#include "WifiPageRig.h"
#include "WizardKit.h"
#include "WizardPage.h"

namespace {

// A style whose only difference is its wizard-style hint.
class WizardStyleProxy : public QProxyStyle
{
public:
    explicit WizardStyleProxy(int hint)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), wizardHint(hint)
    {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_WizardStyle)
            return wizardHint;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    int wizardHint;
};

// A page that records what the window does with it, in the shared event list.
class FakePage : public WizardPage
{
    Q_OBJECT
public:
    FakePage(const QString &pageName, QStringList *eventList, bool withNext = true)
        : name(pageName), events(eventList)
    {
        setObjectName(pageName);
        buildLayout(withNext, false);
        setTitle(QStringLiteral("Page ") + pageName);
    }

    void initializePage() override
    {
        beginVisit();
        *events << QStringLiteral("init:%1 shown=%2 connected=%3")
                       .arg(name)
                       .arg(isVisible())
                       .arg(receivers(SIGNAL(goToNextPage())) > 0);
        if (WizardPage *target = jumpTo) {
            jumpTo = nullptr;
            emit goToPage(target);
        }
        if (quitInInit) {
            quitInInit = false;
            emit requestQuit();
        }
        WizardPage::initializePage();
    }
    void reinitializePage() override
    {
        *events << QStringLiteral("reinit:") + name;
        WizardPage::reinitializePage();
    }
    void endVisit() override
    {
        *events << QStringLiteral("end:") + name;
        WizardPage::endVisit();
    }

    // A chain of cloud requests for this visit, as a page's retry makes one: right after each
    // result the next request, while the visit lasts. The result slot counts what it is given.
    void startChain(ApiManager *api)
    {
        const quint64 v = visit();
        connect(api, &ApiManager::completed, this, [this, api, v] {
            ++results;
            QTimer::singleShot(0, this, [this, api, v] {
                if (isCurrentVisit(v))
                    api->ping();
            });
        });
        api->ping();
    }

    const QString name;
    WizardPage *jumpTo = nullptr; // asked for from inside the next initializePage()
    bool quitInInit = false;      // the next initializePage() asks for the close
    int results = 0;

protected:
    QLayout *createLayout() override
    {
        auto *box = new QVBoxLayout;
        auto *body = new QLabel(QStringLiteral("Body of page ") + name);
        body->setObjectName(QStringLiteral("body"));
        body->setWordWrap(true);
        box->addWidget(body);
        return box;
    }

private:
    QStringList *events;
};

// The window under test: the framework with recording fake operations.
class TestWizard : public OrvalonWizard
{
    Q_OBJECT
public:
    TestWizard(WizardServices services, QStringList *eventList)
        : OrvalonWizard(QStringLiteral("OrvalonWizard"), QStringLiteral("Test wizard"), services),
          events(eventList)
    {}

    QTimer *closeWaitTimer() const { return closeTimer; }
    WizardPage *restart = nullptr;

protected:
    void showError(bool internal, int code) override
    {
        *events << QStringLiteral("showError(%1,%2)").arg(internal).arg(code);
        if (internal)
            SafeMessageBox::critical(this, QStringLiteral("Test wizard"),
                                     QStringLiteral("Internal error %1").arg(code), devices());
        else
            SafeMessageBox::information(this, QStringLiteral("Test wizard"),
                                        QStringLiteral("Station lost"), devices());
    }
    void finishWizard(WizardPage *lastPage) override
    {
        *events << QStringLiteral("finish:") + lastPage->objectName();
    }
    WizardPage *restartPage() override { return restart; }

private:
    QStringList *events;
};

// The station, the cloud, preset box answers and a TestWizard with fake pages.
struct Frame
{
    explicit Frame(int pageCount = 3, const QStringList &stepNames = {})
    {
        cloud.listen();
        wizard = std::make_unique<TestWizard>(WizardFixture::testServices(cloud), &events);
        wizard->setTimings(WizardFixture::testTimings());
        for (int i = 0; i < pageCount; ++i) {
            pages.append(new FakePage(QStringLiteral("p%1").arg(i), &events));
            wizard->addPage(pages.last(), stepNames.value(i));
        }
        if (pageCount > 1)
            wizard->restart = pages.at(1);
    }
    ~Frame() { wizard.reset(); }

    DeviceManager *dm() const { return wizard->devices(); }
    // connectDevice() and the identity read, so the close has something to send.
    bool identify()
    {
        ThreadSpy ids(dm(), &DeviceManager::deviceGotIDs);
        ThreadSpy connected(dm(), &DeviceManager::deviceConnected);
        dm()->connectDevice();
        if (!DeviceManagerFixture::waitFor(connected))
            return false;
        if (!waitUntil([this] { return !dm()->isRunning(); }, 10000))
            return false;
        dm()->getDeviceIDs();
        return DeviceManagerFixture::waitFor(ids) &&
               waitUntil([this] { return !dm()->isRunning(); }, 10000);
    }
    // identify(), then the stored configuration read and the Wi-Fi initialised, so the close
    // has an interface to release.
    bool wifiUp()
    {
        if (!identify())
            return false;
        ThreadSpy config(dm(), &DeviceManager::netwFoundConfig);
        dm()->getNetwConfig();
        if (!DeviceManagerFixture::waitFor(config) ||
            !waitUntil([this] { return !dm()->isRunning(); }, 10000))
            return false;
        ThreadSpy wifi(dm(), &DeviceManager::wifiInitOK);
        dm()->wifiInit();
        return DeviceManagerFixture::waitFor(wifi) &&
               waitUntil([this] { return !dm()->isRunning(); }, 10000) && dm()->isWifiInitialised();
    }
    int storeStatsRequests() const { return int(cloud.requestsTo("/api/storestats").size()); }

    SimulatedStation station;
    FakeCloud cloud;
    BoxAnswers answers;
    QStringList events;
    std::unique_ptr<TestWizard> wizard;
    QList<FakePage *> pages; // owned by the window's page stack
};

// The state of step item n as "current", "passed" or "pending".
QString stepState(QWidget *window, int n)
{
    QWidget *item = window->findChild<QWidget *>(QStringLiteral("stepItem%1").arg(n));
    if (!item)
        return QStringLiteral("missing");
    auto *text = item->findChild<QLabel *>(QStringLiteral("stepText"));
    if (!text->isEnabled())
        return QStringLiteral("pending");
    return text->font().bold() ? QStringLiteral("current") : QStringLiteral("passed");
}

// The picture step item n shows.
QImage stepIcon(QWidget *window, int n)
{
    QWidget *item = window->findChild<QWidget *>(QStringLiteral("stepItem%1").arg(n));
    auto *icon = item ? item->findChild<QLabel *>(QStringLiteral("stepIcon")) : nullptr;
    return icon ? icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

QStringList stepStates(QWidget *window, int count)
{
    QStringList out;
    for (int n = 1; n <= count; ++n)
        out << stepState(window, n);
    return out;
}

// WCAG contrast of two colours, computed here apart from the code under test.
double contrast(QColor a, QColor b)
{
    auto lum = [](const QColor &c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture of step item n as drawn.
QImage stepPicture(QWidget *window, int n)
{
    QWidget *item = window->findChild<QWidget *>(QStringLiteral("stepItem%1").arg(n));
    return item ? item->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// The strongest contrast against the background (the picture's top-left pixel) inside the
// part of item n's picture that holds its name.
double nameContrast(QWidget *window, int n)
{
    QWidget *item = window->findChild<QWidget *>(QStringLiteral("stepItem%1").arg(n));
    const QRect name = item->findChild<QLabel *>(QStringLiteral("stepText"))->geometry();
    const QImage picture = stepPicture(window, n);
    const QColor background = picture.pixelColor(0, 0);
    double best = 1;
    for (int y = name.top(); y <= name.bottom(); ++y)
        for (int x = name.left(); x <= name.right(); ++x)
            best = std::max(best, contrast(picture.pixelColor(x, y), background));
    return best;
}

// Whether the bottom rows of item n's picture hold anything but the background.
bool underlined(QWidget *window, int n)
{
    const QImage picture = stepPicture(window, n);
    const QColor background = picture.pixelColor(0, 0);
    for (int y = picture.height() - 6; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (contrast(picture.pixelColor(x, y), background) > 1.5)
                return true;
    return false;
}

// What lets a held station answer come in the close tests.
enum class AnswerAt {
    UploadAnswered, // once the upload's answer reached the window
    ReleaseDropped, // once the window's Wi-Fi release was reported dropped behind the command
    WindowGone,     // once the window quit
};

QPushButton *nextOf(QWidget *page)
{
    return page->findChild<QPushButton *>(QStringLiteral("nextButton"));
}

} // namespace

class TestWizardFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonTexts_data();
    void buttonTexts();
    void plainNextTextTranslated_data();
    void plainNextTextTranslated();
    void stepGrouping();
    void stepStatesReadable();
    void switchOrder();
    void onlyCurrentPageReachesWindow();
    void nestedSwitchWins();
    void lastPageFinishesOnce();
    void returnPressesNext();
    void shownPageTakesFocus_data();
    void shownPageTakesFocus();
    void restartOnDeviceError();
    void restartOnInterfaceChange();
    void restartCutsOnlyDeclaredSignals();
    void fatalErrorCodeInBox();
    void closeTable_data();
    void closeTable();
    void closeRunsOnce();
    void noNewVisitWhileClosing();
    void stationEventsDuringCloseKeepIt();
    void closeStopsPageChains();
    void closeFromInitEndsThatVisit();
    void closeReleasesWifiFirst();
    void closeWaitsForRunningCommand_data();
    void closeWaitsForRunningCommand();
    void closeDuringRefusedJoin();
    void destructionOrder();
    void linkTargetsFromSettings();
    void grantErrorSurvivesPageSwitch();
    void lossDuringGrantRefusalEndsTheWizard();
    void stepNamesFit_data();
    void stepNamesFit();
};

void TestWizardFrame::initTestCase()
{
    LogCapture::install();
}

void TestWizardFrame::init()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestWizardFrame::cleanup()
{
    setLinkTargets(defaultCatalogueLinks());
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestWizardFrame::buttonTexts_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("plain");
    QTest::newRow("classic") << 0 << "&Next >"
                             << "&Finish"
                             << "Next";
    QTest::newRow("modern") << 1 << "&Next >"
                            << "&Finish"
                            << "Next";
    QTest::newRow("mac") << 2 << "Continue"
                         << "Done"
                         << "Continue";
    QTest::newRow("aero") << 3 << "&Next"
                          << "&Finish"
                          << "Next";
}

// Guards against the wrong button texts per style and a first page that keeps the finish text
// once a second page is added.
void TestWizardFrame::buttonTexts()
{
    QFETCH(int, hint);
    QFETCH(QString, next);
    QFETCH(QString, finish);
    QFETCH(QString, plain);
    QApplication::setStyle(new WizardStyleProxy(hint));
    Frame f(1);
    QCOMPARE(nextOf(f.pages[0])->text(), finish);
    auto *second = new FakePage(QStringLiteral("p1"), &f.events);
    f.wizard->addPage(second, QString());
    QCOMPARE(nextOf(f.pages[0])->text(), next);
    QCOMPARE(f.pages[0]->nextButtonPlainText(), plain);
    QCOMPARE(nextOf(second)->text(), finish);
    QCOMPARE(f.pages[0]->findChild<QPushButton *>(QStringLiteral("cancelButton")), nullptr);

    FakePage bare(QStringLiteral("bare"), &f.events, false);
    QCOMPARE(bare.nextButtonPlainText(), QString());
    QCOMPARE(nextOf(&bare), nullptr);
}

void TestWizardFrame::plainNextTextTranslated_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("plain");
    QTest::newRow("de") << "de" << QString::fromUtf8("Weiter");
    QTest::newRow("fr") << "fr" << QString::fromUtf8("Suivant");
    // The mnemonic in parentheses, then the arrow.
    QTest::newRow("ja") << "ja" << QString::fromUtf8("次へ");
    QTest::newRow("zh_CN") << "zh_CN" << QString::fromUtf8("下一步");
    // The same with a full-width arrow.
    QTest::newRow("zh_TW") << "zh_TW" << QString::fromUtf8("下一個");
}

// Guards against the Next text quoted in a sentence with the toolkit's keyboard marks: the
// parenthesised mnemonic of the CJK translations and the arrow of either width.
void TestWizardFrame::plainNextTextTranslated()
{
    QFETCH(QString, locale);
    QFETCH(QString, plain);
    QApplication::setStyle(new WizardStyleProxy(0));
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qtbase_") + locale,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(&translator);
    const auto uninstall = qScopeGuard([&] { QApplication::removeTranslator(&translator); });
    Frame f(2);
    QVERIFY2(nextOf(f.pages[0])->text().contains(QLatin1Char('&')),
             qPrintable(nextOf(f.pages[0])->text()));
    QCOMPARE(f.pages[0]->nextButtonPlainText(), plain);
}

// Guards against pending step names too faint to read (the style's disabled colour) and a
// current step told from a passed one by its weight alone.
void TestWizardFrame::stepStatesReadable()
{
    Frame f(3, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    f.wizard->show();
    f.wizard->setCurrentIndex(1);
    QCOMPARE(stepStates(f.wizard.get(), 3), (QStringList{"passed", "current", "pending"}));
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(nameContrast(f.wizard.get(), n) >= 4.5,
                 qPrintable(
                     QStringLiteral("step %1: %2:1").arg(n).arg(nameContrast(f.wizard.get(), n))));
    QVERIFY(!underlined(f.wizard.get(), 1));
    QVERIFY(underlined(f.wizard.get(), 2));
    QVERIFY(!underlined(f.wizard.get(), 3));
    // Pending is quieter than the others, still.
    QVERIFY(nameContrast(f.wizard.get(), 3) < nameContrast(f.wizard.get(), 1));
}

// Guards against two pages of one step getting two bar entries, and wrong marks.
void TestWizardFrame::stepGrouping()
{
    Frame f(4, {QString(), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("One")});
    QVERIFY(f.wizard->findChild<QWidget *>(QStringLiteral("stepItem2")));
    QCOMPARE(f.wizard->findChild<QWidget *>(QStringLiteral("stepItem3")), nullptr);
    f.wizard->show();
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"pending", "pending"}));
    f.wizard->setCurrentIndex(2);
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"passed", "current"}));
    f.wizard->setCurrentIndex(3);
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"current", "pending"}));
    f.wizard->setCurrentIndex(0); // no step: the bar stays as it was
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"current", "pending"}));
    // Each entry shows its own number: step 1 active, step 2 still empty.
    const auto picture = [](const char *name) {
        return QPixmap(QStringLiteral(":/resources/") + QLatin1String(name))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    QCOMPARE(stepIcon(f.wizard.get(), 1), picture("Step1_Blue.png"));
    QCOMPARE(stepIcon(f.wizard.get(), 2), picture("Step2_Blue_Empty.png"));
    QVERIFY(stepIcon(f.wizard.get(), 1) != picture("Step1_Blue_Empty.png"));
    QTRY_VERIFY(!f.wizard->windowIcon().isNull()); // set once the window is painted
}

// Guards against a page shown before it is initialised or initialised before it is connected.
void TestWizardFrame::switchOrder()
{
    Frame f(2, {QStringLiteral("One"), QStringLiteral("Two")});
    f.wizard->show();
    f.wizard->setCurrentWidget(f.pages[1]);
    QCOMPARE(f.events, (QStringList{"init:p0 shown=0 connected=1", "init:p1 shown=0 connected=1"}));
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
    QVERIFY(f.wizard->isVisible());
}

// Guards against a page left behind that still moves the window.
void TestWizardFrame::onlyCurrentPageReachesWindow()
{
    Frame f(3);
    f.wizard->show();
    f.wizard->setCurrentIndex(1);
    emit f.pages[0]->goToNextPage();
    emit f.pages[0]->goToPage(f.pages[0]);
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
    emit f.pages[1]->goToNextPage();
    QCOMPARE(f.wizard->currentPage(), f.pages[2]);
}

// Guards against an outer switch that sets the stack back after the page it initialised asked
// for another page, leaving two pages connected.
void TestWizardFrame::nestedSwitchWins()
{
    Frame f(3);
    f.wizard->show();
    f.pages[1]->jumpTo = f.pages[2];
    f.wizard->setCurrentIndex(1);
    QCOMPARE(f.wizard->currentPage(), f.pages[2]);
    emit f.pages[1]->goToPage(f.pages[0]);
    QCOMPARE(f.wizard->currentPage(), f.pages[2]);
    emit f.pages[2]->goToPage(f.pages[0]);
    QCOMPARE(f.wizard->currentPage(), f.pages[0]);
}

// Guards against a finish run twice by a second press of the last page's Next.
// Guards against Return doing nothing where Next is the way on (the first page, Finish on the
// last), and against Return pressing a disabled Next or taking a line edit's own Return.
void TestWizardFrame::returnPressesNext()
{
    Frame f(2);
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    auto *field = new QLineEdit;
    f.pages[1]->layout()->addWidget(field);
    f.wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.wizard.get()));

    nextOf(f.pages[0])->setEnabled(false);
    QTest::keyClick(f.pages[0], Qt::Key_Return);
    QCOMPARE(f.wizard->currentPage(), f.pages[0]);
    nextOf(f.pages[0])->setEnabled(true);
    QTest::keyClick(f.pages[0], Qt::Key_Return);
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(f.events.filter(QStringLiteral("finish:")), QStringList());
    // Focus elsewhere on the page (here on Next itself, which a key press passes up).
    nextOf(f.pages[1])->setFocus();
    QTest::keyClick(nextOf(f.pages[1]), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.events.filter(QStringLiteral("finish:")), QStringList{"finish:p1"});
    QCOMPARE(quit.count(), 1);

    // The mnemonics stay.
    QCOMPARE(nextOf(f.pages[0])->text(), QStringLiteral("&Next >"));
    QCOMPARE(nextOf(f.pages[1])->text(), QStringLiteral("&Finish"));
}

void TestWizardFrame::shownPageTakesFocus_data()
{
    // What the next page holds besides its Next, in order: "button" a command button, "field"
    // a line edit, "off" a disabled line edit, "check" a check box, "noNext" Next hidden.
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QString>("focused"); // objectName of the widget that has the focus
    QTest::newRow("first-input-after-a-button") << QStringList{"button", "field"} << "field";
    QTest::newRow("disabled-input-passed-over") << QStringList{"off", "check"} << "check";
    QTest::newRow("next-without-input") << QStringList{"button"} << "nextButton";
    QTest::newRow("page-itself-without-next") << QStringList{"off", "noNext"} << "p1";
}

// Guards against keys going to a page left behind, or to none, after a page switch: the page
// shown takes the focus (its first input, else Next, else itself), and what is typed lands
// there.
void TestWizardFrame::shownPageTakesFocus()
{
    QFETCH(QStringList, content);
    QFETCH(QString, focused);
    Frame f(2);
    auto *typedBefore = new QLineEdit;
    typedBefore->setObjectName(QStringLiteral("typedBefore"));
    f.pages[0]->layout()->addWidget(typedBefore);
    for (const QString &what : content) {
        QWidget *w = nullptr;
        if (what == QLatin1String("button"))
            w = new QPushButton(QStringLiteral("Command"));
        else if (what == QLatin1String("check"))
            w = new QCheckBox(QStringLiteral("Option"));
        else if (what == QLatin1String("noNext"))
            f.pages[1]->hideNextButton();
        else
            w = new QLineEdit;
        if (!w)
            continue;
        w->setObjectName(what);
        w->setEnabled(what != QLatin1String("off"));
        f.pages[1]->layout()->addWidget(w);
    }
    f.wizard->show();
    QVERIFY(QTest::qWaitForWindowActive(f.wizard.get()));
    typedBefore->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), typedBefore);
    // The page is busy before it asks for the next one (a join, say): nothing of it takes keys.
    typedBefore->setEnabled(false);
    nextOf(f.pages[0])->setEnabled(false);
    emit f.pages[0]->goToNextPage();
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);

    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), focused);
    if (auto *field = qobject_cast<QLineEdit *>(focus)) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(field->text(), QStringLiteral("typed"));
    }
}

void TestWizardFrame::lastPageFinishesOnce()
{
    Frame f(2);
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.wizard->show();
    QTest::mouseClick(nextOf(f.pages[0]), Qt::LeftButton);
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
    QTest::mouseClick(nextOf(f.pages[1]), Qt::LeftButton);
    QTest::mouseClick(nextOf(f.pages[1]), Qt::LeftButton);
    QCOMPARE(f.events.filter(QStringLiteral("finish:")), QStringList{"finish:p1"});
    QCOMPARE(quit.count(), 1); // the identity was never read: at once
}

// Guards against a station loss that leaves the page on screen, the manager deaf, or the step
// bar on the old step.
void TestWizardFrame::restartOnDeviceError()
{
    Frame f(3, {QString(), QStringLiteral("One"), QStringLiteral("Two")});
    f.wizard->show();
    f.wizard->setCurrentIndex(2);
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"passed", "current"}));
    f.events.clear();

    f.dm()->setDeviceError(false, 0);
    QCOMPARE(f.answers.count(QStringLiteral("Station lost")), 1);
    QCOMPARE(f.answers.last().icon, QMessageBox::Information);
    QCOMPARE(f.events, (QStringList{"end:p2", "showError(0,0)", "init:p1 shown=0 connected=1"}));
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
    QCOMPARE(stepStates(f.wizard.get(), 2), (QStringList{"current", "pending"}));

    // Re-armed: once the station is connected again, the worker's report path and the
    // window's link are back. (Before that, the same loss reported again restarts nothing.)
    emit f.dm()->privateDeviceError(false, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.answers.count(QStringLiteral("Station lost")), 1);
    QVERIFY(f.identify());
    QCoreApplication::sendPostedEvents(); // deviceConnected delivered
    f.events.clear();
    emit f.dm()->privateDeviceError(false, 0);
    QCOMPARE(f.answers.count(QStringLiteral("Station lost")), 2);
    QCOMPARE(f.events.filter(QStringLiteral("init:")).size(), 1);
}

// Guards against an interface change that shows a box or initialises instead of
// re-initialising.
void TestWizardFrame::restartOnInterfaceChange()
{
    Frame f(3);
    f.wizard->show();
    f.wizard->setCurrentIndex(2);
    f.events.clear();
    f.dm()->setNetwInterfaceChanged();
    QCOMPARE(f.answers.shown().size(), 0);
    QCOMPARE(f.events, (QStringList{"end:p2", "reinit:p1", "init:p1 shown=0 connected=1"}));
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
}

// Guards against a restart that cuts the managers' base-class signals (destroyed(), the
// worker's finished()) along with the ones they declare.
void TestWizardFrame::restartCutsOnlyDeclaredSignals()
{
    Frame f(3);
    f.wizard->show();
    QObject watcher;
    DeviceManager *dm = f.dm();
    ApiManager *api = f.wizard->apiManager();
    const auto nothing = [] {};
    QList<QMetaObject::Connection> kept{
        QObject::connect(dm, &QObject::destroyed, &watcher, nothing),
        QObject::connect(dm, &QThread::finished, &watcher, nothing),
        QObject::connect(api, &QObject::destroyed, &watcher, nothing),
    };
    QList<QMetaObject::Connection> cut{
        QObject::connect(dm, &DeviceManager::deviceConnected, &watcher, nothing),
        QObject::connect(dm, &DeviceManager::wifiInitOK, &watcher, nothing),
        QObject::connect(api, &ApiManager::completed, &watcher, nothing),
        QObject::connect(api, &ApiManager::accessTokenProcessed, &watcher, nothing),
        QObject::connect(api, &QNetworkAccessManager::finished, &watcher, nothing),
    };
    dm->setDeviceError(false, 0);
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
    for (int i = 0; i < kept.size(); ++i)
        QVERIFY2(QObject::disconnect(kept[i]), qPrintable(QString::number(i)));
    for (int i = 0; i < cut.size(); ++i)
        QVERIFY2(!QObject::disconnect(cut[i]), qPrintable(QString::number(i)));
}

// Guards against the code's bytes shown the wrong way round, and against a station loss held
// during the fatal box that restarts the setup instead of letting it close.
void TestWizardFrame::fatalErrorCodeInBox()
{
    WizardFixture f;
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.answers.answer(QStringLiteral("internal error"), QMessageBox::Ok,
                     [&f] { f.postStationLoss(); });
    f.wizard->show();
    f.devices()->setDeviceError(true, 0x0102);
    QCOMPARE(f.answers.shown().size(), 1);
    QVERIFY2(f.answers.last().text.contains(QStringLiteral("internal error number 2/1 occurred")),
             qPrintable(f.answers.last().text));
    QCOMPARE(f.answers.last().icon, QMessageBox::Critical);
    QCOMPARE(f.answers.last().title, QString::fromUtf8(uiText(MsgWizardTitle)));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(f.wizard->currentPage(), &f.wizard->welcomePage);
}

void TestWizardFrame::closeTable_data()
{
    QTest::addColumn<bool>("identify");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<bool>("byCloseEvent");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("id-never-read") << false << false << false << 60000;
    QTest::newRow("upload-answered") << true << false << false << 60000;
    QTest::newRow("no-answer") << true << true << false << 300;
    QTest::newRow("close-event") << true << false << true << 60000;
}

// Guards against a close that waits with nothing sent, quits before the upload's answer, or
// never quits when the answer does not come; and a window that closes under the upload.
void TestWizardFrame::closeTable()
{
    QFETCH(bool, identify);
    QFETCH(bool, hang);
    QFETCH(bool, byCloseEvent);
    QFETCH(int, waitMs);
    Frame f(2);
    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.closeWaitMs = waitMs;
    f.wizard->setTimings(t);
    if (hang) {
        FakeCloud::Script s;
        s.hang = true;
        f.cloud.setScript("/api/storestats", s);
        // Only the close's own wait can end it within the test's wait, as in production, where
        // the upload's transfer time-out is far longer than the close wait.
        f.wizard->apiManager()->setTransferTimeout(60000);
    }
    f.wizard->show();
    if (identify)
        QVERIFY(f.identify());
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);

    if (byCloseEvent) {
        QVERIFY(!f.wizard->close());
        QVERIFY(f.wizard->isVisible());
    } else {
        f.wizard->quitRequest();
    }
    QVERIFY(f.wizard->isClosing());
    if (!identify) {
        QCOMPARE(quit.count(), 1);
        QCOMPARE(f.storeStatsRequests(), 0);
        return;
    }
    QCOMPARE(quit.count(), 0);
    QVERIFY(quit.wait(10000));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(f.storeStatsRequests(), 1);
    // The statistics arrived, the window's own "System" record among them.
    const QVariantList records =
        FakeCloud::decodeStatsLog(
            f.cloud.requestsTo("/api/storestats").first().form.value(QStringLiteral("log")))
            .toList();
    QVERIFY(std::any_of(records.begin(), records.end(),
                        [](const QVariant &r) { return r.toMap().contains(LogKey::System); }));
}

// Guards against a second close request that sends the statistics again or restarts the wait.
void TestWizardFrame::closeRunsOnce()
{
    Frame f(2);
    FakeCloud::Script s;
    s.hang = true;
    f.cloud.setScript("/api/storestats", s);
    OrvalonWizard::Timings t = WizardFixture::testTimings();
    // Long past the upload's arrival at the cloud, which the second request meets.
    t.closeWaitMs = 8000;
    f.wizard->setTimings(t);
    f.wizard->apiManager()->setTransferTimeout(60000); // the close's wait ends it, not the client
    f.wizard->show();
    QVERIFY(f.identify());
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.wizard->quitRequest();
    QTRY_COMPARE(f.storeStatsRequests(), 1);
    const int left = f.wizard->closeWaitTimer()->remainingTime();
    f.wizard->quitRequest();
    f.wizard->close();
    QVERIFY(f.wizard->closeWaitTimer()->remainingTime() <= left);
    QVERIFY(quit.wait(30000));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(f.storeStatsRequests(), 1);
}

// Guards against a page started during the close: its requests would abandon the upload.
void TestWizardFrame::noNewVisitWhileClosing()
{
    Frame f(3);
    f.wizard->show();
    f.wizard->setCurrentIndex(1);
    f.events.clear();
    f.wizard->quitRequest();
    f.wizard->setCurrentIndex(2);
    emit f.pages[1]->goToPage(f.pages[2]);
    emit f.pages[1]->goToNextPage();
    QCOMPARE(f.events, QStringList{"end:p1"});
    QCOMPARE(f.wizard->currentPage(), f.pages[1]);
}

// Guards against a station loss, an interface change or a fatal error's aftermath during the
// close wait that restarts the setup or cuts the close's link to the upload's answer.
void TestWizardFrame::stationEventsDuringCloseKeepIt()
{
    Frame f(3);
    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.closeWaitMs = 60000; // only the upload's answer can end the close in time
    f.wizard->setTimings(t);
    f.wizard->show();
    f.wizard->setCurrentIndex(2);
    QVERIFY(f.identify());
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.events.clear();
    f.wizard->quitRequest();
    f.dm()->setDeviceError(false, 0);
    f.dm()->setNetwInterfaceChanged();
    QVERIFY(quit.wait(10000));
    QCOMPARE(f.answers.shown().size(), 0);
    QCOMPARE(f.events, QStringList{"end:p2"});
    QCOMPARE(f.wizard->currentPage(), f.pages[2]);
}

// Guards against a page whose request chain or result slot goes on during the close: its next
// request would abandon the statistics upload, and the upload's answer is not its result.
void TestWizardFrame::closeStopsPageChains()
{
    Frame f(2);
    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.closeWaitMs = 60000;
    f.wizard->setTimings(t);
    f.wizard->show();
    QVERIFY(f.identify());
    f.pages[0]->startChain(f.wizard->apiManager());
    QTRY_VERIFY(f.pages[0]->results >= 2);
    // Close just after a result, while the page's next request is due.
    QSignalSpy result(f.wizard->apiManager(), &ApiManager::completed);
    QVERIFY(result.wait(10000));
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    const int results = f.pages[0]->results;
    f.wizard->quitRequest();
    const qsizetype before = f.cloud.requests().size();
    QVERIFY(quit.wait(10000));
    QCOMPARE(f.pages[0]->results, results);
    const QList<FakeCloud::Request> all = f.cloud.requests();
    for (qsizetype i = before; i < all.size(); ++i)
        QVERIFY2(!all[i].path.contains("ping"), all[i].path.constData());
    QCOMPARE(f.storeStatsRequests(), 1);
}

// Guards against a close asked for inside a page's initializePage() ending the visit of the page
// shown before it, so the new page's chains would go on during the close.
void TestWizardFrame::closeFromInitEndsThatVisit()
{
    Frame f(3);
    f.wizard->show();
    f.events.clear();
    f.pages[1]->quitInInit = true;
    f.wizard->setCurrentIndex(1);
    QVERIFY(f.events.contains(QStringLiteral("end:p1")));
    QVERIFY(!f.events.contains(QStringLiteral("end:p0")));
}

// Guards against a close that disconnects the station before its Wi-Fi was released.
void TestWizardFrame::closeReleasesWifiFirst()
{
    Frame f(2);
    f.wizard->show();
    QVERIFY(f.wifiUp());
    QVERIFY(f.dm()->isWifiInitialised());

    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.releaseWaitMs = 60000; // only wifiReleaseOK() can end the close in time
    f.wizard->setTimings(t);
    ThreadSpy released(f.dm(), &DeviceManager::wifiReleaseOK);
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.wizard->quitRequest();
    QVERIFY(quit.wait(10000));
    QCOMPARE(released.count(), 1);
    QCOMPARE(f.station.count(0x0038), 1u);
    QVERIFY(!f.dm()->isConnected());
}

void TestWizardFrame::closeWaitsForRunningCommand_data()
{
    QTest::addColumn<bool>("wifiFirst"); // the interface is up before the held command
    QTest::addColumn<int>("held");       // the station message held, and so its command
    QTest::addColumn<bool>("searchBehindPing");
    QTest::addColumn<int>("answerAt"); // AnswerAt: what lets the held answer come
    QTest::addColumn<int>("commandWaitMs");
    QTest::addColumn<int>("releaseWaitMs");
    QTest::addColumn<bool>("released");       // the station receives the release once
    QTest::addColumn<QStringList>("givenUp"); // what the close says it gave up, in order
    // Still held when the upload's answer reaches the window, and let go right behind it.
    const int afterUpload = int(AnswerAt::UploadAnswered);
    const QString stillRuns = QStringLiteral("command still runs");
    const QString notHandedOver = QStringLiteral("release could not be handed over");
    // Guards against a Wi-Fi release dropped because a keep-alive ping still held the worker
    // when the upload ended: the station's interface would never be released.
    QTest::newRow("ping-outlasts-upload")
        << true << 0x0000 << false << afterUpload << 5000 << 60000 << true << QStringList{};
    // Guards against a close that goes on at the first end of a command: a page's Search that
    // waited behind the ping takes the worker as the ping ends, and the release was dropped.
    QTest::newRow("search-behind-ping")
        << true << 0x0000 << true << afterUpload << 5000 << 10000 << true << QStringList{};
    // Guards against a close that waits only while the interface is up already: the Wi-Fi
    // start a page gave is answered after the upload, and the station brings its Wi-Fi up with
    // nobody left to release it.
    QTest::newRow("wifi-start-outlasts-upload")
        << false << 0x0030 << false << afterUpload << 5000 << 60000 << true << QStringList{};
    // Guards against a release dropped behind a command that outlasted the close's command
    // wait and never given again once that command ended.
    QTest::newRow("search-outlasts-command-wait")
        << true << 0x0031 << false << int(AnswerAt::ReleaseDropped) << 300 << 10000 << true
        << QStringList{stillRuns};
    // Guards against a close held by a command that outlasts every bound, or one that gives
    // up the release without saying so.
    QTest::newRow("search-outlasts-every-bound")
        << true << 0x0031 << false << int(AnswerAt::WindowGone) << 300 << 300 << false
        << QStringList{stillRuns, notHandedOver};
}

void TestWizardFrame::closeWaitsForRunningCommand()
{
    QFETCH(bool, wifiFirst);
    QFETCH(int, held);
    QFETCH(bool, searchBehindPing);
    QFETCH(int, answerAt);
    QFETCH(int, commandWaitMs);
    QFETCH(int, releaseWaitMs);
    QFETCH(bool, released);
    QFETCH(QStringList, givenUp);
    HeldMessage answer{uint16_t(held)};
    if (searchBehindPing)
        answer.alsoHold(0x0031); // the scan is still running when the ping's end reaches the window
    Frame f(2);
    f.wizard->show();
    QVERIFY(wifiFirst ? f.wifiUp() : f.identify());

    OrvalonWizard::Timings t = WizardFixture::testTimings();
    t.commandWaitMs = commandWaitMs;
    t.releaseWaitMs = releaseWaitMs; // unless it runs out, only wifiReleaseOK() ends it in time
    f.wizard->setTimings(t);
    const auto unhold = answer.install(f.station);
    if (held == 0x0030)
        f.dm()->wifiInit(); // the connection page on its way to the Wi-Fi page
    else if (held == 0x0031)
        f.dm()->wifiProbe(); // the Wi-Fi page's Search
    else
        f.dm()->ping();
    QVERIFY(answer.waitEntered());
    if (searchBehindPing) {
        // The page's Search while the ping holds the worker: it waits for the ping to end.
        f.dm()->wifiProbe();
        QVERIFY(f.dm()->isBusy());
        // The scan goes on only once the window has seen the ping end: posted behind what that
        // end delivers to the window (the first end from here on is the ping's).
        QObject::connect(
            f.dm(), &QThread::finished, &f.cloud,
            [&answer, &f] {
                QTimer::singleShot(0, &f.cloud, [&answer] { answer.releaseSecond(); });
            },
            Qt::SingleShotConnection);
    }
    if (answerAt == int(AnswerAt::ReleaseDropped)) {
        // Posted behind the drop's delivery, so the window has heard of the drop while the
        // command still holds the worker.
        QObject::connect(f.dm(), &DeviceManager::commandDropped, &f.cloud,
                         [&answer, &f](int command) {
                             if (command == DEVICE_CMD_WIFI_RELEASE)
                                 QTimer::singleShot(0, &f.cloud, [&answer] { answer.release(); });
                         });
    }
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    if (answerAt == int(AnswerAt::WindowGone))
        QObject::connect(f.wizard.get(), &OrvalonWizard::quitApp, &f.cloud,
                         [&answer] { answer.release(); });
    ThreadSpy releaseOk(f.dm(), &DeviceManager::wifiReleaseOK);
    const qsizetype logged = LogCapture::lines().size();
    f.wizard->quitRequest();
    if (answerAt == int(AnswerAt::UploadAnswered)) {
        // Behind the window's own link: the close has seen the upload's answer first.
        QObject::connect(f.wizard->apiManager(), &ApiManager::completed, &f.cloud,
                         [&answer] { answer.release(); });
    }
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 30000);
    // A message held until the window quit is handled on the station's own thread after it.
    QVERIFY(DeviceManagerFixture::waitIdle(*f.dm()));
    QTRY_COMPARE_WITH_TIMEOUT(f.station.count(0x0031),
                              (searchBehindPing || held == 0x0031) ? 1u : 0u, 10000);
    QCOMPARE(f.station.count(0x0030), 1u);
    QCOMPARE(f.station.count(0x0038), released ? 1u : 0u);
    QCOMPARE(releaseOk.count(), released ? 1 : 0);
    QStringList said;
    for (const QString &line : LogCapture::lines().mid(logged))
        if (line.startsWith(QStringLiteral("wizard.window ")))
            said << line;
    QCOMPARE(said.size(), givenUp.size());
    for (int i = 0; i < givenUp.size(); ++i)
        QVERIFY2(said[i].contains(givenUp[i]), qPrintable(said[i]));
}

// Guards against a close lost to a join the station refuses: the user asked to close the
// window while the join ran, but the refusal reached the page before the close request did,
// and its box, which runs its own event loop as a real one does, opened over the window on its
// way out (a real window manager's close then meets a window blocked by the box). The close is
// carried out: no box, the station's Wi-Fi released once, the window quits within its bounds.
void TestWizardFrame::closeDuringRefusedJoin()
{
    using namespace wifitest;
    WifiPageRig rig;
    rig.addNetwork("Home", 0x84, 60);
    sb_add_fault(rig.sb(), WifiPageRig::kJoin, 1, SB_FAULT_STATUS, 8); // wrong password
    // A box as the toolkit runs it: its own loop, ended only by its answer, 20 s later.
    QList<QString> shown;
    SafeMessageBox::setRunner([&shown](SafeMessageBox &box) {
        shown << box.text();
        QTimer::singleShot(20000, &box, [&box] { box.done(QMessageBox::Ok); });
        return box.QMessageBox::exec();
    });
    const auto defaultRunner = qScopeGuard([] { SafeMessageBox::setRunner({}); });
    QVERIFY(rig.chooseNetwork(QStringLiteral("Home"), QStringLiteral("wrong horse")));
    HeldMessage join(WifiPageRig::kJoin);
    const auto unhold = join.install(rig.station);
    QObject context;
    QSignalSpy quit(rig.wizard, &OrvalonWizard::quitApp);
    bool boxOpenAtQuit = false;
    QObject::connect(rig.wizard, &OrvalonWizard::quitApp, &context,
                     [&boxOpenAtQuit] { boxOpenAtQuit = QApplication::activeModalWidget(); });
    QTest::keyClick(rig.edit("keyEdit"), Qt::Key_Return);
    QVERIFY(join.waitEntered());
    // The refusal's delivery to the page is posted once the join command has ended, before
    // this thread turns its event loop again: the close request is queued behind it.
    join.release();
    QVERIFY(rig.dm->wait(10000));
    QCoreApplication::postEvent(rig.wizard, new QCloseEvent);
    // Its own bounds end the close; a loaded machine may take longer to run them.
    QVERIFY(quit.wait(30000));
    QVERIFY(!boxOpenAtQuit);
    QCOMPARE(shown, QList<QString>{});
    QVERIFY(DeviceManagerFixture::waitIdle(*rig.dm));
    QCOMPARE(rig.count(0x0038), 1u);
}

// Guards against the log and the registry going before the DeviceManager whose worker writes
// into them.
void TestWizardFrame::destructionOrder()
{
    auto f = std::make_unique<Frame>(1);
    QStringList gone;
    QObject::connect(f->dm(), &QObject::destroyed, [&gone] { gone << QStringLiteral("devices"); });
    QObject::connect(f->wizard->statistics(), &QObject::destroyed,
                     [&gone] { gone << QStringLiteral("log"); });
    QObject::connect(f->wizard->modules(), &QObject::destroyed,
                     [&gone] { gone << QStringLiteral("registry"); });
    f.reset();
    QCOMPARE(gone.first(), QStringLiteral("devices"));
    QCOMPARE(gone.size(), 3);
}

// Guards against links in the texts that point at the built-in targets instead of this
// deployment's.
void TestWizardFrame::linkTargetsFromSettings()
{
    FakeCloud cloud;
    QVERIFY(cloud.listen());
    DeploymentSettings settings = cloud.clientSettings();
    settings.supportUrl = QStringLiteral("https://help.example.test/station");
    settings.webAppHost = QStringLiteral("web.example.test");
    WizardServices services = WizardFixture::testServices(cloud);
    delete services.api;
    services.api = new ApiManager(settings);
    QStringList events;
    TestWizard w(services, &events);
    QVERIFY(QString::fromUtf8(uiText(MessageId(52))).contains(settings.supportUrl));
    bool webApp = false;
    for (int row = 1; row <= MessageCount; ++row)
        webApp = webApp || QString::fromUtf8(uiText(MessageId(row))).contains(webAppUrl(settings));
    QVERIFY(webApp);
}

// Guards against a page switch that cuts the concrete window's own links to a page (the
// connection page's refused grant) along with the page's three signals.
void TestWizardFrame::grantErrorSurvivesPageSwitch()
{
    WizardFixture f;
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.wizard->show();
    f.wizard->setCurrentWidget(&f.wizard->connectionPage);
    f.wizard->setCurrentWidget(&f.wizard->wifiPage);
    emit f.wizard->connectionPage.deviceGrantError();
    QCOMPARE(f.answers.shown().size(), 1);
    QCOMPARE(f.answers.last().text, QString::fromUtf8(uiText(MessageId(26))));
    QCOMPARE(quit.count(), 1);
}

// Guards against a station loss held behind the refusal box restarting the setup that the
// refusal ends: the user would be told the installation restarts, and then it would quit.
void TestWizardFrame::lossDuringGrantRefusalEndsTheWizard()
{
    WizardFixture f;
    QSignalSpy quit(f.wizard.get(), &OrvalonWizard::quitApp);
    f.answers.answer(QString::fromUtf8(uiText(MessageId(26))), QMessageBox::Ok,
                     [&f] { f.postStationLoss(); });
    f.wizard->show();
    f.wizard->setCurrentWidget(&f.wizard->connectionPage);
    emit f.wizard->connectionPage.deviceGrantError();
    QCOMPARE(f.answers.shown().size(), 1);
    QCOMPARE(f.answers.last().text, QString::fromUtf8(uiText(MessageId(26))));
    QVERIFY(quit.count() == 1 || quit.wait(10000));
    QCOMPARE(f.answers.shown().size(), 1);
}

void TestWizardFrame::stepNamesFit_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("pointSize"); // 0: the platform's
    for (int l = 0; l < LanguageCount; ++l)
        QTest::newRow(languageNames[l]) << l << 0;
    // Desktops with larger fonts than the default.
    QTest::newRow("de_DE-12pt") << 0 << 12;
    QTest::newRow("ru_RU-12pt") << 7 << 12;
    QTest::newRow("ja_JP-12pt") << 5 << 12;
}

// Guards against step names clipped by the step item (German and Japanese among them), the
// current step's bold text included. Leaves a picture of the window for people to look at.
void TestWizardFrame::stepNamesFit()
{
    QFETCH(int, language);
    QFETCH(int, pointSize);
    const QFont platformFont = QApplication::font();
    if (pointSize > 0) {
        QFont large = platformFont;
        large.setPointSize(pointSize);
        QApplication::setFont(large);
    }
    const auto restore = qScopeGuard([&platformFont] {
        QApplication::setFont(platformFont);
        setLanguage(EnglishLanguage);
    });
    setLanguage(language);
    // The toolkit's own texts (the buttons) in the language too, as the application loads them.
    const QString locale = QLatin1String(languageNames[language]);
    QTranslator toolkit;
    // The translator's search falls back from qtbase_de_DE to qtbase_de.
    const bool translated = toolkit.load(QStringLiteral("qtbase_") + locale,
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (translated)
        QCoreApplication::installTranslator(&toolkit);
    const auto row = [](int r) { return QString::fromUtf8(uiText(MessageId(r))); };
    Frame f(4, {QString(), row(48), row(47), row(49)});
    QCoreApplication::removeTranslator(&toolkit);
    if (locale.startsWith(QLatin1String("de")))
        QVERIFY2(translated && nextOf(f.pages[0])->text() != QLatin1String("&Next >"),
                 qPrintable(nextOf(f.pages[0])->text()));
    f.wizard->show();
    for (int current = 1; current <= 3; ++current) {
        f.wizard->setCurrentIndex(current);
        for (int n = 1; n <= 3; ++n) {
            auto *item = f.wizard->findChild<QWidget *>(QStringLiteral("stepItem%1").arg(n));
            auto *text = item->findChild<QLabel *>(QStringLiteral("stepText"));
            // The layouts follow the bold font of the current step.
            QTRY_VERIFY2(text->width() >= text->sizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(text->text())
                                        .arg(text->width())
                                        .arg(text->sizeHint().width())));
            QVERIFY(item->width() >= 200 && item->height() >= 40);
        }
    }
    f.wizard->setCurrentIndex(2);
    QVERIFY(!WizardFixture::saveScreenshot(
                 f.wizard.get(), QStringLiteral("frame-") + QLatin1String(QTest::currentDataTag()))
                 .isEmpty());
    setLanguage(EnglishLanguage);
}

QTEST_MAIN(TestWizardFrame)
#include "tst_wizardframe.moc"
