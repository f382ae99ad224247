// The chart views of the trends page.
#include "viewer/ui/trendchartviews.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "app/vxglobal.h"
#include "viewer/drawing.h"
#include "viewer/ui/trendspage.h"

namespace {

const QColor kSilver(192, 192, 192);
const QColor kLegendPink(255, 221, 255);
// Beyond this many descriptors the trajectory legend lists no more words: they would not fit.
constexpr int kMaxLegendWords = 24;

enum class Marker { Square, TriangleUp, TriangleDown, Diamond, Circle, Asterisk, Plus, Cross };

// A marker shape drawn into a small transparent image, for the light markers of a line series.
QImage markerImage(Marker shape, const QColor &colour, int size)
{
    const qreal dpr = 2;
    QImage image(int(size * dpr), int(size * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size - 2, size - 2);
    const QPointF c = box.center();
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    switch (shape) {
    case Marker::Square:
        painter.drawRect(box);
        break;
    case Marker::Circle:
        painter.drawEllipse(box);
        break;
    case Marker::TriangleUp:
        painter.drawPolygon(QPolygonF({ QPointF(c.x(), box.top()), box.bottomRight(), box.bottomLeft() }));
        break;
    case Marker::TriangleDown:
        painter.drawPolygon(QPolygonF({ box.topLeft(), box.topRight(), QPointF(c.x(), box.bottom()) }));
        break;
    case Marker::Diamond:
        painter.drawPolygon(QPolygonF({ QPointF(c.x(), box.top()), QPointF(box.right(), c.y()), QPointF(c.x(), box.bottom()),
                                        QPointF(box.left(), c.y()) }));
        break;
    case Marker::Plus:
    case Marker::Cross:
    case Marker::Asterisk:
        painter.setPen(QPen(colour, 2));
        if (shape != Marker::Cross) {
            painter.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()));
            painter.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
        }
        if (shape != Marker::Plus) {
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.topRight());
        }
        break;
    }
    return image;
}

QBrush gradientBackground(const QSize &size)
{
    QRandomGenerator &random = *QRandomGenerator::global();
    QList<QColor> colours;
    const int count = 4 + int(random.bounded(6));   // 4 to 9
    for (int i = 0; i < count; ++i)
        colours << randomColour(random, 192, 254);
    QImage image(size.expandedTo(QSize(16, 16)), QImage::Format_RGB32);
    QPainter painter(&image);
    drawMultiColourGradient(painter, QRectF(image.rect()), colours);
    return QBrush(image);
}

} // namespace

QFont chartFont(int pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// FooterChartView -------------------------------------------------------------------------------

void FooterChartView::setFooter(const QString &footer)
{
    m_footer = footer;
    viewport()->update();
}

void FooterChartView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    if (m_footer.isEmpty())
        return;
    painter->save();
    painter->resetTransform();
    QFont font = painter->font();
    font.setPointSize(8);
    font.setItalic(true);
    painter->setFont(font);
    painter->setPen(QColor(96, 96, 96));
    painter->drawText(viewport()->rect().adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom, m_footer);
    painter->restore();
}

void replaceChart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    view->setChart(chart);
    // Without its legend and axes first, a chart of many series goes away at once rather than
    // relaying them out after every series it drops.
    old->legend()->hide();
    for (QAbstractAxis *axis : old->axes())
        old->removeAxis(axis);
    delete old;
}

// Trajectories ----------------------------------------------------------------------------------

