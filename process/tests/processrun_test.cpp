// A whole Process run on a small annotated corpus: stages, result files, tables, logbook, and
// the runs that must stop.
#include <gtest/gtest.h>

#include <tuple>

#include <QDir>
#include <QFile>
#include <csignal>
#include <map>
#include <sys/resource.h>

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

    int run(ProcessMode mode, int mindesc, int maxdesc, const QString &field = QStringLiteral("kw"))
    {
        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpusPath;
        request.field = field;
        request.settings = { mode, 5, 5, mindesc, maxdesc, true };
        return runProcess(request, silentProgress(), messages, &figures);
    }

    QString logbook() const
    {
        return QString::fromUtf8(readWholeFile(project.folderLog + QStringLiteral("logbook-process.html")));
    }
    // The entry of the latest run.
    QString newestLogbookEntry() const
    {
        const QString log = logbook();
        const QString newest = log.mid(log.indexOf(QStringLiteral("<h1 class=\"clic\">")));
        return newest.left(newest.indexOf(QStringLiteral("<h1 class=\"clic\">"), 1));
    }

    // What the runs have left: every file of the clustering and corpus folders (but the
    // database) and every row of the four tables, as text.
    std::map<QString, QByteArray> results() const
    {
        std::map<QString, QByteArray> found;
        for (const QString &folder : { project.folderClustering, project.folderCorpusXML })
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                if (!name.startsWith(QStringLiteral("clustering.db")))
                    found[folder + name] = readWholeFile(folder + name);
        SqliteDatabase db = openDatabase(dbClustering, project);
        for (const char *table : { "descripteurs", "cowords", "documents", "trends" }) {
            SqliteStatement select = db.prepare(QStringLiteral("SELECT * FROM %1;").arg(QLatin1String(table)));
            QByteArray rows;
            while (select.step()) {
                for (int c = 0; c < select.columnCount(); ++c)
                    rows += select.columnText(c).toUtf8() + '|';
                rows += '\n';
            }
            found[QLatin1String(table)] = rows;
        }
        return found;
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

// The summaries of several indexations read together are those read one by one, and the
// document count of each cluster is its header row in the documents table.
TEST_F(ProcessRunTest, SummariesOfSeveralIndexationsAreThoseReadOneByOne)
{
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    corpusPath = project.folderCorpusXML + QStringLiteral("autres.xml");
    TopicCorpusShape upperCase;
    upperCase.upperCase = true;
    ASSERT_TRUE(writeTopicCorpus(corpusPath, upperCase));
    ASSERT_EQ(run(ProcessMode::Expert, 3, 6), 0);
    const QStringList indexations{QStringLiteral("autres×kw"), indexation};
    const auto together = clusterSummaries(project, indexations);
    ASSERT_TRUE(together);
    ASSERT_EQ(together->size(), 2u);
    SqliteDatabase db = openDatabase(dbClustering, project);
    for (int p = 0; p < 2; ++p) {
        const auto alone = clusterSummaries(project, indexations[p]);
        ASSERT_TRUE(alone);
        ASSERT_EQ((*together)[p].size(), alone->size());
        ClusteringStore store(db, indexations[p]);
        for (std::size_t k = 0; k < alone->size(); ++k) {
            const ClusterSummary &a = (*alone)[k];
            const ClusterSummary &b = (*together)[p][k];
            EXPECT_EQ(std::tie(a.number, a.centrality, a.density, a.quadrant, a.documents, a.terms),
                      std::tie(b.number, b.centrality, b.density, b.quadrant, b.documents, b.terms));
            const std::vector<int32_t> header = store.readClusterDocuments(-a.number);
            ASSERT_EQ(header.size(), 1u);
            EXPECT_EQ(a.documents, header.front()) << indexations[p].toStdString() << " cluster " << a.number;
            EXPECT_GT(a.documents, 0);
        }
    }
    QString error;
    EXPECT_FALSE(clusterSummaries(project, QStringList{indexation, QStringLiteral("articles×absent")}, &error));
    EXPECT_FALSE(error.isEmpty());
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
    const auto earlier = results();
    messages.texts.clear();
    EXPECT_NE(run(ProcessMode::Expert, 4, 4), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.first(), QStringLiteral("min >= max\nLe nombre maximal de termes par cluster doit dépasser le nombre minimal."));
    // Nothing of the stopped run is stored: the previous results stay whole, rows included.
    EXPECT_EQ(results(), earlier);
    const QString newestEntry = newestLogbookEntry();
    EXPECT_TRUE(newestEntry.contains(QStringLiteral("min &gt;= max")));
    EXPECT_FALSE(newestEntry.contains(QStringLiteral("CLUSTER 1")));
    EXPECT_FALSE(newestEntry.contains(QStringLiteral("Norme")));
}

// A full disk met while the new results are written (here a limit on the size of the files
// this process writes): the run fails, the previous files and rows stay as they were and
// "results" still reads them; a run with room again goes through.
TEST_F(ProcessRunTest, AFailedWriteLeavesThePreviousResultsWhole)
{
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    // The next run's descriptors differ from every stored one.
    TopicCorpusShape upperCase;
    upperCase.upperCase = true;
    ASSERT_TRUE(writeTopicCorpus(corpusPath, upperCase));
    const auto earlier = results();
    QString error;
    const auto earlierClusters = clusterSummaries(project, indexation, &error);
    ASSERT_TRUE(earlierClusters) << error.toStdString();

    // Half the document-image file fits.
    const qint64 limit = QFile(project.folderClustering + indexation + QStringLiteral(".dim")).size() / 2;
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    messages.texts.clear();
    const int code = run(ProcessMode::Expert, 3, 6);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(code, 0);
    EXPECT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(results(), earlier);
    const auto clusters = clusterSummaries(project, indexation, &error);
    ASSERT_TRUE(clusters) << error.toStdString();
    ASSERT_EQ(clusters->size(), earlierClusters->size());
    for (std::size_t k = 0; k < clusters->size(); ++k)
        EXPECT_EQ((*clusters)[k].terms, (*earlierClusters)[k].terms);

    EXPECT_EQ(run(ProcessMode::Expert, 3, 6), 0);
    for (const auto &[name, bytes] : results())
        EXPECT_FALSE(name.endsWith(QStringLiteral(".new"))) << name.toStdString();
}

// A cancel asked for at any point of a run (here from the n-th time the run asks on) stops it
// with a message and leaves the previous results whole; once the run no longer asks, it ends.
TEST_F(ProcessRunTest, ACancelledRunLeavesThePreviousResultsWhole)
{
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    TopicCorpusShape upperCase;
    upperCase.upperCase = true;
    ASSERT_TRUE(writeTopicCorpus(corpusPath, upperCase));
    const auto earlier = results();

    struct CancelFromNthQuestion : ProgressSink
    {
        int questions = 0;
        int cancelFrom = 0;
        bool cancelRequested() override { return ++questions >= cancelFrom; }
    };
    ProcessRunRequest request;
    request.project = project;
    request.corpusPath = corpusPath;
    request.field = QStringLiteral("kw");
    request.settings = { ProcessMode::Expert, 5, 5, 3, 6, true };
    int cancelFrom = 1;
    for (;; ++cancelFrom) {
        ASSERT_LT(cancelFrom, 50);
        CancelFromNthQuestion progress;
        progress.cancelFrom = cancelFrom;
        messages.texts.clear();
        const int code = runProcess(request, progress, messages);
        if (code == 0)
            break;
        EXPECT_EQ(code, 8) << cancelFrom;
        EXPECT_EQ(messages.texts.value(messages.texts.size() - 1), QStringLiteral("Analyse annulée : les résultats précédents sont gardés."));
        EXPECT_EQ(results(), earlier) << "cancelled at question " << cancelFrom;
    }
    EXPECT_GT(cancelFrom, 3);   // the run asks between its stages, not once
    EXPECT_NE(results(), earlier);
}

// Thresholds that leave no pair, or pairs that form no cluster, stop the run with a message
// that says how far it went and what to change, also in the logbook; nothing is stored.
TEST_F(ProcessRunTest, ThresholdsThatLeaveNothingToClusterSayWhy)
{
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    const auto earlier = results();
    // One author per document: four descriptors and no pair.
    const struct { ProcessMode mode; int code; const char *figures; const char *advice; } noPairs[] = {
        { ProcessMode::Auto, 5, "Seuils : 2 occurrences par descripteur, 2 co-occurrences par paire ; descripteurs retenus : 4 sur 4 ;",
          "« expert »" },
        { ProcessMode::Semi, 5, "Seuils : 5 occurrences par descripteur, 5 co-occurrences par paire ; descripteurs retenus : 4 sur 4 ;",
          "seuils plus bas" },
    };
    for (const auto &c : noPairs) {
        messages.texts.clear();
        EXPECT_EQ(run(c.mode, 3, 10, QStringLiteral("auteurs")), c.code);
        ASSERT_EQ(messages.texts.size(), 1);
        const QString text = messages.texts.first();
        EXPECT_TRUE(text.contains(QStringLiteral("Aucune paire")) && text.contains(QString::fromUtf8(c.figures))
                    && text.contains(QString::fromUtf8(c.advice))) << text.toStdString();
        EXPECT_TRUE(newestLogbookEntry().contains(text.split(u'\n').first().toHtmlEscaped()));
    }
    EXPECT_EQ(results(), earlier);

    // Two authors a document, in a chain: pairs, but no author with three partners.
    TopicCorpusShape shape;
    shape.authors = [](int d) { return QStringLiteral("auteur%1;auteur%2;").arg(d % 5).arg(d % 5 + 1); };
    ASSERT_TRUE(writeTopicCorpus(corpusPath, shape));
    const auto kwRows = results();
    messages.texts.clear();
    EXPECT_EQ(run(ProcessMode::Auto, 3, 10, QStringLiteral("auteurs")), 8);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("au moins 4 termes (paires : 5)"))) << messages.texts.first().toStdString();
    EXPECT_TRUE(newestLogbookEntry().contains(QStringLiteral("Aucun cluster formé")));
    EXPECT_EQ(results(), kwRows);
    EXPECT_FALSE(QFile::exists(project.folderClustering + QStringLiteral("articles×auteurs.clusters")));
}

