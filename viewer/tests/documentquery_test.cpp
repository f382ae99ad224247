// The document query: packing of the grid, term matching in index fields, evaluation over
// period corpora, synonyms of the report lexicon, the shown text and the basket files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "corpus/xmldocvx.h"
#include "extract/groupstore.h"
#include "tests/support/testsupport.h"
#include "viewer/documentquery.h"

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Fills groups and slots in reading order; an empty string stays an empty slot and {} stays an
// empty group, which is what packing must then skip.
QueryGrid gridOf(std::initializer_list<std::initializer_list<const char *>> groups)
{
    QueryGrid grid;
    int g = 0;
    for (const auto &group : groups) {
        int slot = 0;
        for (const char *word : group)
            grid.groups[g][slot++] = s(word);
        ++g;
    }
    return grid;
}

// Documents are numbered from 1 in the order written, as the query results give them.
QString writeCorpus(const QString &path, const QStringList &fields, const QList<QStringList> &documents)
{
    TXMLdocvx corpus;
    for (const QString &field : fields)
        corpus.addField(field);
    EXPECT_TRUE(corpus.createCorpus(path));
    for (const QStringList &values : documents) {
        corpus.values() = values;
        corpus.writeDocument();
    }
    EXPECT_TRUE(corpus.closeCorpus());
    return path;
}

// One term group of the report lexicon: its words in the mot slots, taille their count, occ as
// given, and valide set.
TGroupe group(const QStringList &words, int occ)
{
    TGroupe g;
    for (int i = 0; i < words.size(); ++i)
        g.mot(i) = words[i];
    g.taille = uint8_t(words.size());
    g.occ = occ;
    g.valide = true;
    return g;
}

} // namespace

TEST(QueryGrid, PackingMovesWordsLeftAndGroupsUp)
{
    // Empty slots inside a group and wholly empty groups are dropped, so B moves to group 1, slot
    // 1, and C and D move to group 2; wordGroups lists only the groups left.
    const QueryGrid packed = gridOf({{"", "", ""}, {"", "B", ""}, {"", "C", "D"}}).packed();
    EXPECT_EQ(packed.groups[0][0], s("B"));
    EXPECT_EQ(packed.groups[1][0], s("C"));
    EXPECT_EQ(packed.groups[1][1], s("D"));
    EXPECT_TRUE(packed.groups[2][0].isEmpty());
    EXPECT_EQ(packed.wordGroups(), (std::vector<QStringList> {{s("B")}, {s("C"), s("D")}}));

    // Only group 3 filled: it becomes group 1 and the sentence has no "ou".
    const QueryGrid third = gridOf({{}, {}, {"X", "", "Y"}}).packed();
    // Words of one group are joined by "et" in the sentence.
    EXPECT_EQ(querySentence(third.wordGroups()), s("Requête : X et Y"));
}

TEST(QueryGrid, FirstFreeSlotInReadingOrderOrWithinOneGroup)
{
    QueryGrid grid = gridOf({{"A", "B", "C"}, {"D"}});
    // Group 0 is full with three words and group 1 has D in slot 0, so the first free slot in
    // reading order is (1, 1); within group 0 none is free and the answer is (-1, -1).
    EXPECT_EQ(grid.firstFreeSlot(), (QPair<int, int> {1, 1}));
    EXPECT_EQ(grid.firstFreeSlot(0), (QPair<int, int> {-1, -1}));
    EXPECT_TRUE(QueryGrid().isEmpty());
    EXPECT_FALSE(grid.isEmpty());
}

