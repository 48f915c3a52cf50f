#pragma once
// Captures every log line of the process (every logging category switched on) for the secrets
// scan of the end-to-end runs, and says which of a set of secrets appear in them. One capture
// at a time; the previous handler and filter rules come back when it ends.

#include <QByteArray>
#include <QList>
#include <QStringList>

class FullLogCapture
{
public:
    FullLogCapture();
    ~FullLogCapture();
    FullLogCapture(const FullLogCapture &) = delete;
    FullLogCapture &operator=(const FullLogCapture &) = delete;

    // Every line captured so far, as "<category>: <message>".
    QStringList lines() const;

    // The secrets (raw bytes, also looked for percent-encoded and in hex) that appear in text.
    static QList<QByteArray> secretsIn(const QByteArray &text, const QList<QByteArray> &secrets);
    // The same over every captured line.
    QList<QByteArray> secretsInLog(const QList<QByteArray> &secrets) const;
};
