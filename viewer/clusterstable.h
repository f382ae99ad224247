// The clusters of one or more periods as one table for a paper: a row per cluster and period
// with its number, centre term, terms, documents, centrality, density and quadrant, written
// as a comma-separated file, an ".xlsx" workbook or an ".ods" spreadsheet.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "process/clusterresults.h"
#include "process/clusterstability.h"

struct TProjet;

struct ClustersTableRow
{
    QString period;   // the indexation name
    ClusterSummary cluster;
    std::optional<ClusterStability> stability;   // when measured for this clustering
};

enum class ClustersTableFormat { Csv, Xlsx, Ods };

// The rows of every period, in period then cluster order; nothing, with `error` saying why,
// when the results of a period cannot be read.
std::optional<std::vector<ClustersTableRow>> readClustersTable(const TProjet &project, const QStringList &periods,
                                                               QString *error = nullptr);
// The periods of a data set file (absolute, or relative to the project's Clustering folder);
// empty when it names none.
QStringList dataSetPeriods(const TProjet &project, const QString &dataSetFile);

// The column titles, in the interface language; the stability columns (share of draws where
// the cluster formed again, mean Jaccard index, share keeping its quadrant) come last when
// some row has them.
QStringList clustersTableTitles(bool withStability = false);
// The format a file name's extension asks for (".csv", ".xlsx", ".ods"); nothing for another.
std::optional<ClustersTableFormat> clustersTableFormatOf(const QString &path);
// The file of the table of a data set or an indexation, beside its results:
// folderClustering + base name + "-clusters.csv", "-clusters.xlsx" or "-clusters.ods".
QString clustersTablePath(const TProjet &project, const QString &baseName, ClustersTableFormat format);

// Writes the table (titles, then a row per cluster; numbers as numbers in the workbooks, the
// terms joined by "; "). False with the reason in `error`.
bool writeClustersTable(const std::vector<ClustersTableRow> &rows, const QString &path, ClustersTableFormat format,
                        QString *error = nullptr);
