// Terminology benchmarks: annotating a large corpus with a large reference lexicon, and opening
// the workbench on a large candidate list. Sizes can be lowered for a quick run with
// TAV_BENCH_DOCUMENTS (default 100000 documents of 150 tokens, 20000 validated terms) and
// TAV_BENCH_CANDIDATES (default 200000). Peak memory is reported as a counter (ru_maxrss): the
// corpus and its image are generated as streams so that the peak belongs to the measured work.
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/feedback.h"
#include "app/htmllogbook.h"
#include "corpus/xmldocvx.h"
#include "extract/annotation.h"
#include "extract/extractionimage.h"
#include "extract/groupstore.h"
#include "extract/workbench.h"

namespace {

// Only a positive integer in the variable is used. A missing, non-numeric, zero or negative value
// gives the fallback.
int sizeFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Words drawn with a Zipf-like law over a fixed vocabulary, as words of real text are.
class WordSource
{
public:
    // The seed is fixed, so every run draws the same sequence. Rank r is named "MOT r" and has
    // weight 1 / r, so rank 1 is the most frequent word.
    explicit WordSource(int vocabulary) : m_random(20261215)
    {
        double total = 0;
        for (int rank = 1; rank <= vocabulary; ++rank) {
            total += 1.0 / rank;
            m_cumulative.push_back(total);
            m_words << QStringLiteral("MOT%1").arg(rank);
        }
    }
    const QString &next()
    {
        // Draws a point under the total harmonic weight, and lower_bound turns it into the rank's
        // index. With 3 words the sums are 1, 1.5 and 1.833, so a target of 1.7 picks "MOT3".
        const double target = m_random.generateDouble() * m_cumulative.back();
        const auto found = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), target);
        return m_words[int(found - m_cumulative.begin())];
    }
    // Hands out the same generator that next() uses, so the other draws of the fixtures are
    // interleaved with the word draws and stay reproducible.
    QRandomGenerator &random() { return m_random; }

private:
    QRandomGenerator m_random;
    std::vector<double> m_cumulative;
    QStringList m_words;
};

struct AnnotationFixture
{
    QTemporaryDir dir;
    QString folder;
    QString corpusPath;
    int documents = 0;

    AnnotationFixture()
    {
        folder = dir.path() + QLatin1Char('/');
        corpusPath = folder + QStringLiteral("big.xml");
        documents = sizeFromEnvironment("TAV_BENCH_DOCUMENTS", 100000);
        const int tokensPerDocument = 150;
        WordSource words(20000);

        // 20000 distinct validated terms of 1 to 4 words.
        QList<TGroupe> validated;
        QSet<TGroupKey> distinct;
        // Term lengths cycle through 1, 2, 3, 4 with t. A term whose key was already met is
        // dropped, so t goes past 20000 until 20000 distinct terms exist.
        for (int t = 0; validated.size() < 20000; ++t) {
            TGroupe group;
            group.taille = uint8_t(1 + t % 4);
            for (int i = 0; i < group.taille; ++i)
                group.mot(i) = words.next();
            group.occ = 1;
            group.valide = true;
            if (!distinct.contains(TGroupKey(group))) {
                distinct.insert(TGroupKey(group));
                validated << group;
            }
        }
        // Stores the validated terms in the fixture folder, which is the folder later given to
        // annotateCorpus.
        saveWorkLexicons(folder, QString(), validated, {});

        TXMLdocvx corpus;
        corpus.addField(QStringLiteral("texte"));
        if (!corpus.createCorpus(corpusPath))
            qFatal("cannot create the corpus");
        QFile image(folder + imageFileName(QStringLiteral("big"), QStringLiteral("texte")));
        if (!image.open(QIODevice::WriteOnly))
            qFatal("cannot create the image");
        QByteArray bytes;
        // The image starts with the document count. Each document then adds its token count and
        // its token list written twice, and the file ends with the source record.
        appendImageInt32(bytes, documents);
        QStringList tokens;
        TImageSource source;   // annotation checks that the image was made from this corpus
        for (int d = 0; d < documents; ++d) {
            tokens.clear();
            for (int t = 0; t < tokensPerDocument; ++t)
                tokens << (words.random().bounded(12) == 0 ? QStringLiteral("|") : words.next());
            appendImageInt32(bytes, tokensPerDocument);
            for (int pass = 0; pass < 2; ++pass)
                for (const QString &token : std::as_const(tokens))
                    appendImageString(bytes, token);
            // The stored field is the tokens joined by spaces and lowered. The source is fed
            // exactly this value, so its digest describes the corpus as written.
            corpus.values()[0] = tokens.join(QLatin1Char(' ')).toLower();
            source.addFieldValue(corpus.values()[0]);
            corpus.writeDocument();
            // The buffer is written out once it passes 1 MiB, so the whole image is never held in
            // memory at once.
            if (bytes.size() > (1 << 20)) {
                image.write(bytes);
                bytes.clear();
            }
        }
        appendImageSourceRecord(bytes, source.digest());
        image.write(bytes);
        image.close();
        if (!corpus.closeCorpus())
            qFatal("cannot write the corpus");
    }
};

