// The chart views of the trends page: the trajectories, the radar and the bars (pictures of
// the viewer engine's chart painters), and the pink legend panels that name the first
// selected words.
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "viewer/figurefile.h"
#include "viewer/trendcharts.h"

class QRandomGenerator;

// A picture drawn by a painter function, kept until the next redraw (its background may be
// random) and drawn again at every resize.
class TrendPictureView : public QWidget
{
public:
    // Random colours come from the generator it is given, so that a saved figure repeats them.
    using Painter = std::function<void(QPainter &, QSize, QRandomGenerator &)>;
    explicit TrendPictureView(QWidget *parent = nullptr);
    void setPainter(Painter painter);
    // Draws the picture again and repaints.
    void redraw();
    const QImage &picture() const { return m_picture; }
    // The picture as last drawn, to be painted on any device.
    Figure figure(const QString &title) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Painter m_painter;
    QImage m_picture;
    quint32 m_seed = 1;   // of the picture as last drawn
};

// A light pink panel showing one selected word in its chart colour: a click asks for its map,
// a drag carries the word.
class LegendPanel : public QFrame
{
public:
    explicit LegendPanel(QWidget *parent);

    std::function<void(const QString &)> onClick;

    void setWord(const QString &word, const QColor &colour = Qt::black);
    const QString &word() const { return m_word; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_word;
    QColor m_colour = Qt::black;
    QPoint m_pressedAt;
    bool m_dragged = false;
};

// The font of the charts' texts at `pointSize`.
QFont chartFont(int pointSize, bool bold = false);
