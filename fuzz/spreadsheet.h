// The body shared by the three workbook fuzz targets: the input is saved under the workbook's
// extension, read and converted; the corpus must read back with every row as a document.
#pragma once

#include "corpus/spreadsheetconvert.h"
#include "fuzz/fuzzsupport.h"

inline int fuzzWorkbook(const uint8_t *data, size_t size, const QString &fileName)
{
    const QString path = writeInputFile(data, size, fileName);
    const SpreadsheetSource source = openSpreadsheet(path);
    if (!source.ok)
        return 0;
    SpreadsheetConversion conversion;
    conversion.sourcePath = path;
    conversion.outputPath = fuzzFolder() + QStringLiteral("workbook.xml");
    conversion.fields = source.fields;
    QString error;
    const int documents = writeSpreadsheetCorpus(source.table, conversion, nullptr, silentProgress(), error);
    if (documents >= 0)
        requireThat(readBackDocumentCount(conversion.outputPath) == documents,
                    "the corpus reads back with the documents the conversion wrote");
    return 0;
}
