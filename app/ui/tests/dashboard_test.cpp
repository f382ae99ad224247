// The dashboard window on a real project folder: working on a project, the last-project
// button, header sorting, the stage lists, the source import, the module requests of double
// clicks, and the folding of history logbooks in the log viewer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/archive.h"
#include "app/htmllogbook.h"
#include "app/inifile.h"
#include "app/ui/formprojet.h"
#include "app/ui/logviewer.h"
#include "app/ui/tests/windowtestsupport.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

// Readable failures: gtest shows strings as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Writes an XML corpus through TXMLdocvx: the "Compte" metadata only when announcedCount is not
// empty, then the fields, then one document per list. Each list gives one value per field in field
// order; for presse.xml, "eau potable" goes to titre and "EAU;" goes to index_titre. A failed
// ASSERT here only leaves this helper, and the calling test goes on.
void writeCorpus(const QString &path, const QStringList &fields, const QList<QStringList> &documents,
                 const QString &announcedCount = QString())
{
    TXMLdocvx corpus;
    // A count that is not a number, such as "beaucoup", makes listing this corpus fail later.
    if (!announcedCount.isEmpty())
        corpus.addMetadata(QStringLiteral("Compte"), announcedCount);
    for (const QString &field : fields)
        corpus.addField(field);
    ASSERT_TRUE(corpus.createCorpus(path));
    for (const QStringList &document : documents) {
        // values() is replaced whole for each document, so nothing from the previous document
        // carries over.
        corpus.values() = document;
        corpus.writeDocument();
    }
    ASSERT_TRUE(corpus.closeCorpus());
}

// Reads one column of every top-level row in display order, so after a sort it shows the sorted
// order. Column 0 holds the name.
QStringList column(const QTreeWidget *tree, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        texts << tree->topLevelItem(row)->text(column);
    return texts;
}

// Returns the first top-level row whose name matches exactly, or nullptr. Callers that use the
// result without checking assume the file is listed.
QTreeWidgetItem *row(const QTreeWidget *tree, const QString &name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    return nullptr;
}

// A project "Veille" at every stage: sources, a corpus only converted, a corpus with an image
// file, one annotated as well, a viewer data set of three periods and a graph file.
class DashboardWindow : public ::testing::Test
{
protected:
    // The folder root must be set before the folders are created. insertProject gives the id that
    // later checks compare with currentProject().
    void SetUp() override
    {
        m_project.nom = QStringLiteral("Veille");
        m_project.langue = QStringLiteral("fr");
        m_project.setFolderRoot(m_root.path());
        m_project.commentaire = QStringLiteral("presse 2020");
        // An empty result means the folders were made; any text counts as a failure.
        ASSERT_TRUE(createProjectFolders(m_project.folderRoot).isEmpty());
        m_project.idp = insertProject(m_project);

        // 3000 bytes is expected as "2 ko" in the size column.
        writeWholeFile(m_project.folderCorpusSource + QStringLiteral("articles.txt"), QByteArray(3000, 'a'));
        // The .ods file lands in the spreadsheet list, and the three PDFs land in PdfSources.
        writeWholeFile(m_project.folderCorpusSource + QStringLiteral("tableau.ods"), "x");
        for (const char *pdf : {"a.pdf", "b.pdf", "c.pdf"})
            writeWholeFile(m_project.folderCorpusSource + QLatin1String(pdf), "%PDF");
        // brut.xml has no index field and no image file, so it is only in the XML list, with a
        // count of 2.
        writeCorpus(m_project.folderCorpusXML + QStringLiteral("brut.xml"), {QStringLiteral("titre")},
                    {{QStringLiteral("un")}, {QStringLiteral("deux")}});
        writeCorpus(m_project.folderCorpusXML + QStringLiteral("presse.xml"), {QStringLiteral("titre"), QStringLiteral("index_titre")},
                    {{QStringLiteral("eau potable"), QStringLiteral("EAU;")}, {QStringLiteral("air"), QString()},
                     {QStringLiteral("sol"), QString()}});
        // The image file name joins the corpus base name and the field with ×, and this file makes
        // presse.xml annotable. The index_titre field is what puts it in the annotated list.
        writeWholeFile(m_project.folderLexiques + QStringLiteral("presse×titre.vxdim"), "image");
        // Three numbered entries, which the viewer list reports as 3 in its fourth column.
        writeWholeFile(m_project.folderClustering + QStringLiteral("VXV_titre.tavviewer"),
                       "[Jeu Tavirene Viewer]\n1=a×titre\n2=b×titre\n3=c×titre\n");
        // The .csv next to it is listed as the graph file.
        writeWholeFile(m_project.folderClustering + QStringLiteral("VXV_titre.csv"), "desc;1\n");
    }

