#include "viewer/ui/trendspage.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QtMath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "viewer/drawing.h"
#include "viewer/dynamicsfile.h"
#include "viewer/trends.h"

namespace {

const QColor kSilver(192, 192, 192);
const QColor kLegendPink(255, 221, 255);
constexpr int kLegendPanels = 12;
constexpr int kMaxBarSeries = 12;
// Beyond this many descriptors the trajectory legend lists no more words: they would not fit.
constexpr int kMaxLegendWords = 24;
// The trajectories and the radar draw at most this many of the selected descriptors: more
// lines are unreadable, and the chart would take seconds to build.
constexpr int kMaxChartedDescriptors = 100;

QString translated(const char *french)
{
    return translateText(QString::fromUtf8(french));
}

// ----- The trend grid -----------------------------------------------------------------------

// The listed descriptors: rows of the trend table, the word then one value per period.
class TrendListModel : public QAbstractTableModel
{
public:
    explicit TrendListModel(QObject *parent) : QAbstractTableModel(parent) {}

    void setList(const TrendTable *table, std::vector<int> rows)
    {
        beginResetModel();
        m_table = table;
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<int> &rows() const { return m_rows; }
    int tableRow(int listRow) const { return m_rows[listRow]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_table ? 0 : 1 + m_table->periodCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? translated("Terme") : QStringLiteral("p%1").arg(section);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const TVisuMot &entry = m_table->entries[m_rows[index.row()]];
        const int period = index.column() - 1;
        switch (role) {
        case Qt::DisplayRole:
            return period < 0 ? QVariant(entry.word) : QVariant(QString::number(entry.values[period], 'g', 10));
        case Qt::TextAlignmentRole:
            return int(period < 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (period >= 0 && entry.values[period] < m_table->thresholds[period])
                return kSilver;
            return {};
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    }
    QStringList mimeTypes() const override { return { TrendsPage::wordMimeType() }; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        if (indexes.isEmpty())
            return nullptr;
        auto *mime = new QMimeData;
        mime->setData(TrendsPage::wordMimeType(), m_table->entries[m_rows[indexes.first().row()]].word.toUtf8());
        return mime;
    }

    // The word column without regard to case, the others by value.
    void sortList(int column, bool ascending)
    {
        const auto less = [this, column](int a, int b) {
            const TVisuMot &x = m_table->entries[a];
            const TVisuMot &y = m_table->entries[b];
            if (column == 0)
                return x.word.compare(y.word, Qt::CaseInsensitive) < 0;
            return x.values[column - 1] < y.values[column - 1];
        };
        beginResetModel();
        if (ascending)
            std::stable_sort(m_rows.begin(), m_rows.end(), less);
        else
            std::stable_sort(m_rows.begin(), m_rows.end(), [&less](int a, int b) { return less(b, a); });
        endResetModel();
    }

private:
    const TrendTable *m_table = nullptr;
    std::vector<int> m_rows;
};

// ----- Legend panels --------------------------------------------------------------------------

// A light pink panel showing one selected word: a click asks for its map, a drag carries the word.
class LegendPanel : public QFrame
{
public:
    explicit LegendPanel(QWidget *parent) : QFrame(parent)
    {
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, kLegendPink);
        setPalette(colours);
        setMinimumHeight(fontMetrics().height() + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    std::function<void(const QString &)> onClick;

    void setWord(const QString &word)
    {
        m_word = word;
        setToolTip(word.isEmpty() ? QString() : translateFormat(QStringLiteral("clic pour afficher la carte contenant %s"), word));
        setEnabled(!word.isEmpty());
        update();
    }
    const QString &word() const { return m_word; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(Qt::black);
        const QRect inside = contentsRect().adjusted(4, 0, -4, 0);
        painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(m_word, Qt::ElideRight, inside.width()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressedAt = event->position().toPoint();
        m_dragged = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_word.isEmpty() || !(event->buttons() & Qt::LeftButton) || m_dragged
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragged = true;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setData(TrendsPage::wordMimeType(), m_word.toUtf8());
        mime->setText(m_word);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragged && event->button() == Qt::LeftButton && !m_word.isEmpty() && rect().contains(event->position().toPoint())
            && onClick)
            onClick(m_word);
    }

private:
    QString m_word;
    QPoint m_pressedAt;
    bool m_dragged = false;
};

// ----- Chart helpers ----------------------------------------------------------------------------

// A chart view that can write a footer in its bottom right corner.
class FooterChartView : public QChartView
{
public:
    using QChartView::QChartView;
    void setFooter(const QString &footer)
    {
        m_footer = footer;
        viewport()->update();
    }

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override
    {
        QChartView::drawForeground(painter, rect);
        if (m_footer.isEmpty())
            return;
        painter->save();
        painter->resetTransform();
        QFont font = painter->font();
        font.setPointSize(8);
        font.setItalic(true);
        painter->setFont(font);
        painter->setPen(QColor(96, 96, 96));
        painter->drawText(viewport()->rect().adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom, m_footer);
        painter->restore();
    }

private:
    QString m_footer;
};

enum class Marker { Square, TriangleUp, TriangleDown, Diamond, Circle, Asterisk, Plus, Cross, None };

// A marker shape drawn into a small transparent image, for QXYSeries light markers.
QImage markerImage(Marker shape, const QColor &colour, int size)
{
    const qreal dpr = 2;
    QImage image(int(size * dpr), int(size * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    if (shape == Marker::None)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size - 2, size - 2);
    const QPointF c = box.center();
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    QPolygonF polygon;
    switch (shape) {
    case Marker::Square:
        painter.drawRect(box);
        break;
    case Marker::Circle:
        painter.drawEllipse(box);
        break;
    case Marker::TriangleUp:
        polygon << QPointF(c.x(), box.top()) << box.bottomRight() << box.bottomLeft();
        painter.drawPolygon(polygon);
        break;
    case Marker::TriangleDown:
        polygon << box.topLeft() << box.topRight() << QPointF(c.x(), box.bottom());
        painter.drawPolygon(polygon);
        break;
    case Marker::Diamond:
        polygon << QPointF(c.x(), box.top()) << QPointF(box.right(), c.y()) << QPointF(c.x(), box.bottom())
                << QPointF(box.left(), c.y());
        painter.drawPolygon(polygon);
        break;
    case Marker::Plus:
    case Marker::Cross:
    case Marker::Asterisk: {
        painter.setPen(QPen(colour, 2));
        if (shape != Marker::Cross) {
            painter.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()));
            painter.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
        }
        if (shape != Marker::Plus) {
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.topRight());
        }
        break;
    }
    case Marker::None:
        break;
    }
    return image;
}

// A flat horizontal mark 20 x 2, for the thresholds of the bar chart (markers are square).
QImage barMarkImage(const QColor &colour)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 9, 20, 2), colour);
    return image;
}

