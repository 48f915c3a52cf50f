// What a screen reader reads in the manufacturing-test dialog, in the real window over the real
// DeviceManager and the simulated station: a name of its own on every input of each tab a
// product shows, and, at the opening, the focus on something that reads its name.

#include "MfgBench.h"
#include "ReadAloud.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

// The inputs of a tab page the operator can see: spin boxes, check boxes, radio buttons, line
// edits (not the ones inside a spin box or a combo box) and combo boxes.
QList<QWidget *> inputsShown(QWidget *page)
{
    QList<QWidget *> out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page))
            continue;
        const bool inner = qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
                           qobject_cast<QComboBox *>(w->parentWidget());
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCheckBox *>(w) ||
            qobject_cast<QRadioButton *>(w) || qobject_cast<QComboBox *>(w) ||
            (qobject_cast<QLineEdit *>(w) && !inner))
            out.append(w);
    }
    return out;
}

} // namespace

class TestMfgReadAloud : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject|QWidget|QLayout")));
    }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void inputsNamed_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("choice"); // the test choice clicked first, if any
        const struct
        {
            int product;
            QStringList tabs;
        } products[] = {{0xF6, {"Wi-Fi", "RF", "BT", "BLE"}},
                        {0xEE, {"Wi-Fi", "BT"}},
                        {0xEC, {"Wi-Fi", "RF"}},
                        {0xF4, {"Wi-Fi", "RF", "BT"}}};
        for (const auto &p : products)
            for (const QString &tab : p.tabs)
                QTest::addRow("%X-%s", p.product, qPrintable(tab)) << p.product << tab << QString();
        // The BT rows whose two fields take turns, each of them shown.
        for (const char *choice : {"btTxRadio", "btRxRadio", "btCarrierRadio", "btDutRadio"})
            QTest::addRow("F6-BT-%s", choice) << 0xF6 << "BT" << choice;
        QTest::newRow("F6-BLE-bleTxRadio") << 0xF6 << "BLE"
                                           << "bleTxRadio";
    }

    // Every input of the tab reads a name of its own, the text of the label beside it on the
    // screen; a combo box reads what it sets, not its current row. Guards against spin boxes,
    // check boxes and the address field with no name, and combo boxes that read only their
    // value ("MCS0", "869.4 MHz", "0 dBm").
    void inputsNamed()
    {
        QFETCH(int, product);
        QFETCH(QString, tab);
        QFETCH(QString, choice);
        MfgBench b(product);
        QVERIFY(b.open());
        QVERIFY(b.showTab(tab));
        QWidget *page = b.w<QTabWidget>("tabWidget")->currentWidget();
        QTRY_VERIFY(page->isVisible());
        if (!choice.isEmpty()) {
            auto *radio = b.w<QRadioButton>(choice.toLatin1().constData());
            QVERIFY(radio);
            radio->click();
        }
        const QList<QWidget *> inputs = inputsShown(page);
        QVERIFY(inputs.size() >= 2);
        QStringList names;
        for (QWidget *w : inputs) {
            const QString name = readaloud::name(w);
            const QByteArray which = w->objectName().toLatin1();
            QVERIFY2(!name.isEmpty(), which.constData());
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                QVERIFY2(name != combo->currentText(), which.constData());
                QLabel *label = readaloud::labelledBy(w);
                QVERIFY2(label && label->isVisible() && label->text() == name, which.constData());
            }
            QVERIFY2(!names.contains(name), qPrintable(w->objectName() + QLatin1Char(' ') + name));
            names << name;
        }
    }

    // At the opening the focus is on a field or button that reads its name; nothing in the
    // dialog reports the focus with no name. Guards against the focus on the tab bar, which the
    // tab widget (a pane that reads no name) reports as its own.
    void focusAtOpening()
    {
        MfgBench b(0xF6);
        QVERIFY(QTest::qWaitForWindowActive(b.kit.wizard.get()));
        QVERIFY(b.open());
        QTRY_COMPARE(QApplication::activeWindow(), b.dialog.data());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QWidget *page = b.w<QTabWidget>("tabWidget")->currentWidget();
        QVERIFY2(inputsShown(page).contains(focus) || qobject_cast<QPushButton *>(focus) ||
                     focus == b.dialog,
                 focus->metaObject()->className());
        QVERIFY(!readaloud::name(focus).isEmpty());
        const QString unnamed = readaloud::focusedWithoutName(b.dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
        // The tab bar stays one Shift+Tab away.
        QTest::keyClick(focus, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), b.w<QTabWidget>("tabWidget")->tabBar());
    }

    void startAndStopHeard_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("choice"); // the test choice clicked first, if any
        QTest::addColumn<QList<int>>("types"); // the tab's station messages
        QTest::addColumn<QStringList>("whileStarting"); // the status texts heard after Start
        QTest::newRow("wifi") << QStringLiteral("Wi-Fi") << QString()
                              << QList<int>{0x0110, 0x0111, 0x0112, 0x0113, 0x0114, 0x0116}
                              << QStringList{QStringLiteral("Starting...")};
        const QList<int> bt{0x0100, 0x0105, 0x0140, 0x0141, 0x0142, 0x0143,
                            0x0144, 0x0145, 0x0146, 0x0147, 0x0148};
        QTest::newRow("bt") << QStringLiteral("BT") << QStringLiteral("btTxRadio") << bt
                            << QStringList{QStringLiteral("Initializing BT..."),
                                           QStringLiteral("Running...")};
        QTest::newRow("ble") << QStringLiteral("BLE") << QStringLiteral("bleTxRadio") << bt
                             << QStringList{QStringLiteral("Initializing BT/BLE..."),
                                            QStringLiteral("Running...")};
    }

    // Start and Stop by keyboard, as a listener hears them: Space on Start puts the focus on
    // the status text, heard with what the test is doing ("Running..." once it runs, while it
    // still has the focus), and then on Stop once the test can be stopped; Space on Stop puts
    // it on the status text ("Stopping...") and back on Start once a test can start again.
    // Return presses neither button. Guards against the focus sent through the dialog (a pane
    // heard by its title), onto a disabled button, or onto a button before the bus is told it
    // was enabled (heard as unavailable), and against a status text never heard.
    void startAndStopHeard()
    {
        QFETCH(QString, tab);
        QFETCH(QString, choice);
        QFETCH(QList<int>, types);
        QFETCH(QStringList, whileStarting);
        MfgBench b(0xF6);
        QVERIFY(QTest::qWaitForWindowActive(b.kit.wizard.get()));
        QVERIFY(b.open());
        QTRY_COMPARE(QApplication::activeWindow(), b.dialog.data());
        QVERIFY(b.showTab(tab));
        if (!choice.isEmpty()) {
            auto *radio = b.w<QRadioButton>(choice.toLatin1().constData());
            QVERIFY(radio);
            radio->click();
        }
        QList<uint16_t> only;
        for (int t : types)
            only << uint16_t(t);
        QPushButton *start = b.button("startButton");
        QPushButton *stop = b.button("stopButton");
        QTRY_VERIFY(start->isEnabled());
        start->setFocus(Qt::TabFocusReason);
        readaloud::FocusLog focus;
        readaloud::BusLog bus;

        QTest::keyClick(start, Qt::Key_Return);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(only).size(), 0);
        QVERIFY(!b.dialog->isRunning());

        QTest::keyClick(start, Qt::Key_Space);
        QTRY_COMPARE(b.status(), QStringLiteral("Running..."));
        QTRY_COMPARE(QApplication::focusWidget(), stop);
        QVERIFY(b.f.waitIdle());
        const qsizetype started = b.sent(only).size();
        QVERIFY(started > 0);
        const QStringList heardStarting = bus.heard();
        QTest::keyClick(stop, Qt::Key_Return);
        QVERIFY(b.f.waitIdle());
        QCOMPARE(b.sent(only).size(), started);
        QVERIFY(b.dialog->isRunning());

        QTest::keyClick(stop, Qt::Key_Space);
        QTRY_VERIFY(start->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QVERIFY(b.f.waitIdle());
        QVERIFY(b.sent(only).size() > started);
        QVERIFY(!b.dialog->isRunning());

        QVERIFY2(focus.misheard().isEmpty(), qPrintable(focus.misheard()));
        const QStringList early = bus.focusedWhileToldDisabled();
        QVERIFY2(early.isEmpty(), qPrintable(early.join(QLatin1Char(' '))));
        QVERIFY2(!focus.objectNames().contains(QStringLiteral("mfgTestDialog")),
                 qPrintable(focus.describe()));
        QStringList expected;
        for (const QString &t : whileStarting)
            expected << QStringLiteral("statusLabel: ") + t;
        expected << QStringLiteral("stopButton: Stop");
        QCOMPARE(heardStarting, expected);
        QCOMPARE(bus.heard().mid(heardStarting.size()),
                 (QStringList{QStringLiteral("statusLabel: Stopping..."),
                              QStringLiteral("startButton: Start")}));
    }
};

QTEST_MAIN(TestMfgReadAloud)
#include "tst_mfgtest_readaloud.moc"
