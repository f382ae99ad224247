// tavirene-batch commands of the corpus subsystem.
#include "cli/commandtable.h"

void addCorpusCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
