// The language lexicon file of a project's lexicon folder ("VX_langue.vxx": a byte-order mark
// or the single-byte code page, one "form TAB reference TAB category" entry a line).
#include "extract/lexicon.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeInputFile(data, size, QString::fromUtf16(kLanguageLexiconFile));
    SilentMessages messages;
    if (!loadLanguageLexicon(fuzzFolder(), messages))
        return 0;
    const TLexiqueLangue &lexicon = lexicalResources().langue;
    for (const QString &form : lexicon.sortedForms())
        requireThat(lexicon.find(form) != nullptr, "every form listed is found");
    return 0;
}
