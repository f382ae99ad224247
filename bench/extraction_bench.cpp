// Terminology extraction throughput on generated French text with the shipped lexicons.
//
// The field text is drawn from the real French lexicon (Zipf-like ranks), stop words and
// punctuation, about 900 bytes a document. Benchmarks:
//   BM_ExtractFields       both stages on one core, fields in memory (the extraction engine alone)
//   BM_PrepareFields       the first stage alone (the share of the work the second core takes over)
//   BM_ExtractCorpus/N     the whole run on a corpus file: reading, image file, extras, rows,
//                          on N threads (documents read and prepared by N - 1 of them)
//   BM_LoadLanguageLexicon the French and the English lexicon read from a lexicon folder
//   BM_RepeatedCorpus/N    the same 2000 documents N times over: the peak memory counter shows
//                          whether memory follows the corpus or the vocabulary met
// Bytes are UTF-8 bytes of field text; CPU time is the whole process (every thread), so the
// rate shown is what one core does, and the wall time shows the gain of the second core.
// TAV_BENCH_DOCUMENTS sets the corpus size (default 12000, about 10 MB).
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "corpus/xmldocvx.h"
#include "extract/extraction.h"
#include "extract/lexicon.h"

namespace {

const QString kDataFolder = QStringLiteral(TAVIRENE_SOURCE_DIR "/data/lexicons/");

int documentCount()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TAV_BENCH_DOCUMENTS", &ok);
    return ok && value > 0 ? value : 12000;
}

