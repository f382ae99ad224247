// ".xls" workbooks through the spreadsheet reader and converter.
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include "fuzz/spreadsheet.h"

TAVIRENE_FUZZ_INITIALIZE

namespace {

// The reader hands the workbook to libfreexl in a forked child, so that a crash there becomes an
// error message: the child must die as a plain process would, not report a crash of the fuzzer.
void childDiesQuietly()
{
    __sanitizer_set_death_callback(nullptr);
}

const int childHandlerRegistered = pthread_atfork(nullptr, nullptr, childDiesQuietly);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzWorkbook(data, size, QStringLiteral("workbook.xls"));
}
