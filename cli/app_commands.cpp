// tavirene-batch commands of the app subsystem.
#include "cli/commandtable.h"

void addAppCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
