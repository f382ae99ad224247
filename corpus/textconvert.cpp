/*
 * Turns a delimited or tagged text file into a corpus XML file, and holds the helpers shared by
 * the Preformat window and batch runs: field-name cleaning, field lists, preview, output names and
 * remembered settings. loadTextPreview reads only the first lines to build the field list, and
 * conversionForSource maps a model conversion onto another source by source names.
 * convertTextSources runs writeTextCorpus for each source, sharing one lazily opened logbook and a
 * list of output paths already taken. writeTextCorpus reads the source twice: a first pass counts
 * records or document tags, then the reader is reopened and each record or tagged document becomes
 * one corpus document through ConversionRun. The corpus fields are the kept entries in list order,
 * then AutoNum when numbering is on, and every written row follows that order.
 */
#include "corpus/textconvert.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/inifile.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "corpus/sourcetext.h"
#include "corpus/xmldocvx.h"

namespace {

// Name of the extra numbering field; its value is the running document count, from 1.
const QString AutoNumField = QStringLiteral("AutoNum");
// A field of this name would write the document's own tags inside every document.
const QString DocumentElementName = QStringLiteral("article");
// Progress updates and Cancel checks happen once per this many documents written.
constexpr int ProgressEvery = 1024;

// Translated label of the structure, used both in the report and in the Format_initial metadata.
QString structureName(SourceStructure structure)
{
    return translateName(structure == SourceStructure::Tagged ? QStringLiteral("texte balisé")
                                                               : QStringLiteral("texte délimité"));
}

// In quoted mode splitQuotedRecord keeps separators inside quotes; otherwise splitLine cuts at
// every separator.
QStringList cutRecord(const QString &record, const TextSourceOptions &options)
{
    return options.quotedFields ? splitQuotedRecord(record, options.separator) : splitLine(record, options.separator);
}

// Cuts a tagged text, fed line by line, into documents: each occurrence of the document tag
// starts one, which runs to the next occurrence; text before the first is ignored, and a text
// without the tag is one document. Occurrences are searched again one character after each
// hit. Only the document being read is held, unless no tag has been seen yet.
class TaggedDocumentSplitter
{
public:
    // Without `onDocument` the splitter only counts the tags and keeps no text.
    TaggedDocumentSplitter(const QString &tag, std::function<void(QStringView)> onDocument)
        : m_tag(tag), m_onDocument(std::move(onDocument))
    {
    }

    // Lines are joined back with '\n' so a tag or a field value may span several source lines; the
    // first line gets no leading break.
    void addLine(const QString &line)
    {
        if (!m_firstLine)
            m_text += u'\n';
        m_firstLine = false;
        m_text += line;
        // With an empty tag nothing is searched: the whole text is kept for finish() as one
        // document, or dropped at once when only counting, so the count stays 0.
        if (m_tag.isEmpty()) {
            if (!m_onDocument)
                m_text.clear();
            return;
        }
        // Each hit ends the document started by the previous hit, which sits at position 0 of
        // m_text; the first hit instead discards the text before it. Removing up to the hit leaves
        // the new tag at position 0, and searching from 1 skips it.
        for (qsizetype hit; (hit = m_text.indexOf(m_tag, m_searchFrom)) >= 0;) {
            ++m_tagCount;
            if (m_seenTag && m_onDocument)
                m_onDocument(QStringView(m_text).first(hit));
            m_seenTag = true;
            m_text.remove(0, hit);
            m_searchFrom = 1;
        }
        // Nothing more to find before the last tag-length characters.
        m_searchFrom = qMax(m_searchFrom, m_text.size() - m_tag.size() + 1);
        if (!m_onDocument)
            dropCountedText();
    }

    // The last document, or the whole text when it holds no tag.
    void finish()
    {
        // Called even when no tag was seen, so a text without the tag becomes one document.
        if (m_onDocument)
            m_onDocument(m_text);
        m_text.clear();
    }

