// The database view's tables and their text exports: the safe project name of the file names,
// the exact bytes of the files, rows of every indexation, and a file that cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <csignal>
#include <sys/resource.h>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "process/clusteringexport.h"
#include "tests/support/testsupport.h"

namespace {

TEST(SafeProjectName, ReplacesFileNamePunctuationByOneUnderscore)
{
    // Each run of the listed punctuation, underscores already there included, becomes one
    // underscore, e.g. "a__b_!_c" gives "a_b_c"; spaces, brackets, dots, dashes, tildes, carets,
    // commas and semicolons stay.
    const struct { const char *name, *safe; } cases[] = {
        {"Étude: 2019/A", "Étude_ 2019_A"},
        {"a!\"#$%&'b", "a_b"},
        {"x*+/:<=>?@\\{|}y", "x_y"},
        {"a__b_!_c", "a_b_c"},
        {"keep (these) - 1.2 ~ ^ [x] ,;", "keep (these) - 1.2 ~ ^ [x] ,;"},
        {"?lead and trail!", "_lead and trail_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeProjectName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
}

TEST(ClusteringDisplayText, IntegersDecimalRealsShortestInTheLocale)
{
    // The default locale is restored at the end so later tests keep their number format; the
    // French one writes a decimal comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(clusteringDisplayText(QVariant(qint64(12345))), QStringLiteral("12345"));
    EXPECT_EQ(clusteringDisplayText(QVariant(0.5)), QStringLiteral("0,5"));
    // One third shows fifteen digits after the comma.
    EXPECT_EQ(clusteringDisplayText(QVariant(1.0 / 3)), QStringLiteral("0,333333333333333"));
    // Texts come back as they are, the closing ";" included.
    EXPECT_EQ(clusteringDisplayText(QVariant(QStringLiteral("alpha;"))), QStringLiteral("alpha;"));
    QLocale::setDefault(previous);
}

class ClusteringExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name holds ":" and "/", so the export file names use the replaced form checked in
        // the first test.
        project.nom = QStringLiteral("Étude: 2019/A");
        project.setFolderRoot(userDir.path() + QStringLiteral("etude"));
        createProjectFolders(project.folderRoot);
        SqliteDatabase db = openDatabase(dbClustering, project);
        // Three descriptor rows over two indexations, one pair, two document rows and one trend
        // row; the b×kw indexation has a descriptor row only.
        db.exec(QStringLiteral("INSERT INTO descripteurs VALUES (12, 1, 'alpha;', 'a×kw'), (7, 2, 'béta;', 'b×kw'), (5, 1, 'gamma;', 'a×kw');"));
        db.exec(QStringLiteral("INSERT INTO cowords VALUES (1, 3, 4, 1, 'alpha;', 'gamma;', 'a×kw');"));
        db.exec(QStringLiteral("INSERT INTO documents VALUES (-1, 2, 'a×kw'), (1, 17, 'a×kw');"));
        db.exec(QStringLiteral("INSERT INTO trends VALUES ('alpha', '#1', 0.25, 12, 1, 2, 0.5, 3, 4, 1.0, 5, 6, 0, 7, 8, 2.125, 9, 'a×kw');"));
    }

    // One flag per table, in the order descriptors, cowords, clusters, trends, as the exports
    // below show.
    std::array<bool, kClusteringTableCount> all() const { return {true, true, true, true}; }

    ScopedUserDir userDir;
    TProjet project;
    RecordedMessages messages;
};

TEST_F(ClusteringExport, WritesEveryTickedTableWithAllIndexations)
{
    SqliteDatabase db = openDatabase(dbClustering, project);
    // Each indexation appears once, though a×kw has rows in every table.
    EXPECT_EQ(clusteringIndexations(db), (QStringList{QStringLiteral("a×kw"), QStringLiteral("b×kw")}));
    EXPECT_EQ(readClusteringRows(db, ClusteringTable::Descripteurs, QStringLiteral("b×kw")).size(), 1);

    // The cowords flag is off, so that file must not be written.
    const QStringList written = exportClusteringTables(db, project, {true, false, true, true}, silentProgress(), messages);
    // The file names join the replaced project name, "db_output_" and the table name.
    const QString base = project.folderClustering + QStringLiteral("Étude_ 2019_Adb_output_");
    EXPECT_EQ(written, (QStringList{base + QStringLiteral("descriptors.txt"), base + QStringLiteral("clusters.txt"),
                                    base + QStringLiteral("trends.txt")}));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("cowords.txt")));
    EXPECT_TRUE(messages.texts.isEmpty());

    // Rows come in insertion order across indexations, tab-separated, with a tab after the title
    // line's last column and CRLF line ends.
    EXPECT_EQ(readWholeFile(written[0]),
              QStringLiteral("Freq\tComp\tMot\tPériode\t\r\n12\t1\talpha;\ta×kw\r\n7\t2\tbéta;\tb×kw\r\n5\t1\tgamma;\ta×kw\r\n").toUtf8());
    EXPECT_EQ(readWholeFile(written[1]), QStringLiteral("Cluster\tDocument\tPériode\t\r\n-1\t2\ta×kw\r\n1\t17\ta×kw\r\n").toUtf8());
    EXPECT_EQ(readWholeFile(written[2]),
              QStringLiteral("Desc\tQuad\tPM\tFrqDic\tFQ1\tDQ1\tPQ1\tFQ2\tDQ2\tPQ2\tFQ3\tDQ3\tPQ3\tFQ4\tDQ4\tPQA\tNL1\tPériode\t\r\n"
                             "alpha\t#1\t0.250000\t12\t1\t2\t0.500000\t3\t4\t1.000000\t5\t6\t0.000000\t7\t8\t2.125000\t9\ta×kw\r\n").toUtf8());
}

