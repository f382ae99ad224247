// Spreadsheet-to-XML conversion: column list, chosen and renamed fields, numbering, counts,
// the report, and the refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "app/projet.h"
#include "corpus/spreadsheetconvert.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Test double for the user dialog. Every message and every question is appended to texts in the
// order shown. Every question gets the answer fixed at construction, whatever default ask
// receives. Tests compare texts with the exact list they expect, so an extra message fails them
// too.
class ScriptedMessages : public UserMessages
{
public:
    explicit ScriptedMessages(bool answer) : m_answer(answer) {}
    void message(Kind, const QString &text) override { texts << text; }
    bool ask(const QString &question, bool) override
    {
        texts << question;
        return m_answer;
    }
    QStringList texts;

private:
    bool m_answer;
};

// Collects the values of each document in reading order. The corpus comes from the caller because
// the tests go on to read its fields and metadata after this returns and the reader is closed.
QList<QStringList> readDocuments(const QString &path, TXMLdocvx &corpus)
{
    QList<QStringList> documents;
    EXPECT_EQ(corpus.openCorpus(path), TXMLdocvx::OpenOk);
    while (corpus.nextDocument())
        documents << corpus.values();
    corpus.closeReader();
    return documents;
}

class SpreadsheetConversionTest : public ::testing::Test
{
protected:
    // Each test gets a project rooted in its own temporary directory with its folder tree created,
    // so the corpus folder and the logbook folder exist before any conversion writes to them.
    void SetUp() override
    {
        m_project.nom = QStringLiteral("Tableurs");
        m_project.setFolderRoot(m_dir.path());
        createProjectFolders(m_project.folderRoot);
    }
    // The name is appended to folderCorpusXML as is, with no separator added between them.
    QString output(const char *name) const { return m_project.folderCorpusXML + QLatin1String(name); }

    ScopedUserDir m_user;
    QTemporaryDir m_dir;
    TProjet m_project;
};

} // namespace

// Builds the project and fixtures so the tests below can check the converter's output fields,
// numbering, metadata and logbook, and how it refuses bad input.
TEST_F(SpreadsheetConversionTest, ChosenColumnsRenamedAndNumberedWithTheirReport)
{
    const QString xls = fixturesFolder() + QStringLiteral("sources/articles.xls");
    const SpreadsheetSource source = openSpreadsheet(xls);
    ASSERT_TRUE(source.ok) << source.error.toStdString();
    EXPECT_EQ(source.headers, QStringList({u"Titre"_qs, u"Année"_qs, u"Score"_qs, u"Parution"_qs, u"Résumé"_qs}));
    // The xls fixture has a header and two rows, and only the two rows under the header reach
    // previewRows.
    EXPECT_EQ(source.previewRows.size(), 2);

    // With the fourth member set to true, the corpus gains an AutoNum field that numbers documents
    // from 1, as the expected fields and values below show. The header-only test passes false and
    // gets no such field.
    SpreadsheetConversion conversion{xls, output("articles.xml"), source.fields, true};
    QString error;
    // Keeps Résumé under the new name given after '=' and Titre under its own name. Année, Score
    // and Parution are not listed, so they are dropped.
    ASSERT_TRUE(chooseFields(conversion.fields, {u"Résumé=Le résumé"_qs, u"Titre"_qs}, error)) << error.toStdString();
    ScriptedMessages messages(true);
    // The return is the number of documents written: one per row under the header, here 2. The
    // same number lands in the Compte metadata.
    EXPECT_EQ(convertSpreadsheet(m_project, source, conversion, silentProgress(), messages), 2);
    EXPECT_EQ(messages.texts, QStringList(u"Conversion XML ok"_qs));

    TXMLdocvx corpus;
    const QList<QStringList> documents = readDocuments(conversion.outputPath, corpus);
    // Kept columns in column order whatever the order asked; the new name loses its blank.
    EXPECT_EQ(corpus.fields(), QStringList({u"Titre"_qs, u"Lerésumé"_qs, u"AutoNum"_qs}));
    // The second row's empty Résumé cell still gives a value, an empty one. The line break inside
    // the first row's cell is kept.
    EXPECT_EQ(documents, QList<QStringList>({{u"Cartes stratégiques"_qs, u"Deux lignes\nde résumé"_qs, u"1"_qs},
                                             {u"Co-mots"_qs, QString(), u"2"_qs}}));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Compte")), QStringLiteral("2"));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Application")), QStringLiteral("TavirenePreformat XML"));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Format_initial")), QStringLiteral("texte délimité"));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Document_source_original")), xls);
    EXPECT_FALSE(corpus.getMetadata(QStringLiteral("Date")).isEmpty());

    // The logbook is HTML, and the pieces below are matched as exact substrings, so a change of
    // markup or wording breaks them.
    const QString report = QString::fromUtf8(readWholeFile(m_project.folderLog + QStringLiteral("logbook-preformat.html")));
    EXPECT_TRUE(report.contains(QLatin1String("<title>Preformat Calc</title>")));
    // The source part lists all five columns. The target part lists only the two kept columns,
    // under their output names, and AutoNum comes last.
    const QStringList inOrder = {u"<p>Fichier source : "_qs + xls + u"</p>"_qs,
                                 u"<p>Champs :</p><ol><li>Titre</li><li>Année</li><li>Score</li><li>Parution</li><li>Résumé</li></ol>"_qs,
                                 u"<p>Fichier cible : "_qs + conversion.outputPath + u"</p>"_qs,
                                 u"<p>Champs :</p><ol><li>Titre</li><li>Lerésumé</li></ol>"_qs,
                                 u"<p>Application=Tavirene Preformat Calc</p>"_qs,
                                 u"<p>Document_source_original="_qs + xls + u"</p>"_qs, u"<p>Date="_qs, u"<p>AutoNum</p>"_qs};
    // Each piece is searched from where the previous one was found, which checks order as well as
    // presence. A missing piece gives found = -1: the expectation fails, and qMax keeps at where
    // it was, so the later pieces are still checked.
    qsizetype at = 0;
    for (const QString &piece : inOrder) {
        const qsizetype found = report.indexOf(piece, at);
        EXPECT_GE(found, at) << piece.toStdString();
        at = qMax(at, found);
    }
}

