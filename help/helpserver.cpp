#include "help/helpserver.h"

#include <QLocalSocket>

#include "app/helpmessages.h"

THelpServer::THelpServer(std::function<QString()> windowTitle, QObject *parent)
    : QObject(parent), m_windowTitle(std::move(windowTitle))
{
    connect(&m_server, &QLocalServer::newConnection, this, &THelpServer::acceptConnections);
}

bool THelpServer::listen()
{
    QLocalSocket probe;
    probe.connectToServer(helpServerName());
    if (probe.waitForConnected(200))
        return false;
    // Nobody answers: a socket left by a Help that crashed, if any, goes. Only the user's own
    // programs may drive the window.
    QLocalServer::removeServer(helpServerName());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(helpServerName());
}

void THelpServer::close()
{
    m_server.close();
}

void THelpServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
    }
}

void THelpServer::readMessages(QLocalSocket *socket)
{
    QByteArray buffer = m_buffers.take(socket) + socket->readAll();
    // One at a time, answer first: a message may change the title the next one names.
    while (const auto message = takeHelpMessage(buffer)) {
        if (!message->windowTitle.isEmpty() && message->windowTitle != m_windowTitle()) {
            socket->write(encodeHelpAnswer(0));
            continue;
        }
        socket->write(encodeHelpAnswer(message->code == HelpCode::probe ? 1 : message->code));
        socket->flush();
        if (message->code != HelpCode::probe)
            emit messageReceived(message->code, message->text);
    }
    socket->flush();
    if (socket->state() == QLocalSocket::ConnectedState)
        m_buffers.insert(socket, buffer);
}
