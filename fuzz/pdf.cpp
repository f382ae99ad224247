// PDF files as the PDF converter opens them: page count, the text of the first pages, and the
// re-flow into sentences.
#include "corpus/pdfconvert.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = writeInputFile(data, size, QStringLiteral("document.pdf"));
    PdfDocument document(path);
    if (!document.isOpen())
        return 0;
    const int pages = std::min(document.pageCount(), 5);   // the converter's largest page limit
    for (int page = 1; page <= pages; ++page) {
        if (const std::optional<QString> text = document.pageText(page))
            blankControlCharacters(reflowPageText(*text));
    }
    return 0;
}
