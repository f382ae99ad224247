// The radar and bar charts of the trends page.
#include "viewer/trendcharts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/vxglobal.h"
#include "viewer/drawing.h"
#include "viewer/dynamicsfile.h"

namespace {

// Room for the colour square before a legend entry's word.
constexpr qreal kLegendSwatch = 16;

// Light grey shared by the radar spokes and ring dots, the radar legend shadow, the trajectory
// threshold area and the trajectory legend frame.
const QColor kSilver(192, 192, 192);
// Colour of the ring values written along the radar's last spoke.
const QColor kRadarValueText(144, 144, 144);
// Dark grey used both for the bar chart's threshold marks and for the threshold swatch in its
// legend, so the two match.
const QColor kThresholdMark(64, 64, 64);
// Width in pixels of the period markers on the radar, in the legend as well as on the polygons.
constexpr int kRadarMarkerSize = 10;

// Takes the font by value and returns the changed copy, so the caller's font is untouched; `bold`
// defaults to false, so a two-argument call clears boldness even when the source font is bold.
QFont withPointSize(QFont font, qreal points, bool bold = false)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Fills the whole `size` area: plain white when `plain`, otherwise a gradient through 4 to 9
// random light colours (bounded's upper end is excluded).
void paintBackground(QPainter &painter, QSize size, bool plain, QRandomGenerator *random)
{
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (plain) {
        painter.fillRect(area, Qt::white);
        return;
    }
    // Without a supplied generator the global one is used. A caller-supplied generator controls
    // the colour sequence.
    QRandomGenerator &generator = random ? *random : *QRandomGenerator::global();
    QList<QColor> colours;
    const int count = int(generator.bounded(4, 10));
    for (int i = 0; i < count; ++i)
        colours << randomColour(generator, 192, 254);
    drawMultiColourGradient(painter, area, colours);
}

// `rect` moved the least needed to lie inside `area` (a rect larger than the area keeps its
// top left corner inside).
QRectF keptInside(QRectF rect, const QRectF &area)
{
    // The inner min puts the right edge at most at the area's right; the outer max then wins for a
    // rect wider than the area. Example: area 0..100, width 30 at left 90 gives min(90, 70) = 70;
    // width 120 gives min(90, -20) = -20, then max(0, -20) = 0.
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height())));
    return rect;
}

// The radar uses the first six shapes of drawPeriodMarker's own list. Trajectories cycle through
// all eight in trajectoryMarker's order.
enum class MarkerShape { Square, TriangleUp, TriangleDown, Diamond, Circle, Asterisk, Plus, Cross };

// A marker `size` pixels wide centred on `centre`: outlined, or filled with a darker outline.
void drawMarker(QPainter &painter, MarkerShape shape, QPointF centre, qreal size, const QColor &colour, bool filled)
{
    // `box` is the size×size square centred on `centre`; every shape is drawn within it.
    const qreal half = size / 2.0;
    const QRectF box(centre.x() - half, centre.y() - half, size, size);
    painter.save();
    // A filled marker gets a thin outline 30% darker than its fill, and an outline-only marker a
    // 1.5 px pen in the colour itself.
    painter.setPen(QPen(filled ? colour.darker(130) : colour, filled ? 1 : 1.5));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    switch (shape) {
    case MarkerShape::Circle:
        // Circle and square are shrunk one pixel per side (size − 2 wide), while the triangles and
        // the diamond reach the box edges.
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case MarkerShape::Square:
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        break;
    case MarkerShape::TriangleUp:
        painter.drawPolygon(QPolygonF({ QPointF(centre.x(), box.top()), box.bottomRight(), box.bottomLeft() }));
        break;
    case MarkerShape::TriangleDown:
        painter.drawPolygon(QPolygonF({ box.topLeft(), box.topRight(), QPointF(centre.x(), box.bottom()) }));
        break;
    case MarkerShape::Diamond:
        painter.drawPolygon(QPolygonF({ QPointF(centre.x(), box.top()), QPointF(box.right(), centre.y()),
                                        QPointF(centre.x(), box.bottom()), QPointF(box.left(), centre.y()) }));
        break;
    case MarkerShape::Plus:
    case MarkerShape::Cross:
    case MarkerShape::Asterisk:
        // Line shapes have no area to fill, so the pen is reset to the plain colour and made
        // thicker when `filled`.
        painter.setPen(QPen(colour, filled ? 2 : 1.5));
        // Plus and Asterisk draw the upright strokes, Cross and Asterisk the diagonals, so the
        // asterisk is both sets together.
        if (shape != MarkerShape::Cross) {
            painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
            painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        }
        if (shape != MarkerShape::Plus) {
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.topRight());
        }
        break;
    }
    // Restores the pen and brush changed above, so callers keep their own.
    painter.restore();
}

void drawPeriodMarker(QPainter &painter, int period, QPointF centre, const QColor &colour)
{
    // Indexed by 0-based period: periods 0 to 5 get these six shapes in this order.
    static const MarkerShape shapes[] = { MarkerShape::Circle, MarkerShape::Square, MarkerShape::TriangleUp,
                                          MarkerShape::Plus, MarkerShape::Cross, MarkerShape::TriangleDown };
    // An out-of-range period draws nothing rather than reading past the table.
    if (period < 0 || period >= int(std::size(shapes)))
        return;   // periods 7 to 10 have no marker
    drawMarker(painter, shapes[period], centre, kRadarMarkerSize, colour, false);
}

} // namespace

