// The workbench model: purges, list operations, report tree, search, save and keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "extract/normalise.h"
#include "extract/tests/terminologytesting.h"
#include "extract/workbench.h"
#include "tests/support/testsupport.h"

namespace {

// Gives the texts of the groups in list order, so that a whole list can be checked against one
// QStringList and a failure prints every text.
QStringList texts(const QList<TGroupe> &groups)
{
    QStringList result;
    for (const TGroupe &group : groups)
        result << groupText(group);
    return result;
}

// Builds a report entry whose preferential term has occ -1 and whose synonyms have occ 0, all
// validated, the same counts the workbench gives to terms it moves into the report (checked
// further down).
TEntreeReport reportEntry(const QString &preferential, const QStringList &synonyms)
{
    TEntreeReport entry{testGroup(preferential, -1, true), {}};
    for (const QString &synonym : synonyms)
        entry.synonymes << testGroup(synonym, 0, true);
    return entry;
}

class WorkbenchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lexical resources are reached through a function and outlive a single test, so words
        // that one test adds (as newPreferentialTerm does) are cleared before the next.
        lexicalResources().langue.clear();
        lexicalResources().extras.clear();
        // The trailing slash is needed because file paths are built by appending a name, as in
        // folder + "lex-extras.txt".
        folder = lexicons.path() + QLatin1Char('/');
    }
    ScopedUserDir userDir;
    QTemporaryDir lexicons;
    QString folder;
    TWorkbench bench;
    RecordedMessages messages;
};

} // namespace

// FILE SYSTEM is a synonym in the report and FICHIER a preferential term, so both leave the
// candidates. DATA and NOISE are found in the validated and seen lists, so they appear only once,
// with the stored flags.
TEST_F(WorkbenchTest, OpeningPurgesCandidatesKnownElsewhere)
{
    bench.setLists({testGroup(u"FILE SYSTEM"_qs, 5), testGroup(u"DATA"_qs, 7), testGroup(u"TEXT"_qs, 3),
                    testGroup(u"NOISE"_qs, 2), testGroup(u"FICHIER"_qs, 4)},
                   {testGroup(u"DATA"_qs, 9, true)}, {testGroup(u"NOISE"_qs, 1, false, true)},
                   {reportEntry(u"SYSTEME"_qs, {u"FILE SYSTEM"_qs}), reportEntry(u"FICHIER"_qs, {})});
    // Candidates first, then the validated, then the seen groups.
    EXPECT_EQ(texts(bench.workList()), (QStringList{u"TEXT"_qs, u"DATA"_qs, u"NOISE"_qs}));
    EXPECT_TRUE(bench.workList()[1].valide);
    EXPECT_EQ(bench.workList()[1].occ, 9);   // the stored count wins over the candidate's
    // Filling the lists with setLists does not count as a change.
    EXPECT_FALSE(bench.isModified());
    // Three groups in all: DATA validated, NOISE seen, TEXT neither, and none has a note.
    const std::pair<TWorkFilter, int> shown[] = {{TWorkFilter::Tous, 3}, {TWorkFilter::Valides, 1},
                                                 {TWorkFilter::Vus, 1}, {TWorkFilter::NiValidesNiVus, 1},
                                                 {TWorkFilter::Annotes, 0}};
    for (const auto &[filter, count] : shown)
        EXPECT_EQ(bench.visibleCount(filter), count);
}

