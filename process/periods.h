// Compilation of analysed corpora as the periods of a viewer data set: merged attraction
// powers, links between consecutive periods, the dynamics file and the data set file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "process/clusteringstore.h"

class ProgressSink;
class UserMessages;
class SqliteDatabase;
class StagedFiles;

using LogbookWriter = std::function<void(const QString &html)>;

struct MergedEntry
{
    QString desc;
    std::vector<QString> quads;   // per period, empty when absent
    std::vector<float> pms;       // per period, 0 when absent
};

struct MergedPeriods
{
    std::vector<MergedEntry> entries;
    std::vector<float> links;          // L(k) for k = 1..N-1 (index k-1)
    std::vector<float> minimumPowers;  // per period
    bool zeroNorm = false;
};

// Descriptors merged without regard to letter case, in order of first appearance.
MergedPeriods mergePeriods(const std::vector<PeriodTrends> &periods);

// The indexation names of the ".dim" files of the clustering folder, without extension.
QStringList periodNames(const QString &folderClustering);

struct DataSetFiles
{
    QString dynamicsFile;   // folderClustering + "VXV_" + field + ".csv"
    QString dataSetFile;    // folderClustering + "VXV_" + field + ".tavviewer"
};

// The field of a data set: the text after "×" in the last period's name.
QString dataSetField(const QStringList &names);
DataSetFiles dataSetFiles(const QString &folderClustering, const QStringList &names);

QByteArray dynamicsFileBytes(const QStringList &names, const MergedPeriods &merged, const QString &dateTime);
QByteArray dataSetFileBytes(const QStringList &names);

// Compiles the selected periods in order; false (with the information shown) when fewer
// than two are selected. The two files are written in place, or staged when `staged` is given.
bool compileViewerDataSet(SqliteDatabase &database, const QString &folderClustering, const QStringList &names,
                          ProgressSink &progress, UserMessages &messages, const LogbookWriter &logbook,
                          StagedFiles *staged = nullptr);

// The run's "concaténation" stage: refills the period list and, when the project holds a
// single analysed corpus, compiles it as periods 1 and 2. `runIndexation` is the run's own
// period, listed whether or not its files are in place yet; the files go through `staged`.
// Returns the period names.
QStringList refreshPeriods(SqliteDatabase &database, const QString &folderClustering, ProgressSink &progress,
                           UserMessages &messages, const LogbookWriter &logbook, const QString &runIndexation,
                           StagedFiles *staged);

struct TProjet;

// The compile button: checks that every selected period has its ".clusters" and ".dim" files,
// opens the Process logbook for a "Compilation corpus pour tendances" entry and compiles.
bool compilePeriods(const TProjet &project, const QStringList &names, ProgressSink &progress, UserMessages &messages);
