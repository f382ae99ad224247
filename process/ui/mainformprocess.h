// The Process window: from an annotated corpus chosen on the project dashboard and one of its
// index fields, the co-word analysis run with its thresholds, the progress of its stages and
// its logbook; the descriptors and pairs of the current indexation; the compilation of
// analysed corpora as the periods of a viewer data set; the graph export page.
#pragma once

#include <QList>
#include <QMainWindow>
#include <memory>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "corpus/xmldocvx.h"
#include "process/cowordtypes.h"
#include "process/processrun.h"

class DescowordsPanel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTableView;
class QTreeWidget;
class GraphExportPage;
class TProgres;
class UserMessages;

class TMainFormProcess : public QMainWindow
{
    Q_OBJECT
public:
    // The pages, in the order of the page control.
    enum Page { CorpusPage, AggregationPage, DescowordsPage, OutputPage, GraphPage, PageCount };
    // The four threshold sliders.
    enum Slider { MinOccurrences, MinCooccurrences, MinTerms, MaxTerms, SliderCount };

    // Reads the slider positions from the settings. Messages and questions go to `messages`
    // (message boxes over the window when none is given).
    explicit TMainFormProcess(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    // Writes the slider positions to the settings.
    ~TMainFormProcess() override;

    // Shows the window on a corpus of the project: checks and lists the corpus, its index
    // fields and the periods, and fills the descriptors and pairs of the current indexation.
    // False (with the message given) when the corpus cannot be used.
    bool openCorpus(const TProjet &project, const QString &corpusPath);

    // The "go" button: the co-word analysis of the current corpus and field. Returns the run's
    // code (0 when it went through).
    int run();
    // The compile button of the "sortie" page: the selected periods in list order.
    bool compileSelectedPeriods();
    // Moves the current period up (-1) or down (+1), keeping it selected.
    void movePeriod(int step);
    // Opens the project's Process logbook with the system's default application.
    void openLogbook();
    // The stability of the clusters of the analysed field, in a dialog of its own.
    void openStabilityDialog();
    // Shows one page and hides the tabs of the others.
    void showPage(Page page);

    void setMode(ProcessMode mode);
    ProcessMode mode() const { return m_mode; }
    // The settings the run would use now.
    ProcessSettings settings() const;
    // Chooses the index field (without its "index_" prefix); false when the corpus has none of that name.
    bool chooseField(const QString &field);
    QString field() const;
    QString indexation() const;
    const QString &corpusPath() const { return m_corpusPath; }

    // Controls that the tests and the program reach.
    QSlider *slider(Slider which) const { return m_sliders[which]; }
    // The new-maximum lists of the two occurrence sliders.
    QComboBox *maximumList(Slider which) const;
    QCheckBox *matrixBox() const { return m_matrix; }
    QPushButton *goButton() const { return m_go; }
    QPushButton *compileButton() const { return m_compile; }
    QListWidget *fieldList() const { return m_fields; }
    QListWidget *periodList() const { return m_periods; }
    QTableView *corpusGrid() const { return m_corpusGrid; }
    QTableView *descriptorGrid() const;
    QTableView *pairGrid() const;
    DescowordsPanel *descowordsPanel() const { return m_descowords; }
    QTabWidget *pages() const { return m_pages; }
    QTreeWidget *menuTree() const { return m_menu; }
    TProgres *runProgress() const { return m_runProgress; }
    TProgres *outputProgress() const { return m_outputProgress; }
    GraphExportPage *graphPage() const { return m_graphPage; }
    // The four status bar panels: file, field, mode, clusters.
    QString statusPanel(int index) const;
    // Whether a slider's row shows in the current mode.
    bool sliderShown(Slider which) const;

signals:
    // A run or a compilation wrote result files (the dashboard lists them again).
    void resultsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createCorpusPage();
    QWidget *createAggregationPage();
    QWidget *createDescowordsPage();
    QWidget *createOutputPage();
    QWidget *createGraphPage();
    void addSliderRow(QGridLayout *grid, Slider which, const char *labelName, const char *hint);
    void createMenuTree();
    void createStatusBar();
    void readSettings();
    void writeSettings();

    void sliderMoved(Slider which, int value);
    void maximumChosen(Slider which, int index);
    void updateModeView();
    void fieldChanged();
    bool showCorpus(const QString &corpusPath);
    void fillPeriodList();
    void fillDescowords();
    void setBusy(bool busy);
    // Calls `read` on a worker thread and returns its result, the window busy with the wait
    // cursor meanwhile: a large corpus or analysis takes a second to read.
    template <typename Read>
    auto readOffThread(Read read) -> decltype(read());
    QStringList selectedPeriods() const;

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;

    TProjet m_project;
    QString m_corpusPath;
    int m_documentCount = 0;
    ProcessMode m_mode = ProcessMode::Auto;

    QTreeWidget *m_menu = nullptr;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_fields = nullptr;
    QTableView *m_corpusGrid = nullptr;
    QRadioButton *m_modeButtons[3] = {};
    QSlider *m_sliders[SliderCount] = {};
    QList<QWidget *> m_sliderRows[SliderCount];   // caption, slider, value and, for occurrences, the maximum list
    QGroupBox *m_thresholds = nullptr;
    QLabel *m_sliderValues[SliderCount] = {};
    QComboBox *m_maximumLists[2] = {};
    QCheckBox *m_matrix = nullptr;
    QPushButton *m_go = nullptr;
    TProgres *m_runProgress = nullptr;
    DescowordsPanel *m_descowords = nullptr;
    QListWidget *m_periods = nullptr;
    QPushButton *m_compile = nullptr;
    TProgres *m_outputProgress = nullptr;
    GraphExportPage *m_graphPage = nullptr;
    QLabel *m_statusPanels[4] = {};
};
