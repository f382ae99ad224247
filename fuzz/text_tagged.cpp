// Tagged source texts through the preview and the conversion, with a document tag and two
// field tags; the first input byte picks the encoding and numbering, the rest is the file.
#include "corpus/textconvert.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    TextSourceOptions options;
    options.structure = SourceStructure::Tagged;
    options.encoding = static_cast<SourceEncoding>(choice & 3);
    options.documentTag = QStringLiteral("*DOC*");
    QList<TextFieldEntry> fields;
    addFieldTag(options, fields, QStringLiteral("##TI##"));
    addFieldTag(options, fields, QStringLiteral("##AB##"));

    const QString source = writeInputFile(data + 1, size - 1, QStringLiteral("source.txt"));
    loadTextPreview(source, options);
    convertAndReadBack(source, options, fields, choice & 4);
    return 0;
}
