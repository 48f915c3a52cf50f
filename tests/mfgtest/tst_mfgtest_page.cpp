// The manufacturing-test page in the real window in manufacturing mode: the dialog it opens
// per product, and every way the dialog closes, after which the wizard is on its final page
// (or, after a station loss, restarts at the connection page).

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "MessageCatalogue.h"
#include "MfgTestDialog.h"
#include "MfgTestPage.h"
#include "WaitUntil.h"
#include "WizardKit.h"

using Action = std::function<void(MfgTestDialog *)>;
Q_DECLARE_METATYPE(Action)

namespace {

QString catalogue(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}

// The window in manufacturing mode with the station connected, identified and its Wi-Fi
// initialised, as the connection page hands it over, then on the test page.
class MfgWindow
{
public:
    explicit MfgWindow(int productId = 0xF4) : f(MfgMode)
    {
        sb_set_hello(f.station.behaviour(), 26, 0x2A, uint8_t(productId));
    }

    bool enter()
    {
        f.wizard->show();
        DeviceManager *dm = f.devices();
        ThreadSpy connected(dm, &DeviceManager::deviceConnected);
        dm->connectDevice();
        // Each command waits for the one before (the keep-alive ping after the connection
        // among them): one still running after the hand-over wait drops the next.
        if (!DeviceManagerFixture::waitFor(connected) || !DeviceManagerFixture::waitIdle(*dm))
            return false;
        ThreadSpy ids(dm, &DeviceManager::deviceGotIDs);
        dm->getDeviceIDs();
        if (!DeviceManagerFixture::waitFor(ids) || !DeviceManagerFixture::waitIdle(*dm))
            return false;
        ThreadSpy up(dm, &DeviceManager::wifiInitOK);
        dm->wifiInit();
        if (!DeviceManagerFixture::waitFor(up))
            return false;
        return openPage();
    }
    bool openPage()
    {
        const unsigned hellos = f.station.count(0x0003);
        f.wizard->setCurrentWidget(f.wizard->mfgTestPage);
        if (!f.waitForPage(f.wizard->mfgTestPage))
            return false;
        dialog = f.wizard->mfgTestPage->dialog();
        // The opening country set ends with a hello.
        if (!dialog || !waitUntil([&] { return f.station.count(0x0003) > hellos; }, 10000))
            return false;
        f.station.clearLog();
        return true;
    }
    template <typename T> T *w(const char *name) const
    {
        return dialog ? dialog->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QStringList tabLabels() const
    {
        QStringList out;
        auto *tabs = w<QTabWidget>("tabWidget");
        for (int i = 0; tabs && i < tabs->count(); i++)
            out << tabs->tabText(i);
        return out;
    }
    bool onEndPage() const { return f.wizard->pages()->currentWidget() == &f.wizard->endPage; }

    WizardFixture f;
    QPointer<MfgTestDialog> dialog;
};

} // namespace

class TestMfgPage : public QObject
{
    Q_OBJECT
private slots:
    // The product's tabs, in order, in a window-modal dialog titled like the wizard.
    void tabsPerProduct_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("0xEE") << 0xEE << QStringList{"Wi-Fi", "BT"};
        QTest::newRow("0xEC") << 0xEC << QStringList{"Wi-Fi", "RF"};
        QTest::newRow("0xF6") << 0xF6 << QStringList{"Wi-Fi", "RF", "BT", "BLE"};
        QTest::newRow("0xF4") << 0xF4 << QStringList{"Wi-Fi", "RF", "BT"};
    }
    void tabsPerProduct()
    {
        QFETCH(int, productId);
        QFETCH(QStringList, labels);
        MfgWindow m(productId);
        QVERIFY(m.enter());
        QCOMPARE(m.tabLabels(), labels);
        QVERIFY(m.dialog->isVisible());
        QCOMPARE(m.dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(m.dialog->windowTitle(), catalogue(MsgWizardTitle));
        QCOMPARE(m.dialog->window()->parentWidget()->window(), m.f.wizard.get());
    }

    // Every way out: the stop of a running test is sent (nothing when idle), the dialog is
    // deleted, and the wizard moves on to its final page once.
    void closePaths_data()
    {
        QTest::addColumn<bool>("run");
        QTest::addColumn<Action>("close");
        QTest::addColumn<unsigned>("stops");
        const Action exitButton = [](MfgTestDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("exitButton"))->click();
        };
        const Action window = [](MfgTestDialog *d) { d->close(); };
        const Action escape = [](MfgTestDialog *d) { QTest::keyClick(d, Qt::Key_Escape); };
        QTest::newRow("exit-idle") << false << exitButton << 0u;
        QTest::newRow("exit-running") << true << exitButton << 1u;
        QTest::newRow("window-idle") << false << window << 0u;
        QTest::newRow("window-running") << true << window << 1u;
        QTest::newRow("escape-idle") << false << escape << 0u;
        QTest::newRow("escape-running") << true << escape << 1u;
    }
    void closePaths()
    {
        QFETCH(bool, run);
        QFETCH(Action, close);
        QFETCH(unsigned, stops);
        MfgWindow m;
        QVERIFY(m.enter());
        QSignalSpy moved(m.f.wizard->mfgTestPage, &WizardPage::goToPage);
        if (run) {
            m.w<QPushButton>("startButton")->click();
            QTRY_COMPARE(m.w<QLabel>("statusLabel")->text(), QStringLiteral("Running..."));
        }
        close(m.dialog);
        QTRY_VERIFY(m.dialog.isNull());
        QVERIFY(m.onEndPage());
        QCOMPARE(moved.count(), 1);
        QVERIFY(waitUntil([&] { return m.f.station.count(0x0112) >= stops; }));
        QVERIFY(waitUntil([&] { return !m.f.devices()->isRunning(); }));
        QCOMPARE(m.f.station.count(0x0112), stops);
    }

