// The strategic diagram of a period in the publication look.
#include "viewer/publicationmap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "app/vxglobal.h"
#include "process/clustersfile.h"
#include "process/strategicdiagram.h"

namespace {

constexpr double kOuterMargin = 10;
constexpr double kLabelGap = 3;          // between a disc and a label beside it
constexpr double kRingStep = 6;          // how much further out each next ring of spots lies
// 16 spots a ring puts them 22.5 degrees apart.
constexpr int kSpotsPerRing = 16;
constexpr double kNearSearch = 120;      // how far labels look for a spot clear of every disc
constexpr double kLeaderMinimum = 8;     // closer than this a label needs no leader line
constexpr double kLegendSwatch = 30;     // room left of the legend's texts
const QColor kFrameColour(170, 170, 170);
const QColor kAxisColour(80, 80, 80);
const QColor kTextColour(32, 32, 32);
const QColor kLeaderColour(110, 110, 110);
const QColor kStrongLinkColour(200, 0, 0);
const QColor kWeakLinkColour(0, 0, 127);

// dx and dy are how far the point lies outside the rectangle on each axis, and both are zero
// inside it. For point (0,0) and a rectangle from (3,4) to (10,10), dx = 3, dy = 4, distance 5.
double distanceToRect(QPointF point, const QRectF &rect)
{
    const double dx = std::max({ rect.left() - point.x(), 0.0, point.x() - rect.right() });
    const double dy = std::max({ rect.top() - point.y(), 0.0, point.y() - rect.bottom() });
    return std::hypot(dx, dy);
}

// Clamping gives the rectangle's point closest to `point`, or the point itself when inside. Leader
// lines end there.
QPointF nearestPointOf(const QRectF &rect, QPointF point)
{
    return { std::clamp(point.x(), rect.left(), rect.right()), std::clamp(point.y(), rect.top(), rect.bottom()) };
}

bool rectHitsDisc(const QRectF &rect, QPointF centre, double radius)
{
    // Strictly less, so a rectangle that just touches the circle counts as clear of the disc.
    return distanceToRect(centre, rect) < radius;
}

bool segmentHitsRect(const QLineF &segment, const QRectF &rect)
{
    // An endpoint inside catches a segment lying wholly within the rectangle, which crosses no
    // edge.
    if (rect.contains(segment.p1()) || rect.contains(segment.p2()))
        return true;
    const QLineF edges[] = { QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.topRight(), rect.bottomRight()),
                             QLineF(rect.bottomRight(), rect.bottomLeft()), QLineF(rect.bottomLeft(), rect.topLeft()) };
    for (const QLineF &edge : edges)
        if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// A label whose nearest point lies `gap` from the disc centre in direction `angle`: beside the
// anchor on the side the direction points to, centred on it across that direction.
QRectF labelAt(QPointF centre, double gap, double angle, QSizeF size)
{
    // Take angle 0: cx = 1, so the label starts at the anchor and is centred vertically on it. At
    // π/4 both components are about 0.71, so the label's top-left corner is the anchor
    // (below-right on screen, where y grows downward).
    const double cx = std::cos(angle), cy = std::sin(angle);
    const QPointF anchor = centre + QPointF(cx, cy) * gap;
    constexpr double kSide = 0.38;   // beyond about 22 degrees off an axis the label sits beside it
    const double left = cx > kSide ? anchor.x() : cx < -kSide ? anchor.x() - size.width() : anchor.x() - size.width() / 2;
    const double top = cy > kSide ? anchor.y() : cy < -kSide ? anchor.y() - size.height() : anchor.y() - size.height() / 2;
    return { QPointF(left, top), size };
}

// The eight spots right beside a disc, the side away from the axes' crossing first.
std::vector<double> besideAngles(QPointF centre, QPointF crossing)
{
    const double pi = std::numbers::pi;
    // Screen y grows downward, so a disc above the crossing gets −π/2 (up).
    const double outward = centre.x() >= crossing.x() ? 0 : pi;            // right or left
    const double vertical = centre.y() <= crossing.y() ? -pi / 2 : pi / 2;  // up or down
    // For a disc right of and above the crossing, diagonal is atan2(−1, 1) = −π/4 and
    // otherDiagonal is π/4. Adding π to the four gives the opposite four, so the eight directions
    // lie 45 degrees apart.
    const double diagonal = std::atan2(std::sin(vertical), std::cos(outward));
    const double otherDiagonal = std::atan2(-std::sin(vertical), std::cos(outward));
    return { outward, diagonal, vertical, otherDiagonal, outward + pi, diagonal + pi, vertical + pi, otherDiagonal + pi };
}

// Holds references to the placer's vectors, so a search made for one label sees every label and
// leader placed before it. It must not outlive them.
struct SpotSearch
{
    const QRectF &bounds;
    const std::vector<QRectF> &obstacles;
    const std::vector<LabelRequest> &requests;
    const std::vector<QRectF> &placed;
    const std::vector<QLineF> &leaders;   // of the labels placed away from their disc
    const std::vector<QPolygonF> &lines;  // kept clear while `avoidLines`

