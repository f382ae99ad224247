// What every fuzz target shares: the input as a file when the code under test takes a path,
// and message and progress sinks that stay silent.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "app/feedback.h"
#include "corpus/textconvert.h"

// Prepares the process once: a throw-away per-user folder, and a cap on the size of any file
// written (writes beyond it fail instead of filling the disk).
void prepareFuzzProcess();

// A folder of its own for this process, ending with '/', removed at exit.
QString fuzzFolder();

// Writes the input into fuzzFolder() + fileName and returns the full path.
QString writeInputFile(const uint8_t *data, size_t size, const QString &fileName);

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Messages go nowhere; questions get their default answer.
class SilentMessages : public UserMessages
{
public:
    void message(Kind, const QString &) override {}
};

// Every fuzz target begins with this: libFuzzer calls it once before the first input.
#define TAVIRENE_FUZZ_INITIALIZE                                                                    \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                            \
    {                                                                                               \
        prepareFuzzProcess();                                                                       \
        return 0;                                                                                   \
    }

// The number of documents a sequential read of the corpus file finds; -1 when it does not open.
int readBackDocumentCount(const QString &corpusPath);

// Stops the process with a message when a property of the code under test does not hold: the
// fuzzer then keeps the input as a crash.
void requireThat(bool holds, const char *what);

// Converts a text source with every one of `fields` kept, and requires that the corpus written
// reads back with the documents the conversion counted.
void convertAndReadBack(const QString &sourcePath, const TextSourceOptions &options, QList<TextFieldEntry> fields,
                        bool numbering);
