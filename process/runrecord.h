// What a run was asked and what it found, kept beside its results as "<indexation>.run", so
// that a later look at the clusters (their stability, the study report) knows the settings
// they come from.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "process/processrun.h"

struct RunRecord
{
    QString corpusPath;
    QString field;                 // without "index_"
    ProcessSettings settings;      // as asked; the thresholds used are in the figures
    ProcessRunFigures figures;     // stage times are not kept
    QDateTime finished;
};

QString runRecordFileName(const TProjet &project, const QString &indexation);
// Tab-separated "key value" lines. False with `error` set when the file cannot be written.
bool writeRunRecord(const QString &fileName, const RunRecord &record, QString *error);
// Nothing when the file is missing or is not a run record.
std::optional<RunRecord> readRunRecord(const QString &fileName);
// "auto", "semi" or "expert", as the command line spells the modes.
QString processModeName(ProcessMode mode);
std::optional<ProcessMode> processModeNamed(const QString &name);
