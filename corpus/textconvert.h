// Conversion of delimited and tagged source texts into corpus XML files: the choices of the
// Preformat window (structure, encoding, separator, tags, fields), the preview of the source,
// and the conversion with its report in the Preformat logbook.
//
// Everything here takes plain parameters, so the Preformat window and tavirene-batch drive the
// same code. The source is read as a stream: memory holds one line (or one tagged document).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "corpus/textcodec.h"

class ProgressSink;
class UserMessages;
class THTMLSimpleReport;
struct TProjet;

enum class SourceStructure { Delimited, Tagged };

struct TextSourceOptions
{
    SourceStructure structure = SourceStructure::Delimited;
    SourceEncoding encoding = SourceEncoding::Ansi;
    QChar separator = u'\t';   // tab, ',' or ';'
    // "champs entre guillemets": quoted fields may hold separators, line breaks and doubled
    // quotes. Off, a line is cut at every separator.
    bool quotedFields = false;
    QString documentTag;
    QStringList fieldTags;   // distinct, in order
};

// One column or tag of the source: kept fields are written under their output name.
struct TextFieldEntry
{
    QString outputName;
    QString sourceName;
    bool kept = false;
};

// The separators offered: "tabulation", "virgule", "point-virgule".
QChar separatorForName(const QString &frenchName);
// On for ".csv" sources, whose exporters quote fields; off for ".txt", ".tsv" and ".tab".
bool quotedFieldsByDefault(const QString &sourcePath);

// The reading choices last used by the text converter of a project, kept in the settings file
// (section "Preformat", keys ending with the project's id): structure, encoding, separator and
// tags. Quoting is not kept: it follows each source's type. None before the first conversion.
std::optional<TextSourceOptions> rememberedTextOptions(const TProjet &project);
bool rememberTextOptions(const TProjet &project, const TextSourceOptions &options);

// Removes the characters a field name cannot hold: blank, double quote, # * / : ; < = > ?
// backslash, |, and also the comma, the parentheses and control characters, which would
// break the field list of the corpus header.
QString cleanFieldName(const QString &name);
// One entry per source name, output name cleaned, none kept. A name left empty becomes
// "Colonne" and its position (from 1); the name "article", the tag of every document, gets "_".
QList<TextFieldEntry> fieldEntriesFor(const QStringList &sourceNames);
// Applies a new output name (cleaned). False, and nothing changes, when fewer than two
// characters remain or the name is "article": the caller asks again. A name that differs from the previous one also
// keeps the field.
bool renameFieldEntry(TextFieldEntry &entry, const QString &answer);

// Tagged structure: adds a field tag (and its field entry) when it is not there yet.
bool addFieldTag(TextSourceOptions &options, QList<TextFieldEntry> &fields, const QString &tag);
// Removes a field tag; the field entries are rebuilt from the remaining tags.
void removeFieldTag(TextSourceOptions &options, QList<TextFieldEntry> &fields, int index);

// The first lines of the source, as the Preformat window shows them.
struct TextPreview
{
    static constexpr int LineLimit = 500;

    QStringList lines;          // tagged: the text view; delimited: the records read
    QList<QStringList> rows;    // delimited: each record cut at the separator
    int columnCount = 0;        // delimited: the header's number of values
    QList<TextFieldEntry> fields;
    bool convertible = false;   // at least 3 lines: a conversion may start
    // Read as ANSI or ASCII, yet the file's first bytes are UTF-8 text with accents: UTF8
    // would read them right, where ANSI shows two odd characters for each accented letter.
    bool looksLikeUtf8 = false;
    QString error;              // the source cannot be read
};

// Reads at most the first 500 lines (delimited: records, blank lines left out) and rebuilds
// the field list: the header's cells (delimited) or the field tags (tagged).
TextPreview loadTextPreview(const QString &sourcePath, const TextSourceOptions &options);

struct TextConversion
{
    QString sourcePath;
    QString outputPath;   // the corpus file to write
    TextSourceOptions options;
    QList<TextFieldEntry> fields;
    bool numbering = false;   // "ajouter un champ de numérotation": the field "AutoNum"
};

struct TextConversionResult
{
    bool ok = false;
    int documents = 0;
    QString error;   // why nothing (or not everything) was written
    bool cancelled = false;   // progress.cancelRequested() stopped it; nothing was written
};

// The name proposed for the output: the source's file name with the extension ".xml".
QString proposedOutputName(const QString &sourcePath);
// The output path for the user's answer in the project's CorpusXML folder ("" stops: the
// answer was empty); an answer without extension gets ".xml".
QString outputPathForAnswer(const TProjet &project, const QString &answer);

// Writes the corpus and, when `report` is given, the report's paragraphs (Preformat logbook).
// The delimited header line names the columns and is not a document; blank lines are no
// documents; a tagged source is converted whole. Asks progress.cancelRequested() every 1,024
// documents.
TextConversionResult writeTextCorpus(const TextConversion &conversion, THTMLSimpleReport *report,
                                     ProgressSink &progress);

// The choices of `model` applied to another source of the same layout: the source's own
// preview gives its field list, and each entry takes the kept flag and output name of the
// model's entry with the same source name. The output is named after the source. False, with
// `error` (translated), when the source cannot be read, has fewer than 3 lines, or lacks a
// column the model keeps.
bool conversionForSource(const TProjet &project, const TextConversion &model, const QString &sourcePath,
                         TextConversion &conversion, QString &error);

// What became of one source of a conversion.
struct TextSourceOutcome
{
    QString sourcePath;
    QString outputPath;
    int documents = -1;   // -1: not converted
    QString problem;      // why not (translated)
    bool cancelled = false;   // stopped by the Cancel button; the later sources were not converted
};

// Converts several sources with the same choices, one corpus per source in the project's
// CorpusXML folder: the model's own source as the model stands (named after the source when
// its output path is empty), every other one through conversionForSource. Asks before
// replacing each existing file; one report in the Preformat logbook covers all the sources,
// and one message tells what became of them.
QList<TextSourceOutcome> convertTextSources(const TProjet &project, const TextConversion &model,
                                            const QStringList &sourcePaths, ProgressSink &progress,
                                            UserMessages &messages);

// convertTextSources on the conversion's own source. Returns the number of documents written,
// or -1 when stopped or failed.
int convertTextSource(const TProjet &project, const TextConversion &conversion, ProgressSink &progress,
                      UserMessages &messages);
