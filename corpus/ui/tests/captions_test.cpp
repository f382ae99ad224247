// Every caption of the Preformat windows has its English text: a text missing from the
// translation table would leave an empty button or box in the English interface.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include "app/vxglobal.h"
#include "corpus/ui/formpdf2xml.h"
#include "corpus/ui/formpreformat.h"
#include "corpus/ui/formpreformattableur.h"
#include "corpus/ui/formxmlreader.h"
#include "app/ui/tests/windowtestsupport.h"
#include "tests/support/testsupport.h"

TEST(PreformatCaptions, EveryControlHasItsEnglishCaption)
{
    ScopedUserDir userDir;
    loadTranslations(1);
    RecordedMessages messages;
    TFormPreformat text(&messages);
    TFormPreformatTableur spreadsheet(&messages);
    TFormPDF2XML pdf;
    TFormXMLReader reader(&messages);
    for (const QWidget *window : {static_cast<QWidget *>(&text), static_cast<QWidget *>(&spreadsheet),
                                  static_cast<QWidget *>(&pdf), static_cast<QWidget *>(&reader)})
        EXPECT_EQ(controlsWithoutCaption(window).join(u',').toStdString(), "") << window->objectName().toStdString();
    for (const QAction *action : reader.menuBar()->actions())
        EXPECT_FALSE(action->text().isEmpty());
    loadTranslations(0);
}
