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