    bool crossesLine(const QRectF &rect) const
    {
        for (const QPolygonF &line : lines)
            for (qsizetype k = 1; k < line.size(); ++k)
                if (segmentHitsRect(QLineF(line[k - 1], line[k]), rect))
                    return true;
        return false;
    }

    // The checks run in order: inside the bounds, clear of links (when asked), clear of axes, a
    // pixel clear of placed labels and their leaders, the own leader test, then discs.
    bool free(const QRectF &rect, std::size_t own, bool avoidDiscs, bool clearLeaders, bool avoidLines) const
    {
        if (!bounds.contains(rect))
            return false;
        if (avoidLines && crossesLine(rect))
            return false;
        for (const QRectF &obstacle : obstacles)
            if (rect.intersects(obstacle))
                return false;
        // The one-pixel spacing keeps neighbouring labels from touching edge to edge.
        const QRectF spaced = rect.adjusted(-1, -1, 1, 1);
        for (const QRectF &other : placed)
            if (spaced.intersects(other))
                return false;
        for (const QLineF &leader : leaders)
            if (segmentHitsRect(leader, spaced))
                return false;
        // A label away from its disc: its leader line crosses neither an axis nor another name,
        // unless that one already lies over the disc.
        const QPointF centre = requests[own].centre;
        const double radius = requests[own].radius;
        // Only a label more than kLeaderMinimum beyond its disc's edge will get a leader, so only
        // then is the would-be leader tested.
        if (clearLeaders && distanceToRect(centre, rect) - radius > kLeaderMinimum) {
            const QLineF leader(centre, nearestPointOf(rect, centre));
            const auto crosses = [&](const QRectF &other) {
                return !rectHitsDisc(other, centre, radius) && segmentHitsRect(leader, other);
            };
            if (std::any_of(obstacles.begin(), obstacles.end(), crosses) || std::any_of(placed.begin(), placed.end(), crosses))
                return false;
        }
        for (std::size_t i = 0; i < requests.size(); ++i)
            if ((avoidDiscs || i == own) && rectHitsDisc(rect, requests[i].centre, requests[i].radius))
                return false;
        return true;
    }

    // The first free spot ring by ring out to `reach` from the disc's edge.
    std::optional<QRectF> find(std::size_t own, QPointF crossing, double reach, bool avoidDiscs, bool clearLeaders,
                               bool avoidLines) const
    {
        const LabelRequest &request = requests[own];
        const double nearGap = request.radius + kLabelGap;
        // The eight spots come first, each a gap of radius + kLabelGap from the centre, in the
        // order besideAngles gives.
        for (double angle : besideAngles(request.centre, crossing)) {
            const QRectF rect = labelAt(request.centre, nearGap, angle, request.size);
            if (free(rect, own, avoidDiscs, clearLeaders, avoidLines))
                return rect;
        }
        // The rings turn about the first direction, which points away from the axes' crossing.
        const double firstAngle = besideAngles(request.centre, crossing).front();
        // For a radius of 10 and kNearSearch, the gap starts at 13, and the rings lie at 19, 25, …
        // up to about 133.
        for (double gap = nearGap + kRingStep; gap <= nearGap + reach; gap += kRingStep)
            for (int k = 0; k < kSpotsPerRing; ++k) {
                // Alternately either side of the preferred direction: 0, +1, -1, +2, -2 ...
                const int turn = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
                const QRectF rect = labelAt(request.centre, gap, firstAngle + turn * 2 * std::numbers::pi / kSpotsPerRing,
                                            request.size);
                if (free(rect, own, avoidDiscs, clearLeaders, avoidLines))
                    return rect;
            }
        return std::nullopt;
    }
};

} // namespace

