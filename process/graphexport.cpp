/*
 * Builds the three graph exports of a clustered index field, each as two tab-separated text files
 * and one GEXF graph written by writeExportFiles. openGraphIndexation first gathers the project,
 * corpus, field, indexation name and stored dictionary into a GraphIndexation that every later
 * call reads. Export 1 turns the stored pairs into term-to-term edges weighted by eij. Export 2
 * counts the pieces of another index field over the documents of each cluster and links pieces to
 * clusters. Export 3 writes the internal links of the clusters and their strong external links.
 * Node texts pass through nodeList, which merges spellings that differ only in case and sorts them
 * in locale order.
 */
#include "process/graphexport.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <map>

#include "app/fileutil.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/descendingquicksort.h"
#include "process/occurrences.h"
#include "process/processrun.h"
#include "process/strategicdiagram.h"

namespace {

const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");
// Shared by the three edges files; the Label column is empty in exports 1 and 2 and holds internal
// or external in export 3.
const QString kEdgesHeader = QStringLiteral("Source\tTarget\tType\tLabel\tWeight");

// Node lists order texts as the user's locale does and tell them apart without regard to
// letter case: the keys are case-folded texts, and folded texts that the locale sorts alike
// keep their code order, so that two nodes are one exactly when their folded texts are equal.
struct NodeOrder
{
    // Locale order decides first. Only when the locale calls two texts equal does the code-unit
    // comparison decide, so distinct keys never collapse into one map entry.
    bool operator()(const QString &a, const QString &b) const
    {
        const int order = QString::localeAwareCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    }
};

// Lines ended by CR LF, fields separated by TAB, in the single-byte code page of the files
// that travel between installations.
class TabFile
{
public:
    // The header line ends with CR LF like every row.
    explicit TabFile(const QString &header) { m_text = header + kCrLf; }
    void add(const QStringList &fields) { m_text += fields.join(kTab) + kCrLf; }
    // The text stays Unicode until here and is converted to the single-byte code page in one step.
    QByteArray bytes() const { return encodeSingleByteText(m_text); }

private:
    QString m_text;
};

// Returns the dictionary text without its closing semicolon for numbers 1 to size - 1. Position 0
// and out-of-range numbers come back as the number itself, so 0 gives "0" rather than an empty
// cell.
QString termText(const Dictionary &dictionary, int32_t descriptor)
{
    return descriptor > 0 && descriptor < int32_t(dictionary.size()) ? withoutClosingSemicolon(dictionary[descriptor].mot)
                                                                     : QString::number(descriptor);
}

// Zero outside the dictionary, which is what a node gets when its text maps to no descriptor.
int32_t frequencyOf(const Dictionary &dictionary, int32_t descriptor)
{
    return descriptor > 0 && descriptor < int32_t(dictionary.size()) ? dictionary[descriptor].freq : 0;
}

// Named after the centre term in slot 0. The label is the cluster's node id in export 2 and the
// role of its terms in export 3.
QString clusterLabel(const Dictionary &dictionary, const TCluster &cluster)
{
    return QStringLiteral("cluster_") + termText(dictionary, cluster.terms[0]);
}

// Must build the same name as clusterFieldsOf, which lists a field only when this file exists.
QString clustersFileOf(const GraphIndexation &indexation)
{
    return indexation.project.folderClustering + safeFileNameComponent(indexation.name + QStringLiteral(".clusters"));
}

// The cluster (1-based) of every descriptor that some cluster holds, and the quadrants.
struct ClusterPlaces
{
    // Cluster numbers are 1-based, so 0, the default that cluster() returns, means outside every
    // cluster.
    QHash<int32_t, int> clusterOf;
    std::vector<int> quadrants;   // per cluster, 0-based

