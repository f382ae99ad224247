// Delimited source texts (".txt", ".csv") through the preview and the conversion. The first
// input byte picks the options (encoding, separator, quoting, numbering); the rest is the file.
#include "corpus/textconvert.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    TextSourceOptions options;
    options.structure = SourceStructure::Delimited;
    options.encoding = static_cast<SourceEncoding>(choice & 3);
    options.separator = QStringLiteral("\t,;\t").at((choice >> 2) & 3);
    options.quotedFields = choice & 16;

    const QString source = writeInputFile(data + 1, size - 1, QStringLiteral("source.txt"));
    convertAndReadBack(source, options, loadTextPreview(source, options).fields, choice & 32);
    return 0;
}