TEST(DocumentQuery, TermFoundOnlyAtTheStartOfAnEntry)
{
    // A term matches only as a whole entry, ";" included, at the start of the text or right after
    // a ";".
    const struct { const char *text; bool found; } cases[] = {
        {"EVENT LOOP;", false},               // only the tail of a longer term
        {"EVENT LOOP;LOOP;", true},           // the tail, then the term itself
        {"LOOP;ASYNCIO;", true},              // at the very start
        {"LOOPS;", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(containsQueryTerm(s(c.text), s("LOOP;")), c.found) << c.text;
}

TEST(DocumentQuery, WordsOfAGroupAllMatchAndGroupsAreAlternatives)
{
    const std::vector<QStringList> query {{s("A"), s("B")}, {s("C")}};
    // Each word is matched as a whole entry, so "B;XA;" lacks A; a group matches only when all its
    // words are there, and the query matches when any group does.
    const struct { const char *text; bool matches; } cases[] = {
        {"A;B;", true},
        {"A;", false},
        {"C;", true},
        {"B;XA;", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchesQuery(s(c.text), query), c.matches) << c.text;
}

TEST(DocumentQuery, SearchesTheIndexFieldsOfTheCheckedPeriodsOnly)
{
    QTemporaryDir dir;
    const QStringList fields {s("text"), s("index_text"), s("index_credits")};
    const QString first = writeCorpus(dir.filePath(s("p1.xml")), fields, {
        {s("ASYNCIO in the text only"), s(""), s("")},
        {s(""), s("ASYNCIO;"), s("SMITH;")},
        {s(""), s("OTHER;ASYN"), s("CIO;")},     // an unclosed field runs into the next one
        {s(""), s("TASK;"), s("ASYNCIO;")},       // found in the second index field
    });
    const QString second = writeCorpus(dir.filePath(s("p2.xml")), fields, {{s(""), s("ASYNCIO;"), s("")}});
    // Each period has an indexation, a corpus file and whether it is checked. results.documents
    // keeps one list per period in this order: the unchecked period gets none, and the missing
    // file is named in unreadable while the other periods are still searched.
    const std::vector<QueryPeriod> periods {
        {s("p1\u00d7text"), first, true},
        {s("p2\u00d7text"), second, false},
        {s("p3\u00d7text"), dir.filePath(s("missing.xml")), true},
    };
    const QueryResults results = runDocumentQuery({{s("ASYNCIO")}}, periods, silentProgress());
    ASSERT_EQ(results.documents.size(), 3u);
    // Document 1 has the word only in its text field, which is not searched.
    EXPECT_EQ(results.documents[0], (std::vector<int> {1, 2, 3}));
    EXPECT_TRUE(results.documents[1].empty());
    EXPECT_TRUE(results.documents[2].empty());
    EXPECT_EQ(results.unreadable, QStringList {dir.filePath(s("missing.xml"))});
    EXPECT_EQ(results.total(), 3);
}

TEST(DocumentQuery, HighlightGroupsTakeSynonymsOfTheReportLexicon)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    TLexiqueReport report;
    // Each report entry pairs a term group with its synonym groups; groups of several words come
    // back joined by blanks, as in "MAC OS X".
    report.append({group({s("MACOS")}, -1), {group({s("OS"), s("X")}, 0), group({s("MAC"), s("OS"), s("X")}, 0)}});
    report.append({group({s("GARBAGE"), s("COLLECTOR")}, -1), {group({s("GC")}, 0)}});
    saveWorkLexicons(folder, s("corpus"), {}, report);

    const std::vector<QStringList> groups = highlightGroups({{s("GARBAGE COLLECTOR"), s("THREAD")}, {s("MACOS")}}, folder);
    ASSERT_EQ(groups.size(), 2u);
    // The synonyms follow the group's own words; the MACOS group is sorted before comparing, so
    // only its members are checked, not their order.
    EXPECT_EQ(groups[0], (QStringList {s("GARBAGE COLLECTOR"), s("THREAD"), s("GC")}));
    QStringList mac = groups[1];
    mac.sort();
    EXPECT_EQ(mac, (QStringList {s("MAC OS X"), s("MACOS"), s("OS X")}));
    // Without a lexicon folder the groups stay as they are.
    EXPECT_EQ(highlightGroups({{s("MACOS")}}, QString()), (std::vector<QStringList> {{s("MACOS")}}));
}

TEST(DocumentQuery, HighlightMarksWholeTermsOnly)
{
    // Underscores become blanks, and a term found in several groups is given once.
    EXPECT_EQ(highlightTerms({{s("EVENT_LOOP"), s("GC")}, {s("GC")}}), (QStringList {s("EVENT LOOP"), s("GC")}));
    // Each case: a text, the terms, and the highlighted pieces of the text.
    const struct
    {
        const char *text;
        QStringList terms;
        QStringList marked;
    } cases[] = {
        {"event loop, gc gc", {s("EVENT LOOP"), s("GC")}, {s("event loop"), s("gc"), s("gc")}},
        // A word of a multi-word term alone is not the term.
        {"Fix the loop; fix event loop", {s("FIX EVENT LOOP")}, {s("fix event loop")}},
        // Not inside a longer word, not inside a web address.
        {"kernels and kernel, see https://git.kernel.org/kernel or www.kernel.org", {s("KERNEL")}, {s("kernel")}},
        // Accents, line breaks and hyphens as the index fields would not write them.
        {"Réseau-neuronal\nRÉSEAU\nneuronal", {s("RESEAU NEURONAL")}, {s("Réseau-neuronal"), s("RÉSEAU\nneuronal")}},
        {"KERNEL;EVENT LOOP;", {s("KERNEL"), s("EVENT LOOP")}, {s("KERNEL"), s("EVENT LOOP")}},
    };
    for (const auto &c : cases) {
        const QString text = s(c.text);
        QStringList marked;
        // highlightRanges gives (start, length) pairs in the text; each is cut out to compare with
        // the expected pieces.
        for (const auto &[start, length] : highlightRanges(text, c.terms))
            marked << text.mid(start, length);
        EXPECT_EQ(marked, c.marked) << c.text;
    }
}

TEST(DocumentQuery, ResultTextLayout)
{
    ResultDocument result;
    result.position = 1;
    result.document = 7;
    result.period = 2;
    result.indexation = s("news\u00d7text");
    result.fields = {{s("id"), s("42")}, {s("text"), s("Some text")}};
    // Each field is its name on one line and its value on the next, after a rule line; the closing
    // marker holds the period (2) and the document number (7), with no line break before "< Fin du
    // document >".
    EXPECT_EQ(resultDocumentText(result, s("Requête : A")),
              s("Document #2 extrait du corpus news\u00d7text\n(Document n°7)\nRequête : A\n"
                "=======================================\nid\n42\ntext\nSome text\n"
                "ICI DOCUMENT CORPUS 2 N° 7< Fin du document >"));
}

TEST(Basket, DocumentsAreAppendedToTheBasket)
{
    QTemporaryDir dir;
    // Each append opens with a blank line and a rule of 33 "="; the whole-query form writes the
    // query sentence, the fields as name=value and a line naming the period and document, and what
    // was already in the file stays.
    const QString basket = dir.filePath(s("basket.cad"));
    ASSERT_TRUE(appendToBasket(basket, s("first\nshown")));
    ResultDocument result;
    result.document = 3;
    result.period = 1;
    result.fields = {{s("id"), s("3")}, {s("text"), s("t")}};
    ASSERT_TRUE(appendAllToBasket(basket, {result}, s("Requête : A")));
    const QString rule(33, QLatin1Char('='));
    EXPECT_EQ(QString::fromUtf8(readWholeFile(basket)),
              s("\n") + rule + s("\nfirst\nshown\n") +
              s("\n") + rule + s("\nRequête : A\nid=3\ntext=t\nAPPEND DOCUMENT CORPUS 1 NUMERO3\n"));
}

TEST(Basket, UnwritableBasketIsReported)
{
    QTemporaryDir dir;
    // A basket whose folder does not exist cannot be written and gives false.
    EXPECT_FALSE(appendToBasket(dir.filePath(s("missing/basket.cad")), s("text")));
}
