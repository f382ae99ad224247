// The progress panel: labels longer than the panel is wide stay readable.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTreeWidget>

#include "app/ui/progrespanel.h"

TEST(TProgres, ALongStepLabelWrapsInsteadOfBeingCut)
{
    TProgres panel;
    panel.resize(200, 300);
    panel.addStep(QStringLiteral("short"), QStringLiteral("Lecture"));
    panel.addStep(QStringLiteral("long"), QStringLiteral("Examinez le résultat avec Tavirene Viewer, période par période"));
    panel.show();
    // Lets the shown panel lay out before the item rectangles are read.
    QCoreApplication::processEvents();
    auto *steps = panel.findChild<QTreeWidget *>();
    ASSERT_NE(steps, nullptr);
    // The short step gives the height of one line. At 200 px wide, the long step must span at
    // least two lines, with 4 px of slack, and must end inside the viewport rather than being cut.
    const int oneLine = steps->visualItemRect(steps->topLevelItem(0)).height();
    EXPECT_GE(steps->visualItemRect(steps->topLevelItem(1)).height(), 2 * oneLine - 4);
    EXPECT_LE(steps->visualItemRect(steps->topLevelItem(1)).right(), steps->viewport()->width());
}