void BM_AnnotateCorpus(benchmark::State &state)
{
    // The static fixture is built once per process, on the first run. The peak read right after it
    // shows the memory the fixture alone took, before annotation starts.
    static AnnotationFixture fixture;
    const double before = peakMemoryMiB();
    QuietMessages messages;
    for (auto _ : state) {
        THTMLSimpleReport report(fixture.folder + QStringLiteral("logbook-indexation.html"), QStringLiteral("fr"),
                                 QStringLiteral("bench"));
        const TAnnotationOutcome outcome = annotateCorpus(
            fixture.corpusPath, fixture.folder, report,
            [](const QStringList &) { return std::optional<TAnnotationFieldChoice>(TAnnotationFieldChoice{0, {}}); },
            silentProgress(), messages);
        if (outcome.result != annotationDone)
            state.SkipWithError("annotation failed");
    }
    state.counters["documents"] = fixture.documents;
    state.counters["peak_MiB_before"] = before;
    state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK(BM_AnnotateCorpus)->Iterations(1)->Unit(benchmark::kSecond);

struct WorkbenchFixture
{
    QTemporaryDir dir;
    QString folder;
    int candidates = 0;
    // The same lists in memory, for the purges alone.
    QList<TGroupe> candidateList;
    QList<TGroupe> validated;
    QList<TGroupe> seen;
    TLexiqueReport report;

    WorkbenchFixture()
    {
        folder = dir.path() + QLatin1Char('/');
        candidates = sizeFromEnvironment("TAV_BENCH_CANDIDATES", 200000);
        WordSource words(50000);
        TGroupesParTaille lists;
        // Sizes cycle through 1 to 4, and occurrences run from 1 to 50 because bounded(50) gives
        // 0..49.
        for (int c = 0; c < candidates; ++c) {
            TGroupe group;
            group.taille = uint8_t(1 + c % 4);
            for (int i = 0; i < group.taille; ++i)
                group.mot(i) = words.next();
            group.occ = 1 + words.random().bounded(50);
            lists[group.taille - 1] << group;
            // Some candidates were qualified before: they are purged at opening.
            if (c % 10 == 0)
                validated << group;
            else if (c % 25 == 1)
                seen << group;
            else if (c % 100 == 2)
                report << TEntreeReport{group, {}};
        }
        // The flags are set on the copies held in validated and seen. The candidates in lists keep
        // their flags unset.
        for (TGroupe &group : validated)
            group.valide = true;
        for (TGroupe &group : seen)
            group.vu = true;
        // Validated and seen terms are stored as one list, together with the report entries. The
        // opening then finds them and purges the matching candidates.
        saveWorkLexicons(folder, QString(), validated + seen, report);
        replaceCandidates(folder, QStringLiteral("big"), lists);
        // The four size lists are flattened into one list, which is the form setLists receives.
        for (const QList<TGroupe> &list : std::as_const(lists))
            candidateList += list;
    }
};

WorkbenchFixture &workbenchFixture()
{
    // Built on the first call and then shared by BM_OpenWorkbench and BM_WorkbenchPurges, so both
    // measure the same data.
    static WorkbenchFixture fixture;
    return fixture;
}

void BM_OpenWorkbench(benchmark::State &state)
{
    WorkbenchFixture &fixture = workbenchFixture();
    QuietMessages messages;
    for (auto _ : state) {
        TWorkbench bench;
        bench.open(fixture.folder, QStringLiteral("big"), silentProgress(), messages);
        benchmark::DoNotOptimize(bench.workList().size());
    }
    state.counters["candidates"] = fixture.candidates;
}
BENCHMARK(BM_OpenWorkbench)->Unit(benchmark::kMillisecond);

// The purges of opening without the database reads.
void BM_WorkbenchPurges(benchmark::State &state)
{
    WorkbenchFixture &fixture = workbenchFixture();
    for (auto _ : state) {
        TWorkbench bench;
        // The same lists are given straight from memory, so only the purge work is timed.
        bench.setLists(fixture.candidateList, fixture.validated, fixture.seen, fixture.report);
        benchmark::DoNotOptimize(bench.workList().size());
    }
    state.counters["candidates"] = fixture.candidates;
}
BENCHMARK(BM_WorkbenchPurges)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
