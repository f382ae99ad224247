// tavirene-batch export tables and export clusters: the four clustering tables of a project as
// text files or one workbook (the database window's export), and the clusters table of a
// data set or an indexation for a paper (the Viewer's export).
#include <QDir>
#include <QFileInfo>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "cli/batchproject.h"
#include "cli/export_commands.h"
#include "process/clusteringexport.h"
#include "viewer/clusterstable.h"

namespace {

// The usage text for export tables. The table names are the sheet names that tickedTables matches,
// case-insensitively.
const QString kTablesUsage = QStringLiteral(
    "export tables PROJECT [--format txt|ods|xlsx] [--tables descripteurs,paires,clusters,tendances]\n"
    "      the clustering tables of every indexation, as text files or one workbook, in the Clustering folder");
const QString kClustersUsage = QStringLiteral(
    "export clusters PROJECT DATASET.tavviewer|INDEXATION [--format csv|xlsx|ods] [--output FILE]\n"
    "      one row per cluster and period: number, centre term, terms, documents, centrality, density, quadrant");

// The tables named on the command line (all four when none is), by their sheet names.
std::optional<std::array<bool, kClusteringTableCount>> tickedTables(const CliArgs &args)
{
    // Value-initialised to all false; with no --tables, all four are ticked.
    std::array<bool, kClusteringTableCount> ticked {};
    const QStringList names = args.values(QStringLiteral("tables"));
    if (names.isEmpty()) {
        ticked.fill(true);
        return ticked;
    }
    // A name's position in this list is its index in ticked. An unknown name turns the whole
    // result into nullopt, which the caller shows as a usage error. A repeated name simply ticks
    // the same table again.
    const QStringList known = {QStringLiteral("descripteurs"), QStringLiteral("paires"), QStringLiteral("clusters"),
                               QStringLiteral("tendances")};
    for (const QString &name : names) {
        const qsizetype index = known.indexOf(name.toLower());
        if (index < 0)
            return std::nullopt;
        ticked[index] = true;
    }
    return ticked;
}

} // namespace

QString exportTablesUsage()
{
    return kTablesUsage;
}

int exportTables(const QStringList &words)
{
    const CliArgs args(words, {});
    // The format is matched in lower case and defaults to txt; "xlsx" and "xls" both map to the
    // same Xls format.
    const QString formatName = args.value(QStringLiteral("format"), QStringLiteral("txt")).toLower();
    const QMap<QString, ClusteringExportFormat> formats = {{QStringLiteral("txt"), ClusteringExportFormat::Text},
                                                           {QStringLiteral("ods"), ClusteringExportFormat::Ods},
                                                           {QStringLiteral("xlsx"), ClusteringExportFormat::Xls},
                                                           {QStringLiteral("xls"), ClusteringExportFormat::Xls}};
    // Worked out before the usage test so that an unknown table name is refused together with the
    // other usage errors.
    const auto ticked = tickedTables(args);
    if (!args.error().isEmpty() || args.positional().size() != 1 || !formats.contains(formatName) || !ticked)
        return cliFail(QStringLiteral("usage: ") + kTablesUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    // Tested before opening the database, so a project with no clustering database ends with exit
    // 1 and this message.
    if (!QFileInfo::exists(databaseFileName(dbClustering, *project)))
        return cliFail(QStringLiteral("the project has no clustering database yet"), 1);
    return runGuarded([&] {
        SqliteDatabase db = openDatabase(dbClustering, *project);
        TerminalProgress progress;
        TerminalMessages messages;
        QStringList written;
        // The text export can write several files and returns their paths. The workbook export
        // returns one path, which is empty when nothing was written.
        if (formats.value(formatName) == ClusteringExportFormat::Text)
            written = exportClusteringTables(db, *project, *ticked, progress, messages);
        else if (const auto result = exportClusteringWorkbook(db, *project, *ticked, formats.value(formatName), progress, messages);
                 !result.path.isEmpty())
            written << result.path;
        for (const QString &path : written)
            cliOut() << path << '\n';
        cliOut().flush();
        // Exit 1 when not one path came back.
        return written.isEmpty() ? 1 : 0;
    });
}

QString exportClustersUsage()
{
    return kClustersUsage;
}

int exportClusters(const QStringList &words)
{
    const CliArgs args(words, {});
    const QMap<QString, ClustersTableFormat> formats = {{QStringLiteral("csv"), ClustersTableFormat::Csv},
                                                        {QStringLiteral("xlsx"), ClustersTableFormat::Xlsx},
                                                        {QStringLiteral("ods"), ClustersTableFormat::Ods}};
    const QString output = args.value(QStringLiteral("output"));
    // --format wins; otherwise the suffix of --output is used; otherwise csv. For example
    // "--output out.XLSX" gives "xlsx", while "--output out.txt" gives "txt", which is not in the
    // map and leads to the usage message.
    QString formatName = args.value(QStringLiteral("format")).toLower();
    if (formatName.isEmpty())
        formatName = output.isEmpty() ? QStringLiteral("csv") : QFileInfo(output).suffix().toLower();
    if (!args.error().isEmpty() || args.positional().size() != 2 || !formats.contains(formatName))
        return cliFail(QStringLiteral("usage: ") + kClustersUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    const QString source = args.positional(1);
    // A source ending in .tavviewer, in any case, is a data set whose periods are listed. Any
    // other source is taken as the name of one indexation.
    const bool dataSet = source.endsWith(QStringLiteral(".tavviewer"), Qt::CaseInsensitive);
    const QStringList periods = dataSet ? dataSetPeriods(*project, source) : QStringList{source};
    if (periods.isEmpty())
        return cliFail(QStringLiteral("the data set %1 names no period").arg(source), 1);
    return runGuarded([&] {
        QString error;
        const auto rows = readClustersTable(*project, periods, &error);
        if (!rows)
            return cliFail(error, 1);
        const ClustersTableFormat format = formats.value(formatName);
        // Without --output the file is named from the source's base name, e.g. "D.tavviewer" gives
        // "D", and placed by clustersTablePath. With --output the name is made absolute against
        // the current directory.
        const QString path = output.isEmpty() ? clustersTablePath(*project, QFileInfo(source).completeBaseName(), format)
                                              : QDir().absoluteFilePath(output);
        if (!writeClustersTable(*rows, path, format, &error))
            return cliFail(error, 1);
        // Prints the path and the number of rows read, labelled as clusters.
        cliOut() << path << '\t' << rows->size() << " clusters" << Qt::endl;
        return 0;
    });
}
