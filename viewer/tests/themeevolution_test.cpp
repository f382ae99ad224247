// Links between the clusters of consecutive periods and the classes they give, on three
// hand-made periods where each case occurs once:
//   period 1: A {a b c}, B {d e f}, C {x y}
//   period 2: A2 {a b g}, D {d e}, E {f h}, F {n o}
//   period 3: G {a g d e}, H {n o p}
// A continues into A2, B splits into D and E, C vanishes, F emerges and continues into H,
// E vanishes, A2 and D merge into G.
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <random>
#include <tuple>
#include <QImage>
#include <QTemporaryDir>

#include "viewer/evolutionchart.h"
#include "viewer/themeevolution.h"

using namespace Qt::StringLiterals;

namespace {

// Splits the terms on single spaces, so a doubled space in `terms` would add an empty term;
// documents default to 10 and quadrant to 1 unless given.
ClusterSummary cluster(int number, const char *terms, int documents = 10, int quadrant = 1)
{
    ClusterSummary summary;
    summary.number = number;
    summary.terms = QString::fromUtf8(terms).split(u' ');
    summary.documents = documents;
    summary.quadrant = quadrant;
    return summary;
}

// The three periods of the header, in that order; cluster numbers restart at 1 in each period and
// equal the position plus one, which the class checks below rely on when they index
// `periods[p][c]`.
std::vector<std::vector<ClusterSummary>> threePeriods()
{
    return { { cluster(1, "a b c"), cluster(2, "d e f"), cluster(3, "x y") },
             { cluster(1, "a b g"), cluster(2, "d e"), cluster(3, "f h"), cluster(4, "n o") },
             { cluster(1, "a g d e"), cluster(2, "n o p") } };
}

const QStringList kPeriodNames { u"P1×f"_s, u"P2×f"_s, u"P3×f"_s };

// One expected link, with the shared terms written as a single space-separated literal so the
// table below stays short.
struct LinkRow
{
    int period, from, to;
    double index;
    const char *shared;
};

struct FoundLink
{
    int period, from, to;
    double index;
    QString shared;
};

// Flattens the traced links in their given order, joining the shared terms with a space so each
// row compares directly with a `LinkRow` literal.
std::vector<FoundLink> linkRows(const ThemeEvolution &evolution)
{
    std::vector<FoundLink> rows;
    for (const EvolutionLink &link : evolution.links)
        rows.push_back({ link.period, link.fromCluster, link.toCluster, link.index, link.sharedTerms.join(u' ') });
    return rows;
}

} // namespace

TEST(ThemeEvolution, InclusionLinksAndClassesOfEveryCase)
{
    const ThemeEvolution evolution = traceThemeEvolution(kPeriodNames, threePeriods(), OverlapIndex::Inclusion, 0.3);
    const std::vector<FoundLink> rows = linkRows(evolution);
    // Rows are ordered by period, then source cluster, then target cluster, and each expected
    // index is the shared count over the smaller cluster's size: B {d e f} to E {f h} share f, 1/2
    // = 0.5; A {a b c} to A2 {a b g} share a b, 2/3. C {x y} shares nothing, so it has no row.
    const std::vector<LinkRow> expected { { 0, 1, 1, 2.0 / 3, "a b" }, { 0, 2, 2, 1.0, "d e" }, { 0, 2, 3, 0.5, "f" },
                                          { 1, 1, 1, 2.0 / 3, "a g" }, { 1, 2, 1, 1.0, "d e" }, { 1, 4, 2, 1.0, "n o" } };
    // Asserted rather than expected, so the loop never reads past the end of either vector.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].period, expected[k].period);
        EXPECT_EQ(rows[k].from, expected[k].from);
        EXPECT_EQ(rows[k].to, expected[k].to);
        EXPECT_DOUBLE_EQ(rows[k].index, expected[k].index);
        EXPECT_EQ(rows[k].shared, QString::fromUtf8(expected[k].shared));
    }

    // B has two outgoing links, so it splits; G has two incoming, so it merges; E and C have no
    // outgoing link, so they vanish; F has no incoming link, so it emerges.
    const std::vector<std::vector<const char *>> classes {
        { "continuing", "splitting", "vanishing" },
        { "continuing", "continuing", "vanishing", "emerging" },
        { "merging", "continuing" },
    };
    for (std::size_t p = 0; p < classes.size(); ++p)
        for (std::size_t c = 0; c < classes[p].size(); ++c)
            EXPECT_EQ(evolutionClassName(evolution.periods[p][c].kind, false), QString::fromLatin1(classes[p][c])) << "period " << p + 1
                                                                                               << " cluster " << c + 1;
}

