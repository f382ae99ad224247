// The Process run: from an annotated corpus and one of its index fields, the dictionary and
// pairs, the clusters, the cluster documents, the attraction powers, the periods and the run
// report, with its progress steps and its logbook entry.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "app/projet.h"
#include "process/cowordtypes.h"

class ProgressSink;
class UserMessages;

struct ProcessSettings
{
    ProcessMode mode = ProcessMode::Auto;
    int32_t minoc = 2;      // sliders, used in modes "semi" and "expert"
    int32_t mincooc = 2;
    int32_t mindesc = 3;
    int32_t maxdesc = 10;
    bool matrix = false;    // write the matrix file
};

struct ProcessRunRequest
{
    TProjet project;
    QString corpusPath;
    QString field;          // without its "index_" prefix
    ProcessSettings settings;
};

struct StageTime
{
    QString stage;
    double seconds = 0;
};

// Figures of a run, kept for the logbook and for callers.
struct ProcessRunFigures
{
    int32_t documents = 0;
    int32_t descriptors = 0;
    int32_t retainedDescriptors = 0;   // those with at least `minoc` occurrences
    int32_t pairs = 0;
    int32_t clusters = 0;
    int32_t minoc = 0;
    int32_t mincooc = 0;
    int32_t sizeMin = 0;
    int32_t sizeMax = 0;
    int32_t noisyDocuments = 0;
    std::vector<StageTime> stageTimes;
};

// "articles.xml" and "motscles" give "articles×motscles".
QString indexationName(const QString &corpusPath, const QString &field);
// The corpus path with its extension replaced by "×" and the field.
QString indexationPath(const QString &corpusPath, const QString &field);

// 0 when the run went through; a positive code when it stopped (the message already given, and
// also written into the logbook). A run that stops or fails leaves the previous results of the
// indexation, files and rows, as they were.
int runProcess(const ProcessRunRequest &request, ProgressSink &progress, UserMessages &messages,
               ProcessRunFigures *figures = nullptr);

// The "index_" fields of a corpus without their prefix; empty on an unreadable corpus.
QStringList indexFieldsOf(const QString &corpusPath);
