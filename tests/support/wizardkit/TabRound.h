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
//
// Where a stop must show the user where the keys go (no text focused with none of its links
// shown), the round records the stops that did not as the focus reached them:
//   QStringList blind;
//   QList<QWidget *> round = tabround::walk(40, &blind);
//   QCOMPARE(blind, QStringList());
// or all of it at once, stops named by their object names:
//   const QString fault = tabround::roundFault(expected);
//   QVERIFY2(fault.isEmpty(), qPrintable(fault));

#include <QApplication>
#include <QLabel>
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

// Whether the stop that has the focus shows it: a text only while one of its links is shown
// (a text's own focus draws nothing), any other widget while it is enabled and visible.
inline bool showsFocus(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->hasSelectedText();
    return w->isEnabled() && w->isVisible();
}

// The stops Tab visits from the focus, that one first; empty when the focus does not come
// back within maxStops presses. blind, when given, receives the object name of each stop that
// did not show the focus when it had it.
inline QList<QWidget *> walk(int maxStops = 40, QStringList *blind = nullptr)
{
    QList<QWidget *> round;
    QWidget *first = QApplication::focusWidget();
    for (QWidget *w = first; w && round.size() < maxStops;) {
        round << w;
        if (blind && !showsFocus(w))
            *blind << w->objectName();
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

// Empty when each stop lies below the one before it, or to its right on the same line (the
// links of one text, stops of one widget, are in the text's own order); else "<stop> then
// <stop>" for the first that does not.
inline QString outOfScreenOrder(const QList<QWidget *> &round, const Namer &name)
{
    for (qsizetype i = 1; i < round.size(); ++i) {
        if (round[i] == round[i - 1])
            continue;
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

// The round from the focus, by object name from the stop named first in stops: empty when its
// stops are these, each showed the focus when it had it, and they follow the screen; else what
// differs.
inline QString roundFault(const QStringList &stops)
{
    const Namer name = [](QWidget *w) { return w->objectName(); };
    QStringList blind;
    QList<QWidget *> round = walk(40, &blind);
    if (round.isEmpty())
        return QStringLiteral("the focus does not come back");
    const bool started = !stops.isEmpty() && startAt(round, name, stops.first());
    const QStringList seen = names(round, name);
    if (!started || seen != stops)
        return QStringLiteral("stops %1, not %2")
            .arg(seen.join(QLatin1String(", ")), stops.join(QLatin1String(", ")));
    if (!blind.isEmpty())
        return QStringLiteral("nothing shown at ") + blind.join(QLatin1String(", "));
    return outOfScreenOrder(round, name);
}

} // namespace tabround
