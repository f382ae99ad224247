// The picture of a period: strategic diagram beside the internal-link map of one cluster.
#include "viewer/maprender.h"

#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSvgGenerator>

int mostDescriptorsCluster(const TViewerPeriod &period)
{
    int best = 0;
    for (int k = 1; k <= period.clusterCount(); ++k)
        if (best == 0 || period.clusters[k].termCount > period.clusters[best].termCount)
            best = k;
    return best;
}

void paintMapPicture(QPainter &painter, const TViewerPeriod &period, int periodNumber, const MapPicture &picture)
{
    QRandomGenerator random(picture.seed);
    const int cluster = picture.cluster > 0 ? picture.cluster : mostDescriptorsCluster(period);
    const QSize diagramSize(picture.size.width() * 3 / 5, picture.size.height());
    const QSize mapSize(picture.size.width() - diagramSize.width(), picture.size.height());

    painter.setRenderHint(QPainter::TextAntialiasing, true);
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
    painter.translate(diagramSize.width(), 0);
    painter.setClipRect(QRect(QPoint(0, 0), mapSize));
    paintInternalLinkMap(painter, mapSize, period, cluster, map);
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, 0, 0, mapSize.height());
    painter.restore();
}

QImage renderMapImage(const TViewerPeriod &period, int periodNumber, const MapPicture &picture)
{
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintMapPicture(painter, period, periodNumber, picture);
    painter.end();
    return image;
}

bool writeMapFile(const QString &fileName, const TViewerPeriod &period, int periodNumber, const MapPicture &picture,
                  QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(picture.size);
        svg.setViewBox(QRect(QPoint(0, 0), picture.size));
        svg.setTitle(period.indexation);
        QPainter painter(&svg);
        paintMapPicture(painter, period, periodNumber, picture);
        painter.end();
    } else if (!renderMapImage(period, periodNumber, picture).save(&file, "PNG")) {
        *error = QStringLiteral("cannot encode the image");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
