// The terminology workbench model.
#include "extract/workbench.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "extract/normalise.h"

namespace {

// Notes are cut to this many characters before trimming, so a note whose first 255 characters end
// in spaces comes out shorter than 255.
constexpr int kMaxNoteLength = 255;
// Caps the words of a typed term and of a group built by groupOfWords; it also bounds how many
// search words are combined into multi-word phrases.
constexpr int kMaxWords = 4;

// Duplicate groups collapse into one key, so the set may be smaller than the list.
QSet<TGroupKey> keysOf(const QList<TGroupe> &groups)
{
    QSet<TGroupKey> keys;
    keys.reserve(groups.size());
    for (const TGroupe &group : groups)
        keys.insert(TGroupKey(group));
    return keys;
}

// Every group whose key is in the set is removed, so all copies of a key go, not only the first.
void removeEqual(QList<TGroupe> &groups, const QSet<TGroupKey> &keys)
{
    groups.removeIf([&](const TGroupe &group) { return keys.contains(TGroupKey(group)); });
}

// QString's operator< compares UTF-16 code units, so this order is case-sensitive: every
// upper-case ASCII letter sorts before every lower-case one.
bool byGroupTextOrdinal(const TGroupe &a, const TGroupe &b)
{
    return groupText(a) < groupText(b);
}

} // namespace

// Only the first taille words are copied, capped at four; the other slots stay empty. Two groups
// with the same taille and the same leading words are therefore equal even if they hold different
// text in slots beyond taille.
TGroupKey::TGroupKey(const TGroupe &group) : taille(group.taille)
{
    for (int i = 0; i < taille && i < 4; ++i)
        words[i] = group.mot(i);
}

// All four slots are hashed, but the slots beyond taille are empty in every key, so equal keys
// under the defaulted operator== always hash equal.
size_t qHash(const TGroupKey &key, size_t seed)
{
    return qHashMulti(seed, key.taille, key.words[0], key.words[1], key.words[2], key.words[3]);
}

// NiValidesNiVus needs both flags false; Annotes takes any non-empty note. A value outside the
// listed cases passes.
bool passesFilter(const TGroupe &group, TWorkFilter filter)
{
    switch (filter) {
    case TWorkFilter::Tous: return true;
    case TWorkFilter::Valides: return group.valide;
    case TWorkFilter::Vus: return group.vu;
    case TWorkFilter::NiValidesNiVus: return !group.valide && !group.vu;
    case TWorkFilter::Annotes: return !group.anote.isEmpty();
    }
    return true;
}

// Opening ------------------------------------------------------------------------------------

bool TWorkbench::open(const QString &lexiconFolder, const QString &corpusKey, ProgressSink &progress,
                      UserMessages &messages)
{
    // The position goes to 4 once the lexicons are loaded and to 11 once the purges are done.
    progress.setMaximum(11);
    // Each status line follows its step's start: a window shows it as that step's label.
    progress.stepStarted(QStringLiteral("lex"));
    progress.status(translateText(QStringLiteral("Chargement des lexiques...")));
    // The language lexicon and the extras live in shared lexical resources, not in the workbench.
    // They are reloaded before the first cancellation check, so a cancelled open still leaves them
    // replaced. Only the workbench's own members are left untouched.
    loadLanguageLexicon(lexiconFolder, messages);
    lexicalResources().extras.clear();
    loadExtras(lexiconFolder);
    // A cancellation here or at the next check returns before any member is assigned.
    if (progress.cancelRequested())
        return false;
    // The loaded lists stay in a local until the last cancellation check has passed.
    TWorkLexicons lexicons = loadWorkLexicons(lexiconFolder, corpusKey);
    progress.stepDone(QStringLiteral("lex"));
    progress.setPosition(4);
    if (progress.cancelRequested())
        return false;
    // Both purge steps are started and labelled together because setLists does both purges in one
    // pass over a single key set. Both are marked done after it.
    progress.stepStarted(QStringLiteral("pur1"));
    progress.status(translateText(QStringLiteral("Purge avec lexique report...")));
    progress.stepStarted(QStringLiteral("pur2"));
    progress.status(translateText(QStringLiteral("Purge avec lexique référence...")));
    // From here on open cannot fail or be cancelled, so the members are replaced together.
    m_folder = lexiconFolder;
    m_corpusKey = corpusKey;
    setLists(std::move(lexicons.candidates), lexicons.validated, lexicons.seen, std::move(lexicons.report));
    progress.stepDone(QStringLiteral("pur1"));
    progress.stepDone(QStringLiteral("pur2"));
    progress.setPosition(11);
    return true;
}

