#pragma once
// Small builders and readers the manufacturing-test tabs share. Every menu keeps its values as
// item data and is read by item data, never by row.

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QVariant>

#include "MfgTestDialog.h"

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
