#pragma once
// The server's HTTP endpoint on a loopback port, answering GET /vexlo_server as scripted and
// recording each request's target (path and query, percent-decoded) in order. Any other
// request gets 200 with an empty body. One request per connection.
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Script {
        Greet,     // 200, body 03 00 00 00
        NotFound,  // 404
        ShortBody, // 200, body 03 00
        OtherType, // 200, body 05 00 00 00
        Redirect,  // 302 to /elsewhere, body 03 00 00 00
        Silent,    // read the request, never answer
    };

    explicit FakeHttpServer(Script script, QObject *parent = nullptr);

    bool listen(); // 127.0.0.1, a free port
    quint16 port() const { return server.serverPort(); }
    QStringList requests() const { return targets; }

private:
    void answer(QTcpSocket *peer, const QByteArray &target);

    Script script;
    QTcpServer server;
    QStringList targets;
};