    // Slots are read up to termCount but never past kClusterSlots. A descriptor held by several
    // clusters keeps the first, lowest-numbered one.
    explicit ClusterPlaces(const std::vector<TCluster> &clusters) : quadrants(placeClusters(clusters).quadrants)
    {
        for (std::size_t k = 0; k < clusters.size(); ++k)
            for (int32_t slot = 0; slot < clusters[k].termCount && slot < kClusterSlots; ++slot)
                if (!clusterOf.contains(clusters[k].terms[slot]))
                    clusterOf.insert(clusters[k].terms[slot], int(k) + 1);
    }
    int cluster(int32_t descriptor) const { return clusterOf.value(descriptor, 0); }
    // Cluster 0 and numbers beyond the placed clusters give quadrant 0.
    int quadrant(int cluster) const { return cluster > 0 && cluster <= int(quadrants.size()) ? quadrants[cluster - 1] : 0; }
};

// The nodes of a GEXF graph, one per text, or, ignoring case, one per text as node lists tell
// them apart: an edge then reaches the node of its text whatever its letter case.
class GexfNodes
{
public:
    // Case sensitivity is fixed per graph: exports 1 and 2 merge spellings, export 3 keeps them
    // apart.
    GexfNodes(GexfGraph &graph, Qt::CaseSensitivity sensitivity) : m_graph(graph), m_sensitivity(sensitivity) {}
    // The id of the node of `text`, added with `values` when new.
    QString add(const QString &text, std::vector<GexfValue> values)
    {
        const QString found = idOf(text);
        // A null id means the key was never added.
        if (!found.isNull())
            return found;
        // The first spelling of a key becomes its id and label; the values passed with later
        // spellings are dropped.
        m_ids.insert(key(text), text);
        m_graph.nodes.push_back({text, text, std::move(values), {}});
        return text;
    }
    // A text never added gives a null id, so callers add nodes before the edges that name them.
    QString idOf(const QString &text) const { return m_ids.value(key(text)); }

private:
    QString key(const QString &text) const { return m_sensitivity == Qt::CaseSensitive ? text : text.toCaseFolded(); }

    GexfGraph &m_graph;
    Qt::CaseSensitivity m_sensitivity;
    QHash<QString, QString> m_ids;
};

// A static graph with the four cluster attributes declared for nodes and none for edges.
GexfGraph clusterGraph(const QString &description, bool directed)
{
    GexfGraph graph;
    graph.description = description;
    graph.directed = directed;
    graph.nodeAttributes = clusterNodeAttributes();
    return graph;
}

QString exportBaseName(const GraphIndexation &indexation)
{
    return safeFileNameComponent(indexation.name);
}

// Writes the three files of an export; the first failure ends it with the system's reason.
std::optional<GraphFiles> writeExportFiles(const GraphFiles &files, const QByteArray &first, const QByteArray &second,
                                           const GexfGraph &graph, QString *error)
{
    QString reason;
    // The message names the file, then gives the system's reason on a new line; error may be null.
    const auto failed = [&](const QString &file) -> std::optional<GraphFiles> {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), file) + u'\n' + reason;
        return std::nullopt;
    };
    // Files are written in the order first, second, GEXF, and a failure stops the rest, so files
    // already written stay on disk.
    if (!writeFileAtomically(files.first, first, &reason))
        return failed(files.first);
    if (!writeFileAtomically(files.second, second, &reason))
        return failed(files.second);
    if (!writeGexfFile(files.gexf, graph, &reason))
        return failed(files.gexf);
    return files;
}

} // namespace

std::optional<GraphIndexation> openGraphIndexation(const TProjet &project, const QString &corpusPath, const QString &clusterField)
{
    GraphIndexation indexation;
    indexation.project = project;
    indexation.corpusPath = corpusPath;
    indexation.clusterField = clusterField;
    // The name comes from the corpus path and the field; every later query and file name uses it.
    indexation.name = indexationName(corpusPath, clusterField);
    // Opening a database that is not there would create an empty one.
    if (!QFileInfo::exists(databaseFileName(dbClustering, project)))
        return std::nullopt;
    SqliteDatabase database = openDatabase(dbClustering, project);
    indexation.dictionary = ClusteringStore(database, indexation.name).readDescriptors();
    // Fewer than two entries means only the empty position 0 or nothing at all: no descriptors
    // were stored under this name.
    if (indexation.dictionary.size() < 2)
        return std::nullopt;
    return indexation;
}