QBrush gradientBackground(const QSize &size)
{
    QRandomGenerator &random = *QRandomGenerator::global();
    QList<QColor> colours;
    const int count = 4 + int(random.bounded(6));   // 4 to 9
    for (int i = 0; i < count; ++i)
        colours << randomColour(random, 192, 254);
    QImage image(size.expandedTo(QSize(16, 16)), QImage::Format_RGB32);
    QPainter painter(&image);
    drawMultiColourGradient(painter, QRectF(image.rect()), colours);
    return QBrush(image);
}

void replaceChart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    view->setChart(chart);
    // Without its legend and axes first, a chart of many series goes away at once rather than
    // relaying them out after every series it drops.
    old->legend()->hide();
    for (QAbstractAxis *axis : old->axes())
        old->removeAxis(axis);
    delete old;
}

QFont chartFont(int pointSize, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// The point where the chord from `from` to `to` (angles in degrees, clockwise from the top)
// crosses the spoke at angle 0, as a distance from the centre.
qreal radiusAtZeroSpoke(qreal fromAngle, qreal fromRadius, qreal toAngle, qreal toRadius)
{
    const qreal x1 = fromRadius * std::sin(qDegreesToRadians(fromAngle));
    const qreal y1 = fromRadius * std::cos(qDegreesToRadians(fromAngle));
    const qreal x2 = toRadius * std::sin(qDegreesToRadians(toAngle));
    const qreal y2 = toRadius * std::cos(qDegreesToRadians(toAngle));
    if (qFuzzyCompare(x1 + 1, x2 + 1))
        return std::max<qreal>(0, std::max(y1, y2));
    const qreal t = x1 / (x1 - x2);
    return std::max<qreal>(0, y1 + t * (y2 - y1));
}

} // namespace

// ----- The page ------------------------------------------------------------------------------

struct TrendsPage::Private
{
    TrendsPage *page = nullptr;
    TrendTable table;
    QStringList periodNames;   // "corpus×field" per period
    UserMessages *messages = nullptr;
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
    QString reference;
    QSpinBox *tolerance = nullptr;
    QLabel *countLabel = nullptr;
    QTableView *grid = nullptr;
    TrendListModel *model = nullptr;
    QWidget *queryHost = nullptr;
    QPointer<QWidget> queryPanel;

