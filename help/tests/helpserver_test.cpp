// The Help window's end of the exchange, driven by a test client: the answers, their order,
// and which messages are handed on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include "app/helpmessages.h"
#include "help/helpserver.h"

namespace {

class HelpServer : public ::testing::Test
{
protected:
    // Each test runs with TAVIRENE_USER_DIR set to its own temporary directory, ending in a slash,
    // and the variable is unset afterwards.
    void SetUp() override { qputenv("TAVIRENE_USER_DIR", (m_user.path() + u'/').toUtf8()); }
    void TearDown() override { qunsetenv("TAVIRENE_USER_DIR"); }

    // Sends `bytes` (pieces written one after the other) and collects `answers` answer codes.
    QList<quint32> exchange(const QList<QByteArray> &pieces, int answers)
    {
        // Each call uses a new client that connects to the same name the server listens on.
        QLocalSocket client;
        client.connectToServer(helpServerName());
        EXPECT_TRUE(client.waitForConnected(1000));
        for (const QByteArray &piece : pieces) {
            client.write(piece);
            client.flush();
            // Running the event loop between pieces gives the server a chance to read each piece
            // before the next one is written.
            QCoreApplication::processEvents();
        }
        QByteArray received;
        const QDeadlineTimer deadline(3000);
        // Waits until 4 bytes per expected answer have arrived or 3 seconds have passed; each
        // answer is one 32-bit code.
        while (received.size() < 4 * answers && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (client.bytesAvailable() || client.waitForReadyRead(5))
                received += client.readAll();
        }
        QList<quint32> codes;
        // Decodes little-endian 32-bit codes. A trailing piece shorter than 4 bytes is ignored.
        for (qsizetype at = 0; at + 4 <= received.size(); at += 4)
            codes << qFromLittleEndian<quint32>(received.constData() + at);
        return codes;
    }

    QTemporaryDir m_user;
    // The title the server's callback returns. The setTitle handler below changes it.
    QString m_title = QStringLiteral("Help");
    // Each message handed on, recorded as "code in hexadecimal:text".
    QStringList m_handled;
};

} // namespace

TEST_F(HelpServer, AnswersEveryMessageWithItsCodeInOrder)
{
    THelpServer server([this] { return m_title; });
    ASSERT_TRUE(server.listen());
    QObject::connect(&server, &THelpServer::messageReceived, [this](quint32 code, const QString &text) {
        // The title changes as soon as setTitle is handed on, as it would in the window, so the
        // later openTopic that names "Tavirene Help" matches.
        if (code == HelpCode::setTitle)
            m_title = text;
        m_handled << QStringLiteral("%1:%2").arg(code, 0, 16).arg(text);
    });

    // The start of a session as tavirene sends it, the topic split over two writes.
    const QByteArray topic = encodeHelpMessage({HelpCode::openTopic, QStringLiteral("Tavirene Help"), QStringLiteral("113")});
    // The first write holds two whole messages and the first 7 bytes of the third. The server must
    // answer the two, keep the 7 bytes, and complete the third message when the rest arrives.
    const QList<quint32> answers = exchange({encodeHelpMessage({HelpCode::setLanguage, {}, QStringLiteral("en")})
                                                 + encodeHelpMessage({HelpCode::setTitle, {}, QStringLiteral("Tavirene Help")})
                                                 + topic.left(7),
                                             topic.mid(7)},
                                            3);
    EXPECT_EQ(answers, (QList<quint32>{HelpCode::setLanguage, HelpCode::setTitle, HelpCode::openTopic}));
    // The codes are formatted in base 16 without padding.
    EXPECT_EQ(m_handled, (QStringList{QStringLiteral("fffffff:en"), QStringLiteral("15555555:Tavirene Help"), QStringLiteral("1:113")}));
}

TEST_F(HelpServer, AMessageForAnotherTitleFindsNoWindowAndDoesNothing)
{
    THelpServer server([this] { return m_title; });
    ASSERT_TRUE(server.listen());
    QObject::connect(&server, &THelpServer::messageReceived, [this](quint32 code, const QString &) { m_handled << QString::number(code); });

    // The first message names a title other than "Help", so it is answered 0 and not handed on.
    const QList<quint32> answers = exchange({encodeHelpMessage({HelpCode::openTopic, QStringLiteral("Aide de Tavirene"), QStringLiteral("5")}),
                                             encodeHelpMessage({HelpCode::probe, QStringLiteral("Help"), {}}),
                                             encodeHelpMessage({HelpCode::quit, QStringLiteral("Help"), {}})},
                                            3);
    EXPECT_EQ(answers, (QList<quint32>{0, 1, HelpCode::quit}));   // a probe is answered 1 and handed on to nobody
    EXPECT_EQ(m_handled, QStringList{QString::number(HelpCode::quit)});
}

TEST_F(HelpServer, ASecondHelpOfTheSameUserFolderStepsAside)
{
    // Both servers share the same user folder, so the second finds the first one answering and
    // gives up.
    THelpServer first([] { return QString(); });
    ASSERT_TRUE(first.listen());
    THelpServer second([] { return QString(); });
    EXPECT_FALSE(second.listen());
}
