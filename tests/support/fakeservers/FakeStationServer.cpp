/*
 * Speaks first on each accepted connection: serve() writes the scripted greeting without waiting
 * for input, while the read handler appends what clients send to one buffer shared by all
 * connections. Scripts that expect an answer set closeAfterAnswer on the socket before writing,
 * and the read handler then does the closing.
 */
#include "FakeStationServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
// The pause between the two halves of a split header: long enough for the client to see the
// first half on its own.
constexpr int kSplitPauseMs = 50;
} // namespace

FakeStationServer::FakeStationServer(Script s, QObject *parent) : QObject(parent), script(s)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *peer = server.nextPendingConnection())
            serve(peer);
    });
}

bool FakeStationServer::listen()
{
    return server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeStationServer::refusingPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort(); // closed again when probe goes
}

void FakeStationServer::serve(QTcpSocket *peer)
{
    accepted++;
    peer->setParent(this);
    connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
        bytes += peer->readAll();
        // An answer may come in pieces: on a first connection, two bytes leave it open and two
        // more close it.
        if (bytes.size() >= 4 && peer->property("closeAfterAnswer").toBool())
            peer->disconnectFromHost();
    });
    switch (script) {
    case Script::Greet:
        peer->setProperty("closeAfterAnswer", true);
        peer->write(QByteArray::fromHex("03000000"));
        break;
    case Script::GreetWithPayload:
        peer->setProperty("closeAfterAnswer", true);
        peer->write(QByteArray::fromHex("03001000") + QByteArray(16, '\x5a'));
        break;
    case Script::WrongType:
        peer->setProperty("closeAfterAnswer", true);
        peer->write(QByteArray::fromHex("04000000"));
        break;
    case Script::ShortThenClose:
        peer->write(QByteArray::fromHex("0300"));
        // Closing this way still sends the two bytes already queued, where abort() would discard
        // them.
        peer->disconnectFromHost();
        break;
    case Script::ShortThenSilent:
        peer->write(QByteArray::fromHex("0300"));
        break;
    case Script::Split:
        peer->setProperty("closeAfterAnswer", true);
        peer->write(QByteArray::fromHex("0300"));
        // Pushes the first half out now, so that it is not queued together with the second.
        peer->flush();
        // With the socket as context, the second write is dropped if the socket is deleted during
        // the pause.
        QTimer::singleShot(kSplitPauseMs, peer,
                           [peer] { peer->write(QByteArray::fromHex("0000")); });
        break;
    case Script::Silent:
        break;
    }
}
