/*
 * Builds two Viewer windows. TFormViewerLienExterne shows a cluster's external link groups as a
 * tree whose items can be dragged as words. TFormViewerLienChamp reads the terms of a corpus field
 * tied to a cluster, or to one of its terms, and lists them. It draws the selected terms in a
 * FieldBarChart and all the terms in a population chart. A drag from the bar chart onto the right
 * strip adds a ChartSnapshot of the current picture. FieldBarChart paints into a cached image with
 * a seeded random generator and keeps the seed, so a saved figure repeats the same drawing.
 */
#include "viewer/ui/linkviews.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QValueAxis>

#include "app/feedback.h"
#include "app/ui/helpclient.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "viewer/strategicmap.h"
#include "viewer/ui/figuresave.h"
#include "viewer/ui/viewerservices.h"

namespace {

// Keeps what comes before the first " ~". For example, "alpha ~ 0.4" gives "alpha"; text without
// the marker is returned whole.
QString cutAtShare(const QString &text)
{
    const qsizetype share = text.indexOf(QStringLiteral(" ~"));
    return share < 0 ? text : text.left(share);
}

// The caption and hint are translated here, so callers pass the untranslated strings.
QToolButton *toolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(translateText(caption));
    button->setToolTip(translateText(hint));
    return button;
}

// The image comes in by value, so the signature is painted on the returned copy only.
QImage signedImage(QImage image)
{
    QPainter painter(&image);
    paintSignature(painter, image.size(), QStringLiteral("Tavirene Viewer"), QApplication::font());
    return image;
}

} // namespace

// External links ---------------------------------------------------------------------------

ExternalLinksTree::ExternalLinksTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    // Items can be dragged out, but nothing can be dropped onto the tree.
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList ExternalLinksTree::mimeTypes() const
{
    // Only the word MIME type is offered, matching what mimeData builds.
    return {wordMimeType()};
}

QMimeData *ExternalLinksTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item is dragged, cut before " ~". No items gives null, so no drag starts. A
    // group root can be dragged too, as its cut text.
    return items.isEmpty() ? nullptr : wordMimeData(cutAtShare(items.first()->text(0)));
}

TFormViewerLienExterne::TFormViewerLienExterne(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFormViewerLienExterne"));
    setHelpTopic(this, 109);   // the results and the Viewer
    m_tree = new ExternalLinksTree;
    m_tree->setObjectName(QStringLiteral("tree"));

    auto *collapse = toolButton(QStringLiteral("collapseAll"), QStringLiteral("- - -"), QStringLiteral("tout replier"));
    auto *expand = toolButton(QStringLiteral("expandAll"), QStringLiteral("+++"), QStringLiteral("tout déplier"));
    auto *copy = toolButton(QStringLiteral("copyTree"), QStringLiteral("Copier"),
                            QStringLiteral("copier dans le presse-papiers"));
    connect(collapse, &QToolButton::clicked, m_tree, &QTreeWidget::collapseAll);
    connect(expand, &QToolButton::clicked, m_tree, &QTreeWidget::expandAll);
    connect(copy, &QToolButton::clicked, this, &TFormViewerLienExterne::copyTree);

    auto *tools = new QHBoxLayout;
    tools->addWidget(collapse);
    tools->addWidget(expand);
    tools->addStretch(1);
    tools->addWidget(copy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addWidget(m_tree, 1);
    resize(340, 420);
}

void TFormViewerLienExterne::showLinks(const TViewerPeriod &period, const TIdentifier &identifier)
{
    setWindowTitle(externalLinksCaption(period, identifier.cluster, identifier.word));
    // The groups are kept, so treeText can rebuild the text without reading the tree items.
    m_groups = externalLinkGroups(period, identifier.cluster, identifier.descriptor);
    m_tree->clear();
    const QIcon clusterIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const ExternalLinkGroup &group : m_groups) {
        // Each group becomes a root with a folder icon, with one child per word.
        auto *root = new QTreeWidgetItem(m_tree, {group.rootText()});
        root->setIcon(0, clusterIcon);
        for (const QString &word : group.words)
            new QTreeWidgetItem(root, {word});
    }
    m_tree->expandAll();
    // show and raise bring the window to the front even when it is already open.
    show();
    raise();
}

QString TFormViewerLienExterne::treeText() const
{
    // Built from the stored groups, so collapsed branches are copied too.
    return externalLinksText(windowTitle(), m_groups);
}

void TFormViewerLienExterne::copyTree()
{
    QGuiApplication::clipboard()->setText(treeText());
    showFlashNotice(QStringLiteral("liens externes copiés dans le presse-papier !"));
}

