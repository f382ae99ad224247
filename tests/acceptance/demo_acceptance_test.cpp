// Acceptance test of the whole road of a corpus: `tavirene-batch demo` on a small slice of the
// real demo corpus (the first 400 changelog entries of each of its four periods), then checks of what a user
// relies on: the documents of every period, the terms extracted, validated and annotated, the
// clusters, every result file and every logbook.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <gtest/gtest.h>

#include "app/sqlitedb.h"
#include "app/windows1252.h"
#include "corpus/spreadsheetreader.h"
#include "corpus/xmldocvx.h"
#include "process/tests/gexfcheck.h"
#include "tests/support/testsupport.h"

namespace {

const QStringList periods = {QStringLiteral("2015-2016"), QStringLiteral("2017-2018"),
                             QStringLiteral("2019-2020"), QStringLiteral("2021-2023")};
// Expected in each period's document count, in the `.vxdim` header and in the `.dim` file size.
constexpr int documentsPerPeriod = 400;
// Bytes per document in a `.dim` file: 400 documents give 400 * 402 = 160800 bytes.
constexpr int documentImageRecordSize = 402;

struct BatchResult
{
    // Stays -1 when the process does not finish normally, so every `exitCode == 0` assertion fails
    // for a crash or a timeout.
    int exitCode = -1;
    QString out;
    QString err;
};

BatchResult runBatch(const QStringList &arguments)
{
    QProcess batch;
    // The program path comes from the TAVIRENE_BATCH environment variable; if it is unset, the
    // program is empty, the process never finishes, and the result keeps exitCode -1.
    batch.start(QString::fromLocal8Bit(qgetenv("TAVIRENE_BATCH")), arguments);
    BatchResult result;
    // Waits at most 600000 ms (ten minutes) for each batch command.
    if (!batch.waitForFinished(600000) || batch.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = batch.exitCode();
    // Both streams are read only after the process ends and are decoded as UTF-8.
    result.out = QString::fromUtf8(batch.readAllStandardOutput());
    result.err = QString::fromUtf8(batch.readAllStandardError());
    return result;
}

QString corpusKey(const QString &period) { return QStringLiteral("changelog-") + period; }
// The indexation key is the corpus key followed by "×text", e.g. "changelog-2015-2016×text";
// clustering and lexicon file names are built from it.
QString indexation(const QString &period) { return corpusKey(period) + QStringLiteral("\u00d7text"); }

// The text of every document of a corpus under `field`, read through the corpus reader.
QStringList fieldValues(const QString &corpusFile, const QString &field)
{
    TXMLdocvx corpus;
    QStringList values;
    // A corpus that fails to open gives an empty list, so callers' size checks fail instead of
    // reading on.
    if (corpus.openCorpus(corpusFile) != TXMLdocvx::OpenOk)
        return values;
    const int index = corpus.fieldIndex(field);
    // An unknown field gives index -1, so the loop does not run and the list is empty.
    while (index >= 0 && corpus.nextDocument())
        values << corpus.fieldValue(index);
    corpus.closeReader();
    return values;
}

// One cluster of a clusters file: its descriptor numbers, centre first.
using ClusterTerms = QList<qint32>;

// Reads a clusters file entry by entry to its very end; a malformed file gives no cluster.
QList<ClusterTerms> readClustersFile(const QString &fileName)
{
    const QByteArray bytes = readWholeFile(fileName);
    qsizetype position = 0;
    bool broken = false;
    // Returns a pointer to the next `size` bytes and advances past them. Once a read would pass
    // the end, `broken` stays set and every later call returns nullptr, so one short read spoils
    // the whole file.
    auto take = [&](qsizetype size) -> const char * {
        if (broken || position + size > bytes.size()) {
            broken = true;
            return nullptr;
        }
        position += size;
        return bytes.constData() + position - size;
    };
    auto int32 = [&]() -> qint32 {
        const char *data = take(4);
        // After a failed read this yields 0, which the count check below rejects.
        return data ? qFromLittleEndian<qint32>(data) : 0;
    };
    QList<ClusterTerms> clusters;
    while (!broken && position < bytes.size()) {
        ClusterTerms terms;
        const qint32 count = int32();
        // A count outside 1..20 rejects the whole file, not just this entry.
        if (count < 1 || count > 20)
            return {};
        for (int i = 0; i < count; ++i)
            terms << int32();
        take(5 * 4);                 // minimum and sum of internal eij, links, density, centrality
        // The count is read before its block is skipped: a count of 3 skips 3 * 12 = 36 bytes.
        take(qsizetype(int32()) * 12);   // internal links
        take(qsizetype(int32()) * 17);   // external links
        // Two arrays follow, each preceded by a count from 0 to 21 and holding 4 bytes per slot.
        for (int sums = 0; sums < 2; ++sums) {
            const qint32 slotCount = int32();
            if (slotCount < 0 || slotCount > 21)
                return {};
            take(qsizetype(slotCount) * 4);
        }
        // Only the descriptor numbers are kept; the skipped blocks only serve to reach the next
        // entry.
        clusters << terms;
    }
    // A file that ends mid-entry gives no clusters at all, even when earlier entries read fully.
    return broken ? QList<ClusterTerms>{} : clusters;
}

class DemoPipeline : public ::testing::Test
{
protected:
    // Runs init and the demo once for every test in the suite. An ASSERT here only leaves this
    // function, so SetUp checks firstRun again for each test; if init fails, firstRun keeps
    // exitCode -1 and every test stops there.
    static void SetUpTestSuite()
    {
        userDir = new ScopedUserDir;
        // The project folder under the user directory; the other commands name the project only as
        // "Démo".
        root = userDir->path() + QStringLiteral("Démo/");
        const BatchResult init = runBatch({QStringLiteral("init")});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        firstRun = runBatch(demoArguments());
    }

    static void TearDownTestSuite()
    {
        delete userDir;
        userDir = nullptr;
    }

    void SetUp() override
    {
        // Stops each test before it reads files that a failed demo run never wrote.
        ASSERT_EQ(firstRun.exitCode, 0) << firstRun.err.toStdString();
    }

    // A sample of 400 entries a period needs lower counts than the whole corpus.
    static QStringList demoArguments()
    {
        // The thresholds passed to the demo: --min-occ 3, --minoc 2 and --mincooc 2. The
        // ValidatedCandidate check relies on occ >= 3, matching --min-occ.
        return {QStringLiteral("demo"), root, QStringLiteral("--corpus"), fixturesFolder() + QStringLiteral("demo/changelog-sample.txt"),
                QStringLiteral("--min-occ"), QStringLiteral("3"), QStringLiteral("--minoc"), QStringLiteral("2"),
                QStringLiteral("--mincooc"), QStringLiteral("2")};
    }

    static QString corpusFile(const QString &period)
    {
        return root + QStringLiteral("CorpusXML/") + corpusKey(period) + QStringLiteral(".xml");
    }

    static QString clusteringFile(const QString &name) { return root + QStringLiteral("Clustering/") + name; }

    // The descriptor texts of an indexation by descriptor number (position 0 unused).
    static QStringList descriptors(const QString &period)
    {
        SqliteDatabase database(clusteringFile(QStringLiteral("clustering.db")));
        SqliteStatement rows = database.prepare(QStringLiteral("SELECT mot FROM descripteurs WHERE indexation=?;"));
        rows.bind(1, indexation(period));
        // The empty first entry makes texts[n] the n-th row returned, which is read as descriptor
        // number n.
        QStringList texts{QString()};
        while (rows.step())
            texts << rows.columnText(0);
        return texts;
    }

    // The lexicon rows holding exactly these words: their type ("V", "C", "M", "S"...) and occ.
    static QList<QPair<QString, int>> lexiconRows(const QStringList &words)
    {
        SqliteDatabase database(root + QStringLiteral("Lexiques/lexiques.db"));
        SqliteStatement rows = database.prepare(QStringLiteral(
            "SELECT type, occ FROM lexiques WHERE mot1=? AND mot2=? AND mot3=? AND mot4=?;"));
        for (int i = 0; i < 4; ++i)
            rows.bind(i + 1, words.value(i));
        QList<QPair<QString, int>> found;
        while (rows.step())
            found << qMakePair(rows.columnText(0), rows.columnInt(1));
        return found;
    }

    static inline ScopedUserDir *userDir = nullptr;
    static inline QString root;
    static inline BatchResult firstRun;
};

TEST_F(DemoPipeline, SucceedsQuietly)
{
    // A successful demo run prints nothing to standard output or to standard error.
    EXPECT_EQ(firstRun.out, QString());
    EXPECT_EQ(firstRun.err, QString());
}

TEST_F(DemoPipeline, EveryPeriodKeepsItsDocumentsAndGetsAnnotated)
{
    for (const QString &period : periods) {
        SCOPED_TRACE(period.toStdString());
        const QStringList texts = fieldValues(corpusFile(period), QStringLiteral("text"));
        const QStringList index = fieldValues(corpusFile(period), QStringLiteral("index_text"));
        EXPECT_EQ(texts.size(), documentsPerPeriod);
        // ASSERT here because the count below walks this list.
        ASSERT_EQ(index.size(), documentsPerPeriod);
        // Short changelog entries may hold no validated term, but most documents must get some.
        const qsizetype annotated = std::count_if(index.cbegin(), index.cend(), [](const QString &value) {
            // An annotated index field ends with ';', each term being followed by one, as in
            // "ASYNCIO;EVENT LOOP;".
            return value.endsWith(QLatin1Char(';'));
        });
        // More than 200 of the 400 documents must carry at least one term.
        EXPECT_GT(annotated, documentsPerPeriod / 2);
        // The corpus rewrite leaves a `.bak` file beside the corpus.
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("CorpusXML/") + corpusKey(period) + QStringLiteral(".bak")));
    }
}

