// PDF-to-XML conversion: page text and re-flowing, page limit, files that cannot be read,
// empty documents, cancelling, and the tagged-text copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "app/windows1252.h"
#include "corpus/pdfconvert.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Makes a PDF literal string. The text is encoded in Windows-1252 to match the font's
// WinAnsiEncoding. Backslashes must be escaped before the parentheses, or the backslashes added
// for "(" and ")" would be doubled. For example, "a(b" becomes "(a\(b)".
QByteArray pdfString(const QString &text)
{
    QByteArray bytes = encodeWindows1252(text);
    bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + bytes + ')';
}

// A PDF file whose pages show the given lines (Helvetica, one line under the other).
QByteArray makePdf(const QList<QStringList> &pages)
{
    // Objects are numbered from 1 in list order: 1 is the catalog, 2 the page tree, 3 the font.
    // Page i uses object 4+2i and its content stream 5+2i. For two pages, Kids reads "4 0 R 6 0 R
    // ", with a trailing space that the missing-page test's replace relies on.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    for (int i = 0; i < pages.size(); ++i) {
        // Selects font F1 at 12 points with a 16-point leading, starting at 72,740. Each line is
        // drawn with Tj, and T* moves down one leading.
        QByteArray stream = "BT /F1 12 Tf 16 TL 72 740 Td";
        for (const QString &line : pages[i])
            stream += ' ' + pdfString(line) + " Tj T*";
        stream += " ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                       + QByteArray::number(5 + 2 * i) + " 0 R >>";
        // Length is the byte count of the stream between "stream\n" and "\nendstream".
        objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    }
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before each "N 0 obj" line, so that the xref entry points at it.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the free-list head. Each object then gets a ten-digit offset in the fixed-width
    // xref entry format, which makes /Size the object count plus one.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// One corpus document as read back, in the field order Number, File, Content.
struct Document
{
    QString number, file, content;
};

// Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
// void.
QList<Document> readCorpus(const QString &path, TXMLdocvx &corpus)
{
    QList<Document> documents;
    EXPECT_EQ(corpus.openCorpus(path), TXMLdocvx::OpenOk);
    while (corpus.nextDocument())
        documents.append({corpus.fieldValue(0), corpus.fieldValue(1), corpus.fieldValue(2)});
    corpus.closeReader();
    return documents;
}

// Asks to stop after a given number of files.
class CancelAfter : public ProgressSink
{
public:
    explicit CancelAfter(int files) : m_files(files) {}
    void stepStarted(const QString &key) override { started << key; }
    // Counts the polls and asks to stop from the m_files-th poll on. With 2, the first poll goes
    // on and the second stops the run.
    bool cancelRequested() override { return ++m_asked >= m_files; }
    QStringList started;

private:
    int m_files;
    int m_asked = 0;
};