    // A second finished(0) of the same dialog does not start the final page again.
    void duplicateFinished()
    {
        MfgWindow m;
        QVERIFY(m.enter());
        QSignalSpy moved(m.f.wizard->mfgTestPage, &WizardPage::goToPage);
        MfgTestDialog *d = m.dialog;
        emit d->finished(0);
        emit d->finished(0);
        QCOMPARE(moved.count(), 1);
        QVERIFY(m.onEndPage());
    }

    // A station lost during a test: the dialog closes first and the final page is shown, then
    // the wizard's own handling (its box, the restart at the connection page).
    void stationLost_data()
    {
        QTest::addColumn<bool>("inBox");
        QTest::newRow("while-running") << false;
        QTest::newRow("while-sensitivity-box-open") << true;
    }
    void stationLost()
    {
        QFETCH(bool, inBox);
        MfgWindow m;
        QVERIFY(m.enter());
        QList<QWidget *> pages;
        QObject watcher; // goes before pages
        QObject::connect(m.f.wizard->pages(), &QStackedWidget::currentChanged, &watcher,
                         [&] { pages.append(m.f.wizard->pages()->currentWidget()); });
        const QString lost = catalogue(25);
        int boxesAtLoss = -1;
        m.f.answers.answer(lost, QMessageBox::Ok, [&] { boxesAtLoss = pages.size(); });
        if (inBox) {
            m.f.answers.answer(QStringLiteral("packets received"), QMessageBox::Ok,
                               [&] { m.f.postStationLoss(); });
            auto *mode = m.w<QComboBox>("wifiModeCombo");
            mode->setCurrentIndex(mode->findData(4));
        }
        m.w<QPushButton>("startButton")->click();
        QTRY_COMPARE(m.w<QLabel>("statusLabel")->text(), QStringLiteral("Running..."));
        if (inBox)
            m.w<QPushButton>("stopButton")->click();
        else
            m.f.postStationLoss();
        QTRY_VERIFY(m.dialog.isNull());
        QVERIFY(m.f.waitForPage(&m.f.wizard->connectionPage));
        QCOMPARE(pages, (QList<QWidget *>{&m.f.wizard->endPage, &m.f.wizard->connectionPage}));
        QCOMPARE(m.f.answers.count(lost), 1);
        QCOMPARE(boxesAtLoss, 1); // the box came after the final page, before the restart
    }

