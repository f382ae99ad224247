// The Extract window on the offscreen platform: what each mode shows, an extraction run from
// the window against the engine run the batch tool makes, the workbench keys and the save,
// the closing question, the document view and the annotation page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include "app/installation.h"
#include "app/projet.h"
#include "app/ui/mainwindow.h"
#include "app/ui/progrespanel.h"
#include "app/ui/tests/eventloopgap.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "extract/extractionimage.h"
#include "extract/groupstore.h"
#include "extract/ui/documentview.h"
#include "extract/ui/formannotate.h"
#include "extract/ui/lexiconwindow.h"
#include "extract/ui/workbenchpage.h"
#include "tests/support/testsupport.h"

// Readable failure output.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Nav = TFormAnnotate::NavItem;

// Notes, for every message, whether the progress window was on screen when it came.
class MessagesSeeingProgress : public RecordedMessages
{
public:
    void message(Kind kind, const QString &text) override
    {
        // A null progressWindow records false; one entry is appended per message, which lets the
        // annotation test compare its length with the number of recorded texts.
        progressShown << (progressWindow && progressWindow->isVisible());
        RecordedMessages::message(kind, text);
    }
    const QWidget *progressWindow = nullptr;
    QList<bool> progressShown;
};
using Source = TWorkbenchPage::Source;

// Formats each group as its text, a slash and its occurrence count, so a group "SYSTEME" with occ
// 4 gives "SYSTEME/4"; comparing such lists checks order, words and counts at once.
QStringList groupTexts(const QList<TGroupe> &groups)
{
    QStringList texts;
    for (const TGroupe &group : groups)
        texts << groupText(group) + u'/' + QString::number(group.occ);
    return texts;
}

void pressKey(QWidget *widget, Qt::Key key)
{
    // Only the press is sent, synchronously through sendEvent, so whatever the key does has
    // happened when this returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// A project with the English lexicons and a corpus of 150 package descriptions.
class ExtractWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Flag 0 gives the French captions and messages that the tests compare against; the
        // English test sets flag 1 and restores 0.
        setLanguageFlag(0);
        const InstallReport installed = installUserData(false);
        ASSERT_TRUE(installed.errors.isEmpty()) << installed.errors.join(u'\n').toStdString();
        project.nom = QStringLiteral("essai");
        project.langue = QStringLiteral("en");
        project.setFolderRoot(dir.path() + QStringLiteral("essai"));
        ASSERT_TRUE(createProjectFolders(project.folderRoot).isEmpty());
        // The language lexicons are copied into the project so that extraction can read them; one
        // test removes VX_langue.vxx to make it fail.
        copyLanguageLexicons(project.folderRoot, project.langue);
        setCurrentProject(project);

        const QList<QByteArray> lines = readWholeFile(fixturesFolder() + QStringLiteral("samples/sample-en.txt")).split('\n');
        TXMLdocvx corpus;
        // The fields are declared in the order of the tab-separated columns, because each split
        // line fills the values positionally.
        for (const char *field : {"package", "title", "description"})
            corpus.addField(QString::fromLatin1(field));
        ASSERT_TRUE(corpus.createCorpus(corpusPath()));
        for (int i = 1; i <= 150; ++i) {
            corpus.values() = QString::fromUtf8(lines[i]).split(u'\t');
            ASSERT_TRUE(corpus.writeDocument());
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    QString corpusPath() const { return project.folderCorpusXML + QStringLiteral("packages.xml"); }

    // The same settings drive both the window run and the batch run, so their stored candidates
    // can be compared; the four thresholds are also read back after the window closes.
    TExtractionSettings settings() const
    {
        TExtractionSettings settings;
        settings.field = QStringLiteral("description");
        settings.thresholds = {3, 2, 2, 0};
        return settings;
    }

    // Terminology mode, extraction run from the window and the workbench opened after it.
    void extractInWindow(TFormAnnotate &window)
    {
        // Because this helper returns void, a failing ASSERT here only leaves the helper; the
        // calling test goes on unless it checks for the failure itself.
        window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
        window.setExtractionSettings(settings());
        ASSERT_EQ(window.runExtraction(), 0) << messages.texts.join(u'\n').toStdString();
        ASSERT_TRUE(window.workbench()->isOpen());
    }

    QList<TGroupe> stored(QChar type) const
    {
        // Only type 'C' is stored per corpus and is read under the name "packages"; the other
        // types are read for the whole project.
        return loadGroups(project.folderLexiques, type, type == u'C' ? std::optional(QStringLiteral("packages")) : std::nullopt);
    }

    ScopedUserDir dir;
    TProjet project;
    RecordedMessages messages{true};
};

TEST_F(ExtractWindowTest, EachModeShowsItsOwnNavigationItems)
{
    TFormAnnotate window(&messages);
    struct Case
    {
        int mode;
        QList<Nav> shown;
        QList<Nav> hidden;
        const char *caption;
    };
    const Case cases[] = {
        {TFormAnnotate::TerminologyMode,
         {Nav::NavExtractGroup, Nav::NavChooseField, Nav::NavExtractLogbook},
         {Nav::NavExtract, Nav::NavBuildGroup, Nav::NavAnnotateGroup, Nav::NavStartAnnotation},
         "Extraire et construire la terminologie"},
        {TFormAnnotate::AnnotationMode,
         {Nav::NavAnnotateGroup, Nav::NavStartAnnotation, Nav::NavExport, Nav::NavAnnotationLogbook},
         {Nav::NavExtractGroup, Nav::NavBuildGroup, Nav::NavResult},
         "Annoter un corpus"},
    };
    // The same window is reopened for each mode, and each openCorpus must put it back on NoPage
    // with the mode's own items and title.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        window.openCorpus(project, corpusPath(), c.mode);
        for (Nav item : c.shown)
            EXPECT_TRUE(window.isNavItemShown(item)) << item;
        for (Nav item : c.hidden)
            EXPECT_FALSE(window.isNavItemShown(item)) << item;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavirene - %1 - essai").arg(QString::fromUtf8(c.caption)));
        EXPECT_EQ(window.currentPage(), TFormAnnotate::NoPage);
        EXPECT_EQ(window.statusPanel(0), QStringLiteral("Projet essai [en]"));
        EXPECT_EQ(window.statusPanel(1), QStringLiteral("Corpus packages.xml"));
    }

    // The field page lists the fields and the first 30 documents; choosing one offers "Extraire".
    window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
    // Thirty rows although the corpus holds 150 documents, and one column for each of the three
    // fields.
    EXPECT_EQ(window.fieldsGrid()->rowCount(), 30);
    EXPECT_EQ(window.fieldsGrid()->columnCount(), 3);
    EXPECT_FALSE(window.chooseField(QStringLiteral("absent")));
    EXPECT_TRUE(window.chooseField(QStringLiteral("title")));
    EXPECT_TRUE(window.isNavItemShown(Nav::NavExtract));
    EXPECT_EQ(window.extractionSettings().field, QStringLiteral("title"));

    // An image file of the corpus brings the group "Construire la terminologie".
    writeWholeFile(project.folderLexiques + imageFileName(QStringLiteral("packages"), QStringLiteral("title")), QByteArray(4, '\0'));
    // The file under the image name for packages/title, four zero bytes, is enough for the build
    // group to appear on reopening, while the workbench item stays hidden.
    window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
    EXPECT_TRUE(window.isNavItemShown(Nav::NavBuildGroup));
    EXPECT_FALSE(window.isNavItemShown(Nav::NavWorkbench));
}

