// Term list imports and exports.
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "corpus/xmldocvx.h"
#include "extract/groupstore.h"
#include "extract/termlists.h"
#include "extract/tests/terminologytesting.h"
#include "extract/workbench.h"
#include "tests/support/testsupport.h"

namespace {

class TermListsTest : public ::testing::Test
{
protected:
    // The language lexicon and extras are cleared first so entries from earlier tests cannot
    // change lookups here; the workbench opens on a fresh folder ending with a slash.
    void SetUp() override
    {
        lexicalResources().langue.clear();
        lexicalResources().extras.clear();
        folder = dir.path() + QLatin1Char('/');
        bench.open(folder, QString(), silentProgress(), messages);
    }

    // Runs a report-list import, then reads the logbook the import writes into the folder, so the
    // test can check its lines.
    TReportImportCounts importReport(const QString &text)
    {
        const TReportImportCounts counts = importReportList(bench, text, u"liste.txt"_qs, folder, messages);
        logbook = QString::fromUtf8(readWholeFile(folder + u"logbook-extract.html"_qs));
        return counts;
    }

    QTemporaryDir dir;
    QString folder;
    TWorkbench bench;
    RecordedMessages messages;
    QString logbook;
};

QStringList texts(const QList<TGroupe> &groups)
{
    QStringList result;
    for (const TGroupe &group : groups)
        result << groupText(group);
    return result;
}

} // namespace

TEST_F(TermListsTest, PlainListValidatesOrAddsEveryLine)
{
    // TEXT is known and validated, DATA known but not validated.
    bench.setLists({testGroup(u"TEXT"_qs, 5, true), testGroup(u"DATA"_qs, 3, false, true)}, {}, {}, {});
    // Lines are trimmed, blank ones skipped, inner spaces collapsed and text upper-cased with
    // accents removed. TEXT stays unchanged, DATA is forced valid, and the two new groups get occ
    // -1 and their word count as size; new words also go to lex-extras.txt.
    const TPlainImportCounts counts =
        importPlainList(bench, u"  text\r\ndata\n\nÉconomie;\r\nfouille  de   textes\n"_qs, messages);
    ASSERT_TRUE(counts.accepted);
    EXPECT_EQ(texts(bench.workList()), (QStringList{u"TEXT"_qs, u"DATA"_qs, u"ECONOMIE;"_qs, u"FOUILLE DE TEXTES"_qs}));
    const TGroupe &forced = bench.workList()[1];
    EXPECT_TRUE(forced.valide);
    EXPECT_TRUE(forced.vu);   // its other flags stay until saved
    EXPECT_EQ(bench.workList()[3].occ, -1);
    EXPECT_EQ(bench.workList()[3].taille, 3);
    EXPECT_TRUE(bench.isModified());
    EXPECT_EQ(messages.texts.last(), u"Insertion de termes validés: 2 termes nouveaux ajouté, 1 termes pré-existants "
                                     "forcés, 1 termes pré-existants inchangés"_qs);
    EXPECT_TRUE(readWholeFile(folder + u"lex-extras.txt"_qs).contains("FOUILLE"));

    // One line too long refuses the whole list.
    const TPlainImportCounts refused = importPlainList(bench, u"un\nun deux trois quatre cinq\n"_qs, messages);
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(bench.workList().size(), 4);
    EXPECT_EQ(messages.texts.last(), u"Le(s) groupe(s) UN DEUX TROIS QUATRE CINQ contient/contiennent plus de 4 termes. "
                                     "La liste n'a pas été prise en compte."_qs);
}

