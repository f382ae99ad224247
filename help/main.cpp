// Help: the help program that tavirene starts and drives.
#include <QApplication>
#include <QTextBrowser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextBrowser viewer;
    viewer.setWindowTitle(QStringLiteral("Tavirene - Aide"));
    viewer.resize(800, 600);
    viewer.show();
    return app.exec();
}
