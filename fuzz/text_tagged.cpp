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

    TextConversion conversion;
    conversion.sourcePath = writeInputFile(data + 1, size - 1, QStringLiteral("source.txt"));
    conversion.outputPath = fuzzFolder() + QStringLiteral("tagged.xml");
    conversion.options = options;
    conversion.numbering = choice & 4;
    loadTextPreview(conversion.sourcePath, options);
    conversion.fields = fields;
    for (TextFieldEntry &field : conversion.fields)
        field.kept = true;
    const TextConversionResult result = writeTextCorpus(conversion, nullptr, silentProgress());
    if (result.ok)
        requireThat(readBackDocumentCount(conversion.outputPath) == result.documents,
                    "the corpus reads back with the documents the conversion wrote");
    return 0;
}