void TWorkbench::setLists(QList<TGroupe> candidates, const QList<TGroupe> &validated,
                          const QList<TGroupe> &seen, TLexiqueReport report)
{
    // The report is stored first, so the purge loop below reads the new entries.
    m_report = std::move(report);
    // One set for both purges: a candidate equal to a report entry, a validated or a seen group
    // is dropped either way.
    QSet<TGroupKey> known = keysOf(validated);
    known.unite(keysOf(seen));
    // Every entry adds its preferential term and each of its synonyms, so a candidate equal to a
    // synonym is purged as well.
    for (const TEntreeReport &entry : std::as_const(m_report)) {
        known.insert(TGroupKey(entry.preferentiel));
        for (const TGroupe &synonym : entry.synonymes)
            known.insert(TGroupKey(synonym));
    }
    // The work list ends up as the surviving candidates, then the validated groups, then the seen
    // groups. The last two are not checked against each other.
    removeEqual(candidates, known);
    candidates.append(validated);
    candidates.append(seen);
    m_work = std::move(candidates);
    // Search rows and search text from a previous opening no longer refer to these lists. The
    // freshly set lists count as unmodified.
    m_search.clear();
    m_searchText.clear();
    m_modified = false;
}

// Captions -----------------------------------------------------------------------------------

QString TWorkbench::workListTitle() const
{
    // Counts the whole work list, whatever filter the window applies.
    return translateFormat(QStringLiteral("\"%s\" : %.0n termes"), m_corpusKey, int(m_work.size()));
}

// Only synonyms are summed; preferential terms are counted by the report size itself.
int TWorkbench::synonymCount() const
{
    int count = 0;
    for (const TEntreeReport &entry : m_report)
        count += int(entry.synonymes.size());
    return count;
}

// Each report entry holds exactly one preferential term, so the entry count is the preferential
// count.
QString TWorkbench::reportLabel() const
{
    return translateFormat(QStringLiteral("%d préférentiels, %d synonymes"), int(m_report.size()),
                           synonymCount());
}

QString TWorkbench::searchListLabel() const
{
    return translateFormat(QStringLiteral("%.0n items"), int(m_search.size()));
}

// Walks the whole work list on each call.
int TWorkbench::visibleCount(TWorkFilter filter) const
{
    return int(std::count_if(m_work.begin(), m_work.end(),
                             [filter](const TGroupe &group) { return passesFilter(group, filter); }));
}

QString TWorkbench::filterLabel(TWorkFilter filter) const
{
    return translateFormat(QStringLiteral("%.0n termes"), visibleCount(filter));
}

// Preferential and synonym nodes count separately: an entry whose term and two synonyms all match
// adds 3.
QString TReportSearch::label() const
{
    if (matches == 0)
        return translateText(QStringLiteral("aucune entrée apparentée"));
    return translateFormat(QStringLiteral("%d entrée(s) correspondantes de report"), matches);
}

// Operations on rows -------------------------------------------------------------------------

QList<TGroupe> TWorkbench::selected(List which, const QList<int> &rows) const
{
    // Rows out of range are dropped silently. Duplicate rows give duplicate copies, and the result
    // follows the order of rows.
    const QList<TGroupe> &groups = list(which);
    QList<TGroupe> result;
    for (int row : rows)
        if (row >= 0 && row < groups.size())
            result.append(groups[row]);
    return result;
}

void TWorkbench::removeSelected(List which, const QList<int> &rows)
{
    // The groups are copied before any removal, because removing rows shifts later indices and the
    // keys are still needed for the other list.
    const QList<TGroupe> groups = selected(which, rows);
    // With no valid row nothing changes and the modified flag is left as it was.
    if (groups.isEmpty())
        return;
    // Sorting and dropping duplicate rows lets removal run from the highest row down, so lower
    // indices stay valid. Example: rows {3,1,3} become {1,3}; row 3 goes first, then row 1.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<TGroupe> &own = mutableList(which);
    for (auto row = sorted.crbegin(); row != sorted.crend(); ++row)
        if (*row >= 0 && *row < own.size())
            own.removeAt(*row);
    // Every group of the other list equal to any removed group is removed, including several
    // copies of it.
    removeEqual(otherList(which), keysOf(groups));
    m_modified = true;
}