    // Charts
    FooterChartView *trajectoryView = nullptr;
    FooterChartView *radarView = nullptr;
    FooterChartView *barView = nullptr;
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
    QTimer *redrawTimer = nullptr;
    std::vector<QColor> descriptorColours;   // per selected descriptor, kept between redraws of one selection

    void build();
    QWidget *buildTermPanel();
    QWidget *buildChartPanel();
    QWidget *chartBox(QChartView *view, const QList<QWidget *> &tools);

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

    QString periodLabel(int period, const QString &joiner) const;
    void redrawCharts();
    void drawTrajectories(const std::vector<int> &rows);
    void drawRadar(const std::vector<int> &rows);
    void drawBars(const std::vector<int> &rows);
    void copyChart(FooterChartView *view, const QString &footer);
};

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
    splitter->setSizes({ 345, 0, 955 });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    redrawTimer = new QTimer(page);
    redrawTimer->setSingleShot(true);
    redrawTimer->setInterval(0);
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
        const char *caption;
        const char *hint;
    };
    const TypeButton types[] = {
        { TrendType::Emergent, "émergents", "filtrer les termes émergents" },
        { TrendType::Stable, "stables", "filtrer les termes stables" },
        { TrendType::Declining, "déclinants", "filtrer les termes déclinants" },
        { TrendType::Fluctuating, "fluctuants", "filtrer les termes fluctuants" },
        { TrendType::All, "tous", "afficher tous les termes" },
    };
    auto *typeGroup = new QButtonGroup(panel);
    for (const TypeButton &type : types) {
        auto *button = new QToolButton(panel);
        button->setText(translated(type.caption));
        button->setToolTip(translated(type.hint));
        button->setCheckable(true);
        button->setAutoRaise(false);
        typeGroup->addButton(button);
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
    orderChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    orderChoice->setMinimumContentsLength(16);
    filterButton = new QToolButton(panel);
    filterButton->setText(translated("masques…"));
    filterButton->setToolTip(translated("afficher ou masquer les masques de filtrage"));
    filterButton->setCheckable(true);
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(orderChoice, 1);
    orderRow->addWidget(filterButton);
    layout->addLayout(orderRow);
    QObject::connect(orderChoice, &QComboBox::activated, page, [this](int index) {
        for (QToolButton *button : typeButtons)
            button->setEnabled(index == 0);
        if (index > 0)
            sortByChosenPeriod(index - 1);
    });

    // The mask lists and the filter type, shown on demand.
    maskBox = new QGroupBox(translated("Masques de filtrage"), panel);
    auto *maskLayout = new QGridLayout(maskBox);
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
    softFilter->setChecked(true);
    maskLayout->addWidget(softFilter, 2, 0, 1, 3);
    maskLayout->addWidget(hardFilter, 3, 0, 1, 3);
    maskBox->hide();
    layout->addWidget(maskBox);
    QObject::connect(filterButton, &QToolButton::toggled, maskBox, &QWidget::setVisible);

    // The similar-profile box.
    auto *similarBox = new QGroupBox(translated("Profil similaire"), panel);
    auto *similarLayout = new QHBoxLayout(similarBox);
    referenceLabel = new QLabel(similarBox);
    referenceLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    referenceLabel->setMinimumWidth(60);
    auto *similarButton = new QPushButton(translated("chercher"), similarBox);
    similarButton->setToolTip(translated("termes dont le profil ressemble à celui du terme de référence"));
    tolerance = new QSpinBox(similarBox);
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
    QObject::connect(tolerance, &QSpinBox::valueChanged, page, [this] { runSimilarSearch(); });

    countLabel = new QLabel(panel);
    layout->addWidget(countLabel);

    grid = new QTableView(panel);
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
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(grid, 1);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, page, [this](int column) {
        const std::vector<int> selected = selectedRows();
        model->sortList(column, sortAscending);
        reselect(selected);
        grid->horizontalHeader()->setSortIndicatorShown(true);
        grid->horizontalHeader()->setSortIndicator(column, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        sortAscending = !sortAscending;
        selectionChanged();
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, page, [this] { selectionChanged(); });
    return panel;
}

QWidget *TrendsPage::Private::chartBox(QChartView *view, const QList<QWidget *> &tools)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *toolRow = new QHBoxLayout;
    for (QWidget *tool : tools)
        toolRow->addWidget(tool);
    toolRow->addStretch();
    layout->addLayout(toolRow);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(240, 200);
    layout->addWidget(view, 1);
    return box;
}

