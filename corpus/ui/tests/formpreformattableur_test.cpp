// The spreadsheet converter window on the offscreen platform: the workbooks of the fixtures
// give the corpus the engine gives for the same choices; an unreadable one gives nothing.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>

#include "app/feedback.h"
#include "corpus/spreadsheetconvert.h"
#include "corpus/ui/formpreformattableur.h"
#include "corpus/ui/preformatwidgets.h"
#include "app/ui/tests/windowtestsupport.h"
#include "tests/support/testsupport.h"

namespace {

// Run once per workbook listed in INSTANTIATE_TEST_SUITE_P below, with the file name as parameter.
class FormPreformatTableurTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        loadTranslations(0);
        project = makeProject(userDir.path() + QStringLiteral("essai"));
    }

    ScopedUserDir userDir;
    TProjet project;
    RecordedMessages messages;
};

TEST_P(FormPreformatTableurTest, ConversionWritesTheEngineCorpus)
{
    const QString source = copySource(project, fixturesFolder() + QStringLiteral("sources/") + QLatin1String(GetParam()));
    TFormPreformatTableur window(&messages);
    QStringList written;
    QObject::connect(&window, &TFormPreformatTableur::corpusWritten, [&](const QString &path) { written << path; });
    ASSERT_TRUE(window.openSpreadsheet(project, source));
    const SpreadsheetSource &workbook = window.source();
    // At least two headers, since the test unkeeps field 0 and renames field 1.
    ASSERT_GE(workbook.headers.size(), 2);
    EXPECT_EQ(window.previewGrid()->columnCount(), workbook.headers.size());
    EXPECT_EQ(window.previewGrid()->rowCount(), workbook.previewRows.size());
    EXPECT_EQ(window.fieldList()->topLevelItemCount(), workbook.headers.size());
    // Every header is listed as a field, and conversion is possible as soon as the workbook opens.
    EXPECT_TRUE(window.convertButton()->isEnabled());

    window.fieldList()->setKept(0, false);
    ASSERT_TRUE(window.fieldList()->renameEntry(1, QStringLiteral("nouveau nom")));
    // A second rename of the same field, to "x", is refused, and "nouveau nom" stays.
    EXPECT_FALSE(window.fieldList()->renameEntry(1, QStringLiteral("x")));
    window.setNumbering(true);
    const int documents = window.convertTo(QStringLiteral("fenetre"));
    // One document per table row except the first, the header row.
    EXPECT_EQ(documents, workbook.table.rows.size() - 1);
    const QString output = project.folderCorpusXML + QStringLiteral("fenetre.xml");
    EXPECT_EQ(written, QStringList{output});
    EXPECT_TRUE(QFileInfo::exists(project.folderLog + QStringLiteral("logbook-preformat.html")));

    SpreadsheetConversion direct = window.conversion();
    // The space is dropped from the chosen name in the output field name.
    EXPECT_EQ(direct.fields[1].outputName, QStringLiteral("nouveaunom"));
    direct.outputPath = outputPathForAnswer(project, QStringLiteral("moteur"));
    RecordedMessages engineMessages;
    // The global ::openSpreadsheet reads the workbook anew, so the engine does not reuse what the
    // window loaded.
    ASSERT_EQ(convertSpreadsheet(project, ::openSpreadsheet(source), direct, silentProgress(), engineMessages), documents);
    EXPECT_EQ(corpusWithoutDates(output), corpusWithoutDates(direct.outputPath));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, FormPreformatTableurTest, ::testing::Values("articles.xls", "articles.xlsx", "headers.ods"));

// Text bytes under an .xls name: opening fails with a single error message, and nothing can be
// converted afterwards.
TEST(FormPreformatTableur, UnreadableWorkbookShowsTheErrorAndConvertsNothing)
{
    ScopedUserDir userDir;
    loadTranslations(0);
    const TProjet project = makeProject(userDir.path() + QStringLiteral("essai"));
    const QString source = project.folderCorpusSource + QStringLiteral("abime.xls");
    writeWholeFile(source, "not a workbook");
    RecordedMessages messages;
    TFormPreformatTableur window(&messages);
    EXPECT_FALSE(window.openSpreadsheet(project, source));
    EXPECT_EQ(messages.kinds, QList<UserMessages::Kind>{UserMessages::Kind::Error});
    EXPECT_FALSE(window.convertButton()->isEnabled());
    EXPECT_EQ(window.convertTo(QStringLiteral("abime")), -1);
    EXPECT_FALSE(QFileInfo::exists(project.folderCorpusXML + QStringLiteral("abime.xml")));
}

} // namespace
