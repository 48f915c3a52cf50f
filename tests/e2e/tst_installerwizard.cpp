// The concrete window: its pages and steps in both modes, its three boxes with their texts and
// what follows each, on the real services over the simulated setup.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

#include "InstallerWizard.h"
#include "MessageCatalogue.h"
#include "MfgTestPage.h"
#include "WizardKit.h"

namespace {

QString row(int n)
{
    return QString::fromUtf8(uiText(MessageId(n)));
}

} // namespace

class TestInstallerWizard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pagesAndSteps_data();
    void pagesAndSteps();
    void fatalErrorBox_data();
    void fatalErrorBox();
    void grantRefusedBoxThenClose();
    void lostStationBoxThenConnectionPage();

private:
    InstallerWizard *makeWindow(int mode);
    QList<ShownBox> boxes() const { return kit->answers.shown(); }

    std::unique_ptr<WizardFixture> kit;
};

void TestInstallerWizard::cleanup()
{
    kit.reset();
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

InstallerWizard *TestInstallerWizard::makeWindow(int mode)
{
    kit = std::make_unique<WizardFixture>(mode);
    return kit->wizard.get();
}

void TestInstallerWizard::pagesAndSteps_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("normal") << int(NormalMode);
    QTest::newRow("manufacturing") << int(MfgMode);
}

// Normal mode: four pages; manufacturing mode: five, the test page between the connection and
// Wi-Fi pages; three steps either way, and the last page's Next finishes.
void TestInstallerWizard::pagesAndSteps()
{
    QFETCH(int, mode);
    InstallerWizard *w = makeWindow(mode);
    QVERIFY(w);
    QCOMPARE(w->isMfgMode(), mode == MfgMode);

    QList<QWidget *> expected = {&w->welcomePage, &w->connectionPage, &w->wifiPage, &w->endPage};
    if (mode == MfgMode) {
        QVERIFY(w->mfgTestPage);
        expected.insert(2, w->mfgTestPage);
    } else {
        QVERIFY(!w->mfgTestPage);
    }
    QList<QWidget *> order;
    for (int i = 0; i < w->pages()->count(); i++)
        order << w->pages()->widget(i);
    QCOMPARE(order, expected);

    // The step bar's names, in order.
    QStringList steps;
    for (QLabel *label : w->findChildren<QLabel *>()) {
        const QString t = label->text();
        if (t == row(48) || t == row(47) || t == row(49))
            steps << t;
    }
    QCOMPARE(steps, (QStringList{row(48), row(47), row(49)}));
    QCOMPARE(w->endPage.nextButtonPlainText(),
             QCoreApplication::translate("QWizard", "&Finish").remove(QLatin1Char('&')));
}

void TestInstallerWizard::fatalErrorBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0x0102") << 0x0102 << "2/1";
    QTest::newRow("0x0402") << 0x0402 << "2/4";
    QTest::newRow("high-bits-not-shown") << 0x10402 << "2/4";
    QTest::newRow("wifi-init-refused") << int(DEVICE_ERR_WIFI_INIT_REFUSED) << "1/0";
    QTest::newRow("no-connection") << int(DEVICE_ERR_NO_CONNECTION) << "7/0";
    QTest::newRow("no-session") << int(DEVICE_ERR_NO_SESSION) << "2/4";
}

// A fatal station error: the critical box with the code as low byte "/" second byte, then
// the close.
void TestInstallerWizard::fatalErrorBox()
{
    QFETCH(int, code);
    QFETCH(QString, shown);
    InstallerWizard *w = makeWindow(NormalMode);
    QVERIFY(w);
    QSignalSpy quit(w, &OrvalonWizard::quitApp);

    emit w->devices()->fatalError(code);
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 10000);
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes().first().title, row(MsgWizardTitle));
    QCOMPARE(boxes().first().text, row(51) + shown + row(52));
}

// The cloud refused the station: the row-26 box, then the close.
void TestInstallerWizard::grantRefusedBoxThenClose()
{
    InstallerWizard *w = makeWindow(NormalMode);
    QVERIFY(w);
    QSignalSpy quit(w, &OrvalonWizard::quitApp);

    emit w->connectionPage.deviceGrantError();
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 10000);
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes().first().title, row(MsgWizardTitle));
    QCOMPARE(boxes().first().text, row(26));
}

// The station was lost: the information box, then the setup starts again at the connection
// page, whatever page was shown.
void TestInstallerWizard::lostStationBoxThenConnectionPage()
{
    InstallerWizard *w = makeWindow(NormalMode);
    QVERIFY(w);
    w->show();
    QCOMPARE(w->currentPage(), &w->welcomePage);

    emit w->devices()->deviceError();
    QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), &w->connectionPage, 10000);
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().icon, QMessageBox::Information);
    QCOMPARE(boxes().first().title, row(MsgWizardTitle));
    QCOMPARE(boxes().first().text, row(25));
}

QTEST_MAIN(TestInstallerWizard)
#include "tst_installerwizard.moc"
