// tavirene-batch demo: the whole pipeline on the sample corpus.
#include "cli/commandtable.h"

void addDemoCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