QStringList clusterFieldsOf(const TProjet &project, const QString &corpusPath)
{
    QStringList fields;
    // A field is offered only when its clusters file exists, named as in clustersFileOf.
    for (const QString &field : indexFieldsOf(corpusPath))
        if (QFileInfo::exists(project.folderClustering + safeFileNameComponent(indexationName(corpusPath, field) + QStringLiteral(".clusters"))))
            fields << field;
    return fields;
}

QString graphFileName(const QString &folder, const QString &baseName, const QString &suffix)
{
    // Drops the text from the last dot of the base name before adding the suffix: base a.b.c with
    // .DS.gexf gives a.b.DS.gexf. A base without a dot is kept whole. The folder is joined
    // directly, so it must already end with a separator.
    const qsizetype dot = baseName.lastIndexOf(u'.');
    return folder + (dot < 0 ? baseName : baseName.left(dot)) + suffix;
}

QStringList nodeList(const QStringList &texts)
{
    std::map<QString, QString, NodeOrder> sorted;   // folded text -> first spelling
    for (const QString &text : texts)
        sorted.emplace(text.toCaseFolded(), text);
    QStringList nodes;
    for (const auto &entry : sorted)
        nodes << entry.second;
    return nodes;
}

// Export 1 -------------------------------------------------------------------------------

std::vector<GraphPair> readGraphPairs(const GraphIndexation &indexation)
{
    // Pairs are read from position 1, which skips the all-zero entry 0. Their texts are resolved
    // now so that filters and files can work on texts.
    SqliteDatabase database = openDatabase(dbClustering, indexation.project);
    const PairTable table = ClusteringStore(database, indexation.name).readPairs();
    std::vector<GraphPair> pairs;
    for (std::size_t p = 1; p < table.size(); ++p)
        pairs.push_back({table[p].nd1, table[p].nd2, table[p].eij, termText(indexation.dictionary, table[p].nd1),
                         termText(indexation.dictionary, table[p].nd2)});
    return pairs;
}

PairFigures pairFigures(const std::vector<GraphPair> &pairs)
{
    PairFigures figures;
    figures.count = int(pairs.size());
    // With no pairs the figures keep their initial values and count 0.
    if (pairs.empty())
        return figures;
    // First and last are taken as the maximum and minimum, so this relies on the pairs coming in
    // decreasing eij order.
    figures.maximum = pairs.front().eij;
    figures.minimum = pairs.back().eij;
    // The middle pair, or the upper of the two middle ones: 5 pairs give index 2, 4 pairs give
    // index 1.
    figures.median = pairs[(pairs.size() + 1) / 2 - 1].eij;
    return figures;
}

std::vector<int32_t> linkRangeValues()
{
    std::vector<int32_t> values;
    // From 1000 down to 0 in steps of 20, both ends included: 51 values.
    for (int32_t value = 1000; value >= 0; value -= 20)
        values.push_back(value);
    return values;
}

std::vector<GraphPair> filterPairs(const std::vector<GraphPair> &pairs, const PairFilter &filter)
{
    // The term list shows each text once whatever its case: a tick holds for every spelling.
    QSet<QString> ticked;
    // Ticks are folded once here; each pair end is folded when it is compared.
    for (const QString &term : filter.terms)
        ticked.insert(term.toCaseFolded());
    std::vector<GraphPair> kept;
    for (const GraphPair &pair : pairs) {
        switch (filter.kind) {
        case PairFilter::Kind::MaxPairs:
            // Keeps the first maxPairs pairs in the given order, then stops; a maxPairs of 0 or
            // less keeps none.
            if (int(kept.size()) >= filter.maxPairs)
                return kept;
            kept.push_back(pair);
            break;
        case PairFilter::Kind::LinkRange:
            // Both bounds are inclusive.
            if (pair.eij >= filter.minimumLink && pair.eij <= filter.maximumLink)
                kept.push_back(pair);
            break;
        case PairFilter::Kind::TermList:
            // Both ends must be ticked; a pair with only one ticked end is left out.
            if (ticked.contains(pair.term1.toCaseFolded()) && ticked.contains(pair.term2.toCaseFolded()))
                kept.push_back(pair);
            break;
        }
    }
    return kept;
}

