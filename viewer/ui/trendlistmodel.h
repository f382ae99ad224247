// The descriptors listed on the trends page: rows of the trend table, the word then one value
// per period, values below their period's threshold in silver, sortable by any column and
// dragged as words.
#pragma once

#include <QAbstractTableModel>
#include <vector>

struct TrendTable;

class TrendListModel : public QAbstractTableModel
{
public:
    explicit TrendListModel(QObject *parent) : QAbstractTableModel(parent) {}

    // Lists `rows` (positions in `table`, which must outlive the list).
    void setList(const TrendTable *table, std::vector<int> rows);
    const std::vector<int> &rows() const { return m_rows; }
    int tableRow(int listRow) const { return m_rows[listRow]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The word column without regard to case, the others by value.
    void sortList(int column, bool ascending);

private:
    const TrendTable *m_table = nullptr;
    std::vector<int> m_rows;
};
