/*
 * Turns a run record into a tab-separated key and value record file and back, through
 * writeRecordFile and readRecordFile with the same first line. The mode is stored by name and read
 * back through processModeNamed, so an unknown or missing name makes the whole read fail. The
 * thresholds minoc and mincooc are written once, from the figures, and on reading go into both the
 * settings and the figures.
 */
#include "process/runrecord.h"

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/recordfile.h"

namespace {

// Written as the file's first line and passed again when reading, so a file that begins otherwise
// is not read as a run record.
constexpr char kFirstLine[] = "tavirene run\t1";

} // namespace

QString processModeName(ProcessMode mode)
{
    // Auto, and any value outside the three listed, falls through to "auto".
    switch (mode) {
    case ProcessMode::Semi: return QStringLiteral("semi");
    case ProcessMode::Expert: return QStringLiteral("expert");
    case ProcessMode::Auto: break;
    }
    return QStringLiteral("auto");
}

std::optional<ProcessMode> processModeNamed(const QString &name)
{
    // Reverse lookup by comparing with each spelled name, so only the exact, case-sensitive names
    // "auto", "semi" and "expert" are accepted.
    for (const ProcessMode mode : { ProcessMode::Auto, ProcessMode::Semi, ProcessMode::Expert })
        if (processModeName(mode) == name)
            return mode;
    return std::nullopt;
}

QString runRecordFileName(const TProjet &project, const QString &indexation)
{
    // The file goes in the project's clustering folder; the indexation name and ".run" pass
    // through safeFileNameComponent as one piece.
    return project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".run"));
}

bool writeRunRecord(const QString &fileName, const RunRecord &record, QString *error)
{
    const ProcessRunFigures &f = record.figures;
    // mindesc and maxdesc come from the settings, but minoc and mincooc from the figures. An
    // invalid finishing time is written as an empty value.
    const RecordLines lines {
        { QStringLiteral("corpus"), record.corpusPath },
        { QStringLiteral("field"), record.field },
        { QStringLiteral("mode"), processModeName(record.settings.mode) },
        { QStringLiteral("minoc"), QString::number(f.minoc) },
        { QStringLiteral("mincooc"), QString::number(f.mincooc) },
        { QStringLiteral("mindesc"), QString::number(record.settings.mindesc) },
        { QStringLiteral("maxdesc"), QString::number(record.settings.maxdesc) },
        { QStringLiteral("documents"), QString::number(f.documents) },
        { QStringLiteral("descriptors"), QString::number(f.descriptors) },
        { QStringLiteral("retained descriptors"), QString::number(f.retainedDescriptors) },
        { QStringLiteral("pairs"), QString::number(f.pairs) },
        { QStringLiteral("clusters"), QString::number(f.clusters) },
        { QStringLiteral("noisy documents"), QString::number(f.noisyDocuments) },
        { QStringLiteral("cluster size min"), QString::number(f.sizeMin) },
        { QStringLiteral("cluster size max"), QString::number(f.sizeMax) },
        { QStringLiteral("finished"), record.finished.toString(Qt::ISODate) },
    };
    return writeRecordFile(fileName, kFirstLine, lines, error);
}

std::optional<RunRecord> readRunRecord(const QString &fileName)
{
    const auto read = readRecordFile(fileName, kFirstLine);
    if (!read)
        return std::nullopt;
    const QMap<QString, QString> &values = *read;
    const auto mode = processModeNamed(values.value(QStringLiteral("mode")));
    if (!mode)
        return std::nullopt;
    // A missing or non-numeric value reads as 0, because toInt gives 0 when it cannot convert.
    auto number = [&values](const char *key) { return values.value(QString::fromLatin1(key)).toInt(); };
    RunRecord record;
    record.corpusPath = values.value(QStringLiteral("corpus"));
    record.field = values.value(QStringLiteral("field"));
    record.settings.mode = *mode;
    // Only one value was written for each threshold, so the settings and the figures get the same
    // number back.
    record.settings.minoc = record.figures.minoc = number("minoc");
    record.settings.mincooc = record.figures.mincooc = number("mincooc");
    record.settings.mindesc = number("mindesc");
    record.settings.maxdesc = number("maxdesc");
    record.figures.documents = number("documents");
    record.figures.descriptors = number("descriptors");
    record.figures.retainedDescriptors = number("retained descriptors");
    record.figures.pairs = number("pairs");
    record.figures.clusters = number("clusters");
    record.figures.noisyDocuments = number("noisy documents");
    record.figures.sizeMin = number("cluster size min");
    record.figures.sizeMax = number("cluster size max");
    // A missing or malformed time gives an invalid QDateTime, not a failed read.
    record.finished = QDateTime::fromString(values.value(QStringLiteral("finished")), Qt::ISODate);
    return record;
}
