/*
 * Builds one period's window as a horizontal splitter with two panels and a four-label status bar.
 * The left panel holds the term choice, the diagram toggles and the copy, save and help buttons
 * above the strategic diagram; the right panel holds the threshold slider above the upper and
 * lower internal maps. The toggles and the slider hold the shared drawing state: redrawDiagram and
 * redrawInternalMaps read it again on each call rather than keeping a copy. The diagram's options
 * hold the selected cluster and m_previous holds the one before it, so load() must reset both
 * before selectCluster and selectWord move clusters between the two maps. The popup menus only
 * emit signals, leaving the other views to the receiver.
 */
#include "viewer/ui/viewerchild.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/ui/helpclient.h"
#include "app/vxglobal.h"
#include "viewer/fieldlinks.h"
#include "viewer/ui/figuresave.h"
#include "viewer/ui/mapviews.h"
#include "viewer/viewersettings.h"

namespace {

// Used both as the window's own help topic and by the diagram panel's "?" button; the maps panel's
// "?" uses the topic below.
constexpr int kDiagramHelpTopic = 113;
constexpr int kInternalMapHelpTopic = 124;

// A row of tools that folds what does not fit into its extension menu, so that a narrow
// period window keeps its maps.
QToolBar *toolRow()
{
    auto *row = new QToolBar;
    row->setIconSize(QSize(16, 16));
    // Buttons show only their translated caption, so the icon size matters only for the row's
    // height.
    row->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return row;
}

QWidget *stretch()
{
    // Expanding horizontally, it pushes every widget added after it to the right end of the row.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

} // namespace

// Qt::Window makes this a top-level window even when it has a parent; m_period is kept by
// reference, not copied.
TFormViewerChild::TFormViewerChild(const TViewerPeriod &period, int periodNumber, const QStringList &indexFields,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), m_period(period), m_periodNumber(periodNumber), m_indexFields(indexFields)
{
    setObjectName(QStringLiteral("TFormViewerChild"));
    setHelpTopic(this, kDiagramHelpTopic);
    setWindowTitle(translateFormat(QStringLiteral("Diagramme stratégique %s / %s"), period.fieldName, period.corpusName));

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(createDiagramPanel());
    m_splitter->addWidget(createMapsPanel());
    // After the first manual drag, resizeEvent stops forcing the half-and-half split.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_userSplit = true; });

    auto *status = new QStatusBar;
    status->setSizeGripEnabled(true);
    // Only the fourth label gets stretch 1, so it takes the leftover width; load() fills them in
    // order with the cluster count, term count, field and corpus.
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("status%1").arg(i));
        m_status << panel;
        status->addWidget(panel, i == 3 ? 1 : 0);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(status);

    // This must come after both panels exist, because setMapFont reaches all three canvases.
    const ViewerFont font = readMapFont();
    setMapFont(font.font, font.colour);
}

QToolButton *TFormViewerChild::addButton(QToolBar *tools, const QString &name, const QString &caption,
                                         const QString &hint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(translateText(caption));
    button->setToolTip(translateText(hint));
    button->setAutoRaise(true);
    tools->addWidget(button);
    return button;
}

QToolButton *TFormViewerChild::addToggle(QToolBar *tools, const QString &name, const QString &caption,
                                         const QString &hint)
{
    QToolButton *toggle = addButton(tools, name, caption, hint);
    toggle->setCheckable(true);
    // The comparison runs when the button is toggled, so m_plain and m_publication being
    // unassigned when earlier toggles are connected does no harm. The buttons start unchecked and
    // nothing checks them during construction, so redrawDiagram, which also reads m_threshold,
    // cannot run before the maps panel exists.
    connect(toggle, &QToolButton::toggled, this, [this, toggle] {
        redrawDiagram();
        // redrawInternalMaps reads only the background and publication toggles and the threshold,
        // so the other toggles change the diagram alone.
        if (toggle == m_plain || toggle == m_publication)
            redrawInternalMaps();
    });
    return toggle;
}

