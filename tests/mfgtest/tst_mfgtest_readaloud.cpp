// What a screen reader reads in the manufacturing-test dialog, in the real window over the real
// DeviceManager and the simulated station: a name of its own on every input of each tab a
// product shows, and, at the opening, the focus on something that reads its name.

#include "MfgBench.h"
#include "ReadAloud.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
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
};

QTEST_MAIN(TestMfgReadAloud)
#include "tst_mfgtest_readaloud.moc"
