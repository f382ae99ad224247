/*
 * Runs the Extract window. A tree on the left leads to pages and actions for three tasks:
 * extracting terminology from a chosen field, building it on the workbench with a look back at the
 * documents, and annotating a corpus. openCorpus sets the project, corpus and mode, picks the tree
 * items to show and fills the fields page; clicks go through activateNavItem to runNavItem. Each
 * long operation sets m_busy in startProgress, runs on a worker thread through BackgroundRun, and
 * clears m_busy in endProgress. Unsaved workbench changes are offered for saving before anything
 * replaces or hides them.
 */
#include "extract/ui/formannotate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/progrespanel.h"
#include "app/ui/titledquestion.h"
#include "app/ui/translateform.h"
#include "app/ui/projetedit.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "extract/extractionimage.h"
#include "extract/termlists.h"
#include "extract/ui/documentview.h"
#include "extract/ui/lexiconwindow.h"
#include "extract/ui/workbenchpage.h"

namespace {

// Each tree item carries its NavItem number under this role, and the itemClicked handler reads it
// back.
constexpr int kNumberRole = Qt::UserRole;
// These three values are how many documents the fields, corpus and result grids preview.
constexpr int kFieldsGridDocuments = 30;
constexpr int kCorpusGridDocuments = 20;
constexpr int kResultGridDocuments = 50;
// Longer cell texts keep this many characters and gain an ellipsis.
constexpr int kGridCellLength = 200;

// A grid cell holds one line. Newlines become spaces and carriage returns and nulls are removed,
// so "a\r\nb" becomes "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QChar(0));
    // A value of 250 characters keeps its first 200 and then the ellipsis character.
    if (text.size() > kGridCellLength)
        text = text.left(kGridCellLength) + QChar(0x2026);
    return text;
}

// The grids are read-only previews selected by whole rows. Their row height follows the font,
// since text does not wrap.
QTableWidget *createGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Shows the first documents of a corpus, the fields `shown` accepts as columns. Returns the
// corpus's field names (empty when it cannot be read) and its document count.
QStringList fillCorpusGrid(QTableWidget *grid, const QString &path, int documents,
                           const std::function<bool(const QString &)> &shown, int *documentCount = nullptr)
{
    // The grid is emptied first, so a corpus that fails to open leaves it blank rather than
    // showing the previous corpus.
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(0);
    TXMLdocvx corpus;
    if (corpus.openCorpus(path) != TXMLdocvx::OpenOk) {
        if (documentCount)
            *documentCount = 0;
        return {};
    }
    // Counting the documents reads the whole corpus: only when the caller wants the count.
    if (documentCount) {
        *documentCount = corpus.indexDocuments();
        // Indexing read to the end of the corpus, and rewinding lets the preview start again from
        // the first document.
        corpus.rewind();
    }
    // columns maps each grid column to the index of the corpus field it shows.
    QList<int> columns;
    QStringList headers;
    for (int f = 0; f < corpus.fieldCount(); ++f) {
        if (shown(corpus.fields()[f])) {
            columns << f;
            headers << corpus.fields()[f];
        }
    }
    grid->setColumnCount(int(columns.size()));
    grid->setHorizontalHeaderLabels(headers);
    // Reading stops after `documents` rows or at the end of the corpus, whichever comes first.
    for (int row = 0; row < documents && corpus.nextDocument(); ++row) {
        grid->insertRow(row);
        for (int c = 0; c < columns.size(); ++c)
            grid->setItem(row, c, new QTableWidgetItem(oneLine(corpus.fieldValue(columns[c]))));
    }
    corpus.closeReader();
    grid->resizeColumnsToContents();
    // Columns are sized to their content but capped at 300 pixels, so one long field cannot push
    // the others out of view.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), 300));
    // All field names are returned, including those the filter kept out of the grid.
    return corpus.fields();
}

QLabel *pageTitle(QWidget *parent)
{
    // The title is bold and 15% larger than the default font.
    auto *title = new QLabel(parent);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    title->setFont(font);
    return title;
}

// Hands the engine's progress to the panel, adding the steps the engine starts on its own
// while it runs (the image and filter steps of extraction); their label comes with the
// status line that follows.
class StepAddingProgress : public ProgressSink
{
public:
    // The panel outlives this object, which only forwards to it during one run.
    explicit StepAddingProgress(TProgres &panel) : m_panel(panel) {}
    void setMaximum(qint64 maximum) override { m_panel.setMaximum(maximum); }
    void setPosition(qint64 position) override { m_panel.setPosition(position); }
    void stepStarted(const QString &key) override
    {
        // A negative state means the panel has no step under that key yet. The step is added with
        // an empty label so stepStarted has something to mark.
        if (m_panel.state(key) < 0)
            m_panel.addStep(key, QString(), TProgres::Running);
        m_panel.stepStarted(key);
    }
    void stepDone(const QString &key) override { m_panel.stepDone(key); }
    void status(const QString &text) override { m_panel.status(text); }

private:
    TProgres &m_panel;
};