    // Declared first, so it is built before and destroyed after the other members.
    ScopedUserDir m_user;
    QTemporaryDir m_root;
    TProjet m_project;
    // Built without an argument, it answers yes to questions, and the deletion test depends on
    // that.
    RecordedMessages m_messages;
};

} // namespace

TEST_F(DashboardWindow, WorkingOnAProjectRemembersItAndListsEveryStage)
{
    // No project has been worked on yet, so there is no last project to show and the state page's
    // tab is hidden.
    TFormProjet dashboard(nullptr, &m_messages);
    EXPECT_EQ(dashboard.lastProjectButton()->text(), QStringLiteral("-"));
    EXPECT_FALSE(dashboard.pages()->isTabVisible(dashboard.pages()->indexOf(dashboard.statePage())));

    // Working on a project stores its name in the settings, names it on the button and label,
    // makes it current and opens the first state subpage. It loads the comment, and the save
    // button stays off until something is edited.
    ASSERT_TRUE(dashboard.workOnProject(QStringLiteral("Veille")));
    EXPECT_EQ(readSetting(QStringLiteral("Tavirene"), QStringLiteral("dernier"), QString()), QStringLiteral("Veille"));
    EXPECT_EQ(dashboard.lastProjectButton()->text(), QStringLiteral("Veille"));
    EXPECT_TRUE(dashboard.lastProjectButton()->isEnabled());
    EXPECT_EQ(dashboard.workingProjectLabel()->text(), QStringLiteral("\"Veille\" est le projet de travail pour la session"));
    ASSERT_TRUE(currentProject().has_value());
    EXPECT_EQ(currentProject()->idp, m_project.idp);
    EXPECT_EQ(dashboard.pages()->currentWidget(), dashboard.statePage());
    EXPECT_EQ(dashboard.statePages()->currentIndex(), 0);
    EXPECT_EQ(dashboard.commentEdit()->toPlainText(), QStringLiteral("presse 2020"));
    EXPECT_FALSE(dashboard.saveNotesButton()->isEnabled());

    using L = TFormProjet::FileList;
    EXPECT_EQ(column(dashboard.fileList(L::TextSources)), QStringList{QStringLiteral("articles.txt")});
    EXPECT_EQ(column(dashboard.fileList(L::TextSources), 2), QStringList{QStringLiteral("2 ko")});
    EXPECT_EQ(column(dashboard.fileList(L::SpreadsheetSources)), QStringList{QStringLiteral("tableau.ods")});
    EXPECT_EQ(column(dashboard.fileList(L::PdfSources)), QStringList({u"a.pdf"_qs, u"b.pdf"_qs, u"c.pdf"_qs}));
    // A corpus with both an image file and an index field is in the three corpus lists at once.
    EXPECT_EQ(column(dashboard.fileList(L::XmlCorpora)), QStringList({QStringLiteral("brut.xml"), QStringLiteral("presse.xml")}));
    // Column 3 holds the document counts: 2 and 3, as written by writeCorpus in SetUp.
    EXPECT_EQ(column(dashboard.fileList(L::XmlCorpora), 3), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(column(dashboard.fileList(L::AnnotableCorpora)), QStringList{QStringLiteral("presse.xml")});
    EXPECT_EQ(column(dashboard.fileList(L::AnnotatedCorpora)), QStringList{QStringLiteral("presse.xml")});
    EXPECT_EQ(column(dashboard.fileList(L::ViewerDataSets)), QStringList{QStringLiteral("VXV_titre.tavviewer")});
    EXPECT_EQ(column(dashboard.fileList(L::ViewerDataSets), 3), QStringList{QStringLiteral("3")});
    EXPECT_EQ(column(dashboard.fileList(L::GraphFiles)), QStringList{QStringLiteral("VXV_titre.csv")});
    // The joined texts are printed on failure, so any unexpected message can be read.
    EXPECT_TRUE(m_messages.texts.isEmpty()) << m_messages.texts.join(u'\n').toStdString();

    // Selecting a row hides the state page until a project is worked on again.
    dashboard.projectList()->clearSelection();
    // Selecting a project, as opposed to working on it, takes the state tab away again.
    dashboard.selectProject(QStringLiteral("Veille"));
    EXPECT_FALSE(dashboard.pages()->isTabVisible(dashboard.pages()->indexOf(dashboard.statePage())));
}

// A module that wrote corpora asks for the XML list again: the lists drawn from it follow at
// once, and the user's selection stays.
TEST_F(DashboardWindow, ListsFollowWhatTheModulesWrote)
{
    TFormProjet dashboard(nullptr, &m_messages);
    dashboard.workOnProject(QStringLiteral("Veille"));
    using L = TFormProjet::FileList;
    // Selected before the refresh, so the check afterwards shows that the selection survives
    // rebuilding the list.
    row(dashboard.fileList(L::XmlCorpora), QStringLiteral("brut.xml"))->setSelected(true);

    // brut.xml now has an image file, so it becomes annotable. neuf.xml has an index field but no
    // image, so it is only annotated.
    writeWholeFile(m_project.folderLexiques + QStringLiteral("brut×titre.vxdim"), "image");
    writeCorpus(m_project.folderCorpusXML + QStringLiteral("neuf.xml"), {QStringLiteral("titre"), QStringLiteral("index_titre")},
                {{QStringLiteral("eau"), QStringLiteral("EAU;")}});
    // Rebuilds all three corpus lists from the folder, each ordered by name.
    dashboard.refreshXmlCorpora();
    EXPECT_EQ(column(dashboard.fileList(L::XmlCorpora)), QStringList({u"brut.xml"_qs, u"neuf.xml"_qs, u"presse.xml"_qs}));
    EXPECT_EQ(column(dashboard.fileList(L::AnnotableCorpora)), QStringList({u"brut.xml"_qs, u"presse.xml"_qs}));
    EXPECT_EQ(column(dashboard.fileList(L::AnnotatedCorpora)), QStringList({u"neuf.xml"_qs, u"presse.xml"_qs}));
    const QList<QTreeWidgetItem *> selected = dashboard.fileList(L::XmlCorpora)->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->text(0), QStringLiteral("brut.xml"));
}

