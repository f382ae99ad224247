#include "cli/sourceconvert_commands.h"

int convertSpreadsheetFromCli(const QString &projectName, const QString &source, const CliArgs &args)
{
    Q_UNUSED(projectName); Q_UNUSED(args);
    return cliFail(QStringLiteral("spreadsheet sources are not supported yet: %1").arg(source));
}

int convertPdfFromCli(const QString &projectName, const QStringList &sources, const CliArgs &args)
{
    Q_UNUSED(projectName); Q_UNUSED(args);
    return cliFail(QStringLiteral("PDF sources are not supported yet: %1").arg(sources.join(QLatin1Char(' '))));
}
