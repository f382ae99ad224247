// The trend list of the trends page.
#include "viewer/ui/trendlistmodel.h"

#include <QColor>
#include <QMimeData>
#include <algorithm>

#include "app/vxglobal.h"
#include "viewer/dynamicsfile.h"
#include "viewer/ui/trendspage.h"

namespace {

// Text colour of the values that fall below their period's threshold.
const QColor kSilver(192, 192, 192);

} // namespace

void TrendListModel::setList(const TrendTable *table, std::vector<int> rows)
{
    // The reset makes views drop every index before the table and rows are swapped. The rows are
    // positions in table->entries, as any subset in any order.
    beginResetModel();
    m_table = table;
    m_rows = std::move(rows);
    endResetModel();
}

int TrendListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrendListModel::columnCount(const QModelIndex &parent) const
{
    // One word column plus one per period; with no table there are no columns.
    return parent.isValid() || !m_table ? 0 : 1 + m_table->periodCount;
}

QVariant TrendListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Column k from 1 on holds period k-1 but is headed pN with N = k. For example, column 1 reads
    // "p1" and shows values[0].
    return section == 0 ? translateText(QStringLiteral("Terme")) : QStringLiteral("p%1").arg(section);
}

QVariant TrendListModel::data(const QModelIndex &index, int role) const
{
    // Maps the view row through m_rows to a table entry; period is -1 for the word column.
    const TVisuMot &entry = m_table->entries[m_rows[index.row()]];
    const int period = index.column() - 1;
    switch (role) {
    case Qt::DisplayRole:
        // Up to 10 significant digits in 'g' form, so 12.5 prints as 12.5 and 3.0 as 3.
        return period < 0 ? QVariant(entry.word) : QVariant(QString::number(entry.values[period], 'g', 10));
    case Qt::ToolTipRole:
        // The column is narrow: a long word reads in full in its hint.
        return period < 0 ? QVariant(entry.word) : QVariant();
    case Qt::TextAlignmentRole:
        return int(period < 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // For example, a value of 3 in a period whose threshold is 5 is drawn silver.
        if (period >= 0 && entry.values[period] < m_table->thresholds[period])
            return kSilver;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TrendListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList TrendListModel::mimeTypes() const
{
    return { TrendsPage::wordMimeType() };
}

QMimeData *TrendListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    // Only the word of the first index in the list is carried, even when several rows are dragged.
    mime->setData(TrendsPage::wordMimeType(), m_table->entries[m_rows[indexes.first().row()]].word.toUtf8());
    return mime;
}

void TrendListModel::sortList(int column, bool ascending)
{
    // Compares table positions: column 0 by word, ignoring case, and any other column by the value
    // of period column-1.
    const auto less = [this, column](int a, int b) {
        const TVisuMot &x = m_table->entries[a];
        const TVisuMot &y = m_table->entries[b];
        if (column == 0)
            return x.word.compare(y.word, Qt::CaseInsensitive) < 0;
        return x.values[column - 1] < y.values[column - 1];
    };
    beginResetModel();
    // A stable sort keeps ties in their current order, so sorting by a period after sorting by
    // word leaves equal values alphabetical. The descending case swaps the arguments, which keeps
    // ties in that order too.
    if (ascending)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [&less](int a, int b) { return less(b, a); });
    endResetModel();
}