    qint64 tagCount() const { return m_tagCount; }

private:
    // Counting only: nothing but the start of a tag cut by the line end is needed.
    void dropCountedText()
    {
        // Keeps the last tag length minus one characters and shifts the search start by what was
        // dropped. Example: tag of 5, 12 characters held, search start 8: 4 are kept, 8 dropped,
        // and the search restarts at 0.
        const qsizetype keep = qMin(m_text.size(), m_tag.size() - 1);
        const qsizetype drop = m_text.size() - keep;
        m_text.remove(0, drop);
        m_searchFrom = qMax<qsizetype>(0, m_searchFrom - drop);
    }

    QString m_tag;
    std::function<void(QStringView)> m_onDocument;
    // Text not yet emitted: before the first tag, everything read; afterwards, the current
    // document starting with its tag.
    QString m_text;
    // Position where the next search starts; no tag still to be counted starts before it.
    qsizetype m_searchFrom = 0;
    qint64 m_tagCount = 0;
    // Set at the first hit; until then no document is emitted, so text before the first tag is
    // dropped.
    bool m_seenTag = false;
    bool m_firstLine = true;
};

// The value of each field entry in a tagged document: the text after the entry's tag up to the
// tag of the next entry in the list (kept or not), or to the document's end for the last one.
QStringList taggedValues(QStringView document, const QList<TextFieldEntry> &fields)
{
    // Example: fields with tags "TI:" and "AU:", document "<doc>TI: Le titre\nAU: Nom": TI gets
    // "Le titre" (trimmed, up to AU:) and AU gets "Nom" (to the end).
    QStringList values;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &tag = fields[i].sourceName;
        // Only the first occurrence of each tag counts; an empty or absent tag gives an empty
        // value, keeping one value per entry so indexes match the field list.
        const qsizetype at = tag.isEmpty() ? -1 : document.indexOf(tag);
        if (at < 0) {
            values << QString();
            continue;
        }
        const qsizetype from = at + tag.size();
        qsizetype to = document.size();
        if (i + 1 < fields.size() && !fields[i + 1].sourceName.isEmpty()) {
            // The next tag is searched after this one's text, so an earlier occurrence does not
            // cut the value short; when it is absent the value runs to the end.
            const qsizetype next = document.indexOf(fields[i + 1].sourceName, from);
            if (next >= 0)
                to = next;
        }
        values << document.sliced(from, to - from).trimmed().toString();
    }
    return values;
}

// State of one writeTextCorpus call, shared with the tagged splitter's callback: the corpus
// writer, the map from corpus slots to field entries, and the document count.
struct ConversionRun
{
    const TextConversion &conversion;
    THTMLSimpleReport *report;
    ProgressSink &progress;
    TXMLdocvx doc;
    QList<int> keptColumns;   // index of each kept entry in the field list
    int documents = 0;
    bool cancelled = false;   // the Cancel button was pressed: the reading stops

    void out(const QString &text)
    {
        if (report)
            report->Out(text);
    }

    // Slot k takes the piece at the k-th kept entry's index, an absent piece (a short record)
    // giving an empty value; the numbering slot follows the kept ones, matching the order in which
    // writeTextCorpus adds the fields.
    void writeDocument(const QStringList &pieces, bool warnEmpty)
    {
        ++documents;
        QStringList &values = doc.values();
        for (qsizetype k = 0; k < keptColumns.size(); ++k) {
            values[k] = pieces.value(keptColumns[k]);
            // Empty-field warnings are only asked for delimited records; they name the document by
            // its number from 1.
            if (warnEmpty && values[k].isEmpty()) {
                out(QLatin1String("<br />")
                    + translateFormat(QStringLiteral("Avertissement : document n° %d : champ vide %s"), documents,
                                      conversion.fields[keptColumns[k]].outputName.toHtmlEscaped()));
            }
        }
        if (conversion.numbering)
            values[keptColumns.size()] = QString::number(documents);
        doc.writeDocument();
        // Cancel is read only here, so up to 1,023 more documents may be written after it is
        // pressed; the read loops in writeTextCorpus then stop before the next record.
        if (documents % ProgressEvery == 0) {
            progress.setPosition(documents);
            cancelled = progress.cancelRequested();
        }
    }
};

