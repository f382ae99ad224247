// The clusters file of an indexation: decoding, the map extremes and the documents of each
// cluster as the Viewer computes them, and re-encoding (what decodes must encode to the same
// clusters).
#include "fuzz/fuzzsupport.h"
#include "process/clustersfile.h"
#include "viewer/viewerdataset.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = writeInputFile(data, size, QStringLiteral("indexation.clusters"));
    const std::optional<std::vector<TCluster>> clusters = readClustersFile(path);
    if (!clusters)
        return 0;
    requireThat(decodeClusters(encodeClusters(*clusters)) == *clusters, "decoded clusters encode back the same");

    std::vector<TCluster> period{TCluster{}};   // position 0 is the placeholder of a period
    period.insert(period.end(), clusters->begin(), clusters->end());
    mapExtremes(period);
    DocumentImages images;
    const uint16_t image[] = {1, 2, 3, 4, 5};
    images.append(image);
    clusterDocuments(*clusters, images);
    return 0;
}
