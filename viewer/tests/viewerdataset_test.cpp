// The Viewer's data set model: medians, the data set file, the documents page list, look-ups,
// and a whole load of a data set made by a real analysis run.
#include <gtest/gtest.h>

#include <QFile>

#include "app/feedback.h"
#include "app/projet.h"
#include "corpus/xmldocvx.h"
#include "process/processrun.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"
#include "viewer/viewerdataset.h"

namespace {

// Slot 0 is an empty cluster, matching 1-based cluster numbers, and each position appends one
// cluster. A single {7, 3} yielding medians 7 and 3 shows mapExtremes leaves slot 0 out.
std::vector<TCluster> clustersAt(const std::vector<std::pair<int32_t, int32_t>> &positions)
{
    std::vector<TCluster> clusters(1);
    for (const auto &[centrality, density] : positions) {
        TCluster cluster;
        cluster.centrality = centrality;
        cluster.density = density;
        clusters.push_back(cluster);
    }
    return clusters;
}

// Two clusters give (10 + 20) / 2 = 15 and (5 + 8) / 2 = 6, truncated from 6.5. For four clusters
// the centralities sort to 1, 2, 3, 4, giving (2 + 3) / 2 = 2, and the densities sort to 1, 2, 4,
// 7, giving (2 + 4) / 2 = 3.
TEST(MedianTest, MiddleValueOrTruncatedMeanOfTheTwoMiddleOnes)
{
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> positions;
        int32_t medianCentrality;
        int32_t medianDensity;
    };
    const Case cases[] = {
        { { { 7, 3 } }, 7, 3 },                                   // one cluster: its own values
        { { { 10, 5 }, { 20, 8 } }, 15, 6 },                      // two: truncated mean
        { { { 30, 1 }, { 10, 5 }, { 20, 9 } }, 20, 5 },           // odd: the middle, whatever the order
        { { { 4, 1 }, { 1, 2 }, { 3, 4 }, { 2, 7 } }, 2, 3 },    // even: (2 + 3) div 2, (2 + 4) div 2
    };
    for (const Case &c : cases) {
        const MapExtremes extremes = mapExtremes(clustersAt(c.positions));
        EXPECT_EQ(extremes.medianCentrality, c.medianCentrality);
        EXPECT_EQ(extremes.medianDensity, c.medianDensity);
    }
    // Minima and maxima come from the clusters in any input order.
    const MapExtremes spread = mapExtremes(clustersAt({ { 30, 1 }, { 10, 5 }, { 20, 9 } }));
    EXPECT_EQ(spread.minCentrality, 10);
    EXPECT_EQ(spread.maxCentrality, 30);
    EXPECT_EQ(spread.minDensity, 1);
    EXPECT_EQ(spread.maxDensity, 9);
}

// Key 3 missing stops the first case before key 4, and an empty key 2 stops the second. Eleven
// keys are cut to ten. The \xD7 byte in the file must come back as the × character in period
// names.
TEST(DataSetFileTest, PeriodsRunFromKey1ToTheFirstMissingOrEmptyKeyTenAtMost)
{
    ScopedUserDir dir;
    const QString file = dir.path() + QStringLiteral("set.tavviewer");
    struct Case
    {
        QByteArray keys;
        QStringList periods;
    };
    QByteArray eleven;
    QStringList ten;
    for (int k = 1; k <= 11; ++k) {
        eleven += QByteArray::number(k) + "=p" + QByteArray::number(k) + "\r\n";
        if (k <= 10)
            ten << QStringLiteral("p%1").arg(k);
    }
    const Case cases[] = {
        { "1=a\xD7x\r\n2=b\xD7x\r\n4=d\xD7x\r\n", { QStringLiteral("a×x"), QStringLiteral("b×x") } },
        { "1=a\r\n2=\r\n3=c\r\n", { QStringLiteral("a") } },
        { eleven, ten },
    };
    for (const Case &c : cases) {
        // The same file is rewritten for each case, under the same header and the same visu key.
        writeWholeFile(file, "[Jeu Tavirene Viewer]\r\nvisu=VXV_x.csv\r\n" + c.keys);
        const DataSetFileContents contents = readDataSetFile(file);
        EXPECT_EQ(contents.visu, QStringLiteral("VXV_x.csv"));
        EXPECT_EQ(contents.periods, c.periods);
    }
}

