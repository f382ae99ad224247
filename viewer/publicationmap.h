// The strategic diagram drawn for a paper: white ground, every cluster a disc whose area
// follows its number of documents and whose colour says its quadrant, the names placed where
// they overlap neither one another nor the axes (away from their disc, joined by a leader
// line, when the disc's surroundings are taken), and a legend of the colours, links and disc
// sizes in the interface language.
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <vector>

#include "viewer/strategicmap.h"

class QPainter;

// Upper = dense, right = central, as the strategic diagram of the analysis places a cluster
// against the medians; the analysis numbers them 1 to 4 in this order.
enum class Quadrant { UpperRight, UpperLeft, LowerRight, LowerLeft };
Quadrant quadrantOfNumber(int quadrant);
Quadrant quadrantOf(const TCluster &cluster, const MapExtremes &extremes);
QColor quadrantColour(Quadrant quadrant);
// "centraux et développés"..., translated.
QString quadrantName(Quadrant quadrant);

// The documents of each cluster of the period (entry k for cluster k, entry 0 unused), from
// its document images; all zero when the images are missing.
std::vector<int> clusterDocumentCounts(const TViewerPeriod &period);

// Label placement around discs ----------------------------------------------------------------

struct LabelRequest
{
    QPointF centre;   // of the disc
    double radius = 0;
    QSizeF size;      // of the label
};

struct LabelSpot
{
    QRectF rect;
    bool leader = false;   // away from its disc: a line joins them
};

// Places every label inside `bounds`, beside its disc where there is room (the side away
// from the axes first), otherwise further out; no label overlaps another one or any of the
// `obstacles` (the axes). While there is room nearby, labels keep off the `lines` (the links
// drawn) and, before that, off the discs. The largest discs are served first. Spots are
// returned in request order.
std::vector<LabelSpot> placeLabelsAroundDiscs(const std::vector<LabelRequest> &requests, const QRectF &bounds,
                                              const std::vector<QRectF> &obstacles, QPointF axesCrossing,
                                              const std::vector<QPolygonF> &lines = {});

// The diagram ----------------------------------------------------------------------------------

struct PublicationDisc
{
    QPointF centre;
    double radius = 0;
    Quadrant quadrant = Quadrant::UpperRight;
    int documents = 0;
};

// A link line of the selected cluster to another one: a gentle arc between their discs.
struct PublicationLink
{
    int cluster = 0;       // the other cluster
    bool strong = true;    // strong (solid red) or weak (dashed dark blue)
    int32_t sum = 0;       // the strength sum that sets its width
    QPainterPath path;
};

struct PublicationMapLayout
{
    QRectF plot;                        // the framed area of the diagram
    QLineF horizontalAxis;              // at the median density
    QLineF verticalAxis;                // at the median centrality
    std::vector<QRectF> axisTitles;
    std::vector<PublicationDisc> discs;   // discs[k - 1] is cluster k
    std::vector<LabelSpot> labelSpots;    // likewise
    std::vector<MapLabel> labels;         // likewise: text, hint, identifier, rect (whole pixels)
    std::vector<PublicationLink> links;   // of the selected cluster
    QRectF legend;
    bool legendBelow = false;             // under a tall diagram, its sections side by side
    double largestRadius = 0;
    int largestDocuments = 0;
};

struct PublicationMapOptions
{
    int selectedCluster = 0;      // its links are drawn; 0: none
    int threshold = 1;
    bool showStrengths = false;
    int periodNumber = 0;         // 0-based, for the label identifiers
    QFont font;
    bool fadeUnstable = false;    // clusters that seldom formed again when the documents were drawn again
};

// With a selected cluster (1..), its links are laid out too and the names keep off them.
PublicationMapLayout layoutPublicationMap(const TViewerPeriod &period, int periodNumber, QSize size, const QFont &font,
                                          int selectedCluster = 0);
PublicationMapLayout paintPublicationMap(QPainter &painter, QSize size, const TViewerPeriod &period,
                                         const PublicationMapOptions &options);
