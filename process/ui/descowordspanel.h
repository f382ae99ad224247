// The "descowords" page of the Process window: the descriptors and the pairs of the current
// indexation in two grids, in stored order, each with a box that selects all its rows and a
// button that exports its header and selected rows as a tab-separated file
// ("export_descriptors.csv", "export_cowords.csv") into the project's Clustering folder.
#pragma once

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

    // Reads the descriptors and pairs of `indexation` from the project's clustering database
    // (empty grids when there are none).
    void fill(const TProjet &project, const QString &indexation);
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
