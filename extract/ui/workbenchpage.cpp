/*
 * The workbench page shows three panes over one TWorkbench held in m_bench: the extracted work
 * list, the search list, and the report tree of preferential terms with their synonyms. Both list
 * models read m_bench, and every action changes it. Input from keys routed through the event
 * filter, header clicks, menus and dialogs ends in a method that changes m_bench and then calls
 * refresh, which reloads both models, the captions and the report tree. Rows pass between the
 * views and m_bench as engine rows, which the models map to and from their own rows. While a
 * report search is active (m_reportFiltered), refresh runs it again so the tree stays filtered.
 */
#include "extract/ui/workbenchpage.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/titledquestion.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"
#include "extract/groupstore.h"
#include "extract/ui/bulkpanel.h"
#include "extract/ui/formcombinaisons.h"
#include "extract/ui/grouplistmodel.h"
#include "extract/ui/lexiconmenu.h"
#include "extract/ui/reporttree.h"
#include "extract/ui/virtualkeys.h"

namespace {

// Data roles on every report tree item: the entry index, and the synonym index, which is -1 on the
// preferential term itself. selectedReportNode reads them back into a TReportNode.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kSynonymRole = Qt::UserRole + 1;
// The longest note annotateGroup keeps; longer text is cut to this length as it is typed.
constexpr int kMaxNoteLength = 255;

} // namespace