// The numbers 1 to 3 map to the first three quadrants, and any other number to LowerLeft.
Quadrant quadrantOfNumber(int quadrant)
{
    switch (quadrant) {
    case 1: return Quadrant::UpperRight;
    case 2: return Quadrant::UpperLeft;
    case 3: return Quadrant::LowerRight;
    default: return Quadrant::LowerLeft;
    }
}

// The analysis's own rule, ties at the medians included, so that a map never colours a cluster
// otherwise than the strategic diagram places it.
Quadrant quadrantOf(const TCluster &cluster, const MapExtremes &extremes)
{
    // The leading :: calls the analysis's global function of four numbers, not this overload.
    return quadrantOfNumber(::quadrantOf(cluster.centrality, cluster.density, extremes.medianCentrality, extremes.medianDensity));
}

QString quadrantName(Quadrant quadrant)
{
    switch (quadrant) {
    case Quadrant::UpperRight: return translateText(QStringLiteral("centraux et développés"));
    case Quadrant::UpperLeft: return translateText(QStringLiteral("développés mais périphériques"));
    case Quadrant::LowerRight: return translateText(QStringLiteral("centraux mais peu développés"));
    case Quadrant::LowerLeft: break;
    }
    return translateText(QStringLiteral("périphériques et peu développés"));
}

QColor quadrantColour(Quadrant quadrant)
{
    // Four hues told apart also by readers who confuse red and green, and in grey print by
    // their lightness.
    switch (quadrant) {
    case Quadrant::UpperRight:
        return { 213, 94, 0 };
    case Quadrant::UpperLeft:
        return { 0, 114, 178 };
    case Quadrant::LowerRight:
        return { 0, 158, 115 };
    case Quadrant::LowerLeft:
        break;
    }
    return { 150, 150, 150 };
}

std::vector<int> clusterDocumentCounts(const TViewerPeriod &period)
{
    // One entry per element of period.clusters, so index k is cluster k, as in the callers'
    // 1-based loops. All counts are zero when the period has no images.
    std::vector<int> counts(period.clusters.size(), 0);
    if (period.images.count() <= 0)
        return counts;
    const std::vector<std::vector<int32_t>> documents = clusterDocuments(period.clusters, period.images);
    // Copies only as far as both vectors reach, and the remaining counts stay zero.
    for (std::size_t k = 0; k < counts.size() && k < documents.size(); ++k)
        counts[k] = int(documents[k].size());
    return counts;
}

std::vector<LabelSpot> placeLabelsAroundDiscs(const std::vector<LabelRequest> &requests, const QRectF &bounds,
                                              const std::vector<QRectF> &obstacles, QPointF axesCrossing,
                                              const std::vector<QPolygonF> &lines)
{
    // The largest discs pick first. The stable sort keeps request order among equal radii, and
    // results still go back by request index.
    std::vector<std::size_t> order(requests.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return requests[a].radius > requests[b].radius; });

    std::vector<QRectF> placed;
    std::vector<QLineF> leaders;
    std::vector<LabelSpot> spots(requests.size());
    // The bounds' diagonal is far enough that the last two passes can try any spot inside them.
    const double farthest = std::hypot(bounds.width(), bounds.height());
    for (std::size_t own : order) {
        // Made afresh for each label, over the same `placed` and `leaders` that grow after every
        // placement.
        const SpotSearch search { bounds, obstacles, requests, placed, leaders, lines };
        // Clear of every disc and link nearby; else over a link (it passes under the name); else
        // over other discs; else with a leader over other names.
        std::optional<QRectF> rect = search.find(own, axesCrossing, kNearSearch, true, true, true);
        if (!rect)
            rect = search.find(own, axesCrossing, kNearSearch, true, true, false);
        if (!rect)
            rect = search.find(own, axesCrossing, farthest, false, true, false);
        if (!rect)
            rect = search.find(own, axesCrossing, farthest, false, false, false);
        const LabelRequest &request = requests[own];
        // No room anywhere (a map far too small for its names): beside the disc, kept inside.
        QRectF spot = rect ? *rect : labelAt(request.centre, request.radius + kLabelGap, 0, request.size);
        if (!rect)
            spot.moveTo(std::clamp(spot.left(), bounds.left(), std::max(bounds.left(), bounds.right() - spot.width())),
                        std::clamp(spot.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - spot.height())));
        // The leader flag uses the same kLeaderMinimum test as SpotSearch::free, so a label is
        // drawn with a leader exactly when it was tested as having one.
        spots[own] = { spot, distanceToRect(request.centre, spot) - request.radius > kLeaderMinimum };
        placed.push_back(spot);
        if (spots[own].leader)
            leaders.emplace_back(request.centre, nearestPointOf(spot, request.centre));
    }
    return spots;
}