// "Sélection du champ à annoter": the field, and another name for the index field.
class TFieldSelectionDialog : public QDialog
{
public:
    TFieldSelectionDialog(const QStringList &fields, QWidget *parent) : QDialog(parent)
    {
        // The question is also the dialog's text: without a title bar the list would say nothing.
        const QString question = translated(u"Sélection du champ à annoter");
        setWindowTitle(question);
        keepTitleWhole(*this);
        auto *label = new QLabel(question, this);
        // The list row is the field index that choice() returns.
        m_fields = new QListWidget(this);
        m_fields->setObjectName(QStringLiteral("ListChamps"));
        m_fields->addItems(fields);
        m_rename = new QCheckBox(translated(u"Renommer le champ annotation produit :"), this);
        m_name = new QLineEdit(this);
        // The name box shows only while the rename box is ticked.
        m_name->setVisible(false);
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
        connect(m_buttons, &QDialogButtonBox::helpRequested, this, [this] { showHelpTopic(90, this); });
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(m_fields);
        layout->addWidget(m_rename);
        layout->addWidget(m_name);
        layout->addWidget(m_buttons);
        connect(m_rename, &QCheckBox::toggled, m_name, &QWidget::setVisible);
        connect(m_rename, &QCheckBox::toggled, this, [this] { updateOk(); });
        connect(m_name, &QLineEdit::textChanged, this, [this] { updateOk(); });
        connect(m_fields, &QListWidget::currentRowChanged, this, [this] { updateOk(); });
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        updateOk();
    }
    // The row is -1 when nothing is selected. The name is the trimmed text when renaming and an
    // empty string otherwise.
    TAnnotationFieldChoice choice() const
    {
        return {m_fields->currentRow(), m_rename->isChecked() ? m_name->text().trimmed() : QString()};
    }

private:
    void updateOk()
    {
        // OK needs a selected field and, when renaming, a name that acceptableIndexName allows. It
        // is checked again on each toggle, edit and change of selection.
        const bool nameOk = !m_rename->isChecked() || acceptableIndexName(m_name->text());
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_fields->currentRow() >= 0 && nameOk);
    }

    QListWidget *m_fields;
    QCheckBox *m_rename;
    QLineEdit *m_name;
    QDialogButtonBox *m_buttons;
};

} // namespace

TFormAnnotate::TFormAnnotate(UserMessages *messages, QWidget *parent) : QMainWindow(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FormAnnotate"));
    // Without a sink from the caller, the window makes and owns its own message boxes.
    // m_ownMessages being set later also allows the warning and field dialogs.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    // Every message of the window and of its engines comes in front of the progress window.
    m_progressWindow = new TProgressWindow(QStringLiteral("TavireneExtract"), this);
    m_progress = m_progressWindow->panel();
    // m_messages now points to the wrapper, which must be in place before the workbench and
    // document view are built, since each keeps the sink it is given.
    m_frontMessages = std::make_unique<TMessagesOverProgress>(*m_messages, m_progressWindow);
    m_messages = m_frontMessages.get();
    setMinimumSize(980, 600);

    // Controls are named for the tests that drive the window as a user does.
    m_nav = named<QTreeWidget>(this, "ArbreNavigation");
    createNavigation();
    m_corpusLabel = pageTitle(this);
    m_corpusLabel->setObjectName(QStringLiteral("LabelCorpus"));
    m_pages = named<QStackedWidget>(this, "Pages");
    m_workbench = new TWorkbenchPage(*m_messages, this);
    // Workbench long tasks run on a worker thread without Cancel. The scope guard ends the
    // progress and clears m_busy even if the work throws.
    m_workbench->setLongWorkRunner([this](const QString &title, const TWorkbenchPage::LongWork &work) {
        startProgress(title);
        m_progress->addStep(QStringLiteral("work"), title, TProgres::Running);
        const auto end = qScopeGuard([this] { endProgress(); });
        BackgroundRun background(*m_progress, *m_messages);
        background.withoutCancel();
        return background.run(work);
    });
    m_documentView = new TDocumentView(*m_messages, this);
    // The pages must be added in the order of the Page values, since showPage uses a Page as the
    // stack index.
    m_pages->addWidget(createFieldsPage());
    m_pages->addWidget(createExtractionPage());
    m_pages->addWidget(createCorpusPage());
    m_pages->addWidget(m_workbench);
    m_pages->addWidget(m_documentView);
    m_pages->addWidget(createResultPage());
    connect(m_workbench, &TWorkbenchPage::documentsRequested, this, &TFormAnnotate::showDocumentsOf);
    // Leaving the documents page always returns to the workbench page.
    connect(m_documentView, &TDocumentView::backRequested, this, [this] { showPage(WorkbenchPage); });

    auto *help = new QToolButton(this);
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setIconSize(QSize(20, 20));
    help->setAutoRaise(true);
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(helpTopic(), this); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(shortcut, &QShortcut::activated, this, [this] { showHelpTopic(helpTopic(), this); });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_corpusLabel, 1);
    titleRow->addWidget(help);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(titleRow);
    rightLayout->addWidget(m_pages, 1);
    // Until a page is chosen, the place of the pages says where to start.
    m_noPageHint = named<QLabel>(right, "LabelDepart");
    m_noPageHint->setText(translated(u"Choisissez une étape dans l'arborescence de gauche."));
    m_noPageHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noPageHint->setStyleSheet(QStringLiteral("color: #606060; padding: 12px 0;"));
    rightLayout->addWidget(m_noPageHint, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_nav);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 1000});
    splitter->setChildrenCollapsible(false);
    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(6, 6, 6, 2);
    centralLayout->addWidget(splitter);
    setCentralWidget(central);
    // There are three status panels, for the project, the corpus and the folder; the last is twice
    // as wide.
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setContentsMargins(6, 0, 6, 0);
        statusBar()->addWidget(m_statusPanels[i], i == 2 ? 2 : 1);
    }

    // The thresholds are set after createExtractionPage has made the spin boxes, and they replace
    // the defaults it applied.
    const std::array<int, 4> thresholds = readExtractionThresholds();
    for (int k = 0; k < 4; ++k)
        m_thresholds[k]->setValue(thresholds[k]);
    // The window opens on the hint until openCorpus and the tree choose a page.
    showPage(NoPage);
    m_windowState.Open(objectName(), iniFileName());
}