TEST_F(DemoPipeline, WellKnownTermsAreValidatedAndAnnotated)
{
    // Terms of the imported plain list (occ -1), terms validated from the extracted candidates by
    // their count (occ > 0), and preferential terms of the imported report list, whose synonyms
    // documents get as the preferential term.
    enum Origin { ImportedList, ValidatedCandidate, ReportList };
    struct Case
    {
        const char *words;       // as the lexicon holds them
        Origin origin;
        const char *pattern;     // documents whose text matches...
        const char *indexTerm;   // ...hold this term in their index field
    };
    const Case cases[] = {
        {"ASYNCIO", ImportedList, "asyncio", "ASYNCIO"},
        {"MEMORY LEAK", ImportedList, "memory leaks?", "MEMORY LEAK"},
        {"C LOCALE", ValidatedCandidate, "C locale", "C LOCALE"},
        {"TYPING MODULE", ValidatedCandidate, "typing module", "TYPING MODULE"},
        {"MACOS", ReportList, "(mac )?os x", "MACOS"},
        {"SSL", ReportList, "tls", "SSL"},
    };
    for (const Case &term : cases) {
        SCOPED_TRACE(term.words);
        // Up to four words, one per lexicon column: "MEMORY LEAK" binds "MEMORY", "LEAK", "" and
        // "".
        const auto rows = lexiconRows(QString::fromUtf8(term.words).split(QLatin1Char(' ')));
        const bool stored = std::any_of(rows.cbegin(), rows.cend(), [&](const QPair<QString, int> &row) {
            switch (term.origin) {
            case ImportedList: return row.first == QLatin1String("V") && row.second == -1;
            case ValidatedCandidate: return row.first == QLatin1String("V") && row.second >= 3;
            case ReportList: return row.first == QLatin1String("M");
            }
            // Reached only if the origin matches none of the cases.
            return false;
        });
        EXPECT_TRUE(stored);

        // Whole words as extraction cuts them: a hyphen or a slash does not end a word.
        const QRegularExpression pattern(QStringLiteral("(?<![\\w/-])(") + QString::fromUtf8(term.pattern) + QStringLiteral(")(?![\\w/-])"),
                                         QRegularExpression::CaseInsensitiveOption);
        int matchingDocuments = 0;
        for (const QString &period : periods) {
            const QStringList texts = fieldValues(corpusFile(period), QStringLiteral("text"));
            const QStringList index = fieldValues(corpusFile(period), QStringLiteral("index_text"));
            // Bounded by both lists, so a short index field list cannot be read out of range.
            for (qsizetype d = 0; d < texts.size() && d < index.size(); ++d) {
                if (!pattern.match(texts[d]).hasMatch())
                    continue;
                ++matchingDocuments;
                // Splitting on ';' leaves a trailing empty piece, which is harmless: the term must
                // equal one piece exactly.
                EXPECT_TRUE(index[d].split(QLatin1Char(';')).contains(QString::fromUtf8(term.indexTerm)))
                    << period.toStdString() << " document " << d + 1 << ": " << texts[d].toStdString()
                    << "\n  index: " << index[d].toStdString();
            }
        }
        // Ensures the pattern matched some document, so the index checks above actually ran.
        EXPECT_GT(matchingDocuments, 0);
    }
}

