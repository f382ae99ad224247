#include "process/ui/clusteringdbview.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/projetedit.h"
#include "app/ui/translateform.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "process/ui/textrowsmodel.h"

namespace {

const char *const kPageNames[kClusteringTableCount] = {"PageDescripteurs", "PagePaires", "PageClusters", "PageTendances"};
const char *const kBoxNames[kClusteringTableCount] = {"CheckDescripteurs", "CheckPaires", "CheckClusters", "CheckTendances"};
// The format choices, in the order of ClusteringExportFormat.
const char *const kFormatNames[] = {"RadioTxt", "RadioOds", "RadioXls"};

// Sorts numbers by value (as the view shows them, in the locale's notation) and texts
// without regard to case.
class ClusteringSortModel : public QSortFilterProxyModel
{
public:
    ClusteringSortModel(QList<int> numericColumns, QObject *parent)
        : QSortFilterProxyModel(parent), m_numeric(std::move(numericColumns)) {}

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const QString a = left.data().toString();
        const QString b = right.data().toString();
        if (m_numeric.contains(left.column()))
            return QLocale().toDouble(a) < QLocale().toDouble(b);
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }

private:
    QList<int> m_numeric;
};

TextRowsModel *rowsOf(const QTableView *grid)
{
    return static_cast<TextRowsModel *>(static_cast<QSortFilterProxyModel *>(grid->model())->sourceModel());
}

// The export's progress in the window's bar and status line (the export runs on a worker
// thread; these calls come on the interface thread).
class ExportProgress : public ProgressSink
{
public:
    ExportProgress(QProgressBar *bar, QLabel *status) : m_bar(bar), m_status(status) {}
    void setMaximum(qint64 maximum) override { m_bar->setMaximum(int(maximum)); }
    void setPosition(qint64 position) override { m_bar->setValue(int(position)); }
    void status(const QString &text) override { m_status->setText(text); }

private:
    QProgressBar *m_bar;
    QLabel *m_status;
};

} // namespace

TFormProcessDB::TFormProcessDB(UserMessages *messages, QWidget *parent) : QWidget(parent, Qt::Window), m_messages(messages)
{
    setObjectName(QStringLiteral("FormProcessDB"));
    setHelpTopic(this, 136);   // the clustering database
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    // The size a first showing gets when no size is stored: room for the widest table's columns.
    setMinimumSize(900, 560);
    resize(980, 620);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(named<QLabel>(this, "LabelIndexation"));
    m_indexations = named<QComboBox>(this, "ListIndexations");
    m_indexations->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(m_indexations);
    top->addStretch(1);
    layout->addLayout(top);

    m_pages = named<QTabWidget>(this, "Pages");   // named, so that its tabs get their captions
    for (ClusteringTable table : kClusteringTables)
        m_pages->addTab(createPage(table), QString());
    layout->addWidget(m_pages, 1);
    layout->addWidget(createExportBar());

    connect(m_indexations, &QComboBox::currentIndexChanged, this, [this] { loadPages(); });
    connect(m_export, &QPushButton::clicked, this, [this] { exportTables(); });

    translateForm(this);
    m_windowState.Open(objectName(), iniFileName());
}

TFormProcessDB::~TFormProcessDB()
{
    m_windowState.Close();
}

QWidget *TFormProcessDB::createPage(ClusteringTable table)
{
    auto *page = named<QWidget>(this, kPageNames[int(table)]);
    auto *layout = new QVBoxLayout(page);
    m_counts[int(table)] = new QLabel(page);
    layout->addWidget(m_counts[int(table)]);

    QTableView *grid = createTextRowsGrid(page);
    // Sorted through a proxy over the grid's rows.
    auto *sorter = new ClusteringSortModel(clusteringNumericColumns(table), grid);
    sorter->setSourceModel(grid->model());
    grid->setModel(sorter);
    // Stored order until a header is clicked; each click on it turns the direction round.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    layout->addWidget(grid, 1);
    m_grids[int(table)] = grid;
    return page;
}