TFormAnnotate::~TFormAnnotate()
{
    // Settings and the corpus are also released here for a window destroyed without going through
    // closeEvent.
    storeSettings();
    releaseCorpus();
    m_windowState.Close();
}

// Navigation -------------------------------------------------------------------------------

void TFormAnnotate::createNavigation()
{
    m_nav->setHeaderHidden(true);
    m_nav->setIndentation(14);
    m_nav->setMinimumWidth(250);
    struct NavSpec
    {
        const char16_t *caption;
        QStyle::StandardPixmap icon;
    };
    // This table is indexed by NavItem, so its order must match the enum. Each group entry is
    // followed by the entries it holds.
    const NavSpec specs[NavItemCount] = {
        {u"Extraire la terminologie", QStyle::SP_DirIcon},
        {u"Choisir le champ de travail", QStyle::SP_FileDialogListView},
        {u"Extraire", QStyle::SP_MediaPlay},
        {u"Voir le lexique de langue", QStyle::SP_FileIcon},
        {u"Voir le lexique \"mots vides\" 1", QStyle::SP_FileIcon},
        {u"Voir le lexique \"mots vides\" 2", QStyle::SP_FileIcon},
        {u"Historique", QStyle::SP_FileDialogDetailedView},
        {u"Construire la terminologie", QStyle::SP_DirIcon},
        {u"Démarrer", QStyle::SP_MediaPlay},
        {u"Voir le corpus", QStyle::SP_FileDialogContentsView},
        {u"Elaborer les lexiques", QStyle::SP_FileDialogListView},
        {u"Retour sur documents", QStyle::SP_FileDialogContentsView},
        {u"Historique", QStyle::SP_FileDialogDetailedView},
        {u"Annoter un corpus", QStyle::SP_DirIcon},
        {u"Démarrer", QStyle::SP_MediaPlay},
        {u"Résultat", QStyle::SP_FileDialogContentsView},
        {u"Exporter en texte tabulé", QStyle::SP_DialogSaveButton},
        {u"Historique", QStyle::SP_FileDialogDetailedView},
    };
    QTreeWidgetItem *group = nullptr;
    for (int number = 0; number < NavItemCount; ++number) {
        // A group becomes a top-level item and the parent of the items that follow it, up to the
        // next group.
        const bool isGroup = number == NavExtractGroup || number == NavBuildGroup || number == NavAnnotateGroup;
        auto *item = isGroup ? new QTreeWidgetItem(m_nav) : new QTreeWidgetItem(group);
        item->setText(0, translated(specs[number].caption));
        item->setIcon(0, style()->standardIcon(specs[number].icon));
        item->setData(0, kNumberRole, number);
        if (isGroup) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            group = item;
        }
        m_navItems[number] = item;
    }
    m_nav->expandAll();
    // A click maps back to its NavItem through the stored role.
    connect(m_nav, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { activateNavItem(NavItem(item->data(0, kNumberRole).toInt())); });
}

QTreeWidgetItem *TFormAnnotate::navItem(NavItem number) const
{
    // A number outside the range gives null.
    return number >= 0 && number < NavItemCount ? m_navItems[number] : nullptr;
}

bool TFormAnnotate::isNavItemShown(NavItem number) const
{
    // An item counts as shown only when it and every ancestor are visible: a hidden group hides
    // its entries even if they are not hidden themselves.
    for (const QTreeWidgetItem *item = navItem(number); item; item = item->parent())
        if (item->isHidden())
            return false;
    // A null item, from an out-of-range number, is never shown.
    return navItem(number) != nullptr;
}

void TFormAnnotate::setNavItemShown(NavItem number, bool shown)
{
    m_navItems[number]->setHidden(!shown);
}

void TFormAnnotate::activateNavItem(NavItem number)
{
    // A click does nothing while an operation runs, on a hidden item, or when the user cancels the
    // save offer for an item that leaves the workbench.
    if (!m_busy && isNavItemShown(number) && (!leavesWorkbench(number) || offerWorkbenchSave()))
        runNavItem(number);
    // The tree shows where the user is, also after a Cancel or an item that opens no page.
    selectNavItemOfPage();
}

// The items that reload the workbench or lead out of the group "Construire la terminologie",
// after which its unsaved changes would be out of sight.
bool TFormAnnotate::leavesWorkbench(NavItem number)
{
    return number == NavChooseField || number == NavExtract || number == NavStartWorkbench;
}

bool TFormAnnotate::offerWorkbenchSave()
{
    // This returns false on Cancel. After a save or a discard, a workbench that is no longer open
    // hides the items that depend on it.
    if (!m_workbench->offerToSave())
        return false;
    if (!m_workbench->isOpen())
        showWorkbenchItems(false);
    return true;
}

void TFormAnnotate::showWorkbenchItems(bool shown)
{
    setNavItemShown(NavCorpus, shown);
    setNavItemShown(NavWorkbench, shown);
    // The documents item is hidden either way, since it reappears only when a lookup finds
    // documents.
    setNavItemShown(NavDocuments, false);
    // If the page on show needs the workbench, the window falls back to the hint.
    if (!shown && (currentPage() == CorpusPage || currentPage() == WorkbenchPage || currentPage() == DocumentsPage))
        showPage(NoPage);
}

void TFormAnnotate::selectNavItemOfPage()
{
    static const std::pair<Page, NavItem> pageItems[] = {{FieldsPage, NavChooseField}, {ExtractionPage, NavExtract},
                                                        {CorpusPage, NavCorpus},       {WorkbenchPage, NavWorkbench},
                                                        {DocumentsPage, NavDocuments}, {ResultPage, NavResult}};
    QTreeWidgetItem *item = nullptr;
    for (const auto &[page, nav] : pageItems)
        if (page == currentPage())
            item = m_navItems[nav];
    // Signals are blocked while the selection is set from code, so it is not taken as the user's
    // choice.
    const QSignalBlocker quiet(m_nav);
    m_nav->setCurrentItem(item);
    // Pages without a tree item, and no page at all, leave the tree with nothing selected.
    if (!item)
        m_nav->clearSelection();
}

