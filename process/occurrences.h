// How a field of descriptors is cut into occurrences, and the small numeric rules that every
// stage of a co-word run shares (rounding, the association coefficient).
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

constexpr int kDescriptorLength = 80;   // characters (code points) kept of a descriptor text

// Calls `take(QStringView occurrence)` for every occurrence of an index field value: each piece
// closed by ";" (the ";" kept), trimmed of characters at or below the space; CR LF pairs are
// deleted first and text after the last ";" is ignored.
template<typename Take>
void forEachOccurrence(QStringView fieldText, Take &&take)
{
    QString joined;
    if (fieldText.contains(u'\r')) {
        joined = fieldText.toString();
        joined.remove(QStringLiteral("\r\n"));
        fieldText = joined;
    }
    qsizetype start = 0;
    const qsizetype size = fieldText.size();
    for (qsizetype pos = 0; pos < size; ++pos) {
        if (fieldText[pos] != u';')
            continue;
        qsizetype first = start;
        qsizetype last = pos;   // the ";" itself is never trimmed away
        while (first < last && fieldText[first].unicode() <= ' ')
            ++first;
        take(fieldText.sliced(first, last - first + 1));
        start = pos + 1;
    }
}

// The descriptor text of an occurrence: its first 80 code points. Dictionary entries and every
// look-up use the same cut, so a long occurrence still finds its descriptor.
QString descriptorKey(QStringView occurrence);
QStringView descriptorKeyView(QStringView occurrence);

// A descriptor text as displayed: without its closing ";" (a text cut at 80 characters has
// lost that ";" and keeps all its characters).
QString withoutClosingSemicolon(const QString &descriptor);

// Round-half-to-even of an extended-precision value.
int64_t roundHalfEven(long double value);

// eij = Round(((cooc * cooc) / freq_i) / freq_j * 1000): quotients in double, the product by
// 1000 in extended precision.
int32_t associationCoefficient(int32_t cooc, int32_t freqI, int32_t freqJ);

// Minimum occurrences and co-occurrences of mode "auto" for a corpus of D documents.
int32_t autoMinOccurrences(int32_t documentCount);
int32_t autoMinCooccurrences(int32_t documentCount);

// Numbers written as text in result files and logbooks: "." as decimal separator always.
QString fixedNumber(double value, int decimals);
