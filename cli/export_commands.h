// The sub-commands of "tavirene-batch export": each lives in a file of its own and gets the
// words after its name.
#pragma once

#include <QString>
#include <QStringList>

// export graph pairs|fields|diagram (cli/export_graph.cpp)
QString exportGraphUsage();
int exportGraph(const QStringList &words);
// export gexf (cli/export_graph.cpp)
QString exportGexfUsage();
int exportGexf(const QStringList &words);
// export figure trajectories|radar|bars (cli/export_figure.cpp)
QString exportFigureUsage();
int exportFigure(const QStringList &words);
// export tables (cli/export_tables.cpp)
QString exportTablesUsage();
int exportTables(const QStringList &words);
// export clusters (cli/export_tables.cpp)
QString exportClustersUsage();
int exportClusters(const QStringList &words);
