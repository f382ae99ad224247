// scratch, not committed
#include <gtest/gtest.h>
#include <QTreeWidget>
#include <QTableView>
#include <QComboBox>
#include <QPixmap>
#include <QHeaderView>
#include <QRadioButton>
#include "app/projet.h"
#include "app/vxglobal.h"
#include "extract/ui/formannotate.h"
#include "extract/ui/workbenchpage.h"
#include "extract/ui/documentview.h"
#include "tests/support/testsupport.h"
// A screenshot run, skipped unless SHOT_DIR is set; it saves pictures of the annotation window's
// pages into that folder and prints diagnostics to standard error.
TEST(Shot, Window)
{
    if (qEnvironmentVariableIsEmpty("SHOT_DIR")) GTEST_SKIP();
    // SHOT_LANG chooses the interface language before the translation table is loaded, so the
    // captions in the pictures follow it; an unset variable reads as 0.
    setLanguageFlag(qEnvironmentVariableIntValue("SHOT_LANG"));
    loadTranslationTable();
    auto project = findProject(QStringLiteral("Démo"));
    ASSERT_TRUE(project);
    setCurrentProject(*project);
    RecordedMessages messages;
    TFormAnnotate window(&messages);
    window.openCorpus(*project, project->folderCorpusXML + QStringLiteral("changelog-2019-2020.xml"), 0);
    window.resize(1320, 760);
    const QString dir = qEnvironmentVariable("SHOT_DIR");
    window.showPage(TFormAnnotate::FieldsPage);
    window.grab().save(dir + QStringLiteral("/fields.png"));
    // Prints each radio button's caption, visibility, size and parent class, to check the layout
    // behind the fields picture.
    for (QRadioButton *b : window.findChildren<QRadioButton *>()) std::cerr << b->text().toStdString() << " " << b->isVisible() << " " << b->geometry().width() << "x" << b->geometry().height() << " parent " << b->parentWidget()->metaObject()->className() << std::endl;
    window.chooseField(QStringLiteral("text"));
    window.showPage(TFormAnnotate::ExtractionPage);
    window.grab().save(dir + QStringLiteral("/extraction.png"));
    ASSERT_TRUE(window.openWorkbench());
    TWorkbenchPage *page = window.workbench();
    // Two clicks on the same header: the page's handler sorts column 1 ascending on the first and
    // turns it to descending on the second.
    emit page->workView()->horizontalHeader()->sectionClicked(1);
    emit page->workView()->horizontalHeader()->sectionClicked(1);
    page->searchBox()->setEditText(QStringLiteral("SSL"));
    page->search(QStringLiteral("SSL"));
    page->selectRows(TWorkbenchPage::Source::Work, {1, 4, 6});
    page->runAction(TWorkAction::Validate, TWorkbenchPage::Source::Work);
    page->selectRows(TWorkbenchPage::Source::Work, {5});
    page->runAction(TWorkAction::Seen, TWorkbenchPage::Source::Work);
    page->selectRows(TWorkbenchPage::Source::Work, {7});
    // Entry 0 with synonym -1 is the first report entry's preferential term, so the picture shows
    // a selected node in the tree.
    page->selectReportNode({0, -1});
    window.grab().save(dir + QStringLiteral("/workbench.png"));
    page->selectRows(TWorkbenchPage::Source::Search, {0});
    page->runAction(TWorkAction::Documents, TWorkbenchPage::Source::Search);
    window.grab().save(dir + QStringLiteral("/documents.png"));
    // Every message recorded during the run, one per line, so any error the steps raised shows up.
    std::cerr << messages.texts.join(u'\n').toStdString() << std::endl;
}
