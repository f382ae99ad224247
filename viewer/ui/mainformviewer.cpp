/*
 * The Viewer's main window is a tab widget with four pages: maps, trends, documents with its query
 * panel, and evolution. Opening a data set first releases the previous one, then reads the files
 * on a worker thread behind a progress window, and only then builds one period window and one map
 * card per period. Period windows share one remembered size in the window-state store, and the
 * cascade and tiling arrangements place them on the screen. The link and cluster-document windows
 * are created on first use and kept afterwards, while release() frees everything a data set
 * opened. A local server lets another process ask the Viewer to quit.
 */
#include "viewer/ui/figuresave.h"
#include "viewer/ui/mainformviewer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCursor>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include "app/feedback.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/progrespanel.h"
#include "app/helpmessages.h"
#include "app/inifile.h"
#include "app/sqlitedb.h"
#include "app/ui/helpclient.h"
#include "app/ui/projetedit.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "viewer/datasetgexf.h"
#include "viewer/ui/clusterdocumentswindow.h"
#include "viewer/ui/clusterstableexport.h"
#include "viewer/ui/documentspage.h"
#include "viewer/ui/evolutionpage.h"
#include "viewer/ui/linkviews.h"
#include "viewer/ui/querypanel.h"
#include "viewer/ui/trendspage.h"
#include "viewer/ui/viewerchild.h"
#include "viewer/ui/viewerservices.h"
#include "viewer/strategicmap.h"
#include "viewer/viewersettings.h"

