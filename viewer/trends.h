// What the trends page computes over the trend table: the ESV masks of a period count, the
// listing of emergent, stable, declining, fluctuating or all descriptors under the soft or
// hard filter, the search for descriptors of similar profile, and the sort by one period.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "viewer/dynamicsfile.h"

// Letters of the trend types, as the attribute letters of the dynamics file name them.
enum class TrendType : char { Emergent = 'E', Stable = 'S', Declining = 'V', Fluctuating = 'F', All = 'T' };

// Soft: any number of changes inside the "X" zone; hard: at most one.
enum class FilterType { Soft, Hard };

struct MaskLists
{
    QStringList emergent;
    QStringList stable;
    QStringList declining;
};
// The masks offered for `periodCount` periods; empty lists from 8 periods on.
MaskLists esvMasks(int periodCount);

// The masks in use, one per list; an empty one is missing.
struct CurrentMasks
{
    QString emergent;
    QString stable;
    QString declining;
};

// Whether a profile of "0" and "1" fits a mask of "0", "1" and "X" of the same length.
bool profileMatches(const QString &profile, const QString &mask, FilterType filter);

struct TrendListing
{
    QString warning;         // set when the mask of the type is missing or of the wrong length
    std::vector<int> rows;   // positions in the trend table, in table order
};
TrendListing listByType(const TrendTable &table, TrendType type, const CurrentMasks &masks, FilterType filter);

// The descriptors whose every step between consecutive periods lies within `tolerancePercent`
// of the reference's step: the reference first, then the others in table order.
std::vector<int> similarProfiles(const TrendTable &table, int reference, int tolerancePercent);

// Reorders the table by decreasing value in period `period` (0-based), in place; entries of
// equal value may change places, as the shell sort leaves them.
void sortByPeriod(TrendTable &table, int period);

// The positions of the `count` descriptors with the largest sum of values over the periods,
// in table order (equal sums keep the earlier entry).
std::vector<int> strongestDescriptors(const TrendTable &table, int count);

// The position of `word` in the table (letters compared without regard to case), or -1.
int findTrendWord(const TrendTable &table, const QString &word);
