// tavirene-batch commands of the terms operations.
#include "cli/commandtable.h"

void addTermsCommands(CommandTable &table)
{
    Q_UNUSED(table);
}