class PdfConversion : public ::testing::Test
{
protected:
    // Writes a generated PDF into the test's temporary folder and returns its path. The output
    // corpus goes into the same folder.
    QString pdf(const QString &name, const QList<QStringList> &pages)
    {
        const QString path = m_dir.filePath(name);
        writeWholeFile(path, makePdf(pages));
        return path;
    }
    QString output() const { return m_dir.filePath(QStringLiteral("out.xml")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST(PdfReflow, JoinsLinesInsideSentencesAndBreaksAfterTheirEnd)
{
    // Leading blanks are trimmed. Lines inside a sentence are joined with a space. A break is kept
    // after ".", "?" or "!", and blank lines are dropped. A line ending in a hyphen is joined with
    // a space too, never glued to the next word. A page of blanks becomes empty.
    struct Case
    {
        const char16_t *page;
        const char16_t *reflowed;
    };
    const Case cases[] = {
        {u"  Une phrase\r\ncoupée ici.\r\n\r\n   Puis ?\r\nUne autre!\r\nFin", u"Une phrase coupée ici.\r\nPuis ?\r\nUne autre!\r\nFin"},
        {u"mot coupé par trait d'union-\r\nsuite", u"mot coupé par trait d'union- suite"},
        {u"\r\n \r\n", u""},
        {u"seule ligne", u"seule ligne"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reflowPageText(QString::fromUtf16(c.page)), QString::fromUtf16(c.reflowed));
    // Control characters other than tab, CR and LF, here 0x01, 0x0B and 0x1F, each become one
    // space.
    EXPECT_EQ(blankControlCharacters(QStringLiteral("a\x01" "b\tc\r\nd\x0B" "e\x1F")), QStringLiteral("a b\tc\r\nd e "));
}

TEST_F(PdfConversion, PageTextComesWithCrLfLineBreaks)
{
    // Pages are numbered from 1: page 3 of a two-page file has no value, and the lines of a page
    // are separated by CR LF.
    const PdfDocument document(pdf(QStringLiteral("two.pdf"), {{u"Première ligne"_qs, u"seconde ligne."_qs}, {u"Page deux"_qs}}));
    ASSERT_TRUE(document.isOpen());
    EXPECT_EQ(document.pageCount(), 2);
    EXPECT_EQ(reflowPageText(document.pageText(1).value_or(QString())), u"Première ligne seconde ligne."_qs);
    EXPECT_TRUE(document.pageText(1)->contains(QLatin1String("ligne\r\nseconde")));
    EXPECT_FALSE(document.pageText(3).has_value());
}

TEST_F(PdfConversion, TypesetPagesAreReflowedIntoOneSentenceALine)
{
    // A line without end punctuation, such as a heading, joins the sentence after it.
    const QString report = fixturesFolder() + QStringLiteral("sources/report.pdf");
    ASSERT_TRUE(extractPdfSet({{report}, output()}, silentProgress()).written);
    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].content,
              u"Co-word analysis Co-word analysis counts the descriptors of a corpus and the pairs of descriptors that occur "
              "together in its documents, computes an association coefficient for every pair, and gathers the descriptors "
              "into clusters.\r\nDoes it need a thesaurus? No! A validated terminology is enough.\r\n"
              "-2- A strategic diagram places the clusters by centrality and density."_qs);
}

TEST_F(PdfConversion, UnreadableFilesAreListedAndSkippedEmptyOnesWrittenAndListed)
{
    // Five inputs: a readable two-page file, garbage, a protected file, a one-page file and a page
    // with no lines. The unreadable files are listed and skipped. The empty file is listed but
    // still written, with empty content. Numbers give each file's position in the input list (1,
    // 4, 5), so the skipped files leave gaps. File holds the path as given, while Source_files
    // lists bare names separated by spaces.
    const QString first = pdf(QStringLiteral("a.pdf"), {{u"Des cartes"_qs, u"stratégiques."_qs, u"Et puis"_qs}, {u"la suite."_qs}});
    const QString garbage = m_dir.filePath(QStringLiteral("b.pdf"));
    writeWholeFile(garbage, "%PDF-1.4\nthis is not a PDF body at all\n");
    const QString protectedFile = fixturesFolder() + QStringLiteral("sources/protected.pdf");
    const QString third = pdf(QStringLiteral("c.pdf"), {{u"Co-mots"_qs}});
    const QString blank = pdf(QStringLiteral("d.pdf"), {{}});

    const PdfConversionResult result = extractPdfSet({{first, garbage, protectedFile, third, blank}, output()}, silentProgress());
    ASSERT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(result.documentsWritten, 3);
    EXPECT_EQ(result.errors.size(), 3);
    EXPECT_TRUE(result.errors.value(0).startsWith(QLatin1String("Erreur ouverture b.pdf")));
    EXPECT_TRUE(result.errors.value(1).startsWith(QLatin1String("Erreur ouverture protected.pdf")));
    EXPECT_EQ(result.errors.value(2), QStringLiteral("Contenu vide d.pdf"));
    EXPECT_EQ(result.status, QStringLiteral("Opération terminée; fichier(s) créé(s) : out.xml"));

    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    EXPECT_EQ(corpus.fields(), QStringList({u"Number"_qs, u"File"_qs, u"Content"_qs}));
    EXPECT_EQ(corpus.getMetadata(QStringLiteral("Source_files")), QStringLiteral("a.pdf b.pdf protected.pdf c.pdf d.pdf"));
    EXPECT_FALSE(corpus.getMetadata(QStringLiteral("Created")).isEmpty());
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(documents[0].number, u"1"_qs);
    EXPECT_EQ(documents[0].file, first);
    // A page break inside a sentence joins like a line break: words are not glued together.
    EXPECT_EQ(documents[0].content, u"Des cartes stratégiques.\r\nEt puis la suite."_qs);
    EXPECT_EQ(documents[1].number, u"4"_qs);
    EXPECT_EQ(documents[1].content, u"Co-mots"_qs);
    EXPECT_EQ(documents[2].number, u"5"_qs);
    EXPECT_EQ(documents[2].content, QString());
}

TEST_F(PdfConversion, UnreadablePageIsListedAndSkipped)
{
    // The second page refers to an object the file does not hold.
    const QString path = m_dir.filePath(QStringLiteral("lacune.pdf"));
    // A two-page file has objects 1 to 7, so object 9 does not exist. Page 2 fails and is
    // reported, while page 1 is still written.
    writeWholeFile(path, makePdf({{u"Page une."_qs}, {u"Page deux."_qs}}).replace("/Kids [4 0 R 6 0 R ]", "/Kids [4 0 R 9 0 R ]"));
    const PdfConversionResult result = extractPdfSet({{path}, output()}, silentProgress());
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.errors, QStringList(u"Erreur lors de l'extraction de la page 2 du fichier lacune.pdf"_qs));
    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].content, u"Page une."_qs);
}

