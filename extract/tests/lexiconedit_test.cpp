// Editing and checking the language lexicon, the stop-word lists and the report lexicon.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "corpus/spreadsheetreader.h"
#include "extract/lexiconedit.h"
#include "extract/tests/terminologytesting.h"
#include "tests/support/testsupport.h"

namespace {

class LexiconEditTest : public ::testing::Test
{
protected:
    // Writes the bytes as the named file inside the temporary directory and returns its full path,
    // so a test can hand a real file to load.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeWholeFile(path, bytes);
        return path;
    }
    // Flattens the editor's entries into "FORM->REFERENCE/CATEGORY" strings in their current
    // order, so one comparison checks forms, references, categories and their sort order together.
    QStringList forms() const
    {
        QStringList result;
        for (const TTerme &entry : editor.entries())
            result << entry.forme + u"->"_qs + entry.reference + u"/"_qs + QString(entry.categorie);
        return result;
    }

    // Each test gets its own temporary directory, a fresh editor and a message recorder that load
    // and save report into.
    QTemporaryDir dir;
    TLanguageLexiconEditor editor;
    RecordedMessages messages;
};

} // namespace

TEST_F(LexiconEditTest, LanguageLexiconLoadsWithItsFirstLineCheck)
{
    // The first line has no tab between reference and category, so the file is refused, the
    // formatting message names its path and no entries remain.
    const QString refused = write(u"bad.vxx"_qs, "CHEVAL\tCHEVAL N\r\nCHEVAUX\tCHEVAL\tN\r\n");
    EXPECT_FALSE(editor.load(refused, messages));
    EXPECT_EQ(messages.texts.last(), u"Le fichier "_qs + refused + u" n'est pas formaté comme un lexique langue."_qs);
    EXPECT_TRUE(editor.entries().isEmpty());

    // The accepted file shows load upper-casing forms, references and categories, skipping the
    // blank line, keeping only the first of two lines whose forms differ just in case (MANGEAIT),
    // and turning the unknown category of Z into a lowercase n.
    ASSERT_TRUE(editor.load(write(u"VX_langue.vxx"_qs, "mangeait\tmanger\tv\r\n\r\nZ\tZ\t?\r\nMANGEAIT\tautre\tN\r\n"
                                                        "\xC9T\xC9\t\xC9T\xC9\tN\r\n"),
                            messages));
    EXPECT_EQ(forms(), (QStringList{u"MANGEAIT->MANGER/V"_qs, u"Z->Z/n"_qs, u"ÉTÉ->ÉTÉ/N"_qs}));
    EXPECT_EQ(editor.countLabel(), u"2 entrées"_qs);
    // Lookups ignore case: lowercase "mangeait" and "manger" both find entry 0.
    EXPECT_EQ(editor.findForm(u"mangeait"_qs), 0);
    EXPECT_EQ(editor.findReference(u"manger"_qs), 0);
    // searchLabel takes the looked-up position: Z, found at index 1, reads "Z existe (1)"; an
    // absent form reads "inexistant".
    EXPECT_EQ(editor.searchLabel(u"Z"_qs, editor.findForm(u"Z"_qs)), u"Z existe (1)"_qs);
    EXPECT_EQ(editor.searchLabel(u"Y"_qs, editor.findForm(u"Y"_qs)), u"inexistant"_qs);
}

TEST_F(LexiconEditTest, AddingAFormAddsItsMissingReference)
{
    ASSERT_TRUE(editor.load(write(u"l.vxx"_qs, "A\tA\tN\r\n"), messages));
    int position = -1;
    // The reference CHEVAL was not yet a form, so adding CHEVAUX also adds CHEVAL->CHEVAL. Both
    // are upper-cased and placed in sorted order, and position receives the index of the added
    // form, 2.
    EXPECT_EQ(editor.add(u"chevaux"_qs, u"cheval"_qs, u'N', &position), TLanguageLexiconEditor::AddOutcome::Added);
    EXPECT_EQ(forms(), (QStringList{u"A->A/N"_qs, u"CHEVAL->CHEVAL/N"_qs, u"CHEVAUX->CHEVAL/N"_qs}));
    EXPECT_EQ(position, 2);
    // A form already present, in any case, gives Exists and reports where it is; its reference
    // stays CHEVAL.
    EXPECT_EQ(editor.add(u"CHEVAUX"_qs, u"X"_qs, u'N', &position), TLanguageLexiconEditor::AddOutcome::Exists);
    EXPECT_EQ(position, 2);
    // An empty reference or a null category gives Incomplete; leaving out the last argument means
    // no position is wanted.
    EXPECT_EQ(editor.add(u"B"_qs, QString(), u'N'), TLanguageLexiconEditor::AddOutcome::Incomplete);
    EXPECT_EQ(editor.add(u"B"_qs, u"A"_qs, QChar()), TLanguageLexiconEditor::AddOutcome::Incomplete);
    EXPECT_TRUE(editor.isChanged());

    // modify upper-cases the new reference and category of entry 0; remove(1) drops CHEVAL, and
    // save still writes CHEVAUX pointing at it.
    editor.modify(0, u"x"_qs, u'v');
    editor.remove(1);
    ASSERT_TRUE(editor.save(messages));
    // Each saved line is form, reference and category separated by tabs and ended with CR LF.
    EXPECT_EQ(readWholeFile(editor.path()), "A\tX\tV\r\nCHEVAUX\tCHEVAL\tN\r\n");
}

