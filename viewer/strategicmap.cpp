// The strategic diagram and the internal-link map of a period.
#include "viewer/strategicmap.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "app/vxglobal.h"
#include "viewer/drawing.h"

namespace {

// Label backgrounds: the first for each name of the strategic diagram that is not selected, the
// second for the selected name there and for the central word of the internal-link map.
const QColor kLabelColour(255, 204, 153);
const QColor kSelectedLabelColour(238, 255, 238);
const QColor kAxisColour(48, 48, 48);
// Weak links are drawn in this dark blue, strong links in plain red.
const QColor kWeakLinkColour(0, 0, 127);
const QColor kCentreLabelText(144, 34, 34);
// Ring label backgrounds of the internal-link map, chosen by options.look: the first for
// InternalMapLook::Upper, the second otherwise.
const QColor kUpperRingColour(255, 238, 238);
const QColor kLowerRingColour(238, 238, 238);
const QColor kStrengthText(102, 0, 0);
// Flattening tolerance of the link curves, in tenths of a pixel.
constexpr double kLinkCurveTolerance = 7.0;

// Raised and Lowered draw a one-pixel bevel in shades of the background, with light and dark
// swapped between them; Single draws one dark grey frame instead.
enum class Border { Raised, Lowered, Single };

// A generator passed in by the caller lets a seeded run repeat a picture; with none, the
// process-wide generator is used.
QRandomGenerator &generatorOf(QRandomGenerator *random)
{
    return random != nullptr ? *random : *QRandomGenerator::global();
}

// Rounds to the nearest integer with halves away from zero: 2.5 gives 3, -2.5 gives -3.
int scaled(double value)
{
    return int(std::lround(value));
}

// Fills the label rect, draws its border and centres the text in it; save and restore keep the
// font, pen and render-hint changes from reaching later drawing.
void paintLabel(QPainter &painter, const MapLabel &label, const QColor &background, Border border,
                const QFont &font, const QColor &textColour)
{
    const QRect rect = label.rect;
    painter.save();
    // Without antialiasing the one-pixel bevel lines fall on whole pixels instead of blurring
    // across two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, background);
    const QColor light = background.lighter(135);
    const QColor dark = background.darker(170);
    const QPoint topLeft = rect.topLeft(), topRight = rect.topRight();
    const QPoint bottomLeft = rect.bottomLeft(), bottomRight = rect.bottomRight();
    if (border == Border::Single) {
        painter.setPen(QColor(64, 64, 64));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen, drawRect on a QRect covers one pixel more in each direction, so
        // the rect is shrunk by one to keep the frame on the filled area.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        // Raised puts the light shade on the top and left edges and the dark one on the bottom and
        // right; Lowered swaps them, so the label looks pressed in.
        const bool raised = border == Border::Raised;
        painter.setPen(raised ? light : dark);
        painter.drawLine(topLeft, topRight);
        painter.drawLine(topLeft, bottomLeft);
        painter.setPen(raised ? dark : light);
        painter.drawLine(bottomLeft, bottomRight);
        painter.drawLine(topRight, bottomRight);
    }
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(rect, Qt::AlignCenter, label.text);
    painter.restore();
}

// Integer halves round toward zero: left 10 and width 5 give a centre x of 12.
QPoint centreOf(const QRect &rect)
{
    return { rect.left() + rect.width() / 2, rect.top() + rect.height() / 2 };
}

// A label pushed back inside the picture when it would be cut at an edge; a label wider or
// higher than the picture keeps its left or top edge at 0.
QRect keptInside(QRect rect, QSize area)
{
    // Example: area width 100 and a rect at left 90 with width 30 move to left 70; with width 120,
    // min gives -20 and max brings it to 0.
    rect.moveLeft(std::max(0, std::min(rect.left(), area.width() - rect.width())));
    rect.moveTop(std::max(0, std::min(rect.top(), area.height() - rect.height())));
    return rect;
}

// Half-open: to itself is outside, so two spans that only touch do not count as overlapping.
bool inRange(int value, int from, int to)   // from <= value < to
{
    return value >= from && value < to;
}

} // namespace