namespace {

// Help topic shared by the "?" button and the F1 key.
constexpr int kViewerHelpTopic = 109;
// The ini section where readLayoutSettings and storeLayoutSettings keep the page, trend-list and
// descriptor-panel widths.
const QString kSection = QStringLiteral("Viewer");

// The area of the primary screen that windows may take (without panels and task bars).
QRect screenRect()
{
    // With no primary screen, every size and position below is computed against a fixed 1024 by
    // 768 area.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The period windows share one remembered size, under the name of their class.
const QString kPeriodWindowName = QStringLiteral("TFormViewerChild");
// A size at which a map of ten to twenty clusters reads without piled names.
constexpr QSize kReadablePeriodWindow(1000, 680);
// Cascaded windows step this far, enough to show each one's title bar.
constexpr int kCascadeStep = 40;
// Set on a period window while it has the size a tiling arrangement gave it.
constexpr const char *kTiled = "tiled";

} // namespace

// The connections below need m_documentsPage and m_queryPanel, which only exist once
// createDocumentsArea has run inside the addTab calls. The default quit action ends the
// application, and setQuitAction can replace it.
TMainFormViewer::TMainFormViewer(QWidget *parent, UserMessages *messages)
    : QMainWindow(parent), m_messages(messages), m_quitAction([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("TMainFormViewer"));
    // Without messages from the caller, the window makes its own message-box messages and keeps
    // them alive in m_ownMessages.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setWindowTitle(moduleCaption(translateText(QStringLiteral("Viewer"))));

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pages"));
    m_trendsPage = new TrendsPage;
    m_trendsPage->setObjectName(QStringLiteral("trendsPage"));
    m_trendsPage->setUserMessages(m_messages);
    m_pages->addTab(createMapsPage(), translateText(QStringLiteral("Cartes")));
    m_pages->addTab(m_trendsPage, translateText(QStringLiteral("Tendances")));
    // Under its own key: the table's "documents" (lower case) would answer the plain word,
    // the lookup ignoring letter case.
    const QString documents = translationValue(QStringLiteral("TMainFormViewer.PageDocuments"));
    // If the key has no translation, the tab falls back to the plain word.
    m_pages->addTab(createDocumentsArea(), documents.isEmpty() ? QStringLiteral("Documents") : documents);
    m_evolutionPage = new EvolutionPage;
    m_evolutionPage->setObjectName(QStringLiteral("evolutionPage"));
    m_pages->addTab(m_evolutionPage, translateText(QStringLiteral("Évolution")));
    connect(m_evolutionPage, &EvolutionPage::periodMapRequested, this, &TMainFormViewer::showMapOfWord);
    connect(m_pages, &QTabWidget::currentChanged, this, &TMainFormViewer::pageChanged);
    setCentralWidget(m_pages);

    connect(m_trendsPage, &TrendsPage::copyImageRequested, this, &TMainFormViewer::copyImage);
    connect(m_trendsPage, &TrendsPage::showMapOfWord, this, &TMainFormViewer::offerPeriodsOfWord);
    // Index 2 is the documents tab, from the order of the addTab calls above (maps 0, trends 1,
    // documents 2, evolution 3). Reordering the tabs breaks these two jumps.
    connect(m_documentsPage, &DocumentsPage::documentsPageRequested, this,
            [this] { m_pages->setCurrentIndex(2); });
    connect(m_documentsPage, &DocumentsPage::periodMapRequested, this, &TMainFormViewer::showMapOfWord);
    connect(m_queryPanel, &QueryPanel::documentsPageRequested, this, [this] { m_pages->setCurrentIndex(2); });
    // The words selected on the trends page wait in the query panel's word list.
    connect(m_trendsPage, &TrendsPage::selectedWordsChanged, m_queryPanel, &QueryPanel::setTrendWords);

    // Opened before anything reads geometry: periodWindowSize, readForm and showEvent all rely on
    // this store.
    m_windowState.Open(objectName(), iniFileName());
    // A starting width for readLayoutSettings: a stored PageWidth replaces it, otherwise its
    // halves size the side panels.
    resize(900, 640);
    readLayoutSettings();
    startQuitServer();
}

// The store has to close last, because release() still writes each period window's size into it.
TMainFormViewer::~TMainFormViewer()
{
    if (!isMinimized())
        storeLayoutSettings();
    release();
    m_windowState.Close();
}

// The period cards are added to m_periodCards later, by addPeriodCard, once a data set is open.
// All radio buttons join m_periodGroup, so checking one unchecks the others.
QWidget *TMainFormViewer::createMapsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("mapsPage"));
    m_dataSetLabel = new QLabel(translateText(QStringLiteral("Aucun jeu de données ouvert")));
    m_dataSetLabel->setObjectName(QStringLiteral("dataSetLabel"));
    m_dataSetLabel->setWordWrap(true);

    auto *periods = new QGroupBox(translateText(QStringLiteral("Cartes des périodes")));
    periods->setObjectName(QStringLiteral("periods"));
    auto *periodsLayout = new QVBoxLayout(periods);
    m_periodGroup = new QButtonGroup(this);
    m_allMaps = new QRadioButton(translateText(QStringLiteral("Toutes les cartes")));
    m_allMaps->setObjectName(QStringLiteral("allMaps"));
    m_periodGroup->addButton(m_allMaps);
    connect(m_allMaps, &QRadioButton::clicked, this, &TMainFormViewer::showAllMaps);
    periodsLayout->addWidget(m_allMaps);
    m_periodCards = new QGridLayout;
    m_periodCards->setHorizontalSpacing(16);
    m_periodCards->setVerticalSpacing(10);
    periodsLayout->addLayout(m_periodCards);
    periodsLayout->addStretch(1);

    m_arrangement = new QComboBox;
    m_arrangement->setObjectName(QStringLiteral("arrangement"));
    // The combo index is cast straight to Arrangement (here and in showAllMaps), so these items
    // must stay in the order the switch in arrangePeriodWindows expects.
    for (const char *item : {"Toutes en cascade", "Toutes verticales", "Toutes horizontales", "Toutes cachées"})
        m_arrangement->addItem(translateText(QString::fromUtf8(item)));
    connect(m_arrangement, &QComboBox::activated, this,
            [this](int index) { arrangePeriodWindows(Arrangement(index)); });

    auto *font = new QPushButton(translateText(QStringLiteral("Police des cartes")));
    font->setObjectName(QStringLiteral("mapFont"));
    connect(font, &QPushButton::clicked, this, &TMainFormViewer::chooseMapFont);
    auto *gexf = new QPushButton(translateText(QStringLiteral("Exporter en GEXF")));
    gexf->setObjectName(QStringLiteral("exportGexf"));
    gexf->setToolTip(translateText(QStringLiteral("Les périodes du jeu de données en un graphe dynamique pour un outil de réseaux")));
    connect(gexf, &QPushButton::clicked, this, &TMainFormViewer::exportGexf);
    auto *clustersTable = new QPushButton(translateText(QStringLiteral("Tableau des clusters")));
    clustersTable->setObjectName(QStringLiteral("clustersTable"));
    clustersTable->setToolTip(translateText(QStringLiteral("Les clusters de chaque période en un tableau (CSV, xlsx ou ods) pour une publication")));
    // The path returned by the export is dropped here; the lambda only adapts the slot's
    // signature.
    connect(clustersTable, &QPushButton::clicked, this, [this] { exportClustersTable(); });
    auto *help = new QPushButton(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("help"));
    help->setMaximumWidth(32);
    connect(help, &QPushButton::clicked, this, [this] { showHelpTopic(kViewerHelpTopic, this); });

    auto *tools = new QHBoxLayout;
    auto *arrangementLabel = new QLabel(translateText(QStringLiteral("Disposition des cartes")));
    arrangementLabel->setObjectName(QStringLiteral("arrangementLabel"));
    tools->addWidget(arrangementLabel);
    tools->addWidget(m_arrangement);
    tools->addSpacing(12);
    tools->addWidget(font);
    tools->addWidget(gexf);
    tools->addWidget(clustersTable);
    tools->addStretch(1);
    tools->addWidget(help);

    // The period box scrolls once there are more card rows than the page can hold.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(periods);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_dataSetLabel);
    layout->addLayout(tools);
    layout->addWidget(scroll, 1);
    return page;
}