// Ten fixed colours by 0-based period; the clamp makes period 9 and beyond share the last colour
// and negative periods the first.
QColor radarPeriodColour(int period)
{
    static const QColor colours[] = { QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 128, 0), QColor(128, 128, 0),
                                      QColor(255, 0, 255), QColor(255, 0, 0),   QColor(0, 0, 0),   QColor(0, 255, 0),
                                      QColor(0, 0, 255),   QColor(0, 255, 255) };
    return colours[std::clamp(period, 0, 9)];
}

// An empty indexation gives the 1-based "p1", "p2"…. Otherwise the first occurrence of that
// character is replaced by " / ", the separator that shortPeriodLabels and periodLabelLines split
// the corpus and field on.
QString trendPeriodLabel(const QString &indexation, int period)
{
    if (indexation.isEmpty())
        return QStringLiteral("p%1").arg(period + 1);
    const qsizetype cross = indexation.indexOf(QChar(0x00D7));
    return cross < 0 ? indexation : indexation.left(cross) + QStringLiteral(" / ") + indexation.mid(cross + 1);
}

// Builds the chart data for the chosen table rows. Precondition: every index in `rows` is a valid
// entry, and each entry holds at least periodCount values, since the first n are copied by
// iterator.
TrendChartData trendChartData(const TrendTable &table, const QStringList &indexations, const std::vector<int> &rows,
                              const std::vector<QColor> &colours)
{
    TrendChartData data;
    const int n = table.periodCount;
    for (int k = 0; k < n; ++k)
        data.periodLabels << trendPeriodLabel(indexations.value(k), k);
    data.thresholds = table.thresholds;
    // Thresholds are truncated or padded with zeros to exactly one per period, so the charts can
    // index them by period.
    data.thresholds.resize(std::size_t(n), 0.0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TVisuMot &entry = table.entries[rows[i]];
        // Colours pair with rows by position; rows beyond the colour list are black.
        const QColor colour = i < colours.size() ? colours[i] : QColor(Qt::black);
        data.series.push_back({ entry.word, colour, std::vector<double>(entry.values.begin(), entry.values.begin() + n) });
    }
    return data;
}

// Drops the start shared by every corpus name and, when all agree, the field. Example "news-2014 /
// title", "news-2015 / title": common starts at 9, shrinks to 8 at the differing digit, backs up
// to 5 after the "-", and the same " / title" is chopped, giving "2014", "2015".
QStringList shortPeriodLabels(const QStringList &labels)
{
    // With fewer than two labels there is nothing shared to remove.
    if (labels.size() < 2)
        return labels;
    // Within the corpus names only, before their " / ".
    qsizetype common = labels.front().size();
    // Limits the prefix to the shortest corpus part, so it never reaches into a field.
    for (const QString &label : labels) {
        const qsizetype corpusEnd = label.indexOf(QStringLiteral(" / "));
        common = std::min(common, corpusEnd < 0 ? label.size() : corpusEnd);
    }
    for (const QString &label : labels)
        for (qsizetype i = 0; i < common; ++i)
            if (i >= label.size() || label[i] != labels.front()[i]) {
                // The prefix only shrinks, to the first position where any label differs from the
                // first one or ends.
                common = i;
                break;
            }
    // Back to just after a separator, so that "2015" is not cut into "15".
    while (common > 0 && !QStringView(u"-_. ").contains(labels.front()[common - 1]))
        --common;
    // The field too, when every period analysed the same one.
    const auto fieldOf = [](const QString &label) {
        // The field is returned with its leading " / ", so chopping its size removes the separator
        // too; a label without one has an empty field.
        const qsizetype slash = label.indexOf(QStringLiteral(" / "));
        return slash < 0 ? QString() : label.mid(slash);
    };
    const QString field = fieldOf(labels.front());
    // A first label without a field disables the field removal for all labels.
    bool sameField = !field.isEmpty();
    for (const QString &label : labels)
        sameField = sameField && fieldOf(label) == field;
    QStringList shortened;
    for (const QString &label : labels) {
        const QString rest = label.mid(common);
        // One label left with nothing of its corpus name makes the whole list come back unchanged,
        // never partly shortened.
        if (rest.isEmpty() || rest.startsWith(QStringLiteral(" / ")))
            return labels;   // nothing of the corpus name would be left
        shortened << (sameField ? rest.chopped(field.size()) : rest);
    }
    return shortened;
}

// Radar ----------------------------------------------------------------------------------------

int radarZoomFor(const TrendChartData &data)
{
    double highest = 0;
    for (const TrendChartSeries &series : data.series)
        for (int k = 0; k < data.periodCount() && k < int(series.values.size()); ++k)
            highest = std::max(highest, series.values[k]);
    // The zoom makes the highest value reach about the spoke end, since the radar scale is radius
    // × zoom / 1000. Example: highest 250 gives 4 (250 × 4 = 1000); highest 80 gives 12, clamped
    // to 10; no positive value gives 1.
    return highest <= 0 ? 1 : std::clamp(int(1000 / highest), 1, 10);
}