QStringList fileLines(const QString &name)
{
    QFile file(kDataFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return wordListLines(file.readAll());
}

struct Language
{
    TLexicalResources resources;
    QStringList words;        // lower-case forms of the lexicon, in a random order
    QStringList stopWords;
};

const Language &french()
{
    static const Language language = [] {
        Language l;
        QFile lexicon(kDataFolder + QStringLiteral("FRA.vxx"));
        lexicon.open(QIODevice::ReadOnly);
        l.resources.langue.loadText(decodeLanguageLexiconBytes(lexicon.readAll()));
        for (const QString &word : fileLines(QStringLiteral("FRA-vide-1.vxx")))
            l.resources.vide1.add(word);
        l.resources.vide2 = fileLines(QStringLiteral("FRA-vide-2.vxx"));
        QRandomGenerator random(7);
        l.words = l.resources.langue.sortedForms();
        std::shuffle(l.words.begin(), l.words.end(), random);
        l.words.resize(std::min<qsizetype>(l.words.size(), 40000));
        for (QString &word : l.words)
            word = word.toLower();
        l.stopWords = l.resources.vide1.sortedWords();
        for (QString &word : l.stopWords)
            word = word.toLower();
        return l;
    }();
    return language;
}

// Fields of generated text, reproducible from `seed`.
QStringList generateFields(int documents, quint32 seed)
{
    const Language &language = french();
    QRandomGenerator random(seed);
    std::vector<double> cumulative;
    double total = 0;
    for (qsizetype rank = 1; rank <= language.words.size(); ++rank)
        cumulative.push_back(total += 1.0 / double(rank));
    const QStringList punctuation{u", "_qs, u". "_qs, u"; "_qs, u" ("_qs, u") "_qs, u" : "_qs};
    QStringList fields;
    for (int d = 0; d < documents; ++d) {
        QString text;
        while (text.size() < 880) {
            const int pick = int(random.bounded(100));
            if (pick < 35) {
                text += language.stopWords[random.bounded(int(language.stopWords.size()))];
            } else {
                const double target = random.generateDouble() * total;
                const auto rank = std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin();
                QString word = language.words[rank];
                if (pick < 38)
                    word[0] = word[0].toUpper();
                text += word;
            }
            text += pick % 9 == 0 ? punctuation[random.bounded(int(punctuation.size()))] : u" "_qs;
            if (pick == 99)
                text += QString::number(random.bounded(3000)) + u' ';
        }
        fields << text;
    }
    return fields;
}

qint64 utf8Bytes(const QStringList &fields)
{
    qint64 bytes = 0;
    for (const QString &field : fields)
        bytes += field.toUtf8().size();
    return bytes;
}

void BM_ExtractFields(benchmark::State &state)
{
    const QStringList fields = generateFields(documentCount(), 1);
    const qint64 bytes = utf8Bytes(fields);
    TExtractionSettings settings;
    settings.properNouns = state.range(0) != 0;
    for (auto _ : state) {
        TLexicalResources resources = french().resources;
        TTermExtractor extractor(settings, resources);
        QByteArray image;
        TPreparedDocument prepared;
        for (const QString &field : fields) {
            extractor.prepare(field, prepared);
            extractor.process(prepared, image);
            if (image.size() > (1 << 20))
                image.clear();
        }
        TGroupesParTaille candidates = extractor.candidates();
        benchmark::DoNotOptimize(candidates);
        state.counters["groups"] = double(candidates[0].size() + candidates[1].size() + candidates[2].size()
                                          + candidates[3].size());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK(BM_ExtractFields)->ArgName("properNouns")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PrepareFields(benchmark::State &state)
{
    const QStringList fields = generateFields(documentCount(), 1);
    const qint64 bytes = utf8Bytes(fields);
    TExtractionSettings settings;
    TLexicalResources resources = french().resources;
    TTermExtractor extractor(settings, resources);
    for (auto _ : state) {
        TPreparedDocument prepared;
        for (const QString &field : fields) {
            extractor.prepare(field, prepared);
            benchmark::DoNotOptimize(prepared);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PrepareFields)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A corpus file of `fields`, `copies` times over.
void writeCorpus(const QString &fileName, const QStringList &fields, int copies)
{
    TXMLdocvx corpus;
    corpus.addField(QStringLiteral("texte"));
    if (!corpus.createCorpus(fileName))
        qFatal("cannot write %s", qPrintable(fileName));
    for (int c = 0; c < copies; ++c) {
        for (const QString &field : fields) {
            corpus.values() = QStringList{field};
            corpus.writeDocument();
        }
    }
    corpus.closeCorpus();
}

void runCorpus(benchmark::State &state, const QStringList &fields, int copies, int threads)
{
    QTemporaryDir dir;
    const QString corpusFile = dir.filePath(QStringLiteral("bench.xml"));
    writeCorpus(corpusFile, fields, copies);
    const qint64 bytes = utf8Bytes(fields) * copies;
    TExtractionRun run;
    run.corpusFile = corpusFile;
    run.lexiconFolder = dir.path() + u'/';
    run.settings.field = QStringLiteral("texte");
    run.threads = threads;
    for (auto _ : state) {
        TLexicalResources resources = french().resources;
        if (extractTerminology(run, resources, silentProgress(), {}, [](const QString &) {}) != 0)
            state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["corpus_MB"] = double(bytes) / 1e6;
}

void BM_ExtractCorpus(benchmark::State &state)
{
    runCorpus(state, generateFields(documentCount(), 1), 1, int(state.range(0)));
}
BENCHMARK(BM_ExtractCorpus)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_RepeatedCorpus(benchmark::State &state)
{
    runCorpus(state, generateFields(2000, 2), int(state.range(0)), 0);
}
BENCHMARK(BM_RepeatedCorpus)->ArgName("copies")->Arg(1)->Arg(5)->Arg(25)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Loading a shipped language lexicon from a lexicon folder, as every extraction does first.
void BM_LoadLanguageLexicon(benchmark::State &state)
{
    const QString file = state.range(0) == 0 ? QStringLiteral("FRA.vxx") : QStringLiteral("ENG.vxx");
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    if (!QFile::copy(kDataFolder + file, folder + QStringLiteral("VX_langue.vxx")))
        qFatal("cannot copy %s", qPrintable(file));
    struct : UserMessages
    {
        void message(Kind, const QString &) override {}
    } messages;
    for (auto _ : state) {
        if (!loadLanguageLexicon(folder, messages))
            state.SkipWithError("lexicon not read");
    }
    state.counters["forms"] = lexicalResources().langue.count();
    state.SetLabel(file.toStdString());
}
BENCHMARK(BM_LoadLanguageLexicon)->ArgName("english")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
