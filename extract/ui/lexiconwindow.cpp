/*
 * Implements the modal lexicon window: a stacked widget with four pages, a bold title and a
 * two-panel status line. Each show method fills one page, switches to it through showPage, which
 * also sets the title, and fills the status panels through setStatus. The language page sets its
 * own status through its countChanged signal. Group lexicons come from loadGroups into
 * TGroupTableModel, where a header click sorts them and the export button writes them with
 * exportGroupTable. showLexiconWindow creates the window on the stack, dispatches on the lexicon
 * kind, and runs exec only when the page loaded, restoring the window's geometry from the ini file
 * before exec and storing it afterwards.
 */
#include "extract/ui/lexiconwindow.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/iniposdim.h"
#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "extract/lexicon.h"
#include "extract/lexiconedit.h"
#include "extract/ui/languagelexiconpage.h"
#include "extract/ui/reporttree.h"
#include "extract/ui/stopwordpage.h"

// The groups of a lexicon as the nine columns of the group page.
class TGroupTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting the model makes the view drop all cached rows, because the whole list is replaced.
    void setGroups(QList<TGroupe> groups)
    {
        beginResetModel();
        m_groups = std::move(groups);
        endResetModel();
    }
    const QList<TGroupe> &groups() const { return m_groups; }
    // sortGroupTable reorders the list in place, and the reset around it tells the view that every
    // row may have moved.
    void sort(int column, bool ascending)
    {
        beginResetModel();
        sortGroupTable(m_groups, column, ascending);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_groups.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    // Columns 0 and 1 (size and occurrences) are right-aligned. Columns 4 to 7 show the group's
    // words 0 to 3, each only while its index is below taille. For example, a group of taille 2
    // shows mot(0) in column 4, mot(1) in column 5, and nothing in columns 6 and 7.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole && index.column() < 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const TGroupe &group = m_groups[index.row()];
        switch (index.column()) {
        case 0: return int(group.taille);
        case 1: return group.occ;
        case 2: return group.valide ? translated(u"Validé") : QString();
        case 3: return group.vu ? translated(u"Vu") : QString();
        case 8: return group.anote;
        default: return index.column() - 4 < group.taille ? group.mot(index.column() - 4) : QString();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return translateText(groupTableTitles().value(section));
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<TGroupe> m_groups;
};

namespace {

// The export's status texts, shown in the label under the table as they come.
class LabelProgress : public ProgressSink
{
public:
    explicit LabelProgress(QLabel *label) : m_label(label) {}
    void status(const QString &text) override
    {
        m_label->setText(text);
        // repaint rather than update: the export runs synchronously inside the click handler, so
        // each status text is painted at once, before the export goes on.
        m_label->repaint();
    }

private:
    QLabel *m_label;
};

} // namespace

TFormAnnotateAfficheLexiques::TFormAnnotateAfficheLexiques(UserMessages &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FormAnnotateAfficheLexiques"));
    setHelpTopic(this, 245);   // the lexicon window
    setWindowTitle(translated(u"Affichage de lexiques de travail"));
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);

    // Pages are added in the order of the Page enum (group, report, language, stop words), because
    // showPage and currentPage use the enum value as the stack index.
    m_languagePage = new TLanguageLexiconPage(messages, this);
    m_stopWordPage = new TStopWordPage(messages, this);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(createGroupPage());
    m_pages->addWidget(createReportPage());
    m_pages->addWidget(m_languagePage);
    m_pages->addWidget(m_stopWordPage);
    connect(m_languagePage, &TLanguageLexiconPage::countChanged, this, [this](const QString &count) {
        setStatus({translated(u"Lexique de langue"), count});
    });

    m_statusLine = new QWidget(this);
    auto *statusLayout = new QHBoxLayout(m_statusLine);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    // Exactly two panels are created. The first keeps its natural width and the second takes the
    // spare room; setStatus fills them in this order.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(m_statusLine);
        panel->setFrameShape(QFrame::StyledPanel);
        statusLayout->addWidget(panel, i == 0 ? 0 : 1);
        m_statusPanels << panel;
    }
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    statusLayout->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_statusLine);
    resize(1000, 680);
    setMinimumSize(820, 560);
    // Enter belongs to the entry boxes (searches, the stop-word box): no button of the window
    // takes it, the close button least of all.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