TEST_F(LexiconEditTest, LanguageIntegrityReport)
{
    ASSERT_TRUE(editor.load(write(u"l.vxx"_qs, "A\tB\tN\r\nB\tC\tN\r\nC\tC\tN\r\nD\tX\tN\r\n"), messages));
    // The check runs in three numbered steps: D points to X, which is no form, and A points to B,
    // which itself points to C. C->C is a plain reference. The heading carries a fixed file name
    // and the given time text, not the loaded path.
    EXPECT_EQ(editor.integrityReport(u"now"_qs),
              (QStringList{u"VX_langue.vxx   now"_qs, u"1/3 - Recherche des doublons :"_qs, u"Aucun doublon"_qs, QString(),
                           u"2/3 - Recherche des termes ne pointant sur aucun terme de référence :"_qs,
                           u"le terme \"D\" ne pointe vers rien"_qs, QString(),
                           u"3/3 - Recherche des termes de référence en cascade :"_qs,
                           u"\"A\" pointe vers \"B\" qui lui même pointe vers le couple \"B / C\""_qs,
                           u"*** Vérification achevée ***"_qs}));
}

TEST(ReportIntegrity, DuplicatesAndLonelyTerms)
{
    // Each report entry is a preferred term with its synonyms. TRAIN under AUTO is also a
    // preferred term and RAIL appears twice under TRAIN, both errors; VELO, with no synonyms, only
    // warns.
    const TLexiqueReport report{
        {testGroup(u"AUTO"_qs, -1), {testGroup(u"TRAIN"_qs, 0)}},
        {testGroup(u"TRAIN"_qs, -1), {testGroup(u"RAIL"_qs, 0), testGroup(u"RAIL"_qs, 0)}},
        {testGroup(u"VELO"_qs, -1), {}},
    };
    EXPECT_EQ(reportIntegrityReport(report, silentProgress()),
              (QStringList{u"Erreur - Le terme synonyme (sous AUTO) TRAIN se retrouve  référentiel dupliqué"_qs,
                           u"Erreur - Le terme synonyme (sous TRAIN) RAIL se retrouve  synonyme sous TRAIN"_qs,
                           u"Avertissement - VELO n'a pas de synonyme"_qs, u"*** Vérification achevée ***"_qs}));
    // The status counts all three synonym groups, the repeated RAIL included.
    EXPECT_EQ(reportStatusText(report), u"3 termes, 3 préférentiels, 3 synonymes."_qs);
}

TEST_F(LexiconEditTest, StopWordListFilterAddAndSave)
{
    TStopWordEditor stopWords;
    // Load skips the blank line and the second "de", upper-cases, sorts, and shows each inner
    // space as ¨.
    ASSERT_TRUE(stopWords.load(write(u"VX_vide_1.vxx"_qs, "\xEF\xBB\xBFMODE\nDES\nDE\nde\nA LA\n\n")));
    EXPECT_EQ(stopWords.rows(), (QStringList{u"A¨LA"_qs, u"DE"_qs, u"DES"_qs, u"MODE"_qs}));
    // The filter matches case-insensitively inside words: "de" finds DE, DES and MODE (rows 1 to
    // 3), and the space of "a l" matches the ¨ of A¨LA.
    EXPECT_EQ(stopWords.filter(u"de"_qs), (QList<int>{1, 2, 3}));
    EXPECT_EQ(stopWords.filter(u"a l"_qs), QList<int>{0});
    EXPECT_FALSE(stopWords.canAdd(u"de"_qs));
    EXPECT_TRUE(stopWords.canAdd(u"du côté"_qs));
    // add trims and upper-cases, then inserts in sorted place: index 3, between DES and MODE.
    stopWords.add(u" du côté "_qs);
    EXPECT_EQ(stopWords.rows()[3], u"DU¨CÔTÉ"_qs);
    stopWords.remove(0);
    ASSERT_TRUE(stopWords.save());
    // save writes real spaces again, CR LF line ends and a UTF-8 byte-order mark ahead of the
    // words.
    EXPECT_EQ(readWholeFile(stopWords.path()), QByteArray("\xEF\xBB\xBF") + u"DE\r\nDES\r\nDU CÔTÉ\r\nMODE\r\n"_qs.toUtf8());

    // A file that is not UTF-8 is read in the single-byte code page.
    ASSERT_TRUE(stopWords.load(write(u"VX_vide_2.vxx"_qs, "C\xD4T\xC9\r\n")));
    EXPECT_EQ(stopWords.rows(), QStringList{u"CÔTÉ"_qs});
}