// Computes the radar geometry only; paintRadarChart draws from it. Each series is a spoke and each
// period a polygon. Below three series or two periods only `message` is set and every other field
// stays empty.
RadarLayout layoutRadarChart(const TrendChartData &data, QSize size, const RadarOptions &options)
{
    RadarLayout layout;
    const int n = data.periodCount();
    const int m = int(data.series.size());
    if (m < 3 || n < 2) {
        layout.message = translateText(QStringLiteral("Il faut au moins 3 périodes et 2 descripteurs pour le graphe radar"));
        return layout;
    }
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // Measured in the same bold font paintRadarChart uses for the spoke words, so the word rects
    // fit the drawn text.
    const QFontMetricsF words(withPointSize(options.font, options.font.pointSizeF(), true));
    qreal widest = 0;
    for (const TrendChartSeries &series : data.series)
        widest = std::max(widest, words.horizontalAdvance(series.word));

    // The period legend sits at the top left; the radar takes the room beside it or the room
    // under it, whichever lets it grow larger.
    const QFontMetricsF legend(options.font);
    qreal widestLabel = 0;
    for (const QString &label : data.periodLabels)
        widestLabel = std::max(widestLabel, legend.horizontalAdvance(label));
    // Rows are 20 px apart from y = 20, labels start at x = 20 and markers sit at x = 12. The box
    // spans from (3, 18) to 4 px past the widest label and down past the last row, e.g. 22 + 60 +
    // line height − 2 for three periods.
    layout.legendBox = QRectF(QPointF(3, 18), QPointF(24 + widestLabel + 4, 22 + 20 * n + legend.height() - 2));
    // The spokes leave room for their words: above and below one line, beside them the
    // widest word (a quarter of the room at most).
    const auto radiusIn = [&](const QRectF &room) {
        // Example: room 400×300, line height 15, widest word 80: round(0.46 × 300) = 138, then 150
        // − 15 − 4 = 131, then 200 − 80 − 8 = 112, so the radius is 112.
        const double shortest = std::min(room.width(), room.height());
        double radius = std::round(0.46 * shortest);
        radius = std::min(radius, room.height() / 2.0 - words.height() - 4);
        return std::min(radius, room.width() / 2.0 - std::min(widest, room.width() / 4.0) - 8);
    };
    const QRectF beside = area.adjusted(layout.legendBox.right() + 4, 0, 0, 0);
    const QRectF under = area.adjusted(0, layout.legendBox.bottom() + 4, 0, 0);
    // On a tie the room beside the legend is chosen.
    const QRectF room = radiusIn(beside) >= radiusIn(under) ? beside : under;
    // Never less than a fifth of the room, even if long words must then overlap.
    const double radius = std::max(radiusIn(room), 0.2 * std::min(room.width(), room.height()));
    layout.radius = radius;
    // The centre is that of the chosen room, not of the whole area, so the legend is never
    // covered.
    layout.centre = room.center();

    std::vector<QPointF> directions;
    for (int i = 0; i < m; ++i) {
        // With x from sin and y from cos in Qt's downward y, spoke 0 points straight down and
        // later spokes turn towards the right; `rotation` is in degrees.
        const double angle = i * 2 * std::numbers::pi / m + options.rotation * std::numbers::pi / 180;
        const QPointF direction(std::sin(angle), std::cos(angle));
        directions.push_back(direction);
        const QPointF end = layout.centre + direction * radius;
        layout.spokeEnds.push_back(end);
        // The word lies just beyond its spoke's end: on a spoke to the right it starts there, on
        // one to the left it ends there, so that neighbours near the top and bottom stay apart.
        const QSizeF extent(words.horizontalAdvance(data.series[i].word) + 4, words.height());
        QRectF word(QPointF(), extent);
        // The word's centre is pushed past the spoke end by half its height plus 2 in the spoke's
        // vertical direction, so words above the centre sit above their end and words below sit
        // below it.
        word.moveCenter(end + QPointF(0, direction.y() * (extent.height() / 2 + 2)));
        // Spokes within 0.1 of vertical keep their word centred horizontally on the end.
        if (direction.x() > 0.1)
            word.moveLeft(end.x() + 3);
        else if (direction.x() < -0.1)
            word.moveRight(end.x() - 3);
        // Kept inside the chosen room, so long words can cross spokes but never leave the room or
        // enter the legend.
        layout.wordRects.push_back(keptInside(word, room));
    }

    // At zoom 1 a value of 1000 reaches the spoke end; zoom multiplies that, and values below 1
    // count as 1.
    const double scale = radius * std::max(1, options.zoom) / 1000.0;
    for (int k = 0; k < n; ++k) {
        QPolygonF polygon;
        for (int i = 0; i < m; ++i) {
            // Negative values are drawn at the centre, and a period missing from a series counts
            // as 0.
            const double value = std::max(0.0, k < int(data.series[i].values.size()) ? data.series[i].values[k] : 0.0);
            polygon << layout.centre + directions[i] * (value * scale);
        }
        layout.polygons.push_back(polygon);
    }

    for (int k = 0; k < n; ++k)
        layout.periodLabelRects.emplace_back(20, 20 * (k + 1), legend.horizontalAdvance(data.periodLabels[k]) + 2, legend.height());
    return layout;
}

