/*
 * Builds the trends page: a term panel that lists descriptors of a trend table read from a
 * dynamics file, a slot for a query panel, and trajectory, radar and bar charts above twelve
 * legend panels. All widgets and state live in Private. loadDynamics fills the table; listType,
 * sortByChosenPeriod and runSimilarSearch each put a row list into the model through showList.
 * Every selection change updates the reference word, emits the selected words and starts a
 * zero-delay timer. redrawCharts then builds `shown` from the first selected rows and redraws the
 * three views, whose painters read `shown` and the option widgets.
 */
#include "viewer/ui/trendspage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "viewer/drawing.h"
#include "viewer/dynamicsfile.h"
#include "viewer/strategicmap.h"
#include "viewer/trendcharts.h"
#include "viewer/trends.h"
#include "viewer/ui/figuresave.h"
#include "viewer/ui/trendchartviews.h"
#include "viewer/ui/trendlistmodel.h"

namespace {

// The trajectories draw at most this many of the selected descriptors: more lines are
// unreadable, and the chart would take seconds to build.
constexpr int kMaxChartedDescriptors = 100;
// Laid out by buildChartPanel in two rows of six, naming the first twelve charted descriptors.
constexpr int kLegendPanels = 12;
// The page opens with the strongest descriptors selected: all of them would make the charts
// unreadable.
constexpr int kFirstSelection = 10;

// Decodes the UTF-8 literal first so the accents of the source strings survive translation.
QString translated(const char *french)
{
    return translateText(QString::fromUtf8(french));
}

} // namespace

// ----- The page ------------------------------------------------------------------------------

struct TrendsPage::Private
{
    TrendsPage *page = nullptr;
    // The list model keeps a pointer to this table, so the list rows are positions in its entries.
    TrendTable table;
    QStringList periodNames;   // "corpus×field" per period
    UserMessages *messages = nullptr;
    // Flipped after each header click: the first click sorts ascending, the next click on any
    // column sorts descending.
    bool sortAscending = true;

    // Term panel
    QSplitter *splitter = nullptr;
    QWidget *termPanel = nullptr;
    QList<QToolButton *> typeButtons;
    QToolButton *filterButton = nullptr;
    QComboBox *orderChoice = nullptr;
    QGroupBox *maskBox = nullptr;
    QListWidget *emergentList = nullptr;
    QListWidget *stableList = nullptr;
    QListWidget *decliningList = nullptr;
    QRadioButton *softFilter = nullptr;
    QRadioButton *hardFilter = nullptr;
    QLabel *referenceLabel = nullptr;
    // The word of the top-most selected listed row. It stays when the selection empties and is the
    // model for the similar-profile search.
    QString reference;
    QSpinBox *tolerance = nullptr;
    QLabel *countLabel = nullptr;
    QTableView *grid = nullptr;
    TrendListModel *model = nullptr;
    QWidget *queryHost = nullptr;
    // Becomes null by itself if the panel is destroyed elsewhere.
    QPointer<QWidget> queryPanel;

    // Charts
    TrendPictureView *trajectoryView = nullptr;
    TrendPictureView *radarView = nullptr;
    TrendPictureView *barView = nullptr;
    QCheckBox *fullScale = nullptr;
    QCheckBox *markers = nullptr;
    QCheckBox *trajectoryPlain = nullptr;
    QCheckBox *radarPlain = nullptr;
    QSlider *zoom = nullptr;
    QSlider *rotation = nullptr;
    QCheckBox *barValues = nullptr;
    QCheckBox *bar3d = nullptr;
    QCheckBox *fixedScale = nullptr;
    QList<LegendPanel *> legendPanels;
    // Single shot with no delay, so several changes in one pass of the event loop lead to a single
    // redraw.
    QTimer *redrawTimer = nullptr;
    // Cleared on each selection change, so a new selection gets new colours while option toggles
    // keep the old ones.
    std::vector<QColor> descriptorColours;   // per selected descriptor, kept between redraws of one selection

    void build();
    QWidget *buildTermPanel();
    QWidget *buildChartPanel();
    // The chart under its rows of tools (two rows where one would make the page too wide).
    QWidget *chartBox(QWidget *view, const QList<QList<QWidget *>> &toolRows);

    void fillMaskLists();
    void showList(std::vector<int> rows, const QString &label);
    void listType(TrendType type);
    void sortByChosenPeriod(int period);
    void runSimilarSearch();
    void selectAll();
    std::vector<int> selectedRows() const;
    void reselect(const std::vector<int> &tableRows);
    void selectionChanged();
    void warn(const QString &text);
    void updateQueryPanel();