QWidget *TFormProcessDB::createExportBar()
{
    auto *box = named<QGroupBox>(this, "GroupExport");
    auto *layout = new QHBoxLayout(box);
    for (ClusteringTable table : kClusteringTables) {
        m_exportBoxes[int(table)] = named<QCheckBox>(box, kBoxNames[int(table)]);
        layout->addWidget(m_exportBoxes[int(table)]);
    }
    m_formats = new QButtonGroup(box);
    for (int f = 0; f < int(std::size(kFormatNames)); ++f) {
        auto *radio = named<QRadioButton>(box, kFormatNames[f]);
        m_formats->addButton(radio, f);
        layout->addWidget(radio);
    }
    m_formats->button(int(ClusteringExportFormat::Text))->setChecked(true);
    m_formats->button(int(ClusteringExportFormat::Text))->setToolTip(translated(u"Un fichier texte à tabulations par table"));
    m_formats->button(int(ClusteringExportFormat::Ods))->setToolTip(translated(u"Un classeur OpenDocument (.ods), une feuille par table"));
    m_formats->button(int(ClusteringExportFormat::Xls))->setToolTip(translated(u"Un classeur au format .xlsx, une feuille par table"));
    m_export = named<QPushButton>(box, "ButtonExport");
    layout->addWidget(m_export);
    m_abort = named<QPushButton>(box, "ButtonAbort");
    m_abort->setVisible(false);
    layout->addWidget(m_abort);
    m_progress = new QProgressBar(box);
    m_progress->setVisible(false);
    layout->addWidget(m_progress, 1);
    m_status = new QLabel(box);
    layout->addWidget(m_status, 1);
    return box;
}

void TFormProcessDB::openProject(const TProjet &project)
{
    m_project = project;
    setWindowTitle(moduleCaption(translated(u"Voir la database clustering")));
    fillIndexations();
    if (isVisible())
        loadPages();
    show();
    raise();
    activateWindow();
}

void TFormProcessDB::chooseIndexation(const QString &indexation)
{
    const int index = indexation.isEmpty() ? 0 : m_indexations->findData(indexation);
    if (index >= 0)
        m_indexations->setCurrentIndex(index);
}

void TFormProcessDB::fillIndexations()
{
    QStringList names;
    if (QFileInfo::exists(databaseFileName(dbClustering, m_project))) {
        try {
            SqliteDatabase db = openDatabase(dbClustering, m_project);
            names = clusteringIndexations(db);
        } catch (const SqliteError &error) {
            m_messages->message(UserMessages::Kind::Error, error.message());
        }
    }
    const QSignalBlocker blocker(m_indexations);
    m_indexations->clear();
    m_indexations->addItem(translated(u"Toutes les indexations"), QString());
    for (const QString &name : names)
        m_indexations->addItem(name, name);
}

void TFormProcessDB::loadPages()
{
    std::array<QList<ClusteringRow>, kClusteringTableCount> rows;
    if (QFileInfo::exists(databaseFileName(dbClustering, m_project))) {
        try {
            SqliteDatabase db = openDatabase(dbClustering, m_project);
            const QString indexation = m_indexations->currentData().toString();
            for (ClusteringTable table : kClusteringTables)
                rows[int(table)] = readClusteringRows(db, table, indexation);
        } catch (const SqliteError &error) {
            m_messages->message(UserMessages::Kind::Error, error.message());
        }
    }
    for (ClusteringTable table : kClusteringTables) {
        QList<QStringList> texts;
        texts.reserve(rows[int(table)].size());
        for (const ClusteringRow &row : rows[int(table)]) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << clusteringDisplayText(cell);
            texts << cells;
        }
        QStringList titles;
        for (const QString &title : clusteringColumnTitles(table))
            titles << translateName(title);
        QStringList hints;
        for (const QString &hint : clusteringColumnHints(table))
            hints << (hint.isEmpty() ? hint : translateText(hint));
        const QList<int> numeric = clusteringNumericColumns(table);
        QTableView *grid = m_grids[int(table)];
        grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        rowsOf(grid)->setRows(titles, std::move(texts), QSet<int>(numeric.begin(), numeric.end()));
        rowsOf(grid)->setHeaderHints(hints);
        grid->resizeColumnsToContents();
        for (int c = 0; c < titles.size(); ++c)
            grid->setColumnWidth(c, std::min(grid->columnWidth(c), 320));
        m_counts[int(table)]->setText(translateFormat(clusteringCountFormat(table), int(rows[int(table)].size())));
    }
}