// True when the first bytes of the file hold non-ASCII characters and are all valid UTF-8
// (a sequence cut by the end of the sample does not count against it).
bool startsAsUtf8Text(const QString &path)
{
    // An unreadable file counts as not UTF-8; only the first 64 KiB are judged.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sample = file.read(64 * 1024);
    const bool nonAscii = std::any_of(sample.cbegin(), sample.cend(), [](char c) { return (c & 0x80) != 0; });
    // Pure ASCII reads the same in every offered encoding, so there is nothing to suggest.
    if (!nonAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);   // stateful: a cut last sequence waits, unjudged
    const QString text = decoder(sample);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Runs through the whole source, leaving the reader at its end, so writeTextCorpus reopens it
// afterwards. Example: a header plus 3 records gives 3; an empty file gives 0, not -1.
qint64 countDataRecords(SourceTextReader &reader)
{
    qint64 records = 0;
    while (reader.skipNonBlankRecord())
        ++records;
    return qMax<qint64>(records - 1, 0);   // the header line names the columns
}

qint64 countTags(SourceTextReader &reader, const QString &tag)
{
    // A splitter without a callback keeps no document text, so memory holds one line plus a cut
    // tag start.
    TaggedDocumentSplitter counter(tag, nullptr);
    QString line;
    while (reader.readRecord(line))
        counter.addLine(line);
    counter.finish();
    return counter.tagCount();
}

} // namespace

// Any other name, an empty one included, falls back to the tab.
QChar separatorForName(const QString &frenchName)
{
    if (frenchName == QLatin1String("virgule"))
        return u',';
    if (frenchName == QLatin1String("point-virgule"))
        return u';';
    return u'\t';
}

bool quotedFieldsByDefault(const QString &sourcePath)
{
    // Only the suffix decides: "Data.CSV" gives true, "data.txt" false.
    return QFileInfo(sourcePath).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

QString cleanFieldName(const QString &name)
{
    // Beyond the characters no tag may hold, the comma and the parentheses go too: the corpus
    // header lists the field names between parentheses, separated by commas, so a name holding
    // one of them would read back as other fields. Control characters (a line break inside a
    // quoted header cell) go with them.
    static const QString forbidden = QStringLiteral(" \"#*/:;<=>?\\|,()");
    QString cleaned;
    for (QChar ch : name) {
        // Example: "Date (naissance)" becomes "Datenaissance"; the space goes too.
        if (!forbidden.contains(ch) && ch.unicode() >= 0x20 && ch.unicode() != 0x7F)
            cleaned += ch;
    }
    return cleaned;
}

QList<TextFieldEntry> fieldEntriesFor(const QStringList &sourceNames)
{
    QList<TextFieldEntry> entries;
    for (qsizetype i = 0; i < sourceNames.size(); ++i) {
        QString name = cleanFieldName(sourceNames[i]);
        // An empty element name, or the document's own, would make the corpus unreadable.
        if (name.isEmpty())
            name = QStringLiteral("Colonne%1").arg(i + 1);
        else if (name == DocumentElementName)
            name += u'_';
        // The source name stays raw, since it is what reading and model matching compare; only the
        // output name is cleaned. Repeated names stay separate entries.
        entries.append({name, sourceNames[i], false});
    }
    return entries;
}

bool renameFieldEntry(TextFieldEntry &entry, const QString &answer)
{
    // Example: " A " cleans to "A", one character, and is refused; "Au teur" becomes "Auteur".
    // Renaming to the same name leaves kept as it was.
    const QString name = cleanFieldName(answer);
    if (name.size() < 2 || name == DocumentElementName)
        return false;
    if (name != entry.outputName)
        entry.kept = true;
    entry.outputName = name;
    return true;
}

bool addFieldTag(TextSourceOptions &options, QList<TextFieldEntry> &fields, const QString &tag)
{
    // Refusing empty and already listed tags keeps fieldTags distinct; the new entry gets a
    // cleaned output name and is not kept.
    if (tag.isEmpty() || options.fieldTags.contains(tag))
        return false;
    options.fieldTags << tag;
    fields << fieldEntriesFor({tag});
    return true;
}

void removeFieldTag(TextSourceOptions &options, QList<TextFieldEntry> &fields, int index)
{
    // An index out of range does nothing. Rebuilding from the tags means every entry comes back
    // not kept, under its default name.
    if (index < 0 || index >= options.fieldTags.size())
        return;
    options.fieldTags.removeAt(index);
    fields = fieldEntriesFor(options.fieldTags);
}

TextPreview loadTextPreview(const QString &sourcePath, const TextSourceOptions &options)
{
    TextPreview preview;
    SourceTextReader reader;
    // When the source cannot be opened, the reader's error comes back with an otherwise empty
    // preview.
    if (!reader.open(sourcePath, options.encoding, &preview.error))
        return preview;
    const bool delimited = options.structure == SourceStructure::Delimited;
    // Quoting only applies to delimited sources; a tagged source is read as raw lines.
    reader.setQuoting(delimited && options.quotedFields, options.separator);
    QString record;
    // Delimited previews skip blank records so the header is the first line; tagged previews keep
    // blank lines, which belong to the text.
    while (preview.lines.size() < TextPreview::LineLimit
           && (delimited ? reader.readNonBlankRecord(record) : reader.readRecord(record)))
        preview.lines << record;
    // A preview of fewer than 3 lines is emptied and not convertible, though looksLikeUtf8 is
    // still set so the window can point to the encoding.
    preview.convertible = preview.lines.size() >= 3;
    preview.looksLikeUtf8 = (reader.encoding() == SourceEncoding::Ansi || reader.encoding() == SourceEncoding::Ascii)
                            && startsAsUtf8Text(sourcePath);
    if (!preview.convertible) {
        preview.lines.clear();
        return preview;
    }
    if (!delimited) {
        preview.fields = fieldEntriesFor(options.fieldTags);
        return preview;
    }
    for (const QString &line : std::as_const(preview.lines))
        preview.rows << cutRecord(line, options);
    // Every row is padded or cut to the header's number of cells. Example: header of 4 cells, row
    // of 6 values: the last 2 are left out of the preview.
    preview.columnCount = int(preview.rows.first().size());
    for (QStringList &row : preview.rows)
        row.resize(preview.columnCount);
    preview.fields = fieldEntriesFor(preview.rows.first());
    return preview;
}

QString proposedOutputName(const QString &sourcePath)
{
    return QFileInfo(sourcePath).completeBaseName() + QLatin1String(".xml");
}

QString outputPathForAnswer(const TProjet &project, const QString &answer)
{
    // Only the file name part of the answer is kept, passed through safeFileNameComponent:
    // "../x/sortie" is reduced to "sortie", which gets ".xml", while "sortie.txt" keeps its
    // extension.
    QString name = answer.trimmed();
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".xml");
    return project.folderCorpusXML + safeFileNameComponent(QFileInfo(name).fileName());
}