// Scales ---------------------------------------------------------------------------------------

int MapScale::x(int32_t centrality) const
{
    // Linear map of [minCentrality, maxCentrality] onto [margin, width - margin]; for example
    // width 500, margin 20, range 0..100 and value 50 give 50 * 460 / 100 + 20 = 250. With a zero
    // span every cluster sits at the middle.
    const int32_t span = extremes.maxCentrality - extremes.minCentrality;
    if (span == 0)
        return width / 2;
    return scaled(double(centrality - extremes.minCentrality) * (width - 2 * margin) / span + margin);
}

int MapScale::y(int32_t density) const
{
    // The span is min minus max, so it is negative and the map runs upside down: with height 400,
    // margin 20 and densities 0..80, density 80 lands at 20 and density 0 at 380.
    const int32_t span = extremes.minDensity - extremes.maxDensity;
    if (span == 0)
        return height / 2;
    return scaled(double(density - extremes.maxDensity) * (height - 2 * margin) / span + margin);
}

// Label placement ------------------------------------------------------------------------------

LabelPlacement placeLabels(const std::vector<LabelBox> &boxes, QSize area, const MapExtremes &extremes,
                           bool allowOverlap)
{
    LabelPlacement placement;
    placement.scale = { area.width(), area.height(), kInitialMapMargin, extremes };
    // The overlap test below uses this first height for every label, so all labels are treated as
    // one line high.
    const int firstHeight = boxes.empty() ? 0 : boxes.front().size.height();

    // Each round lays out every label with the current margin; if a label overhangs the left or
    // right edge, the margin grows by kMarginGrowth and the round is repeated, at most
    // kMaxPlacementRounds times.
    for (int round = 1; round <= kMaxPlacementRounds; ++round) {
        placement.rounds = round;
        placement.rects.clear();
        // Only horizontal overhang is tracked; overhang at the top or bottom never starts another
        // round.
        int smallestLeft = INT_MAX;
        int largestRight = INT_MIN;
        for (const LabelBox &box : boxes) {
            const int width = box.size.width();
            // The label starts centred on its cluster's point on the map.
            int left = placement.scale.x(box.centrality) - width / 2;
            int top = placement.scale.y(box.density) - box.size.height() / 2;
            if (!allowOverlap) {
                // Away from the medians: right and up for a cluster above them, else left and down.
                int dx = box.centrality > extremes.medianCentrality ? kOverlapStep : -kOverlapStep;
                int dy = box.density > extremes.medianDensity ? -kOverlapStep : kOverlapStep;
                // A label is only tested against the labels placed before it, so earlier labels
                // never move; on its first collision it steps by (dx, dy) and the whole scan
                // starts again, at most kMaxOverlapMoves times.
                for (int move = 0; move < kMaxOverlapMoves; ++move) {
                    bool moved = false;
                    for (const QRect &earlier : placement.rects) {
                        // True when the two horizontal spans meet: with an earlier label at left
                        // 100 and width 40, and this label 30 wide, any left from 70 to 139
                        // counts.
                        const bool horizontal = inRange(left, earlier.left(), earlier.left() + earlier.width())
                                                || inRange(left, earlier.left() - width, earlier.left());
                        const bool vertical = inRange(top, earlier.top(), earlier.top() + firstHeight)
                                              || inRange(top, earlier.top() - firstHeight, earlier.top());
                        if (horizontal && vertical) {
                            // At an edge of a crowded map the label turns back rather than leave it.
                            if (left + dx < 0 || left + dx + width > area.width())
                                dx = -dx;
                            if (top + dy < 0 || top + dy + box.size.height() > area.height())
                                dy = -dy;
                            left += dx;
                            top += dy;
                            moved = true;
                            break;
                        }
                    }
                    if (!moved)
                        break;
                }
            }
            // The rect stays where the last move left it, even if it still overlaps after the last
            // allowed move.
            placement.rects.emplace_back(left, top, width, box.size.height());
            smallestLeft = std::min(smallestLeft, left);
            largestRight = std::max(largestRight, left + width);
        }
        // With no boxes the extremes keep INT_MAX and INT_MIN, which would read as overhanging, so
        // an empty list is checked first.
        const bool outside = !boxes.empty() && (smallestLeft < 0 || largestRight > area.width());
        if (!outside || round == kMaxPlacementRounds)
            break;
        // A margin of half the area or more would turn the scales round (higher density lower
        // down): on a small map the labels rather stay overhanging.
        if (2 * (placement.scale.margin + kMarginGrowth) >= std::min(area.width(), area.height()))
            break;
        // The margin grows only after both checks, so placement.scale holds the margin of the last
        // round laid out, the one the axes and quadrants are drawn with.
        placement.scale.margin += kMarginGrowth;
    }
    // Whatever the rounds left overhanging (a long name at an extreme, a pile pushed to an
    // edge) comes back inside, so that no name is cut.
    for (QRect &rect : placement.rects)
        rect = keptInside(rect, area);
    // The rects come back in box order, one per box.
    return placement;
}

