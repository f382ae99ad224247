// The workbench keys are stored as the virtual key codes of the original settings files
// (Delete 46, F1 112 ... F12 123): the Qt keys they stand for.
#pragma once

#include <QKeyEvent>

inline constexpr int kVirtualEscape = 27;

// The virtual key code of a pressed key; 0 for a key without one.
inline int virtualKeyOf(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;   // letters and digits have the same codes
    switch (key) {
    case Qt::Key_Escape: return kVirtualEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: return 0;
    }
}
