/*
 * Builds and drives the project window: a tab set holding the project list, a dashboard for one
 * chosen project, and a preferences tab. The constructor builds and translates the pages, loads
 * the projects and hands itself and its menu to the shell. Choosing a project copies it into
 * m_working, refills the dashboard file lists and shows the dashboard. reloadProjects looks that
 * copy up again by id after each create, edit or delete. Double-clicks and context actions on the
 * file lists become request signals, which are emitted only when a receiver is connected;
 * otherwise a message names the batch command to use instead.
 */
#include "app/ui/formprojet.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/ui/corpussummary.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/mainwindow.h"
#include "app/ui/preferences.h"
#include "app/ui/projetedit.h"
#include "app/ui/splashskin.h"
#include "app/ui/translateform.h"
#include "app/updatecheck.h"
#include "app/vxglobal.h"

namespace {

// Help topics of the pages.
constexpr int selectionHelpTopic = 216;
// Each dashboard page has its own topic. keyPressEvent lists these same topics in the order of the
// dashboard tabs, so reordering the tabs means reordering that list too.
constexpr int notesHelpTopic = 224;
constexpr int sourcesHelpTopic = 225;
constexpr int xmlHelpTopic = 226;
constexpr int annotableHelpTopic = 220;
constexpr int annotatedHelpTopic = 195;
constexpr int resultsHelpTopic = 109;

// The project list shows name, language, folder and comment. The comment column is the last one
// and cannot be sorted.
constexpr int projectColumnCount = 4;
constexpr int commentColumn = 3;
// Every row of the project list stores the project's idp under this role. This lets
// selectedProject find the record again after a sort or a refill has moved the rows.
constexpr int idRole = Qt::UserRole;

const QColor nameColour(0x20, 0x20, 0x50);
const QColor languageColour(0x80, 0x80, 0x80);
const QColor folderColour(0x00, 0x00, 0x80);

// Makes a flat, icon-only tool button with a 20×20 standard icon. Its tooltip comes later from its
// text, in the constructor loop.
QToolButton *iconButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *button = named<QToolButton>(parent, name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

// If no message sink is given, message boxes owned through m_ownMessages are used instead. inform,
// warn, fail and ask can then always dereference m_messages.
TFormProjet::TFormProjet(TFormMain *shell, UserMessages *messages, QWidget *parent)
    : QWidget(parent), m_shell(shell), m_messages(messages)
{
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setObjectName(QStringLiteral("FormProjet"));
    setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px 0; }"));   // rows that read at a glance

    // Tab order of m_pages: 0 is the project list, 1 is the dashboard, 2 is the preferences page,
    // which is added after translateForm.
    m_pages = named<QTabWidget>(this, "PagesProjet");
    m_pages->setDocumentMode(true);
    m_selectionPage = createSelectionPage();
    m_statePage = createStatePage();
    m_pages->addTab(m_selectionPage, QString());
    m_pages->addTab(m_statePage, QString());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_pages);
    createMainMenu();

    // Translates the texts of the widgets built so far. The list headers, the working label and
    // the menu entries use the object names given through named<>, so those names must stay
    // stable.
    translateForm(this);
    // The preferences translate themselves under their own name: they join after the rest.
    m_preferencesPage = createPreferencesPage();
    m_pages->addTab(m_preferencesPage, translationValue(QStringLiteral("FormProjet.TabPreferences")));
    // Runs after the preferences page exists, so its tool buttons are covered as well. Any tool
    // button still without a tooltip shows its translated text as one.
    for (QToolButton *button : findChildren<QToolButton *>())
        if (button->toolTip().isEmpty())
            button->setToolTip(button->text());
    // Headers are set here rather than at build time so that they pass through translateText.
    const QStringList headers = {translateText(QStringLiteral("Nom de projet")), translateText(QStringLiteral("Langue")),
                                 translateText(QStringLiteral("Dossier de fichiers")), translateText(QStringLiteral("Commentaire"))};
    m_projectList->setHeaderLabels(headers);
    // The last column fills what the others leave: its stored width would only add a scroll bar.
    for (int column = 0; column < projectColumnCount - 1; ++column)
        m_projectList->setColumnWidth(column, readSettingInteger(QStringLiteral("Tavirene"), QStringLiteral("vstp%1").arg(column), 100));
    m_workingLabel->setText(translateText(QStringLiteral("Aucun projet de travail n'est défini")));

    // The preferences tab starts hidden. setPreferencesVisible and workOnSelectedProject are the
    // only places that show it.
    m_pages->setTabVisible(m_pages->indexOf(m_preferencesPage), false);
    // The preferences leave with every return to the project list; a chosen project or the
    // main menu brings them back.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_selectionPage)
            m_pages->setTabVisible(m_pages->indexOf(m_preferencesPage), false);
    });
    // Fills the list and, because m_working is still empty at this point, leaves the dashboard
    // hidden and the project buttons disabled.
    reloadProjects();
    updateLastProjectButton();

    // Without a shell, the form stays an ordinary child widget of parent. Tests can use it that
    // way.
    if (m_shell) {
        m_shell->setClientWidget(this);
        m_shell->setMainMenu(m_mainMenu);
    }
}

// Saves the width of every project column into the ini file. updateFile writes the file out before
// the object goes away.
TFormProjet::~TFormProjet()
{
    IniFile settings(iniFileName());
    for (int column = 0; column < projectColumnCount; ++column)
        settings.writeInteger(QStringLiteral("Tavirene"), QStringLiteral("vstp%1").arg(column), m_projectList->columnWidth(column));
    settings.updateFile();
    // The corpus summary window is created without a parent in corpusSummary, so this form deletes
    // it itself.
    delete m_corpusSummary;
}

// ---------------------------------------------------------------------------------------------
// Building the pages

