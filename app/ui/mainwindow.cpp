#include "app/ui/mainwindow.h"

#include <QLabel>

TFormMain::TFormMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Tavirene"));
    auto *title = new QLabel(QStringLiteral("Tavirene"), this);
    title->setAlignment(Qt::AlignCenter);
    setCentralWidget(title);
    resize(1000, 700);
}
