/*
 * Reads the current indexation's descriptors and pairs from the clustering database, shows them in
 * two grids and writes the selected rows of either grid to a tab-separated file. readRows touches
 * no widget and returns a Rows value, which showRows then puts into the grids on the interface
 * thread; takeRows hands the rows back out when they are to be freed. The project given to
 * showRows is kept, and exportPath builds each grid's file name from its Clustering folder. Each
 * grid's select-all box and export button act only on their own grid, chosen by the Grid index
 * that every member array shares.
 */
#include "process/ui/descowordspanel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"
#include "process/clusteringexport.h"
#include "process/occurrences.h"
#include "process/ui/textrowsmodel.h"

namespace {

// Descriptors are at most 80 characters: their columns show them whole.
constexpr int kDescriptorColumnWidest = 640;

// These three tables are indexed by Grid, so their entries must stay in the order Descriptors,
// Pairs.
const char *const kSelectAllNames[DescowordsPanel::GridCount] = {"CheckToutDescripteurs", "CheckToutPaires"};
const char *const kExportNames[DescowordsPanel::GridCount] = {"ButtonExportDescripteurs", "ButtonExportPaires"};
const char *const kExportFiles[DescowordsPanel::GridCount] = {"export_descriptors.csv", "export_cowords.csv"};

} // namespace

DescowordsPanel::DescowordsPanel(UserMessages *messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    // One grid above the other, each the page's whole width, so that descriptor names show whole.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    // Neither grid can be dragged down to zero height, so both stay visible.
    splitter->setChildrenCollapsible(false);
    for (Grid which : {Descriptors, Pairs})
        splitter->addWidget(createGridBox(which, splitter));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

QWidget *DescowordsPanel::createGridBox(Grid which, QWidget *parent)
{
    auto *box = new QWidget(parent);
    m_counts[which] = new QLabel(box);
    m_selectAll[which] = named<QCheckBox>(box, kSelectAllNames[which]);
    m_exports[which] = named<QPushButton>(box, kExportNames[which]);
    m_grids[which] = createTextRowsGrid(box);
    // Each column keeps the width of its longest text (a scroll bar when they add up to more
    // than the page): a last column stretched down to the page's width would cut its names.
    m_grids[which]->horizontalHeader()->setStretchLastSection(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_counts[which], 1);
    bar->addWidget(m_selectAll[which]);
    bar->addWidget(m_exports[which]);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_grids[which], 1);

    // `which` is captured by value, so each box and button stays tied to the grid it was built
    // for.
    connect(m_selectAll[which], &QCheckBox::toggled, this, [this, which](bool all) { selectAll(which, all); });
    connect(m_exports[which], &QPushButton::clicked, this, [this, which] { exportGrid(which); });
    return box;
}

DescowordsPanel::Rows DescowordsPanel::readRows(const TProjet &project, const QString &indexation)
{
    Rows rows;
    QList<QStringList> &descriptorRows = rows.descriptors;
    QList<QStringList> &pairRows = rows.pairs;
    // With no indexation chosen, or no clustering database file, both lists stay empty and no
    // error is set, so the grids simply show zero rows.
    if (!indexation.isEmpty() && QFileInfo::exists(databaseFileName(dbClustering, project))) {
        try {
            // Any SqliteError from opening, preparing or stepping ends the reading. Its message
            // goes to rows.error, and the rows read before the failure are kept.
            SqliteDatabase db = openDatabase(dbClustering, project);
            SqliteStatement select = db.prepare(QStringLiteral("SELECT freq,comp,mot FROM descripteurs WHERE indexation=?;"));
            select.bind(1, indexation);
            while (select.step())
                descriptorRows << QStringList{QString::number(select.columnInt(0)), QString::number(select.columnInt(1)),
                                              withoutClosingSemicolon(select.columnText(2))};
            SqliteStatement pairSelect = db.prepare(QStringLiteral("SELECT nd1,nd2,eij,comp,desc1,desc2 FROM cowords WHERE indexation=?;"));
            pairSelect.bind(1, indexation);
            while (pairSelect.step())
                pairRows << QStringList{QString::number(pairSelect.columnInt(0)), QString::number(pairSelect.columnInt(1)),
                                        QString::number(pairSelect.columnInt(2)), QString::number(pairSelect.columnInt(3)),
                                        withoutClosingSemicolon(pairSelect.columnText(4)), withoutClosingSemicolon(pairSelect.columnText(5))};
        } catch (const SqliteError &error) {
            rows.error = error.message();
        }
    }
    return rows;
}