QWidget *TFormProjet::createSelectionPage()
{
    // The selection page: the working-project label, the project list, the hidden archive progress
    // bar, and a row of actions that need a selected project.
    auto *page = named<QWidget>(this, "TabProjets");
    m_workingLabel = named<QLabel>(page, "LabelProjet");
    m_workingLabel->setStyleSheet(QStringLiteral("font-size: 11pt; color: #202050;"));
    auto *help = iconButton(page, "ButtonAide", QStyle::SP_MessageBoxQuestion);
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(selectionHelpTopic, this); });
    auto *top = new QHBoxLayout;
    top->addWidget(m_workingLabel, 1);
    top->addWidget(help);

    m_projectList = named<QTreeWidget>(page, "ListeProjets");
    m_projectList->setColumnCount(projectColumnCount);
    m_projectList->setRootIsDecorated(false);
    m_projectList->setAlternatingRowColors(true);
    m_projectList->setUniformRowHeights(true);
    m_projectList->setAllColumnsShowFocus(true);
    m_projectList->header()->setSectionsClickable(true);
    m_projectList->header()->setStretchLastSection(true);
    // Header clicks sort m_projects itself and refill the list. The view does not sort its own
    // rows.
    connect(m_projectList->header(), &QHeaderView::sectionClicked, this, &TFormProjet::sortProjects);
    connect(m_projectList, &QTreeWidget::itemSelectionChanged, this, &TFormProjet::selectionChanged);
    // A double-click makes the clicked row the working project, because a click selects the row
    // before selectedProject reads it.
    connect(m_projectList, &QTreeWidget::itemDoubleClicked, this, [this] { workOnSelectedProject(); });

    m_workButton = named<QPushButton>(page, "ButtonTravail");
    m_workButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_workButton->setToolTip(translateText(QStringLiteral(
        "faire du projet sélectionné dans la liste le projet de travail (on peut aussi double-cliquer dessus)")));
    // Being the default button, Enter in the list also triggers the work button.
    m_workButton->setDefault(true);
    auto *lastLabel = named<QLabel>(page, "LabelDernier");
    m_lastProjectButton = named<QPushButton>(page, "ButtonDernier");
    auto *create = named<QPushButton>(page, "ButtonCreer");
    create->setToolTip(translateText(QStringLiteral("créer un nouveau projet avec ses attributs (langue, répertoire)")));
    m_editButton = named<QPushButton>(page, "ButtonEditer");
    m_editButton->setToolTip(translateText(QStringLiteral("modifier quelques propriétés du project sélectionné")));
    m_deleteButton = named<QPushButton>(page, "ButtonSupprimer");
    m_deleteButton->setToolTip(translateText(QStringLiteral(
        "supprimer la référence au project sélectionné ; cela ne supprime pas les fichiers (corpus, lexiques, etc.)")));
    m_exportButton = named<QPushButton>(page, "ButtonExporter");
    m_exportButton->setToolTip(translateText(QStringLiteral("exporter le projet (corpus, lexiques, etc.) dans une archive Zip")));
    auto *import = named<QPushButton>(page, "ButtonImporter");
    import->setToolTip(translateText(QStringLiteral(
        "importer un projet Tavirene depuis une archive Zip (bien sûr déjà créée par Tavirene)")));

    connect(m_workButton, &QPushButton::clicked, this, &TFormProjet::workOnSelectedProject);
    connect(m_lastProjectButton, &QPushButton::clicked, this, &TFormProjet::openLastProject);
    connect(create, &QPushButton::clicked, this, &TFormProjet::createProject);
    connect(m_editButton, &QPushButton::clicked, this, &TFormProjet::editSelectedProject);
    connect(m_deleteButton, &QPushButton::clicked, this, &TFormProjet::deleteSelectedProject);
    connect(m_exportButton, &QPushButton::clicked, this, &TFormProjet::chooseExportArchive);
    connect(import, &QPushButton::clicked, this, &TFormProjet::chooseImportArchive);

    m_archiveProgress = named<QProgressBar>(page, "ProgressArchive");
    // Shown only while an archive is being written or read; the start and end are handled by the
    // archive code.
    m_archiveProgress->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_workButton);
    buttons->addSpacing(16);
    buttons->addWidget(lastLabel);
    buttons->addWidget(m_lastProjectButton);
    buttons->addStretch(1);
    // These buttons sit to the right of the stretch. Except for create and import, they are
    // enabled only while a row is selected.
    for (QPushButton *button : {create, m_editButton, m_deleteButton, m_exportButton, import})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_projectList, 1);
    layout->addWidget(m_archiveProgress);
    layout->addLayout(buttons);
    return page;
}

QWidget *TFormProjet::createStatePage()
{
    // The dashboard. Its six inner tabs are built in the order that keyPressEvent's help list
    // relies on.
    auto *page = named<QWidget>(this, "TabEtat");
    m_languageLabel = named<QLabel>(page, "LabelLangue");
    m_languageLabel->setStyleSheet(QStringLiteral("color: #606060;"));
    m_statePages = named<QTabWidget>(page, "PagesEtat");
    m_statePages->addTab(createNotesPage(), QString());
    m_statePages->addTab(createSourcesPage(), QString());
    m_statePages->addTab(createXmlPage(), QString());
    m_statePages->addTab(createAnnotablePage(), QString());
    m_statePages->addTab(createAnnotatedPage(), QString());
    m_statePages->addTab(createResultsPage(), QString());
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_languageLabel);
    layout->addWidget(m_statePages, 1);
    return page;
}

