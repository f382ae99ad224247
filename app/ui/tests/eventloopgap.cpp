/*
 * Times how long the event loop is held up. A 10 ms precise timer ticks while the work runs, and
 * the longest gap is kept, whether between two ticks or from the last tick to the end of the work.
 * The baseline spins one thread for a second beside an idle nested loop.
 */
#include "app/ui/tests/eventloopgap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

qint64 longestTickGap(const std::function<void()> &work, const std::function<bool()> &counted)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.elapsed();
        // lastTick moves on even when a gap is not counted, so each gap is measured only from the
        // tick just before it.
        if (counted())
            longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    clock.start();
    ticker.start();
    work();
    // The stretch from the last tick to the end of the work held the loop up as well.
    if (counted())
        longest = std::max(longest, clock.elapsed() - lastTick);
    return longest;
}

qint64 idleLoopGapBesideBusyThread()
{
    return longestTickGap([] {
        std::atomic<bool> stop = false;
        std::thread busy([&] {
            while (!stop) {
            }
        });
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        stop = true;
        busy.join();
    });
}
