// Qualifying many workbench candidates at once, and taking it back.
#include <gtest/gtest.h>

#include "extract/bulkvalidation.h"
#include "extract/tests/terminologytesting.h"
#include "extract/workbench.h"
#include "tests/support/testsupport.h"

namespace {

// Turns groups into their texts in the same order, so a whole list compares in one EXPECT_EQ.
QStringList texts(const QList<TGroupe> &groups)
{
    QStringList result;
    for (const TGroupe &group : groups)
        result << groupText(group);
    return result;
}

// Candidates of every size and count, one validated and one seen group that no selection takes.
TWorkbench benchWithCandidates()
{
    TWorkbench bench;
    // The selection test only ever takes groups of this first list. FILE and FILE MODE both
    // contain "file", and FILE MODE reaches count 6 at size 2, yet neither is ever taken.
    bench.setLists({testGroup(u"DATA"_qs, 9), testGroup(u"FILE SYSTEM"_qs, 5), testGroup(u"MEMORY LEAK"_qs, 2),
                    testGroup(u"EVENT LOOP POLICY"_qs, 4), testGroup(u"FILE NAME"_qs, 1)},
                   {testGroup(u"FILE"_qs, 3, true)}, {testGroup(u"FILE MODE"_qs, 6, false, true)}, {});
    return bench;
}

} // namespace

TEST(BulkValidation, SelectionBySizeCountAndText)
{
    const TWorkbench bench = benchWithCandidates();
    struct Case
    {
        QSet<int> sizes;
        int minOcc;
        QString text;
        QStringList expected;
    };
    // Sizes name word counts, and minOcc is inclusive: with 4, DATA 9, FILE SYSTEM 5 and EVENT
    // LOOP POLICY 4 are taken, while MEMORY LEAK 2 and FILE NAME 1 are not. Rows come back in
    // work-list order.
    const Case cases[] = {
        {{1, 2, 3, 4}, 1, {}, {u"DATA"_qs, u"FILE SYSTEM"_qs, u"MEMORY LEAK"_qs, u"EVENT LOOP POLICY"_qs, u"FILE NAME"_qs}},
        {{2}, 1, {}, {u"FILE SYSTEM"_qs, u"MEMORY LEAK"_qs, u"FILE NAME"_qs}},
        {{1, 3}, 1, {}, {u"DATA"_qs, u"EVENT LOOP POLICY"_qs}},
        {{1, 2, 3, 4}, 4, {}, {u"DATA"_qs, u"FILE SYSTEM"_qs, u"EVENT LOOP POLICY"_qs}},
        // The text is normalised as the groups are; validated and seen groups are never taken.
        {{1, 2, 3, 4}, 1, u"  fîle "_qs, {u"FILE SYSTEM"_qs, u"FILE NAME"_qs}},
        {{2}, 2, u"file"_qs, {u"FILE SYSTEM"_qs}},
        {{4}, 1, {}, {}},
    };
    for (const Case &c : cases) {
        const TBulkSelection selection{c.sizes, c.minOcc, c.text};
        QStringList taken;
        // bulkRows returns row numbers of the work list, so each row is read back from workList().
        for (int row : bulkRows(bench, selection))
            taken << groupText(bench.workList()[row]);
        EXPECT_EQ(taken, c.expected) << c.text.toStdString() << " min " << c.minOcc;
    }
}

TEST(BulkValidation, EachActionAndItsUndo)
{
    // Size 2 with a count of at least 2 leaves out FILE NAME, whose count is 1.
    const TBulkSelection twoWords{{2}, 2, {}};   // FILE SYSTEM, MEMORY LEAK
    for (const TBulkAction action : {TBulkAction::Validate, TBulkAction::Seen, TBulkAction::Delete}) {
        TWorkbench bench = benchWithCandidates();
        // A search for "file" fills the search list, so the test can check that each action
        // reaches that list too.
        bench.search(u"file"_qs, TSearchMode::SousChaine);
        const QList<TGroupe> before = bench.workList();
        TBulkEditor editor;
        // apply returns the number of groups it changed, here the two groups of twoWords.
        ASSERT_EQ(editor.apply(bench, action, twoWords), 2);
        EXPECT_TRUE(bench.isModified());
        // After the action the selection is empty: validated and seen groups no longer qualify,
        // and deleted ones are gone.
        EXPECT_TRUE(bulkRows(bench, twoWords).isEmpty());
        const qsizetype fileSystem = texts(bench.workList()).indexOf(u"FILE SYSTEM"_qs);
        const qsizetype inSearch = texts(bench.searchList()).indexOf(u"FILE SYSTEM"_qs);
        switch (action) {
        case TBulkAction::Validate:
            EXPECT_TRUE(bench.workList()[fileSystem].valide && !bench.workList()[fileSystem].vu);
            EXPECT_TRUE(bench.searchList()[inSearch].valide);
            break;
        case TBulkAction::Seen:
            EXPECT_TRUE(!bench.workList()[fileSystem].valide && bench.workList()[fileSystem].vu);
            EXPECT_TRUE(bench.searchList()[inSearch].vu);
            break;
        case TBulkAction::Delete:
            EXPECT_EQ(fileSystem, -1);
            EXPECT_EQ(inSearch, -1);
            break;
        }
        // A change made by hand after the bulk action stays when the action is taken back.
        bench.deleteGroups(TWorkbench::List::Work, {0});   // DATA
        ASSERT_TRUE(editor.canUndo());
        // The editor holds this one action. Undoing it restores its two groups; after that,
        // canUndo is false, and a further undo changes nothing and returns 0.
        EXPECT_EQ(editor.undo(bench), 2);
        EXPECT_FALSE(editor.canUndo());
        EXPECT_EQ(editor.undo(bench), 0);
        // The expected list is before without its first row, DATA. The undone groups are back in
        // their places with their old valide and vu flags, while the deletion made by hand stays.
        QList<TGroupe> expected = before.mid(1);
        EXPECT_EQ(texts(bench.workList()), texts(expected));
        for (int row = 0; row < expected.size(); ++row)
            EXPECT_TRUE(bench.workList()[row].valide == expected[row].valide && bench.workList()[row].vu == expected[row].vu)
                << groupText(expected[row]).toStdString();
        // The search list is back as it was after the search, FILE SYSTEM included even after
        // Delete.
        EXPECT_EQ(texts(bench.searchList()), (QStringList{u"FILE SYSTEM"_qs, u"FILE NAME"_qs, u"FILE"_qs, u"FILE MODE"_qs}));
    }
}
