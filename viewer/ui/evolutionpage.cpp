/*
 * Shows how the clusters of successive periods link up. EvolutionPage reads a data set's clusters
 * once and traces their evolution with the chosen overlap index and threshold. It hands the result
 * to EvolutionChartView, which paints it and keeps the layout of its boxes and bands. That layout,
 * refreshed on every paint, drives hover highlighting, the pointing cursor, tooltips and clicks. A
 * click on a box becomes a request to open that period's map on the cluster's first term. Reading
 * waits until the page is visible, and later changes of index or threshold only trace again from
 * the clusters already read.
 */
#include "viewer/ui/evolutionpage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/vxglobal.h"
#include "viewer/publicationmap.h"
#include "viewer/ui/figuresave.h"
#include "viewer/ui/figuresave.h"

namespace {

// The threshold the slider starts at: 0.3 × 100 gives slider position 30.
constexpr double kDefaultThreshold = 0.3;
constexpr int kSliderSteps = 100;   // the slider counts hundredths of the index

} // namespace

EvolutionChartView::EvolutionChartView(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and hovering
    // would neither highlight bands nor change the cursor.
    setMouseTracking(true);
    setMinimumSize(400, 300);
    // Qt then skips erasing the background before each paint, so the paint must cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EvolutionChartView::setEvolution(const ThemeEvolution &evolution)
{
    m_evolution = evolution;
    // Link indices refer to the previous evolution's links, so a kept highlight could point past
    // the new links vector.
    m_highlightedLink = -1;
    // The layout is computed at once, so hit tests work before the first paint.
    m_layout = layoutEvolutionChart(m_evolution, size());
    update();
}

void EvolutionChartView::clear()
{
    // An empty evolution leaves no boxes or bands to hit.
    setEvolution({});
}

void EvolutionChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The layout actually painted at the current size replaces the stored one, so hit tests match
    // what is on screen after a resize.
    m_layout = paintEvolutionChart(painter, size(), m_evolution, m_highlightedLink);
}

