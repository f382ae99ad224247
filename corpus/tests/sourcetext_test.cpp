// Reading source texts record by record: line ends, blank lines, quoted fields, byte-order
// marks, and records cut by the end of a read block.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "corpus/sourcetext.h"
#include "tests/support/testsupport.h"

namespace {

// Turns UTF-8 literals into a QStringList, so that expectations can hold accented text.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

TEST(SourceTextTest, SplitLineAtASeparator)
{
    // An empty piece between separators is kept, but a trailing separator adds none. Pieces are
    // trimmed. An empty line, or a lone separator, gives one empty piece. Quotes have no special
    // meaning in splitLine.
    const struct { const char *line; std::initializer_list<const char *> pieces; } cases[] = {
        {"a;;c", {"a", "", "c"}},
        {"a;;c;", {"a", "", "c"}},
        {" a ; b ", {"a", "b"}},
        {"", {""}},
        {";", {""}},
        {"a\"b;\"c;d\"", {"a\"b", "\"c", "d\""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLine(QString::fromUtf8(c.line), u';'), texts(c.pieces)) << c.line;
}

TEST(SourceTextTest, SplitQuotedRecord)
{
    // A quoted field may hold the separator, doubled quotes and line breaks, and a doubled quote
    // becomes one. A quote inside an unquoted field is kept as a character. A trailing separator
    // adds no piece, and an unclosed quote takes the rest of the record.
    const struct { const char *record; std::initializer_list<const char *> pieces; } cases[] = {
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"two\nlines\",z", {"two\nlines", "z"}},
        {"a\"b,c", {"a\"b", "c"}},
        {"\"\",b,", {"", "b"}},
        {"\"open", {"open"}},
        {"", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitQuotedRecord(QString::fromUtf8(c.record), u','), texts(c.pieces)) << c.record;
}

class SourceReaderTest : public ::testing::Test
{
protected:
    // Writes the bytes, opens them with the given encoding, turns quoting on or off with ',' as
    // the separator, and reads records until the reader returns false.
    QStringList records(const QByteArray &bytes, SourceEncoding encoding = SourceEncoding::Utf8,
                        bool quoted = false, bool skipBlank = false)
    {
        writeWholeFile(m_path, bytes);
        SourceTextReader reader;
        EXPECT_TRUE(reader.open(m_path, encoding, nullptr));
        reader.setQuoting(quoted, u',');
        QStringList read;
        QString record;
        // readNonBlankRecord skips records holding only blanks, while readRecord returns them.
        while (skipBlank ? reader.readNonBlankRecord(record) : reader.readRecord(record))
            read << record;
        return read;
    }

    QTemporaryDir m_dir;
    QString m_path = m_dir.path() + QStringLiteral("/source.txt");
};

TEST_F(SourceReaderTest, LineEndsAndBlankLines)
{
    // CR LF, LF and a lone CR each end one record. A final line break adds no empty record, while
    // a blank line between records gives an empty one. An empty file gives no record.
    EXPECT_EQ(records("a\r\nb\nc\rd"), texts({"a", "b", "c", "d"}));
    EXPECT_EQ(records("a\n\nb\n"), texts({"a", "", "b"}));
    EXPECT_EQ(records("a\n \t\n\nb\r\n\r\n", SourceEncoding::Utf8, false, true), texts({"a", "b"}));
    EXPECT_EQ(records(""), QStringList());
}

TEST_F(SourceReaderTest, QuotedRecordsRunOverLineBreaks)
{
    // With quoting on, line breaks inside quotes stay in the record, and the quotes themselves are
    // kept raw. The closing quote of "last," is never matched, so the record runs to the end of
    // the file.
    EXPECT_EQ(records("h1,h2\r\n\"x\r\ny\",\"q \"\"\r\n\"\r\nlast,\"", SourceEncoding::Utf8, true),
              texts({"h1,h2", "\"x\r\ny\",\"q \"\"\r\n\"", "last,\""}));
    // Quoting off: every line break ends the record.
    EXPECT_EQ(records("\"x\ny\"", SourceEncoding::Utf8, false), texts({"\"x", "y\""}));
}

TEST_F(SourceReaderTest, EncodingsAndByteOrderMarks)
{
    // An ANSI file is read as a single-byte code page, but a UTF-8 byte-order mark overrides that
    // choice. A byte that is not valid UTF-8 becomes U+FFFD.
    EXPECT_EQ(records("caf\xe9", SourceEncoding::Ansi), texts({"café"}));
    EXPECT_EQ(records("\xef\xbb\xbf" "caf\xc3\xa9", SourceEncoding::Ansi), texts({"café"}));
    EXPECT_EQ(records("caf\xe9\n", SourceEncoding::Utf8), texts({"caf\uFFFD"}));

    // UTF-16 (a spreadsheet's "Unicode text"), little- and big-endian, a surrogate pair included.
    const QString unicode = QStringLiteral("h\tv\r\ncafé\t\U0001F600\r\nfin");
    QByteArray little("\xff\xfe");
    QByteArray big("\xfe\xff");
    // Walking QChars splits the emoji into its two UTF-16 surrogates. Each unit is written in both
    // byte orders after the matching mark.
    for (QChar ch : unicode) {
        little += char(ch.unicode() & 0xFF);
        little += char(ch.unicode() >> 8);
        big += char(ch.unicode() >> 8);
        big += char(ch.unicode() & 0xFF);
    }
    for (const QByteArray &bytes : {little, big}) {
        EXPECT_EQ(records(bytes, SourceEncoding::Ansi), QStringList({QStringLiteral("h\tv"), QStringLiteral("café\t\U0001F600"), QStringLiteral("fin")}));
        SourceTextReader reader;
        writeWholeFile(m_path, bytes);
        ASSERT_TRUE(reader.open(m_path, SourceEncoding::Ansi, nullptr));
        // The byte-order mark makes the reader report UTF-16 even though ANSI was asked for.
        EXPECT_EQ(reader.encoding(), SourceEncoding::Utf16);
    }

    // FF FE 00 00 is the UTF-32 little-endian mark. The reader refuses it, and the error names
    // UTF-32.
    writeWholeFile(m_path, QByteArray("\xff\xfe\0\0a\0\0\0", 8));
    SourceTextReader reader;
    QString error;
    EXPECT_FALSE(reader.open(m_path, SourceEncoding::Ansi, &error));
    EXPECT_TRUE(error.contains(QLatin1String("UTF-32")));
    EXPECT_FALSE(reader.open(m_dir.path() + QStringLiteral("/missing.txt"), SourceEncoding::Ansi, &error));
}

// A CR LF or a doubled quote cut by the end of a read block is still one line end or one quote.
TEST_F(SourceReaderTest, RecordsCutByTheBlockEnd)
{
    const qsizetype block = FileReadBuffer::BlockSize;
    // The CR is the last byte of the first block and the LF the first byte of the next. They must
    // still give one line end, not an empty record.
    QByteArray crlf(block - 1, 'a');
    crlf += "\r\nb";
    EXPECT_EQ(records(crlf), QStringList({QString(block - 1, u'a'), QStringLiteral("b")}));

    // The opening quote plus block-2 'q's puts the first quote of the doubled pair at the last
    // position of the block and the second at the first position of the next. The quoted field
    // then goes on over ",\n" up to its closing quote, and the record ends at the line break after
    // "z".
    QByteArray quotes = "\"" + QByteArray(block - 2, 'q');
    quotes += "\"\",\n\",z\nnext";   // the doubled quote straddles the block end
    const QStringList read = records(quotes, SourceEncoding::Utf8, true);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(splitQuotedRecord(read[0], u','), QStringList({QString(block - 2, u'q') + QStringLiteral("\","), QStringLiteral("z")}));
    EXPECT_EQ(read[1], QStringLiteral("next"));

    // A UTF-16 surrogate pair cut by the end of the first block the converter decodes.
    QByteArray utf16("\xff\xfe");
    // The mark is followed by block-1 'a' units of two bytes each, then U+1F600 as a little-endian
    // surrogate pair, a line break and "z".
    utf16 += QByteArray(block - 1, 'a').replace("a", QByteArray("a\0", 2));
    utf16 += QByteArray("\x3d\xd8\x00\xde\n\0z\0", 8);
    EXPECT_EQ(records(utf16, SourceEncoding::Ansi), QStringList({QString(block - 1, u'a') + QStringLiteral("\U0001F600"), QStringLiteral("z")}));
}

} // namespace
