#pragma once
// What a screen reader reads of a widget, through the toolkit's accessibility interfaces (what
// the accessibility bus hands on).
//
//   QCOMPARE(readaloud::name(field), QStringLiteral("Packet length:"));
//   const QString unnamed = readaloud::focusedWithoutName(dialog);
//   QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
//
// and what it is told, in order, of where the focus goes:
//   readaloud::FocusLog heard;                       // records from here to its end
//   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
//   QCOMPARE(heard.last(), field);

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The toolkit tells the accessibility bus nothing until a bridge turns it on (a screen reader
// on the AT-SPI bus does, through the platform's accessibility object). The offscreen platform
// has no bridge, so the log turns that same switch, the one the platform's own bridge uses.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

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

// One focus event as the bus hears it: the widget and whether it was enabled at that moment.
struct HeardFocus
{
    QPointer<QWidget> widget;
    QString objectName;
    bool enabled = false;
    bool showing = false; // visible on screen at that moment
    QString heardName;    // the name a listener heard with it
};

// Records every focus event the toolkit sends while it lives (one at a time), and counts its
// description changes.
class FocusLog
{
public:
    FocusLog()
    {
        current() = this;
        QAccessible::installUpdateHandler(&FocusLog::handle);
        setBridgeActive(true);
    }
    ~FocusLog()
    {
        setBridgeActive(false);
        QAccessible::installUpdateHandler(nullptr);
        current() = nullptr;
    }
    FocusLog(const FocusLog &) = delete;
    FocusLog &operator=(const FocusLog &) = delete;

    const QList<HeardFocus> &events() const { return heard; }
    // How many description changes the bus was told of.
    int descriptionChanges() const { return descriptions; }
    void clear() { heard.clear(); }
    // The widget of the last focus event, or null.
    QWidget *last() const { return heard.isEmpty() ? nullptr : heard.last().widget.data(); }
    // Empty when every event was for an enabled widget that is none of avoid (object names),
    // and there were at most most of them; else what was heard.
    QString faultDuringWait(int most, const QStringList &avoid = {}) const
    {
        bool ok = heard.size() <= most;
        for (const HeardFocus &h : heard)
            ok = ok && h.enabled && !avoid.contains(h.objectName);
        return ok ? QString() : QStringLiteral("heard ") + describe();
    }
    // The events as "name" (or "name(disabled)", "name(hidden)", "name ''" for one heard
    // without a name), for messages.
    QString describe() const
    {
        QStringList out;
        for (const HeardFocus &h : heard)
            out << describe(h);
        return out.join(QStringLiteral(", "));
    }
    // The object names of the widgets heard, in order.
    QStringList objectNames() const
    {
        QStringList out;
        for (const HeardFocus &h : heard)
            out << h.objectName;
        return out;
    }
    // Empty when every event was on an enabled, showing widget heard with a name; else the
    // events that were not.
    QString misheard() const
    {
        QStringList out;
        for (const HeardFocus &h : heard)
            if (!h.enabled || !h.showing || h.heardName.isEmpty())
                out << describe(h);
        return out.join(QStringLiteral(", "));
    }

private:
    static QString describe(const HeardFocus &h)
    {
        QString out = h.objectName.isEmpty()
            ? QLatin1String(h.widget ? h.widget->metaObject()->className() : "gone")
            : h.objectName;
        if (!h.enabled)
            out += QStringLiteral("(disabled)");
        if (!h.showing)
            out += QStringLiteral("(hidden)");
        if (h.heardName.isEmpty())
            out += QStringLiteral(" ''");
        return out;
    }
    static FocusLog *&current()
    {
        static FocusLog *log = nullptr;
        return log;
    }
    static void setBridgeActive(bool active)
    {
        QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
        if (QPlatformAccessibility *bridge = platform ? platform->accessibility() : nullptr)
            bridge->setActive(active);
    }
    static void handle(QAccessibleEvent *event)
    {
        if (current() && event->type() == QAccessible::DescriptionChanged)
            ++current()->descriptions;
        if (event->type() != QAccessible::Focus || !current())
            return;
        auto *w = qobject_cast<QWidget *>(event->object());
        if (!w)
            return;
        current()->heard.append({w, w->objectName(), w->isEnabled(), w->isVisible(), name(w)});
    }

    QList<HeardFocus> heard;
    int descriptions = 0;
};

// Presses key on the widget that has the focus and tells what the bus heard unless it was one
// focus event, for the widget that has the keyboard after it (none when the focus stayed);
// empty when it was.
inline QString heardOneMove(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    FocusLog log;
    QWidget *from = QApplication::focusWidget();
    if (!from)
        return QStringLiteral("nothing has the focus");
    QTest::keyClick(from, Qt::Key(key), modifiers);
    QWidget *to = QApplication::focusWidget();
    if (to == from ? log.events().isEmpty() : log.events().size() == 1 && log.last() == to)
        return QString();
    return QStringLiteral("heard %1 for the move from %2 to %3")
        .arg(log.describe(), from->objectName(), to ? to->objectName() : QStringLiteral("none"));
}


// What the bus is told besides where the focus goes, in order with it: each focus event, each
// name change (a listener hears the new text of the widget that has the focus) and each change
// of a widget's enabled state. Make it while a FocusLog lives (that log turns the bus on, and
// this one hands every event on to it) and let it end first.
class BusLog
{
public:
    enum Kind { Focus, Name, Enabled };
    struct Told
    {
        Kind kind;
        QPointer<QWidget> widget;
        QString objectName;
        QString name;         // the widget's name at that moment
        bool enabled = false; // the widget's enabled state at that moment
    };

    BusLog() : previous(QAccessible::installUpdateHandler(&BusLog::handle)) { current() = this; }
    ~BusLog()
    {
        current() = nullptr;
        QAccessible::installUpdateHandler(previous);
    }
    BusLog(const BusLog &) = delete;
    BusLog &operator=(const BusLog &) = delete;

    const QList<Told> &told() const { return events; }
    // What a listener hears, in order, as "objectName: name": the name of each widget that takes
    // the focus, and the new name of the focused widget each time it changes to a text.
    QStringList heard() const
    {
        QStringList out;
        const QWidget *focused = nullptr;
        for (const Told &t : events) {
            if (t.kind == Focus)
                focused = t.widget;
            // A name emptied reads nothing; a focus event with no name is heard as such.
            const bool read = t.kind == Name && t.widget && t.widget == focused && !t.name.isEmpty();
            if (t.kind == Focus || read)
                out << t.objectName + QStringLiteral(": ") + t.name;
        }
        return out;
    }
    // The object names of the widgets that took the focus while the bus still held them
    // disabled: the last enabled change told before the focus event was to disabled or, with
    // none before, the first one told after it is to enabled. Empty when there was none.
    QStringList focusedWhileToldDisabled() const
    {
        QStringList out;
        for (qsizetype i = 0; i < events.size(); i++) {
            const Told &f = events[i];
            if (f.kind != Focus)
                continue;
            bool toldEnabled = f.enabled;
            bool before = false;
            for (qsizetype j = i - 1; j >= 0 && !before; j--)
                if (events[j].kind == Enabled && events[j].widget == f.widget) {
                    toldEnabled = events[j].enabled;
                    before = true;
                }
            for (qsizetype j = i + 1; j < events.size() && !before; j++)
                if (events[j].kind == Enabled && events[j].widget == f.widget) {
                    toldEnabled = !events[j].enabled;
                    break;
                }
            if (!toldEnabled)
                out << f.objectName;
        }
        return out;
    }

private:
    static BusLog *&current()
    {
        static BusLog *log = nullptr;
        return log;
    }
    static void handle(QAccessibleEvent *event)
    {
        if (BusLog *log = current()) {
            auto *w = qobject_cast<QWidget *>(event->object());
            const bool enabledChange =
                event->type() == QAccessible::StateChanged &&
                static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().disabled;
            Kind kind = Focus;
            if (event->type() == QAccessible::NameChanged)
                kind = Name;
            else if (enabledChange)
                kind = Enabled;
            if (w && (kind != Focus || event->type() == QAccessible::Focus))
                log->events.append({kind, w, w->objectName(), name(w), w->isEnabled()});
            if (log->previous)
                log->previous(event);
        }
    }

    QAccessible::UpdateHandler previous;
    QList<Told> events;
};

} // namespace readaloud