QWidget *TrendsPage::Private::buildChartPanel()
{
    auto *panel = new QWidget;
    const auto copyButton = [panel] {
        auto *button = new QToolButton(panel);
        button->setText(translated("copier"));
        button->setToolTip(translated("copier l'image dans le presse-papiers"));
        return button;
    };
    const auto toggle = [panel](const char *caption, bool checked) {
        auto *box = new QCheckBox(translated(caption), panel);
        box->setChecked(checked);
        return box;
    };

    trajectoryView = new FooterChartView(panel);
    auto *trajectoryCopy = copyButton();
    fullScale = toggle("pleine échelle", false);
    markers = toggle("marqueurs", true);
    trajectoryPlain = toggle("fond blanc ou coloré", true);

    radarView = new FooterChartView(panel);
    auto *radarCopy = copyButton();
    radarPlain = toggle("fond blanc ou coloré", true);
    zoom = new QSlider(Qt::Horizontal, panel);
    zoom->setRange(1, 10);
    zoom->setValue(1);
    zoom->setToolTip(translated("zoom"));
    zoom->setMaximumWidth(90);
    rotation = new QSlider(Qt::Horizontal, panel);
    rotation->setRange(0, 360);
    rotation->setTickInterval(45);
    rotation->setTickPosition(QSlider::TicksBelow);
    rotation->setToolTip(translated("rotation du graphe"));
    rotation->setMaximumWidth(120);

    barView = new FooterChartView(panel);
    barView->setFooter(QStringLiteral("Tavirene Viewer"));
    auto *barCopy = copyButton();
    barValues = toggle("valeurs", false);
    bar3d = toggle("3D", false);
    fixedScale = toggle("échelle 0 - 1000", false);

    auto *legendGrid = new QGridLayout;
    legendGrid->setSpacing(3);
    for (int i = 0; i < kLegendPanels; ++i) {
        auto *legend = new LegendPanel(panel);
        legend->setObjectName(QStringLiteral("legend%1").arg(i + 1));
        legend->onClick = [this](const QString &word) { emit page->showMapOfWord(word); };
        legendPanels << legend;
        legendGrid->addWidget(legend, i / 6, i % 6);
    }

    auto *bottom = new QSplitter(Qt::Horizontal, panel);
    bottom->addWidget(chartBox(radarView, { radarCopy, radarPlain, new QLabel(translated("zoom"), panel), zoom,
                                            new QLabel(translated("rotation"), panel), rotation }));
    bottom->addWidget(chartBox(barView, { barCopy, barValues, bar3d, fixedScale }));
    auto *vertical = new QSplitter(Qt::Vertical, panel);
    vertical->addWidget(chartBox(trajectoryView, { trajectoryCopy, fullScale, markers, trajectoryPlain }));
    vertical->addWidget(bottom);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 2);
    bottom->setStretchFactor(0, 9);
    bottom->setStretchFactor(1, 11);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vertical, 1);
    layout->addLayout(legendGrid);

    const auto redraw = [this] { redrawTimer->start(); };
    for (QCheckBox *box : { fullScale, markers, trajectoryPlain, radarPlain, barValues, bar3d, fixedScale })
        QObject::connect(box, &QCheckBox::toggled, page, redraw);
    QObject::connect(zoom, &QSlider::valueChanged, page, redraw);
    QObject::connect(rotation, &QSlider::valueChanged, page, redraw);
    QObject::connect(trajectoryCopy, &QToolButton::clicked, page, [this] { copyChart(trajectoryView, {}); });
    QObject::connect(radarCopy, &QToolButton::clicked, page, [this] { copyChart(radarView, QStringLiteral("Tavirene")); });
    QObject::connect(barCopy, &QToolButton::clicked, page, [this] { copyChart(barView, {}); });

    trajectoryView->setObjectName(QStringLiteral("trajectoryChart"));
    radarView->setObjectName(QStringLiteral("radarChart"));
    barView->setObjectName(QStringLiteral("barChart"));
    return panel;
}

// ----- Loading and listing ------------------------------------------------------------------

void TrendsPage::loadDynamics(const QString &dynamicsFileName, const QStringList &periodNames, UserMessages *messages)
{
    clear();
    d->periodNames = periodNames;
    for (const QString &name : periodNames)
        d->orderChoice->addItem(name);
    class Silent : public UserMessages
    {
    public:
        void message(Kind, const QString &) override {}
    } silent;
    readDynamicsFile(dynamicsFileName, dynamicsFormatFromSettings(), messages ? *messages : silent, d->table);
    if (d->table.periodCount < 2) {
        d->table = TrendTable();
        return;
    }
    d->fillMaskLists();
    if (d->table.softFilterRequested)
        d->softFilter->setChecked(true);
    d->typeButtons.last()->setChecked(true);
    d->listType(TrendType::All);
    d->selectAll();
}

