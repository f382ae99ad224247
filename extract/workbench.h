// The terminology workbench without its window: the work list, the search list and the report
// lexicon, every operation the user runs on them, and their save into the group store. The
// window and tavirene-batch both drive this model.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "extract/groupstore.h"

class ProgressSink;
class UserMessages;

// The identity of a group under group equality (same size, same words 1..taille), for hash
// sets: the purges and every "equal group in the other list" look-up go through it.
struct TGroupKey
{
    int taille = 0;
    std::array<QString, 4> words;

    explicit TGroupKey(const TGroupe &group);
    bool operator==(const TGroupKey &other) const = default;
};
size_t qHash(const TGroupKey &key, size_t seed = 0);

enum class TWorkFilter { Tous, Valides, Vus, NiValidesNiVus, Annotes };
bool passesFilter(const TGroupe &group, TWorkFilter filter);

enum class TSearchMode { SousChaine, TousTermes };

// A node of the report tree: a preferential term (synonym = -1) or one of its synonyms.
struct TReportNode
{
    int entry = -1;
    int synonym = -1;
    bool isValid() const { return entry >= 0; }
    bool isPreferential() const { return entry >= 0 && synonym < 0; }
};

// What the search shows of the report tree.
struct TReportSearch
{
    QList<bool> entryShown;           // per entry: shown (and expanded)
    QList<QList<bool>> synonymShown;  // per entry, per synonym
    int matches = 0;                  // nodes whose text contains the search text

    // "%d entrée(s) correspondantes de report", or "aucune entrée apparentée".
    QString label() const;
};

class TWorkbench
{
public:
    enum class List { Work, Search };

    // Opens the workbench on the candidates of `corpusKey` (an empty key: no candidates):
    // loads the language lexicon, the extras, the report lexicon, the candidates, the validated
    // and the seen groups of the lexicon folder, then purges. Between its steps it asks
    // progress.cancelRequested(): stopped, it returns false and the workbench is as it was (the
    // lists change only at the end, so a window can open a fresh workbench on a worker thread
    // and take it once it is whole). Throws SqliteError.
    bool open(const QString &lexiconFolder, const QString &corpusKey, ProgressSink &progress,
              UserMessages &messages);
    // The purges of opening, on lists already loaded: candidates equal to a report entry or to
    // a validated or seen group are dropped, then the validated and the seen groups follow.
    void setLists(QList<TGroupe> candidates, const QList<TGroupe> &validated,
                  const QList<TGroupe> &seen, TLexiqueReport report);

    const QString &lexiconFolder() const { return m_folder; }
    const QString &corpusKey() const { return m_corpusKey; }
    const QList<TGroupe> &workList() const { return m_work; }
    const QList<TGroupe> &searchList() const { return m_search; }
    const TLexiqueReport &report() const { return m_report; }
    const QList<TGroupe> &list(List which) const { return which == List::Work ? m_work : m_search; }

    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }

    // Captions: `"%s" : %.0n termes`, "%d préférentiels, %d synonymes", "%.0n items".
    QString workListTitle() const;
    QString reportLabel() const;
    QString searchListLabel() const;
    int synonymCount() const;
    int visibleCount(TWorkFilter filter) const;
    // "%.0n termes" with the rows the filter shows.
    QString filterLabel(TWorkFilter filter) const;

    // Operations on the selected rows of the work list or of the search list; equal groups in
    // the other list follow. Each sets the modified flag when it changes something.
    void deleteGroups(List which, const QList<int> &rows);
    void toggleValidated(List which, const QList<int> &rows);
    void toggleSeen(List which, const QList<int> &rows);
    // Copies the groups as new preferential terms; returns the node of the last one.
    TReportNode makePreferentialTerms(List which, const QList<int> &rows);
    // Copies the groups under the preferential term `parent`; false after telling `messages`
    // why not ("Aucun terme de référence n'est sélectionné !", ...).
    bool makeSynonyms(List which, const QList<int> &rows, TReportNode parent, UserMessages &messages);
    // "Cette opération est désactivée car boguée."
    void searchAndReplace(UserMessages &messages);

    // Replaces the group at `row` by `edited` (its words; taille becomes its number of words,
    // occ, flags and note kept) and the equal group of the other list; the search is repeated.
    void replaceGroup(List which, int row, const TGroupe &edited);
    // The note (trimmed, at most 255 characters) of the group and of its equal in the other list.
    void setNote(List which, int row, const QString &note);

    // Report tree operations; each asks its question through `messages` first.
    bool deleteReportNode(TReportNode node, UserMessages &messages);
    bool bringBack(TReportNode node, UserMessages &messages);
    // A preferential term typed by the user: normalised, at most 4 words; its unknown words join
    // the extras, saved at once. Returns the new node, or an invalid one after a warning.
    TReportNode newPreferentialTerm(const QString &typed, UserMessages &messages);
    // Adds entries to the report tree (import), keeping it sorted.
    void addReportEntries(const QList<TEntreeReport> &entries);
    // Appends groups to the work list or validates equal ones there (import).
    QList<TGroupe> &mutableWorkList() { return m_work; }

    // The search box: upper-cased (a-z), used from 2 characters; fills the search list and
    // returns what the report tree shows. A shorter text changes nothing and returns nullopt.
    std::optional<TReportSearch> search(const QString &text, TSearchMode mode);
    const QString &searchText() const { return m_searchText; }
    TSearchMode searchMode() const { return m_searchMode; }

    // Sorts the work list by a column: "T" taille, "F" occ, "Groupe" text ignoring ASCII case.
    enum class Column { Taille, Occ, Groupe };
    void sortWorkList(Column column, bool ascending);

    // Saves into the group store and clears the modified flag; the information text goes to
    // `messages`. A database failure leaves the lists and the flag as they are and is reported.
    bool save(UserMessages &messages);
    // The closing question: asks to save when modified; the flag is cleared either way. False
    // only when the user asked to save and the save failed.
    bool close(UserMessages &messages);

