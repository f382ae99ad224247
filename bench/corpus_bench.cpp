// Throughput of corpus reading and writing, measured on one generated corpus against
// `cat FILE > /dev/null` on the same file in the same run.
//
//   bench_corpus [--benchmark_filter=...]
//   TAVIRENE_BENCH_CORPUS_MB  size of the generated corpus (default 1024)
//   TAVIRENE_BENCH_SOURCE_MB  size of the generated delimited source (default 100)
//   TAVIRENE_BENCH_DIR        where they are written (default the temporary folder); removed at exit
//
// "cold" runs first drop the file from the page cache (posix_fadvise on this file only), so they
// read from the disk; "warm" runs read it from memory. rss_MiB is the resident size after reading,
// peak_MiB the peak of the whole process (run one benchmark alone with --benchmark_filter to
// read it for that benchmark).
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/feedback.h"
#include "corpus/textconvert.h"
#include "corpus/xmldocvx.h"

namespace {

// The five field names of the generated corpus, also the header columns of the delimited source;
// index 3 is the multi-line abstract that sourceSize flattens to one line.
const QStringList Fields = {QStringLiteral("Titre"), QStringLiteral("Auteurs"), QStringLiteral("Année"),
                            QStringLiteral("Résumé"), QStringLiteral("Mots_clés")};

// An unset or empty TAVIRENE_BENCH_DIR falls back to the system's temporary folder.
QString benchFolder()
{
    const QByteArray folder = qgetenv("TAVIRENE_BENCH_DIR");
    return folder.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(folder);
}

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, which selects
// the default. The product is taken in qint64 because 1024 MiB in bytes is exactly 2^30 and larger
// settings would overflow int; for example, 50 gives 52428800 bytes.
qint64 targetBytes()
{
    const qint64 megabytes = qEnvironmentVariableIntValue("TAVIRENE_BENCH_CORPUS_MB");
    return (megabytes > 0 ? megabytes : 1024) * 1024 * 1024;
}

QString corpusPath()
{
    return benchFolder() + QStringLiteral("/tavirene-bench-corpus.xml");
}

// A pool of real-looking documents (accented words, a multi-line abstract), reused in turn.
QList<QStringList> documentPool()
{
    // Sixteen words, some accented, so the writer and converter also handle non-ASCII text.
    static const QStringList words = {
        QStringLiteral("analyse"), QStringLiteral("réseau"), QStringLiteral("co-occurrence"), QStringLiteral("thème"),
        QStringLiteral("données"), QStringLiteral("corpus"), QStringLiteral("stratégique"), QStringLiteral("évolution"),
        QStringLiteral("recherche"), QStringLiteral("méthode"), QStringLiteral("indexation"), QStringLiteral("modèle"),
        QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("science"), QStringLiteral("mapping")};
    // A fixed seed makes every call return the same pool, so the corpus and the delimited source
    // hold identical documents from one run to the next.
    QRandomGenerator random(42);
    auto sentence = [&](int length) {
        QStringList picked;
        for (int i = 0; i < length; ++i)
            picked << words[random.bounded(int(words.size()))];
        return picked.join(QLatin1Char(' '));
    };
    QList<QStringList> pool;
    // The 512 documents are built in field order: title of 8 words, authors of 3, a year cycling
    // through 35 values, an abstract of two sentences split by a newline, and keywords of 6.
    for (int i = 0; i < 512; ++i) {
        pool << QStringList{sentence(8), sentence(3), QString::number(1990 + i % 35),
                            sentence(80) + QStringLiteral(".\n") + sentence(60) + QLatin1Char('.'), sentence(6)};
    }
    return pool;
}

qint64 writeCorpus(const QString &fileName)
{
    // Built once per process and shared by every BM_WriteDocument iteration.
    static const QList<QStringList> pool = documentPool();
    TXMLdocvx doc;
    doc.addMetadata(QStringLiteral("Application"), QStringLiteral("TavirenePreformat XML"));
    for (const QString &field : Fields)
        doc.addField(field);
    if (!doc.createCorpus(fileName))
        qFatal("cannot create %s", qPrintable(fileName));
    qint64 written = 0;
    // The stop test uses an estimate: each value counts its UTF-16 length plus 30 for markup. The
    // file can therefore end above or below the target, which is why the real size is returned.
    // targetBytes re-reads the environment on each pass.
    for (qsizetype i = 0; written < targetBytes(); ++i) {
        doc.values() = pool[i % pool.size()];
        doc.writeDocument();
        for (const QString &value : doc.values())
            written += value.size() + 30;   // a close guess; the real size is taken below
    }
    if (!doc.closeCorpus())
        qFatal("cannot write %s: %s", qPrintable(fileName), qPrintable(doc.errorString()));
    return QFile(fileName).size();
}

qint64 corpusSize()
{
    // The corpus is written only when no file is at that path, so a file left by BM_WriteDocument
    // (or by an earlier run that was not cleaned up) is reused as it is.
    if (!QFile::exists(corpusPath()))
        writeCorpus(corpusPath());
    return QFile(corpusPath()).size();
}

// Writes the file's dirty pages and drops the file from the page cache.
void dropFromCache(const QString &fileName)
{
    // If the file cannot be opened, nothing is dropped and a "cold" run silently reads from the
    // cache.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Timing is paused so that dropping the cache is not counted in the measured read.
void prepare(benchmark::State &state, bool cold)
{
    state.PauseTiming();
    if (cold)
        dropFromCache(corpusPath());
    state.ResumeTiming();
}

// /proc/self/status gives sizes in kB, so the first token after the key is divided by 1024; for
// example, "VmRSS:   204800 kB" gives 200. Returns 0 when the file cannot be read or the key is
// absent.
double statusMiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

double residentMiB()
{
    return statusMiB("VmRSS:");
}

QString sourcePath()
{
    return benchFolder() + QStringLiteral("/tavirene-bench-source.txt");
}

// A tab-delimited UTF-8 source of real-looking lines (the corpus pool's documents, one a line).
qint64 sourceSize()
{
    // Like the corpus, the source is generated only when absent; its size defaults to 100 MiB.
    if (!QFile::exists(sourcePath())) {
        const qint64 megabytes = qEnvironmentVariableIntValue("TAVIRENE_BENCH_SOURCE_MB");
        const qint64 target = (megabytes > 0 ? megabytes : 100) * 1024 * 1024;
        const QList<QStringList> pool = documentPool();
        QFile file(sourcePath());
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(sourcePath()));
        // The first line holds the field names; every later line is one document with
        // tab-separated values.
        QByteArray block = Fields.join(u'\t').toUtf8() + '\n';
        // The loop stops once the bytes written plus the buffered bytes reach the target, so the
        // file can exceed the target by at most one line.
        for (qsizetype i = 0; file.pos() + block.size() < target; ++i) {
            QStringList values = pool[i % pool.size()];
            // The abstract's newline becomes a space so that each document stays on one line.
            values[3].replace(u'\n', u' ');
            block += values.join(u'\t').toUtf8() + '\n';
            // The buffer is written out once it passes 1 MiB, keeping memory flat whatever the
            // target size.
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
    }
    return QFile(sourcePath()).size();
}

// Always rewrites the corpus file, which the later benchmarks then read; the bytes counted are the
// real file size of each write.
void BM_WriteDocument(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += writeCorpus(corpusPath());
    state.SetBytesProcessed(bytes);
}

// User and system time of the finished children, in milliseconds: cat's own CPU time.
double childrenCpuMs()
{
    // Covers only children that have been waited for; std::system waits, so the time includes cat
    // and the shell that runs it. Seconds are scaled by 1000 and microseconds divided by 1000.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void BM_Cat(benchmark::State &state, bool cold)
{
    const qint64 size = corpusSize();
    const QByteArray command = "cat '" + QFile::encodeName(corpusPath()) + "' > /dev/null";
    // The difference from this starting value, divided by the iterations, gives the CPU time of
    // one cat run.
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        prepare(state, cold);
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(size * state.iterations());
    state.counters["cat_cpu_ms"] = (childrenCpuMs() - cpuBefore) / double(state.iterations());
}

// Measures opening only, so the bytes credited per iteration are TXMLdocvx::HeaderLimit rather
// than the file size.
void BM_OpenCorpus(benchmark::State &state)
{
    corpusSize();
    for (auto _ : state) {
        TXMLdocvx doc;
        benchmark::DoNotOptimize(doc.openCorpus(corpusPath()));
        doc.closeReader();
    }
    state.SetBytesProcessed(TXMLdocvx::HeaderLimit * state.iterations());
}

// The document count is overwritten on each iteration. rss_MiB is read after the loop, once the
// last reader has gone out of scope.
void BM_IndexDocuments(benchmark::State &state, bool cold)
{
    const qint64 size = corpusSize();
    for (auto _ : state) {
        prepare(state, cold);
        TXMLdocvx doc;
        doc.openCorpus(corpusPath());
        state.counters["documents"] = doc.indexDocuments();
    }
    state.SetBytesProcessed(size * state.iterations());
    state.counters["rss_MiB"] = residentMiB();
}

// Reads every document in sequence through nextDocument and counts them, for comparison with
// building the index.
void BM_NextDocument(benchmark::State &state, bool cold)
{
    const qint64 size = corpusSize();
    for (auto _ : state) {
        prepare(state, cold);
        TXMLdocvx doc;
        doc.openCorpus(corpusPath());
        qint64 documents = 0;
        while (doc.nextDocument())
            ++documents;
        state.counters["documents"] = double(documents);
    }
    state.SetBytesProcessed(size * state.iterations());
    state.counters["rss_MiB"] = residentMiB();
}

// There is no cold variant here: the source is read from the page cache after its first read.
void BM_CatSource(benchmark::State &state)
{
    const qint64 size = sourceSize();
    const QByteArray command = "cat '" + QFile::encodeName(sourcePath()) + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(size * state.iterations());
}

// The whole delimited conversion (counting pass, then writing), every column kept.
void BM_ConvertDelimited(benchmark::State &state)
{
    // sourceSize runs first so that the file exists before loadTextPreview takes its columns from
    // it.
    const qint64 size = sourceSize();
    TextConversion conversion;
    conversion.sourcePath = sourcePath();
    conversion.outputPath = benchFolder() + QStringLiteral("/tavirene-bench-converted.xml");
    conversion.options.encoding = SourceEncoding::Utf8;
    conversion.fields = loadTextPreview(conversion.sourcePath, conversion.options).fields;
    // Every column is kept, so the conversion writes every value of the source.
    for (TextFieldEntry &entry : conversion.fields)
        entry.kept = true;
    conversion.numbering = true;
    for (auto _ : state) {
        const TextConversionResult result = writeTextCorpus(conversion, nullptr, silentProgress());
        if (!result.ok)
            state.SkipWithError(qPrintable(result.error));
        state.counters["documents"] = result.documents;
    }
    QFile::remove(conversion.outputPath);
    state.SetBytesProcessed(size * state.iterations());
    state.counters["rss_MiB"] = residentMiB();
    // VmHWM is the peak resident size of the whole process, including earlier benchmarks run in
    // the same process.
    state.counters["peak_MiB"] = statusMiB("VmHWM:");
}

// The index is built once outside the timed loop. The fixed seed 7 makes each run read the same
// sequence of random documents, each chosen in the range 0 to count - 1.
void BM_ReadDocument(benchmark::State &state)
{
    corpusSize();
    TXMLdocvx doc;
    doc.openCorpus(corpusPath());
    const int count = doc.indexDocuments();
    doc.closeReader();
    QRandomGenerator random(7);
    for (auto _ : state)
        doc.readDocument(random.bounded(count));
}

} // namespace

// Benchmarks run in registration order. BM_WriteDocument comes first to produce the corpus the
// others read, and the cold reads precede the warm ones, which each run three times.
BENCHMARK(BM_WriteDocument)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Cat, cold, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IndexDocuments, cold, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NextDocument, cold, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Cat, warm, false)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IndexDocuments, warm, false)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NextDocument, warm, false)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCorpus)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CatSource)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertDelimited)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removing both generated files makes the next run regenerate them, picking up any new size
    // settings.
    QFile::remove(corpusPath());
    QFile::remove(sourcePath());
    return 0;
}
