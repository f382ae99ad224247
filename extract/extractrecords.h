// What an extraction and an annotation leave beside their results, so that a later report of
// the study can state the settings and figures they come from: "<corpus>×<field>.extraction"
// beside the image file in the lexicon folder, "<corpus>×<index name>.annotation" beside the
// annotated corpus.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "extract/extraction.h"

struct ExtractionRecord
{
    QString corpusPath;
    TExtractionSettings settings;
    TExtractionCounts counts;   // groups kept per size after the frequency thresholds
    QDateTime finished;
};

QString extractionRecordFileName(const QString &lexiconFolder, const QString &corpusPath, const QString &field);
bool writeExtractionRecord(const QString &fileName, const ExtractionRecord &record, QString *error);
std::optional<ExtractionRecord> readExtractionRecord(const QString &fileName);
// "supprimer", "infinitif" or "ignorer", as the record spells the verb choice.
QString verbChoiceName(TVerbChoice choice);

struct AnnotationRecord
{
    QString corpusPath;
    QString sourceField;
    QString indexField;   // with its "index_" prefix
    int documents = 0;
    int withoutTerm = 0;
    int singleTerm = 0;
    int overLimit = 0;
    QDateTime finished;
};

// Beside the corpus: its base name, "×" and the index field without "index_".
QString annotationRecordFileName(const QString &corpusPath, const QString &indexField);
bool writeAnnotationRecord(const QString &fileName, const AnnotationRecord &record, QString *error);
std::optional<AnnotationRecord> readAnnotationRecord(const QString &fileName);
