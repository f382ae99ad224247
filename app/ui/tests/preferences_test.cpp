// The preferences page: the history length stored as its value, the language change that
// restarts the program, and the same language that changes nothing.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/inifile.h"
#include "app/ui/preferences.h"
#include "app/vxglobal.h"
#include "tests/support/testsupport.h"

TEST(Preferences, HistoryChoicesStoreTheirValue)
{
    ScopedUserDir user;
    TFormPreferences page;
    const QList<QPair<int, int>> cases = {{4, 50}, {0, 0}, {2, 10}};
    for (const auto &[choice, stored] : cases) {
        page.chooseHistoryLength(choice);
        EXPECT_EQ(readSettingInteger(QStringLiteral("logbooks"), QStringLiteral("html"), -1), stored) << choice;
    }
    // A value edited by hand keeps working: the page shows "no limit" but leaves it alone.
    writeSettingInteger(QStringLiteral("logbooks"), QStringLiteral("html"), 7);
    TFormPreferences reopened;
    EXPECT_EQ(reopened.historyChoice()->currentIndex(), 0);
    EXPECT_EQ(logbookHistoryMax(), 7);
}

TEST(Preferences, OnlyAnotherLanguageIsStoredAndRestartsTheProgram)
{
    ScopedUserDir user;
    setLanguageFlag(0);
    TFormPreferences page;
    int restarts = 0;
    page.setRestarter([&restarts] { ++restarts; });

    page.chooseLanguage(0);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(readSetting(QStringLiteral("langue"), QStringLiteral("langue"), QStringLiteral("none")), QStringLiteral("none"));

    page.chooseLanguage(1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readSetting(QStringLiteral("langue"), QStringLiteral("langue"), QString()), QStringLiteral("en"));
    EXPECT_EQ(languageFlag(), 0);   // the running program keeps its language
}