// Every caption of the navigation tree has its English row.
TEST_F(ExtractWindowTest, NavigationCaptionsInEnglish)
{
    setLanguageFlag(1);
    QList<QPair<QString, QString>> lines;
    // The table is built from every .tsv file of the translations folder, keyed on the control
    // name when a row has one and otherwise on its French text.
    const QDir folder(dataFolder() + QStringLiteral("translations"));
    for (const QString &name : folder.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        for (const TranslationRow &row : readTranslationSource(folder.filePath(name), nullptr))
            lines.append({row.controle.isEmpty() ? row.fr : row.controle, row.en});
    setTranslationTable(lines);
    {
        // The window lives in its own scope so that it is destroyed before the flag and the table
        // are reset for the tests that follow.
        TFormAnnotate window(&messages);
        window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
        // Every navigation item, not only those of the open mode, must have a translated caption.
        for (int number = 0; number < TFormAnnotate::NavItemCount; ++number)
            EXPECT_FALSE(window.navItem(Nav(number))->text(0).isEmpty()) << number;
        EXPECT_EQ(window.navItem(Nav::NavExtractGroup)->text(0), QStringLiteral("Extract the terminology"));
        EXPECT_EQ(window.navItem(Nav::NavBuildGroup)->text(0), QStringLiteral("Build the terminology"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavirene - Extract and build the terminology - essai"));
        window.openCorpus(project, corpusPath(), TFormAnnotate::AnnotationMode);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavirene - Annotate a corpus - essai"));
    }
    setLanguageFlag(0);
    setTranslationTable({});
}

TEST_F(ExtractWindowTest, ExtractionFromTheWindowGivesTheBatchCandidatesInTheWorkList)
{
    TFormAnnotate window(&messages);
    QString extracted;   // the dashboard lists the corpus among those to annotate at this signal
    // Connected before the run so that the path emitted at the end of the extraction is captured.
    QObject::connect(&window, &TFormAnnotate::terminologyExtracted, [&](const QString &path) { extracted = path; });
    extractInWindow(window);
    EXPECT_EQ(extracted, corpusPath());
    const QList<TGroupe> fromWindow = stored(u'C');
    ASSERT_FALSE(fromWindow.isEmpty());
    // The work list must show the stored candidates in the same order and with the same counts.
    EXPECT_EQ(groupTexts(window.workbench()->bench().workList()), groupTexts(fromWindow));
    EXPECT_TRUE(window.isNavItemShown(Nav::NavBuildGroup));
    EXPECT_TRUE(window.isNavItemShown(Nav::NavWorkbench));
    EXPECT_EQ(window.currentPage(), TFormAnnotate::WorkbenchPage);
    EXPECT_EQ(window.workbench()->workView()->model()->rowCount(), fromWindow.size());
    EXPECT_TRUE(window.workbench()->retrievalLabel().contains(QStringLiteral("\"description\"")));
    EXPECT_TRUE(window.progressWindow()->isHidden());

    // The engine run the batch tool makes, with the same settings, stores the same candidates.
    RecordedMessages batchMessages;
    // The batch run uses silent progress and a callback that answers false to each call; its
    // candidates overwrite the corpus store, which must then match what the window stored.
    ASSERT_EQ(runExtractionCommand(project, corpusPath(), settings(), silentProgress(), batchMessages,
                                   [](const QString &) { return false; }),
              0);
    EXPECT_EQ(groupTexts(stored(u'C')), groupTexts(fromWindow));
    // The thresholds typed in the window are kept for the next window.
    window.setExtractionSettings(settings());
    // The thresholds set just before are written when the window closes and read back as the same
    // four values.
    window.close();
    EXPECT_EQ(readExtractionThresholds(), (std::array<int, 4>{3, 2, 2, 0}));
}

TEST_F(ExtractWindowTest, AnExtractionThatCannotReadTheLexiconStopsWithoutTheWorkbench)
{
    // Without the language lexicon the run fails before anything is built, so neither the build
    // group nor the workbench appears.
    ASSERT_TRUE(QFile::remove(project.folderLexiques + QStringLiteral("VX_langue.vxx")));
    TFormAnnotate window(&messages);
    window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
    window.setExtractionSettings(settings());
    EXPECT_NE(window.runExtraction(), 0);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Impossible de lire le lexique linguistique"));
    // The failure is reported as a message only; no question is put to the user.
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_TRUE(window.progressWindow()->isHidden());
    EXPECT_FALSE(window.isNavItemShown(Nav::NavBuildGroup));
    EXPECT_FALSE(window.workbench()->isOpen());
}

TEST_F(ExtractWindowTest, KeysComeFromTheSettingsAndDeleteIsTestedFirst)
{
    // F2 given to delete while validate keeps it; A given to seen.
    writeWholeFile(iniFileName(), "[Annotate]\r\nKDEL=113\r\nKVU=65\r\n");
    // The settings file is written before the window exists, so the keys read for the workbench
    // come from it.
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const int before = int(page->bench().workList().size());
    page->selectRows(Source::Work, {0});
    pressKey(page->workView(), Qt::Key_F2);
    // With delete tested first, F2 removes the row instead of validating it; row 0 is then the
    // former second group, which A marks as seen.
    EXPECT_EQ(page->bench().workList().size(), before - 1);
    page->selectRows(Source::Work, {0});
    pressKey(page->workView(), Qt::Key_A);
    EXPECT_TRUE(page->bench().workList()[0].vu);
}

TEST_F(ExtractWindowTest, WorkbenchKeysChangeTheListsAndOnlyTheSaveWritesThem)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const TWorkbench &bench = page->bench();
    const int before = int(bench.workList().size());
    // At least four groups are needed, for the rows 0 to 3 used below.
    ASSERT_GE(before, 4);
    // Copies taken before any key, to compare with what the save stores under 'V' and 'U'.
    const TGroupe first = bench.workList()[0];
    const TGroupe second = bench.workList()[1];

    // F2 validates, F3 on a validated group makes it seen, Delete removes.
    page->selectRows(Source::Work, {0});
    pressKey(page->workView(), Qt::Key_F2);
    EXPECT_TRUE(bench.workList()[0].valide);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    page->selectRows(Source::Work, {1});
    pressKey(page->workView(), Qt::Key_F3);
    EXPECT_TRUE(bench.workList()[1].vu);
    page->selectRows(Source::Work, {2});
    pressKey(page->workView(), Qt::Key_Delete);
    // After this delete, row 2 holds the former fourth group, which becomes the preferential term
    // below.
    EXPECT_EQ(bench.workList().size(), before - 1);

    // F11 makes a preferential term of the selected group; F12 needs a preferential term selected.
    page->selectRows(Source::Work, {2});
    const TGroupe master = bench.workList()[2];
    pressKey(page->workView(), Qt::Key_F11);
    ASSERT_EQ(bench.report().size(), 1);
    EXPECT_EQ(groupText(bench.report()[0].preferentiel), groupText(master));
    EXPECT_EQ(page->reportTree()->topLevelItemCount(), 1);
    // Clearing the report selection makes F12 find no preferential term and report it instead of
    // adding a synonym.
    page->reportTree()->clearSelection();
    page->selectRows(Source::Work, {3});
    pressKey(page->workView(), Qt::Key_F12);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Aucun terme de référence n'est sélectionné !"));
    // Selecting the first preferential term lets F12 attach the selected work row to it as a
    // synonym.
    page->selectReportNode({0, -1});
    pressKey(page->workView(), Qt::Key_F12);
    ASSERT_EQ(bench.report()[0].synonymes.size(), 1);
    EXPECT_EQ(page->reportLabel(), QStringLiteral("1 préférentiels, 1 synonymes"));

    // Nothing reached the database yet.
    EXPECT_TRUE(stored(u'V').isEmpty());
    // Validation, seen marks and the report stay in memory until the save.
    EXPECT_TRUE(stored(u'M').isEmpty());
    page->saveButton()->click();
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(groupTexts(stored(u'V')), QStringList(groupText(first) + u'/' + QString::number(first.occ)));
    EXPECT_EQ(groupTexts(stored(u'U')), QStringList(groupText(second) + u'/' + QString::number(second.occ)));
    ASSERT_EQ(loadReportLexicon(project.folderLexiques).size(), 1);
    // Five groups have left the candidates: the validated one, the seen one, the deleted one, the
    // preferential term and its synonym, hence before minus five.
    EXPECT_EQ(stored(u'C').size(), before - 5);

    // Delete on a report entry asks first; the bring-back key returns it to the work list.
    page->selectReportNode({0, -1});
    // The question starts with "OK pour réintégrer"; after it the report is empty and the work
    // list is back to one less than at the start.
    pressKey(page->reportTree(), Qt::Key_F9);
    EXPECT_TRUE(messages.questions.last().startsWith(QStringLiteral("OK pour réintégrer")));
    EXPECT_TRUE(bench.report().isEmpty());
    EXPECT_EQ(bench.workList().size(), before - 1);
}

// Validating down the list: a key, the down arrow, the key again.
TEST_F(ExtractWindowTest, AfterAWorkbenchKeyTheDownArrowGoesOnFromTheSameRow)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const TWorkbench &bench = page->bench();
    ASSERT_GE(bench.workList().size(), 3);
    QTableView *view = page->workView();
    // Setting the current index, as a click would, rather than selecting rows, so the test follows
    // the current row through the keys.
    view->setCurrentIndex(view->model()->index(1, 0));   // as a click on the second row
    pressKey(view, Qt::Key_F2);
    pressKey(view, Qt::Key_Down);
    pressKey(view, Qt::Key_F2);
    // Row 0 staying unvalidated shows that after the first F2 the down arrow moved on from row 1
    // rather than from the top.
    EXPECT_FALSE(bench.workList()[0].valide);
    EXPECT_TRUE(bench.workList()[1].valide);
    EXPECT_TRUE(bench.workList()[2].valide);
}

TEST_F(ExtractWindowTest, SearchFillsTheSearchListAndItsKeysActOnTheWorkList)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const TWorkbench &bench = page->bench();
    const auto longWord = std::find_if(bench.workList().cbegin(), bench.workList().cend(),
                                       [](const TGroupe &g) { return g.mot1.size() >= 4; });
    ASSERT_NE(longWord, bench.workList().cend());
    const QString word = longWord->mot1;
    page->search(word.left(1));   // one character: no search
    EXPECT_EQ(page->searchView()->model()->rowCount(), 0);
    page->search(word);
    const int found = page->searchView()->model()->rowCount();
    ASSERT_GE(found, 1);
    // Every search result must contain the searched word in its text.
    for (const TGroupe &group : bench.searchList())
        EXPECT_TRUE(groupText(group).contains(word));
    page->selectRows(Source::Search, {0});
    const TGroupe group = bench.searchList()[0];
    // F2 in the search view validates the matching group in the work list, found with groupsEqual
    // since the search list holds its own copies.
    pressKey(page->searchView(), Qt::Key_F2);
    const auto inWork = std::find_if(bench.workList().cbegin(), bench.workList().cend(),
                                     [&](const TGroupe &g) { return groupsEqual(g, group); });
    ASSERT_NE(inWork, bench.workList().cend());
    EXPECT_TRUE(inWork->valide);
    page->setFilter(TWorkFilter::Valides);
    // Only that group has been validated so far, so the validated filter shows a single row.
    EXPECT_EQ(page->workView()->model()->rowCount(), 1);
}

