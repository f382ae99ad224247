// The document-image file of an indexation (".dim": one record of descriptor numbers per
// document), and the documents of a few clusters found through it.
#include "fuzz/fuzzsupport.h"
#include "process/clustersfile.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<DocumentImages> images = readDocumentImageFile(writeInputFile(data, size, QStringLiteral("indexation.dim")));
    if (!images)
        return 0;
    std::vector<TCluster> clusters(2);
    clusters[0].terms = {1, 2, 3};
    clusters[0].termCount = 3;
    clusters[1].terms = {7, 65535, 0, 40000};
    clusters[1].termCount = 4;
    clusterDocuments(clusters, *images);
    return 0;
}
