// tavirene-batch commands of the viewer: "map" draws the strategic diagram of one period of a
// viewer data set, with the internal-link map of a cluster beside it (or the diagram alone in
// the publication style), into a PNG, SVG or PDF file.
#include <QDir>
#include <QFileInfo>

#include "app/dashboard.h"
#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "cli/figureoptions.h"
#include "cli/viewerbatch.h"
#include "viewer/evolutionchart.h"
#include "viewer/maprender.h"
#include "viewer/viewerdataset.h"
#include "viewer/viewersettings.h"

namespace {

const QString kMapUsage = QStringLiteral(
    "map PROJECT [DATASET.tavviewer] [--period N] [--cluster K] [--out FILE] [--format png|svg|pdf] [--dpi N]"
    " [--style screen|publication] [--width W] [--height H] [--seed S] [--threshold T] [--overlap] [--strengths]"
    " [--quadrants] [--plain]");

// The positional arguments are the project and an optional data set; every option is checked
// before the project or any file is opened.
int map(const QStringList &words)
{
    const CliArgs args(words, { QStringLiteral("overlap"), QStringLiteral("strengths"), QStringLiteral("quadrants"),
                                QStringLiteral("plain") });
    if (!args.error().isEmpty() || args.positional().isEmpty() || args.positional().size() > 2)
        return cliFail(QStringLiteral("usage: ") + kMapUsage);

    // Defaults of the picture. The cluster 0 is passed on as it stands; the help text presents it
    // as the cluster with the most descriptors.
    int periodNumber = 1, cluster = 0, width = 1200, height = 700, seed = 1, threshold = 1;
    // positiveOption accepts 0, so a period of 0 is refused by periodNumber < 1. The threshold is
    // capped at 1000, while a seed of 0 is accepted.
    if (!positiveOption(args, QStringLiteral("period"), &periodNumber) || !positiveOption(args, QStringLiteral("cluster"), &cluster)
        || !positiveOption(args, QStringLiteral("width"), &width) || !positiveOption(args, QStringLiteral("height"), &height)
        || !positiveOption(args, QStringLiteral("seed"), &seed) || !positiveOption(args, QStringLiteral("threshold"), &threshold)
        || periodNumber < 1 || threshold > 1000)
        return cliFail(QStringLiteral("usage: ") + kMapUsage);
    if (width < kMinMapSide || width > kMaxMapSide || height < kMinMapSide || height > kMaxMapSide)
        return cliFail(QStringLiteral("--width and --height must lie between %1 and %2 pixels").arg(kMinMapSide).arg(kMaxMapSide));
    FigureChoice figure;
    // The default output name carries the period, for example "map-period-3" for --period 3. A
    // failure returns 2 with no message written here.
    if (!figureOptions(args, QStringLiteral("map-period-%1").arg(periodNumber), &figure))
        return 2;
    // The style is checked before runGuarded, so a bad style never opens the project.
    const QString style = args.value(QStringLiteral("style"), QStringLiteral("screen"));
    if (style != QLatin1String("screen") && style != QLatin1String("publication"))
        return cliFail(QStringLiteral("--style is screen or publication"));

    return runGuarded([&] {
        const auto project = projectNamed(args.positional(0));
        if (!project)
            return 2;
        // viewerDataSetPath has already said why when it returns an empty path.
        const QString dataSet = viewerDataSetPath(*project, args.positional(1));
        if (dataSet.isEmpty())
            return 2;
        // The database name serves only in the message of a period without descriptors.
        const QString database = databaseFileName(dbClustering, *project);
        // The project's language is set before the data set opens and the figure is drawn, so
        // captions and legends come out in that language.
        useProjectLanguage(*project);

        TViewerDataSet model;
        TerminalMessages messages;
        if (!model.open(*project, dataSet, messages, silentProgress()))
            return cliFail(QStringLiteral("%1 names no period").arg(dataSet));
        // Periods are numbered from 1 on the command line: with 2 periods, --period 3 is refused,
        // and --period 2 reads periods()[1].
        if (periodNumber > model.periodCount())
            return cliFail(QStringLiteral("the data set has %1 periods").arg(model.periodCount()));
        const TViewerPeriod &period = model.periods()[periodNumber - 1];
        if (period.clusterCount() == 0)
            return cliFail(QStringLiteral("period %1 (%2) has no cluster").arg(periodNumber).arg(period.indexation));
        if (period.descriptorCount() == 0)
            return cliFail(QStringLiteral("period %1 (%2) has no descriptor in %3").arg(periodNumber).arg(period.indexation, database));
        // Clusters are numbered from 1 here, which leaves 0 for the default; with 4 clusters,
        // --cluster 5 is refused.
        if (cluster > period.clusterCount())
            return cliFail(QStringLiteral("period %1 has %2 clusters").arg(periodNumber).arg(period.clusterCount()));

        MapPicture picture;
        picture.style = style == QLatin1String("publication") ? MapStyle::Publication : MapStyle::Screen;
        picture.size = QSize(width, height);
        picture.cluster = cluster;
        picture.threshold = threshold;
        // The seed was checked non-negative, so the cast to quint32 keeps its value.
        picture.seed = quint32(seed);
        picture.allowOverlap = args.has(QStringLiteral("overlap"));
        picture.showStrengths = args.has(QStringLiteral("strengths"));
        picture.colourQuadrants = args.has(QStringLiteral("quadrants"));
        picture.plainBackground = args.has(QStringLiteral("plain"));
        // The font and text colour come from readMapFont, not from the command line.
        const ViewerFont font = readMapFont();
        picture.font = font.font;
        picture.textColour = font.colour;

        // mapFigure takes the 0-based period index, hence periodNumber - 1.
        return writeFigureChoice(figure, project->folderRoot, mapFigure(period, periodNumber - 1, picture));
    });
}


const QString kEvolutionUsage = QStringLiteral(
    "evolution PROJECT [DATASET.tavviewer] [--index inclusion|jaccard] [--min X] [--out FILE] [--format png|svg|pdf|csv]"
    " [--dpi N] [--width W] [--height H]");

// The links as CSV when --format or the --out file says so; nothing otherwise.
std::optional<QString> evolutionCsvOut(const CliArgs &args, const QString &folderRoot)
{
    const QString out = args.value(QStringLiteral("out"));
    const bool csvNamed = QFileInfo(out).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
    if (!csvNamed && args.value(QStringLiteral("format")).compare(QStringLiteral("csv"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QFileInfo(out.isEmpty() ? folderRoot + QStringLiteral("evolution.csv") : out).absoluteFilePath();
}

int evolution(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().isEmpty() || args.positional().size() > 2)
        return cliFail(QStringLiteral("usage: ") + kEvolutionUsage);
    const QString indexName = args.value(QStringLiteral("index"), QStringLiteral("inclusion"));
    if (indexName != QLatin1String("inclusion") && indexName != QLatin1String("jaccard"))
        return cliFail(QStringLiteral("--index is inclusion or jaccard"));
    bool ok = true;
    const double minimum = args.has(QStringLiteral("min")) ? args.value(QStringLiteral("min")).toDouble(&ok) : 0.3;
    if (!ok || minimum < 0 || minimum > 1)
        return cliFail(QStringLiteral("--min is an index between 0 and 1"));
    int width = 1200, height = 700;
    if (!positiveOption(args, QStringLiteral("width"), &width) || !positiveOption(args, QStringLiteral("height"), &height))
        return cliFail(QStringLiteral("usage: ") + kEvolutionUsage);
    if (width < kMinMapSide || width > kMaxMapSide || height < kMinMapSide || height > kMaxMapSide)
        return cliFail(QStringLiteral("--width and --height must lie between %1 and %2 pixels").arg(kMinMapSide).arg(kMaxMapSide));
    // The first call passes an empty folder only to learn whether CSV is asked, and its path is
    // discarded. Figure options are read only for a picture, so --format csv never reaches
    // figureOptions.
    const bool csvAsked = evolutionCsvOut(args, QString()).has_value();
    FigureChoice figure;
    if (!csvAsked && !figureOptions(args, QStringLiteral("evolution"), &figure))
        return 2;

    return runGuarded([&] {
        const auto project = projectNamed(args.positional(0));
        if (!project)
            return 2;
        const QString dataSet = viewerDataSetPath(*project, args.positional(1));
        if (dataSet.isEmpty())
            return 2;
        useProjectLanguage(*project);
        QString error;
        const OverlapIndex index = indexName == QLatin1String("jaccard") ? OverlapIndex::Jaccard : OverlapIndex::Inclusion;
        // traceDataSetEvolution returns nothing and fills error on failure; that text is the whole
        // message.
        const auto traced = traceDataSetEvolution(*project, dataSet, index, minimum, &error);
        if (!traced)
            return cliFail(error);
        // The second call, with the project's root, yields the real CSV path; the figure options
        // are then unused.
        if (const auto csv = evolutionCsvOut(args, project->folderRoot)) {
            if (!writeFileAtomically(*csv, evolutionLinksCsv(*traced), &error))
                return cliFail(QStringLiteral("cannot write %1: %2").arg(*csv, error));
            cliOut() << QDir::toNativeSeparators(*csv) << '\n';
            cliOut().flush();
            return 0;
        }
        const ThemeEvolution &evolution = *traced;
        // The figure is given as its size, a painting callback that draws the traced evolution
        // into the area it is handed, and the name "evolution".
        return writeFigureChoice(figure, project->folderRoot,
                                 { QSize(width, height),
                                   [&evolution](QPainter &painter, QSize area) { paintEvolutionChart(painter, area, evolution); },
                                   QStringLiteral("evolution") });
    });
}

} // namespace

// Only "export" has its second word checked: {"export", "figure"} gives true, {"export", "csv"}
// false. words.value returns an empty string past the end, so an empty list gives false.
bool commandDrawsMaps(const QStringList &words)
{
    const QString command = words.value(0);
    return command == QLatin1String("map") || command == QLatin1String("evolution") || command == QLatin1String("report")
           || (command == QLatin1String("export") && words.value(1) == QLatin1String("figure"));
}

void addViewerCommands(CommandTable &table)
{
    // The help entry is the usage line followed by indented explanation lines.
    table.insert(QStringLiteral("map"),
                 { kMapUsage + QStringLiteral("\n      draw the strategic diagram of a period (default 1) with the links and the internal map"
                                              "\n      of a cluster (default: the one with the most descriptors); default data set: the first;"
                                              "\n      the publication style draws the diagram alone: discs sized by documents, coloured by"
                                              "\n      quadrant, names clear of one another and of the axes, a legend; --dpi sets a PNG's"
                                              "\n      resolution (96, one pixel a screen pixel, by default)"),
                   map });
    table.insert(QStringLiteral("evolution"),
                 { kEvolutionUsage + QStringLiteral("\n      how the clusters of a data set's periods continue, split, merge, emerge and vanish:"
                                                    "\n      the figure, or the links as CSV (default: --min 0.3 of the inclusion index)"),
                   evolution });
}