TEST_F(ExtractWindowTest, ListImportsFillTheWorkbenchAndExportsWriteTheLexiconFolder)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const QString plain = dir.path() + QStringLiteral("plain.txt");
    const QString report = dir.path() + QStringLiteral("report.txt");
    writeWholeFile(plain, "Économie  des   ménages\r\nsystème\r\n");
    writeWholeFile(report, "voiture;automobile;auto\r\n");

    // The second argument is false for a plain list of groups, each line validated, and true for a
    // report file of semicolon-separated synonyms.
    ASSERT_TRUE(page->importList(plain, false, TListEncoding::Utf8));
    const QList<TGroupe> &work = page->bench().workList();
    const auto imported = std::find_if(work.cbegin(), work.cend(),
                                       [](const TGroupe &g) { return groupText(g) == u"ECONOMIE DES MENAGES"; });
    // The imported line comes out upper-cased, without accents and with its runs of spaces reduced
    // to one.
    ASSERT_NE(imported, work.cend());
    EXPECT_TRUE(imported->valide);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    ASSERT_TRUE(page->importList(report, true, TListEncoding::Utf8));
    ASSERT_EQ(page->reportTree()->topLevelItemCount(), 1);
    EXPECT_EQ(page->reportTree()->topLevelItem(0)->text(0), QStringLiteral("VOITURE"));
    EXPECT_EQ(page->reportTree()->topLevelItem(0)->childCount(), 2);

    // The report export is expected with a UTF-8 byte-order mark, the preferential term first,
    // then its synonyms separated by tabs, AUTO before AUTOMOBILE, and no line end.
    page->exportLexicon(TLexiconExport::Report, false);
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("lex_report.txt")),
              QByteArray("\xEF\xBB\xBFVOITURE\tAUTO\tAUTOMOBILE"));
    page->exportLexicon(TLexiconExport::Reference, false);
    // The reference export holds the validated imported groups one per line, separated by CRLF.
    EXPECT_TRUE(readWholeFile(project.folderLexiques + QStringLiteral("lex_ref.txt")).contains("ECONOMIE DES MENAGES\r\nSYSTEME"));
}

