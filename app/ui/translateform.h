// Captions of a window's controls from the translation table: every window calls
// translateForm once when it is created, in both languages.
#pragma once

class QWidget;

// The key of a control is the window's name (cut before its first "_"), "." and the
// control's object name. Labels, buttons, check boxes, radio buttons, group boxes, tab pages
// and menu actions take the table's value; a missing key gives an empty caption, and a menu
// action left without caption becomes a separator. Other widgets are left alone.
void translateForm(QWidget *window);
