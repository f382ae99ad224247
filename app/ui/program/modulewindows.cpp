// The module windows of the GUI program, made at their first request.
#include "app/ui/program/modulewindows.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/feedback.h"
#include "app/ui/formprojet.h"
#include "app/ui/projetedit.h"
#include "corpus/ui/formpdf2xml.h"
#include "corpus/ui/formpreformat.h"
#include "corpus/ui/formpreformattableur.h"
#include "corpus/ui/formxmlreader.h"
#include "extract/ui/formannotate.h"
#include "process/ui/clusteringdbview.h"
#include "process/ui/mainformprocess.h"
#include "viewer/ui/mainformviewer.h"
#include "viewer/ui/studyreportaction.h"

// Defined here, where every module window's header is included, so the unique_ptr members can
// delete complete types.
ModuleWindows::ModuleWindows() = default;
ModuleWindows::~ModuleWindows() = default;

// Each dashboard request signal gets a handler that makes its module window on the first request,
// keeps it in `windows` for later ones and passes the request on. The dashboard is the connection
// context, so the handlers end with it; `windows` is captured by reference and has to outlive the
// dashboard.
void connectModules(TFormProjet &dashboard, ModuleWindows &windows)
{
    QObject::connect(&dashboard, &TFormProjet::openTextConverterRequested, &dashboard,
                     [&dashboard, &windows](const QStringList &sourcePaths) {
                         // Without a working project the request is dropped and no window is made.
                         if (!dashboard.workingProject())
                             return;
                         if (!windows.textConverter) {
                             windows.textConverter = std::make_unique<TFormPreformat>();
                             // Connected only when the window is made, so a corpus written later
                             // refreshes the dashboard's XML corpora once, not once per request.
                             QObject::connect(windows.textConverter.get(), &TFormPreformat::corpusWritten, &dashboard,
                                              &TFormProjet::refreshXmlCorpora);
                         }
                         windows.textConverter->openSources(*dashboard.workingProject(), sourcePaths);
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
    // The corpus reader needs only the corpus path, so it opens with no working project.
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
                             // The two signals refresh different dashboard lists: extraction
                             // refreshes the corpora to annotate, annotation the annotated
                             // corpora.
                             windows.extract = std::make_unique<TFormAnnotate>();
                             // An extracted corpus joins the corpora to annotate, an annotated one the
                             // annotated corpora.
                             QObject::connect(windows.extract.get(), &TFormAnnotate::terminologyExtracted, &dashboard,
                                              [&dashboard] { dashboard.refreshAnnotableCorpora(); });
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
        // Nothing is connected back to the dashboard from this window.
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
        // The Viewer is shown, raised and activated here, so it comes to the front even when it
        // was already open.
        windows.viewer->show();
        windows.viewer->raise();
        windows.viewer->activateWindow();
    });
    QObject::connect(&dashboard, &TFormProjet::studyReportRequested, &dashboard, [&dashboard](const QString &dataSetPath) {
        if (!dashboard.workingProject())
            return;
        // The messages object lives to the end of the handler, past the report writing that uses
        // it.
        const auto messages = messageBoxMessages(&dashboard);
        const QString page = writeStudyReportFromWindow(&dashboard, *dashboard.workingProject(), dataSetPath, *messages);
        // An empty page means no report was written and nothing opens; otherwise the page opens in
        // the desktop's handler for local files.
        if (!page.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    });
}
