#include "process/occurrences.h"

#include <cfenv>
#include <cmath>

QStringView descriptorKeyView(QStringView occurrence)
{
    if (occurrence.size() <= kDescriptorLength)
        return occurrence;
    qsizetype end = 0;
    for (int codePoints = 0; codePoints < kDescriptorLength && end < occurrence.size(); ++codePoints) {
        const bool pair = occurrence[end].isHighSurrogate() && end + 1 < occurrence.size()
                          && occurrence[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return occurrence.first(end);
}

QString descriptorKey(QStringView occurrence)
{
    return descriptorKeyView(occurrence).toString();
}

QString withoutClosingSemicolon(const QString &descriptor)
{
    return descriptor.endsWith(u';') ? descriptor.chopped(1) : descriptor;
}

int64_t roundHalfEven(long double value)
{
    // Called for every candidate pair: the library's rounding of an extended value is slow, so
    // the usual case (0 <= value < 2^62) is rounded here. The integer part converts exactly and
    // the fraction left is exact (the two lie within 1 of each other).
    if (value >= 0 && value < 0x1p62L) {
        int64_t whole = static_cast<int64_t>(value);
        const long double fraction = value - static_cast<long double>(whole);
        if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0))
            ++whole;
        return whole;
    }
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<int64_t>(std::nearbyint(value));
}

int32_t associationCoefficient(int32_t cooc, int32_t freqI, int32_t freqJ)
{
    // The square is exact in double for any 32-bit count (a 32-bit product would overflow
    // beyond 46,340 co-occurrences).
    const double square = static_cast<double>(cooc) * static_cast<double>(cooc);
    const double byI = square / static_cast<double>(freqI);
    const double byJ = byI / static_cast<double>(freqJ);
    return static_cast<int32_t>(roundHalfEven(static_cast<long double>(byJ) * 1000.0L));
}

int32_t autoMinOccurrences(int32_t documentCount)
{
    return documentCount >= 200 ? documentCount / 100 : 2;
}

int32_t autoMinCooccurrences(int32_t documentCount)
{
    return documentCount >= 250 ? (documentCount - 50) / 100 : 2;
}

QString fixedNumber(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}
