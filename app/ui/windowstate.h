// Applies the stored window state (app/iniposdim.h) to widgets with the real screens.
#pragma once

#include <QStringList>

class QWidget;
class TIniPosDim;

// Restores a window's position and size from the settings file (keys named after the
// window's object name), moved back onto the primary screen when no monitor shows it.
void readForm(QWidget *window, const TIniPosDim &store);
// The sorted names of the visual styles the toolkit offers.
QStringList getStylesVisuels();
// Stores a window's position and size and writes the settings file.
void storeForm(QWidget *window, TIniPosDim &store);
