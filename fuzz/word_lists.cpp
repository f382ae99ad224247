// The word lists of a project's lexicon folder: the two stop-word lists and the extras, UTF-8
// with or without byte-order mark, one entry a line. The extras are saved and read back.
#include "extract/lexicon.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const char16_t *name : {kStopWords1File, kStopWords2File, kExtrasFile})
        writeInputFile(data, size, QString::fromUtf16(name));
    const QString folder = fuzzFolder();
    loadStopWords1(folder);
    loadStopWords2(folder);
    lexicalResources().extras.clear();
    loadExtras(folder);

    const QStringList extras = lexicalResources().extras.sortedWords();
    if (saveExtras(folder) < 0)
        return 0;
    lexicalResources().extras.clear();
    loadExtras(folder);
    requireThat(lexicalResources().extras.sortedWords() == extras, "saved extras read back the same");
    return 0;
}
