// The lexicon window on the offscreen platform, page by page: the group tables with their sort
// and export, the report lexicon with its check, the language lexicon with its grid, searches,
// entry dialogs, check and save, and the stop-word lists with their filter and save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "extract/groupstore.h"
#include "extract/tests/terminologytesting.h"
#include "extract/ui/languagelexiconpage.h"
#include "extract/ui/lexiconmenu.h"
#include "extract/ui/lexiconwindow.h"
#include "extract/ui/stopwordpage.h"
#include "app/ui/tests/windowtestsupport.h"
#include "tests/support/testsupport.h"

namespace {

// Runs `inspect` on the dialog that `open` shows modally; the dialog is closed afterwards if
// `inspect` left it open.
template <typename Dialog>
void onModalDialog(const std::function<void()> &open, const std::function<void(Dialog *)> &inspect)
{
    // Set only when the timer finds a modal dialog of type Dialog, so a test whose `open` shows no
    // dialog, or a dialog of another type, fails at the EXPECT below instead of passing silently.
    bool seen = false;
    // The zero-delay timer is queued before `open()` runs, so it fires from the event loop that a
    // modal dialog runs while `open()` is still blocked; by then the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        // qobject_cast yields null when no modal widget is active or when it has another type;
        // inspection is then skipped and `seen` stays false.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        inspect(dialog);
        // Rejecting a dialog that `inspect` left open lets `open()` return; without it the modal
        // loop would never end. An empty `inspect` therefore acts as Cancel, as the period choice
        // and the delete-cancel cases rely on.
        if (dialog->isVisible())
            dialog->reject();
    });
    open();
    EXPECT_TRUE(seen) << "no modal dialog";
}

// Presses the Ok button of the first button box found in the dialog; the dialogs used here each
// show one box with an Ok button.
void clickOk(QDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// Collects the display text of one column, row by row from the top, in the order the view's model
// currently holds, so it reflects any sort applied to the view.
QStringList column(const QTableView *view, int column)
{
    QStringList cells;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        cells << view->model()->index(row, column).data().toString();
    return cells;
}

class LexiconWindowTest : public ::testing::Test
{
protected:
    // Every test compares French captions, so each starts with the language flag at 0; the English
    // test switches it and sets it back at its end.
    void SetUp() override { setLanguageFlag(0); }

    // Writes the bytes into the temporary user folder and returns the full path, which the tests
    // then hand to the window.
    QString write(const QString &name, const QByteArray &bytes)
    {
        writeWholeFile(folder + name, bytes);
        return folder + name;
    }

    // Members are built in declaration order: `folder` reads the path of `dir` once it exists, and
    // `window` receives `messages` after it has been constructed.
    ScopedUserDir dir;
    QString folder = dir.path();
    RecordedMessages messages;
    TFormAnnotateAfficheLexiques window{messages};
};

} // namespace

