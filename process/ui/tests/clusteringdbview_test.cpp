// The clustering database window on the offscreen platform, over a project analysed twice
// (two indexations): the indexations listed, the grids filled for all or one of them, sorting
// by a header, emptied when hidden, and the text and workbook exports of the ticked tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "corpus/spreadsheetreader.h"
#include "app/ui/tests/eventloopgap.h"
#include "app/ui/tests/windowtestsupport.h"
#include "app/vxglobal.h"
#include "process/processrun.h"
#include "process/tests/topiccorpus.h"
#include "process/ui/clusteringdbview.h"
#include "tests/support/testsupport.h"

namespace {

// These are the indexation values stored in the rows and carried as item data by the list: the
// corpus file name joined to the field by ×.
const QString kKw = QStringLiteral("articles\u00d7kw");
const QString kAuthors = QStringLiteral("articles\u00d7auteurs");

// The table name is pasted into the SQL, and the indexation is bound as a LIKE pattern. An empty
// indexation becomes "%", which counts the rows of every indexation.
int rowCount(const TProjet &project, const char *table, const QString &indexation = {})
{
    SqliteDatabase db = openDatabase(dbClustering, project);
    SqliteStatement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE indexation LIKE ?;").arg(QLatin1String(table)));
    count.bind(1, indexation.isEmpty() ? QStringLiteral("%") : indexation);
    count.step();
    return count.columnInt(0);
}

// Collects the displayed text of column c, top to bottom, for every row of the grid's model.
QStringList column(const QTableView *grid, int c)
{
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, c).data().toString();
    return cells;
}

// `count` more pairs of an indexation "grand": a database large enough that reading it takes
// longer than the interface thread takes to see a click.
void addLargeIndexation(const TProjet &project, int count)
{
    // The recursive CTE counts i from 1 to count and stores the pair (i, i + 1) for each. With
    // count 3, the pairs are (1,2), (2,3) and (3,4).
    openDatabase(dbClustering, project)
        .exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO cowords (nd1, nd2, eij, comp, desc1, desc2, indexation) "
                             "SELECT i, i + 1, 1, 1, 'a;', 'b;', 'grand' FROM n;").arg(count));
}

void clickHeader(QTableView *grid, int section)
{
    QApplication::processEvents();   // the header's sections laid out
    QHeaderView *header = grid->horizontalHeader();
    // The point is the middle of the section, in the header viewport's coordinates, halfway down
    // the header.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A press followed by a release on the same point is the click the header reacts to by sorting
    // that column.
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &release);
}

class ClusteringDbWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadTranslations(0);
        project = makeTopicProject(userDir.path());
        const QString corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
        TopicCorpusShape shape;   // three authors a document, so that authors co-occur and form a cluster too
        // Each document gets three consecutive authors, counted mod 6: for d = 4 they are auteur4,
        // auteur5 and auteur0.
        shape.authors = [](int d) { return QStringLiteral("auteur%1;auteur%2;auteur%3;").arg(d % 6).arg((d + 1) % 6).arg((d + 2) % 6); };
        ASSERT_TRUE(writeTopicCorpus(corpusPath, shape));
        // Two analyses of the same corpus, on kw and on auteurs, give the database its two
        // indexations.
        for (const char *field : {"kw", "auteurs"}) {
            ProcessRunRequest request;
            request.project = project;
            request.corpusPath = corpusPath;
            request.field = QLatin1String(field);
            RecordedMessages runMessages;
            ASSERT_EQ(runProcess(request, silentProgress(), runMessages), 0) << field;
        }
        // Made after the translation table is loaded, so that its captions are there.
        window = std::make_unique<TFormProcessDB>(&messages);
        // Keeps a successful export from opening the clustering folder during the tests.
        window->setOpensFolderAfterExport(false);
    }
    // Clears the translation table, so a test that loads English does not leave it for the next
    // one.
    void TearDown() override { setTranslationTable({}); }

    ScopedUserDir userDir;
    TProjet project;
    RecordedMessages messages;
    std::unique_ptr<TFormProcessDB> window;
};

