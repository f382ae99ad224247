// How stable each cluster of an analysis is: the documents are drawn again with replacement,
// the dictionary, pairs and clusters are built again on each draw with the same settings, and
// every cluster of the analysis is matched to its closest cluster of each draw by the Jaccard
// index of their terms. A cluster resting on a handful of documents seldom forms again.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "process/clusterresults.h"
#include "process/processrun.h"

class ProgressSink;
struct TProjet;

struct ClusterStability
{
    int32_t cluster = 0;        // 1-based, as in the clusters file
    double reformedShare = 0;   // draws where its best match reaches a Jaccard index of 0.5
    double meanJaccard = 0;     // of its best match, over every draw
    double sameQuadrantShare = 0;   // draws where its best match lies in the same quadrant
};

// Clusters below this share of re-formed draws count as unstable (faded on maps, flagged).
constexpr double kStableShare = 0.5;

struct StabilityTable
{
    int replicates = 0;
    quint64 seed = 0;
    int32_t documents = 0;
    std::vector<ClusterStability> clusters;   // in cluster order
};

// The terms (without their closing ";") and quadrant of every cluster built from the given
// documents' field texts with `settings`; empty when no cluster forms.
struct BuiltCluster
{
    QStringList terms;
    int quadrant = 0;
};
std::vector<BuiltCluster> buildClustersInMemory(const std::vector<QStringView> &fieldTexts, const ProcessSettings &settings);

// Matches `original` (the stored clusters of the analysis) against `replicates` draws of
// `fieldTexts`, on every core. The same seed gives the same table whatever the number of
// threads. Nothing when the progress sink asks to stop.
std::optional<StabilityTable> measureStability(const std::vector<ClusterSummary> &original, const std::vector<QString> &fieldTexts,
                                               const ProcessSettings &settings, int replicates, quint64 seed,
                                               ProgressSink &progress);

// The same for an analysed corpus field of the project (field without "index_"): reads the
// field and the stored clusters. Nothing, with `error` set, when they cannot be read, or when
// stopped (error empty).
std::optional<StabilityTable> measureIndexationStability(const TProjet &project, const QString &corpusPath, const QString &field,
                                                         const ProcessSettings &settings, int replicates, quint64 seed,
                                                         ProgressSink &progress, QString *error);

// The clusters (1-based) whose documents are fewer than a tenth of the median cluster's: a
// theme that rests on a handful of documents, which the run's logbook points out.
std::vector<int> thinlySupportedClusters(const std::vector<std::vector<int32_t>> &documentsPerCluster,
                                         int32_t *medianDocuments = nullptr);

// The table is kept beside the clusters file, as "<indexation>.stability" (tab-separated:
// cluster, re-formed share, mean Jaccard, same-quadrant share, after a header line giving the
// draws and the seed), so that the Viewer and the exports can show it.
QString stabilityFileName(const TProjet &project, const QString &indexation);
bool writeStabilityFile(const QString &fileName, const StabilityTable &table, QString *error);
std::optional<StabilityTable> readStabilityFile(const QString &fileName);
