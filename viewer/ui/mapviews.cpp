/*
 * Keeps each map canvas's picture in an image drawn once per redraw and only copied to the screen
 * on paint, so the random colours and bends of the engine's painters stay put between repaints.
 * redraw takes a fresh seed, draws through the subclass's drawPicture with a generator seeded from
 * it, and keeps the labels that call returns. figure replays the same seed to draw the same
 * picture on another device. The kept labels drive hit testing for tooltips, left clicks,
 * right-click menus and word drags.
 */
#include "viewer/ui/mapviews.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QToolTip>

#include "app/vxglobal.h"
#include "viewer/publicationmap.h"
#include "viewer/ui/viewerservices.h"

MapCanvas::MapCanvas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MapCanvas::redraw()
{
    // A widget not yet laid out can be 0 by 0; the 1 by 1 floor keeps the image valid for the
    // painter.
    const QSize area = size().expandedTo(QSize(1, 1));
    m_picture = QImage(area, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::white);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The seed is kept so that figure() can build a generator with the same sequence and redraw
    // the same colours and bends.
    m_seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(m_seed);
    // The labels are replaced on each redraw, so hit testing always uses the positions of the
    // picture on screen.
    m_labels = drawPicture(painter, area, random);
    painter.end();
    update();
}

Figure MapCanvas::figure(const QString &title)
{
    // The lambda captures this, so the figure draws only while the canvas lives; it draws at any
    // size with the seed of the last redraw and drops the labels it gets.
    return { m_picture.size(),
             [this](QPainter &painter, QSize size) {
                 QRandomGenerator random(m_seed);
                 drawPicture(painter, size, random);
             },
             title };
}

QImage MapCanvas::signedPicture() const
{
    // The signature goes on a copy, so the picture shown on screen stays unsigned.
    QImage signedImage = m_picture.copy();
    QPainter painter(&signedImage);
    paintSignature(painter, signedImage.size(), QStringLiteral("Tavirene"), m_font);
    return signedImage;
}

int MapCanvas::labelAt(QPoint point) const
{
    // Searching from the end means that where labels overlap, the one drawn last, on top, is
    // found.
    for (int i = int(m_labels.size()) - 1; i >= 0; --i)
        if (m_labels[i].rect.contains(point))
            return i;
    return -1;
}

void MapCanvas::setMapFont(const QFont &font, const QColor &colour)
{
    m_font = font;
    m_textColour = colour;
}

void MapCanvas::setPlainBackground(bool plain)
{
    m_plainBackground = plain;
}

void MapCanvas::setPublicationStyle(bool publication)
{
    m_publicationStyle = publication;
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Where the picture and the widget differ in size, the area the image leaves uncovered gets
    // the window colour.
    if (m_picture.size() != size())
        painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, m_picture);
}

void MapCanvas::resizeEvent(QResizeEvent *)
{
    // Each resize draws again with a new seed, so colours and bends change when the window is
    // resized.
    redraw();
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int label = labelAt(at);
    // A right press opens a menu only over a label and never starts the click or drag tracking
    // below.
    if (event->button() == Qt::RightButton) {
        if (label >= 0)
            emit labelMenuRequested(label, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Press label and position are kept for the drag distance test and for the click emitted on
    // release.
    m_pressedLabel = label;
    m_pressPosition = at;
    // A background click is reported at press time, not at release.
    if (label < 0)
        emit backgroundClicked();
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // With no left button held, the move only sets the hover cursor.
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(labelAt(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    // A label dragged far enough carries its word to the query panel.
    if (m_pressedLabel >= 0 && (at - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const QString word = m_labels[m_pressedLabel].identifier.word;
        // Clearing the pressed label starts the drag once and stops the release from also emitting
        // a click.
        m_pressedLabel = -1;
        startWordDrag(this, word);
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // labelClicked fires only when the press was on a label and no drag used it up.
    if (event->button() == Qt::LeftButton && m_pressedLabel >= 0) {
        const int label = m_pressedLabel;
        m_pressedLabel = -1;
        emit labelClicked(label);
    }
}

bool MapCanvas::event(QEvent *event)
{
    // The label rectangle given to showText keeps the tip up while the pointer stays in that
    // label; returning true on every tooltip event keeps QWidget's own tooltip handling out.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int label = labelAt(help->pos());
        if (label >= 0)
            QToolTip::showText(help->globalPos(), m_labels[label].hint, this, m_labels[label].rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

StrategicDiagramView::StrategicDiagramView(const TViewerPeriod &period, int periodNumber, QWidget *parent)
    : MapCanvas(parent), m_period(period)
{
    m_options.periodNumber = periodNumber;
}

std::vector<MapLabel> StrategicDiagramView::drawPicture(QPainter &painter, QSize size, QRandomGenerator &random)
{
    // The publication painter gets only these fields: no random generator, text colour or
    // background option.
    if (m_publicationStyle) {
        PublicationMapOptions publication;
        publication.selectedCluster = m_options.selectedCluster;
        publication.threshold = m_options.threshold;
        publication.showStrengths = m_options.showStrengths;
        publication.periodNumber = m_options.periodNumber;
        publication.font = m_font;
        publication.fadeUnstable = m_options.fadeUnstable;
        return paintPublicationMap(painter, size, m_period, publication).labels;
    }
    StrategicMapOptions options = m_options;
    options.random = &random;
    options.font = m_font;
    options.textColour = m_textColour;
    options.plainBackground = m_plainBackground;
    options.windowColour = palette().color(QPalette::Window);
    return paintStrategicDiagram(painter, size, m_period, options).labels;
}

// On a white page the weakest links stay a visible light grey.
constexpr int kPublicationLightestGrey = 190;

InternalMapView::InternalMapView(const TViewerPeriod &period, int periodNumber, InternalMapLook look, QWidget *parent)
    : MapCanvas(parent), m_period(period)
{
    m_options.periodNumber = periodNumber;
    m_options.look = look;
}

void InternalMapView::setCluster(int cluster)
{
    // setCluster redraws at once; setThreshold below only stores the value, so the new threshold
    // shows at the next redraw.
    m_cluster = cluster;
    redraw();
}

void InternalMapView::setThreshold(int threshold)
{
    m_options.threshold = threshold;
}

std::vector<MapLabel> InternalMapView::drawPicture(QPainter &painter, QSize size, QRandomGenerator &random)
{
    InternalMapOptions options = m_options;
    options.random = &random;
    options.font = m_font;
    options.textColour = m_textColour;
    // Publication style forces the plain background and raises the lightest link grey to 190 on
    // the white page.
    options.plainBackground = m_plainBackground || m_publicationStyle;
    if (m_publicationStyle)
        options.lightestGrey = kPublicationLightestGrey;
    std::vector<MapLabel> labels = paintInternalLinkMap(painter, size, m_period, m_cluster, options).labels;
    if (labels.empty()) {
        // Before any choice the map is empty: say how to fill it.
        const QString hint = m_options.look == InternalMapLook::Upper
                                 ? translateText(QStringLiteral("Cliquez sur un cluster du diagramme pour voir ses liens internes"))
                                 : translateText(QStringLiteral("Le cluster choisi auparavant s'affiche ici"));
        painter.save();
        painter.setFont(m_font);
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(QRect(QPoint(0, 0), size).adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, hint);
        painter.restore();
    }
    return labels;
}