TFormAnnotateAfficheLexiques::~TFormAnnotateAfficheLexiques() = default;

QWidget *TFormAnnotateAfficheLexiques::createGroupPage()
{
    auto *page = new QWidget(this);
    m_groupModel = new TGroupTableModel(page);
    m_groupView = new QTableView(page);
    m_groupView->setObjectName(QStringLiteral("TableGroupes"));
    m_groupView->setModel(m_groupModel);
    m_groupView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_groupView->setAlternatingRowColors(true);
    m_groupView->verticalHeader()->hide();
    // Rows are the font height plus 4 pixels high.
    m_groupView->verticalHeader()->setDefaultSectionSize(m_groupView->fontMetrics().height() + 4);
    m_groupView->horizontalHeader()->setSectionsClickable(true);
    m_groupView->horizontalHeader()->setStretchLastSection(true);
    connect(m_groupView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { sortGroups(column); });

    m_exportFormat = new QComboBox(page);
    m_exportFormat->setObjectName(QStringLiteral("FormatExport"));
    // The item order must match TTableFormat, because exportGroups casts currentIndex straight to
    // it.
    m_exportFormat->addItems({QStringLiteral("TXT"), QStringLiteral("ODS"), QStringLiteral("XLS")});
    auto *exportButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), translated(u"exporter"), page);
    exportButton->setObjectName(QStringLiteral("ButtonExporter"));
    exportButton->setToolTip(translated(u"exporter la table dans le répertoire des lexiques"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGroups(); });
    m_exportStatus = new QLabel(page);
    m_exportStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *exportRow = new QHBoxLayout;
    exportRow->addWidget(m_exportFormat);
    exportRow->addWidget(exportButton);
    exportRow->addWidget(m_exportStatus, 1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_groupView, 1);
    layout->addLayout(exportRow);
    return page;
}

QWidget *TFormAnnotateAfficheLexiques::createReportPage()
{
    auto *page = new QWidget(this);
    // The tree is created by newReportTree; showReport fills it.
    m_reportTree = newReportTree(page);
    m_reportCheck = new QPlainTextEdit(page);
    m_reportCheck->setReadOnly(true);
    m_reportCheck->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The two buttons call the tree's own expandAll and collapseAll slots.
    auto *expand = new QPushButton(style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton), translated(u"tout déplier"), page);
    auto *collapse = new QPushButton(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), translated(u"tout replier"), page);
    connect(expand, &QPushButton::clicked, m_reportTree, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, m_reportTree, &QTreeWidget::collapseAll);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(expand);
    buttons->addWidget(collapse);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(m_reportTree, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addWidget(m_reportCheck, 1);
    return page;
}

void TFormAnnotateAfficheLexiques::showPage(Page page, const QString &title)
{
    m_pages->setCurrentIndex(page);
    m_title->setText(title);
}

TFormAnnotateAfficheLexiques::Page TFormAnnotateAfficheLexiques::currentPage() const
{
    return Page(m_pages->currentIndex());
}

QString TFormAnnotateAfficheLexiques::pageTitle() const
{
    return m_title->text();
}

void TFormAnnotateAfficheLexiques::setStatus(const QStringList &panels)
{
    // Missing entries in `panels` give an empty text, and an empty panel is hidden. For example,
    // setStatus({path}) shows the path in the first panel and hides the second.
    for (int i = 0; i < m_statusPanels.size(); ++i) {
        m_statusPanels[i]->setText(panels.value(i));
        m_statusPanels[i]->setVisible(!panels.value(i).isEmpty());
    }
}

QString TFormAnnotateAfficheLexiques::statusText() const
{
    QStringList panels;
    // Hidden, empty panels are left out, so one filled panel gives its text with no separator.
    for (const QLabel *panel : m_statusPanels)
        if (!panel->text().isEmpty())
            panels << panel->text();
    return panels.join(QStringLiteral(" | "));
}

// Group lexicons ---------------------------------------------------------------------------

