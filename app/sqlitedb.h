// The one home of SQLite access: a small RAII wrapper around the C library.
// Values only ever travel as bound parameters; errors carry SQLite's own text.
#pragma once

#include <QString>
#include <QByteArray>
#include <cstdint>
#include <stdexcept>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// Thrown on any SQLite failure; what() reads "SQLite3 error: <SQLite's message>".
class SqliteError : public std::runtime_error
{
public:
    explicit SqliteError(const QString &sqliteMessage);
    QString message() const { return QString::fromUtf8(what()); }
};

class SqliteStatement;

class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    // Opens (creating when missing) the database file.
    explicit SqliteDatabase(const QString &fileName);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    void open(const QString &fileName);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one or more statements that take no parameters ("BEGIN TRANSACTION", "VACUUM", DDL).
    void exec(const QString &sql);
    SqliteStatement prepare(const QString &sql);
    int64_t lastInsertRowId() const;
    int changes() const;
    // Whether a transaction is open on this connection.
    bool inTransaction() const;
    // Writes the pages the open transaction changed so far to the journal or log, without
    // committing: the commit that follows has less left to write.
    void writeChangedPages();
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept
        : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are 1-based, as in SQLite.
    SqliteStatement &bind(int index, const QString &value);
    // Text already in UTF-8, for a statement run many times with the same texts: the bytes must
    // stay unchanged until the statement is reset and bound again.
    SqliteStatement &bindUtf8(int index, QByteArrayView utf8);
    SqliteStatement &bind(int index, int value);
    SqliteStatement &bind(int index, int64_t value);
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bindNull(int index);

    // Steps once: true when a row is available.
    bool step();
    // Steps to completion, for statements that return no rows.
    void run();
    void reset();

    int columnInt(int column) const;
    int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    bool columnIsNull(int column) const;
    int columnCount() const;

private:
    [[noreturn]] void fail() const;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs "BEGIN TRANSACTION" and, unless commit() was called, rolls back when destroyed.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    // Runs "END TRANSACTION".
    void commit();

private:
    SqliteDatabase &m_db;
    bool m_open = true;
};