// Builds the strip above a dashboard page. Each part is optional: folder is a pointer to a TProjet
// path member; refresh is a member function of this form; logbook is a file name inside the
// project's log folder. The help button is always added. extra sits after the standard buttons,
// and the stretch pushes help to the right edge.
QWidget *TFormProjet::pageToolBar(QString TProjet::*folder, void (TFormProjet::*refresh)(), const QString &logbook,
                                  int helpTopic, QWidget *extra)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    if (folder) {
        auto *open = iconButton(bar, "ButtonDossier", QStyle::SP_DirOpenIcon);
        // m_working is read when the button is clicked, not when it is built. The toolbar exists
        // before any project is chosen, and clicks with no working project do nothing.
        connect(open, &QToolButton::clicked, this, [this, folder] {
            if (m_working)
                openFolder((*m_working).*folder);
        });
        row->addWidget(open);
    }
    if (refresh) {
        auto *again = iconButton(bar, "ButtonRafraichir", QStyle::SP_BrowserReload);
        connect(again, &QToolButton::clicked, this, [this, refresh] { (this->*refresh)(); });
        row->addWidget(again);
    }
    if (!logbook.isEmpty()) {
        auto *log = iconButton(bar, "ButtonLogbook", QStyle::SP_FileDialogContentsView);
        connect(log, &QToolButton::clicked, this, [this, logbook] { showLogbook(logbook); });
        row->addWidget(log);
    }
    if (extra) {
        row->addSpacing(12);
        row->addWidget(extra);
    }
    row->addStretch(1);
    auto *help = iconButton(bar, "ButtonAide", QStyle::SP_MessageBoxQuestion);
    connect(help, &QToolButton::clicked, this, [this, helpTopic] { showHelpTopic(helpTopic, this); });
    row->addWidget(help);
    return bar;
}

// Creates one of the FileListCount dashboard lists and registers it in m_fileLists[list].
// addContextEntry and selectedFiles read that slot, so a list must be created before any entry is
// added to it.
QTreeWidget *TFormProjet::createFileList(FileList list, const QString &countHeader)
{
    // Named for the tests that drive the dashboard as a user does.
    static const char *const names[FileListCount] = {"ListeSourcesTexte", "ListeSourcesTableur", "ListeSourcesPdf",
                                                      "ListeCorpusXML",    "ListeAnnotables",     "ListeAnnotes",
                                                      "ListeViewer",       "ListeGraphes"};
    auto *tree = named<QTreeWidget>(this, names[list]);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    // Only text and PDF sources allow multiple selection, because their converters take several
    // files at once. activateEntry sends the whole selection for those two lists only.
    const bool severalAtOnce = list == PdfSources || list == TextSources;
    tree->setSelectionMode(severalAtOnce ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (severalAtOnce)
        tree->setToolTip(translateText(QStringLiteral(
            "Maj ou Ctrl + clic choisit plusieurs fichiers, que « Convertir en corpus XML » (menu contextuel) convertit ensemble.")));
    // With this policy, every QAction added to the tree by addContextEntry becomes an entry of its
    // right-click menu.
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    QStringList headers = {translateText(QStringLiteral("Fichier")), translateText(QStringLiteral("Date")),
                           translateText(QStringLiteral("Taille"))};
    if (!countHeader.isEmpty())
        headers << translateText(countHeader);
    tree->setHeaderLabels(headers);
    // The name takes the room left by the fixed columns of numbers and dates.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->setColumnWidth(1, 150);
    // Column 0 stretches, column 1 (date) is 150 pixels wide, and every later column is 90 pixels
    // and right-aligned. For example, with the "Documents" header the list has four columns, so
    // columns 2 and 3 are both 90 pixels.
    for (int column = 2; column < headers.size(); ++column) {
        tree->setColumnWidth(column, 90);
        tree->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this, list](QTreeWidgetItem *item) { activateEntry(list, item->text(0)); });
    m_fileLists[list] = tree;
    return tree;
}

// The action is parented to the list, so Qt deletes it with the list. Its handler reads the
// selection when triggered and does nothing if no file is selected. Handlers may therefore call
// files.first() without checking.
void TFormProjet::addContextEntry(FileList list, const char *name, std::function<void(const QStringList &)> action)
{
    auto *entry = new QAction(m_fileLists[list]);
    entry->setObjectName(QLatin1String(name));
    connect(entry, &QAction::triggered, this, [this, list, action] {
        const QStringList files = selectedFiles(list);
        if (!files.isEmpty())
            action(files);
    });
    m_fileLists[list]->addAction(entry);
}

namespace {

// Wraps content in a named group box so that translateForm can give the box its title.
QWidget *titled(QWidget *parent, const char *name, QWidget *content)
{
    auto *group = named<QGroupBox>(parent, name);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return group;
}

} // namespace

QWidget *TFormProjet::createNotesPage()
{
    auto *page = named<QWidget>(this, "TabNotes");
    // Comment and notes are edited here and written to the database only through saveNotes.
    m_comment = named<QPlainTextEdit>(page, "MemoCommentaire");
    m_notes = named<QPlainTextEdit>(page, "MemoNotes");
    m_saveNotes = named<QPushButton>(page, "ButtonEnregistrer");
    m_saveNotes->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Starts disabled. Any edit enables it; loading a project (with signals blocked) and saving
    // disable it again.
    m_saveNotes->setEnabled(false);
    auto *pdf = named<QPushButton>(page, "ButtonNotesPdf");
    pdf->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    for (QPlainTextEdit *edit : {m_comment, m_notes})
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { m_saveNotes->setEnabled(true); });
    connect(m_saveNotes, &QPushButton::clicked, this, &TFormProjet::saveNotes);
    connect(pdf, &QPushButton::clicked, this, &TFormProjet::writeNotesToPdf);

    auto *buttons = new QWidget(page);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_saveNotes);
    row->addWidget(pdf);
    m_comment->setMaximumHeight(90);
    auto *layout = new QVBoxLayout(page);
    // The notes page has no folder, refresh or logbook button, only help and the save and PDF
    // buttons.
    layout->addWidget(pageToolBar(nullptr, nullptr, QString(), notesHelpTopic, buttons));
    layout->addWidget(named<QLabel>(page, "LabelCommentaire"));
    layout->addWidget(m_comment);
    layout->addWidget(named<QLabel>(page, "LabelNotes"));
    layout->addWidget(m_notes, 1);
    return page;
}