TEST_F(LexiconWindowTest, GroupTablesShowTheirRowsSortByEveryColumnAndExportAsText)
{
    // The only group with a note, so the Note column of the export below is filled on its row
    // alone.
    TGroupe noted = testGroup(u"rate de change"_qs, 7, true);
    noted.anote = u"à revoir"_qs;
    // Five groups: three are validated, one is seen only and one is a plain candidate; each page
    // below must show only its own kind.
    saveWorkLexicons(folder, u"articles"_qs,
                     {testGroup(u"Zinc"_qs, 12, true), noted, testGroup(u"alpha beta"_qs, 3, true),
                      testGroup(u"vu seul"_qs, 2, false, true), testGroup(u"candidat"_qs, 5)},
                     {});

    ASSERT_TRUE(window.showGroups(folder, TShownLexicon::Validated));
    EXPECT_EQ(window.currentPage(), TFormAnnotateAfficheLexiques::GroupPage);
    EXPECT_EQ(window.pageTitle(), u"Affichage du lexique de référence(groupes validés pour l'annotation de corpus)"_qs);
    // Only the three validated groups are counted; the seen group and the candidate stay off this
    // page.
    EXPECT_EQ(window.statusText(), u"3 groupes"_qs);
    // Column 4 holds the first word. The rows come in the order the groups were saved: Zinc, then
    // the noted group, then alpha beta.
    EXPECT_EQ(column(window.groupView(), 4), (QStringList{u"Zinc"_qs, u"rate"_qs, u"alpha"_qs}));

    // Numbers sort as numbers, words without regard to case; a second click turns the order.
    const struct
    {
        int column;
        QStringList firstWords;
    } sorts[] = {
        {1, {u"alpha"_qs, u"rate"_qs, u"Zinc"_qs}},
        {1, {u"Zinc"_qs, u"rate"_qs, u"alpha"_qs}},
        {4, {u"alpha"_qs, u"rate"_qs, u"Zinc"_qs}},
        {4, {u"Zinc"_qs, u"rate"_qs, u"alpha"_qs}},
        {0, {u"Zinc"_qs, u"alpha"_qs, u"rate"_qs}},
    };
    for (const auto &sort : sorts) {
        window.sortGroups(sort.column);
        EXPECT_EQ(column(window.groupView(), 4), sort.firstWords) << "column " << sort.column;
    }

    // The export writes the rows in their current order, which is the size order of the last click
    // above.
    const QString path = window.exportGroups();
    EXPECT_EQ(path, folder + u"valides.lexique.txt"_qs);
    EXPECT_EQ(window.exportStatus(), path);
    // The file is decoded as single-byte text because of the accented header and note. The rows
    // are numbered from 1, split by tabs and ended by CRLF, with an empty field for each unused
    // word and two blank lines at the end.
    EXPECT_EQ(decodeSingleByteText(readWholeFile(path)),
              u"Taille\tFréq\tValidé\tVu\tT1\tT2\tT3\tT4\tNote\t\r\n"
              "1\t12\tvalide\t\tZinc\t\t\t\t\r\n"
              "2\t3\tvalide\t\talpha\tbeta\t\t\t\r\n"
              "3\t7\tvalide\t\trate\tde\tchange\t\tà revoir\r\n\r\n\r\n"_qs);

    // A period lexicon: the candidates of one corpus, whose key names the export.
    ASSERT_TRUE(window.showGroups(folder, TShownLexicon::Period, u"articles"_qs));
    // The period page shows only the candidate, and its status names the corpus key after the
    // count.
    EXPECT_EQ(window.statusText(), u"1 groupes | articles"_qs);
    EXPECT_EQ(column(window.groupView(), 4), QStringList{u"candidat"_qs});
    EXPECT_EQ(window.exportGroups(), folder + u"articles.lexique.txt"_qs);
    ASSERT_TRUE(window.showGroups(folder, TShownLexicon::Seen));
    // Column 3 is the Vu column, filled for the single seen group.
    EXPECT_EQ(column(window.groupView(), 3), QStringList{u"Vu"_qs});
    // The seen groups are exported beside the validated ones, not over them.
    EXPECT_EQ(window.exportGroups(), folder + u"vus.lexique.txt"_qs);
    // `path` still names the validated export, which is checked to exist after the seen export has
    // been written.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(LexiconWindowTest, PeriodChoiceListsTheCorporaWithNoneSelected)
{
    const QStringList keys{u"articles2019"_qs, u"articles2020"_qs};
    std::optional<QString> chosen;
    // The list starts with no selection and Ok disabled; selecting row 1 is what makes clicking Ok
    // meaningful.
    onModalDialog<QDialog>([&] { chosen = choosePeriodCorpus(keys, nullptr); }, [&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>();
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(list->count(), 2);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(ok->isEnabled());
        list->item(1)->setSelected(true);
        ok->click();
    });
    // The dialog returns the key shown at the selected row, here the second one.
    EXPECT_EQ(chosen, u"articles2020"_qs);
    // With nothing selected the dialog is rejected by onModalDialog, and the result is an empty
    // optional.
    onModalDialog<QDialog>([&] { chosen = choosePeriodCorpus(keys, nullptr); }, [](QDialog *) {});
    EXPECT_FALSE(chosen.has_value());
}

TEST_F(LexiconWindowTest, ReportPageShowsTheTreeAndChecksEachFaultOnce)
{
    // DROIT is a preferential term and a synonym of LOI; TAXE has no synonym; one synonym is empty.
    TLexiqueReport report{
        {testGroup(u"DROIT"_qs, -1), {testGroup(u"JUS"_qs, 0)}},
        {testGroup(u"LOI"_qs, -1), {testGroup(u"DROIT"_qs, 0), testGroup(QString(), 0)}},
        {testGroup(u"TAXE"_qs, -1), {}},
    };
    window.showReport(report);
    EXPECT_EQ(window.currentPage(), TFormAnnotateAfficheLexiques::ReportPage);
    EXPECT_EQ(window.pageTitle(), u"Affichage du lexique de report (termes synonymes)"_qs);
    // The synonym count is 1 + 2 + 0 = 3: the empty-named synonym under LOI is counted too.
    EXPECT_EQ(window.statusText(), u"3 termes, 3 préférentiels, 3 synonymes."_qs);
    QTreeWidget *tree = window.reportTree();
    // One top-level item per report entry, in the report's order. Item 1 is LOI, with its synonym
    // count "2" in column 1 and DROIT as its first child.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(1), u"2"_qs);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), u"DROIT"_qs);

    // The error comes from DROIT being both a top-level term and a synonym under LOI. Each warning
    // names a term with no synonym, and the empty-named one leaves a gap after the dash. The check
    // text ends with the completion line.
    const QString expected = u"Erreur - Le terme préférentiel DROIT se retrouve  synonyme sous LOI\n"
                             "Avertissement - TAXE n'a pas de synonyme\n"
                             "Avertissement -  n'a pas de synonyme\n"
                             "*** Vérification achevée ***"_qs;
    EXPECT_EQ(window.reportCheckText(), expected);

    // The workbench's integrity button: the same report in its own window, the bar run through.
    TReportIntegrityWindow check(report);
    // After `run()` returns, the bar is expected at its maximum.
    check.run();
    EXPECT_EQ(check.windowTitle(), u"Vérification de l’'intégrité du lexique de report"_qs);
    EXPECT_EQ(check.text(), expected);
    EXPECT_EQ(check.progressBar()->value(), check.progressBar()->maximum());

    // The expand-all button has no accessor, so it is found by its French caption.
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == u"tout déplier"_qs)
            button->click();
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
}