// What the English interface shows of the project: sizes in KB, quotes of the language, the
// notes file name, and the export's confirmation with the file's place.
TEST_F(DashboardWindow, EnglishInterfaceShowsEnglishTextsAndTheExportSaysWhereTheFileIs)
{
    // Switches the interface to English. The block destroys the dashboard before the switch back
    // to French and the empty table, so later tests see French texts.
    loadTranslations(1);
    {
        TFormProjet dashboard(nullptr, &m_messages);
        dashboard.workOnProject(QStringLiteral("Veille"));
        EXPECT_EQ(column(dashboard.fileList(TFormProjet::TextSources), 2), QStringList{QStringLiteral("2 KB")});
        EXPECT_EQ(dashboard.pages()->tabText(dashboard.pages()->indexOf(dashboard.statePage())), QStringLiteral("Dashboard “Veille”"));
        QString error;
        // The notes PDF goes into the project root under a translated name that ends with the
        // project id.
        EXPECT_EQ(writeNotesPdf(m_project, error), m_project.folderRoot + QStringLiteral("Project notes %1.pdf").arg(m_project.idp));

        QTemporaryDir elsewhere;
        m_messages.texts.clear();
        dashboard.selectProject(QStringLiteral("Veille"));
        dashboard.exportSelectedProject(elsewhere.path() + QStringLiteral("/veille"));
        // The archive name is the given base plus ".zip", and the message shows it with native
        // separators.
        const QString archive = QDir::toNativeSeparators(elsewhere.path() + QStringLiteral("/veille.zip"));
        EXPECT_TRUE(QFileInfo::exists(archive));
        EXPECT_EQ(m_messages.texts, QStringList(QStringLiteral("The project \"Veille\" was exported to the file ") + archive));
        // value(0) gives a default kind instead of failing when no kind was recorded.
        EXPECT_EQ(m_messages.kinds.value(0), UserMessages::Kind::Information);
    }
    loadTranslations(0);
    setTranslationTable({});
}

