// The maps of a period: the strategic diagram (clusters placed by centrality and density over
// the quadrants cut at the medians, with the links of a selected cluster) and the internal-link
// map of one cluster (its descriptors on a ring, the internal links between them). The layout
// functions compute where every label goes, so a window can make the labels clickable; the
// paint functions draw everything and return that same layout.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "viewer/viewerdataset.h"

class QPainter;
class QRandomGenerator;

// Pixel positions of centralities and densities: higher centrality to the right, higher
// density higher up, `margin` pixels kept on every side. A span of zero (every cluster on one
// centrality, or one density) puts the clusters in the middle of the area.
struct MapScale
{
    int width = 0;
    int height = 0;
    int margin = 20;
    MapExtremes extremes;

    int x(int32_t centrality) const;
    int y(int32_t density) const;
};

// A label of a map: where it is drawn, its text, its hint, and what it stands for.
struct MapLabel
{
    QRect rect;
    QString text;
    QString hint;
    TIdentifier identifier;
};

// Input of the label placement: one box per cluster, in cluster order.
struct LabelBox
{
    int32_t centrality = 0;
    int32_t density = 0;
    QSize size;
};

struct LabelPlacement
{
    std::vector<QRect> rects;   // one per box
    MapScale scale;             // with the final margin
    int rounds = 0;             // rounds run (1..12)
};

constexpr int kInitialMapMargin = 20;
constexpr int kMarginGrowth = 15;
constexpr int kMaxPlacementRounds = 12;
constexpr int kMaxOverlapMoves = 100;
constexpr int kOverlapStep = 5;

// Places the boxes at their scaled positions; unless `allowOverlap`, a box that overlaps an
// earlier one moves by 5-pixel steps away from the medians (100 moves at most). When a box
// leaves the area on the left or the right, the margin grows by 15 and placement starts
// again, 12 rounds at most.
LabelPlacement placeLabels(const std::vector<LabelBox> &boxes, QSize area, const MapExtremes &extremes,
                           bool allowOverlap);

struct DiagramLayout
{
    MapScale scale;
    std::vector<MapLabel> labels;   // labels[k - 1] is cluster k
    int rounds = 0;

    // The cluster whose label holds `point` (the last drawn wins); 0 when none.
    int clusterAt(QPoint point) const;
    // Centre of the label of cluster k.
    QPoint labelCentre(int cluster) const;
};

// The labels of the diagram: text = cluster name, size = text extent + (6, 2), hint
// "%s {%d} [c=%d, d=%d]" (name, number, centrality, density).
DiagramLayout layoutStrategicDiagram(const TViewerPeriod &period, int periodNumber, QSize area, const QFont &font,
                                     bool allowOverlap);

// The hint of a cluster's label: "%s {%d} [c=%d, d=%d]" (name, number, centrality, density),
// and on a second line how often it formed again when its stability was measured.
QString clusterHint(const TViewerPeriod &period, int cluster);

// How strongly a map fades an unstable cluster when asked to.
constexpr double kFadedOpacity = 0.3;

struct StrategicMapOptions
{
    bool allowOverlap = false;      // "recouvrement des descripteurs"
    bool showStrengths = false;     // "montrer la force des liens"
    bool colourQuadrants = false;   // "coloration des quadrants"
    bool plainBackground = false;   // "fond coloré ou blanc": true = window colour, false = gradient
    int selectedCluster = 0;        // 0: none
    int threshold = 1;              // link threshold 0..1000
    int periodNumber = 0;           // 0-based, for the label identifiers
    QFont font;                     // the map font
    QColor textColour = Qt::black;
    QColor windowColour = Qt::white;   // the plain background
    QRandomGenerator *random = nullptr;   // background colours and curve bends; null: the global generator
    bool fadeUnstable = false;      // clusters that seldom formed again when the documents were drawn again
};

// Draws the whole diagram into the area (0, 0, size): background, quadrants, axes, labels and,
// with a selected cluster, its link lines and its selected look.
DiagramLayout paintStrategicDiagram(QPainter &painter, QSize size, const TViewerPeriod &period,
                                    const StrategicMapOptions &options);

// The width of the link line for a strength sum: 2, or with strengths shown and a sum above
// the threshold 2 + (sum - threshold) / 250.
double linkLineWidth(int32_t sum, int threshold, bool showStrengths);
// The two inner control points of a link curve from `start` to `end`: the quarter points, each
// coordinate bent by a random amount below a quarter of that coordinate's span.
std::array<QPoint, 2> linkCurveControls(QPoint start, QPoint end, QRandomGenerator &random);

// Internal-link map --------------------------------------------------------------------------

// The angle between two neighbours on the ring: 2π/n for odd n, 2π/(n + 1) for even n.
double ringAngularStep(int descriptorCount);

struct InternalMapLayout
{
    int cluster = 0;
    std::vector<MapLabel> labels;   // label 0 is the cluster name, label k its descriptor k
    // The label holding `point`, -1 when none.
    int labelAt(QPoint point) const;
    // The label of descriptor id `descriptor`, -1 when none.
    int labelOfDescriptor(int descriptor) const;
};

InternalMapLayout layoutInternalLinkMap(const TViewerPeriod &period, int periodNumber, int cluster, QSize area,
                                        const QFont &font);

// Strength range of the thick links: over links stronger than the threshold, the largest
// strength and the smallest positive one; ±10 around them when they are equal.
struct StrengthRange
{
    int32_t lo = 0;
    int32_t hi = 0;
};
StrengthRange internalStrengthRange(const std::vector<TLienInterne> &links, int threshold);
// Half-width w = (2 × strength − 2 × lo)/(hi − lo) + 1 and grey level round((hi − strength) × 255/(hi − lo)).
double thickLinkHalfWidth(int32_t strength, StrengthRange range);
int thickLinkGrey(int32_t strength, StrengthRange range);

enum class InternalMapLook { Upper, Lower };

struct InternalMapOptions
{
    int threshold = 1;
    InternalMapLook look = InternalMapLook::Upper;
    bool plainBackground = false;
    // The grey of the weakest thick link: white by default; a page for print wants it visible.
    int lightestGrey = 255;
    int periodNumber = 0;
    QFont font;
    QColor textColour = Qt::black;
    QRandomGenerator *random = nullptr;
};

// Draws the internal-link map of `cluster` into (0, 0, size). A cluster number out of range
// draws the cleared background only and returns an empty layout.
InternalMapLayout paintInternalLinkMap(QPainter &painter, QSize size, const TViewerPeriod &period, int cluster,
                                       const InternalMapOptions &options);

// "Tavirene" (or `text`) at the bottom right: 5 pixels from the right edge, 15 from the bottom;
// written on maps before they are copied.
void paintSignature(QPainter &painter, QSize size, const QString &text, const QFont &font);