// Paints the background, then lays out. When the layout carries a message, only the message is
// drawn on the background. Returns the layout it drew.
RadarLayout paintRadarChart(QPainter &painter, QSize size, const TrendChartData &data, const RadarOptions &options)
{
    paintBackground(painter, size, options.plainBackground, options.random);
    const RadarLayout layout = layoutRadarChart(data, size, options);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (!layout.message.isEmpty()) {
        painter.setFont(withPointSize(options.font, 10));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(10, 10, size.width() - 20, size.height() - 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         layout.message);
        painter.restore();
        return layout;
    }

    // Spokes, and small rings at every hundred with their values along the last spoke.
    painter.setPen(QPen(kSilver, 1));
    for (const QPointF &end : layout.spokeEnds)
        painter.drawLine(layout.centre, end);
    // Must equal the scale in layoutRadarChart so the ring dots line up with the polygons.
    const double scale = layout.radius * std::max(1, options.zoom) / 1000.0;
    const QPointF last = layout.spokeEnds.back() - layout.centre;
    // Unit direction of the last spoke; the max keeps the division finite if the radius is below
    // one pixel.
    const QPointF lastDirection = last / std::max(1.0, std::hypot(last.x(), last.y()));
    painter.setFont(withPointSize(options.font, 7));
    // Dots stop at the first value beyond the spoke end. Example: zoom 4 puts 300 at 1.2 radius,
    // so only 100 and 200 are drawn; at zoom 1 all of 100 to 900 fit.
    for (int value = 100; value <= 900; value += 100) {
        const double distance = value * scale;
        if (distance > layout.radius)
            break;
        for (const QPointF &end : layout.spokeEnds) {
            // Each spoke end lies exactly `radius` from the centre, so this gives its unit
            // direction.
            const QPointF direction = (end - layout.centre) / layout.radius;
            painter.setPen(QPen(kSilver, 1));
            painter.drawEllipse(layout.centre + direction * distance, 2, 2);
        }
        painter.setPen(kRadarValueText);
        painter.drawText(layout.centre + lastDirection * distance + QPointF(4, -2), QString::number(value));
    }

    // The period legend, framed with a shadow.
    const QRectF legendBox = layout.legendBox;
    // Shadow offset by 3 px, then the white box painted over it.
    painter.fillRect(legendBox.translated(3, 3), kSilver);
    painter.fillRect(legendBox, Qt::white);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(legendBox);
    painter.setFont(options.font);
    for (int k = 0; k < data.periodCount(); ++k) {
        const QColor colour = radarPeriodColour(k);
        const QRectF label = layout.periodLabelRects[k];
        // Marker at x = 12, vertically centred on the label row.
        drawPeriodMarker(painter, k, QPointF(12, label.center().y()), colour);
        painter.setPen(colour);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, data.periodLabels[k]);
    }

    // One closed polygon per period through every descriptor, with the period's markers.
    for (int k = 0; k < data.periodCount(); ++k) {
        const QColor colour = radarPeriodColour(k);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        // drawPolygon closes the shape from the last spoke back to the first.
        painter.drawPolygon(layout.polygons[k]);
        for (const QPointF &point : layout.polygons[k])
            drawPeriodMarker(painter, k, point, colour);
    }

    // Same bold font as the measurement in layoutRadarChart.
    painter.setFont(withPointSize(options.font, options.font.pointSizeF(), true));
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < layout.wordRects.size(); ++i)
        painter.drawText(layout.wordRects[i], Qt::AlignCenter, data.series[i].word);
    painter.restore();
    return layout;
}

// Bars -----------------------------------------------------------------------------------------

namespace {

// A step of 1, 2, 2.5 or 5 times a power of ten that cuts `top` into at most 8 intervals.
double tickStep(double top)
{
    // Tries 1, 2, 2.5, 5, 10, 20… and returns the first step giving at most 8 intervals. Example
    // top 105: 50 gives 2.1, but 20 already gives 5.25, so 20. Any top of 8 or less gives 1; the
    // loop ends only by returning, so `top` must be finite.
    for (double power = 1; ; power *= 10)
        for (double factor : { 1.0, 2.0, 2.5, 5.0 })
            if (top / (factor * power) <= 8)
                return factor * power;
}

// A period's label in the width of its group: on one line when it fits, else the corpus and
// the field on two lines, each shortened in the middle when it still does not fit.
QStringList periodLabelLines(const QString &label, const QFontMetricsF &metrics, qreal width)
{
    // A label that fits the group width stays on one line.
    if (metrics.horizontalAdvance(label) <= width)
        return { label };
    QStringList lines;
    // Split at the last " / "; the second line keeps "/ field" because only the leading space is
    // skipped. A label starting with the separator stays whole.
    const qsizetype slash = label.lastIndexOf(QStringLiteral(" / "));
    if (slash > 0)
        lines << label.left(slash) << label.mid(slash + 1);
    else
        lines << label;
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideLeft, width);
    return lines;
}

} // namespace