private:
    QList<TGroupe> &mutableList(List which) { return which == List::Work ? m_work : m_search; }
    QList<TGroupe> &otherList(List which) { return which == List::Work ? m_search : m_work; }
    // Copies of the groups at `rows` (rows out of range are skipped).
    QList<TGroupe> selected(List which, const QList<int> &rows) const;
    void removeSelected(List which, const QList<int> &rows);
    // Applies `change` to the groups at `rows`, then gives the same flags to the same groups of
    // the other list.
    void changeFlags(List which, const QList<int> &rows, const std::function<void(TGroupe &)> &change);
    void sortReport();
    void sortWorkListByText(bool ascending);
    TReportNode findReportNode(const TGroupe &group, bool preferentialOnly) const;
    void repeatSearch();

    QString m_folder;
    QString m_corpusKey;
    QList<TGroupe> m_work;
    QList<TGroupe> m_search;
    TLexiqueReport m_report;
    bool m_modified = false;
    QString m_searchText;
    TSearchMode m_searchMode = TSearchMode::SousChaine;
};

// The edit dialog's erasers on one group.
class TGroupEditor
{
public:
    explicit TGroupEditor(const TGroupe &group) : m_original(group), m_current(group) {}
    const TGroupe &group() const { return m_current; }
    bool canErase() const { return m_current.taille >= 2; }
    void eraseLeft();    // "gomme gauche"
    void eraseRight();   // "gomme droite"
    void undo() { m_current = m_original; }   // "annule gommes"

private:
    TGroupe m_original;
    TGroupe m_current;
};

// Words of a typed or imported term: trimmed, runs of spaces reduced, normalised.
QStringList termWords(const QString &text);
// A group of 1 to 4 words (words beyond the fourth are dropped).
TGroupe groupOfWords(const QStringList &words, int occ);
// Adds the words the language lexicon and the extras do not know to the extras; true when some
// were added (the caller saves the extras).
bool addUnknownWordsToExtras(const TGroupe &group);

// The eight keyed actions, in the order in which a pressed key is tested.
enum class TWorkAction { Delete, Validate, Seen, Documents, Master, Slave, Regroup, SearchReplace };

// The key assignments and list settings of section "Annotate".
struct TWorkbenchSettings
{
    int kdel = 46, kvalid = 113, kvu = 114, kdoc = 119, kmaster = 122, kslave = 123,
        kregroup = 120, ksem = 115;
    QString fontName = QStringLiteral("Noto Mono");
    int fontSize = 8;
    int panel6Width = 100;
    int groupBox2Width = 100;

    int &keyOf(TWorkAction action);
    int keyOf(TWorkAction action) const;
    // The action a key triggers, tested in TWorkAction order; nullopt when none.
    std::optional<TWorkAction> actionForKey(int key) const;
    // The legend above the lists (HTML), with `iconHtml` giving each action's icon.
    QString legendHtml(const std::function<QString(TWorkAction)> &iconHtml = {}) const;
};
// Read from and written to the settings file (section "Annotate").
TWorkbenchSettings readWorkbenchSettings();
bool writeWorkbenchSettings(const TWorkbenchSettings &settings);
// "ESC", "END", "HOME", "INS", "SUPP", "F1".."F12", else "???".
QString keyName(int key);
// The key dialog's label of an action ("suppression groupe : ", ...).
QString keyDialogLabel(TWorkAction action);