void TWorkbench::deleteGroups(List which, const QList<int> &rows)
{
    removeSelected(which, rows);
}

namespace {

// Gives the groups of `other` equal to a changed group the same flags.
void followFlags(QList<TGroupe> &other, const QHash<TGroupKey, std::pair<bool, bool>> &flags)
{
    for (TGroupe &group : other) {
        const auto found = flags.constFind(TGroupKey(group));
        if (found != flags.cend()) {
            group.valide = found->first;
            group.vu = found->second;
        }
    }
}

} // namespace

// Only the other list follows; equal groups elsewhere in the same list keep their old flags.
void TWorkbench::changeFlags(List which, const QList<int> &rows, const std::function<void(TGroupe &)> &change)
{
    QList<TGroupe> &own = mutableList(which);
    QHash<TGroupKey, std::pair<bool, bool>> flags;
    for (int row : rows) {
        // Rows out of range are skipped without a message.
        if (row < 0 || row >= own.size())
            continue;
        TGroupe &group = own[row];
        change(group);
        // insert overwrites, so when two selected rows hold equal groups, the flags of the later
        // row are the ones the other list receives.
        flags.insert(TGroupKey(group), {group.valide, group.vu});
    }
    // No valid row means no change: the other list is not walked and the flag is not set.
    if (flags.isEmpty())
        return;
    followFlags(otherList(which), flags);
    m_modified = true;
}

void TWorkbench::toggleValidated(List which, const QList<int> &rows)
{
    // Validating also clears seen, so the two flags are never both true after this. Example:
    // valide=false, vu=true becomes valide=true, vu=false.
    changeFlags(which, rows, [](TGroupe &group) {
        const bool wasValid = group.valide;
        group.valide = !wasValid;
        group.vu = wasValid;   // un-validating marks the group seen
    });
}

void TWorkbench::toggleSeen(List which, const QList<int> &rows)
{
    // Seen flips and validation is always cleared. Example: valide=true, vu=false becomes
    // valide=false, vu=true.
    changeFlags(which, rows, [](TGroupe &group) {
        group.vu = !group.vu;
        group.valide = false;
    });
}

TReportNode TWorkbench::makePreferentialTerms(List which, const QList<int> &rows)
{
    const QList<TGroupe> groups = selected(which, rows);
    if (groups.isEmpty())
        return {};
    // Each selected group becomes its own entry with no synonyms. Its copy gets occ -1, the same
    // value newPreferentialTerm gives a typed term.
    for (TGroupe group : groups) {
        group.occ = -1;
        m_report.append(TEntreeReport{group, {}});
    }
    // Sorting comes before the look-up because it can move the new entries to other indices.
    sortReport();
    // The rows are removed only after the copies are in the report; the copies taken above stay
    // valid.
    removeSelected(which, rows);
    // Returns the first preferential term equal to the last selected group. If the report already
    // held an equal term, that may be the older entry.
    return findReportNode(groups.last(), true);
}

bool TWorkbench::makeSynonyms(List which, const QList<int> &rows, TReportNode parent,
                              UserMessages &messages)
{
    // An index past the report's end is refused with the same message as no selection.
    if (!parent.isValid() || parent.entry >= m_report.size()) {
        messages.message(UserMessages::Kind::Information,
                         translateText(QStringLiteral("Aucun terme de référence n'est sélectionné !")));
        return false;
    }
    if (!parent.isPreferential()) {
        messages.message(UserMessages::Kind::Information,
                         translateText(QStringLiteral("Le terme de référence sélectionné n'est pas un terme principal !")));
        return false;
    }
    const QList<TGroupe> groups = selected(which, rows);
    if (groups.isEmpty())
        return false;
    for (TGroupe group : groups) {
        // Synonyms get occ 0, unlike the -1 of preferential terms.
        group.occ = 0;
        m_report[parent.entry].synonymes.append(group);
    }
    sortReport();
    removeSelected(which, rows);
    return true;
}