// The search runs from the last label to the first, so where labels overlap, the one painted
// later, and so lying on top, is found; the result is a 1-based cluster number, or 0 when no label
// contains the point.
int DiagramLayout::clusterAt(QPoint point) const
{
    for (int i = int(labels.size()) - 1; i >= 0; --i)
        if (labels[i].rect.contains(point))
            return i + 1;
    return 0;
}

// An out-of-range cluster gives a default-constructed QPoint.
QPoint DiagramLayout::labelCentre(int cluster) const
{
    if (cluster < 1 || cluster > int(labels.size()))
        return {};
    return centreOf(labels[cluster - 1].rect);
}

// The hint shows the name, the number, the centrality and the density; a second line is added only
// when reformedShare has a value, for example a share of 0.873 shows as 87.
QString clusterHint(const TViewerPeriod &period, int cluster)
{
    const TCluster &record = period.clusters[cluster];
    QString hint = translateFormat(QStringLiteral("%s {%d} [c=%d, d=%d]"), period.clusterName(cluster), cluster,
                                   record.centrality, record.density);
    if (const auto share = period.reformedShare(cluster))
        hint += u'\n' + translateFormat(QStringLiteral("reformé dans %d %% des tirages"), qRound(*share * 100));
    return hint;
}

DiagramLayout layoutStrategicDiagram(const TViewerPeriod &period, int periodNumber, QSize area, const QFont &font,
                                     bool allowOverlap)
{
    DiagramLayout layout;
    std::vector<LabelBox> boxes;
    // Clusters are numbered from 1, and layout.labels[k - 1] belongs to cluster k, the index
    // clusterAt and labelCentre rely on.
    for (int k = 1; k <= period.clusterCount(); ++k) {
        const TCluster &cluster = period.clusters[k];
        MapLabel label;
        label.text = period.clusterName(k);
        label.hint = clusterHint(period, k);
        // The identifier holds the name, the period, the cluster number and the cluster's first
        // term.
        label.identifier = { label.text, periodNumber, k, cluster.terms[0] };
        layout.labels.push_back(label);
        // Six pixels across and two down are added to the text extent as padding, the same padding
        // the internal-link map uses.
        boxes.push_back({ cluster.centrality, cluster.density, textExtent(label.text, font) + QSize(6, 2) });
    }
    const LabelPlacement placement = placeLabels(boxes, area, period.extremes, allowOverlap);
    // placement.rects is parallel to boxes, and so to labels.
    for (std::size_t i = 0; i < layout.labels.size(); ++i)
        layout.labels[i].rect = placement.rects[i];
    layout.scale = placement.scale;
    layout.rounds = placement.rounds;
    return layout;
}

// Strategic diagram ----------------------------------------------------------------------------

double linkLineWidth(int32_t sum, int threshold, bool showStrengths)
{
    // Example: threshold 10 and sum 510 give 2 + 500 / 250 = 4 pixels; with strengths hidden, or a
    // sum at or below the threshold, the width stays 2.
    if (showStrengths && sum > threshold)
        return 2.0 + double(sum - threshold) / 250.0;
    return 2.0;
}

