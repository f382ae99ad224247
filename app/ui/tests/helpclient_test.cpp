// The exchange with the Help program, against a stand-in Help window in this process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "app/helpmessages.h"
#include "app/ui/helpclient.h"
#include "app/vxglobal.h"

namespace {

// Answers like the Help window: by its title, with the code it handled; records the messages.
class FakeHelp : public QObject
{
public:
    // Any server left under the Help name is removed before listening, so that listen does not
    // fail on it. Each accepted socket answers whatever it reads.
    explicit FakeHelp(const QString &title) : m_title(title)
    {
        QLocalServer::removeServer(helpServerName());
        EXPECT_TRUE(m_server.listen(helpServerName()));
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    QStringList received;   // "code:text", probes left out

private:
    // Takes every whole message from what has arrived. A message for another window title gets
    // answer 0 and is not recorded. A probe gets answer 1 and is not recorded either. Any other
    // message is recorded and answered with its own code.
    void answer(QLocalSocket *socket)
    {
        QByteArray buffer = socket->readAll();
        while (const auto message = takeHelpMessage(buffer)) {
            if (!message->windowTitle.isEmpty() && message->windowTitle != m_title) {
                socket->write(encodeHelpAnswer(0));
                continue;
            }
            // The new title takes effect at once, so later messages addressed to it are accepted.
            if (message->code == HelpCode::setTitle)
                m_title = message->text;
            if (message->code != HelpCode::probe)
                received.append(QStringLiteral("%1:%2").arg(message->code, 0, 16).arg(message->text));
            socket->write(encodeHelpAnswer(message->code == HelpCode::probe ? 1 : message->code));
        }
    }

    QLocalServer m_server;
    QString m_title;
};

class HelpClient : public ::testing::Test
{
protected:
    // The client's settings go to a throw-away folder for this test only.
    void SetUp() override { qputenv("TAVIRENE_USER_DIR", m_user.path().toUtf8()); }
    void TearDown() override
    {
        // The starter is reset to one that fails, and the language is reset too, so that neither
        // leaks into the next test.
        setHelpProgramStarter([] { return false; });
        setLanguageFlag(0);
        qunsetenv("TAVIRENE_USER_DIR");
    }
    QTemporaryDir m_user;
};

} // namespace

TEST_F(HelpClient, AStartedHelpGetsLanguageTitleThenTopic)
{
    std::unique_ptr<FakeHelp> help;
    int starts = 0;
    // The fake Help is built inside the starter, so its server listens as soon as the starter
    // returns.
    setHelpProgramStarter([&] {
        ++starts;
        help = std::make_unique<FakeHelp>(QStringLiteral("Help"));
        return true;
    });
    setLanguageFlag(1);
    EXPECT_TRUE(showHelpTopic(215));
    EXPECT_EQ(starts, 1);
    ASSERT_TRUE(help);
    // A first start sends the language, then the window title, then the topic, in that order.
    EXPECT_EQ(help->received, (QStringList{QStringLiteral("fffffff:en"), QStringLiteral("15555555:Tavirene Help"), QStringLiteral("1:215")}));

    help->received.clear();
    EXPECT_TRUE(showHelpTopic(211));   // already running: only the topic
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(help->received, QStringList{QStringLiteral("1:211")});

    closeHelp();
    // Index 1 because the topic 211 is still at index 0; closing sends its code with empty text.
    EXPECT_EQ(help->received.value(1), QStringLiteral("7fffffff:"));
}

TEST_F(HelpClient, AHelpSlowToStartStillGetsItsLanguageAndTitle)
{
    // The Help program may need more than a third of a second before it listens (its page, its
    // web engine): its language and title must not be lost meanwhile.
    std::unique_ptr<FakeHelp> help;
    QTimer lateStart;   // stopped with the test, whatever happened
    lateStart.setSingleShot(true);
    // The fake Help appears 900 ms after the start request, so showHelpTopic must keep the event
    // loop running while it waits, or help would still be null below.
    QObject::connect(&lateStart, &QTimer::timeout, [&] { help = std::make_unique<FakeHelp>(QStringLiteral("Help")); });
    setHelpProgramStarter([&] {
        lateStart.start(900);
        return true;
    });
    setLanguageFlag(1);
    EXPECT_TRUE(showHelpTopic(402));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->received, (QStringList{QStringLiteral("fffffff:en"), QStringLiteral("15555555:Tavirene Help"), QStringLiteral("1:402")}));
}

TEST_F(HelpClient, AHelpThatCannotStartGivesFalse)
{
    setHelpProgramStarter([] { return false; });
    // With no server to talk to, the failed start alone decides the result.
    EXPECT_FALSE(showHelpTopic(0));
}

TEST_F(HelpClient, F1ShowsTheTopicOfTheNearestWidgetThatHasOne)
{
    std::unique_ptr<FakeHelp> help;
    setHelpProgramStarter([&] {
        help = std::make_unique<FakeHelp>(QStringLiteral("Aide de Tavirene"));
        return true;
    });
    // F1 looks for a topic from the focused widget up through its parents: onPage finds 50, and
    // onWindow skips to the window's 175.
    installHelpKey();
    QWidget window;
    setHelpTopic(&window, 175);
    auto *page = new QWidget(&window);
    setHelpTopic(page, 50);
    auto *onPage = new QLineEdit(page);
    auto *onWindow = new QLineEdit(&window);
    // A separate top-level window with no topic anywhere up its chain, so F1 there reaches no
    // Help.
    QWidget withoutTopic;
    auto *elsewhere = new QLineEdit(&withoutTopic);

    const struct
    {
        QWidget *focus;
        QString topic;   // the chapter request Help receives; empty: F1 is not taken
    } cases[] = {{onPage, QStringLiteral("1:50")}, {onWindow, QStringLiteral("1:175")}, {elsewhere, QString()}};
    for (const auto &test : cases) {
        // The list is cleared for each case so that its last entry belongs to this key press.
        // Before the first start, help is still null.
        if (help)
            help->received.clear();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(test.focus, &f1);
        // With no Help started, or nothing received, the value is an empty string, which matches
        // the case where F1 is not taken.
        EXPECT_EQ(help ? help->received.value(help->received.size() - 1) : QString(), test.topic);
    }
}

TEST(HelpMessages, FramesCarryCodeTitleAndZeroTerminatedSingleByteText)
{
    const QByteArray frame = encodeHelpMessage({HelpCode::openTopic, QStringLiteral("Aide de Tavirene"), QStringLiteral(u"é12")});
    // The frame ends with four bytes, then the text as single bytes (é as 0xE9) and a zero
    // terminator.
    EXPECT_EQ(frame.right(8), QByteArray("\x04\x00\x00\x00\xE9" "12\x00", 8));
    QByteArray buffer = frame + frame.left(5);   // a second, incomplete message
    const auto message = takeHelpMessage(buffer);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->code, HelpCode::openTopic);
    EXPECT_EQ(message->windowTitle, QStringLiteral("Aide de Tavirene"));
    EXPECT_EQ(message->text, QStringLiteral(u"é12"));
    // The incomplete tail gives no message and stays in the buffer untouched, all 5 bytes of it,
    // waiting for the rest.
    EXPECT_FALSE(takeHelpMessage(buffer));
    EXPECT_EQ(buffer.size(), 5);
}
