// The radar and bar charts of the trends page: every selected descriptor over every period,
// every period named, nothing piled up or cut at the edges.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <cmath>

#include "viewer/dynamicsfile.h"
#include "viewer/trendcharts.h"

namespace {

const QStringList kPeriods = { QStringLiteral("changelog-2015-2016 / text"), QStringLiteral("changelog-2017-2018 / text"),
                               QStringLiteral("changelog-2019-2020 / text"), QStringLiteral("changelog-2021-2023 / text") };

// `count` descriptors over four periods, each with values of its own.
TrendChartData chartData(int count)
{
    TrendChartData data;
    data.periodLabels = kPeriods;
    data.thresholds = { 50, 40, 30, 20 };
    for (int i = 0; i < count; ++i)
        data.series.push_back({ QStringLiteral("DESCRIPTOR NUMBER %1").arg(i + 1), QColor::fromHsv(i * 25 % 360, 200, 180),
                                { 100.0 + 40 * i, 250.0 - 10 * i, 400.0, 30.0 * i } });
    return data;
}

double distance(QPointF a, QPointF b)
{
    return QLineF(a, b).length();
}

TEST(RadarChartTest, EveryPeriodIsAPolygonThroughEveryDescriptorAndTheWordsRingIt)
{
    const QSize size(520, 360);
    const QRectF picture(QPointF(0, 0), QSizeF(size));
    const TrendChartData data = chartData(9);
    RadarOptions options;
    const RadarLayout layout = layoutRadarChart(data, size, options);
    ASSERT_TRUE(layout.message.isEmpty());
    ASSERT_EQ(layout.polygons.size(), 4u);
    ASSERT_EQ(layout.wordRects.size(), 9u);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(layout.polygons[k].size(), 9) << k;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(distance(layout.centre, layout.polygons[k][i]), layout.radius * data.series[i].values[k] / 1000, 0.01);
    }
    for (int i = 0; i < 9; ++i) {
        // Each word lies at the end of its spoke, inside the picture, clear of every other word.
        EXPECT_TRUE(picture.contains(layout.wordRects[i])) << i;
        EXPECT_GT(distance(layout.centre, layout.wordRects[i].center()), 0.8 * layout.radius) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(layout.wordRects[i].intersects(layout.wordRects[j])) << i << " and " << j;
    }
    EXPECT_EQ(layout.periodLabelRects.size(), 4u);
    // Beside the period legend, not under it.
    for (const QRectF &word : layout.wordRects)
        EXPECT_FALSE(word.intersects(layout.legendBox));
    for (const QPolygonF &polygon : layout.polygons)
        EXPECT_FALSE(polygon.boundingRect().intersects(layout.legendBox));

    // The zoom draws the values further out; the words stay where they were.
    options.zoom = 2;
    const RadarLayout zoomed = layoutRadarChart(data, size, options);
    EXPECT_NEAR(distance(zoomed.centre, zoomed.polygons[2][0]), 2 * distance(layout.centre, layout.polygons[2][0]), 0.01);
    EXPECT_EQ(zoomed.wordRects, layout.wordRects);

    // Drawn, the polygons of the periods show in their colours away from the legend.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintRadarChart(painter, size, data, RadarOptions());
    painter.end();
    const QColor navy = radarPeriodColour(0);
    int navyPixels = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 3; x < size.width(); ++x)
            navyPixels += QColor(image.pixel(x, y)) == navy ? 1 : 0;
    EXPECT_GT(navyPixels, 20);
}

TEST(RadarChartTest, ZoomFillsTheRadarWithTheLargestValue)
{
    const std::pair<double, int> cases[] = { { 276, 3 }, { 1000, 1 }, { 1400, 1 }, { 50, 10 }, { 0, 1 } };
    for (const auto &[largest, zoom] : cases) {
        TrendChartData data = chartData(0);
        data.series.push_back({ QStringLiteral("A"), Qt::black, { 0, largest, 0, 0 } });
        EXPECT_EQ(radarZoomFor(data), zoom) << largest;
    }
}

