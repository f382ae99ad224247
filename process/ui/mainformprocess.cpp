/*
 * Drives the Process window. A menu tree on the left shows one of five pages at a time (corpus and
 * field, aggregation settings and run, descriptors and pairs, period compilation, graph export) or
 * opens the logbook. openCorpus must come first: it resets the window, reads the corpus on a
 * worker thread and fills the field and period lists, and until a corpus path is stored showPage
 * shows nothing. Long work goes through BackgroundRun while setBusy turns off the controls that
 * could start more work, and closeEvent refuses to close while busy. The slider positions are read
 * from and written to the Process section of the INI file.
 */
#include "process/ui/mainformprocess.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/sqlitedb.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/progrespanel.h"
#include "app/ui/projetedit.h"
#include "app/ui/translateform.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "process/clusteringexport.h"
#include "process/occurrences.h"
#include "process/periods.h"
#include "process/runrecord.h"
#include "process/ui/descowordspanel.h"
#include "process/ui/graphexportpage.h"
#include "process/ui/stabilitydialog.h"
#include "process/ui/textrowsmodel.h"

namespace {

// openCorpus refuses any corpus path that contains this character.
const QChar kCross(0x00D7);
const QString kSection = QStringLiteral("Process");
const QString kLogbook = QStringLiteral("logbook-process.html");
// The corpus preview shows at most 20 documents, and oneLine cuts each cell to 300 characters.
constexpr int kGridDocuments = 20;
constexpr int kGridCellLength = 300;

struct SliderSpec
{
    const char *key;   // INI key of section "Process"
    int minimum;
    int maximum;
};
// Each entry holds the INI key and the slider's default range, indexed by Slider. The two
// occurrence sliders can get a higher maximum from their list, up to kMaximumLast.
const SliderSpec kSliders[TMainFormProcess::SliderCount] = {
    {"minoc", 1, 20}, {"mincooc", 1, 20}, {"mindesc", 3, 15}, {"maxdesc", 3, 20}};
// What the new-maximum lists of the occurrence sliders offer.
constexpr int kMaximumStep = 10;
// The maximum lists offer 10, 20 and so on up to 100, each item holding its number as data.
constexpr int kMaximumLast = 100;

// Menu tree actions: a page, or the logbook.
enum MenuAction {
    // Each action that shows a page has the same number as its Page, so showPage(Page(action))
    // maps it directly. OpenLogbook takes PageCount, which no page uses.
    ShowCorpus = TMainFormProcess::CorpusPage,
    ShowAggregation = TMainFormProcess::AggregationPage,
    ShowDescowords = TMainFormProcess::DescowordsPage,
    ShowOutput = TMainFormProcess::OutputPage,
    ShowGraph = TMainFormProcess::GraphPage,
    OpenLogbook = TMainFormProcess::PageCount
};
// Only entry items carry this data, so the click handler can tell them apart from group headers,
// which have none.
constexpr int kActionRole = Qt::UserRole;

QString modeStatus(ProcessMode mode)
{
    switch (mode) {
    case ProcessMode::Auto: return translated(u"Mode AUTO");
    case ProcessMode::Semi: return translated(u"Mode SEMI AUTO");
    // Expert leaves the switch and reaches the final return, which also covers any other value.
    case ProcessMode::Expert: break;
    }
    return translated(u"Mode EXPERT");
}

int countFiles(const QString &folder, const QString &pattern)
{
    // Only files that match the wildcard directly in the folder are counted; a folder that does
    // not exist gives 0.
    return int(QDir(folder).entryList({pattern}, QDir::Files).size());
}

QString oneLine(QString text)
{
    // Line breaks become spaces and carriage returns are dropped, so each cell fits on one line. A
    // 450-character value becomes its first 300 characters plus an ellipsis.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    if (text.size() > kGridCellLength)
        text = text.left(kGridCellLength) + QChar(0x2026);
    return text;
}

} // namespace

