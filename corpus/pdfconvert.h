// PDF-to-XML conversion: a set of PDF files becomes one corpus, one document per file, its
// text read page by page (poppler) and re-flowed into one sentence a line.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ProgressSink;

namespace poppler { class document; }

// One PDF file opened for reading its text. Password-protected and damaged files do not open.
class PdfDocument
{
public:
    explicit PdfDocument(const QString &path);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    bool isOpen() const { return m_document != nullptr; }
    // Why the file did not open (empty when it did).
    QString error() const { return m_error; }
    int pageCount() const;
    // The plain text of page `pageNumber` (from 1) with its lines separated by CR LF; none
    // when the page cannot be read.
    std::optional<QString> pageText(int pageNumber) const;

private:
    std::unique_ptr<poppler::document> m_document;
    QString m_error;
};

// Poppler may spend minutes on one page of a damaged file; the reader that runs it in a
// child process gives up on a file once it has sent nothing for this long (each page it reads
// is sent at once, so a long file that makes progress is never cut).
constexpr int kPdfSilenceSeconds = 30;

// The text of a file's pages, read by PdfDocument in a child process, so that a file on which
// poppler crashes or never ends costs an error, not the program.
struct PdfFileText
{
    QString openError;                      // why the file did not open (empty when it did)
    int pageCount = 0;
    QList<std::optional<QString>> pages;    // pages 1, 2, ... as pageText() gave them
    QString interruption;                   // why the reading stopped before the last page asked for
};

// Reads pages 1 to `pageLimit` (all when 0) of the file.
PdfFileText readPdfFileText(const QString &path, int pageLimit, int silenceSeconds = kPdfSilenceSeconds);

// Joins the lines of a page into sentences: lines are trimmed and empty ones dropped; a line
// follows the previous one after CR LF when that one ends with ".", "!" or "?", else after a blank.
QString reflowPageText(const QString &pageText);

// Replaces the control characters a corpus value must not hold (all below 32 but tab, line
// feed and carriage return) by blanks.
QString blankControlCharacters(QString text);

struct PdfConversionOptions
{
    QStringList files;     // full paths, in list order
    QString outputPath;    // the corpus file, replaced without asking
    int pageLimit = 0;     // pages read per file: 0 for all ("Toutes"), else 1 to 5
    bool taggedText = false;   // also write outputPath with ".txt" as tagged text
    int silenceSeconds = kPdfSilenceSeconds;   // see readPdfFileText
};

struct PdfConversionResult
{
    bool written = false;      // false: the corpus could not be created or written, or no file
                               // gave any text (see error); an existing file is then kept
    QString error;
    int documentsWritten = 0;
    int filesUnreadable = 0;   // files that could not be opened (no document for them)
    int filesDone = 0;         // files handled before the end or the cancel
    bool cancelled = false;
    QStringList errors;        // the error list: files and pages that could not be read, empty documents
    QString taggedTextPath;    // set when the tagged text was written
    QString status;            // "Opération terminée; fichier(s) créé(s) : ..." (translated)
};

// The output name proposed for `fileCount` files: "corpus_compilation_%d_pdf.xml".
QString proposedPdfCorpusName(int fileCount);

// Converts the files into the corpus (fields "Number", "File", "Content"; metadata "Created"
// and "Source_files"). Pages are re-flowed and join as lines do (a blank inside a sentence).
// Progress gets one step per file and a status line per page; its
// cancelRequested() is asked after each file, and a cancelled run keeps a valid corpus of the
// files done so far. The corpus goes in place only at the end of a run that read some text: a
// run that read none fails and leaves an existing file as it was.
PdfConversionResult extractPdfSet(const PdfConversionOptions &options, ProgressSink &progress);
