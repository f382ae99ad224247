// tavirene-batch commands of the archive operations.
#include "cli/commandtable.h"

void addArchiveCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
