// The window of one period: the strategic diagram on the left, the internal-link maps of the
// selected and the previously selected cluster on the right, with the map toggles, the link
// threshold, the term choice and the copy and help buttons. What it opens elsewhere (link
// views, documents, trends) it asks for through its signals.
#pragma once

#include <QStringList>
#include <memory>
#include <QWidget>

#include "viewer/strategicmap.h"

class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QSplitter;
class QToolBar;
class QToolButton;
class StrategicDiagramView;
class InternalMapView;

class TFormViewerChild : public QWidget
{
    Q_OBJECT

public:
    // `period` must outlive the window; `indexFields` are the data set's "index_" fields,
    // offered as "statistiques" entries.
    TFormViewerChild(const TViewerPeriod &period, int periodNumber, const QStringList &indexFields,
                     QWidget *parent = nullptr);

    // Builds the term choice and the status bar and draws the diagram. False when the period
    // has no cluster (the window then stays empty).
    bool load();

    int periodNumber() const { return m_periodNumber; }
    const TViewerPeriod &period() const { return m_period; }

    // Draws the links of `cluster` and shows it in the upper map; a different cluster moves
    // the previous selection to the lower map.
    void selectCluster(int cluster);
    // Selects the cluster holding the descriptor `word` (shown form); false when none does.
    bool selectWord(const QString &word);
    int selectedCluster() const;
    int previousCluster() const;

    void setMapFont(const QFont &font, const QColor &colour);
    // The pictures as they are copied ("Tavirene" written at the bottom right).
    QImage diagramCopy() const;
    QImage mapCopy() const;

    StrategicDiagramView *diagram() const { return m_diagram; }
    InternalMapView *upperMap() const { return m_upperMap; }
    InternalMapView *lowerMap() const { return m_lowerMap; }
    QSlider *thresholdSlider() const { return m_threshold; }
    QComboBox *termChoice() const { return m_termChoice; }
    QStringList statusTexts() const;

    // The popups of a cluster label of the diagram and of a descriptor label of a map.
    std::unique_ptr<QMenu> clusterMenu(const TIdentifier &identifier);
    std::unique_ptr<QMenu> descriptorMenu(const TIdentifier &identifier);

signals:
    void copyImageRequested(const QImage &image);
    void showOtherMapsRequested(TFormViewerChild *window);
    void subCorpusRequested(int period, int cluster);
    void clusterDocumentsRequested(int period, int cluster);
    // A "statistiques" entry: for a cluster label `descriptorMode` is false.
    void fieldStatisticsRequested(const TIdentifier &identifier, const QString &field, bool descriptorMode);
    void externalLinksRequested(const TIdentifier &identifier);
    void trajectoryRequested(const QString &word);
    void markForDocumentsRequested(const QString &word);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createDiagramPanel();
    QWidget *createMapsPanel();
    QToolButton *addToggle(QToolBar *tools, const QString &name, const QString &caption, const QString &hint);
    QToolButton *addButton(QToolBar *tools, const QString &name, const QString &caption, const QString &hint);
    void redrawDiagram();
    void redrawInternalMaps();
    void addStatisticsEntries(QMenu &menu, const TIdentifier &identifier, bool descriptorMode);

    const TViewerPeriod &m_period;
    int m_periodNumber;
    QStringList m_indexFields;
    int m_previous = 0;

    StrategicDiagramView *m_diagram = nullptr;
    InternalMapView *m_upperMap = nullptr;
    InternalMapView *m_lowerMap = nullptr;
    QComboBox *m_termChoice = nullptr;
    QToolButton *m_overlap = nullptr;
    QToolButton *m_strengths = nullptr;
    QToolButton *m_quadrants = nullptr;
    QToolButton *m_fadeUnstable = nullptr;
    QToolButton *m_plain = nullptr;
    QToolButton *m_publication = nullptr;
    QSlider *m_threshold = nullptr;
    QLabel *m_thresholdValue = nullptr;
    QList<QLabel *> m_status;
    QSplitter *m_splitter = nullptr;
    bool m_userSplit = false;
};
