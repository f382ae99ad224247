// What a study report states, gathered from the project's files: its corpora, the extraction
// and annotation of their fields, the terminology, every analysis with its stability, and the
// viewer data sets. Read only; the records kept beside the results give the settings, and where
// a study predates them what the results themselves hold is read instead.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "app/projet.h"
#include "extract/extractrecords.h"
#include "process/clusterstability.h"
#include "process/runrecord.h"

struct AnnotationFacts
{
    QString indexField;           // with its "index_" prefix
    std::optional<AnnotationRecord> record;   // the source field and the date, when kept
    int documents = 0;
    int withoutTerm = 0;
    int singleTerm = 0;
    int overLimit = 0;            // more than 200 terms
    qint64 termOccurrences = 0;   // terms over every document
    int distinctTerms = 0;
    double meanTerms() const { return documents > 0 ? double(termOccurrences) / documents : 0; }
};

struct CorpusFacts
{
    QString path;
    QString sha256;               // hexadecimal, of the file as it is now
    int documents = 0;
    QStringList fields;
    std::vector<ExtractionRecord> extractions;   // one per extracted field whose record is kept
    // The candidate groups stored for it, per size: what a study without extraction records
    // shows (once the workbench has saved, the validated ones are no longer among them).
    std::array<int, 4> candidates {};
    std::vector<AnnotationFacts> annotations;    // one per index field
};

struct TerminologyFacts
{
    std::array<int, 4> validatedBySize {};
    int validated = 0;
    int preferential = 0;   // terms of the report lexicon
    int synonyms = 0;
};

struct AnalysisFacts
{
    QString indexation;
    std::optional<RunRecord> run;
    std::optional<StabilityTable> stability;
    int stableClusters() const;   // re-formed in at least half of the draws
};

struct DataSetFacts
{
    QString file;           // name in the Clustering folder
    QStringList periods;    // indexations
};

struct StudyFacts
{
    TProjet project;
    QString version;
    QDateTime made;
    std::vector<CorpusFacts> corpora;
    TerminologyFacts terminology;
    std::vector<AnalysisFacts> analyses;
    std::vector<DataSetFacts> dataSets;
};

// With `dataSet` (a ".tavviewer" file of the Clustering folder): its periods, their corpora and
// their analyses; without: every corpus, analysis and data set of the project.
StudyFacts gatherStudyFacts(const TProjet &project, const QString &dataSet);

// The version of the program that writes the report.
QString programVersion();
