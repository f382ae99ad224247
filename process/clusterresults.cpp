#include "process/clusterresults.h"

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"

std::optional<std::vector<ClusterSummary>> clusterSummaries(const TProjet &project, const QString &indexation)
{
    const auto clusters = readClustersFile(project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".clusters")));
    if (!clusters)
        return std::nullopt;
    SqliteDatabase database = openDatabase(dbClustering, project);
    ClusteringStore store(database, indexation);
    const Dictionary dictionary = store.readDescriptors();
    const StrategicDiagram diagram = placeClusters(*clusters);
    std::vector<ClusterSummary> summaries;
    for (std::size_t k = 0; k < clusters->size(); ++k) {
        const TCluster &cluster = (*clusters)[k];
        ClusterSummary summary;
        summary.number = static_cast<int32_t>(k) + 1;
        summary.centrality = cluster.centrality;
        summary.density = cluster.density;
        summary.quadrant = diagram.quadrants[k];
        const std::vector<int32_t> header = store.readClusterDocuments(-summary.number);
        summary.documents = header.empty() ? 0 : header.front();
        for (int32_t slot = 0; slot < cluster.termCount && slot < kClusterSlots; ++slot) {
            const int32_t term = cluster.terms[slot];
            summary.terms << (term > 0 && term < int32_t(dictionary.size()) ? withoutClosingSemicolon(dictionary[term].mot)
                                                                              : QString::number(term));
        }
        summaries.push_back(summary);
    }
    return summaries;
}
