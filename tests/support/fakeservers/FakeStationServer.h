#pragma once
// A station server on a loopback port that greets each connection as scripted and records
// every byte it receives. Lives on the test's thread; serves while the test's event loop runs.
#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class FakeStationServer : public QObject
{
    Q_OBJECT
public:
    enum class Script {
        Greet,            // 03 00 00 00, then read the answer and close
        GreetWithPayload, // 03 00 10 00 and 16 payload bytes, then as Greet
        WrongType,        // 04 00 00 00, then as Greet
        ShortThenClose,   // 03 00, then close
        ShortThenSilent,  // 03 00, then nothing, the connection kept open
        Split,            // 03 00, a pause, then 00 00 (the header in two segments)
        Silent,           // accept and never write
    };

    explicit FakeStationServer(Script script, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    quint16 port() const { return server.serverPort(); }
    int connections() const { return accepted; }
    QByteArray received() const { return bytes; }

    // A loopback port with nobody listening (refuses connections).
    static quint16 refusingPort();

private:
    void serve(QTcpSocket *peer);

    Script script;
    QTcpServer server;
    int accepted = 0;
    QByteArray bytes;
};