void TrendsPage::clear()
{
    d->table = TrendTable();
    d->periodNames.clear();
    d->reference.clear();
    d->referenceLabel->clear();
    d->model->setList(nullptr, {});
    d->countLabel->clear();
    d->orderChoice->clear();
    d->orderChoice->addItem(translated("filtrage normal"));
    d->orderChoice->setCurrentIndex(0);
    for (QToolButton *button : d->typeButtons)
        button->setEnabled(true);
    d->fillMaskLists();
    d->redrawCharts();
    d->updateQueryPanel();
}

void TrendsPage::setUserMessages(UserMessages *messages)
{
    d->messages = messages;
}

void TrendsPage::Private::warn(const QString &text)
{
    if (messages)
        messages->message(UserMessages::Kind::Warning, text);
    else
        QMessageBox::warning(page, translated("Tendances"), text);
}

void TrendsPage::Private::fillMaskLists()
{
    const MaskLists lists = esvMasks(table.periodCount);
    for (const auto &[widget, masks] : { std::pair{ emergentList, lists.emergent }, std::pair{ stableList, lists.stable },
                                         std::pair{ decliningList, lists.declining } }) {
        widget->clear();
        widget->addItems(masks);
        widget->setCurrentRow(masks.isEmpty() ? -1 : 0);
    }
}

void TrendsPage::Private::showList(std::vector<int> rows, const QString &label)
{
    model->setList(&table, std::move(rows));
    grid->horizontalHeader()->setSortIndicatorShown(false);
    grid->setColumnWidth(0, 150);
    for (int k = 1; k <= table.periodCount; ++k)
        grid->setColumnWidth(k, 40);
    countLabel->setText(label);
    selectionChanged();
}

void TrendsPage::Private::listType(TrendType type)
{
    const auto currentMask = [](QListWidget *list) { return list->currentItem() ? list->currentItem()->text() : QString(); };
    const CurrentMasks current{ currentMask(emergentList), currentMask(stableList), currentMask(decliningList) };
    TrendListing listing = listByType(table, type, current, softFilter->isChecked() ? FilterType::Soft : FilterType::Hard);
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
    showList(std::move(listing.rows), translateFormat(QString::fromUtf8(format), count));
}

