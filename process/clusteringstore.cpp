/*
 * Stores and reads one indexation's clustering results in the SQLite tables descripteurs, cowords,
 * documents and trends. Each write method gives replaceRows a lambda that fills a BatchedInsert,
 * and replaceRows runs the delete and that lambda inside one transaction. The delete is skipped
 * only when lookForStoredRows, in the same transaction, found the table holding no row of the
 * indexation. m_tablesWithoutRows carries those findings from lookForStoredRows to replaceRows.
 * Readers select by indexation and rebuild the in-memory tables with position 0 as a placeholder,
 * which is why every writer starts at position 1.
 */
#include "process/clusteringstore.h"

#include <algorithm>
#include <optional>

#include "app/sqlitedb.h"
#include "process/occurrences.h"

namespace {

// Comps below zero are all stored as -1, others as they are: -5 becomes -1, 3 stays 3.
// storedDescriptors applies the same mapping, so in-memory descriptors match what a later read
// returns.
int storedComp(int32_t comp)
{
    return comp < 0 ? -1 : comp;
}

// Rows inserted a batch at a time: a statement of many rows costs much less per row than a
// statement per row, and stores the same rows in the same order. Every row ends with the
// indexation, one parameter shared by the rows of a statement. `add` must be called once for
// each of the `rowCount` rows announced.
class BatchedInsert
{
public:
    // `head` is the statement up to its values: "INSERT INTO table (a,b,c,indexation) VALUES ";
    // `columns` counts the columns before the indexation.
    BatchedInsert(SqliteDatabase &db, const QString &head, int columns, std::size_t rowCount, const QString &indexation)
        : m_db(db), m_head(head), m_columns(columns), m_left(rowCount), m_indexation(indexation.toUtf8())
    {
    }

    // `bind(statement, first)` binds the row's values before the indexation from parameter
    // `first` on.
    template<typename Bind>
    void add(Bind &&bind)
    {
        // The first row of a batch prepares or reuses its statement and binds the indexation once
        // for all of that batch's rows.
        if (m_inBatch == 0)
            startBatch();
        // Parameter 1 is the indexation, so row r's values start at 2 + r × columns: with three
        // columns, the second row (r = 1) binds ?5 to ?7.
        bind(*m_current, 2 + m_inBatch * m_columns);
        // A batch runs only once its m_batchRows rows are bound, which is why the row count given
        // to the constructor must match the calls to add exactly.
        if (++m_inBatch == m_batchRows) {
            m_current->run();
            // Resetting lets the same prepared statement serve the next full batch.
            m_current->reset();
            m_inBatch = 0;
        }
    }

private:
    static constexpr std::size_t kBatchRows = 32;

    void startBatch()
    {
        // Batches take 32 rows until fewer are left: 70 rows run as 32, 32 and 6, so at most two
        // statements are ever prepared.
        m_batchRows = static_cast<int>(std::min(kBatchRows, m_left));
        m_left -= m_batchRows;
        // m_full is prepared on the first full batch and reused. m_last serves the one shorter
        // batch, which always takes every row left and so comes last.
        std::optional<SqliteStatement> &statement = m_batchRows == int(kBatchRows) ? m_full : m_last;
        if (!statement)
            statement.emplace(m_db.prepare(statementText(m_batchRows)));
        m_current = &*statement;
        m_current->bindUtf8(1, m_indexation);
    }

    // "(?2,?3,?1),(?4,?5,?1)" for two rows of two columns.
    QString statementText(int rows) const
    {
        QString text = m_head;
        // Numbering starts at 2 because ?1, the indexation, is repeated at the end of every row.
        int parameter = 2;
        for (int r = 0; r < rows; ++r) {
            text += r == 0 ? QStringLiteral("(") : QStringLiteral(",(");
            for (int c = 0; c < m_columns; ++c)
                text += u'?' + QString::number(parameter++) + u',';
            text += QStringLiteral("?1)");
        }
        return text + u';';
    }

    SqliteDatabase &m_db;
    const QString m_head;
    const int m_columns;
    // Rows announced but not yet given to a batch; startBatch takes each batch's rows from it.
    std::size_t m_left;
    const QByteArray m_indexation;
    std::optional<SqliteStatement> m_full;   // kBatchRows rows
    std::optional<SqliteStatement> m_last;   // the rows of the last, shorter batch
    // Points into m_full or m_last, whichever owns the statement of the batch being filled.
    SqliteStatement *m_current = nullptr;
    int m_batchRows = 0;
    // Rows bound so far in the current batch; 0 means the next add starts a new batch.
    int m_inBatch = 0;
};

} // namespace

// Builds what readDescriptors would return: a placeholder at position 0, then for each descriptor
// its text passed through descriptorKey, its freq, and its comp mapped by storedComp. Members not
// stored are left out of the brace initialisation.
Dictionary storedDescriptors(const Dictionary &dictionary)
{
    Dictionary stored(1);
    stored.reserve(dictionary.size());
    for (std::size_t position = 1; position < dictionary.size(); ++position) {
        const TMot &descriptor = dictionary[position];
        // The text goes through UTF-8 as it does through the table.
        stored.push_back({ descriptorKey(QString::fromUtf8(descriptor.mot.toUtf8())), descriptor.freq, storedComp(descriptor.comp) });
    }
    return stored;
}