TEST(RadarChartTest, TooFewDescriptorsOrPeriodsGiveTheMessage)
{
    for (const auto &[descriptors, periods] : { std::pair{ 2, 4 }, std::pair{ 5, 1 } }) {
        TrendChartData data = chartData(descriptors);
        data.periodLabels = data.periodLabels.mid(0, periods);
        const RadarLayout layout = layoutRadarChart(data, QSize(400, 300), RadarOptions());
        EXPECT_TRUE(layout.message.startsWith(QStringLiteral("Il faut au moins 3 périodes")));
        EXPECT_TRUE(layout.polygons.empty());
    }
}

TEST(BarChartTest, ShortLabelsKeepWhatTellsThePeriodsApart)
{
    EXPECT_EQ(shortPeriodLabels(kPeriods), (QStringList{ QStringLiteral("2015-2016"), QStringLiteral("2017-2018"),
                                                         QStringLiteral("2019-2020"), QStringLiteral("2021-2023") }));
    EXPECT_EQ(shortPeriodLabels({ QStringLiteral("news-2019 / title"), QStringLiteral("news-2020 / text") }),
              (QStringList{ QStringLiteral("2019 / title"), QStringLiteral("2020 / text") }));
    // Cut after a separator only; a corpus name is never dropped whole.
    EXPECT_EQ(shortPeriodLabels({ QStringLiteral("news2019 / title"), QStringLiteral("news2020 / title") }),
              (QStringList{ QStringLiteral("news2019"), QStringLiteral("news2020") }));
    EXPECT_EQ(shortPeriodLabels({ QStringLiteral("a / title"), QStringLiteral("a / text") }),
              (QStringList{ QStringLiteral("a / title"), QStringLiteral("a / text") }));
    EXPECT_EQ(shortPeriodLabels({ QStringLiteral("one") }), QStringList{ QStringLiteral("one") });
}

TEST(BarChartTest, EveryPeriodHasItsBarsAndItsNameSideBySide)
{
    // A narrow chart with long period names, and more descriptors than bars.
    for (const int width : { 380, 900 }) {
        const TrendChartData data = chartData(14);
        const BarLayout layout = layoutBarChart(data, QSize(width, 300), BarOptions());
        ASSERT_EQ(layout.bars.size(), 4u);
        ASSERT_EQ(layout.periodLabelRects.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(layout.bars[k].size(), std::size_t(kMaxBarSeries)) << width;
            const QRectF label = layout.periodLabelRects[k];
            EXPECT_GE(label.left(), 0);
            EXPECT_LE(label.right(), width);
            if (k > 0)
                EXPECT_LE(layout.periodLabelRects[k - 1].right(), label.left()) << width << ": labels " << k - 1 << " and " << k;
            // The periods differ in the years: those stay in every label.
            EXPECT_TRUE(layout.periodTexts[k].contains(kPeriods[k].mid(15, 4))) << layout.periodTexts[k].toStdString();
            // Each bar stands on the axis with a height for its value.
            for (int j = 0; j < kMaxBarSeries; ++j) {
                const QRectF bar = layout.bars[k][j];
                EXPECT_DOUBLE_EQ(bar.bottom(), layout.plot.bottom());
                EXPECT_NEAR(bar.height(), layout.plot.height() * data.series[j].values[k] / layout.axisTop, 0.01);
            }
        }
    }
    BarOptions fixed;
    fixed.fixedScale = true;
    EXPECT_EQ(layoutBarChart(chartData(3), QSize(500, 300), fixed).axisTop, 1000);
    EXPECT_TRUE(layoutBarChart(chartData(0), QSize(500, 300), fixed).bars.empty());
}