TEST_F(DashboardWindow, AListingErrorIsShownAndNoListKeepsThePreviousProjectsFiles)
{
    // A second project whose only corpus announces a count that is not a number.
    QTemporaryDir otherRoot;
    TProjet other;
    other.nom = QStringLiteral("Abîmé");
    other.langue = QStringLiteral("fr");
    other.setFolderRoot(otherRoot.path());
    createProjectFolders(other.folderRoot);
    insertProject(other);
    writeCorpus(other.folderCorpusXML + QStringLiteral("faux.xml"), {QStringLiteral("titre")}, {{QStringLiteral("un")}},
                QStringLiteral("beaucoup"));

    TFormProjet dashboard(nullptr, &m_messages);
    dashboard.workOnProject(QStringLiteral("Veille"));
    ASSERT_TRUE(m_messages.texts.isEmpty());
    // Switching projects must give exactly one error, quoting the bad value, and must still make
    // the broken project the working one.
    dashboard.workOnProject(QStringLiteral("Abîmé"));
    ASSERT_EQ(m_messages.kinds, QList<UserMessages::Kind>{UserMessages::Kind::Error});
    EXPECT_TRUE(m_messages.texts.first().contains(QStringLiteral("beaucoup")));
    // Every list must be empty: none may keep Veille's rows. The index is printed on failure.
    for (int list = 0; list < TFormProjet::FileListCount; ++list)
        EXPECT_EQ(dashboard.fileList(TFormProjet::FileList(list))->topLevelItemCount(), 0) << list;
    EXPECT_EQ(dashboard.workingProject()->nom, QStringLiteral("Abîmé"));
}

TEST_F(DashboardWindow, LastProjectButtonWarnsOnceTheProjectIsDeleted)
{
    {
        // This dashboard's own scope ends after it stores the last project, and the next dashboard
        // reads that at construction.
        TFormProjet earlier(nullptr, &m_messages);
        earlier.workOnProject(QStringLiteral("Veille"));
    }
    TFormProjet dashboard(nullptr, &m_messages);
    EXPECT_EQ(dashboard.lastProjectButton()->text(), QStringLiteral("Veille"));
    dashboard.openLastProject();
    ASSERT_TRUE(dashboard.workingProject().has_value());
    EXPECT_EQ(dashboard.workingProject()->nom, QStringLiteral("Veille"));

    dashboard.selectProject(QStringLiteral("Veille"));
    // The question names the project. The default answer is yes, so the project is deleted and no
    // longer current.
    dashboard.deleteSelectedProject();
    EXPECT_EQ(m_messages.questions, QStringList{QStringLiteral("Supprimer le projet \"Veille\" ?")});
    EXPECT_TRUE(findProject(QStringLiteral("Veille")) == std::nullopt);
    EXPECT_EQ(dashboard.projectList()->topLevelItemCount(), 0);
    EXPECT_FALSE(dashboard.workingProject().has_value());
    EXPECT_FALSE(currentProject().has_value());

    m_messages.texts.clear();
    // The stored name now points to no project.
    dashboard.openLastProject();
    EXPECT_EQ(m_messages.texts, QStringList{QStringLiteral("Ce projet n'est plus défini")});
    // kinds was not cleared with texts, so the warning is its second entry.
    ASSERT_EQ(m_messages.kinds.size(), 2);
    EXPECT_EQ(m_messages.kinds.last(), UserMessages::Kind::Warning);
}

