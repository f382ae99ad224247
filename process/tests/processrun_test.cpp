// A whole Process run on a small annotated corpus: stages, result files, tables, logbook, and
// the runs that must stop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/feedback.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "process/clusterresults.h"
#include "process/periods.h"
#include "process/clustersfile.h"
#include "process/processrun.h"
#include "process/tests/topiccorpus.h"
#include "tests/support/testsupport.h"

namespace {

class ProcessRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = makeTopicProject(userDir.path());
        corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        writeCorpus();
    }

    // Every tenth document with one term only; markup characters among the authors.
    void writeCorpus()
    {
        TopicCorpusShape shape;
        shape.loneTermEveryTenth = true;
        shape.authors = [](int d) { return QStringLiteral("auteur%1 & <co>;").arg(d % 4); };
        shape.metadata = {{QStringLiteral("Application"), QStringLiteral("test")}};
        ASSERT_TRUE(writeTopicCorpus(corpusPath, shape));
    }

    int run(ProcessMode mode, int mindesc, int maxdesc)
    {
        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpusPath;
        request.field = QStringLiteral("kw");
        request.settings = { mode, 5, 5, mindesc, maxdesc, true };
        return runProcess(request, silentProgress(), messages, &figures);
    }

    QString logbook() const
    {
        return QString::fromUtf8(readWholeFile(project.folderLog + QStringLiteral("logbook-process.html")));
    }

    ScopedUserDir userDir;
    TProjet project;
    QString corpusPath;
    RecordedMessages messages;
    ProcessRunFigures figures;
    const QString indexation = QStringLiteral("articles×kw");
};

TEST_F(ProcessRunTest, AutoRunWritesEveryResult)
{
    ASSERT_EQ(indexationName(corpusPath, QStringLiteral("kw")), indexation);
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0) << messages.texts.join(u'\n').toStdString();
    EXPECT_EQ(figures.documents, 150);
    EXPECT_EQ(figures.minoc, 2);     // mode "auto" on 150 documents, whatever the sliders say
    EXPECT_EQ(figures.mincooc, 2);
    EXPECT_EQ(figures.clusters, 3);
    EXPECT_EQ(figures.noisyDocuments, 15);

    const QString base = project.folderClustering + indexation;
    EXPECT_EQ(QFile(base + QStringLiteral(".dim")).size(), 150 * 402);
    const QList<QByteArray> matrix = readWholeFile(base + QStringLiteral("-matrix.txt")).split('\n');
    ASSERT_GE(matrix.size(), 3);
    EXPECT_EQ(matrix[0], QByteArray("Matrice articles\xD7kw dimension 15\r"));   // Windows-1252, CR LF
    EXPECT_EQ(matrix.size(), 15 + 2);   // header, names, 14 rows and the empty end
    const auto clusters = readClustersFile(base + QStringLiteral(".clusters"));
    ASSERT_TRUE(clusters);
    ASSERT_EQ(clusters->size(), 3u);

    SqliteDatabase db = openDatabase(dbClustering, project);
    ClusteringStore store(db, indexation);
    const Dictionary dictionary = store.readDescriptors();
    EXPECT_EQ(int(dictionary.size()) - 1, figures.descriptors);
    for (int32_t slot = 0; slot < (*clusters)[0].termCount; ++slot)
        EXPECT_EQ(dictionary[(*clusters)[0].terms[slot]].comp, 1);
    EXPECT_EQ(int(store.readPairs().size()) - 1, figures.pairs);
    const PeriodTrends trends = store.readTrends();
    EXPECT_TRUE(trends.hasNorm);
    EXPECT_GT(trends.norm, 0.0f);
    EXPECT_EQ(trends.rows.size(), 15u + 15u);   // the 15 topic terms and the 15 single terms

    const auto summaries = clusterSummaries(project, indexation);
    ASSERT_TRUE(summaries);
    int attached = 0;
    for (const ClusterSummary &summary : *summaries) {
        EXPECT_EQ(summary.terms.size(), summary.terms.filter(summary.terms.first().left(4)).size());   // one topic each
        attached += summary.documents;
    }
    EXPECT_EQ(attached, 135);

    const QByteArray noisy = readWholeFile(project.folderCorpusXML + QStringLiteral("articleskw_bruyants.xml"));
    const QString header = QStringLiteral("<Documents_bruyants>") + project.folderCorpusXML + indexation + QStringLiteral("xml<");
    EXPECT_TRUE(noisy.contains(header.toUtf8()));
    EXPECT_EQ(noisy.count("<article>"), 15);
    EXPECT_TRUE(QFile::exists(project.folderClustering + QStringLiteral("VXV_kw.tavviewer")));
    const QString csv = QString::fromLatin1(readWholeFile(project.folderClustering + QStringLiteral("VXV_kw.csv")));
    const QStringList csvLines = csv.split(QStringLiteral("\r\n"));
    ASSERT_GT(csvLines.size(), 10);
    // A period compared with itself: a link of 1 up to the 32-bit floating point.
    ASSERT_TRUE(csvLines[7].startsWith(QStringLiteral("Liens globaux;;")) && csvLines[7].endsWith(QStringLiteral(";;")));
    EXPECT_NEAR(csvLines[7].mid(15).chopped(2).toDouble(), 1.0, 1e-6) << csvLines[7].toStdString();
    EXPECT_EQ(csvLines[9], QStringLiteral("Mot;Attribut;T1;P1;T2;P2;"));

    const QString log = logbook();
    EXPECT_TRUE(log.contains(QStringLiteral("<h2>3 clusters créés</h2>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<li>fréquence min 2</li>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<li>périodes 1 - 2 = 1.0000</li>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<td class=\"tar\">Nombre de documents bruyants</td><td>15</td>")));
    EXPECT_TRUE(log.contains(QStringLiteral("&quot;auteurs&quot;</h3>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<tr><td>auteur0 &amp; &lt;co&gt;</td>")));
    EXPECT_FALSE(log.contains(QStringLiteral("<co>")));
    EXPECT_TRUE(messages.texts.contains(QStringLiteral("Terminé.")));
}