void TFormAnnotate::runNavItem(NavItem number)
{
    switch (number) {
    case NavExtractGroup:
    case NavBuildGroup:
    case NavAnnotateGroup:
        // A group item opens no page; a click only folds or unfolds it.
        m_navItems[number]->setExpanded(!m_navItems[number]->isExpanded());
        break;
    case NavChooseField: showPage(FieldsPage); break;
    case NavExtract: showPage(ExtractionPage); break;
    case NavLanguageLexicon: showLexicon(TShownLexicon::Language); break;
    case NavStopWords1: showLexicon(TShownLexicon::StopWords1); break;
    case NavStopWords2: showLexicon(TShownLexicon::StopWords2); break;
    case NavExtractLogbook:
    // Both terminology groups open the same logbook.
    case NavBuildLogbook: openLogbook(QStringLiteral("logbook-extract.html")); break;
    case NavStartWorkbench: openWorkbench(); break;
    case NavCorpus: showPage(CorpusPage); break;
    case NavWorkbench: showPage(WorkbenchPage); break;
    case NavDocuments: showPage(DocumentsPage); break;
    case NavStartAnnotation: runAnnotation(); break;
    case NavResult: showPage(ResultPage); break;
    case NavExport: exportAsTable(); break;
    case NavAnnotationLogbook: openLogbook(QStringLiteral("logbook-indexation.html")); break;
    case NavItemCount: break;
    }
}

void TFormAnnotate::showPage(Page page)
{
    // NoPage hides the stack and shows the hint in its place.
    m_pages->setVisible(page != NoPage);
    m_noPageHint->setVisible(page == NoPage);
    if (page == NoPage)
        return;
    // The page is used directly as the stack index.
    m_pages->setCurrentIndex(page);
    // A page filled while hidden is laid out before it is painted.
    if (QLayout *layout = m_pages->currentWidget()->layout())
        layout->activate();
}

TFormAnnotate::Page TFormAnnotate::currentPage() const
{
    // A hidden stack means no page, whatever index it holds.
    return m_pages->isVisibleTo(this) ? Page(m_pages->currentIndex()) : NoPage;
}

int TFormAnnotate::helpTopic() const
{
    // Pages without a topic of their own, and no page at all, fall back to topic 10.
    switch (currentPage()) {
    case FieldsPage:
    case ExtractionPage: return 50;
    case WorkbenchPage: return 59;
    case DocumentsPage: return 69;
    case CorpusPage: return 91;
    case ResultPage:
    case NoPage: break;
    }
    return 10;
}

QString TFormAnnotate::statusPanel(int index) const
{
    // An index outside 0 to 2 gives an empty string.
    return index >= 0 && index < 3 ? m_statusPanels[index]->text() : QString();
}

void TFormAnnotate::openLogbook(const QString &fileName)
{
    const QString path = m_project.folderLog + fileName;
    // A missing file and a window that fails to open give the same warning.
    if (!QFileInfo::exists(path) || !showLogbookWindow(path))
        m_messages->message(UserMessages::Kind::Warning, translateFormat(QStringLiteral("Je peux pas lancer %s"), fileName));
}

void TFormAnnotate::showLexicon(TShownLexicon which)
{
    showLexiconWindow(which, m_project.folderLexiques, m_project.folderCorpusXML, *m_messages, this);
}

void TFormAnnotate::exportAsTable()
{
    // The suggested file is the corpus name with .txt in the corpus folder: corpus.xml suggests
    // corpus.txt.
    const QString suggested = m_project.folderCorpusXML + QFileInfo(m_corpusPath).completeBaseName() + u".txt";
    const QString path = QFileDialog::getSaveFileName(this, translated(u"Exporter en texte tabulé"), suggested,
                                                      QStringLiteral("*.txt"));
    // An empty path means the save dialog was cancelled.
    if (!path.isEmpty())
        exportCorpusAsTable(m_corpusPath, path, *m_messages);
}

// Opening ----------------------------------------------------------------------------------

