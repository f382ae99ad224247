// The radar and bar charts of the trends page, drawn over a QPainter (a window, an image or a
// copy alike): every selected descriptor over every period, every period named. The layout
// functions say where everything goes, so tests and windows can check that nothing piles up.
#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QRandomGenerator;
struct TrendTable;

// One selected descriptor: its word, its colour and its value (attraction power x 1000) per period.
struct TrendChartSeries
{
    QString word;
    QColor colour;
    std::vector<double> values;
};

struct TrendChartData
{
    QStringList periodLabels;         // "corpus / field" per period
    std::vector<double> thresholds;   // one per period
    std::vector<TrendChartSeries> series;

    int periodCount() const { return int(periodLabels.size()); }
};

// The label of a period named by its indexation: "corpus / field"; "p<k + 1>" without a name.
QString trendPeriodLabel(const QString &indexation, int period);
// What the charts draw: the descriptors of `rows` of the trend table, in that order, with the
// colours given (black beyond them), over the periods named by `indexations`.
TrendChartData trendChartData(const TrendTable &table, const QStringList &indexations, const std::vector<int> &rows,
                              const std::vector<QColor> &colours);

// The period labels without the start their corpus names share, cut at a "-", "_", "." or
// space, and without their field when every period has the same ("changelog-2015-2016 / text"
// and "changelog-2017-2018 / text" give "2015-2016" and "2017-2018"), so that narrow axes show
// what tells the periods apart.
QStringList shortPeriodLabels(const QStringList &labels);

// The zoom at which the largest of the values (attraction power x 1000) reaches furthest out
// on the radar without leaving it: 1 to 10.
int radarZoomFor(const TrendChartData &data);

// The colour of period k (0-based): navy, maroon, green, olive, fuchsia, red, black, lime,
// blue, aqua.
QColor radarPeriodColour(int period);

struct RadarOptions
{
    int zoom = 1;                 // the values are drawn zoom times further out (1 to 10)
    int rotation = 0;             // degrees
    bool plainBackground = true;  // white, else a random pastel gradient
    QFont font;
    QRandomGenerator *random = nullptr;   // the gradient's colours; null: the global generator
};

struct RadarLayout
{
    QString message;                      // set when there are too few descriptors or periods
    QPointF centre;
    double radius = 0;                    // of the spokes (value 1000 at zoom 1)
    std::vector<QPointF> spokeEnds;       // one per descriptor
    std::vector<QRectF> wordRects;        // the word of each spoke, inside the picture
    std::vector<QPolygonF> polygons;      // one per period, one point per descriptor
    QRectF legendBox;                     // the period legend's frame
    std::vector<QRectF> periodLabelRects; // the period legend, one per period
};

// The radar needs at least 3 descriptors and 2 periods; otherwise the layout holds the
// message "Il faut au moins 3 périodes et 2 descripteurs pour le graphe radar" (translated).
RadarLayout layoutRadarChart(const TrendChartData &data, QSize size, const RadarOptions &options);
RadarLayout paintRadarChart(QPainter &painter, QSize size, const TrendChartData &data, const RadarOptions &options);

constexpr int kMaxBarSeries = 12;

struct BarOptions
{
    bool showValues = false;   // the value above every bar
    bool shaded = false;       // "3D": bars lit from the left
    bool fixedScale = false;   // the value axis from 0 to 1000
    // The words of the series and "Seuil agrégation" beside the plot: a saved figure leaves the
    // page's legend panels behind.
    bool legend = false;
    QFont font;
};

struct BarLayout
{
    QRectF plot;
    double axisTop = 0;                      // the value at the top of the plot
    std::vector<std::vector<QRectF>> bars;   // [period][series], the first 12 series
    std::vector<QRectF> thresholdMarks;      // one per period
    QStringList periodTexts;                 // the label of each period as drawn (lines joined by "\n")
    std::vector<QRectF> periodLabelRects;    // one per period, side by side without overlap
    std::vector<QRectF> legendRects;         // with the legend: one per series, then the threshold
};

// One group of bars per period (one bar per series, 12 at most), the thresholds as flat marks,
// the value axis on the left, every period's short label under its group and "Tavirene Viewer" at
// the bottom right. No series: the layout is empty and nothing but the background is drawn.
BarLayout layoutBarChart(const TrendChartData &data, QSize size, const BarOptions &options);
BarLayout paintBarChart(QPainter &painter, QSize size, const TrendChartData &data, const BarOptions &options);

// Trajectories ----------------------------------------------------------------------------------

// Beyond this many descriptors the legend names no more words: they would not fit.
constexpr int kMaxTrajectoryLegendWords = 24;

struct TrajectoryOptions
{
    bool markers = true;          // "marqueurs": the shape of each descriptor at every period
    bool plainBackground = true;  // white, else a random pastel gradient
    double lo = 0;                // the values the vertical axis spans (trajectoryRange)
    double hi = 0;
    QFont font;
    QRandomGenerator *random = nullptr;   // the gradient's colours; null: the global generator
};

struct ValueRange
{
    double lo = 0;
    double hi = 0;
};
// From 0 to the largest value shown; with `fullScale` ("pleine échelle") from the smallest to
// the largest value of every descriptor of the table.
ValueRange trajectoryRange(const TrendChartData &shown, const TrendTable &table, bool fullScale);

struct TrajectoryLayout
{
    QRectF title;
    QRectF plot;
    double axisBottom = 0;                  // the values at the plot's bottom and top
    double axisTop = 0;
    std::vector<double> ticks;              // values marked on the vertical axis
    std::vector<QPolygonF> lines;           // one per descriptor, one point per period
    QPolygonF thresholdArea;
    QRectF legendBox;
    std::vector<QRectF> legendRects;        // "Seuil agrégation", then the words (24 at most)
    QStringList periodTexts;                // as drawn under the axis (lines joined by "\n")
    std::vector<QRectF> periodLabelRects;
};

// "Pouvoir d'attraction vs périodes" (translated) at the top; the trajectories of the
// descriptors over the periods above the silver threshold area; the legend of the words on the
// right. No descriptor or fewer than 2 periods: the title only.
TrajectoryLayout layoutTrajectoryChart(const TrendChartData &data, QSize size, const TrajectoryOptions &options);
TrajectoryLayout paintTrajectoryChart(QPainter &painter, QSize size, const TrendChartData &data,
                                      const TrajectoryOptions &options);