void TWorkbench::searchAndReplace(UserMessages &messages)
{
    messages.message(UserMessages::Kind::Information,
                     translateText(QStringLiteral("Cette opération est désactivée car boguée.")));
}

void TWorkbench::replaceGroup(List which, int row, const TGroupe &edited)
{
    QList<TGroupe> &own = mutableList(which);
    if (row < 0 || row >= own.size())
        return;
    // The old key is taken before the edit, because the other list is matched by the words the
    // group had, not its new ones.
    const TGroupKey before(own[row]);
    QStringList words;
    // Empty words are skipped, so the new words are compacted. Example: edited words "A", "", "B",
    // "" become "A B" with taille 2; edited.taille itself is ignored.
    for (int i = 0; i < 4; ++i)
        if (!edited.mot(i).isEmpty())
            words << edited.mot(i);
    auto applyWords = [&](TGroupe &group) {
        for (int i = 0; i < 4; ++i)
            group.mot(i) = words.value(i);
        group.taille = uint8_t(words.size());
    };
    applyWords(own[row]);
    for (TGroupe &group : otherList(which))
        if (TGroupKey(group) == before)
            applyWords(group);
    m_modified = true;
    // Repeating the search rebuilds the search list from the work list, so an edit made in either
    // list shows there. With no stored search text the search list is kept as it is.
    repeatSearch();
}

void TWorkbench::setNote(List which, int row, const QString &note)
{
    QList<TGroupe> &own = mutableList(which);
    if (row < 0 || row >= own.size())
        return;
    // An empty or all-space note clears the annotation, so the Annotes filter no longer shows the
    // group.
    const QString text = note.left(kMaxNoteLength).trimmed();
    const TGroupKey key(own[row]);
    own[row].anote = text;
    for (TGroupe &group : otherList(which))
        if (TGroupKey(group) == key)
            group.anote = text;
    m_modified = true;
}

// Report tree --------------------------------------------------------------------------------

void TWorkbench::sortReport()
{
    // The sort is stable, so entries whose preferential texts are equal keep their relative order.
    // Synonyms are then sorted within each entry.
    std::stable_sort(m_report.begin(), m_report.end(), [](const TEntreeReport &a, const TEntreeReport &b) {
        return byGroupTextOrdinal(a.preferentiel, b.preferentiel);
    });
    for (TEntreeReport &entry : m_report)
        std::stable_sort(entry.synonymes.begin(), entry.synonymes.end(), byGroupTextOrdinal);
}

TReportNode TWorkbench::findReportNode(const TGroupe &group, bool preferentialOnly) const
{
    const TGroupKey key(group);
    // This is a linear scan in entry order that checks each entry's preferential term before its
    // synonyms. The first match wins; no match gives the default, invalid node.
    for (int e = 0; e < m_report.size(); ++e) {
        if (TGroupKey(m_report[e].preferentiel) == key)
            return {e, -1};
        if (preferentialOnly)
            continue;
        for (int s = 0; s < m_report[e].synonymes.size(); ++s)
            if (TGroupKey(m_report[e].synonymes[s]) == key)
                return {e, s};
    }
    return {};
}

void TWorkbench::addReportEntries(const QList<TEntreeReport> &entries)
{
    // Entries are added without checking for equal ones already in the report or in the work list.
    m_report.append(entries);
    sortReport();
    m_modified = true;
}

bool TWorkbench::deleteReportNode(TReportNode node, UserMessages &messages)
{
    // A node that is invalid, or whose entry is past the report's end, returns false without any
    // question.
    if (!node.isValid() || node.entry >= m_report.size())
        return false;
    TEntreeReport &entry = m_report[node.entry];
    if (node.isPreferential()) {
        if (!messages.ask(translateFormat(QStringLiteral("OK pour supprimer définitivement \"%s\" et ses synonymes ?"),
                                          groupText(entry.preferentiel)), false))
            return false;
        // The entry and all its synonyms are dropped from the report; unlike bringBack, none of
        // them returns to the work list.
        m_report.removeAt(node.entry);
    } else {
        // The range check comes first in the condition, so an out-of-range synonym returns false
        // without a question.
        if (node.synonym >= entry.synonymes.size()
            || !messages.ask(translateFormat(QStringLiteral("OK pour supprimer \"%s\" ?"),
                                             groupText(entry.synonymes[node.synonym])), false))
            return false;
        entry.synonymes.removeAt(node.synonym);
    }
    m_modified = true;
    return true;
}

