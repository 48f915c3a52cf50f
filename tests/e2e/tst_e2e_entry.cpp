// The application entry end to end: runWizardApplication, as main() calls it, over the
// simulated setup: the locale's language reaches the catalogue and the toolkit's buttons, the
// lock keeps a second wizard out with its box, the mode builds its pages.
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

#include "ApplicationEntry.h"
#include "DeviceManager.h"
#include "DeviceManagerFixture.h"
#include "InstallerWizard.h"
#include "MessageCatalogue.h"
#include "MfgTestPage.h"
#include "SimSetup.h"
#include "WizardKit.h"

namespace {

QString row(int n)
{
    return QString::fromUtf8(uiText(MessageId(n)));
}

// Deletes the window the entry leaves behind (no page thread runs once quitApp() came).
void deleteWindows()
{
    // A window's own dialogs are top-level widgets too and go with it: hold every one weakly.
    QList<QPointer<QWidget>> tops;
    for (QWidget *w : QApplication::topLevelWidgets())
        tops << w;
    for (const QPointer<QWidget> &w : tops)
        if (qobject_cast<InstallerWizard *>(w.data()))
            delete w.data();
}

} // namespace

class TestE2eEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void languageFromLocale_data();
    void languageFromLocale();
    void secondStartRefusedWithBox();
    void mfgModeAddsTestPage();
    void sessionClosedBeforeExit();

private:
    WizardStartup startupIn(const QTemporaryDir &dir) const;
    // Starts the simulated setup (the window's services run over it).
    SimSetup *simulate(const SimScenario &scenario = SimScenario());

    std::unique_ptr<BoxAnswers> answers;
    std::unique_ptr<SimSetup> setup; // outlives the window: it goes after it in cleanup()
};

void TestE2eEntry::init()
{
    answers = std::make_unique<BoxAnswers>();
}

void TestE2eEntry::cleanup()
{
    answers.reset();
    deleteWindows();
    setup.reset();
    setLanguage(EnglishLanguage);
}

SimSetup *TestE2eEntry::simulate(const SimScenario &scenario)
{
    setup = std::make_unique<SimSetup>(scenario);
    QString error;
    if (!setup->start(&error)) {
        qWarning("simulated setup: %s", qPrintable(error));
        return nullptr;
    }
    return setup.get();
}

WizardStartup TestE2eEntry::startupIn(const QTemporaryDir &dir) const
{
    WizardStartup s;
    s.lockPath = dir.filePath(QStringLiteral("OrvalonWizard.lock"));
    s.settings = DeploymentSettings::fromEnvironment();
    return s;
}

void TestE2eEntry::languageFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("toolkitTranslated");

    QTest::newRow("de_AT") << "de_AT"
                           << "de_DE" << true;
    QTest::newRow("fr_FR") << "fr_FR"
                           << "fr_FR" << true;
    QTest::newRow("ja_JP") << "ja_JP"
                           << "ja_JP" << true;
    QTest::newRow("zh_TW") << "zh_TW"
                           << "zh_TW" << true;
    QTest::newRow("zh_HK") << "zh_HK"
                           << "zh_TW" << true;
    QTest::newRow("zh_CN") << "zh_CN"
                           << "zh_CN" << true;
    QTest::newRow("C") << "C"
                       << "en_US" << false;
    // Swedish buttons beside English pages; the system's Portuguese and Hebrew buttons (and
    // the Hebrew file's right-to-left window) stay out of English pages.
    QTest::newRow("sv_SE") << "sv_SE"
                           << "en_US" << true;
    QTest::newRow("pt_BR") << "pt_BR"
                           << "en_US" << false;
    QTest::newRow("he_IL") << "he_IL"
                           << "en_US" << false;
}

