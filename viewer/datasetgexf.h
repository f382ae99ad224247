// A whole viewer data set as one dynamic GEXF graph, so that a network tool can play the
// evolution of a study: the terms of the clusters of every period, the internal links of the
// clusters and the strong links between clusters, each existing in the periods that hold it
// and carrying, period by period, its cluster, quadrant, frequency and link strength.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "process/gexf.h"
#include "viewer/viewerdataset.h"

class UserMessages;
struct TProjet;

// Periods are numbered from 1 in data set order. Terms, and links between them, are the same
// from one period to the next whatever their letter case. An edge's static weight is its
// strength in the last period that holds it; its "weight" attribute follows every period.
GexfGraph dataSetGraph(const std::vector<TViewerPeriod> &periods);

// The GEXF file of a data set file: its folder and base name, ".gexf".
QString dataSetGexfFileName(const QString &dataSetFile);

// Writes the graph of loaded periods as the GEXF file of the data set file (a full path); the
// path written, or nothing with `error` set.
std::optional<QString> writeDataSetGexf(const std::vector<TViewerPeriod> &periods, const QString &dataSetPath, QString *error);

// Loads the periods of the data set file (relative to folderClustering, or absolute) and writes
// its GEXF file; the path written, or nothing with `error` set. A period whose clusters cannot
// be read is reported through `messages` and holds no node. SqliteError when the database
// cannot be read.
std::optional<QString> exportDataSetGexf(const TProjet &project, const QString &dataSetFile, UserMessages &messages,
                                         QString *error);