TEST_F(SpreadsheetConversionTest, HeaderOnlyGivesNoDocumentAndOddHeadersGetUsableNames)
{
    const QString ods = fixturesFolder() + QStringLiteral("sources/headers.ods");
    const SpreadsheetSource source = openSpreadsheet(ods);
    ASSERT_TRUE(source.ok) << source.error.toStdString();
    // A sheet with a header row and nothing under it opens fine but previews no row.
    EXPECT_TRUE(source.previewRows.isEmpty());
    SpreadsheetConversion conversion{ods, output("vide.xml"), source.fields, false};
    ScriptedMessages messages(true);
    // An empty sheet is not an error. It returns 0, not -1, and still writes a corpus with its
    // fields and a Compte of 0.
    EXPECT_EQ(convertSpreadsheet(m_project, source, conversion, silentProgress(), messages), 0);
    TXMLdocvx corpus;
    EXPECT_TRUE(readDocuments(conversion.outputPath, corpus).isEmpty());
    // These are the names the fixture's headers become after conversion, and the second column's
    // name carries its position.
    EXPECT_EQ(corpus.fields(), QStringList({u"Dateparution"_qs, u"Colonne2"_qs, u"Titre"_qs}));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Compte")), QStringLiteral("0"));
}

TEST_F(SpreadsheetConversionTest, UnreadableWorkbookIsReportedAndNothingWritten)
{
    const QString ods = m_dir.filePath(QStringLiteral("missing.ods"));
    const SpreadsheetSource missing = openSpreadsheet(ods);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());

    ScriptedMessages messages(true);
    SpreadsheetConversion conversion{ods, output("x.xml"), {}, false};
    // A failed source stops everything: it returns -1, the source's own error is the one message
    // shown, and neither the corpus nor the logbook is created.
    EXPECT_EQ(convertSpreadsheet(m_project, missing, conversion, silentProgress(), messages), -1);
    EXPECT_EQ(messages.texts, QStringList(missing.error));
    EXPECT_FALSE(QFile::exists(conversion.outputPath));
    EXPECT_FALSE(QFile::exists(m_project.folderLog + QStringLiteral("logbook-preformat.html")));
}

TEST_F(SpreadsheetConversionTest, ChoosingFieldsRefusesUnknownColumnsAndShortNames)
{
    const QList<TextFieldEntry> fields = fieldEntriesFor({u"Titre"_qs, u"Auteurs"_qs});
    QList<TextFieldEntry> chosen = fields;
    QString error;
    // Résumé is not among the columns. The error is checked by an ASCII fragment of that name.
    EXPECT_FALSE(chooseFields(chosen, {u"Résumé"_qs}, error));
    EXPECT_TRUE(error.contains(QLatin1String("sum")));
    // A new name of one character is refused, and the list keeps what it held before the call.
    EXPECT_FALSE(chooseFields(chosen, {u"Titre=T"_qs}, error));
    EXPECT_EQ(chosen.first().outputName, QStringLiteral("Titre"));   // unchanged after a refusal
    // A successful call sets every kept flag again: Titre is not listed, so it ends up not kept.
    ASSERT_TRUE(chooseFields(chosen, {u"Auteurs"_qs}, error));
    EXPECT_FALSE(chosen[0].kept);
    EXPECT_TRUE(chosen[1].kept);
}

