// How long the event loop is held up: the window tests that check a long operation leaves the
// window repainting, and the benchmark that measures it on a large corpus, time it the same way.
#pragma once

#include <QtGlobal>
#include <functional>

// The longest wait, in ms, between two ticks of a 10 ms timer while `work` runs, the stretch
// from the last tick to the end of the work included (waits that end while `counted` is false
// are left out).
qint64 longestTickGap(const std::function<void()> &work, const std::function<bool()> &counted = [] { return true; });

// The longest wait of an idle event loop during a second beside one busy thread: on a machine
// busy with other work the system alone delays the timer by that much.
qint64 idleLoopGapBesideBusyThread();
