// The extraction image of a field (".vxdim"): read whole, and read document by document. Both
// readers must agree on what they accept and on every document.
#include "extract/extractionimage.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    TDocumentImage whole;
    const bool parsed = parseImage(bytes, whole);

    TImageReader reader;
    const int count = reader.open(writeInputFile(data, size, QStringLiteral("image.vxdim")));
    requireThat((count >= 0) == parsed, "both readers accept the same images");
    if (!parsed)
        return 0;
    requireThat(count == whole.size(), "both readers count the same documents");
    QStringList formes, references;
    for (const TImageDocument &document : whole) {
        requireThat(reader.nextDocument(&formes, &references), "the document reader reads every document");
        requireThat(formes == document.formes && references == document.references, "both readers read the same");
    }
    return 0;
}