// Layout ---------------------------------------------------------------------------------------

namespace {

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// The documents shown in the legend's size key: the largest count and two rounder, smaller ones.
std::vector<int> sizeKeyCounts(int largest)
{
    std::vector<int> counts { largest };
    for (int divisor : { 4, 16 }) {
        const int value = largest / divisor;
        if (value < 1)
            break;
        // The largest power of ten not above the value; the division then keeps only its leading
        // digit.
        const int magnitude = int(std::pow(10.0, std::floor(std::log10(double(value)))));
        const int round = std::max(1, value / magnitude * magnitude);
        if (round < counts.back())
            counts.push_back(round);
    }
    return counts;
}

// Radius goes with the square root, so area goes with the documents. With a largest radius of 30
// for 100 documents, 25 documents give 15. No documents at all give half the largest radius.
double discRadius(int documents, int largestDocuments, double largestRadius)
{
    if (largestDocuments <= 0)
        return largestRadius * 0.5;
    // Area in proportion to the documents; the smallest clusters stay visible.
    return std::max(2.5, largestRadius * std::sqrt(double(documents) / largestDocuments));
}

enum class LegendRowKind { Heading, Quadrant, StrongLink, WeakLink, Size };

struct LegendRow
{
    LegendRowKind kind;
    QString text;
    double top = 0;       // within the legend box, as are `left` and `width`
    double height = 0;
    Quadrant quadrant = Quadrant::UpperRight;
    double radius = 0;
    double left = 0;
    double width = 0;
};

// Room left of a legend row's text: its colour, line or disc.
double swatchWidth(const LegendRow &row)
{
    // Size rows widen for their disc: a radius of 20 needs 48 instead of 30.
    return row.kind == LegendRowKind::Size ? std::max(kLegendSwatch, 2 * row.radius + 8) : kLegendSwatch;
}

// The rows one under the other (beside the diagram), or each section in a column of its own
// (under it); every row of a column as wide as the column.
void arrangeLegend(std::vector<LegendRow> &rows, const QFont &font, bool inColumns)
{
    const QFontMetricsF metrics(font), bold(boldOf(font));
    const double line = metrics.height();
    std::vector<std::pair<std::size_t, std::size_t>> columns;   // [first, end) of each column
    // Without inColumns every row joins one column. With it, each heading starts a new column.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (columns.empty() || (inColumns && rows[i].kind == LegendRowKind::Heading))
            columns.emplace_back(i, i + 1);
        else
            columns.back().second = i + 1;
    double left = 0;
    for (const auto &[first, end] : columns) {
        // Tops are recomputed here from 6 within each column, replacing those legendRows gave.
        double width = 0, top = 6;
        for (std::size_t i = first; i < end; ++i) {
            LegendRow &row = rows[i];
            if (row.kind == LegendRowKind::Heading && i != first)
                top += line / 2;
            row.top = top;
            row.left = left;
            top += row.height + 2;
            // Headings are measured in bold. Other rows are measured as text plus their swatch.
            width = std::max(width, row.kind == LegendRowKind::Heading ? bold.horizontalAdvance(row.text)
                                                                        : metrics.horizontalAdvance(row.text) + swatchWidth(row));
        }
        for (std::size_t i = first; i < end; ++i)
            rows[i].width = width;
        // The next column starts two lines to the right of this one.
        left += width + 2 * line;
    }
}

// The legend box's size around its rows.
QSizeF legendSize(const std::vector<LegendRow> &rows)
{
    QSizeF size;
    for (const LegendRow &row : rows)
        size = size.expandedTo(QSizeF(row.left + row.width + 16, row.top + row.height + 6));
    return size;
}

std::vector<LegendRow> legendRows(const QFont &font, int largestDocuments, double largestRadius, bool inColumns)
{
    // The rows are rebuilt by both layout and painting with the same arguments, so they measure
    // alike.
    const double line = QFontMetricsF(font).height();
    std::vector<LegendRow> rows;
    double top = 6;
    // The returned reference lets the caller set the quadrant or radius at once. It holds only
    // until the next push_back.
    const auto add = [&](LegendRowKind kind, const QString &text, double height = 0) -> LegendRow & {
        rows.push_back({ kind, text, top, std::max(line, height) });
        top += rows.back().height + 2;
        return rows.back();
    };
    add(LegendRowKind::Heading, translateText(QStringLiteral("Quadrants")));
    for (const Quadrant quadrant : { Quadrant::UpperRight, Quadrant::UpperLeft, Quadrant::LowerRight, Quadrant::LowerLeft })
        add(LegendRowKind::Quadrant, quadrantName(quadrant)).quadrant = quadrant;
    top += line / 2;
    add(LegendRowKind::Heading, translateText(QStringLiteral("Liens")));
    add(LegendRowKind::StrongLink, translateText(QStringLiteral("lien fort")));
    add(LegendRowKind::WeakLink, translateText(QStringLiteral("lien faible")));
    // With no documents counted, the size section and its heading are left out.
    if (largestDocuments > 0) {
        top += line / 2;
        add(LegendRowKind::Heading, translateText(QStringLiteral("Nombre de documents")));
        for (int count : sizeKeyCounts(largestDocuments)) {
            const double radius = discRadius(count, largestDocuments, largestRadius);
            // A size row is the disc's diameter plus 4 tall, at least one line.
            add(LegendRowKind::Size, QString::number(count), 2 * radius + 4).radius = radius;
        }
    }
    arrangeLegend(rows, font, inColumns);
    return rows;
}

QString centralityTitle(const MapExtremes &extremes)
{
    return translateFormat(QStringLiteral("Centralité (médiane %d)"), extremes.medianCentrality);
}

QString densityTitle(const MapExtremes &extremes)
{
    return translateFormat(QStringLiteral("Densité (médiane %d)"), extremes.medianDensity);
}

// A gentle arc from one disc to another; strong and weak links bend to opposite sides so that
// both stay visible between the same two clusters.
QPainterPath linkArc(QPointF from, QPointF to, double bend)
{
    // The control point lies off the midpoint along a normal as long as the link, so bend 0.12
    // pulls it 12% of the length aside. From (0,0) to (100,0), the control point is (50,12), and
    // the curve peaks half as far out, at 6.
    const QPointF middle = (from + to) / 2;
    const QPointF along = to - from;
    const QPointF normal(-along.y(), along.x());
    QPainterPath path(from);
    path.quadTo(middle + normal * bend, to);
    return path;
}


// The links of the selected cluster to clusters 1..20 (those the strength sums cover).
std::vector<PublicationLink> publicationLinks(const TViewerPeriod &period, const std::vector<PublicationDisc> &discs,
                                              int selected)
{
    std::vector<PublicationLink> links;
    // No selected cluster (0) or one beyond the discs gives no links.
    if (selected < 1 || selected > int(discs.size()))
        return links;
    const TCluster &cluster = period.clusters[selected];
    const QPointF from = discs[selected - 1].centre;
    // Stops at the last slot the strength sums hold, whatever the number of discs.
    const int last = std::min(int(discs.size()), kLinkSumSlots - 1);
    for (int j = 1; j <= last; ++j) {
        if (j == selected)
            continue;
        const QPointF to = discs[j - 1].centre;
        // A pair with both a strong and a weak sum gets two arcs, bent to opposite sides.
        if (cluster.strongSums[j] > 0)
            links.push_back({ j, true, cluster.strongSums[j], linkArc(from, to, 0.12) });
        if (cluster.weakSums[j] > 0)
            links.push_back({ j, false, cluster.weakSums[j], linkArc(from, to, -0.12) });
    }
    return links;
}

} // namespace