TEST_F(DashboardWindow, DeleteAnsweredNoKeepsTheProject)
{
    // Answers no to every question.
    RecordedMessages refusing(false);
    TFormProjet dashboard(nullptr, &refusing);
    dashboard.selectProject(QStringLiteral("Veille"));
    dashboard.deleteSelectedProject();
    EXPECT_EQ(refusing.questions.size(), 1);
    EXPECT_TRUE(findProject(QStringLiteral("Veille")).has_value());
}

TEST_F(DashboardWindow, HeaderClicksSortWithoutRegardToCaseAndReverseEachTime)
{
    // Folder roots chosen so that '~' sorts after letters and '0' sorts before them, which puts
    // the temporary folder between the two.
    for (const auto &[name, langue, folder] : {std::tuple{"alpha", "en", "/~/"}, std::tuple{"Charlie", "fr", "/0/"}}) {
        TProjet other;
        other.nom = QLatin1String(name);
        other.langue = QLatin1String(langue);
        other.setFolderRoot(QLatin1String(folder));
        insertProject(other);
    }
    TFormProjet dashboard(nullptr, &m_messages);
    // The database gives the names in code order; the headers sort them as the user reads them.
    EXPECT_EQ(column(dashboard.projectList()), QStringList({u"Charlie"_qs, u"Veille"_qs, u"alpha"_qs}));
    QHeaderView *header = dashboard.projectList()->header();
    // The first click on the name header sorts in descending order without regard to case (Veille,
    // Charlie, alpha), and the next click reverses it.
    emit header->sectionClicked(0);
    EXPECT_EQ(column(dashboard.projectList()), QStringList({u"Veille"_qs, u"Charlie"_qs, u"alpha"_qs}));
    emit header->sectionClicked(0);
    EXPECT_EQ(column(dashboard.projectList()), QStringList({u"alpha"_qs, u"Charlie"_qs, u"Veille"_qs}));
    emit header->sectionClicked(2);   // descending folders: /~/, the temporary folder, /0/
    EXPECT_EQ(column(dashboard.projectList()).first(), QStringLiteral("alpha"));
    EXPECT_EQ(column(dashboard.projectList()).last(), QStringLiteral("Charlie"));

    const QStringList before = column(dashboard.projectList());
    // Column 3 cannot be sorted: one message, and the order stays as it was.
    emit header->sectionClicked(3);
    EXPECT_EQ(m_messages.texts, QStringList{QStringLiteral("Pas de tri possible sur cette colonne.")});
    EXPECT_EQ(column(dashboard.projectList()), before);
}

TEST_F(DashboardWindow, ColumnWidthsComeFromTheSettingsAndGoBackThere)
{
    // Widths are stored under "vstp" plus the column index. Column 0 has no setting and so shows
    // its default of 100.
    writeSettingInteger(QStringLiteral("Tavirene"), QStringLiteral("vstp1"), 140);
    {
        TFormProjet dashboard(nullptr, &m_messages);
        EXPECT_EQ(dashboard.projectList()->columnWidth(0), 100);
        EXPECT_EQ(dashboard.projectList()->columnWidth(1), 140);
        // Saved when the dashboard is destroyed at the end of the block, together with the
        // unchanged width of column 1.
        dashboard.projectList()->setColumnWidth(2, 260);
    }
    EXPECT_EQ(readSettingInteger(QStringLiteral("Tavirene"), QStringLiteral("vstp2"), -1), 260);
    EXPECT_EQ(readSettingInteger(QStringLiteral("Tavirene"), QStringLiteral("vstp1"), -1), 140);
}