// Every pair of clusters of consecutive periods compared, in order: the reference for the
// links traced through the terms the clusters share.
std::vector<EvolutionLink> literalLinks(const std::vector<std::vector<ClusterSummary>> &periods, OverlapIndex index,
                                        double minimumIndex)
{
    std::vector<EvolutionLink> links;
    // The loops visit period, then earlier cluster, then later cluster, which gives the order the
    // traced links must match element for element.
    for (std::size_t p = 0; p + 1 < periods.size(); ++p)
        for (std::size_t i = 0; i < periods[p].size(); ++i)
            for (std::size_t j = 0; j < periods[p + 1].size(); ++j) {
                EvolutionLink link;
                link.index = overlapIndex(periods[p][i].terms, periods[p + 1][j].terms, index, &link.sharedTerms);
                // A zero index is dropped even at threshold 0.0, so only pairs with at least one
                // shared term become links; an index equal to the threshold is kept.
                if (link.index <= 0 || link.index < minimumIndex)
                    continue;
                // Period is the 0-based index of the earlier period, and the cluster fields are
                // 1-based positions, not `summary.number`.
                link.period = int(p);
                link.fromCluster = int(i) + 1;
                link.toCluster = int(j) + 1;
                links.push_back(link);
            }
    return links;
}

TEST(ThemeEvolution, LinksOfRandomPeriodsAreThoseOfEveryPairCompared)
{
    // The fixed seed makes every round reproducible, so a failing round number can be rerun.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::vector<ClusterSummary>> periods(4);
        QStringList names;
        for (auto &period : periods) {
            names << QStringLiteral("p%1").arg(names.size());
            // A period may draw zero clusters, which tests links across an empty period.
            const int clusters = std::uniform_int_distribution<>(0, 30)(random);
            for (int c = 0; c < clusters; ++c) {
                ClusterSummary summary;
                summary.number = c + 1;
                const int terms = std::uniform_int_distribution<>(1, 10)(random);
                for (int t = 0; t < terms; ++t)   // repeated terms included
                    summary.terms << QStringLiteral("t%1").arg(std::uniform_int_distribution<>(0, 60)(random));
                period.push_back(summary);
            }
        }
        for (OverlapIndex index : {OverlapIndex::Inclusion, OverlapIndex::Jaccard})
            for (double threshold : {0.0, 0.3}) {
                const std::vector<EvolutionLink> expected = literalLinks(periods, index, threshold);
                const ThemeEvolution traced = traceThemeEvolution(names, periods, index, threshold);
                ASSERT_EQ(traced.links.size(), expected.size()) << round;
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    const EvolutionLink &a = traced.links[k];
                    const EvolutionLink &b = expected[k];
                    // `std::tie` compares all five fields at once, including exact equality of the
                    // double index, so the traced index must be computed to the same value, not
                    // just a close one.
                    EXPECT_EQ(std::tie(a.period, a.fromCluster, a.toCluster, a.index, a.sharedTerms),
                              std::tie(b.period, b.fromCluster, b.toCluster, b.index, b.sharedTerms)) << round << " link " << k;
                }
            }
    }
}

TEST(ThemeEvolution, JaccardAndTheThresholdDropWeakLinks)
{
    // B ∩ E = {f}: 1/2 by inclusion but 1/4 by Jaccard, below 0.3, so B no longer splits and E
    // emerges instead of continuing.
    const ThemeEvolution jaccard = traceThemeEvolution(kPeriodNames, threePeriods(), OverlapIndex::Jaccard, 0.3);
    // B to D by Jaccard is {d e} over {d e f}, 2/3, still above 0.3, so B keeps exactly one
    // successor and continues.
    EXPECT_EQ(evolutionClassName(jaccard.periods[0][1].kind, false), u"continuing"_s);
    // E loses its only incoming link and never had an outgoing one, so it gets both classes.
    EXPECT_EQ(evolutionClassName(jaccard.periods[1][2].kind, false), u"emerging+vanishing"_s);
    // Shared {a b} over the union {a b c g}: 2/4 = 0.5.
    EXPECT_DOUBLE_EQ(overlapIndex({ u"a"_s, u"b"_s, u"c"_s }, { u"a"_s, u"b"_s, u"g"_s }, OverlapIndex::Jaccard), 0.5);

    // A threshold above every index leaves no link: every cluster after the first period emerges.
    const ThemeEvolution none = traceThemeEvolution(kPeriodNames, threePeriods(), OverlapIndex::Inclusion, 1.01);
    EXPECT_TRUE(none.links.empty());
    EXPECT_EQ(evolutionClassName(none.periods[0][0].kind, false), u"vanishing"_s);
    EXPECT_EQ(evolutionClassName(none.periods[2][1].kind, false), u"emerging"_s);
}