bool TWorkbench::bringBack(TReportNode node, UserMessages &messages)
{
    if (!node.isValid() || node.entry >= m_report.size())
        return false;
    TEntreeReport &entry = m_report[node.entry];
    // The group is taken by value, so the occ reset changes only the copy that joins the work
    // list.
    auto backToWork = [this](TGroupe group) {
        group.occ = 0;
        m_work.append(group);
    };
    if (node.isPreferential()) {
        if (!messages.ask(translateFormat(QStringLiteral("OK pour réintégrer \"%s\" et ses synonymes dans la liste des termes ?"),
                                          groupText(entry.preferentiel)), false))
            return false;
        // Synonyms are appended before their preferential term, all at the end of the work list.
        // They are not checked against groups already there, and the search list is not refreshed.
        for (const TGroupe &synonym : std::as_const(entry.synonymes))
            backToWork(synonym);
        backToWork(entry.preferentiel);
        // Removal comes last because entry refers into m_report and is no longer usable
        // afterwards.
        m_report.removeAt(node.entry);
    } else {
        if (node.synonym >= entry.synonymes.size()
            || !messages.ask(translateFormat(QStringLiteral("OK pour réintégrer \"%s\" dans la liste des termes?"),
                                             groupText(entry.synonymes[node.synonym])), false))
            return false;
        // takeAt removes the synonym from its entry and hands the same group to the work list.
        backToWork(entry.synonymes.takeAt(node.synonym));
    }
    m_modified = true;
    return true;
}

TReportNode TWorkbench::newPreferentialTerm(const QString &typed, UserMessages &messages)
{
    const QStringList words = termWords(typed);
    // Input with no words after normalisation returns an invalid node without any message.
    if (words.isEmpty())
        return {};
    // Example: "a b c d e" gives five words, more than the four allowed, and only the warning
    // results.
    if (words.size() > kMaxWords) {
        messages.message(UserMessages::Kind::Warning,
                         translateFormat(QStringLiteral("Vous ne pouvez pas créer un terme contenant plus de %d mots."), kMaxWords));
        return {};
    }
    const TGroupe group = groupOfWords(words, -1);
    m_report.append(TEntreeReport{group, {}});
    sortReport();
    // The extras are written to the folder at once, apart from save and the modified flag; nothing
    // is written when every word is already known.
    if (addUnknownWordsToExtras(group))
        saveExtras(m_folder);
    m_modified = true;
    // Looks among preferential terms only; if an equal term existed before, its node may be the
    // one returned.
    return findReportNode(group, true);
}

// Search and sorting -------------------------------------------------------------------------

std::optional<TReportSearch> TWorkbench::search(const QString &text, TSearchMode mode)
{
    const QString wanted = upperAsciiLetters(text);
    // The length is checked after conversion; a text that is too short leaves the search list, the
    // stored text and the mode unchanged.
    if (wanted.size() < 2)
        return std::nullopt;
    // The text and mode are kept so that repeatSearch can rebuild the list after an edit.
    m_searchText = wanted;
    m_searchMode = mode;

    m_search.clear();
    if (mode == TSearchMode::SousChaine) {
        // Every key typed goes over every group: the texts are written into one buffer.
        QString words;
        for (const TGroupe &group : std::as_const(m_work)) {
            writeGroupWords(group, words);
            if (QStringView(words).trimmed().contains(wanted))
                m_search.append(group);
        }
    } else {
        // The search words themselves always count. When there are 2 to 4 words, every contiguous
        // run of two or more words counts as well. Example: "A B C" gives A, B, C, "A B", "B C"
        // and "A B C"; a group's text must equal one of them exactly.
        const QStringList words = wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QSet<QString> texts(words.begin(), words.end());
        if (words.size() >= 2 && words.size() <= kMaxWords)
            for (int length = 2; length <= words.size(); ++length)
                for (int start = 0; start + length <= words.size(); ++start)
                    texts.insert(words.mid(start, length).join(QLatin1Char(' ')));
        for (const TGroupe &group : std::as_const(m_work))
            if (texts.contains(groupText(group)))
                m_search.append(group);
    }

    // The report tree is matched by plain containment of the whole search text in either mode. Its
    // lists run parallel to m_report in its current order.
    TReportSearch shown;
    for (const TEntreeReport &entry : std::as_const(m_report)) {
        const bool preferentialMatches = groupText(entry.preferentiel).contains(wanted);
        QList<bool> synonyms;
        bool anySynonym = false;
        for (const TGroupe &synonym : entry.synonymes) {
            const bool matches = groupText(synonym).contains(wanted);
            synonyms.append(matches);
            anySynonym = anySynonym || matches;
            shown.matches += matches ? 1 : 0;
        }
        shown.matches += preferentialMatches ? 1 : 0;
        shown.entryShown.append(preferentialMatches || anySynonym);
        shown.synonymShown.append(synonyms);
    }
    return shown;
}