TEST_F(TermListsTest, ReportListBecomesReportEntries)
{
    bench.setLists({testGroup(u"AUTO"_qs, 4), testGroup(u"BUS"_qs, 2)}, {}, {}, {});
    const TReportImportCounts counts = importReport(u"voiture;automobile;auto\nvoiture2;;x\nseul\ntrain;rail;\n"_qs);
    ASSERT_TRUE(counts.accepted);
    EXPECT_EQ(counts.lines, 4);
    EXPECT_EQ(counts.validLines, 2);
    ASSERT_EQ(bench.report().size(), 2);
    // Entries are sorted, TRAIN before VOITURE, and synonyms too; AUTO leaves the work list for
    // the report lexicon.
    EXPECT_EQ(groupText(bench.report()[1].preferentiel), u"VOITURE"_qs);
    EXPECT_EQ(texts(bench.report()[1].synonymes), (QStringList{u"AUTO"_qs, u"AUTOMOBILE"_qs}));
    EXPECT_EQ(bench.report()[1].preferentiel.occ, -1);
    EXPECT_TRUE(bench.report()[1].synonymes[0].valide);
    EXPECT_EQ(texts(bench.workList()), QStringList{u"BUS"_qs});   // AUTO moved to the report lexicon
    EXPECT_TRUE(logbook.contains(u"<p>Ligne erronée : [n°2] voiture2;;x</p><p>Ligne erronée : [n°3] seul</p>"_qs));
    EXPECT_TRUE(logbook.contains(u"<p>Branche n° 1 : VOITURE</p><p>Terme de report : VOITURE ajouté</p>"_qs));
    EXPECT_TRUE(messages.texts.last().startsWith(u"Importation d'une liste de termes de report: 2 termes préférentiels "
                                                 "ajoutés, 3 termes rattachés, 0 termes"_qs));

    // Exported and imported again into an empty report lexicon: the same entries.
    const QString exported = lexiconExportText(bench, TLexiconExport::Report);
    // One line per entry, preferred term then synonyms, tab-separated, with CR LF between lines
    // and none after the last.
    EXPECT_EQ(exported, u"TRAIN\tRAIL\r\nVOITURE\tAUTO\tAUTOMOBILE"_qs);
    ASSERT_TRUE(writeUtf8BomFile(folder + u"lex_report.txt"_qs, exported));
    TWorkbench other;
    other.setLists({}, {}, {}, {});
    // The file is written with a byte-order mark and read back with the default decoding, so the
    // round trip goes through the same path a user's file would.
    importReportList(other, decodeListText(readWholeFile(folder + u"lex_report.txt"_qs), TListEncoding::Defaut),
                     u"lex_report.txt"_qs, folder, messages);
    EXPECT_EQ(lexiconExportText(other, TLexiconExport::Report), exported);
}

TEST_F(TermListsTest, ConflictsAndDuplicatesBlockTheReportImport)
{
    struct Case
    {
        QString list;
        QString warning;
    };
    // Each list clashes with the report entry TRAIN/RAIL or repeats a term, even inside one line;
    // the duplicate warning names the line where the repeat is found and both lines.
    const Case cases[] = {
        {u"rail;fer"_qs, u"RAIL est à la fois terme principal dans la liste importée et terme secondaire dans le dictionnaire de report"_qs},
        {u"train\tloco"_qs, u"TRAIN est à la fois terme principal dans la liste importée et terme principal dans le dictionnaire de report"_qs},
        {u"loco;train"_qs, u"TRAIN est à la fois terme principal dans le dictionnaire de report et terme secondaire dans la liste importée"_qs},
        {u"loco;rail"_qs, u"RAIL est à la fois terme secondaire dans le dictionnaire de report et terme secondaire dans la liste importée"_qs},
        {u"auto;voiture\nvehicule;auto"_qs, u"Doublon AUTO, ligne 2, dans auto;voiture et vehicule;auto"_qs},
        {u"auto;auto"_qs, u"Doublon AUTO, ligne 1, dans auto;auto et auto;auto"_qs},
    };
    for (const Case &c : cases) {
        // The report is set again for each case, so every list meets the same starting entry.
        bench.setLists({}, {}, {}, {TEntreeReport{testGroup(u"TRAIN"_qs, -1, true), {testGroup(u"RAIL"_qs, 0, true)}}});
        EXPECT_FALSE(importReport(c.list).accepted) << c.list.toStdString();
        EXPECT_TRUE(logbook.contains(u"<p class=\"w\">"_qs + c.warning + u"</p>"_qs)) << c.list.toStdString();
        EXPECT_EQ(bench.report().size(), 1);
        // A single conflict aborts the whole import: the report keeps its one entry and the
        // workbench is not marked modified.
        EXPECT_FALSE(bench.isModified());
        EXPECT_EQ(messages.texts.last(), u"Aucun terme n'a été importé dans le dictionnaire de report\n\n"
                                         "Voyez le fichier de rapport logbook-extract.html"_qs);
    }

    // A line without separator refuses the list with its own message, even though another line is
    // valid.
    EXPECT_FALSE(importReport(u"sans separateur\nx;y"_qs).accepted);
    EXPECT_EQ(messages.texts.last(), missingSeparatorMessage());
}