QWidget *TFormProjet::createSourcesPage()
{
    auto *page = named<QWidget>(this, "TabSources");
    auto *import = named<QPushButton>(page, "ButtonImporterSources");
    import->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    // The file dialog only opens once a project is being worked on. Cancelling it returns an empty
    // list, and nothing is imported.
    connect(import, &QPushButton::clicked, this, [this] {
        if (!m_working)
            return;
        const QStringList files = QFileDialog::getOpenFileNames(this, translateText(QStringLiteral("Importer corpus source...")));
        if (!files.isEmpty())
            importSources(files);
    });
    auto *layout = new QVBoxLayout(page);
    // The source lists come from the project's source folder, and their logbook is the preformat
    // one.
    layout->addWidget(pageToolBar(&TProjet::folderCorpusSource, &TFormProjet::refreshSources,
                                  QStringLiteral("logbook-preformat.html"), sourcesHelpTopic, import));
    layout->addWidget(titled(page, "GroupTexte", createFileList(TextSources)), 3);
    layout->addWidget(titled(page, "GroupTableur", createFileList(SpreadsheetSources)), 2);
    layout->addWidget(titled(page, "GroupPdf", createFileList(PdfSources)), 2);
    // All three source lists get the same two entries. "Convert" sends every selected file to the
    // matching converter, while "open with application" opens only the first one.
    for (FileList list : {TextSources, SpreadsheetSources, PdfSources}) {
        addContextEntry(list, "ActionConvertir", [this, list](const QStringList &files) { openConverter(list, files); });
        addContextEntry(list, "ActionOuvrirApplication",
                        [this, list](const QStringList &files) { openWithApplication(entryPath(list, files.first())); });
    }
    return page;
}

QWidget *TFormProjet::createXmlPage()
{
    auto *page = named<QWidget>(this, "TabXML");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pageToolBar(&TProjet::folderCorpusXML, &TFormProjet::refreshXmlCorpora, QString(), xmlHelpTopic));
    layout->addWidget(createFileList(XmlCorpora, QStringLiteral("Documents")), 1);
    // Each XML entry works on the first selected file only, turned into a full path by entryPath.
    const auto path = [this](const QStringList &files) { return entryPath(XmlCorpora, files.first()); };
    addContextEntry(XmlCorpora, "ActionExtraction", [this, path](const QStringList &files) { openExtract(path(files), extractionMode); });
    addContextEntry(XmlCorpora, "ActionOuvrirApplication", [this, path](const QStringList &files) { openWithApplication(path(files)); });
    addContextEntry(XmlCorpora, "ActionLecteurXML", [this, path](const QStringList &files) { openCorpusReader(path(files)); });
    addContextEntry(XmlCorpora, "ActionAnalyse", [this, path](const QStringList &files) {
        // showCorpus returns false when the corpus cannot be read; the user then gets a warning
        // naming the path.
        if (!corpusSummary()->showCorpus(path(files)))
            warn(translateFormat(QStringLiteral("Le corpus %s ne peut pas être lu."), path(files)));
    });
    return page;
}

QWidget *TFormProjet::createAnnotablePage()
{
    auto *page = named<QWidget>(this, "TabAnnotables");
    auto *layout = new QVBoxLayout(page);
    // The annotable corpora share the XML folder with the XML page but have their own refresh and
    // the indexation logbook.
    layout->addWidget(pageToolBar(&TProjet::folderCorpusXML, &TFormProjet::refreshAnnotableCorpora,
                                  QStringLiteral("logbook-indexation.html"), annotableHelpTopic));
    layout->addWidget(createFileList(AnnotableCorpora, QStringLiteral("Documents")), 1);
    const auto path = [this](const QStringList &files) { return entryPath(AnnotableCorpora, files.first()); };
    // The same extract module opens in annotation mode here, while the XML page uses extraction
    // mode.
    addContextEntry(AnnotableCorpora, "ActionAnnotation", [this, path](const QStringList &files) { openExtract(path(files), annotationMode); });
    addContextEntry(AnnotableCorpora, "ActionOuvrirApplication", [this, path](const QStringList &files) { openWithApplication(path(files)); });
    addContextEntry(AnnotableCorpora, "ActionLecteurXML", [this, path](const QStringList &files) { openCorpusReader(path(files)); });
    return page;
}

QWidget *TFormProjet::createAnnotatedPage()
{
    auto *page = named<QWidget>(this, "TabAnnotes");
    auto *layout = new QVBoxLayout(page);
    // The annotated corpora are taken from the clustering folder, and their logbook is the process
    // one.
    layout->addWidget(pageToolBar(&TProjet::folderClustering, &TFormProjet::refreshAnnotatedCorpora,
                                  QStringLiteral("logbook-process.html"), annotatedHelpTopic));
    layout->addWidget(createFileList(AnnotatedCorpora, QStringLiteral("Documents")), 1);
    const auto path = [this](const QStringList &files) { return entryPath(AnnotatedCorpora, files.first()); };
    addContextEntry(AnnotatedCorpora, "ActionClustering", [this, path](const QStringList &files) { openProcess(path(files)); });
    addContextEntry(AnnotatedCorpora, "ActionOuvrirApplication", [this, path](const QStringList &files) { openWithApplication(path(files)); });
    addContextEntry(AnnotatedCorpora, "ActionLecteurXML", [this, path](const QStringList &files) { openCorpusReader(path(files)); });
    return page;
}

