// tavirene: the GUI program.
#include <QApplication>

#include "app/ui/mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavirene"));
    QApplication::setOrganizationName(QStringLiteral("Morvak"));
    TFormMain shell;
    shell.show();
    return app.exec();
}
