// Where the Help window opens: its settings ("Help.ini" in the per-user folder, section
// "Help") and the rule that brings a window saved on a monitor no longer present back.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

struct THelpPlacement
{
    QRect window;          // null: none saved
    int tabAreaWidth = 300;
};

// "<per-user folder>Help.ini".
QString helpSettingsFileName();
// The saved placement; the tab area width is kept between 240 and 400.
THelpPlacement readHelpPlacement(const QString &settingsFile);
bool writeHelpPlacement(const QString &settingsFile, const THelpPlacement &placement);

// The window's rectangle on screen: the saved one when it overlaps one of `monitors` by more
// than 200 x 200 pixels; else, centred on `screen`, the saved size or by default half the
// screen wide and high.
QRect placeHelpWindow(const QRect &saved, const QList<QRect> &monitors, const QRect &screen);
