// The dynamics file of a Viewer data set (trend table, thresholds, period count), with the
// settings' default separator and significance marker.
#include "fuzz/fuzzsupport.h"
#include "viewer/dynamicsfile.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilentMessages messages;
    TrendTable table;
    parseDynamics(inputBytes(data, size), DynamicsFormat(), messages, table);
    for (const TVisuMot &entry : table.entries)
        entry.profile(table.periodCount);
    return 0;
}
