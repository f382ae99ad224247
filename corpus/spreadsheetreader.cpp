// Workbook reading for the spreadsheet converter: ".xls" through libfreexl, ".xlsx" and
// ".ods" through libzip and QXmlStreamReader. Every cell becomes the text the spreadsheet
// shows: strings as they are, numbers and dates through their number format.
#include "corpus/spreadsheetreader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <memory>
#include <freexl.h>
#include <zip.h>

#include "app/childprocess.h"
#include "app/vxglobal.h"

namespace {

// The largest sheet a spreadsheet program opens; repeated rows or cells never go beyond it.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// How dates, date-times and times show when the workbook does not say (".xls" cells, the
// locale-dependent built-in formats of ".xlsx").
const QString kDefaultDateFormat = QStringLiteral("dd/mm/yyyy");
const QString kDefaultDateTimeFormat = QStringLiteral("dd/mm/yyyy hh:mm");
const QString kDefaultTimeFormat = QStringLiteral("hh:mm:ss");

// ---------------------------------------------------------------------------------------
// Number formats

// What a spreadsheet shows for a value that is no number (infinite, not a number).
const QString kNotANumber = QStringLiteral("#NUM!");

// The last serial day a spreadsheet shows as a date: 31 December 9999.
constexpr double kLastDateSerial = 2958466.0;

// An integral value below 10^15 in magnitude prints without a point: 42.0 gives "42". Anything
// else uses 15 significant digits with an upper-case exponent: 0.1 + 0.2 gives "0.3", and 1e20
// gives "1E+20".
QString generalNumber(double value)
{
    if (!std::isfinite(value))
        return kNotANumber;
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15).toUpper();
}

// The sections of a format code, split at ';' outside quotes, brackets and escapes.
QStringList formatSections(const QString &code)
{
    // Splits only at ';' outside quotes and brackets: 0;"a;b" gives the two sections "0" and "a;b"
    // with its quotes kept. A trailing ';' gives an empty last section.
    QStringList sections;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        // A backslash copies itself and the next character together, so an escaped ';' or '"'
        // neither splits the code nor toggles quoting.
        if (ch == u'\\' && !quoted && i + 1 < code.size()) {
            current += ch;
            current += code[++i];
            continue;
        }
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == u'[')
            ++bracket;
        else if (!quoted && ch == u']')
            bracket = qMax(0, bracket - 1);
        else if (!quoted && bracket == 0 && ch == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    sections << current;
    return sections;
}

// One piece of a format section: a literal text or a run of format characters.
struct FormatToken
{
    bool literal;
    QString text;
};

