// Answering the figure dialog of a window from a test: the dialog is modal, so the answer is
// queued before the button that opens it is pressed.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "viewer/ui/figuresave.h"

// Answers the next figure dialog: `choose` sets its controls, then "Enregistrer" is pressed.
inline void answerFigureDialog(const std::function<void(FigureSaveDialog &)> &choose)
{
    QTimer::singleShot(0, [choose] {
        auto *dialog = qobject_cast<FigureSaveDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no figure dialog";
            return;
        }
        choose(*dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("save"))->click();
    });
}

// Answers the next figure dialog with a file and a format (the resolution left as offered).
inline void saveNextFigureAs(const QString &file, FigureFormat format)
{
    answerFigureDialog([file, format](FigureSaveDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("file"))->setText(file);
        auto *formats = dialog.findChild<QComboBox *>(QStringLiteral("format"));
        formats->setCurrentIndex(formats->findData(int(format)));
    });
}