// Bar chart and snapshots ------------------------------------------------------------------

FieldBarChart::FieldBarChart(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(240, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tooltip tells the user the drag that makes a snapshot.
    setToolTip(translateText(QStringLiteral("Glisser le diagramme dans la partie droite de la fenêtre")));
}

QString FieldBarChart::snapshotMimeType()
{
    // Marks drags from the bar chart; the snapshot strip accepts only drags carrying this format.
    return QStringLiteral("application/x-tavirene-chart-snapshot");
}

void FieldBarChart::setChart(const QString &header, const std::vector<TAterme> &selected, int documents)
{
    m_header = header;
    m_selected = selected;
    m_documents = documents;
    redraw();
}

void FieldBarChart::redraw()
{
    // expandedTo keeps the image at least 1×1 when the widget has no size yet.
    m_picture = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::white);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Each redraw draws a fresh seed. The seed is kept, so figure() can repeat this exact
    // randomness.
    m_seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(m_seed);
    paintFieldBarChart(painter, m_picture.size(), m_header, m_selected, m_documents, font(), random);
    painter.end();
    update();
}

Figure FieldBarChart::figure() const
{
    // Repaints at the requested size with the same data and seed as the last redraw. The lambda
    // captures this, so the chart must outlive the figure.
    return { m_picture.size(),
             [this](QPainter &painter, QSize size) {
                 QRandomGenerator random(m_seed);
                 paintFieldBarChart(painter, size, m_header, m_selected, m_documents, font(), random);
             },
             m_header };
}

void FieldBarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painting only copies the cached image; the drawing itself happens in redraw.
    painter.drawImage(0, 0, m_picture);
}

void FieldBarChart::resizeEvent(QResizeEvent *)
{
    // A resize redraws at the new size, with a new seed.
    redraw();
}

void FieldBarChart::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears m_pressed, so only a left press can start a drag.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPosition = event->position().toPoint();
}

void FieldBarChart::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts once the pointer has moved at least the platform's drag distance, measured as
    // Manhattan length.
    if (!m_pressed || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first, so one press starts at most one drag.
    m_pressed = false;
    auto *data = new QMimeData;
    // The drop checks only the format; the image comes from the bar chart when it lands.
    data->setData(snapshotMimeType(), QByteArray("1"));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The drag shows a copy scaled to 160 pixels wide.
    drag->setPixmap(QPixmap::fromImage(m_picture.scaledToWidth(160, Qt::SmoothTransformation)));
    // exec runs until the drop or cancel ends the drag.
    drag->exec(Qt::CopyAction);
}

ChartSnapshot::ChartSnapshot(const QImage &image, QWidget *parent) : QLabel(parent), m_image(image)
{
    // The shown copy is at most 260 pixels tall, and a smaller image is not enlarged; m_image
    // keeps the full size.
    setPixmap(QPixmap::fromImage(image.scaledToHeight(qMin(image.height(), 260), Qt::SmoothTransformation)));
    setFrameShape(QFrame::Box);
    setToolTip(translateText(QStringLiteral("Double-click pour copier dans le presse-papier")));
}

void ChartSnapshot::mouseDoubleClickEvent(QMouseEvent *)
{
    // The full-size image goes to the clipboard, not the scaled pixmap.
    copyImageToClipboard(m_image, QString());
}

// Links between fields ---------------------------------------------------------------------