// Splits a section into literals ("...", \x, _x, [$sym-409], other punctuation) and format
// characters; colour and condition brackets and fill characters ("*x") disappear.
QList<FormatToken> tokenizeSection(const QString &section)
{
    // Characters outside this set become literal text, including '%', spaces and parentheses. 'E'
    // and 'e' count as format characters only before '+' or '-'.
    static const QString formatChars = QStringLiteral("0#?.,yYmMdDhHsSaApP/@:");
    QList<FormatToken> tokens;
    // Both adders merge with a previous token of the same kind, so tokens alternate: 0.00" kg"
    // gives the format "0.00" and then the literal " kg".
    auto addLiteral = [&tokens](const QString &text) {
        if (!tokens.isEmpty() && tokens.last().literal)
            tokens.last().text += text;
        else
            tokens.append({true, text});
    };
    auto addFormat = [&tokens](QChar ch) {
        if (!tokens.isEmpty() && !tokens.last().literal)
            tokens.last().text += ch;
        else
            tokens.append({false, QString(ch)});
    };
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        // An unclosed quote takes the rest of the section as literal text and ends the scan.
        if (ch == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            addLiteral(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (ch == u'\\' && i + 1 < section.size()) {
            addLiteral(QString(section[++i]));
        } else if (ch == u'_' && i + 1 < section.size()) {
            addLiteral(QStringLiteral(" "));
            ++i;
        } else if (ch == u'*' && i + 1 < section.size()) {
            ++i;
        } else if (ch == u'[') {
            const int end = section.indexOf(u']', i + 1);
            const QString inside = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
            // "[$€-ab]" gives the literal "€", the text before the first '-'. "[h]", "[mm]" and
            // "[ss]" lose their brackets and merge into the surrounding format token, so
            // "[h]:mm:ss" reads like "h:mm:ss". Colour and condition brackets leave nothing.
            if (inside.startsWith(u'$'))
                addLiteral(inside.mid(1).section(u'-', 0, 0));
            else if (QStringLiteral("hHmMsS").contains(inside.left(1)))
                for (const QChar c : inside)   // elapsed time: [h], [mm], [ss]
                    addFormat(c);
        } else if ((ch == u'E' || ch == u'e') && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            addFormat(ch);   // scientific notation: the exponent sign belongs to the placeholders
            addFormat(section[++i]);
        } else if (formatChars.contains(ch)) {
            addFormat(ch);
        } else {
            addLiteral(QString(ch));
        }
    }
    return tokens;
}

// A date has a y, d, h, s or m among its format characters and no 0, # or ?. So "dd/mm/yyyy" and
// "mm:ss" are dates, while "0.00" and "@" are not. Letters in quotes or after a backslash are
// literals and do not count.
bool isDateSection(const QList<FormatToken> &tokens)
{
    bool hasDigitPlaceholder = false;
    bool hasDatePart = false;
    for (const FormatToken &token : tokens) {
        if (token.literal)
            continue;
        for (const QChar ch : token.text) {
            const QChar lower = ch.toLower();
            if (ch == u'0' || ch == u'#' || ch == u'?')
                hasDigitPlaceholder = true;
            if (lower == u'y' || lower == u'd' || lower == u'h' || lower == u's' || lower == u'm')
                hasDatePart = true;
        }
    }
    return hasDatePart && !hasDigitPlaceholder;
}

// The whole part counts days and the fraction rounds to whole seconds: 1.75 gives one day plus
// 64,800 seconds (18:00:00). A fraction that rounds to 86,400 seconds, as in 2.9999999, becomes
// 00:00:00 of the next day.
QDateTime serialToDateTime(double serial, bool date1904)
{
    double days = std::floor(serial);
    qint64 seconds = qRound64((serial - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    // The 1900 system counts a 29 February 1900 that never was: serials below 61 sit one day later.
    QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    return QDateTime(base.addDays(static_cast<qint64>(days)), QTime(0, 0).addSecs(seconds));
}

// The date and time units of a date section, one letter per run ("dd/mm/yyyy hh:mm" gives
// "dmyhm"), for telling minutes from months by their neighbours.
QString dateUnits(const QList<FormatToken> &tokens)
{
    // "am/pm" and "a/p" are removed first so their letters add no unit. A letter equal to the one
    // just before it adds nothing, and other characters are skipped. "h:mm AM/PM" gives "hm" and
    // "mm:ss" gives "ms". Runs must be counted the same way as in formatDateSection.
    QString units;
    for (const FormatToken &token : tokens) {
        if (token.literal)
            continue;
        QString text = token.text.toLower();
        text.remove(QLatin1String("am/pm")).remove(QLatin1String("a/p"));
        for (int i = 0; i < text.size(); ++i)
            if (QStringLiteral("ymdhs").contains(text[i]) && (i == 0 || text[i - 1] != text[i]))
                units += text[i];
    }
    return units;
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// unitIndex advances once per y, m, d, h or s run, in step with dateUnits, so units[unitIndex] is
// the run being written. With "dd/mm/yyyy hh:mm" (units "dmyhm"), the first "mm" sits between d
// and y and is the month; the second follows h and is minutes. Names come from the C locale, so
// they are English.
QString formatDateSection(double serial, const QList<FormatToken> &tokens, bool date1904)
{
    const QDateTime when = serialToDateTime(serial, date1904);
    const QDate date = when.date();
    const QTime time = when.time();
    const QLocale english = QLocale::c();
    const QString units = dateUnits(tokens);
    QString pattern;
    for (const FormatToken &token : tokens)
        pattern += token.literal ? QString() : token.text;
    // An AM/PM or A/P marker anywhere in the section makes every hour twelve-hour: hour 0 shows as
    // 12 and hour 13 as 1.
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);

    QString out;
    int unitIndex = -1;   // position of the current unit in `units`
    for (const FormatToken &token : tokens) {
        if (token.literal) {
            out += token.text;
            continue;
        }
        const QString &text = token.text;
        for (int i = 0; i < text.size();) {
            if (text.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 5;
                continue;
            }
            if (text.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
                i += 3;
                continue;
            }
            // A run is the longest stretch of one letter, ignoring case, so "Mmm" is a
            // three-letter month.
            const QChar unit = text[i].toLower();
            int run = 1;
            while (i + run < text.size() && text[i + run].toLower() == unit)
                ++run;
            i += run;
            if (!QStringLiteral("ymdhs").contains(unit)) {
                // Other characters, such as "/", ":" or a lone "a", are copied unchanged and do
                // not move unitIndex.
                out += text.mid(i - run, run);   // separators such as "/", ":", "-", "."
                continue;
            }
            ++unitIndex;
            if (unit == u'y') {
                // One or two y give the last two digits with a leading zero; three or more give
                // the whole year.
                out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            } else if (unit == u'm') {
                // Minutes when hours come just before or seconds just after, else the month.
                const bool minutes = (unitIndex > 0 && units[unitIndex - 1] == u'h')
                                     || (unitIndex + 1 < units.size() && units[unitIndex + 1] == u's');
                // As minutes, "m" gives 5 and "mm" gives 05. As a month, three letters give the
                // short name and four or more the long name.
                if (minutes)
                    out += run >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
                else if (run >= 4)
                    out += english.monthName(date.month(), QLocale::LongFormat);
                else if (run == 3)
                    out += english.monthName(date.month(), QLocale::ShortFormat);
                else
                    out += run == 2 ? twoDigits(date.month()) : QString::number(date.month());
            } else if (unit == u'd') {
                // Three or more d name the weekday; one or two give the day of the month.
                if (run >= 4)
                    out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
                else if (run == 3)
                    out += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
                else
                    out += run == 2 ? twoDigits(date.day()) : QString::number(date.day());
            } else if (unit == u'h') {
                int hour = time.hour();
                if (twelveHour)
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                out += run >= 2 ? twoDigits(hour) : QString::number(hour);
            } else {
                // Only s reaches this branch. Seconds are whole because serialToDateTime rounded
                // them.
                out += run >= 2 ? twoDigits(time.second()) : QString::number(time.second());
            }
        }
    }
    return out;
}

// A comma goes before each position whose distance from the end is a multiple of three: "1234567"
// gives "1,234,567". Three digits or fewer come back unchanged. Input holds only digits, since
// formatSpreadsheetNumber passes the absolute value.
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// A numeric section: literal text around one block of placeholders ("#,##0.00", "0%", "0.00E+00").
QString formatNumberSection(double value, const QList<FormatToken> &tokens)
{
    // Literals before the first format run form the prefix, and that run forms the core.
    // Everything after the first literal following the core goes to the suffix as text, format
    // characters included. "$"#,##0.00" kg" gives prefix "$", core "#,##0.00" and suffix " kg".
    QString prefix, core, suffix;
    bool coreDone = false;
    for (const FormatToken &token : tokens) {
        if (token.literal || coreDone) {
            (core.isEmpty() ? prefix : suffix) += token.text;
            if (!core.isEmpty() && token.literal)
                coreDone = true;
            continue;
        }
        core += token.text;
    }
    // A text placeholder "@" or a fraction slash in the core falls back to generalNumber between
    // the same prefix and suffix.
    if (core.contains(u'@') || core.contains(u'/'))
        return prefix + generalNumber(value) + suffix;
    // A '%' anywhere in the literals multiplies by 100 once: 0.125 under "0.00%" gives "12.50%".
    if (prefix.contains(u'%') || suffix.contains(u'%'))
        value *= 100.0;
    // A section with no placeholders shows only its text and ignores the value: "-" in quotes
    // shows "-".
    if (core.isEmpty())
        return prefix + suffix;

    const int exponentAt = core.indexOf(u'E', 0, Qt::CaseInsensitive);
    QString mantissaCode = exponentAt >= 0 ? core.left(exponentAt) : core;
    const QString exponentCode = exponentAt >= 0 ? core.mid(exponentAt + 1) : QString();

    // Trailing commas scale by thousands.
    while (mantissaCode.endsWith(u',')) {
        mantissaCode.chop(1);
        value /= 1000.0;
    }
    const int point = mantissaCode.indexOf(u'.');
    const QString integerCode = point >= 0 ? mantissaCode.left(point) : mantissaCode;
    const QString decimalCode = point >= 0 ? mantissaCode.mid(point + 1) : QString();
    // "0.0#" shows at least one decimal and at most two. '?' counts toward the maximum like '#'.
    const int minDecimals = decimalCode.count(u'0');
    const int maxDecimals = decimalCode.count(u'0') + decimalCode.count(u'#') + decimalCode.count(u'?');
    const int minIntegerDigits = integerCode.count(u'0');
    const bool grouped = integerCode.contains(u',');

    if (!std::isfinite(value))   // a percentage or a scale that overflowed
        return kNotANumber;
    int exponent = 0;
    // Scales the value into [1, 10) and keeps the power: 12345 under "0.00E+00" becomes 1.2345,
    // exponent 4, shown as "1.23E+04". If rounding gives 10, as 9.996 does ("10.00"), the value is
    // divided again and the exponent raised, giving "1.00E+01". Zero keeps exponent 0.
    if (exponentAt >= 0 && value != 0.0) {
        exponent = static_cast<int>(std::floor(std::log10(value)));
        // In two halves: 10^-324 alone is zero and 10^308 is the largest power there is.
        value /= std::pow(10.0, exponent / 2);
        value /= std::pow(10.0, exponent - exponent / 2);
        if (QString::number(value, 'f', maxDecimals).startsWith(QLatin1String("10"))) {
            value /= 10.0;
            ++exponent;
        }
    }

    QString number = QString::number(value, 'f', maxDecimals);
    QString integerPart = number.section(u'.', 0, 0);
    QString decimalPart = number.section(u'.', 1);
    // Trailing zeros beyond the minimum are dropped: 2.5 under "0.0##" prints "2.500" and trims to
    // "2.5", while under "0.00" it stays "2.50".
    while (decimalPart.size() > minDecimals && decimalPart.endsWith(u'0'))
        decimalPart.chop(1);
    // Without an integer zero, a value below one loses its "0": 0.5 under "#.##" shows ".5".
    if (integerPart == QLatin1String("0") && minIntegerDigits == 0)
        integerPart.clear();
    // Zeros pad to the minimum integer digits: 7 under "000" shows "007".
    while (integerPart.size() < minIntegerDigits)
        integerPart.prepend(u'0');
    if (grouped)
        integerPart = groupThousands(integerPart);

    QString out = integerPart;
    // The point shows when decimals remain or are required. A code ending in a bare point keeps
    // it: 3 under "0." shows "3.". Under "#.##", a whole number shows no point: 3 gives "3".
    if (point >= 0 && (!decimalPart.isEmpty() || minDecimals > 0))
        out += u'.' + decimalPart;
    else if (point >= 0 && decimalCode.isEmpty())
        out += u'.';
    if (exponentAt >= 0) {
        const bool plus = exponentCode.startsWith(u'+');
        // The exponent has at least one digit, zero-padded to the number of 0s after E. A minus
        // shows for any negative exponent; a plus shows only with "E+". 0.00123 under "0.0E-0"
        // shows "1.2E-3".
        const int digits = qMax(1, static_cast<int>(exponentCode.count(u'0')));
        out += u'E';
        out += exponent < 0 ? QStringLiteral("-") : (plus ? QStringLiteral("+") : QString());
        out += QStringLiteral("%1").arg(std::abs(exponent), digits, 10, QLatin1Char('0'));
    }
    return prefix + out + suffix;
}

// ---------------------------------------------------------------------------------------
// Collecting cells into the used range

// Cells of the used range a conversion can hold in memory; a sheet beyond it is refused
// rather than exhausting the memory (a stray cell far away, repeated rows of a damaged file).
constexpr qint64 kMaxUsedRangeCells = 10'000'000;
// Characters of one cell and of the whole sheet once repeated rows, columns and shared
// strings are spelled out: a few bytes of a damaged file must not become gigabytes of text
// in memory and in the corpus.
constexpr qint64 kMaxCellCharacters = 1'000'000;
constexpr qint64 kMaxSheetCharacters = 256'000'000;

QString cellTooLongMessage()
{
    return translateFormat(QStringLiteral("Une cellule de la feuille dépasse %s caractères."),
                           QString::number(kMaxCellCharacters));
}

// Gathers non-empty cells in any order and makes them into a table spanning only the rows and
// columns they use. The first failed check records a refusal. After that every add is ignored and
// toTable returns the reason.
class CellCollector
{
public:
    void add(int row, int column, const QString &text)
    {
        // Empty texts are not stored and never widen the range, so a formatted but empty cell adds
        // no row or column. Negative coordinates from unreadable references are dropped the same
        // way.
        if (text.isEmpty() || row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns)
            return;
        if (!m_refusal.isEmpty())
            return;
        if (text.size() > kMaxCellCharacters) {
            m_refusal = cellTooLongMessage();
            return;
        }
        m_characters += text.size();
        if (m_characters > kMaxSheetCharacters) {
            m_refusal = translateFormat(QStringLiteral("La feuille dépasse %s caractères une fois ses répétitions comptées."),
                                        QString::number(kMaxSheetCharacters));
            return;
        }
        // New bounds are tested before being stored, so a refused cell leaves the range unchanged.
        // Cells at row 0, column 0 and at row 9,999, column 999 make 10,000 × 1,000 = 10,000,000
        // cells, still allowed; one more column makes 10,010,000 and refuses the sheet. The
        // product is taken in qint64.
        const int firstRow = qMin(m_firstRow, row), lastRow = qMax(m_lastRow, row);
        const int firstColumn = qMin(m_firstColumn, column), lastColumn = qMax(m_lastColumn, column);
        if (qint64(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1) > kMaxUsedRangeCells) {
            m_refusal = translateFormat(QStringLiteral("La zone utilisée de la feuille est trop grande (plus de %s cellules)."),
                                        QString::number(kMaxUsedRangeCells));
            return;
        }
        m_cells.append({row, column, text});
        m_firstRow = firstRow;
        m_lastRow = lastRow;
        m_firstColumn = firstColumn;
        m_lastColumn = lastColumn;
    }

    // Once true, further cells are ignored and the sheet will be refused: readers stop early.
    bool tooLarge() const { return !m_refusal.isEmpty(); }

    // Leading empty rows and columns disappear: cells only at B3 and D5 give three rows of three
    // columns, with B3 at [0][0]. Every row is full width, padded with empty strings. A cell added
    // twice keeps its last text. No cells gives an empty table and true.
    bool toTable(SpreadsheetTable &table, QString &error) const
    {
        table = SpreadsheetTable();
        if (tooLarge()) {
            error = m_refusal;
            return false;
        }
        if (m_cells.isEmpty())
            return true;
        const qint64 rowCount = m_lastRow - m_firstRow + 1;
        const qint64 columnCount = m_lastColumn - m_firstColumn + 1;
        table.columnCount = int(columnCount);
        const QStringList emptyRow(columnCount, QString());
        table.rows = QList<QStringList>(rowCount, emptyRow);
        for (const Cell &cell : m_cells)
            table.rows[cell.row - m_firstRow][cell.column - m_firstColumn] = cell.text;
        return true;
    }

private:
    struct Cell
    {
        int row;
        int column;
        QString text;
    };
    QList<Cell> m_cells;
    QString m_refusal;   // why the sheet is refused, once it is
    qint64 m_characters = 0;
    // The bounds start inverted, so the first accepted cell sets all four.
    int m_firstRow = kMaxRows, m_lastRow = -1, m_firstColumn = kMaxColumns, m_lastColumn = -1;
};

// ---------------------------------------------------------------------------------------
// ZIP entries as devices, so the XML parser streams them

// The unpacked size of one part of a workbook that is read at all; a few kilobytes of
// compressed repetitions must not become gigabytes of XML.
constexpr qint64 kMaxPartBytes = qint64(2) << 30;

// Streams one archive member to QXmlStreamReader. It opens only when zip_fopen found the member,
// so callers test isOpen(). An absent optional member then reads as nothing. The member handle is
// closed in the destructor.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(zip_t *archive, const char *name) : m_file(zip_fopen(archive, name, 0))
    {
        if (m_file)
            QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    // This workbook member unpacks to more than kMaxPartBytes: reading stopped there.
    bool oversized() const { return m_delivered > kMaxPartBytes; }

protected:
    // Counts the unpacked bytes delivered. The read that crosses kMaxPartBytes itself returns -1.
    // That stops the parser with an error, which xmlFailure reports as an oversized part.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (oversized())
            return -1;
        const zip_int64_t got = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (got > 0)
            m_delivered += got;
        return got < 0 || oversized() ? -1 : got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    qint64 m_delivered = 0;
};

class ZipArchive
{
public:
    // On failure handle() is null and error() holds the library's message. When the file's first
    // eight bytes match the signature compared here, the message is the password notice instead.
    // The archive is opened read-only and discarded on destruction, never written.
    explicit ZipArchive(const QString &path)
    {
        int errorCode = 0;
        m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
        if (!m_archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, errorCode);
            m_error = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            // A password-protected workbook is an encrypted compound file, not a ZIP archive.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
                m_error = QStringLiteral("the workbook is protected by a password");
        }
    }
    ~ZipArchive()
    {
        if (m_archive)
            zip_discard(m_archive);
    }
    zip_t *handle() const { return m_archive; }
    const QString &error() const { return m_error; }
    // True when a member of exactly this UTF-8 name exists; zip_name_locate gives -1 otherwise.
    bool has(const QString &name) const
    {
        return zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
    }

private:
    zip_t *m_archive = nullptr;
    QString m_error;
};

// An XML reader of a workbook part. Parts declare no entities of their own; one declared
// entity referenced many times would spell out gigabytes from a few kilobytes of the file, so
// no declared entity is expanded (the predefined ones, "&amp;" and the like, still are).
class PartXmlReader : public QXmlStreamReader
{
public:
    explicit PartXmlReader(QIODevice *device) : QXmlStreamReader(device) { setEntityExpansionLimit(0); }
};

// The parser only sees a failed read, so the cast is needed to tell an oversized member from
// malformed XML. Other devices give the part name and the parser's message.
QString xmlFailure(const QString &part, const QXmlStreamReader &xml)
{
    const auto *entry = dynamic_cast<const ZipEntryDevice *>(xml.device());
    if (entry && entry->oversized())
        return translateFormat(QStringLiteral("%s : la partie décompressée dépasse %s octets."), part,
                               QString::number(kMaxPartBytes));
    return QStringLiteral("%1: %2").arg(part, xml.errorString());
}

// ---------------------------------------------------------------------------------------
// ".xlsx"

// The column of a cell reference ("B7" gives 1) and its row in `row` (6), both counted from 0;
// -1 for a part that is missing or lies beyond the largest sheet.
int columnFromReference(QStringView reference, int &row)
{
    // Letters are base-26 digits with A = 1: "AA10" gives 1 × 26 + 1 = 27, so column 26 counting
    // from 0, and row 9. Lower case counts as upper. Past kMaxColumns the value stops growing, so
    // long letter runs cannot overflow int and still give -1. A row part that is absent, not a
    // number, zero or beyond kMaxRows sets row to -1.
    int column = 0;
    int i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t letter = reference[i].toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            break;
        if (column <= kMaxColumns)   // further letters only make it larger still
            column = column * 26 + (letter - u'A' + 1);
    }
    bool ok = false;
    const int rowNumber = reference.mid(i).toInt(&ok);
    row = ok && rowNumber >= 1 && rowNumber <= kMaxRows ? rowNumber - 1 : -1;
    return column >= 1 && column <= kMaxColumns ? column - 1 : -1;
}

// Codes for ids a style uses without defining them. Any id not listed, 0 included, means General.
// Ids 14 and 22 use this module's default date formats.
QString builtinNumberFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return kDefaultDateFormat;
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return kDefaultDateTimeFormat;
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

// Workbook parts the sheet needs to show its cells.
struct XlsxWorkbook
{
    QStringList sheetNames;
    QString sheetPath;   // the archive member of the sheet asked for
    // Chooses the base date for every serial in the sheet.
    bool date1904 = false;
    // Indexed by the value of a cell of type "s".
    QStringList sharedStrings;
    QStringList styleFormats;   // number-format code of each cell style (cellXfs order)
};

// The text of a string item (<si> or <is>): its <t> elements, directly or in rich-text runs,
// without the phonetic runs (<rPh>). Runs are followed with a counter, not by recursion, so
// any depth of nesting reads in constant stack; reading stops once the text is longer than
// a cell may be, leaving the caller to refuse it.
QString readRichText(QXmlStreamReader &xml)
{
    // Expects to be called just after a <si> or <is> start tag. openRuns counts the <r> runs
    // entered, so an end tag at count zero is the item's own and ends the read. Each <t> is read
    // whole by readElementText; every other child is skipped with its content.
    // "<r><t>a</t></r><r><t>b</t></r>" gives "ab".
    QString text;
    qint64 openRuns = 0;
    while (!xml.atEnd() && !xml.hasError() && text.size() <= kMaxCellCharacters) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement) {
            if (openRuns == 0)
                break;
            --openRuns;
        } else if (type == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"r")
                ++openRuns;
            else
                xml.skipCurrentElement();
        }
    }
    return text;
}