bool TFormAnnotate::openCorpus(const TProjet &project, const QString &corpusPath, int mode)
{
    // The call is refused when there is no project root or an operation is running; false tells
    // the caller that nothing changed.
    if (project.folderRoot.isEmpty() || m_busy)
        return false;
    // Another corpus replaces the lists: unsaved changes are offered for saving first, and
    // Cancel keeps the window on the corpus it shows.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    if (!m_workbench->offerToSave())
        return false;
    // The old workbench, document view and image are released before any state of the new corpus
    // is set.
    m_workbench->closeWorkbench();
    releaseCorpus();
    m_project = project;
    m_corpusPath = corpusPath;
    // Any mode other than AnnotationMode is treated as terminology.
    m_mode = mode == AnnotationMode ? AnnotationMode : TerminologyMode;

    const QString fileName = QFileInfo(corpusPath).fileName();
    m_corpusLabel->setText(translateFormat(QStringLiteral("Corpus %s"), fileName));
    m_workbench->setDialogFolder(project.folderCorpusXML);
    m_workbench->setCorpusPath(corpusPath);
    m_statusPanels[0]->setText(translateFormat(QStringLiteral("Projet %s"), project.nom) + QStringLiteral(" [")
                               + project.langue + u']');
    m_statusPanels[1]->setText(translateFormat(QStringLiteral("Corpus %s"), fileName));
    m_statusPanels[2]->setText(translateFormat(QStringLiteral("Répertoire %s"), project.folderCorpusXML));

    const bool terminology = m_mode == TerminologyMode;
    // All items are shown first, then those a fresh corpus must not offer are hidden. Extract
    // waits for a chosen field, the workbench items wait for openWorkbench, and Result waits for
    // an annotation.
    for (int number = 0; number < NavItemCount; ++number)
        setNavItemShown(NavItem(number), true);
    setNavItemShown(NavExtractGroup, terminology);
    setNavItemShown(NavExtract, false);
    // The build group appears at once only when an image file from an earlier extraction exists.
    setNavItemShown(NavBuildGroup, terminology && hasImageFile());
    setNavItemShown(NavCorpus, false);
    setNavItemShown(NavWorkbench, false);
    setNavItemShown(NavDocuments, false);
    setNavItemShown(NavAnnotateGroup, !terminology);
    setNavItemShown(NavResult, false);
    m_nav->expandAll();
    showPage(NoPage);
    selectNavItemOfPage();
    // The previous corpus's annotation result must not show under this corpus's name.
    m_resultGrid->clear();
    m_resultGrid->setRowCount(0);
    m_resultGrid->setColumnCount(0);
    m_resultTitle->setText(translateFormat(QStringLiteral("Résultat de l'annotation de %s"), fileName));

    setWindowTitle(moduleCaption(terminology ? translated(u"Extraire et construire la terminologie")
                                             : translated(u"Annoter un corpus")));
    // This also counts the documents, reading the whole corpus.
    readCorpusFields();
    show();
    raise();
    activateWindow();
    return true;
}

bool TFormAnnotate::hasImageFile() const
{
    // Any file in the lexicon folder whose name starts with the corpus key and ends in .vxdim
    // counts, whatever field it was made for.
    const QString key = corpusKeyOf(m_corpusPath);
    return !QDir(m_project.folderLexiques).entryList({key + QStringLiteral("*.vxdim")}, QDir::Files).isEmpty();
}

void TFormAnnotate::readCorpusFields()
{
    // All fields are shown, and passing the count asks fillCorpusGrid to index the whole corpus.
    m_fields = fillCorpusGrid(m_fieldsGrid, m_corpusPath, kFieldsGridDocuments, [](const QString &) { return true; },
                              &m_documentCount);
    m_fieldsTitle->setText(translateFormat(QStringLiteral("%s %d articles"), QFileInfo(m_corpusPath).fileName(),
                                           m_documentCount));
    // The previous corpus's buttons are removed and deleted. The new buttons' ids are indexes into
    // m_fields.
    for (QAbstractButton *button : m_fieldButtons->buttons()) {
        m_fieldButtons->removeButton(button);
        delete button;
    }
    auto *grid = static_cast<QGridLayout *>(m_fieldChoice->layout());
    for (int f = 0; f < m_fields.size(); ++f) {
        auto *button = new QRadioButton(m_fields[f], m_fieldChoice);
        m_fieldButtons->addButton(button, f);
        // Buttons go four to a row, so field 5 lands at row 1, column 1.
        grid->addWidget(button, f / 4, f % 4);
        button->show();   // the box may already be on screen
    }
    // The extraction title is cleared, so no field of the previous corpus still appears chosen.
    m_extractionField->clear();
}

// Field and extraction pages ---------------------------------------------------------------

QWidget *TFormAnnotate::createFieldsPage()
{
    auto *page = new QWidget(this);
    m_fieldsTitle = pageTitle(page);
    auto *box = new QGroupBox(translated(u"Choisir le champ de travail"), page);
    m_fieldChoice = box;
    new QGridLayout(box);
    m_fieldButtons = new QButtonGroup(this);
    // A clicked id is an index into m_fields. value gives an empty string for an unknown id, and
    // chooseField then rejects it.
    connect(m_fieldButtons, &QButtonGroup::idClicked, this, [this](int f) { chooseField(m_fields.value(f)); });
    m_fieldsGrid = createGrid(page);
    m_fieldsGrid->setObjectName(QStringLiteral("GrilleChamps"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_fieldsTitle);
    layout->addWidget(box);
    layout->addWidget(m_fieldsGrid, 1);
    return page;
}

bool TFormAnnotate::chooseField(const QString &field)
{
    const int f = int(m_fields.indexOf(field));
    // An unknown name returns false and changes nothing.
    if (f < 0)
        return false;
    if (QAbstractButton *button = m_fieldButtons->button(f))
        button->setChecked(true);
    m_extractionField->setText(translateFormat(QStringLiteral("Champ de travail : %s"), field));
    // Choosing a field is what makes the Extract item appear.
    setNavItemShown(NavExtract, true);
    return true;
}

QString TFormAnnotate::workingField() const
{
    // checkedId is -1 when no button is checked, and value then gives an empty string, which
    // runExtraction treats as no field.
    return m_fields.value(m_fieldButtons->checkedId());
}

QWidget *TFormAnnotate::createExtractionPage()
{
    auto *page = new QWidget(this);
    m_extractionField = pageTitle(page);

    auto *options = new QGroupBox(translated(u"Options"), page);
    m_unitermes = new QCheckBox(translated(u"traiter le champ comme des unitermes "), options);
    m_unitermes->setToolTip(translated(u"séparés par virgule ou point-virgule"));
    m_stopWords = new QCheckBox(translated(u"supprimer les \"mots vides\""), options);
    m_digits = new QCheckBox(translated(u"supprimer les chiffres"), options);
    m_properNouns = new QCheckBox(translated(u"extraire les \"noms propres\""), options);
    auto *optionsLayout = new QVBoxLayout(options);
    for (QCheckBox *box : {m_unitermes, m_stopWords, m_digits, m_properNouns})
        optionsLayout->addWidget(box);

    auto *verbs = new QGroupBox(translated(u"Verbes"), page);
    m_verbs = new QButtonGroup(this);
    auto *verbsLayout = new QVBoxLayout(verbs);
    int id = 0;
    // The button ids 0, 1 and 2 follow this order and are cast to TVerbChoice by
    // extractionSettings.
    for (const char16_t *caption : {u"supprimer", u"réduire en infinitif", u"ignorer"}) {
        auto *button = new QRadioButton(translated(caption), verbs);
        m_verbs->addButton(button, id++);
        verbsLayout->addWidget(button);
    }

    auto *thresholds = new QGroupBox(translated(u"Seuils de fréquence"), page);
    auto *thresholdsLayout = new QGridLayout(thresholds);
    int k = 0;
    for (const char16_t *caption : {u"unitermes", u"termes composés de 2 mots", u"termes composés de 3 mots",
                                    u"termes composés de 4 mots"}) {
        m_thresholds[k] = new QSpinBox(thresholds);
        m_thresholds[k]->setRange(0, 100000);   // below 0 is not accepted: 0 turns the size off
        thresholdsLayout->addWidget(new QLabel(translated(caption), thresholds), k, 0);
        thresholdsLayout->addWidget(m_thresholds[k], k, 1);
        ++k;
    }
    // The empty third column takes the spare width, so the labels and spin boxes stay on the left.
    thresholdsLayout->setColumnStretch(2, 1);

    m_extractButton = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), translated(u"extraire la terminologie"), page);
    m_extractButton->setObjectName(QStringLiteral("ButtonExtraire"));
    m_extractButton->setMinimumHeight(32);
    connect(m_extractButton, &QPushButton::clicked, this, [this] { runExtraction(); });

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(verbs);
    left->addStretch();
    columns->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(thresholds);
    right->addStretch();
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_extractionField);
    layout->addLayout(columns);
    layout->addWidget(m_extractButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // The controls start from TExtractionSettings' defaults. The constructor then replaces the
    // thresholds with the saved ones.
    setExtractionSettings(TExtractionSettings());
    return page;
}