TMainFormProcess::TMainFormProcess(UserMessages *messages, QWidget *parent) : QMainWindow(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("MainFormProcess"));
    setHelpTopic(this, 130);   // the co-word analysis
    // When no message sink is given, the window creates its own and keeps ownership of it.
    // m_messages points at a valid sink either way before any page is built, and the pages below
    // rely on that.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setMinimumSize(1060, 620);

    m_menu = new QTreeWidget(this);
    m_pages = named<QTabWidget>(this, "Pages");   // named, so that its tabs get their captions
    m_pages->setDocumentMode(true);
    m_pages->addTab(createCorpusPage(), QString());
    m_pages->addTab(createAggregationPage(), QString());
    m_pages->addTab(createDescowordsPage(), QString());
    m_pages->addTab(createOutputPage(), QString());
    m_pages->addTab(createGraphPage(), QString());
    // F1 on a page shows the page's own chapter; elsewhere in the window, the module's.
    static constexpr int pageHelpTopics[] = {131, 132, 133, 134, 135};
    // The loop stops at whichever runs out first, the tabs or the help topics.
    for (int page = 0; page < m_pages->count() && page < int(std::size(pageHelpTopics)); ++page)
        setHelpTopic(m_pages->widget(page), pageHelpTopics[page]);
    createMenuTree();

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_menu);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 820});
    splitter->setChildrenCollapsible(false);
    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(8, 8, 8, 4);
    centralLayout->addWidget(splitter);
    setCentralWidget(central);
    createStatusBar();

    translateForm(this);
    readSettings();
    // The mode is never stored, so the window starts in Auto mode every time, with the threshold
    // rows hidden.
    setMode(ProcessMode::Auto);
    m_pages->setVisible(false);   // until a corpus is opened
    // The window state opened here is applied in the first showEvent and stored in closeEvent.
    m_windowState.Open(objectName(), iniFileName());
}

TMainFormProcess::~TMainFormProcess()
{
    // The slider positions are saved when the window is destroyed, not when it is closed.
    writeSettings();
    m_windowState.Close();
}

// Pages ----------------------------------------------------------------------------------

QWidget *TMainFormProcess::createCorpusPage()
{
    auto *page = named<QWidget>(this, "PageCorpus");
    m_fields = new QListWidget(page);
    m_fields->setMaximumHeight(110);
    // A new current field triggers fieldChanged, which reads that field's descriptor rows on a
    // worker thread.
    connect(m_fields, &QListWidget::currentRowChanged, this, [this] { fieldChanged(); });
    m_corpusGrid = createTextRowsGrid(page);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(named<QLabel>(page, "LabelChamps"));
    layout->addWidget(m_fields);
    layout->addSpacing(6);
    layout->addWidget(named<QLabel>(page, "LabelApercu"));
    layout->addWidget(m_corpusGrid, 1);
    return page;
}

void TMainFormProcess::addSliderRow(QGridLayout *grid, Slider which, const char *labelName, const char *hint)
{
    const int minimum = kSliders[which].minimum;
    const int maximum = kSliders[which].maximum;
    QWidget *parent = grid->parentWidget();
    auto *caption = named<QLabel>(parent, labelName);
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setMinimumWidth(100);
    // The "previous" property keeps the last position, so sliderMoved can tell which way a slider
    // moved.
    slider->setProperty("previous", minimum);
    auto *value = new QLabel(QString::number(minimum), parent);
    // The value label is as wide as four digits, so the row does not shift when the number gains a
    // digit.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    if (hint) {
        slider->setToolTip(translateText(QString::fromUtf8(hint)));
        caption->setToolTip(slider->toolTip());
    }
    const int row = int(which);
    grid->addWidget(caption, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    m_sliderRows[which] = {caption, slider, value};
    // Only the two occurrence sliders get a list that sets a new maximum.
    if (which == MinOccurrences || which == MinCooccurrences) {
        auto *maximumCaption = named<QLabel>(parent, which == MinOccurrences ? "LabelMaxMinoc" : "LabelMaxMincooc");
        auto *list = new QComboBox(parent);
        for (int m = kMaximumStep; m <= kMaximumLast; m += kMaximumStep)
            list->addItem(QString::number(m), m);
        // The list starts on the item whose data equals the default maximum, which is 20 for both
        // occurrence sliders.
        list->setCurrentIndex(list->findData(maximum));
        list->setToolTip(translated(u"Nouveau maximum du curseur"));
        // activated is emitted only when the user picks an item, not on setCurrentIndex, so
        // readSettings can set the list without moving the slider.
        connect(list, &QComboBox::activated, this, [this, which](int index) { maximumChosen(which, index); });
        grid->addWidget(maximumCaption, row, 3);
        grid->addWidget(list, row, 4);
        m_maximumLists[which] = list;
        // The caption and the list join the row's widgets, so updateModeView hides them together
        // with the slider.
        m_sliderRows[which] << maximumCaption << list;
    }
    m_sliders[which] = slider;
    m_sliderValues[which] = value;
    // The signal is connected after setRange, so setting up the slider calls no sliderMoved.
    connect(slider, &QSlider::valueChanged, this, [this, which](int position) { sliderMoved(which, position); });
}

