/*
 * Moves and sizes windows from the stored state and stores it back, passing the real monitor
 * rectangles to TIniPosDim. Also lists the toolkit's visual styles.
 */
#include "app/ui/windowstate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include "app/iniposdim.h"

void readForm(QWidget *window, const TIniPosDim &store)
{
    QList<QRect> monitors;
    for (const QScreen *screen : QGuiApplication::screens())
        monitors.append(screen->geometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // With no primary screen, the rectangle (0, 0, 1024, 768) is passed as the primary one.
    const QRect primaryRect = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect placed = store.readForm(window->objectName(), primaryRect, monitors, window->minimumSize());
    window->move(placed.topLeft());
    window->resize(placed.size());
}

void storeForm(QWidget *window, TIniPosDim &store)
{
    store.storeGeometry(window->objectName(), QRect(window->pos(), window->size()));
}

QStringList getStylesVisuels()
{
    QStringList names = QStyleFactory::keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}
