/*
 * Lays out and paints the evolution figure. layoutEvolutionChart computes every rectangle and band
 * outline from the data and the size alone, so hit testing through boxAt and bandAt uses the same
 * geometry as painting. paintEvolutionChart calls it, draws the bands first so the boxes cover
 * their ends, then the headers, the boxes with their names and the quadrant legend, and returns
 * the layout. writeEvolutionChart wraps that painting in a Figure for file output. A box's 0-based
 * period and its 1-based cluster minus one index ThemeEvolution::periods.
 */
#include "viewer/evolutionchart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "app/vxglobal.h"
#include "viewer/figurefile.h"
#include "viewer/publicationmap.h"

namespace {

constexpr double kMargin = 16;
constexpr double kHeaderHeight = 28;
constexpr double kBoxGap = 6;
constexpr double kMinBoxHeight = 4;
constexpr double kLabelRoom = 150;   // right of each box, for the cluster's name
constexpr double kLegendHeight = 24;

// Documents shown for a cluster: one at least, so that a cluster without documents is still seen.
int shownDocuments(const EvolutionCluster &cluster)
{
    return std::max(1, int(cluster.summary.documents));
}

} // namespace

namespace {

// A colour swatch and the name of every quadrant, in a row.
void paintQuadrantLegend(QPainter &painter, const QRectF &area)
{
    const QFontMetricsF metrics(painter.font());
    double left = area.left();
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        const QRectF swatch(left, area.center().y() - 6, 12, 12);
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(quadrantColour(quadrantOfNumber(quadrant)));
        painter.drawRect(swatch);
        const QString name = quadrantName(quadrantOfNumber(quadrant));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(swatch.right() + 4, area.center().y() + metrics.ascent() / 2 - 1), name);
        // Each entry takes a 12-pixel swatch, 4 pixels, the name and 18 pixels of gap, so the
        // row's width follows the font.
        left = swatch.right() + 4 + metrics.horizontalAdvance(name) + 18;
    }
}

} // namespace

int EvolutionLayout::boxAt(QPointF point) const
{
    // The first box in layout order, period by period, that contains the point wins.
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k].rect.contains(point))
            return int(k);
    return -1;
}

int EvolutionLayout::bandAt(QPointF point) const
{
    // A point over a box never belongs to a band, even where a band's end lies under it. Bands are
    // searched from the last one, the one painted on top.
    if (boxAt(point) >= 0)
        return -1;
    for (std::size_t k = bands.size(); k-- > 0;)
        if (bands[k].path.contains(point))
            return int(k);
    return -1;
}

EvolutionLayout layoutEvolutionChart(const ThemeEvolution &evolution, QSize size)
{
    EvolutionLayout layout;
    const int periodCount = int(evolution.periods.size());
    if (periodCount == 0)
        return layout;
    // Example: width 832 and four periods give columns of 200; 200 − 150 leaves 50 for the box,
    // clamped to 40. Narrow columns still get 12-pixel boxes.
    const double columnWidth = (size.width() - 2 * kMargin) / periodCount;
    const double boxWidth = std::max(12.0, std::min(40.0, columnWidth - kLabelRoom));
    const double usableHeight = size.height() - 2 * kMargin - kHeaderHeight - kLegendHeight;

    // The gaps and the smallest box shrink together when the longest column would not fit
    // (a period of a hundred clusters), so that every box stays inside the figure.
    std::size_t longest = 1;
    for (const auto &clusters : evolution.periods)
        longest = std::max(longest, clusters.size());
    // fixedShare keeps the gaps and minimum heights of the longest column within half the usable
    // height. Example: usable height 500 and 100 clusters give 0.5·500/(10·100) = 0.25, so gaps
    // become 1.5 and the smallest box 1. With few clusters it stays 1.
    const double fixedShare = std::min(1.0, 0.5 * usableHeight / ((kBoxGap + kMinBoxHeight) * double(longest)));
    const double boxGap = kBoxGap * fixedShare;
    const double minBoxHeight = kMinBoxHeight * fixedShare;
    // One scale for every column, so that heights compare across periods.
    double scale = 1e9;
    // Taking the smallest ratio of leftover room to documents makes the fullest column just fit
    // and keeps every other column shorter. Empty periods take no part.
    for (const auto &clusters : evolution.periods) {
        if (clusters.empty())
            continue;
        double documents = 0;
        for (const EvolutionCluster &cluster : clusters)
            documents += shownDocuments(cluster);
        const double room = usableHeight - boxGap * double(clusters.size() - 1) - minBoxHeight * double(clusters.size());
        scale = std::min(scale, std::max(0.0, room) / documents);
    }
    for (int p = 0; p < periodCount; ++p) {
        const double left = kMargin + p * columnWidth;
        layout.periodHeaders.push_back(QRectF(left, kMargin, columnWidth, kHeaderHeight));
        double top = kMargin + kHeaderHeight;
        const auto &clusters = evolution.periods[p];
        for (std::size_t c = 0; c < clusters.size(); ++c) {
            // A cluster without documents still counts as one document.
            const double height = minBoxHeight + scale * shownDocuments(clusters[c]);
            layout.boxes.push_back({ p, int(c) + 1, QRectF(left, top, boxWidth, height) });
            top += height + boxGap;
        }
    }

    // A link that names no existing box gets an empty rectangle at the origin instead of failing.
    auto boxOf = [&layout](int period, int cluster) -> const QRectF & {
        for (const EvolutionBox &box : layout.boxes)
            if (box.period == period && box.cluster == cluster)
                return box.rect;
        static const QRectF none;
        return none;
    };
    layout.legend = QRectF(kMargin, size.height() - kMargin - kLegendHeight + 6, size.width() - 2 * kMargin, kLegendHeight - 6);
    // Each band leaves and reaches its box at the box's middle, as thick as the index allows
    // within the smaller of the two boxes.
    for (std::size_t k = 0; k < evolution.links.size(); ++k) {
        const EvolutionLink &link = evolution.links[k];
        const QRectF from = boxOf(link.period, link.fromCluster);
        const QRectF to = boxOf(link.period + 1, link.toCluster);
        // Example: index 0.5 between boxes 40 and 20 high gives half = 5, a band 10 thick. The
        // floor of 1 keeps weak links visible.
        const double half = std::max(1.0, link.index * std::min(from.height(), to.height()) / 2);
        const QPointF start(from.right(), from.center().y());
        const QPointF end(to.left(), to.center().y());
        // Control points sit half the horizontal distance out from each end, so the band leaves
        // and arrives horizontally in an S curve. The outline runs along the top, down at the
        // target, back along the bottom and closes.
        const double bend = (end.x() - start.x()) / 2;
        QPainterPath path(start + QPointF(0, -half));
        path.cubicTo(start + QPointF(bend, -half), end + QPointF(-bend, -half), end + QPointF(0, -half));
        path.lineTo(end + QPointF(0, half));
        path.cubicTo(end + QPointF(-bend, half), start + QPointF(bend, half), start + QPointF(0, half));
        path.closeSubpath();
        layout.bands.push_back({ int(k), path });
    }
    return layout;
}

