// One picture of a period as its window shows it: the strategic diagram on the left (with the
// links of the selected cluster) and the internal-link map of that cluster on the right; or,
// in the publication style, the diagram alone in its publication look. Written to a PNG, SVG
// or PDF file.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "viewer/figurefile.h"
#include "viewer/strategicmap.h"

enum class MapStyle { Screen, Publication };

struct MapPicture
{
    MapStyle style = MapStyle::Screen;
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
// The picture as a figure to write; `period` must outlive it.
Figure mapFigure(const TViewerPeriod &period, int periodNumber, const MapPicture &picture);
