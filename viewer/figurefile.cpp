// Writing a figure as PNG, SVG or PDF.
#include "viewer/figurefile.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace {

// QImage records density in dots per metre, and an inch is 0.0254 metres, so 96 dpi becomes
// lround(96 × 39.37…) = 3780 dots a metre.
constexpr double kInchesPerMetre = 1.0 / 0.0254;

// Draws the figure over a device whose units are screen pixels, so that fonts given in points
// come out the size they have on the screen and text extents measured there still fit.
void paintFigure(QPaintDevice &device, const Figure &figure)
{
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The figure is painted at its own screen-pixel size, whatever the device. A device with a
    // finer resolution maps those units onto its own pixels or points.
    figure.paint(painter, figure.size);
    // Ending the painter completes the drawing on the device before the caller encodes the image
    // or commits the file.
    painter.end();
}

bool writeSvg(QIODevice &file, const Figure &figure)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    // A resolution of kScreenDpi and a view box equal to the size make one SVG unit one screen
    // pixel of the figure.
    svg.setResolution(kScreenDpi);
    svg.setSize(figure.size);
    svg.setViewBox(QRect(QPoint(0, 0), figure.size));
    svg.setTitle(figure.title);
    paintFigure(svg, figure);
    // The generator reports no failure of its own. Whether the file was written is decided when
    // the caller commits it.
    return true;
}

bool writePdf(QIODevice &file, const Figure &figure)
{
    QPdfWriter pdf(&file);
    pdf.setResolution(kScreenDpi);
    pdf.setTitle(figure.title);
    pdf.setCreator(QStringLiteral("Tavirene"));
    // One page exactly the figure's size: 72 points an inch, kScreenDpi pixels an inch.
    const QSizeF points = QSizeF(figure.size) * 72.0 / kScreenDpi;
    // ExactMatch keeps the page at exactly this size instead of the nearest standard page size.
    pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    paintFigure(pdf, figure);
    return true;
}

} // namespace

std::optional<FigureFormat> figureFormatNamed(const QString &name)
{
    // Lower-cased first, so "PNG", "Png" and "png" all match.
    const QString lower = name.toLower();
    if (lower == QLatin1String("png"))
        return FigureFormat::Png;
    if (lower == QLatin1String("svg"))
        return FigureFormat::Svg;
    if (lower == QLatin1String("pdf"))
        return FigureFormat::Pdf;
    return std::nullopt;
}

std::optional<FigureFormat> figureFormatOfFile(const QString &fileName)
{
    // The suffix is what follows the last dot, so "map.v2.SVG" gives Svg. A name with no dot has
    // an empty suffix and gives nothing.
    return figureFormatNamed(QFileInfo(fileName).suffix());
}

QString figureSuffix(FigureFormat format)
{
    // Png has no return of its own. It, and any value outside the enum, falls through to "png".
    switch (format) {
    case FigureFormat::Svg:
        return QStringLiteral("svg");
    case FigureFormat::Pdf:
        return QStringLiteral("pdf");
    case FigureFormat::Png:
        break;
    }
    return QStringLiteral("png");
}

QSize figurePixelSize(QSize size, int dpi)
{
    // At 300 dpi the factor is 3.125, so 1200 × 700 becomes 3750 × 2188 (2187.5 rounded half away
    // from zero).
    const double factor = double(dpi) / kScreenDpi;
    return { int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)) };
}

QImage renderFigureImage(const Figure &figure, int dpi)
{
    // The image holds the full pixel count. The device pixel ratio makes the painter see the
    // figure's screen-pixel size, so the same paint code fills the larger image.
    QImage image(figurePixelSize(figure.size, dpi), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(double(dpi) / kScreenDpi);
    // A new QImage's pixels are uninitialised, so it is filled white before drawing.
    image.fill(Qt::white);
    paintFigure(image, figure);
    // The ratio goes back to 1 so the saved image is plain pixels at its full size.
    image.setDevicePixelRatio(1.0);
    // The density is recorded only now: an image's density also sets the size of its fonts.
    const int dotsPerMetre = int(std::lround(dpi * kInchesPerMetre));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

bool writeFigureFile(const QString &fileName, FigureFormat format, int dpi, const Figure &figure, QString *error)
{
    // The caller's error string must exist: it is written on every failure path.
    if (figure.size.isEmpty() || !figure.paint) {
        *error = QStringLiteral("empty figure");
        return false;
    }
    // The resolution is checked only for PNG, since SVG and PDF ignore it.
    if (format == FigureFormat::Png && (dpi < 1 || dpi > kMaxFigureDpi)) {
        *error = QStringLiteral("resolution %1 dpi out of 1..%2").arg(dpi).arg(kMaxFigureDpi);
        return false;
    }
    const QSize pixels = figurePixelSize(figure.size, dpi);
    // The product is taken in 64 bits. At 1200 dpi, 1200 × 700 becomes 15000 × 8750 = 131,250,000
    // pixels, which is over the limit and refused.
    if (format == FigureFormat::Png && qint64(pixels.width()) * pixels.height() > kMaxFigurePixels) {
        *error = QStringLiteral("%1 x %2 pixels is too large an image").arg(pixels.width()).arg(pixels.height());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failure
    // leaves any existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool written = false;
    switch (format) {
    case FigureFormat::Svg:
        written = writeSvg(file, figure);
        break;
    case FigureFormat::Pdf:
        written = writePdf(file, figure);
        break;
    case FigureFormat::Png:
        written = renderFigureImage(figure, dpi).save(&file, "PNG");
        break;
    }
    if (!written) {
        *error = QStringLiteral("cannot encode the figure");
        // Cancelling makes the following nothing-written state final: the temporary file is
        // dropped and the target is not replaced.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
