// The project dashboard: fills the main shell. Its first page picks, creates, edits, deletes,
// exports and imports projects; the chosen project becomes the working project, and the
// second page shows its state stage by stage (comment and notes, sources, corpus XML files,
// corpora ready for annotation, annotated corpora, results), each list opening the module
// that handles the next stage. The third page holds the preferences.
//
// The module windows live in other libraries: the dashboard asks for them through signals,
// which the program connects. A request nobody listens to tells the user that the module's
// window is not part of this version and which tavirene-batch command does the work.
#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/dashboard.h"
#include "app/projet.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFormAnalyseCorpus;
class TFormLogViewer;
class TFormMain;
class TFormPreferences;
class TFormSplashSkin;
class UserMessages;

class TFormProjet : public QWidget
{
    Q_OBJECT
public:
    // The file lists of the state page.
    enum FileList { TextSources, SpreadsheetSources, PdfSources, XmlCorpora, AnnotableCorpora, AnnotatedCorpora,
                    ViewerDataSets, GraphFiles, FileListCount };
    // Extract module modes.
    static constexpr int extractionMode = 0;
    static constexpr int annotationMode = 1;

    // With a shell, the dashboard fills its client area and gives it the main menu. Messages
    // and questions go to `messages` (message boxes when none is given).
    explicit TFormProjet(TFormMain *shell = nullptr, UserMessages *messages = nullptr, QWidget *parent = nullptr);
    // Stores the widths of the project list's columns.
    ~TFormProjet() override;

    // Selection page.
    void reloadProjects();
    bool selectProject(const QString &name);
    std::optional<TProjet> selectedProject() const;
    // Makes the selected project the working project and shows its state page.
    void workOnSelectedProject();
    // Selects the project of that name and works on it; false when there is none.
    bool workOnProject(const QString &name);
    // The last-project button: works on the project named by the setting "dernier".
    void openLastProject();
    // A click on a header of the project list.
    void sortProjects(int column);
    void deleteSelectedProject();
    void editSelectedProject();
    void createProject();
    void exportSelectedProject(const QString &archiveName);
    void importArchive(const QString &archivePath, const QString &destination);
    const std::optional<TProjet> &workingProject() const { return m_working; }

    // State page. The modules call these when they have written files, so that every list
    // follows what the engines wrote. The XML corpora come with the two lists drawn from them.
    void refreshSources();
    void refreshXmlCorpora();
    void refreshAnnotableCorpora();
    void refreshAnnotatedCorpora();
    void refreshResults();
    // Copies the files into the working project's CorpusSource folder, replacing files of the
    // same name, and lists the sources again.
    void importSources(const QStringList &files);
    void saveNotes();
    void writeNotesToPdf();
    // Shows a logbook of the working project's Log folder in the log viewer.
    void showLogbook(const QString &fileName);
    // What a double click on an entry of a list does.
    void activateEntry(FileList list, const QString &fileName);
    // Opens a viewer data set in the Viewer (or says how to do without it).
    void openViewer(const QString &dataSetPath);
    void writeStudyReport(const QString &dataSetPath);
    // The path of a file of a list: its folder followed by the file name.
    QString entryPath(FileList list, const QString &fileName) const;