// A single query panel is created here. pageChanged moves it between this splitter and the trends
// page. The splitter gives the panel its minimum width and leaves the rest to the documents page.
QWidget *TMainFormViewer::createDocumentsArea()
{
    m_documentsPage = new DocumentsPage;
    m_documentsPage->setObjectName(QStringLiteral("documentsPage"));
    m_queryPanel = new QueryPanel;
    m_queryPanel->setObjectName(QStringLiteral("queryPanel"));
    m_documentsPage->setQueryPanel(m_queryPanel);
    m_documentsPage->setMessages(m_messages);
    m_documentsArea = new QSplitter(Qt::Horizontal);
    m_documentsArea->addWidget(m_documentsPage);
    m_documentsArea->addWidget(m_queryPanel);
    m_documentsArea->setStretchFactor(0, 1);
    m_documentsArea->setStretchFactor(1, 0);
    m_documentsArea->setSizes({1000, m_queryPanel->minimumSizeHint().width()});
    return m_documentsArea;
}

// The panel is one widget with one parent at a time. The parent test avoids re-adding it to the
// splitter when it is already there. On the maps and evolution pages it stays wherever it last
// was.
void TMainFormViewer::pageChanged()
{
    // The query panel follows the page shown: beside the trend list or beside the documents.
    if (m_pages->currentWidget() == m_trendsPage) {
        m_trendsPage->placeQueryPanel(m_queryPanel);
    } else if (m_pages->currentWidget() == m_documentsArea && m_queryPanel->parent() != m_documentsArea) {
        m_documentsArea->addWidget(m_queryPanel);
        m_queryPanel->show();
    }
}

