// The Help window's end of the exchange with the main program: a local socket named for
// the window class (helpServerName()) that takes the messages of app/helpmessages.h. Each
// message is answered with its code once it is read, then handed on; a message addressed to
// another window title is answered 0, as if no such window existed.
#pragma once

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <functional>

class QLocalSocket;

class THelpServer : public QObject
{
    Q_OBJECT
public:
    // `windowTitle` gives the window's current title, which a message may name.
    explicit THelpServer(std::function<QString()> windowTitle, QObject *parent = nullptr);

    // Takes the socket; false when a running Help already holds it (one Help per user folder).
    bool listen();
    // Stops answering: the window is gone for the main program.
    void close();

signals:
    void messageReceived(quint32 code, const QString &text);

private:
    void acceptConnections();
    void readMessages(QLocalSocket *socket);

    std::function<QString()> m_windowTitle;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    // Last: its sockets, deleted with it, still report their disconnection to the members above.
    QLocalServer m_server;
};