// m_settings is read once here. chooseKeys and chooseFont change it in memory, and storeSettings
// writes it back.
TWorkbenchPage::TWorkbenchPage(UserMessages &messages, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_settings(readWorkbenchSettings())
{
    // The lists and buttons are named for the tests that drive the page as a user does.
    setObjectName(QStringLiteral("PageAtelier"));
    // Both models read m_bench directly, so reloading them after a change to m_bench is enough to
    // show it. They must exist before the panes that hand them to their views.
    m_workModel = new TGroupListModel(m_bench, TWorkbench::List::Work, this);
    m_searchModel = new TGroupListModel(m_bench, TWorkbench::List::Search, this);

    auto *panes = new QSplitter(this);
    panes->addWidget(createWorkPane());
    panes->addWidget(createSearchPane());
    panes->addWidget(createReportPane());
    // The stretch factors 5, 3 and 4 share the width between the work, search and report panes;
    // with collapsing off, no pane can be dragged down to nothing.
    panes->setStretchFactor(0, 5);
    panes->setStretchFactor(1, 3);
    panes->setStretchFactor(2, 4);
    panes->setChildrenCollapsible(false);

    // Rich text, because updateLegend puts HTML marks in it.
    m_legend = new QLabel(this);
    m_legend->setTextFormat(Qt::RichText);
    m_legend->setWordWrap(true);
    m_retrieval = new QLabel(this);
    // Created before the toolbar, whose mass-sorting button is connected to this panel's
    // visibility, and before the first refresh, which calls its updateCount.
    m_bulk = new TBulkPanel(m_bench, this);
    m_bulk->hide();
    // A change made from the bulk panel redraws the whole page, and the rows it picks become the
    // work list's selection.
    connect(m_bulk, &TBulkPanel::listsChanged, this, [this] { refresh(); });
    connect(m_bulk, &TBulkPanel::rowsToSelect, this, [this](const QList<int> &rows) { selectRows(Source::Work, rows); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createToolbar());
    layout->addWidget(m_legend);
    layout->addWidget(panes, 1);
    layout->addWidget(m_bulk);
    layout->addWidget(m_retrieval);
    // The font comes before refresh, which sizes the occurrence column from the work view's font
    // metrics.
    applyFont();
    updateLegend();
    refresh();
}

TWorkbenchPage::~TWorkbenchPage() = default;

// Building ---------------------------------------------------------------------------------

namespace {

// A tool bar that folds to its icons, and back, at a click on its free area; it also folds by
// itself while its captions do not fit its width. A folded button keeps its caption as its hint.
class FoldingBar : public QWidget
{
public:
    using QWidget::QWidget;
    // Keeps each button with its caption so showFolded can clear and restore it. Clearing
    // m_captionsWidth makes the next check measure again with the new button. The bar must already
    // have a layout.
    void addButton(QPushButton *button)
    {
        m_captions.append({button, button->text()});
        layout()->addWidget(button);
        m_captionsWidth = 0;
    }

protected:
    // Only clicks that reach the bar itself, not a button, turn the user's folding on or off.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_foldedByUser = !m_foldedByUser;
        showFolded(shouldFold());
        QWidget::mousePressEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        showFolded(shouldFold());
    }

private:
    // Folds when the user asked for it, or when the bar is narrower than its width with every
    // caption shown.
    bool shouldFold()
    {
        return m_foldedByUser || width() < captionsWidth();
    }
    // The width the bar needs with every caption shown, measured once with the captions on.
    int captionsWidth()
    {
        // The measure needs the captions on, so the current fold state is saved and put back
        // afterwards. Invalidating the layout keeps sizeHint from returning a size cached while
        // folded. For a folded bar: captions restored, width measured, captions cleared again.
        if (m_captionsWidth == 0) {
            const bool folded = m_folded;
            showFolded(false);
            layout()->invalidate();
            m_captionsWidth = layout()->sizeHint().width();
            showFolded(folded);
        }
        return m_captionsWidth;
    }
    void showFolded(bool folded)
    {
        // An unchanged state returns at once, so resize events do not rewrite every button's text.
        if (folded == m_folded)
            return;
        m_folded = folded;
        for (const auto &[button, caption] : std::as_const(m_captions)) {
            button->setText(m_folded ? QString() : caption);
            // The tooltip is touched only when it is empty or equals the caption, so a hint given
            // in createToolbar survives folding. A button without a hint shows its caption as
            // tooltip while folded and loses it when unfolded.
            if (button->toolTip().isEmpty() || button->toolTip() == caption)
                button->setToolTip(m_folded ? caption : QString());
        }
    }

    QList<std::pair<QPushButton *, QString>> m_captions;
    bool m_foldedByUser = false;
    bool m_folded = false;
    int m_captionsWidth = 0;   // 0: not measured yet
};

} // namespace

// The layout is set on the bar before any button is added, since FoldingBar::addButton adds to it.
QWidget *TWorkbenchPage::createToolbar()
{
    auto *bar = new FoldingBar(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each button gets a standard icon and a translated caption; the optional hint becomes a
    // tooltip that folding leaves in place.
    const auto button = [&](const char16_t *caption, QStyle::StandardPixmap icon, const char16_t *hint = nullptr) {
        auto *b = new QPushButton(style()->standardIcon(icon), translated(caption), bar);
        if (hint)
            b->setToolTip(translated(hint));
        bar->addButton(b);
        return b;
    };
    m_save = button(u"lexiques", QStyle::SP_DialogSaveButton, u"Sauvegarder les lexiques");
    m_save->setObjectName(QStringLiteral("ButtonLexiques"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bar->addButton(createLexiconMenuButton(*this, m_messages, [this] { showStatus(); }, bar));
    connect(button(u"touches", QStyle::SP_DialogResetButton), &QPushButton::clicked, this, [this] { chooseKeys(); });
    connect(button(u"fonte", QStyle::SP_FileDialogDetailedView, u"choisir la fonte de caractères des 3 listes de travail"),
            &QPushButton::clicked, this, [this] { chooseFont(); });
    connect(button(u"importe liste", QStyle::SP_DialogOpenButton,
                   u"importer depuis un fichier texte une liste de groupes comme groupes validés"),
            &QPushButton::clicked, this, [this] { chooseListToImport(false); });

    QPushButton *exports = button(u"lex. report", QStyle::SP_DialogSaveButton, u"exporter vers un fichier texte les différents lexiques");
    auto *menu = new QMenu(exports);
    // Each export kind gets a submenu with one entry writing a file and one copying to the
    // clipboard; both call exportLexicon with the same kind.
    const auto exportEntry = [&](const char16_t *caption, TLexiconExport kind, const char16_t *fileCaption,
                                 const char16_t *clipboardCaption) {
        QMenu *sub = menu->addMenu(translated(caption));
        connect(sub->addAction(translated(fileCaption)), &QAction::triggered, this, [this, kind] { exportLexicon(kind, false); });
        connect(sub->addAction(translated(clipboardCaption)), &QAction::triggered, this, [this, kind] { exportLexicon(kind, true); });
    };
    exportEntry(u"exporter le lexique de référence", TLexiconExport::Reference, u"fichier liste", u"presse-papiers");
    exportEntry(u"exporte la sélection", TLexiconExport::Selection, u"fichier liste", u"presse-papiers");
    exportEntry(u"exporter le lexique de report", TLexiconExport::Report, u"texte tabulé", u"presse-papier");
    exports->setMenu(menu);
    QPushButton *bulk = button(u"tri en masse", QStyle::SP_FileDialogListView,
                               u"valider, marquer vus ou supprimer d'un coup les candidats choisis par taille, fréquence et texte");
    // Checkable so its state drives the bulk panel's visibility; the panel starts hidden, matching
    // the unchecked button.
    bulk->setCheckable(true);
    connect(bulk, &QPushButton::toggled, m_bulk, &QWidget::setVisible);
    connect(button(u"combinaisons", QStyle::SP_FileDialogContentsView, u"analyse des combinaisons des groupes"),
            &QPushButton::clicked, this, [this] { showCombinations(); });
    // The stretch pushes the help button to the right end. The help button is not added through
    // addButton, so folding leaves it alone.
    layout->addStretch();
    auto *help = new QToolButton(bar);
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setIconSize(QSize(20, 20));
    help->setAutoRaise(true);
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(240, this); });
    layout->addWidget(help);
    return bar;
}

// Shared setup for both lists: whole-row extended selection, no editing, and fixed row heights
// that applyFont sets. The page filters the view's events, so action keys reach eventFilter.
QTableView *TWorkbenchPage::createListView(TGroupListModel *model)
{
    auto *view = new QTableView(this);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A custom menu policy makes the view emit customContextMenuRequested, which each pane
    // connects to showContextMenu.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    return view;
}

QWidget *TWorkbenchPage::createWorkPane()
{
    auto *pane = new QWidget(this);
    m_workTitle = new QLabel(pane);
    QFont bold = m_workTitle->font();
    bold.setBold(true);
    m_workTitle->setFont(bold);
    m_workView = createListView(m_workModel);
    m_workView->setObjectName(QStringLiteral("ListeTravail"));
    m_workView->horizontalHeader()->setSectionsClickable(true);
    m_workView->horizontalHeader()->setSortIndicatorShown(true);
    // Sections 0, 1 and 2 map to the Taille, Occ and Groupe columns, and m_bench sorts the list,
    // not the view. For example, a first click on section 1 sorts ascending, a second click on it
    // finds it ascending and sorts descending, and a click on another section starts ascending
    // again.
    connect(m_workView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Each click on a header turns the order round.
        static const TWorkbench::Column columns[] = {TWorkbench::Column::Taille, TWorkbench::Column::Occ,
                                                     TWorkbench::Column::Groupe};
        QHeaderView *header = m_workView->horizontalHeader();
        const bool ascending = !(header->sortIndicatorSection() == section && header->sortIndicatorOrder() == Qt::AscendingOrder);
        m_bench.sortWorkList(columns[section], ascending);
        header->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        refresh();
    });
    connect(m_workView, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { showContextMenu(Source::Work, at); });
    connect(m_workView, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view row is mapped to an engine row, and a negative result does nothing. Otherwise
        // the group's text becomes the search text and is searched at once.
        const int row = m_workModel->engineRow(index.row());
        if (row < 0)
            return;
        const QString text = groupText(m_bench.workList()[row]);
        m_searchBox->setEditText(text);
        search(text);
    });

    m_filterBox = new QComboBox(pane);
    m_filterBox->setObjectName(QStringLiteral("ComboFiltre"));
    // The activated index is cast straight to TWorkFilter, and setFilter casts it back, so the
    // item order must be the enum order.
    for (const char16_t *caption : {u"tous", u"validés", u"vus", u"ni validés ni vus", u"annotés"})
        m_filterBox->addItem(translated(caption));
    connect(m_filterBox, &QComboBox::activated, this, [this](int index) { setFilter(TWorkFilter(index)); });
    m_filterLabel = new QLabel(pane);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_filterBox);
    filterRow->addWidget(m_filterLabel, 1);

    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *title = new QLabel(translated(u"Lexique extrait"), pane);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(m_workTitle);
    layout->addWidget(m_workView, 1);
    layout->addLayout(filterRow);
    return pane;
}

