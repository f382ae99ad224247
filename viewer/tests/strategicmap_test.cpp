// Layout of the maps: scales, label placement with overlap moves and margin rounds, the ring of
// the internal-link map, and the styles of link lines.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <numbers>

#include "viewer/strategicmap.h"

namespace {

MapExtremes extremesOf(const std::vector<LabelBox> &boxes)
{
    std::vector<TCluster> clusters(1);
    for (const LabelBox &box : boxes) {
        TCluster cluster;
        cluster.centrality = box.centrality;
        cluster.density = box.density;
        clusters.push_back(cluster);
    }
    return mapExtremes(clusters);
}

TEST(MapScaleTest, ExtremesLandOnTheMarginsAndHigherDensityIsHigherUp)
{
    MapExtremes extremes;
    extremes.minCentrality = 10;
    extremes.maxCentrality = 110;
    extremes.minDensity = 2;
    extremes.maxDensity = 52;
    const MapScale scale { 440, 340, 20, extremes };
    EXPECT_EQ(scale.x(10), 20);
    EXPECT_EQ(scale.x(110), 420);
    EXPECT_EQ(scale.x(60), 220);
    EXPECT_EQ(scale.y(52), 20);
    EXPECT_EQ(scale.y(2), 320);
    EXPECT_EQ(scale.y(27), 170);

    // Every cluster on one centrality and one density: the middle of the area.
    const MapScale flat { 440, 340, 20, MapExtremes { 7, 7, 3, 3, 7, 3 } };
    EXPECT_EQ(flat.x(7), 220);
    EXPECT_EQ(flat.y(3), 170);
}

// Two clusters at one point: the later label steps away from the medians until it is free.
TEST(LabelPlacementTest, SecondLabelAtTheSamePointMovesAwayFromTheMedians)
{
    struct Case
    {
        const char *name;
        std::vector<LabelBox> boxes;   // the last two share a point
        QPoint step;
    };
    const QSize size(40, 12);
    const std::vector<Case> cases {
        { "at the medians: left and down",
          { { 0, 0, size }, { 100, 100, size }, { 50, 50, size }, { 50, 50, size } }, { -5, 5 } },
        { "above the medians: right and up",
          { { 0, 0, size }, { 10, 10, size }, { 20, 20, size }, { 100, 100, size }, { 80, 80, size }, { 80, 80, size } },
          { 5, -5 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MapExtremes extremes = extremesOf(c.boxes);
        const LabelPlacement apart = placeLabels(c.boxes, QSize(600, 400), extremes, false);
        const QRect &first = apart.rects[apart.rects.size() - 2];
        const QRect &second = apart.rects.back();
        // Three steps of 5 clear a label 12 pixels high.
        EXPECT_EQ(second, first.translated(3 * c.step));
        EXPECT_EQ(apart.rounds, 1);

        const LabelPlacement together = placeLabels(c.boxes, QSize(600, 400), extremes, true);
        EXPECT_EQ(together.rects[together.rects.size() - 2], together.rects.back());
        EXPECT_EQ(together.rects.back(), first);
    }
}

TEST(LabelPlacementTest, MovesStopAfterAHundredSteps)
{
    // A pile of labels on one point: each needs two more steps than the one before, and from
    // the one that would need more than a hundred they stop where the hundredth step left them.
    std::vector<LabelBox> boxes { { 0, 0, QSize(30, 10) }, { 100, 100, QSize(30, 10) } };
    for (int i = 0; i < 58; ++i)
        boxes.push_back({ 50, 50, QSize(30, 10) });
    const LabelPlacement placement = placeLabels(boxes, QSize(2000, 2000), extremesOf(boxes), false);
    const QPoint origin = placement.rects[2].topLeft();
    for (int i = 3; i <= 52; ++i)
        EXPECT_EQ(placement.rects[i].topLeft(), origin + (i - 2) * QPoint(-10, 10)) << i;
    for (int i = 53; i < 60; ++i)
        EXPECT_EQ(placement.rects[i].topLeft(), origin + QPoint(-500, 500)) << i;
}

TEST(LabelPlacementTest, MarginGrowsBy15PerRoundUntilLabelsFitAtMost12Rounds)
{
    // A wide label at the largest centrality overhangs the right edge at margins 20 and 35.
    const std::vector<LabelBox> boxes { { 0, 0, QSize(20, 10) }, { 100, 100, QSize(100, 10) } };
    const LabelPlacement placement = placeLabels(boxes, QSize(200, 200), extremesOf(boxes), false);
    EXPECT_EQ(placement.rounds, 3);
    EXPECT_EQ(placement.scale.margin, 50);
    EXPECT_EQ(placement.rects[1].right() + 1, 200);

    // A label wider than the area never fits: the margin grows while it leaves room for the
    // scales, then the label stays as placed.
    const std::vector<LabelBox> huge { { 0, 0, QSize(20, 10) }, { 100, 100, QSize(500, 10) } };
    const LabelPlacement capped = placeLabels(huge, QSize(200, 200), extremesOf(huge), false);
    EXPECT_EQ(capped.rounds, 6);
    EXPECT_EQ(capped.scale.margin, 95);

    // Twelve rounds at most on a large area.
    const std::vector<LabelBox> wide { { 0, 0, QSize(20, 10) }, { 100, 100, QSize(2000, 10) } };
    const LabelPlacement twelve = placeLabels(wide, QSize(1000, 1000), extremesOf(wide), false);
    EXPECT_EQ(twelve.rounds, 12);
    EXPECT_EQ(twelve.scale.margin, 20 + 11 * 15);

    // On a small, flat map the scales keep their direction: more central further right, denser
    // higher up.
    const LabelPlacement flat = placeLabels(huge, QSize(260, 90), extremesOf(huge), false);
    EXPECT_GT(flat.scale.x(100), flat.scale.x(0));
    EXPECT_LT(flat.scale.y(100), flat.scale.y(0));
}

TEST(LabelPlacementTest, CrowdedMapsKeepEveryLabelInside)
{
    // 60 to 90 clusters, many of them at the extremes with long names, as on a large corpus:
    // the overlap moves pile labels against the edges, which must not cut them.
    for (const int count : { 60, 90 }) {
        QRandomGenerator random { quint32(count) };
        std::vector<LabelBox> boxes;
        for (int i = 0; i < count; ++i) {
            const bool extreme = i % 3 == 0;
            const int centrality = extreme ? (i % 2 ? 1000 : 0) : int(random.bounded(1000));
            const int density = extreme ? (i % 4 ? 0 : 1000) : int(random.bounded(1000));
            boxes.push_back({ centrality, density, QSize(40 + int(random.bounded(60)), 14) });
        }
        for (const QSize area : { QSize(720, 640), QSize(460, 300) }) {
            const LabelPlacement placement = placeLabels(boxes, area, extremesOf(boxes), false);
            for (std::size_t i = 0; i < placement.rects.size(); ++i)
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(placement.rects[i]))
                    << count << " clusters on " << area.width() << "x" << area.height() << ": label " << i;
        }
    }
}

TEST(InternalMapTest, AngularStepLeavesAFreeSlotForEvenCounts)
{
    const std::pair<int, int> cases[] = { { 4, 5 }, { 5, 5 }, { 6, 7 }, { 3, 3 } };
    for (const auto &[descriptors, positions] : cases)
        EXPECT_DOUBLE_EQ(ringAngularStep(descriptors), 2 * std::numbers::pi / positions) << descriptors;
}

TEST(InternalMapTest, ThickLinksScaleBetweenTheWeakestAndStrongestAboveTheThreshold)
{
    const std::vector<TLienInterne> links { { 1, 2, 5 }, { 1, 3, 10 }, { 2, 3, 20 }, { 3, 4, 0 } };
    const StrengthRange all = internalStrengthRange(links, 1);
    EXPECT_EQ(all.lo, 5);
    EXPECT_EQ(all.hi, 20);
    EXPECT_DOUBLE_EQ(thickLinkHalfWidth(20, all), 3.0);
    EXPECT_DOUBLE_EQ(thickLinkHalfWidth(5, all), 1.0);
    EXPECT_EQ(thickLinkGrey(20, all), 0);
    EXPECT_EQ(thickLinkGrey(5, all), 255);
    EXPECT_EQ(thickLinkGrey(10, all), 170);

    // One link above the threshold: a range of 10 on each side of it.
    const StrengthRange one = internalStrengthRange(links, 10);
    EXPECT_EQ(one.lo, 10);
    EXPECT_EQ(one.hi, 30);
    // A link exactly at the threshold is drawn thick but stays a visible hairline.
    EXPECT_GT(thickLinkHalfWidth(10, internalStrengthRange(links, 10)), 0.0);
}

TEST(LinkLinesTest, WidthGrowsWithTheSumAboveTheThresholdWhenStrengthsAreShown)
{
    EXPECT_DOUBLE_EQ(linkLineWidth(600, 100, true), 4.0);
    EXPECT_DOUBLE_EQ(linkLineWidth(600, 100, false), 2.0);
    EXPECT_DOUBLE_EQ(linkLineWidth(100, 100, true), 2.0);
}

TEST(LinkLinesTest, ControlPointsBendAroundTheQuarterPointsByLessThanAQuarterSpan)
{
    QRandomGenerator random(7);
    const QPoint start(10, 100), end(110, 102);   // x span 100 (quarter 25), y span 2 (quarter 0)
    bool bent = false;
    for (int i = 0; i < 200; ++i) {
        const std::array<QPoint, 2> controls = linkCurveControls(start, end, random);
        EXPECT_LE(std::abs(controls[0].x() - 35), 24);
        EXPECT_LE(std::abs(controls[1].x() - 85), 24);
        EXPECT_EQ(controls[0].y(), 100);
        EXPECT_EQ(controls[1].y(), 101);
        bent = bent || controls[0].x() != 35;
    }
    EXPECT_TRUE(bent);
}

} // namespace