TFormViewerLienChamp::TFormViewerLienChamp(UserMessages *messages, QWidget *parent)
    : QWidget(parent, Qt::Window), m_messages(messages)
{
    setObjectName(QStringLiteral("TFormViewerLienChamp"));
    setHelpTopic(this, 109);   // the results and the Viewer
    setWindowTitle(translateText(QStringLiteral("Tavirene Viewer - Liens entre champs")));

    // Left: the term list, its sort button and the table copy.
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("terms"));
    // Every change of selection redraws the bar chart from the selected rows.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TFormViewerLienChamp::selectionChanged);
    m_sort = toolButton(QStringLiteral("sort"), QStringLiteral("A-Z"), QStringLiteral("Trier alphabétiquement"));
    connect(m_sort, &QToolButton::clicked, this, &TFormViewerLienChamp::toggleSortOrder);
    auto *copyTable = toolButton(QStringLiteral("copyTable"), QStringLiteral("Données"),
                                 QStringLiteral("Ecrire les données dans le presse-papiers"));
    connect(copyTable, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(tableText());
        showFlashNotice(QStringLiteral("copié !"));
    });
    auto *listTools = new QHBoxLayout;
    listTools->addWidget(m_sort);
    listTools->addWidget(copyTable);
    listTools->addStretch(1);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(listTools);
    leftLayout->addWidget(m_list, 1);

    // Middle: the bar chart over the population chart.
    m_barChart = new FieldBarChart;
    m_barChart->setObjectName(QStringLiteral("barChart"));
    m_population = new QChartView;
    m_population->setObjectName(QStringLiteral("population"));
    m_population->setRenderHint(QPainter::Antialiasing);
    m_population->setMinimumHeight(170);
    auto *copyBars = toolButton(QStringLiteral("copyBarChart"), QStringLiteral("Copier"),
                                QStringLiteral("Copier le graphe principal dans le presse-papiers"));
    // The window builds the signed image and emits it; the receiver of copyImageRequested places
    // it on the clipboard.
    connect(copyBars, &QToolButton::clicked, this, [this] { emit copyImageRequested(barChartCopy()); });
    auto *copyPopulation = toolButton(QStringLiteral("copyPopulation"), QStringLiteral("Copier population"),
                                      QStringLiteral("Copier le graphe de population dans le presse-papiers"));
    connect(copyPopulation, &QToolButton::clicked, this, [this] { emit copyImageRequested(populationChartCopy()); });
    auto *saveBars = toolButton(QStringLiteral("saveBarChart"), QStringLiteral("Enregistrer"),
                                QStringLiteral("enregistrer le graphe principal en PNG, SVG ou PDF"));
    connect(saveBars, &QToolButton::clicked, this,
            [this] { saveFigureFromWindow(this, m_barChart->figure(), QStringLiteral("termes-lies")); });
    auto *savePopulation = toolButton(QStringLiteral("savePopulation"), QStringLiteral("Enregistrer population"),
                                      QStringLiteral("enregistrer le graphe de population en PNG, SVG ou PDF"));
    connect(savePopulation, &QToolButton::clicked, this, [this] {
        saveFigureFromWindow(this, chartViewFigure(m_population, translateText(QStringLiteral("Population vs fréquence"))),
                             QStringLiteral("population"));
    });
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    auto *chartTools = new QHBoxLayout;
    chartTools->addWidget(copyBars);
    chartTools->addWidget(copyPopulation);
    chartTools->addWidget(saveBars);
    chartTools->addWidget(savePopulation);
    chartTools->addStretch(1);
    chartTools->addWidget(m_statusLabel);
    auto *middle = new QWidget;
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addLayout(chartTools);
    middleLayout->addWidget(m_barChart, 3);
    middleLayout->addWidget(m_population, 1);

    // Right: the snapshots, left to right, 5 pixels apart.
    m_snapshotStrip = new QWidget;
    m_snapshotStrip->setObjectName(QStringLiteral("snapshots"));
    m_snapshotStrip->setAcceptDrops(true);
    // Drops on the strip are handled in eventFilter.
    m_snapshotStrip->installEventFilter(this);
    m_snapshotLayout = new QHBoxLayout(m_snapshotStrip);
    m_snapshotLayout->setSpacing(5);
    // A trailing stretch; snapshots are inserted before it, so they stay packed to the left.
    m_snapshotLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_snapshotStrip);
    scroll->setMinimumWidth(160);
    m_clearSnapshots = new QPushButton(translateText(QStringLiteral("Effacer les copies")));
    m_clearSnapshots->setObjectName(QStringLiteral("clearSnapshots"));
    // Hidden until the first snapshot is added, and again after clearing.
    m_clearSnapshots->hide();
    connect(m_clearSnapshots, &QPushButton::clicked, this, &TFormViewerLienChamp::clearSnapshots);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(scroll, 1);
    rightLayout->addWidget(m_clearSnapshots);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 1);
    // The middle pane starts largest and gets most of any extra width (stretch 3 against 1).
    splitter->setSizes({200, 700, 200});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    setMinimumSize(860, 600);
    resize(1100, 720);
}

