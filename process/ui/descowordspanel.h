// The "descowords" page of the Process window: the descriptors and the pairs of the current
// indexation in two grids, in stored order, each with a box that selects all its rows and a
// button that exports its header and selected rows as a tab-separated file
// ("export_descriptors.csv", "export_cowords.csv") into the project's Clustering folder.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>

#include "app/projet.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class UserMessages;

class DescowordsPanel : public QWidget
{
    Q_OBJECT
public:
    enum Grid { Descriptors, Pairs, GridCount };

    DescowordsPanel(UserMessages *messages, QWidget *parent);

    // The grids' rows as read from the database; `error` is the database's message when it failed.
    struct Rows
    {
        QList<QStringList> descriptors;
        QList<QStringList> pairs;
        QString error;
    };
    // Reads the descriptors and pairs of `indexation` from the project's clustering database
    // (none when there are none). Touches no widget: it may run on a worker thread.
    static Rows readRows(const TProjet &project, const QString &indexation);
    // Shows rows read by readRows (and its error, if any).
    void showRows(const TProjet &project, Rows rows);
    // Empties both grids and hands their rows over: hundreds of thousands of rows are better
    // freed off the interface thread.
    Rows takeRows();
    // Ticks or clears the select-all box of a grid: every row selected, or none.
    void selectAll(Grid grid, bool all);
    // The header row and the selected rows (in grid order) written to the grid's export
    // file, which is then named to the user. Returns its path; empty when it cannot be written.
    QString exportGrid(Grid grid);
    // The export file of a grid: folderClustering + "export_descriptors.csv" or "export_cowords.csv".
    QString exportPath(Grid grid) const;

    QTableView *grid(Grid which) const { return m_grids[which]; }
    QLabel *countLabel(Grid which) const { return m_counts[which]; }
    QCheckBox *selectAllBox(Grid which) const { return m_selectAll[which]; }
    QPushButton *exportButton(Grid which) const { return m_exports[which]; }

private:
    QWidget *createGridBox(Grid which, QWidget *parent);

    UserMessages *m_messages;
    TProjet m_project;
    std::array<QTableView *, GridCount> m_grids {};
    std::array<QLabel *, GridCount> m_counts {};
    std::array<QCheckBox *, GridCount> m_selectAll {};
    std::array<QPushButton *, GridCount> m_exports {};
};