bool TFormAnnotateAfficheLexiques::showGroups(const QString &lexiconFolder, TShownLexicon which, const QString &corpusKey)
{
    // The type letter selects the rows that loadGroups reads. Validated maps to V and Seen maps to
    // U; any other value falls into the C (period) branch.
    struct Shown
    {
        QChar type;
        const char16_t *title;
    };
    const Shown shown = which == TShownLexicon::Validated
        ? Shown{u'V', u"Affichage du lexique de référence(groupes validés pour l'annotation de corpus)"}
        : which == TShownLexicon::Seen
        ? Shown{u'U', u"Affichage du lexique des groupes \"vus\" (non validés  pour l'annotation de corpus)"}
        : Shown{u'C', u"Affichage d'un lexique de période (groupes ni \"validés\" ni \"vus\")"};
    m_lexiconFolder = lexiconFolder;
    // The corpus key is kept only for a period lexicon, but the export name gets `corpusKey`
    // whatever the type.
    m_corpusKey = shown.type == u'C' ? corpusKey : QString();
    m_exportName = groupTableExportName(shown.type, corpusKey);
    QList<TGroupe> groups;
    // Only SqliteError is caught. On that error the method returns before the model is touched, so
    // the table keeps what it showed before.
    try {
        groups = loadGroups(lexiconFolder, shown.type, shown.type == u'C' ? std::optional<QString>(corpusKey) : std::nullopt);
    } catch (const SqliteError &error) {
        m_messages.message(UserMessages::Kind::Error, error.message());
        return false;
    }
    m_groupModel->setGroups(std::move(groups));
    // Clearing the sort column means the next click on any column starts ascending, because no
    // column equals -1.
    m_sortColumn = -1;
    m_groupView->horizontalHeader()->setSortIndicatorShown(false);
    m_groupView->resizeColumnsToContents();
    // Room for the sort arrow that a click on a header adds.
    for (int column = 0; column < m_groupModel->columnCount(); ++column)
        m_groupView->setColumnWidth(column, m_groupView->columnWidth(column) + 16);
    m_exportStatus->clear();
    showPage(GroupPage, translated(shown.title));
    // The first panel shows the group count and the second shows the corpus key. For V and U the
    // key is empty, so the second panel is hidden.
    setStatus({translateFormat(QStringLiteral("%d groupes"), int(m_groupModel->groups().size())), m_corpusKey});
    return true;
}

const QList<TGroupe> &TFormAnnotateAfficheLexiques::groups() const
{
    return m_groupModel->groups();
}

