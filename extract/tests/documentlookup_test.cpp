// Looking a group up in the document image and painting it in a document's text.
#include <gtest/gtest.h>

#include "extract/documentlookup.h"
#include "extract/workbench.h"

namespace {

// Splits forms and references on spaces, one entry per token in each list.
TImageDocument imageDocument(const QString &formes, const QString &references)
{
    return {formes.split(u' '), references.split(u' ')};
}

TGroupe group(const QString &text)
{
    return groupOfWords(text.split(u' '), 1);
}

TEST(DocumentLookup, ListsEveryDocumentHoldingTheWordsInARowAndTakesTheTextFormsOfTheFirst)
{
    const TDocumentImage image = {
        imageDocument(u"DATA | MINING"_qs, u"DATA | MINING"_qs),            // words apart
        imageDocument(u"TEXT"_qs, u"TEXT"_qs),
        imageDocument(u"MANGEAIT SOUPE |"_qs, u"MANGER SOUPE |"_qs),
        imageDocument(u"SOUPE MANGER"_qs, u"SOUPE MANGER"_qs),              // reversed
        imageDocument(u"MANGEONS SOUPE MANGER SOUPE"_qs, u"MANGER SOUPE MANGER SOUPE"_qs),
    };
    // Documents are numbered from 1 and matched on their references. The third and fifth hold
    // MANGER SOUPE in a row, while the first has a break between the words and the fourth has them
    // reversed.
    const TFoundDocuments found = findDocumentsWithGroup(image, group(u"MANGER SOUPE"_qs));
    EXPECT_EQ(found.documents, QList<int>({3, 5}));
    EXPECT_EQ(found.words, QStringList({u"MANGER"_qs, u"SOUPE"_qs}));
    // Text forms come from the first matching document, hence MANGEAIT, though the fifth has
    // MANGEONS.
    EXPECT_EQ(found.textForms, QStringList({u"MANGEAIT"_qs, u"SOUPE"_qs}));
    EXPECT_TRUE(findDocumentsWithGroup(image, group(u"DATA MINING"_qs)).documents.isEmpty());
}

QList<std::tuple<int, int, int>> spansOf(const QString &text, const TFoundDocuments &found)
{
    // Keeps start, length and style of each span, in the order groupHighlights returns them.
    QList<std::tuple<int, int, int>> spans;
    for (const THighlight &span : groupHighlights(text, found))
        spans.append({span.start, span.length, span.style});
    return spans;
}

TEST(DocumentLookup, PaintsWordsEverywhereAndTheWholeGroupOnlyWhereItsWordsFollowInOrder)
{
    TFoundDocuments found;
    found.words = QStringList{u"DATA"_qs, u"MINING"_qs};
    // Style 2 paints each word occurrence and style 1 a whole group. In "Le data mining é data",
    // the words give DATA at 3 and 17 and MINING at 8, and the group gives 3 with length 11, words
    // first and group last.
    found.textForms = found.words;
    // Accented and lower-case text still matches, one character for one.
    EXPECT_EQ(spansOf(u"Le data mining é data"_qs, found),
              (QList<std::tuple<int, int, int>>{{3, 4, 2}, {17, 4, 2}, {8, 6, 2}, {3, 11, 1}}));
    // Words only apart, or in the wrong order: no complete occurrence.
    EXPECT_EQ(spansOf(u"mining, then data"_qs, found),
              (QList<std::tuple<int, int, int>>{{13, 4, 2}, {0, 6, 2}}));
    // A word inside a longer word is painted too.
    found.words = found.textForms = QStringList{u"ART"_qs};
    // ART inside PARTIE is painted as a word at 5 and, as a one-word group, with style 1 too.
    EXPECT_EQ(spansOf(u"une partie"_qs, found), (QList<std::tuple<int, int, int>>{{5, 3, 2}, {5, 3, 1}}));
}

TEST(DocumentLookup, SearchesTheTextFormAndTheReferenceForm)
{
    TFoundDocuments found;
    found.words = QStringList{u"MANGER"_qs};
    found.textForms = QStringList{u"MANGEAIT"_qs};
    // Both forms are found, "mangeait" before a semicolon included, giving four spans; the first
    // two start at 3 and 13.
    const QList<THighlight> spans = groupHighlights(u"il mangeait; manger"_qs, found);
    ASSERT_EQ(spans.size(), 4);
    EXPECT_EQ(spans[0].start, 3);
    EXPECT_EQ(spans[1].start, 13);
}

} // namespace
