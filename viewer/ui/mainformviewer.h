// The Viewer's main form: the maps page (one radio button per period window, their
// arrangement, the map font), the trends page and the documents page with the query panel,
// over the open viewer data set that every Viewer window reads. It owns the period windows and
// the link and cluster-document windows they open, and takes the external quit request.
#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "viewer/viewerdataset.h"

class DocumentsPage;
class EvolutionPage;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLocalServer;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QueryPanel;
class TFormDocumentsCluster;
class TFormViewerChild;
class TFormViewerLienChamp;
class TFormViewerLienExterne;
class TProgressWindow;
class TrendsPage;
class UserMessages;

class TMainFormViewer : public QMainWindow
{
    Q_OBJECT

public:
    enum class Arrangement { Cascade = 0, Vertical = 1, Horizontal = 2, Hidden = 3 };

    // Messages go to `messages` when given, else to message boxes.
    explicit TMainFormViewer(QWidget *parent = nullptr, UserMessages *messages = nullptr);
    ~TMainFormViewer() override;

    // Replaces the whole Viewer state by the data set `dataSetFileName` (relative to the
    // project's folderClustering): one hidden period window and one radio button per period,
    // the trends and the documents pages.
    void openDataSet(const TProjet &project, const QString &dataSetFileName);
    // Frees the period windows, closes the link and document windows and empties the pages.
    void release();

    void arrangePeriodWindows(Arrangement arrangement);
    // Shows and raises the window of period `period` (0-based).
    void showPeriodWindow(int period);
    // Shows period `period` and selects the cluster holding `word`.
    bool showMapOfWord(int period, const QString &word);
    // The capture service: clipboard, "Graphic.png" in the project folder, flash "copié !".
    bool copyImage(const QImage &image);
    // The map-font dialog; the choice is stored and used by maps drawn afterwards.
    void chooseMapFont();
    // The open data set as one dynamic GEXF file beside its data set file; the path written.
    QString exportGexf();
    // The clusters table of the data set (CSV, xlsx or ods) written to `path`, or to the file
    // chosen in a dialog when it is empty; the path written, empty when none was.
    QString exportClustersTable(const QString &path = {});

    const TViewerDataSet &dataSet() const { return m_dataSet; }
    const TProjet &project() const { return m_project; }
    QList<TFormViewerChild *> periodWindows() const { return m_periodWindows; }
    QList<QRadioButton *> periodButtons() const { return m_periodButtons; }
    QTabWidget *pages() const { return m_pages; }
    TrendsPage *trendsPage() const { return m_trendsPage; }
    DocumentsPage *documentsPage() const { return m_documentsPage; }
    EvolutionPage *evolutionPage() const { return m_evolutionPage; }
    QueryPanel *queryPanel() const { return m_queryPanel; }
    TFormViewerLienExterne *externalLinksWindow();
    TFormViewerLienChamp *fieldLinksWindow();

    // The local socket that stands for the Viewer window, per user folder: a message with
    // code 2013 is answered 2013 and ends the application, any other is answered 0.
    static QString quitServerName();
    static constexpr quint32 kQuitCode = 2013;
    // What the quit request does (default: quit the application); for tests.
    void setQuitAction(std::function<void()> action);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createMapsPage();
    QWidget *createDocumentsArea();
    void connectPeriodWindow(TFormViewerChild *window);
    void addPeriodCard(const TViewerPeriod &period, int periodNumber);
    // The remembered size of a period window, or one where a map of 10 to 20 clusters reads.
    QSize periodWindowSize() const;
    void placePeriodWindow(TFormViewerChild *window, int periodNumber);
    void rememberPeriodWindowSize(const TFormViewerChild *window);
    void showAllMaps();
    void pageChanged();
    void showFieldStatistics(const TIdentifier &identifier, const QString &field, bool descriptorMode);
    void showExternalLinks(const TIdentifier &identifier);
    void showClusterDocuments(int period, int cluster);
    void writeSubCorpus(int period, int cluster);
    void offerPeriodsOfWord(const QString &word);
    void startQuitServer();
    void readLayoutSettings();
    void storeLayoutSettings();

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TProgressWindow *m_progressWindow = nullptr;   // while the data set's files are read
    bool m_loading = false;
    TProjet m_project;
    TViewerDataSet m_dataSet;
    TIniPosDim m_windowState;
    bool m_placed = false;

    QTabWidget *m_pages = nullptr;
    QLabel *m_dataSetLabel = nullptr;
    QGridLayout *m_periodCards = nullptr;
    QList<QWidget *> m_periodCardWidgets;
    QButtonGroup *m_periodGroup = nullptr;
    QRadioButton *m_allMaps = nullptr;
    QComboBox *m_arrangement = nullptr;
    QList<TFormViewerChild *> m_periodWindows;
    QList<QRadioButton *> m_periodButtons;

    TrendsPage *m_trendsPage = nullptr;
    DocumentsPage *m_documentsPage = nullptr;
    EvolutionPage *m_evolutionPage = nullptr;
    QueryPanel *m_queryPanel = nullptr;
    QSplitter *m_documentsArea = nullptr;

    TFormViewerLienExterne *m_externalLinks = nullptr;
    TFormViewerLienChamp *m_fieldLinks = nullptr;
    TFormDocumentsCluster *m_clusterDocuments = nullptr;

    QLocalServer *m_quitServer = nullptr;
    std::function<void()> m_quitAction;
};
