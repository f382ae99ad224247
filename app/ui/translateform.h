// Captions of a window's controls from the translation table: every window calls
// translateForm once when it is created, in both languages.
#pragma once

#include <QString>
#include <QWidget>

#include "app/vxglobal.h"

// The key of a control is the window's name (cut before its first "_"), "." and the
// control's object name. Labels, buttons, check boxes, radio buttons, group boxes, tab pages
// and menu actions take the table's value; a missing key gives an empty caption, and a menu
// action left without caption becomes a separator. Other widgets are left alone.
void translateForm(QWidget *window);

// A new child control with its object name, which is its key in the translation table.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The text of a literal of the program in the interface language.
inline QString translated(const char16_t *text)
{
    return translateText(QString::fromUtf16(text));
}