QWidget *TWorkbenchPage::createSearchPane()
{
    auto *pane = new QWidget(this);
    m_searchBox = new QComboBox(pane);
    m_searchBox->setObjectName(QStringLiteral("ComboRecherche"));
    m_searchBox->setEditable(true);
    // With NoInsert the combo adds nothing on Enter by itself; the returnPressed handler puts the
    // text at the top of the history only when it is not empty and not already there.
    m_searchBox->setInsertPolicy(QComboBox::NoInsert);
    m_searchBox->lineEdit()->setPlaceholderText(translated(u"rechercher"));
    // Every edit searches at once, Enter also keeps the text in the history, and picking a history
    // entry searches for it.
    connect(m_searchBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { search(text); });
    connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString text = m_searchBox->currentText();
        if (!text.isEmpty() && m_searchBox->findText(text) < 0)
            m_searchBox->insertItem(0, text);
        search(text);
    });
    connect(m_searchBox, &QComboBox::textActivated, this, [this](const QString &text) { search(text); });
    // The line edit is watched for focus-in, so eventFilter selects its text.
    m_searchBox->lineEdit()->installEventFilter(this);

    m_searchModes = new QButtonGroup(this);
    auto *modes = new QHBoxLayout;
    int id = 0;
    // Button ids 0 and 1 are cast straight to TSearchMode on a click, so their order is the enum
    // order.
    for (const char16_t *caption : {u"sous-chaîne", u"tous termes"}) {
        auto *button = new QRadioButton(translated(caption), pane);
        m_searchModes->addButton(button, id++);
        modes->addWidget(button);
    }
    modes->addStretch();
    // The first mode starts checked, so checkedId has a value when search reads it; search's
    // max(0, ...) still turns -1 into mode 0.
    m_searchModes->button(0)->setChecked(true);
    connect(m_searchModes, &QButtonGroup::idClicked, this, [this](int mode) { setSearchMode(TSearchMode(mode)); });

    m_searchLabel = new QLabel(pane);
    m_searchView = createListView(m_searchModel);
    m_searchView->setObjectName(QStringLiteral("ListeRecherche"));
    connect(m_searchView, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &at) { showContextMenu(Source::Search, at); });

    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_searchBox);
    layout->addLayout(modes);
    layout->addWidget(m_searchView, 1);
    layout->addWidget(m_searchLabel);
    return pane;
}

QWidget *TWorkbenchPage::createReportPane()
{
    auto *pane = new QWidget(this);
    auto *title = new QLabel(translated(u"Lexique de report"), pane);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_reportLabel = new QLabel(pane);
    // Single selection, since report actions act on one node, the one selectedReportNode returns.
    m_reportTree = newReportTree(pane);
    m_reportTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys pressed in the tree reach eventFilter as Source::Report.
    m_reportTree->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](QStyle::StandardPixmap icon, const char16_t *hint) {
        auto *b = new QPushButton(style()->standardIcon(icon), QString(), pane);
        b->setToolTip(translated(hint));
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStyle::SP_FileDialogNewFolder, u"nouveau terme de report"), &QPushButton::clicked, this,
            [this] { askNewPreferentialTerm(); });
    connect(button(QStyle::SP_ToolBarVerticalExtensionButton, u"tout déplier"), &QPushButton::clicked, m_reportTree,
            &QTreeWidget::expandAll);
    connect(button(QStyle::SP_ToolBarHorizontalExtensionButton, u"tout replier"), &QPushButton::clicked, m_reportTree,
            &QTreeWidget::collapseAll);
    connect(button(QStyle::SP_DialogApplyButton, u"vérifier l'intégrité du lexique de report"), &QPushButton::clicked, this,
            [this] { showReportIntegrity(m_bench.report(), this); });
    // Kept so that refresh, search and showWholeReport can enable it only while the tree is
    // filtered.
    m_refreshReport = button(QStyle::SP_BrowserReload, u"montrer tout le lexique de report");
    connect(m_refreshReport, &QPushButton::clicked, this, [this] { showWholeReport(); });
    connect(button(QStyle::SP_DialogOpenButton,
                   u"importer depuis un fichier textuel (avec tabulations) une liste de termes pour le lexique de report"),
            &QPushButton::clicked, this, [this] { chooseListToImport(true); });
    buttons->addStretch();
    connect(button(QStyle::SP_MessageBoxQuestion, u"aide"), &QPushButton::clicked, this, [this] { showHelpTopic(241, this); });

    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(title);
    layout->addWidget(m_reportLabel);
    layout->addWidget(m_reportTree, 1);
    layout->addLayout(buttons);
    return pane;
}

