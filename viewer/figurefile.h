// Saving a figure drawn by a painting function: PNG at a chosen resolution, SVG or PDF, chosen
// by the file name's extension, with the same drawing as the screen.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QPainter;

// Paints into (0, 0, area) of the painter.
using FigurePainter = std::function<void(QPainter &painter, QSize area)>;

// `size` is the figure at screen resolution (96 dpi); `dpi` above 96 scales a PNG up (300 gives
// 3.125 times as many pixels a side) and is recorded in PNG and PDF files; 0 means the screen's.
// The file is written whole or not at all. False with `error` set on failure.
bool writeFigureFile(const QString &fileName, QSize size, int dpi, const FigurePainter &paint, QString *error);
