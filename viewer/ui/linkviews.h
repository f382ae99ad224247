// The link views opened from a period window: the external links of a descriptor as a tree
// of the other clusters, and the links between the analysed field and another index field of
// the corpus (population chart, proportional bar chart and its snapshots).
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

#include "app/projet.h"
#include "viewer/fieldlinks.h"
#include "viewer/figurefile.h"

class QChart;
class QChartView;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class QToolButton;
class UserMessages;

// The tree of external links: a drag carries the node's word (a root's text cut at " ~").
class ExternalLinksTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ExternalLinksTree(QWidget *parent = nullptr);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

class TFormViewerLienExterne : public QWidget
{
    Q_OBJECT
public:
    explicit TFormViewerLienExterne(QWidget *parent = nullptr);

    // Fills the tree with the external links of the descriptor `identifier` and shows the window.
    void showLinks(const TViewerPeriod &period, const TIdentifier &identifier);
    QTreeWidget *tree() const { return m_tree; }
    // The tree as the copy button puts it on the clipboard.
    QString treeText() const;
    void copyTree();

private:
    ExternalLinksTree *m_tree = nullptr;
    std::vector<ExternalLinkGroup> m_groups;
};

// The proportional bar chart of the selected terms, kept as a picture; dragging it onto the
// snapshot strip of the window adds a snapshot.
class FieldBarChart : public QWidget
{
    Q_OBJECT
public:
    explicit FieldBarChart(QWidget *parent = nullptr);
    void setChart(const QString &header, const std::vector<TAterme> &selected, int documents);
    const QImage &picture() const { return m_picture; }
    // The chart as last drawn (same colours), to be painted on any device.
    Figure figure() const;
    static QString snapshotMimeType();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void redraw();
    QString m_header;
    std::vector<TAterme> m_selected;
    int m_documents = 0;
    QImage m_picture;
    quint32 m_seed = 1;   // of the bar colours as last drawn
    QPoint m_pressPosition;
    bool m_pressed = false;
};

// One snapshot of the bar chart; a double-click copies it.
class ChartSnapshot : public QLabel
{
    Q_OBJECT
public:
    explicit ChartSnapshot(const QImage &image, QWidget *parent = nullptr);
    const QImage &image() const { return m_image; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};

class TFormViewerLienChamp : public QWidget
{
    Q_OBJECT
public:
    explicit TFormViewerLienChamp(UserMessages *messages, QWidget *parent = nullptr);

    // Field statistics of cluster `cluster` of the period, or of the descriptor `identifier`;
    // false when the field is missing or nothing is found (the window then keeps its content).
    bool showClusterStatistics(const TProjet &project, const TViewerPeriod &period, int cluster,
                               const QString &field);
    bool showDescriptorStatistics(const TProjet &project, const TViewerPeriod &period,
                                  const TIdentifier &identifier, const QString &field);

    const std::vector<TAterme> &terms() const { return m_table.terms; }
    int documents() const { return m_table.documents; }
    QString header() const { return m_header; }
    QString statusText() const;
    QListWidget *termList() const { return m_list; }
    FieldBarChart *barChart() const { return m_barChart; }
    QChart *populationChart() const;
    QToolButton *sortButton() const { return m_sort; }

    // Alternates between the order by hits and the alphabetical order.
    void toggleSortOrder();
    bool sortedByHits() const { return m_byHits; }
    void addSnapshot();
    void clearSnapshots();
    QList<ChartSnapshot *> snapshots() const;
    // "Moyenne", "Médiane" and the term lines, as the copy button writes them.
    QString tableText() const;

    // The copy buttons' pictures ("Tavirene Viewer" written at the bottom right).
    QImage barChartCopy() const;
    QImage populationChartCopy() const;

signals:
    void copyImageRequested(const QImage &image);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const FieldTermTable &table, const QString &header, const QString &status, const QColor &barColour);
    void fillList();
    void selectionChanged();
    void drawPopulation();

    UserMessages *m_messages;
    FieldTermTable m_table;
    QString m_header;
    QString m_status;
    QColor m_populationColour;
    bool m_byHits = true;

    QListWidget *m_list = nullptr;
    QToolButton *m_sort = nullptr;
    QLabel *m_statusLabel = nullptr;
    FieldBarChart *m_barChart = nullptr;
    QChartView *m_population = nullptr;
    QWidget *m_snapshotStrip = nullptr;
    QHBoxLayout *m_snapshotLayout = nullptr;
    QPushButton *m_clearSnapshots = nullptr;
};
