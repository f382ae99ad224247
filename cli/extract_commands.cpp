// tavirene-batch commands of the extract subsystem.
#include "cli/commandtable.h"

void addExtractCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
