// Drawing operations of the Viewer's maps and charts.
#include "viewer/drawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {

// A colour as four floating channels, for blending.
struct Rgba
{
    // Channels stay on the 0..255 scale, not premultiplied. Floats let `minus` produce negative
    // differences.
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba toRgba(const QColor &colour)
{
    return { float(colour.red()), float(colour.green()), float(colour.blue()), float(colour.alpha()) };
}

// base + u·towardsA + v·towardsB. Callers pass differences of colours, so this gives linear or
// triangular interpolation.
Rgba mix(const Rgba &base, const Rgba &towardsA, float u, const Rgba &towardsB, float v)
{
    return { base.r + u * towardsA.r + v * towardsB.r, base.g + u * towardsA.g + v * towardsB.g,
             base.b + u * towardsA.b + v * towardsB.b, base.a + u * towardsA.a + v * towardsB.a };
}

Rgba minus(const Rgba &x, const Rgba &y)
{
    return { x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a };
}

// Rounds and clamps each channel to 0..255 before premultiplying, as Format_ARGB32_Premultiplied
// expects.
QRgb toPremultiplied(const Rgba &c)
{
    auto channel = [](float value) { return std::clamp(int(std::lround(value)), 0, 255); };
    return qPremultiply(qRgba(channel(c.r), channel(c.g), channel(c.b), channel(c.a)));
}

// The 3 x 3 mesh: rows and columns 0, 1, 2 at the start, the middle and the end of the rectangle.
struct MeshPoint
{
    int row;
    int column;
};

// The corners clockwise from top-left, used when there are fewer than four colours.
constexpr MeshPoint kCornerOrder[] = { {0, 0}, {0, 2}, {2, 2}, {2, 0} };
// For four to nine colours: the top-left corner, the centre, then around the border. Four colours
// take top-left, centre, top-middle and top-right.
constexpr MeshPoint kMeshOrder[] = { {0, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0} };

// The count is clamped to 0..9; 0 gives no point.
std::vector<MeshPoint> meshPointsFor(int colourCount)
{
    colourCount = std::clamp(colourCount, 0, 9);
    if (colourCount < 4)
        return { std::begin(kCornerOrder), std::begin(kCornerOrder) + colourCount };
    return { std::begin(kMeshOrder), std::begin(kMeshOrder) + colourCount };
}

// Paints an image of the rectangle's size from a colour function over (u, v) in 0..1, and
// draws it into the rectangle.
template <typename ColourAt>
void paintField(QPainter &painter, const QRectF &rect, ColourAt colourAt)
{
    // The image is at least 1 × 1 pixel, its size rounded up; drawImage scales it into `rect`.
    const int width = std::max(1, int(std::ceil(rect.width())));
    const int height = std::max(1, int(std::ceil(rect.height())));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // v reaches exactly 1 on the last row. A single row or column uses 0.
        const float v = height > 1 ? float(y) / float(height - 1) : 0.f;
        for (int x = 0; x < width; ++x)
            line[x] = toPremultiplied(colourAt(width > 1 ? float(x) / float(width - 1) : 0.f, v));
    }
    painter.drawImage(rect, image);
}

} // namespace

void clearImage(QPainter &painter, const QColor &colour)
{
    // Source mode makes the colour, alpha included, replace the pixels instead of blending; the
    // previous mode is restored.
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = painter.window();
    painter.fillRect(area, colour);
    painter.setCompositionMode(mode);
}

// Colour i of drawMultiColourGradient sits at point i, since both use meshPointsFor.
QList<QPointF> gradientVertices(const QRectF &rect, int colourCount)
{
    QList<QPointF> points;
    for (const MeshPoint &point : meshPointsFor(colourCount))
        points << QPointF(rect.left() + rect.width() * point.column / 2.0, rect.top() + rect.height() * point.row / 2.0);
    return points;
}