QChart *buildTrajectoryChart(const TrendChartData &data, const TrajectoryOptions &options, QSize viewSize)
{
    auto *chart = new QChart;
    chart->setTitle(translateText(QStringLiteral("Pouvoir d'attraction vs périodes")));
    chart->setTitleFont(chartFont(10, true));
    chart->setTitleBrush(Qt::black);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(chartFont(9));
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->setBackgroundBrush(options.plainBackground ? QBrush(Qt::white) : gradientBackground(viewSize));
    chart->setBackgroundRoundness(0);
    const int n = data.periodCount();
    if (data.series.empty() || n < 2)
        return chart;
    const double lo = options.lo;
    const double hi = options.hi > lo ? options.hi : lo + 100;

    auto *xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setRange(0.6, n + 0.4);
    xAxis->setStartValue(0.6);
    const QStringList periodLabels = shortPeriodLabels(data.periodLabels);
    for (int k = 0; k < n; ++k) {
        QString label = periodLabels[k];
        xAxis->append(label.replace(QStringLiteral(" / "), QStringLiteral("<br>/")), k + 1);
    }
    xAxis->setLabelsFont(chartFont(9));
    xAxis->setTruncateLabels(false);
    xAxis->setGridLineVisible(false);
    auto *yAxis = new QValueAxis;
    yAxis->setRange(lo, hi + (hi - lo) * 0.04);
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(hi - lo > 1500 ? 500 : 100);
    yAxis->setMinorTickCount(1);
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setLabelsFont(chartFont(7));
    yAxis->setLinePenColor(QColor(127, 127, 127));
    yAxis->setGridLineColor(QColor(225, 225, 225));
    yAxis->setMinorGridLineColor(QColor(240, 240, 240));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // The threshold area first, so the trajectories lie above it.
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    for (int k = 0; k < n; ++k) {
        upper->append(k + 1, std::clamp(data.thresholds[k], lo, hi));
        lower->append(k + 1, lo);
    }
    auto *area = new QAreaSeries(upper, lower);
    area->setName(translateText(QStringLiteral("Seuil agrégation")));
    QColor fill = kSilver;
    fill.setAlpha(64);
    area->setBrush(fill);
    area->setPen(QPen(kSilver, 1));
    chart->addSeries(area);
    area->attachAxis(xAxis);
    area->attachAxis(yAxis);

    const Marker shapes[] = { Marker::Square, Marker::TriangleUp, Marker::TriangleDown, Marker::Diamond,
                              Marker::Circle, Marker::Asterisk, Marker::Plus, Marker::Cross };
    for (std::size_t i = 0; i < data.series.size(); ++i) {
        const TrendChartSeries &series = data.series[i];
        auto *line = new QLineSeries;
        line->setName(series.word);
        line->setPen(QPen(series.colour, 2));
        for (int k = 0; k < n; ++k)
            line->append(k + 1, series.values[k]);
        if (options.markers) {
            line->setLightMarker(markerImage(shapes[i % 8], series.colour, 8));
            line->setMarkerSize(8);
        }
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
        if (int(i) >= kMaxLegendWords)
            for (QLegendMarker *marker : chart->legend()->markers(line))
                marker->setVisible(false);
    }
    return chart;
}

// TrendPictureView ------------------------------------------------------------------------------

TrendPictureView::TrendPictureView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TrendPictureView::setPainter(Painter painter)
{
    m_painter = std::move(painter);
}

void TrendPictureView::redraw()
{
    const QSize size = this->size().expandedTo(QSize(1, 1));
    m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::white);
    m_seed = QRandomGenerator::global()->generate();
    if (m_painter) {
        QPainter painter(&m_picture);
        QRandomGenerator random(m_seed);
        m_painter(painter, size, random);
    }
    update();
}

Figure TrendPictureView::figure(const QString &title) const
{
    return { m_picture.size(),
             [this](QPainter &painter, QSize size) {
                 QRandomGenerator random(m_seed);
                 if (m_painter)
                     m_painter(painter, size, random);
             },
             title };
}

void TrendPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_picture.size() != size())
        painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);
}

void TrendPictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

// LegendPanel -----------------------------------------------------------------------------------

LegendPanel::LegendPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kLegendPink);
    setPalette(colours);
    setMinimumHeight(fontMetrics().height() + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void LegendPanel::setWord(const QString &word, const QColor &colour)
{
    m_word = word;
    m_colour = colour;
    setToolTip(word.isEmpty() ? QString() : translateFormat(QStringLiteral("clic pour afficher la carte contenant %s"), word));
    setEnabled(!word.isEmpty());
    update();
}

void LegendPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_colour);
    const QRect inside = contentsRect().adjusted(4, 0, -4, 0);
    painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_word, Qt::ElideRight, inside.width()));
}

void LegendPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressedAt = event->position().toPoint();
    m_dragged = false;
}

void LegendPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_word.isEmpty() || !(event->buttons() & Qt::LeftButton) || m_dragged
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(TrendsPage::wordMimeType(), m_word.toUtf8());
    mime->setText(m_word);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void LegendPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragged && event->button() == Qt::LeftButton && !m_word.isEmpty() && rect().contains(event->position().toPoint())
        && onClick)
        onClick(m_word);
}
