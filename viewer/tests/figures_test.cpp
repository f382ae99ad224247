// Figures leaving the program: the map of a period as PNG at a chosen resolution, SVG and PDF
// files that other programs read back with every cluster name, and the publication look whose
// names keep clear of one another and of the axes however crowded the map.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "tests/support/figurereading.h"
#include "tests/support/testsupport.h"
#include "viewer/maprender.h"
#include "viewer/publicationmap.h"
#include "viewer/viewersettings.h"

namespace {

QFont testFont()
{
    QFont font(availableFontFamily(QStringLiteral("DejaVu Sans")));
    font.setPointSize(9);
    return font;
}

// `count` clusters of three descriptors at random places (a few piled on one point, as ties
// of centrality and density give), with names of uneven length; cluster k has 1 + (7k mod 20)
// documents holding its first two descriptors.
TViewerPeriod syntheticPeriod(int count, quint32 seed)
{
    static const char *const kWords[] = { "graph", "solver", "memory safety", "compiler", "network protocol",
                                          "cache", "user interface design", "parser", "storage engine", "io" };
    QRandomGenerator random(seed);
    TViewerPeriod period;
    period.indexation = QStringLiteral("synthetic×kw");
    period.descriptors.resize(1);
    period.clusters.resize(1);
    for (int k = 1; k <= count; ++k) {
        TCluster cluster;
        for (int slot = 0; slot < 3; ++slot) {
            const QString word = QStringLiteral("%1 %2%3;").arg(QString::fromLatin1(kWords[(k + slot) % 10])).arg(k).arg(slot);
            period.descriptors.push_back({ word, 10, k });
            cluster.terms[slot] = int(period.descriptors.size()) - 1;
        }
        cluster.termCount = 3;
        const bool piled = k % 9 == 0;
        cluster.centrality = piled ? 50 : int(random.bounded(100));
        cluster.density = piled ? 50 : int(random.bounded(100));
        cluster.internalLinks = { { cluster.terms[0], cluster.terms[1], 12 } };
        period.clusters.push_back(cluster);
        const uint16_t image[] = { uint16_t(cluster.terms[0]), uint16_t(cluster.terms[1]) };
        for (int d = 0; d < 1 + (7 * k) % 20; ++d)
            period.images.append(image);
    }
    period.clusters[1].strongSums[2] = 40;
    period.clusters[1].weakSums[3] = 5;
    period.sortedWords = clusterWords(period.clusters, period.descriptors);
    period.extremes = mapExtremes(period.clusters);
    return period;
}

QStringList clusterNames(const TViewerPeriod &period)
{
    QStringList names;
    for (int k = 1; k <= period.clusterCount(); ++k)
        names << period.clusterName(k);
    return names;
}

} // namespace

TEST(FigureFileTest, MapsReadBackInEveryFormatWithEveryClusterName)
{
    QTemporaryDir dir;
    const TViewerPeriod period = syntheticPeriod(12, 7);
    const QStringList names = clusterNames(period);
    for (const MapStyle style : { MapStyle::Screen, MapStyle::Publication }) {
        SCOPED_TRACE(style == MapStyle::Screen ? "screen" : "publication");
        MapPicture picture;
        picture.style = style;
        picture.size = QSize(960, 600);
        picture.font = testFont();
        const Figure figure = mapFigure(period, 0, picture);
        QString error;

        const QString svg = dir.filePath(QStringLiteral("map.svg"));
        ASSERT_TRUE(writeFigureFile(svg, FigureFormat::Svg, kScreenDpi, figure, &error)) << error.toStdString();
        const QStringList texts = svgTexts(svg, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        for (const QString &name : names)
            EXPECT_TRUE(texts.contains(name)) << name.toStdString();

        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        ASSERT_TRUE(writeFigureFile(pdf, FigureFormat::Pdf, kScreenDpi, figure, &error)) << error.toStdString();
        const PdfFirstPage page = readPdfFirstPage(pdf);
        ASSERT_EQ(page.pages, 1);
        // One page the figure's size: 960 x 600 screen pixels are 10 x 6.25 inches.
        EXPECT_NEAR(page.points.width(), 720, 1);
        EXPECT_NEAR(page.points.height(), 450, 1);
        for (const QString &name : names)
            EXPECT_TRUE(page.text.contains(name)) << name.toStdString();

        for (const int dpi : { kScreenDpi, 300 }) {
            const QString png = dir.filePath(QStringLiteral("map-%1.png").arg(dpi));
            ASSERT_TRUE(writeFigureFile(png, FigureFormat::Png, dpi, figure, &error)) << error.toStdString();
            const QImage image(png);
            EXPECT_EQ(image.size(), QSize(960 * dpi / 96, 600 * dpi / 96)) << dpi;
            EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, dpi, 0.5) << dpi;
        }
    }
}

