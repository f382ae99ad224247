// The rewrites of the clustering tables: whatever the file held before, a rewrite leaves every
// table, row and row number exactly as deleting, "VACUUM" and inserting leave them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "process/clusteringstore.h"

namespace {

const QString kIndexation = QStringLiteral("corpus\u00d7kw");

// Every row of every table with its row number, and the free pages of the file.
std::string tablesWithRowNumbers(SqliteDatabase &db)
{
    QStringList dump;
    for (const char *table : { "descripteurs", "cowords", "documents", "trends" }) {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid;").arg(QLatin1String(table)));
        while (select.step()) {
            QStringList row { QLatin1String(table) };
            for (int c = 0; c < select.columnCount(); ++c)
                row << select.columnText(c);
            dump << row.join(u'|');
        }
    }
    SqliteStatement freePages = db.prepare(QStringLiteral("PRAGMA freelist_count;"));
    freePages.step();
    dump << QStringLiteral("free pages %1").arg(freePages.columnInt(0));
    return dump.join(u'\n').toStdString();
}

void insertDescriptors(SqliteDatabase &db, const QString &indexation, int count, int length)
{
    SqliteTransaction transaction(db);
    SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO descripteurs (freq,comp,mot,indexation) VALUES (?,?,?,?);"));
    for (int i = 0; i < count; ++i) {
        insert.bind(1, i).bind(2, 0).bind(3, QString(length, QLatin1Char('a' + i % 26))).bind(4, indexation);
        insert.run();
        insert.reset();
    }
    transaction.commit();
}

TEST(ClusteringStore, RewritesLeaveTheTablesAsDeleteVacuumAndInsertDo)
{
    Dictionary dictionary(1);
    for (int i = 1; i <= 30; ++i)
        dictionary.push_back({ QStringLiteral("terme%1;").arg(i), 40 - i, i % 3 - 1 });

    // What the file holds before the rewrite.
    const struct { const char *name; std::function<void(SqliteDatabase &)> prepare; } cases[] = {
        { "fresh", [](SqliteDatabase &) {} },
        { "other rows", [](SqliteDatabase &db) { insertDescriptors(db, QStringLiteral("autre"), 50, 10); } },
        { "own rows", [](SqliteDatabase &db) {
              insertDescriptors(db, QStringLiteral("autre"), 5, 10);
              insertDescriptors(db, kIndexation, 20, 10);
          } },
        { "a gap in the row numbers", [](SqliteDatabase &db) {
              insertDescriptors(db, QStringLiteral("autre"), 10, 10);
              db.exec(QStringLiteral("DELETE FROM descripteurs WHERE freq = 3;"));
          } },
        { "a gap in another table", [](SqliteDatabase &db) {
              db.exec(QStringLiteral("INSERT INTO trends (desc, indexation) VALUES ('a', 'x'), ('b', 'x'), ('c', 'x');"));
              db.exec(QStringLiteral("DELETE FROM trends WHERE desc = 'a';"));
          } },
        { "free pages", [](SqliteDatabase &db) {
              insertDescriptors(db, QStringLiteral("autre"), 400, 500);
              insertDescriptors(db, QStringLiteral("fin"), 3, 10);
              db.exec(QStringLiteral("DELETE FROM descripteurs WHERE indexation = 'autre';"));
              db.exec(QStringLiteral("DELETE FROM descripteurs WHERE indexation = 'fin';"));
              insertDescriptors(db, QStringLiteral("fin"), 3, 10);
          } },
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString stored = dir.filePath(QStringLiteral("stored.db"));
        const QString literal = dir.filePath(QStringLiteral("literal.db"));
        {
            SqliteDatabase db(stored);
            for (const QString &statement : databaseCreationStatements(dbClustering))
                db.exec(statement);
            c.prepare(db);
        }
        ASSERT_TRUE(QFile::copy(stored, literal));

        SqliteDatabase storedDb(stored);
        ClusteringStore(storedDb, kIndexation).writeDescriptors(dictionary);

        SqliteDatabase literalDb(literal);
        literalDb.prepare(QStringLiteral("DELETE FROM descripteurs WHERE indexation=?;")).bind(1, kIndexation).run();
        literalDb.exec(QStringLiteral("VACUUM"));
        {
            SqliteTransaction transaction(literalDb);
            SqliteStatement insert = literalDb.prepare(QStringLiteral("INSERT INTO descripteurs (freq,comp,mot,indexation) VALUES (?,?,?,?);"));
            for (std::size_t d = 1; d < dictionary.size(); ++d) {
                insert.bind(1, dictionary[d].freq).bind(2, std::max(dictionary[d].comp, -1)).bind(3, dictionary[d].mot).bind(4, kIndexation);
                insert.run();
                insert.reset();
            }
            transaction.commit();
        }
        EXPECT_EQ(tablesWithRowNumbers(storedDb), tablesWithRowNumbers(literalDb)) << c.name;
    }
}

} // namespace
