/*
 * Each accepted socket gathers bytes until the blank line that ends a request's header, and
 * answer() then records the decoded target and picks the reply: a whole one followed by a close,
 * silence, or a body that stream() keeps feeding from a timer. Per-connection state lives in
 * dynamic properties on the socket, and the count of open streams relies on them: stream() raises
 * it and the socket's end lowers it.
 */
#include "FakeHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
// Requests larger than this are not ours; the connection is dropped.
constexpr int kMaxRequestBytes = 16 * 1024;
// A streamed body: this many bytes per tick, while less than kStreamAhead waits unsent.
constexpr int kStreamChunk = 16 * 1024;
constexpr int kStreamAhead = 64 * 1024;
constexpr int kStreamTickMs = 5;

QByteArray response(const QByteArray &statusLine, const QByteArray &body,
                    const QByteArray &extraHeaders = QByteArray())
{
    // Each line in extraHeaders must bring its own CRLF, because the blank line that ends the
    // header follows directly.
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}
} // namespace

FakeHttpServer::FakeHttpServer(Script s, QObject *parent) : QObject(parent), script(s)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *peer = server.nextPendingConnection()) {
            peer->setParent(this);
            // A client that goes away while the server writes shows as a write error, which
            // need not be followed by disconnected(): either one ends the connection, once.
            const auto gone = [this, peer] {
                // A close by the client raises errorOccurred and then disconnected; without this
                // mark one streaming connection would lower streams twice.
                if (peer->property("gone").toBool())
                    return;
                peer->setProperty("gone", true);
                if (peer->property("streaming").toBool())
                    --streams;
                peer->deleteLater();
            };
            connect(peer, &QTcpSocket::disconnected, this, gone);
            connect(peer, &QTcpSocket::errorOccurred, this, gone);
            connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                QByteArray request = peer->property("request").toByteArray() + peer->readAll();
                if (request.size() > kMaxRequestBytes) {
                    peer->abort();
                    return;
                }
                peer->setProperty("request", request);
                if (!request.contains("\r\n\r\n") || peer->property("answered").toBool())
                    return;
                peer->setProperty("answered", true);
                // "GET /a HTTP/1.1" splits into three parts and yields /a; any other count passes
                // an empty target, which is still recorded and gets the empty 200.
                const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
                answer(peer, line.size() == 3 ? line.at(1) : QByteArray());
            });
        }
    });
}

bool FakeHttpServer::listen()
{
    return server.listen(QHostAddress::LocalHost, 0);
}

void FakeHttpServer::answer(QTcpSocket *peer, const QByteArray &target)
{
    const QString decoded = QUrl::fromPercentEncoding(target);
    targets << decoded;
    if (script == Script::GreetThenStream && decoded.startsWith(QLatin1String("/vexlo_server?"))) {
        stream(peer, QByteArray());
        return;
    }
    // The match is exact, so under Greet a target such as /vexlo_server?a=1 gets the empty 200,
    // not the greeting.
    if (decoded != QLatin1String("/vexlo_server")) {
        peer->write(response("200 OK", QByteArray()));
        peer->disconnectFromHost();
        return;
    }
    switch (script) {
    case Script::Greet:
    case Script::GreetThenStream:
        peer->write(response("200 OK", QByteArray::fromHex("03000000")));
        break;
    case Script::NotFound:
        peer->write(response("404 Not Found", "missing"));
        break;
    case Script::ShortBody:
        peer->write(response("200 OK", QByteArray::fromHex("0300")));
        break;
    case Script::OtherType:
        peer->write(response("200 OK", QByteArray::fromHex("05000000")));
        break;
    case Script::Redirect:
        peer->write(
            response("302 Found", QByteArray::fromHex("03000000"), "Location: /elsewhere\r\n"));
        break;
    case Script::Silent:
        // Returning skips the close after the switch, so the connection stays open until the
        // client leaves.
        return;
    case Script::Stream:
        stream(peer, QByteArray::fromHex("03000000"));
        return;
    }
    peer->disconnectFromHost();
}

void FakeHttpServer::stream(QTcpSocket *peer, const QByteArray &first)
{
    peer->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + first);
    peer->setProperty("streaming", true);
    ++streams;
    streamedBytes += first.size();
    // The socket owns the timer, so the ticks end when the socket is deleted.
    auto *tick = new QTimer(peer);
    connect(tick, &QTimer::timeout, peer, [this, peer] {
        // The backlog is tested before a chunk is added: with 63 KiB waiting, another 16 KiB still
        // goes in, and at 64 KiB the tick is skipped.
        if (peer->state() != QAbstractSocket::ConnectedState ||
            peer->bytesToWrite() >= kStreamAhead)
            return;
        peer->write(QByteArray(kStreamChunk, 'x'));
        streamedBytes += kStreamChunk;
    });
    tick->start(kStreamTickMs);
}
