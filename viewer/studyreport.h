// The report of a study that a paper can cite: one HTML page and the same as a PDF file, in
// a folder of their own with the pictures and the full term lists beside them. It states the
// corpora (file, SHA-256, documents, fields), the extraction settings and candidates, the
// terminology, the annotation figures, every analysis with its settings, figures and
// stability, the map of every period, the clusters table and the evolution of the themes of
// every data set, the version of the program, and a "methods" paragraph that says it all in
// prose. Texts are in the current interface language: callers set the project's.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/projet.h"
#include "viewer/studyfacts.h"

class ProgressSink;

// The files of a report folder.
inline constexpr char kStudyReportHtml[] = "study-report.html";
inline constexpr char kStudyReportPdf[] = "study-report.pdf";
inline constexpr char kValidatedTermsCsv[] = "validated-terms.csv";
inline constexpr char kReportLexiconCsv[] = "report-lexicon.csv";

// The overlap of cluster terms that links themes of consecutive periods in the report's
// evolution figures (inclusion index).
constexpr double kReportEvolutionMinimum = 0.3;

// The methods paragraphs, one string of HTML paragraphs.
QString studyMethodsText(const StudyFacts &facts);

struct StudyReportFiles
{
    QString html;
    QString pdf;
    QStringList attachments;   // pictures and tables beside them
};

// Gathers the facts (of `dataSet` only when given) and writes the report into `folder`, made
// when missing; files of an earlier report there are replaced. Nothing, with `error` saying
// why, when a file cannot be written.
std::optional<StudyReportFiles> writeStudyReport(const TProjet &project, const QString &dataSet, const QString &folder,
                                                 ProgressSink &progress, QString *error);
