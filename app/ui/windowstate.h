// Applies the stored window state (app/iniposdim.h) to widgets with the real screens.
#pragma once

class QWidget;
class TIniPosDim;

// Restores a window's position and size from the settings file (keys named after the
// window's object name), moved back onto the primary screen when no monitor shows it.
void readForm(QWidget *window, const TIniPosDim &store);
// Stores a window's position and size and writes the settings file.
void storeForm(QWidget *window, TIniPosDim &store);
