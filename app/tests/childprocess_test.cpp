// Work run in a child process: its output and exit code come back, and a crash, a silence or
// too much output becomes an error instead of the end of the caller.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "app/childprocess.h"

TEST(ChildProcess, OutputAndExitCodeComeBack)
{
    const ChildRun run = runInChildProcess(
        [](int output) {
            writeToDescriptor(output, "cellules", 8);
            return 3;
        },
        1000, 10);
    EXPECT_TRUE(run.finished) << run.error.toStdString();
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, QByteArray("cellules"));
}

TEST(ChildProcess, CrashSilenceAndFloodBecomeErrors)
{
    const std::function<int(int)> failures[] = {
        [](int) {
            std::raise(SIGSEGV);
            return 0;
        },
        [](int) {
            ::sleep(30);
            return 0;
        },
        [](int output) {
            const QByteArray block(4096, 'x');
            while (writeToDescriptor(output, block.constData(), block.size())) {
            }
            return 0;
        },
    };
    for (const auto &work : failures) {
        const ChildRun run = runInChildProcess(work, 100'000, 1);
        EXPECT_FALSE(run.finished);
        EXPECT_FALSE(run.error.isEmpty());
    }
}