// Settings, combinations, status ------------------------------------------------------------

void TWorkbenchPage::setRetrievalField(const QString &field)
{
    // An empty field clears the label; otherwise the translated sentence names the field.
    m_retrieval->setText(field.isEmpty() ? QString()
                                         : translateFormat(QStringLiteral("\"%s\" est le champ utilisé pour retrouver les documents"), field));
}

// Writes m_settings; key and font choices stay in memory until this is called.
void TWorkbenchPage::storeSettings()
{
    writeWorkbenchSettings(m_settings);
}

// Returns null when no corpus path is set; otherwise whatever showFor returns.
TFormAnnotateCombinaisons *TWorkbenchPage::showCombinations()
{
    if (m_corpusPath.isEmpty())
        return nullptr;
    return TFormAnnotateCombinaisons::showFor(this, m_corpusPath, m_dialogFolder, m_messages);
}

// Nothing happens without a lexicon folder, and a database error becomes an error message instead
// of leaving this method.
void TWorkbenchPage::showStatus()
{
    if (m_bench.lexiconFolder().isEmpty())
        return;
    try {
        m_messages.message(UserMessages::Kind::Information, lexiconStatus(m_bench.lexiconFolder()));
    } catch (const SqliteError &error) {
        m_messages.message(UserMessages::Kind::Error, error.message());
    }
}

// Captions and lists -----------------------------------------------------------------------

QString TWorkbenchPage::workTitle() const { return m_workTitle->text(); }
QString TWorkbenchPage::filterLabel() const { return m_filterLabel->text(); }
QString TWorkbenchPage::searchLabel() const { return m_searchLabel->text(); }
QString TWorkbenchPage::reportLabel() const { return m_reportLabel->text(); }
QString TWorkbenchPage::retrievalLabel() const { return m_retrieval->text(); }

// Redraws the whole page from m_bench: both models, column widths, captions, the save button and
// the report tree.
void TWorkbenchPage::refresh()
{
    // Searching again refills the search list, so it comes before the lists are shown.
    std::optional<TReportSearch> shown;
    if (m_reportFiltered)
        shown = m_bench.search(m_bench.searchText(), m_bench.searchMode());
    m_workModel->reload(m_filter);
    m_searchModel->reload(TWorkFilter::Tous);
    // The size column fits its contents, and the occurrence column gets the width of six digits
    // plus 22 pixels. The search list copies both widths so its columns line up with the work
    // list.
    m_workView->resizeColumnToContents(TGroupListModel::ColumnTaille);
    m_workView->setColumnWidth(TGroupListModel::ColumnOcc, m_workView->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 22);
    m_searchView->setColumnWidth(TGroupListModel::ColumnTaille, m_workView->columnWidth(TGroupListModel::ColumnTaille));
    m_searchView->setColumnWidth(TGroupListModel::ColumnOcc, m_workView->columnWidth(TGroupListModel::ColumnOcc));
    m_workTitle->setText(m_open ? m_bench.workListTitle() : QString());
    m_filterLabel->setText(m_open ? m_bench.filterLabel(m_filter) : QString());
    m_searchLabel->setText(m_open ? m_bench.searchListLabel() : QString());
    // The save button follows m_bench's modified state, whether a workbench is open or not.
    m_save->setEnabled(m_bench.isModified());
    // The tree is rebuilt first, then the stored search hides nodes in it; without a search the
    // label shows the whole report.
    fillReportTree();
    if (shown)
        applyReportSearch(*shown);
    else
        m_reportLabel->setText(m_open ? m_bench.reportLabel() : QString());
    m_refreshReport->setEnabled(m_reportFiltered);
    m_bulk->updateCount();
}

// Rebuilds the tree from the report, keeping the indices of the expanded top-level entries and the
// selected node, and putting them back afterwards.
void TWorkbenchPage::fillReportTree()
{
    QSet<int> expanded;
    for (int i = 0; i < m_reportTree->topLevelItemCount(); ++i)
        if (m_reportTree->topLevelItem(i)->isExpanded())
            expanded.insert(i);
    const TReportNode selected = selectedReportNode();
    m_reportTree->clear();
    const TLexiqueReport &report = m_bench.report();
    for (int e = 0; e < report.size(); ++e) {
        // The second column holds the synonym count, empty when there are none; an entry with 3
        // synonyms shows a right-aligned "3".
        auto *item = new QTreeWidgetItem(m_reportTree, {groupText(report[e].preferentiel),
                                                        report[e].synonymes.isEmpty() ? QString() : QString::number(report[e].synonymes.size())});
        item->setData(0, kEntryRole, e);
        item->setData(0, kSynonymRole, -1);
        item->setIcon(0, statusIcon(StatusIcon::Imported));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        for (int s = 0; s < report[e].synonymes.size(); ++s) {
            auto *child = new QTreeWidgetItem(item, {groupText(report[e].synonymes[s])});
            child->setData(0, kEntryRole, e);
            child->setData(0, kSynonymRole, s);
        }
    }
    // Indices still match when nothing was added or removed before them; good enough to keep
    // the user's place after a note or a flag change.
    for (int e : std::as_const(expanded))
        if (QTreeWidgetItem *item = m_reportTree->topLevelItem(e))
            item->setExpanded(true);
    // The selection is put back by its indices, so it lands on whichever node now sits there, or
    // on nothing if it is past the end.
    if (selected.isValid())
        selectReportNode(selected);
}

