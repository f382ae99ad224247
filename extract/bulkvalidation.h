// Qualifying many candidates of the workbench in one action: the candidates (groups neither
// validated nor seen) are chosen by size, by minimum count and by a piece of text, then
// validated, marked seen or deleted together, as the keys would do one by one; the last such
// action can be taken back once. The workbench window and tavirene-batch share the rule.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "extract/groupstore.h"

class TWorkbench;

struct TBulkSelection
{
    QSet<int> sizes{1, 2, 3, 4};   // numbers of words
    int minOcc = 1;                // at least this count
    QString text;                  // a piece of the group text (normalised when compared); empty: any

    // A candidate (neither validated nor seen) that meets every criterion.
    bool accepts(const TGroupe &group) const;
};

// The rows of the work list the selection takes, in list order.
QList<int> bulkRows(const TWorkbench &bench, const TBulkSelection &selection);

enum class TBulkAction { Validate, Seen, Delete };

class TBulkEditor
{
public:
    // Runs the action on every candidate of the selection and keeps what it changed for one
    // undo (replacing the previous one); returns their number.
    int apply(TWorkbench &bench, TBulkAction action, const TBulkSelection &selection);
    bool canUndo() const { return !m_before.isEmpty(); }
    TBulkAction lastAction() const { return m_action; }
    // Puts back the groups of the last action as they were (deleted groups at their former
    // places, changed ones with their former flags), even after other changes; returns their
    // number. The undo is then spent.
    int undo(TWorkbench &bench);
    // After a save or a reload the action cannot be taken back any more.
    void forget();

private:
    TBulkAction m_action = TBulkAction::Validate;
    // The groups as they were before the action.
    QList<TGroupe> m_before;
    // For a deletion: the runs of deleted groups, each with the group that followed it in the
    // work list (none at the end of the list), so that it goes back before that group wherever
    // it stands by then.
    struct DeletedRun
    {
        std::optional<TGroupe> followedBy;
        QList<TGroupe> groups;
    };
    QList<DeletedRun> m_deletedRuns;
};

// Validates the candidates of the selection, as `terms validate` does; returns their number.
int validateCandidates(TWorkbench &bench, const TBulkSelection &selection);
