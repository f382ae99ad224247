// The matching of validated terms in one document and the index field value.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "extract/annotationmatcher.h"
#include "extract/lexicon.h"

namespace {

// Builds a test group from words separated by single spaces. The first four words fill mot1 to
// mot4 in order, and taille takes the full word count, so "FILE SYSTEM" gives mot1 FILE, mot2
// SYSTEM and taille 2.
TGroupe group(const QString &text, int occ = 1)
{
    const QStringList words = text.split(QLatin1Char(' '));
    TGroupe g;
    // Pointers to the four slots let the loop below fill them by index; words after the fourth are
    // not stored.
    QString *wordSlots[] = {&g.mot1, &g.mot2, &g.mot3, &g.mot4};
    for (int i = 0; i < words.size() && i < 4; ++i)
        *wordSlots[i] = words[i];
    g.taille = uint8_t(words.size());
    g.occ = occ;
    return g;
}

QStringList tokens(const QString &text)
{
    // SkipEmptyParts keeps doubled or edge spaces from making empty tokens, which would take a
    // position in the document and could split a term.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Runs the whole path a caller takes: the tokens are matched, then the matches become the index
// value. Each expected string below is therefore the final field text, such as "DATA MINING;".
QString annotate(const TAnnotationEntries &entries, const QString &document)
{
    TTermMatcher matcher(entries);
    return matcher.indexValue(matcher.match(tokens(document))).value;
}

// The entry-by-entry scan, word for word as the rule reads: the oracle of the fast matcher.
TDocumentMatches literalMatch(const TAnnotationEntries &entries, const QStringList &refs)
{
    // Sizes go from 4 down to 1, so longer entries cover their tokens first. An entry counts when
    // at least one of its occurrences still holds an uncovered token, and once it counts, every
    // occurrence of it covers its tokens. Within one size, entries are tried in list order, and
    // matches[k - 1] gathers the indexes of the entries of size k that count.
    const int n = int(refs.size());
    std::vector<bool> covered(n, false);
    TDocumentMatches matches;
    for (int k = 4; k >= 1; --k) {
        const QList<TMasterSlaveGroup> &list = entries.ofSize(k);
        for (int e = 0; e < list.size(); ++e) {
            // Compares the k tokens from position p with the entry's words exactly, so "a" and "A"
            // are different words here.
            auto equalAt = [&](int p) {
                for (int i = 0; i < k; ++i)
                    if (refs[p + i] != list[e].recherche[i])
                        return false;
                return true;
            };
            bool found = false;
            // The loop stops at the first occurrence that has an uncovered token. With "A B" then
            // "B C" over "A B C", B C at positions 1 and 2 still finds C uncovered and counts.
            for (int p = 0; p + k <= n && !found; ++p) {
                if (!equalAt(p))
                    continue;
                for (int i = p; i < p + k; ++i)
                    found = found || !covered[i];
            }
            if (!found)
                continue;
            matches[k - 1].append(e);
            // Every occurrence is covered, not only the one found. That is why a second "TEXT"
            // entry over "TEXT X TEXT" finds both positions taken and adds nothing.
            for (int p = 0; p + k <= n; ++p)
                if (equalAt(p))
                    for (int i = p; i < p + k; ++i)
                        covered[i] = true;
        }
    }
    return matches;
}

} // namespace

TEST(AnnotationMatcher, LongerTermsClaimTheirTokens)
{
    struct Case
    {
        QStringList validated;
        QString document;
        QString expected;
    };
    // In the last case, A B C D covers positions 0 to 3, and B C at 4 and 5 is still free, so it
    // counts. C at 2 and at 5 is then covered both times, which gives "A B C D;B C;".
    const Case cases[] = {
        {{u"DATA MINING"_qs, u"MINING"_qs}, u"WE DO DATA MINING NOW"_qs, u"DATA MINING;"_qs},
        {{u"DATA MINING"_qs, u"MINING"_qs}, u"DATA MINING AND MINING"_qs, u"DATA MINING;MINING;"_qs},
        // Overlapping terms: B C still has the uncovered token C.
        {{u"A B"_qs, u"B C"_qs}, u"A B C"_qs, u"A B;B C;"_qs},
        // A segment break between the words.
        {{u"DATA MINING"_qs}, u"DATA | MINING"_qs, QString()},
        // Validated twice: the first entry covers every occurrence, the second adds nothing.
        {{u"TEXT"_qs, u"TEXT"_qs}, u"TEXT X TEXT"_qs, u"TEXT;"_qs},
        {{u"A B C D"_qs, u"B C"_qs, u"C"_qs}, u"A B C D B C"_qs, u"A B C D;B C;"_qs},
    };
    for (const Case &c : cases) {
        TAnnotationEntries entries;
        for (const QString &text : c.validated)
            entries.addGroup(group(text));
        EXPECT_EQ(annotate(entries, c.document), c.expected) << qPrintable(c.document);
    }
}

TEST(AnnotationMatcher, SynonymsAreWrittenAsTheirPreferentialTerm)
{
    TAnnotationEntries entries;
    const TGroupe preferential = group(u"FILE SYSTEM"_qs, -1);
    entries.addGroup(preferential);
    // addSynonym takes the preferential group first and the synonym second; matching the three
    // synonym words writes the preferential text.
    entries.addSynonym(preferential, group(u"SYSTEME DE FICHIERS"_qs, 0));
    EXPECT_EQ(annotate(entries, u"UN SYSTEME DE FICHIERS"_qs), u"FILE SYSTEM;"_qs);
    // The term and its synonym both present: written once.
    EXPECT_EQ(annotate(entries, u"FILE SYSTEM OU SYSTEME DE FICHIERS"_qs), u"FILE SYSTEM;"_qs);
}

TEST(AnnotationMatcher, IndexValueSortsTermsWithoutTheirSemicolonIgnoringCase)
{
    TIndexTermList terms;
    for (const char16_t *term : {u"TEXT;", u"TEXT MINING;", u"DATA MINING;", u"text;", u"Data;"})
        terms.add(QString::fromUtf16(term));
    // Terms are compared without their trailing semicolon and ignoring case, so "Data" sorts
    // before "DATA MINING" as its prefix; with the semicolon, ' ' comes before ';' and would put
    // it after. "text;" equals the earlier "TEXT;" and is dropped, which leaves 4 terms.
    EXPECT_EQ(terms.value(), u"Data;DATA MINING;TEXT;TEXT MINING;"_qs);
    EXPECT_EQ(terms.count(), 4);
}

TEST(AnnotationMatcher, AgreesWithTheEntryByEntryScanOnRandomLexicons)
{
    // A fixed seed makes every run draw the same lexicons and documents, so a failure reported
    // with its document can be replayed.
    QRandomGenerator random(20261215);
    // "a" and "A" are different words but the same index term; words outside ASCII, and words
    // that share their first eight bytes, take the other ways through the word table.
    const QStringList vocabulary = {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"F"_qs, u"|"_qs, u"a"_qs,
                                    u"\u00c9T\u00c9"_qs, u"ETE"_qs, u"ABCDEFGHX"_qs, u"ABCDEFGHY"_qs, u"\u2019"_qs};
    auto randomWords = [&](int count) {
        QStringList words;
        for (int i = 0; i < count; ++i)
            words << vocabulary[random.bounded(int(vocabulary.size()))];
        return words;
    };
    for (int lexicon = 0; lexicon < 40; ++lexicon) {
        TAnnotationEntries entries;
        // bounded(1, 40) excludes 40, so a lexicon has 1 to 39 entries of 1 to 4 words each.
        const int entryCount = random.bounded(1, 40);
        for (int e = 0; e < entryCount; ++e) {
            const TGroupe search = group(randomWords(random.bounded(1, 5)).join(QLatin1Char(' ')));
            // One draw in four adds the entry as a synonym of a fresh random group instead of as a
            // group of its own.
            if (random.bounded(4) == 0)
                entries.addSynonym(group(randomWords(random.bounded(1, 5)).join(QLatin1Char(' '))), search);
            else
                entries.addGroup(search);
        }
        TTermMatcher matcher(entries);
        for (int document = 0; document < 100; ++document) {
            // Documents hold 0 to 29 tokens, so the empty document is tried too.
            const QStringList refs = randomWords(random.bounded(0, 30));
            const TDocumentMatches expected = literalMatch(entries, refs);
            const TDocumentMatches found = matcher.match(refs);
            ASSERT_EQ(found, expected) << qPrintable(refs.join(QLatin1Char(' ')));
            // The same document given as the image stores it: UTF-8 bytes.
            std::vector<QByteArray> utf8;
            for (const QString &ref : refs)
                utf8.push_back(ref.toUtf8());
            // The views point into the byte arrays held by utf8, which must outlive the match
            // call.
            const std::vector<QByteArrayView> views(utf8.begin(), utf8.end());
            ASSERT_EQ(matcher.match(views), expected) << qPrintable(refs.join(QLatin1Char(' ')));
            // The index value as the terms come, sizes 1 to 4, each list in order.
            TIndexTermList terms;
            // The expected index value is built from the oracle's matches through TIndexTermList.
            // targetText gives the text written for an entry, which for a synonym is its
            // preferential group, as the synonym test shows.
            for (int k = 1; k <= 4; ++k)
                for (int entry : expected[k - 1])
                    terms.add(entries.ofSize(k)[entry].targetText());
            const TIndexValue index = matcher.indexValue(found);
            ASSERT_EQ(index.value, terms.value()) << qPrintable(refs.join(QLatin1Char(' ')));
            ASSERT_EQ(index.count, terms.count());
            // onlyTerm holds the term only when exactly one term was written; otherwise it is
            // empty, including when there are none.
            ASSERT_EQ(index.onlyTerm, terms.count() == 1 ? terms.first() : QString());
            QByteArray utf8Value("before;");
            // appendIndexValueUtf8 keeps the bytes already present, appends the value as UTF-8 and
            // returns the term count.
            ASSERT_EQ(matcher.appendIndexValueUtf8(found, utf8Value), terms.count());
            ASSERT_EQ(utf8Value, "before;" + terms.value().toUtf8());
        }
    }
}
