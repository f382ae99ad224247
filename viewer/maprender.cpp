// The picture of a period: strategic diagram beside the internal-link map of one cluster.
#include "viewer/maprender.h"

#include <QPainter>
#include <QRandomGenerator>

#include "viewer/publicationmap.h"

int mostDescriptorsCluster(const TViewerPeriod &period)
{
    // Clusters are numbered from 1, and best 0 means "none yet". The strict > keeps the first of
    // equals: term counts 4, 7, 7 give cluster 2.
    int best = 0;
    for (int k = 1; k <= period.clusterCount(); ++k)
        if (best == 0 || period.clusters[k].termCount > period.clusters[best].termCount)
            best = k;
    return best;
}

void paintMapPicture(QPainter &painter, const TViewerPeriod &period, int periodNumber, const MapPicture &picture)
{
    // One generator, seeded from the picture, feeds both halves. The same seed repeats the same
    // colours and bends, but the map's draws follow those the diagram has already taken.
    QRandomGenerator random(picture.seed);
    const int cluster = picture.cluster > 0 ? picture.cluster : mostDescriptorsCluster(period);
    // The diagram takes three fifths of the width and the map the rest: 1200 gives 720 and 480.
    const QSize diagramSize(picture.size.width() * 3 / 5, picture.size.height());
    const QSize mapSize(picture.size.width() - diagramSize.width(), picture.size.height());

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The publication look fills the whole picture with the diagram alone and returns before any
    // map is drawn.
    if (picture.style == MapStyle::Publication) {
        PublicationMapOptions options;
        options.selectedCluster = cluster;
        options.threshold = picture.threshold;
        options.showStrengths = picture.showStrengths;
        options.periodNumber = periodNumber;
        options.font = picture.font;
        paintPublicationMap(painter, picture.size, period, options);
        return;
    }
    StrategicMapOptions diagram;
    diagram.allowOverlap = picture.allowOverlap;
    diagram.showStrengths = picture.showStrengths;
    diagram.colourQuadrants = picture.colourQuadrants;
    diagram.plainBackground = picture.plainBackground;
    diagram.selectedCluster = cluster;
    diagram.threshold = picture.threshold;
    diagram.periodNumber = periodNumber;
    diagram.font = picture.font;
    diagram.textColour = picture.textColour;
    diagram.random = &random;
    painter.save();
    // Clipping keeps the diagram's labels and links out of the map's half.
    painter.setClipRect(QRect(QPoint(0, 0), diagramSize));
    paintStrategicDiagram(painter, diagramSize, period, diagram);
    painter.restore();

    InternalMapOptions map;
    map.threshold = picture.threshold;
    map.plainBackground = picture.plainBackground;
    map.periodNumber = periodNumber;
    map.font = picture.font;
    map.textColour = picture.textColour;
    map.random = &random;
    painter.save();
    // Translating lets the map paint in its own (0, 0, mapSize) coordinates, with clipping at its
    // edges.
    painter.translate(diagramSize.width(), 0);
    painter.setClipRect(QRect(QPoint(0, 0), mapSize));
    paintInternalLinkMap(painter, mapSize, period, cluster, map);
    // The grey separator is drawn after the map so it stays on top along the map's left edge.
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, 0, 0, mapSize.height());
    painter.restore();
}

QImage renderMapImage(const TViewerPeriod &period, int periodNumber, const MapPicture &picture)
{
    // At kScreenDpi the image has exactly one pixel per screen pixel of picture.size.
    return renderFigureImage(mapFigure(period, periodNumber, picture), kScreenDpi);
}

Figure mapFigure(const TViewerPeriod &period, int periodNumber, const MapPicture &picture)
{
    // The lambda holds period by reference and copies picture. It ignores the size it is given and
    // always paints at picture.size.
    return { picture.size,
             [&period, periodNumber, picture](QPainter &painter, QSize) { paintMapPicture(painter, period, periodNumber, picture); },
             period.indexation };
}
