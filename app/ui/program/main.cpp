// tavirene: the GUI program.
#include <QApplication>
#include <QMessageBox>

#include "app/sqlitedb.h"
#include "app/ui/mainwindow.h"
#include "app/vxglobal.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavirene"));
    QApplication::setOrganizationName(QStringLiteral("Morvak"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIRENE_VERSION));

    QString error;
    try {
        if (!startSettings(&error)) {
            qCritical("%s", qUtf8Printable(error));
            QMessageBox::critical(nullptr, QStringLiteral("Tavirene"), error);
            return 1;
        }
    } catch (const SqliteError &failure) {
        // Without a translation table the program still runs; the user learns why captions are missing.
        QMessageBox::warning(nullptr, QStringLiteral("Tavirene"), failure.message());
    }
    TFormMain shell;
    shell.show();
    return app.exec();
}
