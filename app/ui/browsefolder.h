// A folder picker with an optional extra button that acts on the folder selected at the
// moment it is pressed (the project dialog uses it to create a sub-folder).
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TBrowseFolder
{
public:
    QString Directory;            // where the picker starts
    QString Title;
    QString ExtraButtonCaption;   // no extra button when empty
    int ExtraButtonWidth = 75;
    // Receives the dialog and the folder selected when the extra button is pressed.
    std::function<void(QFileDialog *dialog, const QString &selected)> OnExtraButton;

    // True when the user confirmed a folder; it is then in SelectedDirectory.
    bool Execute(QWidget *parent);
    QString SelectedDirectory;
};

// The project dialog's extra button: asks "Saisir le nom du dossier" and creates that
// sub-folder of `selected` (with its missing parents), then selects it.
void createSubFolder(QFileDialog *dialog, const QString &selected);
