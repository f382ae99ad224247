// The Extract module window: opened by the dashboard on a corpus in terminology mode
// (choose a field, extract the candidates, build the lexicons in the workbench, look at the
// documents behind a group) or in annotation mode (annotate the corpus, see the result). Its
// navigation tree leads to the pages; long operations show their steps in the progress window.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "extract/annotation.h"
#include "extract/extraction.h"

class QButtonGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDocumentView;
class TProgres;
class TProgressWindow;
class TWorkbenchPage;
class UserMessages;
enum class TShownLexicon;

class TFormAnnotate : public QMainWindow
{
    Q_OBJECT
public:
    enum Mode { TerminologyMode = 0, AnnotationMode = 1 };
    // The pages, one visible at a time.
    enum Page { NoPage = -1, FieldsPage, ExtractionPage, CorpusPage, WorkbenchPage, DocumentsPage, ResultPage };
    // The numbers of the navigation tree: the groups 0, 7 and 13 and their items.
    enum NavItem {
        NavExtractGroup = 0, NavChooseField, NavExtract, NavLanguageLexicon, NavStopWords1, NavStopWords2,
        NavExtractLogbook, NavBuildGroup, NavStartWorkbench, NavCorpus, NavWorkbench, NavDocuments,
        NavBuildLogbook, NavAnnotateGroup, NavStartAnnotation, NavResult, NavExport, NavAnnotationLogbook,
        NavItemCount
    };

    // Messages and questions go to `messages` (message boxes over the window when none is given).
    explicit TFormAnnotate(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    // Writes the extraction thresholds and the workbench settings.
    ~TFormAnnotate() override;

    // Opens the window on a corpus of the project in one mode (0 terminology, 1 annotation),
    // replacing the corpus and the mode it had; shows it. Nothing happens without a project,
    // nor when the user keeps unsaved workbench changes on screen (Cancel): false then.
    bool openCorpus(const TProjet &project, const QString &corpusPath, int mode);

    Mode mode() const { return m_mode; }
    const QString &corpusPath() const { return m_corpusPath; }
    const TProjet &project() const { return m_project; }

    void showPage(Page page);
    Page currentPage() const;
    // Runs what a click on the navigation item does; an item that would drop unsaved workbench
    // changes asks first. The tree then shows the item of the page on show.
    void activateNavItem(NavItem number);
    QTreeWidgetItem *navItem(NavItem number) const;
    bool isNavItemShown(NavItem number) const;
    // The help topic of the page shown (the window's own when none).
    int helpTopic() const;
    // The three panels of the status line: project, corpus, folder.
    QString statusPanel(int index) const;

    // The field page: chooses the working field; false when the corpus has none of that name.
    bool chooseField(const QString &field);
    QString workingField() const;
    // The extraction page's settings as a run would take them.
    TExtractionSettings extractionSettings() const;
    void setExtractionSettings(const TExtractionSettings &settings);
    // The extraction command ("extraire la terminologie"); returns the engine's code (0 when done).
    int runExtraction();

    // The workbench on the current corpus ("Démarrer" of the group "Construire la terminologie").
    bool openWorkbench();
    TWorkbenchPage *workbench() const { return m_workbench; }
    // Looks up the documents holding the group and shows the first (from the workbench).
    void showDocumentsOf(const TGroupe &group);
    TDocumentView *documentView() const { return m_documentView; }

    // The annotation command ("Démarrer" of the group "Annoter un corpus"). The field is asked
    // in the field selection dialog unless a chooser was set.
    TAnnotationOutcome runAnnotation();
    void setAnnotationFieldChooser(TAnnotationFieldChooser chooser) { m_fieldChooser = std::move(chooser); }
    QTableWidget *resultGrid() const { return m_resultGrid; }
    QString resultTitle() const;
    QTableWidget *fieldsGrid() const { return m_fieldsGrid; }
    QTableWidget *corpusGrid() const { return m_corpusGrid; }

    TProgres *progress() const { return m_progress; }
    TProgressWindow *progressWindow() const { return m_progressWindow; }
    QTreeWidget *navigation() const { return m_nav; }

signals:
    // An extraction wrote the corpus's image file: the corpus can now be annotated.
    void terminologyExtracted(const QString &corpusPath);
    // An annotation rewrote the corpus: the dashboard lists its files again.
    void corpusAnnotated(const QString &corpusPath);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createNavigation();
    QWidget *createFieldsPage();
    QWidget *createExtractionPage();
    QWidget *createCorpusPage();
    QWidget *createDocumentsPage();
    QWidget *createResultPage();
    void runNavItem(NavItem number);
    static bool leavesWorkbench(NavItem number);
    // Offers unsaved workbench changes for saving; false when the user stays (Cancel). Dropped
    // changes close the workbench, whose items then leave the tree.
    bool offerWorkbenchSave();
    void showWorkbenchItems(bool shown);
    void selectNavItemOfPage();
    void setNavItemShown(NavItem number, bool shown);
    void readCorpusFields();
    bool hasImageFile() const;
    QString retrievalField();
    void openLogbook(const QString &fileName);
    void showLexicon(TShownLexicon which);
    void exportAsTable();
    void startProgress(const QString &title);
    void endProgress();
    // Empties the workbench's in-memory traces: document holder, found documents, image.
    void releaseCorpus();
    void storeSettings();

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    std::unique_ptr<UserMessages> m_frontMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;

    TProjet m_project;
    QString m_corpusPath;
    Mode m_mode = TerminologyMode;
    QStringList m_fields;
    int m_documentCount = 0;
    TAnnotationFieldChooser m_fieldChooser;

    QTreeWidget *m_nav = nullptr;
    QTreeWidgetItem *m_navItems[NavItemCount] = {};
    QLabel *m_corpusLabel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_noPageHint = nullptr;
    QLabel *m_statusPanels[3] = {};

    // Field page
    QLabel *m_fieldsTitle = nullptr;
    QWidget *m_fieldChoice = nullptr;
    QButtonGroup *m_fieldButtons = nullptr;
    QTableWidget *m_fieldsGrid = nullptr;
    // Extraction page
    QLabel *m_extractionField = nullptr;
    QCheckBox *m_unitermes = nullptr;
    QCheckBox *m_stopWords = nullptr;
    QCheckBox *m_digits = nullptr;
    QCheckBox *m_properNouns = nullptr;
    QButtonGroup *m_verbs = nullptr;
    QSpinBox *m_thresholds[4] = {};
    QPushButton *m_extractButton = nullptr;
    // Corpus and result pages
    QTableWidget *m_corpusGrid = nullptr;
    QTableWidget *m_resultGrid = nullptr;
    QLabel *m_resultTitle = nullptr;

    TWorkbenchPage *m_workbench = nullptr;
    TDocumentView *m_documentView = nullptr;

    TProgressWindow *m_progressWindow = nullptr;
    TProgres *m_progress = nullptr;
};