// A saved bar chart names its bars beside the plot: one entry per drawn series and the
// threshold, one under the other, clear of the plot and inside the picture.
TEST(BarChartTest, LegendOfASavedChartNamesEveryDrawnSeriesBesideThePlot)
{
    for (const int count : { 3, 14 }) {
        BarOptions options;
        options.legend = true;
        const BarLayout layout = layoutBarChart(chartData(count), QSize(700, 400), options);
        const std::size_t drawn = std::size_t(std::min(count, kMaxBarSeries));
        ASSERT_EQ(layout.legendRects.size(), drawn + 1) << count;
        for (std::size_t j = 0; j < layout.legendRects.size(); ++j) {
            const QRectF entry = layout.legendRects[j];
            EXPECT_GT(entry.left(), layout.plot.right()) << count;
            EXPECT_LE(entry.right(), 700) << count;
            if (j > 0) {
                EXPECT_LE(layout.legendRects[j - 1].bottom(), entry.top()) << count;
            }
        }
        EXPECT_TRUE(layoutBarChart(chartData(count), QSize(700, 400), BarOptions()).legendRects.empty());
    }
}

// The trajectories: one line per descriptor through every period, left to right, higher
// values higher up, above the threshold area; the legend beside the plot names the threshold
// and the first 24 words, one under the other; the period names side by side.
TEST(TrajectoryChartTest, LinesFollowTheValuesAndTheLegendNamesTheWordsBesideThePlot)
{
    for (const int count : { 3, 30 }) {
        const TrendChartData data = chartData(count);
        TrajectoryOptions options;
        options.hi = 100.0 + 40 * (count - 1);
        const QSize size(800, 500);
        const TrajectoryLayout layout = layoutTrajectoryChart(data, size, options);
        ASSERT_EQ(layout.lines.size(), std::size_t(count));
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const QPolygonF &line = layout.lines[i];
            ASSERT_EQ(line.size(), 4);
            for (int k = 1; k < 4; ++k)
                EXPECT_GT(line[k].x(), line[k - 1].x());
            for (const QPointF &point : line)
                EXPECT_TRUE(layout.plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(point)) << count << " " << i;
            // Period 3 holds 400 for every descriptor: above its value in period 1 while that is lower.
            if (data.series[i].values[0] < 400) {
                EXPECT_LT(line[2].y(), line[0].y()) << i;
            }
        }
        EXPECT_EQ(layout.thresholdArea.size(), 6);
        ASSERT_EQ(layout.legendRects.size(), std::size_t(std::min(count, kMaxTrajectoryLegendWords) + 1));
        EXPECT_GE(layout.legendBox.left(), layout.plot.right());
        EXPECT_LE(layout.legendBox.right(), size.width());
        for (std::size_t j = 1; j < layout.legendRects.size(); ++j)
            EXPECT_LE(layout.legendRects[j - 1].bottom(), layout.legendRects[j].top() + 0.01);
        for (std::size_t k = 1; k < layout.periodLabelRects.size(); ++k)
            EXPECT_LE(layout.periodLabelRects[k - 1].right(), layout.periodLabelRects[k].left());
    }
    EXPECT_TRUE(layoutTrajectoryChart(chartData(0), QSize(800, 500), TrajectoryOptions()).lines.empty());
}

TEST(TrajectoryChartTest, RangeSpansTheShownValuesOrAtFullScaleTheWholeTable)
{
    TrendTable table;
    table.periodCount = 2;
    table.entries.resize(2);
    table.entries[0].word = QStringLiteral("SHOWN");
    table.entries[0].values = { 120, 300 };
    table.entries[1].word = QStringLiteral("OTHER");
    table.entries[1].values = { 40, 900 };
    TrendChartData shown;
    shown.periodLabels = { QStringLiteral("a / f"), QStringLiteral("b / f") };
    shown.series.push_back({ QStringLiteral("SHOWN"), Qt::black, { 120, 300 } });
    const ValueRange part = trajectoryRange(shown, table, false);
    EXPECT_EQ(part.lo, 0);
    EXPECT_EQ(part.hi, 300);
    const ValueRange full = trajectoryRange(shown, table, true);
    EXPECT_EQ(full.lo, 40);
    EXPECT_EQ(full.hi, 900);
}

} // namespace