// The workbook's sheets, styles and shared strings, and the archive member of sheet `sheetIndex`.
bool readXlsxWorkbook(zip_t *archive, int sheetIndex, XlsxWorkbook &book, QString &error)
{
    // Opens one member at a time, each with its own device and reader in its own block.
    // workbook.xml is required. The relationships member locates the sheet. Shared strings and
    // styles may be absent, which leaves their lists empty.
    QString sheetId;
    {
        ZipEntryDevice device(archive, "xl/workbook.xml");
        if (!device.isOpen()) {
            error = QStringLiteral("xl/workbook.xml is missing");
            return false;
        }
        PartXmlReader xml(&device);
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const auto value = xml.attributes().value(QLatin1String("date1904"));
                book.date1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet") {
                // The sheet met when sheetNames holds sheetIndex names is the one asked for,
                // counting from zero. Its id comes from the attribute with local name "id",
                // whatever its prefix. Every sheet's name is collected.
                if (book.sheetNames.size() == sheetIndex)
                    for (const QXmlStreamAttribute &attribute : xml.attributes())
                        if (attribute.name() == u"id")
                            sheetId = attribute.value().toString();
                book.sheetNames << xml.attributes().value(QLatin1String("name")).toString();
            }
        }
        if (xml.hasError()) {
            error = xmlFailure(QStringLiteral("xl/workbook.xml"), xml);
            return false;
        }
    }
    {
        ZipEntryDevice device(archive, "xl/_rels/workbook.xml.rels");
        PartXmlReader xml(&device);
        while (device.isOpen() && !xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QLatin1String("Id")) == sheetId) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A Target starting with '/' is an absolute member path and loses the slash. Any
                // other is relative to "xl/": "worksheets/sheet1.xml" becomes
                // "xl/worksheets/sheet1.xml".
                book.sheetPath = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    }
    // sheetPath stays empty when the workbook lists too few sheets, or the relationships member is
    // absent or has no matching Id.
    if (book.sheetPath.isEmpty()) {
        error = sheetIndex == 0 ? QStringLiteral("the workbook names no first sheet")
                                : QStringLiteral("the workbook has no sheet %1").arg(sheetIndex + 1);
        return false;
    }
    {
        ZipEntryDevice device(archive, "xl/sharedStrings.xml");
        PartXmlReader xml(&device);
        qint64 characters = 0;
        while (device.isOpen() && !xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si")
                continue;
            // Both limits are checked after each item. readRichText stops soon after the cell
            // limit is passed, so an over-long item is caught right here.
            book.sharedStrings << readRichText(xml);
            characters += book.sharedStrings.last().size();
            if (book.sharedStrings.last().size() > kMaxCellCharacters || characters > kMaxSheetCharacters) {
                error = cellTooLongMessage();
                return false;
            }
        }
        if (xml.hasError()) {
            error = xmlFailure(QStringLiteral("xl/sharedStrings.xml"), xml);
            return false;
        }
    }
    {
        ZipEntryDevice device(archive, "xl/styles.xml");
        PartXmlReader xml(&device);
        // An xf sees only the numFmt codes read before it. A custom code overrides the built-in
        // code with the same id. xf elements outside cellXfs are ignored, so a cell's "s"
        // attribute indexes styleFormats directly.
        QHash<int, QString> customFormats;
        bool inCellXfs = false;
        while (device.isOpen() && !xml.atEnd() && !xml.hasError()) {
            const auto type = xml.readNext();
            if (type == QXmlStreamReader::StartElement) {
                const auto attributes = xml.attributes();
                if (xml.name() == u"numFmt")
                    customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                         attributes.value(QLatin1String("formatCode")).toString());
                else if (xml.name() == u"cellXfs")
                    inCellXfs = true;
                else if (xml.name() == u"xf" && inCellXfs) {
                    const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                    book.styleFormats << customFormats.value(id, builtinNumberFormat(id));
                }
            } else if (type == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }
    return true;
}

