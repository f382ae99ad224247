// Graph files of an analysed field read back: the pair, relation and diagram files with their
// headers, counts, filters and node lists, and the GEXF file beside each, checked as the GEXF
// 1.3 schema asks and compared with the text files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/fileutil.h"
#include "app/sqlitedb.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/gexf.h"
#include "process/graphexport.h"
#include "process/tests/gexfcheck.h"
#include "process/tests/topiccorpus.h"

namespace {

// Lists of texts written as literals.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Builds expected table contents: each inner list of literals becomes one row, decoded through
// texts.
QList<QStringList> rowsOf(std::initializer_list<std::initializer_list<const char *>> rows)
{
    QList<QStringList> list;
    for (const auto &row : rows)
        list << texts(row);
    return list;
}

// Goes through texts so that each literal is decoded as UTF-8 before the set is built; a repeated
// literal collapses to one entry.
QSet<QString> textSet(std::initializer_list<const char *> items)
{
    const QStringList list = texts(items);
    return QSet<QString>(list.begin(), list.end());
}

// A text given twice keeps its last count, since QMap::insert replaces the earlier value.
QMap<QString, int> countsOf(std::initializer_list<std::pair<const char *, int>> items)
{
    QMap<QString, int> map;
    for (const auto &[text, count] : items)
        map.insert(QString::fromUtf8(text), count);
    return map;
}

// A text file of the exports: its lines (CR LF) split at TAB.
QList<QStringList> tabRows(const QByteArray &bytes)
{
    // The bytes are decoded as single-byte text, not as UTF-8, before the lines are split.
    const QString text = decodeSingleByteText(bytes);
    // Every export file must end with CR LF; a last line without it fails here even though its row
    // is still returned.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QList<QStringList> rows;
    // SkipEmptyParts drops the empty piece after the final CR LF, so the result is the header plus
    // one row per data line; a blank line inside a file would vanish too.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

QList<QStringList> tabFileRows(const QString &path)
{
    return tabRows(readFileBytes(path));
}

// Starts at row 1 to skip the header; value(c) yields an empty string for a row shorter than c
// instead of reading out of range.
QStringList column(const QList<QStringList> &rows, int c)
{
    QStringList values;
    for (qsizetype r = 1; r < rows.size(); ++r)
        values << rows[r].value(c);
    return values;
}

// Header that both the pair and the relation edge files must carry as row 0.
const QStringList kEdgesHeader = texts({"Source", "Target", "Type", "Label", "Weight"});

// Seven descriptors ("Gamma" and "gamma" differ only in case), eight pairs by decreasing eij,
// and two clusters with internal links and strong and weak external links: alpha, beta, Gamma
// (quadrant 1) and gamma, delta, epsilon (quadrant 4); zeta belongs to no cluster.
class GraphExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp ends it, and the test body does not run.
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters because the project's folder paths are joined to file names
        // by plain concatenation, as on the next line and in clustering().
        project = makeTopicProject(m_dir.path() + u'/');
        corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        writeCorpus();

        // Position 0 is a placeholder, so the descriptors are numbered 1 to 7 (alpha to zeta) as
        // the pair rows below expect; the texts keep their ";", while the names read back in the
        // tests have none.
        Dictionary dictionary(1);
        const std::pair<const char *, int> words[] = {{"alpha;", 30}, {"beta;", 25}, {"Gamma;", 20}, {"gamma;", 18},
                                                      {"delta;", 15}, {"epsilon;", 10}, {"zeta;", 8}};
        for (const auto &[word, freq] : words)
            dictionary.push_back({QString::fromUtf8(word), freq, 0});
        PairTable pairs(1);
        // Each row is two descriptor numbers and their eij, already in decreasing eij; {2, 4,
        // 500}, for example, links beta to the lower-case gamma. Co-occurrence and cluster are
        // written as 0.
        const int32_t rows[][3] = {{1, 2, 1000}, {1, 3, 800}, {2, 4, 500}, {3, 5, 200},
                                   {4, 6, 200}, {5, 6, 120}, {6, 7, 40}, {1, 7, 20}};
        for (const auto &row : rows)
            pairs.push_back({row[0], row[1], 0, row[2], 0});

        SqliteDatabase db = openDatabase(dbClustering, project);
        // The key "articles×kw" is the base name that every export file name below starts with.
        ClusteringStore store(db, QStringLiteral("articles×kw"));
        store.writeDescriptors(dictionary);
        store.writePairs(pairs, dictionary);
        // Document numbers per cluster: cluster 1 holds documents 1 to 3 and cluster 2 holds 3 and
        // 4, so document 3 counts for both clusters and document 5 for neither.
        store.writeDocuments({{1, 2, 3}, {3, 4}});

        TCluster first;
        first.terms = {1, 2, 3};
        first.termCount = 3;
        first.centrality = 10;
        first.density = 50;
        first.internalLinks = {{1, 2, 1000}, {1, 3, 800}};
        // Each external link is inside term, outside term, value, strength flag and the outside
        // term's cluster: {2, 4, 500, 1, 2} is a strong link from beta to gamma in cluster 2, and
        // {1, 7, 20, 0, 0} is a weak link from alpha to zeta, which is in no cluster.
        first.externalLinks = {{2, 4, 500, 1, 2}, {3, 5, 200, 1, 2}, {1, 7, 20, 0, 0}};
        TCluster second;
        second.terms = {4, 5, 6};
        second.termCount = 3;
        second.centrality = 5;
        second.density = 20;
        second.internalLinks = {{4, 6, 200}, {5, 6, 120}};
        // Unlike alpha–zeta in the first cluster, epsilon–zeta carries the strength flag 1 toward
        // cluster 0; the diagram test expects only it under ExternalLinks::All.
        second.externalLinks = {{4, 2, 500, 1, 1}, {5, 3, 200, 1, 1}, {6, 7, 40, 1, 0}};
        QString error;
        ASSERT_TRUE(writeClustersFile(project.folderClustering + QStringLiteral("articles×kw.clusters"), {first, second}, &error));

        // Looks up the analysis stored above for field "kw" of this corpus; the test named
        // AFieldNeverAnalysed shows that a field with no analysis yields nothing, which would end
        // SetUp here.
        const auto opened = openGraphIndexation(project, corpusPath, QStringLiteral("kw"));
        ASSERT_TRUE(opened);
        indexation = *opened;
    }