void TFormAnnotateAfficheLexiques::sortGroups(int column)
{
    // A click on the column sorted last turns its direction; another column starts ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    // For example, clicking column 2 twice sorts it ascending, then descending; a click on column
    // 0 after that sorts ascending again.
    m_sortColumn = column;
    m_groupModel->sort(column, m_sortAscending);
    m_groupView->horizontalHeader()->setSortIndicatorShown(true);
    m_groupView->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString TFormAnnotateAfficheLexiques::exportGroups()
{
    // The export's status texts appear in the label as they arrive. On failure the label is
    // cleared, the error text that exportGroupTable returned is shown, and the empty path is
    // passed back to the caller.
    LabelProgress progress(m_exportStatus);
    QString error;
    const QString path = exportGroupTable(m_groupModel->groups(), m_lexiconFolder, m_exportName,
                                          TTableFormat(m_exportFormat->currentIndex()), progress, &error);
    if (path.isEmpty()) {
        m_exportStatus->clear();
        m_messages.message(UserMessages::Kind::Error, error);
    }
    return path;
}

QString TFormAnnotateAfficheLexiques::exportStatus() const
{
    return m_exportStatus->text();
}

// Report lexicon ---------------------------------------------------------------------------

void TFormAnnotateAfficheLexiques::showReport(const TLexiqueReport &report)
{
    // Each entry becomes one top-level item: its preferred group plus its synonym count, left
    // empty when there are none. Each synonym becomes one child item. Clearing first drops the
    // tree of any earlier call.
    m_reportTree->clear();
    for (const TEntreeReport &entry : report) {
        auto *item = new QTreeWidgetItem(m_reportTree, {groupText(entry.preferentiel),
                                                        entry.synonymes.isEmpty() ? QString() : QString::number(entry.synonymes.size())});
        for (const TGroupe &synonym : entry.synonymes)
            new QTreeWidgetItem(item, {groupText(synonym)});
    }
    // The integrity check runs synchronously with silentProgress, so the report page opens with
    // its check already complete.
    m_reportCheck->setPlainText(reportIntegrityReport(report, silentProgress()).join(QLatin1Char('\n')));
    showPage(ReportPage, translated(u"Affichage du lexique de report (termes synonymes)"));
    // A single panel holds reportStatusText, and the second panel is hidden.
    setStatus({reportStatusText(report)});
}

QString TFormAnnotateAfficheLexiques::reportCheckText() const
{
    return m_reportCheck->toPlainText();
}

// Language lexicon and stop-word lists ----------------------------------------------------

bool TFormAnnotateAfficheLexiques::showLanguageLexicon(const QString &path)
{
    // The page is switched before loading, so it is current even when load fails. Its status comes
    // from countChanged, not from setStatus here.
    showPage(LanguagePage, translated(u"Lexique de la langue de travail"));
    return m_languagePage->load(path);
}

bool TFormAnnotateAfficheLexiques::showStopWords(const QString &path, int list)
{
    showPage(StopWordPage, list == 1 ? translated(u"Lexique des mots-vides-1") : translated(u"Lexique des mots-vides-2"));
    const bool loaded = m_stopWordPage->load(path);
    // The status shows the path in native separators, set even when loading failed.
    setStatus({QDir::toNativeSeparators(path)});
    return loaded;
}

// Openings ---------------------------------------------------------------------------------

std::optional<QString> choosePeriodCorpus(const QStringList &corpusKeys, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DialoguePeriode"));
    dialog.setWindowTitle(translated(u"Afficher un lexique de période ..."));
    auto *list = new QListWidget(&dialog);
    list->addItems(corpusKeys);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // OK starts disabled and is enabled only while an item is selected, so the dialog can be
    // accepted only by selecting or double-clicking an item. With an empty key list, only Cancel
    // can close it.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    QObject::connect(list, &QListWidget::itemSelectionChanged, ok, [list, ok] { ok->setEnabled(!list->selectedItems().isEmpty()); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(translated(u"Corpus dont afficher les groupes non qualifiés :"), &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    // The selection is checked again after exec, so an accepted dialog with nothing selected also
    // gives nullopt.
    if (dialog.exec() != QDialog::Accepted || list->selectedItems().isEmpty())
        return std::nullopt;
    return list->selectedItems().first()->text();
}

void showLexiconWindow(TShownLexicon which, const QString &folder, const QString &corpusFolder,
                       UserMessages &messages, QWidget *parent, const TLexiqueReport &report)
{
    // The window lives on the stack and is destroyed when this function returns.
    TFormAnnotateAfficheLexiques window(messages, parent);
    bool shown = false;
    switch (which) {
    case TShownLexicon::Validated:
    case TShownLexicon::Seen: shown = window.showGroups(folder, which); break;
    case TShownLexicon::Period:
        // Cancelling the corpus choice leaves `shown` false, so the window is never opened.
        if (const std::optional<QString> key = choosePeriodCorpus(periodLexiconChoices(corpusFolder), parent))
            shown = window.showGroups(folder, which, *key);
        break;
    case TShownLexicon::Report:
        window.showReport(report);
        shown = true;
        break;
    // The file path is the folder with the lexicon's file name constant appended as is.
    case TShownLexicon::Language: shown = window.showLanguageLexicon(folder + QString::fromUtf16(kLanguageLexiconFile)); break;
    case TShownLexicon::StopWords1: shown = window.showStopWords(folder + QString::fromUtf16(kStopWords1File), 1); break;
    case TShownLexicon::StopWords2: shown = window.showStopWords(folder + QString::fromUtf16(kStopWords2File), 2); break;
    }
    // When nothing was shown, the function returns before exec, so the ini state is neither read
    // nor written.
    if (!shown)
        return;
    // The window opens where the user left it last time, with its size.
    TIniPosDim state;
    // The state is stored under the window's object name. readForm applies it before exec, and
    // storeForm records the final geometry after the window closes.
    state.Open(window.objectName(), iniFileName());
    readForm(&window, state);
    window.exec();
    storeForm(&window, state);
    state.Close();
}