// The lexicon window's checks and table export, from the command line on the demo's lexicons.
TEST_F(DemoPipeline, LexiconChecksAndTablesFromTheCommandLine)
{
    const BatchResult report = runBatch({QStringLiteral("terms"), QStringLiteral("check"), QStringLiteral("Démo"), QStringLiteral("--report")});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.endsWith(QStringLiteral("*** Vérification achevée ***\n"))) << report.out.toStdString();
    const BatchResult language = runBatch({QStringLiteral("terms"), QStringLiteral("check"), QStringLiteral("Démo"), QStringLiteral("--language")});
    EXPECT_EQ(language.exitCode, 0) << language.err.toStdString();
    // Language mode must reach its third step, the cascade search for reference terms.
    EXPECT_TRUE(language.out.contains(QStringLiteral("\n3/3 - Recherche des termes de référence en cascade :\n")));

    const BatchResult listed = runBatch({QStringLiteral("terms"), QStringLiteral("list"), QStringLiteral("Démo"),
                                         corpusKey(periods.first()) + QStringLiteral(".xml"), QStringLiteral("--type"), QStringLiteral("V")});
    // The list prints one line per validated term of the first period's corpus.
    const qsizetype validated = listed.out.count(QLatin1Char('\n'));
    ASSERT_GT(validated, 0);
    for (const QString format : {QStringLiteral("ods"), QStringLiteral("xls")}) {
        const BatchResult table = runBatch({QStringLiteral("terms"), QStringLiteral("table"), QStringLiteral("Démo"),
                                            QStringLiteral("--type"), QStringLiteral("V"), QStringLiteral("--format"), format});
        ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
        SpreadsheetTable rows;
        QString error;
        // The table command prints the path of the file it wrote.
        ASSERT_TRUE(readSpreadsheet(table.out.trimmed(), rows, error)) << error.toStdString();
        // One title row plus one row per listed term: 57 listed lines must give 58 rows.
        EXPECT_EQ(rows.rows.size(), validated + 1) << format.toStdString();   // the titles, then one group a row
    }
}