void TFormProcessDB::clearPages()
{
    for (QTableView *grid : m_grids)
        rowsOf(grid)->clear();
}

void TFormProcessDB::setExportFormat(ClusteringExportFormat format)
{
    m_formats->button(int(format))->setChecked(true);
}

QStringList TFormProcessDB::exportTables()
{
    std::array<bool, kClusteringTableCount> ticked {};
    for (ClusteringTable table : kClusteringTables)
        ticked[int(table)] = m_exportBoxes[int(table)]->isChecked();
    if (std::find(ticked.begin(), ticked.end(), true) == ticked.end()) {
        m_messages->message(UserMessages::Kind::Information, translated(u"Cochez au moins une des 4 cases"));
        return {};
    }
    const auto format = ClusteringExportFormat(m_formats->checkedId());
    // The tables are read and written on a worker thread: the window goes on repainting and
    // the abort button stops the export with nothing written.
    struct Outcome
    {
        QStringList written;
        bool aborted = false;
    };
    Outcome outcome;
    m_progress->setValue(0);
    m_progress->setVisible(true);
    m_export->setEnabled(false);
    ExportProgress barAndStatus(m_progress, m_status);
    try {
        BackgroundRun background(barAndStatus, *m_abort, *m_messages);
        outcome = background.run([&](ProgressSink &progress, UserMessages &messages) {
            SqliteDatabase db = openDatabase(dbClustering, m_project);
            if (format == ClusteringExportFormat::Text) {
                const QStringList written = exportClusteringTables(db, m_project, ticked, progress, messages);
                return Outcome{written, written.isEmpty() && progress.cancelRequested()};
            }
            const ClusteringWorkbookExport result = exportClusteringWorkbook(db, m_project, ticked, format, progress, messages);
            return Outcome{result.path.isEmpty() ? QStringList() : QStringList{result.path}, result.aborted};
        });
    } catch (const SqliteError &error) {
        m_messages->message(UserMessages::Kind::Error, error.message());
    }
    m_progress->setVisible(false);
    m_export->setEnabled(true);
    m_status->clear();
    const QStringList &written = outcome.written;
    if (outcome.aborted) {
        m_messages->message(UserMessages::Kind::Information, translated(u"Annulé"));
    } else if (!written.isEmpty()) {
        const QString shown = format == ClusteringExportFormat::Text ? m_project.folderClustering : written.first();
        m_messages->message(UserMessages::Kind::Information, translated(u"Terminé, voyez ") + shown);
        if (m_opensFolder && !QDesktopServices::openUrl(QUrl::fromLocalFile(m_project.folderClustering)))
            logViewerWindow()->showFolder(m_project.folderClustering);   // no file manager here
    }
    return written;
}

void TFormProcessDB::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    if (rowsOf(m_grids[0])->columnCount() == 0)
        loadPages();
    QWidget::showEvent(event);
}

void TFormProcessDB::hideEvent(QHideEvent *event)
{
    // Every showing reads the database again.
    clearPages();
    if (!event->spontaneous() && !isMaximized() && !isMinimized())
        storeForm(this, m_windowState);
    QWidget::hideEvent(event);
}