TEST(ThemeEvolution, CsvAndFiguresHoldEveryLinkAndCluster)
{
    const ThemeEvolution evolution = traceThemeEvolution(kPeriodNames, threePeriods(), OverlapIndex::Inclusion, 0.3);
    // Skipping empty parts keeps a trailing newline from counting as a line.
    const QStringList lines = QString::fromUtf8(evolutionLinksCsv(evolution)).split(u'\n', Qt::SkipEmptyParts);
    // One header line plus the six links traced above.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], u"period,cluster,next_period,next_cluster,index,shared_terms"_s);
    // The second link, B to D: periods and clusters are written 1-based, the index with four
    // decimals and the shared terms joined by "; ".
    EXPECT_EQ(lines[2], u"1,2,2,2,1.0000,d; e"_s);

    // Every band lies between its two boxes, and boxes of a column do not overlap.
    const EvolutionLayout layout = layoutEvolutionChart(evolution, QSize(900, 500));
    ASSERT_EQ(layout.bands.size(), evolution.links.size());
    // Only neighbouring boxes of the same period are compared, so this relies on the boxes of one
    // column being listed together, top to bottom.
    for (std::size_t k = 0; k + 1 < layout.boxes.size(); ++k)
        if (layout.boxes[k].period == layout.boxes[k + 1].period)
            EXPECT_LT(layout.boxes[k].rect.bottom(), layout.boxes[k + 1].rect.top());
    const QPointF onBand = layout.bands[1].path.boundingRect().center();
    EXPECT_EQ(layout.bandAt(onBand), 1);

    QTemporaryDir folder;
    QString error;
    const QString svg = folder.filePath(u"evolution.svg"_s);
    // A dpi of 0 is passed for the SVG; the PNG below is written at 300.
    ASSERT_TRUE(writeEvolutionChart(svg, evolution, QSize(900, 500), 0, &error)) << error.toStdString();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString text;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters)
            text += xml.text() + QLatin1Char(' ');
    // A parse error would stop the reader early and leave the text check meaningless, so it is
    // asserted first.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // One term from each of A, B, C and F; the trailing space matches because every text piece was
    // appended with a space.
    for (const char *name : { "a ", "d ", "x ", "n " })
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;

    const QString png = folder.filePath(u"evolution.png"_s);
    ASSERT_TRUE(writeEvolutionChart(png, evolution, QSize(900, 500), 300, &error)) << error.toStdString();
    const QImage image(png);
    // Matches a scale of 300/96 = 3.125: 900 × 3.125 = 2812.5 and 500 × 3.125 = 1562.5, both
    // rounded up.
    EXPECT_EQ(image.size(), QSize(2813, 1563));
}

TEST(ThemeEvolution, BoxesOfAHundredClustersStayInsideTheFigure)
{
    std::vector<std::vector<ClusterSummary>> periods(2);
    for (int k = 1; k <= 120; ++k) {
        // Every seventh cluster holds 300 documents and the rest 3; "a b" against "a c" gives an
        // inclusion of 1/2, so every pair of clusters is linked.
        periods[0].push_back(cluster(k, "a b", k % 7 == 0 ? 300 : 3));
        periods[1].push_back(cluster(k, "a c", 5));
    }
    const ThemeEvolution evolution = traceThemeEvolution({ u"P1"_s, u"P2"_s }, periods, OverlapIndex::Inclusion, 0.3);
    const QSize size(900, 500);
    const EvolutionLayout layout = layoutEvolutionChart(evolution, size);
    // 120 boxes for each of the two periods.
    ASSERT_EQ(layout.boxes.size(), 240u);
    for (const EvolutionBox &box : layout.boxes) {
        EXPECT_LE(box.rect.bottom(), layout.legend.top()) << box.period << " " << box.cluster;
        // A positive height means no box collapses when 120 of them share one column.
        EXPECT_GT(box.rect.height(), 0);
    }
}
