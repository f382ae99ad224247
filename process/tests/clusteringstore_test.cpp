// The rewrites of the clustering tables: an indexation's rows are replaced whole, the other
// indexations' rows stay, and inside a caller's transaction nothing is kept unless it commits.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "process/clusteringstore.h"

namespace {

// The indexation name holds a non-ASCII sign, as in the export tests.
const QString kIndexation = QStringLiteral("corpus\u00d7kw");

Dictionary numberedDictionary(const QString &prefix, int count)
{
    // Element 0 is a placeholder, so descriptors are numbered from 1; entry i gets prefix+i+";",
    // freq 40-i and comp i%3-1, which cycles 0, 1, -1.
    Dictionary dictionary(1);
    for (int i = 1; i <= count; ++i)
        dictionary.push_back({ QStringLiteral("%1%2;").arg(prefix).arg(i), 40 - i, i % 3 - 1 });
    return dictionary;
}

QStringList words(const Dictionary &dictionary)
{
    QStringList texts;
    // Skips the placeholder; each descriptor becomes "text/freq/comp" so whole lists compare in
    // one check.
    for (std::size_t d = 1; d < dictionary.size(); ++d)
        texts << dictionary[d].mot + u'/' + QString::number(dictionary[d].freq) + u'/' + QString::number(dictionary[d].comp);
    return texts;
}

TEST(ClusteringStore, RewriteReplacesOneIndexationWholeOrNotAtAll)
{
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("clustering.db")));
    for (const QString &statement : databaseCreationStatements(dbClustering))
        db.exec(statement);
    // A second indexation in the same tables shows that rewriting one leaves the other's rows.
    ClusteringStore other(db, QStringLiteral("autre"));
    ClusteringStore store(db, kIndexation);
    other.writeDescriptors(numberedDictionary(QStringLiteral("autre"), 5));
    // Thirty earlier rows, more than the twelve written next, so any left over would show.
    store.writeDescriptors(numberedDictionary(QStringLiteral("ancien"), 30));

    const Dictionary current = numberedDictionary(QStringLiteral("terme"), 12);
    store.writeDescriptors(current);
    Dictionary expected = current;
    // The store keeps cluster numbers below -1 as -1, so the expected dictionary is clamped the
    // same way.
    for (TMot &descriptor : expected)
        descriptor.comp = std::max(descriptor.comp, -1);
    EXPECT_EQ(words(store.readDescriptors()), words(expected));
    EXPECT_EQ(words(other.readDescriptors()), words(numberedDictionary(QStringLiteral("autre"), 5)));

    // Within the caller's transaction: every table rewritten, then given up.
    {
        // No commit: leaving the block must undo every write made inside.
        SqliteTransaction transaction(db);
        store.writeDescriptors(numberedDictionary(QStringLiteral("abandonné"), 3));
        // The pair table also starts with a placeholder at index 0.
        store.writePairs({ TPaire {}, TPaire { 1, 2, 0, 500, 1 } }, numberedDictionary(QStringLiteral("abandonné"), 3));
        store.writeDocuments({ { 1, 2 } });
        store.writeTrends(1.0f, { TrendRow { QStringLiteral("abandonné1"), QStringLiteral("1"), 0.5 } });
        // Three descriptors plus the placeholder.
        EXPECT_EQ(store.readDescriptors().size(), 4u);   // the transaction sees its own rows
    }
    EXPECT_EQ(words(store.readDescriptors()), words(expected));
    // Only the placeholder, since no pair row was ever committed for this indexation.
    EXPECT_EQ(store.readPairs().size(), 1u);
    EXPECT_TRUE(store.readAllClusterDocuments().empty());
    // No trend row was ever committed, so no norm comes back.
    EXPECT_FALSE(store.readTrends().hasNorm);
}

