/*
 * Tests the viewer's trend tools: matching significance profiles against masks under the soft and
 * hard filters, the mask lists generated for each period count, listing table rows by trend type,
 * finding rows whose period-to-period steps resemble a reference row, and sorting by one period's
 * value. The entry helper builds TVisuMot rows from a profile string and a value list. wordsOf
 * turns returned row indices back into words, so expectations read as word lists. The listing
 * fixture gives each test its own three-period table and one set of current masks.
 */
#include "viewer/trends.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each character of profile becomes '1' only when it is '1' and '0' otherwise, and values are
// copied in order into values. An empty profile or value list leaves those arrays as TVisuMot's
// default leaves them.
TVisuMot entry(const QString &word, const QString &profile, std::vector<double> values = {}, QChar attribute = {})
{
    TVisuMot e;
    e.word = word;
    e.attribute = attribute;
    for (qsizetype k = 0; k < profile.size(); ++k)
        e.flags[k] = profile[k] == u'1' ? '1' : '0';
    for (size_t k = 0; k < values.size(); ++k)
        e.values[k] = values[k];
    return e;
}

// "A,B,C" as a list.
QStringList words(const char *commaSeparated)
{
    return QString::fromLatin1(commaSeparated).split(u',');
}

// Keeps the order of rows, so a comparison also checks the order in which a function returned its
// rows.
QStringList wordsOf(const TrendTable &table, const std::vector<int> &rows)
{
    QStringList words;
    for (int row : rows)
        words << table.entries[row].word;
    return words;
}

// In each case, '0' and '1' in a mask must match exactly and 'X' marks a zone. Soft accepts any
// profile inside the zone. Hard also rejects some: 0101 against 0XX1 fails because its zone sees
// two changes, while 0011, 0111 and 0001 pass. A length mismatch or an empty mask fails both
// filters.
TEST(TrendMasks, ProfilesMatchUnderBothFilters)
{
    struct Case
    {
        const char *profile;
        const char *mask;
        bool soft;
        bool hard;
    };
    const Case cases[] = {
        { "011", "0X1", true, true },
        { "001", "0X1", true, true },
        { "010", "0X1", false, false },    // the last period must be significant
        { "0101", "0XX1", true, false },   // two changes in the zone
        { "0011", "0XX1", true, true },
        { "0111", "0XX1", true, true },
        { "0001", "0XX1", true, true },
        { "1011", "0XX1", false, false },
        { "1010", "1XX0", true, false },
        { "11100", "11X00", true, true },
        { "001", "XX1", true, true },      // a zone at the start: its first period is the change
        { "011", "XX1", true, false },
        { "01", "0X1", false, false },     // lengths differ
        { "011", "", false, false },
    };
    for (const Case &c : cases) {
        const QString profile = QLatin1String(c.profile);
        const QString mask = QLatin1String(c.mask);
        // Streaming the profile and the mask names the failing case in the test output.
        EXPECT_EQ(profileMatches(profile, mask, FilterType::Soft), c.soft) << c.profile << " / " << c.mask;
        EXPECT_EQ(profileMatches(profile, mask, FilterType::Hard), c.hard) << c.profile << " / " << c.mask << " hard";
    }
}

// For two to seven periods there must be three non-empty lists, and the stable list must be
// exactly the all-ones mask. Every mask must have n characters drawn from 0, 1 and X.
TEST(TrendMasks, EveryMaskFitsItsPeriodCount)
{
    const QRegularExpression maskCharacters(QStringLiteral("^[01X]+$"));
    for (int n = 2; n <= 7; ++n) {
        const MaskLists lists = esvMasks(n);
        ASSERT_FALSE(lists.emergent.isEmpty() || lists.stable.isEmpty() || lists.declining.isEmpty()) << n;
        EXPECT_EQ(lists.stable, QStringList{ QString(n, u'1') });
        for (const QStringList &list : { lists.emergent, lists.stable, lists.declining })
            for (const QString &mask : list) {
                EXPECT_EQ(mask.size(), n) << mask.toStdString();
                EXPECT_TRUE(maskCharacters.match(mask).hasMatch()) << mask.toStdString();
            }
        // An emergent mask starts without and ends with significance; a declining one mirrors it.
        for (const QString &mask : lists.emergent)
            EXPECT_TRUE(mask.startsWith(u'0') && mask.endsWith(u'1')) << mask.toStdString();
        for (const QString &mask : lists.declining)
            EXPECT_TRUE(mask.startsWith(u'1') && mask.endsWith(u'0')) << mask.toStdString();
    }
    // Five periods give ten emergent and ten declining masks.
    EXPECT_EQ(esvMasks(5).emergent.size(), 10);
    EXPECT_EQ(esvMasks(5).declining.size(), 10);
    // Period counts outside two to seven, checked at 1, 8 and 10, give three empty lists.
    for (int n : { 1, 8, 10 })
        EXPECT_TRUE(esvMasks(n).emergent.isEmpty() && esvMasks(n).stable.isEmpty() && esvMasks(n).declining.isEmpty()) << n;
}

