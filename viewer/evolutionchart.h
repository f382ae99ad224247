// The evolution figure: periods as columns, every cluster a box whose height follows its number
// of documents and whose colour says its quadrant, and a band between linked clusters whose
// width follows their overlap index. One drawing path serves the screen and the files.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <vector>

#include "viewer/themeevolution.h"

class QPainter;

struct EvolutionBox
{
    int period = 0;    // 0-based
    int cluster = 0;   // 1-based
    QRectF rect;
};

struct EvolutionBand
{
    int link = 0;      // position in ThemeEvolution::links
    QPainterPath path; // closed outline of the band
};

struct EvolutionLayout
{
    std::vector<EvolutionBox> boxes;
    std::vector<EvolutionBand> bands;
    std::vector<QRectF> periodHeaders;
    QRectF legend;   // the quadrant colours, under the columns
    // The box or the band under a point; -1 when none. Bands are looked at under the boxes.
    int boxAt(QPointF point) const;
    int bandAt(QPointF point) const;
};


EvolutionLayout layoutEvolutionChart(const ThemeEvolution &evolution, QSize size);
// Draws on a white background into (0, 0, size) and returns the layout it drew.
EvolutionLayout paintEvolutionChart(QPainter &painter, QSize size, const ThemeEvolution &evolution,
                                    int highlightedLink = -1);
// Writes the figure as ".png" (at `dpi`: 0 is the screen's 96), ".svg" or ".pdf", by the file
// name's extension. False with `error` set when the file cannot be written.
bool writeEvolutionChart(const QString &fileName, const ThemeEvolution &evolution, QSize size, int dpi, QString *error);
