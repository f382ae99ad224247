/*
 * Opens, describes, searches and exports XML corpora through TXMLdocvx. loadCorpusForReading
 * indexes a corpus for the reader window, whose status and info texts then come from that
 * document. searchCorpus works in steps: each call resumes from the CorpusSearchPosition left by
 * the previous one and stops at a match, a cancel or the end. exportCorpus streams the chosen
 * fields into a ".tmp" file through writeExport, then renames it over the target, first keeping a
 * ".bak" when the target is the source.
 */
#include "corpus/corpusreader.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"

namespace {

// Progress moves every 256 documents. The text buffer is written once it holds at least 1 << 20 =
// 1,048,576 bytes.
constexpr int ExportProgressEvery = 256;
constexpr qsizetype ExportWriteChunk = 1 << 20;

QString documentCountText(int count)
{
    return translateFormat(QStringLiteral("%.0n documents"), count);
}

// When both files exist, canonical paths are compared, which resolves symbolic links; otherwise
// the absolute paths are.
bool samePath(const QString &first, const QString &second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// A value on one line of the tab-delimited export: line breaks, and tabs, which would shift
// the columns of the spreadsheet, become blanks.
QString oneLine(QString value)
{
    // "a\tb\nc" becomes "a b c", one cell per field and one row per document.
    for (QChar &ch : value) {
        if (ch == u'\n' || ch == u'\r' || ch == u'\t')
            ch = u' ';
    }
    return value;
}

// Text exports stream through a buffer into the ".tmp" file.
class TextExportFile
{
public:
    explicit TextExportFile(const QString &fileName) : m_file(fileName) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    QString errorString() const { return m_file.errorString(); }

    void write(const QString &text)
    {
        // Text is buffered as UTF-8, so the threshold counts encoded bytes, not characters.
        m_buffer += text.toUtf8();
        if (m_buffer.size() >= ExportWriteChunk)
            flush();
    }
    bool close()
    {
        flush();
        m_file.close();
        // The result counts every short write since opening, not only the last flush.
        return m_ok;
    }

private:
    void flush()
    {
        // A short write marks failure but the buffer is still cleared, so writing goes on and the
        // failure shows only at close().
        if (m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
    }

    // m_ok starts true and only flush() ever clears it.
    QFile m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

// Writes the chosen fields of every counted document of `source` into `fileName`.
bool writeExport(TXMLdocvx &source, const CorpusExport &request, const QString &fileName, ProgressSink &progress,
                 int &exported, QString &error)
{
    // columns holds the source index of each requested field, in request order; every format reads
    // values through it.
    QList<int> columns;
    for (const QString &field : request.fields)
        columns << source.fieldIndex(field);
    progress.setMaximum(request.documentCount);

    if (request.format == CorpusExportFormat::Xml) {
        TXMLdocvx target;
        for (const QString &field : request.fields)
            target.addField(field);
        if (!target.createCorpus(fileName)) {
            error = target.errorString();
            return false;
        }
        // Reading stops at the requested count or at the end of the source, whichever comes first;
        // exported always holds the number written.
        for (int i = 0; i < request.documentCount && source.nextDocument(); ++i) {
            for (qsizetype k = 0; k < columns.size(); ++k)
                target.values()[k] = source.fieldValue(columns[k]);
            target.writeDocument();
            exported = i + 1;
            if ((i + 1) % ExportProgressEvery == 0)
                progress.setPosition(i + 1);
        }
        if (!target.closeCorpus()) {
            error = target.errorString();
            return false;
        }
        return true;
    }

    TextExportFile file(fileName);
    if (!file.open()) {
        error = file.errorString();
        return false;
    }
    // Tab-delimited output has a header line of field names. Any other text format writes each
    // field as "##name##value", then a blank line after each document, for example "##title##Foo"
    // then the next field. Lines end with CRLF.
    const bool tabs = request.format == CorpusExportFormat::TabDelimited;
    if (tabs)
        file.write(request.fields.join(u'\t') + QLatin1String("\r\n"));
    for (int i = 0; i < request.documentCount && source.nextDocument(); ++i) {
        if (tabs) {
            QStringList values;
            for (int column : std::as_const(columns))
                values << oneLine(source.fieldValue(column));
            file.write(values.join(u'\t') + QLatin1String("\r\n"));
        } else {
            for (qsizetype k = 0; k < columns.size(); ++k)
                file.write(QLatin1String("##") + request.fields[k] + QLatin1String("##") + source.fieldValue(columns[k])
                           + QLatin1String("\r\n"));
            file.write(QStringLiteral("\r\n"));
        }
        exported = i + 1;
        if ((i + 1) % ExportProgressEvery == 0)
            progress.setPosition(i + 1);
    }
    if (!file.close()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// The suffix check ignores case: "a.XML" is accepted, "a.xml.gz" is not.
bool isXmlCorpusPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

bool loadCorpusForReading(TXMLdocvx &doc, const QString &path, QString &error)
{
    doc.reset();
    if (doc.openCorpus(path) != TXMLdocvx::OpenOk) {
        error = translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), path);
        return false;
    }
    // The documents are indexed while the reader is open, and the reader is closed before
    // returning.
    doc.indexDocuments();
    doc.closeReader();
    return true;
}

QStringList readerStatusTexts(const TXMLdocvx &doc, const QString &path)
{
    int indexFields = 0;
    int dataFields = 0;
    for (const QString &field : doc.fields()) {
        // The boolean from startsWith adds 0 or 1 to the count.
        indexFields += field.startsWith(QLatin1String("index_"));
        dataFields += field.startsWith(QLatin1String("data_"));
    }
    QString fields = translateFormat(QStringLiteral("%d champs"), doc.fieldCount());
    if (indexFields > 0)
        fields += QStringLiteral(" (%1 index)").arg(indexFields);
    if (dataFields > 0)
        fields += QStringLiteral(" (%1 data)").arg(dataFields);
    // Four texts: the file name, the document count, the fields with their index and data counts,
    // and the metadata count. For example, 12 fields with 3 index fields gives the field text
    // followed by " (3 index)".
    return {QFileInfo(path).fileName(), documentCountText(doc.documentCount()), fields,
            translateFormat(QStringLiteral("%d champ(s) information."), doc.metadataCount())};
}

QString readerInfoText(const TXMLdocvx &doc, const QString &path)
{
    QString text = translateFormat(QStringLiteral("Fichier %s"), path) + QLatin1String("\n\n")
                   + documentCountText(doc.documentCount()) + QLatin1String("\n\n");
    if (doc.metadataCount() == 0)
        return text + translateText(QStringLiteral("Aucune métadonnée."));
    text += translateText(QStringLiteral("Métadonnées :"));
    for (const auto &item : doc.metadata())
        text += u'\n' + item.first + QLatin1String(" : ") + item.second;
    return text;
}

QString readerCellText(const QString &value)
{
    return value.isEmpty() ? translateText(QStringLiteral("{vide}")) : value;
}

bool searchCanStart(const QString &text)
{
    // Searches need at least two characters; shorter text returns the default step with no result
    // line.
    return text.size() >= 2;
}

CorpusSearchStep searchCorpus(TXMLdocvx &doc, const QString &text, bool matchCase, CorpusSearchPosition &position,
                              ProgressSink &progress)
{
    CorpusSearchStep step;
    if (!searchCanStart(text))
        return step;
    if (position.atStart())
        step.results << translateText(QStringLiteral("Début nouvelle recherche"));
    // Without matchCase, both the pattern and each value are upper-cased before contains()
    // compares them.
    const QString pattern = matchCase ? text : text.toUpper();
    const int fieldCount = doc.fieldCount();
    progress.setMaximum(doc.documentCount());
    for (int document = position.document; document < doc.documentCount(); ++document) {
        doc.readDocument(document);
        // Only the starting document resumes at position.field; every later document starts at
        // field 0.
        for (int field = document == position.document ? position.field : 0; field < fieldCount; ++field) {
            // data_ fields are never searched.
            if (doc.fields()[field].startsWith(QLatin1String("data_")))
                continue;
            const QString value = doc.fieldValue(field);
            if (!(matchCase ? value : value.toUpper()).contains(pattern))
                continue;
            step.outcome = CorpusSearchStep::Found;
            step.document = document;
            step.field = field;
            // The row is fieldCount * document + 18: with 10 fields, a match in document 3 scrolls
            // to row 48.
            step.scrollRow = fieldCount * document + 18;
            step.results << text + translateText(QStringLiteral(": doc ")) + formatText(QStringLiteral("%.0n"), {document + 1})
                                + translateText(QStringLiteral(", champ ")) + doc.fields()[field];
            // The next call resumes just past the match: with 5 fields, a match at field 4 of
            // document 2 gives {3, 0}.
            position = field + 1 < fieldCount ? CorpusSearchPosition{document, field + 1}
                                              : CorpusSearchPosition{document + 1, 0};
            return step;
        }
        // Cancel is checked only between documents. Document `document` was searched in full with
        // no match, so resuming at document + 1 skips nothing.
        progress.setPosition(document + 1);
        if (progress.cancelRequested()) {
            position = {document + 1, 0};
            step.outcome = CorpusSearchStep::Stopped;
            return step;
        }
    }
    step.results << translateText(QStringLiteral("Fin du texte"));
    // Past the last document, the position is reset to its default value for the next call.
    position = {};
    return step;
}

// Returns the number of documents exported, or -1 when the user declines to overwrite or any step
// fails.
int exportCorpus(const CorpusExport &request, ProgressSink &progress, UserMessages &messages)
{
    const QString &target = request.targetPath;
    // Declining to replace returns -1 with no message.
    if (QFileInfo::exists(target)
        && !messages.ask(translateFormat(QStringLiteral("Le fichier %s existe déjà; voulez-vous le remplacer ?"), target), true))
        return -1;

    auto fail = [&messages](const QString &error) {
        messages.message(UserMessages::Kind::Error, error);
        return -1;
    };
    TXMLdocvx source;
    if (source.openCorpus(request.sourcePath) != TXMLdocvx::OpenOk)
        return fail(translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), request.sourcePath));
    const QString temporary = target + QLatin1String(".tmp");
    // A stale ".tmp" from an earlier run is removed before writing.
    QFile::remove(temporary);
    QString error;
    int exported = 0;
    const bool written = writeExport(source, request, temporary, progress, exported, error);
    // The source is closed before it may be linked and replaced below.
    source.closeReader();
    if (!written) {
        QFile::remove(temporary);
        return fail(translateFormat(QStringLiteral("Erreur d'écriture du fichier %s : %s"), temporary, error));
    }
    // A damaged document ended the reading: the export would silently lack the rest.
    if (!source.damageText().isEmpty()) {
        QFile::remove(temporary);
        return fail(source.damageText());
    }

    // The backup is a second name for the source (or a copy), and the export then takes the
    // target's name in one step: at no moment is there no file under either name.
    if (samePath(target, request.sourcePath)) {
        // An old ".bak" is removed first. A hard link is tried; when the link fails, a copy is
        // made, and only a failed copy stops the export.
        const QString backup = request.sourcePath + QLatin1String(".bak");
        QFile::remove(backup);
        const bool linked = ::link(QFile::encodeName(request.sourcePath).constData(), QFile::encodeName(backup).constData()) == 0;
        if (!linked && !QFile::copy(request.sourcePath, backup)) {
            QFile::remove(temporary);
            return fail(translateFormat(QStringLiteral("Je ne peux pas renommer %s en %s"), request.sourcePath, backup));
        }
    }
    // std::rename replaces an existing target in one step, so the target always has either its old
    // or its new content.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return fail(translateFormat(QStringLiteral("Je ne peux pas renommer %s en %s"), temporary, target));
    }
    messages.message(UserMessages::Kind::Information, translateText(QStringLiteral("Exportation achevée")));
    // The count may be 0 when the source has no documents or documentCount is 0.
    return exported;
}