// "s" indexes the shared strings; a bad or out-of-range index gives empty text. "inlineStr" uses
// the inline item, "str" and "e" show the stored value, and "b" shows TRUE or FALSE. Any other
// type is a number formatted by its style; a style index past the list means General. A value that
// is not a number is shown as stored.
QString xlsxCellText(const QString &type, const QString &value, const QString &inlineText, int style,
                     const XlsxWorkbook &book)
{
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok ? book.sharedStrings.value(index) : QString();
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"str" || type == u"e")
        return value;
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (value.isEmpty())
        return QString();
    const QString format = book.styleFormats.value(style, QStringLiteral("General"));
    // A "d" cell holds an ISO date-time. Its seconds from the base become a serial. Under General
    // it uses kDefaultDateFormat, so it never shows as a bare number.
    if (type == u"d") {
        const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
        const QDateTime base(book.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
        const double serial = base.secsTo(when) / 86400.0;
        return formatSpreadsheetNumber(serial, format == u"General" ? kDefaultDateFormat : format, book.date1904);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? formatSpreadsheetNumber(number, format, book.date1904) : value;
}

// The loop ends at the end of the member, on an XML error, or as soon as the collector refuses the
// sheet. toTable then returns the refusal.
bool readXlsx(const QString &path, int sheetIndex, SpreadsheetTable &table, QString &error)
{
    ZipArchive archive(path);
    if (!archive.handle()) {
        error = archive.error();
        return false;
    }
    XlsxWorkbook book;
    if (!readXlsxWorkbook(archive.handle(), sheetIndex, book, error))
        return false;
    ZipEntryDevice device(archive.handle(), book.sheetPath.toUtf8().constData());
    if (!device.isOpen()) {
        error = QStringLiteral("%1 is missing").arg(book.sheetPath);
        return false;
    }
    PartXmlReader xml(&device);
    CellCollector cells;
    int row = -1;
    int column = -1;
    while (!cells.tooLarge() && !xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const auto reference = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int number = reference.toInt(&ok);
            // A row without "r" follows the previous one; since row starts at -1, the first such
            // row is 0, and rows never pass kMaxRows. An "r" that is not a number in range gives
            // -1. Cells of that row with no reference of their own are then dropped by add.
            row = reference.isEmpty() ? qMin(row + 1, kMaxRows) : (ok && number >= 1 && number <= kMaxRows ? number - 1 : -1);
            column = -1;
        } else if (xml.name() == u"c") {
            const auto attributes = xml.attributes();
            const auto reference = attributes.value(QLatin1String("r"));
            int referenceRow = row;
            // A cell without "r" takes the next column and the current row; the column resets at
            // each row, so the first such cell is column 0. With a reference, row and column both
            // come from it. A reference without digits gives row -1 and the cell is dropped.
            column = reference.isEmpty() ? qMin(column + 1, kMaxColumns) : columnFromReference(reference, referenceRow);
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int style = attributes.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            // Walks the cell's children up to </c>. A formula <f> is skipped, so the value shown
            // is the cached result in <v>.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    inlineText = readRichText(xml);
                else
                    xml.skipCurrentElement();
            }
            cells.add(referenceRow, column, xlsxCellText(type, value, inlineText, style, book));
        }
    }
    if (xml.hasError()) {
        error = xmlFailure(book.sheetPath, xml);
        return false;
    }
    return cells.toTable(table, error);
}

