// Term lists imported into the workbench: the encodings of the import, the plain list of terms
// and the report list of preferential terms and synonyms. The first input byte picks the
// encoding and the kind of list; the rest is the file.
#include "extract/lexicon.h"
#include "extract/termlists.h"
#include "extract/workbench.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static TWorkbench *bench = [] {
        auto *opened = new TWorkbench;
        SilentMessages messages;
        opened->open(fuzzFolder(), QString(), silentProgress(), messages);
        return opened;
    }();
    const auto encoding = static_cast<TListEncoding>((data[0] & 7) % 7);
    const QString text = decodeListText(inputBytes(data + 1, size - 1), encoding);
    textLines(text);

    lexicalResources().extras.clear();
    bench->setLists({}, {}, {}, {});
    SilentMessages messages;
    if (data[0] & 8)
        importReportList(*bench, text, QStringLiteral("list.txt"), fuzzFolder(), messages);
    else
        importPlainList(*bench, text, messages);
    reportListText(*bench);
    termListText(bench->workList());
    return 0;
}
