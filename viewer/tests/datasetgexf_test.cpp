// A viewer data set as one dynamic GEXF graph: nodes and links exist in the periods that hold
// them, with their values period by period, and the file passes the GEXF 1.3 checks.
#include <gtest/gtest.h>

#include <QFile>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "process/processrun.h"
#include "process/tests/gexfcheck.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"
#include "viewer/datasetgexf.h"

namespace {

// Slot 0 of the descriptors and of the clusters is a placeholder, so descriptors are numbered from
// 1 like the term numbers in clusterOf, and clusters are numbered from 1 like the "cluster"
// values. Each word gets the ";" of an index entry, and the graph names its node without it.
TViewerPeriod periodOf(const char *indexation, std::initializer_list<std::pair<const char *, int>> words,
                       std::vector<TCluster> clusters)
{
    TViewerPeriod period;
    period.indexation = QString::fromUtf8(indexation);
    period.descriptors.resize(1);
    for (const auto &[word, freq] : words)
        period.descriptors.push_back({QString::fromUtf8(word) + u';', freq, 0});
    period.clusters.resize(1);
    period.clusters.insert(period.clusters.end(), clusters.begin(), clusters.end());
    return period;
}

// The term numbers fill the cluster's slots from the first, and termCount says how many are used.
TCluster clusterOf(std::vector<int32_t> terms, int32_t centrality, int32_t density, std::vector<TLienInterne> internal,
                   std::vector<TLienExt> external = {})
{
    TCluster cluster;
    std::copy(terms.begin(), terms.end(), cluster.terms.begin());
    cluster.termCount = int32_t(terms.size());
    cluster.centrality = centrality;
    cluster.density = density;
    cluster.internalLinks = std::move(internal);
    cluster.externalLinks = std::move(external);
    return cluster;
}

std::vector<std::pair<int, int>> spells(const CheckedGexf::Element &element)
{
    std::vector<std::pair<int, int>> list;
    for (const auto &spell : element.spells)
        list.emplace_back(spell.start, spell.end);
    return list;
}

// Values of one attribute as (period, value), in file order.
std::vector<std::pair<int, QString>> valuesOf(const CheckedGexf::Element &element, const char *title)
{
    std::vector<std::pair<int, QString>> list;
    const auto values = element.values.values(QString::fromUtf8(title));
    for (const auto &value : values) {
        EXPECT_EQ(value.start, value.end);
        list.emplace_back(value.start, value.value);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Matches the pair in either direction and gives null when no edge joins them.
const CheckedGexf::Element *edgeBetween(const CheckedGexf &gexf, const char *a, const char *b)
{
    for (const auto &edge : gexf.edges)
        if ((edge.source == QLatin1String(a) && edge.target == QLatin1String(b))
            || (edge.source == QLatin1String(b) && edge.target == QLatin1String(a)))
            return &edge;
    return nullptr;
}

// Three periods: alpha and beta cluster together in periods 1 and 2 ("ALPHA" in period 2),
// gamma and delta in periods 1 and 3; a strong link joins beta and gamma in period 1, seen
// from both clusters.
TEST(DataSetGexfTest, NodesAndLinksLiveInThePeriodsThatHoldThem)
{
    // Period 1 holds external link 2–3 (beta–gamma) from cluster 1 and 3–2 from cluster 2, plus a
    // link from delta to term 9, which period 1 does not have. Period 3 lists gamma as term 2 and
    // delta as term 1 in cluster 1, hence gamma's cluster value 1 there.
    const std::vector<TViewerPeriod> periods = {
        periodOf("a×kw", {{"alpha", 10}, {"beta", 8}, {"gamma", 6}, {"delta", 5}},
                 {clusterOf({1, 2}, 10, 50, {{1, 2, 900}}, {{2, 3, 300, 1, 2}}),
                  clusterOf({3, 4}, 5, 20, {{3, 4, 700}}, {{3, 2, 300, 1, 1}, {4, 9, 50, 1, 0}})}),
        periodOf("b×kw", {{"ALPHA", 12}, {"beta", 9}}, {clusterOf({1, 2}, 7, 7, {{1, 2, 850}})}),
        periodOf("c×kw", {{"delta", 4}, {"gamma", 3}}, {clusterOf({2, 1}, 3, 3, {{2, 1, 650}})}),
    };
    // gexfBytes turns the graph into file bytes with the given date string; checkGexf parses them
    // and lists in errors whatever fails the GEXF 1.3 checks.
    const CheckedGexf gexf = checkGexf(gexfBytes(dataSetGraph(periods), QStringLiteral("2026-12-15")));
    ASSERT_TRUE(gexf.errors.isEmpty()) << gexf.errors.join(u'\n').toStdString();
    EXPECT_TRUE(gexf.dynamic);
    // "ALPHA" of period 2 is the same node as "alpha" of period 1, so four words over three
    // periods give four nodes.
    ASSERT_EQ(gexf.nodes.size(), 4u);

    const auto *alpha = gexf.node(QStringLiteral("alpha"));
    const auto *gamma = gexf.node(QStringLiteral("gamma"));
    ASSERT_TRUE(alpha && gamma);
    EXPECT_EQ(spells(*alpha), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(spells(*gamma), (std::vector<std::pair<int, int>>{{1, 1}, {3, 3}}));
    EXPECT_EQ(valuesOf(*alpha, "frequency"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("10")}, {2, QStringLiteral("12")}}));
    // The quadrant follows the cluster's centrality and density in each period: 10 and 50 give 1
    // in period 1, while 7 and 7 give 4 in period 2.
    EXPECT_EQ(valuesOf(*alpha, "quadrant"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("1")}, {2, QStringLiteral("4")}}));
    EXPECT_EQ(valuesOf(*gamma, "cluster"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("2")}, {3, QStringLiteral("1")}}));
    EXPECT_EQ(valuesOf(*gamma, "period"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("a×kw")}, {3, QStringLiteral("c×kw")}}));

    ASSERT_EQ(gexf.edges.size(), 3u);   // the external link once, its unclustered end left out
    const auto *alphaBeta = edgeBetween(gexf, "alpha", "beta");
    const auto *gammaDelta = edgeBetween(gexf, "gamma", "delta");
    const auto *betaGamma = edgeBetween(gexf, "beta", "gamma");
    ASSERT_TRUE(alphaBeta && gammaDelta && betaGamma);
    EXPECT_EQ(spells(*alphaBeta), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(valuesOf(*alphaBeta, "weight"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("900")}, {2, QStringLiteral("850")}}));
    // The edge's own weight is 850, the value of period 2, not period 1's 900.
    EXPECT_EQ(alphaBeta->weight, 850);
    EXPECT_EQ(spells(*gammaDelta), (std::vector<std::pair<int, int>>{{1, 1}, {3, 3}}));
    EXPECT_EQ(valuesOf(*betaGamma, "link"), (std::vector<std::pair<int, QString>>{{1, QStringLiteral("external")}}));
}