// ---------------------------------------------------------------------------------------
// ".ods": the document keeps the displayed text of every cell in its paragraphs.

const QString kOdsTableNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOdsTextNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A missing or non-numeric count reads as 0 and is raised to 1, so every row or cell counts at
// least once. A count above `limit` is cut to it.
int repeatAttribute(const QXmlStreamReader &xml, const QString &namespaceUri, QLatin1String name, int limit)
{
    const int count = xml.attributes().value(namespaceUri, name).toInt();
    return qBound(1, count, limit);
}

// The text of the cell the reader stands on: paragraphs joined by line breaks, spaces, tabs
// and line breaks restored, annotations left out. Nested elements are followed with a
// counter, not by recursion, so any depth reads in constant stack. False, with the reader
// left inside the cell, once the text is longer than a cell may be.
bool readOdsCellText(QXmlStreamReader &xml, QString &text)
{
    // Expects to be called just after a cell's start tag. openElements counts the paragraphs and
    // other elements open inside the cell, so the end tag met at zero is the cell's own.
    // Paragraphs "a" and "b" give "a\nb". <s c="3"> adds three spaces, at most 10,000. Names are
    // matched by local name only.
    bool firstParagraph = true;
    qint64 openElements = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        // The test runs before each token, so the text may exceed the limit by one token. readOds
        // then stops without reading on.
        if (text.size() > kMaxCellCharacters)
            return false;
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement) {
            if (openElements == 0)
                return true;
            --openElements;
            continue;
        }
        if (type == QXmlStreamReader::Characters) {
            text += xml.text();
            continue;
        }
        if (type != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"annotation") {
            xml.skipCurrentElement();
        } else if (name == u"p" || name == u"h") {
            if (!firstParagraph)
                text += u'\n';
            firstParagraph = false;
            ++openElements;
        } else if (name == u"s") {
            text += QString(repeatAttribute(xml, kOdsTextNamespace, QLatin1String("c"), 10000), u' ');
            xml.skipCurrentElement();
        } else if (name == u"tab") {
            text += u'\t';
            xml.skipCurrentElement();
        } else if (name == u"line-break") {
            text += u'\n';
            xml.skipCurrentElement();
        } else {
            ++openElements;
        }
    }
    return true;
}

