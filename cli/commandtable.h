// The command table of tavirene-batch: each subsystem adds its commands from its own file.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "cli/cliargs.h"

struct BatchCommand
{
    QString usage;      // one or more lines shown by "tavirene-batch help"
    // Gets the words after the command name (parse them with CliArgs); returns the exit code.
    std::function<int(const QStringList &words)> run;
};

using CommandTable = QMap<QString, BatchCommand>;   // keyed by the first word

void addAppCommands(CommandTable &table);
void addCorpusCommands(CommandTable &table);
void addExtractCommands(CommandTable &table);
void addProcessCommands(CommandTable &table);
