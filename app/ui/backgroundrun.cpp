#include "app/ui/backgroundrun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <mutex>
#include <optional>
#include <utility>

#include "app/ui/progrespanel.h"

namespace {

std::atomic<int> runsGoingOn = 0;

// The worker's side of the panel: every call becomes a queued call on the interface thread.
// Status lines and bar positions are merged: only the latest one waits in the queue, so that an
// engine reporting every item cannot keep the interface thread busy with them. A step or a new
// maximum first shows what waits, so everything reaches the panel in the engine's order.
class QueuedProgress : public ProgressSink
{
public:
    QueuedProgress(QObject *receiver, ProgressSink &panel, const std::atomic<bool> &cancelled)
        : m_receiver(receiver), m_panel(panel), m_cancelled(cancelled)
    {
    }

    void setMaximum(qint64 maximum) override { postInOrder([this, maximum] { m_panel.setMaximum(maximum); }); }
    void setPosition(qint64 position) override
    {
        std::lock_guard lock(m_mutex);
        m_waiting.position = position;
        queueWaiting();
    }
    void stepStarted(const QString &key) override { postInOrder([this, key] { m_panel.stepStarted(key); }); }
    void stepDone(const QString &key) override { postInOrder([this, key] { m_panel.stepDone(key); }); }
    void status(const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_waiting.status = text;
        queueWaiting();
    }
    bool cancelRequested() override { return m_cancelled; }

private:
    struct Waiting
    {
        std::optional<qint64> position;
        std::optional<QString> status;
    };

    void post(std::function<void()> call) { QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection); }

    // Under m_mutex. One call in the queue shows whatever waits when it is delivered, unless a
    // later step has taken it meanwhile (the ticket has moved on).
    void queueWaiting()
    {
        if (m_waitingQueued)
            return;
        m_waitingQueued = true;
        post([this, ticket = m_ticket] {
            Waiting waiting;
            {
                std::lock_guard lock(m_mutex);
                if (ticket != m_ticket)
                    return;
                waiting = std::exchange(m_waiting, {});
                m_waitingQueued = false;
            }
            show(waiting);
        });
    }

    void postInOrder(std::function<void()> call)
    {
        Waiting waiting;
        {
            std::lock_guard lock(m_mutex);
            waiting = std::exchange(m_waiting, {});
            m_waitingQueued = false;
            ++m_ticket;
        }
        post([this, waiting = std::move(waiting), call = std::move(call)] {
            show(waiting);
            call();
        });
    }

    void show(const Waiting &waiting)
    {
        if (waiting.position)
            m_panel.setPosition(*waiting.position);
        if (waiting.status)
            m_panel.status(*waiting.status);
    }

    QObject *m_receiver;
    ProgressSink &m_panel;
    const std::atomic<bool> &m_cancelled;
    std::mutex m_mutex;
    Waiting m_waiting;
    bool m_waitingQueued = false;
    quint64 m_ticket = 0;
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
    : BackgroundRun(panel, *panel.cancelButton(), messages, parent)
{
}

BackgroundRun::BackgroundRun(ProgressSink &progress, QPushButton &cancelButton, UserMessages &messages, QObject *parent)
    : QObject(parent), m_cancelButton(&cancelButton), m_target(&progress), m_messages(messages)
{
}

BackgroundRun::BackgroundRun(ProgressSink &progress, UserMessages &messages, QObject *parent)
    : QObject(parent), m_cancelButton(nullptr), m_target(&progress), m_messages(messages), m_cancellable(false)
{
}

void BackgroundRun::callOnInterfaceThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

bool BackgroundRun::active()
{
    return runsGoingOn > 0;
}

void BackgroundRun::runOnWorker(const std::function<void(ProgressSink &, UserMessages &)> &work)
{
    m_cancelled = false;
    QueuedProgress progress(this, *m_target, m_cancelled);
    WaitingMessages messages(this, m_messages);
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress, messages);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QPushButton *cancelButton = m_cancelButton;
    QMetaObject::Connection cancelClicked;
    if (cancelButton) {
        cancelClicked = connect(cancelButton, &QPushButton::clicked, this, [this, cancelButton] {
            cancel();
            cancelButton->setEnabled(false);   // taken into account: the engine stops where it can
        });
        cancelButton->setEnabled(true);
        cancelButton->setVisible(m_cancellable);
    }
    ++runsGoingOn;

    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    // What the worker queued last (at most one merged call) reaches the panel before the caller
    // looks at it.
    QCoreApplication::sendPostedEvents(this);

    --runsGoingOn;
    if (cancelButton) {
        disconnect(cancelClicked);
        cancelButton->hide();
    }
    if (failure)
        std::rethrow_exception(failure);
}