QWidget *TFormProjet::createResultsPage()
{
    auto *page = named<QWidget>(this, "TabResultats");
    auto *database = named<QPushButton>(page, "ButtonDBClustering");
    database->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    connect(database, &QPushButton::clicked, this, &TFormProjet::openClusteringDatabase);
    auto *layout = new QVBoxLayout(page);
    // The database button and both result lists belong to the clustering folder.
    layout->addWidget(pageToolBar(&TProjet::folderClustering, &TFormProjet::refreshResults, QString(), resultsHelpTopic, database));
    layout->addWidget(titled(page, "GroupViewer", createFileList(ViewerDataSets, QStringLiteral("Périodes"))), 1);
    layout->addWidget(titled(page, "GroupGraphes", createFileList(GraphFiles)), 1);
    addContextEntry(ViewerDataSets, "ActionViewer",
                    [this](const QStringList &files) { openViewer(entryPath(ViewerDataSets, files.first())); });
    addContextEntry(ViewerDataSets, "ActionRapportEtude",
                    [this](const QStringList &files) { writeStudyReport(entryPath(ViewerDataSets, files.first())); });
    addContextEntry(GraphFiles, "ActionOuvrirApplication",
                    [this](const QStringList &files) { openWithApplication(entryPath(GraphFiles, files.first())); });
    return page;
}

QWidget *TFormProjet::createPreferencesPage()
{
    auto *page = named<QWidget>(this, "TabPreferences");
    // Tab 0 holds the preferences form and tab 1 the user page. The main menu relies on these
    // indices when it calls setPreferencesVisible.
    m_preferencesTabs = new QTabWidget(page);
    auto *preferences = new TFormPreferences(page);
    // This page is built after translateForm ran, so its tab titles are looked up directly with
    // translationValue.
    m_preferencesTabs->addTab(preferences, translationValue(QStringLiteral("FormProjet.TabPreferences")));
    auto *web = named<QTextBrowser>(page, "PageWeb");
    web->setHtml(QStringLiteral("<p>%1</p>").arg(
        translateText(QStringLiteral("La page des utilisateurs n'est pas disponible dans cette version.")).toHtmlEscaped()));
    m_preferencesTabs->addTab(web, translationValue(QStringLiteral("FormProjet.PageWeb")));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_preferencesTabs);
    return page;
}

// The menu is handed to the shell in the constructor. Its entries have no text here; translateForm
// fills them by object name.
void TFormProjet::createMainMenu()
{
    m_mainMenu = named<QMenu>(this, "MenuPrincipal");
    // A generic lambda, so each entry can pass its own lambda type as slot without a
    // std::function.
    const auto add = [this](const char *name, auto slot) {
        QAction *action = m_mainMenu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add("ActionAPropos", [this] {
        // The about window is created on first use, parented to this form, and reused afterwards.
        if (!m_about)
            m_about = new TFormSplashSkin(this);
        m_about->showCentred(this);
    });
    add("ActionAide", [this] { showHelpTopic(0, this); });
    add("ActionMaj", [this] {
        // A value means a newer version was found and holds its text. An empty optional leads to
        // the message that the version is current.
        if (const std::optional<QString> newer = checkForNewerVersion(TFormMain::programVersion()))
            inform(translateText(QStringLiteral("Une nouvelle version est disponible")) + QStringLiteral(" : ") + *newer);
        else
            inform(translateText(QStringLiteral("Vous utilisez la dernière version de Tavirene.")));
    });
    add("ActionWeb", [this] { setPreferencesVisible(true, 1); });
    add("ActionPreferences", [this] { setPreferencesVisible(true, 0); });
}

// ---------------------------------------------------------------------------------------------
// Selection page

void TFormProjet::reloadProjects()
{
    // A database failure leaves the list empty and shows the error message instead of throwing out
    // of the form.
    try {
        m_projects = listProjects();
    } catch (const SqliteError &error) {
        m_projects.clear();
        fail(error.message());
    }
    // The fresh list is in the order listProjects returns. Resetting the flag makes the next
    // header click sort from a known state: it flips the flag to false and sorts in descending
    // order.
    m_sortAscending = true;
    if (m_working) {
        // The working project may have been edited or deleted meanwhile.
        const auto same = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                       [this](const TProjet &project) { return project.idp == m_working->idp; });
        // The working project no longer exists, so it is dropped everywhere: the local copy, the
        // current project given to setCurrentProject, and the label.
        if (same == m_projects.cend()) {
            m_working.reset();
            setCurrentProject(std::nullopt);
            m_workingLabel->setText(translateText(QStringLiteral("Aucun projet de travail n'est défini")));
        } else {
            // Replaces the stale copy with the reloaded record, so edits made through the edit
            // dialog show up at once.
            m_working = *same;
            setCurrentProject(m_working);
        }
    }
    fillProjectList();
    // Nothing is selected after a reload. selectionChanged then disables the project buttons, and
    // showStatePage(false) hides the dashboard and the preferences.
    m_projectList->clearSelection();
    m_projectList->setCurrentItem(nullptr);
    selectionChanged();
    showStatePage(false);
}

void TFormProjet::fillProjectList()
{
    // Rebuilds every row from m_projects, so a sort or a notes save only needs to change
    // m_projects and call this again.
    m_projectList->clear();
    QFont bold = m_projectList->font();
    bold.setBold(true);
    for (const TProjet &project : std::as_const(m_projects)) {
        auto *item = new QTreeWidgetItem(m_projectList, {project.nom, languageName(project.langue), project.folderRoot,
                                                         QString(project.commentaire).replace(u'\n', u' ')});
        item->setData(0, idRole, project.idp);
        item->setFont(0, bold);
        item->setForeground(0, nameColour);
        item->setForeground(1, languageColour);
        item->setForeground(2, folderColour);
        item->setToolTip(2, project.folderRoot);   // the column is often narrower than the path
        item->setToolTip(3, project.commentaire);
    }
}

