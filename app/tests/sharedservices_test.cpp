// The SQLite wrapper and the Windows-1252 code page.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/sqlitedb.h"
#include "app/windows1252.h"

// A byte that decodes to U+FFFD has no character in the code page and is skipped; every other byte
// must encode back to itself.
TEST(Windows1252, RoundTripsEveryMappedCodeAndMarksTheOthers)
{
    for (int code = 0; code < 256; ++code) {
        const char16_t ch = windows1252ToUnicode(static_cast<unsigned char>(code));
        if (ch == 0xFFFD)
            continue;
        EXPECT_EQ(unicodeToWindows1252(ch), code) << code;
    }
    // Bytes 0x80 to 0x9F map to characters outside Latin-1, unlike the Latin-1 byte 0xE9.
    EXPECT_EQ(decodeWindows1252("\x80\x93\xE9"), QStringLiteral(u"\u20AC\u201C\u00E9"));
    // A character with no byte in the code page becomes "?".
    EXPECT_EQ(encodeWindows1252(u"a\u2014\u4E2D"), QByteArray("a\x97?"));
}

TEST(Windows1252, SingleByteTextFallsBackToUtf8WithMark)
{
    // Text that fits the code page is written one byte per character.
    EXPECT_EQ(encodeSingleByteText(u"caf\u00E9"), QByteArray("caf\xE9"));
    // Text that does not fit is written as UTF-8 behind the UTF-8 byte order mark, which the
    // decoder uses to tell the two forms apart.
    const QByteArray wide = encodeSingleByteText(u"\u4E2D;");
    EXPECT_TRUE(wide.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeSingleByteText(wide), QStringLiteral(u"\u4E2D;"));
    EXPECT_EQ(decodeSingleByteText("caf\xE9"), QStringLiteral(u"caf\u00E9"));
}

TEST(SqliteDatabase, BindsReadsAndRollsBackUnfinishedTransactions)
{
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("t.db")));
    db.exec(QStringLiteral("CREATE TABLE t (a TEXT, b INTEGER, c REAL)"));
    {
        // Committed explicitly, so the inserted row survives the end of the block.
        SqliteTransaction transaction(db);
        auto insert = db.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
        // bind returns the statement, so the calls chain; the quote and semicolon are stored as
        // data, and 2^40 checks values wider than 32 bits.
        insert.bind(1, QStringLiteral("l'été; DROP TABLE t")).bind(2, int64_t(1) << 40).bind(3, 0.5).run();
        transaction.commit();
    }
    {
        // Never committed, so leaving the block rolls the DELETE back and the row is read below.
        SqliteTransaction abandoned(db);
        db.exec(QStringLiteral("DELETE FROM t"));
    }
    auto select = db.prepare(QStringLiteral("SELECT a, b, c FROM t"));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnText(0), QStringLiteral("l'été; DROP TABLE t"));
    EXPECT_EQ(select.columnInt64(1), int64_t(1) << 40);
    EXPECT_DOUBLE_EQ(select.columnDouble(2), 0.5);
    // The table holds exactly the one row.
    EXPECT_FALSE(select.step());
}

TEST(SqliteDatabase, ErrorsCarrySqliteText)
{
    QTemporaryDir dir;
    SqliteDatabase db(dir.filePath(QStringLiteral("t.db")));
    try {
        db.exec(QStringLiteral("SELECT * FROM missing"));
        FAIL();
    } catch (const SqliteError &error) {
        // The message is the "SQLite3 error: " prefix followed by SQLite's own text.
        EXPECT_EQ(error.message(), QStringLiteral("SQLite3 error: no such table: missing"));
    }
}
