// "definitions.ini" of a project archive, read back into a project record.
#include "app/projet.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TProjet project = readProjectDefinitions(writeInputFile(data, size, QStringLiteral("definitions.ini")));
    lexiconLanguageCode(project.langue);
    return 0;
}