// Every way of leaving a modified workbench asks; Yes saves, No drops the changes, Cancel keeps
// the user where he was, with the lists as they were and the tree on "Elaborer les lexiques".
// The lexicon items of the tree and the workbench's "lexiques..." menu open the lexicon window,
// modally, on the page of their lexicon; the report page shows the report tree unsaved.
TEST_F(ExtractWindowTest, LexiconItemsAndTheLexiconMenuOpenTheLexiconWindow)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    // An unsaved preferential term, which the report page must show as one term with no synonym.
    window.workbench()->newPreferentialTerm(u"unsaved term"_qs);
    auto *menuButton = window.workbench()->findChild<QPushButton *>(u"ButtonAfficheLexiques"_qs);
    ASSERT_TRUE(menuButton && menuButton->menu());
    // The returned closure triggers every menu action whose text equals the caption; when none
    // matches nothing opens, and the empty title then fails the comparison.
    const auto menuEntry = [&](const QString &caption) -> std::function<void()> {
        return [menuButton, caption] {
            for (QAction *action : menuButton->menu()->actions())
                if (action->text() == caption)
                    action->trigger();
        };
    };
    const struct
    {
        std::function<void()> open;
        QString title;
        QString shown;   // a text the page shows
    } openings[] = {
        {[&] { window.activateNavItem(Nav::NavLanguageLexicon); }, u"Lexique de la langue de travail"_qs, u"entrées"_qs},
        {[&] { window.activateNavItem(Nav::NavStopWords1); }, u"Lexique des mots-vides-1"_qs, u"VX_vide_1.vxx"_qs},
        {[&] { window.activateNavItem(Nav::NavStopWords2); }, u"Lexique des mots-vides-2"_qs, u"VX_vide_2.vxx"_qs},
        {menuEntry(u"Afficher les groupes \"validés\""_qs),
         u"Affichage du lexique de référence(groupes validés pour l'annotation de corpus)"_qs, u"0 groupes"_qs},
        {menuEntry(u"Afficher les groupes \"vus\""_qs),
         u"Affichage du lexique des groupes \"vus\" (non validés  pour l'annotation de corpus)"_qs, u"0 groupes"_qs},
        {menuEntry(u"Afficher et vérifier le lexique de report"_qs), u"Affichage du lexique de report (termes synonymes)"_qs,
         u"1 termes, 1 préférentiels, 0 synonymes."_qs},
    };
    for (const auto &opening : openings) {
        QString title, status;
        // Queued before open() because the lexicon window runs modally: the zero timer fires
        // inside its event loop, reads its title and status, and rejects it so open() can return.
        QTimer::singleShot(0, [&] {
            if (auto *lexicons = qobject_cast<TFormAnnotateAfficheLexiques *>(QApplication::activeModalWidget())) {
                title = lexicons->pageTitle();
                status = lexicons->statusText();
                lexicons->reject();
            }
        });
        opening.open();
        EXPECT_EQ(title, opening.title);
        EXPECT_TRUE(status.contains(opening.shown)) << status.toStdString();
    }
    // None of the openings may have raised a message.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();

    // A period lexicon: the corpus is chosen first, then its candidates are shown.
    QString status;
    // The outer timer answers the corpus choice dialog; the inner one is queued before accept so
    // that it fires inside the lexicon window that opens after the choice.
    QTimer::singleShot(0, [&] {
        auto *choice = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // An ASSERT inside this lambda only leaves the lambda; the test then sees an empty status.
        ASSERT_TRUE(choice);
        auto *list = choice->findChild<QListWidget *>();
        ASSERT_EQ(list->count(), 1);
        list->item(0)->setSelected(true);
        QTimer::singleShot(0, [&] {
            if (auto *lexicons = qobject_cast<TFormAnnotateAfficheLexiques *>(QApplication::activeModalWidget())) {
                status = lexicons->statusText();
                lexicons->reject();
            }
        });
        choice->accept();
    });
    menuEntry(u"Afficher un lexique de période ..."_qs)();
    // The status gives the stored candidate count of the chosen corpus followed by its name.
    EXPECT_EQ(status, QString::number(stored(u'C').size()) + u" groupes | packages"_qs);
}