TextConversionResult writeTextCorpus(const TextConversion &conversion, THTMLSimpleReport *report, ProgressSink &progress)
{
    TextConversionResult result;
    const TextSourceOptions &options = conversion.options;
    const bool tagged = options.structure == SourceStructure::Tagged;
    SourceTextReader reader;
    if (!reader.open(conversion.sourcePath, options.encoding, &result.error))
        return result;
    reader.setQuoting(!tagged && options.quotedFields, options.separator);
    // First pass: counts the documents announced in the report, the metadata and the progress bar;
    // the reader is then reopened to start over, and quoting is set again for the new pass.
    const qint64 announced = tagged ? countTags(reader, options.documentTag) : countDataRecords(reader);
    if (!reader.open(conversion.sourcePath, options.encoding, &result.error))
        return result;
    reader.setQuoting(!tagged && options.quotedFields, options.separator);
    const QString encodingName = sourceEncodingName(reader.encoding());
    const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);

    // keptColumns gets the field list index of each kept entry, in list order; the corpus fields
    // are added in the same order below, which writeDocument relies on.
    ConversionRun run{conversion, report, progress, {}, {}, 0};
    QStringList sourceNames;
    QStringList keptNames;
    for (qsizetype i = 0; i < conversion.fields.size(); ++i) {
        sourceNames << conversion.fields[i].sourceName;
        if (conversion.fields[i].kept) {
            run.keptColumns << int(i);
            keptNames << conversion.fields[i].outputName;
        }
    }

    const QString sourcePath = conversion.sourcePath.toHtmlEscaped();
    run.out(htmlParagraph(translateFormat(QStringLiteral("Fichier source : %s"), sourcePath)));
    run.out(htmlParagraph(translateFormat(QStringLiteral("Format %s"), encodingName)));
    run.out(htmlParagraph(translateText(QStringLiteral("Champs :"))) + htmlNumberedList(sourceNames));
    run.out(htmlParagraph(translateFormat(QStringLiteral("Fichier cible : %s"), conversion.outputPath.toHtmlEscaped())));
    run.out(htmlParagraph(translateText(QStringLiteral("Champs :"))) + htmlNumberedList(keptNames));
    run.out(htmlParagraph(translateName(QStringLiteral("Application")) + QLatin1String("=Tavirene")));
    run.out(htmlParagraph(translateName(QStringLiteral("Document_source_original")) + u'=' + sourcePath));
    // Nombre_documents is only reported and stored for delimited sources; Compte, below, always
    // carries the first pass's count.
    if (!tagged)
        run.out(htmlParagraph(translateName(QStringLiteral("Nombre_documents")) + u'=' + QString::number(announced)));
    run.out(htmlParagraph(translateFormat(QStringLiteral("Format %s"), structureName(options.structure))));
    run.out(htmlParagraph(translateName(QStringLiteral("Encodage")) + u' ' + encodingName));
    run.out(htmlParagraph(translateName(QStringLiteral("Date")) + u'=' + now.toHtmlEscaped()));

    TXMLdocvx &doc = run.doc;
    doc.addMetadata(translateName(QStringLiteral("Application")), QStringLiteral("TavirenePreformat XML"));
    doc.addMetadata(translateName(QStringLiteral("Document_source_original")), conversion.sourcePath);
    if (!tagged)
        doc.addMetadata(translateName(QStringLiteral("Nombre_documents")), QString::number(announced));
    doc.addMetadata(translateName(QStringLiteral("Format_initial")), structureName(options.structure));
    doc.addMetadata(translateName(QStringLiteral("Encodage")), encodingName);
    doc.addMetadata(translateName(QStringLiteral("Date")), now);
    doc.addMetadata(translateName(QStringLiteral("Compte")), QString::number(announced));
    for (const QString &name : std::as_const(keptNames))
        doc.addField(name);
    // AutoNum comes after every kept field, in the slot writeDocument fills with the document
    // number.
    if (conversion.numbering) {
        doc.addField(AutoNumField);
        run.out(htmlParagraph(AutoNumField));
    }
    // Nothing has been read yet when creation fails, so only the error is returned.
    if (!doc.createCorpus(conversion.outputPath)) {
        result.error = translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s : %s"), conversion.outputPath,
                                       doc.errorString());
        return result;
    }

    progress.setMaximum(announced);
    QString record;
    if (tagged) {
        // Each completed tagged document is cut into field values at once, without empty-field
        // warnings.
        TaggedDocumentSplitter splitter(options.documentTag, [&](QStringView document) {
            run.writeDocument(taggedValues(document, conversion.fields), false);
        });
        while (!run.cancelled && reader.readRecord(record))
            splitter.addLine(record);
        // finish() emits the last document, or the whole text when the tag never appeared; it is
        // skipped after Cancel.
        if (!run.cancelled)
            splitter.finish();
    } else if (reader.readNonBlankRecord(record)) {   // the header line names the columns
        // Blank records never become documents; each record is cut by the same rules as the
        // preview.
        while (!run.cancelled && reader.readNonBlankRecord(record))
            run.writeDocument(cutRecord(record, options), true);
    }
    // On Cancel, ok stays false and documents stays 0 in the result, whatever was written before
    // the stop.
    if (run.cancelled) {
        doc.reset();   // abandons the unfinished file: an earlier corpus of that name stays
        result.cancelled = true;
        result.error = translateText(QStringLiteral("Opération annulée"));
        return result;
    }
    // Completes the progress bar, which only moved every 1,024 documents.
    progress.setPosition(announced);

    // Closing can still fail after every document was written; the count is then not returned.
    if (!doc.closeCorpus()) {
        result.error = translateFormat(QStringLiteral("Erreur d'écriture du fichier %s : %s"), conversion.outputPath,
                                       doc.errorString());
        return result;
    }
    result.ok = true;
    result.documents = run.documents;
    return result;
}