QWidget *TFormViewerChild::createDiagramPanel()
{
    auto *panel = new QWidget;
    auto *tools = toolRow();
    m_termChoice = new QComboBox;
    m_termChoice->setObjectName(QStringLiteral("termChoice"));
    // Editable so a word can be typed; NoInsert keeps typed text out of the list. selectWord trims
    // the text and does nothing when no cluster holds it.
    m_termChoice->setEditable(true);
    m_termChoice->setInsertPolicy(QComboBox::NoInsert);
    m_termChoice->setMinimumContentsLength(12);
    m_termChoice->setToolTip(translateText(QStringLiteral("choisir un terme pour afficher son cluster")));
    connect(m_termChoice, &QComboBox::textActivated, this, [this](const QString &word) { selectWord(word); });
    tools->addWidget(m_termChoice);
    m_overlap = addToggle(tools, QStringLiteral("overlap"), QStringLiteral("Recouvrement"),
                          QStringLiteral("recouvrement des descripteurs"));
    m_strengths = addToggle(tools, QStringLiteral("strengths"), QStringLiteral("Force"),
                            QStringLiteral("montrer la force des liens"));
    m_quadrants = addToggle(tools, QStringLiteral("quadrants"), QStringLiteral("Quadrants"),
                            QStringLiteral("coloration des quadrants"));
    m_plain = addToggle(tools, QStringLiteral("plainBackground"), QStringLiteral("Fond"),
                        QStringLiteral("fond coloré ou blanc"));
    m_publication = addToggle(tools, QStringLiteral("publicationStyle"), QStringLiteral("Publication"),
                              QStringLiteral("style publication : fond blanc, disques proportionnels aux documents, "
                                             "couleur du quadrant, légende"));
    m_fadeUnstable = addToggle(tools, QStringLiteral("fadeUnstable"), QStringLiteral("Stabilité"),
                               QStringLiteral("estomper les clusters qui se reforment dans moins de la moitié des tirages"));
    // Only a measured period can say which clusters are unstable.
    m_fadeUnstable->setEnabled(!m_period.reformedShares.empty());
    tools->addWidget(stretch());
    connect(addButton(tools, QStringLiteral("otherMaps"), QStringLiteral("Autres cartes"),
                      QStringLiteral("réafficher les autres cartes")),
            &QToolButton::clicked, this, [this] { emit showOtherMapsRequested(this); });
    connect(addButton(tools, QStringLiteral("copyDiagram"), QStringLiteral("Copier"),
                      QStringLiteral("copier diagramme dans presse-papiers")),
            &QToolButton::clicked, this, [this] { emit copyImageRequested(diagramCopy()); });
    connect(addButton(tools, QStringLiteral("saveDiagram"), QStringLiteral("Enregistrer"),
                      QStringLiteral("enregistrer le diagramme en PNG, SVG ou PDF")),
            &QToolButton::clicked, this, [this] {
                // The window title becomes the figure's caption; the file name is built from
                // corpus and field, e.g. "diagramme-A-B".
                saveFigureFromWindow(this, m_diagram->figure(windowTitle()),
                                     QStringLiteral("diagramme-%1-%2").arg(m_period.corpusName, m_period.fieldName));
            });
    connect(addButton(tools, QStringLiteral("diagramHelp"), QStringLiteral("?"), QStringLiteral("Aide")),
            &QToolButton::clicked, this, [this] { showHelpTopic(kDiagramHelpTopic, this); });

    m_diagram = new StrategicDiagramView(m_period, m_periodNumber);
    m_diagram->setObjectName(QStringLiteral("diagram"));
    // Clusters are numbered from 1, so label index i selects cluster i + 1 (label 2 selects
    // cluster 3).
    connect(m_diagram, &MapCanvas::labelClicked, this, [this](int label) { selectCluster(label + 1); });
    connect(m_diagram, &MapCanvas::labelMenuRequested, this,
            [this](int label, QPoint at) { clusterMenu(m_diagram->labels()[label].identifier)->exec(at); });

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_diagram, 1);
    return panel;
}

