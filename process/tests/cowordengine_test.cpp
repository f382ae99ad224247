// The dictionary, pair and clustering engine: the rules of the Process run on small cases,
// and the fast paths against the word-for-word model on many random corpora.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include <QStringList>
#include <random>

#include "app/feedback.h"
#include "process/clustering.h"
#include "process/cooccurrence.h"
#include "process/occurrences.h"
#include "process/runreport.h"
#include "process/tests/literalcoword.h"
#include "tests/support/testsupport.h"

namespace {

// The fast path's three outputs kept together. The dictionary and the pair table both leave index
// 0 unused, which is why the checks below start at 1 and why a dictionary of three descriptors has
// size 4.
struct FastRun
{
    Dictionary dictionary;
    DocumentOccurrences occurrences;
    PairTable pairs;
};

// Builds the dictionary from every field, then counts pairs among the descriptors retained at
// `minoc`, keeping those that meet `mincooc`, then orders them by coefficient. The order is
// required: `finish` fills `occurrences`, and `countPairs` reads them.
FastRun runFast(const QStringList &fields, int32_t minoc, int32_t mincooc)
{
    FastRun run;
    DictionaryBuilder builder;
    for (const QString &field : fields)
        builder.addDocument(field);
    run.dictionary = builder.finish(run.occurrences);
    run.pairs = countPairs(run.dictionary, run.occurrences, retainedDescriptorCount(run.dictionary, minoc), mincooc);
    sortPairsByEij(run.pairs);
    return run;
}

// Turns the callback walk of `forEachOccurrence` into a list, so that a whole field's pieces can
// be compared at once.
QStringList cut(const QString &field)
{
    QStringList pieces;
    forEachOccurrence(field, [&](QStringView piece) { pieces << piece.toString(); });
    return pieces;
}

TEST(Occurrences, CutsPiecesClosedBySemicolons)
{
    // Each piece ends with, and keeps, its ';'. Leading blanks and tabs are dropped, and CR LF
    // vanishes while a lone CR stays. A bare ';' after another gives the piece ";", and text after
    // the last ';' gives nothing.
    const struct { QString field; QStringList pieces; } cases[] = {
        { QStringLiteral("a;b ;c"), { QStringLiteral("a;"), QStringLiteral("b ;") } },
        { QStringLiteral("  x y ;\t z;"), { QStringLiteral("x y ;"), QStringLiteral("z;") } },
        { QStringLiteral("a;;"), { QStringLiteral("a;"), QStringLiteral(";") } },
        { QStringLiteral("ab\r\ncd;e\rf;"), { QStringLiteral("abcd;"), QStringLiteral("e\rf;") } },
        { QStringLiteral("no separator"), {} },
        { QString(), {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(cut(c.field), c.pieces) << c.field.toStdString();
}

TEST(Occurrences, DescriptorKeyKeepsEightyCodePointsAndDisplayDropsOnlyASemicolon)
{
    // 81 units are cut to 80. With 85 emoji of two units each, the key keeps 80 code points, that
    // is 160 units, so the cut counts code points and never splits a surrogate pair.
    const QString longText = QString(81, u'x');
    EXPECT_EQ(descriptorKey(longText), QString(80, u'x'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // one code point, two UTF-16 units
    QString wide;
    for (int i = 0; i < 85; ++i)
        wide += emoji;
    EXPECT_EQ(descriptorKey(wide).size(), 160);
    // Only a closing ';' is removed; a string without one comes back unchanged.
    EXPECT_EQ(withoutClosingSemicolon(QStringLiteral("abc;")), QStringLiteral("abc"));
    EXPECT_EQ(withoutClosingSemicolon(QString(80, u'x')), QString(80, u'x'));
}

TEST(Occurrences, AssociationCoefficientRoundsHalfToEven)
{
    // The expected values follow cooc² / (fi·fj) · 1000, rounded half to even. For example, 2,4,5
    // gives 4/20·1000 = 200, 1,4,4 gives 62.5 → 62, and 3,6,8 gives 187.5 → 188. The last case
    // gives 10¹⁰ / 10¹⁰, whose product would not fit in 32 bits.
    const struct { int32_t cooc, fi, fj, eij; } cases[] = {
        { 2, 4, 5, 200 }, { 1, 8, 1600, 0 }, { 1, 4, 4, 62 }, { 3, 4, 8, 281 },   // 281.25
        { 3, 6, 8, 188 },                                                          // 187.5 -> 188
        { 1, 16, 5, 13 },   // 0.0125 held in double lies just above 0.0125: 12.5000...07 -> 13
        { 1, 8, 5, 25 },                                                           // 25.0
        { 100000, 100000, 100000, 1000 },                                          // no 32-bit overflow
    };
    for (const auto &c : cases)
        EXPECT_EQ(associationCoefficient(c.cooc, c.fi, c.fj), c.eij) << c.cooc << " " << c.fi << " " << c.fj;

    // The rounding against the library's, on halves, values beside them and random values.
    QRandomGenerator random(3);
    // Exact halves of both signs, together with values at and around 2^62, test the rounding where
    // a long double still holds the half exactly.
    std::vector<long double> values { 0.0L, 0.5L, 1.5L, 2.5L, -0.5L, -1.5L, 0x1p62L - 0.5L, 0x1p62L, 0x1p62L + 2, -0x1p62L };
    // Each round adds a half below 2^30 and its two nearest long double neighbours, which must
    // round down and up respectively. It also adds a random value scaled by 2^k with k below 64.
    for (int i = 0; i < 20000; ++i) {
        const long double half = static_cast<long double>(random.bounded(1 << 30)) + 0.5L;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0L));
        values.push_back(std::nextafter(half, 1e30L));
        // Up to 0.75 * 2^63: beyond the 64-bit range converting the library's result is undefined.
        values.push_back((random.generateDouble() - 0.25) * std::ldexp(1.0, random.bounded(64)));
    }
    // `std::nearbyint` under the default rounding mode rounds halves to even, so it is the
    // reference. ASSERT stops at the first mismatch and prints the value.
    for (const long double value : values)
        ASSERT_EQ(roundHalfEven(value), static_cast<int64_t>(std::nearbyint(value))) << static_cast<double>(value);
}

TEST(Occurrences, AutoThresholdsFollowTheDocumentCount)
{
    // From 150 to 250 documents both thresholds stay at 2, and 1000 documents give 10 and 9. The
    // cases are not in increasing order.
    const struct { int32_t documents, minoc, mincooc; } cases[] = {
        { 150, 2, 2 }, { 199, 2, 2 }, { 200, 2, 2 }, { 250, 2, 2 }, { 1000, 10, 9 }, { 249, 2, 2 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(autoMinOccurrences(c.documents), c.minoc) << c.documents;
        EXPECT_EQ(autoMinCooccurrences(c.documents), c.mincooc) << c.documents;
    }
}

TEST(Dictionary, EqualFrequenciesTakeTheHeapSortOrder)
{
    // Three descriptors of equal frequency come out as the third, the first, the second.
    const FastRun run = runFast({ QStringLiteral("a;b;c;") }, 1, 1);
    ASSERT_EQ(run.dictionary.size(), 4u);
    EXPECT_EQ(run.dictionary[1].mot, QStringLiteral("c;"));
    EXPECT_EQ(run.dictionary[2].mot, QStringLiteral("a;"));
    EXPECT_EQ(run.dictionary[3].mot, QStringLiteral("b;"));
}

// The analysed field read once into the dictionary and the report's pieces gives what the two
// readings give apart: leading blanks, CR LF, long descriptors, text after the last ";".
TEST(Dictionary, OneReadingGivesTheDictionaryAndPiecesOfTwo)
{
    // The parts produce leading blanks and tabs, CR LF, an accented letter, runs of 85 units that
    // exceed the 80-unit key, a key that differs only after the cut, and a surrogate pair.
    const QString parts[] = { QStringLiteral("alpha"), QStringLiteral(" alpha"), QStringLiteral("\talpha"), QStringLiteral("Beta x"),
                              QStringLiteral(" "), QString(), QStringLiteral("\r\ngamma"), QStringLiteral("é"), QString(85, u'w'),
                              QString(85, u'w') + u'v', QStringLiteral("\U0001F600") };
    QRandomGenerator random(9);
    DictionaryBuilder apart;
    FieldPieces apartPieces;
    DictionaryBuilder together;
    FieldPieces togetherPieces;
    // The reader fills `together` and `togetherPieces` from a single pass. The `apart` builder and
    // pieces each read the same field separately.
    AnalysedFieldReader reader(together, togetherPieces);
    for (int d = 0; d < 2000; ++d) {
        QString field;
        // Each field gets 0 to 7 pieces of two random parts closed by ';'. In one field out of
        // four, text without a closing ';' is appended.
        for (int p = random.bounded(8); p > 0; --p)
            field += parts[random.bounded(int(std::size(parts)))] + parts[random.bounded(int(std::size(parts)))] + u';';
        if (random.bounded(4) == 0)
            field += QStringLiteral(" trailing");
        apart.addDocument(field);
        apartPieces.addDocument(field);
        reader.addDocument(field);
    }
    DocumentOccurrences apartOccurrences, togetherOccurrences;
    const Dictionary expected = apart.finish(apartOccurrences);
    const Dictionary found = together.finish(togetherOccurrences);
    // The dictionaries must agree in text and frequency entry by entry. The occurrence arrays, the
    // distinct piece texts and each document's piece list must then be identical as well.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(found[i].mot == expected[i].mot && found[i].freq == expected[i].freq) << i;
    EXPECT_EQ(togetherOccurrences.numbers, apartOccurrences.numbers);
    EXPECT_EQ(togetherOccurrences.starts, apartOccurrences.starts);
    ASSERT_EQ(togetherPieces.distinctCount(), apartPieces.distinctCount());
    for (int32_t p = 0; p < apartPieces.distinctCount(); ++p)
        ASSERT_EQ(togetherPieces.text(p), apartPieces.text(p)) << p;
    ASSERT_EQ(togetherPieces.documentCount(), apartPieces.documentCount());
    for (int32_t d = 0; d < apartPieces.documentCount(); ++d)
        ASSERT_TRUE(std::ranges::equal(togetherPieces.of(d), apartPieces.of(d))) << d;
}

TEST(Dictionary, CountsRepeatsAndPairsCountDocuments)
{
    // x appears three times, counting its repeat in the second document, and y twice. There is one
    // pair, at index 1, whose cooccurrence is 2 because it counts documents, not repeats. Its
    // coefficient is 2²/(3·2)·1000 ≈ 666.7, which rounds to 667.
    const FastRun run = runFast({ QStringLiteral("x;y;"), QStringLiteral("x;y;x;") }, 1, 1);
    ASSERT_EQ(run.dictionary.size(), 3u);
    EXPECT_EQ(run.dictionary[1].mot, QStringLiteral("x;"));
    EXPECT_EQ(run.dictionary[1].freq, 3);
    EXPECT_EQ(run.dictionary[2].freq, 2);
    ASSERT_EQ(run.pairs.size(), 2u);
    EXPECT_EQ(run.pairs[1].cooc, 2);
    EXPECT_EQ(run.pairs[1].eij, 667);   // 4 / 3 / 2 * 1000
}

TEST(Dictionary, LongAndNonLatinDescriptorsKeepTheirPairs)
{
    // 90 'l's plus ';' are cut to 80 units, so that key loses its ';'. The Greek term keeps its
    // full size, which is why the sizes sum to 80 plus its length.
    const QString longTerm = QString(90, u'l') + u';';
    const QString greek = QStringLiteral("λόγος;");
    const FastRun run = runFast({ longTerm + greek, longTerm + greek }, 1, 1);
    ASSERT_EQ(run.dictionary.size(), 3u);
    EXPECT_EQ(run.dictionary[1].mot.size() + run.dictionary[2].mot.size(), 80 + greek.size());
    ASSERT_EQ(run.pairs.size(), 2u);
    EXPECT_EQ(run.pairs[1].cooc, 2);
}

// Random corpora with a small vocabulary and a skewed draw: many equal frequencies and equal
// coefficients, so that every tie rule is exercised.
QStringList randomCorpus(std::mt19937 &random, int maxDocuments = 160, int maxVocabulary = 45)
{
    // The corpus has 0 to `maxDocuments` documents drawn from a vocabulary of 1 to `maxVocabulary`
    // terms, and each document has 0 to 12 terms.
    const int documents = std::uniform_int_distribution<>(0, maxDocuments)(random);
    const int vocabulary = std::uniform_int_distribution<>(1, maxVocabulary)(random);
    std::uniform_int_distribution<> length(0, 12);
    std::uniform_real_distribution<> uniform(0.0, 1.0);
    QStringList fields;
    for (int d = 0; d < documents; ++d) {
        QString field;
        const int terms = length(random);
        for (int t = 0; t < terms; ++t) {
            // The product of two uniforms in [0, 1) piles up near 0. Low term numbers therefore
            // recur often, while the index stays below `vocabulary`.
            const int term = int(vocabulary * uniform(random) * uniform(random));
            field += QStringLiteral("t%1;").arg(term);
        }
        // About one field in ten gets a piece made only of a blank and ';', plus text that no ';'
        // closes.
        if (uniform(random) < 0.1)
            field += QStringLiteral(" ;trailing");
        fields << field;
    }
    return fields;
}

// Hundreds of retained descriptors: the pairs are counted by blocks of descriptors over several
// threads, and must come out as the literal procedure gives them.
TEST(FastPaths, PairsOfLargeVocabulariesMatchTheLiteralProcedure)
{
    // A fixed seed makes any failing round repeatable. Thresholds of 1 retain every descriptor,
    // which gives the largest pair counts.
    std::mt19937 random(20261216);
    for (int round = 0; round < 6; ++round) {
        const QStringList fields = randomCorpus(random, 3000, 900);
        const FastRun fast = runFast(fields, 1, 1);
        const Dictionary dictionary = literal::buildDictionary(fields);
        const PairTable pairs = literal::buildPairs(dictionary, fields, 1, 1);
        ASSERT_EQ(fast.pairs.size(), pairs.size()) << round;
        // The comparison starts at 1 because entry 0 of both tables is unused.
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            ASSERT_EQ(fast.pairs[p].nd1, pairs[p].nd1) << round << " at " << p;
            ASSERT_EQ(fast.pairs[p].nd2, pairs[p].nd2) << round << " at " << p;
            ASSERT_EQ(fast.pairs[p].cooc, pairs[p].cooc) << round << " at " << p;
        }
    }
}

TEST(FastPaths, DictionaryPairsAndClustersMatchTheLiteralProcedure)
{
    std::mt19937 random(20261215);
    // The settings cycle by round, so every mode and size pair meets many different corpora.
    const AggregationSettings settingsList[] = {
        { ProcessMode::Auto, 3, 20 },  { ProcessMode::Semi, 3, 20 }, { ProcessMode::Semi, 6, 20 },
        { ProcessMode::Expert, 3, 10 }, { ProcessMode::Expert, 4, 6 }, { ProcessMode::Expert, 3, 20 },
    };
    RecordedMessages messages;
    int roundsWithClusters = 0;
    int roundsWithTiedPairs = 0;
    for (int round = 0; round < 300; ++round) {
        const QStringList fields = randomCorpus(random);
        // Both thresholds vary from 1 to 3, so that the filters before pair counting are exercised
        // too.
        const int32_t minoc = std::uniform_int_distribution<>(1, 3)(random);
        const int32_t mincooc = std::uniform_int_distribution<>(1, 3)(random);
        FastRun fast = runFast(fields, minoc, mincooc);
        Dictionary dictionary = literal::buildDictionary(fields);
        PairTable pairs = literal::buildPairs(dictionary, fields, minoc, mincooc);
        ASSERT_EQ(fast.dictionary.size(), dictionary.size()) << round;
        for (std::size_t i = 1; i < dictionary.size(); ++i) {
            ASSERT_EQ(fast.dictionary[i].mot, dictionary[i].mot) << round << " at " << i;
            ASSERT_EQ(fast.dictionary[i].freq, dictionary[i].freq);
        }
        ASSERT_EQ(fast.pairs.size(), pairs.size()) << round;
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            ASSERT_EQ(fast.pairs[p].nd1, pairs[p].nd1) << round << " at " << p;
            ASSERT_EQ(fast.pairs[p].nd2, pairs[p].nd2);
            ASSERT_EQ(fast.pairs[p].cooc, pairs[p].cooc);
            ASSERT_EQ(fast.pairs[p].eij, pairs[p].eij);
        }

        const AggregationSettings &settings = settingsList[round % std::size(settingsList)];
        // `aggregate` and `literal::aggregate` each write cluster numbers into `comp` of their own
        // dictionary and pairs. That is why the tables are not const and why the `comp` marks are
        // compared afterwards.
        const AggregationResult result = aggregate(fast.dictionary, fast.pairs, settings, silentProgress(), messages);
        const literal::Aggregation expected = literal::aggregate(dictionary, pairs, settings);
        ASSERT_EQ(result.code, expected.code) << round;
        EXPECT_EQ(result.sizeMin, expected.sizeMin);
        EXPECT_EQ(result.sizeMax, expected.sizeMax);
        ASSERT_EQ(result.clusters.size(), expected.clusters.size()) << round;
        for (std::size_t k = 0; k < expected.clusters.size(); ++k)
            ASSERT_TRUE(result.clusters[k] == expected.clusters[k]) << round << " cluster " << k + 1;
        for (std::size_t i = 1; i < dictionary.size(); ++i)
            ASSERT_EQ(fast.dictionary[i].comp, dictionary[i].comp) << round << " descriptor " << i;
        for (std::size_t p = 1; p < pairs.size(); ++p)
            ASSERT_EQ(fast.pairs[p].comp, pairs[p].comp) << round << " pair " << p;
        // A round counts toward the cluster total only when the literal result has more than one
        // cluster.
        roundsWithClusters += expected.clusters.size() > 1 ? 1 : 0;
        // The literal pairs are in coefficient order, so one equal neighbour is enough to count
        // the round as tied.
        for (std::size_t p = 2; p < pairs.size(); ++p)
            if (pairs[p].eij == pairs[p - 1].eij) {
                ++roundsWithTiedPairs;
                break;
            }
    }
    // The comparison is only worth something when the corpora give clusters and ties.
    EXPECT_GT(roundsWithClusters, 100);
    EXPECT_GT(roundsWithTiedPairs, 100);
}

// A dictionary of `count` descriptors and pairs given in table order.
void makeTables(int count, std::initializer_list<TPaire> list, Dictionary &dictionary, PairTable &pairs)
{
    // Entry 0 stays default-constructed, and each descriptor is "dN;" with frequency 10 and a zero
    // third field. The pairs are appended exactly as listed, unsorted, so callers list them in
    // falling coefficient order.
    dictionary.assign(count + 1, TMot());
    for (int i = 1; i <= count; ++i)
        dictionary[i] = { QStringLiteral("d%1;").arg(i), 10, 0 };
    pairs.assign(1, TPaire());
    pairs.insert(pairs.end(), list);
}

TEST(Clustering, ACentreFormsItsClusterWhenItsCounterReachesTheThreshold)
{
    Dictionary dictionary;
    PairTable pairs;
    // With settings {Expert, 4, 5}, descriptors 1 to 4 form one cluster. Descriptor 5 reaches it
    // only through the weak pair (4,5), which becomes the cluster's only external link.
    makeTables(5, { { 1, 2, 0, 900, 0 }, { 1, 3, 0, 800, 0 }, { 2, 3, 0, 700, 0 }, { 1, 4, 0, 600, 0 }, { 4, 5, 0, 100, 0 } },
               dictionary, pairs);
    RecordedMessages messages;
    const AggregationResult result = aggregate(dictionary, pairs, { ProcessMode::Expert, 4, 4 + 0 + 1 }, silentProgress(), messages);
    ASSERT_EQ(result.clusters.size(), 1u);
    const TCluster &cluster = result.clusters[0];
    EXPECT_EQ(cluster.termCount, 4);
    EXPECT_EQ((std::array<int32_t, 4>{ cluster.terms[0], cluster.terms[1], cluster.terms[2], cluster.terms[3] }),
              (std::array<int32_t, 4>{ 1, 2, 3, 4 }));
    EXPECT_EQ(pairs[3].comp, 1);   // (2,3) joined in the second sweep
    EXPECT_EQ(cluster.internalLinkCount, 4);
    // The mean of the four internal coefficients is 3000 / 4 = 750, and the smallest of them is
    // 600.
    EXPECT_EQ(cluster.density, (900 + 800 + 700 + 600) / 4);
    EXPECT_EQ(cluster.minInternalEij, 600);
    ASSERT_EQ(cluster.externalLinks.size(), 1u);
    EXPECT_EQ(cluster.externalLinks[0], (TLienExt{ 4, 5, 100, 0, 0 }));
    EXPECT_EQ(dictionary[5].comp, 0);
    EXPECT_EQ(cluster.weakSums[0], 100);
}

TEST(Clustering, ExternalLinksRepeatOutsideDescriptorsAtZeroAndGiveTheCentrality)
{
    Dictionary dictionary;
    PairTable pairs;
    // Cluster {1,2,3,4}; outside descriptor 5 linked twice, 6 once.
    makeTables(6, { { 1, 2, 0, 900, 0 }, { 1, 3, 0, 900, 0 }, { 1, 4, 0, 900, 0 }, { 2, 5, 0, 4, 0 },
                    { 3, 5, 0, 3, 0 }, { 4, 6, 0, 3, 0 } },
               dictionary, pairs);
    RecordedMessages messages;
    AggregationResult result = aggregate(dictionary, pairs, { ProcessMode::Expert, 3, 4 }, silentProgress(), messages);
    ASSERT_EQ(result.clusters.size(), 1u);
    const TCluster &cluster = result.clusters[0];
    ASSERT_EQ(cluster.externalLinks.size(), 3u);
    EXPECT_EQ(cluster.externalLinks[0], (TLienExt{ 2, 5, 4, 0, 0 }));
    EXPECT_EQ(cluster.externalLinks[1], (TLienExt{ 4, 6, 3, 0, 0 }));
    // The second link to 5, from 3, is listed with coefficient 0. `weakSums[0]` is then 4 + 3 = 7:
    // each outside descriptor counts once, through its first link.
    EXPECT_EQ(cluster.externalLinks[2], (TLienExt{ 3, 5, 0, 0, 0 }));
    EXPECT_EQ(cluster.centrality, 5);
    EXPECT_EQ(cluster.weakSums[0], 7);
}

TEST(Clustering, LevelChoiceAndThresholdRefusal)
{
    // The counts are indexed by level, so levels 4 to 20 fill entries 4 to 20 of the array.
    std::array<int32_t, 21> counts {};
    const int32_t falling[] = { 9, 7, 6, 6, 5 };
    std::copy(std::begin(falling), std::end(falling), counts.begin() + 4);
    EXPECT_EQ(chooseLevel(counts, 4), 6);
    counts = {};
    const int32_t rising[] = { 9, 7, 8 };
    std::copy(std::begin(rising), std::end(rising), counts.begin() + 4);
    EXPECT_EQ(chooseLevel(counts, 4), 6);
    // Counts that fall steadily from 36 to 20 make `chooseLevel` return 0.
    for (int level = 4; level <= 20; ++level)
        counts[level] = 40 - level;
    EXPECT_EQ(chooseLevel(counts, 4), 0);

    Dictionary dictionary;
    PairTable pairs;
    makeTables(2, { { 1, 2, 0, 500, 0 } }, dictionary, pairs);
    RecordedMessages messages;
    // A minimum of 4 that is not below the maximum of 4 is refused with code -1 and exactly one
    // message.
    const AggregationResult refused = aggregate(dictionary, pairs, { ProcessMode::Expert, 4, 4 }, silentProgress(), messages);
    EXPECT_EQ(refused.code, -1);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("min >= max\nLe nombre maximal de termes par cluster doit dépasser")));
    // Mode "semi" starts above the minimum size, so a large minimum still runs.
    messages.texts.clear();
    // In semi mode, a minimum of 15 with a maximum of 20 runs with code 0. The minimum is kept,
    // and the maximum reached stays at or below 20.
    const AggregationResult semi = aggregate(dictionary, pairs, { ProcessMode::Semi, 15, 20 }, silentProgress(), messages);
    EXPECT_EQ(semi.code, 0);
    EXPECT_EQ(semi.sizeMin, 15);
    EXPECT_LE(semi.sizeMax, 20);
}

} // namespace
