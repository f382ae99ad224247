// A read-only table of texts for the grids of the Process window: column titles, rows of
// cells, and the columns that hold numbers (aligned to the right).
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>

class QTableView;
class QWidget;

class TextRowsModel : public QAbstractTableModel
{
public:
    explicit TextRowsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(const QStringList &headers, QList<QStringList> rows, QSet<int> numericColumns = {});
    void clear() { setRows({}, {}); }
    // Empties the table and hands its rows over (to be freed elsewhere, say).
    QList<QStringList> takeRows();
    // The hint of each column's header, in column order (an empty one gives none).
    void setHeaderHints(const QStringList &hints) { m_hints = hints; }
    QString cell(int row, int column) const { return m_rows.value(row).value(column); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    QStringList m_hints;
    QList<QStringList> m_rows;
    QSet<int> m_numeric;
};

// A grid of the Process window over a TextRowsModel: whole rows selected (several at once),
// alternating colours, one line a row, left-aligned headers.
QTableView *createTextRowsGrid(QWidget *parent);
TextRowsModel *textRowsOf(const QTableView *grid);
// Column widths that fit the rows, kept within `widest` pixels for long texts.
void fitGridColumns(QTableView *grid, int widest = 320);
