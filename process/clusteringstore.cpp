#include "process/clusteringstore.h"

#include <optional>

#include "app/sqlitedb.h"
#include "process/occurrences.h"

namespace {

int storedComp(int32_t comp)
{
    return comp < 0 ? -1 : comp;
}

} // namespace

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
void ClusteringStore::replaceRows(const QString &deleteStatement, Write &&insertRows)
{
    std::optional<SqliteTransaction> own;
    if (!m_db.inTransaction())
        own.emplace(m_db);
    m_db.prepare(deleteStatement).bind(1, m_indexation).run();
    insertRows();
    if (own)
        own->commit();
}

void ClusteringStore::writeDescriptors(const Dictionary &dictionary)
{
    replaceRows(QStringLiteral("DELETE FROM descripteurs WHERE indexation=?;"), [&] {
        SqliteStatement insert = m_db.prepare(QStringLiteral("INSERT INTO descripteurs (freq,comp,mot,indexation) VALUES (?,?,?,?);"));
        for (std::size_t position = 1; position < dictionary.size(); ++position) {
            const TMot &descriptor = dictionary[position];
            insert.bind(1, descriptor.freq).bind(2, storedComp(descriptor.comp)).bind(3, descriptor.mot).bind(4, m_indexation);
            insert.run();
            insert.reset();
        }
    });
}

void ClusteringStore::writePairs(const PairTable &pairs, const Dictionary &dictionary)
{
    replaceRows(QStringLiteral("DELETE FROM cowords WHERE indexation=?;"), [&] {
        SqliteStatement insert = m_db.prepare(
            QStringLiteral("INSERT INTO cowords (nd1,nd2,eij,comp,desc1,desc2,indexation) VALUES (?,?,?,?,?,?,?);"));
        // Every descriptor text is bound many times: encoded once.
        std::vector<QByteArray> texts(dictionary.size());
        auto textOf = [&](int32_t descriptor) -> const QByteArray & {
            QByteArray &text = texts[descriptor];
            if (text.isNull())
                text = dictionary[descriptor].mot.toUtf8();
            return text;
        };
        const QByteArray indexation = m_indexation.toUtf8();
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            const TPaire &pair = pairs[p];
            insert.bind(1, pair.nd1).bind(2, pair.nd2).bind(3, pair.eij).bind(4, storedComp(pair.comp));
            insert.bindUtf8(5, textOf(pair.nd1)).bindUtf8(6, textOf(pair.nd2)).bindUtf8(7, indexation);
            insert.run();
            insert.reset();
        }
    });
}

Dictionary ClusteringStore::readDescriptors()
{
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
    replaceRows(QStringLiteral("DELETE FROM documents WHERE indexation=?;"), [&] {
        SqliteStatement insert = m_db.prepare(QStringLiteral("INSERT INTO documents (cluster,document,indexation) VALUES (?,?,?);"));
        const QByteArray indexation = m_indexation.toUtf8();
        auto row = [&](int32_t cluster, int32_t document) {
            insert.bind(1, cluster).bind(2, document).bindUtf8(3, indexation);
            insert.run();
            insert.reset();
        };
        for (std::size_t k = 0; k < documentsPerCluster.size(); ++k) {
            const int32_t cluster = static_cast<int32_t>(k) + 1;
            row(-cluster, static_cast<int32_t>(documentsPerCluster[k].size()));
            for (int32_t document : documentsPerCluster[k])
                row(cluster, document);
        }
    });
}

std::vector<int32_t> ClusteringStore::readClusterDocuments(int32_t cluster)
{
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
    replaceRows(QStringLiteral("DELETE FROM trends WHERE indexation=?;"), [&] {
        m_db.prepare(QStringLiteral("INSERT INTO trends (desc,pm,indexation) VALUES (?, ?, ?);"))
            .bind(1, QStringLiteral("<norme>"))
            .bind(2, static_cast<double>(norm))
            .bind(3, m_indexation)
            .run();
        SqliteStatement insert = m_db.prepare(QStringLiteral(
            "INSERT INTO trends (desc,quad,pm,frqdic,fq1,dq1,pq1,fq2,dq2,pq2,fq3,dq3,pq3,fq4,dq4,pq4,nl1,indexation) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"));
        for (const TrendRow &row : rows) {
            insert.bind(1, row.desc).bind(2, row.quad).bind(3, row.pm).bind(4, row.frqdic);
            for (int q = 0; q < 4; ++q)
                insert.bind(5 + 3 * q, row.fq[q]).bind(6 + 3 * q, row.dq[q]).bind(7 + 3 * q, row.pq[q]);
            insert.bind(17, row.nl1).bind(18, m_indexation);
            insert.run();
            insert.reset();
        }
    });
}

PeriodTrends ClusteringStore::readTrends()
{
    PeriodTrends trends;
    {
        SqliteStatement select = m_db.prepare(QStringLiteral("SELECT pm FROM trends WHERE indexation=? AND desc=\"<norme>\";"));
        select.bind(1, m_indexation);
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