// Control points sit at one quarter and three quarters of the straight segment, each pushed along
// each axis by a random amount below a quarter of that axis's span, with a random sign: from (0,0)
// to (100,40), the controls start at (25,10) and (75,30) and move by less than 25 across and less
// than 10 down or up.
std::array<QPoint, 2> linkCurveControls(QPoint start, QPoint end, QRandomGenerator &random)
{
    auto bend = [&](int from, int to) {
        const int quarter = std::abs(to - from) / 4;
        // When the span on an axis is under 4 pixels, nothing is drawn from the generator, so such
        // lines take fewer random numbers.
        if (quarter == 0)
            return 0;
        const int magnitude = int(random.bounded(quarter));
        return random.bounded(2) == 0 ? magnitude : -magnitude;
    };
    // Integer division truncates toward zero, for negative deltas too.
    const QPoint delta = end - start;
    std::array<QPoint, 2> controls { start + QPoint(delta.x() / 4, delta.y() / 4),
                                     start + QPoint(3 * delta.x() / 4, 3 * delta.y() / 4) };
    for (QPoint &control : controls) {
        const int dx = bend(start.x(), end.x());   // drawn in a fixed order, so a seed repeats a picture
        const int dy = bend(start.y(), end.y());
        control += QPoint(dx, dy);
    }
    return controls;
}