void TWorkbench::repeatSearch()
{
    // The returned tree visibility is dropped, so only the search list is refreshed here.
    if (!m_searchText.isEmpty())
        search(m_searchText, m_searchMode);
}

void TWorkbench::sortWorkList(Column column, bool ascending)
{
    // Text sorting goes through precomputed keys, so the Groupe case inside the comparator below
    // is not reached from here.
    if (column == Column::Groupe) {
        sortWorkListByText(ascending);
        return;
    }
    auto less = [column](const TGroupe &a, const TGroupe &b) {
        switch (column) {
        case Column::Taille: return a.taille < b.taille;
        case Column::Occ: return a.occ < b.occ;
        case Column::Groupe: return lowerAsciiLetters(groupText(a)) < lowerAsciiLetters(groupText(b));
        }
        return false;
    };
    // The descending order swaps the arguments of the same comparator; the sort is stable, so
    // equal keys keep their original order in both directions.
    if (ascending)
        std::stable_sort(m_work.begin(), m_work.end(), less);
    else
        std::stable_sort(m_work.begin(), m_work.end(), [&](const TGroupe &a, const TGroupe &b) { return less(b, a); });
}

void TWorkbench::sortWorkListByText(bool ascending)
{
    // Each text is lower-cased once rather than at every comparison: with 200,000 groups the
    // comparisons made seconds of strings. Same order: a stable sort on the same keys.
    std::vector<std::pair<QString, qsizetype>> keys;
    // Each pair holds a group's lower-cased text and its index. Ties keep index order under the
    // stable sort, so the result matches sorting the groups directly.
    keys.reserve(size_t(m_work.size()));
    for (qsizetype i = 0; i < m_work.size(); ++i)
        keys.emplace_back(lowerAsciiLetters(groupText(m_work[i])), i);
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    QList<TGroupe> sorted;
    sorted.reserve(m_work.size());
    // Every index occurs once among the keys, so each group is moved exactly once and none is left
    // behind.
    for (const auto &key : keys)
        sorted.append(std::move(m_work[key.second]));
    m_work = std::move(sorted);
}

// Saving -------------------------------------------------------------------------------------

bool TWorkbench::save(UserMessages &messages)
{
    TSaveCounts counts;
    try {
        // Only SqliteError is caught; any other exception leaves save with the flag still set.
        counts = saveWorkLexicons(m_folder, m_corpusKey, m_work, m_report);
    } catch (const SqliteError &error) {
        messages.message(UserMessages::Kind::Error, error.message());
        return false;
    }
    // The flag is cleared only after the store reported success.
    m_modified = false;
    messages.message(UserMessages::Kind::Information,
                     translateFormat(QStringLiteral("%d termes validés (lexique de référence), %d termes non validés, %d termes \"vus\""),
                                     counts.valides, counts.candidats, counts.vus)
                         + u'\n'
                         + translateFormat(QStringLiteral("%d termes de report (%d préférentiels et %d synonymes)"),
                                           counts.preferentiels + counts.synonymes, counts.preferentiels,
                                           counts.synonymes));
    return true;
}