TEST_F(TermListsTest, ReportTextStaysTextInTheLogbook)
{
    // List text written to the logbook is HTML-escaped, both in erroneous lines and in accepted
    // terms.
    ASSERT_TRUE(importReport(u"r&d;recherche\n<b>\n"_qs).accepted);
    EXPECT_TRUE(logbook.contains(u"[n°2] &lt;b&gt;</p>"_qs));
    EXPECT_TRUE(logbook.contains(u"<p>Branche n° 1 : R&amp;D</p>"_qs));
    EXPECT_FALSE(logbook.contains(u"R&D"_qs));
}

TEST_F(TermListsTest, LongTermsAreCutToFourWords)
{
    // The five-word preferred term is cut to its first four words and size 4, and the warning is
    // logged and raised as the second-to-last message.
    ASSERT_TRUE(importReport(u"un deux trois quatre cinq;six"_qs).accepted);
    EXPECT_EQ(groupText(bench.report()[0].preferentiel), u"UN DEUX TROIS QUATRE"_qs);
    EXPECT_EQ(bench.report()[0].preferentiel.taille, 4);
    EXPECT_TRUE(logbook.contains(u"Avertissement : le groupe UN DEUX TROIS QUATRE CINQ comporte plus de 4 mots"_qs));
    EXPECT_EQ(messages.kinds[messages.kinds.size() - 2], UserMessages::Kind::Warning);
}

TEST(TermListEncodings, EveryOfferedEncodingDecodes)
{
    const QString text = u"Économie+des ménages"_qs;
    struct Case
    {
        TListEncoding encoding;
        QByteArray bytes;
    };
    // Defaut accepts both single-byte text and UTF-8 with a byte-order mark; Utf16 expects a
    // big-endian mark, while Unicode reads little-endian bytes without one.
    const Case cases[] = {
        {TListEncoding::Defaut, QByteArray("\xC9" "conomie+des m\xE9nages")},
        {TListEncoding::Defaut, QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {TListEncoding::Ansi, QByteArray("\xC9" "conomie+des m\xE9nages")},
        {TListEncoding::Utf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {TListEncoding::Utf16, QByteArray("\xFE\xFF").append(QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text)))},
        {TListEncoding::Unicode, QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text))},
        {TListEncoding::Utf7, QByteArray("+AMk-conomie+-des m+AOk-nages")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeListText(c.bytes, c.encoding), text) << listEncodingName(c.encoding).toStdString();
    EXPECT_EQ(decodeListText("Hi Mom -+Jjo--!", TListEncoding::Utf7), u"Hi Mom -\u263A-!"_qs);
    // parseListEncoding accepts "unicode"; a name not offered gives an empty result.
    EXPECT_EQ(parseListEncoding(u"unicode"_qs), TListEncoding::Unicode);
    EXPECT_FALSE(parseListEncoding(u"latin9"_qs));
}