TEST_F(DashboardWindow, ImportedSourceReplacesTheFileOfTheSameNameWithoutAsking)
{
    TFormProjet dashboard(nullptr, &m_messages);
    dashboard.workOnProject(QStringLiteral("Veille"));
    QTemporaryDir elsewhere;
    const QString incoming = elsewhere.path() + QStringLiteral("/articles.txt");
    // 5000 bytes, shown as "4 ko", replaces the 3000-byte file of the same name without a
    // question.
    writeWholeFile(incoming, QByteArray(5000, 'b'));
    const QString second = elsewhere.path() + QStringLiteral("/rapport.pdf");
    writeWholeFile(second, "%PDF");
    const QString tabSeparated = elsewhere.path() + QStringLiteral("/2015.tsv");
    // An 8-byte file is shown as "1 ko". The .tsv is listed with the text sources, after
    // articles.txt, so this list is not in plain name order.
    writeWholeFile(tabSeparated, "id\ttext\n");

    dashboard.importSources({incoming, second, tabSeparated});
    EXPECT_TRUE(m_messages.questions.isEmpty());
    EXPECT_TRUE(m_messages.texts.isEmpty());
    EXPECT_EQ(readWholeFile(m_project.folderCorpusSource + QStringLiteral("articles.txt")), QByteArray(5000, 'b'));
    using L = TFormProjet::FileList;
    EXPECT_EQ(column(dashboard.fileList(L::TextSources)), QStringList({u"articles.txt"_qs, u"2015.tsv"_qs}));
    EXPECT_EQ(column(dashboard.fileList(L::TextSources), 2), QStringList({u"4 ko"_qs, u"1 ko"_qs}));
    EXPECT_EQ(column(dashboard.fileList(L::PdfSources)), QStringList({u"a.pdf"_qs, u"b.pdf"_qs, u"c.pdf"_qs, u"rapport.pdf"_qs}));

    // A file no converter reads is copied all the same, and the user is told it will not be listed.
    const QString document = elsewhere.path() + QStringLiteral("/lettre.docx");
    writeWholeFile(document, "PK");
    // The .tsv comes in again without a word: the one warning lists only files that no converter
    // reads.
    dashboard.importSources({document, tabSeparated});
    EXPECT_TRUE(QFileInfo::exists(m_project.folderCorpusSource + QStringLiteral("lettre.docx")));
    ASSERT_EQ(m_messages.texts.size(), 1);
    EXPECT_EQ(m_messages.kinds.first(), UserMessages::Kind::Warning);
    EXPECT_TRUE(m_messages.texts.first().contains(QStringLiteral("aucun convertisseur ne les lit :\nlettre.docx\n")))
        << m_messages.texts.first().toStdString();
}