// Hides what the search left out and expands each entry it shows. An index the search has no value
// for reads as false, so its node is hidden.
void TWorkbenchPage::applyReportSearch(const TReportSearch &shown)
{
    for (int e = 0; e < m_reportTree->topLevelItemCount(); ++e) {
        QTreeWidgetItem *item = m_reportTree->topLevelItem(e);
        const bool entryShown = shown.entryShown.value(e);
        item->setHidden(!entryShown);
        item->setExpanded(entryShown);
        for (int s = 0; s < item->childCount(); ++s)
            item->child(s)->setHidden(!shown.synonymShown.value(e).value(s));
    }
    m_reportLabel->setText(shown.label());
}

// Shows every node without rebuilding the tree and ends the filtered state, so that refresh stops
// running the search again; expanded entries stay expanded.
void TWorkbenchPage::showWholeReport()
{
    m_reportFiltered = false;
    for (int e = 0; e < m_reportTree->topLevelItemCount(); ++e) {
        QTreeWidgetItem *item = m_reportTree->topLevelItem(e);
        item->setHidden(false);
        for (int s = 0; s < item->childCount(); ++s)
            item->child(s)->setHidden(false);
    }
    m_reportLabel->setText(m_bench.reportLabel());
    m_refreshReport->setEnabled(false);
}

void TWorkbenchPage::setFilter(TWorkFilter filter)
{
    m_filter = filter;
    // Keeps the combo in step when the filter is set from code rather than from the combo.
    m_filterBox->setCurrentIndex(int(filter));
    refresh();
}

// Searches m_bench for the text in the checked mode; an empty result changes nothing. Otherwise
// the search list and tree are updated, and the filtered state is kept, so each later refresh
// repeats the search with the text and mode m_bench stores.
void TWorkbenchPage::search(const QString &text)
{
    if (!m_open)
        return;
    const std::optional<TReportSearch> shown = m_bench.search(text, TSearchMode(std::max(0, m_searchModes->checkedId())));
    if (!shown)
        return;
    m_reportFiltered = true;
    m_searchModel->reload(TWorkFilter::Tous);
    m_searchLabel->setText(m_bench.searchListLabel());
    applyReportSearch(*shown);
    m_refreshReport->setEnabled(true);
}

void TWorkbenchPage::setSearchMode(TSearchMode mode)
{
    // Checks the mode's button when the call does not come from a click, then searches the current
    // text again under that mode.
    m_searchModes->button(int(mode))->setChecked(true);
    search(m_searchBox->currentText());
}

// Selections -------------------------------------------------------------------------------

TWorkbench::List TWorkbenchPage::listOf(Source source) const
{
    // Source::Report also gives the work list; runAction handles the report before it asks.
    return source == Source::Search ? TWorkbench::List::Search : TWorkbench::List::Work;
}