PublicationMapLayout layoutPublicationMap(const TViewerPeriod &period, int periodNumber, QSize size, const QFont &font,
                                          int selectedCluster)
{
    PublicationMapLayout layout;
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    const int count = period.clusterCount();
    const std::vector<int> documents = clusterDocumentCounts(period);
    // Counts for clusters 1…count only; slot 0 is left out.
    for (int k = 1; k <= count; ++k)
        layout.largestDocuments = std::max(layout.largestDocuments, documents[k]);
    // Discs shrink as clusters grow in number, so that a crowded map keeps room for its names.
    const double side = std::min(size.width() * 0.7, double(size.height()));
    // With a side of 600 and 48 clusters, 36 is divided by √4 to give 18. Up to 12 clusters there
    // is no shrinking, and the result stays within 5 to 30.
    layout.largestRadius = std::clamp(side * 0.06 / std::sqrt(std::max(1.0, count / 12.0)), 5.0, 30.0);

    // The legend beside a wide diagram, under a tall one when its sections fit side by side.
    layout.legendBelow = size.width() < 1.25 * size.height();
    QSizeF legend = legendSize(legendRows(font, layout.largestDocuments, layout.largestRadius, layout.legendBelow));
    // Columns wider than the picture, less its margins, go back to one column beside the plot.
    if (layout.legendBelow && legend.width() > size.width() - 2 * kOuterMargin) {
        layout.legendBelow = false;
        legend = legendSize(legendRows(font, layout.largestDocuments, layout.largestRadius, false));
    }
    if (layout.legendBelow) {
        layout.legend = QRectF(QPointF((size.width() - legend.width()) / 2, size.height() - kOuterMargin - legend.height()), legend);
        // The plot's left edge leaves a line plus 6 for the upright density title. Its bottom
        // stops a line plus 14 above the legend for the centrality title.
        layout.plot = QRectF(QPointF(kOuterMargin + line + 6, kOuterMargin),
                             QPointF(size.width() - kOuterMargin, layout.legend.top() - line - 14));
    } else {
        layout.legend = QRectF(QPointF(size.width() - kOuterMargin - legend.width(), kOuterMargin), legend);
        layout.plot = QRectF(QPointF(kOuterMargin + line + 6, kOuterMargin),
                             QPointF(layout.legend.left() - 12, size.height() - kOuterMargin - line - 6));
    }
    // With no cluster, or a plot under 20 pixels either way, the layout has a frame and a legend
    // but no discs, axes or labels.
    if (count == 0 || layout.plot.width() < 20 || layout.plot.height() < 20)
        return layout;

    MapScale scale { int(layout.plot.width()), int(layout.plot.height()), int(std::ceil(layout.largestRadius + 6)),
                     period.extremes };
    const QPointF origin = layout.plot.topLeft();
    const auto at = [&](int32_t centrality, int32_t density) {
        return origin + QPointF(scale.x(centrality), scale.y(density));
    };
    // The axes cross at the two medians, in plot coordinates.
    const QPointF crossing = at(period.extremes.medianCentrality, period.extremes.medianDensity);
    layout.horizontalAxis = QLineF(layout.plot.left(), crossing.y(), layout.plot.right(), crossing.y());
    layout.verticalAxis = QLineF(crossing.x(), layout.plot.top(), crossing.x(), layout.plot.bottom());

    const QString across = centralityTitle(period.extremes), up = densityTitle(period.extremes);
    const double acrossWidth = metrics.horizontalAdvance(across), upWidth = metrics.horizontalAdvance(up);
    // The second rectangle is one line wide and as tall as the density title is long: it holds the
    // title turned upright.
    layout.axisTitles = { QRectF(layout.plot.center().x() - acrossWidth / 2, layout.plot.bottom() + 4, acrossWidth, line),
                          QRectF(kOuterMargin, layout.plot.center().y() - upWidth / 2, line, upWidth) };

    std::vector<LabelRequest> requests;
    for (int k = 1; k <= count; ++k) {
        const TCluster &cluster = period.clusters[k];
        PublicationDisc disc { at(cluster.centrality, cluster.density),
                               discRadius(documents[k], layout.largestDocuments, layout.largestRadius),
                               quadrantOf(cluster, period.extremes), documents[k] };
        layout.discs.push_back(disc);
        MapLabel label;
        label.text = period.clusterName(k);
        label.hint = clusterHint(period, k);
        label.identifier = { label.text, periodNumber, k, cluster.terms[0] };
        layout.labels.push_back(label);
        // A label is 3 pixels wider than its text on each side and 1 taller above and below.
        requests.push_back({ disc.centre, disc.radius, QSizeF(metrics.horizontalAdvance(label.text) + 6, line + 2) });
    }
    // The axes are kept clear with a pixel to spare on each side of their lines.
    const std::vector<QRectF> axes { QRectF(layout.horizontalAxis.p1() - QPointF(0, 1.5), QSizeF(layout.plot.width(), 3)),
                                     QRectF(layout.verticalAxis.p1() - QPointF(1.5, 0), QSizeF(3, layout.plot.height())) };
    // The links are laid out before the labels so that the label search can keep clear of their
    // arcs.
    layout.links = publicationLinks(period, layout.discs, selectedCluster);
    std::vector<QPolygonF> lines;
    for (const PublicationLink &link : layout.links)
        for (const QPolygonF &piece : link.path.toSubpathPolygons())
            lines.push_back(piece);
    // Labels keep 2 pixels inside the plot's frame.
    layout.labelSpots = placeLabelsAroundDiscs(requests, layout.plot.adjusted(2, 2, -2, -2), axes, crossing, lines);
    for (std::size_t i = 0; i < layout.labels.size(); ++i)
        layout.labels[i].rect = layout.labelSpots[i].rect.toAlignedRect();
    return layout;
}