namespace {

// The settings of the text converter are kept per project, under keys ending with its id.
const QString SettingsSection = QStringLiteral("Preformat");

QString settingKey(const char *name, const TProjet &project)
{
    // Example: name "structure" and project id 7 give "structure_7".
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(project.idp);
}

const char16_t *const SeparatorNames[] = {u"tabulation", u"virgule", u"point-virgule"};

// Inverse of separatorForName for the three offered separators; any other character is saved as
// "tabulation".
QString separatorName(QChar separator)
{
    for (const char16_t *name : SeparatorNames)
        if (separatorForName(QString::fromUtf16(name)) == separator)
            return QString::fromUtf16(name);
    return QString::fromUtf16(SeparatorNames[0]);
}

// The output of a source converted among others: named after the source, unless another source
// of the same conversion took that name ("a.txt" and "a.tsv"), when its extension joins the name.
QString batchOutputPath(const TProjet &project, const QString &sourcePath, const QStringList &taken)
{
    // Example: sources "a.txt" then "a.tsv": the first gets "a.xml"; the second finds it taken
    // (compared without case) and gets "a_tsv.xml".
    QString path = outputPathForAnswer(project, proposedOutputName(sourcePath));
    if (taken.contains(path, Qt::CaseInsensitive)) {
        const QFileInfo source(sourcePath);
        path = outputPathForAnswer(project, source.completeBaseName() + u'_' + source.suffix() + QLatin1String(".xml"));
    }
    return path;
}

// 1 document gives the single-document warning, 2 to 9 the few-documents one, 0 or 10 and more
// none.
QString fewDocumentsWarning(int documents)
{
    if (documents == 1)
        return translateText(QStringLiteral(
            "Attention, il y a un seul document résultant ! Vous ne pourrez pas utiliser le module Tavirene Process."));
    if (documents > 1 && documents < 10)
        return translateText(QStringLiteral("Attention, il y a très peu de documents résultants !"));
    return QString();
}

// The message closing a conversion: for one source its document count and warning, for
// several one line per source.
void tellOutcomes(const QList<TextSourceOutcome> &outcomes, UserMessages &messages)
{
    // A lone source with a count below 0 and no problem text is one whose replacement the user
    // refused, so nothing is said.
    if (outcomes.size() == 1) {
        const TextSourceOutcome &outcome = outcomes.first();
        if (outcome.documents < 0) {
            if (!outcome.problem.isEmpty())
                messages.message(outcome.cancelled ? UserMessages::Kind::Information : UserMessages::Kind::Error,
                                 outcome.problem);
            return;
        }
        messages.message(UserMessages::Kind::Information,
                         translateFormat(QStringLiteral("%d documents traités. Seuls les premiers sont affichés ici."),
                                         outcome.documents));
        const QString warning = fewDocumentsWarning(outcome.documents);
        if (!warning.isEmpty())
            messages.message(UserMessages::Kind::Warning, warning);
        return;
    }
    int written = 0;
    bool warned = false;
    QStringList lines;
    for (const TextSourceOutcome &outcome : outcomes) {
        const QString source = QFileInfo(outcome.sourcePath).fileName();
        if (outcome.documents < 0) {
            lines << translateFormat(QStringLiteral("%s : %s"), source, outcome.problem);
            continue;
        }
        ++written;
        QString line = translateFormat(QStringLiteral("%s : %d documents dans %s"), source, outcome.documents,
                                       QFileInfo(outcome.outputPath).fileName());
        const QString warning = fewDocumentsWarning(outcome.documents);
        if (!warning.isEmpty()) {
            line += QLatin1String(" ") + warning;
            warned = true;
        }
        lines << line;
    }
    // Error when no source was written, Warning when some failed or any got a few-documents
    // warning, Information otherwise. Example: 3 sources, 2 written, one of them with 5 documents:
    // Warning, "2 fichiers sur 3 convertis." then the three lines.
    const UserMessages::Kind kind = written == 0 ? UserMessages::Kind::Error
                                    : written < outcomes.size() || warned ? UserMessages::Kind::Warning
                                                                          : UserMessages::Kind::Information;
    messages.message(kind, translateFormat(QStringLiteral("%d fichiers sur %d convertis."), written, int(outcomes.size()))
                               + u'\n' + lines.join(u'\n'));
}

} // namespace