// "results" reads the clusters file and names their terms from the database: without the
// database it says so rather than create an empty one and print numbers.
TEST_F(ProcessRunTest, ResultsNeedTheClusteringDatabase)
{
    ASSERT_EQ(run(ProcessMode::Auto, 3, 10), 0);
    const QString database = databaseFileName(dbClustering, project);
    ASSERT_TRUE(QFile::remove(database));
    QString error;
    EXPECT_FALSE(clusterSummaries(project, indexation, &error));
    EXPECT_TRUE(error.contains(database)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(database));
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

    // A dynamics file that cannot be written fails the compilation and keeps the data set as it was.
    const QByteArray dataSet = readWholeFile(project.folderClustering + QStringLiteral("VXV_kw.tavviewer"));
    const QString dynamics = project.folderClustering + QStringLiteral("VXV_kw.csv");
    ASSERT_TRUE(QFile::remove(dynamics));
    ASSERT_TRUE(QDir().mkdir(dynamics));
    messages.texts.clear();
    EXPECT_FALSE(compilePeriods(project, { indexation, indexation }, silentProgress(), messages));
    EXPECT_EQ(messages.texts, QStringList{ QStringLiteral("Impossible d'écrire ") + dynamics });
    EXPECT_EQ(readWholeFile(project.folderClustering + QStringLiteral("VXV_kw.tavviewer")), dataSet);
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