// Lays out at most kMaxBarSeries series as groups of bars per period, with the axis left and the
// legend right. Returns an empty layout when there is no series or no period, which paintBarChart
// treats as nothing to chart.
BarLayout layoutBarChart(const TrendChartData &data, QSize size, const BarOptions &options)
{
    BarLayout layout;
    const int n = data.periodCount();
    const int m = std::min(int(data.series.size()), kMaxBarSeries);
    if (m == 0 || n == 0)
        return layout;

    double highest = 0;
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < n && k < int(data.series[j].values.size()); ++k)
            highest = std::max(highest, data.series[j].values[k]);
    for (int k = 0; k < n && k < int(data.thresholds.size()); ++k)
        highest = std::max(highest, data.thresholds[k]);
    if (options.fixedScale) {
        layout.axisTop = 1000;
    } else {
        const double step = tickStep(std::max(10.0, highest * 1.05));
        // Rounded up to a whole number of steps, at least one. Example: highest 300 → 315, step
        // 50, ceil(6.3) × 50 = 350; no positive value → 10 with step 2.
        layout.axisTop = std::max(step, std::ceil(std::max(10.0, highest * 1.05) / step) * step);
    }

    const QFontMetricsF axis(withPointSize(options.font, 7));
    const QFontMetricsF labels(withPointSize(options.font, 7.5));
    // Room for tick labels up to five digits plus a margin.
    const qreal left = axis.horizontalAdvance(QStringLiteral("10000")) + 10;
    qreal legendWidth = 0;
    if (options.legend) {
        legendWidth = labels.horizontalAdvance(translateText(QStringLiteral("Seuil agrégation")));
        for (int j = 0; j < m; ++j)
            legendWidth = std::max(legendWidth, labels.horizontalAdvance(data.series[j].word));
        // The legend is as wide as its widest word or the threshold text, plus the swatch and a
        // gap, but never over a third of the width.
        legendWidth = std::min(legendWidth + kLegendSwatch + 6, size.width() / 3.0);
    }
    const qreal right = 8 + legendWidth;
    // Each period gets an equal slot of at least 1 px.
    const qreal groupWidth = std::max(1.0, (size.width() - left - right) / n);
    int lineCount = 1;
    const QStringList periodLabels = shortPeriodLabels(data.periodLabels);
    for (int k = 0; k < n; ++k) {
        // Measured against groupWidth − 4, the width of the label rects below.
        const QStringList lines = periodLabelLines(periodLabels[k], labels, groupWidth - 4);
        layout.periodTexts << lines.join(u'\n');
        lineCount = std::max(lineCount, int(lines.size()));
    }
    const qreal labelHeight = lineCount * labels.height();
    const qreal footer = axis.height() + 4;
    // Extra room at the top for the value texts when bar values are shown.
    const qreal top = 8 + (options.showValues ? axis.height() : 0);
    // The plot is at least 10 px tall even when labels take most of the height.
    layout.plot = QRectF(left, top, groupWidth * n, std::max(10.0, size.height() - top - 4 - labelHeight - footer));

    // Bars fill 76% of the slot, centred, split evenly. Example: slot 100, 4 series → bars 19 px
    // wide, the first starting 12 px into the slot.
    const qreal barsWidth = groupWidth * 0.76;
    const qreal barWidth = barsWidth / m;
    const auto yOf = [&](double value) {
        // Values are clamped to [0, axisTop]: a bar never rises above the plot, and a negative
        // value gives a zero-height bar.
        return layout.plot.bottom() - std::clamp(value, 0.0, layout.axisTop) / layout.axisTop * layout.plot.height();
    };
    for (int k = 0; k < n; ++k) {
        const qreal groupLeft = layout.plot.left() + k * groupWidth;
        std::vector<QRectF> bars;
        for (int j = 0; j < m; ++j) {
            const double value = k < int(data.series[j].values.size()) ? data.series[j].values[k] : 0.0;
            const qreal x = groupLeft + (groupWidth - barsWidth) / 2 + j * barWidth;
            bars.push_back(QRectF(QPointF(x, yOf(value)), QPointF(x + barWidth, layout.plot.bottom())));
        }
        layout.bars.push_back(bars);
        const double threshold = k < int(data.thresholds.size()) ? data.thresholds[k] : 0.0;
        // A 20×2 px mark centred on the group at the period's threshold.
        layout.thresholdMarks.emplace_back(groupLeft + groupWidth / 2 - 10, yOf(threshold) - 1, 20, 2);
        layout.periodLabelRects.emplace_back(groupLeft + 2, layout.plot.bottom() + 3, groupWidth - 4, labelHeight);
    }
    // One rect more than the series: the last is the threshold entry, and paintBarChart recognises
    // it by being last.
    if (options.legend)
        for (int j = 0; j <= m; ++j)
            layout.legendRects.emplace_back(layout.plot.right() + 12, layout.plot.top() + j * (labels.height() + 2),
                                            legendWidth - 6, labels.height());
    return layout;
}