    TrendChartData shown;   // what the charts draw: the selected descriptors, 100 at most

    TrendChartData chartData(const std::vector<int> &rows) const;
    void redrawCharts();
    void paintTrajectories(QPainter &painter, QSize size, QRandomGenerator &random);
    void paintRadar(QPainter &painter, QSize size, QRandomGenerator &random);
    // With `legend` for a saved figure, which leaves the legend panels behind.
    void paintBars(QPainter &painter, QSize size, bool legend = false);
    void copyTrajectories();
    void copyPicture(TrendPictureView *view, bool signature);
};

// build must come first: clear writes to widgets that build creates.
TrendsPage::TrendsPage(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->page = this;
    d->build();
    clear();
}

TrendsPage::~TrendsPage() = default;

QString TrendsPage::wordMimeType()
{
    return QStringLiteral("application/x-tavirene-word");
}

void TrendsPage::Private::build()
{
    // Three panes: the term panel, the hidden query host and the charts. Only the charts stretch
    // when the page grows.
    splitter = new QSplitter(Qt::Horizontal, page);
    termPanel = buildTermPanel();
    splitter->addWidget(termPanel);
    queryHost = new QWidget(splitter);
    auto *queryLayout = new QVBoxLayout(queryHost);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    queryHost->hide();
    splitter->addWidget(queryHost);
    splitter->addWidget(buildChartPanel());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    // The query pane opens at zero width; placeQueryPanel widens it when a panel arrives.
    splitter->setSizes({ 345, 0, 955 });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    redrawTimer = new QTimer(page);
    redrawTimer->setSingleShot(true);
    redrawTimer->setInterval(0);
    // The timer belongs to the page, so it stops with it.
    QObject::connect(redrawTimer, &QTimer::timeout, page, [this] { redrawCharts(); });
}

