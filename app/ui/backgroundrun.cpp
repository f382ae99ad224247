#include "app/ui/backgroundrun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>

#include "app/ui/progrespanel.h"

namespace {

std::atomic<int> runsGoingOn = 0;

// The worker's side of the panel: every call becomes a queued call on the interface thread.
// Bar positions are merged: one call waits in the queue at a time and shows the latest position.
class QueuedProgress : public ProgressSink
{
public:
    QueuedProgress(QObject *receiver, TProgres &panel, const std::atomic<bool> &cancelled)
        : m_receiver(receiver), m_panel(panel), m_cancelled(cancelled)
    {
    }

    void setMaximum(qint64 maximum) override
    {
        // A new maximum starts the bar again: a position of the previous one must not follow it.
        m_position = 0;
        post([this, maximum] { m_panel.setMaximum(maximum); });
    }
    void setPosition(qint64 position) override
    {
        m_position = position;
        if (!m_positionQueued.exchange(true))
            post([this] {
                m_positionQueued = false;
                m_panel.setPosition(m_position);
            });
    }
    void stepStarted(const QString &key) override { post([this, key] { m_panel.stepStarted(key); }); }
    void stepDone(const QString &key) override { post([this, key] { m_panel.stepDone(key); }); }
    void status(const QString &text) override { post([this, text] { m_panel.status(text); }); }
    bool cancelRequested() override { return m_cancelled; }

private:
    void post(std::function<void()> call) { QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection); }

    QObject *m_receiver;
    TProgres &m_panel;
    const std::atomic<bool> &m_cancelled;
    std::atomic<qint64> m_position = 0;
    std::atomic<bool> m_positionQueued = false;
};

// The worker's side of the messages: the worker waits while the interface thread shows the
// message or asks the question, as the engine did when it ran there.
class WaitingMessages : public UserMessages
{
public:
    WaitingMessages(QObject *receiver, UserMessages &inner) : m_receiver(receiver), m_inner(inner) {}

    void message(Kind kind, const QString &text) override
    {
        onInterfaceThread([&] { m_inner.message(kind, text); });
    }
    bool ask(const QString &question, bool defaultAnswer) override
    {
        bool answer = defaultAnswer;
        onInterfaceThread([&] { answer = m_inner.ask(question, defaultAnswer); });
        return answer;
    }
    Answer askYesNoCancel(const QString &question, Answer defaultAnswer) override
    {
        Answer answer = defaultAnswer;
        onInterfaceThread([&] { answer = m_inner.askYesNoCancel(question, defaultAnswer); });
        return answer;
    }

private:
    template <typename Call>
    void onInterfaceThread(Call call)
    {
        QMetaObject::invokeMethod(m_receiver, call, Qt::BlockingQueuedConnection);
    }

    QObject *m_receiver;
    UserMessages &m_inner;
};

} // namespace

BackgroundRun::BackgroundRun(TProgres &panel, UserMessages &messages, QObject *parent)
    : QObject(parent), m_panel(panel), m_messages(messages)
{
}

bool BackgroundRun::active()
{
    return runsGoingOn > 0;
}

void BackgroundRun::runOnWorker(const std::function<void(ProgressSink &, UserMessages &)> &work)
{
    m_cancelled = false;
    QueuedProgress progress(this, m_panel, m_cancelled);
    WaitingMessages messages(this, m_messages);
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress, messages);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QPushButton *cancelButton = m_panel.cancelButton();
    const QMetaObject::Connection cancelClicked = connect(cancelButton, &QPushButton::clicked, this, [this, cancelButton] {
        cancel();
        cancelButton->setEnabled(false);   // taken into account: the engine stops where it can
    });
    cancelButton->setEnabled(true);
    cancelButton->show();
    ++runsGoingOn;

    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    // What the worker queued last reaches the panel before the caller looks at it.
    QCoreApplication::sendPostedEvents(this);

    --runsGoingOn;
    disconnect(cancelClicked);
    cancelButton->hide();
    if (failure)
        std::rethrow_exception(failure);
}