QByteArray pairEdgesFile(const std::vector<GraphPair> &pairs)
{
    TabFile file(kEdgesHeader);
    for (const GraphPair &pair : pairs)
        file.add({pair.term1, pair.term2, QStringLiteral("undirected"), QString(), QString::number(pair.eij)});
    return file.bytes();
}

namespace {

QStringList pairTexts(const std::vector<GraphPair> &pairs)
{
    QStringList texts;
    for (const GraphPair &pair : pairs)
        texts << pair.term1 << pair.term2;
    return texts;
}

} // namespace

QByteArray pairNodesFile(const std::vector<GraphPair> &pairs)
{
    TabFile file(QStringLiteral("Id\tLabel"));
    // Id and label are both the text.
    for (const QString &text : nodeList(pairTexts(pairs)))
        file.add({text, text});
    return file.bytes();
}

GexfGraph pairGraph(const GraphIndexation &indexation, const std::vector<GraphPair> &pairs)
{
    // A missing or unreadable clusters file gives no clusters, and every node then has cluster 0
    // and quadrant 0.
    std::vector<TCluster> clusters = readClustersFile(clustersFileOf(indexation)).value_or(std::vector<TCluster>());
    const ClusterPlaces places(clusters);
    QHash<QString, int32_t> descriptorOf;
    for (const GraphPair &pair : pairs) {
        // Maps each spelling to its descriptor. nodeList below keeps one of these spellings, so
        // each node finds its descriptor.
        descriptorOf.insert(pair.term1, pair.nd1);
        descriptorOf.insert(pair.term2, pair.nd2);
    }
    GexfGraph graph = clusterGraph(translateFormat(QStringLiteral("Paires de %s"), indexation.name), false);
    GexfNodes nodes(graph, Qt::CaseInsensitive);
    for (const QString &text : nodeList(pairTexts(pairs))) {
        // value() gives 0 for an unknown text, which frequencyOf and cluster() treat as outside.
        const int32_t descriptor = descriptorOf.value(text);
        const int cluster = places.cluster(descriptor);
        nodes.add(text, clusterNodeValues(cluster, places.quadrant(cluster), frequencyOf(indexation.dictionary, descriptor),
                                          indexation.name));
    }
    for (const GraphPair &pair : pairs)
        graph.edges.push_back({nodes.idOf(pair.term1), nodes.idOf(pair.term2), double(pair.eij), QString(), {}, {}});
    return graph;
}

std::optional<GraphFiles> writePairsExport(const GraphIndexation &indexation, const std::vector<GraphPair> &kept, QString *error)
{
    const QString folder = indexation.project.folderClustering;
    const QString base = exportBaseName(indexation);
    const GraphFiles files{graphFileName(folder, base, QStringLiteral(".Paires.Edges.csv")),
                           graphFileName(folder, base, QStringLiteral(".Paires.Nodes.csv")),
                           graphFileName(folder, base, QStringLiteral(".Paires.gexf"))};
    // Edges, nodes and graph go into first, second and gexf, in that order.
    return writeExportFiles(files, pairEdgesFile(kept), pairNodesFile(kept), pairGraph(indexation, kept), error);
}

// Export 2 -------------------------------------------------------------------------------

int FieldRelation::relativeWeight(int count) const
{
    // Gives the count as a percentage of the largest piece count: 3 of 8 is 37.5 before rounding.
    // Without pieces, or with a zero maximum, the result is 0.
    return maximumCount > 0 ? int(roundHalfEven(static_cast<long double>(count) * 100 / maximumCount)) : 0;
}