TEST_F(PdfConversion, PageLimitReadsOnlyTheFirstPages)
{
    const QString book = pdf(QStringLiteral("book.pdf"), {{u"Un."_qs}, {u"Deux."_qs}, {u"Trois."_qs}, {u"Quatre."_qs}});
    PdfConversionOptions options{{book}, output()};
    // Only the first two of the four pages are read.
    options.pageLimit = 2;
    ASSERT_TRUE(extractPdfSet(options, silentProgress()).written);
    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].content, u"Un.\r\nDeux."_qs);
}

TEST_F(PdfConversion, CancelKeepsAValidCorpusOfTheFilesDone)
{
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files << pdf(QStringLiteral("f%1.pdf").arg(i), {{QStringLiteral("Fichier %1.").arg(i)}});
    // The run stops at the second poll, with two files converted. The corpus written so far must
    // still read back in full.
    CancelAfter progress(2);
    const PdfConversionResult result = extractPdfSet({files, output()}, progress);
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.filesDone, 2);
    EXPECT_EQ(progress.started, QStringList({u"f1.pdf"_qs, u"f2.pdf"_qs}));
    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[1].content, u"Fichier 2."_qs);
}

TEST_F(PdfConversion, TaggedTextCopyInTheSingleByteCodePage)
{
    // The tagged copy goes beside the output with a ".txt" extension. It is written in
    // Windows-1252, with one "###_" tag line per field and CR LF line ends, and the accented file
    // name is kept in the FILE line. The status names both files.
    const QString file = pdf(QStringLiteral("été.pdf"), {{u"Résumé court."_qs, u"Suite"_qs}});
    PdfConversionOptions options{{file}, output()};
    options.taggedText = true;
    const PdfConversionResult result = extractPdfSet(options, silentProgress());
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.taggedTextPath, m_dir.filePath(QStringLiteral("out.txt")));
    EXPECT_EQ(result.status, QStringLiteral("Opération terminée; fichier(s) créé(s) : out.xml et out.txt"));
    EXPECT_EQ(readWholeFile(result.taggedTextPath),
              encodeWindows1252(QString(u"###_DOCUMENT \r\n###_NUM 1\r\n###_FILE " + file + u"\r\n###_CONTENT \r\nRésumé court.\r\nSuite\r\n")));
}

TEST_F(PdfConversion, OutputThatCannotBeCreatedStopsBeforeAnyDocument)
{
    const QString file = pdf(QStringLiteral("a.pdf"), {{u"Texte"_qs}});
    // The missing folder means the output cannot be created, so nothing is written and an error is
    // set.
    const PdfConversionResult result = extractPdfSet({{file}, m_dir.filePath(QStringLiteral("missing/folder/out.xml"))}, silentProgress());
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(result.documentsWritten, 0);
}

