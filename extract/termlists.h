// Term lists in and out of the workbench: a plain list of terms taken in as validated groups, a
// list of preferential terms with their synonyms taken into the report lexicon, the lexicon
// exports as text, and the tab-separated export of an annotated corpus.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TWorkbench;
struct TProjet;
class UserMessages;
struct TGroupe;

// The encodings of the import preview, in the order it offers them.
enum class TListEncoding { Defaut, Ansi, Ascii, Utf16, Unicode, Utf7, Utf8 };
// "Défaut", "ANSI", "ASCII", "UTF-16" (big-endian), "Unicode" (little-endian UTF-16), "UTF-7", "UTF-8".
QString listEncodingName(TListEncoding encoding);
// Accepts the names above without regard to case (also "default"); nullopt for anything else.
std::optional<TListEncoding> parseListEncoding(const QString &name);
// The text of a list file in `encoding`; a byte-order mark of that encoding is skipped. The
// default reads UTF-8 when the file starts with its byte-order mark, else Windows-1252.
QString decodeListText(const QByteArray &bytes, TListEncoding encoding);
// The lines of a text (CR LF, LF or CR line ends).
QStringList textLines(const QString &text);

// Plain list import -------------------------------------------------------------------------
struct TPlainImportCounts
{
    bool accepted = false;   // false when a line had more than 4 words
    int added = 0;
    int forced = 0;
    int unchanged = 0;
};
// Takes every line as a validated group of the work list; unknown words join the extras (saved
// in the workbench's lexicon folder). Tells `messages` the outcome.
TPlainImportCounts importPlainList(TWorkbench &bench, const QString &text, UserMessages &messages);

// Report list import ------------------------------------------------------------------------
// The separator of a report list: ";" when the first line holds one, else TAB, else none.
std::optional<QChar> reportListSeparator(const QString &text);
// "Aucun caractère séparateur (point-virgule ou tabulation) n'est détecté dans la première
// ligne. Opération annulée."
QString missingSeparatorMessage();

struct TReportImportCounts
{
    bool accepted = false;   // false when a separator was missing or conflicts were found
    int lines = 0;
    int validLines = 0;
    int preferentials = 0;
    int synonyms = 0;
    bool truncated = false;
};
// Imports a report list into the report lexicon of the workbench, writing its logbook
// "logbook-extract.html" into `logFolder`. `filePath` names the file in the logbook.
TReportImportCounts importReportList(TWorkbench &bench, const QString &text, const QString &filePath,
                                     const QString &logFolder, UserMessages &messages);

// Exports ------------------------------------------------------------------------------------
enum class TLexiconExport { Reference, Selection, Report };
// One group text per line, each line ended by CR LF.
QString termListText(const QList<TGroupe> &groups);
// One line per preferential term: its text, then TAB and each synonym; CR LF between lines.
QString reportListText(const TWorkbench &bench);
// The text of an export; `selectedRows` (work list rows) only for the selection.
QString lexiconExportText(const TWorkbench &bench, TLexiconExport kind, const QList<int> &selectedRows = {});
// "lex_ref.txt", "lex_sel.txt", "lex_report.txt".
QString lexiconExportFileName(TLexiconExport kind);
// The closing message, `destination` being the file path or "le presse-papiers".
QString lexiconExportMessage(TLexiconExport kind, const QString &destination);
// Writes `text` as UTF-8 with a byte-order mark, through a temporary file. False on failure,
// the system's reason in `error`.
bool writeUtf8BomFile(const QString &path, const QString &text, QString *error = nullptr);
// Writes an export's text to `path` and tells `messages` where it went, or why it could not be
// written (the system's reason).
bool writeLexiconExport(TLexiconExport kind, const QString &path, const QString &text, UserMessages &messages);

// Writes the corpus as a table (the corpus reader's tab-delimited export of every field: the
// field names, then one line per document, CR LF line ends, line breaks inside values as
// spaces, UTF-8 without byte-order mark). A target that cannot be created gives the box
// "Erreur: impossible de créer le fichier %s"; false on any failure, after its message.
bool exportCorpusAsTable(const QString &corpusPath, const QString &tablePath, UserMessages &messages);

// The batch forms of the workbench's import and export buttons, on the project's lexicons
// without a corpus: the workbench is opened, the list imported and the lexicons saved; or the
// lexicon written to `path` (UTF-8 with byte-order mark). False after telling `messages` why.
bool importTermListFile(const TProjet &project, const QString &path, bool reportList, TListEncoding encoding,
                        UserMessages &messages);
bool exportLexiconFile(const TProjet &project, TLexiconExport kind, const QString &path, UserMessages &messages);
