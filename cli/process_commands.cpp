// tavirene-batch commands of the process subsystem.
#include "cli/commandtable.h"

void addProcessCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