int FieldRelation::meanRelativeWeight() const
{
    if (pieces.empty() || maximumCount == 0)
        return 0;
    // The counts are summed and rounded only once, so the result is the mean count as a percentage
    // of the maximum, not a mean of rounded weights: counts 1 and 3 with maximum 3 give 400 / 6,
    // about 66.7.
    long double sum = 0;
    for (const Piece &piece : pieces)
        sum += piece.count;
    return int(roundHalfEven(sum * 100 / (static_cast<long double>(pieces.size()) * maximumCount)));
}

int FieldRelation::minimumRelativeWeight() const
{
    // Never below 1, so the rarest piece still reads as at least 1 even when its weight rounds to
    // 0.
    return std::max(1, relativeWeight(minimumCount));
}

namespace {

// The pieces of an index field value: cut at every ";", the text after the last one ignored.
// Empty pieces name nothing and are left out, as are the pieces that begin with "xxx".
QStringList relatedPieces(const QString &value)
{
    // Splitting "a;b;;xxx c;tail" gives a, b, an empty piece, xxx c and tail. The last is dropped
    // as the text after the final semicolon, then the empty and xxx pieces go, leaving a and b. A
    // value without a semicolon gives nothing, and the xxx test is case-sensitive.
    QStringList pieces = value.split(u';');
    pieces.removeLast();
    pieces.removeIf([](const QString &piece) { return piece.isEmpty() || piece.startsWith(QStringLiteral("xxx")); });
    return pieces;
}

// The value of `field` in every document, in corpus order; nothing when the corpus cannot be read.
std::optional<QStringList> fieldValues(const QString &corpusPath, const QString &field)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        // The reader is closed on every path, failed opening included.
        corpus.closeReader();
        return std::nullopt;
    }
    const int index = corpus.fieldIndex(field);
    if (index < 0) {
        corpus.closeReader();
        return std::nullopt;
    }
    // Only this field is read from each document.
    corpus.readOnlyFields({index});
    QStringList values;
    while (corpus.nextDocument())
        values << corpus.fieldValue(index);
    corpus.closeReader();
    return values;
}

} // namespace

std::optional<FieldRelation> readFieldRelation(const GraphIndexation &indexation, const QString &relatedField, QString *error)
{
    // readClustersFile fills error itself when the clusters file cannot be read.
    const auto clusters = readClustersFile(clustersFileOf(indexation), error);
    if (!clusters)
        return std::nullopt;
    // The related field is read under its index_ name.
    const auto values = fieldValues(indexation.corpusPath, QStringLiteral("index_") + relatedField);
    if (!values) {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), indexation.corpusPath);
        return std::nullopt;
    }
    SqliteDatabase database = openDatabase(dbClustering, indexation.project);
    // One statement serves every cluster: it is reset and rebound for cluster k + 1 on each pass
    // and returns that cluster's documents in increasing order.
    SqliteStatement select = database.prepare(QStringLiteral("SELECT document FROM documents WHERE indexation=? AND cluster=? ORDER BY document;"));

    FieldRelation relation;
    relation.relatedField = relatedField;
    // Pieces and couples are vectors in order of first meeting; these hashes give each text, and
    // each pair of cluster and text, its position.
    QHash<QString, std::size_t> pieceIndex;
    QHash<QPair<int, QString>, std::size_t> coupleIndex;
    for (std::size_t k = 0; k < clusters->size(); ++k) {
        const QString label = clusterLabel(indexation.dictionary, (*clusters)[k]);
        relation.clusterLabels << label;
        relation.centreTerms << termText(indexation.dictionary, (*clusters)[k].terms[0]);
        select.reset();
        select.bind(1, indexation.name).bind(2, int32_t(k + 1));
        int documents = 0;
        // documents counts every row, including document numbers that fall outside the corpus and
        // add no piece.
        while (select.step()) {
            ++documents;
            const int32_t document = select.columnInt(0);
            if (document < 1 || document > values->size())
                continue;
            // A piece counts once per occurrence: twice in a document that repeats it, and again
            // for each cluster that holds the document.
            for (const QString &piece : relatedPieces((*values)[document - 1])) {
                auto found = pieceIndex.constFind(piece);
                if (found == pieceIndex.cend()) {
                    found = pieceIndex.insert(piece, relation.pieces.size());
                    relation.pieces.push_back({piece, 0});
                }
                ++relation.pieces[*found].count;
                // Couples are keyed by cluster position and piece, so the same piece in two
                // clusters makes two couples.
                const QPair<int, QString> key(int(k), piece);
                auto couple = coupleIndex.constFind(key);
                if (couple == coupleIndex.cend()) {
                    couple = coupleIndex.insert(key, relation.couples.size());
                    relation.couples.push_back({label, piece, 0});
                }
                ++relation.couples[*couple].count;
            }
        }
        relation.clusterDocuments.push_back(documents);
    }
    // With no pieces the bounds keep their initial values.
    if (!relation.pieces.empty()) {
        relation.maximumCount = relation.minimumCount = relation.pieces.front().count;
        for (const FieldRelation::Piece &piece : relation.pieces) {
            relation.maximumCount = std::max(relation.maximumCount, piece.count);
            relation.minimumCount = std::min(relation.minimumCount, piece.count);
        }
    }
    return relation;
}