TEST_F(WorkbenchTest, ValidateAndSeenKeysToggleFlagsInBothLists)
{
    // Each case gives the starting flags, the key pressed and the flags expected afterwards.
    struct Case
    {
        bool valide, vu;
        bool validateKey;   // else the seen key
        bool expectedValide, expectedVu;
    };
    // Second row traced: a validated group gets the validate key, so valide goes to false and vu
    // to true.
    const Case cases[] = {
        {false, false, true, true, false},
        {true, false, true, false, true},    // un-validating marks the group seen
        {false, true, true, true, false},
        {true, false, false, false, true},   // seen on a validated group
        {false, true, false, false, false},
    };
    for (const Case &c : cases) {
        // The lists are set again for each case, so no flag carries over. The search puts the
        // group at row 0 of the search list, and the toggle made there must also reach the
        // work-list copy.
        bench.setLists({testGroup(u"TEXT MINING"_qs, 2, c.valide, c.vu)}, {}, {}, {});
        ASSERT_TRUE(bench.search(u"mining"_qs, TSearchMode::SousChaine));
        if (c.validateKey)
            bench.toggleValidated(TWorkbench::List::Search, {0});
        else
            bench.toggleSeen(TWorkbench::List::Search, {0});
        for (const TGroupe &group : {bench.searchList()[0], bench.workList()[0]}) {
            EXPECT_EQ(group.valide, c.expectedValide);
            EXPECT_EQ(group.vu, c.expectedVu);
        }
        EXPECT_TRUE(bench.isModified());
    }
}

TEST_F(WorkbenchTest, ReportOperationsMoveGroupsBetweenTheLists)
{
    bench.setLists({testGroup(u"AUTO"_qs, 3), testGroup(u"VOITURE"_qs, 4), testGroup(u"BUS"_qs, 2)}, {}, {},
                   {reportEntry(u"TRAIN"_qs, {u"RAIL"_qs, u"FER"_qs})});

    // A synonym needs a selected preferential term.
    EXPECT_FALSE(bench.makeSynonyms(TWorkbench::List::Work, {0}, {}, messages));
    // An empty node gives the first message. {0, 1} names a synonym of entry 0, not its
    // preferential term, so it gives the second.
    EXPECT_FALSE(bench.makeSynonyms(TWorkbench::List::Work, {0}, {0, 1}, messages));
    EXPECT_EQ(messages.texts, (QStringList{u"Aucun terme de référence n'est sélectionné !"_qs,
                                           u"Le terme de référence sélectionné n'est pas un terme principal !"_qs}));

    // VOITURE leaves the work list as a report entry with occ -1.
    const TReportNode voiture = bench.makePreferentialTerms(TWorkbench::List::Work, {1});
    ASSERT_TRUE(voiture.isPreferential());
    EXPECT_EQ(groupText(bench.report()[voiture.entry].preferentiel), u"VOITURE"_qs);
    EXPECT_EQ(bench.report()[voiture.entry].preferentiel.occ, -1);
    // AUTO becomes a synonym of VOITURE with occ 0. Only BUS stays in the work list.
    ASSERT_TRUE(bench.makeSynonyms(TWorkbench::List::Work, {0}, voiture, messages));
    EXPECT_EQ(texts(bench.workList()), QStringList{u"BUS"_qs});
    EXPECT_EQ(bench.report()[voiture.entry].synonymes[0].occ, 0);

    // Bringing TRAIN back: its synonyms then itself, occ 0, flags kept.
    const int train = voiture.entry == 0 ? 1 : 0;
    ASSERT_TRUE(bench.bringBack({train, -1}, messages));
    EXPECT_EQ(texts(bench.workList()), (QStringList{u"BUS"_qs, u"FER"_qs, u"RAIL"_qs, u"TRAIN"_qs}));
    // Rows 1 to 3 are the groups brought back: each one gets occ 0 and stays validated.
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(bench.workList()[row].occ, 0);
        EXPECT_TRUE(bench.workList()[row].valide);
    }
    // Only VOITURE remains in the report, with AUTO as its synonym.
    EXPECT_EQ(bench.reportLabel(), u"1 préférentiels, 1 synonymes"_qs);

    // A "No" answer leaves the tree alone.
    RecordedMessages refusing(false);
    EXPECT_FALSE(bench.deleteReportNode({0, -1}, refusing));
    EXPECT_EQ(refusing.questions, QStringList{u"OK pour supprimer définitivement \"VOITURE\" et ses synonymes ?"_qs});
    EXPECT_EQ(bench.report().size(), 1);
}