// The content part of an ".ods" document, open for reading unless error() says why not.
class OdsContent
{
public:
    // On success error() is empty and device() streams content.xml. When the archive fails,
    // device() is null.
    explicit OdsContent(const QString &path) : m_archive(path)
    {
        if (!m_archive.handle()) {
            m_error = m_archive.error();
            return;
        }
        m_device = std::make_unique<ZipEntryDevice>(m_archive.handle(), "content.xml");
        if (!m_device->isOpen())
            m_error = QStringLiteral("content.xml is missing");
    }
    bool isOpen() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QIODevice *device() const { return m_device.get(); }

private:
    // Declared before m_device, so it is built first and destroyed last; the member is closed
    // while its archive is still open.
    ZipArchive m_archive;
    std::unique_ptr<ZipEntryDevice> m_device;
    QString m_error;
};

// The names of the sheets of an ".ods" document, in order.
bool readOdsSheetNames(const QString &path, QStringList &names, QString &error)
{
    // Skipping each table after taking its name keeps nested tables out of the list and avoids
    // parsing any cells.
    OdsContent content(path);
    if (!content.isOpen()) {
        error = content.error();
        return false;
    }
    PartXmlReader xml(content.device());
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"table")
            continue;
        names << xml.attributes().value(kOdsTableNamespace, QLatin1String("name")).toString();
        xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        error = xmlFailure(QStringLiteral("content.xml"), xml);
        return false;
    }
    return true;
}

// Earlier sheets are skipped whole until sheetsSkipped reaches sheetIndex. Inside the chosen
// sheet, tableDepth counts nested tables, so only the sheet's own end tag sets sheetDone. Row
// groups such as header rows are entered, not consumed, so their rows count in order.
bool readOds(const QString &path, int sheetIndex, SpreadsheetTable &table, QString &error)
{
    OdsContent content(path);
    if (!content.isOpen()) {
        error = content.error();
        return false;
    }
    PartXmlReader xml(content.device());
    CellCollector cells;
    int sheetsSkipped = 0;
    int tableDepth = 0;
    int row = 0;
    bool sheetDone = false;
    while (!sheetDone && !cells.tooLarge() && !xml.atEnd() && !xml.hasError()) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement && xml.name() == u"table" && --tableDepth == 0)
            sheetDone = true;
        if (type != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"table") {
            if (tableDepth == 0 && sheetsSkipped < sheetIndex) {
                ++sheetsSkipped;
                xml.skipCurrentElement();
                continue;
            }
            ++tableDepth;
            continue;
        }
        if (tableDepth == 0 || xml.name() != u"table-row")
            continue;
        const int rowRepeat = repeatAttribute(xml, kOdsTableNamespace, QLatin1String("number-rows-repeated"), kMaxRows);
        QList<QPair<int, QString>> rowCells;
        int column = 0;
        while (xml.readNextStartElement()) {
            // Covered cells take a column like any other, so later cells keep their positions.
            if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
                xml.skipCurrentElement();
                continue;
            }
            const int columnRepeat = repeatAttribute(xml, kOdsTableNamespace, QLatin1String("number-columns-repeated"), kMaxColumns);
            QString text;
            if (!readOdsCellText(xml, text)) {
                error = cellTooLongMessage();
                return false;
            }
            // An empty cell, however often repeated, only moves column, so a row's long empty tail
            // stores nothing.
            if (!text.isEmpty())
                for (int c = 0; c < columnRepeat && column + c < kMaxColumns; ++c)
                    rowCells.append({column + c, text});
            column = qMin(column + columnRepeat, kMaxColumns);
        }
        // Repeated empty rows (a sheet's usual tail) cost nothing; filled ones count cell by cell.
        for (int r = 0; !rowCells.isEmpty() && r < rowRepeat && row + r < kMaxRows && !cells.tooLarge(); ++r)
            for (const auto &cell : std::as_const(rowCells))
                cells.add(row + r, cell.first, cell.second);
        // Every table-row moves row on by its repeat count, filled or not, so rows after a
        // repeated empty block keep their positions.
        row = qMin(row + rowRepeat, kMaxRows);
    }
    if (xml.hasError()) {
        error = xmlFailure(QStringLiteral("content.xml"), xml);
        return false;
    }
    // Depth 0 without sheetDone means no table was entered: the document has fewer than sheetIndex
    // + 1 sheets.
    if (tableDepth == 0 && !sheetDone) {
        error = sheetIndex == 0 ? QStringLiteral("the document holds no sheet")
                                : QStringLiteral("the document has no sheet %1").arg(sheetIndex + 1);
        return false;
    }
    return cells.toTable(table, error);
}

