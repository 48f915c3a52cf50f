#include "FakeHttpServer.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
// Requests larger than this are not ours; the connection is dropped.
constexpr int kMaxRequestBytes = 16 * 1024;

QByteArray response(const QByteArray &statusLine, const QByteArray &body,
                    const QByteArray &extraHeaders = QByteArray())
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}
} // namespace

FakeHttpServer::FakeHttpServer(Script s, QObject *parent) : QObject(parent), script(s)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *peer = server.nextPendingConnection()) {
            peer->setParent(this);
            connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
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
    if (decoded != QLatin1String("/vexlo_server")) {
        peer->write(response("200 OK", QByteArray()));
        peer->disconnectFromHost();
        return;
    }
    switch (script) {
    case Script::Greet:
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
        return;
    }
    peer->disconnectFromHost();
}