TEST_F(WorkbenchTest, SaveWritesTheListsAndReopeningReadsThemBack)
{
    // One-word candidates go at index 0 and the two-word group at index 1.
    TGroupesParTaille candidates;
    for (const char16_t *text : {u"DATA", u"TEXT", u"NOISE", u"CORPUS"})
        candidates[0] << testGroup(QString::fromUtf16(text), 4);
    candidates[1] << testGroup(u"TEXT MINING"_qs, 2);
    replaceCandidates(folder, u"articles"_qs, candidates);

    bench.open(folder, u"articles"_qs, silentProgress(), messages);
    ASSERT_EQ(bench.workList().size(), 5);
    // The row indexes match the order in which open lists the candidates. The preferential term at
    // row 4 is made before NOISE at row 2 is deleted, because deleting first would move TEXT
    // MINING to row 3.
    bench.toggleValidated(TWorkbench::List::Work, {0});            // DATA
    bench.toggleSeen(TWorkbench::List::Work, {1});                 // TEXT
    bench.makePreferentialTerms(TWorkbench::List::Work, {4});      // TEXT MINING
    bench.deleteGroups(TWorkbench::List::Work, {2});               // NOISE
    ASSERT_TRUE(bench.save(messages));
    EXPECT_FALSE(bench.isModified());
    // DATA is validated, CORPUS remains the one unvalidated candidate, TEXT is seen and TEXT
    // MINING is the single report entry.
    EXPECT_EQ(messages.texts.last(), u"1 termes validés (lexique de référence), 1 termes non validés, 1 termes \"vus\"\n"
                                     "1 termes de report (1 préférentiels et 0 synonymes)"_qs);

    TWorkbench reopened;
    reopened.open(folder, u"articles"_qs, silentProgress(), messages);
    // The candidate comes first, then the validated group, then the seen one. NOISE is gone, and
    // TEXT MINING is only in the report.
    EXPECT_EQ(texts(reopened.workList()), (QStringList{u"CORPUS"_qs, u"DATA"_qs, u"TEXT"_qs}));
    ASSERT_EQ(reopened.report().size(), 1);
    EXPECT_EQ(reopened.report()[0].preferentiel.occ, -1);
    // Saving also rewrote the candidates: only CORPUS, the group left untouched, is still among
    // them.
    EXPECT_EQ(texts(loadGroups(folder, QLatin1Char('C'), u"articles"_qs)), QStringList{u"CORPUS"_qs});
}

// A window opens a workbench on a worker thread and may stop it: stopped at any of its steps,
// the opening leaves the lists, the corpus key and the modified flag as they were.
TEST_F(WorkbenchTest, AStoppedOpenLeavesTheWorkbenchAsItWas)
{
    // The second corpus has different candidates, so any partial open would show up in the lists
    // or the key.
    TGroupesParTaille candidates;
    candidates[0] << testGroup(u"DATA"_qs, 4) << testGroup(u"TEXT"_qs, 3);
    replaceCandidates(folder, u"articles"_qs, candidates);
    candidates[0] = {testGroup(u"OTHER"_qs, 2)};
    replaceCandidates(folder, u"autres"_qs, candidates);
    ASSERT_TRUE(bench.open(folder, u"articles"_qs, silentProgress(), messages));
    // Validating TEXT sets the modified flag, which each stopped open must keep.
    bench.toggleValidated(TWorkbench::List::Work, {1});

    // Always asked to stop: before the lists are read; at the first position: after.
    struct AlwaysStop : ProgressSink
    {
        bool cancelRequested() override { return true; }
    };
    AlwaysStop always;
    StopAtFirstReport atFirstPosition;
    for (ProgressSink *stop : std::initializer_list<ProgressSink *>{&always, &atFirstPosition}) {
        EXPECT_FALSE(bench.open(folder, u"autres"_qs, *stop, messages));
        EXPECT_EQ(bench.corpusKey(), u"articles"_qs);
        EXPECT_EQ(texts(bench.workList()), (QStringList{u"DATA"_qs, u"TEXT"_qs}));
        EXPECT_TRUE(bench.workList()[1].valide);
        EXPECT_TRUE(bench.isModified());
    }
    // A full open replaces the lists and clears the flag, discarding the unsaved validation of
    // TEXT.
    ASSERT_TRUE(bench.open(folder, u"autres"_qs, silentProgress(), messages));
    EXPECT_EQ(texts(bench.workList()), QStringList{u"OTHER"_qs});
    EXPECT_FALSE(bench.isModified());
}