QWidget *TrendsPage::Private::buildTermPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // Type buttons, the filter button and the order choice.
    auto *typeRow = new QHBoxLayout;
    struct TypeButton
    {
        TrendType type;
        const char *name;
        const char *caption;
        const char *hint;
    };
    // The last entry, "All", is the button that loadDynamics and showTrajectoryOf check.
    const TypeButton types[] = {
        { TrendType::Emergent, "emergentTerms", "émergents", "filtrer les termes émergents" },
        { TrendType::Stable, "stableTerms", "stables", "filtrer les termes stables" },
        { TrendType::Declining, "decliningTerms", "déclinants", "filtrer les termes déclinants" },
        { TrendType::Fluctuating, "fluctuatingTerms", "fluctuants", "filtrer les termes fluctuants" },
        { TrendType::All, "allTerms", "tous", "afficher tous les termes" },
    };
    auto *typeGroup = new QButtonGroup(panel);
    for (const TypeButton &type : types) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QLatin1String(type.name));
        button->setText(translated(type.caption));
        button->setToolTip(translated(type.hint));
        button->setCheckable(true);
        button->setAutoRaise(false);
        typeGroup->addButton(button);
        // Copied into a local so each lambda captures its own type by value.
        const TrendType letter = type.type;
        QObject::connect(button, &QToolButton::clicked, page, [this, letter] { listType(letter); });
        typeButtons << button;
        typeRow->addWidget(button);
    }
    typeRow->addStretch();
    layout->addLayout(typeRow);

    auto *orderRow = new QHBoxLayout;
    auto *orderLabel = new QLabel(translated("Ordre :"), panel);
    orderChoice = new QComboBox(panel);
    orderChoice->setObjectName(QStringLiteral("periodOrder"));
    orderChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    orderChoice->setMinimumContentsLength(16);
    filterButton = new QToolButton(panel);
    filterButton->setObjectName(QStringLiteral("masksButton"));
    filterButton->setText(translated("masques…"));
    filterButton->setToolTip(translated("afficher ou masquer les masques de filtrage"));
    filterButton->setCheckable(true);
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(orderChoice, 1);
    orderRow->addWidget(filterButton);
    layout->addLayout(orderRow);
    // Fires only on user choice. Index 0, the normal filtering, enables the type buttons again.
    // Index k > 0 sorts the whole table by period k-1 and disables them. For example, picking
    // index 2 sorts by period 1.
    QObject::connect(orderChoice, &QComboBox::activated, page, [this](int index) {
        for (QToolButton *button : typeButtons)
            button->setEnabled(index == 0);
        if (index > 0)
            sortByChosenPeriod(index - 1);
    });

    // The mask lists and the filter type, shown on demand.
    maskBox = new QGroupBox(translated("Masques de filtrage"), panel);
    auto *maskLayout = new QGridLayout(maskBox);
    // Each mask list takes a labelled grid column. A monospace font keeps the characters of the
    // masks aligned.
    const auto addMaskList = [&](int column, const char *caption) {
        maskLayout->addWidget(new QLabel(translated(caption), maskBox), 0, column);
        auto *list = new QListWidget(maskBox);
        list->setMaximumHeight(90);
        QFont mono = list->font();
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        list->setFont(mono);
        maskLayout->addWidget(list, 1, column);
        return list;
    };
    emergentList = addMaskList(0, "émergent");
    stableList = addMaskList(1, "stable");
    decliningList = addMaskList(2, "déclinant");
    softFilter = new QRadioButton(translated("filtre &Mou : nombre quelconque de transitions dans la zone XXX"), maskBox);
    hardFilter = new QRadioButton(translated("filtre &Dur : une seule transition autorisée dans la zone XXX"), maskBox);
    // The soft filter is the default; loadDynamics may check it again when the file asks.
    softFilter->setChecked(true);
    maskLayout->addWidget(softFilter, 2, 0, 1, 3);
    maskLayout->addWidget(hardFilter, 3, 0, 1, 3);
    maskBox->hide();
    layout->addWidget(maskBox);
    // The masks button shows or hides the mask box directly, with no state of its own.
    QObject::connect(filterButton, &QToolButton::toggled, maskBox, &QWidget::setVisible);

    // The similar-profile box.
    auto *similarBox = new QGroupBox(translated("Profil similaire"), panel);
    auto *similarLayout = new QHBoxLayout(similarBox);
    referenceLabel = new QLabel(similarBox);
    referenceLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    referenceLabel->setMinimumWidth(60);
    auto *similarButton = new QPushButton(translated("chercher"), similarBox);
    similarButton->setObjectName(QStringLiteral("similarSearch"));
    similarButton->setToolTip(translated("termes dont le profil ressemble à celui du terme de référence"));
    tolerance = new QSpinBox(similarBox);
    tolerance->setObjectName(QStringLiteral("similarTolerance"));
    // Tolerance runs from 5% to 100% in steps of 5, starting at 50%.
    tolerance->setRange(5, 100);
    tolerance->setSingleStep(5);
    tolerance->setValue(50);
    tolerance->setSuffix(QStringLiteral("% "));
    tolerance->setToolTip(translated("tolérance"));
    similarLayout->addWidget(referenceLabel, 1);
    similarLayout->addWidget(tolerance);
    similarLayout->addWidget(similarButton);
    layout->addWidget(similarBox);
    QObject::connect(similarButton, &QPushButton::clicked, page, [this] { runSimilarSearch(); });
    // Each tolerance step searches again; without a findable reference the search returns at once.
    QObject::connect(tolerance, &QSpinBox::valueChanged, page, [this] { runSimilarSearch(); });

    countLabel = new QLabel(panel);
    layout->addWidget(countLabel);

    grid = new QTableView(panel);
    grid->setObjectName(QStringLiteral("trendList"));
    model = new TrendListModel(grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setDragEnabled(true);
    grid->setDragDropMode(QAbstractItemView::DragOnly);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Rows are one text line plus 6 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(grid, 1);
    // Keeps the selected descriptors by table position across the sort, then selects them at their
    // new list rows. The charts take rows in list order, so selectionChanged is called even when
    // the same descriptors stay selected, because the first charted ones and the legend change.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, page, [this](int column) {
        const std::vector<int> selected = selectedRows();
        model->sortList(column, sortAscending);
        reselect(selected);
        grid->horizontalHeader()->setSortIndicatorShown(true);
        grid->horizontalHeader()->setSortIndicator(column, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        sortAscending = !sortAscending;
        selectionChanged();
    });
    // Any selection change, by user or code, goes through selectionChanged.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, page, [this] { selectionChanged(); });
    return panel;
}

QWidget *TrendsPage::Private::chartBox(QWidget *view, const QList<QList<QWidget *>> &toolRows)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Each inner list becomes one row of tools, pushed left by a stretch.
    for (const QList<QWidget *> &tools : toolRows) {
        auto *toolRow = new QHBoxLayout;
        for (QWidget *tool : tools)
            toolRow->addWidget(tool);
        toolRow->addStretch();
        layout->addLayout(toolRow);
    }
    // The view takes all height left under the tool rows and never shrinks below 200×160.
    view->setMinimumSize(200, 160);
    layout->addWidget(view, 1);
    return box;
}