QSet<QString> piecesInWeightRange(const FieldRelation &relation, int minimum, int maximum)
{
    QSet<QString> chosen;
    for (const FieldRelation::Piece &piece : relation.pieces) {
        // Bounds are inclusive on the relative weight: with a largest count of 8, a piece counted
        // 3 weighs 37.5 before rounding and falls within 30 to 100.
        const int weight = relation.relativeWeight(piece.count);
        if (weight >= minimum && weight <= maximum)
            chosen.insert(piece.text);
    }
    return chosen;
}

namespace {

// A piece text ordered backwards, so that the descending quicksort of the reports sorts
// ascending and leaves equal pieces where its moves put them.
struct AscendingText
{
    // The operators are swapped so that the quicksort, which puts greater items first, puts the
    // lexicographically smaller text first. The comparison is QString's code-unit order:
    // case-sensitive, not the locale's.
    QString text;
    bool operator>(const AscendingText &other) const { return text < other.text; }
    bool operator<(const AscendingText &other) const { return text > other.text; }
};

} // namespace

std::vector<FieldRelation::Couple> chosenCouples(const FieldRelation &relation, const QSet<QString> &chosen)
{
    std::vector<FieldRelation::Couple> couples;
    for (const FieldRelation::Couple &couple : relation.couples)
        if (chosen.contains(couple.piece))
            couples.push_back(couple);
    // Couples of the same piece in different clusters end up where the unstable quicksort leaves
    // them, and the written files keep that order.
    descendingQuickSort(couples, [](const FieldRelation::Couple &couple) { return AscendingText{couple.piece}; });
    return couples;
}

QByteArray relationEdgesFile(const std::vector<FieldRelation::Couple> &couples)
{
    TabFile file(kEdgesHeader);
    for (const FieldRelation::Couple &couple : couples)
        file.add({couple.piece, couple.clusterLabel, QStringLiteral("Directed"), QString(), QString::number(couple.count)});
    return file.bytes();
}

namespace {

QStringList couplePieces(const std::vector<FieldRelation::Couple> &couples)
{
    QStringList pieces;
    for (const FieldRelation::Couple &couple : couples)
        pieces << couple.piece;
    // The distinct pieces, merged by case and in locale order.
    return nodeList(pieces);
}

} // namespace

QByteArray relationNodesFile(const FieldRelation &relation, const std::vector<FieldRelation::Couple> &couples)
{
    TabFile file(QStringLiteral("Id\tLabel\tRole"));
    // Clusters come first, one line each, with the label as id and the centre term as label.
    // clusterLabels and centreTerms are filled together, so their indexes match.
    for (qsizetype k = 0; k < relation.clusterLabels.size(); ++k)
        file.add({relation.clusterLabels[k], relation.centreTerms[k], QStringLiteral("Cluster")});
    for (const QString &piece : couplePieces(couples))
        file.add({piece, piece, relation.relatedField});
    return file.bytes();
}