QWidget *TFormViewerChild::createMapsPanel()
{
    auto *panel = new QWidget;
    auto *tools = toolRow();
    auto *thresholdLabel = new QLabel(translateText(QStringLiteral("Seuil")));
    thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    tools->addWidget(thresholdLabel);
    m_threshold = new QSlider(Qt::Horizontal);
    m_threshold->setObjectName(QStringLiteral("threshold"));
    // The threshold runs from 0 to 1000 and moves by 100 per key or page step, with a tick every
    // 50. It starts at 1, matching the label text below.
    m_threshold->setRange(0, 1000);
    m_threshold->setSingleStep(100);
    m_threshold->setPageStep(100);
    m_threshold->setTickInterval(50);
    m_threshold->setTickPosition(QSlider::TicksBelow);
    m_threshold->setValue(1);
    m_threshold->setMinimumWidth(100);
    m_threshold->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_thresholdValue = new QLabel(QStringLiteral("1"));
    m_thresholdValue->setObjectName(QStringLiteral("thresholdValue"));
    // Wide enough for four digits, so showing "1000" does not push the slider.
    m_thresholdValue->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000")));
    // A new value redraws only the two maps; the diagram picks up the threshold at its next
    // redrawDiagram.
    connect(m_threshold, &QSlider::valueChanged, this, [this](int value) {
        m_thresholdValue->setText(formatText(QStringLiteral("%d"), {value}));
        redrawInternalMaps();
    });
    tools->addWidget(m_threshold);
    tools->addWidget(m_thresholdValue);
    connect(addButton(tools, QStringLiteral("copyMap"), QStringLiteral("Copier"),
                      QStringLiteral("copier carte dans presse-papiers")),
            &QToolButton::clicked, this, [this] { emit copyImageRequested(mapCopy()); });
    connect(addButton(tools, QStringLiteral("saveMap"), QStringLiteral("Enregistrer"),
                      QStringLiteral("enregistrer la carte en PNG, SVG ou PDF")),
            &QToolButton::clicked, this, [this] {
                // The upper map's cluster name serves both as the figure's title and as the file
                // name suffix.
                const QString name = m_period.clusterName(m_upperMap->cluster());
                saveFigureFromWindow(this, m_upperMap->figure(translateFormat(QStringLiteral("Liens internes de %s"), name)),
                                     QStringLiteral("liens-internes-%1").arg(name));
            });
    connect(addButton(tools, QStringLiteral("mapHelp"), QStringLiteral("?"), QStringLiteral("Aide")),
            &QToolButton::clicked, this, [this] { showHelpTopic(kInternalMapHelpTopic, this); });

    m_upperMap = new InternalMapView(m_period, m_periodNumber, InternalMapLook::Upper);
    m_upperMap->setObjectName(QStringLiteral("upperMap"));
    m_lowerMap = new InternalMapView(m_period, m_periodNumber, InternalMapLook::Lower);
    m_lowerMap->setObjectName(QStringLiteral("lowerMap"));
    for (InternalMapView *map : {m_upperMap, m_lowerMap}) {
        // A click on empty background only redraws that map.
        connect(map, &MapCanvas::backgroundClicked, map, &MapCanvas::redraw);
        connect(map, &MapCanvas::labelMenuRequested, this,
                [this, map](int label, QPoint at) { descriptorMenu(map->labels()[label].identifier)->exec(at); });
    }

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(tools);
    layout->addWidget(m_upperMap, 1);
    layout->addWidget(m_lowerMap, 1);
    return panel;
}

void TFormViewerChild::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The maps take the right half until the user moves the divider.
    if (!m_userSplit) {
        // Odd widths give the extra pixel to the maps: a width of 901 gives sizes 450 and 451.
        const int half = m_splitter->width() / 2;
        m_splitter->setSizes({half, m_splitter->width() - half});
    }
}

bool TFormViewerChild::load()
{
    // Zero means no selection for both the previous and the selected cluster, which is why
    // selectCluster accepts only 1 and above.
    m_previous = 0;
    m_diagram->options().selectedCluster = 0;
    m_termChoice->clear();
    m_termChoice->addItems(m_period.sortedWords);
    // Index -1 leaves the choice showing no word until the user picks one.
    m_termChoice->setCurrentIndex(-1);
    m_status[0]->setText(translateFormat(QStringLiteral("%d clusters"), m_period.clusterCount()));
    m_status[1]->setText(translateFormat(QStringLiteral("%d termes"), m_period.descriptorCount()));
    m_status[2]->setText(translateFormat(QStringLiteral("Champ \"%s\""), m_period.fieldName));
    m_status[3]->setText(translateFormat(QStringLiteral("Corpus \"%s\""), m_period.corpusName));
    m_upperMap->setCluster(0);
    m_lowerMap->setCluster(0);
    redrawDiagram();
    // The diagram is drawn even when this returns false.
    return m_period.clustersLoaded && m_period.clusterCount() > 0;
}

void TFormViewerChild::selectCluster(int cluster)
{
    // Out-of-range numbers are ignored without redrawing.
    if (cluster < 1 || cluster > m_period.clusterCount())
        return;
    const int current = selectedCluster();
    // Selecting 3 and then 5 puts 5 in the upper map and 3 in the lower one. Selecting 5 again
    // leaves both maps and m_previous alone and only redraws the diagram. On the first selection
    // the lower map gets 0.
    if (cluster != current) {
        m_previous = current;
        m_lowerMap->setCluster(m_previous);
        m_upperMap->setCluster(cluster);
    }
    m_diagram->options().selectedCluster = cluster;
    redrawDiagram();
}