std::optional<TextSourceOptions> rememberedTextOptions(const TProjet &project)
{
    const IniFile settings(iniFileName());
    const QString structure = settings.readString(SettingsSection, settingKey("structure", project), QString());
    // Without a recognized structure value nothing was saved for this project, so none is
    // returned.
    if (structure != QLatin1String("balise") && structure != QLatin1String("delimite"))
        return std::nullopt;
    TextSourceOptions options;
    options.structure = structure == QLatin1String("balise") ? SourceStructure::Tagged : SourceStructure::Delimited;
    // The other keys fall back when absent or unknown: encoding to ANSI, separator to tab, tags to
    // none.
    if (!parseSourceEncoding(settings.readString(SettingsSection, settingKey("encodage", project), QString()), options.encoding))
        options.encoding = SourceEncoding::Ansi;
    options.separator = separatorForName(settings.readString(SettingsSection, settingKey("separateur", project), QString()));
    options.documentTag = settings.readString(SettingsSection, settingKey("balise_document", project), QString());
    const QString tags = settings.readString(SettingsSection, settingKey("balises_champs", project), QString());
    // Tags are stored one per line; empty lines and repeats are dropped so fieldTags stays
    // distinct.
    for (const QString &tag : tags.split(u'\n', Qt::SkipEmptyParts))
        if (!options.fieldTags.contains(tag))
            options.fieldTags << tag;
    return options;
}