QStringList tableRows(SqliteDatabase &db)
{
    QStringList rows;
    for (const char *table : { "descripteurs", "cowords", "documents", "trends" }) {
        // rowid is selected too, so the comparison checks the rows' order as well as their values.
        SqliteStatement select = db.prepare(QStringLiteral("SELECT rowid,* FROM %1 ORDER BY rowid;").arg(QLatin1String(table)));
        while (select.step()) {
            QString row = QLatin1String(table);
            for (int c = 0; c < select.columnCount(); ++c)
                row += u'|' + select.columnText(c);
            rows << row;
        }
    }
    return rows;
}

// A run looks ahead for the tables that hold rows of its indexation, to skip the deletes that
// would find nothing: the tables come out as the rewrites give them without the look, whether
// the indexation had rows in some tables, in none, or is rewritten twice in the transaction.
TEST(ClusteringStore, RowsLookedForAheadAreReplacedAsWithoutTheLook)
{
    // Four runs: with and without earlier rows of this indexation, each with and without
    // lookForStoredRows; the two runs of a pair must leave identical tables.
    for (const bool earlierRows : { false, true }) {
        QStringList results[2];
        for (const bool lookAhead : { false, true }) {
            QTemporaryDir dir;
            SqliteDatabase db(dir.filePath(QStringLiteral("clustering.db")));
            for (const QString &statement : databaseCreationStatements(dbClustering))
                db.exec(statement);
            ClusteringStore other(db, QStringLiteral("autre"));
            other.writeDescriptors(numberedDictionary(QStringLiteral("autre"), 5));
            // The other indexation has descriptor and document rows in every run.
            other.writeDocuments({ { 4, 5 } });
            ClusteringStore store(db, kIndexation);
            if (earlierRows) {
                // Only descriptors and trends get earlier rows, so pairs and documents start empty
                // for this indexation.
                store.writeDescriptors(numberedDictionary(QStringLiteral("ancien"), 7));
                store.writeTrends(2.0f, { TrendRow { QStringLiteral("ancien1"), QStringLiteral("2"), 0.25 } });
            }
            SqliteTransaction transaction(db);
            if (lookAhead)
                store.lookForStoredRows();
            const Dictionary dictionary = numberedDictionary(QStringLiteral("terme"), 4);
            // This first rewrite is replaced at once by the next one in the same transaction,
            // covering a second rewrite after the look.
            store.writeDescriptors(numberedDictionary(QStringLiteral("premier"), 3));
            store.writeDescriptors(dictionary);
            store.writePairs({ TPaire {}, TPaire { 1, 2, 0, 500, 1 } }, dictionary);
            store.writeDocuments({ { 1, 2 } });
            store.writeTrends(1.0f, { TrendRow { QStringLiteral("terme1"), QStringLiteral("1"), 0.5 } });
            transaction.commit();
            results[lookAhead] = tableRows(db);
            // storedDescriptors gives the descriptors as the store keeps them.
            EXPECT_EQ(words(store.readDescriptors()), words(storedDescriptors(dictionary))) << earlierRows << lookAhead;
        }
        EXPECT_EQ(results[1], results[0]) << earlierRows;
    }
}

