// How the themes of a viewer data set evolve from one period to the next: cluster i of period
// k is linked to cluster j of period k + 1 when their terms overlap enough, and every cluster
// is classed by its links (continuing, emerging, vanishing, splitting, merging).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "process/clusterresults.h"

struct TProjet;

enum class OverlapIndex
{
    Inclusion,   // |Ti ∩ Tj| / min(|Ti|, |Tj|)
    Jaccard,     // |Ti ∩ Tj| / |Ti ∪ Tj|
};

// What the links of a cluster say of it. A cluster may be splitting and merging at once; the
// first period has nothing to emerge from and the last nothing to vanish into.
struct EvolutionClass
{
    bool emerging = false;    // no link back (periods after the first)
    bool vanishing = false;   // no link forward (periods before the last)
    bool splitting = false;   // two links forward or more
    bool merging = false;     // two links back or more
    bool continuing() const { return !emerging && !vanishing && !splitting && !merging; }
    bool operator==(const EvolutionClass &) const = default;
};

// The classes in words, joined by "+": "continuing", "emerging", "vanishing+splitting"...
// French in the program's words when `translated` (the figure and the windows), English
// keywords otherwise (the CSV file).
QString evolutionClassName(const EvolutionClass &kind, bool translated);

struct EvolutionCluster
{
    ClusterSummary summary;   // number, terms, documents, quadrant...
    EvolutionClass kind;
};

struct EvolutionLink
{
    int period = 0;          // 0-based period of the earlier cluster; the other is period + 1
    int fromCluster = 0;     // 1-based cluster numbers
    int toCluster = 0;
    double index = 0;
    QStringList sharedTerms; // in the earlier cluster's order
};

struct ThemeEvolution
{
    QStringList periodNames;                            // indexation of every period
    std::vector<std::vector<EvolutionCluster>> periods; // clusters of every period, in number order
    std::vector<EvolutionLink> links;                   // by period, earlier cluster, later cluster
};

double overlapIndex(const QStringList &earlierTerms, const QStringList &laterTerms, OverlapIndex index,
                    QStringList *sharedTerms = nullptr);

// Links the clusters of consecutive periods whose index reaches `minimumIndex` (and is above
// zero) and classes every cluster by those links.
ThemeEvolution traceThemeEvolution(const QStringList &periodNames, const std::vector<std::vector<ClusterSummary>> &periods,
                                   OverlapIndex index, double minimumIndex);

// The periods named by a data set file of the project and the clusters of each; nothing, with
// `error` saying why, when the data set names no period or the results of one cannot be read.
struct DataSetClusters
{
    QStringList periodNames;
    std::vector<std::vector<ClusterSummary>> periods;
};
std::optional<DataSetClusters> readDataSetClusters(const TProjet &project, const QString &dataSetFile, QString *error);

// The evolution over the periods of a data set file (readDataSetClusters, then traced).
std::optional<ThemeEvolution> traceDataSetEvolution(const TProjet &project, const QString &dataSetFile,
                                                    OverlapIndex index, double minimumIndex, QString *error);

// The links as a CSV table: period, cluster, period, cluster, index, shared terms (1-based
// numbers, terms joined by "; ").
QByteArray evolutionLinksCsv(const ThemeEvolution &evolution);