// ---------------------------------------------------------------------------------------
// ".xls"

QString freexlCellText(const FreeXL_CellValue &cell)
{
    // Dates and date-times arrive as text. They become serials from the 1900 base and are
    // formatted with the default formats. A time keeps only its first eight characters, the length
    // of kDefaultTimeFormat. Doubles go through generalNumber, and integers print as they are.
    auto dateText = [](const QDateTime &when, const QString &format) {
        const double serial = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).secsTo(when) / 86400.0;
        return formatSpreadsheetNumber(serial, format);
    };
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return generalNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return dateText(QDateTime(QDate::fromString(QString::fromUtf8(cell.value.text_value), Qt::ISODate), QTime(0, 0)),
                        kDefaultDateFormat);
    case FREEXL_CELL_DATETIME:
        return dateText(QDateTime::fromString(QString::fromUtf8(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        kDefaultDateTimeFormat);
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value).left(kDefaultTimeFormat.size());
    default:
        return QString();
    }
}

// libfreexl reads ".xls" workbooks in a child process: on a damaged workbook it has been seen
// reading out of bounds, and there that ends the child, not the program. Before that, the
// compound-file header is checked, so plainly broken files are refused with a clear reason.

// What the child says about the workbook as a whole (its exit code).
enum XlsChildResult { XlsRead = 0, XlsUnreadable = 1, XlsProtected = 2, XlsNoSheet = 3 };
// Closes the list of cells the child writes.
constexpr quint32 kEndOfCells = 0xFFFFFFFF;
// The child's output is at most this large (a full ".xls" sheet of long texts stays below)
// and it may stay silent this long (opening a large workbook).
constexpr qint64 kMaxXlsOutputBytes = qint64(2) << 30;
constexpr int kXlsSilenceSeconds = 120;

// Why `path` is not a compound file libfreexl can be given, or an empty string when its
// header holds together: signature, byte order, sector sizes, and the allocation table and
// directory inside the file.
QString compoundFileHeaderProblem(const QString &path)
{
    // Reads the 512-byte header and decodes its 16- and 32-bit fields low byte first, from fixed
    // offsets. The sector count is the bytes after the header shifted right by the sector shift:
    // 10,752 bytes with shift 9 give (10,752 − 512) >> 9 = 20 sectors. The allocation-sector count
    // and directory start must fit within that. An unopenable file gives the system's reason.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray header = file.read(512);
    const auto u16 = [&header](int at) { return quint16(quint8(header[at]) | quint8(header[at + 1]) << 8); };
    const auto u32 = [&u16](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    if (header.size() < 512 || !header.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return translateText(QStringLiteral("ce n'est pas un classeur .xls"));
    const int sectorShift = u16(30);
    if (u16(28) != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || u16(32) != 6)
        return translateText(QStringLiteral("l'en-tête du classeur .xls est endommagé"));
    const qint64 sectors = (file.size() - 512) >> sectorShift;
    const quint32 allocationSectors = u32(44);
    const quint32 directoryStart = u32(48);
    if (sectors < 1 || allocationSectors < 1 || allocationSectors > sectors || directoryStart >= sectors)
        return translateText(QStringLiteral("l'en-tête du classeur .xls est endommagé"));
    return QString();
}

// Appends the value's bytes in the machine's own order. The parent reads them back with memcpy on
// the same machine, so no conversion is needed.
template <typename Number>
void appendNumber(QByteArray &out, Number value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The child's side: every non-empty cell of the first sheet as (row, column, type, value).
int writeXlsCells(const QByteArray &encodedPath, int output)
{
    // Each record is a quint32 row, a quint16 column and a quint8 type. Then comes a qint32 for an
    // integer, a double for a double, or otherwise a quint32 length and that many bytes. After
    // each row, 65,536 or more buffered bytes are flushed. kEndOfCells marks a complete list and
    // cannot be a real row, since rows stop below kMaxRows.
    const void *handle = nullptr;
    QByteArray out;
    const int status = freexl_open(encodedPath.constData(), &handle);
    // On open failure the only output is the library's status code, which readXls puts into its
    // message. The protected and no-sheet outcomes write nothing.
    if (status != FREEXL_OK) {
        appendNumber(out, qint32(status));
        writeToDescriptor(output, out.constData(), out.size());
        return XlsUnreadable;
    }
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return XlsProtected;
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return XlsNoSheet;
    // Only worksheet 0 is read, and no row at or past kMaxRows is requested.
    for (unsigned int row = 0; row < rowCount && row < unsigned(kMaxRows); ++row) {
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL)
                continue;
            appendNumber(out, quint32(row));
            appendNumber(out, quint16(column));
            appendNumber(out, quint8(cell.type));
            if (cell.type == FREEXL_CELL_INT) {
                appendNumber(out, qint32(cell.value.int_value));
            } else if (cell.type == FREEXL_CELL_DOUBLE) {
                appendNumber(out, cell.value.double_value);
            } else {
                // A null text pointer is written as length 0.
                const qsizetype length = cell.value.text_value ? qsizetype(std::strlen(cell.value.text_value)) : 0;
                appendNumber(out, quint32(length));
                out.append(cell.value.text_value, length);
            }
        }
        if (out.size() >= (1 << 16)) {
            if (!writeToDescriptor(output, out.constData(), out.size()))
                return XlsUnreadable;
            out.clear();
        }
    }
    appendNumber(out, kEndOfCells);
    return writeToDescriptor(output, out.constData(), out.size()) ? XlsRead : XlsUnreadable;
}

// Reads back what writeXlsCells wrote, checking every length against what is there.
class XlsCellStream
{
public:
    // Keeps a reference to the child's output, which must outlive the stream. A read fails,
    // leaving the position unchanged, when fewer bytes remain than it needs. Output cut short is
    // therefore detected rather than read past.
    explicit XlsCellStream(const QByteArray &data) : m_data(data) {}

    template <typename Number>
    bool read(Number &value)
    {
        if (m_data.size() - m_position < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, m_data.constData() + m_position, sizeof value);
        m_position += sizeof value;
        return true;
    }
    bool readText(QByteArray &text)
    {
        quint32 length = 0;
        if (!read(length) || m_data.size() - m_position < qsizetype(length))
            return false;
        text = m_data.mid(m_position, length);
        m_position += length;
        return true;
    }

private:
    const QByteArray &m_data;
    qsizetype m_position = 0;
};

bool readXls(const QString &path, SpreadsheetTable &table, QString &error)
{
    const QString headerProblem = compoundFileHeaderProblem(path);
    if (!headerProblem.isEmpty()) {
        error = headerProblem;
        return false;
    }
    const QByteArray encodedPath = QFile::encodeName(path);
    // When the child run does not finish, run.error says why and no cell is read.
    const ChildRun run = runInChildProcess([&encodedPath](int output) { return writeXlsCells(encodedPath, output); },
                                           kMaxXlsOutputBytes, kXlsSilenceSeconds);
    if (!run.finished) {
        error = translateFormat(QStringLiteral("la lecture du classeur .xls a échoué : %s"), run.error);
        return false;
    }
    XlsCellStream cells(run.output);
    // The exit code is checked before any record. Only XlsRead continues to the cell list; a code
    // not listed here counts as no readable sheet.
    switch (run.exitCode) {
    case XlsRead:
        break;
    case XlsUnreadable: {
        qint32 status = 0;
        // If the child wrote no status, the message shows code 0.
        cells.read(status);
        error = QStringLiteral("not a readable .xls workbook (code %1)").arg(status);
        return false;
    }
    case XlsProtected:
        error = QStringLiteral("the workbook is protected by a password");
        return false;
    default:
        error = QStringLiteral("the workbook holds no readable sheet");
        return false;
    }
    CellCollector collector;
    for (;;) {
        quint32 row = 0;
        quint16 column = 0;
        quint8 type = 0;
        // The row is read alone first because kEndOfCells has no column or type after it. A record
        // cut short anywhere stops with an error rather than giving a partial table.
        if (!cells.read(row) || (row != kEndOfCells && (!cells.read(column) || !cells.read(type)))) {
            error = translateText(QStringLiteral("la lecture du classeur .xls s'est interrompue"));
            return false;
        }
        if (row == kEndOfCells)
            break;
        FreeXL_CellValue cell;
        cell.type = type;
        QByteArray text;
        bool complete = true;
        if (type == FREEXL_CELL_INT) {
            qint32 value = 0;
            complete = cells.read(value);
            cell.value.int_value = value;
        } else if (type == FREEXL_CELL_DOUBLE) {
            complete = cells.read(cell.value.double_value);
        } else {
            complete = cells.readText(text);
            // text_value points into `text`, which lives until the end of this iteration, after
            // freexlCellText has copied it into a QString.
            cell.value.text_value = text.constData();
        }
        if (!complete) {
            error = translateText(QStringLiteral("la lecture du classeur .xls s'est interrompue"));
            return false;
        }
        collector.add(int(row), int(column), freexlCellText(cell));
    }
    return collector.toTable(table, error);
}

} // namespace