// Painting -------------------------------------------------------------------------------------

namespace {

void paintLinks(QPainter &painter, const PublicationMapLayout &layout, const PublicationMapOptions &options)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const PublicationLink &link : layout.links) {
        const double width = linkLineWidth(link.sum, options.threshold, options.showStrengths);
        // Strong links are solid and weak links dashed, so they stay apart in grey print too.
        painter.setPen(link.strong ? QPen(kStrongLinkColour, width) : QPen(kWeakLinkColour, width, Qt::DashLine));
        painter.drawPath(link.path);
    }
    painter.restore();
}

void paintDisc(QPainter &painter, QPointF centre, double radius, Quadrant quadrant, bool selected)
{
    // Opaque, so that the link lines end at the disc's edge; a smaller disc drawn later stays
    // visible over a larger one by its outline.
    painter.setBrush(quadrantColour(quadrant));
    // The selected cluster has a 2-pixel black outline. The others have a darker shade of their
    // own fill.
    painter.setPen(selected ? QPen(Qt::black, 2) : QPen(quadrantColour(quadrant).darker(140), 1));
    painter.drawEllipse(centre, radius, radius);
}

void paintLegend(QPainter &painter, const PublicationMapLayout &layout, const QFont &font)
{
    const QRectF box = layout.legend;
    painter.save();
    painter.setPen(kFrameColour);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    // The rows are rebuilt with the same arguments the layout used to size the box, so they fit
    // inside it.
    for (const LegendRow &row : legendRows(font, layout.largestDocuments, layout.largestRadius, layout.legendBelow)) {
        const double swatch = swatchWidth(row);
        // Row positions are relative to the box, inset 8 pixels from its left edge.
        const QRectF rowRect(box.left() + 8 + row.left, box.top() + row.top, row.width, row.height);
        const double middle = rowRect.center().y();
        // The swatch sits centred in its room, 4 pixels left of the middle.
        const QPointF swatchCentre(rowRect.left() + swatch / 2 - 4, middle);
        QRectF textRect = rowRect.adjusted(swatch, 0, 0, 0);
        switch (row.kind) {
        case LegendRowKind::Heading:
            // Headings have no swatch: their text takes the whole row.
            textRect = rowRect;
            break;
        case LegendRowKind::Quadrant:
            paintDisc(painter, swatchCentre, 6, row.quadrant, false);
            break;
        case LegendRowKind::StrongLink:
        case LegendRowKind::WeakLink:
            painter.setPen(row.kind == LegendRowKind::StrongLink ? QPen(kStrongLinkColour, 2) : QPen(kWeakLinkColour, 2, Qt::DashLine));
            painter.drawLine(QPointF(rowRect.left(), middle), QPointF(rowRect.left() + swatch - 8, middle));
            break;
        case LegendRowKind::Size:
            // Size-key discs are outlines only, since they stand for size and not quadrant.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(kAxisColour, 1));
            painter.drawEllipse(swatchCentre, row.radius, row.radius);
            break;
        }
        painter.setFont(row.kind == LegendRowKind::Heading ? boldOf(font) : font);
        painter.setPen(kTextColour);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, row.text);
    }
    painter.restore();
}

} // namespace