TEST_F(DemoPipeline, EveryPeriodHasClustersAroundItsDominantTerms)
{
    // Themes that dominate the sample of a period: both terms must stand in one of its clusters.
    const QMap<QString, QStringList> together = {
        {QStringLiteral("2015-2016"), {QStringLiteral("EXCEPTION;"), QStringLiteral("TRACEBACK;")}},
        {QStringLiteral("2017-2018"), {QStringLiteral("SUBPROCESS;"), QStringLiteral("POPEN;")}},
        {QStringLiteral("2019-2020"), {QStringLiteral("ASYNCIO;"), QStringLiteral("EVENT LOOP;")}},
        {QStringLiteral("2021-2023"), {QStringLiteral("MULTIPHASE INITIALIZATION;"), QStringLiteral("EXTENSION MODULE;")}},
    };
    for (const QString &period : periods) {
        SCOPED_TRACE(period.toStdString());
        // Each indexation has its own clusters file, named after its indexation key.
        const QList<ClusterTerms> clusters = readClustersFile(clusteringFile(indexation(period) + QStringLiteral(".clusters")));
        const QStringList texts = descriptors(period);
        ASSERT_FALSE(clusters.isEmpty());
        bool themeFound = false;
        QStringList allClusters;
        for (const ClusterTerms &cluster : clusters) {
            QStringList terms;
            for (qint32 number : cluster) {
                // Descriptor numbers must fall in 1 .. texts.size() - 1, because position 0 of
                // `texts` is the empty entry.
                ASSERT_GT(number, 0);
                ASSERT_LT(number, texts.size());
                terms << texts[number];
            }
            // The descriptor texts are compared as stored, with the trailing ';' that the map
            // entries include.
            themeFound = themeFound || (terms.contains(together[period][0]) && terms.contains(together[period][1]));
            allClusters << terms.join(QLatin1Char(' '));
        }
        EXPECT_TRUE(themeFound) << together[period].join(QLatin1Char(' ')).toStdString() << " not together in\n  "
                                << allClusters.join(QStringLiteral("\n  ")).toStdString();

        const BatchResult results = runBatch({QStringLiteral("results"), QStringLiteral("Démo"), indexation(period)});
        EXPECT_EQ(results.exitCode, 0) << results.err.toStdString();
        // The results command prints one non-empty line per cluster.
        EXPECT_EQ(results.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), clusters.size());
    }
}

