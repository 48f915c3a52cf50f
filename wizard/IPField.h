#pragma once
// An entry for one IPv4 address: four octet edits and an icon that shows whether the address
// is valid. Addresses handed in or out as 32-bit values lie in network byte order in memory:
// the first octet is the value's low byte.
//
// Its octets and icon become children of the widget the layout ends up on. setEnabled() and
// setDisabled() hide QLayout's non-virtual setEnabled: call them through an IPField pointer.

#include <QByteArray>
#include <QHBoxLayout>
#include <QLineEdit>

#include <cstdint>

class QLabel;

class IPField : public QHBoxLayout
{
    Q_OBJECT
public:
    class IPLineEdit;

    IPField();

    // Appends four bytes, first octet first: each octet as a decimal number (0 when empty or
    // unreadable), cut to one byte.
    void getAddress(QByteArray &out) const;
    // 0 empties the four octets; otherwise octet i shows byte i of the address.
    void setAddress(uint32_t address);
    // An optional field is valid also when all four octets are empty. Blanks the icon; emits
    // nothing.
    void setMandatory(bool on);
    // false: an all-zero address (0.0.0.0) counts as invalid.
    void setZeroAllowed(bool on);
    void focusNextOctet();
    void focusPreviousOctet();
    // What a screen reader reads for each octet: the row's name, and the octet's place in the
    // row ("2/4") as its description, so that no two octets of an entry read alike; while the
    // icon shows the address refused, its text follows the place.
    void setOctetNames(const QString &rowName);
    // The octet edits, first octet first (tests and the owner's tab order).
    IPLineEdit *octet(int i) const { return (i >= 0 && i < 4) ? octets[i] : nullptr; }
    int octetIndex(const QLineEdit *edit) const;

signals:
    void IPChanged(bool valid);
    void IPValid();
    void IPInvalid();
    void returnPressed();

public slots:
    void setEnabled(bool enable);
    void setDisabled(bool disable);

private slots:
    void textChanged();
    void catchIPChanged(bool val);
    void emitReturnPressed();

private:
    void describeOctets();

    IPLineEdit *octets[4];
    QLabel *validIcon;
    bool mandatory = true;
    bool zeroAllowed = true;
    bool shownValid = false; // what the icon shows
};

// One octet: moves between octets with the arrow keys and Backspace at the edges.
class IPField::IPLineEdit : public QLineEdit
{
public:
    explicit IPLineEdit(IPField *field) : owner(field) {}

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    IPField *owner;
};
