// Qualifying many candidates of the workbench in one action.
#include "extract/bulkvalidation.h"

#include <QHash>
#include <QSet>

#include "extract/normalise.h"
#include "extract/workbench.h"

// Picks the work-list rows a bulk selection accepts, applies one action (validate, mark seen or
// delete) to all of them, and keeps enough to undo that action. apply records copies of the groups
// before the change; for a deletion it also records runs of consecutive deleted rows, each with
// the group that followed it. undo then restores the flags by group key, or puts each run back
// before its follower. Each editor remembers one action, and undo clears it.
bool TBulkSelection::accepts(const TGroupe &group) const
{
    // Groups already validated or seen are never selected, nor those with fewer than minOcc
    // occurrences or of a size not listed.
    if (group.valide || group.vu || group.occ < minOcc || !sizes.contains(group.taille))
        return false;
    const QString wanted = normalise(text.trimmed());
    // An empty text, after trimming and normalising, places no condition on the group's text.
    return wanted.isEmpty() || groupText(group).contains(wanted);
}

QList<int> bulkRows(const TWorkbench &bench, const TBulkSelection &selection)
{
    QList<int> rows;
    const QList<TGroupe> &work = bench.workList();
    for (int row = 0; row < work.size(); ++row)
        if (selection.accepts(work[row]))
            rows << row;
    return rows;
}

int TBulkEditor::apply(TWorkbench &bench, TBulkAction action, const TBulkSelection &selection)
{
    const QList<int> rows = bulkRows(bench, selection);
    // When no row is selected, the previous undo record stays.
    if (rows.isEmpty())
        return 0;
    forget();
    m_action = action;
    const QList<TGroupe> &work = bench.workList();
    for (int i = 0; i < rows.size(); ++i) {
        m_before.append(work[rows[i]]);
        if (action != TBulkAction::Delete)
            continue;
        // Rows 2, 3 and 7 give two runs: {2, 3} followed by row 4, and {7} followed by row 8 when
        // it exists. A run that ends the list keeps no follower.
        if (i == 0 || rows[i - 1] != rows[i] - 1)
            m_deletedRuns.append(DeletedRun{});
        m_deletedRuns.last().groups.append(work[rows[i]]);
        if (i + 1 == rows.size() || rows[i + 1] != rows[i] + 1) {
            if (rows[i] + 1 < work.size())
                m_deletedRuns.last().followedBy = work[rows[i] + 1];
        }
    }
    switch (action) {
    case TBulkAction::Validate: bench.toggleValidated(TWorkbench::List::Work, rows); break;
    case TBulkAction::Seen: bench.toggleSeen(TWorkbench::List::Work, rows); break;
    case TBulkAction::Delete: bench.deleteGroups(TWorkbench::List::Work, rows); break;
    }
    return int(rows.size());
}

void TBulkEditor::forget()
{
    m_before.clear();
    m_deletedRuns.clear();
}

namespace {

// Puts the deleted runs back before the groups that followed them; a run whose follower has
// gone since, or that ended the list, goes at the end.
QList<TGroupe> withRunsBack(const QList<TGroupe> &work, const auto &runs)
{
    QHash<TGroupKey, QList<TGroupe>> before;
    QList<TGroupe> atEnd;
    QSet<TGroupKey> present;
    for (const TGroupe &group : work)
        present.insert(TGroupKey(group));
    for (const auto &run : runs) {
        // Runs are matched to their followers by group key; several runs before one follower are
        // joined in recorded order.
        if (run.followedBy && present.contains(TGroupKey(*run.followedBy)))
            before[TGroupKey(*run.followedBy)] += run.groups;
        else
            atEnd += run.groups;
    }
    QList<TGroupe> result;
    result.reserve(work.size() + atEnd.size());
    for (const TGroupe &group : work) {
        const auto found = before.find(TGroupKey(group));
        if (found != before.end()) {
            result += *found;
            // Erasing the entry puts each run back only once, even if the key appears again
            // further down.
            before.erase(found);
        }
        result.append(group);
    }
    return result + atEnd;
}

} // namespace

int TBulkEditor::undo(TWorkbench &bench)
{
    if (m_before.isEmpty())
        return 0;
    QList<TGroupe> &work = bench.mutableWorkList();
    if (m_action == TBulkAction::Delete) {
        work = withRunsBack(work, m_deletedRuns);
    } else {
        QHash<TGroupKey, std::pair<bool, bool>> flags;
        for (const TGroupe &group : std::as_const(m_before))
            flags.insert(TGroupKey(group), {group.valide, group.vu});
        // Each group's earlier validated and seen flags are restored by key; groups not among the
        // copies keep their own.
        for (TGroupe &group : work) {
            const auto found = flags.constFind(TGroupKey(group));
            if (found != flags.cend()) {
                group.valide = found->first;
                group.vu = found->second;
            }
        }
    }
    // The search list holds copies of work-list groups: searching again brings it in line.
    if (!bench.searchText().isEmpty())
        bench.search(bench.searchText(), bench.searchMode());
    bench.setModified();
    const int restored = int(m_before.size());
    // The record is cleared, so a second undo returns 0.
    forget();
    return restored;
}

int validateCandidates(TWorkbench &bench, const TBulkSelection &selection)
{
    TBulkEditor editor;
    // The editor is local, so this validation cannot be undone through it.
    return editor.apply(bench, TBulkAction::Validate, selection);
}