TEST_F(SpreadsheetConversionTest, KeepingAnExistingOutputWritesNothing)
{
    const QString xls = fixturesFolder() + QStringLiteral("sources/articles.xls");
    const SpreadsheetSource source = openSpreadsheet(xls);
    SpreadsheetConversion conversion{xls, output("articles.xml"), source.fields, false};
    // An earlier corpus sits where the output goes, and the scripted answer to the overwrite
    // question is no.
    writeWholeFile(conversion.outputPath, "earlier corpus");
    ScriptedMessages messages(false);
    // Declining returns -1 with the question as the only message. The file keeps its bytes and no
    // logbook is started, so the question comes before anything is written.
    EXPECT_EQ(convertSpreadsheet(m_project, source, conversion, silentProgress(), messages), -1);
    EXPECT_EQ(messages.texts, QStringList(u"Le fichier articles.xml existe déjà. Voulez-vous le remplacer ?"_qs));
    EXPECT_EQ(readWholeFile(conversion.outputPath), QByteArray("earlier corpus"));
    EXPECT_FALSE(QFile::exists(m_project.folderLog + QStringLiteral("logbook-preformat.html")));
}

TEST_F(SpreadsheetConversionTest, LongFieldNamesOverManyRowsAreRefusedBeforeWriting)
{
    // A 500,000-character header over 5,000 rows: 5 GB of field tags from a small sheet.
    SpreadsheetTable table;
    table.columnCount = 1;
    // Row 0 is the header, and each of the 5000 rows under it would become a document.
    table.rows = QList<QStringList>(5001, QStringList(QStringLiteral("v")));
    table.rows[0] = QStringList(QString(500'000, u'n'));
    const SpreadsheetConversion conversion{QStringLiteral("long.ods"), output("long.xml"),
                                           {{table.rows[0][0], table.rows[0][0], true}}, false};
    QString error;
    // The table is written directly, with no workbook involved. The result is -1 with an error
    // naming the tags, and the file check below shows the refusal comes before the output is
    // created.
    EXPECT_EQ(writeSpreadsheetCorpus(table, conversion, nullptr, silentProgress(), error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("balises"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(output("long.xml")));
}

// The Cancel button stops the conversion: an earlier corpus of the same name stays as it was and
// no unfinished file is left beside it.
TEST_F(SpreadsheetConversionTest, ACancelledConversionKeepsTheEarlierCorpus)
{
    SpreadsheetTable table;
    table.columnCount = 1;
    // Gives 3000 rows under the header, enough for the conversion to report progress before it
    // ends.
    table.rows = QList<QStringList>(3001, QStringList(QStringLiteral("valeur")));
    table.rows[0] = QStringList(QStringLiteral("Titre"));
    const SpreadsheetConversion conversion{QStringLiteral("lignes.ods"), output("lignes.xml"),
                                           {{QStringLiteral("Titre"), QStringLiteral("Titre"), true}}, false};
    writeWholeFile(conversion.outputPath, "earlier corpus");
    // The folder listing taken now is compared after the cancel, so a leftover partial file,
    // whatever its name, fails the test.
    const QStringList filesBefore = QFileInfo(conversion.outputPath).dir().entryList(QDir::Files);
    StopAtFirstReport stopper;
    QString error;
    // A cancelled run returns its own code rather than a count or -1, together with the error text
    // the user sees.
    EXPECT_EQ(writeSpreadsheetCorpus(table, conversion, nullptr, stopper, error), SpreadsheetConversionCancelled);
    EXPECT_EQ(error, QStringLiteral("Opération annulée"));
    EXPECT_EQ(readWholeFile(conversion.outputPath), QByteArray("earlier corpus"));
    EXPECT_EQ(QFileInfo(conversion.outputPath).dir().entryList(QDir::Files), filesBefore);
    // Rerunning the same conversion with silentProgress replaces the earlier corpus and returns
    // 3000, one document per row under the header.
    EXPECT_EQ(writeSpreadsheetCorpus(table, conversion, nullptr, silentProgress(), error), 3000);
}