// A negative value uses the second section when there is one and shows no minus, so the section's
// own marks apply. Zero uses the third section when there are three or more; otherwise the first
// is used. -1234.5 under "#,##0.00;(#,##0.00)" gives "(1,234.50)". Date sections show negative
// values and serials from kLastDateSerial on as general numbers.
QString formatSpreadsheetNumber(double value, const QString &formatCode, bool date1904)
{
    if (!std::isfinite(value))
        return kNotANumber;
    if (formatCode.isEmpty() || formatCode.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return generalNumber(value);
    const QStringList sections = formatSections(formatCode);
    QString section = sections.first();
    bool explicitSign = false;
    if (value < 0 && sections.size() >= 2) {
        section = sections[1];
        explicitSign = true;
    } else if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    }
    if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return generalNumber(value);
    const QList<FormatToken> tokens = tokenizeSection(section);
    if (isDateSection(tokens))
        return value < 0 || value >= kLastDateSerial ? generalNumber(value) : formatDateSection(value, tokens, date1904);
    const QString shown = formatNumberSection(std::fabs(value), tokens);
    // A negative value under a one-section format keeps its minus sign, unless it rounds to zero.
    if (value < 0 && !explicitSign && shown.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return u'-' + shown;
    return shown;
}

bool isSpreadsheetFile(const QString &path)
{
    // The suffix is compared in lower case, so ".XLSX" is accepted.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xls" || suffix == u"xlsx" || suffix == u"ods";
}

// Table and error are cleared first, so on failure the caller sees an empty table. The reader is
// chosen by suffix, ignoring case, and always reads the first sheet; for ".xls" the child reads
// only worksheet 0.
bool readSpreadsheet(const QString &path, SpreadsheetTable &table, QString &error)
{
    table = SpreadsheetTable();
    error.clear();
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("file not found");
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xls")
        return readXls(path, table, error);
    if (suffix == u"xlsx")
        return readXlsx(path, 0, table, error);
    if (suffix == u"ods")
        return readOds(path, 0, table, error);
    error = QStringLiteral("unknown spreadsheet type \".%1\"").arg(suffix);
    return false;
}

// Only ".ods" and ".xlsx" list their sheets; ".xls" is refused. An ".xlsx" workbook is read as for
// sheet 0, so one whose first sheet cannot be located fails even though it names sheets.
bool readWorkbookSheetNames(const QString &path, QStringList &names, QString &error)
{
    names.clear();
    error.clear();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"ods")
        return readOdsSheetNames(path, names, error);
    if (suffix != u"xlsx") {
        error = QStringLiteral("unknown workbook type \".%1\"").arg(suffix);
        return false;
    }
    ZipArchive archive(path);
    if (!archive.handle()) {
        error = archive.error();
        return false;
    }
    XlsxWorkbook book;
    if (!readXlsxWorkbook(archive.handle(), 0, book, error))
        return false;
    names = book.sheetNames;
    return true;
}

// ".xls" is refused here; readSpreadsheet reads its first sheet.
bool readWorkbookSheet(const QString &path, int sheetIndex, SpreadsheetTable &table, QString &error)
{
    table = SpreadsheetTable();
    error.clear();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return readXlsx(path, sheetIndex, table, error);
    if (suffix == u"ods")
        return readOds(path, sheetIndex, table, error);
    error = QStringLiteral("unknown workbook type \".%1\"").arg(suffix);
    return false;
}