TEST_F(DemoPipeline, EveryResultFileExistsAndReadsBack)
{
    for (const QString &period : periods) {
        SCOPED_TRACE(period.toStdString());
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("CorpusSource/") + corpusKey(period) + QStringLiteral(".txt")));
        const QByteArray image = readWholeFile(root + QStringLiteral("Lexiques/") + indexation(period) + QStringLiteral(".vxdim"));
        ASSERT_GE(image.size(), 4);
        // The first four bytes hold, little-endian, the number of documents in the image.
        EXPECT_EQ(qFromLittleEndian<qint32>(image.constData()), documentsPerPeriod);
        EXPECT_EQ(QFileInfo(clusteringFile(indexation(period) + QStringLiteral(".dim"))).size(),
                  qint64(documentsPerPeriod) * documentImageRecordSize);
        // The noisy documents (in no quadrant) are a corpus of their own beside the analysed one.
        TXMLdocvx noisy;
        ASSERT_EQ(noisy.openCorpus(root + QStringLiteral("CorpusXML/") + corpusKey(period) + QStringLiteral("text_bruyants.xml")),
                  TXMLdocvx::OpenOk);
        EXPECT_TRUE(noisy.fields().contains(QStringLiteral("index_text")));
        // The noisy documents form a separate corpus with fewer documents than the analysed one.
        EXPECT_LT(noisy.indexDocuments(), documentsPerPeriod);
        noisy.closeReader();
    }
    // Each of these Lexiques files must exist and be non-empty; a missing file has size 0.
    for (const char *name : {"VX_langue.vxx", "VX_vide_1.vxx", "VX_vide_2.vxx", "lex-extras.txt"})
        EXPECT_GT(QFileInfo(root + QStringLiteral("Lexiques/") + QString::fromUtf8(name)).size(), 0) << name;

    // The viewer data set names its dynamics file and the four periods in order. Like the
    // dynamics file it is written in the single-byte code page (UTF-8 when its text does not fit).
    const QStringList dataSetLines = decodeSingleByteText(readWholeFile(clusteringFile(QStringLiteral("VXV_text.tavviewer"))))
                                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Expected lines: the header, the dynamics file, then "1=changelog-2015-2016×text" through
    // "4=changelog-2021-2023×text".
    QStringList expectedDataSet{QStringLiteral("[Jeu Tavirene Viewer]"), QStringLiteral("visu=VXV_text.csv")};
    for (int k = 0; k < periods.size(); ++k)
        expectedDataSet << QString::number(k + 1) + QLatin1Char('=') + indexation(periods[k]);
    EXPECT_EQ(dataSetLines, expectedDataSet);

    // Dynamics file: line 7 gives the number of merged descriptors and of periods, one line each after line 10.
    const QList<QByteArray> lines = readWholeFile(clusteringFile(QStringLiteral("VXV_text.csv"))).split('\n');
    ASSERT_GT(lines.size(), 10);
    // The seventh line holds two numbers separated by ';': descriptors, then periods, e.g.
    // "120;4".
    const QList<QByteArray> counts = lines[6].trimmed().split(';');
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[1].toInt(), periods.size());
    EXPECT_GT(counts[0].toInt(), 0);
    // From the eleventh line on, each non-blank line is one descriptor, so their count must equal
    // the first number on the seventh line.
    const qsizetype descriptorLines = std::count_if(lines.cbegin() + 10, lines.cend(), [](const QByteArray &line) {
        return !line.trimmed().isEmpty();
    });
    EXPECT_EQ(descriptorLines, counts[0].toInt());
}

