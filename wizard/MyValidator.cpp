/*
 * Keeps a bool per watched sender in two maps and, after a bool or one-shot signal, reports
 * through changed() whether all of them are true. A reset signal sets the entries of both maps to
 * false and reports false directly. The object also listens to its own changed() and splits it
 * into allValid() and oneInvalid().
 */
#include "MyValidator.h"

MyValidator::MyValidator(QObject *parent)
    : QObject(parent), persistentEntries(new QMap<QObject *, bool>),
      oneShotEntries(new QMap<QObject *, bool>)
{
    connect(this, &MyValidator::changed, this, &MyValidator::catchChanged);
}

MyValidator::~MyValidator()
{
    delete persistentEntries;
    delete oneShotEntries;
}

void MyValidator::addSignal(QObject *sender, const char *signal, int kind, bool initial)
{
    if (!sender || !signal)
        return;
    switch (kind) {
    case Persistent:
        persistentEntries->insert(sender, initial);
        connect(sender, signal, this, SLOT(catchBool(bool)));
        break;
    case OneShot:
        // initial is ignored here: the entry starts false until the signal fires.
        oneShotEntries->insert(sender, false);
        connect(sender, signal, this, SLOT(catchOneShotValid()));
        break;
    case Reset:
        connect(sender, signal, this, SLOT(catchOneShotInvalid()));
        break;
    default:
        break;
    }
}

void MyValidator::evaluate()
{
    const auto allTrue = [](const QMap<QObject *, bool> &m) {
        for (bool v : m)
            if (!v)
                return false;
        return true;
    };
    emit changed(allTrue(*persistentEntries) && allTrue(*oneShotEntries));
}

void MyValidator::catchOneShotInvalid()
{
    // Persistent entries fall too, and each stays false until its sender emits true again.
    for (bool &v : *persistentEntries)
        v = false;
    for (bool &v : *oneShotEntries)
        v = false;
    emit changed(false);
}

void MyValidator::catchOneShotValid()
{
    QObject *from = sender();
    if (!from)
        return;
    oneShotEntries->insert(from, true);
    evaluate();
}

void MyValidator::catchBool(bool val)
{
    QObject *from = sender();
    if (!from)
        return;
    // Keyed by sender, so two bool signals of one object share an entry and the later value wins.
    persistentEntries->insert(from, val);
    evaluate();
}

void MyValidator::catchChanged(bool val)
{
    if (val)
        emit allValid();
    else
        emit oneInvalid();
}
