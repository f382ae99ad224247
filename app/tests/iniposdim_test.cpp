// Window placement from the settings file: defaults, the visible-monitor rule, storage.
#include <gtest/gtest.h>

#include "app/inifile.h"
#include "app/iniposdim.h"
#include "tests/support/testsupport.h"

TEST(PlaceWindow, DefaultsCentreAndOffScreenCorrection)
{
    const QRect primary(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    struct Case { const char *what; StoredWindowGeometry stored; QList<QRect> monitors; QRect expected; };
    // Expected rects come from centring on the primary. On first start, 960×540 lands at
    // ((1920−960)/2, (1080−540)/2) = (480, 270), and a window from a gone monitor at 900×700 lands
    // at (510, 190). At x 1820 a 400-wide window shows 1920−1820 = 100 pixels, so it is centred at
    // (760, 390); at 1819 it shows 101 and stays.
    const QList<Case> cases = {
        {"first start: half the screen, centred", {}, {primary}, QRect(480, 270, 960, 540)},
        {"stored and visible", {100, 50, 800, 600}, {primary}, QRect(100, 50, 800, 600)},
        {"on a second monitor still connected", {2000, 100, 900, 700}, {primary, second}, QRect(2000, 100, 900, 700)},
        {"on a second monitor now gone: centred, stored size", {2000, 100, 900, 700}, {primary}, QRect(510, 190, 900, 700)},
        {"only 100 pixels showing is not enough", {1820, 0, 400, 300}, {primary}, QRect(760, 390, 400, 300)},
        {"101 pixels showing is enough", {1819, 0, 400, 300}, {primary}, QRect(1819, 0, 400, 300)},
        {"only the size stored", {std::nullopt, std::nullopt, 1000, 800}, {primary}, QRect(460, 140, 1000, 800)},
    };
    // Last, on a 1280×1024 screen half is 640×512, below the 900×700 minimum. So 900×700 is
    // centred at ((1280−900)/2, (1024−700)/2) = (190, 162).
    for (const Case &c : cases)
        EXPECT_EQ(placeWindow(c.stored, primary, c.monitors), c.expected) << c.what;
    // A window that cannot be as small as half the screen is centred with its minimum size.
    EXPECT_EQ(placeWindow({}, QRect(0, 0, 1280, 1024), {QRect(0, 0, 1280, 1024)}, QSize(900, 700)), QRect(190, 162, 900, 700));
}

TEST(TIniPosDim, StoresEachWindowAndTheStyleInFormPosDim)
{
    ScopedUserDir user;
    const QString ini = user.path() + QStringLiteral("Tavirene.ini");
    // FormX_w holds a non-number, and the langue section must outlive every store into FormPosDim.
    writeWholeFile(ini, "[FormPosDim]\nFormX_w=abc\n[langue]\nlangue=en\n");
    TIniPosDim store;
    store.Open(QStringLiteral("FormMain"), ini);
    // No stylevisuel key is present, so the default comes back.
    EXPECT_EQ(store.readStyleVisuel(), QStringLiteral("Windows"));
    EXPECT_FALSE(store.readGeometry(QStringLiteral("FormX")).width.has_value());   // not a number: default

    // Stored under the name given to Open, as keys such as FormMain_w; storeGeometry uses the name
    // passed to it, giving FormX_l and so on.
    store.storePositionDimension(QRect(10, 20, 1000, 700));
    store.storeGeometry(QStringLiteral("FormX"), QRect(-5, 0, 300, 200));
    store.writeStyleVisuel(QStringLiteral("Fusion"));
    // Every store reaches the disk at once, before Close.
    const IniFile onDisk(ini);
    EXPECT_EQ(onDisk.readInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormMain_w"), 0), 1000);
    EXPECT_EQ(onDisk.readInteger(QStringLiteral("FormPosDim"), QStringLiteral("FormX_l"), 0), -5);
    EXPECT_EQ(onDisk.readString(QStringLiteral("FormPosDim"), QStringLiteral("stylevisuel"), {}), QStringLiteral("Fusion"));
    EXPECT_EQ(onDisk.readString(QStringLiteral("langue"), QStringLiteral("langue"), {}), QStringLiteral("en"));
    store.Close();

    TIniPosDim again;
    again.Open(QStringLiteral("FormMain"), ini);
    // A fresh store reads back the main window's rect unchanged, since it lies on the one visible
    // monitor.
    EXPECT_EQ(again.readForm(QStringLiteral("FormMain"), QRect(0, 0, 1920, 1080), {QRect(0, 0, 1920, 1080)}), QRect(10, 20, 1000, 700));
}
