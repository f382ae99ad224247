/*
 * Converts between Windows-1252 bytes and UTF-16, using the fixed table below for codes 0x80 to
 * 0x9F and the same value everywhere else. For whole files, it chooses between this code page and
 * UTF-8. Decoding never fails and gives one character per byte; encoding gives one byte per UTF-16
 * unit.
 */
#include "app/windows1252.h"

// Codes 0x80 to 0x9F; every other code maps to the same Unicode value (Latin-1).
static constexpr char16_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char16_t windows1252ToUnicode(unsigned char code)
{
    return (code >= 0x80 && code <= 0x9F) ? kHighControls[code - 0x80] : char16_t(code);
}

int unicodeToWindows1252(char16_t ch)
{
    // Only these ranges map to themselves; any other character needs a search of the 32 table
    // entries. U+FFFD is excluded from that search, so the holes never encode.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == ch && ch != 0xFFFD)
            return 0x80 + i;
    }
    return -1;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray encodeWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = unicodeToWindows1252(text[i].unicode());
        // Each UTF-16 unit is converted alone, and the output has exactly as many bytes as the
        // text has units.
        bytes[i] = code < 0 ? '?' : char(code);
    }
    return bytes;
}

bool fitsWindows1252(QStringView text)
{
    for (QChar ch : text) {
        if (unicodeToWindows1252(ch.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray encodeSingleByteText(QStringView text)
{
    if (fitsWindows1252(text))
        return encodeWindows1252(text);
    // The UTF-8 branch begins with the same three bytes that decodeSingleByteText tests for.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString decodeSingleByteText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    return decodeWindows1252(bytes);
}
