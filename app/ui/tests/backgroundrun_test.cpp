// Engine functions run on a worker thread: the window's panel and messages see what they saw
// when the engine ran on the interface thread, and the panel's Cancel button stops the work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <stdexcept>

#include "app/ui/backgroundrun.h"
#include "app/ui/progrespanel.h"
#include "tests/support/testsupport.h"

namespace {

// Messages that note whether they came on the interface thread.
class ThreadCheckingMessages : public RecordedMessages
{
public:
    void message(Kind kind, const QString &text) override
    {
        onInterfaceThread = onInterfaceThread && QThread::currentThread() == qApp->thread();
        RecordedMessages::message(kind, text);
    }
    bool ask(const QString &question, bool defaultAnswer) override
    {
        onInterfaceThread = onInterfaceThread && QThread::currentThread() == qApp->thread();
        return RecordedMessages::ask(question, defaultAnswer);
    }
    bool onInterfaceThread = true;
};

} // namespace

TEST(BackgroundRun, TheEngineReportsToThePanelAndAsksOnTheInterfaceThread)
{
    TProgres panel;
    panel.addStep(QStringLiteral("read"), QStringLiteral("lecture"), TProgres::Running);
    panel.addStep(QStringLiteral("write"), QStringLiteral("écriture"));
    ThreadCheckingMessages messages;
    messages.answer = true;
    BackgroundRun background(panel, messages);

    bool workedOffInterfaceThread = false;
    bool cancelShownDuringWork = false;
    const int result = background.run([&](ProgressSink &progress, UserMessages &engineMessages) {
        workedOffInterfaceThread = QThread::currentThread() != qApp->thread();
        progress.setMaximum(100000);
        for (int position = 1; position <= 100000; ++position)
            progress.setPosition(position);
        progress.status(QStringLiteral("100000 lus"));
        progress.stepDone(QStringLiteral("read"));
        // The question is answered before the engine goes on, after what came before it is shown.
        const bool answer = engineMessages.ask(QStringLiteral("Continuer ?"), false);
        cancelShownDuringWork = panel.cancelButton()->isVisibleTo(&panel);
        progress.stepStarted(QStringLiteral("write"));
        engineMessages.message(UserMessages::Kind::Information, QStringLiteral("Terminé."));
        return answer ? 7 : 0;
    });

    EXPECT_EQ(result, 7);
    EXPECT_TRUE(workedOffInterfaceThread);
    EXPECT_TRUE(messages.onInterfaceThread);
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("Continuer ?")});
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Terminé.")});
    // Everything the engine sent is on the panel when run() returns: the last position too.
    EXPECT_EQ(panel.bar()->maximum(), 100000);
    EXPECT_EQ(panel.bar()->value(), 100000);
    EXPECT_EQ(panel.state(QStringLiteral("read")), TProgres::Done);
    EXPECT_EQ(panel.label(QStringLiteral("read")), QStringLiteral("100000 lus"));
    EXPECT_EQ(panel.state(QStringLiteral("write")), TProgres::Running);
    EXPECT_TRUE(cancelShownDuringWork);
    EXPECT_FALSE(panel.cancelButton()->isVisibleTo(&panel));
    EXPECT_FALSE(BackgroundRun::active());
}

TEST(BackgroundRun, TheCancelButtonStopsTheWorkAndFailuresComeBack)
{
    TProgres panel;
    RecordedMessages messages;
    BackgroundRun background(panel, messages);

    // The interface thread goes on handling events, the click among them.
    QTimer::singleShot(30, panel.cancelButton(), [&] { panel.cancelButton()->click(); });
    QElapsedTimer waited;
    waited.start();
    const bool stopped = background.run([&](ProgressSink &progress, UserMessages &) {
        while (!progress.cancelRequested())
            if (waited.elapsed() > 10000)
                return false;
        return true;
    });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(background.cancelled());

    // A new run starts uncancelled; what the work throws is thrown from run().
    EXPECT_THROW(background.run([](ProgressSink &progress, UserMessages &) {
        if (!progress.cancelRequested())
            throw std::runtime_error("disque plein");
    }),
                 std::runtime_error);
    EXPECT_FALSE(background.cancelled());
}
