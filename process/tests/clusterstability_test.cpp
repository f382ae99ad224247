// Cluster stability by drawing the documents again: a cluster that many documents support forms
// again in almost every draw, one that rests on two documents seldom does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/feedback.h"
#include "app/projet.h"
#include "process/clusterstability.h"
#include "process/runrecord.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"

namespace {

// Settings shared by these tests. minoc 3 is the occurrence count the field texts are built to
// reach.
ProcessSettings expertSettings()
{
    ProcessSettings settings;
    settings.mode = ProcessMode::Expert;
    settings.minoc = 3;
    settings.mincooc = 2;
    settings.mindesc = 4;
    settings.maxdesc = 10;
    return settings;
}

// Three topics of five terms over 150 documents (four of a topic's terms each), and one small
// topic whose four terms only two documents hold together; each of its terms also stands alone
// in one more document, which lifts it to the three occurrences a descriptor needs.
std::vector<QString> fieldTexts()
{
    const QStringList topics { QStringLiteral("ALPHA"), QStringLiteral("BETA"), QStringLiteral("GAMMA") };
    std::vector<QString> texts;
    // Document d takes topic d mod 3 and leaves out term (d / 3) mod 5 + 1. Each topic therefore
    // has 50 documents and each of its terms appears in 40; document 7, for example, is
    // BETA1;BETA2;BETA4;BETA5;.
    for (int d = 0; d < 150; ++d) {
        QStringList terms;
        for (int t = 1; t <= 5; ++t)
            if (t != (d / 3) % 5 + 1)
                terms << topics[d % 3] + QString::number(t);
        texts.push_back(terms.join(u';') + u';');
    }
    // Together with the four single-term documents below, the texts number 156.
    texts.push_back(QStringLiteral("RARE1;RARE2;RARE3;RARE4;"));
    texts.push_back(QStringLiteral("RARE1;RARE2;RARE3;RARE4;"));
    for (int t = 1; t <= 4; ++t)
        texts.push_back(QStringLiteral("RARE%1;").arg(t));
    return texts;
}

// Numbers the clusters from 1 in the order the in-memory build returns them, and copies their
// terms and quadrant.
std::vector<ClusterSummary> originalClusters(const std::vector<QString> &texts)
{
    const std::vector<QStringView> views(texts.begin(), texts.end());
    std::vector<ClusterSummary> summaries;
    for (const BuiltCluster &cluster : buildClustersInMemory(views, expertSettings())) {
        ClusterSummary summary;
        summary.number = int32_t(summaries.size()) + 1;
        summary.terms = cluster.terms;
        summary.quadrant = cluster.quadrant;
        summaries.push_back(summary);
    }
    return summaries;
}

} // namespace

TEST(ClusterStability, ManyDocumentsMakeAStableClusterAndTwoAnUnstableOne)
{
    const std::vector<QString> texts = fieldTexts();
    const std::vector<ClusterSummary> original = originalClusters(texts);
    // One cluster for each of the three topics, plus the RARE one.
    ASSERT_EQ(original.size(), 4u);
    // 100 draws with seed 7. The same arguments are reused below to check that the figures repeat.
    const auto table = measureStability(original, texts, expertSettings(), 100, 7, silentProgress());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->clusters.size(), original.size());
    for (std::size_t c = 0; c < original.size(); ++c) {
        const ClusterStability &stability = table->clusters[c];
        SCOPED_TRACE(original[c].terms.join(u' ').toStdString());
        EXPECT_EQ(stability.cluster, original[c].number);
        // The RARE cluster rests on two documents, so it reforms in fewer draws than kStableShare
        // asks.
        if (original[c].terms.first().startsWith(QLatin1String("RARE"))) {
            EXPECT_LT(stability.reformedShare, kStableShare);
        } else {
            EXPECT_GE(stability.reformedShare, 0.95);
            EXPECT_GE(stability.meanJaccard, 0.95);
        }
    }

    // The same seed gives the same figures, which the file keeps.
    const auto again = measureStability(original, texts, expertSettings(), 100, 7, silentProgress());
    ASSERT_TRUE(again);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("a.stability"));
    QString error;
    // The table from the second run with the same seed is written, read back and compared with the
    // first run's table. The check therefore covers both repeatability and the file.
    ASSERT_TRUE(writeStabilityFile(file, *again, &error)) << error.toStdString();
    const auto read = readStabilityFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->replicates, 100);
    EXPECT_EQ(read->seed, 7u);
    ASSERT_EQ(read->clusters.size(), table->clusters.size());
    for (std::size_t c = 0; c < table->clusters.size(); ++c) {
        EXPECT_DOUBLE_EQ(read->clusters[c].reformedShare, table->clusters[c].reformedShare);
        // meanJaccard is compared only to 1e-4, so the file may keep it less precisely than the
        // two shares.
        EXPECT_NEAR(read->clusters[c].meanJaccard, table->clusters[c].meanJaccard, 1e-4);
        EXPECT_DOUBLE_EQ(read->clusters[c].sameQuadrantShare, table->clusters[c].sameQuadrantShare);
    }
}

TEST(ClusterStability, AStopLeavesNoTable)
{
    // A sink that asks to cancel every time it is checked.
    class StopAtOnce : public ProgressSink
    {
    public:
        bool cancelRequested() override { return true; }
    } stop;
    const std::vector<QString> texts = fieldTexts();
    // Even with 1000 draws asked for, a cancel seen at once yields no table rather than a partial
    // one.
    EXPECT_FALSE(measureStability(originalClusters(texts), texts, expertSettings(), 1000, 1, stop));
}