void drawMultiColourGradient(QPainter &painter, const QRectF &rect, const QList<QColor> &colours)
{
    if (colours.isEmpty())
        return;
    const std::vector<MeshPoint> given = meshPointsFor(int(colours.size()));
    // A single colour fills the rectangle flat.
    if (given.size() == 1) {
        painter.fillRect(rect, colours.first());
        return;
    }

    // Every mesh point gets its own colour, or a blend of the given ones weighted by the
    // inverse square of the distance, so the mesh covers the whole rectangle.
    Rgba mesh[3][3];
    // For example, with two colours at (0,0) and (0,2), point (0,1) weighs both by 1 and gets
    // their average. Point (2,2) has squared distances 8 and 4, so weights 1/8 and 1/4: one third
    // of the first colour and two thirds of the second.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rgba sum;
            float weights = 0;
            bool own = false;
            for (std::size_t i = 0; i < given.size() && !own; ++i) {
                const float dr = float(given[i].row - row), dc = float(given[i].column - column);
                // A point that carries a given colour takes it exactly, and `own` ends the loop.
                if (dr == 0 && dc == 0) {
                    sum = toRgba(colours[qsizetype(i)]);
                    weights = 1;
                    own = true;
                    continue;
                }
                const float weight = 1.f / (dr * dr + dc * dc);
                const Rgba c = toRgba(colours[qsizetype(i)]);
                sum = { sum.r + weight * c.r, sum.g + weight * c.g, sum.b + weight * c.b, sum.a + weight * c.a };
                weights += weight;
            }
            mesh[row][column] = { sum.r / weights, sum.g / weights, sum.b / weights, sum.a / weights };
        }
    }

    // Each cell of the mesh is cut by its descending diagonal into two triangles.
    paintField(painter, rect, [&](float u, float v) {
        // Cell 0 or 1. u = 1 would give 2, so it is clamped to 1 with cu = 1, the cell's right
        // edge.
        const int column = std::min(1, int(u * 2));
        const int row = std::min(1, int(v * 2));
        const float cu = u * 2 - float(column), cv = v * 2 - float(row);
        const Rgba &topLeft = mesh[row][column];
        const Rgba &topRight = mesh[row][column + 1];
        const Rgba &bottomRight = mesh[row + 1][column + 1];
        const Rgba &bottomLeft = mesh[row + 1][column];
        // Above the diagonal, the colour moves along the top edge and then down the right edge;
        // below it, down the left edge and then along the bottom. The two formulas agree on the
        // diagonal and reach bottomRight at (1, 1).
        if (cu >= cv)
            return mix(topLeft, minus(topRight, topLeft), cu, minus(bottomRight, topRight), cv);
        return mix(topLeft, minus(bottomLeft, topLeft), cv, minus(bottomRight, bottomLeft), cu);
    });
}

// Bilinear blend; the colours are ordered top-left, top-right, bottom-right, bottom-left, like
// kCornerOrder.
void drawFourColourGradient(QPainter &painter, const QRectF &rect, const std::array<QColor, 4> &colours)
{
    const Rgba topLeft = toRgba(colours[0]), topRight = toRgba(colours[1]);
    const Rgba bottomRight = toRgba(colours[2]), bottomLeft = toRgba(colours[3]);
    paintField(painter, rect, [&](float u, float v) {
        const Rgba top = mix(topLeft, minus(topRight, topLeft), u, {}, 0);
        const Rgba bottom = mix(bottomLeft, minus(bottomRight, bottomLeft), u, {}, 0);
        return mix(top, minus(bottom, top), v, {}, 0);
    });
}