namespace {

// Tints the four areas between the extremes, split at the medians; because the y scale is
// inverted, top is the pixel row of the highest density.
void paintQuadrants(QPainter &painter, const MapScale &scale)
{
    const MapExtremes &e = scale.extremes;
    const int left = scale.x(e.minCentrality), middleX = scale.x(e.medianCentrality), right = scale.x(e.maxCentrality);
    const int top = scale.y(e.maxDensity), middleY = scale.y(e.medianDensity), bottom = scale.y(e.minDensity);
    painter.fillRect(QRect(QPoint(middleX, top), QPoint(right, middleY)), QColor(255, 239, 239));
    painter.fillRect(QRect(QPoint(left, top), QPoint(middleX, middleY)), QColor(239, 255, 239));
    painter.fillRect(QRect(QPoint(middleX, middleY), QPoint(right, bottom)), QColor(239, 239, 255));
    painter.fillRect(QRect(QPoint(left, middleY), QPoint(middleX, bottom)), QColor(239, 239, 239));
}

void paintAxes(QPainter &painter, const MapScale &scale, const QFont &font)
{
    const MapExtremes &e = scale.extremes;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kAxisColour);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    // The horizontal axis runs at the median density from the least to the most central cluster,
    // with a tick at its left end; its title ends 5 pixels short of the right end, just below the
    // line.
    const int axisY = scale.y(e.medianDensity);
    const int left = scale.x(e.minCentrality), right = scale.x(e.maxCentrality);
    painter.drawLine(left, axisY, right, axisY);
    painter.drawLine(left, axisY - 5, left, axisY + 5);
    const QString centralityText = QStringLiteral("C [%1, %2, %3]").arg(e.minCentrality).arg(e.medianCentrality).arg(e.maxCentrality);
    const int centralityWidth = metrics.horizontalAdvance(centralityText);
    painter.drawText(QRect(right - 5 - centralityWidth, axisY, centralityWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     centralityText);

    // The vertical axis runs at the median centrality, with a tick at its bottom end; its title is
    // centred on the axis, just above its top end.
    const int axisX = scale.x(e.medianCentrality);
    const int top = scale.y(e.maxDensity), bottom = scale.y(e.minDensity);
    painter.drawLine(axisX, bottom, axisX, top);
    painter.drawLine(axisX - 5, bottom, axisX + 5, bottom);
    const QString densityText = QStringLiteral("D [%1, %2, %3]").arg(e.minDensity).arg(e.medianDensity).arg(e.maxDensity);
    const int densityWidth = metrics.horizontalAdvance(densityText);
    painter.drawText(QRect(axisX - densityWidth / 2, top - metrics.height(), densityWidth, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, densityText);
    painter.restore();
}

// Curves run from the centre of the selected label to the centre of each other label; j is capped
// at kLinkSumSlots - 1, and a cluster with both a strong and a weak sum gets two separate curves.
void paintLinkLines(QPainter &painter, const DiagramLayout &layout, const TCluster &selected, int selectedNumber,
                    const StrategicMapOptions &options, QRandomGenerator &random)
{
    const QPoint start = layout.labelCentre(selectedNumber);
    const int last = std::min(int(layout.labels.size()), kLinkSumSlots - 1);
    for (int j = 1; j <= last; ++j) {
        if (j == selectedNumber)
            continue;
        const QPoint end = layout.labelCentre(j);
        // Every curve draws its own random control points, strong before weak and in cluster
        // order, so a given seed repeats the same curves.
        const auto draw = [&](int32_t sum, const QColor &colour) {
            const std::array<QPoint, 2> controls = linkCurveControls(start, end, random);
            drawCubicBezier(painter, start, controls[0], controls[1], end, kLinkCurveTolerance, colour,
                            linkLineWidth(sum, options.threshold, options.showStrengths));
        };
        if (selected.strongSums[j] > 0)
            draw(selected.strongSums[j], Qt::red);
        if (selected.weakSums[j] > 0)
            draw(selected.weakSums[j], kWeakLinkColour);
    }
}

} // namespace

// Drawing order is background, quadrants, axes, link curves and then labels, so the labels cover
// the ends of the curves.
DiagramLayout paintStrategicDiagram(QPainter &painter, QSize size, const TViewerPeriod &period,
                                    const StrategicMapOptions &options)
{
    // The same generator is handed first to the pastel background colours and then to the link
    // curves.
    QRandomGenerator &random = generatorOf(options.random);
    const QRect area(QPoint(0, 0), size);
    if (options.plainBackground) {
        painter.fillRect(area, options.windowColour);
    } else {
        std::array<QColor, 4> colours;
        for (QColor &colour : colours)
            colour = randomPastelColour(random);
        drawFourColourGradient(painter, area, colours);
    }

    DiagramLayout layout = layoutStrategicDiagram(period, options.periodNumber, size, options.font, options.allowOverlap);
    // Without clusters only the background is drawn.
    if (layout.labels.empty())
        return layout;
    if (options.colourQuadrants)
        paintQuadrants(painter, layout.scale);
    paintAxes(painter, layout.scale, options.font);

    const int selected = options.selectedCluster;
    // A selection counts only for a cluster number from 1 to clusterCount; 0 means none.
    const bool hasSelection = selected >= 1 && selected <= period.clusterCount();
    if (hasSelection)
        paintLinkLines(painter, layout, period.clusters[selected], selected, options, random);
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        const bool isSelected = hasSelection && int(i) + 1 == selected;
        // Opacity is set for each label and put back to 1 afterwards, so fading one unstable label
        // leaves the others alone.
        painter.setOpacity(options.fadeUnstable && period.isUnstable(int(i) + 1) ? kFadedOpacity : 1.0);
        paintLabel(painter, layout.labels[i], isSelected ? kSelectedLabelColour : kLabelColour,
                   isSelected ? Border::Lowered : Border::Raised, options.font, options.textColour);
        painter.setOpacity(1.0);
    }
    return layout;
}

// Internal-link map ----------------------------------------------------------------------------

double ringAngularStep(int descriptorCount)
{
    // The count of ring positions is made odd: 6 words give 7 positions and a step of 2π/7; 0
    // words give max(1, 1) = 1 position and a full turn.
    const int positions = descriptorCount % 2 == 1 ? descriptorCount : descriptorCount + 1;
    return 2.0 * std::numbers::pi / std::max(1, positions);
}

// Returns a 0-based label index, searching from the last label so the one on top wins, or -1 when
// no label contains the point.
int InternalMapLayout::labelAt(QPoint point) const
{
    for (int i = int(labels.size()) - 1; i >= 0; --i)
        if (labels[i].rect.contains(point))
            return i;
    return -1;
}

// Returns the first label carrying that descriptor, or -1 when there is none.
int InternalMapLayout::labelOfDescriptor(int descriptor) const
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].identifier.descriptor == descriptor)
            return int(i);
    return -1;
}