TEST_F(LexiconWindowTest, LanguageGridScrollsOverTheListAndBothSearchesFindOrMiss)
{
    // Thirty forms, MOT100 to MOT129, all pointing to MOT100. The added "vache" line makes 31
    // entries, at positions 0 to 30.
    QByteArray lines;
    for (int i = 0; i < 30; ++i)
        lines += QByteArray("MOT") + QByteArray::number(100 + i) + "\tMOT100\tN\r\n";
    lines += "vache\tvache\tn\r\n";
    ASSERT_TRUE(window.showLanguageLexicon(write(u"VX_langue.vxx"_qs, lines)));
    TLanguageLexiconPage *page = window.languagePage();
    EXPECT_EQ(window.pageTitle(), u"Lexique de la langue de travail"_qs);
    EXPECT_EQ(window.statusText(), u"Lexique de langue | 30 entrées"_qs);
    QTableWidget *grid = page->grid();
    // The grid shows a window of 20 rows over the entries. The scroll bar moves that window, and
    // its maximum 11 is 31 entries minus 20 rows.
    ASSERT_EQ(grid->rowCount(), 20);
    // Column 0 shows the entry's position in the list, not the grid row.
    EXPECT_EQ(grid->item(0, 0)->text(), u"0"_qs);
    EXPECT_EQ(grid->item(0, 1)->text(), u"MOT100"_qs);
    // A reference form is red with its form in bold; other rows keep the default colour.
    EXPECT_EQ(grid->item(0, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(grid->item(0, 1)->font().bold());
    EXPECT_FALSE(grid->item(1, 1)->font().bold());
    EXPECT_EQ(page->scrollBar()->maximum(), 11);

    // The searches run in sequence and each one keeps the window left by the one before. "vache"
    // is found at 30, so the window is shown from the last possible start, 11. "mot105" is at 5
    // and can be shown from 5. "cheval" misses, leaves 5, and selects nothing. A search by
    // reference finds VACHE through the reference "vache". MOT105 is nobody's reference, so that
    // search misses and leaves 11.
    const struct
    {
        bool byReference;
        QString typed;
        QString label;
        int firstShown;
        QString selectedForm;
    } searches[] = {
        {false, u"vache"_qs, u"vache existe (30)"_qs, 11, u"VACHE"_qs},
        {false, u"mot105"_qs, u"mot105 existe (5)"_qs, 5, u"MOT105"_qs},
        {false, u"cheval"_qs, u"inexistant"_qs, 5, QString()},
        {true, u"Vache"_qs, u"Vache existe (30)"_qs, 11, u"VACHE"_qs},
        {true, u"MOT105"_qs, u"inexistant"_qs, 11, QString()},
    };
    for (const auto &search : searches) {
        // Cleared before each search so that a miss shows as no selection (a negative position)
        // rather than as the row left selected by the previous search.
        grid->clearSelection();
        search.byReference ? page->searchReference(search.typed) : page->searchForm(search.typed);
        EXPECT_EQ(page->searchResult(), search.label) << search.typed.toStdString();
        EXPECT_EQ(page->firstShown(), search.firstShown) << search.typed.toStdString();
        const int selected = page->selectedPosition();
        EXPECT_EQ(selected < 0 ? QString() : page->editor().entries()[selected].forme, search.selectedForm);
    }
    // Typing in the form box copies the text into the reference box.
    for (const QChar letter : u"abc"_qs) {
        // Key code and text are built from the letter: 'a' gives Key_A, 'b' gives Key_B, 'c' gives
        // Key_C.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter.unicode() - u'a'), Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(page->formSearch(), &press);
    }
    EXPECT_EQ(page->referenceSearch()->text(), u"abc"_qs);

    // Enter searches, and presses no button of the window (neither the check nor Close).
    window.show();
    page->formSearch()->setText(u"mot107"_qs);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
    QCoreApplication::sendEvent(page->formSearch(), &enter);
    EXPECT_EQ(page->searchResult(), u"mot107 existe (7)"_qs);
    EXPECT_TRUE(page->report()->toPlainText().isEmpty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LexiconWindowTest, LanguageEntryDialogsAddModifyAndDeleteByTheirRules)
{
    const QString path = write(u"VX_langue.vxx"_qs, "A\tA\tN\r\nMANGER\tMANGER\tV\r\n");
    ASSERT_TRUE(window.showLanguageLexicon(path));
    TLanguageLexiconPage *page = window.languagePage();
    // The save button stays hidden until an entry changes.
    EXPECT_FALSE(page->saveButton()->isVisibleTo(page));

    // Fills the three fields found by object name, then presses Ok; category indexes are used as
    // the combo box order gives them.
    const auto fill = [](QDialog *dialog, const QString &form, const QString &reference, int category) {
        dialog->findChild<QLineEdit *>(u"Terme"_qs)->setText(form);
        dialog->findChild<QLineEdit *>(u"Reference"_qs)->setText(reference);
        dialog->findChild<QComboBox *>(u"Categorie"_qs)->setCurrentIndex(category);
        clickOk(dialog);
    };
    // Incomplete: the message, and the dialog stays. Present: the label says where it is.
    onModalDialog<QDialog>([&] { page->addEntry(); }, [&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Ajout d'un nouveau terme"_qs);
        // A missing reference gives the first recorded message, and the dialog stays open for
        // another try.
        fill(dialog, u"chevaux"_qs, QString(), 2);
        EXPECT_EQ(messages.texts.value(0), u"Entrée incomplète"_qs);
        // MANGER already sits at position 1, so the label reports it and the dialog stays open.
        fill(dialog, u"manger"_qs, u"x"_qs, 3);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->findChild<QLabel *>(u"Message"_qs)->text(), u"MANGER existe déjà ! (1)"_qs);
        // A complete new entry closes the dialog. Its reference CHEVAL, absent from the lexicon,
        // is added as an entry of its own, as the list below shows.
        fill(dialog, u"chevaux"_qs, u"cheval"_qs, 2);
        EXPECT_FALSE(dialog->isVisible());
    });
    // The missing reference form came first, as its own reference.
    QStringList entries;
    for (const TTerme &entry : page->editor().entries())
        entries << entry.forme + u"->"_qs + entry.reference + u'/' + entry.categorie;
    EXPECT_EQ(entries, (QStringList{u"A->A/N"_qs, u"CHEVAL->CHEVAL/N"_qs, u"CHEVAUX->CHEVAL/N"_qs, u"MANGER->MANGER/V"_qs}));
    EXPECT_EQ(window.statusText(), u"Lexique de langue | 3 entrées"_qs);
    // Position 2 is the newly added CHEVAUX, in sorted order after A and CHEVAL.
    EXPECT_EQ(page->selectedPosition(), 2);
    EXPECT_TRUE(page->saveButton()->isVisibleTo(page));

    // Modify: the form is read only, the category preselected.
    page->showPosition(0);
    // Entry 0 is A, whose category N is preselected at index 2. Filling category 0 saves A as its
    // category, as the file below shows.
    onModalDialog<QDialog>([&] { page->modifyEntry(); }, [&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Edition de la nature d'un terme"_qs);
        EXPECT_TRUE(dialog->findChild<QLineEdit *>(u"Terme"_qs)->isReadOnly());
        EXPECT_EQ(dialog->findChild<QComboBox *>(u"Categorie"_qs)->currentIndex(), 2);
        fill(dialog, u"A"_qs, u"cheval"_qs, 0);
    });
    // Position 3 is MANGER, which this dialog deletes.
    page->showPosition(3);
    onModalDialog<QDialog>([&] { page->deleteEntry(); }, [&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Suppression d'un terme"_qs);
        EXPECT_TRUE(dialog->findChild<QLineEdit *>(u"Reference"_qs)->isReadOnly());
        clickOk(dialog);
    });
    // Cancel changes nothing.
    page->showPosition(0);
    onModalDialog<QDialog>([&] { page->deleteEntry(); }, [](QDialog *) {});

    // The saved file holds three lines: A now pointing to CHEVAL with category A, the CHEVAL pair,
    // and no MANGER. Saving hides the button again.
    page->save();
    EXPECT_EQ(messages.texts.last(), u"3 items => "_qs + path);
    EXPECT_EQ(readWholeFile(path), "A\tCHEVAL\tA\r\nCHEVAL\tCHEVAL\tN\r\nCHEVAUX\tCHEVAL\tN\r\n");
    EXPECT_FALSE(page->saveButton()->isVisibleTo(page));
}

TEST_F(LexiconWindowTest, LanguageCheckReportsDanglingAndCascadingReferences)
{
    ASSERT_TRUE(window.showLanguageLexicon(
        write(u"VX_langue.vxx"_qs, "CHEVAL\tCHEVAL\tN\r\nCHEVAUX\tCHEVAL\tN\r\nJUMENT\tCAVALE\tN\r\nPOULAINS\tPOULAIN\tN\r\n"
                                   "POULAIN\tCHEVAL\tN\r\n")));
    // The check runs in three steps: duplicates, references to no entry, and references that are
    // themselves redirected.
    window.languagePage()->checkIntegrity();
    QStringList lines = window.languagePage()->report()->toPlainText().split(u'\n');
    // Only the start of the header line, the file name followed by spaces, is compared; the rest
    // of that line is dropped before the comparison.
    ASSERT_TRUE(lines.first().startsWith(u"VX_langue.vxx   "_qs));
    lines.removeFirst();
    // JUMENT points to CAVALE, which is not an entry. POULAINS points to POULAIN, which itself
    // points to CHEVAL, hence the cascade.
    EXPECT_EQ(lines, (QStringList{u"1/3 - Recherche des doublons :"_qs, u"Aucun doublon"_qs, QString(),
                                  u"2/3 - Recherche des termes ne pointant sur aucun terme de référence :"_qs,
                                  u"le terme \"JUMENT\" ne pointe vers rien"_qs, QString(),
                                  u"3/3 - Recherche des termes de référence en cascade :"_qs,
                                  u"\"POULAINS\" pointe vers \"POULAIN\" qui lui même pointe vers le couple \"POULAIN / CHEVAL\""_qs,
                                  u"*** Vérification achevée ***"_qs}));
}

TEST_F(LexiconWindowTest, StopWordFilterAddDeleteAndSaveRoundTrip)
{
    // The file repeats DE and has a multi-word entry. The list shows each word once, sorted, with
    // its spaces drawn as "¨".
    const QString path = write(u"VX_vide_1.vxx"_qs, "MODE\nDE\nDES\nLA\nDE\nIL Y A\n");
    ASSERT_TRUE(window.showStopWords(path, 1));
    TStopWordPage *page = window.stopWordPage();
    EXPECT_EQ(window.pageTitle(), u"Lexique des mots-vides-1"_qs);
    EXPECT_TRUE(window.statusText().endsWith(u"VX_vide_1.vxx"_qs));
    EXPECT_EQ(page->shownRows(), (QStringList{u"DE"_qs, u"DES"_qs, u"IL¨Y¨A"_qs, u"LA"_qs, u"MODE"_qs}));
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_FALSE(page->saveButton()->isEnabled());

    // The typed text is upper-cased in the box, and the list keeps the rows containing it. "DE"
    // keeps DE, DES and MODE. In these cases add is enabled only when nothing matches and the box
    // is not empty.
    const struct
    {
        QString typed;
        QString boxText;
        QStringList shown;
        bool canAdd;
    } filters[] = {
        {u"de"_qs, u"DE"_qs, {u"DE"_qs, u"DES"_qs, u"MODE"_qs}, false},
        {u"y a"_qs, u"Y A"_qs, {u"IL¨Y¨A"_qs}, false},
        {u"au fil"_qs, u"AU FIL"_qs, {}, true},
        {QString(), QString(), {u"DE"_qs, u"DES"_qs, u"IL¨Y¨A"_qs, u"LA"_qs, u"MODE"_qs}, false},
    };
    for (const auto &filter : filters) {
        page->entryBox()->setText(filter.typed);
        EXPECT_EQ(page->entryBox()->text(), filter.boxText);
        EXPECT_EQ(page->shownRows(), filter.shown) << filter.typed.toStdString();
        EXPECT_EQ(page->countLabel(), QString::number(filter.shown.size()) + u" termes, "_qs);
        EXPECT_EQ(page->addButton()->isEnabled(), filter.canAdd) << filter.typed.toStdString();
    }

    page->entryBox()->setText(u"au fil de"_qs);
    // Adding empties the box, which brings back the whole list, and enables save.
    page->addButton()->click();
    EXPECT_TRUE(page->entryBox()->text().isEmpty());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // Typing LA narrows the list to that row alone, so item 0 is the one selected and deleted.
    page->entryBox()->setText(u"LA"_qs);
    page->list()->item(0)->setSelected(true);
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    page->deleteButton()->click();
    page->entryBox()->clear();
    EXPECT_EQ(page->shownRows(), (QStringList{u"AU¨FIL¨DE"_qs, u"DE"_qs, u"DES"_qs, u"IL¨Y¨A"_qs, u"MODE"_qs}));

    page->saveButton()->click();
    EXPECT_EQ(messages.texts.last(), u"Le lexique a été sauvé (format UTF8-BOM)"_qs);
    // The file is saved with a UTF-8 byte order mark, sorted, with plain spaces and CRLF line
    // ends.
    EXPECT_EQ(readWholeFile(path), "\xEF\xBB\xBF" "AU FIL DE\r\nDE\r\nDES\r\nIL Y A\r\nMODE\r\n");
    // Read again, the list is what was saved.
    ASSERT_TRUE(window.showStopWords(path, 1));
    EXPECT_EQ(page->shownRows(), (QStringList{u"AU¨FIL¨DE"_qs, u"DE"_qs, u"DES"_qs, u"IL¨Y¨A"_qs, u"MODE"_qs}));
}

// In English every caption of every page comes from the translation table: none is left empty.
TEST_F(LexiconWindowTest, EveryPageSpeaksEnglish)
{
    // English translations and flag are set before the window is built, and both are restored at
    // the end so that later tests see French again.
    loadTranslations(1);
    setLanguageFlag(1);
    {
        // Built inside the block so that it is destroyed before the language is switched back.
        TFormAnnotateAfficheLexiques english(messages);
        const QString language = write(u"VX_langue.vxx"_qs, "A\tA\tN\r\n");
        const QString stopWords = write(u"VX_vide_2.vxx"_qs, "DE\r\n");
        const struct
        {
            std::function<void()> show;
            QString title;
        } pages[] = {
            {[&] { english.showGroups(folder, TShownLexicon::Seen); }, u"Lexicon of the \"seen\" groups (not validated for annotating corpora)"_qs},
            {[&] { english.showReport({}); }, u"Report lexicon (synonym terms)"_qs},
            {[&] { english.showLanguageLexicon(language); }, u"Lexicon of the working language"_qs},
            {[&] { english.showStopWords(stopWords, 2); }, u"Stop-word lexicon 2"_qs},
        };
        QStringList empty;
        for (const auto &page : pages) {
            page.show();
            EXPECT_EQ(english.pageTitle(), page.title);
            // The buttons and the captions of the entry boxes of the page on show.
            for (const QAbstractButton *button : english.findChildren<QAbstractButton *>())
                if (button->isVisibleTo(&english) && button->text().isEmpty() && !button->inherits("QTableCornerButton"))
                    empty << page.title + u": button "_qs + button->objectName();
            // Only labels with a buddy count, as these are the captions of entry boxes.
            for (const QLabel *label : english.findChildren<QLabel *>())
                if (label->isVisibleTo(&english) && label->buddy() && label->text().isEmpty())
                    empty << page.title + u": caption of "_qs + label->buddy()->objectName();
        }
        EXPECT_EQ(empty, QStringList());
        EXPECT_EQ(english.windowTitle(), u"Working lexicons"_qs);
        // The group table has nine columns: size, frequency, validated, seen, four words and note,
        // as in the export header.
        for (int column = 0; column < 9; ++column)
            EXPECT_FALSE(english.groupView()->model()->headerData(column, Qt::Horizontal).toString().isEmpty()) << column;
        EXPECT_EQ(english.languagePage()->grid()->horizontalHeaderItem(2)->text(), u"Reference"_qs);
    }
    setLanguageFlag(0);
    loadTranslations(0);
}
