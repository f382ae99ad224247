// What the benchmarks share: the process's peak memory and a sink for engine messages.
#pragma once

#include <sys/resource.h>

#include "app/feedback.h"

// The largest resident size the process has reached, in MiB.
inline double peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Engine messages a benchmark does not look at.
class QuietMessages : public UserMessages
{
public:
    void message(Kind, const QString &) override {}
};