bool rememberTextOptions(const TProjet &project, const TextSourceOptions &options)
{
    IniFile settings(iniFileName());
    const bool tagged = options.structure == SourceStructure::Tagged;
    settings.writeString(SettingsSection, settingKey("structure", project),
                         tagged ? QStringLiteral("balise") : QStringLiteral("delimite"));
    settings.writeString(SettingsSection, settingKey("encodage", project), sourceEncodingName(options.encoding));
    settings.writeString(SettingsSection, settingKey("separateur", project), separatorName(options.separator));
    settings.writeString(SettingsSection, settingKey("balise_document", project), options.documentTag);
    settings.writeString(SettingsSection, settingKey("balises_champs", project), options.fieldTags.join(u'\n'));
    // Every key is written first; the result only tells whether the settings file could be
    // updated.
    return settings.updateFile();
}

bool conversionForSource(const TProjet &project, const TextConversion &model, const QString &sourcePath,
                         TextConversion &conversion, QString &error)
{
    // The source is previewed with the model's reading options, so its field list comes from its
    // own header (delimited) or from the model's tags (tagged).
    const TextPreview preview = loadTextPreview(sourcePath, model.options);
    if (!preview.error.isEmpty()) {
        error = preview.error;
        return false;
    }
    if (!preview.convertible) {
        error = translateText(QStringLiteral("Moins de 3 lignes : ce fichier ne peut pas être converti."));
        return false;
    }
    conversion = model;
    conversion.sourcePath = sourcePath;
    // convertTextSources replaces this output path with batchOutputPath.
    conversion.outputPath = outputPathForAnswer(project, proposedOutputName(sourcePath));
    conversion.fields = preview.fields;
    // Each model entry claims the first entry of the same source name not claimed yet, so that
    // columns sharing a name keep their order.
    QList<bool> claimed(conversion.fields.size(), false);
    // Example: model entries Nom (kept) and Nom (not kept), source header Nom, Date, Nom: the
    // first claims column 1, the second column 3, and Date stays not kept under its default name.
    for (const TextFieldEntry &wanted : model.fields) {
        qsizetype match = -1;
        for (qsizetype i = 0; i < conversion.fields.size() && match < 0; ++i)
            if (!claimed[i] && conversion.fields[i].sourceName == wanted.sourceName)
                match = i;
        // A model column the source lacks only fails when it is kept; source columns no model
        // entry claims stay not kept.
        if (match < 0) {
            if (wanted.kept) {
                error = translateFormat(QStringLiteral("la colonne « %s » manque"), wanted.sourceName);
                return false;
            }
            continue;
        }
        claimed[match] = true;
        conversion.fields[match].kept = wanted.kept;
        conversion.fields[match].outputName = wanted.outputName;
    }
    return true;
}