TEST(FigureFileTest, RefusesWhatCannotBeWritten)
{
    QTemporaryDir dir;
    const TViewerPeriod period = syntheticPeriod(3, 1);
    const Figure figure = mapFigure(period, 0, MapPicture {});
    QString error;
    const struct
    {
        const char *name;
        FigureFormat format;
        int dpi;
    } cases[] = {
        { "missing/map.png", FigureFormat::Png, kScreenDpi },   // no such folder
        { "missing/map.pdf", FigureFormat::Pdf, kScreenDpi },
        { "huge.png", FigureFormat::Png, kMaxFigureDpi },       // 1200 x 700 at 1200 dpi: 131 million pixels
        { "zero.png", FigureFormat::Png, 0 },
    };
    for (const auto &c : cases) {
        error.clear();
        EXPECT_FALSE(writeFigureFile(dir.filePath(QString::fromLatin1(c.name)), c.format, c.dpi, figure, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name)))) << c.name;
    }
    EXPECT_EQ(figureFormatNamed(QStringLiteral("PDF")), FigureFormat::Pdf);
    EXPECT_EQ(figureFormatOfFile(QStringLiteral("a/map.Svg")), FigureFormat::Svg);
    EXPECT_FALSE(figureFormatOfFile(QStringLiteral("map.jpg")));
}

// The names of a publication map lie inside the framed diagram, apart from one another and off
// the two axes: on a roomy map of 12 clusters, on a crowded one of 60 with ties, small, and tall.
TEST(PublicationMapTest, NamesKeepClearOfOneAnotherAndOfTheAxes)
{
    const struct
    {
        int clusters;
        quint32 seed;
        QSize size;
    } cases[] = { { 12, 3, QSize(1000, 700) }, { 60, 11, QSize(1400, 900) }, { 60, 5, QSize(1200, 800) },
                  { 30, 2, QSize(700, 500) }, { 30, 2, QSize(600, 800) } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clusters << " clusters, seed " << c.seed);
        const TViewerPeriod period = syntheticPeriod(c.clusters, c.seed);
        const PublicationMapLayout layout = layoutPublicationMap(period, 0, c.size, testFont());
        ASSERT_EQ(int(layout.labelSpots.size()), c.clusters);
        // The legend beside a wide diagram, under a tall one; inside the picture either way.
        EXPECT_EQ(layout.legendBelow, c.size.width() < c.size.height());
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(c.size)).contains(layout.legend));
        EXPECT_FALSE(layout.legend.intersects(layout.plot));
        const QRectF horizontal(layout.horizontalAxis.p1() - QPointF(0, 0.5), QSizeF(layout.plot.width(), 1));
        const QRectF vertical(layout.verticalAxis.p1() - QPointF(0.5, 0), QSizeF(1, layout.plot.height()));
        int leaders = 0;
        for (std::size_t i = 0; i < layout.labelSpots.size(); ++i) {
            const QRectF rect = layout.labelSpots[i].rect;
            const std::string name = layout.labels[i].text.toStdString();
            EXPECT_TRUE(layout.plot.contains(rect)) << name;
            EXPECT_FALSE(rect.intersects(horizontal)) << name;
            EXPECT_FALSE(rect.intersects(vertical)) << name;
            EXPECT_FALSE(rect.intersects(layout.legend)) << name;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(rect.intersects(layout.labelSpots[j].rect)) << name << " / " << layout.labels[j].text.toStdString();
            leaders += layout.labelSpots[i].leader ? 1 : 0;
        }
        // The clusters piled on one point cannot all sit beside their disc.
        if (c.clusters >= 60) {
            EXPECT_GT(leaders, 0);
        }
    }
}

