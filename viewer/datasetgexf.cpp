/*
 * Builds one dynamic GEXF graph from the clusters of loaded periods and writes it beside the data
 * set file. dataSetGraph walks the periods in order and gathers terms and links into two
 * case-insensitive Items collections. Each item records, per period that holds it, attribute
 * values confined to that period and, for links, the strength. After the loop the items become
 * nodes and edges whose spells come from those periods. exportDataSetGexf reads the data set file,
 * opens the clustering database once, loads each named period and hands them to writeDataSetGexf,
 * which takes its output name from dataSetGexfFileName.
 */
#include "viewer/datasetgexf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <map>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "process/strategicdiagram.h"

namespace {

// What one node or edge is in each period that holds it.
struct PeriodValues
{
    // Set by dataSetGraph to the index in its periods vector plus one.
    int period = 0;   // 1-based
    // Each value carries a spell of this period only, so an attribute can change from one period
    // to the next.
    std::vector<GexfValue> values;
    // A link's strength in this period; terms leave it 0.
    double weight = 0;
};

// One node or edge gathered across periods. `periods` holds at most one entry per period number,
// in increasing order, because dataSetGraph visits each period once and checks back() before
// appending.
struct Item
{
    QString source;   // edges: the ends' node ids; nodes: the label
    QString target;
    std::vector<PeriodValues> periods;
};

// Items in order of first appearance, keyed without regard to letter case.
class Items
{
public:
    // Returns the item already stored under `key`, or appends a new one. On a later call with the
    // same key, `source` and `target` are ignored, so the first spelling met names the item. The
    // reference is valid only until the next insertion, since push_back may reallocate.
    Item &of(const QString &key, const QString &source, const QString &target = {})
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend())
            return m_items[*found];
        m_index.insert(key, m_items.size());
        m_items.push_back({source, target, {}});
        return m_items.back();
    }
    const std::vector<Item> &all() const { return m_items; }

private:
    // Key to position in m_items, so that all() keeps the order of first appearance.
    QHash<QString, std::size_t> m_index;
    std::vector<Item> m_items;
};

// The period numbers in the order they were appended (increasing), turned into spells by
// spellsOfPeriods.
std::vector<GexfSpell> spellsOf(const Item &item)
{
    std::vector<int> periods;
    for (const PeriodValues &values : item.periods)
        periods.push_back(values.period);
    return spellsOfPeriods(periods);
}

// Concatenates every period's values; each keeps its own one-period spell.
std::vector<GexfValue> allValues(const Item &item)
{
    std::vector<GexfValue> values;
    for (const PeriodValues &period : item.periods)
        values.insert(values.end(), period.values.begin(), period.values.end());
    return values;
}

// Orders the two folded words so that both directions give one key. For example, ("Water", "soil")
// and ("soil", "water") both give "soil\nwater".
QString edgeKey(const QString &a, const QString &b)
{
    const QString x = a.toCaseFolded();
    const QString y = b.toCaseFolded();
    return x < y ? x + u'\n' + y : y + u'\n' + x;
}

} // namespace

