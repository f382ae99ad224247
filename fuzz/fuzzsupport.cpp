#include "fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "corpus/xmldocvx.h"
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Big enough for every reader's real inputs, small enough that an expansion bomb cannot fill
// the disk while a fuzzer runs for hours.
constexpr rlim_t kFileSizeLimit = 64 * 1024 * 1024;

QTemporaryDir &processFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tavirene-fuzz-XXXXXX"));
    return folder;
}

} // namespace

void prepareFuzzProcess()
{
    const QString userFolder = fuzzFolder() + QStringLiteral("user");
    QDir().mkpath(userFolder);
    qputenv("TAVIRENE_USER_DIR", QFile::encodeName(userFolder));
    // A write past the cap then fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kFileSizeLimit, kFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
}

QString fuzzFolder()
{
    return processFolder().path() + QLatin1Char('/');
}

QString writeInputFile(const uint8_t *data, size_t size, const QString &fileName)
{
    const QString path = fuzzFolder() + fileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();   // the harness itself is broken: stop rather than fuzz nothing
    return path;
}

int readBackDocumentCount(const QString &corpusPath)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return -1;
    int count = 0;
    while (corpus.nextDocument())
        ++count;
    corpus.closeReader();
    return count;
}

void requireThat(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

void convertAndReadBack(const QString &sourcePath, const TextSourceOptions &options, QList<TextFieldEntry> fields,
                        bool numbering)
{
    TextConversion conversion;
    conversion.sourcePath = sourcePath;
    conversion.outputPath = fuzzFolder() + QStringLiteral("converted.xml");
    conversion.options = options;
    conversion.numbering = numbering;
    for (TextFieldEntry &field : fields)
        field.kept = true;
    conversion.fields = fields;
    const TextConversionResult result = writeTextCorpus(conversion, nullptr, silentProgress());
    if (result.ok)
        requireThat(readBackDocumentCount(conversion.outputPath) == result.documents,
                    "the corpus reads back with the documents the conversion wrote");
}
