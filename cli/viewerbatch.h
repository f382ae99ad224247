// What the commands that draw a viewer data set share: its file and database checked, the
// project's language for the texts drawn, and the numeric options of a picture.
#pragma once

#include <QString>

#include "app/projet.h"
#include "cli/cliargs.h"

// Beyond this a picture would take gigabytes of memory (4 bytes a pixel) for nothing a screen
// or a page can show.
constexpr int kMinMapSide = 100;
constexpr int kMaxMapSide = 10000;

// A positive integer option; `value` keeps its default when the option is absent.
bool positiveOption(const CliArgs &args, const QString &name, int *value);

// The texts drawn (captions, legends) in the project's language, when the translation table
// can be read; French otherwise.
void useProjectLanguage(const TProjet &project);

// The data set file named on the command line (default: the project's first), checked with the
// clustering database it needs; empty after saying why.
QString viewerDataSetPath(const TProjet &project, const QString &given);
