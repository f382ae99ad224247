#include "process/ui/clusteringdbview.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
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
#include <QTimer>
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

// The rows of a table as the grids show them.
QList<QStringList> displayTexts(const QList<ClusteringRow> &rows)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const ClusteringRow &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QVariant &cell : row)
            cells << clusteringDisplayText(cell);
        texts << cells;
    }
    return texts;
}

TextRowsModel *rowsOf(const QTableView *grid)
{
    return static_cast<TextRowsModel *>(static_cast<QSortFilterProxyModel *>(grid->model())->sourceModel());
}

// The progress of the tables' reading and export in the window's bar and status line (both run
// on a worker thread; these calls come on the interface thread).
class BarProgress : public ProgressSink
{
public:
    BarProgress(QProgressBar *bar, QLabel *status) : m_bar(bar), m_status(status) {}
    void setMaximum(qint64 maximum) override { m_bar->setMaximum(int(maximum)); }
    void setPosition(qint64 position) override { m_bar->setValue(int(position)); }
    // The line keeps to the room the bar leaves it: a long text (a workbook's path) is cut in
    // the middle and shown whole in the hint.
    void status(const QString &text) override
    {
        m_status->setToolTip(text);
        m_status->setText(m_status->fontMetrics().elidedText(text, Qt::ElideMiddle, m_status->width()));
    }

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
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_status, 1);
    return box;
}

void TFormProcessDB::openProject(const TProjet &project)
{
    // Tables being read or exported belong to the project on show: they stop first.
    if (m_working) {
        m_abort->click();
        QTimer::singleShot(0, this, [this, project] { openProject(project); });
        return;
    }
    m_project = project;
    setWindowTitle(moduleCaption(translated(u"Voir la database clustering")));
    fillIndexations();
    // On screen first: the rows come afterwards, with their progress.
    show();
    raise();
    activateWindow();
    loadPages();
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
    // A large database has millions of rows: they are read and put into text on a worker
    // thread, with the bar and the abort button of the export, which leaves the grids as they
    // were. The window takes no other work meanwhile.
    if (m_working)
        return;
    setWorking(true);
    std::optional<ClusteringPageRows> pages = readPages();
    if (!pages) {
        // The list shows again what the grids show.
        const QSignalBlocker blocker(m_indexations);
        m_indexations->setCurrentIndex(std::max(0, m_indexations->findData(m_shownIndexation)));
        setWorking(false);
        return;
    }
    m_shownIndexation = m_indexations->currentData().toString();
    for (ClusteringTable table : kClusteringTables) {
        showRows(table, std::move((*pages)[int(table)]));
        // Four large tables at once would hold the window up: it repaints between them.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    setWorking(false);
}

std::optional<TFormProcessDB::ClusteringPageRows> TFormProcessDB::readPages()
{
    ClusteringPageRows pages;
    if (!QFileInfo::exists(databaseFileName(dbClustering, m_project)))
        return pages;
    BarProgress barAndStatus(m_progress, m_status);
    try {
        BackgroundRun background(barAndStatus, *m_abort, *m_messages);
        const QString indexation = m_indexations->currentData().toString();
        const TProjet project = m_project;
        const bool read = background.run([&](ProgressSink &progress, UserMessages &) {
            SqliteDatabase db = openDatabase(dbClustering, project);
            progress.setMaximum(kClusteringTableCount);
            for (ClusteringTable table : kClusteringTables) {
                if (progress.cancelRequested())
                    return false;
                progress.status(translateFormat(QStringLiteral("Lecture de %s"), translateText(clusteringSheetName(table))));
                pages[int(table)] = displayTexts(readClusteringRows(db, table, indexation));
                progress.setPosition(int(table) + 1);
            }
            return true;
        });
        if (!read)
            return std::nullopt;
    } catch (const SqliteError &error) {
        // The grids show the titles alone, as for a missing database.
        m_messages->message(UserMessages::Kind::Error, error.message());
        pages = {};
    }
    return pages;
}

void TFormProcessDB::showRows(ClusteringTable table, QList<QStringList> rows)
{
    QStringList titles;
    for (const QString &title : clusteringColumnTitles(table))
        titles << translateName(title);
    QStringList hints;
    for (const QString &hint : clusteringColumnHints(table))
        hints << (hint.isEmpty() ? hint : translateText(hint));
    const QList<int> numeric = clusteringNumericColumns(table);
    const int rowCount = int(rows.size());
    QTableView *grid = m_grids[int(table)];
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    rowsOf(grid)->setRows(titles, std::move(rows), QSet<int>(numeric.begin(), numeric.end()));
    rowsOf(grid)->setHeaderHints(hints);
    grid->resizeColumnsToContents();
    for (int c = 0; c < titles.size(); ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), 320));
    m_counts[int(table)]->setText(translateFormat(clusteringCountFormat(table), rowCount));
}

void TFormProcessDB::setWorking(bool working)
{
    m_working = working;
    m_indexations->setEnabled(!working);
    m_export->setEnabled(!working);
    m_progress->setValue(0);
    m_progress->setVisible(working);
    m_status->clear();
    m_status->setToolTip(QString());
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
    if (m_working)
        return {};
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
    setWorking(true);
    BarProgress barAndStatus(m_progress, m_status);
    try {
        BackgroundRun background(barAndStatus, *m_abort, *m_messages);
        const TProjet project = m_project;
        outcome = background.run([&](ProgressSink &progress, UserMessages &messages) {
            SqliteDatabase db = openDatabase(dbClustering, project);
            if (format == ClusteringExportFormat::Text) {
                const QStringList written = exportClusteringTables(db, project, ticked, progress, messages);
                return Outcome{written, written.isEmpty() && progress.cancelRequested()};
            }
            const ClusteringWorkbookExport result = exportClusteringWorkbook(db, project, ticked, format, progress, messages);
            return Outcome{result.path.isEmpty() ? QStringList() : QStringList{result.path}, result.aborted};
        });
    } catch (const SqliteError &error) {
        m_messages->message(UserMessages::Kind::Error, error.message());
    }
    setWorking(false);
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
    // The rows are read once the window is on screen (it is not yet while this event is sent).
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && rowsOf(m_grids[0])->columnCount() == 0)
            loadPages();
    });
    QWidget::showEvent(event);
}

void TFormProcessDB::hideEvent(QHideEvent *event)
{
    // Rows still being read are not wanted any more.
    if (m_working)
        m_abort->click();
    // Every showing reads the database again.
    clearPages();
    if (!event->spontaneous() && !isMaximized() && !isMinimized())
        storeForm(this, m_windowState);
    QWidget::hideEvent(event);
}
