// Installation of the per-user data (`tavirene-batch init`): the per-user folder, the
// translation database built from data/translations/*.tsv, the logbook support files,
// the language lexicons and stop-word lists, and the help files.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class UserMessages;

// One row of the translation table source: control name ("Window.Control", empty for a
// free text), French and English.
struct TranslationRow
{
    QString controle;
    QString fr;
    QString en;
};

// Reads a translation source file (UTF-8; header "controle\tfr\ten"; "\t", "\n" and "\\"
// escapes). Malformed lines are reported in `errors` ("file:line: reason") and skipped.
QList<TranslationRow> readTranslationSource(const QString &fileName, QStringList *errors);

// Builds `databaseFile` anew from every *.tsv file of `sourceFolder` (files in name order),
// through a temporary file and a rename. Returns the number of rows. Throws SqliteError.
int buildTranslationDatabase(const QString &sourceFolder, const QString &databaseFile, QStringList *errors);

// The lexicon and stop-word files a new project copies: FRA.vxx, FRA-vide-1.vxx, ...
QStringList languageLexiconFileNames();

struct InstallReport
{
    QString userFolder;
    QStringList installed;   // file names written
    QStringList kept;        // already there, left alone
    QStringList missing;     // sources not found
    QStringList warnings;    // e.g. malformed lines of a translation source, skipped
    QStringList errors;
};

// Installs the help pages, their contents and keyword files and their pictures: every file of
// the data's help/ folder, at the same place under the per-user folder. Only files that are
// missing or older than the installation's copy are written, unless `force`. The program
// calls it at every start, so new pages reach the user without a new `init`.
void installHelpFiles(bool force, InstallReport &report);

// Rebuilds the translation database from the installation's tables when one of them is newer
// than it (or when `force`). The program calls it at every start, before reading the table,
// so that the texts of a newer version show without a new `init`.
void installTranslations(bool force, InstallReport &report);

// Creates the per-user folder and installs its data (the help files included). Existing files are kept unless `force`;
// the translation database is rebuilt when a source file is newer than it. Never throws.
InstallReport installUserData(bool force);