void TrendsPage::Private::sortByChosenPeriod(int period)
{
    if (table.entries.size() < 2 || period >= table.periodCount)
        return;
    sortByPeriod(table, period);
    std::vector<int> rows(table.entries.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    showList(std::move(rows), translateFormat(QStringLiteral("%d descripteurs triés"), int(table.entries.size())));
}

void TrendsPage::Private::runSimilarSearch()
{
    const int row = findTrendWord(table, reference);
    if (reference.isEmpty() || row < 0)
        return;
    const QString model = reference;
    std::vector<int> rows = similarProfiles(table, row, tolerance->value());
    const int similar = int(rows.size()) - 1;
    showList(std::move(rows), translateFormat(QStringLiteral("%d termes de profil similaire à celui de %s"), similar, model));
    selectAll();
}

void TrendsPage::Private::selectAll()
{
    grid->selectAll();
}

// Selects the listed descriptors among `tableRows` (positions in the trend table).
void TrendsPage::Private::reselect(const std::vector<int> &tableRows)
{
    std::vector<bool> wanted(table.entries.size(), false);
    for (int row : tableRows)
        wanted[row] = true;
    QItemSelection selection;
    const int last = model->columnCount() - 1;
    for (int listRow = 0; listRow < model->rowCount(); ++listRow)
        if (wanted[model->tableRow(listRow)])
            selection.select(model->index(listRow, 0), model->index(listRow, last));
    grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> TrendsPage::Private::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    for (int &row : rows)
        row = model->tableRow(row);
    return rows;
}

void TrendsPage::Private::selectionChanged()
{
    const std::vector<int> rows = selectedRows();
    if (!rows.empty()) {
        reference = table.entries[rows.front()].word;
        referenceLabel->setText(QStringLiteral("<b>%1</b>").arg(reference.toHtmlEscaped()));
    }
    descriptorColours.clear();
    redrawTimer->start();
    updateQueryPanel();
    QStringList words;
    for (int row : rows)
        words << table.entries[row].word;
    emit page->selectedWordsChanged(words);
}

void TrendsPage::Private::updateQueryPanel()
{
    // The documents page may have taken the panel meanwhile.
    const bool here = queryPanel && queryPanel->parentWidget() == queryHost;
    queryHost->setVisible(here && model->rowCount() > 0);
}

// ----- Charts --------------------------------------------------------------------------------

QString TrendsPage::Private::periodLabel(int period, const QString &joiner) const
{
    const QString name = periodNames.value(period);
    if (name.isEmpty())
        return QStringLiteral("p%1").arg(period + 1);
    const qsizetype cross = name.indexOf(QChar(0x00D7));
    return cross < 0 ? name : name.left(cross) + joiner + name.mid(cross + 1);
}

void TrendsPage::Private::redrawCharts()
{
    std::vector<int> rows = selectedRows();
    if (rows.size() > size_t(kMaxChartedDescriptors))
        rows.resize(kMaxChartedDescriptors);
    if (descriptorColours.size() != rows.size()) {
        descriptorColours.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            descriptorColours.push_back(randomColour(*QRandomGenerator::global(), 0, 223));
    }
    drawTrajectories(rows);
    drawRadar(rows);
    drawBars(rows);
    for (int i = 0; i < kLegendPanels; ++i)
        legendPanels[i]->setWord(i < int(rows.size()) ? table.entries[rows[i]].word : QString());
}

void TrendsPage::Private::drawTrajectories(const std::vector<int> &rows)
{
    auto *chart = new QChart;
    chart->setTitle(translated("Pouvoir d'attraction vs périodes"));
    chart->setTitleFont(chartFont(10, true));
    chart->setTitleBrush(Qt::black);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(chartFont(9));
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->setBackgroundBrush(trajectoryPlain->isChecked() ? QBrush(Qt::white) : gradientBackground(trajectoryView->size()));
    chart->setBackgroundRoundness(0);
    const int n = table.periodCount;
    if (rows.empty() || n < 2) {
        replaceChart(trajectoryView, chart);
        return;
    }

    double hi = 0;
    double lo = 0;
    bool first = true;
    const auto widen = [&](const TVisuMot &entry) {
        for (int k = 0; k < n; ++k) {
            hi = first ? entry.values[k] : std::max(hi, entry.values[k]);
            if (fullScale->isChecked())
                lo = first ? entry.values[k] : std::min(lo, entry.values[k]);
            first = false;
        }
    };
    if (fullScale->isChecked())
        for (const TVisuMot &entry : table.entries)
            widen(entry);
    else
        for (int row : rows)
            widen(table.entries[row]);
    if (hi <= lo)
        hi = lo + 100;

    auto *xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setRange(0.6, n + 0.4);
    xAxis->setStartValue(0.6);
    for (int k = 0; k < n; ++k)
        xAxis->append(periodLabel(k, QStringLiteral("<br>/")), k + 1);
    xAxis->setLabelsFont(chartFont(9));
    xAxis->setGridLineVisible(false);
    auto *yAxis = new QValueAxis;
    yAxis->setRange(lo, hi + (hi - lo) * 0.04);
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(hi - lo > 1500 ? 500 : 100);
    yAxis->setMinorTickCount(1);
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setLabelsFont(chartFont(7));
    yAxis->setLinePenColor(QColor(127, 127, 127));
    yAxis->setGridLineColor(QColor(225, 225, 225));
    yAxis->setMinorGridLineColor(QColor(240, 240, 240));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // The threshold area first, so the trajectories lie above it.
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    for (int k = 0; k < n; ++k) {
        upper->append(k + 1, std::clamp(table.thresholds[k], lo, hi));
        lower->append(k + 1, lo);
    }
    auto *area = new QAreaSeries(upper, lower);
    area->setName(translated("Seuil agrégation"));
    QColor fill = kSilver;
    fill.setAlpha(64);
    area->setBrush(fill);
    area->setPen(QPen(kSilver, 1));
    chart->addSeries(area);
    area->attachAxis(xAxis);
    area->attachAxis(yAxis);

    const Marker shapes[] = { Marker::Square, Marker::TriangleUp, Marker::TriangleDown, Marker::Diamond,
                              Marker::Circle, Marker::Asterisk, Marker::Plus, Marker::Cross };
    for (size_t i = 0; i < rows.size(); ++i) {
        const TVisuMot &entry = table.entries[rows[i]];
        auto *line = new QLineSeries;
        line->setName(entry.word);
        QPen pen(descriptorColours[i], 2);
        line->setPen(pen);
        for (int k = 0; k < n; ++k)
            line->append(k + 1, entry.values[k]);
        if (markers->isChecked()) {
            line->setLightMarker(markerImage(shapes[i % 8], descriptorColours[i], 8));
            line->setMarkerSize(8);
        }
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
        if (int(i) >= kMaxLegendWords)
            for (QLegendMarker *marker : chart->legend()->markers(line))
                marker->setVisible(false);
    }
    replaceChart(trajectoryView, chart);
}

void TrendsPage::Private::drawRadar(const std::vector<int> &rows)
{
    auto *chart = new QPolarChart;
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundBrush(radarPlain->isChecked() ? QBrush(Qt::white) : gradientBackground(radarView->size()));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignLeft);
    chart->legend()->setFont(chartFont(7));
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    const int n = table.periodCount;
    const int m = int(rows.size());
    if (m < 3 || n < 2) {
        if (n >= 2)
            chart->setTitle(translated("Il faut au moins 3 périodes et 2 descripteurs pour le graphe radar"));
        chart->setTitleFont(chartFont(10));
        chart->legend()->hide();
        replaceChart(radarView, chart);
        return;
    }

    const double z = zoom->value();
    // Spoke i starts at the bottom and turns counter-clockwise by i/m of a turn plus the
    // rotation; the chart measures its angles clockwise from the top, in [0, 360).
    std::vector<std::pair<double, int>> spokes;   // chart angle, position in the selection
    for (int i = 0; i < m; ++i)
        spokes.emplace_back(std::fmod(720.0 + 180.0 - (i * 360.0 / m + rotation->value()), 360.0), i);
    std::sort(spokes.begin(), spokes.end());

    auto *angular = new QCategoryAxis;
    angular->setRange(0, 360);
    angular->setStartValue(0);
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QFont wordFont = chartFont(m > 40 ? 6 : 8, true);
    angular->setLabelsFont(wordFont);
    angular->setLabelsColor(Qt::black);
    angular->setGridLineColor(kSilver);
    // A word at angle 0 sits at 360, since category ends must grow past the start.
    std::vector<std::pair<double, int>> labelled = spokes;
    for (auto &spoke : labelled)
        if (spoke.first <= 0)
            spoke.first = 360;
    std::sort(labelled.begin(), labelled.end());
    for (const auto &[angle, i] : labelled)
        angular->append(table.entries[rows[i]].word, angle);
    auto *radial = new QValueAxis;
    radial->setRange(0, 1000.0 / z);
    radial->setTickType(QValueAxis::TicksDynamic);
    radial->setTickAnchor(0);
    radial->setTickInterval(100);
    radial->setLabelFormat(QStringLiteral("%d"));
    radial->setLabelsColor(QColor(144, 144, 144));
    radial->setLabelsFont(chartFont(7));
    radial->setGridLineColor(QColor(226, 226, 226));
    chart->addAxis(angular, QPolarChart::PolarOrientationAngular);
    chart->addAxis(radial, QPolarChart::PolarOrientationRadial);

    static const Qt::GlobalColor colours[] = { Qt::darkBlue, Qt::darkRed, Qt::darkGreen, Qt::darkYellow, Qt::magenta,
                                               Qt::red, Qt::black, Qt::green, Qt::blue, Qt::cyan };
    static const Marker periodMarkers[] = { Marker::Circle, Marker::Square, Marker::TriangleUp, Marker::Plus,
                                            Marker::Cross, Marker::TriangleDown };
    for (int k = 0; k < n; ++k) {
        const QColor colour = QColor(colours[k % 10]);
        auto *ring = new QLineSeries;
        ring->setName(periodLabel(k, QStringLiteral(" / ")));
        ring->setPen(QPen(colour, 1.5));
        auto *points = new QScatterSeries;
        const auto value = [&](int i) { return table.entries[rows[i]].values[k]; };
        // The polygon closes across the top spoke: it starts and ends where its last side meets it.
        const auto &[firstAngle, firstSpoke] = spokes.front();
        const auto &[lastAngle, lastSpoke] = spokes.back();
        const qreal top = radiusAtZeroSpoke(lastAngle, value(lastSpoke), firstAngle + 360, value(firstSpoke));
        ring->append(0, top);
        for (const auto &[angle, i] : spokes) {
            ring->append(angle, value(i));
            points->append(angle, value(i));
        }
        ring->append(360, top);
        chart->addSeries(ring);
        ring->attachAxis(angular);
        ring->attachAxis(radial);
        if (k < 6) {
            points->setLightMarker(markerImage(periodMarkers[k], colour, 10));
            points->setMarkerSize(10);
            chart->addSeries(points);
            points->attachAxis(angular);
            points->attachAxis(radial);
            for (QLegendMarker *marker : chart->legend()->markers(points))
                marker->setVisible(false);
        } else {
            delete points;
        }
    }
    replaceChart(radarView, chart);
}

