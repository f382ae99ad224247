/*
 * Builds the cluster list of each indexation asked for. The clusters file gives each cluster's
 * terms, centrality and density, placeClusters gives its quadrant, the stored descriptors turn
 * term numbers into texts, and the header rows of the documents table give document counts. Every
 * clusters file and every descriptor set is read before any summary is built, and a single failure
 * makes the whole call return nothing.
 */
#include "process/clusterresults.h"

#include <QFileInfo>
#include <QHash>
#include <map>

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "app/sqlitedb.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"

namespace {

// The document count of every cluster of the indexations, from the header rows (-k, count) of
// the documents table, read in one pass (the first header row of a cluster when it has
// several). The table has no index: a query per cluster would read it whole every time.
QHash<QString, std::map<int32_t, int32_t>> clusterDocumentCounts(SqliteDatabase &database, const QStringList &indexations)
{
    QHash<QString, std::map<int32_t, int32_t>> counts;
    // Each indexation asked for gets a map up front. Rows of other indexations are then dropped,
    // and an indexation with no header row still finds an empty map.
    for (const QString &indexation : indexations)
        counts.insert(indexation, {});
    SqliteStatement select = database.prepare(QStringLiteral("SELECT indexation,cluster,document FROM documents WHERE cluster<0;"));
    while (select.step()) {
        const auto found = counts.find(select.columnText(0));
        if (found != counts.end())
            found->emplace(-select.columnInt(1), select.columnInt(2));
    }
    return counts;
}

} // namespace

std::optional<std::vector<ClusterSummary>> clusterSummaries(const TProjet &project, const QString &indexation, QString *error)
{
    auto summaries = clusterSummaries(project, QStringList{indexation}, error);
    if (!summaries)
        return std::nullopt;
    // On success the list holds one entry per indexation asked for, so front() is the single
    // indexation's.
    return std::move(summaries->front());
}

std::optional<std::vector<std::vector<ClusterSummary>>> clusterSummaries(const TProjet &project, const QStringList &indexations,
                                                                         QString *error)
{
    auto failed = [error](const QString &why) -> std::optional<std::vector<std::vector<ClusterSummary>>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::vector<std::vector<TCluster>> clusterFiles;
    for (const QString &indexation : indexations) {
        auto clusters = readClustersFile(project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".clusters")), error);
        // readClustersFile has already filled error with the reason.
        if (!clusters)
            return std::nullopt;
        clusterFiles.push_back(std::move(*clusters));
    }
    // Opening a database that is not there would create an empty one.
    const QString databaseFile = databaseFileName(dbClustering, project);
    // Checked before opening, so a missing database is reported instead of being created empty.
    if (!QFileInfo::exists(databaseFile))
        return failed(translateFormat(QStringLiteral("La base de données %s est introuvable."), databaseFile));
    SqliteDatabase database = openDatabase(dbClustering, project);
    std::vector<Dictionary> dictionaries;
    for (const QString &indexation : indexations) {
        dictionaries.push_back(ClusteringStore(database, indexation).readDescriptors());
        // A size of 1 is only the placeholder at position 0, so no descriptor is stored for the
        // indexation.
        if (dictionaries.back().size() < 2)
            return failed(translateFormat(QStringLiteral("La base de données %s ne contient aucun descripteur de %s."), databaseFile, indexation));
    }
    const QHash<QString, std::map<int32_t, int32_t>> documentCounts = clusterDocumentCounts(database, indexations);

    std::vector<std::vector<ClusterSummary>> all;
    for (qsizetype p = 0; p < indexations.size(); ++p) {
        const std::vector<TCluster> &clusters = clusterFiles[p];
        const Dictionary &dictionary = dictionaries[p];
        const std::map<int32_t, int32_t> &counts = documentCounts[indexations[p]];
        const StrategicDiagram diagram = placeClusters(clusters);
        std::vector<ClusterSummary> summaries;
        for (std::size_t k = 0; k < clusters.size(); ++k) {
            const TCluster &cluster = clusters[k];
            ClusterSummary summary;
            // Clusters are numbered from 1 in file order, the numbering writeDocuments uses, so
            // number finds the cluster's header count.
            summary.number = static_cast<int32_t>(k) + 1;
            summary.centrality = cluster.centrality;
            summary.density = cluster.density;
            summary.quadrant = diagram.quadrants[k];
            const auto count = counts.find(summary.number);
            // A cluster without a header row counts 0 documents.
            summary.documents = count == counts.end() ? 0 : count->second;
            for (int32_t slot = 0; slot < cluster.termCount && slot < kClusterSlots; ++slot) {
                const int32_t term = cluster.terms[slot];
                // Term numbers outside 1 to dictionary.size() - 1 are shown as the number itself
                // instead of a text.
                summary.terms << (term > 0 && term < int32_t(dictionary.size()) ? withoutClosingSemicolon(dictionary[term].mot)
                                                                                  : QString::number(term));
            }
            summaries.push_back(summary);
        }
        all.push_back(std::move(summaries));
    }
    return all;
}