TEST_F(ClusteringExport, AFileThatCannotBeWrittenLeavesTheOthers)
{
    const QString blocked = clusteringExportPath(project, ClusteringTable::Cowords);
    // A directory at the cowords path makes that file impossible to create.
    ASSERT_TRUE(QDir().mkpath(blocked));   // a folder where the file should go
    SqliteDatabase db = openDatabase(dbClustering, project);
    const QStringList written = exportClusteringTables(db, project, all(), silentProgress(), messages);
    // The three other tables are still written, and a single error is reported.
    EXPECT_EQ(written.size(), 3);
    EXPECT_FALSE(written.contains(blocked));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.kinds[0], UserMessages::Kind::Error);
    EXPECT_EQ(messages.texts[0], QStringLiteral("Je ne peux pas créer le fichier ") + blocked);
    // The title line plus the one trend row give two line ends.
    EXPECT_EQ(readWholeFile(clusteringExportPath(project, ClusteringTable::Trends)).count('\n'), 2);
}

// A stop at any table writes none of the files and leaves those of an earlier export, with no
// temporary left behind.
TEST_F(ClusteringExport, AStoppedExportLeavesTheEarlierFiles)
{
    const QString earlier = clusteringExportPath(project, ClusteringTable::Trends);
    writeWholeFile(earlier, "earlier export\r\n");
    const QStringList filesBefore = QDir(project.folderClustering).entryList(QDir::Files);
    struct AlwaysStop : ProgressSink
    {
        bool cancelRequested() override { return true; }
    };
    AlwaysStop always;
    StopAtFirstReport afterTheFirstTable;
    SqliteDatabase db = openDatabase(dbClustering, project);
    // The same checks run with both sinks: one that asks to stop at every check, and the one
    // declared just above.
    for (ProgressSink *stop : std::initializer_list<ProgressSink *>{&always, &afterTheFirstTable}) {
        EXPECT_TRUE(exportClusteringTables(db, project, all(), *stop, messages).isEmpty());
        EXPECT_EQ(readWholeFile(earlier), QByteArray("earlier export\r\n"));
        // The whole file list is compared, so a temporary left behind would fail the test.
        EXPECT_EQ(QDir(project.folderClustering).entryList(QDir::Files), filesBefore);
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A workbook export replaces an earlier workbook only once the new one is whole: when the save
// fails (here the file size limit stops the writing), the earlier workbook stays as it was.
TEST_F(ClusteringExport, AWorkbookReplacesTheEarlierOneOnlyOnceSaved)
{
    for (ClusteringExportFormat format : {ClusteringExportFormat::Ods, ClusteringExportFormat::Xls}) {
        const QString earlier = clusteringWorkbookPath(project, format);
        writeWholeFile(earlier, "earlier workbook");
        const QStringList filesBefore = QDir(project.folderClustering).entryList(QDir::Files);
        SqliteDatabase db = openDatabase(dbClustering, project);
        ClusteringWorkbookExport failed;
        {
            // The file size limit drops to 512 bytes for this export only; SIGXFSZ is ignored so
            // going past it makes the write fail instead of ending the process, and both are
            // restored right after.
            rlimit previous{};
            getrlimit(RLIMIT_FSIZE, &previous);
            const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = previous;
            small.rlim_cur = 512;
            setrlimit(RLIMIT_FSIZE, &small);
            failed = exportClusteringWorkbook(db, project, all(), format, silentProgress(), messages);
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        }
        // A failed save gives an empty path and reports at least one message.
        EXPECT_TRUE(failed.path.isEmpty());
        EXPECT_FALSE(messages.texts.isEmpty());
        EXPECT_EQ(readWholeFile(earlier), QByteArray("earlier workbook"));
        EXPECT_EQ(QDir(project.folderClustering).entryList(QDir::Files), filesBefore);

        // Cleared so the second save can be checked to report nothing.
        messages.texts.clear();
        const ClusteringWorkbookExport saved = exportClusteringWorkbook(db, project, all(), format, silentProgress(), messages);
        EXPECT_EQ(saved.path, earlier);
        // The saved workbook, of either format, begins with "PK", the signature of a zip archive.
        EXPECT_TRUE(readWholeFile(earlier).startsWith("PK"));
        EXPECT_TRUE(messages.texts.isEmpty());
    }
}

TEST_F(ClusteringExport, EmptyTablesGiveTheTitleLineOnly)
{
    // A copy of the fixture project with another name and folder, whose database gets no rows from
    // SetUp.
    TProjet empty = project;
    empty.nom = QStringLiteral("vide");
    empty.setFolderRoot(userDir.path() + QStringLiteral("vide"));
    createProjectFolders(empty.folderRoot);
    SqliteDatabase db = openDatabase(dbClustering, empty);
    EXPECT_TRUE(clusteringIndexations(db).isEmpty());
    const QStringList written = exportClusteringTables(db, empty, {true, false, false, false}, silentProgress(), messages);
    ASSERT_EQ(written.size(), 1);
    // The title line alone, with its trailing tab and CRLF.
    EXPECT_EQ(readWholeFile(written[0]), QByteArray("Freq\tComp\tMot\tP\xc3\xa9riode\t\r\n"));
}

} // namespace