QWidget *TrendsPage::Private::buildChartPanel()
{
    auto *panel = new QWidget;
    const auto copyButton = [panel](const char *name) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QLatin1String(name));
        button->setText(translated("copier"));
        button->setToolTip(translated("copier l'image dans le presse-papiers"));
        return button;
    };
    const auto saveButton = [panel](const char *name) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QLatin1String(name));
        button->setText(translated("Enregistrer"));
        button->setToolTip(translated("enregistrer le graphe en PNG, SVG ou PDF"));
        return button;
    };
    const auto toggle = [panel](const char *name, const char *caption, bool checked) {
        auto *box = new QCheckBox(translated(caption), panel);
        box->setObjectName(QLatin1String(name));
        box->setChecked(checked);
        return box;
    };

    trajectoryView = new TrendPictureView(panel);
    trajectoryView->setPainter(
        [this](QPainter &painter, QSize size, QRandomGenerator &random) { paintTrajectories(painter, size, random); });
    auto *trajectoryCopy = copyButton("copyTrajectories");
    auto *trajectorySave = saveButton("saveTrajectories");
    fullScale = toggle("fullScale", "pleine échelle", false);
    markers = toggle("markers", "marqueurs", true);
    trajectoryPlain = toggle("trajectoryPlainBackground", "fond blanc ou coloré", true);

    radarView = new TrendPictureView(panel);
    radarView->setPainter([this](QPainter &painter, QSize size, QRandomGenerator &random) { paintRadar(painter, size, random); });
    auto *radarCopy = copyButton("copyRadar");
    auto *radarSave = saveButton("saveRadar");
    radarPlain = toggle("radarPlainBackground", "fond blanc ou coloré", true);
    zoom = new QSlider(Qt::Horizontal, panel);
    zoom->setObjectName(QStringLiteral("radarZoom"));
    zoom->setRange(1, 10);
    zoom->setValue(1);
    zoom->setToolTip(translated("zoom"));
    zoom->setMinimumWidth(50);
    zoom->setMaximumWidth(90);
    rotation = new QSlider(Qt::Horizontal, panel);
    rotation->setObjectName(QStringLiteral("radarRotation"));
    rotation->setRange(0, 360);
    rotation->setTickInterval(45);
    rotation->setTickPosition(QSlider::TicksBelow);
    rotation->setToolTip(translated("rotation du graphe"));
    rotation->setMinimumWidth(60);
    rotation->setMaximumWidth(120);

    barView = new TrendPictureView(panel);
    // The bars have no random parts, so the generator goes unused.
    barView->setPainter([this](QPainter &painter, QSize size, QRandomGenerator &) { paintBars(painter, size); });
    auto *barCopy = copyButton("copyBars");
    auto *barSave = saveButton("saveBars");
    barValues = toggle("barValues", "valeurs", false);
    bar3d = toggle("bars3d", "3D", false);
    fixedScale = toggle("fixedScale", "échelle 0 - 1000", false);

    auto *legendGrid = new QGridLayout;
    legendGrid->setSpacing(3);
    for (int i = 0; i < kLegendPanels; ++i) {
        auto *legend = new LegendPanel(panel);
        legend->setObjectName(QStringLiteral("legend%1").arg(i + 1));
        // A click on a legend asks, through the page, for the map that holds its word.
        legend->onClick = [this](const QString &word) { emit page->showMapOfWord(word); };
        legendPanels << legend;
        // Panel i sits at row i/6, column i%6; for example, the seventh panel (i = 6) starts the
        // second row.
        legendGrid->addWidget(legend, i / 6, i % 6);
    }

    auto *bottom = new QSplitter(Qt::Horizontal, panel);
    bottom->addWidget(chartBox(radarView, { { radarCopy, radarSave, radarPlain },
                                            { new QLabel(translated("zoom"), panel), zoom, new QLabel(translated("rotation"), panel),
                                              rotation } }));
    bottom->addWidget(chartBox(barView, { { barCopy, barSave, barValues, bar3d }, { fixedScale } }));
    auto *vertical = new QSplitter(Qt::Vertical, panel);
    vertical->addWidget(chartBox(trajectoryView, { { trajectoryCopy, trajectorySave, fullScale, markers, trajectoryPlain } }));
    vertical->addWidget(bottom);
    // The trajectories take 3/5 of the height, and the radar and bars split the bottom 9 to 11.
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    bottom->setStretchFactor(0, 9);
    bottom->setStretchFactor(1, 11);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vertical, 1);
    layout->addLayout(legendGrid);

    // Every option control restarts the timer instead of redrawing at once.
    const auto redraw = [this] { redrawTimer->start(); };
    for (QCheckBox *box : { fullScale, markers, trajectoryPlain, radarPlain, barValues, bar3d, fixedScale })
        QObject::connect(box, &QCheckBox::toggled, page, redraw);
    QObject::connect(zoom, &QSlider::valueChanged, page, redraw);
    QObject::connect(rotation, &QSlider::valueChanged, page, redraw);
    QObject::connect(trajectoryCopy, &QToolButton::clicked, page, [this] { copyTrajectories(); });
    // Radar copies carry a signature; bar and trajectory copies do not.
    QObject::connect(radarCopy, &QToolButton::clicked, page, [this] { copyPicture(radarView, true); });
    QObject::connect(barCopy, &QToolButton::clicked, page, [this] { copyPicture(barView, false); });
    QObject::connect(trajectorySave, &QToolButton::clicked, page, [this] {
        // figure() replays the seed of the last redraw, so the saved file keeps the colours shown
        // on screen.
        saveFigureFromWindow(page, trajectoryView->figure(translated("Pouvoir d'attraction vs périodes")),
                             QStringLiteral("trajectoires"));
    });
    QObject::connect(radarSave, &QToolButton::clicked, page,
                     [this] { saveFigureFromWindow(page, radarView->figure(translated("radar")), QStringLiteral("radar")); });
    QObject::connect(barSave, &QToolButton::clicked, page, [this] {
        // The bar figure is built here with the legend drawn in, since a saved file has no legend
        // panels. It takes the bar view's current size.
        const Figure figure { barView->size(), [this](QPainter &painter, QSize size) { paintBars(painter, size, true); },
                              translated("barres") };
        saveFigureFromWindow(page, figure, QStringLiteral("barres"));
    });

    trajectoryView->setObjectName(QStringLiteral("trajectoryChart"));
    radarView->setObjectName(QStringLiteral("radarChart"));
    barView->setObjectName(QStringLiteral("barChart"));
    return panel;
}