    // Controls that the tests and the program reach.
    QTreeWidget *projectList() const { return m_projectList; }
    QTreeWidget *fileList(FileList list) const { return m_fileLists[list]; }
    QTabWidget *pages() const { return m_pages; }
    QTabWidget *statePages() const { return m_statePages; }
    QWidget *selectionPage() const { return m_selectionPage; }
    QWidget *statePage() const { return m_statePage; }
    QPushButton *lastProjectButton() const { return m_lastProjectButton; }
    QLabel *workingProjectLabel() const { return m_workingLabel; }
    QPlainTextEdit *commentEdit() const { return m_comment; }
    QPlainTextEdit *notesEdit() const { return m_notes; }
    QPushButton *saveNotesButton() const { return m_saveNotes; }
    QMenu *mainMenu() const { return m_mainMenu; }
    TFormLogViewer *logViewer();
    TFormAnalyseCorpus *corpusSummary();

signals:
    void workingProjectChanged(const TProjet &project);
    void openTextConverterRequested(const QStringList &sourcePaths);
    void openSpreadsheetConverterRequested(const QString &sourcePath);
    void openPdfConverterRequested(const QStringList &sourcePaths);
    void openExtractRequested(const QString &corpusPath, int mode);
    void openProcessRequested(const QString &corpusPath);
    void openCorpusReaderRequested(const QString &corpusPath);
    void openClusteringDatabaseRequested();
    void openViewerRequested(const QString &dataSetPath);
    void studyReportRequested(const QString &dataSetPath);

protected:
    // F1 shows the help topic of the page on show, as its help icon does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *createSelectionPage();
    QWidget *createStatePage();
    QWidget *createNotesPage();
    QWidget *createSourcesPage();
    QWidget *createXmlPage();
    QWidget *createAnnotablePage();
    QWidget *createAnnotatedPage();
    QWidget *createResultsPage();
    QWidget *createPreferencesPage();
    void createMainMenu();
    // The file dialogs of the export and import buttons.
    void chooseExportArchive();
    void chooseImportArchive();
    QTreeWidget *createFileList(FileList list, const QString &countHeader = QString());
    // The icons over a list: open `folder` of the working project, refresh, show `logbook`,
    // then `extra` and the help icon; a missing folder, refresh or logbook leaves its icon out.
    QWidget *pageToolBar(QString TProjet::*folder, void (TFormProjet::*refresh)(), const QString &logbook, int helpTopic,
                         QWidget *extra = nullptr);
    void addContextEntry(FileList list, const char *name, std::function<void(const QStringList &files)> action);

    void fillProjectList();
    void selectionChanged();
    void showStatePage(bool visible);
    void setPreferencesVisible(bool visible, int tab);
    void fillFileList(FileList list, const QList<FileEntry> &entries);
    void fillDerivedLists(const QList<FileEntry> &xmlCorpora);
    void refreshGuarded(const std::function<void()> &refresh);
    QStringList selectedFiles(FileList list) const;
    QString folderOf(FileList list) const;
    void openFolder(const QString &folder);
    void openWithApplication(const QString &path);
    void openConverter(FileList list, const QStringList &files);
    void openExtract(const QString &corpusPath, int mode);
    void openProcess(const QString &corpusPath);
    void openCorpusReader(const QString &corpusPath);
    void openClusteringDatabase();
    // A module window nobody provides: where the work can be done instead.
    void moduleUnavailable(const QString &module, const QString &command);
    template <typename Signal>
    bool isListened(Signal signal) const;
    void updateLastProjectButton();
    void inform(const QString &text);
    void warn(const QString &text);
    void fail(const QString &text);
    bool ask(const QString &question);
    QString languageName(const QString &langue) const;

    TFormMain *m_shell;
    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    QList<TProjet> m_projects;
    bool m_sortAscending = true;
    std::optional<TProjet> m_working;

    QTabWidget *m_pages = nullptr;
    QWidget *m_selectionPage = nullptr;
    QWidget *m_statePage = nullptr;
    QWidget *m_preferencesPage = nullptr;
    QTabWidget *m_preferencesTabs = nullptr;
    QTabWidget *m_statePages = nullptr;
    QTreeWidget *m_projectList = nullptr;
    QLabel *m_workingLabel = nullptr;
    QLabel *m_languageLabel = nullptr;
    QPushButton *m_workButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_lastProjectButton = nullptr;
    QProgressBar *m_archiveProgress = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_saveNotes = nullptr;
    QTreeWidget *m_fileLists[FileListCount] = {};
    QMenu *m_mainMenu = nullptr;
    TFormAnalyseCorpus *m_corpusSummary = nullptr;
    TFormSplashSkin *m_about = nullptr;
};
