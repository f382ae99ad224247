// Where the Help window opens and what it keeps of its place.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/inifile.h"
#include "help/helpplacement.h"

TEST(HelpPlacement, ASavedWindowStaysOnlyWhereAMonitorShowsEnoughOfIt)
{
    // By QRect's reckoning the centre of this screen is (959,539). The second monitor sits to its
    // right.
    const QRect screen(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    // Half of 1920x1080 is 960x540, centred at (480,270). The strip case overlaps the screen by
    // only 150 pixels of width, under the 200 needed, so it is recentred just like a window whose
    // monitor is gone.
    const struct
    {
        const char *name;
        QRect saved;
        QList<QRect> monitors;
        QRect placed;
    } cases[] = {
        {"nothing saved: half the screen, centred", {}, {screen}, QRect(480, 270, 960, 540)},
        {"on the screen", QRect(100, 50, 800, 600), {screen}, QRect(100, 50, 800, 600)},
        {"on the second monitor", QRect(2000, 100, 800, 600), {screen, second}, QRect(2000, 100, 800, 600)},
        {"its monitor is gone", QRect(2000, 100, 800, 600), {screen}, QRect(560, 240, 800, 600)},
        {"only a 150 pixel strip shows", QRect(1770, 100, 800, 600), {screen}, QRect(560, 240, 800, 600)},
        {"larger than the screen", QRect(5000, 0, 4000, 3000), {screen}, QRect(0, 0, 1920, 1080)},
    };
    for (const auto &test : cases)
        EXPECT_EQ(placeHelpWindow(test.saved, test.monitors, screen), test.placed) << test.name;
}

TEST(HelpPlacement, SettingsRoundTripWithTheTabAreaKeptInItsLimits)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Help.ini"));
    // There is no file yet in the new folder, so nothing is saved and the width is the default
    // 300.
    EXPECT_TRUE(readHelpPlacement(file).window.isNull());
    EXPECT_EQ(readHelpPlacement(file).tabAreaWidth, 300);

    ASSERT_TRUE(writeHelpPlacement(file, {QRect(10, 20, 700, 500), 390}));
    const THelpPlacement back = readHelpPlacement(file);
    EXPECT_EQ(back.window, QRect(10, 20, 700, 500));
    EXPECT_EQ(back.tabAreaWidth, 390);
    // The ini file stores numbers as decimal text.
    EXPECT_EQ(IniFile(file).readString(QStringLiteral("Help"), QStringLiteral("left"), QString()), QStringLiteral("10"));

    IniFile edited(file);
    // A value edited by hand beyond the upper limit is clamped to 400 when it is read.
    edited.writeInteger(QStringLiteral("Help"), QStringLiteral("pg"), 900);
    ASSERT_TRUE(edited.updateFile());
    EXPECT_EQ(readHelpPlacement(file).tabAreaWidth, 400);
}
