// The settings file: INI semantics, lossless values, atomic and merging saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/inifile.h"
#include "tests/support/testsupport.h"

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToCaseAndFallsBackToDefaults)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    // The file mixes a comment line, CRLF and LF endings, a blank line and blanks around a value;
    // the value comes back as "en", trimmed.
    writeWholeFile(name, "; a comment\n[Langue]\r\nLangue = en \r\n\n[logbooks]\nhtml=abc\nhex=0x1F\nneg=-7\n");
    const IniFile ini(name);
    EXPECT_EQ(ini.readString(QStringLiteral("langue"), QStringLiteral("LANGUE"), QStringLiteral("fr")), QStringLiteral("en"));
    EXPECT_EQ(ini.readString(QStringLiteral("langue"), QStringLiteral("absent"), QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_EQ(ini.readString(QStringLiteral("nosection"), QStringLiteral("langue"), QStringLiteral("d")), QStringLiteral("d"));
    // "abc" is not a number, so the default 5 comes back. Below, "0x1F" is read as hexadecimal,
    // giving 31.
    EXPECT_EQ(ini.readInteger(QStringLiteral("logbooks"), QStringLiteral("html"), 5), 5);   // not a number
    EXPECT_EQ(ini.readInteger(QStringLiteral("LOGBOOKS"), QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("logbooks"), QStringLiteral("neg"), 0), -7);
    // Keys are listed in file order with the spelling they have in the file.
    EXPECT_EQ(ini.keys(QStringLiteral("logbooks")), (QStringList{QStringLiteral("html"), QStringLiteral("hex"), QStringLiteral("neg")}));
}

TEST(IniFile, MissingFileReadsAsEmptyAndIsNotCreatedByReading)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("absent.ini"));
    IniFile ini(name);
    EXPECT_EQ(ini.readInteger(QStringLiteral("a"), QStringLiteral("b"), 42), 42);
    // Nothing was changed, so saving succeeds without creating the file.
    EXPECT_TRUE(ini.updateFile());
    EXPECT_FALSE(QFile::exists(name));
}

TEST(IniFile, ValuesComeBackExactlyAfterASave)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    // Each value holds something a plain INI line would alter or lose: empty, outer blanks,
    // quotes, line breaks, "=" and ";", backslashes and a lone quote. Each must read back
    // unchanged after the save.
    const QStringList values = {
        QStringLiteral("plain"), QString(), QStringLiteral("  blanks around  "), QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"), QStringLiteral("line one\nline two\r\nthree"), QStringLiteral("a=b;c"),
        QStringLiteral(u"C:\\chemin\\né"), QStringLiteral("back\\slash\\n not a break"), QStringLiteral("\"")};
    {
        IniFile ini(name);
        for (int i = 0; i < values.size(); ++i)
            ini.writeString(QStringLiteral("definitions"), QStringLiteral("k%1").arg(i), values[i]);
        ASSERT_TRUE(ini.updateFile());
    }
    const IniFile reread(name);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.readString(QStringLiteral("definitions"), QStringLiteral("k%1").arg(i), QStringLiteral("?")), values[i]) << i;
}

TEST(IniFile, SaveKeepsUnknownLinesAndMergesWhatAnotherWriterSaved)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    writeWholeFile(name, "; kept comment\n[Viewer]\nzoom=3\n\n[Process]\nseuil=2\n");
    IniFile shell(name);     // opened first, saved last; an existing key keeps its spelling
    IniFile module(name);
    module.writeString(QStringLiteral("process"), QStringLiteral("SEUIL"), QStringLiteral("5"));
    module.writeString(QStringLiteral("Annotate"), QStringLiteral("mode"), QStringLiteral("1"));
    // The module's save lands on disk while shell still holds the file as it was first read.
    ASSERT_TRUE(module.updateFile());
    shell.writeInteger(QStringLiteral("viewer"), QStringLiteral("width"), 800);
    // Shell saves last, yet the module's changes must survive: the save merges with what is on
    // disk instead of writing shell's stale copy.
    ASSERT_TRUE(shell.updateFile());

    // The comment and the blank line stay, and width is appended at the end of Viewer, before the
    // blank line. The module's 5 goes under the existing lowercase "seuil", and the new Annotate
    // section goes at the end.
    EXPECT_EQ(readWholeFile(name).toStdString(),
              "; kept comment\n[Viewer]\nzoom=3\nwidth=800\n\n[Process]\nseuil=5\n[Annotate]\nmode=1\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});   // no temporary left
}

TEST(IniFile, DeletesKeysAndSections)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    writeWholeFile(name, "[a]\nx=1\ny=2\n[b]\nz=3\n");
    IniFile ini(name);
    // Section and key names match without regard to case here too.
    ini.deleteKey(QStringLiteral("A"), QStringLiteral("X"));
    ini.eraseSection(QStringLiteral("B"));
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readWholeFile(name), QByteArray("[a]\ny=2\n"));
}

TEST(IniFile, FailedSaveReportsAndKeepsTheChangesForALaterTry)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("missing-folder/t.ini"));
    IniFile ini(name);
    ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(ini.updateFile());
    // The failed save keeps the pending change in memory.
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("missing-folder")));
    EXPECT_TRUE(ini.updateFile());
    // The retry writes the kept change once the folder exists.
    EXPECT_EQ(readWholeFile(name), QByteArray("[s]\nk=v\n"));
}

TEST(IniFile, ReadsAHandWrittenSingleByteFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.ini"));
    // The byte after "Caf" is not valid UTF-8, and the expected value shows it read as a
    // single-byte character.
    writeWholeFile(name, "[Tavirene]\ndernier=Caf\xE9\n");
    EXPECT_EQ(IniFile(name).readString(QStringLiteral("Tavirene"), QStringLiteral("dernier"), QString()), QStringLiteral(u"Café"));
}