QWidget *TMainFormProcess::createAggregationPage()
{
    auto *page = named<QWidget>(this, "PageAgregation");

    auto *modeBox = named<QGroupBox>(page, "GroupMode");
    auto *modes = new QButtonGroup(this);
    auto *modeLayout = new QHBoxLayout(modeBox);
    const char *modeNames[3] = {"RadioAuto", "RadioSemi", "RadioExpert"};
    for (int m = 0; m < 3; ++m) {
        m_modeButtons[m] = named<QRadioButton>(modeBox, modeNames[m]);
        modes->addButton(m_modeButtons[m], m);
        modeLayout->addWidget(m_modeButtons[m]);
    }
    modeLayout->addStretch();
    // Button ids are the ProcessMode values, so the id converts to a mode directly.
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(ProcessMode(id)); });

    m_thresholds = named<QGroupBox>(page, "GroupSeuils");
    auto *thresholdLayout = new QGridLayout(m_thresholds);
    thresholdLayout->setHorizontalSpacing(10);
    thresholdLayout->setColumnStretch(1, 1);
    addSliderRow(thresholdLayout, MinOccurrences, "LabelMinoc",
                 "Nombre minimal d'occurrences d'un terme indexé, pour qu'il soit intégrable dans un cluster");
    addSliderRow(thresholdLayout, MinCooccurrences, "LabelMincooc",
                 "Nombre minimal de co-occurrences d'un terme indexé, pour qu'il soit intégrable dans un cluster");
    addSliderRow(thresholdLayout, MinTerms, "LabelMindesc", nullptr);
    addSliderRow(thresholdLayout, MaxTerms, "LabelMaxdesc", nullptr);

    m_matrix = named<QCheckBox>(page, "CheckMatrix");
    m_go = named<QPushButton>(page, "ButtonGo");
    m_go->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_go->setMinimumHeight(34);
    m_go->setDefault(true);
    connect(m_go, &QPushButton::clicked, this, [this] { run(); });
    auto *goRow = new QHBoxLayout;
    goRow->addWidget(m_matrix);
    goRow->addStretch();
    goRow->addWidget(m_go);

    auto *settingsColumn = new QVBoxLayout;
    settingsColumn->addWidget(modeBox);
    settingsColumn->addWidget(m_thresholds);
    settingsColumn->addSpacing(6);
    settingsColumn->addLayout(goRow);
    settingsColumn->addStretch();

    auto *progressBox = named<QGroupBox>(page, "GroupProgression");
    m_runProgress = new TProgres(progressBox);
    auto *logbook = named<QPushButton>(progressBox, "ButtonLogAgregation");
    logbook->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(logbook, &QPushButton::clicked, this, [this] { openLogbook(); });
    auto *stability = named<QPushButton>(progressBox, "ButtonStability");
    stability->setToolTip(translated(u"Refaire l'analyse sur des tirages des documents pour voir quels clusters se reforment"));
    connect(stability, &QPushButton::clicked, this, [this] { openStabilityDialog(); });
    auto *progressButtons = new QHBoxLayout;
    progressButtons->addWidget(stability);
    progressButtons->addStretch();
    progressButtons->addWidget(logbook);
    auto *progressLayout = new QVBoxLayout(progressBox);
    progressLayout->addWidget(m_runProgress, 1);
    progressLayout->addLayout(progressButtons);

    progressBox->setMinimumWidth(280);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(settingsColumn, 1);
    layout->addWidget(progressBox);
    return page;
}

QWidget *TMainFormProcess::createDescowordsPage()
{
    m_descowords = new DescowordsPanel(m_messages, this);
    m_descowords->setObjectName(QStringLiteral("PageDescowords"));
    return m_descowords;
}