void TrendsPage::Private::drawBars(const std::vector<int> &rows)
{
    auto *chart = new QChart;
    chart->setMargins(QMargins(4, 4, 4, 18));
    chart->setBackgroundRoundness(0);
    // The bars take the colours of the trajectories, whose legend names them already.
    chart->legend()->hide();
    const int n = table.periodCount;
    if (rows.empty() || n < 2) {
        replaceChart(barView, chart);
        return;
    }
    auto *bars = new QBarSeries;
    double hi = 0;
    for (size_t i = 0; i < rows.size() && int(i) < kMaxBarSeries; ++i) {
        const TVisuMot &entry = table.entries[rows[i]];
        auto *set = new QBarSet(entry.word);
        for (int k = 0; k < n; ++k) {
            *set << entry.values[k];
            hi = std::max(hi, entry.values[k]);
        }
        const QColor colour = descriptorColours[i];
        if (bar3d->isChecked()) {
            QLinearGradient shade(0, 0, 1, 0);
            shade.setCoordinateMode(QGradient::ObjectMode);
            shade.setColorAt(0, colour.lighter(170));
            shade.setColorAt(0.45, colour);
            shade.setColorAt(1, colour.darker(170));
            set->setBrush(shade);
        } else {
            set->setBrush(colour);
        }
        set->setPen(QPen(colour.darker(130), 1));
        set->setLabelColor(Qt::black);
        set->setLabelFont(chartFont(6));
        bars->append(set);
    }
    bars->setLabelsVisible(barValues->isChecked());
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(bars);

    auto *categories = new QBarCategoryAxis;
    for (int k = 0; k < n; ++k)
        categories->append(periodLabel(k, QStringLiteral("<br>/")));
    categories->setLabelsFont(chartFont(7));
    categories->setTruncateLabels(false);
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(chartFont(7));
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(categories);
    bars->attachAxis(values);

    auto *thresholds = new QScatterSeries;
    thresholds->setName(translated("Seuil agrégation"));
    for (int k = 0; k < n; ++k)
        thresholds->append(k, table.thresholds[k]);
    thresholds->setLightMarker(barMarkImage(QColor(64, 64, 64)));
    thresholds->setMarkerSize(20);
    thresholds->setColor(QColor(64, 64, 64));
    chart->addSeries(thresholds);
    thresholds->attachAxis(categories);
    thresholds->attachAxis(values);

    if (fixedScale->isChecked()) {
        values->setRange(0, 1000);
    } else {
        values->setRange(0, std::max(10.0, hi * 1.08));
        values->applyNiceNumbers();
    }
    replaceChart(barView, chart);
}

