#pragma once
// The keyboard's round through a window as a user makes it: Tab pressed from the widget that
// holds the focus until the focus comes back, and whether each stop of the round lies below
// the one before it, or to its right on the same line.
//
//   QList<QWidget *> round = tabround::walk();
//   QVERIFY(tabround::startAt(round, name, QStringLiteral("searchButton")));
//   QCOMPARE(tabround::names(round, name), expected);
//   const QString jump = tabround::outOfScreenOrder(round, name);
//   QVERIFY2(jump.isEmpty(), qPrintable(jump));

#include <QApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace tabround {

// What a test calls a stop (an object name, or one name for a group of fields).
using Namer = std::function<QString(QWidget *)>;

// The stops Tab visits from the focus, that one first; empty when the focus does not come
// back within maxStops presses.
inline QList<QWidget *> walk(int maxStops = 40)
{
    QList<QWidget *> round;
    QWidget *first = QApplication::focusWidget();
    for (QWidget *w = first; w && round.size() < maxStops;) {
        round << w;
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
        if (w == first)
            return round;
    }
    return {};
}

// Turns the round to begin at the first stop of this name; false when there is none.
inline bool startAt(QList<QWidget *> &round, const Namer &name, const QString &top)
{
    const auto it =
        std::find_if(round.begin(), round.end(), [&](QWidget *w) { return name(w) == top; });
    if (it == round.end())
        return false;
    std::rotate(round.begin(), it, round.end());
    return true;
}

// The names of the round's stops, stops that follow one another under one name counted once.
inline QStringList names(const QList<QWidget *> &round, const Namer &name)
{
    QStringList out;
    for (QWidget *w : round)
        if (out.isEmpty() || out.last() != name(w))
            out << name(w);
    return out;
}

// Empty when each stop lies below the one before it, or to its right on the same line; else
// "<stop> then <stop>" for the first that does not.
inline QString outOfScreenOrder(const QList<QWidget *> &round, const Namer &name)
{
    for (qsizetype i = 1; i < round.size(); ++i) {
        const QRect a(round[i - 1]->mapToGlobal(QPoint(0, 0)), round[i - 1]->size());
        const QRect b(round[i]->mapToGlobal(QPoint(0, 0)), round[i]->size());
        const bool below = b.top() >= a.bottom() - 2;
        const bool right =
            b.top() < a.bottom() && a.top() < b.bottom() && b.left() >= a.right() - 2;
        if (!below && !right)
            return name(round[i - 1]) + QStringLiteral(" then ") + name(round[i]);
    }
    return QString();
}

} // namespace tabround
