// Node and edge lists of an analysed field for graph visualisation tools: the co-word pairs,
// the relation between the clusters and the terms of another index field, and the strategic
// diagram flattened into a graph of clusters and their links. Each export writes two
// tab-separated files into the project's Clustering folder and, beside them, the same graph as
// one GEXF file whose nodes carry their cluster, quadrant, frequency and period.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/projet.h"
#include "process/cowordtypes.h"
#include "process/gexf.h"

// The analysed field whose dictionary, pairs and clusters an export reads.
struct GraphIndexation
{
    TProjet project;
    QString corpusPath;
    QString clusterField;   // without its "index_" prefix
    QString name;           // the indexation name
    Dictionary dictionary;  // 1-based, as stored
};

// Nothing when no descriptor of the indexation is stored (the field was never analysed).
// SqliteError when the database cannot be read.
std::optional<GraphIndexation> openGraphIndexation(const TProjet &project, const QString &corpusPath,
                                                   const QString &clusterField);

// The cluster fields of a corpus: its index fields (without prefix) whose indexation has a
// clusters file.
QStringList clusterFieldsOf(const TProjet &project, const QString &corpusPath);

// The files of one export.
struct GraphFiles
{
    QString first;    // as the result text lists them: edges then nodes, or nodes then edges
    QString second;
    QString gexf;
};

// `folder` + `baseName` with the suffix in place of what follows the last "." of the base name
// (a field name holding a "." loses its end), or appended when it holds none.
QString graphFileName(const QString &folder, const QString &baseName, const QString &suffix);

// The distinct texts of `texts` in node-list order: sorted and compared without regard to
// letter case in the user's locale; of texts that differ only in case the first one stays.
QStringList nodeList(const QStringList &texts);

// Export 1: pairs ------------------------------------------------------------------------

struct GraphPair
{
    int32_t nd1 = 0;
    int32_t nd2 = 0;
    int32_t eij = 0;
    QString term1;   // term texts (no closing ";")
    QString term2;
};

// The pairs of the indexation in stored order (decreasing eij).
std::vector<GraphPair> readGraphPairs(const GraphIndexation &indexation);

// Count, largest, smallest and median link of the pairs (the median is the eij of pair
// (P + 1) div 2).
struct PairFigures
{
    int count = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t median = 0;
};
PairFigures pairFigures(const std::vector<GraphPair> &pairs);

// The values the link range is chosen from: 1000, 980, ..., 20, 0.
std::vector<int32_t> linkRangeValues();

struct PairFilter
{
    enum class Kind { MaxPairs, LinkRange, TermList };
    Kind kind = Kind::MaxPairs;
    int maxPairs = 0;            // the first N pairs
    int32_t minimumLink = 0;     // pairs whose eij lies in [minimumLink, maximumLink]
    int32_t maximumLink = 1000;
    QSet<QString> terms {};      // pairs whose two term texts are both here, whatever their case
};
std::vector<GraphPair> filterPairs(const std::vector<GraphPair> &pairs, const PairFilter &filter);

QByteArray pairEdgesFile(const std::vector<GraphPair> &pairs);
QByteArray pairNodesFile(const std::vector<GraphPair> &pairs);
GexfGraph pairGraph(const GraphIndexation &indexation, const std::vector<GraphPair> &pairs);
// Writes indexation + ".Paires.Edges.csv", ".Paires.Nodes.csv" and ".Paires.gexf".
std::optional<GraphFiles> writePairsExport(const GraphIndexation &indexation, const std::vector<GraphPair> &kept,
                                           QString *error);

// Export 2: clusters and a related field -------------------------------------------------

struct FieldRelation
{
    QString relatedField;            // without its "index_" prefix
    QStringList clusterLabels;       // "cluster_" + centre term, in cluster order
    QStringList centreTerms;
    std::vector<int> clusterDocuments;   // documents per cluster
    struct Piece
    {
        QString text;
        int count = 0;   // over all clusters
    };
    std::vector<Piece> pieces;       // in order of first appearance
    struct Couple
    {
        QString clusterLabel;
        QString piece;
        int count = 0;
    };
    std::vector<Couple> couples;     // in order of first appearance
    int maximumCount = 0;            // cmax
    int minimumCount = 0;            // cmin

    // Round(count × 100 / cmax).
    int relativeWeight(int count) const;
    // "f rel moy" and "f rel min" of the dialog ("f rel max" is 100).
    int meanRelativeWeight() const;
    int minimumRelativeWeight() const;
};

// Reads the clusters, their documents and the related field of those documents in the corpus.
// Nothing, with `error` set, when the clusters file or the corpus cannot be read.
std::optional<FieldRelation> readFieldRelation(const GraphIndexation &indexation, const QString &relatedField,
                                               QString *error);

// The pieces whose relative weight lies in [minimum, maximum].
QSet<QString> piecesInWeightRange(const FieldRelation &relation, int minimum, int maximum);
// The couples of the chosen pieces sorted by piece text (ordinal, case-sensitive).
std::vector<FieldRelation::Couple> chosenCouples(const FieldRelation &relation, const QSet<QString> &chosen);

QByteArray relationEdgesFile(const std::vector<FieldRelation::Couple> &couples);
QByteArray relationNodesFile(const FieldRelation &relation, const std::vector<FieldRelation::Couple> &couples);
GexfGraph relationGraph(const GraphIndexation &indexation, const FieldRelation &relation,
                        const std::vector<FieldRelation::Couple> &couples);
// Writes indexation + "×" + related field + ".Clusters.Edges.csv", ".Clusters.Nodes.csv" and
// ".Clusters.gexf".
std::optional<GraphFiles> writeRelationExport(const GraphIndexation &indexation, const FieldRelation &relation,
                                              const QSet<QString> &chosen, QString *error);

// Export 3: the flat strategic diagram ---------------------------------------------------

enum class ExternalLinks { TowardClusters, All };

QByteArray diagramNodesFile(const GraphIndexation &indexation, const std::vector<TCluster> &clusters);
QByteArray diagramEdgesFile(const GraphIndexation &indexation, const std::vector<TCluster> &clusters, ExternalLinks links);
GexfGraph diagramGraph(const GraphIndexation &indexation, const std::vector<TCluster> &clusters, ExternalLinks links);
// Reads the clusters file and writes indexation + ".DSNodes.csv", ".DSEdges.csv" and ".DS.gexf".
std::optional<GraphFiles> writeDiagramExport(const GraphIndexation &indexation, ExternalLinks links, QString *error);
