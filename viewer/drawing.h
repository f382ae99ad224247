// The drawing operations the Viewer's maps and charts are made of, over a QPainter (an image,
// a widget or an SVG file alike): gradients, thick anti-aliased segments, flattened Bézier
// curves, stippled lines. Random colours come from a generator the caller passes, so that a
// test or the command line can draw the same picture twice.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <array>

class QPainter;
class QRandomGenerator;

// Fills the whole paint device with `colour` (composition "source": transparent stays transparent).
void clearImage(QPainter &painter, const QColor &colour);

// Where the colours of a multi-colour gradient sit, in colour order: the top-left corner first;
// with 2 or 3 colours the other corners (top-right, bottom-right, bottom-left); with 4 or more
// the centre, then the top middle and the top-right corner, the right middle and the bottom-right
// corner, the bottom middle and the bottom-left corner, and the left middle for a ninth colour.
QList<QPointF> gradientVertices(const QRectF &rect, int colourCount);
// 2 to 9 colours at gradientVertices; inside each triangle of the 3 x 3 mesh over the rectangle
// the colour varies linearly. Mesh points without a colour of their own blend the given ones.
void drawMultiColourGradient(QPainter &painter, const QRectF &rect, const QList<QColor> &colours);
// Colours of the corners top-left, top-right, bottom-right, bottom-left, blended bilinearly.
void drawFourColourGradient(QPainter &painter, const QRectF &rect, const std::array<QColor, 4> &colours);

// The segment grown by `halfWidth` on each side, filled anti-aliased. `edgeSharpness` (0..1)
// narrows the soft edge: 1 is a crisp edge, lower values blur it over a wider band.
void drawThickSegment(QPainter &painter, QPointF from, QPointF to, const QColor &colour, int opacity,
                      double halfWidth, double edgeSharpness);

// The cubic Bézier curve as a polyline that stays within `tolerance` tenths of a pixel of the
// curve (the maps pass 7); starts at p0 and ends at p3.
QPolygonF flattenCubicBezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance);
void drawCubicBezier(QPainter &painter, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                     const QColor &colour, double width);

// A one-pixel line whose pixels take the colours of `pattern` in turn, again and again;
// a transparent entry leaves its pixel untouched.
void drawStippledLine(QPainter &painter, QPointF from, QPointF to, const QList<QColor> &pattern);

void drawFilledPolygon(QPainter &painter, const QPolygonF &points, const QColor &colour);

// Width and height of `text` in `font`.
QSize textExtent(const QString &text, const QFont &font);

// A colour whose red, green and blue are each uniformly drawn in low..high.
QColor randomColour(QRandomGenerator &random, int low, int high);
// The pastel colours of map backgrounds: each channel in 192..255.
inline QColor randomPastelColour(QRandomGenerator &random) { return randomColour(random, 192, 255); }