TEST_F(WorkbenchTest, AFailedSaveKeepsTheModifiedFlag)
{
    bench.open(folder, u"articles"_qs, silentProgress(), messages);
    bench.newPreferentialTerm(u"terme"_qs, messages);
    // A directory is put where the database file was, so the save cannot write it.
    QFile::remove(lexiconDatabasePath(folder));
    ASSERT_TRUE(QDir().mkpath(lexiconDatabasePath(folder)));   // a folder where the database was
    EXPECT_FALSE(bench.save(messages));
    EXPECT_EQ(messages.kinds.last(), UserMessages::Kind::Error);
    // The error is reported, and the flag stays set, so the unsaved term is not treated as saved.
    EXPECT_TRUE(bench.isModified());
}

TEST_F(WorkbenchTest, NewPreferentialTermIsNormalisedAndLimitedToFourWords)
{
    // With an empty corpus key the report can still take new terms.
    bench.open(folder, QString(), silentProgress(), messages);
    // Spaces are trimmed and collapsed, accents dropped and letters upper-cased: the text becomes
    // ECONOMIE DES MENAGES, three words.
    const TReportNode node = bench.newPreferentialTerm(u"  Économie  des   ménages "_qs, messages);
    ASSERT_TRUE(node.isPreferential());
    const TGroupe &group = bench.report()[node.entry].preferentiel;
    EXPECT_EQ(groupText(group), u"ECONOMIE DES MENAGES"_qs);
    EXPECT_EQ(group.taille, 3);
    EXPECT_EQ(group.occ, -1);
    // Its words were unknown: they joined the saved extras.
    EXPECT_TRUE(QString::fromUtf8(readWholeFile(folder + u"lex-extras.txt"_qs)).contains(u"MENAGES"_qs));

    // Five words exceed the limit: an invalid node and a message come back, and the report keeps
    // its one entry.
    EXPECT_FALSE(bench.newPreferentialTerm(u"un deux trois quatre cinq"_qs, messages).isValid());
    EXPECT_EQ(messages.texts.last(), u"Vous ne pouvez pas créer un terme contenant plus de 4 mots."_qs);
    EXPECT_EQ(bench.report().size(), 1);
}

TEST_F(WorkbenchTest, SearchModes)
{
    QList<TGroupe> candidates;
    for (const char16_t *text : {u"TEXT", u"DATA", u"MINING", u"TEXT DATA", u"DATA MINING", u"TEXT DATA MINING",
                                 u"TEXT MINING", u"BIG DATA"})
        candidates << testGroup(QString::fromUtf16(text));
    bench.setLists(candidates, {}, {}, {reportEntry(u"FOUILLE"_qs, {u"DATA ANALYSIS"_qs}), reportEntry(u"X"_qs, {})});

    // The lower-case search words match upper-case groups. Only runs of adjacent search words are
    // kept: TEXT MINING (not adjacent there) and BIG DATA are left out.
    auto shown = bench.search(u"text data mining"_qs, TSearchMode::TousTermes);
    ASSERT_TRUE(shown);
    EXPECT_EQ(texts(bench.searchList()), (QStringList{u"TEXT"_qs, u"DATA"_qs, u"MINING"_qs, u"TEXT DATA"_qs,
                                                      u"DATA MINING"_qs, u"TEXT DATA MINING"_qs}));
    // Neither FOUILLE nor X matches these words.
    EXPECT_EQ(shown->label(), u"aucune entrée apparentée"_qs);

    // Five groups hold DATA: DATA, TEXT DATA, DATA MINING, TEXT DATA MINING and BIG DATA.
    shown = bench.search(u"DATA"_qs, TSearchMode::SousChaine);
    EXPECT_EQ(bench.searchList().size(), 5);
    EXPECT_EQ(shown->entryShown, (QList<bool>{true, false}));   // through its synonym
    EXPECT_EQ(shown->label(), u"1 entrée(s) correspondantes de report"_qs);

    // The one-letter search is refused, and the previous result stays in the search list.
    EXPECT_FALSE(bench.search(u"T"_qs, TSearchMode::SousChaine));
    EXPECT_EQ(bench.searchList().size(), 5);
}