    // Authors of the five documents: clusters 1 (documents 1-3) and 2 (documents 3-4).
    void writeCorpus()
    {
        TXMLdocvx corpus;
        corpus.addField(QStringLiteral("index_kw"));
        corpus.addField(QStringLiteral("index_auteurs"));
        ASSERT_TRUE(corpus.createCorpus(corpusPath));
        // Documents 1 to 5 in order. The pieces are cut at ";", "xxxanonyme" is left out and the
        // text after the last ";" is ignored. Cluster 1 thus sees Dupont twice and Martin, martin
        // and Durand once each; cluster 2 sees martin once and Durand twice; Zorro's document 5
        // belongs to no cluster.
        const char *authors[] = {"Dupont;Martin;", "Dupont;xxxanonyme;", "martin;Durand;fin sans point-virgule", "Durand;", "Zorro;"};
        for (const char *value : authors) {
            // Every document carries the same kw value; only the authors differ.
            corpus.values()[0] = QStringLiteral("alpha;");
            corpus.values()[1] = QString::fromUtf8(value);
            ASSERT_TRUE(corpus.writeDocument());
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    QString clustering(const char *name) const { return project.folderClustering + QString::fromUtf8(name); }

    QTemporaryDir m_dir;
    TProjet project;
    QString corpusPath;
    GraphIndexation indexation;
};

void expectValidGexf(const CheckedGexf &gexf)
{
    // On failure all schema errors are printed, one per line.
    EXPECT_TRUE(gexf.errors.isEmpty()) << gexf.errors.join(u'\n').toStdString();
}

// Node ids of the GEXF file in file order.
QStringList gexfNodeIds(const CheckedGexf &gexf)
{
    QStringList ids;
    for (const auto &node : gexf.nodes)
        ids << node.id;
    return ids;
}

TEST_F(GraphExportTest, PairFiltersKeepThePairsTheySayWithTheirTermsOnceEach)
{
    // The pairs come back in decreasing eij, with the term texts stripped of ";" and kept in their
    // case: pair 1 is alpha–Gamma at 800.
    const std::vector<GraphPair> pairs = readGraphPairs(indexation);
    ASSERT_EQ(pairs.size(), 8u);
    EXPECT_EQ(pairs[1].term1, QStringLiteral("alpha"));
    EXPECT_EQ(pairs[1].term2, QStringLiteral("Gamma"));

    using K = PairFilter::Kind;
    // Node lists follow nodeList, sorted regardless of case with each text once, so beta–gamma
    // adds no "gamma" node beside "Gamma". LinkRange bounds are inclusive: 200 to 200 keeps both
    // 200 pairs. TermList keeps a pair only when both of its ends are ticked, comparing regardless
    // of case, so "epsilon zeta" keeps epsilon–zeta at 40 but not alpha–zeta at 20.
    const struct
    {
        const char *name;
        PairFilter filter;
        std::vector<int32_t> eij;
        QStringList nodes;
    } cases[] = {
        {"first 3 pairs", {K::MaxPairs, 3}, {1000, 800, 500}, texts({"alpha", "beta", "Gamma"})},
        {"first P pairs", {K::MaxPairs, 8}, {1000, 800, 500, 200, 200, 120, 40, 20}, texts({"alpha", "beta", "delta", "epsilon", "Gamma", "zeta"})},
        {"more than P", {K::MaxPairs, 50}, {1000, 800, 500, 200, 200, 120, 40, 20}, texts({"alpha", "beta", "delta", "epsilon", "Gamma", "zeta"})},
        {"no pair", {K::MaxPairs, 0}, {}, texts({})},
        {"range 200 to 200", {K::LinkRange, 0, 200, 200}, {200, 200}, texts({"delta", "epsilon", "Gamma"})},
        {"range 120 to 800", {K::LinkRange, 0, 120, 800}, {800, 500, 200, 200, 120}, texts({"alpha", "beta", "delta", "epsilon", "Gamma"})},
        {"range 1000 to 1000", {K::LinkRange, 0, 1000, 1000}, {1000}, texts({"alpha", "beta"})},
        {"range 0 to 1000", {K::LinkRange, 0, 0, 1000}, {1000, 800, 500, 200, 200, 120, 40, 20}, texts({"alpha", "beta", "delta", "epsilon", "Gamma", "zeta"})},
        // A ticked text holds for both spellings: beta-gamma goes with beta and Gamma ticked.
        {"terms alpha beta Gamma", {K::TermList, 0, 0, 1000, textSet({"alpha", "beta", "Gamma"})}, {1000, 800, 500}, texts({"alpha", "beta", "Gamma"})},
        {"terms epsilon zeta", {K::TermList, 0, 0, 1000, textSet({"epsilon", "zeta"})}, {40}, texts({"epsilon", "zeta"})},
    };
    for (const auto &c : cases) {
        // The kept pairs keep the input order, so the expected eij lists stay in decreasing order.
        const std::vector<GraphPair> kept = filterPairs(pairs, c.filter);
        std::vector<int32_t> eij;
        for (const GraphPair &pair : kept)
            eij.push_back(pair.eij);
        EXPECT_EQ(eij, c.eij) << c.name;

        const QList<QStringList> edges = tabRows(pairEdgesFile(kept));
        ASSERT_FALSE(edges.isEmpty()) << c.name;
        EXPECT_EQ(edges[0], kEdgesHeader) << c.name;
        EXPECT_EQ(edges.size() - 1, qsizetype(kept.size())) << c.name;
        for (qsizetype r = 1; r < edges.size(); ++r)
            EXPECT_EQ(edges[r], (QStringList{kept[r - 1].term1, kept[r - 1].term2, QStringLiteral("undirected"), QString(), QString::number(kept[r - 1].eij)}))
                << c.name;

        const QList<QStringList> nodes = tabRows(pairNodesFile(kept));
        // In the nodes file the Id and the Label are the same text.
        EXPECT_EQ(nodes[0], texts({"Id", "Label"})) << c.name;
        EXPECT_EQ(column(nodes, 0), c.nodes) << c.name;
        EXPECT_EQ(column(nodes, 1), c.nodes) << c.name;

        // The GEXF is built from the same kept pairs and must pass the schema checks, list the
        // nodes in the nodes-file order and carry each eij as its edge weight.
        const CheckedGexf gexf = checkGexf(gexfBytes(pairGraph(indexation, kept), QStringLiteral("2026-12-15")));
        expectValidGexf(gexf);
        EXPECT_EQ(gexfNodeIds(gexf), c.nodes) << c.name;
        ASSERT_EQ(gexf.edges.size(), kept.size()) << c.name;
        for (std::size_t e = 0; e < kept.size(); ++e)
            EXPECT_EQ(gexf.edges[e].weight, kept[e].eij) << c.name;
    }
}

TEST(PairFiguresTest, MedianIsTheLinkOfPairPPlusOneDivTwo)
{
    const struct
    {
        std::vector<int32_t> eij;
        PairFigures expected;
    } cases[] = {
        {{700, 600, 500, 400, 300, 200, 100}, {7, 700, 100, 400}},
        {{800, 700, 600, 500, 400, 300, 200, 100}, {8, 800, 100, 500}},
        {{450}, {1, 450, 450, 450}},
        {{}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<GraphPair> pairs;
        for (int32_t eij : c.eij)
            pairs.push_back({1, 2, eij, QStringLiteral("a"), QStringLiteral("b")});
        const PairFigures figures = pairFigures(pairs);
        EXPECT_EQ(figures.count, c.expected.count);
        EXPECT_EQ(figures.maximum, c.expected.maximum);
        EXPECT_EQ(figures.minimum, c.expected.minimum);
        EXPECT_EQ(figures.median, c.expected.median) << c.eij.size() << " pairs";
    }
    // There are 51 values from 1000 down to 0 with 980 second, which a step of 20 fills exactly.
    const std::vector<int32_t> values = linkRangeValues();
    ASSERT_EQ(values.size(), 51u);
    EXPECT_EQ(values.front(), 1000);
    EXPECT_EQ(values[1], 980);
    EXPECT_EQ(values.back(), 0);
}

TEST(GraphFileNameTest, TheSuffixReplacesWhatFollowsTheLastDot)
{
    const struct
    {
        const char *base;
        const char *expected;
    } cases[] = {
        {"articles×kw", "/p/articles×kw.Paires.Edges.csv"},
        {"articles×mots.cles", "/p/articles×mots.Paires.Edges.csv"},
        {"articles×kw×mots.cles", "/p/articles×kw×mots.Paires.Edges.csv"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(graphFileName(QStringLiteral("/p/"), QString::fromUtf8(c.base), QStringLiteral(".Paires.Edges.csv")),
                  QString::fromUtf8(c.expected));
}

TEST(NodeListTest, SortedWithoutRegardToCaseAndEachTextOnce)
{
    // When spellings differ only in case, the first one met is kept: "Alpha" before "alpha", and
    // "beta" before "BETA" and "Beta".
    EXPECT_EQ(nodeList(texts({"beta", "Alpha", "alpha", "BETA", "gamma", "Beta"})), texts({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(nodeList({}), QStringList());
}

TEST_F(GraphExportTest, PairsExportWritesThreeFilesThatAgree)
{
    const std::vector<GraphPair> kept = filterPairs(readGraphPairs(indexation), {PairFilter::Kind::MaxPairs, 8});
    QString error;
    const auto files = writePairsExport(indexation, kept, &error);
    ASSERT_TRUE(files) << error.toStdString();
    EXPECT_EQ(files->first, clustering("articles×kw.Paires.Edges.csv"));
    EXPECT_EQ(files->second, clustering("articles×kw.Paires.Nodes.csv"));
    EXPECT_EQ(files->gexf, clustering("articles×kw.Paires.gexf"));
    // Nine rows: the header plus the eight pairs kept by MaxPairs 8.
    EXPECT_EQ(tabFileRows(files->first).size(), 9);
    const QList<QStringList> nodes = tabFileRows(files->second);

    const CheckedGexf gexf = checkGexf(readFileBytes(files->gexf));
    expectValidGexf(gexf);
    EXPECT_EQ(gexf.defaultEdgeType, QStringLiteral("undirected"));
    EXPECT_FALSE(gexf.dynamic);
    EXPECT_EQ(gexfNodeIds(gexf), column(nodes, 0));
    // Cluster, quadrant and frequency of each term; "gamma" is the node "Gamma" in both files.
    const struct
    {
        const char *node;
        const char *cluster;
        const char *quadrant;
        const char *frequency;
    } attributes[] = {{"alpha", "1", "1", "30"}, {"Gamma", "1", "1", "20"}, {"epsilon", "2", "4", "10"}, {"zeta", "0", "0", "8"}};
    for (const auto &a : attributes) {
        const auto *node = gexf.node(QString::fromUtf8(a.node));
        ASSERT_TRUE(node) << a.node;
        EXPECT_EQ(node->value(QStringLiteral("cluster")), QString::fromUtf8(a.cluster)) << a.node;
        EXPECT_EQ(node->value(QStringLiteral("quadrant")), QString::fromUtf8(a.quadrant)) << a.node;
        EXPECT_EQ(node->value(QStringLiteral("frequency")), QString::fromUtf8(a.frequency)) << a.node;
        EXPECT_EQ(node->value(QStringLiteral("period")), QStringLiteral("articles×kw")) << a.node;
    }
    // The third pair, beta–gamma, is written toward the node "Gamma", since the two spellings
    // share one node.
    EXPECT_EQ(gexf.edges[2].source, QStringLiteral("beta"));
    EXPECT_EQ(gexf.edges[2].target, QStringLiteral("Gamma"));
}

TEST_F(GraphExportTest, RelationCountsPiecesPerClusterAndWeighsThemAgainstTheLargest)
{
    QString error;
    const auto relation = readFieldRelation(indexation, QStringLiteral("auteurs"), &error);
    ASSERT_TRUE(relation) << error.toStdString();
    // Each cluster is labelled after its first term, so the second cluster is cluster_gamma in
    // lower case.
    EXPECT_EQ(relation->clusterLabels, texts({"cluster_alpha", "cluster_gamma"}));
    // Pieces cut at ";", "xxx…" left out, the text after the last ";" ignored; Martin and martin apart.
    QMap<QString, int> weights;
    for (const auto &piece : relation->pieces)
        weights.insert(piece.text, relation->relativeWeight(piece.count));
    EXPECT_EQ(weights, countsOf({{"Dupont", 67}, {"Martin", 33}, {"martin", 67}, {"Durand", 100}}));
    EXPECT_EQ(relation->maximumCount, 3);
    EXPECT_EQ(relation->minimumCount, 1);
    EXPECT_EQ(relation->meanRelativeWeight(), 67);   // Round(8 × 100 / (4 × 3))
    EXPECT_EQ(relation->minimumRelativeWeight(), 33);
    // Documents per cluster, from the store written in SetUp.
    EXPECT_EQ(relation->clusterDocuments, (std::vector<int>{3, 2}));

    const struct
    {
        int minimum;
        int maximum;
        QStringList edgeSources;   // sorted by piece, ordinal
        QStringList pieceNodes;
    } ranges[] = {
        {0, 100, texts({"Dupont", "Durand", "Durand", "Martin", "martin", "martin"}), texts({"Dupont", "Durand", "Martin"})},
        {50, 100, texts({"Dupont", "Durand", "Durand", "martin", "martin"}), texts({"Dupont", "Durand", "martin"})},
        {100, 100, texts({"Durand", "Durand"}), texts({"Durand"})},
        {0, 40, texts({"Martin"}), texts({"Martin"})},
        {0, 0, texts({}), texts({})},
    };
    for (const auto &r : ranges) {
        const auto couples = chosenCouples(*relation, piecesInWeightRange(*relation, r.minimum, r.maximum));
        const QList<QStringList> edges = tabRows(relationEdgesFile(couples));
        EXPECT_EQ(edges[0], kEdgesHeader);
        EXPECT_EQ(column(edges, 0), r.edgeSources) << r.minimum << "-" << r.maximum;
        for (qsizetype e = 1; e < edges.size(); ++e)
            EXPECT_EQ(edges[e][2], QStringLiteral("Directed"));
        const QList<QStringList> nodes = tabRows(relationNodesFile(*relation, couples));
        EXPECT_EQ(nodes[0], texts({"Id", "Label", "Role"}));
        // Cluster nodes come first, each with its first term as the Label and the Role "Cluster";
        // piece nodes follow with the field name as their Role.
        EXPECT_EQ(nodes[1], texts({"cluster_alpha", "alpha", "Cluster"}));
        EXPECT_EQ(nodes[2], texts({"cluster_gamma", "gamma", "Cluster"}));
        EXPECT_EQ(column(nodes, 0).mid(2), r.pieceNodes) << r.minimum << "-" << r.maximum;
        for (qsizetype n = 3; n < nodes.size(); ++n)
            EXPECT_EQ(nodes[n][2], QStringLiteral("auteurs"));
    }
    // Durand weighs 2 toward cluster_gamma and 1 toward cluster_alpha.
    const auto couples = chosenCouples(*relation, {QStringLiteral("Durand")});
    QMap<QString, int> durand;
    for (const auto &couple : couples)
        durand.insert(couple.clusterLabel, couple.count);
    EXPECT_EQ(durand, countsOf({{"cluster_alpha", 1}, {"cluster_gamma", 2}}));

    const auto files = writeRelationExport(indexation, *relation, piecesInWeightRange(*relation, 0, 100), &error);
    ASSERT_TRUE(files) << error.toStdString();
    EXPECT_EQ(files->first, clustering("articles×kw×auteurs.Clusters.Edges.csv"));
    EXPECT_EQ(files->second, clustering("articles×kw×auteurs.Clusters.Nodes.csv"));
    const CheckedGexf gexf = checkGexf(readFileBytes(files->gexf));
    expectValidGexf(gexf);
    EXPECT_EQ(gexf.defaultEdgeType, QStringLiteral("directed"));
    EXPECT_EQ(gexfNodeIds(gexf), column(tabFileRows(files->second), 0));
    // Six edges, the six couples of the full 0 to 100 range.
    EXPECT_EQ(gexf.edges.size(), 6u);
    const auto *cluster = gexf.node(QStringLiteral("cluster_alpha"));
    ASSERT_TRUE(cluster);
    EXPECT_EQ(cluster->value(QStringLiteral("quadrant")), QStringLiteral("1"));
    // A cluster node's frequency is its number of documents, 3 for cluster 1, not a term
    // frequency.
    EXPECT_EQ(cluster->value(QStringLiteral("frequency")), QStringLiteral("3"));   // its documents
}

TEST_F(GraphExportTest, DiagramWritesInternalThenStrongExternalLinksAsChosen)
{
    const auto clusters = readClustersFile(clustering("articles×kw.clusters"));
    ASSERT_TRUE(clusters);
    const QList<QStringList> nodes = tabRows(diagramNodesFile(indexation, *clusters));
    // One node per cluster term with the cluster label as its Role; zeta, in no cluster, is
    // absent. Here "gamma" and "Gamma" are two nodes.
    EXPECT_EQ(nodes, rowsOf({{"Id", "Label", "Role"},
                                         {"alpha", "alpha", "cluster_alpha"},
                                         {"beta", "beta", "cluster_alpha"},
                                         {"Gamma", "Gamma", "cluster_alpha"},
                                         {"delta", "delta", "cluster_gamma"},
                                         {"epsilon", "epsilon", "cluster_gamma"},
                                         {"gamma", "gamma", "cluster_gamma"}}));
    const QList<QStringList> internal = rowsOf({{"alpha", "beta", "undirected", "internal", "1000"},
                                         {"alpha", "Gamma", "undirected", "internal", "800"},
                                         {"gamma", "epsilon", "undirected", "internal", "200"},
                                         {"delta", "epsilon", "undirected", "internal", "120"}});
    // External links are written from each cluster's side, so beta–gamma and Gamma–delta appear
    // once from each cluster.
    const QList<QStringList> towardClusters = rowsOf({{"beta", "gamma", "undirected", "external", "500"},
                                               {"Gamma", "delta", "undirected", "external", "200"},
                                               {"gamma", "beta", "undirected", "external", "500"},
                                               {"delta", "Gamma", "undirected", "external", "200"}});
    const struct
    {
        ExternalLinks links;
        QList<QStringList> external;
        std::size_t gexfNodes;
        // Six GEXF edges for TowardClusters: four internal links and two cluster-to-cluster links,
        // each written once although the text file holds both directions. All adds zeta and
        // epsilon–zeta, giving 7 and 7.
        std::size_t gexfEdges;   // a link between two clusters once
    } cases[] = {
        {ExternalLinks::TowardClusters, towardClusters, 6, 6},
        {ExternalLinks::All, towardClusters + rowsOf({{"epsilon", "zeta", "undirected", "external", "40"}}), 7, 7},
    };
    for (const auto &c : cases) {
        const QList<QStringList> edges = tabRows(diagramEdgesFile(indexation, *clusters, c.links));
        EXPECT_EQ(edges, QList<QStringList>{kEdgesHeader} + internal + c.external);
        const CheckedGexf gexf = checkGexf(gexfBytes(diagramGraph(indexation, *clusters, c.links), QStringLiteral("2026-12-15")));
        expectValidGexf(gexf);
        EXPECT_EQ(gexf.nodes.size(), c.gexfNodes);
        EXPECT_EQ(gexf.edges.size(), c.gexfEdges);
        // The diagram GEXF keeps gamma (cluster 2) and Gamma (cluster 1) as separate nodes.
        ASSERT_TRUE(gexf.node(QStringLiteral("gamma")) && gexf.node(QStringLiteral("Gamma")));
        EXPECT_EQ(gexf.node(QStringLiteral("gamma"))->value(QStringLiteral("cluster")), QStringLiteral("2"));
        EXPECT_EQ(gexf.node(QStringLiteral("Gamma"))->value(QStringLiteral("cluster")), QStringLiteral("1"));
    }

    QString error;
    const auto files = writeDiagramExport(indexation, ExternalLinks::TowardClusters, &error);
    ASSERT_TRUE(files) << error.toStdString();
    // Here the first file is the nodes file and the second the edges file, the reverse of the pair
    // and relation exports.
    EXPECT_EQ(files->first, clustering("articles×kw.DSNodes.csv"));
    EXPECT_EQ(files->second, clustering("articles×kw.DSEdges.csv"));
    EXPECT_EQ(files->gexf, clustering("articles×kw.DS.gexf"));
    // Nine rows: the header, the four internal links and the four links toward clusters.
    EXPECT_EQ(tabFileRows(files->second).size(), 9);
}

TEST_F(GraphExportTest, AFieldNeverAnalysedHasNoIndexationAndOnlyAnalysedFieldsAreClusterFields)
{
    EXPECT_FALSE(openGraphIndexation(project, corpusPath, QStringLiteral("auteurs")));
    EXPECT_EQ(clusterFieldsOf(project, corpusPath), texts({"kw"}));
}

TEST_F(GraphExportTest, AFileThatCannotBeCreatedEndsTheExportWithTheSystemsReason)
{
    // A folder in the place of the edges file.
    ASSERT_TRUE(QDir().mkpath(clustering("articles×kw.Paires.Edges.csv")));
    QString error;
    EXPECT_FALSE(writePairsExport(indexation, readGraphPairs(indexation), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("articles×kw.Paires.Edges.csv"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(clustering("articles×kw.Paires.Nodes.csv")));
}

TEST(GexfSpellsTest, ConsecutivePeriodsMakeOneSpell)
{
    const struct
    {
        std::vector<int> periods;
        std::vector<std::pair<int, int>> spells;
    } cases[] = {
        {{1, 2, 4}, {{1, 2}, {4, 4}}},
        {{1, 2, 3}, {{1, 3}}},
        {{2, 5, 6, 9}, {{2, 2}, {5, 6}, {9, 9}}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<int, int>> spells;
        for (const GexfSpell &spell : spellsOfPeriods(c.periods))
            spells.emplace_back(spell.start, spell.end);
        EXPECT_EQ(spells, c.spells);
    }
}

// The checks catch each fault the schema forbids: a file made wrong on purpose fails with the
// fault named.
TEST(GexfCheckTest, EachSchemaFaultIsCaught)
{
    const QString good = QStringLiteral(
        "<?xml version=\"1.0\"?><gexf xmlns=\"http://gexf.net/1.3\" version=\"1.3\"><meta><creator>t</creator></meta>"
        "<graph defaultedgetype=\"undirected\" mode=\"dynamic\" timeformat=\"integer\">"
        "<attributes class=\"node\" mode=\"dynamic\"><attribute id=\"c\" title=\"cluster\" type=\"integer\"/></attributes>"
        "<nodes count=\"2\"><node id=\"a\" label=\"a\"><attvalues><attvalue for=\"c\" value=\"1\" start=\"1\" end=\"1\"/></attvalues>"
        "<spells><spell start=\"1\" end=\"2\"/><spell start=\"4\" end=\"4\"/></spells></node><node id=\"b\" label=\"b\"/></nodes>"
        "<edges count=\"1\"><edge id=\"0\" source=\"a\" target=\"b\" weight=\"2.5\"/></edges></graph></gexf>");
    // The unaltered file must pass first, so each fault below is the only thing wrong in its copy.
    EXPECT_TRUE(checkGexf(good.toUtf8()).errors.isEmpty()) << checkGexf(good.toUtf8()).errors.join(u'\n').toStdString();
    const struct
    {
        const char *fault;
        const char *from;
        const char *to;
        const char *named;
    } faults[] = {
        {"namespace", "http://gexf.net/1.3\"", "http://gexf.net/1.2draft\"", "namespace"},
        {"version", "version=\"1.3\"", "version=\"1.2\"", "version"},
        {"node id twice", "<node id=\"b\"", "<node id=\"a\"", "used twice"},
        {"edge to a missing node", "target=\"b\"", "target=\"z\"", "no node \"z\""},
        {"undeclared attribute", "for=\"c\"", "for=\"k\"", "undeclared"},
        {"value not of its type", "value=\"1\"", "value=\"un\"", "not a integer"},
        {"weight not a number", "weight=\"2.5\"", "weight=\"lourd\"", "not a number"},
        {"spells out of order", "<spell start=\"4\" end=\"4\"/>", "<spell start=\"2\" end=\"3\"/>", "not after"},
        {"spell ending before it starts", "<spell start=\"1\" end=\"2\"/>", "<spell start=\"2\" end=\"1\"/>", "before it starts"},
        {"time in a static graph", "mode=\"dynamic\" timeformat=\"integer\"", "mode=\"static\"", "static graph"},
        {"wrong node count", "<nodes count=\"2\">", "<nodes count=\"3\">", "count 3"},
        {"edges before nodes", "<nodes count=\"2\">", "<edges/><nodes count=\"2\">", "unexpected <edges>"},
        {"edge type", "weight=\"2.5\"", "weight=\"2.5\" type=\"both\"", "type \"both\""},
    };
    for (const auto &f : faults) {
        QString bad = good;
        // Checking that the text to replace exists keeps a replacement that matches nothing from
        // silently testing the good file.
        ASSERT_TRUE(bad.contains(QString::fromUtf8(f.from))) << f.fault;
        bad.replace(QString::fromUtf8(f.from), QString::fromUtf8(f.to));
        const QStringList errors = checkGexf(bad.toUtf8()).errors;
        EXPECT_TRUE(errors.join(u'\n').contains(QString::fromUtf8(f.named))) << f.fault << ": " << errors.join(u'\n').toStdString();
    }
}

} // namespace
