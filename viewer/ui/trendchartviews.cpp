// The chart views of the trends page.
#include "viewer/ui/trendchartviews.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

#include "app/vxglobal.h"
#include "viewer/drawing.h"
#include "viewer/ui/trendspage.h"

namespace {

// Window colour of every legend panel; the constructor puts it in the panel's palette, and
// auto-filled backgrounds make it show.
const QColor kLegendPink(255, 221, 255);

} // namespace

// Starts from the application font, so chart texts keep the user's family and only the size and
// weight change.
QFont chartFont(int pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// TrendPictureView ------------------------------------------------------------------------------

TrendPictureView::TrendPictureView(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers every pixel, with the image and a white fill when the sizes differ, so Qt
    // need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TrendPictureView::setPainter(Painter painter)
{
    m_painter = std::move(painter);
}

void TrendPictureView::redraw()
{
    // A widget not yet laid out can be 0×0; the image keeps at least one pixel.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::white);
    // A new seed on each redraw, kept in m_seed, lets figure() replay the same random choices. For
    // example, a redraw with seed 42 and a later save that seeds its generator with 42 give the
    // same background colours.
    m_seed = QRandomGenerator::global()->generate();
    if (m_painter) {
        QPainter painter(&m_picture);
        QRandomGenerator random(m_seed);
        // The painter gets the image size, which equals the widget size unless the widget is
        // empty.
        m_painter(painter, size, random);
    }
    update();
}

Figure TrendPictureView::figure(const QString &title) const
{
    // The lambda holds `this`, so the Figure is only usable while the view lives. The painter
    // function reads its options when the figure is painted.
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
    // Where the image does not match the widget, the uncovered area is filled white, since the
    // opaque-paint attribute leaves it undrawn.
    if (m_picture.size() != size())
        painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);
}

void TrendPictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize draws afresh with a new seed, so random backgrounds change when the widget is
    // resized.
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
    // Room for one line of text plus 8 pixels of margin.
    setMinimumHeight(fontMetrics().height() + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void LegendPanel::setWord(const QString &word, const QColor &colour)
{
    m_word = word;
    m_colour = colour;
    // An empty word clears the hint and disables the panel, so a blank panel takes no clicks.
    setToolTip(word.isEmpty() ? QString() : translateFormat(QStringLiteral("clic pour afficher la carte contenant %s"), word));
    setEnabled(!word.isEmpty());
    update();
}

void LegendPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_colour);
    // Leaves 4 pixels on each side; a word wider than that is cut with an ellipsis on the right.
    const QRect inside = contentsRect().adjusted(4, 0, -4, 0);
    painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_word, Qt::ElideRight, inside.width()));
}

void LegendPanel::mousePressEvent(QMouseEvent *event)
{
    // The press point measures the drag distance. Clearing m_dragged lets the release tell a click
    // from a drag.
    m_pressedAt = event->position().toPoint();
    m_dragged = false;
}

void LegendPanel::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts at most once per press. It needs a word, the left button held, and a move of
    // at least the platform's start-drag distance, measured as a Manhattan length.
    if (m_word.isEmpty() || !(event->buttons() & Qt::LeftButton) || m_dragged
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // The word goes both under the page's word type, for the page's own drop targets, and as plain
    // text for other targets.
    mime->setData(TrendsPage::wordMimeType(), m_word.toUtf8());
    mime->setText(m_word);
    drag->setMimeData(mime);
    // exec blocks until the drop. m_dragged stays true, so the release that follows is not taken
    // as a click.
    drag->exec(Qt::CopyAction);
}

void LegendPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs no drag, the left button, a word, a release inside the panel (moving out
    // cancels it) and a handler.
    if (!m_dragged && event->button() == Qt::LeftButton && !m_word.isEmpty() && rect().contains(event->position().toPoint())
        && onClick)
        onClick(m_word);
}