EvolutionLayout paintEvolutionChart(QPainter &painter, QSize size, const ThemeEvolution &evolution, int highlightedLink)
{
    const EvolutionLayout layout = layoutEvolutionChart(evolution, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    for (const EvolutionBand &band : layout.bands) {
        // A band takes its source cluster's quadrant colour, with alpha 200 when highlighted and
        // 90 otherwise.
        const bool highlighted = band.link == highlightedLink;
        const int quadrant = evolution.periods[evolution.links[band.link].period][evolution.links[band.link].fromCluster - 1]
                                 .summary.quadrant;
        QColor colour = quadrantColour(quadrantOfNumber(quadrant));
        colour.setAlpha(highlighted ? 200 : 90);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(band.path);
    }

    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    for (std::size_t p = 0; p < layout.periodHeaders.size(); ++p) {
        const QString name = p < std::size_t(evolution.periodNames.size()) ? evolution.periodNames[int(p)] : QString();
        // Long headers are elided on the right to fit their column.
        const QString header = translateFormat(QStringLiteral("Période %d"), int(p) + 1) + QStringLiteral(" – ") + name;
        painter.drawText(layout.periodHeaders[p], Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(header, Qt::ElideRight, layout.periodHeaders[p].width() - 4));
    }
    // A name that would run into the one above it is left out: its box's hint still gives it.
    QRectF previousLabel;
    for (const EvolutionBox &box : layout.boxes) {
        const EvolutionCluster &cluster = evolution.periods[box.period][box.cluster - 1];
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(quadrantColour(quadrantOfNumber(cluster.summary.quadrant)));
        painter.drawRect(box.rect);
        const QString name = cluster.summary.terms.isEmpty() ? QString::number(box.cluster) : cluster.summary.terms.first();
        const QRectF label(box.rect.right() + 4, box.rect.center().y() - metrics.height() / 2, kLabelRoom - 12,
                           metrics.height());
        painter.setPen(Qt::black);
        // The label is compared only with the last label drawn; its box has already been painted.
        if (label.intersects(previousLabel))
            continue;
        previousLabel = label;
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(name, Qt::ElideRight, label.width()));
    }
    paintQuadrantLegend(painter, layout.legend);
    painter.restore();
    return layout;
}

bool writeEvolutionChart(const QString &fileName, const ThemeEvolution &evolution, QSize size, int dpi, QString *error)
{
    // The lambda holds evolution by reference; the figure is used only within this call.
    const Figure figure { size, [&evolution](QPainter &painter, QSize area) { paintEvolutionChart(painter, area, evolution); },
                          QString() };
    // An unknown extension falls back to PNG, and a dpi of 0 or less to the screen's.
    return writeFigureFile(fileName, figureFormatOfFile(fileName).value_or(FigureFormat::Png), dpi > 0 ? dpi : kScreenDpi,
                           figure, error);
}
