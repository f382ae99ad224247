// The clusters of an analysed corpus as a list: what `tavirene-batch results` prints.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct TProjet;

struct ClusterSummary
{
    int32_t number = 0;
    int32_t centrality = 0;
    int32_t density = 0;
    int quadrant = 0;
    int32_t documents = 0;    // from the cluster's header row of `documents`
    QStringList terms;        // without their closing ";"
};

// Nothing, with `error` saying why, when the results of the indexation cannot be read whole: no
// clustering database, a clusters file missing or damaged, no descriptors stored for it.
std::optional<std::vector<ClusterSummary>> clusterSummaries(const TProjet &project, const QString &indexation,
                                                            QString *error = nullptr);
// The same for several indexations at once, in their order: the document counts of all of them
// come from one pass over the documents table. Nothing when one of them cannot be read.
std::optional<std::vector<std::vector<ClusterSummary>>> clusterSummaries(const TProjet &project, const QStringList &indexations,
                                                                         QString *error = nullptr);
