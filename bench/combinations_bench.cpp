// Keyword combinations on a large annotated corpus: by default 100000 documents of 20 index terms
// each (TAV_BENCH_DOCUMENTS lowers it for a quick run), drawn from 10000 terms with a Zipf-like
// law (weight 1/(rank+10): the most frequent term is in about a quarter of the documents), each
// field sorted and closed by ";" as annotation writes it. The analysis alone runs on the fields
// in memory for several sizes of combinations; the whole run of the window (reading the corpus,
// the analysis, the log file) once for sizes 2 to 3. Both write the log file of the run.
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "corpus/xmldocvx.h"
#include "extract/combinations.h"

namespace {

int documentsFromEnvironment()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TAV_BENCH_DOCUMENTS", &ok);
    return ok && value > 0 ? value : 100000;
}

struct AnnotatedCorpus
{
    static constexpr int kTermsPerDocument = 20;
    static constexpr int kVocabulary = 10000;
    QTemporaryDir dir;
    QString folder;
    QString corpusPath;
    QStringList values;

    AnnotatedCorpus()
    {
        folder = dir.path() + QLatin1Char('/');
        corpusPath = folder + QStringLiteral("annote.xml");
        QRandomGenerator random(20261215);
        std::vector<double> cumulative;
        QStringList vocabulary;
        double total = 0;
        for (int rank = 1; rank <= kVocabulary; ++rank) {
            total += 1.0 / (rank + 10);
            cumulative.push_back(total);
            vocabulary << QStringLiteral("TERME %1").arg(rank);
        }
        TXMLdocvx corpus;
        corpus.addField(QStringLiteral("index_texte"));
        if (!corpus.createCorpus(corpusPath))
            qFatal("cannot create the corpus");
        for (int d = 0, count = documentsFromEnvironment(); d < count; ++d) {
            QStringList terms;
            while (terms.size() < kTermsPerDocument) {
                const double target = random.generateDouble() * total;
                const QString &term = vocabulary[int(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin())];
                if (!terms.contains(term))
                    terms << term;
            }
            terms.sort();
            values << terms.join(QLatin1Char(';')) + QLatin1Char(';');
            corpus.values() = QStringList{values.last()};
            corpus.writeDocument();
        }
        if (!corpus.closeCorpus())
            qFatal("cannot write the corpus");
    }
};

AnnotatedCorpus &corpus()
{
    static AnnotatedCorpus instance;
    return instance;
}

TCombinationSettings settingsOf(const benchmark::State &state)
{
    TCombinationSettings settings;
    settings.indexField = QStringLiteral("index_texte");
    settings.minTerms = int(state.range(0));
    settings.maxTerms = int(state.range(1));
    settings.minDocuments = int(state.range(2));
    return settings;
}

void reportCounts(benchmark::State &state, const TCombinationAnalysis &analysis)
{
    state.counters["documents"] = double(corpus().values.size());
    state.counters["formed"] = double(analysis.formed());
    state.counters["existing"] = double(analysis.existing());
    state.counters["kept"] = double(analysis.count());
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// Arguments: minimum size, maximum size, minimum number of documents.
void BM_CombinationAnalysis(benchmark::State &state)
{
    const QStringList &values = corpus().values;
    const TCombinationSettings settings = settingsOf(state);
    TCombinationAnalysis analysis;
    for (auto _ : state) {
        // The log goes to its file as the window's runs write it.
        AtomicFileWriter file(corpus().folder + QStringLiteral("combinaisons.log"));
        if (!file.open())
            state.SkipWithError("cannot write the log");
        TCombinationLog log(&file);
        if (!analysis.run(values, corpus().corpusPath, settings, log, silentProgress()))
            state.SkipWithError("no combination");
        if (!log.flush() || !file.commit())
            state.SkipWithError("cannot write the log");
    }
    reportCounts(state, analysis);
}
BENCHMARK(BM_CombinationAnalysis)
    ->Args({2, 2, 2})
    ->Args({2, 3, 2})
    ->Args({2, 4, 2})
    ->Args({2, 5, 2})
    ->Args({3, 5, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_CombinationWindowRun(benchmark::State &state)
{
    const TCombinationSettings settings = settingsOf(state);
    TCombinationAnalysis analysis;
    QuietMessages messages;
    for (auto _ : state)
        if (!runCombinationAnalysis(corpus().corpusPath, corpus().folder, settings, analysis, silentProgress(), messages))
            state.SkipWithError("no combination");
    reportCounts(state, analysis);
}
BENCHMARK(BM_CombinationWindowRun)->Args({2, 3, 2})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
