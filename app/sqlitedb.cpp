/*
 * Wraps the SQLite C API. SqliteDatabase owns one connection and gives its raw handle to each
 * SqliteStatement it prepares; the statement does not own that handle. SqliteTransaction brackets
 * work on a connection with BEGIN, then END or ROLLBACK. Every failing call becomes a SqliteError
 * carrying SQLite's text, so callers handle exceptions instead of result codes.
 */
#include "app/sqlitedb.h"

#include <sqlite3.h>

SqliteError::SqliteError(const QString &sqliteMessage)
    : std::runtime_error(QStringLiteral("SQLite3 error: %1").arg(sqliteMessage).toStdString())
{
}

// When SQLite cannot even allocate a connection, open leaves the handle null and there is no
// message to fetch, so that case is reported as out of memory.
static QString lastError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

SqliteDatabase::SqliteDatabase(const QString &fileName)
{
    open(fileName);
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    // The self-check keeps a self-move from closing the handle it is about to take back. Closing
    // first releases the connection this object held, so it is not lost.
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void SqliteDatabase::open(const QString &fileName)
{
    // Reopening a live object releases the old connection first. If the new open throws, the
    // object is left closed.
    close();
    sqlite3 *db = nullptr;
    // A connection is only ever used by one thread at a time, so SQLite's own locking around
    // every call (a mutex per step, bind and column read) is pure cost.
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = lastError(db);
        // SQLite usually returns a handle even when opening fails. Its message is copied first,
        // because closing the handle frees it.
        sqlite3_close(db);
        throw SqliteError(message);
    }
    m_db = db;
    // Another connection's lock is waited on for up to 5000 ms before a call fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

void SqliteDatabase::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the error text, so it is copied into a QString before sqlite3_free
        // releases it. When no text came back, the connection's last message is used instead.
        const QString message = error ? QString::fromUtf8(error) : lastError(m_db);
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

SqliteStatement SqliteDatabase::prepare(const QString &sql)
{
    return SqliteStatement(m_db, sql);
}

int64_t SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteDatabase::inTransaction() const
{
    // Autocommit is off only while a BEGIN is in effect. A closed connection counts as outside any
    // transaction.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void SqliteDatabase::writeChangedPages()
{
    // Busy: some pages wait for a lock; the commit writes them.
    const int code = sqlite3_db_cacheflush(m_db);
    if (code != SQLITE_OK && code != SQLITE_BUSY)
        throw SqliteError(QString::fromUtf8(sqlite3_errstr(code)));
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    if (!m_db)
        throw SqliteError(QStringLiteral("database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in sql is compiled, because no tail pointer is asked for; exec is
    // the call for several statements.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    // A moved-from statement holds null, which sqlite3_finalize accepts as a no-op.
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail() const
{
    throw SqliteError(lastError(m_db));
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this method
    // returns.
    if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
    return *this;
}

SqliteStatement &SqliteStatement::bindUtf8(int index, QByteArrayView utf8)
{
    // An empty text is bound as text, never as NULL, as bind(QString) does.
    const char *bytes = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text(m_stmt, index, bytes, int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, int value)
{
    if (sqlite3_bind_int(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail();
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than a row or the end, such as SQLITE_BUSY after the timeout, is thrown. fail
    // never returns, so no value is missing here.
    fail();
}

void SqliteStatement::run()
{
    // Rows that a statement returns are read past and dropped.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // Reset rewinds the statement but keeps its bindings. Clearing them afterwards sets every
    // parameter to NULL, so a parameter the next run forgets to bind is NULL instead of the last
    // run's value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnInt(int column) const { return sqlite3_column_int(m_stmt, column); }
int64_t SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }
bool SqliteStatement::columnIsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // SQL NULL gives a null pointer and so a null QString. The byte count is asked for after the
    // text, so it measures the text just fetched.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db) : m_db(db)
{
    m_db.exec(QStringLiteral("BEGIN TRANSACTION"));
}

SqliteTransaction::~SqliteTransaction()
{
    // m_open is still true when commit was never called or its END TRANSACTION threw, so both
    // cases roll back here.
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const SqliteError &) {
            // Nothing more can be done while unwinding: the transaction is gone either way.
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec(QStringLiteral("END TRANSACTION"));
    // Set only after END succeeds. When END throws, the destructor still tries a rollback.
    m_open = false;
}