// Seven entries over three periods, with masks emergent 0X1, stable 111 and declining 1X0. TAGGED
// and ODD carry attribute letters so the tests can check that a letter decides the type.
class TrendListingTest : public ::testing::Test
{
protected:
    TrendListingTest()
    {
        table.periodCount = 3;
        table.entries = { entry(QStringLiteral("RISING"), QStringLiteral("011")),
                          entry(QStringLiteral("LATE"), QStringLiteral("001")),
                          entry(QStringLiteral("STEADY"), QStringLiteral("111")),
                          entry(QStringLiteral("FADING"), QStringLiteral("100")),
                          entry(QStringLiteral("BLINK"), QStringLiteral("010")),
                          entry(QStringLiteral("TAGGED"), QStringLiteral("111"), {}, u'E'),
                          entry(QStringLiteral("ODD"), QStringLiteral("011"), {}, u'F') };
    }
    // Fails the test on any warning and returns the listed words in row order.
    QStringList listed(TrendType type, FilterType filter = FilterType::Soft)
    {
        const TrendListing listing = listByType(table, type, masks, filter);
        EXPECT_TRUE(listing.warning.isEmpty()) << listing.warning.toStdString();
        return wordsOf(table, listing.rows);
    }

    TrendTable table;
    CurrentMasks masks{ QStringLiteral("0X1"), QStringLiteral("111"), QStringLiteral("1X0") };
};

// RISING 011 and LATE 001 match 0X1, while BLINK 010 fails on its last period and falls to
// fluctuating. TAGGED has profile 111 yet is listed as emergent and not stable, following its
// letter E. ODD has 011, but its letter F lists it as fluctuating, not emergent.
TEST_F(TrendListingTest, TypesFollowMasksAndAttributeLetters)
{
    EXPECT_EQ(listed(TrendType::Emergent), words("RISING,LATE,TAGGED"));
    EXPECT_EQ(listed(TrendType::Stable), words("STEADY"));
    EXPECT_EQ(listed(TrendType::Declining), words("FADING"));
    EXPECT_EQ(listed(TrendType::Fluctuating), words("BLINK,ODD"));
    EXPECT_EQ(listed(TrendType::All).size(), 7);
}

TEST_F(TrendListingTest, MissingOrWrongMasksWarnAndListNothing)
{
    // Eight periods against three-character masks makes every mask the wrong length, and all-zero
    // flags match no mask.
    table.periodCount = 8;
    for (auto &e : table.entries)
        e.flags.fill('0');
    const QString missing = QStringLiteral("Les masque de filtrage ne sont pas définis");
    const QString wrongLength = QStringLiteral("Le masque est incorrect en nombre de caractères");

    TrendListing listing = listByType(table, TrendType::Stable, CurrentMasks(), FilterType::Soft);
    // Empty masks give both texts, joined by a blank line. Masks of the wrong length give only the
    // length text. Either way no row is listed.
    EXPECT_EQ(listing.warning, missing + QStringLiteral("\n\n") + wrongLength);
    EXPECT_TRUE(listing.rows.empty());

    listing = listByType(table, TrendType::Emergent, masks, FilterType::Soft);
    EXPECT_EQ(listing.warning, wrongLength);
    EXPECT_TRUE(listing.rows.empty());

    // Without masks every descriptor without a letter fluctuates.
    listing = listByType(table, TrendType::Fluctuating, CurrentMasks(), FilterType::Soft);
    EXPECT_TRUE(listing.warning.isEmpty());
    // Fluctuating needs no mask, so six of the seven entries are listed with no warning.
    EXPECT_EQ(wordsOf(table, listing.rows).size(), 6);
}