bool TFormViewerChild::selectWord(const QString &word)
{
    // A result of zero or less counts as no cluster, so the selection stays unchanged.
    const int cluster = m_period.clusterOfDescriptor(m_period.findDescriptor(word.trimmed()));
    if (cluster <= 0)
        return false;
    selectCluster(cluster);
    return true;
}

int TFormViewerChild::selectedCluster() const
{
    return m_diagram->options().selectedCluster;
}

int TFormViewerChild::previousCluster() const
{
    return m_previous;
}

void TFormViewerChild::setMapFont(const QFont &font, const QColor &colour)
{
    for (MapCanvas *canvas : std::initializer_list<MapCanvas *>{m_diagram, m_upperMap, m_lowerMap})
        canvas->setMapFont(font, colour);
}

QImage TFormViewerChild::diagramCopy() const
{
    return m_diagram->signedPicture();
}

QImage TFormViewerChild::mapCopy() const
{
    return m_upperMap->signedPicture();
}

QStringList TFormViewerChild::statusTexts() const
{
    QStringList texts;
    for (const QLabel *panel : m_status)
        texts << panel->text();
    return texts;
}

void TFormViewerChild::redrawDiagram()
{
    // The options are changed in place; selectedCluster is not touched here, so a redraw keeps the
    // current selection.
    StrategicMapOptions &options = m_diagram->options();
    options.allowOverlap = m_overlap->isChecked();
    options.showStrengths = m_strengths->isChecked();
    options.colourQuadrants = m_quadrants->isChecked();
    options.fadeUnstable = m_fadeUnstable->isChecked();
    // The diagram and both maps share the single threshold slider.
    options.threshold = m_threshold->value();
    m_diagram->setPlainBackground(m_plain->isChecked());
    m_diagram->setPublicationStyle(m_publication->isChecked());
    m_diagram->redraw();
}

void TFormViewerChild::redrawInternalMaps()
{
    // Both maps get the same settings, so the previous cluster is drawn in the same style as the
    // current one.
    for (InternalMapView *map : {m_upperMap, m_lowerMap}) {
        map->setThreshold(m_threshold->value());
        map->setPlainBackground(m_plain->isChecked());
        map->setPublicationStyle(m_publication->isChecked());
        map->redraw();
    }
}

void TFormViewerChild::addStatisticsEntries(QMenu &menu, const TIdentifier &identifier, bool descriptorMode)
{
    menu.addSeparator();
    // Each action captures its own field by value, so each emits its own field; cluster menus pass
    // false and descriptor menus true.
    for (const QString &field : m_indexFields)
        menu.addAction(translateFormat(QStringLiteral("statistiques \"%s\""), shownFieldName(field)), this,
                       [this, identifier, field, descriptorMode] {
                           emit fieldStatisticsRequested(identifier, field, descriptorMode);
                       });
}

std::unique_ptr<QMenu> TFormViewerChild::clusterMenu(const TIdentifier &identifier)
{
    // The menu has this window as parent but is owned by the returned pointer and deleted when
    // that pointer goes.
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(translateText(QStringLiteral("Ecrire sous-corpus")), this,
                    [this, identifier] { emit subCorpusRequested(identifier.period, identifier.cluster); });
    menu->addAction(translateText(QStringLiteral("carte des documents")), this,
                    [this, identifier] { emit clusterDocumentsRequested(identifier.period, identifier.cluster); });
    addStatisticsEntries(*menu, identifier, false);
    return menu;
}

std::unique_ptr<QMenu> TFormViewerChild::descriptorMenu(const TIdentifier &identifier)
{
    // Copied so the lambdas below can capture the word alone.
    const QString word = identifier.word;
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(translateFormat(QStringLiteral("liens externes de %s"), word), this,
                    [this, identifier] { emit externalLinksRequested(identifier); });
    menu->addAction(translateFormat(QStringLiteral("trajectoire de %s"), word), this,
                    [this, word] { emit trajectoryRequested(word); });
    menu->addAction(translateText(QStringLiteral("marquer pour retour docs")), this,
                    [this, word] { emit markForDocumentsRequested(word); });
    addStatisticsEntries(*menu, identifier, true);
    return menu;
}