// Only the name, language and folder columns can be sorted. Columns outside 0 to 3, such as -1,
// are ignored.
void TFormProjet::sortProjects(int column)
{
    if (column == commentColumn) {
        inform(translateText(QStringLiteral("Pas de tri possible sur cette colonne.")));
        return;
    }
    if (column < 0 || column >= projectColumnCount)
        return;
    // Every click reverses the direction; the list starts in ascending order of names.
    m_sortAscending = !m_sortAscending;
    const auto key = [this, column](const TProjet &project) {
        // Column 1 sorts by the displayed language name, not by its code, so "anglais" sorts
        // before "français" whatever the codes are.
        return column == 0 ? project.nom : column == 1 ? languageName(project.langue) : project.folderRoot;
    };
    // The sort ignores case. Being stable, it keeps projects with equal keys in their previous
    // relative order, so sorting by language keeps the earlier name order inside each language.
    std::stable_sort(m_projects.begin(), m_projects.end(), [&](const TProjet &a, const TProjet &b) {
        const int order = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return m_sortAscending ? order < 0 : order > 0;
    });
    // The selection is read before the refill clears the rows. Signals are blocked so the refill
    // does not run selectionChanged, which would hide the dashboard.
    const std::optional<TProjet> selected = selectedProject();
    QSignalBlocker quiet(m_projectList);
    fillProjectList();
    if (selected)
        selectProject(selected->nom);
}

// Maps the first selected row back to its record through the idp stored under idRole. It returns
// nothing when no row is selected or the id is unknown, and the record it returns is a copy.
std::optional<TProjet> TFormProjet::selectedProject() const
{
    const QList<QTreeWidgetItem *> items = m_projectList->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    const int idp = items.first()->data(0, idRole).toInt();
    for (const TProjet &project : m_projects)
        if (project.idp == idp)
            return project;
    return std::nullopt;
}

