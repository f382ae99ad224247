// tavirene-batch export graph and export gexf: the node and edge files of the Process window's
// graph page with its filters given as options, and the dynamic GEXF of a viewer data set.
#include <QFileInfo>

#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/export_commands.h"
#include "process/graphexport.h"
#include "viewer/datasetgexf.h"

namespace {

// The usage text for export graph. Options are read per kind; an option that belongs to another
// kind is never looked at.
const QString kGraphUsage = QStringLiteral(
    "export graph pairs|fields|diagram PROJECT CORPUS.xml --field index_F\n"
    "      pairs:   [--max-pairs N | --links MIN,MAX (0-1000) | --terms T1,T2,...]\n"
    "      fields:  --related index_R [--weights MIN,MAX (0-100) | --pieces P1,P2,...]\n"
    "      diagram: [--external clusters|all]");

// Strips the six characters of "index_" when they lead the name, so "index_Title" becomes "Title"
// and "Title" stays as it is.
QString withoutIndexPrefix(QString field)
{
    return field.startsWith(QStringLiteral("index_")) ? field.mid(6) : field;
}

// "MIN,MAX" within [lowest, highest], MIN not above MAX.
bool rangeOption(const CliArgs &args, const QString &option, int lowest, int highest, int *minimum, int *maximum)
{
    // Exactly two values are needed, e.g. "--links 10,200" gives 10 and 200. Any other count
    // leaves both flags false, so the result is false and nothing is written. "200,10" is refused
    // because MIN is above MAX, although both outputs have already been written by then.
    const QStringList values = args.values(option);
    bool okMinimum = false;
    bool okMaximum = false;
    if (values.size() == 2) {
        *minimum = values[0].toInt(&okMinimum);
        *maximum = values[1].toInt(&okMaximum);
    }
    return okMinimum && okMaximum && lowest <= *minimum && *minimum <= *maximum && *maximum <= highest;
}

// The caller names the two files because their order differs: pairs and fields print edges first,
// diagram prints nodes first. Returning 0 lets callers return the result directly as the exit
// code.
int printFiles(const GraphFiles &files, const QString &firstName, const QString &secondName, int lines)
{
    cliOut() << firstName << '\t' << files.first << '\n'
             << secondName << '\t' << files.second << '\n'
             << "gexf\t" << files.gexf << '\n'
             << "edges written\t" << lines << Qt::endl;
    return 0;
}

int exportPairs(const CliArgs &args, const GraphIndexation &indexation)
{
    // maxPairs starts at the number of pairs read, so when no option is given no pair is cut by
    // count.
    const std::vector<GraphPair> pairs = readGraphPairs(indexation);
    PairFilter filter;
    filter.maxPairs = int(pairs.size());
    // Each of the three options counts as 1 when present, and a total above 1 is refused before
    // any of them is parsed.
    const int chosen = int(args.has(QStringLiteral("max-pairs"))) + int(args.has(QStringLiteral("links"))) + int(args.has(QStringLiteral("terms")));
    if (chosen > 1)
        return cliFail(QStringLiteral("one filter at a time: --max-pairs, --links or --terms"));
    if (args.has(QStringLiteral("max-pairs"))) {
        bool ok = false;
        // 0 is accepted here; only negative numbers and non-numbers are refused.
        filter.maxPairs = args.value(QStringLiteral("max-pairs")).toInt(&ok);
        if (!ok || filter.maxPairs < 0)
            return cliFail(QStringLiteral("--max-pairs takes a number of pairs"));
    } else if (args.has(QStringLiteral("links"))) {
        filter.kind = PairFilter::Kind::LinkRange;
        if (!rangeOption(args, QStringLiteral("links"), 0, 1000, &filter.minimumLink, &filter.maximumLink))
            return cliFail(QStringLiteral("--links takes MIN,MAX between 0 and 1000"));
    } else if (args.has(QStringLiteral("terms"))) {
        filter.kind = PairFilter::Kind::TermList;
        const QStringList terms = args.values(QStringLiteral("terms"));
        // Kept as a set, so a term named twice counts once.
        filter.terms = QSet<QString>(terms.begin(), terms.end());
    }
    const std::vector<GraphPair> kept = filterPairs(pairs, filter);
    QString error;
    const auto files = writePairsExport(indexation, kept, &error);
    // The edge count printed is the number of pairs kept after filtering.
    return files ? printFiles(*files, QStringLiteral("edges"), QStringLiteral("nodes"), int(kept.size())) : cliFail(error, 1);
}

int exportFields(const CliArgs &args, const GraphIndexation &indexation)
{
    // --related accepts the name with or without "index_". A missing or empty value gives the
    // translated message and exit 1.
    const QString related = withoutIndexPrefix(args.value(QStringLiteral("related")));
    if (related.isEmpty())
        return cliFail(translateText(QStringLiteral("Vous n'avez pas choisi le champ à mettre en relation")), 1);
    if (args.has(QStringLiteral("weights")) && args.has(QStringLiteral("pieces")))
        return cliFail(QStringLiteral("one choice at a time: --weights or --pieces"));
    QString error;
    const auto relation = readFieldRelation(indexation, related, &error);
    if (!relation)
        return cliFail(error, 1);
    QSet<QString> chosen;
    if (args.has(QStringLiteral("pieces"))) {
        const QStringList pieces = args.values(QStringLiteral("pieces"));
        chosen = QSet<QString>(pieces.begin(), pieces.end());
        // Duplicate pieces collapse in the set; a set that still ends up empty is refused.
        if (chosen.isEmpty())
            return cliFail(QStringLiteral("--pieces names no piece"));
    } else {
        // Without --weights the range is the whole 0–100. A maximum of 0, as from "0,0", is
        // refused separately even though rangeOption accepts it.
        int minimum = 0;
        int maximum = 100;
        if (args.has(QStringLiteral("weights")) && !rangeOption(args, QStringLiteral("weights"), 0, 100, &minimum, &maximum))
            return cliFail(QStringLiteral("--weights takes MIN,MAX between 0 and 100"));
        if (maximum == 0)
            return cliFail(QStringLiteral("--weights: the maximum must be above 0"));
        chosen = piecesInWeightRange(*relation, minimum, maximum);
    }
    const auto files = writeRelationExport(indexation, *relation, chosen, &error);
    // The edge count is the number of couples chosenCouples finds for the chosen pieces, not the
    // number of pieces.
    return files ? printFiles(*files, QStringLiteral("edges"), QStringLiteral("nodes"), int(chosenCouples(*relation, chosen).size()))
                 : cliFail(error, 1);
}

int exportDiagram(const CliArgs &args, const GraphIndexation &indexation)
{
    // When --external is absent the value is "clusters", which maps to TowardClusters; "all" maps
    // to All.
    const QString external = args.value(QStringLiteral("external"), QStringLiteral("clusters"));
    if (external != QStringLiteral("clusters") && external != QStringLiteral("all"))
        return cliFail(QStringLiteral("--external must be clusters or all"));
    QString error;
    const auto files = writeDiagramExport(indexation, external == QStringLiteral("all") ? ExternalLinks::All : ExternalLinks::TowardClusters,
                                          &error);
    if (!files)
        return cliFail(error, 1);
    // Counts the CRLF line ends in the second file and drops one for the header, e.g. a header and
    // 3 edges give 4 line ends and so 3 edges. A file whose lines do not end in CRLF would be
    // counted wrong.
    const qsizetype lines = readFileBytes(files->second).count("\r\n") - 1;   // without the header
    return printFiles(*files, QStringLiteral("nodes"), QStringLiteral("edges"), int(lines));
}

} // namespace

