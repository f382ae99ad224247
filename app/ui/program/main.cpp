// tavirene: the GUI program. Options: --project NAME works on that project at start;
// --viewer FILE then opens that viewer data set (a bare file name is looked for in the
// working project's Clustering folder); --page PAGE shows that page of the dashboard; --grab FILE
// saves a picture of the main window (and of the module windows open) and quits: the pictures
// of the documentation.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include "app/installation.h"
#include "app/sqlitedb.h"
#include "app/ui/formprojet.h"
#include "app/ui/helpclient.h"
#include "app/ui/mainwindow.h"
#include "app/ui/program/modulewindows.h"
#include "app/vxglobal.h"

namespace {

struct StartOptions
{
    QString project;
    QString viewerDataSet;
    QString grabFile;
    int statePage = -1;
};

StartOptions parseStartOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavirene: co-word analysis of document corpora"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption project(QStringLiteral("project"), QStringLiteral("Work on the project NAME at start."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption viewer(QStringLiteral("viewer"),
                                    QStringLiteral("Open the viewer data set FILE (a name alone: in the project's Clustering folder)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("Save a picture of the main window to FILE (PNG) once it is shown, then quit."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Show that page of the working project's dashboard: notes, sources, xml, "
                                                 "annotable, annotated or results."),
                                  QStringLiteral("PAGE"));
    parser.addOption(project);
    parser.addOption(viewer);
    parser.addOption(grab);
    parser.addOption(page);
    parser.process(app);
    static const QStringList pages = {QStringLiteral("notes"), QStringLiteral("sources"), QStringLiteral("xml"),
                                      QStringLiteral("annotable"), QStringLiteral("annotated"), QStringLiteral("results")};
    const int pageIndex = pages.indexOf(parser.value(page).toLower());
    if (parser.isSet(page) && pageIndex < 0)
        qWarning("tavirene: unknown page \"%s\" (notes, sources, xml, annotable, annotated, results)", qUtf8Printable(parser.value(page)));
    return {parser.value(project), parser.value(viewer), parser.value(grab), pageIndex};
}

// Closing the shell ends the program, even while hidden module windows remain; a module window
// that refused to close (unsaved work kept) keeps the shell, and the program, open.
class ShellCloseEndsProgram : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            auto *shell = static_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(
                qApp, [shell] { if (!shell->isVisible()) QCoreApplication::quit(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

void applyStartOptions(TFormProjet &dashboard, const StartOptions &options)
{
    if (!options.project.isEmpty() && !dashboard.workOnProject(options.project))
        qWarning("tavirene: no project is named \"%s\"", qUtf8Printable(options.project));
    if (options.statePage >= 0 && dashboard.workingProject())
        dashboard.statePages()->setCurrentIndex(options.statePage);
    if (options.viewerDataSet.isEmpty())
        return;
    // The viewer works inside a project: without --project, the last working project.
    if (!dashboard.workingProject() && !dashboard.workOnProject(lastProjectName())) {
        qWarning("tavirene: --viewer needs a working project (--project NAME)");
        return;
    }
    QString path = options.viewerDataSet;
    if (!path.contains(u'/'))
        path = dashboard.workingProject()->folderClustering + path;
    dashboard.openViewer(QFileInfo(path).absoluteFilePath());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavirene"));
    QApplication::setOrganizationName(QStringLiteral("Morvak"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIRENE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavirene.svg")));
    const StartOptions options = parseStartOptions(app);

    // A newer version's texts replace the user's table before it is read; a user folder that
    // does not exist yet is left to the start-up check below.
    if (userFolderExists()) {
        InstallReport translations;
        installTranslations(false, translations);
        for (const QString &failure : std::as_const(translations.errors))
            qWarning("tavirene: %s", qUtf8Printable(failure));
    }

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
    // Help pages newer than the user's copies reach the Help program without a new init.
    InstallReport helpFiles;
    installHelpFiles(false, helpFiles);
    for (const QString &failure : std::as_const(helpFiles.errors))
        qWarning("tavirene: %s", qUtf8Printable(failure));
    // The toolkit's own words (Yes, No, Cancel in message boxes, the file dialogs) in the
    // interface's language.
    QTranslator toolkitWords;
    if (languageFlag() == 0 && toolkitWords.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkitWords);
    installHelpKey();
    ModuleWindows windows;
    TFormMain shell;
    auto *dashboard = new TFormProjet(&shell);
    connectModules(*dashboard, windows);
    ShellCloseEndsProgram ending;
    shell.installEventFilter(&ending);
    shell.show();
    applyStartOptions(*dashboard, options);
    if (!options.grabFile.isEmpty()) {
        // Pictures of the windows for the documentation, taken once the first layout is done.
        // Module windows open at that moment go next to it, named after the window.
        QTimer::singleShot(300, &shell, [&shell, &options] {
            const QFileInfo file(options.grabFile);
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || window->objectName().isEmpty())
                    continue;
                const QString path = window == &shell ? options.grabFile
                                                      : file.path() + u'/' + file.completeBaseName() + u'-' + window->objectName()
                                                            + QStringLiteral(".png");
                if (!window->grab().save(path))
                    qWarning("tavirene: cannot write %s", qUtf8Printable(path));
            }
            shell.close();
        });
    }
    return app.exec();
}