GexfGraph relationGraph(const GraphIndexation &indexation, const FieldRelation &relation,
                        const std::vector<FieldRelation::Couple> &couples)
{
    std::vector<TCluster> clusters = readClustersFile(clustersFileOf(indexation)).value_or(std::vector<TCluster>());
    const ClusterPlaces places(clusters);
    GexfGraph graph = clusterGraph(translateFormat(QStringLiteral("Clusters de %s et termes du champ %s"), indexation.name,
                                                   relation.relatedField),
                                   true);
    GexfNodes nodes(graph, Qt::CaseInsensitive);
    for (qsizetype k = 0; k < relation.clusterLabels.size(); ++k) {
        const int cluster = int(k) + 1;
        // The frequency attribute of a cluster node holds its number of documents, not a
        // descriptor frequency.
        const int documents = k < qsizetype(relation.clusterDocuments.size()) ? relation.clusterDocuments[k] : 0;
        nodes.add(relation.clusterLabels[k], clusterNodeValues(cluster, places.quadrant(cluster), documents, indexation.name));
    }
    QHash<QString, int> countOf;
    for (const FieldRelation::Piece &piece : relation.pieces)
        countOf.insert(piece.text, piece.count);
    for (const QString &piece : couplePieces(couples))
        nodes.add(piece, clusterNodeValues(0, 0, countOf.value(piece), indexation.name));
    for (const FieldRelation::Couple &couple : couples)
        graph.edges.push_back({nodes.idOf(couple.piece), nodes.idOf(couple.clusterLabel), double(couple.count), QString(), {}, {}});
    return graph;
}

std::optional<GraphFiles> writeRelationExport(const GraphIndexation &indexation, const FieldRelation &relation,
                                              const QSet<QString> &chosen, QString *error)
{
    const std::vector<FieldRelation::Couple> couples = chosenCouples(relation, chosen);
    const QString folder = indexation.project.folderClustering;
    // The base joins the indexation name and the related field with a fixed separator character,
    // so each related field gets its own files.
    const QString base = safeFileNameComponent(indexation.name + QChar(0x00D7) + relation.relatedField);
    const GraphFiles files{graphFileName(folder, base, QStringLiteral(".Clusters.Edges.csv")),
                           graphFileName(folder, base, QStringLiteral(".Clusters.Nodes.csv")),
                           graphFileName(folder, base, QStringLiteral(".Clusters.gexf"))};
    return writeExportFiles(files, relationEdgesFile(couples), relationNodesFile(relation, couples),
                            relationGraph(indexation, relation, couples), error);
}

// Export 3 -------------------------------------------------------------------------------

namespace {

QStringList internalLinkTexts(const Dictionary &dictionary, const TCluster &cluster)
{
    QStringList texts;
    // Both ends of every internal link, merged by case and sorted; a cluster without internal
    // links gives no node, not even its centre.
    for (const TLienInterne &link : cluster.internalLinks)
        texts << termText(dictionary, link.nd1) << termText(dictionary, link.nd2);
    return nodeList(texts);
}

// The strong external links the export writes, per cluster in stored order.
std::vector<std::pair<int, TLienExt>> writtenExternalLinks(const std::vector<TCluster> &clusters, ExternalLinks links)
{
    const ClusterPlaces places(clusters);
    std::vector<std::pair<int, TLienExt>> written;
    for (std::size_t k = 0; k < clusters.size(); ++k)
        for (const TLienExt &link : clusters[k].externalLinks)
            if (link.strong == 1 && (links == ExternalLinks::All || places.cluster(link.outside) > 0))
                written.push_back({int(k), link});
    return written;
}

} // namespace

