// The Viewer's data-set file (".tavviewer": the dynamics file and the periods' indexations).
#include "fuzz/fuzzsupport.h"
#include "viewer/viewerdataset.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DataSetFileContents contents = readDataSetFile(writeInputFile(data, size, QStringLiteral("set.tavviewer")));
    requireThat(contents.periods.size() <= kMaxViewerPeriods, "at most ten periods");
    QString corpus, field;
    for (const QString &indexation : contents.periods)
        splitIndexation(indexation, &corpus, &field);
    return 0;
}