// REF at row 1 has steps +100, 0 and -50. At 50 % the first step admits 50 to 150, the flat step
// only 0, and the last -25 to -75. OTHER-LOW (+149, 0, -50), EDGES and SHIFTED (the same steps
// from 500) pass. TOO-STEEP (+151) and MOVES (flat step +1) fail.
TEST(TrendProfiles, SimilarStepsWithinTolerance)
{
    TrendTable table;
    table.periodCount = 4;
    table.entries = { entry(QStringLiteral("OTHER-LOW"), {}, { 0, 149, 149, 99 }),
                      entry(QStringLiteral("REF"), {}, { 100, 200, 200, 150 }),
                      entry(QStringLiteral("EDGES"), {}, { 0, 150, 150, 75 }),     // +150, 0, -75: both ends
                      entry(QStringLiteral("TOO-STEEP"), {}, { 0, 151, 151, 101 }),
                      entry(QStringLiteral("MOVES"), {}, { 0, 100, 101, 51 }),     // the flat step moves
                      entry(QStringLiteral("SHIFTED"), {}, { 500, 600, 600, 550 }) };
    // The reference comes first, then the matches in table order, which is why OTHER-LOW at row 0
    // follows REF.
    EXPECT_EQ(wordsOf(table, similarProfiles(table, 1, 50)), words("REF,OTHER-LOW,EDGES,SHIFTED"));

    // At 100 % a step e admits 0 to 2e.
    table.entries.push_back(entry(QStringLiteral("DOUBLE"), {}, { 0, 200, 200, 100 }));
    table.entries.push_back(entry(QStringLiteral("FLAT-START"), {}, { 0, 0, 0, 0 }));
    table.entries.push_back(entry(QStringLiteral("OVER"), {}, { 0, 201, 201, 200 }));
    // DOUBLE (+200, 0, -100) and FLAT-START (all 0) fall inside 0 to 2e, while OVER's +201 exceeds
    // 200.
    const QStringList wide = wordsOf(table, similarProfiles(table, 1, 100));
    EXPECT_TRUE(wide.contains(QStringLiteral("DOUBLE")));
    EXPECT_TRUE(wide.contains(QStringLiteral("FLAT-START")));
    EXPECT_FALSE(wide.contains(QStringLiteral("OVER")));
    EXPECT_EQ(wide.first(), QStringLiteral("REF"));
}

// values[0] holds each entry's original index, so the test can check that whole entries moved
// together and not just their second values.
TEST(TrendSort, DecreasingValueOfOnePeriod)
{
    TrendTable table;
    table.periodCount = 2;
    const std::vector<double> second = { 5, 80, 80, 0, 300, 12, 80, 7 };
    for (size_t i = 0; i < second.size(); ++i)
        table.entries.push_back(entry(QString::number(i), {}, { double(i), second[i] }));
    sortByPeriod(table, 1);
    std::vector<double> sorted;
    QStringList sortedWords;
    for (const TVisuMot &e : table.entries) {
        sorted.push_back(e.values[1]);
        sortedWords << e.word;
        EXPECT_EQ(second[size_t(e.values[0])], e.values[1]) << "an entry kept its own values";
    }
    // Descending order on period 1; the order among the three 80s is not checked.
    EXPECT_EQ(sorted, (std::vector<double>{ 300, 80, 80, 80, 12, 7, 5, 0 }));
    sortedWords.sort();
    EXPECT_EQ(sortedWords, words("0,1,2,3,4,5,6,7"));
    // Entry "4" holds 300, the largest value, so it is found at row 0 after the sort.
    EXPECT_EQ(findTrendWord(table, QStringLiteral("4")), 0);

    TrendTable single;
    single.periodCount = 2;
    single.entries = { entry(QStringLiteral("ALONE"), {}, { 1, 2 }) };
    // A one-entry table sorts without change.
    sortByPeriod(single, 0);
    EXPECT_EQ(single.entries[0].word, QStringLiteral("ALONE"));
}

} // namespace
