// Runs an engine function on a worker thread while the window goes on repainting. The engine
// talks to the window's progress panel and messages as if it ran on the interface thread:
// progress is passed on through queued calls (bar positions merged so that a fast engine does
// not flood the event queue), messages and questions wait on the worker until the interface
// thread has shown or answered them, and the panel's Cancel button becomes the engine's
// cancelRequested().
//
// run() returns once the function has ended, with its result, so a window keeps its
// call-and-see-the-result shape; the event loop turns meanwhile. The window must refuse a
// second start and its own closing until then (its busy state).
#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>

#include "app/feedback.h"

class QPushButton;
class TProgres;

class BackgroundRun : public QObject
{
    Q_OBJECT
public:
    BackgroundRun(TProgres &panel, UserMessages &messages, QObject *parent = nullptr);
    // For a window with a progress display and a stop button of its own: the button shows
    // while the work runs and is hidden afterwards.
    BackgroundRun(ProgressSink &progress, QPushButton &cancelButton, UserMessages &messages, QObject *parent = nullptr);
    // For work that cannot stop on the way: the window's own progress display, no Cancel.
    BackgroundRun(ProgressSink &progress, UserMessages &messages, QObject *parent = nullptr);

    // The engine's progress goes to `sink` (on the interface thread) rather than straight to the
    // panel: a window's own sink that adds the steps the engine announces, say.
    void reportThrough(ProgressSink &sink) { m_target = &sink; }
    // For an engine that never asks cancelRequested(): no Cancel button.
    void withoutCancel() { m_cancellable = false; }

    // From the worker: calls `call` on the interface thread (a dialog of the window, say) and
    // waits for its result. Called on the interface thread, it is a plain call.
    template <typename Call>
    auto onInterfaceThread(Call call) -> decltype(call())
    {
        using Result = decltype(call());
        if constexpr (std::is_void_v<Result>) {
            callOnInterfaceThread([&] { call(); });
        } else {
            std::optional<Result> result;
            callOnInterfaceThread([&] { result.emplace(call()); });
            return std::move(*result);
        }
    }

    // Calls work(progress, messages) on a worker thread and returns its result once it has
    // ended. An exception thrown by `work` is thrown again here.
    template <typename Work>
    auto run(Work work) -> decltype(work(std::declval<ProgressSink &>(), std::declval<UserMessages &>()))
    {
        using Result = decltype(work(std::declval<ProgressSink &>(), std::declval<UserMessages &>()));
        if constexpr (std::is_void_v<Result>) {
            runOnWorker([&](ProgressSink &progress, UserMessages &messages) { work(progress, messages); });
        } else {
            std::optional<Result> result;
            runOnWorker([&](ProgressSink &progress, UserMessages &messages) { result.emplace(work(progress, messages)); });
            return std::move(*result);
        }
    }

    // What the Cancel button does: the engine sees cancelRequested() from now on.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // True while some run is going on: the progress panel then leaves the event loop alone.
    static bool active();

private:
    void runOnWorker(const std::function<void(ProgressSink &, UserMessages &)> &work);
    void callOnInterfaceThread(const std::function<void()> &call);

    QPushButton *m_cancelButton;   // none for work that cannot stop
    ProgressSink *m_target;
    UserMessages &m_messages;
    bool m_cancellable = true;
    std::atomic<bool> m_cancelled = false;
};
