// Tasks handed over to the run's writing threads: run in order, the first failure given back
// to the waiter with the later tasks skipped, and nothing left running once abandoned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "process/serialtasks.h"

namespace {

TEST(SerialTasks, RunInOrderAndTheFirstFailureStopsTheRest)
{
    SerialTasks tasks;
    std::vector<int> done;
    for (int t = 0; t < 100; ++t)
        tasks.post([&done, t] {
            if (t % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            done.push_back(t);
        });
    tasks.wait();
    std::vector<int> expected;
    for (int t = 0; t < 100; ++t)
        expected.push_back(t);
    EXPECT_EQ(done, expected);

    done.clear();
    tasks.post([&done] { done.push_back(1); });
    tasks.post([] { throw std::runtime_error("disk full"); });
    tasks.post([&done] { done.push_back(3); });
    tasks.post([] { throw std::logic_error("second"); });
    try {
        tasks.wait();
        ADD_FAILURE() << "the failure was not given back";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_EQ(done, std::vector<int>{ 1 });
    // Given back once: the queue is usable again.
    tasks.post([&done] { done.push_back(4); });
    EXPECT_NO_THROW(tasks.wait());
    EXPECT_EQ(done, (std::vector<int>{ 1, 4 }));
}

TEST(SerialTasks, AbandonSkipsWhatHasNotStartedAndWaitsForTheRunningTask)
{
    SerialTasks tasks;
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
    std::atomic<int> later { 0 };
    tasks.post([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
        throw std::runtime_error("dropped");
    });
    for (int t = 0; t < 10; ++t)
        tasks.post([&later] { ++later; });
    while (!started)
        std::this_thread::yield();
    tasks.abandon();
    EXPECT_TRUE(finished);
    EXPECT_EQ(later, 0);
    EXPECT_NO_THROW(tasks.wait());
}

} // namespace