QString exportGraphUsage()
{
    return kGraphUsage;
}

int exportGraph(const QStringList &words)
{
    // No switches: every option here takes a value.
    const CliArgs args(words, {});
    const QString kind = args.positional(0);
    const QStringList kinds = {QStringLiteral("pairs"), QStringLiteral("fields"), QStringLiteral("diagram")};
    // Exactly three positionals are required (kind, project, corpus file), and --field is required
    // for all three kinds.
    if (!args.error().isEmpty() || args.positional().size() != 3 || !kinds.contains(kind) || !args.has(QStringLiteral("field")))
        return cliFail(QStringLiteral("usage: ") + kGraphUsage);
    const auto project = projectNamed(args.positional(1));
    if (!project)
        return 2;
    // The corpus name is resolved in the project's corpus XML folder and checked before any work
    // starts inside runGuarded.
    const QString corpusPath = projectFilePath(project->folderCorpusXML, args.positional(2));
    if (!QFileInfo::exists(corpusPath))
        return cliFail(QStringLiteral("no corpus file %1").arg(corpusPath));
    return runGuarded([&] {
        // Any failure to open the indexation is reported as a field that was never clustered, with
        // exit 1.
        const auto indexation = openGraphIndexation(*project, corpusPath, withoutIndexPrefix(args.value(QStringLiteral("field"))));
        if (!indexation)
            return cliFail(translateText(QStringLiteral("Le champ existe mais n'a pas fait l'objet d'une clusterisation")), 1);
        if (kind == QStringLiteral("pairs"))
            return exportPairs(args, *indexation);
        if (kind == QStringLiteral("fields"))
            return exportFields(args, *indexation);
        // The kind was checked against the three names above, so anything that reaches here is
        // "diagram".
        return exportDiagram(args, *indexation);
    });
}

QString exportGexfUsage()
{
    return QStringLiteral("export gexf PROJECT DATASET.tavviewer   (the data set's periods as one dynamic GEXF file beside it)");
}

int exportGexf(const QStringList &words)
{
    // Exactly two positionals: the project and the data set file name.
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 2)
        return cliFail(QStringLiteral("usage: ") + exportGexfUsage());
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        TerminalMessages messages;
        QString error;
        // The data set name is resolved in the project's clustering folder. On success the path
        // written is printed after "gexf".
        const auto written = exportDataSetGexf(*project, projectFilePath(project->folderClustering, args.positional(1)), messages, &error);
        if (!written)
            return cliFail(error, 1);
        cliOut() << "gexf\t" << *written << Qt::endl;
        return 0;
    });
}
