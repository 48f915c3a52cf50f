#pragma once
// Turns a set of watched signals into one flag that enables a button.

#include <QMap>
#include <QObject>

class MyValidator : public QObject
{
    Q_OBJECT
public:
    enum Kind
    {
        Persistent = 0, // the signal carries a bool; the entry follows its last value
        OneShot = 1,    // once emitted, the entry is valid until a reset
        Reset = 2,      // the signal makes every entry invalid
    };

    explicit MyValidator(QObject *parent = nullptr);
    ~MyValidator() override;

    // signal as SIGNAL() gives it.
    void addSignal(QObject *sender, const char *signal, int kind, bool initial);
    // Emits changed(bool) on every call: true when every entry is valid (also when none).
    void evaluate();

signals:
    void changed(bool valid);
    void allValid();
    void oneInvalid();

private slots:
    void catchOneShotInvalid();
    void catchOneShotValid();
    void catchBool(bool val);
    void catchChanged(bool val);

private:
    QMap<QObject *, bool> *persistentEntries;
    QMap<QObject *, bool> *oneShotEntries;
};
