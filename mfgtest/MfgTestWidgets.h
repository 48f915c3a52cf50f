#pragma once
// Small builders and readers the manufacturing-test tabs share. Every menu keeps its values as
// item data and is read by item data, never by row.

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QVariant>

#include "MfgTestDialog.h"
#include "MfgTestTexts.h"

namespace mfgwidgets {

inline QComboBox *menuCombo(const char *objectName, const MfgMenu &rows, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    for (const MfgMenuRow &row : rows)
        combo->addItem(row.text, row.data);
    return combo;
}

inline QSpinBox *spin(const char *objectName, int min, int max, int value, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(objectName));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// The label of a field's row. It is the field's buddy, which is what names the field for a
// screen reader (labelled-by): a combo box's own name is its current row whatever it is given.
inline QLabel *fieldLabel(const char *text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(mfgText(text), parent);
    label->setBuddy(field);
    return label;
}

// Keeps a row label the buddy of whichever of its row's two fields is not hidden.
class BuddyOfShown : public QObject
{
public:
    BuddyOfShown(QLabel *rowLabel, QWidget *firstField, QWidget *secondField)
        : QObject(rowLabel), label(rowLabel), first(firstField), second(secondField)
    {
        first->installEventFilter(this);
        second->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Not while the page is taken down: one of the two may be gone already.
            if (first && second)
                label->setBuddy(first->isHidden() && !second->isHidden() ? second : first);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *label;
    QPointer<QWidget> first;
    QPointer<QWidget> second;
};

// The label of a row whose two fields take turns (the field rules show one and hide the
// other): it names the one on the screen.
inline QLabel *sharedFieldLabel(const char *text, QWidget *first, QWidget *second, QWidget *parent)
{
    QLabel *label = fieldLabel(text, first, parent);
    new BuddyOfShown(label, first, second);
    return label;
}

// The current row's value; 0 for an absent box.
inline int itemData(const QComboBox *combo)
{
    return combo ? combo->currentData().toInt() : 0;
}

// Makes the row holding value current; nothing when the box is absent or has no such row.
inline void selectData(QComboBox *combo, const QVariant &value)
{
    if (!combo)
        return;
    const int row = combo->findData(value);
    if (row >= 0)
        combo->setCurrentIndex(row);
}

// The last row of a tab, which takes the spare height: label and field at its top, the label
// as high as the field so that its text stands level with the field's.
inline void addTopRow(QGridLayout *grid, int row, QWidget *label, QWidget *field)
{
    label->setMinimumHeight(field->sizeHint().height());
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(field, row, 1, Qt::AlignTop);
    grid->setRowStretch(row, 1);
}

inline void setEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        if (w)
            w->setEnabled(enabled);
}

} // namespace mfgwidgets
