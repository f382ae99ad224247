#include "extract/normalise.h"

#include <QChar>
#include <array>
#include <memory>

namespace {

// The accented Latin-1 letters fold onto their base letter; everything else takes its simple
// upper-case form, so one character always gives one character.
char16_t computeNormalisedChar(char16_t ch)
{
    if (ch >= u'a' && ch <= u'z')
        return char16_t(ch - 32);
    if (ch < 0xC0 || ch > 0xFF) {
        if (ch < 0x80)
            return ch;
        if (ch == 0xB5)   // the micro sign has no upper case in the single-byte code page
            return ch;
        const char16_t upper = QChar(ch).toUpper().unicode();
        return (upper >= u'a' && upper <= u'z') ? char16_t(upper - 32) : upper;
    }
    const char16_t base = (ch >= 0xE0 && ch != 0xF7) ? char16_t(ch - 0x20) : ch;   // à..þ -> À..Þ
    if (base >= 0xC0 && base <= 0xC6)
        return u'A';
    if (base >= 0xC8 && base <= 0xCB)
        return u'E';
    if (base >= 0xCC && base <= 0xCF)
        return u'I';
    if (base == 0xD1)
        return u'N';
    if ((base >= 0xD2 && base <= 0xD6) || base == 0xD8)
        return u'O';
    if (base >= 0xD9 && base <= 0xDC)
        return u'U';
    if (base == 0xDD)
        return u'Y';
    if (base == 0xC7)
        return u'C';
    if (ch == 0xD0)   // only the capital eth is in the table; the small one just goes upper
        return u'D';
    const char16_t upper = QChar(ch).toUpper().unicode();
    return upper;
}

const std::array<char16_t, 65536> &normalisedTable()
{
    static const std::unique_ptr<std::array<char16_t, 65536>> table = [] {
        auto built = std::make_unique<std::array<char16_t, 65536>>();
        for (unsigned code = 0; code < 65536; ++code)
            (*built)[code] = computeNormalisedChar(char16_t(code));
        return built;
    }();
    return *table;
}

} // namespace

char16_t normalisedChar(char16_t ch)
{
    return normalisedTable()[ch];
}

void normaliseInPlace(QString &text)
{
    const auto &table = normalisedTable();
    char16_t *data = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i)
        data[i] = table[data[i]];
}

QString normalise(QStringView text)
{
    QString result = text.toString();
    normaliseInPlace(result);
    return result;
}

QString upperAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &ch : result)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - 32);
    return result;
}

QString lowerAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &ch : result)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return result;
}