namespace {

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

InternalMapLayout layoutInternalLinkMap(const TViewerPeriod &period, int periodNumber, int cluster, QSize area,
                                        const QFont &font)
{
    InternalMapLayout layout;
    if (cluster < 1 || cluster > period.clusterCount())
        return layout;
    layout.cluster = cluster;
    const TCluster &record = period.clusters[cluster];
    // termCount is clamped to 0..kClusterSlots; a negative count gives an empty map.
    const int count = std::clamp(record.termCount, 0, kClusterSlots);
    const double step = ringAngularStep(count);
    const int width = area.width(), height = area.height();
    // The ring radii are three eighths of each side: width 800 gives scaled(600) / 2 = 300.
    const int rx = scaled(0.75 * width) / 2;
    const int ry = scaled(0.75 * height) / 2;

    for (int k = 0; k < count; ++k) {
        MapLabel label;
        label.text = period.displayWord(record.terms[k]);
        label.hint = label.text;
        label.identifier = { label.text, periodNumber, cluster, record.terms[k] };
        const QSize size = textExtent(label.text, k == 0 ? boldOf(font) : font) + QSize(6, 2);
        if (k == 0) {
            // Label 0, painted in bold and so measured in bold, is centred across, with its bottom
            // edge on the centre line.
            label.rect = QRect(width / 2 - size.width() / 2, height / 2 - size.height(), size.width(), size.height());
        } else {
            // Angle π is straight above the centre, with screen y pointing down; as k grows the
            // labels go round clockwise. With a step of 2π/5, k = 1 gives 108°: sin ≈ 0.95 and cos
            // ≈ -0.31, to the right and a little up.
            const double angle = std::numbers::pi - k * step;
            // Each ring label is centred across on its ring point and has its bottom edge on it,
            // as the centre label has on the centre.
            const int left = scaled(std::sin(angle) * rx - size.width() / 2.0) + width / 2;
            const int top = scaled(std::cos(angle) * ry - size.height()) + height / 2;
            // Only ring labels are pushed back inside; the centre label is not.
            label.rect = keptInside(QRect(left, top, size.width(), size.height()), area);
        }
        layout.labels.push_back(label);
    }
    return layout;
}

// Over the links above the threshold, hi becomes the largest strength and lo the smallest positive
// one: strengths 12, 20 and 20 with threshold 10 give 12..20; with no such link both bounds end at
// 0.
StrengthRange internalStrengthRange(const std::vector<TLienInterne> &links, int threshold)
{
    StrengthRange range { INT_MAX, 0 };
    for (const TLienInterne &link : links) {
        if (link.eij <= threshold)
            continue;
        range.hi = std::max(range.hi, link.eij);
        if (link.eij > 0)
            range.lo = std::min(range.lo, link.eij);
    }
    if (range.lo == INT_MAX)
        range.lo = 0;
    // Equal bounds would make the width and grey formulas divide by zero, so they are spread by 10
    // each way: all links at 15 give 5..25.
    if (range.hi == range.lo) {
        range.lo -= 10;
        range.hi += 10;
    }
    return range;
}

double thickLinkHalfWidth(int32_t strength, StrengthRange range)
{
    // A link at the threshold itself lies below `lo`; it keeps a visible hairline.
    const double width = double(2 * strength - 2 * range.lo) / double(range.hi - range.lo) + 1.0;
    return std::max(0.5, width);
}

int thickLinkGrey(int32_t strength, StrengthRange range)
{
    // Grey falls from 255 at lo to 0, black, at hi: with range 12..20, a strength of 16 gives
    // 127.5, rounded to 128; the clamp catches strengths outside the range.
    return std::clamp(scaled(double(range.hi - strength) * 255.0 / double(range.hi - range.lo)), 0, 255);
}

InternalMapLayout paintInternalLinkMap(QPainter &painter, QSize size, const TViewerPeriod &period, int cluster,
                                       const InternalMapOptions &options)
{
    QRandomGenerator &random = generatorOf(options.random);
    const QRect area(QPoint(0, 0), size);
    if (options.plainBackground) {
        painter.fillRect(area, Qt::white);
    } else {
        QList<QColor> colours;
        // bounded's upper bound is exclusive, so the gradient has 4 to 9 colours.
        const int count = int(random.bounded(4, 10));
        for (int i = 0; i < count; ++i)
            colours << randomPastelColour(random);
        drawMultiColourGradient(painter, area, colours);
    }

    InternalMapLayout layout = layoutInternalLinkMap(period, options.periodNumber, cluster, size, options.font);
    if (layout.labels.empty())
        return layout;
    const TCluster &record = period.clusters[cluster];

    painter.save();
    painter.setFont(options.font);
    painter.setPen(options.textColour);
    // The baseline is placed at the ascent plus 2, so the title's top is about 2 pixels below the
    // picture's top.
    painter.drawText(QPoint(2, 2 + QFontMetrics(options.font).ascent()),
                     translateFormat(QStringLiteral("Liens internes de %s"), layout.labels.front().text));
    painter.restore();

    const int threshold = options.threshold;
    const StrengthRange range = internalStrengthRange(record.internalLinks, threshold);
    // The colour sequence passed to drawStippledLine for links below the threshold.
    static const QList<QColor> kStipple { Qt::black, Qt::white, QColor(127, 127, 127), Qt::white, Qt::black, Qt::red,
                                          Qt::transparent };
    struct Written { QPoint at; int32_t strength; };
    std::vector<Written> strengths;
    for (const TLienInterne &link : record.internalLinks) {
        const int a = layout.labelOfDescriptor(link.nd1);
        const int b = layout.labelOfDescriptor(link.nd2);
        // Links whose descriptors have no label, such as terms beyond the clamped count, are
        // skipped.
        if (a < 0 || b < 0)
            continue;
        const QPoint from = centreOf(layout.labels[a].rect), to = centreOf(layout.labels[b].rect);
        // Only links below the threshold are stippled; a link exactly at the threshold is drawn
        // thick even though the range ignores it.
        if (link.eij < threshold) {
            drawStippledLine(painter, from, to, kStipple);
            continue;
        }
        // The grey is scaled by lightestGrey, so the weakest links are drawn no lighter than it:
        // 255 with lightestGrey 200 gives 200.
        const int grey = thickLinkGrey(link.eij, range) * options.lightestGrey / 255;
        drawThickSegment(painter, from, to, QColor(grey, grey, grey), 255, thickLinkHalfWidth(link.eij, range), 0.9);
        // Midpoints are gathered so the numbers are written after all lines and stay on top of
        // them.
        strengths.push_back({ (from + to) / 2, link.eij });
    }
    // The strengths are written only when the threshold is above 1.
    if (threshold > 1) {
        painter.save();
        painter.setFont(options.font);
        painter.setPen(kStrengthText);
        const QFontMetrics metrics(options.font);
        for (const Written &written : strengths) {
            const QString text = QString::number(written.strength);
            const QSize extent(metrics.horizontalAdvance(text), metrics.height());
            // On an opaque white ground, as labels are: dark red on a black line would not read.
            const QRect box(written.at - QPoint(extent.width() / 2 + 1, extent.height() / 2), extent + QSize(2, 0));
            painter.fillRect(box, Qt::white);
            painter.drawText(box, Qt::AlignCenter, text);
        }
        painter.restore();
    }

    // Labels are painted last so they cover the ends of the lines; the centre label is bold, dark
    // red on a lowered background, and the ring labels have a single frame.
    const QColor ringColour = options.look == InternalMapLook::Upper ? kUpperRingColour : kLowerRingColour;
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        if (i == 0)
            paintLabel(painter, layout.labels[i], kSelectedLabelColour, Border::Lowered, boldOf(options.font), kCentreLabelText);
        else
            paintLabel(painter, layout.labels[i], ringColour, Border::Single, options.font, options.textColour);
    }
    return layout;
}

// The text is right-aligned 5 pixels from the right edge, with its top 15 pixels above the bottom
// edge.
void paintSignature(QPainter &painter, QSize size, const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int width = metrics.horizontalAdvance(text);
    painter.drawText(QRect(size.width() - 5 - width, size.height() - 15, width, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}
