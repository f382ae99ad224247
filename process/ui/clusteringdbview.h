// The clustering database window: the four Process tables of a project's clustering database
// (descriptors, pairs, cluster documents, trends) for all its indexations or the chosen one,
// sortable by any column, and the export of the ticked tables as tab-separated text files or
// as the sheets of one workbook.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "process/clusteringexport.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class UserMessages;

class TFormProcessDB : public QWidget
{
    Q_OBJECT
public:
    // Messages go to `messages` (message boxes over the window when none is given).
    explicit TFormProcessDB(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    ~TFormProcessDB() override;

    // Shows the window on the project's clustering database, all indexations listed.
    void openProject(const TProjet &project);
    // Shows the rows of one indexation (empty: of all indexations).
    void chooseIndexation(const QString &indexation);
    // The export button: the ticked tables as text files or one workbook, in the chosen format,
    // in the project's Clustering folder. Returns the files written.
    QStringList exportTables();
    void setExportFormat(ClusteringExportFormat format);
    // Whether a finished export opens the Clustering folder in the system's file browser.
    void setOpensFolderAfterExport(bool opens) { m_opensFolder = opens; }

    // Controls that the tests and the program reach.
    QComboBox *indexationList() const { return m_indexations; }
    QTabWidget *pages() const { return m_pages; }
    QTableView *grid(ClusteringTable table) const { return m_grids[int(table)]; }
    QLabel *countLabel(ClusteringTable table) const { return m_counts[int(table)]; }
    QCheckBox *exportBox(ClusteringTable table) const { return m_exportBoxes[int(table)]; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *abortButton() const { return m_abort; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *createPage(ClusteringTable table);
    QWidget *createExportBar();
    void fillIndexations();
    // The rows of the four tables as the grids show them.
    using ClusteringPageRows = std::array<QList<QStringList>, kClusteringTableCount>;
    void loadPages();
    // On a worker thread; nothing when aborted.
    std::optional<ClusteringPageRows> readPages();
    void showRows(ClusteringTable table, QList<QStringList> rows);
    // While tables are read or exported: no other start, the progress shown.
    void setWorking(bool working);
    void clearPages();

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_opensFolder = true;
    TProjet m_project;

    QComboBox *m_indexations = nullptr;
    QTabWidget *m_pages = nullptr;
    std::array<QTableView *, kClusteringTableCount> m_grids {};
    std::array<QLabel *, kClusteringTableCount> m_counts {};
    std::array<QCheckBox *, kClusteringTableCount> m_exportBoxes {};
    QButtonGroup *m_formats = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_abort = nullptr;
    bool m_working = false;   // tables being read or exported
    QString m_shownIndexation;   // of the rows in the grids (empty: all)
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
};