// A run that reads no text (protected, truncated or garbage files) fails and leaves the corpus
// already there as it was, with no stray file beside it.
TEST_F(PdfConversion, AFailedRunKeepsTheExistingCorpus)
{
    // A good run first creates out.xml. Each later run whose files are all unreadable must fail
    // with an error naming out.xml, count every file as unreadable, and leave out.xml and the
    // folder listing exactly as before. The truncated file is the first third of a valid one-page
    // PDF.
    const QByteArray whole = makePdf({{u"Premier."_qs}});
    const QString garbage = m_dir.filePath(QStringLiteral("garbage.pdf"));
    writeWholeFile(garbage, "%PDF-1.4\nthis is not a PDF body at all\n");
    const QString truncated = m_dir.filePath(QStringLiteral("truncated.pdf"));
    writeWholeFile(truncated, whole.left(whole.size() / 3));
    const QString protectedFile = fixturesFolder() + QStringLiteral("sources/protected.pdf");
    const QList<QStringList> runs = {{garbage}, {truncated}, {protectedFile}, {garbage, truncated, protectedFile}};

    ASSERT_TRUE(extractPdfSet({{pdf(QStringLiteral("good.pdf"), {{u"Texte."_qs}})}, output()}, silentProgress()).written);
    const QByteArray existing = readWholeFile(output());
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    for (const QStringList &files : runs) {
        const PdfConversionResult result = extractPdfSet({files, output()}, silentProgress());
        EXPECT_FALSE(result.written) << files.join(u' ').toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String("out.xml"))) << result.error.toStdString();
        EXPECT_EQ(result.filesUnreadable, files.size());
        EXPECT_EQ(readWholeFile(output()), existing);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
    }
}

// Poppler spends minutes on a page of this fuzzed file: the file is given up once its reader
// stays silent, with an error naming it, and the next file is converted.
TEST_F(PdfConversion, AFileThatTakesTooLongIsGivenUpAndTheRunGoesOn)
{
    // The slow file comes from the source tree. silenceSeconds is 1, so the wait is only one
    // second. The given-up file still counts in filesDone (2), and its error names page 1 and the
    // delay.
    const QString slow = QStringLiteral(TAVIRENE_SOURCE_DIR "/fuzz/crashes/pdf/page-text-takes-minutes.pdf");
    const QString good = pdf(QStringLiteral("good.pdf"), {{u"Texte lisible."_qs}});
    PdfConversionOptions options{{slow, good}, output()};
    options.silenceSeconds = 1;
    const PdfConversionResult result = extractPdfSet(options, silentProgress());
    ASSERT_TRUE(result.written) << result.error.toStdString();
    EXPECT_EQ(result.filesDone, 2);
    ASSERT_FALSE(result.errors.isEmpty());
    EXPECT_EQ(result.errors.first(),
              u"Extraction interrompue à la page 1 du fichier page-text-takes-minutes.pdf : aucune réponse depuis 1 secondes"_qs);
    TXMLdocvx corpus;
    const QList<Document> documents = readCorpus(output(), corpus);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(documents.last().content, u"Texte lisible."_qs);
}

TEST_F(PdfConversion, DamagedFilesNeverCrash)
{
    // The damaged variants are: the first half, the first 40 bytes, an empty file, the file
    // without its 9-byte "%PDF-1.4\n" header, and a page tree claiming 99999999 pages.
    const QByteArray whole = makePdf({{u"Premier."_qs}, {u"Second."_qs}});
    QStringList files;
    const QList<QByteArray> damaged = {whole.left(whole.size() / 2), whole.left(40), QByteArray(), whole.mid(9),
                                       QByteArray(whole).replace("/Count 2", "/Count 99999999")};
    for (int i = 0; i < damaged.size(); ++i) {
        files << m_dir.filePath(QStringLiteral("damaged%1.pdf").arg(i));
        writeWholeFile(files.last(), damaged[i]);
    }
    // The run must finish, count every file as done, and write a corpus holding exactly
    // documentsWritten documents.
    const PdfConversionResult result = extractPdfSet({files, output()}, silentProgress());
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.filesDone, files.size());
    TXMLdocvx corpus;
    EXPECT_EQ(readCorpus(output(), corpus).size(), result.documentsWritten);
}