void TMainFormViewer::openDataSet(const TProjet &project, const QString &dataSetFileName)
{
    // Rejects a new open while a load is still running. The flag is set just before the background
    // run and cleared right after it.
    if (m_loading)
        return;
    // Frees the previous data set's windows, cards and pages before reading the new one.
    release();
    m_project = project;
    setFigureFolder(project.folderRoot);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool opened = false;
    // The files are read on a worker thread, with their progress and a Cancel button; the
    // windows of the periods are built here afterwards.
    if (!m_progressWindow)
        m_progressWindow = new TProgressWindow(translateText(QStringLiteral("Chargement du jeu de données")), this);
    m_progressWindow->start(translateText(QStringLiteral("Chargement du jeu de données")));
    m_loading = true;
    // Messages raised during the load appear over the progress window rather than behind it.
    TMessagesOverProgress frontMessages(*m_messages, m_progressWindow);
    try {
        BackgroundRun background(*m_progressWindow->panel(), frontMessages);
        opened = background.run([&](ProgressSink &progress, UserMessages &messages) {
            return m_dataSet.open(project, dataSetFileName, messages, progress);
        });
    } catch (const SqliteError &error) {
        // A database error thrown out of the run is reported, and opened stays false.
        m_messages->message(UserMessages::Kind::Error, error.message());
    }
    m_loading = false;
    m_progressWindow->finish();
    // The wait cursor set above is restored on this path and at the end, so it is released exactly
    // once either way.
    if (!opened) {
        QApplication::restoreOverrideCursor();
        return;
    }
    setWindowTitle(moduleCaption(translateText(QStringLiteral("Viewer"))));
    m_dataSetLabel->setText(translateFormat(QStringLiteral("Jeu de données %s : %d périodes"), dataSetFileName,
                                            m_dataSet.periodCount()));

    QStringList indexations;
    for (int p = 0; p < m_dataSet.periodCount(); ++p) {
        const TViewerPeriod &period = m_dataSet.periods()[p];
        indexations << period.indexation;
        // Each window is placed with its 1-based number before load(), then connected so that its
        // close and copy requests reach this window.
        auto *window = new TFormViewerChild(period, p, m_dataSet.indexFields(), this);
        placePeriodWindow(window, p + 1);
        connectPeriodWindow(window);
        window->load();
        m_periodWindows << window;

        addPeriodCard(period, p);
        // Lets windows and cards paint between periods while keeping clicks and keys out until
        // every period is built.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // The indexations are in period order, one per period.
    m_trendsPage->loadDynamics(m_dataSet.dynamicsFileName(), indexations, m_messages);
    m_documentsPage->loadDataSet(project, m_dataSet);
    m_evolutionPage->loadDataSet(project, m_dataSet.dataSetFileName());
    QApplication::restoreOverrideCursor();
}

void TMainFormViewer::addPeriodCard(const TViewerPeriod &period, int p)
{
    // A card per period: its radio button over a small picture of its map.
    auto *card = new QWidget;
    auto *button = new QRadioButton(translateFormat(QStringLiteral("%s / %s"), period.fieldName, period.corpusName));
    button->setObjectName(QStringLiteral("period%1").arg(p + 1));
    m_periodGroup->addButton(button);
    connect(button, &QRadioButton::clicked, this, [this, p] { showPeriodWindow(p); });

    // Drawn at the size of a small period window, then scaled down: at card size the labels
    // would not fit beside each other.
    QImage map(QSize(384, 258), QImage::Format_ARGB32_Premultiplied);
    map.fill(Qt::white);
    {
        QPainter painter(&map);
        painter.setRenderHint(QPainter::Antialiasing);
        StrategicMapOptions options;
        options.periodNumber = p;
        options.font = readMapFont().font;
        paintStrategicDiagram(painter, map.size(), period, options);
    }
    const QImage thumbnail = map.scaled(QSize(256, 172), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto *picture = new QToolButton;
    picture->setObjectName(QStringLiteral("periodPicture%1").arg(p + 1));
    picture->setIcon(QPixmap::fromImage(thumbnail));
    picture->setIconSize(thumbnail.size());
    picture->setAutoRaise(true);
    picture->setToolTip(translateFormat(QStringLiteral("Diagramme stratégique %s / %s"), period.fieldName,
                                        period.corpusName));
    connect(picture, &QToolButton::clicked, this, [this, p] { showPeriodWindow(p); });
    auto *figures = new QLabel(translateFormat(QStringLiteral("%d clusters"), period.clusterCount()) + QStringLiteral(", ")
                               + translateFormat(QStringLiteral("%d termes"), period.descriptorCount()));
    figures->setStyleSheet(QStringLiteral("color: #606060;"));

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(button);
    layout->addWidget(picture);
    layout->addWidget(figures);
    // Cards fill a grid four wide. For example, period index 5 goes to row 1, column 1.
    m_periodCards->addWidget(card, p / 4, p % 4, Qt::AlignLeft | Qt::AlignTop);
    m_periodCardWidgets << card;
    m_periodButtons << button;
}

// A stored size counts only if it is at least 200 by 150; otherwise 1000 by 680 is used. The
// result is clipped to the screen, so on a 1280 by 600 area the default becomes 1000 by 600.
QSize TMainFormViewer::periodWindowSize() const
{
    const StoredWindowGeometry stored = m_windowState.readGeometry(kPeriodWindowName);
    QSize size = kReadablePeriodWindow;
    if (stored.width && stored.height && *stored.width >= 200 && *stored.height >= 150)
        size = QSize(*stored.width, *stored.height);
    return size.boundedTo(screenRect().size());
}

void TMainFormViewer::placePeriodWindow(TFormViewerChild *window, int periodNumber)
{
    // Cascaded from the top left of the screen, each at the remembered size, and as much of it
    // as the screen holds: no two windows on top of each other.
    const QRect screen = screenRect();
    // This parses as (40 × (n−1)) % max(40, height/2). On a 1040-high screen the modulus is 520,
    // so period 14 gives 520 % 520 = 0 and starts again at the top left.
    const int offset = kCascadeStep * (periodNumber - 1) % std::max(kCascadeStep, screen.height() / 2);
    // Period 1 gets its corner 40 right of and 20 below the screen's top left; each later one
    // steps 40 in both directions.
    const QPoint corner = screen.topLeft() + QPoint(offset + kCascadeStep, offset + kCascadeStep / 2);
    // What the screen leaves beside and under the corner, less the window frame and title bar.
    const QSize room(screen.right() + 1 - corner.x() - 16, screen.bottom() + 1 - corner.y() - 40);
    const QSize size = periodWindowSize().boundedTo(room);
    // The room can be smaller than 200 by 150 near the screen edge; the window still gets that
    // minimum, even if it then overhangs.
    window->resize(size.expandedTo(QSize(200, 150)));
    window->move(corner);
    // A cascade placement is not a tiling, so a later size of this window counts as the user's
    // choice.
    window->setProperty(kTiled, false);
}

// The whole geometry is stored under the shared class name, but periodWindowSize reads back only
// its width and height.
void TMainFormViewer::rememberPeriodWindowSize(const TFormViewerChild *window)
{
    // A size a tiling gave is not the user's choice.
    if (window->isVisible() && !window->isMaximized() && !window->isMinimized() && !window->property(kTiled).toBool())
        m_windowState.storeGeometry(kPeriodWindowName, window->geometry());
}

void TMainFormViewer::connectPeriodWindow(TFormViewerChild *window)
{
    // The filter lets eventFilter catch this window's Close and remember its size.
    window->installEventFilter(this);
    connect(window, &TFormViewerChild::copyImageRequested, this, &TMainFormViewer::copyImage);
    connect(window, &TFormViewerChild::showOtherMapsRequested, this, [this](TFormViewerChild *source) {
        for (TFormViewerChild *other : std::as_const(m_periodWindows))
            if (other != source) {
                other->showNormal();
                other->raise();
            }
    });
    connect(window, &TFormViewerChild::subCorpusRequested, this, &TMainFormViewer::writeSubCorpus);
    connect(window, &TFormViewerChild::clusterDocumentsRequested, this, &TMainFormViewer::showClusterDocuments);
    connect(window, &TFormViewerChild::fieldStatisticsRequested, this, &TMainFormViewer::showFieldStatistics);
    connect(window, &TFormViewerChild::externalLinksRequested, this, &TMainFormViewer::showExternalLinks);
    connect(window, &TFormViewerChild::trajectoryRequested, this, [this](const QString &word) {
        m_pages->setCurrentWidget(m_trendsPage);
        m_trendsPage->showTrajectoryOf(word);
        raise();
        activateWindow();
    });
    connect(window, &TFormViewerChild::markForDocumentsRequested, this, [this](const QString &word) {
        m_pages->setCurrentWidget(m_documentsArea);
        m_queryPanel->markForDocuments(word);
        raise();
        activateWindow();
    });
}

// Called by the destructor, by hideEvent and before each open. Sizes are read before the windows
// are deleted. The radio buttons live inside the card widgets, so deleting the cards deletes them
// and the list only needs clearing. The link and document windows are only closed, and their
// pointers are kept for reuse.
void TMainFormViewer::release()
{
    for (const TFormViewerChild *window : std::as_const(m_periodWindows))
        rememberPeriodWindowSize(window);
    qDeleteAll(m_periodWindows);
    m_periodWindows.clear();
    qDeleteAll(m_periodCardWidgets);
    m_periodCardWidgets.clear();
    m_periodButtons.clear();
    for (QWidget *window : std::initializer_list<QWidget *>{m_externalLinks, m_fieldLinks, m_clusterDocuments})
        if (window)
            window->close();
    m_trendsPage->clear();
    m_documentsPage->reset();
    m_evolutionPage->clear();
    m_dataSet.release();
    if (m_dataSetLabel)
        m_dataSetLabel->setText(translateText(QStringLiteral("Aucun jeu de données ouvert")));
}

// Tiling splits the screen evenly: three windows on a 1920-wide area are each 640 wide, at x 0,
// 640 and 1280. Integer division can leave a few pixels unused. The division happens only inside
// the loop, so an empty window list never divides by zero.
void TMainFormViewer::arrangePeriodWindows(Arrangement arrangement)
{
    // Selects "all maps" and syncs the combo, so a call from elsewhere shows the same choice.
    m_allMaps->setChecked(true);
    m_arrangement->setCurrentIndex(int(arrangement));
    const QRect screen = screenRect();
    const int count = int(m_periodWindows.size());
    for (int i = 0; i < count; ++i) {
        TFormViewerChild *window = m_periodWindows[i];
        switch (arrangement) {
        case Arrangement::Cascade:
            placePeriodWindow(window, i + 1);
            break;
        case Arrangement::Vertical:
            window->resize(screen.width() / count, screen.height());
            window->move(screen.left() + screen.width() / count * i, screen.top());
            window->setProperty(kTiled, true);
            break;
        case Arrangement::Horizontal:
            window->resize(screen.width(), screen.height() / count);
            window->move(screen.left(), screen.top() + screen.height() / count * i);
            window->setProperty(kTiled, true);
            break;
        // Hidden windows skip the showNormal and raise at the end of the loop.
        case Arrangement::Hidden:
            window->hide();
            continue;
        }
        window->showNormal();
        window->raise();
    }
}

void TMainFormViewer::showAllMaps()
{
    arrangePeriodWindows(Arrangement(m_arrangement->currentIndex()));
}

// m_periodButtons and m_periodWindows are appended once per period in the same loop, so one index
// addresses both.
void TMainFormViewer::showPeriodWindow(int period)
{
    if (period < 0 || period >= int(m_periodWindows.size()))
        return;
    m_periodButtons[period]->setChecked(true);
    TFormViewerChild *window = m_periodWindows[period];
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// Out-of-range periods give false. Otherwise the window is brought forward and the result is
// whatever selectWord reports.
bool TMainFormViewer::showMapOfWord(int period, const QString &word)
{
    if (period < 0 || period >= int(m_periodWindows.size()))
        return false;
    showPeriodWindow(period);
    return m_periodWindows[period]->selectWord(word);
}

// Every period is listed, but only those whose clusters contain the word can be chosen. exec
// blocks until the user picks an entry or dismisses the menu.
void TMainFormViewer::offerPeriodsOfWord(const QString &word)
{
    QMenu menu(this);
    for (int p = 0; p < m_dataSet.periodCount(); ++p) {
        const TViewerPeriod &period = m_dataSet.periods()[p];
        QAction *action = menu.addAction(translateFormat(QStringLiteral("%s / %s"), period.corpusName, period.fieldName),
                                         this, [this, p, word] { showMapOfWord(p, word); });
        action->setEnabled(period.wordInClusters(word));
    }
    menu.exec(QCursor::pos());
}

QString TMainFormViewer::exportClustersTable(const QString &path)
{
    return exportViewerClustersTable(this, m_project, m_dataSet, *m_messages, path);
}

bool TMainFormViewer::copyImage(const QImage &image)
{
    return copyImageToClipboard(image, m_project.folderRoot);
}

// Only the font is replaced; the stored colour is kept and passed on unchanged to every open
// period window.
void TMainFormViewer::chooseMapFont()
{
    ViewerFont mapFont = readMapFont();
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, mapFont.font, this, translateText(QStringLiteral("Police des cartes")));
    if (!chosen)
        return;
    mapFont.font = font;
    writeMapFont(mapFont);
    for (TFormViewerChild *window : std::as_const(m_periodWindows))
        window->setMapFont(mapFont.font, mapFont.colour);
    m_messages->message(UserMessages::Kind::Information,
                        translateText(QStringLiteral("Vous devez modifier les cartes afin que les changements soient effectifs")));
}

// Returns the written file's name, or an empty string when no data set is open or writing fails
// (the error is shown either way).
QString TMainFormViewer::exportGexf()
{
    if (!m_dataSet.isOpen()) {
        m_messages->message(UserMessages::Kind::Information, translateText(QStringLiteral("Aucun jeu de données ouvert")));
        return {};
    }
    QString error;
    const auto written = writeDataSetGexf(m_dataSet.periods(), m_dataSet.dataSetFileName(), &error);
    if (!written) {
        m_messages->message(UserMessages::Kind::Error, error);
        return {};
    }
    m_messages->message(UserMessages::Kind::Information, translateFormat(QStringLiteral("Fichier GEXF créé : %s"), *written));
    return *written;
}

// Created on first use and kept afterwards. Its saved geometry is read once, and the filter stores
// it again each time it hides.
TFormViewerLienExterne *TMainFormViewer::externalLinksWindow()
{
    if (!m_externalLinks) {
        m_externalLinks = new TFormViewerLienExterne(this);
        readForm(m_externalLinks, m_windowState);
        m_externalLinks->installEventFilter(this);
    }
    return m_externalLinks;
}

TFormViewerLienChamp *TMainFormViewer::fieldLinksWindow()
{
    if (!m_fieldLinks) {
        m_fieldLinks = new TFormViewerLienChamp(m_messages, this);
        readForm(m_fieldLinks, m_windowState);
        m_fieldLinks->installEventFilter(this);
        connect(m_fieldLinks, &TFormViewerLienChamp::copyImageRequested, this, &TMainFormViewer::copyImage);
    }
    return m_fieldLinks;
}

void TMainFormViewer::showExternalLinks(const TIdentifier &identifier)
{
    if (identifier.period < 0 || identifier.period >= m_dataSet.periodCount())
        return;
    externalLinksWindow()->showLinks(m_dataSet.periods()[identifier.period], identifier);
}

// The wait cursor covers the statistics query. A false result is not acted on here, and the window
// keeps its earlier content.
void TMainFormViewer::showFieldStatistics(const TIdentifier &identifier, const QString &field, bool descriptorMode)
{
    if (identifier.period < 0 || identifier.period >= m_dataSet.periodCount())
        return;
    const TViewerPeriod &period = m_dataSet.periods()[identifier.period];
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (descriptorMode)
        fieldLinksWindow()->showDescriptorStatistics(m_project, period, identifier, field);
    else
        fieldLinksWindow()->showClusterStatistics(m_project, period, identifier.cluster, field);
    QApplication::restoreOverrideCursor();
}

void TMainFormViewer::showClusterDocuments(int period, int cluster)
{
    if (!m_clusterDocuments) {
        m_clusterDocuments = new TFormDocumentsCluster(this);
        // Makes it a top-level window even though it has this window as parent.
        m_clusterDocuments->setWindowFlag(Qt::Window);
        readForm(m_clusterDocuments, m_windowState);
        m_clusterDocuments->installEventFilter(this);
    }
    m_clusterDocuments->showClusterDocuments(m_project, m_dataSet, period, cluster);
}

void TMainFormViewer::writeSubCorpus(int period, int cluster)
{
    if (period >= 0 && period < m_dataSet.periodCount())
        TFormDocumentsCluster::writeSubCorpus(this, m_project, m_dataSet.periods()[period], cluster);
}

void TMainFormViewer::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Saved geometry is applied only on the first show. With no stored width, the window takes 85
    // % of the screen, capped at 1500 by 950 and centred. For example, 1920 by 1040 gives 1632 by
    // 884, which becomes 1500 by 884.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
        // The first time, the trends page needs more than half the screen for its list, the
        // query and three charts side by side.
        if (!m_windowState.readGeometry(objectName()).width) {
            const QRect screen = screenRect();
            const QSize size = (screen.size() * 0.85).boundedTo(QSize(1500, 950));
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
        }
    }
}