TEST_F(DashboardWindow, EditedCommentAndNotesAreSavedTrimmedByTheirButton)
{
    TFormProjet dashboard(nullptr, &m_messages);
    dashboard.workOnProject(QStringLiteral("Veille"));
    // Leading spaces and trailing blank lines, with a trailing space on the comment, must be
    // trimmed when saved.
    dashboard.notesEdit()->setPlainText(QStringLiteral("  ligne 1\nligne 2\n\n"));
    dashboard.commentEdit()->setPlainText(QStringLiteral("presse 2021 "));
    ASSERT_TRUE(dashboard.saveNotesButton()->isEnabled());
    // Saving also updates the comment column of the project list and the current project, and
    // turns the button off again.
    dashboard.saveNotesButton()->click();

    EXPECT_FALSE(dashboard.saveNotesButton()->isEnabled());
    const std::optional<TProjet> stored = findProject(QStringLiteral("Veille"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->note, QStringLiteral("ligne 1\nligne 2"));
    EXPECT_EQ(stored->commentaire, QStringLiteral("presse 2021"));
    EXPECT_EQ(column(dashboard.projectList(), 3), QStringList{QStringLiteral("presse 2021")});
    EXPECT_EQ(currentProject()->note, QStringLiteral("ligne 1\nligne 2"));
}

TEST_F(DashboardWindow, ImportedArchiveJoinsTheListUnderAFreeName)
{
    QTemporaryDir elsewhere;
    // Exports Veille so that importing it clashes with the project of the same name.
    const ArchiveExport exported = exportProject(m_project, elsewhere.path() + QStringLiteral("/veille"), silentProgress());
    ASSERT_TRUE(exported.ok) << exported.error.toStdString();

    TFormProjet dashboard(nullptr, &m_messages);
    // The clash gives one message. The copy joins the list under "Veille importé " plus a suffix,
    // it is selected, and the selection page is shown.
    dashboard.importArchive(exported.archivePath, elsewhere.path() + QStringLiteral("/copie"));
    EXPECT_EQ(m_messages.texts, QStringList{QStringLiteral("Un projet de même nom existait déjà !")});
    const QStringList names = column(dashboard.projectList());
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.last().startsWith(QStringLiteral("Veille importé "))) << names.last().toStdString();
    ASSERT_TRUE(dashboard.selectedProject().has_value());
    EXPECT_EQ(dashboard.selectedProject()->nom, names.last());
    EXPECT_EQ(dashboard.pages()->currentWidget(), dashboard.selectionPage());
}

TEST_F(DashboardWindow, DoubleClicksAskForTheModuleOfTheNextStage)
{
    TFormProjet dashboard(nullptr, &m_messages);
    dashboard.workOnProject(QStringLiteral("Veille"));
    QStringList requests;
    // Each handler records one line per request, so an unexpected or doubled request shows up in
    // the comparison.
    QObject::connect(&dashboard, &TFormProjet::openViewerRequested, &dashboard,
                     [&](const QString &path) { requests << QStringLiteral("viewer ") + path; });
    QObject::connect(&dashboard, &TFormProjet::openExtractRequested, &dashboard,
                     [&](const QString &path, int mode) { requests << QStringLiteral("extract %1 ").arg(mode) + path; });
    QObject::connect(&dashboard, &TFormProjet::openPdfConverterRequested, &dashboard,
                     [&](const QStringList &paths) { requests << QStringLiteral("pdf ") + paths.join(u' '); });

    using L = TFormProjet::FileList;
    const struct
    {
        L list;
        const char *file;
        QString request;
    } cases[] = {
        {L::ViewerDataSets, "VXV_titre.tavviewer", QStringLiteral("viewer ") + m_project.folderClustering + QStringLiteral("VXV_titre.tavviewer")},
        {L::XmlCorpora, "presse.xml", QStringLiteral("extract 0 ") + m_project.folderCorpusXML + QStringLiteral("presse.xml")},
        {L::AnnotableCorpora, "presse.xml", QStringLiteral("extract 1 ") + m_project.folderCorpusXML + QStringLiteral("presse.xml")},
    };
    // Cleared for each case, so each double click has to give exactly its own request.
    for (const auto &entry : cases) {
        requests.clear();
        QTreeWidget *list = dashboard.fileList(entry.list);
        QTreeWidgetItem *item = row(list, QLatin1String(entry.file));
        ASSERT_NE(item, nullptr) << entry.file;
        emit list->itemDoubleClicked(item, 0);
        // Viewer data sets open the viewer. XML corpora open the extraction in mode 0, and
        // annotable corpora open it in mode 1, each with the full path.
        EXPECT_EQ(requests, QStringList{entry.request});
    }
    EXPECT_TRUE(m_messages.texts.isEmpty());

    // The selected PDF files, or text files, go to their converter together.
    QObject::connect(&dashboard, &TFormProjet::openTextConverterRequested, &dashboard,
                     [&](const QStringList &paths) { requests << QStringLiteral("text ") + paths.join(u' '); });
    // A new .tsv file, so that two text sources can be selected; refreshSources reads the folder
    // again.
    writeWholeFile(m_project.folderCorpusSource + QStringLiteral("2016.tsv"), "id\ttext\n");
    dashboard.refreshSources();
    const struct
    {
        L list;
        const char *first;
        const char *second;
        const char *request;
    } selections[] = {{L::PdfSources, "a.pdf", "c.pdf", "pdf "}, {L::TextSources, "articles.txt", "2016.tsv", "text "}};
    for (const auto &selection : selections) {
        QTreeWidget *list = dashboard.fileList(selection.list);
        row(list, QLatin1String(selection.first))->setSelected(true);
        row(list, QLatin1String(selection.second))->setSelected(true);
        requests.clear();
        // Only the second row is double-clicked, yet the request carries both selected paths,
        // first then second, as full paths.
        emit list->itemDoubleClicked(row(list, QLatin1String(selection.second)), 0);
        EXPECT_EQ(requests, QStringList{QLatin1String(selection.request) + m_project.folderCorpusSource
                                        + QLatin1String(selection.first) + u' ' + m_project.folderCorpusSource
                                        + QLatin1String(selection.second)});
    }

    // Nobody provides the Process window here: the user learns which command does the work.
    QTreeWidget *annotated = dashboard.fileList(L::AnnotatedCorpora);
    // Annotated corpora ask for the Process window. With no handler connected, the user gets one
    // information message naming the batch command.
    emit annotated->itemDoubleClicked(row(annotated, QStringLiteral("presse.xml")), 0);
    ASSERT_EQ(m_messages.texts.size(), 1);
    EXPECT_TRUE(m_messages.texts.first().contains(QStringLiteral("« tavirene-batch process »"))) << m_messages.texts.first().toStdString();
    EXPECT_EQ(m_messages.kinds.first(), UserMessages::Kind::Information);
}