QList<TextSourceOutcome> convertTextSources(const TProjet &project, const TextConversion &model,
                                            const QStringList &sourcePaths, ProgressSink &progress,
                                            UserMessages &messages)
{
    QList<TextSourceOutcome> outcomes;
    QStringList outputs;
    // Opened at the first source that writes or fails: a refused replacement leaves the
    // previous logbook as it was.
    std::unique_ptr<THTMLSimpleReport> report;
    // Each later source is separated from the previous one by a rule in the same logbook.
    auto openReport = [&]() -> THTMLSimpleReport & {
        if (!report)
            report = std::make_unique<THTMLSimpleReport>(project.folderLog + QLatin1String("logbook-preformat.html"),
                                                         languageCode(), QStringLiteral("Tavirene"));
        else
            report->Out(QStringLiteral("<hr />"));
        return *report;
    };
    for (const QString &sourcePath : sourcePaths) {
        TextSourceOutcome outcome;
        outcome.sourcePath = sourcePath;
        TextConversion conversion;
        bool ready = true;
        // The model's own source is converted as the model stands, its fields and any output path
        // it already has included.
        if (sourcePath == model.sourcePath) {
            conversion = model;
            if (conversion.outputPath.isEmpty())
                conversion.outputPath = batchOutputPath(project, sourcePath, outputs);
        } else {
            ready = conversionForSource(project, model, sourcePath, conversion, outcome.problem);
            if (ready)
                conversion.outputPath = batchOutputPath(project, sourcePath, outputs);
        }
        if (ready) {
            outcome.outputPath = conversion.outputPath;
            // The path counts as taken even when the user refuses the replacement below.
            outputs << conversion.outputPath;
            if (sourcePaths.size() > 1)
                progress.status(QFileInfo(sourcePath).fileName());
            // A refused replacement records the outcome with documents -1 and goes on with the
            // next source, without opening the logbook.
            if (QFileInfo::exists(conversion.outputPath)
                && !messages.ask(translateFormat(QStringLiteral("Le fichier %s existe déjà. Voulez-vous le remplacer ?"),
                                                 QFileInfo(conversion.outputPath).fileName()),
                                 true)) {
                // Alone, the source needs no word: the user has just said no.
                if (sourcePaths.size() > 1)
                    outcome.problem = translateText(QStringLiteral("fichier existant conservé, source non convertie"));
                outcomes << outcome;
                continue;
            }
            // openReport() is called here, so the report exists when a failed write adds its
            // reason below.
            const TextConversionResult result = writeTextCorpus(conversion, &openReport(), progress);
            if (result.ok)
                outcome.documents = result.documents;
            else
                outcome.problem = result.error;
            outcome.cancelled = result.cancelled;
        }
        // A source that could not be prepared gets its path and reason in the logbook; a failed
        // write adds only its reason.
        if (!ready) {
            openReport().Out(htmlParagraph(translateFormat(QStringLiteral("Fichier source : %s"), sourcePath.toHtmlEscaped()))
                             + htmlParagraph(outcome.problem.toHtmlEscaped()));
        } else if (outcome.documents < 0) {
            report->Out(htmlParagraph(outcome.problem.toHtmlEscaped()));
        }
        outcomes << outcome;
        if (outcome.cancelled)
            break;   // the sources after it are left alone
    }
    // The report exists only if some source was written or failed; tellOutcomes then sums up every
    // outcome, a cancelled one included.
    if (report)
        report->close();
    tellOutcomes(outcomes, messages);
    return outcomes;
}

int convertTextSource(const TProjet &project, const TextConversion &conversion, ProgressSink &progress,
                      UserMessages &messages)
{
    // The list holds exactly one outcome, since the loop appends one per source; its count is -1
    // unless the source was written.
    return convertTextSources(project, conversion, {conversion.sourcePath}, progress, messages).first().documents;
}
