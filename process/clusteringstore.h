// The Process tables of the clustering database for one indexation: descriptors, pairs,
// cluster documents and trends. Every rewrite deletes the indexation's rows and inserts the new
// ones in one transaction: the caller's when one is open, else its own. No "VACUUM" runs between
// the two: it cannot run inside a transaction, and a delete committed apart from its inserts
// loses the old rows to a full disk or a kill. The free pages are used again by later rows.
#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "process/cowordtypes.h"

class SqliteDatabase;

// One `trends` row of a descriptor.
struct TrendRow
{
    QString desc;        // without the closing ";"
    QString quad;        // "0".."4", "#" first when pm reaches the threshold
    double pm = 0;
    int32_t frqdic = 0;
    std::array<int32_t, 4> fq {};
    std::array<int32_t, 4> dq {};
    std::array<double, 4> pq {};
    int32_t nl1 = 0;
};

// The `pm` rows of one period as the compilation reads them.
struct PeriodTrends
{
    float norm = 0;
    bool hasNorm = false;
    struct Row { QString desc; QString quad; float pm = 0; };
    std::vector<Row> rows;
};

// The descriptors as readDescriptors() gives them back once writeDescriptors() has stored them,
// for the stages that follow in the same run.
Dictionary storedDescriptors(const Dictionary &dictionary);

class ClusteringStore
{
public:
    ClusteringStore(SqliteDatabase &database, const QString &indexation);

    // Inside the transaction that then rewrites the tables: notes which tables hold no row of
    // the indexation, so that their first rewrite needs no delete. Without an index a delete
    // scans the whole table; the look can be made ahead, while the run computes. The
    // transaction keeps the tables as seen (another writer's rows make its own writes fail);
    // the notes are only for that transaction.
    void lookForStoredRows();

    void writeDescriptors(const Dictionary &dictionary);
    void writePairs(const PairTable &pairs, const Dictionary &dictionary);
    // Rows in stored order as positions 1..; `cooc` reads back as 0.
    Dictionary readDescriptors();
    PairTable readPairs();

    // A header row (-k, document count) then (k, document) per document, cluster k = 1...
    void writeDocuments(const std::vector<std::vector<int32_t>> &documentsPerCluster);
    std::vector<int32_t> readClusterDocuments(int32_t cluster);
    // The documents of every cluster 1..max in stored order, read in one pass (the same rows as
    // one query per cluster, without a table scan per cluster).
    std::vector<std::vector<int32_t>> readAllClusterDocuments();

    void writeTrends(float norm, const std::vector<TrendRow> &rows);
    PeriodTrends readTrends();

private:
    template<typename Write>
    void replaceRows(const QString &table, Write &&insertRows);

    SqliteDatabase &m_db;
    QString m_indexation;
    QSet<QString> m_tablesWithoutRows;
};