TEST_F(ExtractWindowTest, LeavingAModifiedWorkbenchAsksYesNoCancel)
{
    using Answer = UserMessages::Answer;
    struct Way
    {
        const char *name;
        std::function<void(TFormAnnotate &, TFormMain &)> leave;
    };
    const Way ways[] = {
        {"tree: Démarrer", [](TFormAnnotate &window, TFormMain &) { window.activateNavItem(Nav::NavStartWorkbench); }},
        {"tree: Choisir le champ", [](TFormAnnotate &window, TFormMain &) { window.activateNavItem(Nav::NavChooseField); }},
        {"closing the window", [](TFormAnnotate &window, TFormMain &) { window.close(); }},
        {"closing the program", [](TFormAnnotate &, TFormMain &shell) { shell.close(); }},
        {"another corpus", [this](TFormAnnotate &window, TFormMain &) {
             window.openCorpus(project, corpusPath(), TFormAnnotate::AnnotationMode);
         }},
    };
    {
        // One extraction in a window that is destroyed right away leaves stored lists, so each
        // case below only opens the workbench without extracting again.
        TFormAnnotate window(&messages);
        extractInWindow(window);
    }
    for (const Way &way : ways) {
        for (const Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            SCOPED_TRACE(std::string(way.name) + " answered " + std::to_string(int(answer)));
            // Fresh messages for each case; the main window is shown so that closing the program
            // is a real way of leaving.
            messages = RecordedMessages(true);
            TFormMain shell;
            shell.show();
            TFormAnnotate window(&messages);
            window.openCorpus(project, corpusPath(), TFormAnnotate::TerminologyMode);
            ASSERT_TRUE(window.openWorkbench());
            const qsizetype validated = stored(u'V').size();
            messages.choice = answer;
            window.workbench()->selectRows(Source::Work, {0});
            pressKey(window.workbench()->workView(), Qt::Key_F2);
            // Only the questions asked by the leaving step are checked, and there must be exactly
            // one.
            const int questionsBefore = int(messages.questions.size());

            way.leave(window, shell);
            EXPECT_EQ(messages.questions.mid(questionsBefore),
                      QStringList(QStringLiteral("Les dictionnaires ont été modifiés. Voulez-vous les sauvegarder ?")));
            // Only Yes saves, which stores the one group validated by F2; No and Cancel leave the
            // stored count unchanged.
            EXPECT_EQ(stored(u'V').size(), validated + (answer == Answer::Yes ? 1 : 0));
            if (answer == Answer::Cancel) {
                EXPECT_TRUE(window.isVisible());
                EXPECT_TRUE(shell.isVisible());
                // Cancel must keep both windows open, the workbench page shown, its tree item
                // current and the unsaved validation in place.
                EXPECT_EQ(window.currentPage(), TFormAnnotate::WorkbenchPage);
                EXPECT_EQ(window.navigation()->currentItem(), window.navItem(Nav::NavWorkbench));
                EXPECT_TRUE(window.workbench()->bench().isModified());
                ASSERT_FALSE(window.workbench()->bench().workList().isEmpty());
                EXPECT_TRUE(window.workbench()->bench().workList()[0].valide);
            } else {
                // Yes and No both leave the workbench unmodified, by saving or by dropping the
                // change.
                EXPECT_FALSE(window.workbench()->bench().isModified());
            }
        }
    }
}

