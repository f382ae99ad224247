// The two map canvases of a period window: the strategic diagram and an internal-link map.
// Both draw through the viewer engine's painters into a picture kept until the next redraw
// (the backgrounds are random, so a repaint must not draw them afresh), and make the labels
// of the engine's layout live: hints as tooltips, clicks, popups and word drags.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <vector>

#include "viewer/figurefile.h"
#include "viewer/strategicmap.h"

class QRandomGenerator;

class MapCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit MapCanvas(QWidget *parent = nullptr);

    // Draws the picture again (new random colours) and repaints.
    void redraw();
    // The picture as last drawn.
    const QImage &picture() const { return m_picture; }
    // The picture with "Tavirene" at its bottom right, as it is copied.
    QImage signedPicture() const;
    // The picture as last drawn (same colours and curves), to be painted on any device.
    Figure figure(const QString &title);
    const std::vector<MapLabel> &labels() const { return m_labels; }
    // The label under `point` (the last drawn wins), -1 when none.
    int labelAt(QPoint point) const;

    void setMapFont(const QFont &font, const QColor &colour);
    void setPlainBackground(bool plain);
    // The look for a paper: white ground, and on the diagram discs with a legend.
    void setPublicationStyle(bool publication);

signals:
    // A left click (press and release without a drag) on label `index`.
    void labelClicked(int index);
    void labelMenuRequested(int index, QPoint globalPosition);
    void backgroundClicked();

protected:
    // Draws the whole picture and returns its labels; random colours and bends come from `random`.
    virtual std::vector<MapLabel> drawPicture(QPainter &painter, QSize size, QRandomGenerator &random) = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

    QFont m_font;
    QColor m_textColour = Qt::black;
    bool m_plainBackground = false;
    bool m_publicationStyle = false;

private:
    QImage m_picture;
    quint32 m_seed = 1;   // of the picture as last drawn
    std::vector<MapLabel> m_labels;
    int m_pressedLabel = -1;
    QPoint m_pressPosition;
};

// The strategic diagram of a period; labels()[k - 1] is cluster k.
class StrategicDiagramView : public MapCanvas
{
    Q_OBJECT

public:
    StrategicDiagramView(const TViewerPeriod &period, int periodNumber, QWidget *parent = nullptr);

    StrategicMapOptions &options() { return m_options; }
    const StrategicMapOptions &options() const { return m_options; }

protected:
    std::vector<MapLabel> drawPicture(QPainter &painter, QSize size, QRandomGenerator &random) override;

private:
    const TViewerPeriod &m_period;
    StrategicMapOptions m_options;
};

// The internal-link map of one cluster; labels()[0] is the cluster name, labels()[k] its
// descriptor k.
class InternalMapView : public MapCanvas
{
    Q_OBJECT

public:
    InternalMapView(const TViewerPeriod &period, int periodNumber, InternalMapLook look, QWidget *parent = nullptr);

    int cluster() const { return m_cluster; }
    // Shows cluster `cluster` (0: none) and redraws.
    void setCluster(int cluster);
    void setThreshold(int threshold);

protected:
    std::vector<MapLabel> drawPicture(QPainter &painter, QSize size, QRandomGenerator &random) override;

private:
    const TViewerPeriod &m_period;
    InternalMapOptions m_options;
    int m_cluster = 0;
};
