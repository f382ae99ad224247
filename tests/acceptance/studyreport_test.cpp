// The study report of the demo project (tavirene-batch demo on the sample of the demo corpus):
// what every section states is checked against the project's own files, the PDF is read back
// with poppler, and the same road run again from the recorded settings gives the same report
// but for its dates.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "extract/annotation.h"
#include "extract/extractrecords.h"
#include "process/periods.h"
#include "process/processrun.h"
#include "process/runrecord.h"
#include "tests/support/figurereading.h"
#include "tests/support/testsupport.h"
#include "viewer/clusterstable.h"
#include "viewer/studyreport.h"

namespace {

const QString kDataSet = QStringLiteral("VXV_text.tavviewer");

// The data set every report in this suite is written for; both dataSetPeriods and writeStudyReport
// are given it.
bool runBatch(const QStringList &arguments)
{
    QProcess batch;
    batch.start(QString::fromLocal8Bit(qgetenv("TAVIRENE_BATCH")), arguments);
    return batch.waitForFinished(600000) && batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0;
}

// Hex SHA-256 of the file's bytes, or an empty string when the file cannot be opened or read.
QString sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// Returns the first column of the first row as an int, or -1 when the query gives no row.
int countRows(const TProjet &project, DatabaseKind kind, const QString &sql)
{
    SqliteDatabase db = openDatabase(kind, project);
    SqliteStatement select = db.prepare(sql);
    return select.step() ? select.columnInt(0) : -1;
}

// The lines of a CSV file (titles included).
int csvLines(const QString &path)
{
    // Splits on CRLF and drops empty pieces, so a final line end or blank lines add nothing:
    // "a\r\nb\r\n" gives 2. Callers subtract one for the title line.
    return int(QString::fromUtf8(readWholeFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size());
}

// The report with its dates and times replaced, the only thing that may differ between runs.
QString withoutDates(const QString &html)
{
    // Matches stamps shaped as four digits, dash, two digits, dash, two digits, space, hours and
    // minutes; static so the pattern is compiled once for all calls.
    static const QRegularExpression dateTime(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
    return QString(html).replace(dateTime, QStringLiteral("DATE"));
}

QString plainText(const QString &html)
{
    QString text = html;
    // Each tag becomes a space so words on either side stay apart, and simplified() then collapses
    // the runs of spaces. Decoding &amp; after &quot; leaves an escaped "&amp;quot;" as the
    // literal text "&quot;" rather than a quote.
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&")).simplified();
}

class StudyReportTest : public ::testing::Test
{
protected:
    // Built once for the whole suite: a fresh user folder, batch init, then the demo project from
    // the changelog sample with the thresholds 3, 2 and 2. If a batch run fails or the project is
    // not found, project stays null and every test's SetUp fails with the batch path.
    static void SetUpTestSuite()
    {
        userDir = std::make_unique<ScopedUserDir>();
        if (!runBatch({QStringLiteral("init")})
            || !runBatch({QStringLiteral("demo"), userDir->path() + QStringLiteral("Demo"), QStringLiteral("--corpus"),
                          fixturesFolder() + QStringLiteral("demo/changelog-sample.txt"), QStringLiteral("--min-occ"),
                          QStringLiteral("3"), QStringLiteral("--minoc"), QStringLiteral("2"), QStringLiteral("--mincooc"),
                          QStringLiteral("2")}))
            return;
        // The project is looked up by the name "Démo", not by the folder name "Demo" given to the
        // batch.
        if (const auto found = findProject(QStringLiteral("Démo")))
            project = std::make_unique<TProjet>(*found);
        // The report speaks the project's language, English for the demo.
        setLanguageFlag(1);
        loadTranslationTable();
    }

    // The project is released before the scoped user folder that holds it.
    static void TearDownTestSuite()
    {
        project.reset();
        userDir.reset();
    }

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body, so no test dereferences a null
        // project.
        ASSERT_TRUE(project) << "the demo project could not be made by " << qgetenv("TAVIRENE_BATCH").constData();
        ASSERT_TRUE(folder.isValid());
    }

    // Writes into a subfolder of this test's temporary folder. A failure is recorded with its
    // error text, but the test goes on with an empty StudyReportFiles, so the checks that follow
    // run on empty paths.
    StudyReportFiles report(const QString &subFolder)
    {
        QString error;
        const auto files = writeStudyReport(*project, kDataSet, folder.filePath(subFolder), silentProgress(), &error);
        EXPECT_TRUE(files) << error.toStdString();
        return files.value_or(StudyReportFiles{});
    }

    inline static std::unique_ptr<ScopedUserDir> userDir;
    inline static std::unique_ptr<TProjet> project;
    // One per test, because gtest builds a fresh fixture for each test.
    QTemporaryDir folder;
};

TEST_F(StudyReportTest, EverySectionStatesWhatTheProjectHolds)
{
    const StudyReportFiles files = report(QStringLiteral("report"));
    const QString html = QString::fromUtf8(readWholeFile(files.html));
    const QStringList periods = dataSetPeriods(*project, kDataSet);
    // The demo yields four periods, and the hash, figures and counts below are expected once for
    // each.
    ASSERT_EQ(periods.size(), 4);

    // Pieces every report must hold whatever the project: the program name with its version, the
    // methods heading and the section titles.
    QStringList expected {QStringLiteral("Tavirene ") + programVersion(), QStringLiteral("<h2>Methods</h2>"),
                          QStringLiteral("Term extraction"), QStringLiteral("Annotation of the documents"),
                          QStringLiteral("Evolution of the themes")};
    for (const QString &indexation : periods) {
        // The corpus file is named by the part of the indexation name before its first 0x00D7
        // character; an indexation "A" followed by that character and "B" reads A.xml from the
        // corpus folder.
        const QString corpus = project->folderCorpusXML + indexation.section(QChar(0x00D7), 0, 0) + QStringLiteral(".xml");
        const auto run = readRunRecord(runRecordFileName(*project, indexation));
        const auto extraction = readExtractionRecord(extractionRecordFileName(project->folderLexiques, corpus, QStringLiteral("text")));
        const auto annotation = readAnnotationRecord(annotationRecordFileName(corpus, QStringLiteral("index_text")));
        ASSERT_TRUE(run && extraction && annotation) << indexation.toStdString();
        const QString hash = sha256Of(corpus);
        // The hash is cut in two halves that fit a table cell.
        const QLocale english(QLocale::English);
        // Formats the four kept counts with English digit grouping, so {1234, 56, 7, 0} gives
        // "1,234 / 56 / 7 / 0".
        const auto counts = [&](const std::array<int, 4> &kept) {
            return QStringLiteral("%1 / %2 / %3 / %4").arg(english.toString(kept[0]), english.toString(kept[1]),
                                                            english.toString(kept[2]), english.toString(kept[3]));
        };
        // For each period the page must show both hash halves, the run's figures line and the
        // extraction's kept counts.
        expected << hash.left(32) << hash.mid(32)
                 << QStringLiteral("%1: %2 documents, %3 descriptors kept, %4 pairs, %5 cluster(s), %6 noisy documents")
                        .arg(indexation, english.toString(run->figures.documents), english.toString(run->figures.retainedDescriptors),
                             english.toString(run->figures.pairs), english.toString(run->figures.clusters),
                             english.toString(run->figures.noisyDocuments))
                 << counts(extraction->counts.kept);
    }
    for (const QString &piece : expected)
        EXPECT_TRUE(html.contains(piece)) << piece.toStdString();

    // The full lists beside the page: a line per validated term and per preferential term.
    const QDir dir(QFileInfo(files.html).path());
    // Each CSV has one title line, hence the -1 before the comparison with the count of database
    // rows of that type.
    EXPECT_EQ(csvLines(dir.filePath(QString::fromLatin1(kValidatedTermsCsv))) - 1,
              countRows(*project, dbLexiques, QStringLiteral("SELECT COUNT(*) FROM lexiques WHERE type='V';")));
    EXPECT_EQ(csvLines(dir.filePath(QString::fromLatin1(kReportLexiconCsv))) - 1,
              countRows(*project, dbLexiques, QStringLiteral("SELECT COUNT(*) FROM lexiques WHERE type='M';")));
    // The clusters CSV must hold one line for each document whose cluster value is negative.
    EXPECT_EQ(csvLines(dir.filePath(QStringLiteral("VXV_text-clusters.csv"))) - 1,
              countRows(*project, dbClustering, QStringLiteral("SELECT COUNT(*) FROM documents WHERE cluster<0;")));
    // Every picture the page shows is a file beside it that opens.
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    int pictures = 0;
    // The ++pictures in the loop header counts each img match. Each src is resolved against the
    // HTML file's folder and must load as a non-null image.
    for (auto match = image.globalMatch(html); match.hasNext(); ++pictures)
        EXPECT_FALSE(QImage(dir.filePath(match.next().captured(1))).isNull());
    EXPECT_EQ(pictures, periods.size() + 1);   // a map per period and the evolution figure
}

TEST_F(StudyReportTest, PdfOpensAndHoldsTheMethods)
{
    const StudyReportFiles files = report(QStringLiteral("report"));
    // The PDF must have more than one page, with a first page close to 595 points wide.
    const PdfFirstPage page = readPdfFirstPage(files.pdf);
    ASSERT_GT(page.pages, 1);
    EXPECT_NEAR(page.points.width(), 595, 1);   // A4
    const StudyFacts facts = gatherStudyFacts(*project, kDataSet);
    // Built from the same gathered facts as the report, with its tags stripped so it can be
    // compared with the text poppler reads.
    const QString methods = plainText(studyMethodsText(facts));
    // The first paragraphs: the corpus and the extraction, as the page sets them.
    const QString opening = methods.left(methods.indexOf(QStringLiteral("After validation")));
    ASSERT_FALSE(opening.isEmpty());
    // poppler gives the ligatures of the font ("ﬁ") as single characters.
    const QString pageText = page.text.normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(pageText.contains(opening.simplified())) << opening.toStdString() << "\n" << pageText.toStdString();
}

// A study made before extraction and annotation kept their records: the report shows the
// candidates stored for each corpus and says the settings were not recorded.
TEST_F(StudyReportTest, AStudyWithoutRecordsShowsWhatItsResultsHold)
{
    // Extraction records are taken from the lexicon folder and annotation records from the corpus
    // folder.
    QStringList records;
    for (const auto &[folder, mask] : {std::pair{project->folderLexiques, QStringLiteral("*.extraction")},
                                       std::pair{project->folderCorpusXML, QStringLiteral("*.annotation")}})
        for (const QString &name : QDir(folder).entryList({mask}, QDir::Files))
            records << folder + name;
    // The demo must hold exactly eight records; asserting before any rename leaves the files
    // untouched on a mismatch.
    ASSERT_EQ(records.size(), 8);
    for (const QString &record : records)
        ASSERT_TRUE(QFile::rename(record, record + QStringLiteral(".aside")));
    // When the test ends, by success or by a failed check, the guard renames the records back, so
    // later tests on the shared project find them.
    const auto restore = qScopeGuard([&records] {
        for (const QString &record : records)
            QFile::rename(record + QStringLiteral(".aside"), record);
    });

    const QString html = QString::fromUtf8(readWholeFile(report(QStringLiteral("report")).html));
    EXPECT_TRUE(html.contains(QStringLiteral("not recorded")));
    SqliteDatabase db = openDatabase(dbLexiques, *project);
    const QLocale english(QLocale::English);
    for (const QString &indexation : dataSetPeriods(*project, kDataSet)) {
        const QString corpusKey = indexation.section(QChar(0x00D7), 0, 0);
        // The table keeps a size as the character code of its digit.
        SqliteStatement select = db.prepare(QStringLiteral("SELECT taille - 48, COUNT(*) FROM lexiques WHERE type='C' AND corpus=? "
                                                           "AND taille - 48 BETWEEN 1 AND 4 GROUP BY taille;"));
        select.bind(1, corpusKey);
        // Sizes with no row stay "0", so a corpus with 12 candidates of size 1 and 5 of size 3
        // gives "12 / 0 / 5 / 0"; size n goes to index n-1.
        QStringList bySize(4, QStringLiteral("0"));
        while (select.step())
            bySize[select.columnInt(0) - 1] = english.toString(select.columnInt(1));
        // The expected row holds the corpus file name, an empty cell, "not recorded", another
        // empty cell, then the counts by size.
        EXPECT_TRUE(html.contains(QStringLiteral("<td>") + corpusKey + QStringLiteral(".xml</td><td></td><td>not recorded</td><td></td><td>")
                                  + bySize.join(QStringLiteral(" / "))))
            << corpusKey.toStdString();
    }
}

// Extraction, annotation, analysis and compilation again, each from the settings its record
// kept, on the same corpora: the report says the same but for its dates.
TEST_F(StudyReportTest, TheSameRoadAgainGivesTheSameReport)
{
    // Written into its own subfolder so the second report cannot overwrite it.
    const StudyReportFiles first = report(QStringLiteral("first"));
    const QStringList periods = dataSetPeriods(*project, kDataSet);
    RecordedMessages messages;
    for (const QString &indexation : periods) {
        const auto run = readRunRecord(runRecordFileName(*project, indexation));
        ASSERT_TRUE(run);
        // Records are found from the run's own corpus path and field; the annotation record is
        // named after "index_" followed by that field.
        const auto extraction = readExtractionRecord(extractionRecordFileName(project->folderLexiques, run->corpusPath, run->field));
        const auto annotation = readAnnotationRecord(annotationRecordFileName(run->corpusPath, QStringLiteral("index_") + run->field));
        ASSERT_TRUE(extraction && annotation);
        // The callback answers true to every string it is given.
        ASSERT_EQ(runExtractionCommand(*project, extraction->corpusPath, extraction->settings, silentProgress(), messages,
                                       [](const QString &) { return true; }),
                  0);
        // Picks the field whose name is the recorded source field; indexOf gives -1 when no field
        // has that name.
        const auto sameField = [&](const QStringList &fields) -> std::optional<TAnnotationFieldChoice> {
            return TAnnotationFieldChoice{int(fields.indexOf(annotation->sourceField)), QString()};
        };
        ASSERT_EQ(runAnnotationCommand(*project, annotation->corpusPath, sameField, silentProgress(), messages).result, annotationDone);
        // The analysis runs again with the corpus, field and settings that the run record kept.
        const ProcessRunRequest request {*project, run->corpusPath, run->field, run->settings};
        ASSERT_EQ(runProcess(request, silentProgress(), messages), 0);
    }
    // The periods are compiled only after every period has been run again.
    ASSERT_TRUE(compilePeriods(*project, periods, silentProgress(), messages));

    const StudyReportFiles second = report(QStringLiteral("second"));
    // Compared as std::string so that on a mismatch gtest prints both texts.
    EXPECT_EQ(withoutDates(QString::fromUtf8(readWholeFile(second.html))).toStdString(),
              withoutDates(QString::fromUtf8(readWholeFile(first.html))).toStdString());
    ASSERT_EQ(second.attachments.size(), first.attachments.size());
    // Attachments are compared by position, byte for byte; the size check above keeps every index
    // valid for both lists.
    for (int i = 0; i < first.attachments.size(); ++i)
        EXPECT_TRUE(readWholeFile(first.attachments[i]) == readWholeFile(second.attachments[i]))
            << first.attachments[i].toStdString();
}

} // namespace
