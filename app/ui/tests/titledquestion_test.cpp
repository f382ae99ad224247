// Question dialogs keep their title whole, however short their prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include "app/ui/titledquestion.h"

TEST(TitledQuestion, AShortPromptStillLeavesRoomForTheWholeTitle)
{
    const QString title = QStringLiteral("Sélection du champ pour retrouver les documents");
    int shownWidth = 0;
    int titleWidth = 0;
    // A zero-delay timer fires once the modal dialog's loop is running. It reads the width and the
    // title's advance in the dialog's font, then fills in the dialog and accepts it so the call
    // returns.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownWidth = dialog->width();
        titleWidth = dialog->fontMetrics().horizontalAdvance(title);
        dialog->setTextValue(QStringLiteral("texte"));
        dialog->accept();
    });
    bool ok = false;
    EXPECT_EQ(askTextKeepingTitle(nullptr, title, QStringLiteral(":"), QStringLiteral("x"), &ok), QStringLiteral("texte"));
    EXPECT_TRUE(ok);
    // Even with a prompt of only ":", the dialog is wider than its title text.
    EXPECT_GT(shownWidth, titleWidth);
}
