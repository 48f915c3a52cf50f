/*
 * Joins four small text edits into one entry for an IPv4 address and judges the whole whenever the
 * text of one changes, typed or set from code. textChanged strips what makes no number, weighs all
 * four octets and emits IPChanged; catchIPChanged then sets the icon and the octets' descriptions
 * and emits IPValid or IPInvalid. The rules given to setMandatory and setZeroAllowed are read at
 * the next change of text; what already stands in the octets is not judged again.
 */
#include "IPField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <iterator>

#include "MessageCatalogue.h"

IPField::IPField()
{
    for (int i = 0; i < 4; ++i) {
        octets[i] = new IPLineEdit(this);
        octets[i]->setObjectName(QStringLiteral("octet%1").arg(i + 1));
        octets[i]->setMaxLength(3);
        octets[i]->setFixedWidth(40);
        connect(octets[i], &QLineEdit::returnPressed, this, &IPField::emitReturnPressed);
    }
    validIcon = new QLabel;
    validIcon->setObjectName(QStringLiteral("validIcon"));
    validIcon->setFixedSize(24, 24);

    setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            addWidget(new QLabel(QStringLiteral(".")), 2, Qt::AlignVCenter);
        addWidget(octets[i], 0, Qt::AlignVCenter);
    }
    addWidget(validIcon, 1, Qt::AlignVCenter);

    // Connected before an owner can connect, so the icon, the descriptions and IPValid or
    // IPInvalid are up to date when an owner's own IPChanged slot runs.
    connect(this, &IPField::IPChanged, this, &IPField::catchIPChanged);
    for (IPLineEdit *o : octets)
        connect(o, &QLineEdit::textChanged, this, &IPField::textChanged);
    // No text has changed yet, so the first verdict is given by hand: the entry starts out refused
    // and the octets get their places as descriptions.
    catchIPChanged(false);
}

int IPField::octetIndex(const QLineEdit *edit) const
{
    for (int i = 0; i < 4; ++i)
        if (octets[i] == edit)
            return i;
    return -1;
}

void IPField::getAddress(QByteArray &out) const
{
    // Nothing is checked here: "300" goes out as 44 (300 & 0xFF). Bytes already in out stay before
    // the new four.
    for (const IPLineEdit *o : octets)
        out.append(char(o->text().toInt(nullptr, 10) & 0xFF));
}

void IPField::setAddress(uint32_t address)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&address);
    // Each setText that changes an octet runs textChanged, so listeners can hear verdicts on a
    // half-filled address before the last one.
    for (int i = 0; i < 4; ++i)
        octets[i]->setText(address == 0 ? QString() : QString::number(bytes[i]));
}

void IPField::setMandatory(bool on)
{
    mandatory = on;
    validIcon->setPixmap(QPixmap());
    validIcon->setToolTip(QString());
    describeOctets();
}

void IPField::setZeroAllowed(bool on)
{
    zeroAllowed = on;
}

void IPField::focusNextOctet()
{
    // octetIndex gives -1 while the focus is outside this entry, so a three-digit octet filled by
    // setAddress does not pull the focus away from another widget.
    const int i = octetIndex(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    if (i >= 0 && i < 3)
        octets[i + 1]->setFocus(Qt::OtherFocusReason);
}

void IPField::focusPreviousOctet()
{
    const int i = octetIndex(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    if (i > 0)
        octets[i - 1]->setFocus(Qt::OtherFocusReason);
}

void IPField::setOctetNames(const QString &rowName)
{
    for (IPLineEdit *o : octets)
        o->setAccessibleName(rowName);
    describeOctets();
}

void IPField::describeOctets()
{
    // The icon's refusal of what was typed is beside the octets, out of the focus: each octet
    // reads it after its place while it stands. An entry not begun is not refused.
    const bool typed = std::any_of(std::begin(octets), std::end(octets),
                                   [](const IPLineEdit *o) { return !o->text().isEmpty(); });
    const QString refusal =
        shownValid || !typed || validIcon->pixmap().isNull() ? QString() : validIcon->toolTip();
    for (int i = 0; i < 4; ++i) {
        const QString place = QStringLiteral("%1/4").arg(i + 1);
        const QString description =
            refusal.isEmpty() ? place : place + QStringLiteral(", ") + refusal;
        // Each change is told on the bus: only a new text is set.
        if (octets[i]->accessibleDescription() != description)
            octets[i]->setAccessibleDescription(description);
    }
}

void IPField::setEnabled(bool enable)
{
    for (IPLineEdit *o : octets)
        o->setEnabled(enable);
}

void IPField::setDisabled(bool disable)
{
    for (IPLineEdit *o : octets)
        o->setDisabled(disable);
}

void IPField::textChanged()
{
    const auto *from = qobject_cast<const QLineEdit *>(sender());
    bool valid = true;
    bool allEmpty = true;
    bool allZero = true;
    for (IPLineEdit *o : octets) {
        bool isNumber = false;
        const int value = o->text().toInt(&isNumber, 10);
        if (isNumber) {
            // The cast lets one test catch negative numbers too: "-5" becomes 4294967291.
            if (unsigned(value) >= 256)
                valid = false;
            if (value != 0)
                allZero = false;
        } else {
            // A character that makes no number goes again: the one just typed (before the
            // cursor), or the last one when the cursor is at the start. Setting the text
            // re-enters here for the shortened text.
            QString t = o->text();
            if (!t.isEmpty()) {
                const int pos = o->cursorPosition();
                // With "1a2" and the cursor at 2, index 1 goes: "12" is left, with the cursor at
                // 1.
                const int at = pos > 0 ? pos - 1 : int(t.size()) - 1;
                t.remove(at, 1);
                o->setText(t);
                o->setCursorPosition(at);
            }
            if (o->text().isEmpty())
                valid = false;
            else if (o->text().toInt(nullptr, 10) != 0)
                allZero = false;
        }
        if (!o->text().isEmpty())
            allEmpty = false;
    }
    if (!zeroAllowed && allZero && !allEmpty)
        valid = false;
    // One empty octet has already cleared valid, so an optional entry passes with four empty
    // octets but not with "10" in the first alone.
    const bool result = valid || (!mandatory && allEmpty);
    // The size is read after the stripping above: "192" moves on, while "19x", cut to "19", stays.
    if (from && from->text().size() == 3)
        focusNextOctet();
    emit IPChanged(result);
}

void IPField::catchIPChanged(bool val)
{
    validIcon->setPixmap(QPixmap(val ? QStringLiteral(":/resources/Valid.png")
                                     : QStringLiteral(":/resources/Invalid.png")));
    validIcon->setToolTip(QString::fromUtf8(uiText(MessageId(val ? 64 : 54))));
    shownValid = val;
    // Reads the icon, its tool tip and shownValid, so it has to follow all three.
    describeOctets();
    if (val)
        emit IPValid();
    else
        emit IPInvalid();
}

void IPField::emitReturnPressed()
{
    emit returnPressed();
}

void IPField::IPLineEdit::keyPressEvent(QKeyEvent *event)
{
    // With a selection the keys keep their usual editing meaning. In an empty octet the cursor is
    // at both edges, so Left and Right each leave it at once. Backspace at the start only moves;
    // it deletes nothing in the octet before.
    if (!hasSelectedText()) {
        const int i = owner->octetIndex(this);
        const int key = event->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Backspace) && cursorPosition() == 0 && i > 0) {
            owner->focusPreviousOctet();
            event->accept();
            return;
        }
        if (key == Qt::Key_Right && cursorPosition() == text().size() && i >= 0 && i < 3) {
            owner->focusNextOctet();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