TExtractionSettings TFormAnnotate::extractionSettings() const
{
    TExtractionSettings settings;
    settings.field = workingField();
    settings.unitermes = m_unitermes->isChecked();
    settings.stopWords = m_stopWords->isChecked();
    settings.removeDigits = m_digits->isChecked();
    settings.properNouns = m_properNouns->isChecked();
    // With no verb button checked, checkedId is -1 and the first choice, 0, is used.
    settings.verbs = TVerbChoice(std::max(0, m_verbs->checkedId()));
    for (int k = 0; k < 4; ++k)
        settings.thresholds[k] = m_thresholds[k]->value();
    return settings;
}

void TFormAnnotate::setExtractionSettings(const TExtractionSettings &settings)
{
    // An empty field leaves the current choice as it is.
    if (!settings.field.isEmpty())
        chooseField(settings.field);
    m_unitermes->setChecked(settings.unitermes);
    m_stopWords->setChecked(settings.stopWords);
    m_digits->setChecked(settings.removeDigits);
    m_properNouns->setChecked(settings.properNouns);
    m_verbs->button(int(settings.verbs))->setChecked(true);
    for (int k = 0; k < 4; ++k)
        m_thresholds[k]->setValue(settings.thresholds[k]);
}

int TFormAnnotate::runExtraction()
{
    const TExtractionSettings settings = extractionSettings();
    // The extraction replaces the candidates that unsaved workbench changes would write back.
    if (m_busy || settings.field.isEmpty() || !offerWorkbenchSave())
        return 1;
    startProgress(translated(u"Extraction de la terminologie"));
    // Only the first step starts as running. The engine starts the others, and StepAddingProgress
    // adds any step it names that is not listed here.
    m_progress->addStep(QStringLiteral("lex"), translated(u"Lecture des lexiques"), TProgres::Running);
    m_progress->addStep(QStringLiteral("fmt"), translated(u"Formatage du fichier de travail"));
    m_progress->addStep(QStringLiteral("ext"), translated(u"Extraction des termes"));
    StepAddingProgress stepAdding(*m_progress);
    BackgroundRun background(*m_progress, *m_messages);
    background.reportThrough(stepAdding);
    // Own message boxes carry the check box that silences the warning for the rest of the run.
    const EmptyFieldWarning warnHere = [this](const QString &warning) {
        // With a sink from the caller, the warning goes through that sink and is never silenced.
        if (!m_ownMessages) {
            m_messages->message(UserMessages::Kind::Warning, warning);
            return false;
        }
        // The progress window stays aside while the box is open, so the box is not hidden behind
        // it.
        TProgressAside aside(m_progressWindow);
        QMessageBox box(QMessageBox::Warning, translated(u"Avertissement"), warning, QMessageBox::Ok, this);
        auto *silence = new QCheckBox(translated(u"Ne plus afficher cet avertissement pendant cette extraction"), &box);
        box.setCheckBox(silence);
        box.exec();
        // True asks the engine to stop this warning for the rest of the extraction.
        return silence->isChecked();
    };
    const EmptyFieldWarning warn = [&](const QString &warning) {
        // The engine calls warn on its worker thread. The box is shown on the interface thread and
        // its answer is returned to the worker.
        return background.onInterfaceThread([&] { return warnHere(warning); });
    };
    const int result = background.run([&](ProgressSink &progress, UserMessages &messages) {
        // A result of 0 means success, as the checks below rely on.
        return runExtractionCommand(m_project, m_corpusPath, settings, progress, messages, warn);
    });
    // Progress ends before the question, so m_busy is already false when openWorkbench checks it.
    endProgress();
    // The corpus now has its image file: the dashboard lists it among the corpora to annotate.
    if (result == 0)
        emit terminologyExtracted(m_corpusPath);
    if (result == 0
        && m_messages->ask(translated(u"L'extraction de la terminologie est achevée. Voulez-vous maintenant passer à la "
                                      u"création / mise à jour des lexiques de travail ?"),
                           true)) {
        // The build group is shown before opening, since openWorkbench does not show it itself.
        setNavItemShown(NavBuildGroup, true);
        openWorkbench();
    }
    return result;
}

