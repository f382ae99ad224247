// tavirene-batch export figure: a chart of the trends page (trajectories, radar or bars) of a
// viewer data set's descriptors, written as PNG, SVG or PDF by the painters the page draws with.
#include <QFont>
#include <QPainter>
#include <QRandomGenerator>

#include "app/feedback.h"
#include "cli/batchproject.h"
#include "cli/export_commands.h"
#include "cli/figureoptions.h"
#include "cli/viewerbatch.h"
#include "viewer/drawing.h"
#include "viewer/dynamicsfile.h"
#include "viewer/trendcharts.h"
#include "viewer/trends.h"
#include "viewer/viewerdataset.h"

namespace {

// The usage text, returned by exportFigureUsage and shown after "usage: " whenever the words or
// numeric options are refused; its second and third lines list the options that only one chart
// kind reads.
const QString kFigureUsage = QStringLiteral(
    "export figure trajectories|radar|bars PROJECT [DATASET.tavviewer] [--words W1,W2,... | --count N] [--out FILE]"
    " [--format png|svg|pdf] [--dpi N] [--width W] [--height H] [--seed S] [--coloured]\n"
    "      trajectories: [--full-scale] [--no-markers]    radar: [--zoom Z (1-10)] [--rotation DEGREES]"
    "    bars: [--values] [--3d] [--fixed-scale]\n"
    "      the chart of the trends page for the given descriptors (default: the 10 strongest, as the page"
    " opens);\n      --seed fixes the random colours");

// As the trends page first selects.
constexpr int kDefaultCount = 10;

// The rows of the words asked for, or of the strongest descriptors; empty after saying why.
std::vector<int> chosenRows(const CliArgs &args, const TrendTable &table)
{
    // Without --words, count is seeded with kDefaultCount before positiveOption is asked, and any
    // count below 1 ends in an empty list. The empty list is what the caller takes as failure: it
    // then returns 2 without a second message.
    if (!args.has(QStringLiteral("words"))) {
        int count = kDefaultCount;
        if (!positiveOption(args, QStringLiteral("count"), &count) || count < 1) {
            cliFail(QStringLiteral("--count takes a number of descriptors"));
            return {};
        }
        return strongestDescriptors(table, count);
    }
    // Each word is trimmed and looked up on its own, and the rows keep the order of the words. A
    // word given twice yields its row twice, and the first unknown word stops the whole list, so
    // no chart is drawn from part of it.
    std::vector<int> rows;
    for (const QString &word : args.values(QStringLiteral("words"))) {
        const int row = findTrendWord(table, word.trimmed());
        if (row < 0) {
            cliFail(QStringLiteral("no descriptor \"%1\" in the trends of the data set").arg(word.trimmed()));
            return {};
        }
        rows.push_back(row);
    }
    return rows;
}

// The texts of the charts, at the size the trends page gives them.
QFont chartFont()
{
    // A default QFont with only its point size set to 8; every chart kind below gets this font
    // through its options.
    QFont font;
    font.setPointSize(8);
    return font;
}

} // namespace

QString exportFigureUsage()
{
    return kFigureUsage;
}