void drawThickSegment(QPainter &painter, QPointF from, QPointF to, const QColor &colour, int opacity,
                      double halfWidth, double edgeSharpness)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    QColor fill = colour;
    // The opacity is clamped to 0..255 and replaces the colour's own alpha.
    fill.setAlpha(std::clamp(opacity, 0, 255));
    // A soft edge is a wider, fainter stroke under the segment; a sharpness of 1 has none.
    const double softBand = std::max(0.0, 1.0 - std::clamp(edgeSharpness, 0.0, 1.0)) * 2.0;
    if (softBand > 0) {
        QColor halo = fill;
        halo.setAlpha(fill.alpha() / 2);
        painter.setPen(QPen(halo, 2 * (halfWidth + softBand), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
    }
    painter.setPen(QPen(fill, 2 * halfWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(from, to);
    painter.restore();
}

namespace {

// Perpendicular distance to the line through start and end: the cross product divided by the chord
// length. A chord shorter than 1e-9 falls back to the distance to start.
double distanceToChord(QPointF point, QPointF start, QPointF end)
{
    const QPointF chord = end - start;
    const double length = std::hypot(chord.x(), chord.y());
    if (length < 1e-9)
        return std::hypot(point.x() - start.x(), point.y() - start.y());
    return std::abs(chord.x() * (start.y() - point.y()) - chord.y() * (start.x() - point.x())) / length;
}

// De Casteljau halving until both inner control points lie within the tolerance of the chord
// (the curve lies in the hull of its control points, so it is then within the tolerance too).
void flatten(QPolygonF &out, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance, int depth)
{
    // Depth 16 caps the recursion at 65536 segments. Only end points are appended; the caller adds
    // p0.
    if (depth >= 16 || std::max(distanceToChord(p1, p0, p3), distanceToChord(p2, p0, p3)) <= tolerance) {
        out << p3;
        return;
    }
    // Splits the curve at t = 0.5; `middle` is the curve's point there.
    const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
    const QPointF middle = (p012 + p123) / 2;
    flatten(out, p0, p01, p012, middle, tolerance, depth + 1);
    flatten(out, middle, p123, p23, p3, tolerance, depth + 1);
}

} // namespace

QPolygonF flattenCubicBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance)
{
    QPolygonF polyline;
    polyline << p0;
    // The tolerance is floored at 0.1 and then divided by 10. A tolerance of 2 flattens to within
    // 0.2.
    flatten(polyline, p0, p1, p2, p3, std::max(tolerance, 0.1) / 10.0, 0);
    return polyline;
}

void drawCubicBezier(QPainter &painter, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                     const QColor &colour, double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(flattenCubicBezier(p0, p1, p2, p3, tolerance));
    painter.restore();
}

void drawStippledLine(QPainter &painter, QPointF from, QPointF to, const QList<QColor> &pattern)
{
    const int length = int(pattern.size());
    if (length == 0)
        return;
    painter.save();
    // Antialiasing is off so that each one-pixel dash lands on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One dashed stroke per colour: a dash of one pixel every `length` pixels, shifted to the
    // colour's place in the pattern.
    for (int i = 0; i < length; ++i) {
        // Fully transparent entries draw nothing and leave gaps in the pattern.
        if (pattern[i].alpha() == 0)
            continue;
        QPen pen(pattern[i], 1, Qt::SolidLine, Qt::FlatCap);
        if (length > 1) {
            // A dash of 1 and a gap of length − 1 repeat every `length` pixels. The offset puts
            // colour i's dash at pixel i of each repeat: with length 3, offsets are 0, 2 and 1 for
            // i = 0, 1, 2.
            pen.setDashPattern({ 1.0, qreal(length - 1) });
            pen.setDashOffset(qreal((length - i) % length));
        }
        painter.setPen(pen);
        painter.drawLine(from, to);
    }
    painter.restore();
}

void drawFilledPolygon(QPainter &painter, const QPolygonF &points, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(points);
    painter.restore();
}

QSize textExtent(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    // The width is the horizontal advance and the height is the font's line height, whatever the
    // text's glyphs.
    return { metrics.horizontalAdvance(text), metrics.height() };
}

QColor randomColour(QRandomGenerator &random, int low, int high)
{
    // high + 1 makes `high` inclusive, which needs low ≤ high. Drawing red, green and blue in that
    // order gives the same colour from the same generator state.
    auto channel = [&] { return int(random.bounded(low, high + 1)); };
    const int red = channel();
    const int green = channel();
    const int blue = channel();
    return QColor(red, green, blue);
}