// Descriptor 0 is an empty placeholder, and each descriptor's third field is its cluster, 0 for
// none (LONE). Cluster 1 holds BETA then ALPHA, and cluster 2 holds GAMMA then DELTA; slot 0 stays
// unused.
TViewerPeriod smallPeriod()
{
    TViewerPeriod period;
    period.descriptors = { {}, { QStringLiteral("ALPHA;"), 9, 1 }, { QStringLiteral("BETA;"), 7, 1 },
                           { QStringLiteral("GAMMA;"), 5, 2 }, { QStringLiteral("DELTA;"), 4, 2 },
                           { QStringLiteral("LONE;"), 2, 0 } };
    period.clusters.resize(3);
    period.clusters[1].terms[0] = 2;
    period.clusters[1].terms[1] = 1;
    period.clusters[1].termCount = 2;
    period.clusters[2].terms[0] = 3;
    period.clusters[2].terms[1] = 4;
    period.clusters[2].termCount = 2;
    period.sortedWords = clusterWords(period.clusters, period.descriptors);
    return period;
}

// Sorted words are the clustered descriptors in alphabetical order without semicolons, so LONE is
// absent. An index past the end displays an empty string, and 0 means not found, as with the
// prefix DELT. The name of cluster 1 is its first term, BETA.
TEST(ViewerPeriodTest, WordsAreShownWithoutTheirClosingSemicolonAndFoundWithIt)
{
    const TViewerPeriod period = smallPeriod();
    EXPECT_EQ(period.sortedWords, (QStringList{ QStringLiteral("ALPHA"), QStringLiteral("BETA"), QStringLiteral("DELTA"),
                                                QStringLiteral("GAMMA") }));
    EXPECT_EQ(period.displayWord(3), QStringLiteral("GAMMA"));
    EXPECT_EQ(period.displayWord(9), QString());
    EXPECT_EQ(period.findDescriptor(QStringLiteral("DELTA")), 4);
    EXPECT_EQ(period.findDescriptor(QStringLiteral("DELT")), 0);
    EXPECT_EQ(period.clusterName(1), QStringLiteral("BETA"));
    EXPECT_EQ(period.clusterOfDescriptor(4), 2);
    EXPECT_EQ(period.clusterOfDescriptor(5), 0);
    EXPECT_TRUE(period.wordInClusters(QStringLiteral("ALPHA")));
    EXPECT_FALSE(period.wordInClusters(QStringLiteral("LONE")));
}

// Duplicates collapse and semicolons go. Words in a cluster (ALPHA, GAMMA) gain ">>". LONE, known
// but unclustered, and ZETA, unknown to the period, stay plain.
TEST(DocumentsPageTest, EveryDescriptorOnceSortedAndMarkedWhenInACluster)
{
    const std::vector<TViewerPeriod> periods { smallPeriod() };
    const QStringList stored { QStringLiteral("LONE;"), QStringLiteral("GAMMA;"), QStringLiteral("ALPHA;"),
                               QStringLiteral("LONE;"), QStringLiteral("GAMMA;"), QStringLiteral("ZETA;") };
    EXPECT_EQ(buildDocumentsPageDescriptors(stored, periods),
              (QStringList{ QStringLiteral("ALPHA>>"), QStringLiteral("GAMMA>>"), QStringLiteral("LONE"),
                            QStringLiteral("ZETA") }));
}

// A real analysis of a small corpus: three topics of five terms in 150 documents, one term alone
// in every tenth document; the run compiles it as a data set of two periods.
class WholeLoadTest : public ::testing::Test
{
protected:
    // Runs the whole analysis on field kw and requires a zero result, printing any messages if it
    // fails. Then messages are cleared so each test sees only its own.
    void SetUp() override
    {
        project = makeTopicProject(userDir.path());
        const QString corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        TopicCorpusShape shape;
        shape.loneTermEveryTenth = true;
        ASSERT_TRUE(writeTopicCorpus(corpusPath, shape));

        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpusPath;
        request.field = QStringLiteral("kw");
        ASSERT_EQ(runProcess(request, silentProgress(), messages), 0) << messages.texts.join(u'\n').toStdString();
        messages = RecordedMessages();
    }

    // Declared first, so it is built before project uses its path and destroyed last.
    ScopedUserDir userDir;
    TProjet project;
    RecordedMessages messages;
};

