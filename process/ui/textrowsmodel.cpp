/*
 * A flat, read-only Qt table of strings, with helpers that build a table view over it, get its
 * model back and cap column widths. setRows and takeRows swap the whole content inside a model
 * reset, so attached views re-read counts and headers. data and headerData answer only display,
 * tooltip and alignment queries, and they use `value()` lookups, so an index out of range yields
 * an empty string. Callers create the grid, reach its model through textRowsOf, fill it with
 * setRows, then call fitGridColumns once the rows are in.
 */
#include "process/ui/textrowsmodel.h"

#include <utility>

#include <QHeaderView>
#include <QTableView>

void TextRowsModel::setRows(const QStringList &headers, QList<QStringList> rows, QSet<int> numericColumns)
{
    // A reset rather than row inserts, since the headers, and so the column count, may change
    // along with the rows.
    beginResetModel();
    m_headers = headers;
    m_rows = std::move(rows);
    m_numeric = std::move(numericColumns);
    endResetModel();
}

QList<QStringList> TextRowsModel::takeRows()
{
    beginResetModel();
    // std::exchange leaves m_rows empty while the headers stay, so the view still shows its column
    // titles over zero rows.
    QList<QStringList> rows = std::exchange(m_rows, {});
    endResetModel();
    return rows;
}

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: any valid parent has no children, as Qt table models require.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (m_numeric.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant TextRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // This is checked before the display-role test, and `value()` returns an empty string past the
    // end of m_hints, so such columns get no tooltip.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && !m_hints.value(section).isEmpty())
        return m_hints.value(section);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    // Row headers are numbered from 1: section 0 shows 1.
    return section + 1;
}

QTableView *createTextRowsGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    // The model is parented to the grid, so it is deleted with it.
    grid->setModel(new TextRowsModel(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    // Rows are fixed at the font height plus 6 pixels and are not resized per content.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}

TextRowsModel *textRowsOf(const QTableView *grid)
{
    // Relies on the grid's model being the TextRowsModel that createTextRowsGrid installed.
    return static_cast<TextRowsModel *>(grid->model());
}

void fitGridColumns(QTableView *grid, int widest)
{
    // Columns are sized to their content first and then clamped: with widest 320, a 500-pixel
    // column becomes 320 and an 80-pixel one stays 80.
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), widest));
}