// Progress window --------------------------------------------------------------------------

void TFormAnnotate::startProgress(const QString &title)
{
    // m_busy is set first, so navigation, openCorpus, the long tasks and closing all refuse to
    // start while the progress window runs.
    m_busy = true;
    m_progressWindow->start(title);
}

void TFormAnnotate::endProgress()
{
    m_progressWindow->finish();
    // m_busy is cleared only after the window has finished.
    m_busy = false;
}

// Workbench and documents ------------------------------------------------------------------

QWidget *TFormAnnotate::createCorpusPage()
{
    auto *page = new QWidget(this);
    m_corpusGrid = createGrid(page);
    m_corpusGrid->setObjectName(QStringLiteral("GrilleCorpus"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_corpusGrid);
    return page;
}

bool TFormAnnotate::openWorkbench()
{
    // Opening again reloads the lists from the lexicons: unsaved changes are offered first.
    if (m_busy || m_mode != TerminologyMode || !offerWorkbenchSave())
        return false;
    // The field is chosen before progress starts, since choosing it may ask the user.
    const QString field = retrievalField();
    startProgress(translated(u"Chargement des lexiques..."));
    m_progress->addStep(QStringLiteral("lex"), translated(u"Chargement des lexiques..."), TProgres::Running);
    m_progress->addStep(QStringLiteral("pur1"), translated(u"Purge avec lexique report..."));
    m_progress->addStep(QStringLiteral("pur2"), translated(u"Purge avec lexique référence..."));
    m_progress->addStep(QStringLiteral("img"), translated(u"Lecture de l'image du corpus..."));
    m_progress->addStep(QStringLiteral("xml"), translated(u"Analyse corpus XML..."));
    // The lists and the image are read on a worker thread into a workbench and an image of
    // their own: the window goes on repainting, and Cancel leaves those on show as they were.
    TWorkbench opened;
    TDocumentImage image;
    // whole stays false on a cancel, a failure or a database error, and then nothing on show is
    // replaced.
    bool whole = false;
    try {
        BackgroundRun background(*m_progress, *m_messages);
        whole = background.run([&](ProgressSink &progress, UserMessages &messages) {
            if (!opened.open(m_project.folderLexiques, corpusKeyOf(m_corpusPath), progress, messages))
                return false;
            progress.stepStarted(QStringLiteral("img"));
            progress.status(translateText(QStringLiteral("Lecture de l'image du corpus...")));
            // The image is read for the retrieval field, the field that lookUp searches later.
            readImage(m_project.folderLexiques, imageFileName(corpusKeyOf(m_corpusPath), field), image, progress);
            progress.stepDone(QStringLiteral("img"));
            // A cancel during the image read leaves whole false, so neither the workbench nor the
            // image is swapped in.
            if (progress.cancelRequested())
                return false;
            // Past the last stop: the document view takes the corpus (it is not in use now).
            progress.stepStarted(QStringLiteral("xml"));
            progress.status(translateText(QStringLiteral("Analyse corpus XML...")));
            m_documentView->indexCorpus(m_corpusPath);
            return true;
        });
    } catch (const SqliteError &error) {
        // A SqliteError thrown out of the run is reported as an error, and whole stays false.
        m_messages->message(UserMessages::Kind::Error, error.message());
    }
    if (whole) {
        // Only after a whole run are the results moved in: first the workbench, then the image,
        // then the view is cleared and the corpus grid filled.
        m_workbench->showWorkbench(std::move(opened), m_project.folderLog);
        documentImage() = std::move(image);
        m_documentView->clearShown();
        fillCorpusGrid(m_corpusGrid, m_corpusPath, kCorpusGridDocuments, [](const QString &) { return true; });
        // The last step is marked done here, on the interface thread, once the grid is filled.
        m_progress->stepDone(QStringLiteral("xml"));
    }
    endProgress();
    if (!whole)
        return false;
    // The retrieval field is set only after a successful open.
    m_workbench->setRetrievalField(field);
    showWorkbenchItems(true);
    showPage(WorkbenchPage);
    selectNavItemOfPage();
    return true;
}

// The field whose image finds the documents of a group: the working field when it was just
// extracted, the only field that is not an index field, or the user's choice among them (a
// field that has an image file comes first).
QString TFormAnnotate::retrievalField()
{
    // The candidates come from annotatableFields over the corpus's fields.
    const QStringList fields = annotatableFields(m_fields);
    if (fields.contains(workingField()))
        return workingField();
    // A single candidate is returned directly; with none, value gives an empty string.
    if (fields.size() <= 1)
        return fields.value(0);
    const QString key = corpusKeyOf(m_corpusPath);
    int preselected = 0;
    // The loop runs backwards, so the lowest index with an image file wins. Fields a, b and c,
    // with images for b and c, preselect b.
    for (int f = int(fields.size()) - 1; f >= 0; --f)
        if (QFileInfo::exists(m_project.folderLexiques + imageFileName(key, fields[f])))
            preselected = f;
    // Without message boxes of its own, the window shows no dialog and uses the preselected field.
    if (!m_ownMessages)
        return fields[preselected];
    // The question is also the dialog's text: a window manager cuts long titles.
    QInputDialog dialog(this);
    const QString question = translated(u"Champ pour retour sur documents");
    dialog.setWindowTitle(question);
    dialog.setLabelText(question);
    dialog.setComboBoxItems(fields);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(fields[preselected]);
    keepTitleWhole(dialog);
    // Cancel also gives the preselected field, so the user can only pick among the candidates.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : fields[preselected];
}

void TFormAnnotate::showDocumentsOf(const TGroupe &group)
{
    // The back key is read from the workbench settings at each lookup, so a key changed there
    // applies from the next lookup.
    m_documentView->setBackKey(m_workbench->settings().kdoc);
    // When nothing matches, lookUp has already told the user, and the page stays where it was.
    if (m_documentView->lookUp(group)) {
        setNavItemShown(NavDocuments, true);
        showPage(DocumentsPage);
    }
}

void TFormAnnotate::releaseCorpus()
{
    m_documentView->closeCorpus();
    // Clearing the image means lookups find nothing until openWorkbench reads it again.
    documentImage().clear();
}

// Annotation -------------------------------------------------------------------------------

QWidget *TFormAnnotate::createResultPage()
{
    auto *page = new QWidget(this);
    m_resultTitle = pageTitle(page);
    m_resultTitle->setText(translated(u"Résultat"));
    m_resultGrid = createGrid(page);
    m_resultGrid->setObjectName(QStringLiteral("GrilleResultat"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_resultTitle);
    layout->addWidget(m_resultGrid, 1);
    return page;
}

QString TFormAnnotate::resultTitle() const
{
    return m_resultTitle->text();
}

TAnnotationOutcome TFormAnnotate::runAnnotation()
{
    // The call is refused, with an empty outcome, while busy or outside annotation mode.
    if (m_busy || m_mode != AnnotationMode)
        return {};
    // The result page is shown first, so it is on show when the grid fills after the run.
    showPage(ResultPage);
    // A chooser set by the caller replaces the field dialog.
    const TAnnotationFieldChooser chooser = m_fieldChooser ? m_fieldChooser : [this](const QStringList &fields)
        -> std::optional<TAnnotationFieldChoice> {
        TFieldSelectionDialog dialog(fields, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.choice();
    };
    startProgress(translated(u"Annotation du corpus"));
    const std::pair<const char16_t *, const char16_t *> steps[] = {
        {u"lexval", u"Chargement des lexiques"}, {u"read", u"Lecture corpus XML"},
        {u"img", u"Lecture fichier \"image\""},   {u"prepa", u"Préparation de l'annotation"},
        {u"lexiq", u"Chargement des lexiques"},   {u"index", u"Annotation..."},
        {u"fin", u"Finalisation"}};
    // Every step is added as waiting; the engine starts them, and StepAddingProgress adds any
    // others it names.
    for (const auto &[key, label] : steps)
        m_progress->addStep(QString::fromUtf16(key), translated(label));
    StepAddingProgress stepAdding(*m_progress);
    BackgroundRun background(*m_progress, *m_messages);
    background.reportThrough(stepAdding);
    // The field dialog must not hide behind the progress window, which stays in front.
    const TAnnotationFieldChooser chooseField = [&](const QStringList &fields) {
        // The engine asks for the field from its worker thread. The chooser runs on the interface
        // thread, and its answer is returned to the worker.
        return background.onInterfaceThread([&] {
            TProgressAside aside(m_progressWindow);
            return chooser(fields);
        });
    };
    const TAnnotationOutcome outcome = background.run([&](ProgressSink &progress, UserMessages &messages) {
        return runAnnotationCommand(m_project, m_corpusPath, chooseField, progress, messages);
    });
    // The signal and the result items do not depend on the outcome.
    emit corpusAnnotated(m_corpusPath);
    setNavItemShown(NavResult, true);
    setNavItemShown(NavExport, true);
    setNavItemShown(NavAnnotationLogbook, true);
    // Only fields whose name contains index_ appear in the result grid.
    fillCorpusGrid(m_resultGrid, m_corpusPath, kResultGridDocuments,
                   [](const QString &field) { return field.contains(QLatin1String("index_")); });
    // Progress ends after the grid is filled, so m_busy covers the whole refresh.
    endProgress();
    return outcome;
}

// Window -----------------------------------------------------------------------------------

// The extraction thresholds and the workbench's keys and font, kept when the window closes.
void TFormAnnotate::storeSettings()
{
    std::array<int, 4> thresholds{};
    for (int k = 0; k < 4; ++k)
        thresholds[k] = m_thresholds[k]->value();
    writeExtractionThresholds(thresholds);
    // The workbench stores its own keys and font.
    m_workbench->storeSettings();
}

void TFormAnnotate::showEvent(QShowEvent *event)
{
    // The saved geometry is applied at the first show only, so later shows keep the window where
    // the user left it.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QMainWindow::showEvent(event);
}

void TFormAnnotate::closeEvent(QCloseEvent *event)
{
    // Operations report to this window while they run: it must outlive them. Unsaved workbench
    // changes are offered first; Cancel keeps the window open.
    if (m_busy || !m_workbench->offerToSave()) {
        event->ignore();
        return;
    }
    // The workbench closes only after the save offer has been accepted.
    m_workbench->closeWorkbench();
    storeSettings();
    releaseCorpus();
    // Geometry is stored only for a normal window, so a maximized or minimized state does not
    // overwrite the saved size.
    if (!isMaximized() && !isMinimized())
        storeForm(this, m_windowState);
    QMainWindow::closeEvent(event);
}
