/*
 * Keeps the process-wide interface language and a case-insensitive translation table, resolves the
 * per-user and data folders, and formats printf-like text with number separators that depend on
 * the language. startSettings must run first: it fixes the language flag before
 * loadTranslationTable reads the database column of that language. translateText, translateFormat
 * and translationValue all read the one static table. formatText never translates; translateFormat
 * translates and then formats.
 */
#include "app/vxglobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

#include "app/fileutil.h"
#include "app/inifile.h"
#include "app/projet.h"
#include "app/sqlitedb.h"

namespace {

// 0 for French, 1 for English; setLanguageFlag maps every other value to 0.
int g_languageFlag = 0;

// The translation table: case-folded key -> value. As in a list searched from the top, the
// first line of a key wins.
QHash<QString, QString> &translationTable()
{
    static QHash<QString, QString> table;
    return table;
}

void appendTranslation(const QString &key, const QString &value)
{
    // insert replaces the value under an existing key, so the rule that the first line wins rests
    // on appendTranslationIfNew.
    translationTable().insert(key.toCaseFolded(), value);   // callers skip existing keys
}

void appendTranslationIfNew(const QString &key, const QString &value)
{
    if (!translationTable().contains(key.toCaseFolded()))
        appendTranslation(key, value);
}

QString thousandsSeparator()
{
    return g_languageFlag == 1 ? QStringLiteral(",") : QStringLiteral(u"\u00A0");
}

QString groupThousands(const QString &digits)
{
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits from it to the
        // end: "1234567" gives 1, 234 and 567 joined by separators.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += thousandsSeparator();
        grouped += digits[i];
    }
    return grouped;
}

// "%n": a number with thousands separators and `precision` decimals.
QString formatNumber(double value, int precision)
{
    // The sign is taken off before grouping and put back at the end, so the grouping loop sees
    // digits only.
    QString text = QString::number(value < 0 ? -value : value, 'f', precision);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integral = point < 0 ? text : text.left(point);
    QString result = groupThousands(integral);
    if (point >= 0)
        result += (g_languageFlag == 1 ? QStringLiteral(".") : QStringLiteral(",")) + text.mid(point + 1);
    // A value that rounds to zero loses its sign: -0.001 with precision 2 gives "0,00" in French,
    // not "-0,00".
    const bool negative = value < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    return negative ? QLatin1Char('-') + result : result;
}

// Integers are grouped from their exact digits (a double would round counts above 2^53).
QString formatInteger(qint64 value)
{
    const QString digits = QString::number(value);
    return digits.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + groupThousands(digits.mid(1)) : groupThousands(digits);
}