// The clustering tables as one workbook of four sheets, and the clusters table of the data
// set, in each format: every file reads back with a row per stored row or cluster.
TEST_F(DemoPipeline, TablesAndClustersTableExportInEveryFormat)
{
    SqliteDatabase database(clusteringFile(QStringLiteral("clustering.db")));
    // Reads the single row that COUNT(*) returns for the table.
    auto count = [&database](const char *table) {
        SqliteStatement rows = database.prepare(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table)));
        rows.step();
        return rows.columnInt(0);
    };
    // Listed in the order of the workbook sheets, so sheet i is compared with tableRows[i].
    const QList<int> tableRows = {count("descripteurs"), count("cowords"), count("documents"), count("trends")};
    for (const char *format : {"ods", "xlsx"}) {
        const BatchResult tables = runBatch({QStringLiteral("export"), QStringLiteral("tables"), QStringLiteral("Démo"),
                                             QStringLiteral("--format"), QLatin1String(format)});
        ASSERT_EQ(tables.exitCode, 0) << tables.err.toStdString();
        const QString workbook = clusteringFile(QStringLiteral("Démo db_output_clustering.") + QLatin1String(format));
        EXPECT_EQ(tables.out.trimmed(), workbook);
        QStringList sheets;
        QString error;
        ASSERT_TRUE(readWorkbookSheetNames(workbook, sheets, error)) << error.toStdString();
        EXPECT_EQ(sheets, (QStringList{QStringLiteral("Descripteurs"), QStringLiteral("Paires"), QStringLiteral("Clusters"),
                                       QStringLiteral("Tendances")}));
        for (int sheet = 0; sheet < 4; ++sheet) {
            SpreadsheetTable table;
            ASSERT_TRUE(readWorkbookSheet(workbook, sheet, table, error)) << error.toStdString();
            // Each sheet has one title row on top of its table's rows.
            EXPECT_EQ(table.rows.size(), tableRows[sheet] + 1) << format << " sheet " << sheet;
        }
    }

    int clusters = 0;
    for (const QString &period : periods)
        clusters += int(readClustersFile(clusteringFile(indexation(period) + QStringLiteral(".clusters"))).size());
    ASSERT_GT(clusters, 0);
    for (const char *format : {"csv", "xlsx", "ods"}) {
        const BatchResult table = runBatch({QStringLiteral("export"), QStringLiteral("clusters"), QStringLiteral("Démo"),
                                            QStringLiteral("VXV_text.tavviewer"), QStringLiteral("--format"), QLatin1String(format)});
        ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
        const QString path = clusteringFile(QStringLiteral("VXV_text-clusters.") + QLatin1String(format));
        // The command prints the output path followed by a tab.
        EXPECT_TRUE(table.out.startsWith(path + u'\t')) << table.out.toStdString();
        if (QLatin1String(format) == QLatin1String("csv")) {
            // CSV is counted by CRLF line ends: one title line plus one per cluster, each ending
            // in "\r\n".
            EXPECT_EQ(readWholeFile(path).count("\r\n"), clusters + 1);
            continue;
        }
        SpreadsheetTable rows;
        QString error;
        ASSERT_TRUE(readSpreadsheet(path, rows, error)) << error.toStdString();
        ASSERT_EQ(rows.rows.size(), clusters + 1);
        // The first data row belongs to the first period's first cluster, numbered "1".
        EXPECT_EQ(rows.rows[1][0], indexation(periods[0]));
        EXPECT_EQ(rows.rows[1][1], QStringLiteral("1"));
    }
}

TEST_F(DemoPipeline, EveryLogbookIsWellFormedXhtml)
{
    // Document texts go into the logbooks ("yield from <expr>", "&"...): each page must still parse.
    for (const char *name : {"logbook-preformat.html", "logbook-extract.html", "logbook-indexation.html", "logbook-process.html"}) {
        SCOPED_TRACE(name);
        const QByteArray page = readWholeFile(root + QStringLiteral("Log/") + QString::fromUtf8(name));
        ASSERT_FALSE(page.isEmpty());
        QXmlStreamReader reader(page);
        int elements = 0;
        // readNext stops advancing at the first parse error, so the loop ends and hasError reports
        // it.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
        // More than three start elements, so a nearly empty page does not pass.
        EXPECT_GT(elements, 3);
    }
}