TEST_F(LexiconEditTest, GroupTableSortAndTextExport)
{
    QList<TGroupe> groups{testGroup(u"b"_qs, 3, true), testGroup(u"A X"_qs, 10, false, true), testGroup(u"C"_qs, 2)};
    groups[2].anote = u"note"_qs;
    // Column 1 descending puts the highest frequency first; column 4 (T1) ascending orders first
    // words without regard to case, so A, b, C.
    sortGroupTable(groups, 1, false);
    EXPECT_EQ(groups[0].occ, 10);
    sortGroupTable(groups, 4, true);
    EXPECT_EQ(groups[0].mot1, u"A"_qs);
    EXPECT_EQ(groups[1].mot1, u"b"_qs);
    // The file is the folder, which must end with a slash, plus the name plus ".lexique.txt".
    const QString path = exportGroupTableText(groups, dir.path() + QLatin1Char('/'), u"articles"_qs);
    EXPECT_EQ(path, dir.filePath(u"articles.lexique.txt"_qs));
    // Rows give size, frequency, "valide" and "vu" markers, up to four words and the note; the
    // header alone ends with a tab, and two empty lines close the file.
    EXPECT_EQ(readWholeFile(path), "Taille\tFr\xE9q\tValid\xE9\tVu\tT1\tT2\tT3\tT4\tNote\t\r\n"
                                   "2\t10\t\tvu\tA\tX\t\t\t\r\n"
                                   "1\t3\tvalide\t\tb\t\t\t\t\r\n"
                                   "1\t2\t\t\tC\t\t\t\tnote\r\n\r\n\r\n");
}

// The workbook exports hold the same table as the text export, read back as a spreadsheet shows
// it; "XLS" writes the current workbook format.
TEST_F(LexiconEditTest, GroupTableWorkbookExports)
{
    TGroupe noted = testGroup(u"rate de change"_qs, 7, true);
    noted.anote = u"à revoir"_qs;
    const QList<TGroupe> groups{testGroup(u"2010"_qs, 12, false, true), noted};
    const QString folder = dir.path() + QLatin1Char('/');
    // Read back, numbers come as text and "2010" stays a word in T1; empty flags and empty word
    // columns read as null strings.
    const QList<QStringList> expected{
        {u"Taille"_qs, u"Fréq"_qs, u"Validé"_qs, u"Vu"_qs, u"T1"_qs, u"T2"_qs, u"T3"_qs, u"T4"_qs, u"Note"_qs},
        {u"1"_qs, u"12"_qs, QString(), u"vu"_qs, u"2010"_qs, QString(), QString(), QString(), QString()},
        {u"3"_qs, u"7"_qs, u"valide"_qs, QString(), u"rate"_qs, u"de"_qs, u"change"_qs, QString(), u"à revoir"_qs},
    };
    const struct
    {
        TTableFormat format;
        QString fileName;
    } exports[] = {{TTableFormat::Ods, u"2019.lexique.ods"_qs}, {TTableFormat::Xls, u"2019.lexique.xlsx"_qs}};
    for (const auto &exported : exports) {
        // A local sink that records each status text, so the first and last can be checked.
        struct : ProgressSink
        {
            void status(const QString &text) override { texts << text; }
            QStringList texts;
        } progress;
        QString error;
        // On success the export returns the written path; otherwise error holds the reason, which
        // the assertion prints.
        const QString path = exportGroupTable(groups, folder, u"2019"_qs, exported.format, progress, &error);
        ASSERT_EQ(path, folder + exported.fileName) << error.toStdString();
        EXPECT_EQ(progress.texts.first(), u"Création classeur "_qs + path);
        EXPECT_EQ(progress.texts.last(), path);
        SpreadsheetTable table;
        ASSERT_TRUE(readSpreadsheet(path, table, error)) << error.toStdString();
        EXPECT_EQ(table.rows, expected) << exported.fileName.toStdString();
        // Exported again, the file is replaced.
        EXPECT_EQ(exportGroupTable(groups.mid(1), folder, u"2019"_qs, exported.format, progress, &error), path);
        ASSERT_TRUE(readSpreadsheet(path, table, error));
        // The second export held one group, so only the header and one row remain: the earlier
        // rows are gone.
        EXPECT_EQ(table.rows.size(), 2);
    }
}