// ----- Loading and listing ------------------------------------------------------------------

void TrendsPage::loadDynamics(const QString &dynamicsFileName, const QStringList &periodNames, UserMessages *messages)
{
    // clear leaves only the normal-filtering item, so after these additions the combo item k+1
    // stands for period k.
    clear();
    d->periodNames = periodNames;
    for (const QString &name : periodNames)
        d->orderChoice->addItem(name);
    // Messages are dropped when the caller gives no sink.
    class Silent : public UserMessages
    {
    public:
        void message(Kind, const QString &) override {}
    } silent;
    readDynamicsFile(dynamicsFileName, dynamicsFormatFromSettings(), messages ? *messages : silent, d->table);
    // With fewer than two periods the table read is discarded and the page stays empty.
    if (d->table.periodCount < 2) {
        d->table = TrendTable();
        return;
    }
    d->fillMaskLists();
    // A file may ask for the soft filter; otherwise the radio keeps its current choice, which
    // clear does not reset.
    if (d->table.softFilterRequested)
        d->softFilter->setChecked(true);
    // Checks the last type button, "all", to match the listing below.
    d->typeButtons.last()->setChecked(true);
    d->listType(TrendType::All);
    // Selects up to kFirstSelection (10) strongest descriptors among those listed.
    const std::vector<int> strongest = strongestDescriptors(d->table, kFirstSelection);
    d->reselect(strongest);
    // Attraction powers seldom come near 1000: the radar opens at the zoom that fills it.
    d->zoom->setValue(radarZoomFor(d->chartData(strongest)));
    // Brings the first selected row to the top of the list.
    if (const QModelIndexList selected = d->grid->selectionModel()->selectedRows(); !selected.isEmpty())
        d->grid->scrollTo(selected.first(), QAbstractItemView::PositionAtTop);
}

void TrendsPage::clear()
{
    d->table = TrendTable();
    d->periodNames.clear();
    d->reference.clear();
    d->referenceLabel->clear();
    // An empty list with no table also gives the grid no columns.
    d->model->setList(nullptr, {});
    d->countLabel->clear();
    d->orderChoice->clear();
    // The combo starts with just the normal-filtering entry at index 0.
    d->orderChoice->addItem(translated("filtrage normal"));
    d->orderChoice->setCurrentIndex(0);
    for (QToolButton *button : d->typeButtons)
        button->setEnabled(true);
    d->fillMaskLists();
    // Called directly rather than through the timer. With no selection the charts draw empty and
    // the legends blank.
    d->redrawCharts();
    d->updateQueryPanel();
}