// With a selected cluster its links are laid out; a name keeps off a link while it can stay
// beside its disc: a link through a disc moves its name from the side it prefers.
TEST(PublicationMapTest, NamesKeepOffTheLinksOfTheSelectedCluster)
{
    const TViewerPeriod period = syntheticPeriod(12, 3);
    const PublicationMapLayout layout = layoutPublicationMap(period, 0, QSize(1000, 700), testFont(), 1);
    ASSERT_EQ(layout.links.size(), 2u);   // strong to cluster 2, weak to cluster 3
    EXPECT_TRUE(layout.links[0].strong);
    EXPECT_EQ(layout.links[0].cluster, 2);
    EXPECT_FALSE(layout.links[1].strong);
    EXPECT_EQ(layout.links[1].cluster, 3);
    EXPECT_TRUE(layoutPublicationMap(period, 0, QSize(1000, 700), testFont()).links.empty());

    // A disc right of and above the axes' crossing prefers its name on its right, where a
    // horizontal link runs through it.
    const std::vector<LabelRequest> disc { { QPointF(200, 200), 10, QSizeF(80, 14) } };
    const QRectF bounds(0, 0, 400, 400);
    const QPolygonF link({ QPointF(0, 200), QPointF(400, 200) });
    const QPointF crossing(0, 400);
    const LabelSpot free = placeLabelsAroundDiscs(disc, bounds, {}, crossing).front();
    EXPECT_GT(free.rect.left(), 200);
    EXPECT_TRUE(free.rect.contains(QPointF(free.rect.center().x(), 200)));
    const LabelSpot clear = placeLabelsAroundDiscs(disc, bounds, {}, crossing, { link }).front();
    EXPECT_FALSE(clear.rect.top() < 200 && clear.rect.bottom() > 200) << clear.rect.top() << " " << clear.rect.bottom();
    EXPECT_FALSE(clear.leader);
}

TEST(PublicationMapTest, DiscAreaFollowsDocumentsAndColourTheQuadrant)
{
    const TViewerPeriod period = syntheticPeriod(20, 4);
    const std::vector<int> documents = clusterDocumentCounts(period);
    const PublicationMapLayout layout = layoutPublicationMap(period, 0, QSize(1000, 700), testFont());
    ASSERT_EQ(layout.discs.size(), 20u);
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(documents[k], 1 + (7 * k) % 20) << k;
        const PublicationDisc &disc = layout.discs[k - 1];
        EXPECT_EQ(disc.documents, documents[k]);
        if (disc.radius > 2.5) {   // the smallest discs keep a visible size
            EXPECT_NEAR(disc.radius * disc.radius / (layout.largestRadius * layout.largestRadius),
                        double(documents[k]) / layout.largestDocuments, 1e-9) << k;
        }
        EXPECT_EQ(disc.quadrant, quadrantOf(period.clusters[k], period.extremes)) << k;
    }
    // Ties at the medians follow the strategic diagram of the analysis: on both medians a cluster
    // is peripheral and loose, on the centrality median alone upper only when denser.
    MapExtremes extremes;
    extremes.medianCentrality = 10;
    extremes.medianDensity = 20;
    const struct
    {
        int centrality, density;
        Quadrant quadrant;
    } quadrants[] = { { 10, 21, Quadrant::UpperRight }, { 10, 20, Quadrant::LowerLeft }, { 9, 20, Quadrant::UpperLeft },
                      { 11, 20, Quadrant::LowerRight }, { 10, 19, Quadrant::LowerLeft }, { 9, 19, Quadrant::LowerLeft } };
    for (const auto &q : quadrants) {
        TCluster cluster;
        cluster.centrality = q.centrality;
        cluster.density = q.density;
        EXPECT_EQ(quadrantOf(cluster, extremes), q.quadrant) << q.centrality << ", " << q.density;
    }

    // Drawn: a disc's middle takes its quadrant's colour over the white ground.
    QImage image(1000, 700, QImage::Format_ARGB32);
    QPainter painter(&image);
    PublicationMapOptions options;
    options.font = testFont();
    paintPublicationMap(painter, image.size(), period, options);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(3, 3)), QColor(Qt::white));
    int largest = 0;
    for (int k = 1; k < 20; ++k)
        if (layout.discs[k].radius > layout.discs[largest].radius)
            largest = k;
    const PublicationDisc &disc = layout.discs[largest];
    const QColor middle(image.pixel(disc.centre.toPoint()));
    EXPECT_EQ(middle, quadrantColour(disc.quadrant));
}