TEST_F(ProcessRunTest, ReportSupportFilesAreBroughtUpToDate)
{
    const QStringList names = reportSupportFileNames();
    for (const QString &name : names)
        writeWholeFile(userFolder() + name, "current " + name.toUtf8());
    writeWholeFile(project.folderCorpusXML + names[1], "CURRENT " + names[1].toUtf8());   // same size
    writeWholeFile(project.folderCorpusXML + names[2], "current " + names[2].toUtf8() + '!');   // same start, longer
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    for (const QString &name : names)
        EXPECT_EQ(readWholeFile(project.folderCorpusXML + name), "current " + name.toUtf8()) << name.toStdString();
}

TEST_F(ProcessRunTest, MinimumAboveMaximumStopsBeforeAnyLaterStage)
{
    ASSERT_EQ(run(ProcessMode::Expert, 3, 6), 0);
    const QByteArray earlier = readWholeFile(project.folderClustering + indexation + QStringLiteral(".clusters"));
    messages.texts.clear();
    EXPECT_NE(run(ProcessMode::Expert, 4, 4), 0);
    EXPECT_EQ(messages.texts, QStringList{ QStringLiteral("min >= max") });
    EXPECT_EQ(readWholeFile(project.folderClustering + indexation + QStringLiteral(".clusters")), earlier);
    const QString log = logbook();
    const QString newest = log.mid(log.indexOf(QStringLiteral("<h1 class=\"clic\">")));
    const QString newestEntry = newest.left(newest.indexOf(QStringLiteral("<h1 class=\"clic\">"), 1));
    EXPECT_FALSE(newestEntry.contains(QStringLiteral("CLUSTER 1")));
    EXPECT_FALSE(newestEntry.contains(QStringLiteral("Norme")));
    // The dictionary of the stopped run is stored as its dictionary step left it.
    SqliteDatabase db = openDatabase(dbClustering, project);
    const Dictionary dictionary = ClusteringStore(db, indexation).readDescriptors();
    ASSERT_EQ(int(dictionary.size()) - 1, figures.descriptors);
    for (std::size_t d = 1; d < dictionary.size(); ++d)
        EXPECT_EQ(dictionary[d].comp, 0) << d;
}

TEST_F(ProcessRunTest, CompileChecksTheFilesOfEveryPeriod)
{
    ASSERT_EQ(run(ProcessMode::Expert, 3, 6), 0);
    messages.texts.clear();
    EXPECT_FALSE(compilePeriods(project, { indexation, QStringLiteral("absent×kw") }, silentProgress(), messages));
    EXPECT_EQ(messages.texts, QStringList{ QStringLiteral("Il manque un ou des fichiers nécessaires dans ") + project.folderClustering });
    messages.texts.clear();
    EXPECT_FALSE(compilePeriods(project, { indexation }, silentProgress(), messages));
    EXPECT_EQ(messages.texts, QStringList{ QStringLiteral("Au moins 2 fichiers doivent être sélectionnés") });
    QFile::remove(project.folderClustering + QStringLiteral("VXV_kw.tavviewer"));
    EXPECT_TRUE(compilePeriods(project, { indexation, indexation, indexation }, silentProgress(), messages));
    EXPECT_TRUE(readWholeFile(project.folderClustering + QStringLiteral("VXV_kw.tavviewer")).endsWith("3=articles\xD7kw\r\n"));
}

TEST_F(ProcessRunTest, RefusesCorpusNamesWithTheSeparatorAndMissingFields)
{
    ProcessRunRequest request;
    request.project = project;
    request.corpusPath = project.folderCorpusXML + QStringLiteral("a×b.xml");
    request.field = QStringLiteral("kw");
    EXPECT_NE(runProcess(request, silentProgress(), messages), 0);
    request.corpusPath = corpusPath;
    request.field = QStringLiteral("absent");
    EXPECT_NE(runProcess(request, silentProgress(), messages), 0);
    EXPECT_EQ(messages.texts, (QStringList{ QStringLiteral("Le nom du corpus ne doit pas contenir ×"),
                                            QStringLiteral("Vous n'avez pas choisi le champ d'indexation") }));
    EXPECT_EQ(indexFieldsOf(corpusPath), (QStringList{ QStringLiteral("kw"), QStringLiteral("auteurs") }));
}

} // namespace
