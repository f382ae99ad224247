/*
 * Classifies the descriptors of the trend table by matching each profile of 0s and 1s against the
 * current emergent, stable and declining masks, or by the attribute letter an entry carries.
 * profileMatches checks the fixed mask positions and, under the hard filter, lets each run of X
 * hold at most one change. listByType first makes sure the mask of its type is present and of the
 * right length. The other functions find rows of similar steps, rank rows by their summed values,
 * sort the table by one period and look up a word.
 */
#include "viewer/trends.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "app/vxglobal.h"

namespace {

QStringList masks(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

// Inside one run of "X" starting at `start` and ending before `end`, the profile may change
// value once. With nothing before the run, its first position is that change.
bool atMostOneChange(const QString &profile, qsizetype start, qsizetype end)
{
    // Starting at position 0 there is nothing before the run, so its first character becomes the
    // reference and the one allowed change is already spent. Example: profile "0110" under mask
    // "0XX0" compares positions 1 and 2 with '0': the '1' at 1 is the single change and the '1' at
    // 2 matches it, so the result is true. "0100" changes again at position 2, so it fails.
    bool changed = start == 0;
    QChar reference = start == 0 ? profile[0] : profile[start - 1];
    for (qsizetype i = start; i < end; ++i) {
        if (profile[i] == reference)
            continue;
        if (changed)
            return false;
        changed = true;
        reference = profile[i];
    }
    return true;
}

// Fluctuating and All fall through to the declining mask here, but isListed settles both types
// before it calls this.
const QString &maskOfType(const CurrentMasks &current, TrendType type)
{
    switch (type) {
    case TrendType::Emergent:
        return current.emergent;
    case TrendType::Stable:
        return current.stable;
    default:
        return current.declining;
    }
}

QString maskWarning(const QString &mask, int periodCount)
{
    QString warning;
    // An empty mask gets both texts, the missing-mask one followed by a blank line, because a
    // length of 0 also differs from any positive period count.
    if (mask.isEmpty())
        warning = translateText(QStringLiteral("Les masque de filtrage ne sont pas définis")) + QStringLiteral("\n\n");
    if (mask.size() != periodCount)
        warning += translateText(QStringLiteral("Le masque est incorrect en nombre de caractères"));
    return warning;
}

bool isListed(const TVisuMot &entry, TrendType type, const QString &profile, const CurrentMasks &current,
              FilterType filter)
{
    if (type == TrendType::All)
        return true;
    // An entry with an attribute letter is classed by that letter alone, whatever its profile.
    // Only entries without one are tested against the masks.
    if (!entry.attribute.isNull())
        return entry.attribute == QChar::fromLatin1(char(type));
    if (type != TrendType::Fluctuating)
        return profileMatches(profile, maskOfType(current, type), filter);
    // Fluctuating means matching none of the three current masks. An empty mask matches nothing,
    // so when all three are empty every entry without an attribute is fluctuating.
    return !profileMatches(profile, current.emergent, filter) && !profileMatches(profile, current.stable, filter)
           && !profileMatches(profile, current.declining, filter);
}

} // namespace

MaskLists esvMasks(int periodCount)
{
    // Any count other than 2 to 7 returns three empty lists.
    switch (periodCount) {
    case 2:
        return { masks({ "01" }), masks({ "11" }), masks({ "10" }) };
    case 3:
        return { masks({ "0X1", "001", "011" }), masks({ "111" }), masks({ "1X0", "100", "110" }) };
    case 4:
        return { masks({ "0XX1", "0001", "0011", "0111" }), masks({ "1111" }), masks({ "1XX0", "1000", "1100", "1110" }) };
    case 5:
        return { masks({ "000X1", "00XX1", "0XXX1", "00X11", "0XX11", "0X111", "00001", "00011", "00111", "01111" }),
                 masks({ "11111" }),
                 masks({ "1XXX0", "11X00", "111X0", "11XX0", "1X000", "1XX00", "11110", "11100", "11000", "10000" }) };
    case 6:
        return { masks({ "00XX11", "0XXXX1" }), masks({ "111111" }), masks({ "11XX00", "1XXXX0" }) };
    case 7:
        return { masks({ "000X111", "00XXX11", "0XXXXX1" }), masks({ "1111111" }),
                 masks({ "111X000", "11XXX00", "1XXXXX0" }) };
    default:
        return {};
    }
}

bool profileMatches(const QString &profile, const QString &mask, FilterType filter)
{
    if (mask.isEmpty() || profile.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i)
        if (mask[i] != u'X' && mask[i] != profile[i])
            return false;
    if (filter == FilterType::Soft)
        return true;
    // The soft filter accepted above. Here each maximal run of X is handed to atMostOneChange.
    // Example: "0101" under "0XX1" passes the fixed ends but changes at position 1 and again at 2,
    // so it is rejected. "0011" changes once and passes.
    for (qsizetype start = 0; start < mask.size();) {
        if (mask[start] != u'X') {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < mask.size() && mask[end] == u'X')
            ++end;
        if (!atMostOneChange(profile, start, end))
            return false;
        start = end;
    }
    return true;
}

TrendListing listByType(const TrendTable &table, TrendType type, const CurrentMasks &current, FilterType filter)
{
    TrendListing listing;
    // Only the three mask-based types check their mask. When there is a warning, the listing has
    // no rows.
    if (type == TrendType::Emergent || type == TrendType::Stable || type == TrendType::Declining) {
        listing.warning = maskWarning(maskOfType(current, type), table.periodCount);
        if (!listing.warning.isEmpty())
            return listing;
    }
    for (int row = 0; row < int(table.entries.size()); ++row) {
        const TVisuMot &entry = table.entries[row];
        if (isListed(entry, type, entry.profile(table.periodCount), current, filter))
            listing.rows.push_back(row);
    }
    return listing;
}

std::vector<int> similarProfiles(const TrendTable &table, int reference, int tolerancePercent)
{
    std::vector<int> rows;
    // A reference out of range gives an empty list, without even the reference itself.
    if (reference < 0 || reference >= int(table.entries.size()))
        return rows;
    const int n = table.periodCount;
    // The allowed range of every step, computed on whole percents so that the ends stay exact
    // for whole values: a step e admits e(1 - s) .. e(1 + s), ordered.
    std::vector<std::pair<double, double>> ranges;
    const TVisuMot &model = table.entries[reference];
    for (int k = 1; k < n; ++k) {
        const double step = model.values[k] - model.values[k - 1];
        const double narrow = step * (100 - tolerancePercent) / 100.0;
        const double wide = step * (100 + tolerancePercent) / 100.0;
        // Ordering the two ends keeps falling steps correct. Example: a step of 10 at 20% allows 8
        // to 12. A step of -10 gives -8 and -12, stored as -12 to -8. A flat step allows exactly 0
        // only.
        ranges.emplace_back(std::min(narrow, wide), std::max(narrow, wide));
    }
    rows.push_back(reference);
    for (int row = 0; row < int(table.entries.size()); ++row) {
        if (row == reference)
            continue;
        const TVisuMot &entry = table.entries[row];
        bool similar = true;
        // The loop stops at the first step outside its range. With a single period there are no
        // steps, so every row counts as similar.
        for (int k = 1; k < n && similar; ++k) {
            const double step = entry.values[k] - entry.values[k - 1];
            similar = step >= ranges[k - 1].first && step <= ranges[k - 1].second;
        }
        if (similar)
            rows.push_back(row);
    }
    return rows;
}

void sortByPeriod(TrendTable &table, int period)
{
    std::vector<TVisuMot> &entries = table.entries;
    const int last = int(entries.size()) - 1;
    // Nothing is done with fewer than two entries or with a period outside the stored values.
    if (last < 1 || period < 0 || period >= kMaxTrendPeriods)
        return;
    // This is a shell sort whose gaps halve from half the last index down to 1. A pair is swapped
    // while the earlier value is smaller, so the largest values end up first. With 5 entries the
    // gaps are 2, then 1.
    for (int gap = std::max(1, last / 2); gap > 0; gap /= 2)
        for (int i = gap; i <= last; ++i)
            for (int j = i - gap; j >= 0 && entries[j].values[period] < entries[j + gap].values[period]; j -= gap)
                std::swap(entries[j], entries[j + gap]);
}

int findTrendWord(const TrendTable &table, const QString &word)
{
    for (int row = 0; row < int(table.entries.size()); ++row)
        if (table.entries[row].word.compare(word.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

std::vector<int> strongestDescriptors(const TrendTable &table, int count)
{
    std::vector<std::pair<double, int>> sums;
    for (std::size_t row = 0; row < table.entries.size(); ++row) {
        const auto &values = table.entries[row].values;
        sums.emplace_back(std::accumulate(values.begin(), values.begin() + table.periodCount, 0.0), int(row));
    }
    // stable_sort on decreasing sums keeps the earlier row ahead when sums are equal.
    std::stable_sort(sums.begin(), sums.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<int> rows;
    for (std::size_t i = 0; i < sums.size() && int(i) < count; ++i)
        rows.push_back(sums[i].second);
    // The chosen rows are returned in table order, not by strength. A count of 0 or less gives
    // none.
    std::sort(rows.begin(), rows.end());
    return rows;
}
