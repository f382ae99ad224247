// The lexicon window without its window: editing the language lexicon and the stop-word lists of
// a project, the integrity reports of the language and report lexicons, and the group tables
// with their text export.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "extract/groupstore.h"

class ProgressSink;
class UserMessages;

// One entry of the language lexicon being edited.
struct TTerme
{
    QString forme;
    QString reference;
    QChar categorie;
};

// The language lexicon as the editor holds it: sorted by form, letter case ignored, no
// duplicates; positions are list indexes (from 0), as the grid numbers its rows.
class TLanguageLexiconEditor
{
public:
    // Reads the lexicon; refuses a file whose first line does not hold exactly two TABs ("Le
    // fichier %s n'est pas formaté comme un lexique langue." goes to `messages`).
    bool load(const QString &path, UserMessages &messages);
    const QString &path() const { return m_path; }
    const QList<TTerme> &entries() const { return m_entries; }
    bool isChanged() const { return m_changed; }
    // "%d entrées" (the number of entries minus one, as the window has always shown it).
    QString countLabel() const;

    // The position of `form` (letter case ignored), or -1.
    int findForm(const QString &form) const;
    // The first entry whose reference form equals `reference` ignoring ASCII case, or -1.
    int findReference(const QString &reference) const;
    // The search label: text + " existe (" + position + ")", or "inexistant".
    QString searchLabel(const QString &text, int position) const;

    enum class AddOutcome { Incomplete, Exists, Added };
    // Adds the form; when no entry has this reference form yet, the reference form is added first
    // as its own reference. `position` receives the position of the form.
    AddOutcome add(const QString &form, const QString &reference, QChar category, int *position = nullptr);
    void modify(int position, const QString &reference, QChar category);
    void remove(int position);
    // Writes every entry upper-cased, "form TAB reference TAB category" CR LF, in the single-byte
    // code page, to the file it was loaded from. Returns the information text, or nullopt after
    // an error message.
    std::optional<QString> save(UserMessages &messages);

    // The three-step check; `dateTime` is printed on the first line.
    QStringList integrityReport(const QString &dateTime) const;

private:
    int insertSorted(const TTerme &entry);
    int lowerBound(const QString &form) const;

    QString m_path;
    QList<TTerme> m_entries;
    bool m_changed = false;
};

// The report lexicon check: duplicated texts, preferential terms without synonyms, empty texts.
// `progress` runs over the n(n + 1)/2 + 1 node comparisons of the check, for n nodes.
QStringList reportIntegrityReport(const TLexiqueReport &report, ProgressSink &progress);
// "%d termes, %d préférentiels, %d synonymes."
QString reportStatusText(const TLexiqueReport &report);

// One stop-word list being edited: rows sorted (letter case ignored), spaces shown as "¨".
class TStopWordEditor
{
public:
    // UTF-8 first; a file that gives no line that way is read in the single-byte code page.
    bool load(const QString &path);
    const QString &path() const { return m_path; }
    const QStringList &rows() const { return m_rows; }
    bool isChanged() const { return m_changed; }

    // The rows shown for the entry box's text (letters a-z upper-cased first), compared in ASCII
    // lower case with spaces as "¨"; all rows for an empty text.
    QList<int> filter(const QString &boxText) const;
    // The add button is enabled only when no row is shown.
    bool canAdd(const QString &boxText) const;
    void add(const QString &boxText);
    void remove(int row);
    // UTF-8 with a byte-order mark, "¨" back to spaces. Returns the message, or nullopt on failure.
    std::optional<QString> save();

private:
    bool insertRow(const QString &row);

    QString m_path;
    QStringList m_rows;
    bool m_changed = false;
};

// Columns of the group table: "Taille", "Fréq", "Validé", "Vu", "T1".."T4", "Note".
QStringList groupTableTitles();
// Sorts by a column (0..8): numbers numerically, the others by text ignoring ASCII case.
void sortGroupTable(QList<TGroupe> &groups, int column, bool ascending);
// The corpus keys offered for a period lexicon: the *.xml files of the corpus folder.
QStringList periodLexiconChoices(const QString &corpusFolder);
// The text export of a group table: corpus key (may be empty) + ".lexique.txt" in the lexicon
// folder, single-byte code page. Returns the path written, or an empty text on failure.
QString exportGroupTableText(const QList<TGroupe> &groups, const QString &lexiconFolder, const QString &corpusKey);

// The file name stem of a group table export: the corpus key of a period lexicon (type C);
// "valides" and "vus" for the validated and seen lexicons, which have none, so that neither
// export replaces the other nor is a hidden file named by its extension alone.
QString groupTableExportName(QChar type, const QString &corpusKey);

// The formats of the group table export: ".lexique.txt" in the single-byte code page, or a
// workbook ".lexique.ods" or ".lexique.xlsx" (the old binary ".xls" is no longer written).
enum class TTableFormat { Txt, Ods, Xls };
// The export of a group table to the lexicon folder, named by the corpus key (may be empty) and
// the format's extension. `progress` receives the status texts ("Création classeur %s",
// "Ecriture de la feuille %s", "Sauvegarde du classeur %s" for a workbook, then the path).
// Returns the path written, or an empty text with the reason in `error`.
QString exportGroupTable(const QList<TGroupe> &groups, const QString &lexiconFolder, const QString &corpusKey,
                         TTableFormat format, ProgressSink &progress, QString *error = nullptr);