void TrendsPage::Private::copyChart(FooterChartView *view, const QString &footer)
{
    if (!footer.isEmpty())
        view->setFooter(footer);
    const QImage image = view->grab().toImage();
    if (!footer.isEmpty())
        view->setFooter(QString());
    emit page->copyImageRequested(image);
}

// ----- Public operations ----------------------------------------------------------------------

bool TrendsPage::showTrajectoryOf(const QString &word)
{
    const int tableRow = findTrendWord(d->table, word);
    if (tableRow < 0)
        return false;
    d->orderChoice->setCurrentIndex(0);
    for (QToolButton *button : d->typeButtons)
        button->setEnabled(true);
    d->typeButtons.last()->setChecked(true);
    d->listType(TrendType::All);
    const std::vector<int> &rows = d->model->rows();
    const int listRow = int(std::find(rows.begin(), rows.end(), tableRow) - rows.begin());
    const QModelIndex index = d->model->index(listRow, 0);
    d->grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->grid->setCurrentIndex(index);
    d->grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

QStringList TrendsPage::selectedWords() const
{
    QStringList words;
    for (int row : d->selectedRows())
        words << d->table.entries[row].word;
    return words;
}

int TrendsPage::listedCount() const
{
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
        d->queryHost->layout()->addWidget(panel);
        panel->show();
        if (d->splitter->sizes().value(1) == 0) {
            QList<int> sizes = d->splitter->sizes();
            const int width = std::max(panel->sizeHint().width(), 220);
            sizes[1] = width;
            sizes[2] = std::max(200, sizes[2] - width);
            d->splitter->setSizes(sizes);
        }
    }
    d->updateQueryPanel();
}

int TrendsPage::termPanelWidth() const
{
    return d->splitter->sizes().value(0);
}

void TrendsPage::setTermPanelWidth(int width)
{
    QList<int> sizes = d->splitter->sizes();
    const int total = std::max(width + 200, sizes.value(0) + sizes.value(1) + sizes.value(2));
    d->splitter->setSizes({ width, sizes.value(1), std::max(200, total - width - sizes.value(1)) });
}