int exportFigure(const QStringList &words)
{
    // The six names given here are exactly the ones read further down only through has(), as
    // switches that take no value.
    const CliArgs args(words, { QStringLiteral("coloured"), QStringLiteral("values"), QStringLiteral("3d"),
                                QStringLiteral("fixed-scale"), QStringLiteral("full-scale"), QStringLiteral("no-markers") });
    const QString chart = args.positional(0);
    // The chart kind is positional 0, the project is 1 and the data set is an optional 2, so two
    // or three positionals pass. For example "radar P" and "radar P D.tavviewer" pass, and "radar"
    // alone fails.
    if (!args.error().isEmpty()
        || (chart != QLatin1String("trajectories") && chart != QLatin1String("radar") && chart != QLatin1String("bars"))
        || args.positional().size() < 2 || args.positional().size() > 3)
        return cliFail(QStringLiteral("usage: ") + kFigureUsage);
    // Zoom 0 means "let the data choose" (see the radar branch), so only the upper bounds of 10
    // and 360 are tested here. The size is checked against the map limits on its own so that its
    // message can name the bounds.
    int width = 900, height = 600, seed = 1, zoom = 0, rotation = 0;
    if (!positiveOption(args, QStringLiteral("width"), &width) || !positiveOption(args, QStringLiteral("height"), &height)
        || !positiveOption(args, QStringLiteral("seed"), &seed) || !positiveOption(args, QStringLiteral("zoom"), &zoom)
        || !positiveOption(args, QStringLiteral("rotation"), &rotation) || zoom > 10 || rotation > 360)
        return cliFail(QStringLiteral("usage: ") + kFigureUsage);
    if (width < kMinMapSide || width > kMaxMapSide || height < kMinMapSide || height > kMaxMapSide)
        return cliFail(QStringLiteral("--width and --height must lie between %1 and %2 pixels").arg(kMinMapSide).arg(kMaxMapSide));
    // The option group is named from the chart, e.g. "figure-bars" for bars; a refusal ends the
    // command with 2.
    FigureChoice choice;
    if (!figureOptions(args, QStringLiteral("figure-") + chart, &choice))
        return 2;

    // The lambda's return value is the exit code, so every early failure below returns 2 or the
    // value of cliFail.
    return runGuarded([&] {
        const auto project = projectNamed(args.positional(1));
        if (!project)
            return 2;
        // When only two positionals were given, positional(2) is empty and viewerDataSetPath
        // receives that empty name; an empty result means no data set and ends with 2.
        const QString dataSet = viewerDataSetPath(*project, args.positional(2));
        if (dataSet.isEmpty())
            return 2;
        useProjectLanguage(*project);
        TViewerDataSet model;
        TerminalMessages messages;
        if (!model.open(*project, dataSet, messages, silentProgress()))
            return cliFail(QStringLiteral("%1 names no period").arg(dataSet));
        TrendTable table;
        // Fewer than two periods is reported the same way as an unreadable dynamics file, since a
        // trend needs at least two periods.
        if (!readDynamicsFile(model.dynamicsFileName(), dynamicsFormatFromSettings(), messages, table) || table.periodCount < 2)
            return cliFail(QStringLiteral("no trends in %1").arg(model.dynamicsFileName()));
        const std::vector<int> rows = chosenRows(args, table);
        if (rows.empty())
            return 2;

        // One indexation label per period, in the model's period order, goes with the table into
        // trendChartData.
        QStringList indexations;
        for (const TViewerPeriod &period : model.periods())
            indexations << period.indexation;
        // Every random draw comes from this one generator seeded by --seed: first one colour per
        // row, in row order, then the background seed. The same seed and words therefore give the
        // same colours, and changing the order of the draws would change them.
        QRandomGenerator random { quint32(seed) };
        std::vector<QColor> colours;
        for (std::size_t i = 0; i < rows.size(); ++i)
            colours.push_back(randomColour(random, 0, 223));   // as the page colours its descriptors
        const TrendChartData data = trendChartData(table, indexations, rows, colours);

        // paint stays empty here and is set by exactly one of the three branches below.
        Figure figure { QSize(width, height), {}, chart };
        // Drawn after all the colours, so the colours for a given seed do not depend on which
        // chart kind is asked for.
        const quint32 backgroundSeed = random.generate();
        if (chart == QLatin1String("trajectories")) {
            TrajectoryOptions options;
            options.markers = !args.has(QStringLiteral("no-markers"));
            options.plainBackground = !args.has(QStringLiteral("coloured"));
            const ValueRange range = trajectoryRange(data, table, args.has(QStringLiteral("full-scale")));
            options.lo = range.lo;
            options.hi = range.hi;
            options.font = chartFont();
            // The options are captured by value and copied again at each call. A fresh generator
            // is built from backgroundSeed every time the figure is painted, so repeated paintings
            // produce the same background.
            figure.paint = [data, options, backgroundSeed](QPainter &painter, QSize size) {
                QRandomGenerator background(backgroundSeed);
                TrajectoryOptions drawn = options;
                drawn.random = &background;
                paintTrajectoryChart(painter, size, data, drawn);
            };
        } else if (chart == QLatin1String("radar")) {
            RadarOptions options;
            // A zoom of 0, whether left at its default or given as --zoom 0, leaves the choice to
            // radarZoomFor.
            options.zoom = zoom > 0 ? zoom : radarZoomFor(data);
            options.rotation = rotation;
            options.plainBackground = !args.has(QStringLiteral("coloured"));
            options.font = chartFont();
            figure.paint = [data, options, backgroundSeed](QPainter &painter, QSize size) {
                QRandomGenerator background(backgroundSeed);
                RadarOptions drawn = options;
                drawn.random = &background;
                paintRadarChart(painter, size, data, drawn);
            };
        } else {
            BarOptions options;
            options.showValues = args.has(QStringLiteral("values"));
            options.shaded = args.has(QStringLiteral("3d"));
            options.fixedScale = args.has(QStringLiteral("fixed-scale"));
            // Bars always carry a legend; no option turns it off.
            options.legend = true;
            options.font = chartFont();
            // The bar painter takes no random generator, so this lambda captures no background
            // seed.
            figure.paint = [data, options](QPainter &painter, QSize size) { paintBarChart(painter, size, data, options); };
        }
        // The figure is written according to the options read by figureOptions, with the project's
        // folder root passed along.
        return writeFigureChoice(choice, project->folderRoot, figure);
    });
}