ClusteringStore::ClusteringStore(SqliteDatabase &database, const QString &indexation)
    : m_db(database), m_indexation(indexation)
{
}

// The indexation's rows are deleted and the new ones inserted inside one transaction: the
// caller's when it has one open (a run switches all four tables in one), else one of its own,
// so that no reader ever sees the indexation half rewritten and a failure keeps the old rows.
template<typename Write>
void ClusteringStore::replaceRows(const QString &table, Write &&insertRows)
{
    // Emplaced only when no transaction is open, so a caller's open transaction also covers this
    // rewrite.
    std::optional<SqliteTransaction> own;
    if (!m_db.inTransaction()) {
        own.emplace(m_db);
        m_tablesWithoutRows.clear();   // seen in another transaction
    }
    // remove succeeds once per noted table. The first rewrite of a table noted as empty skips the
    // delete, and a second rewrite in the same transaction deletes the rows the first one
    // inserted.
    if (!m_tablesWithoutRows.remove(table))
        m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE indexation=?;").arg(table)).bind(1, m_indexation).run();
    insertRows();
    // Committed only after the inserts, so the delete and the inserts land together.
    if (own)
        own->commit();
}

void ClusteringStore::writeDescriptors(const Dictionary &dictionary)
{
    replaceRows(QStringLiteral("descripteurs"), [&] {
        BatchedInsert insert(m_db, QStringLiteral("INSERT INTO descripteurs (freq,comp,mot,indexation) VALUES "), 3,
                             dictionary.size() - 1, m_indexation);
        for (std::size_t position = 1; position < dictionary.size(); ++position) {
            const TMot &descriptor = dictionary[position];
            insert.add([&](SqliteStatement &statement, int first) {
                // Bound in the head's column order: freq, comp, mot.
                statement.bind(first, descriptor.freq).bind(first + 1, storedComp(descriptor.comp)).bind(first + 2, descriptor.mot);
            });
        }
    });
}

void ClusteringStore::writePairs(const PairTable &pairs, const Dictionary &dictionary)
{
    replaceRows(QStringLiteral("cowords"), [&] {
        BatchedInsert insert(m_db, QStringLiteral("INSERT INTO cowords (nd1,nd2,eij,comp,desc1,desc2,indexation) VALUES "), 6,
                             pairs.size() - 1, m_indexation);
        // Every descriptor text is bound many times: encoded once.
        std::vector<QByteArray> texts(dictionary.size());
        auto textOf = [&](int32_t descriptor) -> const QByteArray & {
            // nd1 and nd2 index texts and dictionary directly, so they must be valid dictionary
            // positions. A null array marks a text not yet encoded.
            QByteArray &text = texts[descriptor];
            if (text.isNull())
                text = dictionary[descriptor].mot.toUtf8();
            return text;
        };
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            const TPaire &pair = pairs[p];
            insert.add([&](SqliteStatement &statement, int first) {
                statement.bind(first, pair.nd1).bind(first + 1, pair.nd2).bind(first + 2, pair.eij).bind(first + 3, storedComp(pair.comp));
                statement.bindUtf8(first + 4, textOf(pair.nd1)).bindUtf8(first + 5, textOf(pair.nd2));
            });
        }
    });
}

void ClusteringStore::lookForStoredRows()
{
    // Outside a transaction nothing is noted, so every rewrite deletes. Inside one, a one-row
    // probe per table notes each table that holds no row of the indexation.
    m_tablesWithoutRows.clear();
    if (!m_db.inTransaction())
        return;
    for (const QString &table : { QStringLiteral("descripteurs"), QStringLiteral("cowords"), QStringLiteral("documents"), QStringLiteral("trends") }) {
        SqliteStatement select = m_db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE indexation=? LIMIT 1;").arg(table));
        if (!select.bind(1, m_indexation).step())
            m_tablesWithoutRows.insert(table);
    }
}

Dictionary ClusteringStore::readDescriptors()
{
    // The placeholder at position 0 makes stored rows come back as positions 1 onwards, matching
    // the writers' loops.
    Dictionary dictionary(1);
    SqliteStatement select = m_db.prepare(QStringLiteral("SELECT freq,comp,mot FROM descripteurs WHERE indexation=?;"));
    select.bind(1, m_indexation);
    while (select.step())
        dictionary.push_back({ descriptorKey(select.columnText(2)), select.columnInt(0), select.columnInt(1) });
    return dictionary;
}

PairTable ClusteringStore::readPairs()
{
    PairTable pairs(1);
    SqliteStatement select = m_db.prepare(QStringLiteral("SELECT nd1,nd2,eij,comp FROM cowords WHERE indexation=?;"));
    select.bind(1, m_indexation);
    while (select.step())
        pairs.push_back({ select.columnInt(0), select.columnInt(1), 0, select.columnInt(2), select.columnInt(3) });
    return pairs;
}