// The lists and the image are read on a worker thread: a large load leaves the window
// repainting, and Cancel leaves the lists and the image that were on show. Saving large lists
// leaves it repainting too.
TEST_F(ExtractWindowTest, ALargeWorkbenchLoadKeepsTheWindowRepaintingAndCancelKeepsWhatWasShown)
{
    TFormAnnotate window(&messages);
    window.show();
    extractInWindow(window);
    const QStringList shownBefore = groupTexts(window.workbench()->bench().workList());
    // The image size before, to check that a cancelled load leaves it as it was.
    const qsizetype imageBefore = documentImage().size();

    // 100,000 candidates and an image of 60,000 documents of 30 words, in place of the extraction's.
    quint32 state = 7;
    // The state advances by multiply-add modulo 2^32 and its upper 16 bits name the word, so the
    // words repeat from run to run; from state 7 the first word is "W15648".
    auto nextWord = [&state] { return QString(u"W"_qs + QString::number((state = state * 1664525u + 1013904223u) >> 16)); };
    TGroupesParTaille candidates;
    for (int c = 0; c < 100000; ++c) {
        TGroupe group;
        // Sizes cycle through 1 to 4 and counts through 1 to 50; each group goes into the bucket
        // of its size.
        group.taille = uint8_t(1 + c % 4);
        for (int i = 0; i < group.taille; ++i)
            group.mot(i) = nextWord();
        group.occ = 1 + c % 50;
        candidates[group.taille - 1] << group;
    }
    replaceCandidates(project.folderLexiques, u"packages"_qs, candidates);
    constexpr int kImageDocuments = 60000;
    QByteArray image;
    // The image written here is a document count, then for each document the value 30 followed by
    // two runs of 30 words.
    appendImageInt32(image, kImageDocuments);
    for (int d = 0; d < kImageDocuments; ++d) {
        appendImageInt32(image, 30);
        for (int side = 0; side < 2; ++side)
            for (int w = 0; w < 30; ++w)
                appendImageString(image, nextWord());
    }
    // Named after the corpus and the extraction field, so the next workbench opening reads this
    // image.
    const QString imagePath = project.folderLexiques + imageFileName(u"packages"_qs, settings().field);
    QFile imageFile(imagePath);
    ASSERT_TRUE(imageFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    imageFile.write(image);
    imageFile.close();

    // Cancel as soon as the load reports: the worker asks again before it hands anything over.
    const auto cancelOnFirstStatus = QObject::connect(window.progress(), &TProgres::statusChanged, window.progress(),
                                                      [&] { window.progress()->cancelButton()->click(); });
    // A cancelled load returns false, and the connection is removed so that the next opening runs
    // to its end.
    EXPECT_FALSE(window.openWorkbench());
    QObject::disconnect(cancelOnFirstStatus);
    EXPECT_TRUE(window.workbench()->isOpen());
    EXPECT_EQ(groupTexts(window.workbench()->bench().workList()), shownBefore);
    EXPECT_EQ(documentImage().size(), imageBefore);

    // Reading and showing the lists hold the event loop up no longer than the machine does.
    bool opened = false;
    // The loading time must stay under 100 ms above the longest wait the machine shows for an idle
    // loop beside a busy thread.
    const qint64 loadGap = longestTickGap([&] { opened = window.openWorkbench(); });
    ASSERT_TRUE(opened) << messages.texts.join(u'\n').toStdString();
    const qint64 machineGap = idleLoopGapBesideBusyThread();
    EXPECT_LT(loadGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    // The work list holds the 100,000 candidates and also the stored validated and seen groups.
    EXPECT_EQ(window.workbench()->bench().workList().size(), 100000 + stored(u'V').size() + stored(u'U').size());
    EXPECT_EQ(window.workbench()->workView()->model()->rowCount(), window.workbench()->bench().workList().size());
    EXPECT_EQ(documentImage().size(), kImageDocuments);

    // Saving them is written on a worker thread as well.
    const qsizetype validatedBefore = stored(u'V').size();
    // One validation so that the save has something new to write.
    window.workbench()->selectRows(Source::Work, {0});
    pressKey(window.workbench()->workView(), Qt::Key_F2);
    bool saved = false;
    const qint64 saveGap = longestTickGap([&] { saved = window.workbench()->save(); });
    ASSERT_TRUE(saved) << messages.texts.join(u'\n').toStdString();
    EXPECT_LT(saveGap, 100 + machineGap) << "an idle loop waited up to " << machineGap << " ms";
    EXPECT_EQ(stored(u'V').size(), validatedBefore + 1);
    EXPECT_FALSE(window.workbench()->bench().isModified());
    // After the save the page must be enabled again and no longer modified.
    EXPECT_TRUE(window.workbench()->isEnabled());
}

TEST_F(ExtractWindowTest, DocumentViewShowsTheDocumentsOfAGroupWithTheGroupPainted)
{
    TFormAnnotate window(&messages);
    extractInWindow(window);
    TWorkbenchPage *page = window.workbench();
    const QList<TGroupe> &work = page->bench().workList();
    // A two-word group, whose documents the F8 key shows.
    const auto pair = std::find_if(work.cbegin(), work.cend(), [](const TGroupe &g) { return g.taille == 2; });
    ASSERT_NE(pair, work.cend());
    const TGroupe group = *pair;
    page->selectRows(Source::Work, {int(pair - work.cbegin())});
    pressKey(page->workView(), Qt::Key_F8);

    ASSERT_EQ(window.currentPage(), TFormAnnotate::DocumentsPage);
    EXPECT_TRUE(window.isNavItemShown(Nav::NavDocuments));
    TDocumentView *view = window.documentView();
    const QList<int> found = view->found().documents;
    ASSERT_FALSE(found.isEmpty());
    // A group occurs at most occ times, so it can be found in no more documents than that.
    EXPECT_LE(found.size(), group.occ);
    EXPECT_EQ(view->lineText(), QStringLiteral("Article 1 de %1 article(s) concernés(s) [n° %2]").arg(found.size()).arg(found[0]));
    EXPECT_EQ(view->titleText(), QStringLiteral("Documents du corpus contenant le groupe ") + groupText(group));

    // The document shows its fields under headings, and the group in the style of a whole occurrence.
    const QString text = view->pane()->toPlainText();
    // The pane starts with the first field's heading, so its first character lies outside any
    // painted group.
    EXPECT_TRUE(text.startsWith(QStringLiteral("*** package ***\n")));
    const QList<THighlight> spans = groupHighlights(text, view->found());
    const auto whole = std::find_if(spans.cbegin(), spans.cend(), [](const THighlight &s) { return s.style == 1; });
    ASSERT_NE(whole, spans.cend());
    QTextCursor cursor(view->pane()->document());
    // A cursor's char format is that of the character before its position, so start + 1 reads the
    // first character of the span.
    cursor.setPosition(whole->start + 1);
    const TDocumentStyle style1 = readDocumentStyle(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), style1.color);
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
    cursor.setPosition(1);
    EXPECT_NE(cursor.charFormat().foreground().color(), style1.color);

    // Moving on is only checked when the group was found in more than one document; the position
    // then becomes 1.
    if (found.size() > 1) {
        view->next();
        EXPECT_EQ(view->position(), 1);
        EXPECT_TRUE(view->lineText().contains(QStringLiteral("[n° %1]").arg(found[1])));
    }
    // Escape in the pane goes back to the workbench.
    pressKey(view->pane(), Qt::Key_Escape);
    // Escape returns to the workbench page that F8 left.
    EXPECT_EQ(window.currentPage(), TFormAnnotate::WorkbenchPage);
}

TEST_F(ExtractWindowTest, AnnotationRunsTheEngineAndShowsTheIndexField)
{
    {
        // A first window validates and saves three groups, which gives the annotation a non-empty
        // reference lexicon; it is destroyed before the annotation window is built.
        TFormAnnotate window(&messages);
        extractInWindow(window);
        window.workbench()->selectRows(Source::Work, {0, 1, 2});
        pressKey(window.workbench()->workView(), Qt::Key_F2);
        ASSERT_TRUE(window.workbench()->save());
    }
    MessagesSeeingProgress seeing;
    TFormAnnotate window(&seeing);
    seeing.progressWindow = window.progressWindow();
    QString annotated;
    QObject::connect(&window, &TFormAnnotate::corpusAnnotated, [&](const QString &path) { annotated = path; });
    window.openCorpus(project, corpusPath(), TFormAnnotate::AnnotationMode);
    // The chooser picks the description field by its index in the offered list.
    window.setAnnotationFieldChooser([](const QStringList &fields) -> std::optional<TAnnotationFieldChoice> {
        return TAnnotationFieldChoice{int(fields.indexOf(QStringLiteral("description"))), QString()};
    });
    const TAnnotationOutcome outcome = window.runAnnotation();
    ASSERT_EQ(outcome.result, annotationDone) << seeing.texts.join(u'\n').toStdString();
    // The messages that end the run were not hidden behind the progress window.
    ASSERT_TRUE(seeing.texts.contains(QStringLiteral("Annotation achevée.")));
    // Each recorded message came while the progress window was hidden.
    EXPECT_EQ(seeing.progressShown, QList<bool>(seeing.texts.size(), false));
    EXPECT_EQ(annotated, corpusPath());
    // The annotation leaves a backup of the corpus beside it.
    EXPECT_TRUE(QFileInfo::exists(project.folderCorpusXML + QStringLiteral("packages.bak")));
    EXPECT_EQ(window.currentPage(), TFormAnnotate::ResultPage);
    EXPECT_TRUE(window.isNavItemShown(Nav::NavResult));
    ASSERT_EQ(window.resultGrid()->columnCount(), 1);
    EXPECT_EQ(window.resultGrid()->horizontalHeaderItem(0)->text(), QStringLiteral("index_description"));
    EXPECT_EQ(window.resultGrid()->rowCount(), 50);
    EXPECT_TRUE(window.progressWindow()->isHidden());

    // Another corpus does not show the previous corpus's result under its name.
    const QString other = project.folderCorpusXML + QStringLiteral("other.xml");
    // The backup is copied as another corpus; opening it must empty the result grid and title the
    // result with the new name.
    ASSERT_TRUE(QFile::copy(project.folderCorpusXML + QStringLiteral("packages.bak"), other));
    ASSERT_TRUE(window.openCorpus(project, other, TFormAnnotate::AnnotationMode));
    EXPECT_EQ(window.resultGrid()->rowCount(), 0);
    EXPECT_EQ(window.resultTitle(), QStringLiteral("Résultat de l'annotation de other.xml"));
}

} // namespace