TEST_F(WorkbenchTest, EditingAGroupReplacesItInBothLists)
{
    bench.setLists({testGroup(u"LE SYSTEME DE FICHIERS"_qs, 3, true)}, {}, {}, {});
    bench.search(u"SYSTEME"_qs, TSearchMode::SousChaine);
    TGroupEditor editor(bench.searchList()[0]);
    // LE and FICHIERS are erased.
    editor.eraseLeft();
    editor.eraseRight();
    EXPECT_EQ(groupText(editor.group()), u"SYSTEME DE"_qs);
    // A single eraseLeft after undo gives SYSTEME DE FICHIERS, so the undo brought back all four
    // words, not only FICHIERS.
    editor.undo();
    editor.eraseLeft();
    // The edit made on the search row reaches the work list, which keeps the group's occ and
    // validated flag.
    bench.replaceGroup(TWorkbench::List::Search, 0, editor.group());
    EXPECT_EQ(groupText(bench.workList()[0]), u"SYSTEME DE FICHIERS"_qs);
    EXPECT_EQ(bench.workList()[0].taille, 3);
    EXPECT_EQ(bench.workList()[0].occ, 3);
    EXPECT_TRUE(bench.workList()[0].valide);
    EXPECT_EQ(texts(bench.searchList()), QStringList{u"SYSTEME DE FICHIERS"_qs});

    // Two spaces plus 300 x are cut to 255 characters, two spaces and 253 x. Trimming then leaves
    // 253.
    bench.setNote(TWorkbench::List::Work, 0, u"  "_qs + QString(300, u'x'));
    EXPECT_EQ(bench.searchList()[0].anote.size(), 253);   // cut to 255, then trimmed
}

// Sorting by a column gives the order of a stable sort with the plain comparison of the column
// (texts lower-cased at each comparison), on random groups with equal keys and mixed case.
TEST_F(WorkbenchTest, SortingTheWorkListKeepsTheOrderOfThePlainComparison)
{
    using Column = TWorkbench::Column;
    // The fixed seed makes a failing order repeat. The case variants of one word compare equal
    // once lower-cased, so ties are common.
    QRandomGenerator random(7);
    const QStringList words = {u"data"_qs, u"DATA"_qs, u"Data"_qs, u"file"_qs, u"FILE"_qs, u"system"_qs, u"zeta"_qs, u"Alpha"_qs};
    QList<TGroupe> groups;
    for (int g = 0; g < 2000; ++g) {
        QStringList text;
        for (int w = 0, count = 1 + random.bounded(3); w < count; ++w)
            text << words[random.bounded(int(words.size()))];
        TGroupe group = testGroup(text.join(u' '), random.bounded(20));
        group.anote = QString::number(g);   // tells equal groups apart
        groups << group;
    }
    // The reference comparison for each column. The Groupe column lower-cases the texts at each
    // comparison.
    const auto plainLess = [](Column column, const TGroupe &a, const TGroupe &b) {
        switch (column) {
        case Column::Taille: return a.taille < b.taille;
        case Column::Occ: return a.occ < b.occ;
        case Column::Groupe: return lowerAsciiLetters(groupText(a)) < lowerAsciiLetters(groupText(b));
        }
        return false;
    };
    const auto notes = [](const QList<TGroupe> &list) {
        QStringList result;
        for (const TGroupe &group : list)
            result << group.anote;
        return result;
    };
    for (Column column : {Column::Groupe, Column::Occ, Column::Taille}) {
        for (bool ascending : {true, false}) {
            // A fresh workbench for each column and direction starts from the same input order.
            // Descending order swaps the arguments, so equal groups still keep their input order.
            TWorkbench sorted;
            sorted.setLists(groups, {}, {}, {});
            sorted.sortWorkList(column, ascending);
            QList<TGroupe> expected = groups;
            std::stable_sort(expected.begin(), expected.end(), [&](const TGroupe &a, const TGroupe &b) {
                return ascending ? plainLess(column, a, b) : plainLess(column, b, a);
            });
            EXPECT_EQ(notes(sorted.workList()), notes(expected)) << int(column) << " ascending " << ascending;
        }
    }
}