// Runs last: the demo refreshes the same project and gives the same results again.
TEST_F(DemoPipeline, RunningAgainGivesTheSameResults)
{
    // Captures the printed results, the index fields of every period and the lexicon row count per
    // type, e.g. "V=42".
    auto snapshot = [] {
        QStringList state;
        for (const QString &period : periods)
            state << runBatch({QStringLiteral("results"), QStringLiteral("Démo"), indexation(period)}).out
                  << fieldValues(corpusFile(period), QStringLiteral("index_text")).join(QLatin1Char('\n'));
        SqliteDatabase database(root + QStringLiteral("Lexiques/lexiques.db"));
        SqliteStatement rows = database.prepare(QStringLiteral("SELECT type, COUNT(*) FROM lexiques GROUP BY type ORDER BY type;"));
        while (rows.step())
            state << rows.columnText(0) + QLatin1Char('=') + QString::number(rows.columnInt(1));
        return state;
    };
    const QStringList before = snapshot();
    // The same arguments and the same project: the demo must refresh it without error and print
    // nothing.
    const BatchResult again = runBatch(demoArguments());
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QString());
    EXPECT_EQ(snapshot(), before);
}

// The graph exports of the command line: their files where they say, with their headers, the
// link range kept, and GEXF files that pass the schema's checks; a range upside down is refused.
TEST_F(DemoPipeline, GraphExportsWriteFilesThatReadBack)
{
    const QString corpus = corpusKey(periods[1]) + QStringLiteral(".xml");
    // Returns the second tab-separated field of the line that starts with `name` and a tab, or an
    // empty string when no line matches.
    const auto printed = [](const BatchResult &result, const char *name) {
        for (const QString &line : result.out.split(QLatin1Char('\n')))
            if (line.startsWith(QString::fromUtf8(name) + u'\t'))
                return line.section(u'\t', 1);
        return QString();
    };
    const BatchResult pairs = runBatch({QStringLiteral("export"), QStringLiteral("graph"), QStringLiteral("pairs"), QStringLiteral("Démo"),
                                        corpus, QStringLiteral("--field"), QStringLiteral("index_text"), QStringLiteral("--links"),
                                        QStringLiteral("100,1000")});
    ASSERT_EQ(pairs.exitCode, 0) << pairs.err.toStdString();
    EXPECT_EQ(printed(pairs, "edges"), clusteringFile(indexation(periods[1]) + QStringLiteral(".Paires.Edges.csv")));
    const QStringList edges = decodeSingleByteText(readWholeFile(printed(pairs, "edges"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(edges.isEmpty());
    EXPECT_EQ(edges[0], QStringLiteral("Source\tTarget\tType\tLabel\tWeight"));
    // The "edges written" count must equal the number of data lines, the title line excluded.
    EXPECT_EQ(QString::number(edges.size() - 1), printed(pairs, "edges written"));
    for (qsizetype e = 1; e < edges.size(); ++e) {
        // Weight is the fifth tab-separated column, after Source, Target, Type and Label.
        const int weight = edges[e].section(u'\t', 4).toInt();
        EXPECT_TRUE(weight >= 100 && weight <= 1000) << edges[e].toStdString();
    }

    const BatchResult diagram = runBatch({QStringLiteral("export"), QStringLiteral("graph"), QStringLiteral("diagram"), QStringLiteral("Démo"),
                                          corpus, QStringLiteral("--field"), QStringLiteral("text"), QStringLiteral("--external"),
                                          QStringLiteral("all")});
    ASSERT_EQ(diagram.exitCode, 0) << diagram.err.toStdString();
    const BatchResult dataSet = runBatch({QStringLiteral("export"), QStringLiteral("gexf"), QStringLiteral("Démo"), QStringLiteral("VXV_text.tavviewer")});
    ASSERT_EQ(dataSet.exitCode, 0) << dataSet.err.toStdString();
    // The GEXF files from pairs, the diagram and the data set; an empty path gives empty bytes,
    // which checkGexf must then report.
    for (const QString &file : {printed(pairs, "gexf"), printed(diagram, "gexf"), printed(dataSet, "gexf")}) {
        const CheckedGexf gexf = checkGexf(readWholeFile(file));
        EXPECT_TRUE(gexf.errors.isEmpty()) << file.toStdString() << ": " << gexf.errors.join(u'\n').toStdString();
        EXPECT_FALSE(gexf.nodes.empty()) << file.toStdString();
    }

    const BatchResult upsideDown = runBatch({QStringLiteral("export"), QStringLiteral("graph"), QStringLiteral("pairs"), QStringLiteral("Démo"),
                                             corpus, QStringLiteral("--field"), QStringLiteral("text"), QStringLiteral("--links"),
                                             QStringLiteral("500,100")});
    // A range whose lower bound exceeds its upper one ends with exit code 2.
    EXPECT_EQ(upsideDown.exitCode, 2);
}

} // namespace