bool TFormViewerLienChamp::showClusterStatistics(const TProjet &project, const TViewerPeriod &period, int cluster,
                                                 const QString &field)
{
    const QString corpusFile = periodCorpusFile(project, period.corpusName);
    // Terms of the field over the documents built by the cluster's constructors.
    const FieldTermTable table =
        clusterFieldTerms(corpusFile, analysedIndexField(period), field, clusterConstructors(period, cluster));
    // A missing field or an unreadable corpus is reported through m_messages and returns false
    // without showing the window.
    if (table.status == FieldTermTable::Status::MissingField) {
        m_messages->message(UserMessages::Kind::Error, field + translateText(QStringLiteral(" non traité")));
        return false;
    }
    if (table.status == FieldTermTable::Status::CannotRead) {
        m_messages->message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Erreur accès au fichier %s"), corpusFile));
        return false;
    }
    const QString header = translateFormat(QStringLiteral("Termes du champ \"%s\""), shownFieldName(field))
        + QLatin1Char(' ')
        + translateFormat(QStringLiteral("liés au cluster %s corpus \"%s\""), period.clusterName(cluster), period.corpusName);
    // Cluster statistics draw the population in blue; descriptor statistics use green.
    fill(table, header,
         translateFormat(QStringLiteral("%d termes dans %d documents"), int(table.terms.size()), table.documents),
         Qt::blue);
    return true;
}

bool TFormViewerLienChamp::showDescriptorStatistics(const TProjet &project, const TViewerPeriod &period,
                                                    const TIdentifier &identifier, const QString &field)
{
    const QString corpusFile = periodCorpusFile(project, period.corpusName);
    // The cluster's document numbers come from the clustering database; any SqliteError is
    // reported and ends the call with false.
    std::vector<int32_t> documents;
    try {
        SqliteDatabase database = openDatabase(dbClustering, project);
        documents = clusterDocumentNumbers(database, period.indexation, identifier.cluster);
    } catch (const SqliteError &error) {
        m_messages->message(UserMessages::Kind::Error, error.message());
        return false;
    }
    const FieldTermTable table =
        descriptorFieldTerms(corpusFile, analysedIndexField(period), field, identifier.word, documents);
    // Here a missing field is only information, while the cluster version reports it as an error.
    if (table.status == FieldTermTable::Status::MissingField) {
        m_messages->message(UserMessages::Kind::Information,
                            translateFormat(QStringLiteral("Le champ %s n'existe pas dans ce corpus !"), field));
        return false;
    }
    if (table.status == FieldTermTable::Status::CannotRead) {
        m_messages->message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Erreur accès au fichier %s"), corpusFile));
        return false;
    }
    // An empty result shows a notice and leaves the window as it was.
    if (table.terms.empty()) {
        showFlashNotice(QStringLiteral("Aucun résultat à afficher"));
        return false;
    }
    const QString header =
        translateFormat(QStringLiteral("Termes du champ \"%s\" liés au terme \"%s\""), shownFieldName(field), identifier.word)
        + QLatin1Char(' ')
        + translateFormat(QStringLiteral("du cluster %s corpus \"%s\""), period.clusterName(identifier.cluster),
                          period.corpusName);
    // The descriptor view shows no status text.
    fill(table, header, QString(), QColor(0, 128, 0));
    return true;
}

void TFormViewerLienChamp::fill(const FieldTermTable &table, const QString &header, const QString &status,
                                const QColor &barColour)
{
    // The table is copied and sorted by hits here, so the sort button starts from that order.
    m_table = table;
    m_header = header;
    m_status = status;
    m_populationColour = barColour;
    m_statusLabel->setText(status);
    sortTermsByHits(m_table.terms);
    m_byHits = true;
    // Fills the list, which selects every term and draws the bar chart; then the population chart
    // is drawn.
    fillList();
    drawPopulation();
    show();
    raise();
}

QString TFormViewerLienChamp::statusText() const
{
    return m_status;
}

void TFormViewerLienChamp::fillList()
{
    // The tooltip names the order a click would switch to.
    m_sort->setToolTip(translateText(m_byHits ? QStringLiteral("Trier alphabétiquement")
                                               : QStringLiteral("Trier par fréquence")));
    // clear, addItem and selectAll would each emit itemSelectionChanged. With signals blocked,
    // selectionChanged runs once at the end.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const TAterme &row : m_table.terms)
        m_list->addItem(row.term);
    // Every term starts selected.
    m_list->selectAll();
    selectionChanged();
}

void TFormViewerLienChamp::toggleSortOrder()
{
    // m_table.terms itself is resorted, so list row i stays the table's term i.
    m_byHits = !m_byHits;
    if (m_byHits)
        sortTermsByHits(m_table.terms);
    else
        sortTermsAlphabetically(m_table.terms);
    fillList();
}

