// Graphs written as GEXF 1.3 files, the exchange format of network visualisation tools: nodes
// and edges with declared attributes, edge weights, and, for a graph that changes over the
// periods of a study, the spells during which every node and edge exists.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A time interval in period numbers (1-based, both ends included).
struct GexfSpell
{
    int start = 0;
    int end = 0;
};

// Consecutive period numbers gathered into spells: {1, 2, 4} gives [1, 2] and [4, 4]. The
// numbers must be sorted.
std::vector<GexfSpell> spellsOfPeriods(const std::vector<int> &periods);

struct GexfAttribute
{
    QString id;
    QString title;
    QString type;   // "integer", "double", "string"
};

// The value of an attribute; in a dynamic graph it holds during one spell.
struct GexfValue
{
    QString attribute;   // the id of a declared attribute
    QString value;
    GexfSpell spell;     // ignored in a static graph
};

struct GexfNode
{
    QString id;
    QString label;
    std::vector<GexfValue> values;
    std::vector<GexfSpell> spells;   // dynamic graph only
};

struct GexfEdge
{
    QString source;   // node ids
    QString target;
    double weight = 1.0;
    QString label;
    std::vector<GexfValue> values;
    std::vector<GexfSpell> spells;   // dynamic graph only
};

struct GexfGraph
{
    QString description;
    bool directed = false;
    bool dynamic = false;   // time in period numbers ("integer"), as spells
    std::vector<GexfAttribute> nodeAttributes;
    std::vector<GexfAttribute> edgeAttributes;
    std::vector<GexfNode> nodes;
    std::vector<GexfEdge> edges;
};

// The attributes that every node of an exported graph carries: its cluster number (0 outside
// the clusters), the quadrant of that cluster on the strategic diagram (0 outside), its
// frequency and its period (the indexation name).
std::vector<GexfAttribute> clusterNodeAttributes();
// The values of those attributes, in their order.
std::vector<GexfValue> clusterNodeValues(int cluster, int quadrant, int frequency, const QString &period,
                                         GexfSpell spell = {});

// The file in UTF-8, with the date of `today` (yyyy-MM-dd) as its last modification date.
QByteArray gexfBytes(const GexfGraph &graph, const QString &today);
// Writes the file through a temporary file; false with the system's reason in `error`.
bool writeGexfFile(const QString &fileName, const GexfGraph &graph, QString *error);
