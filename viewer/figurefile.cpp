#include "viewer/figurefile.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

constexpr int kScreenDpi = 96;

void paintSvg(QIODevice &device, QSize size, const FigurePainter &paint)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    paint(painter, size);
}

// The page is the figure's size; the drawing keeps its screen coordinates and the writer's
// resolution only sets how finely they are stored.
void paintPdf(QIODevice &device, QSize size, int dpi, const FigurePainter &paint)
{
    QPdfWriter pdf(&device);
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / kScreenDpi, QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    const double scale = double(dpi) / kScreenDpi;
    painter.scale(scale, scale);
    paint(painter, size);
}

bool paintPng(QIODevice &device, QSize size, int dpi, const FigurePainter &paint)
{
    const double scale = double(dpi) / kScreenDpi;
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        paint(painter, size);
    }
    return image.save(&device, "PNG");
}

} // namespace

bool writeFigureFile(const QString &fileName, QSize size, int dpi, const FigurePainter &paint, QString *error)
{
    if (dpi <= 0)
        dpi = kScreenDpi;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        paintSvg(file, size, paint);
    } else if (suffix == QLatin1String("pdf")) {
        paintPdf(file, size, dpi, paint);
    } else if (!paintPng(file, size, dpi, paint)) {
        *error = QStringLiteral("cannot draw or encode an image of %1 x %2 pixels").arg(size.width()).arg(size.height());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