// The locale picks the catalogue column (application name, page texts) and the toolkit's own
// translation (the Next button); the window is shown left to right with its first page and
// closes on request with the event loop's 0.
void TestE2eEntry::languageFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(bool, toolkitTranslated);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimSetup *sim = simulate();
    QVERIFY(sim);
    WizardStartup startup = startupIn(dir);
    startup.localeName = locale;
    int columnIndex = -1;
    for (int i = 0; i < LanguageCount; i++)
        if (column == QLatin1String(languageNames[i]))
            columnIndex = i;

    QString appName, expectedName, nextText, translatedNext;
    WizardPage *first = nullptr;
    bool visible = false;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    const int rc =
        runWizardApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()), startup,
                             sim->createServices(), [&](InstallerWizard &wizard) {
                                 sim->attach(wizard);
                                 appName = QCoreApplication::applicationName();
                                 setLanguage(columnIndex);
                                 expectedName = row(MsgWizardTitle);
                                 setLanguage(catalogueLanguage(locale));
                                 first = wizard.currentPage();
                                 visible = wizard.isVisible();
                                 direction = wizard.layoutDirection();
                                 if (auto *next = wizard.welcomePage.findChild<QPushButton *>(
                                         QStringLiteral("nextButton")))
                                     nextText = next->text();
                                 translatedNext = QCoreApplication::translate("QWizard", "&Next >");
                                 QTimer::singleShot(0, &wizard, &OrvalonWizard::quitRequest);
                             });
    QCOMPARE(rc, 0);
    QCOMPARE(appName, expectedName);
    QVERIFY(visible);
    QVERIFY(first != nullptr);
    QCOMPARE(nextText, translatedNext);
    QCOMPARE(translatedNext != QLatin1String("&Next >"), toolkitTranslated);
    QCOMPARE(direction, Qt::LeftToRight);

    // The lock file the start made: a regular file every user may lock.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(startup.lockPath).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0666));
}

// A second wizard while the first runs: the box "already running", 0, and no window.
void TestE2eEntry::secondStartRefusedWithBox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WizardStartup startup = startupIn(dir);
    QProcess first;
    first.start(QStringLiteral(ORVALON_ENTRY_PROBE), {QStringLiteral("lock"), startup.lockPath});
    QVERIFY(first.waitForReadyRead(10000));
    QCOMPARE(first.readLine().trimmed(), QByteArray("taken"));

    SimSetup *sim = simulate();
    QVERIFY(sim);
    bool shown = false;
    const int rc =
        runWizardApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()), startup,
                             sim->createServices(), [&](InstallerWizard &) { shown = true; });
    first.kill();
    first.waitForFinished();
    QCOMPARE(rc, 0);
    QVERIFY(!shown);
    QCOMPARE(answers->shown().size(), 1);
    QCOMPARE(answers->shown().first().title, row(44));
    QCOMPARE(answers->shown().first().text, row(43));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<InstallerWizard *>(w));
}

// Manufacturing mode: five pages, the test page between the connection and Wi-Fi pages.
void TestE2eEntry::mfgModeAddsTestPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimScenario scenario;
    scenario.mfg = true;
    SimSetup *sim = simulate(scenario);
    QVERIFY(sim);
    WizardStartup startup = startupIn(dir);
    startup.mode = MfgMode;
    QList<QWidget *> order, expected;
    bool mfg = false;
    const int rc =
        runWizardApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()), startup,
                             sim->createServices(), [&](InstallerWizard &wizard) {
                                 mfg = wizard.isMfgMode();
                                 for (int i = 0; i < wizard.pages()->count(); i++)
                                     order << wizard.pages()->widget(i);
                                 expected = {&wizard.welcomePage, &wizard.connectionPage,
                                             wizard.mfgTestPage, &wizard.wifiPage, &wizard.endPage};
                                 QTimer::singleShot(0, &wizard, &OrvalonWizard::quitRequest);
                             });
    QCOMPARE(rc, 0);
    QVERIFY(mfg);
    QCOMPARE(order, expected);
}

// Guards against a process that ends while the station connection is still being let go off
// the GUI thread: the station would never see the session close.
void TestE2eEntry::sessionClosedBeforeExit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimSetup *sim = simulate();
    QVERIFY(sim);
    const WizardStartup startup = startupIn(dir);
    const int rc = runWizardApplication(
        *qobject_cast<QApplication *>(QCoreApplication::instance()), startup, sim->createServices(),
        [&](InstallerWizard &wizard) {
            sim->attach(wizard);
            DeviceManager *dm = wizard.devices();
            QObject::connect(dm, &DeviceManager::deviceConnected, &wizard, [&wizard] {
                QTimer::singleShot(0, &wizard, &OrvalonWizard::quitRequest);
            });
            QTimer::singleShot(0, dm, &DeviceManager::connectDevice);
        });
    QCOMPARE(rc, 0);
    QCOMPARE(sim->station().stats().sessions, 1u);
    QCOMPARE(sim->station().stats().closes, 1u);
}

QTEST_MAIN(TestE2eEntry)
#include "tst_e2e_entry.moc"