    // A network interface change restarts the wizard at the connection page: the dialog of the
    // running test closes, without a detour to the final page; the connection page gives its
    // notice, initialises the Wi-Fi interface again and opens the test page anew. The station
    // reports the change to a Wi-Fi release, which leaves the interface uninitialised, as every
    // change it reports does.
    void interfaceChange()
    {
        MfgWindow m;
        QVERIFY(m.enter());
        QPointer<MfgTestDialog> first = m.dialog;
        QSignalSpy moved(m.f.wizard->mfgTestPage, &WizardPage::goToPage);
        QList<QWidget *> pages;
        QObject watcher; // goes before pages
        QObject::connect(m.f.wizard->pages(), &QStackedWidget::currentChanged, &watcher,
                         [&] { pages.append(m.f.wizard->pages()->currentWidget()); });
        const QString notice = catalogue(56);
        m.w<QPushButton>("startButton")->click();
        QTRY_COMPARE(m.w<QLabel>("statusLabel")->text(), QStringLiteral("Running..."));
        sb_add_fault(m.f.station.behaviour(), 0x0038, 1, SB_FAULT_STATUS, -8);
        m.f.devices()->wifiRelease();
        QTRY_VERIFY(first.isNull());
        QVERIFY(waitUntil([&] { return pages.size() >= 2; }, 20000));
        QCOMPARE(pages, (QList<QWidget *>{&m.f.wizard->connectionPage, m.f.wizard->mfgTestPage}));
        QCOMPARE(m.f.answers.count(notice), 1);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(m.f.station.count(0x0038), 1u);
        QCOMPARE(m.f.station.count(0x0030), 1u);
        QVERIFY(m.f.wizard->mfgTestPage->dialog());
        QVERIFY(m.f.wizard->mfgTestPage->dialog() != first);
        QVERIFY(m.f.wizard->mfgTestPage->dialog()->isVisible());
        // No stop goes out: the change took the Wi-Fi interface down, and the test with it.
        QVERIFY(waitUntil([&] { return !m.f.devices()->isRunning(); }));
        QCOMPARE(m.f.station.count(0x0112), 0u);
    }

    // Entering the page again opens a fresh dialog with the defaults.
    void secondEntry()
    {
        MfgWindow m;
        QVERIFY(m.enter());
        QPointer<MfgTestDialog> first = m.dialog;
        auto *mode = m.w<QComboBox>("wifiModeCombo");
        mode->setCurrentIndex(mode->findData(3));
        m.w<QPushButton>("exitButton")->click();
        QTRY_VERIFY(first.isNull());
        QVERIFY(m.onEndPage());
        QVERIFY(m.openPage());
        QVERIFY(m.dialog && m.dialog != first);
        QCOMPARE(m.w<QComboBox>("wifiModeCombo")->currentData().toInt(), 0);
        QVERIFY(m.w<QCheckBox>("wifiInfiniteCheck")->isChecked());
    }

    // Closing the whole window while a test runs stops it and closes the dialog.
    void windowQuit()
    {
        MfgWindow m;
        QVERIFY(m.enter());
        QSignalSpy quit(m.f.wizard.get(), &OrvalonWizard::quitApp);
        m.w<QPushButton>("startButton")->click();
        QTRY_COMPARE(m.w<QLabel>("statusLabel")->text(), QStringLiteral("Running..."));
        m.f.wizard->close();
        QTRY_VERIFY(m.dialog.isNull());
        QVERIFY(DeviceManagerFixture::waitFor(quit));
        QCOMPARE(m.f.station.count(0x0112), 1u);
    }
};

QTEST_MAIN(TestMfgPage)
#include "tst_mfgtest_page.moc"