void TrendsPage::setUserMessages(UserMessages *messages)
{
    d->messages = messages;
}

void TrendsPage::Private::warn(const QString &text)
{
    // Goes to the message sink when there is one, otherwise to a modal warning box.
    if (messages)
        messages->message(UserMessages::Kind::Warning, text);
    else
        QMessageBox::warning(page, translated("Tendances"), text);
}

void TrendsPage::Private::fillMaskLists()
{
    // The masks depend only on the period count, so clear also rebuilds them for zero periods.
    const MaskLists lists = esvMasks(table.periodCount);
    for (const auto &[widget, masks] : { std::pair{ emergentList, lists.emergent }, std::pair{ stableList, lists.stable },
                                         std::pair{ decliningList, lists.declining } }) {
        widget->clear();
        widget->addItems(masks);
        // The first mask becomes current so listType reads one. An empty list has no current row
        // and gives an empty mask.
        widget->setCurrentRow(masks.isEmpty() ? -1 : 0);
    }
}

void TrendsPage::Private::showList(std::vector<int> rows, const QString &label)
{
    // Resetting the model drops the selection; the call to selectionChanged below updates the
    // charts.
    model->setList(&table, std::move(rows));
    // A new list is in no header order, so the sort arrow is hidden.
    grid->horizontalHeader()->setSortIndicatorShown(false);
    // Wide enough for the longest word, within reason: a cut name reads as another one.
    int wordWidth = 150;
    for (int row : model->rows())
        wordWidth = std::max(wordWidth, grid->fontMetrics().horizontalAdvance(table.entries[row].word) + 12);
    grid->setColumnWidth(0, std::min(wordWidth, 220));
    // Frame on both sides, scroll bar and 2 spare pixels, plus every column. For example, a
    // 180-pixel word column and 5 periods add 180 + 5 × 40.
    int listWidth = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width() + 2;
    for (int k = 1; k <= table.periodCount; ++k)
        grid->setColumnWidth(k, 40);
    for (int column = 0; column < model->columnCount(); ++column)
        listWidth += grid->columnWidth(column);
    // The panel keeps every column in view: a list scrolled sideways hides the periods.
    grid->setMinimumWidth(listWidth);
    countLabel->setText(label);
    selectionChanged();
}

void TrendsPage::Private::listType(TrendType type)
{
    // A list with no current item gives an empty mask.
    const auto currentMask = [](QListWidget *list) { return list->currentItem() ? list->currentItem()->text() : QString(); };
    const CurrentMasks current{ currentMask(emergentList), currentMask(stableList), currentMask(decliningList) };
    TrendListing listing = listByType(table, type, current, softFilter->isChecked() ? FilterType::Soft : FilterType::Hard);
    // A warning leaves the list empty with no count, then shows the text.
    if (!listing.warning.isEmpty()) {
        showList({}, QString());
        warn(listing.warning);
        return;
    }
    const char *format = nullptr;
    switch (type) {
    case TrendType::Emergent:
        format = "%d descripteur(s) émergent(s)";
        break;
    case TrendType::Stable:
        format = "%d descripteur(s) stable(s)";
        break;
    case TrendType::Declining:
        format = "%d descripteur(s) déclinant(s)";
        break;
    case TrendType::Fluctuating:
        format = "%d descripteur(s) fluctuant(s)";
        break;
    case TrendType::All:
        format = "%d descripteur(s) en tout";
        break;
    }
    const int count = int(listing.rows.size());
    // The count goes into the label of the chosen type, as in "12 descripteur(s) stable(s)".
    showList(std::move(listing.rows), translateFormat(QString::fromUtf8(format), count));
}

