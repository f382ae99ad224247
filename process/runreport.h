// The run report written into the Process logbook: the clusters on the strategic diagram,
// their documents and, per index field, the items most found in those documents.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class ClusteringStore;
class ProgressSink;
class UserMessages;

// The values of every "index_" field of every document, in corpus field order.
struct CorpusIndexFields
{
    QStringList names;                            // with their "index_" prefix
    int chosen = -1;                              // the analysed field among them
    std::vector<std::vector<QString>> values;     // [field][document]
};

struct RunReportInput
{
    QString corpusPath;
    QString clustersFile;
    int32_t documents = 0;
    int32_t noisyDocuments = 0;
    const CorpusIndexFields *fields = nullptr;
};

// Documents (1-based) whose chosen field, cut at every ";", holds at least two term texts of
// the cluster; one list per cluster.
std::vector<std::vector<int32_t>> reportClusterDocuments(const std::vector<QStringList> &clusterTerms,
                                                         const std::vector<QString> &fieldValues);

// Distinct pieces of a field over some documents, most frequent first (report quicksort).
struct ItemCount
{
    QString item;
    int32_t count = 0;
};
std::vector<ItemCount> countFieldItems(const std::vector<QString> &fieldValues, const std::vector<int32_t> &documents);

// False when the clusters file holds no cluster (the error is shown, nothing written).
bool writeRunReport(const RunReportInput &input, ClusteringStore &store, ProgressSink &progress, UserMessages &messages,
                    const std::function<void(const QString &)> &logbook);