bool TWorkbench::close(UserMessages &messages)
{
    // Unmodified lists or a declined save leave saved true. Example: the user says no, so nothing
    // is written and true is returned.
    bool saved = true;
    if (m_modified
        && messages.ask(translateText(QStringLiteral("Les dictionnaires ont été modifiés. Voulez-vous les sauvegarder ?")), true))
        saved = save(messages);
    m_modified = false;
    return saved;
}

// Editing helpers ----------------------------------------------------------------------------

void TGroupEditor::eraseLeft()
{
    // canErase needs at least two words, so erasing never leaves an empty group.
    if (!canErase())
        return;
    // The words move one slot to the left and the fourth slot is cleared. Example: "A B C" becomes
    // "B C" with taille 2.
    for (int i = 0; i < 3; ++i)
        m_current.mot(i) = m_current.mot(i + 1);
    m_current.mot4.clear();
    --m_current.taille;
}

void TGroupEditor::eraseRight()
{
    if (!canErase())
        return;
    // Clears the slot of the last word, index taille-1.
    m_current.mot(m_current.taille - 1).clear();
    --m_current.taille;
}

QStringList termWords(const QString &text)
{
    // Split parts that are empty are skipped, so leading, trailing or repeated spaces left by
    // normalise give no empty words.
    return normalise(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TGroupe groupOfWords(const QStringList &words, int occ)
{
    TGroupe group;
    // Example: six words keep the first four and give taille 4; an empty list gives taille 0.
    for (int i = 0; i < words.size() && i < kMaxWords; ++i)
        group.mot(i) = words[i];
    group.taille = uint8_t(std::min<qsizetype>(words.size(), kMaxWords));
    group.occ = occ;
    return group;
}

bool addUnknownWordsToExtras(const TGroupe &group)
{
    TLexicalResources &resources = lexicalResources();
    bool added = false;
    for (int i = 0; i < group.taille && i < 4; ++i) {
        const QString &word = group.mot(i);
        // Empty words, words the language lexicon finds and words already among the extras are
        // skipped.
        if (word.isEmpty() || resources.langue.find(word) || resources.extras.contains(word))
            continue;
        addExtraWord(word);
        added = true;
    }
    return added;
}

// Keys and settings --------------------------------------------------------------------------

namespace {

// Every setting read or written here sits under this section of the settings file.
const QString kSection = QStringLiteral("Annotate");

// Ties an action to its key name in the settings file, its label in the key dialog, and its HTML
// legend label; the &nbsp; entities keep each legend label on one line.
struct ActionKeyInfo
{
    TWorkAction action;
    const char16_t *settingKey;
    const char16_t *dialogLabel;
    const char16_t *legendLabel;
};

// In the order of the key dialog and the legend.
const ActionKeyInfo kActionKeys[] = {
    {TWorkAction::Delete, u"KDEL", u"suppression groupe : ", u"sup."},
    {TWorkAction::Master, u"KMASTER", u"nouveau groupe maitre  : ", u"nouv.&nbsp;groupe&nbsp;maître"},
    {TWorkAction::Slave, u"KSLAVE", u"nouveau groupe synonyme  : ", u"nouv.&nbsp;groupe&nbsp;syn."},
    {TWorkAction::Regroup, u"KREGROUP", u"récupère depuis lexique de report  : ",
     u"récupère&nbsp;depuis&nbsp;lexique&nbsp;de&nbsp;report"},
    {TWorkAction::Documents, u"KDOC", u"retour sur documents : ", u"retour&nbsp;sur&nbsp;doc."},
    {TWorkAction::Validate, u"KVALID", u"validation terme : ", u"validation"},
    {TWorkAction::Seen, u"KVU", u"terme vu : ", u"vu"},
    {TWorkAction::SearchReplace, u"KSEM", u"rechercher-remplacer : ", u"cherche-rempl."},
};

// Linear search of the table. The table lists all eight actions, so the fallback to the first
// entry serves only a value outside the enum.
const ActionKeyInfo &infoOf(TWorkAction action)
{
    for (const ActionKeyInfo &info : kActionKeys)
        if (info.action == action)
            return info;
    return kActionKeys[0];
}

} // namespace

// Returns a reference so that readWorkbenchSettings can assign each field in place through the
// table.
int &TWorkbenchSettings::keyOf(TWorkAction action)
{
    switch (action) {
    case TWorkAction::Delete: return kdel;
    case TWorkAction::Validate: return kvalid;
    case TWorkAction::Seen: return kvu;
    case TWorkAction::Documents: return kdoc;
    case TWorkAction::Master: return kmaster;
    case TWorkAction::Slave: return kslave;
    case TWorkAction::Regroup: return kregroup;
    case TWorkAction::SearchReplace: return ksem;
    }
    return kdel;
}

int TWorkbenchSettings::keyOf(TWorkAction action) const
{
    // The non-const overload only selects a field, so casting away const here reads without
    // writing.
    return const_cast<TWorkbenchSettings *>(this)->keyOf(action);
}

std::optional<TWorkAction> TWorkbenchSettings::actionForKey(int key) const
{
    // When two actions share a key, the first in this order wins. Example: with kvalid and kvu
    // both 113, Validate is returned.
    for (TWorkAction action : {TWorkAction::Delete, TWorkAction::Validate, TWorkAction::Seen,
                               TWorkAction::Documents, TWorkAction::Master, TWorkAction::Slave,
                               TWorkAction::Regroup, TWorkAction::SearchReplace})
        if (keyOf(action) == key)
            return action;
    return std::nullopt;
}

QString TWorkbenchSettings::legendHtml(const std::function<QString(TWorkAction)> &iconHtml) const
{
    QString html;
    for (const ActionKeyInfo &info : kActionKeys) {
        // An empty iconHtml adds no icon; the key name and label are still written.
        if (iconHtml)
            html += iconHtml(info.action);
        html += QStringLiteral("<b><font color=\"#900000\">") + keyName(keyOf(info.action))
            + QStringLiteral("</font></b>&nbsp;") + translateText(QString::fromUtf16(info.legendLabel))
            + QStringLiteral(" ");
    }
    // Trimming drops the space added after the last label.
    return html.trimmed();
}

TWorkbenchSettings readWorkbenchSettings()
{
    const IniFile ini(iniFileName());
    TWorkbenchSettings settings;
    for (const ActionKeyInfo &info : kActionKeys) {
        int &key = settings.keyOf(info.action);
        // The field's current value is passed as the default, so a missing entry keeps the
        // struct's default key.
        key = ini.readInteger(kSection, QString::fromUtf16(info.settingKey), key);
    }
    settings.fontName = ini.readString(kSection, QStringLiteral("Fontname"), settings.fontName);
    settings.fontSize = ini.readInteger(kSection, QStringLiteral("Fontsize"), settings.fontSize);
    settings.panel6Width = ini.readInteger(kSection, QStringLiteral("Panel6Width"), settings.panel6Width);
    settings.groupBox2Width = ini.readInteger(kSection, QStringLiteral("GroupBox2Width"), settings.groupBox2Width);
    return settings;
}

bool writeWorkbenchSettings(const TWorkbenchSettings &settings)
{
    IniFile ini(iniFileName());
    for (const ActionKeyInfo &info : kActionKeys)
        ini.writeInteger(kSection, QString::fromUtf16(info.settingKey), settings.keyOf(info.action));
    ini.writeString(kSection, QStringLiteral("Fontname"), settings.fontName);
    ini.writeInteger(kSection, QStringLiteral("Fontsize"), settings.fontSize);
    ini.writeInteger(kSection, QStringLiteral("Panel6Width"), settings.panel6Width);
    ini.writeInteger(kSection, QStringLiteral("GroupBox2Width"), settings.groupBox2Width);
    // The result is whatever updateFile reports; the values above are only staged until then.
    return ini.updateFile();
}

QString keyName(int key)
{
    switch (key) {
    case 27: return QStringLiteral("ESC");
    case 35: return QStringLiteral("END");
    case 36: return QStringLiteral("HOME");
    case 45: return QStringLiteral("INS");
    case 46: return QStringLiteral("SUPP");
    default: break;
    }
    // Keys 112 to 123 become F1 to F12. Example: the default ksem, 115, shows as "F4".
    if (key >= 112 && key <= 123)
        return QStringLiteral("F%1").arg(key - 111);
    return QStringLiteral("???");
}

QString keyDialogLabel(TWorkAction action)
{
    // The table entry's dialog label is passed through translation before it is shown.
    return translateText(QString::fromUtf16(infoOf(action).dialogLabel));
}