DescowordsPanel::Rows DescowordsPanel::takeRows()
{
    Rows rows;
    // Both models are emptied here, and their rows go into the returned value.
    rows.descriptors = textRowsOf(m_grids[Descriptors])->takeRows();
    rows.pairs = textRowsOf(m_grids[Pairs])->takeRows();
    return rows;
}

void DescowordsPanel::showRows(const TProjet &project, Rows rows)
{
    m_project = project;
    // The error is reported first, but any rows that arrived with it are still shown.
    if (!rows.error.isEmpty())
        m_messages->message(UserMessages::Kind::Error, rows.error);
    QList<QStringList> &descriptorRows = rows.descriptors;
    QList<QStringList> &pairRows = rows.pairs;
    m_counts[Descriptors]->setText(translateFormat(QStringLiteral("%d descripteurs"), int(descriptorRows.size())));
    m_counts[Pairs]->setText(translateFormat(QStringLiteral("%d paires"), int(pairRows.size())));
    TextRowsModel *descriptors = textRowsOf(m_grids[Descriptors]);
    TextRowsModel *pairs = textRowsOf(m_grids[Pairs]);
    // The rows are moved into the models, so `rows` holds no grid data after these calls.
    descriptors->setRows({translated(u"Fréquence"), translated(u"Composante"), translated(u"Descripteur")}, std::move(descriptorRows), {0, 1});
    pairs->setRows({translated(u"Desc id 1"), translated(u"Desc id 2"), translated(u"Eij"), translated(u"Composante"),
                    translated(u"Desc. 1"), translated(u"Desc. 2")},
                   std::move(pairRows), {0, 1, 2, 3});
    descriptors->setHeaderHints({translated(u"Nombre d'occurrences du descripteur dans le champ analysé"),
                                 translateText(descriptorComponentHint()), QString()});
    const QString numberHint = translated(u"Numéro du descripteur : son rang dans la liste des descripteurs");
    pairs->setHeaderHints({numberHint, numberHint, translateText(eijHint()), translateText(pairComponentHint())});
    for (Grid which : {Descriptors, Pairs}) {
        fitGridColumns(m_grids[which], kDescriptorColumnWidest);
        // New rows start unselected, and the box says so.
        const QSignalBlocker blocker(m_selectAll[which]);
        // The blocker stops the untick from reaching selectAll, so it does not clear a selection
        // that the new rows never had.
        m_selectAll[which]->setChecked(false);
    }
}

void DescowordsPanel::selectAll(Grid which, bool all)
{
    // A call from code whose `all` differs from the box only moves the box. Its toggled signal
    // then calls back here with matching values, so the selection always follows the box and the
    // two never disagree.
    if (m_selectAll[which]->isChecked() != all) {
        m_selectAll[which]->setChecked(all);   // comes back here through its signal
        return;
    }
    QTableView *grid = m_grids[which];
    if (all)
        grid->selectAll();
    else
        grid->clearSelection();
}

QString DescowordsPanel::exportPath(Grid which) const
{
    return m_project.folderClustering + QLatin1String(kExportFiles[which]);
}

QString DescowordsPanel::exportGrid(Grid which)
{
    const QTableView *grid = m_grids[which];
    const TextRowsModel *model = textRowsOf(grid);
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The header is always written, so a grid with no selection still gives a file holding just
    // its column names.
    rows << header;
    QModelIndexList selected = grid->selectionModel()->selectedRows();
    // selectedRows returns rows in the order they were selected. Sorting by row number writes them
    // in grid order: rows 7, 2, 5 selected in that order are written as 2, 5, 7.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : std::as_const(selected)) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->cell(index.row(), c);
        rows << cells;
    }
    const QString path = exportPath(which);
    QString error;
    // On failure the path and the writer's error go to the user as one message, and the empty
    // return tells callers that nothing was written.
    if (!writeTabSeparatedFile(path, rows, error)) {
        m_messages->message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s : %s"), path, error));
        return {};
    }
    m_messages->message(UserMessages::Kind::Information, path);
    return path;
}