// Rows go in by batches: every row comes back once, in order, whatever the count.
TEST(ClusteringStore, EveryRowComesBackInOrderWhateverTheCount)
{
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("clustering.db")));
    for (const QString &statement : databaseCreationStatements(dbClustering))
        db.exec(statement);
    ClusteringStore store(db, kIndexation);
    // The same store is rewritten for each count, so each count's rows must replace the previous
    // ones.
    for (const int count : { 0, 1, 31, 32, 33, 65, 100 }) {
        // count+1 descriptors, so each pair p, p+1 refers to an existing one.
        const Dictionary dictionary = numberedDictionary(QStringLiteral("t"), count + 1);
        PairTable pairs(1);
        // One to seven clusters; pair p goes to cluster p modulo that count, so some clusters stay
        // empty, e.g. count 1 gives two clusters with cluster 0 empty.
        std::vector<std::vector<int32_t>> documents(count % 7 + 1);
        for (int p = 1; p <= count; ++p) {
            pairs.push_back({ p, p + 1, 0, 1000 - p, p % 4 - 2 });
            documents[p % documents.size()].push_back(p);
        }
        store.writeDescriptors(dictionary);
        store.writePairs(pairs, dictionary);
        store.writeDocuments(documents);
        EXPECT_EQ(store.readDescriptors().size(), dictionary.size()) << count;
        // No stray row either, of no indexation.
        std::size_t documentRows = documents.size();
        for (const auto &cluster : documents)
            documentRows += cluster.size();
        const struct { const char *table; std::size_t rows; } tables[] = {
            { "descripteurs", dictionary.size() - 1 }, { "cowords", pairs.size() - 1 }, { "documents", documentRows } };
        for (const auto &table : tables) {
            SqliteStatement rows = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table.table)));
            ASSERT_TRUE(rows.step());
            EXPECT_EQ(std::size_t(rows.columnInt64(0)), table.rows) << table.table << " " << count;
        }
        const PairTable read = store.readPairs();
        ASSERT_EQ(read.size(), pairs.size()) << count;
        for (std::size_t p = 1; p < read.size(); ++p)
            EXPECT_TRUE(read[p].nd1 == pairs[p].nd1 && read[p].nd2 == pairs[p].nd2 && read[p].eij == pairs[p].eij
                        && read[p].comp == std::max(pairs[p].comp, -1)) << count << " " << p;
        std::vector<std::vector<int32_t>> stored = store.readAllClusterDocuments();
        // Trailing empty clusters do not come back, so the expected list drops them before
        // comparing.
        while (documents.size() > stored.size() && documents.back().empty())
            documents.pop_back();
        EXPECT_EQ(stored, documents) << count;
        for (std::size_t k = 0; k < documents.size(); ++k)
            EXPECT_EQ(store.readClusterDocuments(-int32_t(k) - 1), std::vector<int32_t>{ int32_t(documents[k].size()) }) << count;
    }
}

// A run keeps the descriptors in memory for its later stages instead of reading the rows
// back: they must be the rows as read, whatever the texts (a lone surrogate does not survive
// UTF-8) and cluster numbers (every negative one is stored as -1).
TEST(ClusteringStore, DescriptorsKeptInMemoryAreThoseReadBack)
{
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("clustering.db")));
    for (const QString &statement : databaseCreationStatements(dbClustering))
        db.exec(statement);
    // Lone surrogates, a character outside the basic plane, a space, an empty text and a long run,
    // combined at random into descriptor texts.
    const QString pieces[] = { QStringLiteral("terme"), QStringLiteral("é"), QStringLiteral("\U0001F600"), QString(QChar(0xD800)),
                               QString(QChar(0xDC00)), QStringLiteral(" "), QString(), QString(90, u'x') };
    // A fixed seed gives the same 300 descriptors on every run.
    QRandomGenerator random(16);
    Dictionary dictionary(1);
    for (int d = 0; d < 300; ++d) {
        QString text;
        for (int p = random.bounded(4); p >= 0; --p)
            text += pieces[random.bounded(int(std::size(pieces)))];
        // bounded(-3, 40) yields -3..39, so cluster numbers below -1 reach the store.
        dictionary.push_back({ text + u';', random.bounded(1, 50), random.bounded(-3, 40) });
    }
    ClusteringStore store(db, kIndexation);
    store.writeDescriptors(dictionary);
    const Dictionary read = store.readDescriptors();
    // storedDescriptors must match what is read back entry by entry, placeholder included, since
    // later stages use it instead of the rows.
    const Dictionary kept = storedDescriptors(dictionary);
    ASSERT_EQ(kept.size(), read.size());
    for (std::size_t d = 0; d < read.size(); ++d) {
        EXPECT_EQ(kept[d].mot, read[d].mot) << d;
        EXPECT_EQ(kept[d].freq, read[d].freq) << d;
        EXPECT_EQ(kept[d].comp, read[d].comp) << d;
    }
}

} // namespace
