/*
 * Writes the extraction and annotation records as key and value lines through writeRecordFile, and
 * reads them back through readRecordFile, each kind under its own first line. Flags are written as
 * "yes" or "no", the verb choice by its name, counts in decimal and the finish time in ISO form.
 * Each reader turns that text back into the same fields, and gives no record when readRecordFile
 * gives no values. The file names come from the corpus path: the extraction record takes the image
 * file's base name in the lexicon folder, and the annotation record lies beside the corpus.
 */
#include "extract/extractrecords.h"

#include <QFileInfo>

#include "app/fileutil.h"
#include "app/recordfile.h"
#include "extract/extractionimage.h"
#include "extract/lexicon.h"

namespace {

// Each first line is given both to writeRecordFile and to readRecordFile for its kind of record,
// so the two sides always agree on it.
constexpr char kExtractionFirstLine[] = "tavirene extraction\t1";
constexpr char kAnnotationFirstLine[] = "tavirene annotation\t1";
const QString kIndexPrefix = QStringLiteral("index_");

// The readers test for "yes" alone, so any other text in a flag line reads back as false.
QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// A value outside the three cases falls past the switch and is also named "supprimer".
QString verbChoiceName(TVerbChoice choice)
{
    switch (choice) {
    case TVerbChoice::infinitif: return QStringLiteral("infinitif");
    case TVerbChoice::ignorer: return QStringLiteral("ignorer");
    case TVerbChoice::supprimer: break;
    }
    return QStringLiteral("supprimer");
}

// For a corpus key k and the field texte, the image is "k×texte.vxdim"; completeBaseName drops
// only the last suffix, giving lexiconFolder + "k×texte.extraction". The folder is joined without
// a separator, as extraction joins it for the image.
QString extractionRecordFileName(const QString &lexiconFolder, const QString &corpusPath, const QString &field)
{
    const QString image = imageFileName(corpusKeyOf(corpusPath), field);
    return lexiconFolder + QFileInfo(image).completeBaseName() + QStringLiteral(".extraction");
}

bool writeExtractionRecord(const QString &fileName, const ExtractionRecord &record, QString *error)
{
    const TExtractionSettings &s = record.settings;
    RecordLines lines {
        { QStringLiteral("corpus"), record.corpusPath },
        { QStringLiteral("field"), s.field },
        { QStringLiteral("unitermes"), yesNo(s.unitermes) },
        { QStringLiteral("stop words"), yesNo(s.stopWords) },
        { QStringLiteral("remove digits"), yesNo(s.removeDigits) },
        { QStringLiteral("proper nouns"), yesNo(s.properNouns) },
        { QStringLiteral("verbs"), verbChoiceName(s.verbs) },
        { QStringLiteral("documents"), QString::number(record.counts.documents) },
    };
    // Each size gives two lines, "threshold k" and "kept k" for k from 1 to 4, matching the keys
    // that readExtractionRecord builds.
    for (int k = 0; k < 4; ++k) {
        lines.append({ QStringLiteral("threshold %1").arg(k + 1), QString::number(s.thresholds[k]) });
        lines.append({ QStringLiteral("kept %1").arg(k + 1), QString::number(record.counts.kept[k]) });
    }
    lines.append({ QStringLiteral("finished"), record.finished.toString(Qt::ISODate) });
    return writeRecordFile(fileName, kExtractionFirstLine, lines, error);
}

std::optional<ExtractionRecord> readExtractionRecord(const QString &fileName)
{
    const auto values = readRecordFile(fileName, kExtractionFirstLine);
    if (!values)
        return std::nullopt;
    const auto text = [&values](const QString &key) { return values->value(key); };
    const auto flag = [&text](const char *key) { return text(QString::fromLatin1(key)) == QLatin1String("yes"); };
    ExtractionRecord record;
    record.corpusPath = text(QStringLiteral("corpus"));
    TExtractionSettings &s = record.settings;
    s.field = text(QStringLiteral("field"));
    s.unitermes = flag("unitermes");
    s.stopWords = flag("stop words");
    s.removeDigits = flag("remove digits");
    s.properNouns = flag("proper nouns");
    // When the stored name matches none of the three, s.verbs keeps the value TExtractionSettings
    // starts with.
    for (const TVerbChoice choice : { TVerbChoice::supprimer, TVerbChoice::infinitif, TVerbChoice::ignorer })
        if (verbChoiceName(choice) == text(QStringLiteral("verbs")))
            s.verbs = choice;
    // toInt gives 0 for text that is not a number, so a damaged count reads as zero rather than
    // failing the record.
    record.counts.documents = text(QStringLiteral("documents")).toInt();
    for (int k = 0; k < 4; ++k) {
        s.thresholds[k] = text(QStringLiteral("threshold %1").arg(k + 1)).toInt();
        record.counts.kept[k] = text(QStringLiteral("kept %1").arg(k + 1)).toInt();
    }
    // Text that is not an ISO date gives an invalid QDateTime.
    record.finished = QDateTime::fromString(text(QStringLiteral("finished")), Qt::ISODate);
    return record;
}

QString annotationRecordFileName(const QString &corpusPath, const QString &indexField)
{
    const QFileInfo corpus(corpusPath);
    // Example: the corpus "/p/c.xml" with the index field "index_mots" gives "/p/" followed by
    // safeFileNameComponent("c×mots.annotation"); a field without the prefix is used whole.
    const QString name = indexField.startsWith(kIndexPrefix) ? indexField.mid(kIndexPrefix.size()) : indexField;
    return corpus.path() + QLatin1Char('/')
           + safeFileNameComponent(corpus.completeBaseName() + QChar(0x00D7) + name + QStringLiteral(".annotation"));
}

bool writeAnnotationRecord(const QString &fileName, const AnnotationRecord &record, QString *error)
{
    const RecordLines lines {
        { QStringLiteral("corpus"), record.corpusPath },
        { QStringLiteral("source field"), record.sourceField },
        { QStringLiteral("index field"), record.indexField },
        { QStringLiteral("documents"), QString::number(record.documents) },
        { QStringLiteral("without term"), QString::number(record.withoutTerm) },
        { QStringLiteral("single term"), QString::number(record.singleTerm) },
        { QStringLiteral("over limit"), QString::number(record.overLimit) },
        { QStringLiteral("finished"), record.finished.toString(Qt::ISODate) },
    };
    return writeRecordFile(fileName, kAnnotationFirstLine, lines, error);
}

std::optional<AnnotationRecord> readAnnotationRecord(const QString &fileName)
{
    const auto values = readRecordFile(fileName, kAnnotationFirstLine);
    if (!values)
        return std::nullopt;
    const auto number = [&values](const char *key) { return values->value(QString::fromLatin1(key)).toInt(); };
    AnnotationRecord record;
    record.corpusPath = values->value(QStringLiteral("corpus"));
    record.sourceField = values->value(QStringLiteral("source field"));
    record.indexField = values->value(QStringLiteral("index field"));
    record.documents = number("documents");
    record.withoutTerm = number("without term");
    record.singleTerm = number("single term");
    record.overLimit = number("over limit");
    record.finished = QDateTime::fromString(values->value(QStringLiteral("finished")), Qt::ISODate);
    return record;
}
