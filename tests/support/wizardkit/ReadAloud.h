#pragma once
// What a screen reader reads of a widget, through the toolkit's accessibility interfaces (what
// the accessibility bus hands on).
//
//   QCOMPARE(readaloud::name(field), QStringLiteral("Packet length:"));
//   const QString unnamed = readaloud::focusedWithoutName(dialog);
//   QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));

#include <QAccessible>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace readaloud {

// The name a listener hears for an input. A combo box's own name is its current row on this
// platform, whatever name it is given, so what names it is the label it is labelled by; for
// every other input its own name.
inline QString name(QWidget *w)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return QString();
    if (a->role() != QAccessible::ComboBox)
        return a->text(QAccessible::Name);
    const auto labels = a->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// The label that a widget is labelled by first (its buddy label), or null.
inline QLabel *labelledBy(QWidget *w)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return nullptr;
    const auto labels = a->relations(QAccessible::Label);
    return labels.isEmpty() ? nullptr : qobject_cast<QLabel *>(labels.first().first->object());
}

// The widgets of a window (itself included) that report the focus with no name, by class and
// object name; empty when there is none. A widget whose focus proxy has the focus reports it
// too.
inline QString focusedWithoutName(QWidget *window)
{
    QList<QWidget *> all = window->findChildren<QWidget *>();
    all.prepend(window);
    QString out;
    for (QWidget *w : all) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (a && a->state().focused && a->text(QAccessible::Name).isEmpty())
            out += QStringLiteral("%1 \"%2\" ")
                       .arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }
    return out;
}

} // namespace readaloud
