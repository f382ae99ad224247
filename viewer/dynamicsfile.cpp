#include "viewer/dynamicsfile.h"

#include <QFile>
#include <QStringList>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"

namespace {

// Lines of the file, counted from 0.
constexpr int kThresholdLine = 5;
constexpr int kCountLine = 6;
constexpr int kMasksLine = 8;
constexpr int kHeaderLine = 9;

void showError(UserMessages &messages, const QString &text)
{
    messages.message(UserMessages::Kind::Error, translateText(text));
}

// Values are written with a point; a comma stands in for it in some locales.
bool readReal(QString text, double *value)
{
    // A blank field reads as 0 and counts as success, so missing trailing values do not stop the
    // parse. Example: " 1,5 " reads 1.5.
    text = text.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.replace(u',', u'.').toDouble(&ok);
    return ok;
}

// Line 5: "PA min par pér." then, after the first doubled separator, one value per period,
// each closed by a doubled separator.
std::vector<double> readThresholds(const QString &line, QChar separator, int periodCount)
{
    // Every period gets a slot up front, so a line without a doubled separator, a short line or an
    // unreadable value leaves 0. Example with ';' and two periods: "PA min par pér.;;12;;7,5;;"
    // splits after the first ";;" into "12", "7,5" and "", giving 12 and 7.5.
    std::vector<double> thresholds(periodCount, 0.0);
    const QString doubled = QString(2, separator);
    const qsizetype start = line.indexOf(doubled);
    if (start < 0)
        return thresholds;
    const QStringList pieces = line.mid(start + 2).split(doubled);
    for (int k = 0; k < periodCount && k < pieces.size(); ++k) {
        double value = 0;
        if (readReal(pieces[k], &value))
            thresholds[k] = value;
    }
    return thresholds;
}

// Line 6: the descriptor count and the period count.
bool readCounts(const QString &line, QChar separator, int *periodCount)
{
    // The period count must lie in 2..kMaxTrendPeriods, which keeps every later index into the
    // fixed-size arrays of TVisuMot in range. It is written out even when the check fails.
    const QStringList fields = line.split(separator);
    if (fields.size() < 2)
        return false;
    bool descriptorsOk = false;
    bool periodsOk = false;
    const int descriptors = fields[0].trimmed().toInt(&descriptorsOk);
    *periodCount = fields[1].trimmed().toInt(&periodsOk);
    return descriptorsOk && periodsOk && descriptors > 0 && *periodCount >= 2 && *periodCount <= kMaxTrendPeriods;
}

// A trend line: word, attribute letter, then a marker and a value per period. Missing
// trailing fields read as empty.
bool readEntry(QString line, const DynamicsFormat &format, int periodCount, TVisuMot *entry)
{
    // Padding guarantees 2n+3 fields for n periods, so every index below exists. Example: n = 3
    // needs 8 separators; a line with 5 gets 3 more, and its third period reads flag '0' and value
    // 0.
    const qsizetype wanted = 2 * periodCount + 2;
    const qsizetype present = line.count(format.separator);
    if (present < wanted)
        line += QString(wanted - present, format.separator);
    const QStringList fields = line.split(format.separator);
    entry->word = fields[0].trimmed();
    entry->attribute = fields[1].isEmpty() ? QChar() : fields[1].front();
    for (int k = 0; k < periodCount; ++k) {
        const QString &marker = fields[2 + 2 * k];
        // Anything not starting with the configured marker, an empty field included, gives '0'.
        entry->flags[k] = marker.startsWith(format.significanceMarker) ? '1' : '0';
        if (!readReal(fields[3 + 2 * k], &entry->values[k]))
            return false;
    }
    return true;
}

} // namespace

// Any flag other than '1', zero-initialised ones included, reads as '0', and the length never
// exceeds kMaxTrendPeriods.
QString TVisuMot::profile(int periodCount) const
{
    QString text;
    for (int k = 0; k < periodCount && k < kMaxTrendPeriods; ++k)
        text += QChar::fromLatin1(flags[k] == '1' ? '1' : '0');
    return text;
}

DynamicsFormat dynamicsFormatFromSettings()
{
    const IniFile settings(iniFileName());
    DynamicsFormat format;
    const QString separator = settings.readString(QStringLiteral("Viewer"), QStringLiteral("xl"), QStringLiteral(";"));
    const QString marker = settings.readString(QStringLiteral("Viewer"), QStringLiteral("msigma"), QStringLiteral("#"));
    // An empty setting keeps the default rather than leaving no separator.
    if (!separator.isEmpty())
        format.separator = separator.front();
    if (!marker.isEmpty())
        format.significanceMarker = marker.front();
    return format;
}

bool parseDynamics(const QByteArray &bytes, const DynamicsFormat &format, UserMessages &messages, TrendTable &table)
{
    // Reset first, so nothing from an earlier file survives; entries pushed before a bad line do
    // remain.
    table = TrendTable();
    QStringList lines = decodeSingleByteText(bytes).split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);

    int periodCount = 0;
    if (lines.size() <= kCountLine || !readCounts(lines[kCountLine], format.separator, &periodCount)) {
        showError(messages, QStringLiteral("Le nombre de descripteurs est incorrect"));
        return false;
    }
    table.periodCount = periodCount;
    table.thresholds = readThresholds(lines[kThresholdLine], format.separator, periodCount);

    const QString masksLine = lines.value(kMasksLine);
    if (masksLine.startsWith(QStringLiteral("Masques ESV"))) {
        // "Masques ESV", three masks, then a field that asks for the soft filter with 1 or 2.
        const QString choice = masksLine.split(format.separator).value(4);
        table.softFilterRequested = choice.startsWith(u'1') || choice.startsWith(u'2');
    } else {
        showError(messages, QStringLiteral("Pas de patterns de filtrage contenus"));
    }
    // A missing header fails the parse without a message of its own.
    if (!lines.value(kHeaderLine).startsWith(QStringLiteral("Mot")))
        return false;

    for (qsizetype i = kHeaderLine + 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;   // the end of the last line, or a blank line: no descriptor
        TVisuMot entry;
        if (!readEntry(lines[i], format, periodCount, &entry)) {
            showError(messages, translateFormat(QStringLiteral("Erreur décodage ligne %s"), QString::number(i + 1)));
            return false;
        }
        table.entries.push_back(entry);
    }
    return true;
}

bool readDynamicsFile(const QString &fileName, const DynamicsFormat &format, UserMessages &messages,
                      TrendTable &table)
{
    table = TrendTable();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        messages.message(UserMessages::Kind::Warning,
                         translateFormat(QStringLiteral("Le fichier des informations sur la dynamique est inaccessible ou introuvable %s"),
                                         fileName));
        return false;
    }
    return parseDynamics(file.readAll(), format, messages, table);
}
