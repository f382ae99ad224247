// PDF-to-XML conversion through poppler-cpp.
#include "corpus/pdfconvert.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include "app/childprocess.h"
#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"

namespace {

// Poppler reports what it repairs in damaged files on stderr; the error list says enough.
void silencePoppler()
{
    static const bool silenced = [] {
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        return true;
    }();
    Q_UNUSED(silenced);
}

QString withCrLfLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\f', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

PdfDocument::PdfDocument(const QString &path)
{
    silencePoppler();
    if (!QFileInfo(path).isFile()) {
        m_error = translateText(QStringLiteral("fichier introuvable"));
        return;
    }
    m_document.reset(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!m_document) {
        m_error = translateText(QStringLiteral("fichier PDF illisible"));
    } else if (m_document->is_locked()) {
        m_document.reset();
        m_error = translateText(QStringLiteral("fichier protégé par un mot de passe"));
    }
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const
{
    return m_document ? m_document->pages() : 0;
}

std::optional<QString> PdfDocument::pageText(int pageNumber) const
{
    if (!m_document || pageNumber < 1 || pageNumber > pageCount())
        return std::nullopt;
    std::unique_ptr<poppler::page> page(m_document->create_page(pageNumber - 1));
    if (!page)
        return std::nullopt;
    const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return withCrLfLineBreaks(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

namespace {

// Appends a non-empty line: after CR LF when the text ends a sentence, else after a blank.
void appendFlowing(QString &text, const QString &line)
{
    if (!text.isEmpty()) {
        const QChar last = text.back();
        text += (last == u'.' || last == u'!' || last == u'?') ? kCrLf : QStringLiteral(" ");
    }
    text += line;
}

} // namespace

QString reflowPageText(const QString &pageText)
{
    QString result;
    for (const QString &rawLine : pageText.trimmed().split(kCrLf)) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty())
            appendFlowing(result, line);
    }
    return result;
}

QString blankControlCharacters(QString text)
{
    for (QChar &ch : text)
        if (ch.unicode() < 32 && ch != u'\t' && ch != u'\n' && ch != u'\r')
            ch = u' ';
    return text;
}

QString proposedPdfCorpusName(int fileCount)
{
    return QStringLiteral("corpus_compilation_%1_pdf.xml").arg(fileCount);
}

namespace {

// Bounds what the text of one file may take (some hundred million characters).
constexpr qint64 kMaxPdfTextBytes = qint64(512) << 20;

// Sends one record of the child's answer: the values as a QDataStream writes them.
template <typename... Values>
bool sendRecord(int output, const Values &...values)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    (stream << ... << values);
    return writeToDescriptor(output, record.constData(), record.size());
}

int lastPageToRead(int pageCount, int pageLimit)
{
    return pageLimit > 0 ? qMin(pageCount, pageLimit) : pageCount;
}

// The child's side: the page count (-1 and why when the file does not open), then each page
// as soon as it is read: whether it could be, and its text.
int sendPdfText(const QString &path, int pageLimit, int output)
{
    const PdfDocument pdf(path);
    if (!pdf.isOpen())
        return sendRecord(output, qint32(-1), pdf.error()) ? 0 : 1;
    if (!sendRecord(output, qint32(pdf.pageCount()), QString()))
        return 1;
    const int lastPage = lastPageToRead(pdf.pageCount(), pageLimit);
    for (int page = 1; page <= lastPage; ++page) {
        const std::optional<QString> text = pdf.pageText(page);
        if (!sendRecord(output, text.has_value(), text.value_or(QString())))
            return 1;
    }
    return 0;
}

} // namespace

PdfFileText readPdfFileText(const QString &path, int pageLimit, int silenceSeconds)
{
    const ChildRun run = runInChildProcess([&](int output) { return sendPdfText(path, pageLimit, output); },
                                           kMaxPdfTextBytes, silenceSeconds);
    // A killed or crashed child says why; one that ended early on its own is as good as damaged.
    const QString stopped = run.error.isEmpty() ? translateText(QStringLiteral("fichier PDF illisible")) : run.error;
    PdfFileText result;
    QDataStream answer(run.output);
    qint32 pageCount = -1;
    QString openError;
    answer >> pageCount >> openError;
    if (answer.status() != QDataStream::Ok || pageCount < 0) {
        result.openError = answer.status() == QDataStream::Ok ? openError : stopped;
        return result;
    }
    result.pageCount = pageCount;
    const int lastPage = lastPageToRead(pageCount, pageLimit);
    while (result.pages.size() < lastPage) {
        bool readable = false;
        QString text;
        answer >> readable >> text;
        if (answer.status() != QDataStream::Ok) {
            result.interruption = stopped;
            break;
        }
        result.pages << (readable ? std::optional<QString>(text) : std::nullopt);
    }
    return result;
}

namespace {

// The re-flowed text of a file's pages; unreadable pages and an interrupted reading go to `errors`.
QString fileContent(const PdfFileText &pdf, int fileNumber, const QString &path, ProgressSink &progress, QStringList &errors)
{
    const QString fileName = QFileInfo(path).fileName();
    QString content;
    for (int page = 1; page <= pdf.pages.size(); ++page) {
        progress.status(translateText(QStringLiteral("Fichier ")) + QString::number(fileNumber)
                        + translateText(QStringLiteral(", page ")) + QString::number(page) + u'/'
                        + QString::number(pdf.pageCount) + QStringLiteral(" , ") + fileName);
        const std::optional<QString> &text = pdf.pages[page - 1];
        if (!text) {
            errors << translateFormat(QStringLiteral("Erreur lors de l'extraction de la page %d du fichier %s"), page, fileName);
            continue;
        }
        // Pages join as lines do: a page ending inside a sentence goes on after a blank, so
        // the words on either side of a page break are not glued together.
        const QString reflowed = reflowPageText(*text);
        if (!reflowed.isEmpty())
            appendFlowing(content, reflowed);
    }
    if (!pdf.interruption.isEmpty())
        errors << translateFormat(QStringLiteral("Extraction interrompue à la page %d du fichier %s : %s"),
                                  int(pdf.pages.size()) + 1, fileName, pdf.interruption);
    return blankControlCharacters(content);
}

} // namespace

PdfConversionResult extractPdfSet(const PdfConversionOptions &options, ProgressSink &progress)
{
    PdfConversionResult result;
    if (options.files.isEmpty())
        return result;

    QStringList sourceNames;
    for (const QString &path : options.files)
        sourceNames << QFileInfo(path).fileName();

    TXMLdocvx corpus;
    for (const char *field : {"Number", "File", "Content"})
        corpus.addField(QString::fromLatin1(field));
    corpus.addMetadata(QStringLiteral("Created"), QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    corpus.addMetadata(QStringLiteral("Source_files"), sourceNames.join(u' '));
    if (!corpus.createCorpus(options.outputPath)) {
        result.error = corpus.errorString();
        return result;
    }
    const int numberField = corpus.fieldIndex(QStringLiteral("Number"));
    const int fileField = corpus.fieldIndex(QStringLiteral("File"));
    const int contentField = corpus.fieldIndex(QStringLiteral("Content"));

    QString taggedText;
    bool gotText = false;
    progress.setMaximum(options.files.size());
    for (int index = 0; index < options.files.size(); ++index) {
        const int number = index + 1;
        const QString &path = options.files[index];
        const QString fileName = sourceNames[index];
        progress.stepStarted(fileName);

        const PdfFileText pdf = readPdfFileText(path, options.pageLimit, options.silenceSeconds);
        if (!pdf.openError.isEmpty()) {
            ++result.filesUnreadable;
            // The name of the file (and why) follows the message, so the list says which file failed.
            result.errors << translateText(QStringLiteral("Erreur ouverture ")) + fileName
                                 + QStringLiteral(" (") + pdf.openError + u')';
        } else {
            const QString content = fileContent(pdf, number, path, progress, result.errors);
            if (options.taggedText)
                taggedText += QStringLiteral("###_DOCUMENT ") + kCrLf + QStringLiteral("###_NUM ") + QString::number(number) + kCrLf
                              + QStringLiteral("###_FILE ") + path + kCrLf + QStringLiteral("###_CONTENT ") + kCrLf + content + kCrLf;
            corpus.values()[numberField] = QString::number(number);
            corpus.values()[fileField] = path;
            corpus.values()[contentField] = content;
            if (!corpus.writeDocument()) {
                result.error = corpus.errorString();
                return result;
            }
            ++result.documentsWritten;
            if (content.isEmpty())
                result.errors << translateText(QStringLiteral("Contenu vide ")) + fileName;
            else
                gotText = true;
        }
        result.filesDone = number;
        progress.stepDone(fileName);
        progress.setPosition(number);
        if (progress.cancelRequested()) {
            result.cancelled = number < options.files.size();
            break;
        }
    }

    // A run that read no text at all (every file unreadable: protected, damaged, not a PDF)
    // failed: the corpus written so far is abandoned and an existing file of that name stays.
    if (!gotText) {
        corpus.reset();
        result.error = translateFormat(QStringLiteral("Échec de la conversion : aucun texte n'a pu être extrait des fichiers PDF ; "
                                                      "le fichier %s n'a pas été écrit."),
                                       QFileInfo(options.outputPath).fileName());
        return result;
    }
    if (!corpus.closeCorpus()) {
        result.error = corpus.errorString();
        return result;
    }
    result.written = true;
    result.status = translateFormat(QStringLiteral("Opération terminée; fichier(s) créé(s) : %s"), QFileInfo(options.outputPath).fileName());
    if (options.taggedText) {
        const QString textPath = QFileInfo(options.outputPath).path() + u'/' + QFileInfo(options.outputPath).completeBaseName()
                                 + QStringLiteral(".txt");
        if (writeFileAtomically(textPath, encodeSingleByteText(taggedText))) {
            result.taggedTextPath = textPath;
            result.status += translateText(QStringLiteral(" et ")) + QFileInfo(textPath).fileName();
        } else {
            result.errors << translateFormat(QStringLiteral("Impossible d'écrire le fichier %s"), textPath);
        }
    }
    return result;
}
