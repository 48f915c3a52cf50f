#pragma once
// The group in which the user types the station's static IPv4 settings: address, netmask,
// gateway, primary and optional secondary DNS server. Tells its owner whether every field is
// valid and when Enter was pressed, and hands the five addresses over as bytes. The owner
// reaches the fields, the status line, the loader and the validator directly.

#include <QByteArray>
#include <QGroupBox>

class IPField;
class MyLoader;
class MyValidator;
class QLabel;
class QPushButton;

class StaticIpWidget : public QGroupBox
{
    Q_OBJECT
public:
    StaticIpWidget(bool withStatusRow, bool withConnectButton, QWidget *parent = nullptr);

    // setEnabled / setDisabled with the value on the five fields (and the own Connect button).
    void enableFields(bool enable);
    void disableFields(bool disable);
    // Appends four bytes to each array, first octet first; an empty secondary DNS gives four
    // zero bytes. Pass empty arrays.
    void getValues(QByteArray &ip, QByteArray &netmask, QByteArray &gateway, QByteArray &dns1,
                   QByteArray &dns2) const;

    IPField *ipField; // the address: 0.0.0.0 is refused (the station reads it as DHCP)
    IPField *netmaskField;
    IPField *gatewayField;
    IPField *dns1Field;
    IPField *dns2Field;  // optional
    QLabel *statusLabel; // null without the status row
    MyLoader *loader;    // null without the status row
    MyValidator *validator;
    QPushButton *connectButton; // null without the own button

signals:
    void returnPressed();
    void fieldChanged(bool valid);

private slots:
    void emitReturnPressed();
    void emitFieldChanged(bool valid);
};
