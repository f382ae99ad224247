/*
 * Draws the three status icons once each and keeps them in a cache, and implements the table model
 * that shows the groups of one workbench list that pass a filter. reload rebuilds m_rows, the
 * indices into the workbench list of the kept groups. data maps each view row back into the list
 * through engineRow, so the model keeps no copy of the groups. The rows shown follow the list only
 * as it was at the last reload.
 */
#include "extract/ui/grouplistmodel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <optional>

#include "app/vxglobal.h"

QIcon statusIcon(StatusIcon kind)
{
    // One cache slot per StatusIcon value, drawn on the first request; a null icon marks a slot
    // not drawn yet.
    static QIcon icons[3];
    QIcon &icon = icons[int(kind)];
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    // A green disc with a white tick drawn as an open path; the brush is cleared so that the path
    // is not filled.
    case StatusIcon::Validated: {
        painter.setBrush(QColor(0x2E, 0x9B, 0x4A));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(1, 1, 12, 12));
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(4, 7.2);
        tick.lineTo(6.2, 9.4);
        tick.lineTo(10.2, 4.8);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        break;
    }
    // An outlined eye shape with a filled pupil of the same blue.
    case StatusIcon::Seen:
        painter.setPen(QPen(QColor(0x2F, 0x6D, 0xB5), 1.4));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(1, 3.5, 12, 7));
        painter.setBrush(QColor(0x2F, 0x6D, 0xB5));
        painter.drawEllipse(QRectF(5, 5, 4, 4));
        break;
    // A filled rounded square with no outline.
    case StatusIcon::Imported:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8E, 0x5C, 0xB8));
        painter.drawRoundedRect(QRectF(2, 2, 10, 10), 2, 2);
        break;
    }
    // The painter is ended before the pixmap becomes the icon, so the icon holds the finished
    // drawing.
    painter.end();
    icon = QIcon(pixmap);
    return icon;
}

namespace {

// The first matching status wins: a validated group shows the tick even when it is also seen or
// has a negative occ. A group with none of the three gets no icon.
std::optional<StatusIcon> statusOf(const TGroupe &group)
{
    if (group.valide)
        return StatusIcon::Validated;
    if (group.vu)
        return StatusIcon::Seen;
    if (group.occ < 0)
        return StatusIcon::Imported;
    return std::nullopt;
}

} // namespace

TGroupListModel::TGroupListModel(const TWorkbench &bench, TWorkbench::List list, QObject *parent)
    : QAbstractTableModel(parent), m_bench(bench), m_list(list)
{
}

// The whole model is reset because m_rows is rebuilt from scratch. For example, a list of 5 groups
// where groups 1 and 3 fail the filter gives m_rows = {0, 2, 4}, so view row 1 is list entry 2.
void TGroupListModel::reload(TWorkFilter filter)
{
    beginResetModel();
    m_rows.clear();
    const QList<TGroupe> &groups = m_bench.list(m_list);
    for (int i = 0; i < groups.size(); ++i)
        if (passesFilter(groups[i], filter))
            m_rows << i;
    endResetModel();
}

int TGroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TGroupListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TGroupListModel::data(const QModelIndex &index, int role) const
{
    const QList<TGroupe> &groups = m_bench.list(m_list);
    // engineRow gives -1 past the end of m_rows, and the bound check also catches a list that
    // shrank since the last reload; both return an empty value.
    const int row = engineRow(index.row());
    if (row < 0 || row >= groups.size())
        return {};
    const TGroupe &group = groups[row];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnTaille: return int(group.taille);
        case ColumnOcc: return group.occ;
        // A group with a note shows a pen after its text.
        case ColumnGroupe: return group.anote.isEmpty() ? groupText(group) : groupText(group) + QStringLiteral("  \u270E");
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColumnGroupe) {
            if (const auto status = statusOf(group))
                return statusIcon(*status);
            return QIcon();
        }
        break;
    case Qt::ToolTipRole:
        // The note is the tooltip on every column; a group with no note has no tooltip.
        return group.anote.isEmpty() ? QVariant() : QVariant(group.anote);
    case Qt::TextAlignmentRole:
        if (index.column() == ColumnTaille)
            return int(Qt::AlignCenter);
        if (index.column() == ColumnOcc)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant TGroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is given; the vertical header and the other roles get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnTaille: return QStringLiteral("T");
    case ColumnOcc: return QStringLiteral("F");
    case ColumnGroupe: return translateText(QStringLiteral("Groupe"));
    }
    return {};
}