TEST(LogViewer, HistoryEntriesFoldAndUnfoldWithTheirHeadingLink)
{
    ScopedUserDir user;
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/logbook-process.html");
    // Each logbook object writes one entry and goes out of scope before the next, so the file ends
    // up with two entries.
    for (const char *body : {"<p>premier passage</p><div>imbriqué</div>", "<p>second passage</p>"}) {
        THTMLLogbook logbook(path, QStringLiteral("Process"), QStringLiteral("Clustering"), QString(), QString(), 0, QStringLiteral("fr"));
        logbook.add(QString::fromUtf8(body));
    }
    const QString page = QString::fromUtf8(readWholeFile(path));

    QStringList entries;
    // With no entry open, every entry is folded. The ids come back newest first, and each heading
    // links to "#fold:" plus its id, with no script.
    const QString folded = foldedLogbookHtml(page, {}, &entries);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(folded.contains(QStringLiteral("passage")));
    EXPECT_TRUE(folded.contains(QStringLiteral("href=\"#fold:") + entries.first() + u'"'));
    EXPECT_FALSE(folded.contains(QStringLiteral("onclick")));

    // The newest entry comes first; unfolding the older one keeps its nested markup whole.
    const QString older = foldedLogbookHtml(page, {entries.last()});
    // The closing tag after the nested div shows that the unfolded entry's markup is kept whole.
    EXPECT_TRUE(older.contains(QStringLiteral("<p>premier passage</p><div>imbriqué</div></div>")));
    EXPECT_FALSE(older.contains(QStringLiteral("second passage")));

    TFormLogViewer viewer;
    // The viewer opens the newest entry unfolded and keeps the older one folded until its link is
    // clicked.
    ASSERT_TRUE(viewer.showLogbook(path));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Logbook ") + path);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("second passage")));
    EXPECT_FALSE(viewer.browser()->toPlainText().contains(QStringLiteral("premier passage")));
    emit viewer.browser()->anchorClicked(QUrl(QStringLiteral("#fold:") + entries.last()));
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("premier passage")));
    viewer.close();
    // A missing file makes showLogbook fail rather than show an empty page.
    EXPECT_FALSE(viewer.showLogbook(folder.path() + QStringLiteral("/absent.html")));
}