void TrendsPage::Private::sortByChosenPeriod(int period)
{
    // Needs two entries and a period the table has; otherwise nothing changes.
    if (table.entries.size() < 2 || period >= table.periodCount)
        return;
    // The table is reordered in place, so table positions change. The list then shows every entry
    // in the new order, as positions 0 to n-1.
    sortByPeriod(table, period);
    std::vector<int> rows(table.entries.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    showList(std::move(rows), translateFormat(QStringLiteral("%d descripteurs triés"), int(table.entries.size())));
}

void TrendsPage::Private::runSimilarSearch()
{
    const int row = findTrendWord(table, reference);
    // Returns silently when there is no reference or it is not in the table.
    if (reference.isEmpty() || row < 0)
        return;
    const QString model = reference;
    std::vector<int> rows = similarProfiles(table, row, tolerance->value());
    // The label counts one less than the rows listed.
    const int similar = int(rows.size()) - 1;
    showList(std::move(rows), translateFormat(QStringLiteral("%d termes de profil similaire à celui de %s"), similar, model));
    // Selecting every listed row charts them all; selectionChanged then takes the first one as the
    // new reference.
    selectAll();
}

void TrendsPage::Private::selectAll()
{
    grid->selectAll();
}

// Selects the listed descriptors among `tableRows` (positions in the trend table).
void TrendsPage::Private::reselect(const std::vector<int> &tableRows)
{
    // Marks wanted descriptors by table position. Those not in the current list are ignored.
    std::vector<bool> wanted(table.entries.size(), false);
    for (int row : tableRows)
        wanted[row] = true;
    QItemSelection selection;
    const int last = model->columnCount() - 1;
    for (int listRow = 0; listRow < model->rowCount(); ++listRow)
        if (wanted[model->tableRow(listRow)])
            selection.select(model->index(listRow, 0), model->index(listRow, last));
    // Whole rows across all columns replace the previous selection.
    grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> TrendsPage::Private::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorting the list rows makes the result follow the order shown. For example, list rows 4 and
    // 1 come back as the table rows of 1 then 4.
    std::sort(rows.begin(), rows.end());
    for (int &row : rows)
        row = model->tableRow(row);
    return rows;
}

void TrendsPage::Private::selectionChanged()
{
    const std::vector<int> rows = selectedRows();
    if (!rows.empty()) {
        // The top-most selected row becomes the reference; an empty selection keeps the old one.
        reference = table.entries[rows.front()].word;
        // The label shows rich text, so the word is escaped before it is made bold.
        referenceLabel->setText(QStringLiteral("<b>%1</b>").arg(reference.toHtmlEscaped()));
    }
    // A new selection gets new colours; redrawCharts draws them on the next timer tick.
    descriptorColours.clear();
    redrawTimer->start();
    updateQueryPanel();
    QStringList words;
    for (int row : rows)
        words << table.entries[row].word;
    // The words go out in list order, as the charts take them.
    emit page->selectedWordsChanged(words);
}

void TrendsPage::Private::updateQueryPanel()
{
    // The documents page may have taken the panel meanwhile.
    const bool here = queryPanel && queryPanel->parentWidget() == queryHost;
    // The host shows only while it still holds the panel and the list is not empty.
    queryHost->setVisible(here && model->rowCount() > 0);
}

// ----- Charts --------------------------------------------------------------------------------

TrendChartData TrendsPage::Private::chartData(const std::vector<int> &rows) const
{
    // The stored colours go with the rows, one per descriptor in the same order.
    return trendChartData(table, periodNames, rows, descriptorColours);
}

void TrendsPage::Private::redrawCharts()
{
    std::vector<int> rows = selectedRows();
    // Only the first kMaxChartedDescriptors rows in list order are charted.
    if (rows.size() > size_t(kMaxChartedDescriptors))
        rows.resize(kMaxChartedDescriptors);
    // New random colours are made only when the count no longer matches, which happens after
    // selectionChanged clears them. Option redraws keep the same colours.
    if (descriptorColours.size() != rows.size()) {
        descriptorColours.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            descriptorColours.push_back(randomColour(*QRandomGenerator::global(), 0, 223));
    }
    // `shown` is set before the views redraw because their painters read it.
    shown = chartData(rows);
    trajectoryView->redraw();
    radarView->redraw();
    barView->redraw();
    for (int i = 0; i < kLegendPanels; ++i) {
        // Legends name the first twelve series; the rest are blanked and disabled.
        const bool used = i < int(shown.series.size());
        legendPanels[i]->setWord(used ? shown.series[i].word : QString(), used ? shown.series[i].colour : QColor(Qt::black));
    }
}

void TrendsPage::Private::paintTrajectories(QPainter &painter, QSize size, QRandomGenerator &random)
{
    TrajectoryOptions options;
    // The view's generator drives the random parts, so a saved figure repeats them.
    options.random = &random;
    options.markers = markers->isChecked();
    options.plainBackground = trajectoryPlain->isChecked();
    // The full-scale box chooses the range the trajectory axis spans.
    const ValueRange range = trajectoryRange(shown, table, fullScale->isChecked());
    options.lo = range.lo;
    options.hi = range.hi;
    options.font = chartFont(8);
    paintTrajectoryChart(painter, size, shown, options);
}

void TrendsPage::Private::paintRadar(QPainter &painter, QSize size, QRandomGenerator &random)
{
    RadarOptions options;
    options.random = &random;
    options.zoom = zoom->value();
    options.rotation = rotation->value();
    options.plainBackground = radarPlain->isChecked();
    options.font = chartFont(8);
    paintRadarChart(painter, size, shown, options);
}

void TrendsPage::Private::paintBars(QPainter &painter, QSize size, bool legend)
{
    BarOptions options;
    // The legend is drawn only into saved figures; on screen the legend panels show it.
    options.legend = legend;
    options.showValues = barValues->isChecked();
    options.shaded = bar3d->isChecked();
    options.fixedScale = fixedScale->isChecked();
    options.font = chartFont(8);
    paintBarChart(painter, size, shown, options);
}

void TrendsPage::Private::copyTrajectories()
{
    // The trajectory copy is the picture as shown, with no signature.
    emit page->copyImageRequested(trajectoryView->picture());
}

void TrendsPage::Private::copyPicture(TrendPictureView *view, bool signature)
{
    // QImage is implicitly shared, so painting the signature on this copy leaves the view's
    // picture unchanged.
    QImage image = view->picture();
    if (signature) {
        QPainter painter(&image);
        paintSignature(painter, image.size(), QStringLiteral("Tavirene"), chartFont(8));
    }
    emit page->copyImageRequested(image);
}

// ----- Public operations ----------------------------------------------------------------------

bool TrendsPage::showTrajectoryOf(const QString &word)
{
    const int tableRow = findTrendWord(d->table, word);
    // A word not in the table leaves the page as it was.
    if (tableRow < 0)
        return false;
    // Back to normal filtering with every type listed, so the word's row is sure to be in the
    // list.
    d->orderChoice->setCurrentIndex(0);
    for (QToolButton *button : d->typeButtons)
        button->setEnabled(true);
    d->typeButtons.last()->setChecked(true);
    d->listType(TrendType::All);
    const std::vector<int> &rows = d->model->rows();
    const int listRow = int(std::find(rows.begin(), rows.end(), tableRow) - rows.begin());
    const QModelIndex index = d->model->index(listRow, 0);
    // Selects the whole row alone, makes it current and centres it in view.
    d->grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->grid->setCurrentIndex(index);
    d->grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

const TrendChartData &TrendsPage::chartData() const
{
    // The data of the last redraw, so it can lag the selection until the timer fires.
    return d->shown;
}

QStringList TrendsPage::selectedWords() const
{
    QStringList words;
    // The words come in list order, including any beyond the charted hundred.
    for (int row : d->selectedRows())
        words << d->table.entries[row].word;
    return words;
}

int TrendsPage::listedCount() const
{
    // The number of rows in the current list, not the number of selected rows.
    return d->model->rowCount();
}

const TrendTable &TrendsPage::trendTable() const
{
    return d->table;
}

void TrendsPage::placeQueryPanel(QWidget *panel)
{
    d->queryPanel = panel;
    if (panel) {
        // Adding the panel to the host's layout moves it into the host.
        d->queryHost->layout()->addWidget(panel);
        panel->show();
        // Only a closed pane is opened; a width the user has set is kept.
        if (d->splitter->sizes().value(1) == 0) {
            QList<int> sizes = d->splitter->sizes();
            // As narrow as it goes: the charts beside it need the room.
            const int width = std::max(panel->minimumSizeHint().width(), 220);
            sizes[1] = width;
            sizes[2] = std::max(200, sizes[2] - width);
            d->splitter->setSizes(sizes);
        }
    }
    // Also hides the host when `panel` is null.
    d->updateQueryPanel();
}

int TrendsPage::termPanelWidth() const
{
    return d->splitter->sizes().value(0);
}

void TrendsPage::setTermPanelWidth(int width)
{
    QList<int> sizes = d->splitter->sizes();
    // The total is the current sum or, if larger, width plus 200. For example, sizes 345, 0, 955
    // and a width of 400 give a total of 1300 and charts of 900.
    const int total = std::max(width + 200, sizes.value(0) + sizes.value(1) + sizes.value(2));
    d->splitter->setSizes({ width, sizes.value(1), std::max(200, total - width - sizes.value(1)) });
}
