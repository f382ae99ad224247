// Help: the help program that tavirene starts and drives. It takes no command line; the main
// program sends it the language, its window title and the chapters to show (app/helpmessages.h).
#include <QApplication>

#include "help/ui/formhelpmain.h"

int main(int argc, char *argv[])
{
    // The web view shares its graphics contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Help"));
    TFormHelpMain window;
    if (!window.listen())
        return 0;   // one Help per user folder: the running one serves
    QObject::connect(&window, &TFormHelpMain::quitRequested, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}
