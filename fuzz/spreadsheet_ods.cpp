// ".ods" workbooks through the spreadsheet reader and converter.
#include "fuzz/spreadsheet.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzWorkbook(data, size, QStringLiteral("workbook.ods"));
}
