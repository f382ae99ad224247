// The command table of tavirene-batch: each group of commands adds itself from its own file.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "cli/cliargs.h"

struct BatchCommand
{
    QString usage;   // shown by "tavirene-batch help"
    // Gets the words after the command name (parse them with CliArgs); returns the exit code.
    std::function<int(const QStringList &words)> run;
};

// Keyed by the command name: one word ("init") or two ("project create", "terms list").
using CommandTable = QMap<QString, BatchCommand>;

void addAppCommands(CommandTable &table);       // init, where, project ...
void addCorpusCommands(CommandTable &table);    // corpus ..., convert
void addArchiveCommands(CommandTable &table);   // archive export, archive import
void addExtractCommands(CommandTable &table);   // extract, terms list
void addLexiconCommands(CommandTable &table);   // terms check, terms table
void addTermsCommands(CommandTable &table);     // terms validate/import/export, annotate
void addProcessCommands(CommandTable &table);   // process, compile, results, graph, map
void addDemoCommands(CommandTable &table);      // demo
void addViewerCommands(CommandTable &table);    // map
void addHelpCommands(CommandTable &table);      // help TOPIC, help --list
void addExportCommands(CommandTable &table);    // export graph, export gexf, ...
void addReportCommands(CommandTable &table);    // report
// Whether the command of these words draws (it then needs a GUI application, on the offscreen
// platform).
bool commandDrawsMaps(const QStringList &words);
