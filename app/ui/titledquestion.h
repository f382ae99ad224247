// Small question dialogs whose title stays whole. A dialog is as narrow as its contents, and a
// short prompt leaves the window manager room for only part of a long title ("Nouve... hamp").
#pragma once

#include <QString>

class QDialog;
class QWidget;

// Widens the dialog, if need be, so that its title bar shows the whole title beside its buttons.
void keepTitleWhole(QDialog &dialog);

// A line of text asked with a title kept whole; `ok` tells whether the user accepted.
QString askTextKeepingTitle(QWidget *parent, const QString &title, const QString &prompt, const QString &proposed,
                            bool *ok);
