// The spreadsheet and PDF branches of "tavirene-batch convert", which the convert command
// hands over to when its sources are ".xls", ".xlsx", ".ods" or ".pdf" files.
#pragma once

#include <QStringList>

#include "cli/cliargs.h"

// `sources` are the source paths as given; `args` the whole convert command line.
int convertSpreadsheetFromCli(const QString &projectName, const QString &source, const CliArgs &args);
int convertPdfFromCli(const QString &projectName, const QStringList &sources, const CliArgs &args);
