/*
 * Shows a Qt folder picker that can carry one extra button. TBrowseFolder::Execute builds the
 * dialog from its public fields, runs it modally and keeps the first selected path in
 * SelectedDirectory. The extra button passes the dialog and the folder selected at that moment to
 * OnExtraButton. createSubFolder is one such handler: it makes a sub-folder and moves the dialog
 * into it.
 */
#include "app/ui/browsefolder.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/vxglobal.h"

bool TBrowseFolder::Execute(QWidget *parent)
{
    QFileDialog dialog(parent, Title, Directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Our own dialog, so that the extra button can sit in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The button exists only when it has a caption.
    if (!ExtraButtonCaption.isEmpty()) {
        auto *button = new QPushButton(ExtraButtonCaption, &dialog);
        button->setMinimumWidth(ExtraButtonWidth);
        // The lambda holds the dialog by reference, which stays valid because the button is a
        // child of the dialog and is destroyed with it.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, &dialog] {
            const QStringList selected = dialog.selectedFiles();
            if (OnExtraButton)
                OnExtraButton(&dialog, selected.isEmpty() ? dialog.directory().absolutePath() : selected.first());
        });
        // The button goes on a new row below the existing ones, in the first column; with any
        // other layout it is not placed in one.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(button, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
    }
    // Cancel, or an accept with nothing selected, gives false and leaves SelectedDirectory as it
    // was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    SelectedDirectory = dialog.selectedFiles().first();
    return true;
}

void createSubFolder(QFileDialog *dialog, const QString &selected)
{
    bool ok = false;
    // The name is trimmed, so a name made only of spaces counts as empty and nothing is created.
    const QString name = QInputDialog::getText(dialog, QStringLiteral("Tavirene"), translateText(QStringLiteral("Saisir le nom du dossier")),
                                               QLineEdit::Normal, QString(), &ok).trimmed();
    if (!ok || name.isEmpty())
        return;
    const QString folder = QDir(selected).filePath(name);
    // mkpath also creates missing parents, and a folder that already exists counts as success, so
    // the dialog simply moves into it.
    if (!QDir().mkpath(folder)) {
        QMessageBox::critical(dialog, QStringLiteral("Tavirene"), translateFormat(QStringLiteral(u"Le répertoire %s n'a pas été créé !"), folder));
        return;
    }
    // The dialog both shows and selects the new folder, so the next extra-button press or an
    // Accept acts on it.
    dialog->setDirectory(folder);
    dialog->selectFile(folder);
}
