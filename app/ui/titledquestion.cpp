#include "app/ui/titledquestion.h"

#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>

namespace {

// Room for the title bar's icon and its minimise, maximise and close buttons.
constexpr int kTitleBarButtonsWidth = 160;

} // namespace

void keepTitleWhole(QDialog &dialog)
{
    const int needed = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + kTitleBarButtonsWidth;
    if (dialog.minimumWidth() >= needed)
        return;
    // Asking for the size hint makes an input dialog build its layout now; a layout that sets
    // its window's minimum and maximum sizes would then override the width set here.
    dialog.minimumSizeHint();
    if (QLayout *layout = dialog.layout(); layout && layout->sizeConstraint() != QLayout::SetDefaultConstraint)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setMinimumWidth(needed);
}

QString askTextKeepingTitle(QWidget *parent, const QString &title, const QString &prompt, const QString &proposed,
                            bool *ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    keepTitleWhole(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}