// A real run compiles its corpus as periods 1 and 2: every term lives through both.
TEST(DataSetGexfTest, TheDataSetOfARunExportsBesideItsFile)
{
    ScopedUserDir userDir;
    const TProjet project = makeTopicProject(userDir.path());
    QString failure;
    ASSERT_TRUE(analyseTopicCorpus(project, &failure)) << failure.toStdString();
    RecordedMessages messages;

    QString error;
    // The file goes to the clustering folder under the data set's name, with ".gexf" in place of
    // ".tavviewer".
    const auto written = exportDataSetGexf(project, QStringLiteral("VXV_kw.tavviewer"), messages, &error);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(*written, project.folderClustering + QStringLiteral("VXV_kw.gexf"));
    const CheckedGexf gexf = checkGexf(readFileBytes(*written));
    ASSERT_TRUE(gexf.errors.isEmpty()) << gexf.errors.join(u'\n').toStdString();
    EXPECT_EQ(gexf.nodes.size(), 15u);   // three topics of five terms
    EXPECT_FALSE(gexf.edges.empty());
    for (const auto &node : gexf.nodes)
        EXPECT_EQ(spells(node), (std::vector<std::pair<int, int>>{{1, 2}})) << node.id.toStdString();

    // A data set file that is not there gives no path.
    EXPECT_FALSE(exportDataSetGexf(project, QStringLiteral("absent.tavviewer"), messages, &error));
}

} // namespace