// Matches the displayed name exactly. If two projects share a name, the first row in the current
// order wins. Returns false when no row matches, and the selection is then left unchanged.
bool TFormProjet::selectProject(const QString &name)
{
    for (int row = 0; row < m_projectList->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_projectList->topLevelItem(row);
        if (item->text(0) == name) {
            m_projectList->setCurrentItem(item);
            item->setSelected(true);
            m_projectList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// Picking any row in the list hides the dashboard of the current working project, until the user
// works on a project again.
void TFormProjet::selectionChanged()
{
    const bool selected = !m_projectList->selectedItems().isEmpty();
    for (QPushButton *button : {m_workButton, m_editButton, m_deleteButton, m_exportButton})
        button->setEnabled(selected);
    if (selected)
        showStatePage(false);
}

// Hiding the dashboard always hides the preferences tab too. Showing the dashboard leaves the
// preferences tab as it is.
void TFormProjet::showStatePage(bool visible)
{
    m_pages->setTabVisible(m_pages->indexOf(m_statePage), visible);
    if (!visible)
        m_pages->setTabVisible(m_pages->indexOf(m_preferencesPage), false);
}

// tab is an index into m_preferencesTabs: 0 for the preferences form, 1 for the user page. Showing
// the preferences also brings the page to the front; hiding it leaves the current page alone.
void TFormProjet::setPreferencesVisible(bool visible, int tab)
{
    const int index = m_pages->indexOf(m_preferencesPage);
    m_pages->setTabVisible(index, visible);
    if (visible) {
        m_preferencesTabs->setCurrentIndex(tab);
        m_pages->setCurrentIndex(index);
    }
}

// Does nothing without a selection. Otherwise it loads the project into m_working, the labels, the
// memos and the file lists, records it as the last project, and shows the dashboard with its first
// tab.
void TFormProjet::workOnSelectedProject()
{
    const std::optional<TProjet> project = selectedProject();
    if (!project)
        return;
    m_working = project;
    setCurrentProject(project);

    m_workingLabel->setText(translateFormat(QStringLiteral("\"%s\" est le projet de travail pour la session"), project->nom));
    m_pages->setTabText(m_pages->indexOf(m_statePage), translateFormat(QStringLiteral("Tableau de bord « %s »"), project->nom));
    m_languageLabel->setText(translateFormat(QStringLiteral("Langue des corpus : %s"), languageName(project->langue)));
    {
        // Blocks textChanged while the stored texts are loaded, so the save button is not enabled
        // by text the user never changed.
        QSignalBlocker quietComment(m_comment);
        QSignalBlocker quietNotes(m_notes);
        m_comment->setPlainText(project->commentaire);
        m_notes->setPlainText(project->note);
    }
    m_saveNotes->setEnabled(false);

    // A listing that fails half-way must not leave the previous project's files on show.
    for (QTreeWidget *list : m_fileLists)
        list->clear();
    // Only these three refreshes run when a project is chosen. The other lists are filled through
    // their own refresh buttons.
    refreshGuarded([this] {
        refreshSources();
        refreshXmlCorpora();
        refreshResults();
    });

    if (m_shell)
        m_shell->setProjectTitle(project->nom);
    // Recording the project before updateLastProjectButton makes the button show this project's
    // name at once.
    rememberWorkingProject(*project);
    updateLastProjectButton();

    showStatePage(true);
    m_pages->setTabVisible(m_pages->indexOf(m_preferencesPage), true);
    m_statePages->setCurrentIndex(0);
    m_pages->setCurrentWidget(m_statePage);
    // Listeners receive a copy of the record as it stood when it was chosen.
    emit workingProjectChanged(*project);
}

// Returns false when no row shows that name. The working project then stays unchanged.
bool TFormProjet::workOnProject(const QString &name)
{
    if (!selectProject(name))
        return false;
    workOnSelectedProject();
    return true;
}

void TFormProjet::openLastProject()
{
    // The remembered name may belong to a project deleted or renamed since. selectProject then
    // fails, and the user is warned.
    const QString name = lastProjectName();
    if (!workOnProject(name))
        warn(translateText(QStringLiteral("Ce projet n'est plus défini")));
}

void TFormProjet::updateLastProjectButton()
{
    const QString name = lastProjectName();
    m_lastProjectButton->setText(name);
    // "-" is the name that means no last project; the button then shows "-" and stays disabled.
    m_lastProjectButton->setEnabled(name != u"-");
}

void TFormProjet::deleteSelectedProject()
{
    const std::optional<TProjet> project = selectedProject();
    // Does nothing when no row is selected or the user declines the question; declining is the
    // default answer of ask.
    if (!project || !ask(translateFormat(QStringLiteral("Supprimer le projet \"%s\" ?"), project->nom)))
        return;
    try {
        // Only the project's record is removed. Its folder stays on disk, so the user is told to
        // remove it by hand.
        deleteProject(project->idp);
    } catch (const SqliteError &error) {
        fail(error.message());
        return;
    }
    inform(translateFormat(QStringLiteral("Vous devrez supprimer manuellement le répertoire %s."), project->folderRoot));
    // If the deleted project was the working one, reloadProjects finds its id missing and clears
    // it.
    reloadProjects();
}

void TFormProjet::editSelectedProject()
{
    const std::optional<TProjet> project = selectedProject();
    if (!project)
        return;
    // The list is reloaded whatever the dialog returns, so changes saved in the dialog appear and
    // m_working is updated.
    TFormProjetEdit::editProject(*project, this);
    reloadProjects();
}

void TFormProjet::createProject()
{
    // An empty result means the dialog was cancelled. The new project is selected by name after
    // the reload, because the reload clears the selection.
    if (const std::optional<TProjet> created = TFormProjetEdit::createProject(this)) {
        reloadProjects();
        selectProject(created->nom);
    }
}

// ---------------------------------------------------------------------------------------------
// State page

void TFormProjet::importSources(const QStringList &files)
{
    // importSourceFiles returns the files it could not copy. Each of them gets its own warning
    // before the lists are refreshed.
    if (!m_working)
        return;
    const QStringList failed = importSourceFiles(*m_working, files);
    for (const QString &file : failed)
        warn(translateFormat(QStringLiteral("Le fichier %s n'a pas été copié."), file));
    refreshSources();
    // Said over the refreshed lists, which show what was copied and listed.
    QStringList unlisted = unlistedSourceFiles(files);
    // Files already reported as not copied are removed from the second warning, so no file is
    // reported twice.
    for (const QString &file : failed)
        unlisted.removeAll(file);
    if (!unlisted.isEmpty())
        warn(unlistedSourcesMessage(unlisted));
}

// The untrimmed memo texts go to saveProjectNotes; the in-memory copies keep the trimmed text. On
// a database error nothing local changes and the save button stays enabled.
void TFormProjet::saveNotes()
{
    if (!m_working)
        return;
    try {
        saveProjectNotes(m_working->idp, m_comment->toPlainText(), m_notes->toPlainText());
    } catch (const SqliteError &error) {
        fail(error.message());
        return;
    }
    m_working->commentaire = m_comment->toPlainText().trimmed();
    m_working->note = m_notes->toPlainText().trimmed();
    setCurrentProject(m_working);
    // m_projects is patched by id so the list's comment column matches without a database reload.
    for (TProjet &project : m_projects)
        if (project.idp == m_working->idp)
            project = *m_working;
    const std::optional<TProjet> selected = selectedProject();
    {
        // Blocked so that the refill does not run selectionChanged, which would hide the open
        // dashboard.
        QSignalBlocker quiet(m_projectList);
        fillProjectList();
        if (selected)
            selectProject(selected->nom);
    }
    m_saveNotes->setEnabled(false);
}

void TFormProjet::writeNotesToPdf()
{
    if (!m_working)
        return;
    // A copy of the project, so the unsaved notes text goes into the PDF but does not change
    // m_working.
    TProjet project = *m_working;
    project.note = m_notes->toPlainText();   // what the user sees, saved or not
    QString error;
    // An empty path means the PDF was not written; error then holds the message to show.
    const QString path = writeNotesPdf(project, error);
    if (path.isEmpty()) {
        fail(error);
        return;
    }
    openWithApplication(path);
    inform(translateFormat(QStringLiteral("Notes écrites dans %s"), path));
}

void TFormProjet::showLogbook(const QString &fileName)
{
    if (!m_working)
        return;
    // The path is built by plain concatenation, so folderLog must end with a separator. For
    // example, a log folder ".../log/" and "logbook-process.html" give
    // ".../log/logbook-process.html".
    const QString path = m_working->folderLog + fileName;
    if (!QFileInfo::exists(path)) {
        inform(translateFormat(QStringLiteral("Le logbook %s n'existe pas encore."), path));
        return;
    }
    if (!logViewer()->showLogbook(path))
        warn(translateFormat(QStringLiteral("Le fichier %s ne peut pas être lu."), path));
}

// Shares the program-wide log viewer window instead of owning one per form.
TFormLogViewer *TFormProjet::logViewer()
{
    return logViewerWindow();
}

TFormAnalyseCorpus *TFormProjet::corpusSummary()
{
    // Created on first use and kept until the destructor deletes it.
    if (!m_corpusSummary)
        m_corpusSummary = new TFormAnalyseCorpus;
    return m_corpusSummary;
}

// A double-click opens the module that fits the list. For graph files the default branch opens the
// file with the system application.
void TFormProjet::activateEntry(FileList list, const QString &fileName)
{
    if (!m_working || fileName.isEmpty())
        return;
    const QString path = entryPath(list, fileName);
    switch (list) {
    case SpreadsheetSources:
        // The spreadsheet converter takes one file, so only the double-clicked one is sent.
        openConverter(list, {fileName});
        break;
    case TextSources:
    case PdfSources: {
        // All the selected text or PDF files go to their converter together.
        QStringList files = selectedFiles(list);
        // With Ctrl held, the double-clicked file may not be selected. It is put first, so a
        // selection of b and c plus a double-click on a sends a, b, c.
        if (!files.contains(fileName))
            files.prepend(fileName);
        openConverter(list, files);
        break;
    }
    case XmlCorpora:
        openExtract(path, extractionMode);
        break;
    case AnnotableCorpora:
        openExtract(path, annotationMode);
        break;
    case AnnotatedCorpora:
        openProcess(path);
        break;
    case ViewerDataSets:
        openViewer(path);
        break;
    default:
        openWithApplication(path);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Opening the modules

template <typename Signal>
bool TFormProjet::isListened(Signal signal) const
{
    // Checks whether any receiver is connected to the signal. The open* methods use this to choose
    // between emitting the request and explaining which command to use.
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void TFormProjet::moduleUnavailable(const QString &module, const QString &command)
{
    // Two %s placeholders: the module's window name, then the batch command that does the same
    // work.
    inform(translateFormat(QStringLiteral("La fenêtre du module %s n'est pas disponible dans cette version.\n"
                                          "La commande « %s » fait ce travail (« tavirene-batch help » décrit ses options)."),
                           module, command));
}

void TFormProjet::openConverter(FileList list, const QStringList &files)
{
    const QString converter = QStringLiteral("tavirene-batch convert");
    QStringList paths;
    // Every file name becomes a full path in the list's folder. The spreadsheet branch below uses
    // only the first one.
    for (const QString &file : files)
        paths << entryPath(list, file);
    if (list == PdfSources) {
        if (!isListened(&TFormProjet::openPdfConverterRequested))
            moduleUnavailable(QStringLiteral("PDF Convert"), converter);
        else
            emit openPdfConverterRequested(paths);
    } else if (list == SpreadsheetSources) {
        if (!isListened(&TFormProjet::openSpreadsheetConverterRequested))
            moduleUnavailable(QStringLiteral("Preformat Calc"), converter);
        else
            emit openSpreadsheetConverterRequested(entryPath(list, files.first()));
    } else {
        if (!isListened(&TFormProjet::openTextConverterRequested))
            moduleUnavailable(QStringLiteral("Preformat"), converter);
        else
            emit openTextConverterRequested(paths);
    }
}

void TFormProjet::openExtract(const QString &corpusPath, int mode)
{
    // The command in the message depends on mode: the annotate command for annotation mode and the
    // extract command for any other mode.
    if (!isListened(&TFormProjet::openExtractRequested))
        moduleUnavailable(QStringLiteral("Extract"),
                          mode == annotationMode ? QStringLiteral("tavirene-batch annotate") : QStringLiteral("tavirene-batch extract"));
    else
        emit openExtractRequested(corpusPath, mode);
}

void TFormProjet::openProcess(const QString &corpusPath)
{
    if (!isListened(&TFormProjet::openProcessRequested))
        moduleUnavailable(QStringLiteral("Process"), QStringLiteral("tavirene-batch process"));
    else
        emit openProcessRequested(corpusPath);
}

void TFormProjet::openCorpusReader(const QString &corpusPath)
{
    if (!isListened(&TFormProjet::openCorpusReaderRequested))
        moduleUnavailable(QStringLiteral("XML Reader"), QStringLiteral("tavirene-batch corpus info"));
    else
        emit openCorpusReaderRequested(corpusPath);
}

void TFormProjet::openClusteringDatabase()
{
    // The database belongs to the working project, so the button does nothing until one is chosen.
    if (!m_working)
        return;
    if (!isListened(&TFormProjet::openClusteringDatabaseRequested))
        moduleUnavailable(QStringLiteral("Clustering DB"), QStringLiteral("tavirene-batch results"));
    else
        emit openClusteringDatabaseRequested();
}

void TFormProjet::openViewer(const QString &dataSetPath)
{
    if (!isListened(&TFormProjet::openViewerRequested))
        moduleUnavailable(QStringLiteral("Viewer"), QStringLiteral("tavirene-batch results"));
    else
        emit openViewerRequested(dataSetPath);
}

// The study report uses the viewer module, so without a listener the message names the viewer and
// the report command.
void TFormProjet::writeStudyReport(const QString &dataSetPath)
{
    if (!isListened(&TFormProjet::studyReportRequested))
        moduleUnavailable(QStringLiteral("Viewer"), QStringLiteral("tavirene-batch report"));
    else
        emit studyReportRequested(dataSetPath);
}

void TFormProjet::openFolder(const QString &folder)
{
    // Without a file manager, the program lists the folder itself.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        logViewerWindow()->showFolder(folder);
}

// openUrl returns false when no application takes the file, and the user is then warned with the
// path.
void TFormProjet::openWithApplication(const QString &path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        warn(translateFormat(QStringLiteral("Aucune application n'a pu ouvrir %s."), path));
}

// F1 opens the help topic of the visible page. Any other key goes to the base class unchanged.
void TFormProjet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F1) {
        QWidget::keyPressEvent(event);
        return;
    }
    static constexpr int stateTopics[] = {notesHelpTopic, sourcesHelpTopic, xmlHelpTopic, annotableHelpTopic,
                                          annotatedHelpTopic, resultsHelpTopic};
    if (m_pages->currentWidget() == m_statePage)
        showHelpTopic(stateTopics[qBound(0, m_statePages->currentIndex(), 5)], this);
    else if (m_pages->currentWidget() == m_selectionPage)
        showHelpTopic(selectionHelpTopic, this);
    else
        QWidget::keyPressEvent(event);   // the preferences answer F1 themselves
}

// ---------------------------------------------------------------------------------------------
// Messages

void TFormProjet::inform(const QString &text)
{
    // inform, warn and fail differ only in the kind passed to the sink; ask returns the user's
    // answer.
    m_messages->message(UserMessages::Kind::Information, text);
}

void TFormProjet::warn(const QString &text)
{
    m_messages->message(UserMessages::Kind::Warning, text);
}

void TFormProjet::fail(const QString &text)
{
    m_messages->message(UserMessages::Kind::Error, text);
}

bool TFormProjet::ask(const QString &question)
{
    // false is the default answer, which for deleteSelectedProject means keep the project.
    return m_messages->ask(question, false);
}

// Only "fr" and "en" get translated names. Any other code, the empty string included, is shown as
// it is stored.
QString TFormProjet::languageName(const QString &langue) const
{
    if (langue == u"fr")
        return translateText(QStringLiteral("français"));
    if (langue == u"en")
        return translateText(QStringLiteral("anglais"));
    return langue;
}