// The engine rows of the selected view rows in ascending order, so rows.first() is always the
// lowest engine row.
QList<int> TWorkbenchPage::selectedRows(Source source) const
{
    const QTableView *view = source == Source::Search ? m_searchView : m_workView;
    const auto *model = source == Source::Search ? m_searchModel : m_workModel;
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << model->engineRow(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selects the view rows whose engine rows were asked for and makes the first one asked for
// current. For example, wanted rows shown at view rows 2, 3 and 7 give two ranges, 2 to 3 and 7 to
// 7.
void TWorkbenchPage::selectRows(Source source, const QList<int> &engineRows)
{
    QTableView *view = source == Source::Search ? m_searchView : m_workView;
    const auto *model = source == Source::Search ? m_searchModel : m_workModel;
    // One selection made of runs of rows: row by row, thousands of rows (the bulk panel's
    // choice) would take quadratic time.
    const QSet<int> wanted(engineRows.begin(), engineRows.end());
    QItemSelection selection;
    const int last = model->columnCount() - 1;
    for (int row = 0, count = model->rowCount(); row < count; ++row) {
        if (!wanted.contains(model->engineRow(row)))
            continue;
        // Extends the run while the next view row is also wanted; setting row to end makes the
        // loop go on past the run.
        int end = row;
        while (end + 1 < count && wanted.contains(model->engineRow(end + 1)))
            ++end;
        selection.select(model->index(row, 0), model->index(end, last));
        row = end;
    }
    // ClearAndSelect replaces the previous selection, so an empty list of rows clears it.
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index goes to the first requested row if the model shows it; otherwise to the
    // top of the first range, or nowhere when nothing matched.
    const int first = engineRows.isEmpty() ? -1 : model->modelRow(engineRows.first());
    const QModelIndex current = first >= 0 ? model->index(first, 0)
                                           : selection.isEmpty() ? QModelIndex() : QModelIndex(selection.first().topLeft());
    // Reloading the list forgets the cursor: without it the arrow keys would start again from
    // the first row after every key that changes a group.
    if (current.isValid()) {
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        view->scrollTo(current);
    }
}

// Uses the first selected item's roles; with nothing selected it gives a default TReportNode,
// which callers test with isValid.
TReportNode TWorkbenchPage::selectedReportNode() const
{
    const QList<QTreeWidgetItem *> items = m_reportTree->selectedItems();
    if (items.isEmpty())
        return {};
    return {items.first()->data(0, kEntryRole).toInt(), items.first()->data(0, kSynonymRole).toInt()};
}

QTreeWidgetItem *TWorkbenchPage::reportItem(TReportNode node) const
{
    // A preferential node maps to its top-level item and a synonym to that item's child. An
    // invalid node, or an index past the end, gives null.
    QTreeWidgetItem *item = node.isValid() ? m_reportTree->topLevelItem(node.entry) : nullptr;
    if (item && !node.isPreferential())
        item = item->child(node.synonym);
    return item;
}

void TWorkbenchPage::selectReportNode(TReportNode node)
{
    // Clearing first means a node that no longer exists leaves nothing selected.
    m_reportTree->clearSelection();
    if (QTreeWidgetItem *item = reportItem(node)) {
        item->setSelected(true);
        m_reportTree->setCurrentItem(item);
        m_reportTree->scrollToItem(item);
    }
}

// Actions ----------------------------------------------------------------------------------

bool TWorkbenchPage::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the search box selects its text, so that typing replaces it.
    if (m_searchBox && watched == m_searchBox->lineEdit() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_searchBox->lineEdit(), &QLineEdit::selectAll);
    // Only key presses in the three lists, with a workbench open, become actions. A key bound to
    // an action is consumed so the view never sees it; any other key gets the usual handling.
    if (event->type() == QEvent::KeyPress && m_open) {
        std::optional<Source> source;
        if (watched == m_workView)
            source = Source::Work;
        else if (watched == m_searchView)
            source = Source::Search;
        else if (watched == m_reportTree)
            source = Source::Report;
        const auto action = m_settings.actionForKey(virtualKeyOf(static_cast<QKeyEvent *>(event)));
        if (source && action) {
            runAction(*action, *source);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TWorkbenchPage::runAction(TWorkAction action, Source source)
{
    if (!m_open)
        return;
    // In the report tree only Documents, Delete and Regroup act, on the selected node; other
    // actions, or no selection, do nothing. Documents only sends a request, so it returns without
    // a refresh.
    if (source == Source::Report) {
        const TReportNode node = selectedReportNode();
        if (!node.isValid())
            return;
        const TEntreeReport &entry = m_bench.report()[node.entry];
        switch (action) {
        case TWorkAction::Documents:
            emit documentsRequested(node.isPreferential() ? entry.preferentiel : entry.synonymes[node.synonym]);
            return;
        case TWorkAction::Delete:
            m_bench.deleteReportNode(node, m_messages);
            break;
        case TWorkAction::Regroup:
            m_bench.bringBack(node, m_messages);
            break;
        default:
            return;
        }
        refresh();
        return;
    }

    const TWorkbench::List list = listOf(source);
    const QList<int> rows = selectedRows(source);
    // Search and replace needs no selection and runs only from the work list.
    if (action == TWorkAction::SearchReplace) {
        if (source == Source::Work)
            m_bench.searchAndReplace(m_messages);
        return;
    }
    if (rows.isEmpty())
        return;
    // Delete, the two flag toggles and Documents act on the selected engine rows; Documents sends
    // only the lowest one.
    switch (action) {
    case TWorkAction::Delete: m_bench.deleteGroups(list, rows); break;
    case TWorkAction::Validate: m_bench.toggleValidated(list, rows); break;
    case TWorkAction::Seen: m_bench.toggleSeen(list, rows); break;
    case TWorkAction::Documents: emit documentsRequested(m_bench.list(list)[rows.first()]); return;
    // The node of the new preferential terms is selected after the rebuild, so the tree shows
    // where they went.
    case TWorkAction::Master: {
        const TReportNode node = m_bench.makePreferentialTerms(list, rows);
        refresh();
        selectReportNode(node);
        return;
    }
    // The synonyms go under the node selected in the tree. If makeSynonyms refuses, nothing is
    // redrawn; otherwise the parent entry is expanded to show them.
    case TWorkAction::Slave: {
        const TReportNode parent = selectedReportNode();
        if (!m_bench.makeSynonyms(list, rows, parent, m_messages))
            return;
        refresh();
        if (QTreeWidgetItem *item = reportItem({parent.entry, -1}))
            item->setExpanded(true);
        return;
    }
    // Regroup acts only in the report tree, and search and replace was handled above.
    case TWorkAction::Regroup:
    case TWorkAction::SearchReplace: return;
    }
    refresh();
    // The rows that stay keep their selection, so that flags can be toggled again at once.
    if (action != TWorkAction::Delete)
        selectRows(source, rows);
}

// No menu without a selection; both entries act on the lowest selected row.
void TWorkbenchPage::showContextMenu(Source source, const QPoint &position)
{
    QTableView *view = source == Source::Search ? m_searchView : m_workView;
    if (selectedRows(source).isEmpty())
        return;
    QMenu menu(this);
    connect(menu.addAction(translated(u"edit")), &QAction::triggered, this, [this, source] { editGroup(source); });
    connect(menu.addAction(translated(u"annote")), &QAction::triggered, this, [this, source] { annotateGroup(source); });
    menu.exec(view->viewport()->mapToGlobal(position));
}

// "Edition mot clef": drops words at either end of the group.
void TWorkbenchPage::editGroup(Source source)
{
    const QList<int> rows = selectedRows(source);
    if (rows.isEmpty())
        return;
    const TWorkbench::List list = listOf(source);
    // The editor starts from the lowest selected row's group. m_bench does not change until OK,
    // when replaceGroup puts the edited group in that row.
    TGroupEditor editor(m_bench.list(list)[rows.first()]);
    QDialog dialog(this);
    dialog.setWindowTitle(translated(u"Edition mot clef"));
    auto *text = new QLabel(&dialog);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    auto *left = new QPushButton(translated(u"gomme gauche"), &dialog);
    auto *right = new QPushButton(translated(u"gomme droite"), &dialog);
    auto *undo = new QPushButton(translated(u"annule gommes"), &dialog);
    // Both erase buttons follow canErase, while undo stays enabled.
    const auto update = [&] {
        text->setText(groupText(editor.group()));
        left->setEnabled(editor.canErase());
        right->setEnabled(editor.canErase());
    };
    connect(left, &QPushButton::clicked, &dialog, [&] { editor.eraseLeft(); update(); });
    connect(right, &QPushButton::clicked, &dialog, [&] { editor.eraseRight(); update(); });
    connect(undo, &QPushButton::clicked, &dialog, [&] { editor.undo(); update(); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *erasers = new QHBoxLayout;
    erasers->addWidget(left);
    erasers->addWidget(right);
    erasers->addWidget(undo);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addLayout(erasers);
    layout->addWidget(buttons);
    // Run once before the dialog opens, so the label and buttons match the starting group.
    update();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_bench.replaceGroup(list, rows.first(), editor.group());
    refresh();
}

// "Annotation": the note of the group, at most 255 characters.
void TWorkbenchPage::annotateGroup(Source source)
{
    const QList<int> rows = selectedRows(source);
    if (rows.isEmpty())
        return;
    const TWorkbench::List list = listOf(source);
    // The group is only read for the label and the starting note; the note reaches m_bench through
    // setNote on OK.
    const TGroupe &group = m_bench.list(list)[rows.first()];
    QDialog dialog(this);
    dialog.setWindowTitle(translated(u"Annotation"));
    auto *label = new QLabel(translateFormat(QStringLiteral("Annotation pour %s"), groupText(group)), &dialog);
    auto *note = new QPlainTextEdit(group.anote, &dialog);
    // Cuts typed or pasted text to the limit and moves the cursor to the end. Setting the text
    // fires textChanged again, but the text then fits, so it stops there.
    connect(note, &QPlainTextEdit::textChanged, &dialog, [note] {
        const QString text = note->toPlainText();
        if (text.size() > kMaxNoteLength) {
            note->setPlainText(text.left(kMaxNoteLength));
            note->moveCursor(QTextCursor::End);
        }
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->addButton(translated(u"Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // Beside the row the note is for.
    QTableView *view = source == Source::Search ? m_searchView : m_workView;
    const QRect rowRect = view->visualRect(view->currentIndex());
    // Opens the dialog 12 pixels to the right of the current row.
    dialog.move(view->viewport()->mapToGlobal(rowRect.topRight() + QPoint(12, 0)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_bench.setNote(list, rows.first(), note->toPlainText());
    refresh();
}

void TWorkbenchPage::askNewPreferentialTerm()
{
    if (!m_open)
        return;
    bool ok = false;
    const QString typed = askTextKeepingTitle(this, translated(u"Création d'un nouveau terme"),
                                              translated(u"Saisissez le nouveau terme:"), QString(), &ok);
    // A cancelled dialog does nothing.
    if (ok)
        newPreferentialTerm(typed);
}

void TWorkbenchPage::newPreferentialTerm(const QString &typed)
{
    // Blank or whitespace-only text is ignored. An invalid node from m_bench means the term was
    // not created, and nothing is redrawn.
    if (!m_open || typed.trimmed().isEmpty())
        return;
    const TReportNode node = m_bench.newPreferentialTerm(typed, m_messages);
    if (!node.isValid())
        return;
    refresh();
    selectReportNode(node);
}

// Term lists in and out ---------------------------------------------------------------------

namespace {

// The preview of a list file: its text in the encoding chosen, read again at each choice.
class TListPreviewDialog : public QDialog
{
public:
    // Keeps the file's bytes so each encoding choice decodes them again.
    TListPreviewDialog(const QString &path, const QByteArray &bytes, bool reportList, UserMessages &messages,
                       QWidget *parent)
        : QDialog(parent), m_bytes(bytes), m_reportList(reportList), m_messages(messages)
    {
        setWindowTitle(translateFormat(QStringLiteral("Importation de %s"), path));
        auto *choiceTitle = new QLabel(translated(u"Choisissez l'encodage et vérifiez l'apparence"), this);
        m_encodings = new QComboBox(this);
        // One item per TListEncoding value up to Utf8, in enum order, so encoding() can cast the
        // combo index straight back.
        for (int e = 0; e <= int(TListEncoding::Utf8); ++e)
            m_encodings->addItem(translateName(listEncodingName(TListEncoding(e))));
        m_text = new QPlainTextEdit(this);
        m_text->setReadOnly(true);
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        m_buttons->addButton(translated(u"Annuler ESC"), QDialogButtonBox::RejectRole);
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_encodings, &QComboBox::currentIndexChanged, this, [this] { showText(); });
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(choiceTitle);
        layout->addWidget(m_encodings);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_buttons);
        resize(620, 460);
        // The first display, before the dialog opens, uses the first encoding.
        showText();
    }
    TListEncoding encoding() const { return TListEncoding(m_encodings->currentIndex()); }

private:
    void showText()
    {
        const QString text = decodeListText(m_bytes, encoding());
        m_text->setPlainText(text);
        // A report list needs a separator in the decoded text: without one, OK is disabled and an
        // error is shown at each encoding that lacks it. A plain list can always be accepted.
        const bool usable = !m_reportList || reportListSeparator(text).has_value();
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(usable);
        if (!usable)
            m_messages.message(UserMessages::Kind::Error, missingSeparatorMessage());
    }

    QByteArray m_bytes;
    bool m_reportList;
    UserMessages &m_messages;
    QComboBox *m_encodings;
    QPlainTextEdit *m_text;
    QDialogButtonBox *m_buttons;
};

} // namespace

void TWorkbenchPage::chooseListToImport(bool reportList)
{
    if (!m_open)
        return;
    // The translated filter caption is cut at its first '|', then the *.txt pattern is added.
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_dialogFolder,
                                                      translated(u"Liste texte simple|*.txt").section(u'|', 0, 0)
                                                          + QStringLiteral(" (*.txt)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_messages.message(UserMessages::Kind::Error, file.errorString());
        return;
    }
    // The preview gets the bytes read here; importList opens and reads the file again with the
    // chosen encoding.
    TListPreviewDialog preview(path, file.readAll(), reportList, m_messages, this);
    if (preview.exec() != QDialog::Accepted)
        return;
    importList(path, reportList, preview.encoding());
    // The report import writes its logbook, which the user reads next.
    if (reportList) {
        const QString logbook = m_logFolder + QStringLiteral("logbook-extract.html");
        if (!showLogbookWindow(logbook))
            m_messages.message(UserMessages::Kind::Warning, translated(u"Je peux pas lancer logbook-extract.html"));
    }
}

// Returns whether the import was accepted. A database error is shown and counts as not accepted;
// the page is refreshed either way.
bool TWorkbenchPage::importList(const QString &path, bool reportList, TListEncoding encoding)
{
    QFile file(path);
    if (!m_open || !file.open(QIODevice::ReadOnly)) {
        m_messages.message(UserMessages::Kind::Error, file.errorString());
        return false;
    }
    const QString text = decodeListText(file.readAll(), encoding);
    bool accepted = false;
    try {
        accepted = reportList ? importReportList(m_bench, text, path, m_logFolder, m_messages).accepted
                              : importPlainList(m_bench, text, m_messages).accepted;
    } catch (const SqliteError &error) {
        m_messages.message(UserMessages::Kind::Error, error.message());
    }
    refresh();
    return accepted;
}

void TWorkbenchPage::exportLexicon(TLexiconExport kind, bool toClipboard)
{
    if (!m_open)
        return;
    // The text is built from the work list's selected rows whatever the kind. It goes to a file in
    // the lexicon folder, or to the clipboard with a message saying so.
    const QString text = lexiconExportText(m_bench, kind, selectedRows(Source::Work));
    if (!toClipboard) {
        writeLexiconExport(kind, m_bench.lexiconFolder() + lexiconExportFileName(kind), text, m_messages);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    m_messages.message(UserMessages::Kind::Information, lexiconExportMessage(kind, translated(u"le presse-papiers")));
}

// Settings of the lists --------------------------------------------------------------------

void TWorkbenchPage::updateLegend()
{
    // Each action's mark in the legend: the three report actions share one mark, and every other
    // action gets a grey one.
    const auto icon = [](TWorkAction action) {
        switch (action) {
        case TWorkAction::Validate: return QStringLiteral("<font color=\"#2E9B4A\">&#x25CF;</font>&nbsp;");
        case TWorkAction::Seen: return QStringLiteral("<font color=\"#2F6DB5\">&#x25CE;</font>&nbsp;");
        case TWorkAction::Master:
        case TWorkAction::Slave:
        case TWorkAction::Regroup: return QStringLiteral("<font color=\"#8E5CB8\">&#x25A0;</font>&nbsp;");
        default: return QStringLiteral("<font color=\"#808080\">&#x25B8;</font>&nbsp;");
        }
    };
    m_legend->setText(m_settings.legendHtml(icon));
}

// "Affectation des touches...": a button per action takes the key pressed while it has focus.
void TWorkbenchPage::chooseKeys()
{
    QDialog dialog(this);
    dialog.setWindowTitle(translated(u"Affectation des touches pour manipuler les termes des lexiques"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *explanation = new QLabel(translated(u"Pour affecter une touche spéciale à une action, cliquez dans le bouton pour "
                                              u"qu'il acquière la focalisation, puis frapper la touche voulue"),
                                   &dialog);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    // Each button writes the key into m_settings at once, with no OK step; the legend is redrawn
    // when the dialog closes.
    class KeyButton : public QPushButton
    {
    public:
        KeyButton(TWorkAction action, TWorkbenchSettings &settings, QWidget *parent)
            : QPushButton(parent), m_action(action), m_settings(settings)
        {
            setFocusPolicy(Qt::StrongFocus);
            showKey();
        }

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            const int key = virtualKeyOf(event);
            // A key without a code, or Escape, gets the normal button handling, so Escape still
            // reaches the dialog and neither value is stored as a key.
            if (key == 0 || key == kVirtualEscape) {
                QPushButton::keyPressEvent(event);
                return;
            }
            m_settings.keyOf(m_action) = key;
            showKey();
        }

    private:
        void showKey() { setText(keyDialogLabel(m_action) + keyName(m_settings.keyOf(m_action))); }
        TWorkAction m_action;
        TWorkbenchSettings &m_settings;
    };
    for (TWorkAction action : {TWorkAction::Delete, TWorkAction::Master, TWorkAction::Slave, TWorkAction::Regroup,
                               TWorkAction::Documents, TWorkAction::Validate, TWorkAction::Seen,
                               TWorkAction::SearchReplace})
        layout->addWidget(new KeyButton(action, m_settings, &dialog));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog.exec();
    updateLegend();
}

void TWorkbenchPage::chooseFont()
{
    bool ok = false;
    // The settings change only on OK.
    const QFont font = QFontDialog::getFont(&ok, QFont(m_settings.fontName, m_settings.fontSize), this);
    if (!ok)
        return;
    m_settings.fontName = font.family();
    m_settings.fontSize = font.pointSize();
    applyFont();
}

void TWorkbenchPage::applyFont()
{
    // Sizes below 6 points are raised to 6, which also covers a font whose point size is -1.
    QFont font(m_settings.fontName, std::max(6, m_settings.fontSize));
    font.setStyleHint(QFont::Monospace);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_workView, m_searchView, m_reportTree, m_searchBox})
        widget->setFont(font);
    // Rows are as tall as the font plus 4 pixels. This is the default section size for both lists,
    // whose rows createListView made fixed.
    const int rowHeight = QFontMetrics(font).height() + 4;
    m_workView->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_searchView->verticalHeader()->setDefaultSectionSize(rowHeight);
}
