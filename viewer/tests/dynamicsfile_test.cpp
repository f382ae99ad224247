/*
 * Tests the reader of the dynamics (trend) files. They build file bytes in the layout the
 * compilation writes: header lines, a thresholds line, a count line, a links line, a masks line,
 * column titles and then one line per word. They pass these to parseDynamics with a DynamicsFormat
 * and check the TrendTable it fills and the messages it records. The tests also cover a round trip
 * through dynamicsFileBytes, a separator and marker taken from the settings file, and a missing
 * file.
 */
#include "viewer/dynamicsfile.h"

#include <QDir>
#include <gtest/gtest.h>

#include "app/windows1252.h"
#include "process/periods.h"
#include "tests/support/testsupport.h"

namespace {

// A three-period file as the compilation writes it, with the given count and masks lines and
// the trend lines after the column titles.
QByteArray dynamicsText(const QString &countLine, const QString &masksLine, const QStringList &entryLines)
{
    QStringList lines = { QStringLiteral("VXV_text.csv (réduit) généré par Tavirene le 01/02/2026 10:00:00"),
                          QStringLiteral("à partir des fichiers a×text, b×text, c×text, "),
                          QString(), QString(), QString(),
                          QStringLiteral("PA min par pér.;;50;;0;;120;;"),
                          countLine,
                          QStringLiteral("Liens globaux;;0.5;;0.25;;"),
                          masksLine,
                          QStringLiteral("Mot;Attribut;T1;P1;T2;P2;T3;P3;") };
    lines += entryLines;
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Accented text such as "généré" goes into the file in the single-byte encoding the reader
    // decodes.
    return encodeSingleByteText(text);
}

QByteArray threePeriods(const QStringList &entryLines)
{
    // The count line gives the number of entry lines, then 3 periods; the masks line has empty
    // fields.
    return dynamicsText(QStringLiteral("%1;3").arg(entryLines.size()), QStringLiteral("Masques ESV;;;"), entryLines);
}

TEST(DynamicsFile, ReadsWhatTheCompilationWrites)
{
    MergedPeriods merged;
    // Each entry gives the word, a text per period and a power per period.
    merged.entries = { { QStringLiteral("ÉVÉNEMENT ASYNCHRONE"), { QStringLiteral("#2"), QString() }, { 0.0625f, 0.0f } },
                       { QStringLiteral("CRASH"), { QStringLiteral("0"), QStringLiteral("#1") }, { 0.021f, 0.75f } } };
    merged.links = { 0.5f };
    merged.minimumPowers = { 0.021f, 0.75f };
    const QStringList names = { QStringLiteral("a×text"), QStringLiteral("b×text") };

    RecordedMessages messages;
    TrendTable table;
    ASSERT_TRUE(parseDynamics(dynamicsFileBytes(names, merged, QStringLiteral("now")), DynamicsFormat(), messages, table));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
    EXPECT_EQ(table.periodCount, 2);
    // Powers and minimum powers come back scaled by 1000: 0.021 and 0.75 become thresholds 21 and
    // 750, and 0.0625 becomes the value 62.
    EXPECT_EQ(table.thresholds, (std::vector<double>{ 21, 750 }));
    ASSERT_EQ(table.entries.size(), 2u);
    const TVisuMot &first = table.entries[0];
    EXPECT_EQ(first.word, QStringLiteral("ÉVÉNEMENT ASYNCHRONE"));
    EXPECT_TRUE(first.attribute.isNull());
    EXPECT_EQ(first.values[0], 62);   // 62.5 rounds half to even
    EXPECT_EQ(first.values[1], 0);
    // The "#2" in the first period and the empty second give profile "10"; "0" then "#1" give
    // "01".
    EXPECT_EQ(first.profile(2), QStringLiteral("10"));
    EXPECT_EQ(table.entries[1].profile(2), QStringLiteral("01"));
    EXPECT_FALSE(table.softFilterRequested);
}

TEST(DynamicsFile, ShortLinesArePaddedAndAttributesKept)
{
    RecordedMessages messages;
    TrendTable table;
    // The PIPE line stops after period 1 and its missing periods read as 0. The SOCKET line leaves
    // period 1 empty and marks period 2 with "#3", so its profile is "010" and its value there is
    // 7.
    ASSERT_TRUE(parseDynamics(threePeriods({ QStringLiteral("PIPE;;#1;40"), QStringLiteral("SOCKET;Ev;;;#3;7;") }),
                              DynamicsFormat(), messages, table));
    EXPECT_TRUE(messages.texts.isEmpty());
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].profile(3), QStringLiteral("100"));
    EXPECT_EQ(table.entries[0].values[0], 40);
    EXPECT_EQ(table.entries[0].values[1], 0);
    EXPECT_EQ(table.entries[0].values[2], 0);
    // Only the first letter of the attribute "Ev" is kept.
    EXPECT_EQ(table.entries[1].attribute, u'E');
    EXPECT_EQ(table.entries[1].profile(3), QStringLiteral("010"));
    EXPECT_EQ(table.entries[1].values[1], 7);
    EXPECT_EQ(table.thresholds, (std::vector<double>{ 50, 0, 120 }));
}