void EvolutionChartView::mouseMoveEvent(QMouseEvent *event)
{
    // A negative band index means the pointer is over no band, and it maps to link -1, meaning no
    // highlight.
    const int band = m_layout.bandAt(event->position());
    const int link = band < 0 ? -1 : m_layout.bands[band].link;
    // The widget repaints only when the highlighted link changes, not on every mouse move.
    if (link != m_highlightedLink) {
        m_highlightedLink = link;
        update();
    }
    setCursor(m_layout.boxAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EvolutionChartView::mousePressEvent(QMouseEvent *event)
{
    const int box = m_layout.boxAt(event->position());
    // Only a left click on a box (index 0 or more) emits. The period is passed 0-based and the
    // cluster 1-based, as the box stores them.
    if (event->button() == Qt::LeftButton && box >= 0)
        emit clusterClicked(m_layout.boxes[box].period, m_layout.boxes[box].cluster);
}

void EvolutionChartView::leaveEvent(QEvent *)
{
    // Drops the highlight when the pointer leaves, since no move event reports that.
    if (m_highlightedLink >= 0) {
        m_highlightedLink = -1;
        update();
    }
}

bool EvolutionChartView::event(QEvent *event)
{
    // Tooltips are built from the point under the pointer. An empty hint hides a tooltip still
    // shown, and returning true keeps the base class from showing its own.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = hintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(event);
}

QString EvolutionChartView::hintAt(QPointF point) const
{
    const int box = m_layout.boxAt(point);
    if (box >= 0) {
        const EvolutionBox &place = m_layout.boxes[box];
        // The box's cluster is 1-based, hence the -1. For example, cluster 3 of period 0 reads
        // periods[0][2] and is shown as "Cluster 3 de la période 1".
        const EvolutionCluster &cluster = m_evolution.periods[place.period][place.cluster - 1];
        // terms.value(0) yields an empty string when the cluster has no terms, instead of reading
        // out of range.
        return translateFormat(QStringLiteral("Cluster %d de la période %d : %s\n%d documents, %s, %s\n%s"), place.cluster,
                               place.period + 1, cluster.summary.terms.value(0), int(cluster.summary.documents),
                               quadrantName(quadrantOfNumber(cluster.summary.quadrant)), evolutionClassName(cluster.kind, true),
                               cluster.summary.terms.join(QLatin1String(", ")));
    }
    // Boxes are tested first, so a box drawn over a band wins.
    const int band = m_layout.bandAt(point);
    if (band < 0)
        return {};
    const EvolutionLink &link = m_evolution.links[m_layout.bands[band].link];
    // A link joins its period to the next one, both shown 1-based. For example, link.period 0
    // reads "période 1" and "période 2". The index is shown with two decimals.
    return translateFormat(QStringLiteral("Indice %s entre le cluster %d de la période %d et le cluster %d de la période %d\n"
                                          "Termes partagés : %s"),
                           QString::number(link.index, 'f', 2), link.fromCluster, link.period + 1, link.toCluster,
                           link.period + 2, link.sharedTerms.join(QLatin1String(", ")));
}

EvolutionPage::EvolutionPage(QWidget *parent)
    : QWidget(parent)
{
    m_index = new QComboBox;
    m_index->setObjectName(QStringLiteral("evolutionIndex"));
    // The item order matters: retrace reads index 1 as Jaccard and any other as inclusion.
    m_index->addItem(translateText(QStringLiteral("indice d'inclusion")));
    m_index->addItem(translateText(QStringLiteral("indice de Jaccard")));
    m_threshold = new QSlider(Qt::Horizontal);
    m_threshold->setObjectName(QStringLiteral("evolutionThreshold"));
    // Positions 1 to 100 give thresholds from 0.01 to 1.00, so the threshold is never 0.
    m_threshold->setRange(1, kSliderSteps);
    m_threshold->setValue(int(kDefaultThreshold * kSliderSteps));
    m_threshold->setMaximumWidth(240);
    m_thresholdValue = new QLabel;
    auto *save = new QPushButton(translateText(QStringLiteral("Enregistrer la figure...")));
    save->setObjectName(QStringLiteral("saveEvolution"));
    m_status = new QLabel;
    m_chart = new EvolutionChartView;

    auto *controls = new QHBoxLayout;
    controls->addWidget(new QLabel(translateText(QStringLiteral("Lien entre clusters :"))));
    controls->addWidget(m_index);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(translateText(QStringLiteral("seuil"))));
    controls->addWidget(m_threshold);
    controls->addWidget(m_thresholdValue);
    controls->addStretch();
    controls->addWidget(m_status);
    controls->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    // Stretch factor 1 gives the chart all the height the controls leave.
    layout->addWidget(m_chart, 1);

    // Both controls only trace again; the clusters already read are reused.
    connect(m_index, &QComboBox::currentIndexChanged, this, &EvolutionPage::retrace);
    connect(m_threshold, &QSlider::valueChanged, this, &EvolutionPage::retrace);
    connect(save, &QPushButton::clicked, this, &EvolutionPage::saveFigure);
    // Converts the 1-based cluster to an index. The cluster's first term is the word the period
    // map is opened on.
    connect(m_chart, &EvolutionChartView::clusterClicked, this, [this](int period, int cluster) {
        const auto &clusters = m_chart->evolution().periods[period];
        emit periodMapRequested(period, clusters[cluster - 1].summary.terms.value(0));
    });
    // With no data set yet, this only sets the threshold label and clears the status and chart.
    retrace();
}

double EvolutionPage::threshold() const
{
    // Slider position 30 gives 30 / 100 = 0.30.
    return double(m_threshold->value()) / kSliderSteps;
}

void EvolutionPage::loadDataSet(const TProjet &project, const QString &dataSetFile)
{
    m_project = project;
    m_dataSetFile = dataSetFile;
    // The clusters of the previous data set are dropped; the new ones are read on the next
    // retrace.
    m_clustersRead = false;
    m_clusters.reset();
    // A hidden page defers the read to showEvent.
    if (isVisible())
        retrace();
}

void EvolutionPage::clear()
{
    m_dataSetFile.clear();
    m_clustersRead = false;
    m_clusters.reset();
    retrace();
}

void EvolutionPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reads only when a data set is set and its clusters have not been read yet.
    if (!m_clustersRead && !m_dataSetFile.isEmpty())
        retrace();
}

void EvolutionPage::retrace()
{
    // The label follows the slider even when there is nothing to trace.
    m_thresholdValue->setText(QString::number(threshold(), 'f', 2));
    if (m_dataSetFile.isEmpty()) {
        m_status->clear();
        m_chart->clear();
        return;
    }
    // A failed read also counts as read, so moving the slider never retries the read. m_readError
    // keeps the reason to show.
    if (!m_clustersRead) {
        m_readError.clear();
        m_clusters = readDataSetClusters(m_project, m_dataSetFile, &m_readError);
        m_clustersRead = true;
    }
    if (!m_clusters) {
        m_status->setText(m_readError);
        m_chart->clear();
        return;
    }
    // Index 1 is the Jaccard item; every other index means inclusion.
    const OverlapIndex index = m_index->currentIndex() == 1 ? OverlapIndex::Jaccard : OverlapIndex::Inclusion;
    const auto evolution = traceThemeEvolution(m_clusters->periodNames, m_clusters->periods, index, threshold());
    m_status->setText(translateFormat(QStringLiteral("%d liens"), int(evolution.links.size())));
    m_chart->setEvolution(evolution);
}

void EvolutionPage::saveFigure()
{
    // A copy, which the lambda below captures by value, so the saved figure does not depend on
    // later changes to the view.
    const ThemeEvolution evolution = m_chart->evolution();
    // Nothing is offered for saving when no periods are drawn.
    if (evolution.periods.empty())
        return;
    // The figure's size is the chart's on-screen size; the painter callback repaints at whatever
    // area the save asks for.
    const Figure figure { m_chart->size(),
                          [evolution](QPainter &painter, QSize area) { paintEvolutionChart(painter, area, evolution); },
                          translateText(QStringLiteral("Évolution")) };
    saveFigureFromWindow(this, figure, QStringLiteral("evolution"));
}