void TMainFormViewer::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Hides coming from the window system, and minimising, keep everything. A hide the program
    // makes, such as closing, saves the form and frees the data set.
    if (event->spontaneous() || isMinimized())
        return;
    // Closing or hiding the Viewer frees the period windows and what they opened.
    storeForm(this, m_windowState);
    release();
}

bool TMainFormViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The link and document windows keep their place in the window-state store when they hide.
    if (event->type() == QEvent::Hide && !event->spontaneous()
        && (watched == m_externalLinks || watched == m_fieldLinks || watched == m_clusterDocuments))
        storeForm(static_cast<QWidget *>(watched), m_windowState);
    // A period window the user closes leaves its size for the next ones.
    if (event->type() == QEvent::Close)
        if (auto *window = qobject_cast<TFormViewerChild *>(watched); window && m_periodWindows.contains(window))
            rememberPeriodWindowSize(window);
    return QMainWindow::eventFilter(watched, event);
}

void TMainFormViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        showHelpTopic(kViewerHelpTopic, this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

namespace {

// The documents page splits its descriptor list from the document text; its first part is the
// descriptor panel whose width the settings keep.
QSplitter *descriptorSplitter(DocumentsPage *page)
{
    // Takes the first splitter that is a direct child of the page. The descriptor splitter must
    // stay a direct child for its width to be read and stored.
    return page->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void TMainFormViewer::readLayoutSettings()
{
    const IniFile ini(iniFileName());
    const int pageWidth = ini.readInteger(kSection, QStringLiteral("PageWidth"), 0);
    if (pageWidth > 0)
        resize(pageWidth, height());
    // With no stored PageWidth and a 900-wide window, half is 450. That gives a 360 term panel, a
    // 280 descriptor panel, and max(200, 900 − 280) = 620 for the document.
    const int half = std::max(pageWidth, width()) / 2;
    // Until the user sets them, the trend list and the descriptor list take what their
    // columns need (at most half the page): the charts and the document beside them need the
    // room more.
    const int termPanel = ini.readInteger(kSection, QStringLiteral("LTWidth"), 0);
    m_trendsPage->setTermPanelWidth(termPanel > 0 ? termPanel : std::min(half, 360));
    if (QSplitter *splitter = descriptorSplitter(m_documentsPage)) {
        const int descriptors = ini.readInteger(kSection, QStringLiteral("P5Width"), std::min(half, 280));
        splitter->setSizes({descriptors, std::max(200, std::max(pageWidth, width()) - descriptors)});
    }
}

void TMainFormViewer::storeLayoutSettings()
{
    IniFile ini(iniFileName());
    ini.writeInteger(kSection, QStringLiteral("LTWidth"), m_trendsPage->termPanelWidth());
    if (QSplitter *splitter = descriptorSplitter(m_documentsPage))
        if (const int descriptors = splitter->sizes().value(0); descriptors > 0)
            ini.writeInteger(kSection, QStringLiteral("P5Width"), descriptors);
    ini.writeInteger(kSection, QStringLiteral("PageWidth"), m_pages->width());
    ini.updateFile();
}

// The external quit request ------------------------------------------------------------------

QString TMainFormViewer::quitServerName()
{
    // The name comes from the SHA-1 of the user folder, cut to 12 hex digits, so each user folder
    // gets its own server name.
    const QByteArray digest = QCryptographicHash::hash(userFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("TMainFormViewer-") + QString::fromLatin1(digest);
}

void TMainFormViewer::setQuitAction(std::function<void()> action)
{
    m_quitAction = std::move(action);
}

void TMainFormViewer::startQuitServer()
{
    m_quitServer = new QLocalServer(this);
    const QString name = quitServerName();
    // If the name is taken, the leftover socket is removed and listening is tried once more.
    if (!m_quitServer->listen(name)) {
        // A socket left behind by a program that ended without closing it.
        QLocalServer::removeServer(name);
        m_quitServer->listen(name);
    }
    connect(m_quitServer, &QLocalServer::newConnection, this, [this] {
        // Handles every connection waiting at this signal; each socket deletes itself once it
        // disconnects.
        while (QLocalSocket *socket = m_quitServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The bytes of one connection collect here across readyRead calls, because a message
            // can arrive in pieces. The shared pointer keeps the buffer alive as long as the
            // lambda that uses it.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                // Handles each message takeHelpMessage can take from the bytes gathered so far; an
                // incomplete tail waits for more data.
                while (const std::optional<HelpMessage> message = takeHelpMessage(*buffer)) {
                    const bool quit = message->code == kQuitCode;
                    // Each message is answered: kQuitCode when it asks to quit, 0 otherwise. The
                    // answer is flushed before the quit action runs, so the asking process gets
                    // it.
                    socket->write(encodeHelpAnswer(quit ? kQuitCode : 0));
                    socket->flush();
                    if (quit && m_quitAction)
                        m_quitAction();
                }
            });
        }
    });
}