GexfGraph dataSetGraph(const std::vector<TViewerPeriod> &periods)
{
    Items terms;
    Items links;
    for (std::size_t p = 0; p < periods.size(); ++p) {
        const TViewerPeriod &period = periods[p];
        // The 1-based period; spell {number, number} limits each value written below to this
        // period.
        const int number = int(p) + 1;
        const GexfSpell spell{number, number};
        // Entry 0 of clusters is never used (the copy starts at begin() + 1), so a period with
        // fewer than two entries adds nothing. It still takes a number and still appears in the
        // description.
        if (period.clusters.size() < 2)
            continue;
        const std::vector<TCluster> clusters(period.clusters.begin() + 1, period.clusters.end());
        const StrategicDiagram diagram = placeClusters(clusters);
        // A descriptor of several clusters is a node once per period, with its first cluster.
        QHash<int32_t, int> clusterOf;
        // First pass: each descriptor maps to the 1-based number of the first cluster that lists
        // it. termCount is clamped to 0..kClusterSlots so that no slot outside `terms` is read.
        for (std::size_t k = 0; k < clusters.size(); ++k)
            for (int32_t slot = 0; slot < std::clamp(clusters[k].termCount, 0, kClusterSlots); ++slot)
                if (!clusterOf.contains(clusters[k].terms[slot]))
                    clusterOf.insert(clusters[k].terms[slot], int(k) + 1);
        for (std::size_t k = 0; k < clusters.size(); ++k) {
            const int cluster = int(k) + 1;
            for (int32_t slot = 0; slot < std::clamp(clusters[k].termCount, 0, kClusterSlots); ++slot) {
                const int32_t descriptor = clusters[k].terms[slot];
                // Skips a descriptor owned by an earlier cluster, or one outside
                // 1..descriptorCount, since it indexes period.descriptors below.
                if (clusterOf.value(descriptor) != cluster || descriptor <= 0 || descriptor > period.descriptorCount())
                    continue;
                const QString word = period.displayWord(descriptor);
                // The folded word is the key, so "Water" and "water" are one node, labelled with
                // the first spelling met.
                Item &term = terms.of(word.toCaseFolded(), word);
                if (!term.periods.empty() && term.periods.back().period == number)
                    continue;   // two descriptors of the period that differ only in case
                term.periods.push_back({number,
                                        clusterNodeValues(cluster, diagram.quadrants[k], period.descriptors[descriptor].freq,
                                                          period.indexation, spell),
                                        0});
            }
        }

        // Adds one link between two descriptors of this period, keeping only the first link met
        // for a pair in this period.
        const auto addLink = [&](int32_t a, int32_t b, int32_t strength, const QString &kind) {
            const QString wordA = period.displayWord(a);
            const QString wordB = period.displayWord(b);
            // Both ends must be nodes of the period: terms of its clusters.
            if (wordA.isEmpty() || wordB.isEmpty() || !clusterOf.contains(a) || !clusterOf.contains(b))
                return;
            Item &link = links.of(edgeKey(wordA, wordB), wordA, wordB);
            if (!link.periods.empty() && link.periods.back().period == number)
                return;   // seen from the other cluster, or internal already
            link.periods.push_back({number,
                                    {{QStringLiteral("weight"), QString::number(strength), spell}, {QStringLiteral("link"), kind, spell}},
                                    double(strength)});
        };
        // Internal links go first, so a pair that is also a strong external link keeps kind
        // "internal" and its internal strength.
        for (const TCluster &cluster : clusters)
            for (const TLienInterne &link : cluster.internalLinks)
                addLink(link.nd1, link.nd2, link.eij, QStringLiteral("internal"));
        for (const TCluster &cluster : clusters)
            for (const TLienExt &link : cluster.externalLinks)
                if (link.strong == 1)
                    addLink(link.inside, link.outside, link.value, QStringLiteral("external"));
    }

    GexfGraph graph;
    graph.dynamic = true;
    QStringList names;
    for (const TViewerPeriod &period : periods)
        names << period.indexation;
    // The description names every period, including those with no cluster.
    graph.description = translateFormat(QStringLiteral("Clusters des périodes %s"), names.join(QStringLiteral(", ")));
    graph.nodeAttributes = clusterNodeAttributes();
    graph.edgeAttributes = {{QStringLiteral("weight"), QStringLiteral("weight"), QStringLiteral("double")},
                            {QStringLiteral("link"), QStringLiteral("link"), QStringLiteral("string")}};
    // Edges are stored with the words of their ends. This map turns each word back into the id of
    // its node, which is the first spelling met, so a differently cased end still names the
    // existing node.
    QHash<QString, QString> nodeId;   // folded text -> id
    for (const Item &term : terms.all()) {
        nodeId.insert(term.source.toCaseFolded(), term.source);
        graph.nodes.push_back({term.source, term.source, allValues(term), spellsOf(term)});
    }
    // The static weight is the strength in the last period that holds the link.
    for (const Item &link : links.all())
        graph.edges.push_back({nodeId.value(link.source.toCaseFolded()), nodeId.value(link.target.toCaseFolded()),
                               link.periods.back().weight, QString(), allValues(link), spellsOf(link)});
    return graph;
}

// completeBaseName drops only the last suffix: "sets/a.b.ds" gives "sets/a.b.gexf".
QString dataSetGexfFileName(const QString &dataSetFile)
{
    const QFileInfo info(dataSetFile);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".gexf");
}

std::optional<QString> writeDataSetGexf(const std::vector<TViewerPeriod> &periods, const QString &dataSetPath, QString *error)
{
    const QString gexfFile = dataSetGexfFileName(dataSetPath);
    QString reason;
    // On failure, `error` holds the translated message and then the writer's reason on a second
    // line.
    if (!writeGexfFile(gexfFile, dataSetGraph(periods), &reason)) {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), gexfFile) + u'\n' + reason;
        return std::nullopt;
    }
    return gexfFile;
}

std::optional<QString> exportDataSetGexf(const TProjet &project, const QString &dataSetFile, UserMessages &messages,
                                         QString *error)
{
    // A relative name is appended directly to folderClustering, so that folder string must end
    // with a separator.
    const QString path = QDir::isAbsolutePath(dataSetFile) ? dataSetFile : project.folderClustering + dataSetFile;
    const DataSetFileContents contents = readDataSetFile(path);
    // Stops before opening the database when the data set names no period.
    if (contents.periods.isEmpty()) {
        if (error)
            *error = translateFormat(QStringLiteral("Le jeu de données %s ne nomme aucune période"), path);
        return std::nullopt;
    }
    SqliteDatabase database = openDatabase(dbClustering, project);
    std::vector<TViewerPeriod> periods;
    // Periods load in file order, which fixes their 1-based numbers in the graph.
    for (const QString &indexation : contents.periods)
        periods.push_back(loadViewerPeriod(project, database, indexation, messages));
    return writeDataSetGexf(periods, path, error);
}
