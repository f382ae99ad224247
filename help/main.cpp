// Help: the help program that tavirene starts and drives. It takes no command line; the main
// program sends it the language, its window title and the topics to show (app/helpmessages.h).
#include <QApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextBrowser>
#include <QUrl>

#include "app/helpmessages.h"
#include "app/vxglobal.h"

namespace {

class TFormHelpMain : public QTextBrowser
{
public:
    TFormHelpMain()
    {
        setObjectName(QStringLiteral("FormHelpMain"));
        setWindowTitle(helpWindowTitle(0));
        resize(900, 650);
        connect(&m_server, &QLocalServer::newConnection, this, &TFormHelpMain::acceptConnections);
    }

    // Takes the Help window's socket; false when another Help already holds it.
    bool listen()
    {
        if (m_server.listen(helpServerName()))
            return true;
        QLocalSocket probe;
        probe.connectToServer(helpServerName());
        if (probe.waitForConnected(200))
            return false;
        QLocalServer::removeServer(helpServerName());   // a socket left by a Help that crashed
        return m_server.listen(helpServerName());
    }

private:
    void acceptConnections()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessages(socket); });
        }
    }

    void readMessages(QLocalSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (const auto message = takeHelpMessage(buffer)) {
            // Not the window the sender looks for: it finds no window.
            if (!message->windowTitle.isEmpty() && message->windowTitle != windowTitle()) {
                socket->write(encodeHelpAnswer(0));
                continue;
            }
            socket->write(encodeHelpAnswer(message->code == HelpCode::probe ? 1 : message->code));
            socket->flush();
            handle(*message);
        }
    }

    void handle(const HelpMessage &message)
    {
        switch (message.code) {
        case HelpCode::setLanguage:
            m_language = message.text == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("fr");
            showPage();
            break;
        case HelpCode::setTitle:
            setWindowTitle(message.text);
            break;
        case HelpCode::openTopic:
            m_topic = message.text.toInt();
            showPage();
            break;
        case HelpCode::quit:
            QCoreApplication::quit();
            return;
        default:
            return;
        }
        show();
        raise();
        activateWindow();
    }

    // The help page of the language, "<user folder><language>-help.html", at the topic's anchor.
    void showPage()
    {
        const QString page = userFolder() + m_language + QStringLiteral("-help.html");
        if (QFile::exists(page)) {
            QUrl url = QUrl::fromLocalFile(page);
            if (m_topic > 0)
                url.setFragment(QString::number(m_topic));
            setSource(url);
        } else {
            setHtml(QStringLiteral("<h1>%1</h1><p>%2</p>").arg(windowTitle().toHtmlEscaped(),
                                                                (m_language == QLatin1String("en") ? QStringLiteral("Topic %1") : QStringLiteral("Rubrique %1")).arg(m_topic)));
        }
    }

    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QString m_language = QStringLiteral("fr");
    int m_topic = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Help"));
    TFormHelpMain window;
    if (!window.listen())
        return 0;   // one Help per user folder: the running one serves
    window.show();
    return app.exec();
}
