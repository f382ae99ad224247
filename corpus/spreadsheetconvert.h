// Spreadsheet-to-XML conversion: the first row of the first sheet names the columns, every
// further row becomes a document. The column list is the text converter's field list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "corpus/spreadsheetreader.h"
#include "corpus/textconvert.h"

class ProgressSink;
class THTMLSimpleReport;
class UserMessages;
struct TProjet;

// The workbook as the converter shows it before converting.
struct SpreadsheetSource
{
    static constexpr int PreviewRows = 51;   // data rows 2 to 52

    SpreadsheetTable table;
    QStringList headers;                 // row 1
    QList<QStringList> previewRows;      // at most PreviewRows data rows
    QList<TextFieldEntry> fields;        // one per header, all kept
    QString error;                       // the workbook cannot be read or holds no cell
    bool ok = false;
};

// Reads the workbook and prepares the preview and the column list. Output names start as the
// headers with the characters a field name cannot hold removed; a header left empty is named
// "Colonne" and its column number.
SpreadsheetSource openSpreadsheet(const QString &path);

// Keeps only the columns named in `choices` ("NAME" or "NAME=NEWNAME", in any order), renamed
// as asked. False with `error` when a name is not a column or a new name is refused.
bool chooseFields(QList<TextFieldEntry> &fields, const QStringList &choices, QString &error);

struct SpreadsheetConversion
{
    QString sourcePath;
    QString outputPath;
    QList<TextFieldEntry> fields;   // column order
    bool numbering = false;         // adds the field "AutoNum"
};

// What writeSpreadsheetCorpus returns when progress.cancelRequested() stopped it.
constexpr int SpreadsheetConversionCancelled = -2;

// Writes the corpus of `table` (and, when `report` is given, its paragraphs). Returns the
// number of documents written, or -1 with `error` when the corpus could not be written, or
// SpreadsheetConversionCancelled (nothing written) when progress.cancelRequested() stopped it.
int writeSpreadsheetCorpus(const SpreadsheetTable &table, const SpreadsheetConversion &conversion,
                           THTMLSimpleReport *report, ProgressSink &progress, QString &error);

// The whole conversion once the output path is known: asks before replacing an existing
// file, writes the Preformat logbook of `project` (title "Preformat Calc"), converts, and
// tells "Conversion XML ok". Returns the number of documents, or -1 when stopped or failed.
int convertSpreadsheet(const TProjet &project, const SpreadsheetSource &source, const SpreadsheetConversion &conversion,
                       ProgressSink &progress, UserMessages &messages);
