// The update check at start runs at most once every 30 days.
#include <gtest/gtest.h>

#include "app/inifile.h"
#include "app/updatecheck.h"
#include "tests/support/testsupport.h"

TEST(UpdateCheck, IsDueAfterThirtyDaysOrWithoutAnEarlierCheck)
{
    ScopedUserDir user;
    const QDate today(2026, 12, 15);
    EXPECT_TRUE(updateCheckDue(today));
    EXPECT_FALSE(checkForNewerVersion(QStringLiteral("0.1.0")));   // switched off: never a newer version
    EXPECT_FALSE(updateCheckDue(QDate::currentDate()));
    const QList<std::pair<const char *, bool>> cases = {
        {"2026-11-16", false}, {"2026-11-15", true}, {"2027-01-01", true}, {"not a date", true}};
    for (const auto &[last, due] : cases) {
        ASSERT_TRUE(writeSetting(QStringLiteral("Update"), QStringLiteral("dernier"), QLatin1String(last)));
        EXPECT_EQ(updateCheckDue(today), due) << last;
    }
}