PublicationMapLayout paintPublicationMap(QPainter &painter, QSize size, const TViewerPeriod &period,
                                         const PublicationMapOptions &options)
{
    // The whole picture is filled white first, so every output has the same ground.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    PublicationMapLayout layout = layoutPublicationMap(period, options.periodNumber, size, options.font, options.selectedCluster);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(options.font);
    painter.setPen(kFrameColour);
    painter.setBrush(Qt::NoBrush);
    // The plot's frame is drawn even when there is nothing to put in it.
    painter.drawRect(layout.plot);
    // The discs are empty when there is no cluster or the plot was too small to lay out.
    if (!layout.discs.empty()) {
        painter.setPen(QPen(kAxisColour, 1));
        painter.drawLine(layout.horizontalAxis);
        painter.drawLine(layout.verticalAxis);
        painter.setPen(kTextColour);
        painter.drawText(layout.axisTitles[0], Qt::AlignCenter, centralityTitle(period.extremes));
        const QRectF upright = layout.axisTitles[1];
        painter.save();
        painter.translate(upright.center());
        // Turning −90 degrees about the title's centre reads it bottom to top. Width and height
        // swap because the rectangle is tall and narrow.
        painter.rotate(-90);
        painter.drawText(QRectF(-upright.height() / 2, -upright.width() / 2, upright.height(), upright.width()), Qt::AlignCenter,
                         densityTitle(period.extremes));
        painter.restore();

        // Links go first so the opaque discs cover their ends.
        paintLinks(painter, layout, options);
        // The largest discs first, so that none hides a smaller one.
        std::vector<std::size_t> order(layout.discs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return layout.discs[a].radius > layout.discs[b].radius; });
        for (std::size_t i : order) {
            // Unstable clusters, numbered from 1, are faded only when the options ask for it.
            painter.setOpacity(options.fadeUnstable && period.isUnstable(int(i) + 1) ? kFadedOpacity : 1.0);
            paintDisc(painter, layout.discs[i].centre, layout.discs[i].radius, layout.discs[i].quadrant,
                      int(i) + 1 == options.selectedCluster);
        }

        for (std::size_t i = 0; i < layout.labelSpots.size(); ++i) {
            const LabelSpot &spot = layout.labelSpots[i];
            const PublicationDisc &disc = layout.discs[i];
            if (spot.leader) {
                const QPointF end = nearestPointOf(spot.rect, disc.centre);
                const QLineF toLabel(disc.centre, end);
                // The leader starts on the disc's edge: the vector to the label is scaled to the
                // radius. The max guards a zero length.
                const QPointF start = disc.centre + (end - disc.centre) * (disc.radius / std::max(1.0, toLabel.length()));
                painter.setPen(QPen(kLeaderColour, 0.8));
                painter.drawLine(start, end);
            }
            // An opaque ground: the link lines pass under the name rather than through it.
            painter.fillRect(spot.rect, Qt::white);
            painter.setOpacity(options.fadeUnstable && period.isUnstable(int(i) + 1) ? kFadedOpacity : 1.0);
            painter.setPen(kTextColour);
            painter.drawText(spot.rect, Qt::AlignCenter, layout.labels[i].text);
            // Opacity is reset so that the next leader and white ground are drawn at full
            // strength.
            painter.setOpacity(1.0);
        }
    }
    painter.restore();
    // The legend is painted last, after the restore, so it lies over everything, and it is drawn
    // even when the plot is empty.
    paintLegend(painter, layout, options.font);
    return layout;
}