QWidget *TMainFormProcess::createOutputPage()
{
    auto *page = named<QWidget>(this, "PageSortie");
    m_periods = new QListWidget(page);
    m_periods->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *up = named<QPushButton>(page, "ButtonMonter");
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    // -1 moves the current period one row up and 1 moves it one row down.
    connect(up, &QPushButton::clicked, this, [this] { movePeriod(-1); });
    auto *down = named<QPushButton>(page, "ButtonDescendre");
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    connect(down, &QPushButton::clicked, this, [this] { movePeriod(1); });
    m_compile = named<QPushButton>(page, "ButtonCompiler");
    m_compile->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_compile->setMinimumHeight(34);
    connect(m_compile, &QPushButton::clicked, this, [this] { compileSelectedPeriods(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch();
    buttons->addWidget(m_compile);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(named<QLabel>(page, "LabelPeriodes"));
    listColumn->addWidget(m_periods, 1);
    listColumn->addLayout(buttons);

    auto *progressBox = named<QGroupBox>(page, "GroupCompilation");
    m_outputProgress = new TProgres(progressBox);
    auto *logbook = named<QPushButton>(progressBox, "ButtonLogSortie");
    logbook->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(logbook, &QPushButton::clicked, this, [this] { openLogbook(); });
    auto *progressLayout = new QVBoxLayout(progressBox);
    progressLayout->addWidget(m_outputProgress, 1);
    progressLayout->addWidget(logbook, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(listColumn, 3);
    layout->addWidget(progressBox, 2);
    return page;
}

QWidget *TMainFormProcess::createGraphPage()
{
    m_graphPage = new GraphExportPage(*m_messages, this);
    // Files written by the graph page count as new results of this window.
    connect(m_graphPage, &GraphExportPage::filesWritten, this, &TMainFormProcess::resultsChanged);
    return m_graphPage;
}

void TMainFormProcess::createMenuTree()
{
    m_menu->setHeaderHidden(true);
    m_menu->setRootIsDecorated(true);
    m_menu->setIndentation(14);
    m_menu->setMinimumWidth(220);
    const auto group = [this](const char16_t *caption, QStyle::StandardPixmap icon) {
        auto *item = new QTreeWidgetItem(m_menu, {translated(caption)});
        item->setIcon(0, style()->standardIcon(icon));
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        // Group headers are enabled but cannot be selected, and they carry no action.
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    const auto entry = [this](QTreeWidgetItem *parent, const char16_t *caption, MenuAction action) {
        auto *item = new QTreeWidgetItem(parent, {translated(caption)});
        item->setData(0, kActionRole, int(action));
        item->setIcon(0, style()->standardIcon(action == OpenLogbook ? QStyle::SP_FileDialogDetailedView : QStyle::SP_ArrowRight));
    };
    QTreeWidgetItem *aggregate = group(u"Agréger en clusters", QStyle::SP_DirIcon);
    entry(aggregate, u"Choisir le champ de travail", ShowCorpus);
    entry(aggregate, u"Lancer l'agrégation", ShowAggregation);
    entry(aggregate, u"Voir descripteurs et paires", ShowDescowords);
    entry(aggregate, u"Log résultats", OpenLogbook);
    QTreeWidgetItem *compile = group(u"Compiler les corpus", QStyle::SP_DirIcon);
    entry(compile, u"Compiler les corpus", ShowOutput);
    entry(compile, u"Log résultats", OpenLogbook);
    QTreeWidgetItem *graph = group(u"Exporter vers grapheur", QStyle::SP_DirIcon);
    entry(graph, u"Exporter . . .", ShowGraph);
    m_menu->expandAll();
    connect(m_menu, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QVariant action = item->data(0, kActionRole);
        // A click on a group header finds no action and does nothing.
        if (!action.isValid())
            return;
        if (action.toInt() == OpenLogbook)
            openLogbook();
        else
            showPage(Page(action.toInt()));
    });
}

void TMainFormProcess::createStatusBar()
{
    for (int i = 0; i < 4; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setContentsMargins(6, 0, 6, 0);
        // The stretch factors are 3, 2, 1 and 1. Panel 0 holds the file and document count, panel
        // 1 the field, panel 2 the mode and panel 3 the number of clusters.
        statusBar()->addWidget(m_statusPanels[i], i == 0 ? 3 : (i == 1 ? 2 : 1));
    }
}

// Settings -------------------------------------------------------------------------------

void TMainFormProcess::readSettings()
{
    const IniFile settings(iniFileName());
    for (int s = 0; s < SliderCount; ++s) {
        // A missing key reads as 0 and is raised to the slider's minimum; a missing mindesc, for
        // example, gives 3.
        const int stored = std::max(kSliders[s].minimum, settings.readInteger(kSection, QLatin1String(kSliders[s].key), 0));
        // A position above the range comes from a maximum chosen in the list: that maximum again.
        QComboBox *list = maximumList(Slider(s));
        if (list && stored > kSliders[s].maximum) {
            // The stored value is rounded up to the next multiple of 10 and capped at 100: 37
            // gives a maximum of 40, and 250 gives 100, where setValue then stops the slider.
            const int maximum = std::min(kMaximumLast, (stored + kMaximumStep - 1) / kMaximumStep * kMaximumStep);
            m_sliders[s]->setMaximum(maximum);
            list->setCurrentIndex(list->findData(maximum));
        }
        // Positions come back as stored: the coupling of the term sliders is for the user's moves.
        const QSignalBlocker quiet(m_sliders[s]);
        // For a slider without a list, a stored value above its range is clamped, so a stored
        // maxdesc of 30 comes back as 20.
        m_sliders[s]->setValue(stored);
        // "previous" takes the value after clamping, so the next move is compared with the
        // position actually shown.
        m_sliders[s]->setProperty("previous", m_sliders[s]->value());
        // With signals blocked sliderMoved does not run, so the label is set here.
        m_sliderValues[s]->setText(QString::number(m_sliders[s]->value()));
    }
}

void TMainFormProcess::writeSettings()
{
    IniFile settings(iniFileName());
    for (int s = 0; s < SliderCount; ++s)
        settings.writeInteger(kSection, QLatin1String(kSliders[s].key), m_sliders[s]->value());
    // The file is written once, after all four keys are set.
    settings.updateFile();
}

// Thresholds and mode --------------------------------------------------------------------

void TMainFormProcess::sliderMoved(Slider which, int value)
{
    m_sliderValues[which]->setText(QString::number(value));
    const int previous = m_sliders[which]->property("previous").toInt();
    // The old position has to be read before it is overwritten. Raising MinTerms from 8 to 10
    // while MaxTerms is 10 sets MaxTerms to 11. Lowering MaxTerms to 3 while MinTerms is 5 sets
    // MinTerms to 3. The nested call moves its slider the other way from the push, so it pushes
    // nothing back.
    m_sliders[which]->setProperty("previous", value);
    // Raising the minimum number of terms to the maximum pushes the maximum above it; lowering
    // the maximum to the minimum brings the minimum down to it.
    if (which == MinTerms && value > previous && value >= m_sliders[MaxTerms]->value())
        m_sliders[MaxTerms]->setValue(value + 1);
    else if (which == MaxTerms && value < previous && value <= m_sliders[MinTerms]->value())
        m_sliders[MinTerms]->setValue(value);
}

void TMainFormProcess::maximumChosen(Slider which, int index)
{
    // The slider takes the chosen maximum as its new upper bound and moves to it, so choosing 50
    // gives a range of 1 to 50 with the slider at 50.
    const int maximum = m_maximumLists[which]->itemData(index).toInt();
    m_sliders[which]->setMaximum(maximum);
    m_sliders[which]->setValue(maximum);
}

QComboBox *TMainFormProcess::maximumList(Slider which) const
{
    return which == MinOccurrences || which == MinCooccurrences ? m_maximumLists[which] : nullptr;
}

void TMainFormProcess::setMode(ProcessMode mode)
{
    m_mode = mode;
    // The button is checked here as well, so a mode set from code shows on the mode buttons.
    m_modeButtons[int(mode)]->setChecked(true);
    updateModeView();
}

void TMainFormProcess::updateModeView()
{
    const bool semi = m_mode == ProcessMode::Semi;
    const bool expert = m_mode == ProcessMode::Expert;
    // Auto shows no slider row, Semi shows the first three and Expert shows all four.
    const bool shown[SliderCount] = {semi || expert, semi || expert, semi || expert, expert};
    for (int s = 0; s < SliderCount; ++s)
        for (QWidget *widget : m_sliderRows[s])
            widget->setVisible(shown[s]);
    m_thresholds->setVisible(semi || expert);
    m_statusPanels[2]->setText(modeStatus(m_mode));
}

bool TMainFormProcess::sliderShown(Slider which) const
{
    // Visibility is judged relative to the aggregation page, so the answer does not depend on
    // whether the window or the page is on screen.
    return m_sliders[which]->isVisibleTo(m_pages->widget(AggregationPage));
}

// All four slider values are returned whatever the mode; the mode travels with them.
ProcessSettings TMainFormProcess::settings() const
{
    ProcessSettings settings;
    settings.mode = m_mode;
    settings.minoc = m_sliders[MinOccurrences]->value();
    settings.mincooc = m_sliders[MinCooccurrences]->value();
    settings.mindesc = m_sliders[MinTerms]->value();
    settings.maxdesc = m_sliders[MaxTerms]->value();
    settings.matrix = m_matrix->isChecked();
    return settings;
}

// Corpus and field -----------------------------------------------------------------------

bool TMainFormProcess::openCorpus(const TProjet &project, const QString &corpusPath)
{
    // State is cleared before any check, so a refused corpus leaves m_corpusPath empty and
    // showPage then shows nothing.
    m_project = project;
    m_corpusPath.clear();
    m_documentCount = 0;
    m_fields->clear();
    m_periods->clear();
    textRowsOf(m_corpusGrid)->clear();
    // The mode panel, index 2, keeps its text because the mode does not depend on the corpus.
    for (QLabel *panel : {m_statusPanels[0], m_statusPanels[1], m_statusPanels[3]})
        panel->clear();
    // The steps of the previous corpus's run say nothing about this one.
    m_runProgress->reset();
    m_outputProgress->reset();
    m_pages->setVisible(false);
    setWindowTitle(moduleCaption(QStringLiteral("Process")));
    // The window is shown and raised before any check, so it appears even when the corpus is
    // refused.
    show();
    raise();

    if (corpusPath.contains(kCross)) {
        m_messages->message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Le nom du corpus ne doit pas contenir %s"), QString(kCross)));
        return false;
    }
    if (!showCorpus(corpusPath)) {
        m_messages->message(UserMessages::Kind::Warning,
            translated(u"Le fichier est inaccessible. Causes possibles  - il est utilisé par une autre application, - le contenu du lecteur a changé"));
        return false;
    }
    m_corpusPath = corpusPath;
    m_statusPanels[0]->setText(translateFormat(QStringLiteral("Fichier %s"), QFileInfo(corpusPath).fileName()) + QStringLiteral("  ")
                               + translateFormat(QStringLiteral("%d documents"), m_documentCount));

    const QStringList fields = indexFieldsOf(corpusPath);
    {
        // One reading of the results, below, rather than one more for the row chosen here.
        const QSignalBlocker blocker(m_fields);
        m_fields->addItems(fields);
        // With a single field, that field becomes current while signals are blocked; the
        // fieldChanged call below then reads its rows once.
        if (fields.size() == 1)
            m_fields->setCurrentRow(0);
    }
    fieldChanged();

    const QString clustering = m_project.folderClustering;
    // The period list is filled only when the clustering folder holds at least two .dim files and
    // at least two .clusters files.
    if (countFiles(clustering, QStringLiteral("*.dim")) >= 2 && countFiles(clustering, QStringLiteral("*.clusters")) >= 2)
        fillPeriodList();

    // The page is chosen before the empty-field check, so with no indexed field the corpus page
    // shows an empty list next to the error. false is then returned with m_corpusPath already set.
    showPage(fields.size() == 1 ? AggregationPage : CorpusPage);
    if (fields.isEmpty()) {
        m_messages->message(UserMessages::Kind::Error, translated(u"Ce corpus n'a pas encore été indexé par Tavirene Extract"));
        return false;
    }
    return true;
}

// Reads the field names, the first documents and the document count of the corpus (on a
// worker thread: counting the documents reads the whole corpus).
bool TMainFormProcess::showCorpus(const QString &corpusPath)
{
    struct Glance
    {
        bool readable = false;
        QStringList headers;
        QList<QStringList> rows;
        int documents = 0;
    };
    // The worker captures only the path and gathers everything into a local Glance without
    // touching any widget. The grid is filled afterwards on the GUI thread.
    const Glance glance = readOffThread([&corpusPath] {
        Glance read;
        TXMLdocvx corpus;
        if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
            corpus.closeReader();
            return read;
        }
        read.readable = true;
        read.headers = corpus.fields();
        while (read.rows.size() < kGridDocuments && corpus.nextDocument()) {
            QStringList cells;
            for (const QString &value : corpus.values())
                cells << oneLine(value);
            read.rows << cells;
        }
        // Counting comes after the preview loop, which has already taken up to 20 documents.
        read.documents = corpus.indexDocuments();
        corpus.closeReader();
        return read;
    });
    if (!glance.readable)
        return false;
    m_documentCount = glance.documents;
    textRowsOf(m_corpusGrid)->setRows(glance.headers, glance.rows);
    fitGridColumns(m_corpusGrid);
    return true;
}

bool TMainFormProcess::chooseField(const QString &field)
{
    // Only an exact match counts. Making the item current emits currentRowChanged and so runs
    // fieldChanged, unless that row was already current.
    const QList<QListWidgetItem *> found = m_fields->findItems(field, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_fields->setCurrentItem(found.first());
    return true;
}

QString TMainFormProcess::field() const
{
    const QListWidgetItem *item = m_fields->currentItem();
    return item ? item->text() : QString();
}

QString TMainFormProcess::indexation() const
{
    // The result is empty when there is no corpus or no field chosen.
    return m_corpusPath.isEmpty() || field().isEmpty() ? QString() : indexationName(m_corpusPath, field());
}

void TMainFormProcess::fieldChanged()
{
    m_statusPanels[1]->setText(field().isEmpty() ? QString() : translated(u"Champ") + QStringLiteral(" \"") + field() + u'"');
    fillDescowords();
}

// Pages ----------------------------------------------------------------------------------

void TMainFormProcess::showPage(Page page)
{
    if (m_corpusPath.isEmpty())
        return;
    // Only the tab of the chosen page stays visible, so the tab widget acts as a single page
    // chosen from the menu.
    for (int p = 0; p < PageCount; ++p)
        m_pages->setTabVisible(p, p == page);
    m_pages->setCurrentIndex(page);
    m_pages->setVisible(true);
    // The graph page reads the corpus again each time it is shown, so its field choices reflect
    // the latest state of the corpus.
    if (page == GraphPage)
        m_graphPage->showCorpus(m_project, m_corpusPath);
}

template <typename Read>
auto TMainFormProcess::readOffThread(Read read) -> decltype(read())
{
    // Restore works in its destructor, so the cursor and busy state come back even when read
    // throws. It restores the earlier busy state rather than false, so a call made while already
    // busy leaves the window busy.
    struct Restore
    {
        TMainFormProcess *window;
        bool wasBusy;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            window->setBusy(wasBusy);
        }
    } restore{this, m_busy};
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackgroundRun background(*m_runProgress, *m_messages);
    // The read cannot be cancelled from the progress panel.
    background.withoutCancel();
    return background.run([&](ProgressSink &, UserMessages &) { return read(); });
}

void TMainFormProcess::fillDescowords()
{
    // A large analysis has hundreds of thousands of pairs: the rows on show are freed and the
    // new ones read on a worker thread.
    const QString shown = indexation();
    const TProjet project = m_project;
    // takeRows moves the rows on show out of the panel into the lambda's capture. Assigning {}
    // inside frees them on the worker; mutable is what allows that assignment to the captured
    // copy.
    DescowordsPanel::Rows rows = readOffThread([&project, &shown, previous = m_descowords->takeRows()]() mutable {
        previous = {};
        return DescowordsPanel::readRows(project, shown);
    });
    m_descowords->showRows(m_project, std::move(rows));
}

QTableView *TMainFormProcess::descriptorGrid() const
{
    return m_descowords->grid(DescowordsPanel::Descriptors);
}

QTableView *TMainFormProcess::pairGrid() const
{
    return m_descowords->grid(DescowordsPanel::Pairs);
}

// Run ------------------------------------------------------------------------------------

void TMainFormProcess::setBusy(bool busy)
{
    m_busy = busy;
    // Only the occurrence sliders and their lists are turned off; the term sliders stay usable.
    m_go->setEnabled(!busy);
    m_compile->setEnabled(!busy);
    m_sliders[MinOccurrences]->setEnabled(!busy);
    m_sliders[MinCooccurrences]->setEnabled(!busy);
    m_maximumLists[MinOccurrences]->setEnabled(!busy);
    m_maximumLists[MinCooccurrences]->setEnabled(!busy);
    m_fields->setEnabled(!busy);
}

int TMainFormProcess::run()
{
    // -1 means a run or read is already in progress. 1 means there is no corpus or no field, and
    // no run starts.
    if (m_busy)
        return -1;
    if (m_corpusPath.isEmpty()) {
        m_pages->setVisible(false);
        return 1;
    }
    if (field().isEmpty()) {
        showPage(CorpusPage);
        m_messages->message(UserMessages::Kind::Error, translated(u"Vous n'avez pas choisi le champ d'indexation"));
        return 1;
    }
    setBusy(true);
    m_runProgress->reset();
    const std::pair<const char *, const char16_t *> steps[] = {
        {"dico", u"élaboration du dictionnaire"}, {"cooc", u"traitement des co-occurrences"}, {"clus", u"agrégation"},
        {"refe", u"référencememt des documents"}, {"attr", u"pouvoirs d'attraction"}, {"conc", u"concaténation"},
        {"repo", u"rapport"}};
    for (const auto &[key, label] : steps)
        m_runProgress->addStep(QLatin1String(key), translated(label), m_runProgress->keys().isEmpty() ? TProgres::Running : TProgres::Waiting);
    m_statusPanels[3]->clear();

    ProcessRunRequest request;
    request.project = m_project;
    request.corpusPath = m_corpusPath;
    request.field = field();
    request.settings = settings();
    ProcessRunFigures figures;
    // The grids' rows are read on the worker too: a large analysis has many pairs.
    const QString runIndexation = indexation();
    std::optional<DescowordsPanel::Rows> descowords;
    // The rows on show go with the results they came from, freed on the worker.
    DescowordsPanel::Rows previous = m_descowords->takeRows();
    int code = 0;
    try {
        BackgroundRun background(*m_runProgress, *m_messages);
        code = background.run([&](ProgressSink &progress, UserMessages &messages) {
            previous = {};
            const int runCode = runProcess(request, progress, messages, &figures);
            // The rows are read on the worker right after the run, so they match the results just
            // written.
            descowords = DescowordsPanel::readRows(m_project, runIndexation);
            return runCode;
        });
    } catch (const std::exception &error) {
        m_messages->message(UserMessages::Kind::Error, QString::fromUtf8(error.what()));
        // An exception ends the run with code 7, after its message is shown.
        code = 7;
    }
    // The cluster count is shown only when the run reported at least one cluster.
    if (figures.clusters > 0)
        m_statusPanels[3]->setText(QString::number(figures.clusters) + QStringLiteral(" clusters"));
    fillPeriodList();
    // The run compiles a lone analysed corpus as periods 1 and 2; the list shows it so.
    if (m_periods->count() == 1) {
        m_periods->addItem(m_periods->item(0)->text());
        m_periods->selectAll();
    }
    // descowords stays empty when the run threw before the read, and then fillDescowords reads the
    // rows instead.
    if (descowords)
        m_descowords->showRows(m_project, std::move(*descowords));
    else
        fillDescowords();
    setBusy(false);
    emit resultsChanged();
    return code;
}

// Periods --------------------------------------------------------------------------------

void TMainFormProcess::fillPeriodList()
{
    m_periods->clear();
    m_periods->addItems(periodNames(m_project.folderClustering));
}

QStringList TMainFormProcess::selectedPeriods() const
{
    QStringList names;
    for (int i = 0; i < m_periods->count(); ++i)
        if (m_periods->item(i)->isSelected())
            names << m_periods->item(i)->text();
    return names;
}

void TMainFormProcess::movePeriod(int step)
{
    const int row = m_periods->currentRow();
    const int target = row + step;
    // Nothing happens when no row is current or the move would go past either end.
    if (row < 0 || target < 0 || target >= m_periods->count())
        return;
    // The item keeps its selection state across takeItem and insertItem.
    const bool selected = m_periods->item(row)->isSelected();
    QListWidgetItem *moved = m_periods->takeItem(row);
    m_periods->insertItem(target, moved);
    m_periods->setCurrentItem(moved, selected ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate);
}

bool TMainFormProcess::compileSelectedPeriods()
{
    if (m_busy || m_corpusPath.isEmpty())
        return false;
    setBusy(true);
    m_outputProgress->reset();
    m_outputProgress->addStep(QStringLiteral("ph1"), translated(u"Traitement fichier "), TProgres::Running);
    m_outputProgress->addStep(QStringLiteral("ph2"), translated(u"Ecriture des données pour Tavirene Viewer"));
    bool compiled = false;
    try {
        BackgroundRun background(*m_outputProgress, *m_messages);
        // The selected periods are read on the GUI thread, before the worker starts.
        const QStringList periods = selectedPeriods();
        compiled = background.run([&](ProgressSink &progress, UserMessages &messages) {
            return compilePeriods(m_project, periods, progress, messages);
        });
    } catch (const SqliteError &error) {
        m_messages->message(UserMessages::Kind::Error, error.message());
    } catch (const std::exception &error) {
        m_messages->message(UserMessages::Kind::Error, QString::fromUtf8(error.what()));
    }
    // On failure the progress steps are cleared, so no half-finished compilation is left on show.
    if (compiled)
        emit resultsChanged();
    else
        m_outputProgress->reset();
    setBusy(false);
    return compiled;
}

// Logbook and window ---------------------------------------------------------------------

void TMainFormProcess::openStabilityDialog()
{
    if (m_busy || m_corpusPath.isEmpty() || field().isEmpty())
        return;
    // The dialog needs the run record of the analysis of this field, so it opens only after a run.
    if (!QFileInfo::exists(runRecordFileName(m_project, indexationName(m_corpusPath, field())))) {
        m_messages->message(UserMessages::Kind::Information, translated(u"Lancez d'abord l'analyse de ce champ."));
        return;
    }
    // The window stays busy during the modal dialog, so it cannot be closed and no run or
    // compilation can start.
    setBusy(true);
    StabilityDialog dialog(m_project, m_corpusPath, field(), m_messages, this);
    dialog.exec();
    setBusy(false);
}

void TMainFormProcess::openLogbook()
{
    const QString path = m_project.folderLog + kLogbook;
    // The same warning covers a missing log folder, a missing logbook file and a failure to show
    // it.
    if (m_project.folderLog.isEmpty() || !QFileInfo::exists(path) || !showLogbookWindow(path))
        m_messages->message(UserMessages::Kind::Warning, translated(u"Le fichier est inaccessible.") + u'\n' + kLogbook);
}

QString TMainFormProcess::statusPanel(int index) const
{
    return index >= 0 && index < 4 ? m_statusPanels[index]->text() : QString();
}

void TMainFormProcess::showEvent(QShowEvent *event)
{
    // The saved geometry is applied on the first show only, so later hides and shows keep the
    // window where the user left it.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QMainWindow::showEvent(event);
}

void TMainFormProcess::closeEvent(QCloseEvent *event)
{
    // The window must outlive the run that reports to it.
    if (m_busy) {
        event->ignore();
        return;
    }
    // Geometry is stored only in the normal state, so a maximized or minimized size does not
    // replace the saved one.
    if (!isMaximized() && !isMinimized())
        storeForm(this, m_windowState);
    QMainWindow::closeEvent(event);
}