TEST_F(ClusteringDbWindow, ListsTheIndexationsAndFillsTheGrids)
{
    window->openProject(project);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Voir la database clustering")));
    QComboBox *list = window->indexationList();
    // Three entries: one first, then the two indexations, with auteurs before kw.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemData(1).toString(), kAuthors);
    EXPECT_EQ(list->itemData(2).toString(), kKw);

    const struct { ClusteringTable table; const char *name; } tables[] = {
        {ClusteringTable::Descripteurs, "descripteurs"}, {ClusteringTable::Cowords, "cowords"},
        {ClusteringTable::Documents, "documents"}, {ClusteringTable::Trends, "trends"}};
    for (const auto &t : tables) {
        // The kw indexation must have rows in each table, or the narrowed counts below would prove
        // nothing.
        ASSERT_GT(rowCount(project, t.name, kKw), 0) << t.name;
        // Right after opening, each grid holds the rows of every indexation.
        EXPECT_EQ(window->grid(t.table)->model()->rowCount(), rowCount(project, t.name)) << t.name;
    }
    EXPECT_EQ(window->countLabel(ClusteringTable::Descripteurs)->text(),
              QStringLiteral("%1 descripteurs").arg(rowCount(project, "descripteurs")));

    window->chooseIndexation(kKw);
    for (const auto &t : tables) {
        EXPECT_EQ(window->grid(t.table)->model()->rowCount(), rowCount(project, t.name, kKw)) << t.name;
        const int last = window->grid(t.table)->model()->columnCount() - 1;
        // removeDuplicates returns how many entries it removed. When the last column holds one
        // value on every row, it removes rows − 1: 40 rows give 39.
        EXPECT_EQ(column(window->grid(t.table), last).removeDuplicates(), rowCount(project, t.name, kKw) - 1) << t.name;
    }

    // Hiding the window empties the grids, and showing it reads the rows of the chosen indexation
    // again.
    window->hide();
    EXPECT_EQ(window->grid(ClusteringTable::Cowords)->model()->rowCount(), 0);
    window->show();
    QApplication::processEvents();   // the rows are read once the window is on screen
    EXPECT_EQ(window->grid(ClusteringTable::Cowords)->model()->rowCount(), rowCount(project, "cowords", kKw));
    // Nothing was reported to the user during the whole test.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

// The rows are read on a worker thread: a large database leaves the window repainting while it
// loads, and the abort button leaves the grids as they were.
TEST_F(ClusteringDbWindow, ALargeDatabaseLoadsWithoutHoldingTheWindowUpAndAbortKeepsTheGrids)
{
    window->openProject(project);
    window->chooseIndexation(kKw);
    // This is the row count the grid must still show after the aborted load.
    const int shownPairs = window->grid(ClusteringTable::Cowords)->model()->rowCount();
    ASSERT_EQ(shownPairs, rowCount(project, "cowords", kKw));
    addLargeIndexation(project, 300000);

    // A zero timer fires only once an event loop runs, which here is while chooseIndexation waits
    // for the rows read on the worker. That is when the abort is clicked.
    QTimer::singleShot(0, window.get(), [&] { window->abortButton()->click(); });
    window->chooseIndexation(QString());
    // After the abort the grid keeps the kw rows, the list goes back to kw, the abort button
    // hides, and the list can be used again.
    EXPECT_EQ(window->grid(ClusteringTable::Cowords)->model()->rowCount(), shownPairs);
    EXPECT_EQ(window->indexationList()->currentData().toString(), kKw);   // the list says what the grids show
    EXPECT_FALSE(window->abortButton()->isVisible());
    EXPECT_TRUE(window->indexationList()->isEnabled());

    window->chooseIndexation(kKw);
    // The longest gap measured while loading every indexation is compared with the gap an idle
    // loop shows beside a busy thread, plus 100 ms, so a slow machine does not fail the test.
    const qint64 loadGap = longestTickGap([&] { window->chooseIndexation(QString()); });
    const qint64 machineGap = idleLoopGapBesideBusyThread();
    // The grid then holds every pair, including the 300000 added rows.
    EXPECT_EQ(window->grid(ClusteringTable::Cowords)->model()->rowCount(), rowCount(project, "cowords"));
    EXPECT_LT(loadGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

TEST_F(ClusteringDbWindow, HeaderClicksSortNumbersByValueAscendingThenDescending)
{
    window->openProject(project);
    // Document numbers of one to three digits: a text comparison would put 10 before 9.
    window->pages()->setCurrentIndex(int(ClusteringTable::Documents));
    QTableView *documents = window->grid(ClusteringTable::Documents);
    // Column 1 of the documents grid holds the document numbers.
    const int documentColumn = 1;
    auto values = [&] {
        QList<int> numbers;
        for (const QString &cell : column(documents, documentColumn))
            numbers << cell.toInt();
        return numbers;
    };
    ASSERT_GT(documents->model()->rowCount(), 2);
    clickHeader(documents, documentColumn);
    QList<int> ascending = values();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    // Differing ends rule out a column of equal values, which would count as sorted either way.
    EXPECT_NE(ascending.first(), ascending.last());
    clickHeader(documents, documentColumn);
    QList<int> descending = values();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    // The descending order starts where the ascending one ended.
    EXPECT_EQ(descending.first(), ascending.last());
}

// In English every column has a header and the export's title line is English too; the French
// titles are for a French interface.
TEST_F(ClusteringDbWindow, EnglishHeadersInTheViewAndTheExport)
{
    loadTranslations(1);
    // The window is made after the English table is loaded, so its captions are English.
    TFormProcessDB english(&messages);
    english.setOpensFolderAfterExport(false);
    english.openProject(project);
    for (ClusteringTable table : kClusteringTables) {
        const QAbstractItemModel *model = english.grid(table)->model();
        ASSERT_GT(model->columnCount(), 2);
        for (int c = 0; c < model->columnCount(); ++c)
            EXPECT_FALSE(model->headerData(c, Qt::Horizontal).toString().isEmpty()) << int(table) << " column " << c;
    }
    EXPECT_TRUE(english.grid(ClusteringTable::Cowords)->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString()
                    .contains(QStringLiteral("association coefficient")));
    english.exportBox(ClusteringTable::Descripteurs)->setChecked(true);
    ASSERT_EQ(english.exportTables().size(), 1);
    const QString descriptors = project.folderClustering + QStringLiteral("essaidb_output_descriptors.txt");
    // The title line ends with a tab, then CR LF.
    EXPECT_TRUE(readWholeFile(descriptors).startsWith("Freq\tComp\tWord\tPeriod\t\r\n"));
}

TEST_F(ClusteringDbWindow, ExportWritesTheTickedTablesOfEveryIndexation)
{
    window->openProject(project);
    window->chooseIndexation(kKw);   // the view's choice does not narrow the export
    // With no box ticked, no file is written and the list of written files is empty.
    EXPECT_TRUE(window->exportTables().isEmpty());
    ASSERT_EQ(messages.texts, QStringList{QStringLiteral("Cochez au moins une des 4 cases")});

    window->exportBox(ClusteringTable::Descripteurs)->setChecked(true);
    window->exportBox(ClusteringTable::Trends)->setChecked(true);
    // The button runs the same export as exportTables, here for descripteurs and trends.
    window->exportButton()->click();
    const QString descriptors = project.folderClustering + QStringLiteral("essaidb_output_descriptors.txt");
    const QString trends = project.folderClustering + QStringLiteral("essaidb_output_trends.txt");
    const QList<QByteArray> lines = readWholeFile(descriptors).split('\n');
    // Splitting on LF alone gives the title line, one part per row, and an empty part after the
    // last CR LF: 12 rows give 14 parts.
    ASSERT_EQ(lines.size(), rowCount(project, "descripteurs") + 2);   // titles, rows, nothing after the last CR LF
    // The line keeps its CR because only LF was split on; the é is written as UTF-8.
    EXPECT_EQ(lines[0], QByteArray("Freq\tComp\tMot\tP\xc3\xa9riode\t\r"));
    // One LF per row, plus one for the title line.
    EXPECT_EQ(readWholeFile(trends).count('\n'), rowCount(project, "trends") + 1);
    // The cowords box was never ticked, so its file is absent.
    EXPECT_FALSE(QFileInfo::exists(project.folderClustering + QStringLiteral("essaidb_output_cowords.txt")));
    // The first message is the earlier warning about unticked boxes; the second is the completion.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], QStringLiteral("Terminé, voyez ") + project.folderClustering);
}

TEST_F(ClusteringDbWindow, WorkbookExportWritesTheFourSheetsAndFillsTheTickedOnes)
{
    const struct
    {
        ClusteringExportFormat format;
        const char *fileName;
    } formats[] = {{ClusteringExportFormat::Ods, "essai db_output_clustering.ods"},
                   {ClusteringExportFormat::Xls, "essai db_output_clustering.xlsx"}};
    window->openProject(project);
    window->exportBox(ClusteringTable::Cowords)->setChecked(true);
    window->exportBox(ClusteringTable::Documents)->setChecked(true);
    for (const auto &f : formats) {
        messages.texts.clear();
        window->setExportFormat(f.format);
        const QString path = project.folderClustering + QLatin1String(f.fileName);
        // A workbook export returns a single path, whichever tables are ticked.
        ASSERT_EQ(window->exportTables(), QStringList{path});
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Terminé, voyez ") + path});
        EXPECT_FALSE(window->abortButton()->isVisible());

        QStringList sheets;
        QString error;
        ASSERT_TRUE(readWorkbookSheetNames(path, sheets, error)) << error.toStdString();
        // The workbook always holds these four sheets in this order; index 1 is the pairs sheet
        // and index 2 the clusters sheet.
        EXPECT_EQ(sheets, (QStringList{QStringLiteral("Descripteurs"), QStringLiteral("Paires"), QStringLiteral("Clusters"),
                                       QStringLiteral("Tendances")}));
        SpreadsheetTable pairs;
        ASSERT_TRUE(readWorkbookSheet(path, 1, pairs, error));
        // The sheet holds one title row plus one row per stored pair, across every indexation.
        ASSERT_EQ(pairs.rows.size(), rowCount(project, "cowords") + 1);
        EXPECT_EQ(pairs.rows[0], (QStringList{QStringLiteral("ND1"), QStringLiteral("ND2"), QStringLiteral("Eij"), QStringLiteral("Comp"),
                                              QStringLiteral("Desc1"), QStringLiteral("Desc2"), QStringLiteral("Période")}));
        // The first stored pair, cell for cell.
        SqliteDatabase db = openDatabase(dbClustering, project);
        SqliteStatement first = db.prepare(QStringLiteral("SELECT nd1,nd2,eij,comp,desc1,desc2,indexation FROM cowords LIMIT 1;"));
        ASSERT_TRUE(first.step());
        QStringList stored;
        for (int c = 0; c < 7; ++c)
            stored << first.columnText(c);
        EXPECT_EQ(pairs.rows[1], stored);
        SpreadsheetTable documents;
        ASSERT_TRUE(readWorkbookSheet(path, 2, documents, error));
        EXPECT_EQ(documents.rows.size(), rowCount(project, "documents") + 1);
        SpreadsheetTable descriptors;
        ASSERT_TRUE(readWorkbookSheet(path, 0, descriptors, error));
        // Descripteurs was not ticked, so its sheet exists but has no rows.
        EXPECT_TRUE(descriptors.rows.isEmpty()) << "an unticked table leaves its sheet empty";
    }
}

TEST_F(ClusteringDbWindow, AbortedExportWritesNothingAndSaysCancelled)
{
    const struct
    {
        ClusteringExportFormat format;
        const char *fileName;
    } formats[] = {{ClusteringExportFormat::Ods, "essai db_output_clustering.ods"},
                   {ClusteringExportFormat::Text, "essaidb_output_cowords.txt"}};
    window->openProject(project);
    window->exportBox(ClusteringTable::Cowords)->setChecked(true);
    for (const auto &f : formats) {
        SCOPED_TRACE(f.fileName);
        messages.texts.clear();
        window->setExportFormat(f.format);
        // The abort button is pressed while the export runs on its worker thread: it shows then.
        addLargeIndexation(project, 100000);
        bool abortShown = false;
        // The zero timer fires while exportTables waits for its worker. It records whether the
        // abort button is visible at that moment, then clicks it.
        QTimer::singleShot(0, window.get(), [&] {
            abortShown = window->abortButton()->isVisibleTo(window.get());
            window->abortButton()->click();
        });
        // An aborted export returns no path, and only the "Annulé" message is recorded.
        EXPECT_TRUE(window->exportTables().isEmpty());
        EXPECT_TRUE(abortShown);
        EXPECT_FALSE(window->abortButton()->isVisibleTo(window.get()));
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Annulé")});
        EXPECT_FALSE(QFileInfo::exists(project.folderClustering + QLatin1String(f.fileName)));

        // The request ends with that export: the next one goes through.
        openDatabase(dbClustering, project).exec(QStringLiteral("DELETE FROM cowords WHERE indexation = 'grand';"));
        messages.texts.clear();
        // Once the large rows are deleted, the same export completes and returns its file.
        EXPECT_EQ(window->exportTables(), QStringList{project.folderClustering + QLatin1String(f.fileName)});
        EXPECT_EQ(messages.texts.size(), 1);
    }
}

} // namespace