void ClusteringStore::writeDocuments(const std::vector<std::vector<int32_t>> &documentsPerCluster)
{
    replaceRows(QStringLiteral("documents"), [&] {
        std::size_t rows = 0;
        // One header row per cluster plus one per document. Clusters {4, 9} and {} give (-1, 2),
        // (1, 4), (1, 9), (-2, 0): four rows, the exact count BatchedInsert needs.
        for (const std::vector<int32_t> &documents : documentsPerCluster)
            rows += 1 + documents.size();
        BatchedInsert insert(m_db, QStringLiteral("INSERT INTO documents (cluster,document,indexation) VALUES "), 2, rows, m_indexation);
        auto row = [&](int32_t cluster, int32_t document) {
            insert.add([&](SqliteStatement &statement, int first) { statement.bind(first, cluster).bind(first + 1, document); });
        };
        for (std::size_t k = 0; k < documentsPerCluster.size(); ++k) {
            // Clusters are numbered from 1, so a header's -cluster is always negative and never
            // equals a document row's cluster.
            const int32_t cluster = static_cast<int32_t>(k) + 1;
            row(-cluster, static_cast<int32_t>(documentsPerCluster[k].size()));
            for (int32_t document : documentsPerCluster[k])
                row(cluster, document);
        }
    });
}

std::vector<int32_t> ClusteringStore::readClusterDocuments(int32_t cluster)
{
    // Given k > 0, this returns cluster k's documents. Given -k, it returns the header's document
    // count as its single element.
    std::vector<int32_t> documents;
    SqliteStatement select = m_db.prepare(QStringLiteral("SELECT document FROM documents WHERE indexation=? AND cluster=?;"));
    select.bind(1, m_indexation).bind(2, cluster);
    while (select.step())
        documents.push_back(select.columnInt(0));
    return documents;
}

std::vector<std::vector<int32_t>> ClusteringStore::readAllClusterDocuments()
{
    std::vector<std::vector<int32_t>> documents;
    SqliteStatement select = m_db.prepare(QStringLiteral("SELECT cluster,document FROM documents WHERE indexation=?;"));
    select.bind(1, m_indexation);
    while (select.step()) {
        const int32_t cluster = select.columnInt(0);
        // Header rows carry negative clusters and are skipped.
        if (cluster <= 0)
            continue;
        if (cluster > static_cast<int32_t>(documents.size()))
            documents.resize(cluster);
        documents[cluster - 1].push_back(select.columnInt(1));
    }
    return documents;
}

void ClusteringStore::writeTrends(float norm, const std::vector<TrendRow> &rows)
{
    replaceRows(QStringLiteral("trends"), [&] {
        // The norm is stored as a row of its own, with desc "<norme>" and only pm set, ahead of
        // the descriptor rows.
        m_db.prepare(QStringLiteral("INSERT INTO trends (desc,pm,indexation) VALUES (?, ?, ?);"))
            .bind(1, QStringLiteral("<norme>"))
            .bind(2, static_cast<double>(norm))
            .bind(3, m_indexation)
            .run();
        // Seventeen columns per row: desc, quad, pm and frqdic, then the fq, dq, pq triple for
        // each of q = 1 to 4, then nl1.
        BatchedInsert insert(m_db, QStringLiteral("INSERT INTO trends (desc,quad,pm,frqdic,fq1,dq1,pq1,fq2,dq2,pq2,fq3,dq3,pq3,fq4,dq4,pq4,nl1,"
                                                  "indexation) VALUES "),
                             17, rows.size(), m_indexation);
        for (const TrendRow &row : rows)
            insert.add([&](SqliteStatement &statement, int first) {
                statement.bind(first, row.desc).bind(first + 1, row.quad).bind(first + 2, row.pm).bind(first + 3, row.frqdic);
                for (int q = 0; q < 4; ++q)
                    statement.bind(first + 4 + 3 * q, row.fq[q]).bind(first + 5 + 3 * q, row.dq[q]).bind(first + 6 + 3 * q, row.pq[q]);
                statement.bind(first + 16, row.nl1);
            });
    });
}

PeriodTrends ClusteringStore::readTrends()
{
    PeriodTrends trends;
    {
        SqliteStatement select = m_db.prepare(QStringLiteral("SELECT pm FROM trends WHERE indexation=? AND desc=\"<norme>\";"));
        select.bind(1, m_indexation);
        // hasNorm stays false when there is no norm row, so a stored norm of 0 can be told from a
        // missing one.
        if (select.step()) {
            trends.norm = static_cast<float>(select.columnDouble(0));
            trends.hasNorm = true;
        }
    }
    SqliteStatement select = m_db.prepare(QStringLiteral("SELECT desc,quad,pm FROM trends WHERE indexation=? AND desc<>\"<norme>\";"));
    select.bind(1, m_indexation);
    while (select.step())
        trends.rows.push_back({ descriptorKey(select.columnText(0)), select.columnText(1).left(2),
                                static_cast<float>(select.columnDouble(2)) });
    return trends;
}
