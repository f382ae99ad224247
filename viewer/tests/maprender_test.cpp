// The map picture of a period: labels where the layout says, link lines of the selected
// cluster, and PNG and SVG files that read back as real, non-blank pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "tests/support/testsupport.h"
#include "viewer/maprender.h"
#include "viewer/viewersettings.h"

namespace {

// Four clusters of three descriptors in the four corners of the diagram; cluster 1 has a
// strong link to cluster 2 and a weak one to cluster 3.
TViewerPeriod fourClusters()
{
    TViewerPeriod period;
    period.indexation = QStringLiteral("corpus×kw");
    period.descriptors.resize(1);
    period.clusters.resize(1);
    const std::pair<int32_t, int32_t> positions[] = { { 10, 40 }, { 50, 45 }, { 12, 5 }, { 48, 8 } };
    for (int k = 0; k < 4; ++k) {
        TCluster cluster;
        for (int slot = 0; slot < 3; ++slot) {
            period.descriptors.push_back({ QStringLiteral("WORD%1%2;").arg(k + 1).arg(slot), 10, k + 1 });
            cluster.terms[slot] = int(period.descriptors.size()) - 1;
        }
        cluster.termCount = 3;
        cluster.centrality = positions[k].first;
        cluster.density = positions[k].second;
        cluster.internalLinks = { { cluster.terms[0], cluster.terms[1], 12 }, { cluster.terms[0], cluster.terms[2], 3 },
                                  { cluster.terms[1], cluster.terms[2], 1 } };
        period.clusters.push_back(cluster);
    }
    period.clusters[1].strongSums[2] = 40;
    period.clusters[1].weakSums[3] = 5;
    period.sortedWords = clusterWords(period.clusters, period.descriptors);
    period.extremes = mapExtremes(period.clusters);
    return period;
}

QFont testFont()
{
    QFont font(availableFontFamily(QStringLiteral("DejaVu Sans")));
    font.setPointSize(9);
    return font;
}

int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST(StrategicDiagramTest, LabelsHintsAndSelectedLookFollowTheLayout)
{
    const TViewerPeriod period = fourClusters();
    QImage image(500, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    StrategicMapOptions options;
    options.plainBackground = true;
    options.selectedCluster = 1;
    options.font = testFont();
    options.periodNumber = 2;
    const DiagramLayout layout = paintStrategicDiagram(painter, image.size(), period, options);
    painter.end();

    ASSERT_EQ(layout.labels.size(), 4u);
    EXPECT_EQ(layout.labels[1].text, QStringLiteral("WORD20"));
    EXPECT_EQ(layout.labels[1].hint, QStringLiteral("WORD20 {2} [c=50, d=45]"));
    EXPECT_EQ(layout.labels[1].identifier.period, 2);
    EXPECT_EQ(layout.labels[1].identifier.descriptor, 4);
    // Higher centrality to the right, higher density higher up.
    EXPECT_GT(layout.labels[1].rect.left(), layout.labels[0].rect.left());
    EXPECT_LT(layout.labels[1].rect.top(), layout.labels[3].rect.top());
    EXPECT_EQ(layout.clusterAt(layout.labels[3].rect.center()), 4);
    EXPECT_EQ(layout.clusterAt(QPoint(-5, -5)), 0);

    // The selected label has its light green ground, the others light orange.
    const QRect selected = layout.labels[0].rect;
    EXPECT_EQ(QColor(image.pixel(selected.left() + 2, selected.top() + 2)), QColor(238, 255, 238));
    const QRect other = layout.labels[2].rect;
    EXPECT_EQ(QColor(image.pixel(other.left() + 2, other.top() + 2)), QColor(255, 204, 153));
    // The link lines: red reaches cluster 2, dark blue cluster 3, nothing reaches cluster 4.
    auto colouredNear = [&](const QRect &rect, const QColor &colour) {
        const QRect around = rect.adjusted(-6, -6, 6, 6);
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (image.rect().contains(x, y) && !rect.contains(x, y) && QColor(image.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(colouredNear(layout.labels[1].rect, Qt::red));
    EXPECT_TRUE(colouredNear(layout.labels[2].rect, QColor(0, 0, 127)));
    EXPECT_FALSE(colouredNear(layout.labels[3].rect, Qt::red));
}

TEST(InternalMapTest, RingAroundTheClusterName)
{
    const TViewerPeriod period = fourClusters();
    const InternalMapLayout layout = layoutInternalLinkMap(period, 0, 2, QSize(400, 300), testFont());
    ASSERT_EQ(layout.labels.size(), 3u);
    EXPECT_EQ(layout.labels[0].text, QStringLiteral("WORD20"));
    // The name sits centred with its bottom on the middle line.
    EXPECT_EQ(layout.labels[0].rect.bottom() + 1, 150);
    EXPECT_NEAR(layout.labels[0].rect.center().x(), 200, 1);
    // Three descriptors: a step of 2π/3 from the top, clockwise; the ring is 0.75 of the map.
    EXPECT_GT(layout.labels[1].rect.center().x(), 200 + 100);
    EXPECT_LT(layout.labels[2].rect.center().x(), 200 - 100);
    EXPECT_EQ(layout.labelOfDescriptor(period.clusters[2].terms[2]), 2);
    EXPECT_EQ(layout.labelAt(layout.labels[1].rect.center()), 1);
    EXPECT_TRUE(layoutInternalLinkMap(period, 0, 9, QSize(400, 300), testFont()).labels.empty());

    // On a map too narrow for the ring, the labels are kept inside rather than cut at the edges.
    const InternalMapLayout narrow = layoutInternalLinkMap(period, 0, 2, QSize(110, 300), testFont());
    for (const MapLabel &label : narrow.labels) {
        EXPECT_GE(label.rect.left(), 0) << label.text.toStdString();
        EXPECT_LE(label.rect.right(), 109) << label.text.toStdString();
    }
}

TEST(MapFileTest, PngAndSvgReadBackAsNonBlankPictures)
{
    QTemporaryDir dir;
    const TViewerPeriod period = fourClusters();
    MapPicture picture;
    picture.size = QSize(700, 400);
    picture.font = testFont();
    picture.threshold = 2;
    QString error;

    const QString png = dir.filePath(QStringLiteral("map.png"));
    ASSERT_TRUE(writeFigureFile(png, FigureFormat::Png, kScreenDpi, mapFigure(period, 0, picture), &error)) << error.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), picture.size);
    EXPECT_GT(colourCount(image), 50);   // gradients, labels, lines
    // The same seed draws the same picture.
    EXPECT_EQ(renderMapImage(period, 0, picture), image.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QString svg = dir.filePath(QStringLiteral("map.svg"));
    ASSERT_TRUE(writeFigureFile(svg, FigureFormat::Svg, kScreenDpi, mapFigure(period, 0, picture), &error)) << error.toStdString();
    EXPECT_TRUE(readWholeFile(svg).contains("<svg"));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage drawn(picture.size, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    EXPECT_GT(colourCount(drawn), 50);

    EXPECT_FALSE(writeFigureFile(dir.filePath(QStringLiteral("missing/map.png")), FigureFormat::Png, kScreenDpi,
                                 mapFigure(period, 0, picture), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(MapFileTest, DefaultClusterIsTheOneWithTheMostDescriptors)
{
    TViewerPeriod period = fourClusters();
    EXPECT_EQ(mostDescriptorsCluster(period), 1);
    period.clusters[3].termCount = 5;
    EXPECT_EQ(mostDescriptorsCluster(period), 3);
    EXPECT_EQ(mostDescriptorsCluster(TViewerPeriod {}), 0);
}

} // namespace
