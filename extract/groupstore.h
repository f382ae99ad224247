// The term groups of a project kept in the `lexiques` table of its lexicon database: the
// candidates of each corpus (type C), the validated (V) and seen (U) groups and the report
// lexicon of preferential terms (M) with their synonyms (S). Every operation opens the
// database of the lexicon folder it is given, runs in one transaction where it writes, and
// closes it; SQLite failures arrive as SqliteError.
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "extract/lexicon.h"

// Four lists of groups, one per size: index 0 holds the 1-word groups.
using TGroupesParTaille = std::array<QList<TGroupe>, 4>;

// One preferential term of the report lexicon with its synonyms.
struct TEntreeReport
{
    TGroupe preferentiel;
    QList<TGroupe> synonymes;
};
using TLexiqueReport = QList<TEntreeReport>;

// The database file of the lexicon folder `folder` (ending with '/').
QString lexiconDatabasePath(const QString &folder);

// The rows of `type` (of the corpus `corpusKey` when given) appended to `groups` in row order;
// `emptyFirst` clears `groups` before.
void loadGroups(const QString &folder, QChar type, const std::optional<QString> &corpusKey,
                QList<TGroupe> &groups, bool emptyFirst);
QList<TGroupe> loadGroups(const QString &folder, QChar type,
                          const std::optional<QString> &corpusKey = std::nullopt);

// The validated groups, each in the list of its size; returns their total count.
int loadValidatedBySize(const QString &folder, TGroupesParTaille &bySize);
// `groups`, each in the list of its size (emptied first); returns their count.
int groupsBySize(const QList<TGroupe> &groups, TGroupesParTaille &bySize);

// The preferential terms with their synonyms, ordered by group text.
TLexiqueReport loadReportLexicon(const QString &folder);

// What the workbench opens on: the candidates of one corpus (none for an empty key), the
// validated and the seen groups and the report lexicon, each as its own load gives it, read in
// one pass over the table instead of one pass for each.
struct TWorkLexicons
{
    QList<TGroupe> candidates;
    QList<TGroupe> validated;
    QList<TGroupe> seen;
    TLexiqueReport report;
};
TWorkLexicons loadWorkLexicons(const QString &folder, const QString &corpusKey);

// Replaces the candidate rows of `corpusKey` by the groups of the four lists, size 1 first.
void replaceCandidates(const QString &folder, const QString &corpusKey,
                       const TGroupesParTaille &candidates);

struct TSaveCounts
{
    int valides = 0;       // V rows
    int candidats = 0;     // C rows
    int vus = 0;           // U rows
    int preferentiels = 0; // M rows
    int synonymes = 0;     // S rows
};
// Rewrites the common lexicons and the candidates of `corpusKey` from the work list and the
// report lexicon, all in one transaction.
TSaveCounts saveWorkLexicons(const QString &folder, const QString &corpusKey,
                             const QList<TGroupe> &workList, const TLexiqueReport &report);

// The counts of every kind of row, as the workbench shows them.
QString lexiconStatus(const QString &folder);