TEST(ClusterStability, TheWholeCorpusBuiltInMemoryGivesTheStoredClustersAndAnIndexationIsMeasuredFromItsCorpus)
{
    ScopedUserDir userDir;
    const TProjet project = makeTopicProject(userDir.path());
    const QString corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
    ASSERT_TRUE(writeTopicCorpus(corpusPath));
    ProcessRunRequest request { project, corpusPath, QStringLiteral("kw"), expertSettings() };
    // mindesc is lowered to 3. The in-memory build below reuses request.settings, so both runs use
    // the same value.
    request.settings.mindesc = 3;
    RecordedMessages messages;
    ASSERT_EQ(runProcess(request, silentProgress(), messages), 0) << messages.texts.join(u'\n').toStdString();
    // The stored results are named after the corpus base name and the field, joined by ×.
    const auto stored = clusterSummaries(project, QStringLiteral("articles×kw"));
    ASSERT_TRUE(stored);
    // The run keeps its settings and figures beside its results.
    const auto record = readRunRecord(runRecordFileName(project, QStringLiteral("articles×kw")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->settings.mode, ProcessMode::Expert);
    EXPECT_EQ(record->settings.minoc, 3);
    EXPECT_EQ(record->settings.mindesc, 3);
    EXPECT_EQ(record->figures.documents, 150);
    EXPECT_EQ(record->figures.clusters, int32_t(stored->size()));
    EXPECT_EQ(record->field, QStringLiteral("kw"));

    // Every draw of the whole corpus without repeats would be the analysis itself.
    TXMLdocvx corpus;
    ASSERT_EQ(corpus.openCorpus(corpusPath), TXMLdocvx::OpenOk);
    std::vector<QString> texts;
    // Each document's index_kw value is read in corpus order, from the same field the run indexed.
    while (corpus.nextDocument())
        texts.push_back(corpus.values()[corpus.fieldIndex(QStringLiteral("index_kw"))]);
    const std::vector<QStringView> views(texts.begin(), texts.end());
    const std::vector<BuiltCluster> built = buildClustersInMemory(views, request.settings);
    // Building from those texts must give the stored clusters in the same order and with the same
    // quadrants.
    ASSERT_EQ(built.size(), stored->size());
    for (std::size_t c = 0; c < built.size(); ++c) {
        EXPECT_EQ(built[c].terms, (*stored)[c].terms);
        EXPECT_EQ(built[c].quadrant, (*stored)[c].quadrant);
    }

    QString error;
    // 20 draws with seed 3. The table counts the 150 corpus documents, and a field the corpus
    // lacks must fail and fill the error.
    const auto table = measureIndexationStability(project, corpusPath, QStringLiteral("kw"), request.settings, 20, 3,
                                                  silentProgress(), &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->documents, 150);
    EXPECT_EQ(table->clusters.size(), stored->size());
    EXPECT_FALSE(measureIndexationStability(project, corpusPath, QStringLiteral("absent"), request.settings, 20, 3,
                                            silentProgress(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ClusterStability, TheLogbookPointsOutAClusterRestingOnAHandfulOfDocuments)
{
    // Median 40: 3 documents are fewer than a tenth of it, 4 are not.
    int32_t median = 0;
    // Sizes 50, 40, 60, 3, 4 sort to a median of 40, a tenth of which is 4. Only the 3-document
    // cluster falls below that, and it is reported by its number counted from 1, which is 4.
    EXPECT_EQ(thinlySupportedClusters({ std::vector<int32_t>(50), std::vector<int32_t>(40), std::vector<int32_t>(60),
                                        std::vector<int32_t>(3), std::vector<int32_t>(4) },
                                      &median),
              std::vector<int>({ 4 }));
    EXPECT_EQ(median, 40);

    ScopedUserDir userDir;
    const TProjet project = makeTopicProject(userDir.path());
    const QString corpusPath = project.folderCorpusXML + QStringLiteral("rare.xml");
    {
        TXMLdocvx corpus;
        corpus.addField(QStringLiteral("index_kw"));
        ASSERT_TRUE(corpus.createCorpus(corpusPath));
        // The field texts go in twice, but the second copy skips every RARE text. The topics
        // double their documents while the RARE cluster still rests on the same two.
        for (int copy = 0; copy < 2; ++copy)
            for (const QString &text : fieldTexts()) {
                if (copy == 1 && text.startsWith(QLatin1String("RARE")))
                    continue;
                corpus.values()[0] = text;
                corpus.writeDocument();
            }
        ASSERT_TRUE(corpus.closeCorpus());
    }
    RecordedMessages messages;
    ASSERT_EQ(runProcess({ project, corpusPath, QStringLiteral("kw"), expertSettings() }, silentProgress(), messages), 0)
        << messages.texts.join(u'\n').toStdString();
    QFile logbook(project.folderLog + QStringLiteral("logbook-process.html"));
    ASSERT_TRUE(logbook.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(logbook.readAll());
    // The warning names the flagged cluster after an opening parenthesis, so "(RARE" must appear
    // and "(ALPHA" must not.
    EXPECT_TRUE(html.contains(QStringLiteral("(RARE"))) << "no warning for the cluster of two documents";
    EXPECT_FALSE(html.contains(QStringLiteral("(ALPHA"))) << "a well supported cluster was flagged";
}
