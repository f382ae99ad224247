// One picture of a period as its window shows it: the strategic diagram on the left (with the
// links of the selected cluster) and the internal-link map of that cluster on the right,
// written to a PNG or an SVG file.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "viewer/strategicmap.h"

struct MapPicture
{
    QSize size { 1200, 700 };
    int cluster = 0;                  // selected cluster; 0 picks mostDescriptorsCluster()
    int threshold = 1;
    bool allowOverlap = false;
    bool showStrengths = false;
    bool colourQuadrants = false;
    bool plainBackground = false;
    QFont font;
    QColor textColour = Qt::black;
    quint32 seed = 1;                 // the random colours and curve bends
};

// The cluster with the most descriptors (the first of them); 0 when there is no cluster.
int mostDescriptorsCluster(const TViewerPeriod &period);

// Paints the picture into (0, 0, picture.size).
void paintMapPicture(QPainter &painter, const TViewerPeriod &period, int periodNumber, const MapPicture &picture);
QImage renderMapImage(const TViewerPeriod &period, int periodNumber, const MapPicture &picture);
// ".svg" writes an SVG drawing, anything else a PNG image. False with `error` set on failure.
bool writeMapFile(const QString &fileName, const TViewerPeriod &period, int periodNumber, const MapPicture &picture,
                  QString *error);
