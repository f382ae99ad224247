// tavirene: the GUI program. Options: --project NAME works on that project at start;
// --viewer FILE then opens that viewer data set (a bare file name is looked for in the
// working project's Clustering folder); --page PAGE shows that page of the dashboard; --grab FILE
// saves a picture of the main window (and of the module windows open) and quits: the pictures
// of the documentation.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "app/sqlitedb.h"
#include "app/ui/formprojet.h"
#include "app/ui/mainwindow.h"
#include "app/vxglobal.h"
#include "corpus/ui/formpdf2xml.h"
#include "corpus/ui/formpreformat.h"
#include "corpus/ui/formpreformattableur.h"
#include "corpus/ui/formxmlreader.h"
#include "extract/ui/formannotate.h"
#include "process/ui/clusteringdbview.h"
#include "process/ui/mainformprocess.h"
#include "viewer/ui/mainformviewer.h"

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

// Closing the shell ends the program, even while module windows are still open.
class ShellCloseEndsProgram : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

// The module windows, each made at its first request and kept for the rest of the run.
struct ModuleWindows
{
    std::unique_ptr<TFormPreformat> textConverter;
    std::unique_ptr<TFormPreformatTableur> spreadsheetConverter;
    std::unique_ptr<TFormPDF2XML> pdfConverter;
    std::unique_ptr<TFormXMLReader> corpusReader;
    std::unique_ptr<TFormAnnotate> extract;
    std::unique_ptr<TMainFormProcess> process;
    std::unique_ptr<TFormProcessDB> clusteringDatabase;
    std::unique_ptr<TMainFormViewer> viewer;
};

// Connects the dashboard's requests to the module windows this program holds. A request
// left unconnected tells the user which tavirene-batch command does that work.
void connectModules(TFormProjet &dashboard, ModuleWindows &windows)
{
    QObject::connect(&dashboard, &TFormProjet::openTextConverterRequested, &dashboard,
                     [&dashboard, &windows](const QString &sourcePath) {
                         if (!dashboard.workingProject())
                             return;
                         if (!windows.textConverter) {
                             windows.textConverter = std::make_unique<TFormPreformat>();
                             QObject::connect(windows.textConverter.get(), &TFormPreformat::corpusWritten, &dashboard,
                                              &TFormProjet::refreshXmlCorpora);
                         }
                         windows.textConverter->openSource(*dashboard.workingProject(), sourcePath);
                     });
    QObject::connect(&dashboard, &TFormProjet::openSpreadsheetConverterRequested, &dashboard,
                     [&dashboard, &windows](const QString &sourcePath) {
                         if (!dashboard.workingProject())
                             return;
                         if (!windows.spreadsheetConverter) {
                             windows.spreadsheetConverter = std::make_unique<TFormPreformatTableur>();
                             QObject::connect(windows.spreadsheetConverter.get(), &TFormPreformatTableur::corpusWritten, &dashboard,
                                              &TFormProjet::refreshXmlCorpora);
                         }
                         windows.spreadsheetConverter->openSpreadsheet(*dashboard.workingProject(), sourcePath);
                     });
    QObject::connect(&dashboard, &TFormProjet::openPdfConverterRequested, &dashboard,
                     [&dashboard, &windows](const QStringList &sourcePaths) {
                         if (!dashboard.workingProject())
                             return;
                         if (!windows.pdfConverter) {
                             windows.pdfConverter = std::make_unique<TFormPDF2XML>();
                             QObject::connect(windows.pdfConverter.get(), &TFormPDF2XML::corpusWritten, &dashboard,
                                              &TFormProjet::refreshXmlCorpora);
                         }
                         windows.pdfConverter->openPdfFiles(*dashboard.workingProject(), sourcePaths);
                     });
    QObject::connect(&dashboard, &TFormProjet::openCorpusReaderRequested, &dashboard, [&dashboard, &windows](const QString &corpusPath) {
        if (!windows.corpusReader) {
            windows.corpusReader = std::make_unique<TFormXMLReader>();
            QObject::connect(windows.corpusReader.get(), &TFormXMLReader::corpusWritten, &dashboard, &TFormProjet::refreshXmlCorpora);
        }
        windows.corpusReader->openCorpus(corpusPath);
    });
    QObject::connect(&dashboard, &TFormProjet::openExtractRequested, &dashboard,
                     [&dashboard, &windows](const QString &corpusPath, int mode) {
                         if (!dashboard.workingProject())
                             return;
                         if (!windows.extract) {
                             windows.extract = std::make_unique<TFormAnnotate>();
                             // An annotated corpus joins the dashboard's annotated list.
                             QObject::connect(windows.extract.get(), &TFormAnnotate::corpusAnnotated, &dashboard,
                                              [&dashboard] { dashboard.refreshAnnotatedCorpora(); });
                         }
                         windows.extract->openCorpus(*dashboard.workingProject(), corpusPath, mode);
                     });
    QObject::connect(&dashboard, &TFormProjet::openProcessRequested, &dashboard, [&dashboard, &windows](const QString &corpusPath) {
        if (!dashboard.workingProject())
            return;
        if (!windows.process) {
            windows.process = std::make_unique<TMainFormProcess>();
            // New analyses and data sets join the dashboard's results list.
            QObject::connect(windows.process.get(), &TMainFormProcess::resultsChanged, &dashboard, &TFormProjet::refreshResults);
        }
        windows.process->openCorpus(*dashboard.workingProject(), corpusPath);
    });
    QObject::connect(&dashboard, &TFormProjet::openClusteringDatabaseRequested, &dashboard, [&dashboard, &windows] {
        if (!dashboard.workingProject())
            return;
        if (!windows.clusteringDatabase)
            windows.clusteringDatabase = std::make_unique<TFormProcessDB>();
        windows.clusteringDatabase->openProject(*dashboard.workingProject());
    });
    QObject::connect(&dashboard, &TFormProjet::openViewerRequested, &dashboard, [&dashboard, &windows](const QString &dataSetPath) {
        if (!dashboard.workingProject())
            return;
        const TProjet &project = *dashboard.workingProject();
        if (!windows.viewer)
            windows.viewer = std::make_unique<TMainFormViewer>();
        // A data set of the project's Clustering folder goes by its name, as the Viewer shows it.
        const QString name = dataSetPath.startsWith(project.folderClustering) ? dataSetPath.mid(project.folderClustering.size())
                                                                              : dataSetPath;
        windows.viewer->openDataSet(project, name);
        windows.viewer->show();
        windows.viewer->raise();
        windows.viewer->activateWindow();
    });
}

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
