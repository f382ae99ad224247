// Work that a run hands over to a thread of its own (rows to store, files to write) while it
// goes on computing: the tasks run one after another in the order given, so that rows reach
// the database in the same order as when they were written on the spot.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class SerialTasks
{
public:
    SerialTasks();
    // Waits for the tasks given; a failure not yet taken by wait() is dropped.
    ~SerialTasks();
    SerialTasks(const SerialTasks &) = delete;
    SerialTasks &operator=(const SerialTasks &) = delete;

    void post(std::function<void()> task);
    // Waits until every task given has run. The first exception a task threw is thrown again
    // here; the tasks given after it were skipped.
    void wait();
    // Skips the tasks not started yet and waits for the running one; failures are dropped.
    void abandon();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    bool m_ended = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