// Paints on white, never the random background. With an empty layout only the footer text is
// drawn.
BarLayout paintBarChart(QPainter &painter, QSize size, const TrendChartData &data, const BarOptions &options)
{
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    const BarLayout layout = layoutBarChart(data, size, options);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont axisFont = withPointSize(options.font, 7);
    painter.setFont(axisFont);
    const QFontMetricsF axis(axisFont);
    if (!layout.bars.empty()) {
        // The value axis and its grid.
        const double step = options.fixedScale ? 100 : tickStep(layout.axisTop);
        // The half-unit tolerance keeps the top line despite rounding in the repeated additions.
        for (double value = 0; value <= layout.axisTop + 0.5; value += step) {
            const qreal y = layout.plot.bottom() - value / layout.axisTop * layout.plot.height();
            painter.setPen(QColor(228, 228, 228));
            painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
            painter.setPen(Qt::black);
            const QString text = QString::number(value, 'f', 0);
            painter.drawText(QRectF(0, y - axis.height() / 2, layout.plot.left() - 6, axis.height()),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
        painter.setPen(QColor(127, 127, 127));
        painter.drawLine(layout.plot.bottomLeft(), layout.plot.topLeft());
        painter.drawLine(layout.plot.bottomLeft(), layout.plot.bottomRight());

        for (std::size_t k = 0; k < layout.bars.size(); ++k) {
            for (std::size_t j = 0; j < layout.bars[k].size(); ++j) {
                const QRectF bar = layout.bars[k][j];
                // bars[k] holds one bar per shown series, in series order, so j also indexes
                // data.series.
                const QColor colour = data.series[j].colour;
                if (options.shaded) {
                    QLinearGradient shade(bar.topLeft(), bar.topRight());
                    shade.setColorAt(0, colour.lighter(170));
                    shade.setColorAt(0.45, colour);
                    shade.setColorAt(1, colour.darker(170));
                    painter.fillRect(bar, shade);
                } else {
                    painter.fillRect(bar, colour);
                }
                painter.setPen(colour.darker(130));
                painter.drawRect(bar);
                if (options.showValues) {
                    painter.setFont(withPointSize(options.font, 6));
                    painter.setPen(Qt::black);
                    // Prints the unclamped value and reads values[k] directly, so with showValues
                    // each shown series needs a value for every period.
                    const QString value = QString::number(data.series[j].values[k], 'f', 0);
                    painter.drawText(QRectF(bar.center().x() - 20, bar.top() - axis.height(), 40, axis.height()),
                                     Qt::AlignHCenter | Qt::AlignBottom, value);
                    // Back to the axis font after each small value text.
                    painter.setFont(axisFont);
                }
            }
            // Drawn after the group's bars so the mark stays visible over them.
            painter.fillRect(layout.thresholdMarks[k], kThresholdMark);
        }

        painter.setFont(withPointSize(options.font, 7.5));
        painter.setPen(Qt::black);
        for (std::size_t k = 0; k < layout.periodLabelRects.size(); ++k)
            painter.drawText(layout.periodLabelRects[k], Qt::AlignHCenter | Qt::AlignTop, layout.periodTexts[int(k)]);
        for (std::size_t j = 0; j < layout.legendRects.size(); ++j) {
            const QRectF entry = layout.legendRects[j];
            // Only the last legend entry is the threshold.
            const bool threshold = j + 1 == layout.legendRects.size();
            const QRectF swatch(entry.left(), entry.center().y() - 5, 10, 10);
            // The threshold swatch is a 2 px bar like the marks on the chart.
            painter.fillRect(threshold ? QRectF(swatch.left(), swatch.center().y() - 1, swatch.width(), 2) : swatch,
                             threshold ? kThresholdMark : data.series[j].colour);
            painter.setPen(Qt::black);
            painter.drawText(entry.adjusted(kLegendSwatch, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             threshold ? translateText(QStringLiteral("Seuil agrégation")) : data.series[j].word);
        }
    }
    QFont footer = axisFont;
    footer.setItalic(true);
    painter.setFont(footer);
    painter.setPen(QColor(96, 96, 96));
    painter.drawText(QRectF(0, 0, size.width() - 8, size.height() - 3), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Tavirene Viewer"));
    painter.restore();
    return layout;
}

// Trajectories ----------------------------------------------------------------------------------

ValueRange trajectoryRange(const TrendChartData &shown, const TrendTable &table, bool fullScale)
{
    // The highest value and, with fullScale, the lowest: over every table entry and all its
    // periods with fullScale, else over the shown series only. The first value seen sets the
    // bounds, then they only widen.
    ValueRange range;
    bool first = true;
    const auto widen = [&](const auto &values, int count) {
        for (int k = 0; k < count && k < int(values.size()); ++k) {
            // The generic lambda accepts both value containers; values are widened to double
            // before comparing.
            range.hi = first ? values[k] : std::max(range.hi, double(values[k]));
            if (fullScale)
                range.lo = first ? values[k] : std::min(range.lo, double(values[k]));
            first = false;
        }
    };
    if (fullScale)
        for (const TVisuMot &entry : table.entries)
            widen(entry.values, table.periodCount);
    else
        for (const TrendChartSeries &series : shown.series)
            widen(series.values, shown.periodCount());
    return range;
}

namespace {

constexpr qreal kTrajectoryMarkerSize = 8;
const QColor kTrajectoryAxis(127, 127, 127);
const QColor kTrajectoryGrid(225, 225, 225);

// Cycles through the eight shapes, so series 8 repeats series 0's square.
MarkerShape trajectoryMarker(std::size_t series)
{
    static const MarkerShape shapes[] = { MarkerShape::Square, MarkerShape::TriangleUp, MarkerShape::TriangleDown,
                                          MarkerShape::Diamond, MarkerShape::Circle, MarkerShape::Asterisk,
                                          MarkerShape::Plus, MarkerShape::Cross };
    return shapes[series % std::size(shapes)];
}

} // namespace

// The title rect is always set. Lines, plot and legend stay empty with no series or fewer than two
// periods, since the period step divides by n − 1.
TrajectoryLayout layoutTrajectoryChart(const TrendChartData &data, QSize size, const TrajectoryOptions &options)
{
    TrajectoryLayout layout;
    const QFontMetricsF titleMetrics(withPointSize(options.font, 10, true));
    layout.title = QRectF(4, 2, size.width() - 8, titleMetrics.height() + 4);
    const int n = data.periodCount();
    if (data.series.empty() || n < 2)
        return layout;

    // The legend: the threshold, then the words, one under the other at the right.
    const QFontMetricsF legend(withPointSize(options.font, 9));
    const QString thresholdText = translateText(QStringLiteral("Seuil agrégation"));
    // The legend lists at most kMaxTrajectoryLegendWords words, though every series still gets a
    // line.
    const int words = std::min(int(data.series.size()), kMaxTrajectoryLegendWords);
    qreal legendWidth = legend.horizontalAdvance(thresholdText);
    for (int i = 0; i < words; ++i)
        legendWidth = std::max(legendWidth, legend.horizontalAdvance(data.series[i].word));
    // +26 leaves room for the marker swatch and gap; never over a third of the width.
    legendWidth = std::min(legendWidth + 26, size.width() / 3.0);
    const qreal line = legend.height();
    // Right-aligned 8 px from the edge under the title, one row per word plus one for the
    // threshold.
    layout.legendBox = QRectF(size.width() - 8 - legendWidth, layout.title.bottom() + 6, legendWidth, (words + 1) * line + 6);
    // Row 0 is the threshold, and row i is series i − 1; paintTrajectoryChart relies on this
    // order.
    for (int i = 0; i <= words; ++i)
        layout.legendRects.emplace_back(layout.legendBox.left() + 4, layout.legendBox.top() + 3 + i * line, legendWidth - 8, line);

    // The plot: tick labels on the left, period labels under it.
    const QFontMetricsF ticks(withPointSize(options.font, 7));
    const QFontMetricsF periods(withPointSize(options.font, 9));
    // Room for four-digit tick labels.
    const qreal left = ticks.horizontalAdvance(QStringLiteral("1000")) + 12;
    const qreal right = layout.legendBox.left() - 12;
    const qreal span = std::max(20.0, right - left);
    // Margin before the first and after the last period: at most 40 px and half a slot. Example:
    // span 600, 5 periods → min(40, 60) = 40, step (600 − 80) / 4 = 130.
    const qreal pad = std::min(40.0, span / (2 * n));
    const qreal step = (span - 2 * pad) / (n - 1);
    const QStringList labels = shortPeriodLabels(data.periodLabels);
    int lineCount = 1;
    for (int k = 0; k < n; ++k) {
        // Labels may use a full step, or the two margins when those are wider.
        const QStringList lines = periodLabelLines(labels[k], periods, std::max(step, 2 * pad) - 4);
        layout.periodTexts << lines.join(u'\n');
        lineCount = std::max(lineCount, int(lines.size()));
    }
    const qreal top = layout.title.bottom() + 8;
    const qreal bottom = size.height() - 6 - lineCount * periods.height();
    // The plot is at least 20 px tall.
    layout.plot = QRectF(QPointF(left, top), QPointF(left + span, std::max(top + 20, bottom)));

    layout.axisBottom = options.lo;
    // An upper bound not above `lo` falls back to lo + 100.
    const double hi = options.hi > options.lo ? options.hi : options.lo + 100;
    // 4% headroom above the top value. Example: lo 0, hi 500 → axisTop 520.
    layout.axisTop = hi + (hi - options.lo) * 0.04;
    // Ticks every 250 over ranges above 1500, else every 50, from the first multiple at or above
    // lo to axisTop. Example: 0 to 500 gives 0, 50… 500.
    const double tick = hi - options.lo > 1500 ? 250 : 50;
    for (double value = std::ceil(options.lo / tick) * tick; value <= layout.axisTop; value += tick)
        layout.ticks.push_back(value);
    const auto x = [&](int k) { return layout.plot.left() + pad + k * step; };
    const auto y = [&](double value) {
        // Values outside the axis are drawn at its edge.
        const double clamped = std::clamp(value, layout.axisBottom, layout.axisTop);
        return layout.plot.bottom() - (clamped - layout.axisBottom) / (layout.axisTop - layout.axisBottom) * layout.plot.height();
    };
    // The threshold area runs from the bottom under the first period, along each period's
    // threshold, to the bottom under the last; drawPolygon closes it along the axis.
    layout.thresholdArea << QPointF(x(0), y(layout.axisBottom));
    for (int k = 0; k < n; ++k)
        layout.thresholdArea << QPointF(x(k), y(k < int(data.thresholds.size()) ? data.thresholds[k] : 0.0));
    layout.thresholdArea << QPointF(x(n - 1), y(layout.axisBottom));
    for (const TrendChartSeries &series : data.series) {
        QPolygonF points;
        for (int k = 0; k < n; ++k)
            points << QPointF(x(k), y(k < int(series.values.size()) ? series.values[k] : 0.0));
        layout.lines.push_back(points);
    }
    // Same width as used for the label line breaking above.
    const qreal labelWidth = std::max(step, 2 * pad) - 4;
    for (int k = 0; k < n; ++k)
        layout.periodLabelRects.emplace_back(x(k) - labelWidth / 2, layout.plot.bottom() + 4, labelWidth,
                                             lineCount * periods.height());
    return layout;
}

// Saves first, so the background, title font and pen are all undone on return. The title is drawn
// even when there is nothing to chart.
TrajectoryLayout paintTrajectoryChart(QPainter &painter, QSize size, const TrendChartData &data,
                                      const TrajectoryOptions &options)
{
    painter.save();
    paintBackground(painter, size, options.plainBackground, options.random);
    const TrajectoryLayout layout = layoutTrajectoryChart(data, size, options);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(withPointSize(options.font, 10, true));
    painter.setPen(Qt::black);
    painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignVCenter, translateText(QStringLiteral("Pouvoir d'attraction vs périodes")));
    // Empty lines mean layoutTrajectoryChart found nothing to chart.
    if (layout.lines.empty()) {
        painter.restore();
        return layout;
    }

    // Grid and vertical axis: every 100 (or 500) in black, the ticks between in grey.
    const QRectF plot = layout.plot;
    const double span = layout.axisTop - layout.axisBottom;
    // Mirrors the layout's tick choice: 250-ticks go with black labels every 500, 50-ticks with
    // every 100.
    const double major = span > 1500 ? 500 : 100;
    painter.setFont(withPointSize(options.font, 7));
    const QFontMetricsF tickMetrics(painter.font());
    // Ticks sit major / 2 apart, so this is their spacing in pixels.
    const qreal room = plot.height() * (major / 2) / span;   // pixels between two ticks
    for (double value : layout.ticks) {
        const qreal y = plot.bottom() - (value - layout.axisBottom) / span * plot.height();
        // A tick is major when its value is a multiple of `major`; the tolerance absorbs rounding.
        const bool isMajor = std::fmod(std::abs(value), major) < 1e-9;
        painter.setPen(QPen(isMajor ? kTrajectoryGrid : kTrajectoryGrid.lighter(106), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kTrajectoryAxis);
        painter.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        // Minor tick labels appear only when ticks are at least 1.5 text lines apart, so they
        // never overlap.
        if (isMajor || room >= 1.5 * tickMetrics.height()) {
            painter.setPen(isMajor ? Qt::black : kTrajectoryAxis);
            painter.drawText(QRectF(0, y - tickMetrics.height() / 2, plot.left() - 6, tickMetrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', 0));
        }
    }
    painter.setPen(QPen(kTrajectoryAxis, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // The threshold area first, so that the trajectories lie above it.
    QColor fill = kSilver;
    // Translucent, so the grid still shows through the threshold area.
    fill.setAlpha(64);
    painter.setPen(QPen(kSilver, 1));
    painter.setBrush(fill);
    painter.drawPolygon(layout.thresholdArea);
    painter.setBrush(Qt::NoBrush);
    // Every series gets a line, including those beyond the legend's word limit.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const QColor colour = data.series[i].colour;
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(layout.lines[i]);
        if (options.markers)
            for (const QPointF &point : layout.lines[i])
                drawMarker(painter, trajectoryMarker(i), point, kTrajectoryMarkerSize, colour, true);
    }

    painter.setFont(withPointSize(options.font, 9));
    painter.setPen(Qt::black);
    for (std::size_t k = 0; k < layout.periodLabelRects.size(); ++k)
        painter.drawText(layout.periodLabelRects[k], Qt::AlignHCenter | Qt::AlignTop, layout.periodTexts[int(k)]);

    // The legend box, framed in silver with a grey shadow.
    painter.fillRect(layout.legendBox.translated(1, 1), QColor(160, 160, 160));
    painter.fillRect(layout.legendBox, Qt::white);
    painter.setPen(kSilver);
    painter.drawRect(layout.legendBox);
    // Entry 0 is the threshold and entry j shows series j − 1, matching layoutTrajectoryChart.
    for (std::size_t j = 0; j < layout.legendRects.size(); ++j) {
        const QRectF entry = layout.legendRects[j];
        const QPointF swatch(entry.left() + 7, entry.center().y());
        if (j == 0) {
            painter.fillRect(QRectF(swatch - QPointF(5, 5), QSizeF(10, 10)), kSilver);
            painter.setPen(QColor(64, 64, 64));
            painter.drawText(entry.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             translateText(QStringLiteral("Seuil agrégation")));
            continue;
        }
        const TrendChartSeries &series = data.series[j - 1];
        drawMarker(painter, trajectoryMarker(j - 1), swatch, kTrajectoryMarkerSize, series.colour, true);
        painter.setPen(series.colour);
        // Words too long for the entry are elided at the right after the 18 px swatch room.
        painter.drawText(entry.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(painter.font()).elidedText(series.word, Qt::ElideRight, entry.width() - 18));
    }
    painter.restore();
    return layout;
}