void TFormViewerLienChamp::selectionChanged()
{
    std::vector<TAterme> selected;
    // Row i stands for m_table.terms[i], since the list is filled in table order. Both sizes bound
    // the loop.
    for (int i = 0; i < m_list->count() && i < int(m_table.terms.size()); ++i)
        if (m_list->item(i)->isSelected())
            selected.push_back(m_table.terms[i]);
    // Over the limit, the first kMaxBarChartTerms selected terms in list order are kept, and a
    // notice gives the limit.
    if (int(selected.size()) > kMaxBarChartTerms) {
        showFlashNotice(translateFormat(QStringLiteral("%d max"), kMaxBarChartTerms));
        selected.resize(kMaxBarChartTerms);
    }
    m_barChart->setChart(m_header, selected, m_table.documents);
}

void TFormViewerLienChamp::drawPopulation()
{
    // Bar i stands for frequency i + 1, giving categories "1", "2", and so on.
    const std::vector<double> bars = populationPercentages(m_table.terms);
    auto *set = new QBarSet(translateText(QStringLiteral("termes")));
    set->setColor(m_populationColour);
    QStringList categories;
    // At least two categories are drawn, missing ones at 0. For example, a single bar of 100 gives
    // categories "1" and "2" with values 100 and 0.
    const int largest = std::max(2, int(bars.size()));
    for (int i = 1; i <= largest; ++i) {
        *set << (i <= int(bars.size()) ? bars[i - 1] : 0.0);
        categories << QString::number(i);
    }
    auto *series = new QBarSeries;
    series->append(set);
    auto *chart = new QChart;
    chart->setTitle(translateText(QStringLiteral("Population vs fréquence")));
    chart->legend()->hide();
    chart->addSeries(series);
    auto *bottom = new QBarCategoryAxis;
    bottom->append(categories);
    bottom->setTitleText(translateText(QStringLiteral("fréquence des descripteurs")));
    QFont small = bottom->labelsFont();
    small.setPointSizeF(7);
    bottom->setLabelsFont(small);
    // More than 12 categories turn the labels vertical so they don't overlap.
    if (largest > 12)
        bottom->setLabelsAngle(-90);
    chart->addAxis(bottom, Qt::AlignBottom);
    series->attachAxis(bottom);
    auto *left = new QValueAxis;
    double highest = 0;
    for (const double bar : bars)
        highest = std::max(highest, bar);
    // A top of at least 1 keeps the axis range valid when every bar is 0 or there are none.
    left->setRange(0, std::max(1.0, highest));
    left->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(left, Qt::AlignLeft);
    series->attachAxis(left);
    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart *previous = m_population->chart();
    m_population->setChart(chart);
    delete previous;
}

QChart *TFormViewerLienChamp::populationChart() const
{
    return m_population->chart();
}

QString TFormViewerLienChamp::tableText() const
{
    // Numbers are written in the user's locale.
    return fieldTableText(m_table.terms, QLocale());
}

QImage TFormViewerLienChamp::barChartCopy() const
{
    // A signed copy of the cached picture, at its on-screen size.
    return signedImage(m_barChart->picture());
}

QImage TFormViewerLienChamp::populationChartCopy() const
{
    // grab captures the population view as shown, then signs the copy.
    return signedImage(m_population->grab().toImage());
}

void TFormViewerLienChamp::addSnapshot()
{
    auto *snapshot = new ChartSnapshot(m_barChart->picture());
    // Inserted just before the trailing stretch.
    m_snapshotLayout->insertWidget(m_snapshotLayout->count() - 1, snapshot);
    m_clearSnapshots->show();
}

void TFormViewerLienChamp::clearSnapshots()
{
    // Snapshots are found as children of the strip; deleting one also takes it out of the layout.
    for (ChartSnapshot *snapshot : snapshots())
        delete snapshot;
    m_clearSnapshots->hide();
}

QList<ChartSnapshot *> TFormViewerLienChamp::snapshots() const
{
    return m_snapshotStrip->findChildren<ChartSnapshot *>();
}

bool TFormViewerLienChamp::eventFilter(QObject *watched, QEvent *event)
{
    // Only the strip's events are handled; all other watched objects pass through.
    if (watched == m_snapshotStrip) {
        if (event->type() == QEvent::DragEnter) {
            auto *enter = static_cast<QDragEnterEvent *>(event);
            if (enter->mimeData()->hasFormat(FieldBarChart::snapshotMimeType()))
                enter->acceptProposedAction();
            // The event is consumed either way. Without accepting the action, the drag shows the
            // strip as no drop target.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasFormat(FieldBarChart::snapshotMimeType())) {
                // The snapshot copies the bar chart's picture as it is at drop time.
                addSnapshot();
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    // Other events go to the base class unchanged.
    return QWidget::eventFilter(watched, event);
}
