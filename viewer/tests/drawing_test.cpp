// Drawing operations: where gradient colours sit and how they blend, Bézier flattening within
// its tolerance, the colour pattern of stippled lines, the range of random colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

#include "viewer/drawing.h"

namespace {

// Compares only red, green and blue, so alpha is ignored; each channel may differ by up to
// `tolerance`, where the default of 2 absorbs rounding in blends and 0 demands an exact match.
bool near(QRgb pixel, const QColor &colour, int tolerance = 2)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
           && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The expected lists fix the order: two vertices give the top corners, three add bottom-right, and
// from four on the centre comes second and the top middle third, after which nine walk round the
// remaining corners and edge midpoints.
TEST(GradientTest, VerticesComeInTheStatedOrder)
{
    const QRectF rect(0, 0, 100, 80);
    const QPointF tl(0, 0), tr(100, 0), br(100, 80), bl(0, 80), centre(50, 40);
    const QPointF top(50, 0), right(100, 40), bottom(50, 80), left(0, 40);
    EXPECT_EQ(gradientVertices(rect, 2), (QList<QPointF>{ tl, tr }));
    EXPECT_EQ(gradientVertices(rect, 3), (QList<QPointF>{ tl, tr, br }));
    EXPECT_EQ(gradientVertices(rect, 4), (QList<QPointF>{ tl, centre, top, tr }));
    EXPECT_EQ(gradientVertices(rect, 9), (QList<QPointF>{ tl, centre, top, tr, right, br, bottom, bl, left }));
}

TEST(GradientTest, EveryColourShowsAtItsVertexAndBlendsBetween)
{
    const QList<QColor> colours { QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0),
                                  QColor(0, 255, 255), QColor(255, 0, 255), QColor(0, 0, 0), QColor(255, 255, 255),
                                  QColor(128, 64, 32) };
    for (int count : { 2, 4, 9 }) {
        SCOPED_TRACE(count);
        // The image is one pixel wider and taller than the 100 x 80 rectangle the vertices come
        // from, so the far vertex (100, 80) is still a pixel inside it.
        QImage image(101, 81, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawMultiColourGradient(painter, QRectF(0, 0, 101, 81), colours.mid(0, count));
        painter.end();
        const QList<QPointF> vertices = gradientVertices(QRectF(0, 0, 100, 80), count);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(near(image.pixel(vertices[i].toPoint()), colours[i])) << i;
        // Covered everywhere, with no hole left transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, 80)), 255);
        // Together with the bottom-left check, the bottom-right corner being opaque shows that
        // even two colours, which sit on the top corners only, still fill the lower edge.
        EXPECT_EQ(qAlpha(image.pixel(100, 80)), 255);
    }

    // Two colours: half way along the top edge is their mean.
    QImage image(101, 81, QImage::Format_ARGB32);
    QPainter painter(&image);
    drawMultiColourGradient(painter, QRectF(0, 0, 101, 81), { QColor(0, 0, 0), QColor(200, 100, 0) });
    painter.end();
    // Pixel 50 lies half way between the vertices at x = 0 and x = 100, so the blend of (0,0,0)
    // and (200,100,0) is (100,50,0) within the default tolerance.
    EXPECT_TRUE(near(image.pixel(50, 0), QColor(100, 50, 0)));
}

TEST(GradientTest, FourColourBackgroundPutsOneColourInEachCorner)
{
    const std::array<QColor, 4> corners { QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(200, 200, 0) };
    QImage image(60, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    drawFourColourGradient(painter, QRectF(0, 0, 60, 40), corners);
    painter.end();
    // The corners go clockwise from the top-left: index 0 top-left, 1 top-right, 2 bottom-right, 3
    // bottom-left.
    EXPECT_TRUE(near(image.pixel(0, 0), corners[0]));
    EXPECT_TRUE(near(image.pixel(59, 0), corners[1]));
    EXPECT_TRUE(near(image.pixel(59, 39), corners[2]));
    EXPECT_TRUE(near(image.pixel(0, 39), corners[3]));
}

// Computes the cubic in Bernstein form independently of the flattening code, as the reference
// curve; t = 0 gives p0 and t = 1 gives p3.
QPointF bezierAt(double t, QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Projects the point on each segment and clamps the parameter to [0, 1] so that the nearest point
// stays on the segment; a zero-length segment uses its start. For example, (5, 3) against
// (0,0)-(10,0) gives t = 0.5, nearest point (5, 0) and distance 3. A polyline of fewer than two
// points leaves 1e9.
double distanceToPolyline(QPointF point, const QPolygonF &polyline)
{
    double best = 1e9;
    for (int i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1], b = polyline[i];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length2, 0.0, 1.0) : 0.0;
        const QPointF closest = a + t * ab;
        best = std::min(best, std::hypot(point.x() - closest.x(), point.y() - closest.y()));
    }
    return best;
}

TEST(BezierTest, FlattenedCurveKeepsItsEndsAndStaysWithinTheTolerance)
{
    // Control points far above and below the chord make an S-curve that cannot be flattened into a
    // single segment.
    const QPointF p0(0, 0), p1(30, 200), p2(170, -150), p3(200, 40);
    for (double tolerance : { 7.0, 20.0 }) {
        SCOPED_TRACE(tolerance);
        const QPolygonF polyline = flattenCubicBezier(p0, p1, p2, p3, tolerance);
        ASSERT_GE(polyline.size(), 3);
        EXPECT_EQ(polyline.first(), p0);
        EXPECT_EQ(polyline.last(), p3);
        // Checks 201 points along the curve. Each must lie within a tenth of the tolerance
        // argument, so 7 allows 0.7 units and 20 allows 2.0, with 1e-6 for rounding.
        for (int i = 0; i <= 200; ++i)
            EXPECT_LE(distanceToPolyline(bezierAt(i / 200.0, p0, p1, p2, p3), polyline), tolerance / 10 + 1e-6) << i;
    }
    // A coarser tolerance must yield fewer points than a finer one.
    EXPECT_LT(flattenCubicBezier(p0, p1, p2, p3, 20).size(), flattenCubicBezier(p0, p1, p2, p3, 2).size());
}

TEST(StippledLineTest, PixelsFollowThePatternAndTransparentLeavesTheGround)
{
    const QList<QColor> pattern { Qt::black, Qt::white, QColor(127, 127, 127), Qt::white, Qt::black, Qt::red,
                                  Qt::transparent };
    QImage image(40, 3, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    // The line runs along y = 1.5, the middle of pixel row 1, and is 28 pixels long, which is four
    // passes through the 7-colour pattern.
    drawStippledLine(painter, QPointF(0, 1.5), QPointF(28, 1.5), pattern);
    painter.end();
    for (int x = 0; x < 28; ++x) {
        // Pixel x takes pattern[x % 7]. For example x = 13 gives index 6, which is transparent, so
        // the blue ground must show; x = 9 gives index 2, the grey 127.
        const QColor expected = pattern[x % 7].alpha() == 0 ? QColor(0, 0, 255) : pattern[x % 7];
        EXPECT_TRUE(near(image.pixel(x, 1), expected, 0)) << x;
    }
    // Row 0 stays blue, so the line is one pixel thick.
    EXPECT_TRUE(near(image.pixel(5, 0), QColor(0, 0, 255), 0));
}

TEST(RandomColourTest, ChannelsStayInTheirRange)
{
    // The fixed seed makes the 500 draws repeatable.
    QRandomGenerator random(3);
    int lowest = 255, highest = 0;
    for (int i = 0; i < 500; ++i) {
        const QColor colour = randomPastelColour(random);
        for (int channel : { colour.red(), colour.green(), colour.blue() }) {
            lowest = std::min(lowest, channel);
            highest = std::max(highest, channel);
        }
    }
    // Both ends of 192..255 must actually be reached across the 1500 channel values, so the range
    // includes both bounds.
    EXPECT_EQ(lowest, 192);
    EXPECT_EQ(highest, 255);
}

} // namespace
