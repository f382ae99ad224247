/*
 * Runs posted tasks one at a time on one worker thread, in posting order. post() queues a task
 * under the mutex, work() pops each task and runs it with the mutex released, and wait() and
 * abandon() sleep on the same condition variable until no task is left or running. An exception
 * from a task is kept in m_failure, and while it is set work() drops every later task.
 */
#include "process/serialtasks.h"

#include <utility>

SerialTasks::SerialTasks()
{
    m_thread = std::thread([this] { work(); });
}

SerialTasks::~SerialTasks()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SerialTasks::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_all();
}

void SerialTasks::wait()
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        // Both conditions are needed: the queue is already empty while the last task popped is
        // still running.
        m_changed.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
        failure = std::exchange(m_failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void SerialTasks::abandon()
{
    std::unique_lock lock(m_mutex);
    m_tasks.clear();
    m_changed.wait(lock, [this] { return !m_busy; });
    m_failure = nullptr;
}

void SerialTasks::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_tasks.empty() || m_ended; });
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        if (m_failure) {
            // A task that follows a failed one may rely on what that one should have done.
            m_changed.notify_all();
            continue;
        }
        m_busy = true;
        // The mutex is released while the task runs, so post() can queue more tasks meanwhile.
        lock.unlock();
        try {
            task();
        } catch (...) {
            lock.lock();
            m_failure = std::current_exception();
            lock.unlock();
        }
        // The callable is destroyed before m_busy drops, so what it captured is released before
        // wait() returns.
        task = nullptr;
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
