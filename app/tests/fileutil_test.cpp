// The shared file writers on a full disk, and file names made from data.
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "app/fileutil.h"
#include "tests/support/testsupport.h"

namespace {

const QString kFileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));

} // namespace

// A disk that fills up while a file is rewritten: the previous file stays whole, nothing is left
// beside it, and the failure carries the system's reason. Small writes matter as much as large
// ones: a buffered write fails only when the file is closed.
TEST(AtomicFileWriter, FullDiskKeepsThePreviousFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("lex-extras.txt"));
    const QString copySource = dir.filePath(QStringLiteral("source.bin"));
    writeWholeFile(copySource, QByteArray(200000, 'c'));
    for (const qsizetype size : {qsizetype(6000), qsizetype(300000)}) {
        SCOPED_TRACE(size);
        writeWholeFile(target, "previous");
        QString error;
        {
            ScopedFileSizeLimit fullDisk(4096);
            EXPECT_FALSE(writeFileAtomically(target, QByteArray(size, 'x'), &error));
        }
        EXPECT_EQ(error, kFileTooLarge);
        EXPECT_EQ(readWholeFile(target), "previous");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
    QString error;
    {
        ScopedFileSizeLimit fullDisk(4096);
        EXPECT_FALSE(copyFileReplacing(copySource, target, &error));
    }
    EXPECT_EQ(error, kFileTooLarge);
    EXPECT_EQ(readWholeFile(target), "previous");
}

TEST(AtomicFileWriter, StreamsAndReplacesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("image.vxdim"));
    writeWholeFile(target, "old");
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(writer.write(QByteArray(100, char('a' + i % 26))));
        EXPECT_EQ(readWholeFile(target), "old");   // abandoned: never committed
    }
    EXPECT_EQ(readWholeFile(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.write("new ") && writer.write(QByteArray(200000, 'n')));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(readWholeFile(target).size(), 200004);
    EXPECT_TRUE(writer.errorString().isEmpty());

    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/x.txt")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SafeFileNameComponent, KeepsOrdinaryNamesAndNeverLeavesTheFolder)
{
    const struct
    {
        QString name;
        QString expected;
    } cases[] = {
        {u"articles×motscles"_qs, u"articles×motscles"_qs},
        {u"Économie des ménages, été 2019"_qs, u"Économie des ménages, été 2019"_qs},
        {u"notes.v2"_qs, u"notes.v2"_qs},
        {u"../../outside"_qs, u".._.._outside"_qs},
        {u"a/b\\c"_qs, u"a_b_c"_qs},
        {u".."_qs, u"__"_qs},
        {u"."_qs, u"_"_qs},
        {QString(), u"_"_qs},
        {u"line\nbreak\ttab"_qs, u"line_break_tab"_qs},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), u"nul_x"_qs},
    };
    for (const auto &[name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(safeFileNameComponent(name), expected);
    }
}
