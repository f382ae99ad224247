// The Viewer's evolution page: how the clusters of the data set's periods continue, split,
// merge, emerge and vanish, drawn as columns of boxes joined by bands. A band's hint names the
// terms its two clusters share; clicking a box opens that period's map on that cluster.
#pragma once

#include <QWidget>
#include <optional>

#include "app/projet.h"
#include "viewer/evolutionchart.h"
#include "viewer/themeevolution.h"

class QComboBox;
class QLabel;
class QSlider;

// The figure itself, redrawn at the widget's size.
class EvolutionChartView : public QWidget
{
    Q_OBJECT

public:
    explicit EvolutionChartView(QWidget *parent = nullptr);
    void setEvolution(const ThemeEvolution &evolution);
    void clear();
    const ThemeEvolution &evolution() const { return m_evolution; }
    const EvolutionLayout &layout() const { return m_layout; }

signals:
    // period 0-based, cluster 1-based
    void clusterClicked(int period, int cluster);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString hintAt(QPointF point) const;

    ThemeEvolution m_evolution;
    EvolutionLayout m_layout;
    int m_highlightedLink = -1;
};

class EvolutionPage : public QWidget
{
    Q_OBJECT

public:
    explicit EvolutionPage(QWidget *parent = nullptr);
    // Traces the evolution of the data set's periods with the chosen index and threshold; a
    // data set whose results cannot be read leaves the page empty with the reason shown. The
    // clusters are read once, when the page is first shown; the index and the threshold only
    // trace again.
    void loadDataSet(const TProjet &project, const QString &dataSetFile);
    void clear();
    EvolutionChartView *chart() const { return m_chart; }
    QSlider *thresholdSlider() const { return m_threshold; }
    QComboBox *indexChoice() const { return m_index; }
    double threshold() const;

signals:
    // Opens the map of `period` (0-based) on the cluster holding `word`.
    void periodMapRequested(int period, const QString &word);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retrace();
    void saveFigure();

    TProjet m_project;
    QString m_dataSetFile;
    bool m_clustersRead = false;
    std::optional<DataSetClusters> m_clusters;
    QString m_readError;
    QComboBox *m_index = nullptr;
    QSlider *m_threshold = nullptr;
    QLabel *m_thresholdValue = nullptr;
    QLabel *m_status = nullptr;
    EvolutionChartView *m_chart = nullptr;
};