QByteArray diagramNodesFile(const GraphIndexation &indexation, const std::vector<TCluster> &clusters)
{
    TabFile file(QStringLiteral("Id\tLabel\tRole"));
    for (const TCluster &cluster : clusters) {
        const QString label = clusterLabel(indexation.dictionary, cluster);
        // A term found in the internal links of two clusters is written once for each, with that
        // cluster's label as its role.
        for (const QString &text : internalLinkTexts(indexation.dictionary, cluster))
            file.add({text, text, label});
    }
    return file.bytes();
}

QByteArray diagramEdgesFile(const GraphIndexation &indexation, const std::vector<TCluster> &clusters, ExternalLinks links)
{
    const Dictionary &dictionary = indexation.dictionary;
    TabFile file(kEdgesHeader);
    // All internal links come first, cluster by cluster, then the external ones.
    for (const TCluster &cluster : clusters)
        for (const TLienInterne &link : cluster.internalLinks)
            file.add({termText(dictionary, link.nd1), termText(dictionary, link.nd2), QStringLiteral("undirected"),
                      QStringLiteral("internal"), QString::number(link.eij)});
    for (const auto &[cluster, link] : writtenExternalLinks(clusters, links))
        file.add({termText(dictionary, link.inside), termText(dictionary, link.outside), QStringLiteral("undirected"),
                  QStringLiteral("external"), QString::number(link.value)});
    return file.bytes();
}

GexfGraph diagramGraph(const GraphIndexation &indexation, const std::vector<TCluster> &clusters, ExternalLinks links)
{
    const Dictionary &dictionary = indexation.dictionary;
    const ClusterPlaces places(clusters);
    GexfGraph graph = clusterGraph(translateFormat(QStringLiteral("Diagramme stratégique de %s"), indexation.name), false);
    // Each cluster lists its own terms: two terms that differ only in case stay two nodes.
    GexfNodes nodes(graph, Qt::CaseSensitive);
    // Adds a node on first use, so graph nodes come in order of first appearance in the links. The
    // cluster attribute is the first cluster that holds the descriptor.
    const auto nodeOf = [&](int32_t descriptor) {
        const int cluster = places.cluster(descriptor);
        return nodes.add(termText(dictionary, descriptor),
                         clusterNodeValues(cluster, places.quadrant(cluster), frequencyOf(dictionary, descriptor), indexation.name));
    };
    for (const TCluster &cluster : clusters)
        for (const TLienInterne &link : cluster.internalLinks)
            graph.edges.push_back({nodeOf(link.nd1), nodeOf(link.nd2), double(link.eij), QStringLiteral("internal"), {}, {}});
    // The text files list a link between two clusters from each side; a graph holds it once.
    QSet<QPair<QString, QString>> linked;
    for (const auto &[cluster, link] : writtenExternalLinks(clusters, links)) {
        const QString inside = nodeOf(link.inside);
        const QString outside = nodeOf(link.outside);
        // The pair of node ids is checked in both directions, so the first side met decides the
        // edge and its value.
        if (linked.contains({outside, inside}) || linked.contains({inside, outside}))
            continue;
        linked.insert({inside, outside});
        graph.edges.push_back({inside, outside, double(link.value), QStringLiteral("external"), {}, {}});
    }
    return graph;
}

std::optional<GraphFiles> writeDiagramExport(const GraphIndexation &indexation, ExternalLinks links, QString *error)
{
    const auto clusters = readClustersFile(clustersFileOf(indexation), error);
    if (!clusters)
        return std::nullopt;
    const QString folder = indexation.project.folderClustering;
    const QString base = exportBaseName(indexation);
    // Here the nodes file comes first and the edges file second, the reverse of the other exports;
    // writeExportFiles writes them in that order.
    const GraphFiles files{graphFileName(folder, base, QStringLiteral(".DSNodes.csv")),
                           graphFileName(folder, base, QStringLiteral(".DSEdges.csv")),
                           graphFileName(folder, base, QStringLiteral(".DS.gexf"))};
    return writeExportFiles(files, diagramNodesFile(indexation, *clusters), diagramEdgesFile(indexation, *clusters, links),
                            diagramGraph(indexation, *clusters, links), error);
}