// The substring search keeps the groups whose text holds the search text, as a plain look at
// each group's text does: random groups, some with a word missing inside.
TEST_F(WorkbenchTest, SubstringSearchKeepsWhatThePlainLookFinds)
{
    // The empty word lets a group have a word missing inside its text.
    QRandomGenerator random(11);
    const QStringList words = {u"DATA"_qs, u"BASE"_qs, u"DATABASE"_qs, u"TEXT"_qs, u"MINING"_qs, QString()};
    QList<TGroupe> groups;
    for (int g = 0; g < 3000; ++g) {
        TGroupe group;
        group.taille = uint8_t(1 + random.bounded(4));
        for (int w = 0; w < group.taille; ++w)
            group.mot(w) = words[random.bounded(int(words.size()))];
        // occ holds the group's index, so the found groups can be compared with the expected ones
        // in work-list order.
        group.occ = g;
        groups << group;
    }
    bench.setLists(groups, {}, {}, {});
    // A B and SE D span word boundaries, as in DATA BASE and BASE DATA.
    for (const QString &wanted : {u"DATA"_qs, u"A B"_qs, u"TEXT MINING"_qs, u"SE D"_qs, u"ING"_qs}) {
        ASSERT_TRUE(bench.search(wanted, TSearchMode::SousChaine));
        QList<int> expected;
        for (const TGroupe &group : std::as_const(groups))
            if (groupText(group).contains(wanted))
                expected << group.occ;
        QList<int> found;
        for (const TGroupe &group : bench.searchList())
            found << group.occ;
        EXPECT_EQ(found, expected) << wanted.toStdString();
    }
}

TEST_F(WorkbenchTest, KeysAreTestedInActionOrderAndStoredInTheSettings)
{
    TWorkbenchSettings settings = readWorkbenchSettings();
    // The settings as read map key 113 (F2 in the legend) to validation.
    EXPECT_EQ(settings.actionForKey(113), TWorkAction::Validate);
    settings.kdel = 113;   // F2 given to delete while validate keeps it
    // With both actions on 113, delete is found first.
    EXPECT_EQ(settings.actionForKey(113), TWorkAction::Delete);
    // The changed key is written and read back.
    ASSERT_TRUE(writeWorkbenchSettings(settings));
    EXPECT_EQ(readWorkbenchSettings().kdel, 113);
    EXPECT_TRUE(settings.legendHtml().startsWith(u"<b><font color=\"#900000\">F2</font></b>&nbsp;sup."_qs));
    EXPECT_EQ(keyName(46), u"SUPP"_qs);
    EXPECT_EQ(keyName(123), u"F12"_qs);
    EXPECT_EQ(keyName(65), u"???"_qs);
}
