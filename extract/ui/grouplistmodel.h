// The table model behind the workbench's work list and search list: the rows of one list of
// the workbench that pass the filter, in list order, with the columns "T", "F" and "Groupe".
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "extract/workbench.h"

class QIcon;

// The status icons of the lists: validated, seen, imported (negative occ; also the report's
// preferential terms).
enum class StatusIcon { Validated, Seen, Imported };
QIcon statusIcon(StatusIcon kind);

class TGroupListModel : public QAbstractTableModel
{
public:
    enum Column { ColumnTaille, ColumnOcc, ColumnGroupe, ColumnCount };

    TGroupListModel(const TWorkbench &bench, TWorkbench::List list, QObject *parent);

    void reload(TWorkFilter filter);
    // Each row knows its place in the workbench's list so that operations reach the right group.
    int engineRow(int row) const { return m_rows.value(row, -1); }
    int modelRow(int engineRow) const { return int(m_rows.indexOf(engineRow)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TWorkbench &m_bench;
    TWorkbench::List m_list;
    QList<int> m_rows;
};
