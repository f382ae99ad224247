// PDF files as the PDF converter opens them: page count, the text of the first pages (read in a
// child process given up after a short silence: a file poppler reads for minutes is no crash
// here, the converter bounds it the same way), and the re-flow into sentences.
#include "corpus/pdfconvert.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = writeInputFile(data, size, QStringLiteral("document.pdf"));
    const int largestPageLimit = 5;
    const int silenceSeconds = 2;
    const PdfFileText text = readPdfFileText(path, largestPageLimit, silenceSeconds);
    for (const std::optional<QString> &page : text.pages) {
        if (page)
            blankControlCharacters(reflowPageText(*page));
    }
    return 0;
}