TEST(TermListExports, CorpusTableAndTermLists)
{
    QTemporaryDir dir;
    const QString corpusPath = dir.filePath(u"a.xml"_qs);
    TXMLdocvx corpus;
    corpus.addField(u"titre"_qs);
    corpus.addField(u"index_titre"_qs);
    ASSERT_TRUE(corpus.createCorpus(corpusPath));
    // The first field holds a CR LF line break, which the table export writes as two spaces so
    // each document stays on one row.
    corpus.values() = QStringList{u"ligne 1\r\nligne 2"_qs, u"A;B;"_qs};
    corpus.writeDocument();
    ASSERT_TRUE(corpus.closeCorpus());
    RecordedMessages messages;
    ASSERT_TRUE(exportCorpusAsTable(corpusPath, dir.filePath(u"a.txt"_qs), messages));
    EXPECT_EQ(readWholeFile(dir.filePath(u"a.txt"_qs)), "titre\tindex_titre\r\nligne 1  ligne 2\tA;B;\r\n");

    // A missing folder makes the export fail with a message naming the file.
    EXPECT_FALSE(exportCorpusAsTable(corpusPath, dir.filePath(u"missing/a.txt"_qs), messages));
    EXPECT_EQ(messages.texts.last(), u"Erreur: impossible de créer le fichier "_qs + dir.filePath(u"missing/a.txt"_qs));

    TWorkbench bench;
    bench.setLists({testGroup(u"A B"_qs, 1, true), testGroup(u"C"_qs), testGroup(u"D"_qs, 2, true)}, {}, {}, {});
    // Reference export writes only validated groups; Selection writes the listed indexes whatever
    // their flags, each line ended by CR LF.
    EXPECT_EQ(lexiconExportText(bench, TLexiconExport::Reference), u"A B\r\nD\r\n"_qs);
    EXPECT_EQ(lexiconExportText(bench, TLexiconExport::Selection, {1}), u"C\r\n"_qs);
}

// A project whose lexicon database cannot be written (read-only, or held by another program)
// still exports its lists; a file that cannot be written is refused with the system's reason.
TEST(TermListExports, ReadOnlyLexiconsExportAndFailuresSayWhy)
{
    ScopedUserDir dir;
    TProjet project;
    project.setFolderRoot(dir.path() + u"projet"_qs);
    createProjectFolders(project.folderRoot);
    saveWorkLexicons(project.folderLexiques, QString(), {testGroup(u"DATA MINING"_qs, 2, true)}, {});
    SqliteDatabase writer(lexiconDatabasePath(project.folderLexiques));
    // An immediate transaction holds the database's write lock, so the project's lexicons cannot
    // be written while the exports run.
    writer.exec(QStringLiteral("BEGIN IMMEDIATE;"));   // no one else may write until it ends

    RecordedMessages messages;
    const QString exported = dir.path() + u"lex_ref.txt"_qs;
    ASSERT_TRUE(exportLexiconFile(project, TLexiconExport::Reference, exported, messages));
    // The export still reads the lists and writes them with a UTF-8 byte-order mark.
    EXPECT_EQ(readWholeFile(exported), "\xEF\xBB\xBF" "DATA MINING\r\n");

    const QString unwritable = dir.path() + u"missing/lex_ref.txt"_qs;
    EXPECT_FALSE(exportLexiconFile(project, TLexiconExport::Reference, unwritable, messages));
    // The failure message appends the system's text for "no such file or directory" in
    // parentheses.
    EXPECT_EQ(messages.texts.last(), u"Erreur: impossible de créer le fichier "_qs + unwritable + u" ("_qs
                                         + QString::fromLocal8Bit(std::strerror(ENOENT)) + u')');
    // Rolling back releases the lock before the temporary folder is removed.
    writer.exec(QStringLiteral("ROLLBACK;"));
}
