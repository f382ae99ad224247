#include "process/clusterresults.h"

#include <QFileInfo>

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "app/sqlitedb.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"

std::optional<std::vector<ClusterSummary>> clusterSummaries(const TProjet &project, const QString &indexation, QString *error)
{
    auto failed = [error](const QString &why) -> std::optional<std::vector<ClusterSummary>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto clusters = readClustersFile(project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".clusters")), error);
    if (!clusters)
        return std::nullopt;
    // Opening a database that is not there would create an empty one.
    const QString databaseFile = databaseFileName(dbClustering, project);
    if (!QFileInfo::exists(databaseFile))
        return failed(translateFormat(QStringLiteral("La base de données %s est introuvable."), databaseFile));
    SqliteDatabase database = openDatabase(dbClustering, project);
    ClusteringStore store(database, indexation);
    const Dictionary dictionary = store.readDescriptors();
    if (dictionary.size() < 2)
        return failed(translateFormat(QStringLiteral("La base de données %s ne contient aucun descripteur de %s."), databaseFile, indexation));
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