bool isIntegral(const QVariant &value)
{
    // Only integer types count, so a double holding 3.0 still goes through formatNumber.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

QString userFolder()
{
    // A non-empty variable wins and is used as written, with native separators turned into '/'.
    const QString forced = qEnvironmentVariable("TAVIRENE_USER_DIR");
    if (!forced.isEmpty())
        return withTrailingSlash(QDir::fromNativeSeparators(forced));
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        + QStringLiteral("Morvak/Tavirene/");
}

bool userFolderExists()
{
    return QFileInfo(userFolder()).isDir();
}

QString missingUserFolderMessage()
{
    return formatText(QStringLiteral(u"Anomalie: le répertoire %s n'existe pas !"), {userFolder()});
}

QString exeFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString iniFileName()
{
    return userFolder() + QStringLiteral("Tavirene.ini");
}

QString dataFolder()
{
    const QString forced = qEnvironmentVariable("TAVIRENE_DATA_DIR");
    if (!forced.isEmpty())
        return withTrailingSlash(QDir::fromNativeSeparators(forced));
#ifdef TAVIRENE_SOURCE_DATA_DIR
    const QString sourceData = QStringLiteral(TAVIRENE_SOURCE_DATA_DIR);
    if (QFileInfo(sourceData).isDir())
        return withTrailingSlash(sourceData);
#endif
    return QDir::cleanPath(exeFolder() + QStringLiteral("../share/tavirene/data")) + QLatin1Char('/');
}

int languageFlag()
{
    return g_languageFlag;
}

void setLanguageFlag(int flag)
{
    g_languageFlag = flag == 1 ? 1 : 0;
}

QString languageCode()
{
    return g_languageFlag == 1 ? QStringLiteral("en") : QStringLiteral("fr");
}

int languageFlagFromSetting(const QString &value)
{
    return value == QLatin1String("en") ? 1 : 0;
}

bool startSettings(QString *error)
{
    if (!userFolderExists()) {
        if (error)
            *error = missingUserFolderMessage();
        return false;
    }
    // The language is set before the table is loaded because loadTranslationTable picks its value
    // column from the flag.
    setLanguageFlag(languageFlagFromSetting(readSetting(QStringLiteral("langue"), QStringLiteral("langue"), QString())));
    loadTranslationTable();
    return true;
}

void loadTranslationTable()
{
    translationTable().clear();
    SqliteDatabase db = openDatabase(dbLangues);
    SqliteStatement select = db.prepare(QStringLiteral("SELECT controle, fr, en FROM langues WHERE 1;"));
    while (select.step()) {
        const QString controle = select.columnText(0);
        const QString fr = select.columnText(1);
        // Rows with an empty controle are keyed by their French text, which is how a literal of
        // the program is found; rows with a controle are control captions. The value comes from
        // column 1 (French) or column 2 (English), chosen by the flag.
        const QString value = select.columnText(g_languageFlag == 0 ? 1 : 2);
        appendTranslationIfNew(controle.isEmpty() ? fr : controle, value);
    }
    const bool english = g_languageFlag == 1;
    // These two messages are added only when the database lacks them, so a database row with the
    // same key takes precedence.
    appendTranslationIfNew(QStringLiteral(u"Impossible d'accéder à l'aide locale %s"),
                           english ? QStringLiteral("Cannot access local help %s") : QStringLiteral(u"Impossible d'accéder à l'aide locale %s"));
    appendTranslationIfNew(QStringLiteral(u"Impossible d'accéder à l'aide distante %s"),
                           english ? QStringLiteral("Cannot access distant help %s") : QStringLiteral(u"Impossible d'accéder à l'aide distante %s"));
}

void setTranslationTable(const QList<QPair<QString, QString>> &lines)
{
    translationTable().clear();
    for (const auto &line : lines)
        appendTranslationIfNew(line.first, line.second);
}

QString translationValue(const QString &key)
{
    return translationTable().value(key.toCaseFolded());
}

QString translateText(const QString &text)
{
    // In French no lookup happens, so French literals need no table rows.
    return g_languageFlag == 0 ? text : translationValue(text);
}

QString translateName(const QString &french)
{
    const QString translated = translateText(french);
    return translated.isEmpty() ? french : translated;
}

QString formatText(const QString &format, const QVariantList &arguments)
{
    QString out;
    qsizetype next = 0;   // next argument
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[-][0][width][.precision]type
        qsizetype j = i + 1;
        bool leftAlign = false, zeroPad = false;
        // Flags may repeat in any order, and a '0' right after '%' is always a flag: "%05d" means
        // zero padding with width 5, while "%10d" means width 10.
        for (; j < n && (format[j] == QLatin1Char('-') || format[j] == QLatin1Char('0')); ++j)
            (format[j] == QLatin1Char('-') ? leftAlign : zeroPad) = true;
        int width = 0;
        for (; j < n && format[j].isDigit(); ++j)
            width = width * 10 + format[j].digitValue();
        int precision = -1;
        if (j < n && format[j] == QLatin1Char('.')) {
            precision = 0;
            for (++j; j < n && format[j].isDigit(); ++j)
                precision = precision * 10 + format[j].digitValue();
        }
        // A specification cut off by the end of the format, such as a trailing "%5", is copied
        // unchanged.
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        const QChar type = format[j].toLower();
        // Each conversion takes the next argument in order; past the end of the list, value()
        // gives an invalid variant, which converts to an empty string or to 0.
        const QVariant argument = arguments.value(next);
        QString piece;
        switch (type.unicode()) {
        case 's':
            piece = argument.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
        case 'u':
            piece = QString::number(argument.toLongLong());
            break;
        case 'x':
            piece = QString::number(argument.toLongLong(), 16).toUpper();
            break;
        case 'f':
            piece = QString::number(argument.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'n':
            // The exact integer path is taken only for "%.0n" with an integer argument; any other
            // precision, or a floating-point argument, goes through formatNumber with rounding.
            piece = isIntegral(argument) && precision == 0 ? formatInteger(argument.toLongLong())
                                                           : formatNumber(argument.toDouble(), precision < 0 ? 2 : precision);
            break;
        default:   // not a conversion: keep the text as written
            // An unknown type consumes no argument, so "%q %s" with one argument still gives that
            // argument to "%s".
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        ++next;
        if (piece.size() < width) {
            // Zeros pad only pieces that are right-aligned and not strings; a '-' flag or an "%s"
            // always pads with spaces.
            const QString padding(width - piece.size(), zeroPad && !leftAlign && type != QLatin1Char('s') ? QLatin1Char('0') : QLatin1Char(' '));
            // With zero padding the sign stays in front: "%05d" of -42 gives "-0042".
            if (leftAlign)
                piece += padding;
            else if (zeroPad && piece.startsWith(QLatin1Char('-')))
                piece = QLatin1Char('-') + padding + piece.mid(1);
            else
                piece = padding + piece;
        }
        out += piece;
        i = j;
    }
    return out;
}

QString translateFormat(const QString &format, const QVariantList &arguments)
{
    const QString translated = translateText(format);
    // With no arguments the translated text is returned as it is, so a "%%" in it is not reduced
    // to "%".
    return arguments.isEmpty() ? translated : formatText(translated, arguments);
}

int logbookHistoryMax()
{
    return readSettingInteger(QStringLiteral("logbooks"), QStringLiteral("html"), 0);
}

QString moduleCaption(const QString &moduleName)
{
    const auto project = currentProject();
    if (!project)
        return formatText(QStringLiteral("%s - %s"), {QStringLiteral("Tavirene"), moduleName});
    return formatText(QStringLiteral("%s - %s - %s"), {QStringLiteral("Tavirene"), moduleName, project->nom});
}
