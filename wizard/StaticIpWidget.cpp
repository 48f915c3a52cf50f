/*
 * Builds a group box of five IPv4 address fields in a grid, with an optional status line and an
 * optional connect button, and reports input through two signals. Each field feeds one validator,
 * whose verdict goes out as fieldChanged and also switches the button. Return in a field and a
 * click on the button both end in returnPressed, after which a receiver can collect the addresses
 * with getValues.
 */
#include "StaticIpWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "IPField.h"
#include "MessageCatalogue.h"
#include "MyLoader.h"
#include "MyValidator.h"

namespace {
QString text(int row)
{
    return QString::fromUtf8(uiText(MessageId(row)));
}
} // namespace

// The status label, loader and button stay null unless asked for, so code using them must check
// first. The fields start without a parent and join the box through the grid.
StaticIpWidget::StaticIpWidget(bool withStatusRow, bool withConnectButton, QWidget *parent)
    : QGroupBox(text(114), parent), ipField(new IPField), netmaskField(new IPField),
      gatewayField(new IPField), dns1Field(new IPField), dns2Field(new IPField),
      statusLabel(nullptr), loader(nullptr), validator(nullptr), connectButton(nullptr)
{
    setObjectName(QStringLiteral("staticIpWidget"));
    auto *grid = new QGridLayout;

    // Stays null without a status row; the placement below tests it to choose the button's row.
    QHBoxLayout *statusRow = nullptr;
    if (withStatusRow) {
        statusLabel = new QLabel;
        statusLabel->setObjectName(QStringLiteral("staticStatusLabel"));
        statusLabel->setWordWrap(true);
        // At least the height of one line; a longer translation wraps instead of clipping.
        statusLabel->setMinimumHeight(24);
        loader = new MyLoader;
        loader->setObjectName(QStringLiteral("staticLoader"));
        statusRow = new QHBoxLayout;
        statusRow->addWidget(statusLabel, 1, Qt::AlignVCenter);
        statusRow->addWidget(loader, 0, Qt::AlignVCenter);
    }
    if (withConnectButton) {
        connectButton = new QPushButton(text(73));
        connectButton->setObjectName(QStringLiteral("staticConnectButton"));
    }

    // Here row is a message number for text(), not a grid row. The grid row is the array index:
    // gatewayField has message 115 and sits in grid row 2.
    const struct
    {
        IPField *field;
        int row;
        const char *name;
    } fields[] = {
        {ipField, 119, "ipField"},           {netmaskField, 120, "netmaskField"},
        {gatewayField, 115, "gatewayField"}, {dns1Field, 116, "dns1Field"},
        {dns2Field, 117, "dns2Field"},
    };
    ipField->setZeroAllowed(false);
    dns2Field->setMandatory(false);

    validator = new MyValidator(this);
    // The bound must match the length of the table above.
    for (int i = 0; i < 5; ++i) {
        IPField *f = fields[i].field;
        f->setObjectName(QLatin1String(fields[i].name));
        connect(f, &IPField::returnPressed, this, &StaticIpWidget::emitReturnPressed);
        // The last argument is true for dns2Field alone, the one field made optional above.
        validator->addSignal(f, SIGNAL(IPChanged(bool)), MyValidator::Persistent, f == dns2Field);
        auto *label = new QLabel(text(fields[i].row));
        // The row's label names its octets: the group's title alone would be read for all 20.
        label->setBuddy(f->octet(0));
        f->setOctetNames(label->text());
        grid->addWidget(label, i, 1);
        grid->addLayout(f, i, 2);
    }
    connect(validator, &MyValidator::changed, this, &StaticIpWidget::emitFieldChanged);
    if (connectButton) {
        connect(validator, &MyValidator::changed, connectButton, &QPushButton::setEnabled);
        connect(connectButton, &QPushButton::clicked, this, &StaticIpWidget::emitReturnPressed);
    }

    if (statusRow)
        grid->addLayout(statusRow, 6, 0, 1, 4);
    // The fields fill rows 0 to 4 and row 5 stretches, so the button lands in row 7 below a status
    // row, or in row 6 without one.
    if (connectButton)
        grid->addWidget(connectButton, statusRow ? 7 : 6, 4);
    // Equal stretch on both sides keeps the labels and fields centred.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    setLayout(grid);
}

void StaticIpWidget::enableFields(bool enable)
{
    for (IPField *f : {ipField, netmaskField, gatewayField, dns1Field, dns2Field})
        f->setEnabled(enable);
    if (connectButton)
        connectButton->setEnabled(enable);
}

// Takes the opposite flag to enableFields: true locks the fields and the button.
void StaticIpWidget::disableFields(bool disable)
{
    for (IPField *f : {ipField, netmaskField, gatewayField, dns1Field, dns2Field})
        f->setDisabled(disable);
    if (connectButton)
        connectButton->setDisabled(disable);
}

// Copies out whatever the fields give, with no validity check here.
void StaticIpWidget::getValues(QByteArray &ip, QByteArray &netmask, QByteArray &gateway,
                               QByteArray &dns1, QByteArray &dns2) const
{
    ipField->getAddress(ip);
    netmaskField->getAddress(netmask);
    gatewayField->getAddress(gateway);
    dns1Field->getAddress(dns1);
    dns2Field->getAddress(dns2);
}

void StaticIpWidget::emitReturnPressed()
{
    emit returnPressed();
}

void StaticIpWidget::emitFieldChanged(bool valid)
{
    emit fieldChanged(valid);
}