// Each period must have three clusters, 150 images (one per document) and 15 sorted words (three
// topics of five terms).
TEST_F(WholeLoadTest, OpensEveryPeriodWithItsClustersDescriptorsImagesAndLists)
{
    TViewerDataSet dataSet;
    ASSERT_TRUE(dataSet.open(project, QStringLiteral("VXV_kw.tavviewer"), messages, silentProgress()));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
    ASSERT_EQ(dataSet.periodCount(), 2);
    EXPECT_EQ(dataSet.dynamicsFileName(), project.folderClustering + QStringLiteral("VXV_kw.csv"));
    EXPECT_TRUE(QFile::exists(dataSet.dynamicsFileName()));

    for (const TViewerPeriod &period : dataSet.periods()) {
        EXPECT_EQ(period.indexation, QStringLiteral("articles×kw"));
        EXPECT_EQ(period.corpusName, QStringLiteral("articles"));
        EXPECT_EQ(period.fieldName, QStringLiteral("kw"));
        EXPECT_TRUE(period.clustersLoaded);
        ASSERT_EQ(period.clusterCount(), 3);
        EXPECT_EQ(period.images.count(), 150);
        EXPECT_EQ(period.sortedWords.size(), 15);
        // Every cluster is one topic: its name and its words share the topic's prefix.
        for (int k = 1; k <= 3; ++k) {
            // The topic prefix is the cluster name without its last character, and every term of
            // that cluster must start with it.
            const QString topic = period.clusterName(k).left(period.clusterName(k).size() - 1);
            for (int slot = 0; slot < period.clusters[k].termCount; ++slot)
                EXPECT_TRUE(period.displayWord(period.clusters[k].terms[slot]).startsWith(topic));
        }
        EXPECT_LE(period.extremes.minCentrality, period.extremes.medianCentrality);
        EXPECT_LE(period.extremes.medianDensity, period.extremes.maxDensity);
    }
    EXPECT_EQ(dataSet.indexFields(), (QStringList{ QStringLiteral("index_auteurs"), QStringLiteral("index_kw") }));
    const QStringList &descriptors = dataSet.documentsPageDescriptors();
    EXPECT_TRUE(descriptors.contains(QStringLiteral("alpha1>>")));
    EXPECT_TRUE(descriptors.contains(QStringLiteral("seul9")));
    // Thirty descriptors, of which the 15 clustered ones are marked ">>". The label must report
    // the same count.
    EXPECT_EQ(descriptors.size(), 15 + 15);
    EXPECT_EQ(dataSet.documentsPageLabel(), QStringLiteral("Lexique complet: 30 descripteurs"));

    // After release the model is closed and the documents page list is empty.
    dataSet.release();
    EXPECT_FALSE(dataSet.isOpen());
    EXPECT_TRUE(dataSet.documentsPageDescriptors().isEmpty());
}

// A cancel between two periods leaves nothing half loaded; the same model opens again whole.
TEST_F(WholeLoadTest, ACancelBetweenPeriodsLeavesTheModelEmpty)
{
    // Records the last reported position and asks to cancel once it reaches 1, that is after the
    // first period has loaded.
    struct CancelAfterFirstPeriod : ProgressSink
    {
        qint64 loaded = 0;
        void setPosition(qint64 position) override { loaded = position; }
        bool cancelRequested() override { return loaded >= 1; }
    } cancelling;
    TViewerDataSet dataSet;
    EXPECT_FALSE(dataSet.open(project, QStringLiteral("VXV_kw.tavviewer"), messages, cancelling));
    // A position of exactly 1 shows loading stopped at the first check after period one.
    EXPECT_EQ(cancelling.loaded, 1);
    EXPECT_FALSE(dataSet.isOpen());
    EXPECT_TRUE(dataSet.documentsPageDescriptors().isEmpty());
    // A fresh open with silent progress loads both periods, so the cancel left no state behind.
    ASSERT_TRUE(dataSet.open(project, QStringLiteral("VXV_kw.tavviewer"), messages, silentProgress()));
    EXPECT_EQ(dataSet.periodCount(), 2);
}

// Period 1 names a clustering with no .clusters file. The open still succeeds with two periods and
// one Error message naming that path. Period 0 stays unloaded with no clusters, while period 1 has
// three.
TEST_F(WholeLoadTest, APeriodWithoutClustersIsReportedAndTheOthersLoad)
{
    const QString file = project.folderClustering + QStringLiteral("partial.tavviewer");
    writeWholeFile(file, "[Jeu Tavirene Viewer]\r\nvisu=VXV_kw.csv\r\n1=absent\xD7kw\r\n2=articles\xD7kw\r\n");
    TViewerDataSet dataSet;
    ASSERT_TRUE(dataSet.open(project, file, messages, silentProgress()));
    ASSERT_EQ(dataSet.periodCount(), 2);
    EXPECT_EQ(messages.texts, QStringList{ QStringLiteral("Erreur accès au fichier ") + project.folderClustering
                                           + QStringLiteral("absent×kw.clusters") });
    EXPECT_EQ(messages.kinds.value(0), UserMessages::Kind::Error);
    EXPECT_FALSE(dataSet.periods()[0].clustersLoaded);
    EXPECT_EQ(dataSet.periods()[0].clusterCount(), 0);
    EXPECT_EQ(dataSet.periods()[1].clusterCount(), 3);
}

} // namespace
