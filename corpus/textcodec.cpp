/*
 * Turns source and corpus bytes into QString. decodeUtf8 fills a string sized to the input,
 * copying ASCII runs eight bytes at a time and decoding well-formed sequences by hand; at the
 * first sequence it rejects, it drops that work and decodes the whole input with
 * QString::fromUtf8. decodeSourceText chooses Windows-1252, a 7-bit pass or decodeUtf8.
 * sourceEncodingName and parseSourceEncoding map the enum to names and back, though "UTF16" is
 * never parsed.
 */
#include "corpus/textcodec.h"

#include "app/windows1252.h"

#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>

namespace {

// Eight bytes to eight UTF-16 units.
inline void widenEight(const unsigned char *in, char16_t *out)
{
#ifdef __SSE2__
    // The eight bytes are loaded into the low half and interleaved with zero bytes, so each
    // becomes a zero-extended 16-bit unit, stored unaligned.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
    for (int k = 0; k < 8; ++k)
        out[k] = in[k];
#endif
}

} // namespace

QString decodeUtf8(QByteArrayView bytes)
{
    // No sequence yields more UTF-16 units than it has bytes (one, two or three bytes give one
    // unit, four give two), so out never passes the string's end.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = first;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = in + bytes.size();
    auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (in < end) {
        // Runs of ASCII, eight bytes at a time; the ASCII bytes before a non-ASCII one are
        // copied at once too, since accented text has one every few words.
        // (All eight are widened even when fewer are kept: the output never runs ahead of the
        // input, so the eight units fit, and the extra ones are overwritten next.)
        while (end - in >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in, 8);
            widenEight(in, out);
            // A byte is non-ASCII only when its top bit is set, so any nonzero result marks one
            // among the eight.
            const std::uint64_t high = chunk & 0x8080808080808080ULL;
            if (high) {
                if constexpr (std::endian::native == std::endian::little) {
                    // On little-endian the first byte in memory is the lowest of chunk: with the
                    // first non-ASCII byte at index 3, bit 31 is the lowest set, countr_zero gives
                    // 31 and ascii is 3. Other byte orders skip nothing here and go byte by byte.
                    const int ascii = std::countr_zero(high) / 8;
                    in += ascii;
                    out += ascii;
                }
                break;
            }
            in += 8;
            out += 8;
        }
        if (in == end)
            break;
        const unsigned char lead = *in;
        const qsizetype left = end - in;
        if (lead < 0x80) {
            *out++ = lead;
            ++in;
            continue;
        }
        // 0xC0 and 0xC1 are excluded because they could only encode values below 0x80. For
        // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(in[1])) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && continuation(in[1]) && continuation(in[2])) {
            const char16_t ch = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            // Overlong forms below U+0800 and encoded surrogates fail here and fall through to the
            // fallback.
            if (ch >= 0x800 && (ch < 0xD800 || ch > 0xDFFF)) {
                *out++ = ch;
                in += 3;
                continue;
            }
        }
        if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && continuation(in[1]) && continuation(in[2])
            && continuation(in[3])) {
            const char32_t ch = ((lead & 0x07) << 18) | ((in[1] & 0x3F) << 12) | ((in[2] & 0x3F) << 6) | (in[3] & 0x3F);
            // Lead 0xF0 can encode values below 0x10000 and lead 0xF4 values above 0x10FFFF; both
            // are rejected.
            if (ch >= 0x10000 && ch <= 0x10FFFF) {
                *out++ = QChar::highSurrogate(ch);
                *out++ = QChar::lowSurrogate(ch);
                in += 4;
                continue;
            }
        }
        // Invalid or truncated: Qt's decoder places the replacement characters.
        QString decoded = QString::fromUtf8(bytes);
        // If Qt's decoder dropped a leading U+FEFF, it is put back, so both paths keep the mark.
        if (bytes.startsWith("\xEF\xBB\xBF") && !decoded.startsWith(QChar(0xFEFF)))
            decoded.prepend(QChar(0xFEFF));
        return decoded;
    }
    // Shrinks the string to the units actually written.
    text.truncate(out - first);
    return text;
}

QString sourceEncodingName(SourceEncoding encoding)
{
    switch (encoding) {
    case SourceEncoding::Ansi:
        return QStringLiteral("ANSI");
    case SourceEncoding::Ascii:
        return QStringLiteral("ASCII");
    case SourceEncoding::Utf16:
        return QStringLiteral("UTF16");
    case SourceEncoding::Utf8:
        break;
    }
    // Reached by Utf8 and by any value outside the listed enumerators.
    return QStringLiteral("UTF8");
}

bool parseSourceEncoding(const QString &name, SourceEncoding &encoding)
{
    // Utf16 is not a candidate, so "UTF16" returns false.
    for (SourceEncoding candidate : {SourceEncoding::Ansi, SourceEncoding::Ascii, SourceEncoding::Utf8}) {
        if (name.compare(sourceEncodingName(candidate), Qt::CaseInsensitive) == 0) {
            encoding = candidate;
            return true;
        }
    }
    return false;
}

qsizetype byteOrderMarkLength(QByteArrayView start)
{
    // Only the UTF-8 mark is recognised, so UTF-16 marks give 0.
    return start.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QString decodeSourceText(QByteArrayView bytes, SourceEncoding encoding)
{
    switch (encoding) {
    case SourceEncoding::Ansi:
        return decodeWindows1252(bytes);
    case SourceEncoding::Ascii: {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // Each byte maps to exactly one unit, so the input index is also the output index.
            text[i] = byte < 0x80 ? QChar(char16_t(byte)) : QChar(QChar::ReplacementCharacter);
        }
        return text;
    }
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf16:
        break;
    }
    // Utf16 pieces are decoded as UTF-8 as well.
    return decodeUtf8(bytes);
}