TEST(DynamicsFile, FaultsStopOrWarnAsTheyShould)
{
    const QString badCount = QStringLiteral("Le nombre de descripteurs est incorrect");
    const QStringList oneEntry = { QStringLiteral("PIPE;;#1;40;0;2;0;3;") };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;        // the one message expected, empty for none
        size_t entries;
        bool complete;
    };
    const Case cases[] = {
        { "single period", dynamicsText(QStringLiteral("1;1"), QStringLiteral("Masques ESV;"), oneEntry), badCount, 0, false },
        { "no descriptor", dynamicsText(QStringLiteral("0;3"), QStringLiteral("Masques ESV;;;"), oneEntry), badCount, 0, false },
        { "count not a number", dynamicsText(QStringLiteral("x;3"), QStringLiteral("Masques ESV;;;"), oneEntry), badCount, 0, false },
        { "more than ten periods", dynamicsText(QStringLiteral("1;11"), QStringLiteral("Masques ESV;;;"), oneEntry), badCount, 0, false },
        { "file cut short", QByteArray("a\r\nb\r\n"), badCount, 0, false },
        { "no masks line", dynamicsText(QStringLiteral("1;3"), QStringLiteral("autre"), oneEntry),
          QStringLiteral("Pas de patterns de filtrage contenus"), 1, true },
        { "no column titles", threePeriods(oneEntry).replace("Mot;Attribut", "Terme;Attribut"), QString(), 0, false },
        { "value not a number", threePeriods({ oneEntry[0], QStringLiteral("SOCKET;;#1;4x;0;2;0;3;"), oneEntry[0] }),
          QStringLiteral("Erreur décodage ligne 12"), 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordedMessages messages;
        TrendTable table;
        // The return value says whether the whole file was read.
        EXPECT_EQ(parseDynamics(c.bytes, DynamicsFormat(), messages, table), c.complete);
        EXPECT_EQ(messages.texts, c.message.isEmpty() ? QStringList() : QStringList{ c.message });
        EXPECT_EQ(table.entries.size(), c.entries);
    }
}

TEST(DynamicsFile, MasksLineCanAskForTheSoftFilter)
{
    // A last masks field of "1" or "2" requests the soft filter and "0" does not; the return value
    // is not needed here.
    for (const auto &[choice, soft] : { std::pair{ "1", true }, std::pair{ "2", true }, std::pair{ "0", false } }) {
        RecordedMessages messages;
        TrendTable table;
        parseDynamics(dynamicsText(QStringLiteral("1;3"), QStringLiteral("Masques ESV;0X1;111;1X0;%1").arg(QLatin1String(choice)),
                                   { QStringLiteral("PIPE;;#1;40;0;2;0;3;") }),
                      DynamicsFormat(), messages, table);
        EXPECT_EQ(table.softFilterRequested, soft) << choice;
    }
}

TEST(DynamicsFile, SeparatorAndMarkerComeFromTheSettings)
{
    ScopedUserDir userDir;
    // Under [Viewer], "xl=|x" gives the separator '|' and "msigma=*" gives the significance marker
    // '*'.
    writeWholeFile(userDir.path() + QStringLiteral("Tavirene.ini"), "[Viewer]\r\nxl=|x\r\nmsigma=*\r\n");
    const DynamicsFormat format = dynamicsFormatFromSettings();
    EXPECT_EQ(format.separator, u'|');
    EXPECT_EQ(format.significanceMarker, u'*');

    QByteArray bytes = threePeriods({ QStringLiteral("PIPE;;*1;40;#2;2;0;3;") });
    // Every ';' becomes '|', header and thresholds included. Only "*1" counts as a mark, so "#2"
    // in period 2 leaves the profile "100".
    bytes.replace(';', '|');
    RecordedMessages messages;
    TrendTable table;
    ASSERT_TRUE(parseDynamics(bytes, format, messages, table));
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entries[0].profile(3), QStringLiteral("100"));
    EXPECT_EQ(table.thresholds[2], 120);
}

TEST(DynamicsFile, MissingFileWarnsWithItsPath)
{
    RecordedMessages messages;
    TrendTable table;
    // The folder does not exist, so the read must fail before any parsing.
    const QString path = QDir::tempPath() + QStringLiteral("/no-such-folder/VXV_text.csv");
    EXPECT_FALSE(readDynamicsFile(path, DynamicsFormat(), messages, table));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.kinds[0], UserMessages::Kind::Warning);
    EXPECT_EQ(messages.texts[0],
              QStringLiteral("Le fichier des informations sur la dynamique est inaccessible ou introuvable ") + path);
    // A failed open leaves the table empty with no periods.
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.periodCount, 0);
}

} // namespace
