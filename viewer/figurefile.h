// A figure leaving the program: whatever paints itself over a QPainter at a size in screen
// pixels, written as a PNG image at a chosen resolution, an SVG drawing or a PDF page. The
// same paint function draws the screen, so a saved figure looks like its window.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

enum class FigureFormat { Png, Svg, Pdf };

// The resolution of the screen pixels a figure is measured in. A PNG at this resolution has
// one pixel per screen pixel; at 300 dpi it has 300/96 as many along each side.
constexpr int kScreenDpi = 96;
constexpr int kMaxFigureDpi = 1200;
// Beyond this a PNG would take more memory than a page needs (4 bytes a pixel).
constexpr qint64 kMaxFigurePixels = 120'000'000;

struct Figure
{
    QSize size;                                        // in screen pixels
    std::function<void(QPainter &, QSize)> paint;      // draws into (0, 0, size)
    QString title;                                     // the SVG and PDF title
};

// "png", "svg" or "pdf" (any case); nothing for another name.
std::optional<FigureFormat> figureFormatNamed(const QString &name);
// The format a file name's suffix says; nothing for another suffix.
std::optional<FigureFormat> figureFormatOfFile(const QString &fileName);
QString figureSuffix(FigureFormat format);

// The pixel size of a PNG of `size` screen pixels at `dpi`.
QSize figurePixelSize(QSize size, int dpi);
// The figure drawn into an image at `dpi`, which the image also records as its density.
QImage renderFigureImage(const Figure &figure, int dpi);

// Writes the figure (`dpi` matters for PNG only; SVG and PDF are drawings). The file is
// replaced only once the whole figure is written. False with `error` set on failure.
bool writeFigureFile(const QString &fileName, FigureFormat format, int dpi, const Figure &figure, QString *error);
