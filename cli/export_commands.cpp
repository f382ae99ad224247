// tavirene-batch export: results taken out of the program in the formats other tools read.
// Each sub-command is one row of the table below; its code lives in a file of its own.
#include "cli/commandtable.h"
#include "cli/export_commands.h"

namespace {

struct ExportSubcommand
{
    const char *name;
    QString (*usage)();
    int (*run)(const QStringList &words);
};

const ExportSubcommand kExportSubcommands[] = {
    {"graph", exportGraphUsage, exportGraph},
    {"gexf", exportGexfUsage, exportGexf},
    {"figure", exportFigureUsage, exportFigure},
    {"tables", exportTablesUsage, exportTables},
    {"clusters", exportClustersUsage, exportClusters},
};

} // namespace

void addExportCommands(CommandTable &table)
{
    for (const ExportSubcommand &subcommand : kExportSubcommands)
        table.insert(QStringLiteral("export ") + QLatin1String(subcommand.name), {subcommand.usage(), subcommand.run});
}
