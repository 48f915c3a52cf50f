#pragma once
// The server's HTTP endpoint on a loopback port, answering GET /vexlo_server as scripted and
// recording each request's target (path and query, percent-decoded) in order. Any other
// request gets 200 with an empty body. One request per connection. A streamed body is sent
// in paced chunks, kept a little ahead of the reader, until the client goes away.
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Script {
        Greet,           // 200, body 03 00 00 00
        NotFound,        // 404
        ShortBody,       // 200, body 03 00
        OtherType,       // 200, body 05 00 00 00
        Redirect,        // 302 to /elsewhere, body 03 00 00 00
        Silent,          // read the request, never answer
        Stream,          // 200 without a length, body 03 00 00 00 then filler without end
        GreetThenStream, // Greet, and the second request (with the query) a body without end
    };

    explicit FakeHttpServer(Script script, QObject *parent = nullptr);

    bool listen(); // 127.0.0.1, a free port
    quint16 port() const { return server.serverPort(); }
    QStringList requests() const { return targets; }
    // Connections streaming a body that neither side has closed yet, and the body bytes
    // streamed so far.
    int openStreams() const { return streams; }
    qint64 streamed() const { return streamedBytes; }

private:
    void answer(QTcpSocket *peer, const QByteArray &target);
    void stream(QTcpSocket *peer, const QByteArray &first);

    Script script;
    QTcpServer server;
    QStringList targets;
    int streams = 0;
    qint64 streamedBytes = 0;
};
