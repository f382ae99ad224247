/*
 * Measures how stable each stored cluster is by drawing the documents again with replacement,
 * rebuilding the dictionary, pairs, clusters and strategic-diagram quadrants of each draw in
 * memory, and scoring every original cluster against the draw's clusters with ClusterMatcher.
 * measureStability hands draw numbers to worker threads through a shared atomic counter; each draw
 * writes only its own slot of the outcomes, while the calling thread reports progress and watches
 * for a stop. The per-draw outcomes are then averaged per original cluster into a StabilityTable.
 * measureIndexationStability first reads the stored clusters and the analysed field's texts. The
 * table is saved and read back as tab-separated text.
 */
#include "process/clusterstability.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "process/clustering.h"
#include "process/cooccurrence.h"
#include "process/occurrences.h"
#include "process/strategicdiagram.h"

namespace {

// The clustering's own messages ("min >= max") mean only that a draw forms no cluster.
class IgnoredMessages : public UserMessages
{
public:
    // Discarding these means a failed aggregation shows up only as a draw with no clusters.
    void message(Kind, const QString &) override {}
};

// What one draw says of every original cluster.
struct DrawOutcome
{
    // One entry per original cluster, in original order; 0 when no drawn cluster shares any of its
    // terms.
    std::vector<double> bestJaccard;
    std::vector<bool> sameQuadrant;
};

// Matches the clusters of a draw against the original ones. Terms are numbered once, and a
// draw's clusters are reached through the terms they share with an original cluster, so that
// thousands of clusters on each side cost a few passes over their terms rather than a
// comparison of every pair.
class ClusterMatcher
{
public:
    // Term ids follow first appearance across all original clusters. `value(term, id)` returns the
    // fresh id only for an unknown term. A term repeated within a cluster is kept once, so each
    // size counts distinct terms, as `drawnSizes` does.
    explicit ClusterMatcher(const std::vector<ClusterSummary> &original)
    {
        for (const ClusterSummary &cluster : original) {
            std::vector<int> ids;
            for (const QString &term : cluster.terms) {
                const int id = int(m_termIds.size());
                const int known = m_termIds.value(term, id);
                if (known == id)
                    m_termIds.insert(term, id);
                if (std::find(ids.begin(), ids.end(), known) == ids.end())
                    ids.push_back(known);
            }
            m_originalTerms.push_back(std::move(ids));
            m_originalQuadrants.push_back(cluster.quadrant);
        }
    }

    DrawOutcome compare(const std::vector<BuiltCluster> &drawn) const
    {
        // Which drawn clusters hold each known term, and how many distinct terms each holds.
        std::vector<std::vector<int>> holders(m_termIds.size());
        std::vector<int> drawnSizes;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            // Duplicates are dropped so a repeated term cannot inflate the shared count or the
            // size.
            const QSet<QString> distinct(drawn[k].terms.cbegin(), drawn[k].terms.cend());
            drawnSizes.push_back(int(distinct.size()));
            for (const QString &term : distinct) {
                // Terms found in no original cluster can share nothing, yet they still count in
                // the drawn size above.
                const int id = m_termIds.value(term, -1);
                if (id >= 0)
                    holders[id].push_back(int(k));
            }
        }
        DrawOutcome outcome;
        // `shared` is reset to zero through `touched` after each original cluster, so one
        // allocation serves them all.
        std::vector<int> shared(drawn.size(), 0);
        std::vector<int> touched;
        for (std::size_t c = 0; c < m_originalTerms.size(); ++c) {
            for (const int id : m_originalTerms[c])
                for (const int k : holders[id])
                    if (shared[k]++ == 0)
                        touched.push_back(k);
            // The best index wins; between equals, the first drawn cluster.
            double best = 0;
            int bestCluster = -1;
            const int size = int(m_originalTerms[c].size());
            for (const int k : touched) {
                // Jaccard index of the two term sets. For example, 4 original terms and 5 drawn
                // terms with 3 in common give 3 / (4 + 5 - 3) = 0.5, just enough to count as
                // re-formed.
                const double index = double(shared[k]) / double(size + drawnSizes[k] - shared[k]);
                // `touched` is in order of first hit, not by index, so equal indexes keep the
                // lowest k. Since `shared[k]` is at least 1, the first touched cluster always
                // replaces the initial -1.
                if (index > best || (index == best && k < bestCluster)) {
                    best = index;
                    bestCluster = k;
                }
                shared[k] = 0;
            }
            touched.clear();
            outcome.bestJaccard.push_back(best);
            // False when no drawn cluster shares a term.
            outcome.sameQuadrant.push_back(bestCluster >= 0 && drawn[bestCluster].quadrant == m_originalQuadrants[c]);
        }
        return outcome;
    }

private:
    QHash<QString, int> m_termIds;
    std::vector<std::vector<int>> m_originalTerms;
    std::vector<int> m_originalQuadrants;
};

// The documents of draw `replicate`: as many as the corpus holds, drawn with replacement from
// a generator seeded by the seed and the draw's number alone, so that threads do not matter.
std::vector<QStringView> drawDocuments(const std::vector<QString> &fieldTexts, quint64 seed, int replicate)
{
    // The generator depends only on the seed and the draw number, so a draw is the same whichever
    // thread runs it.
    std::mt19937_64 generator(seed * 0x9E3779B97F4A7C15ull + quint64(replicate) + 1);
    std::vector<QStringView> drawn;
    drawn.reserve(fieldTexts.size());
    for (std::size_t d = 0; d < fieldTexts.size(); ++d)
        drawn.emplace_back(fieldTexts[generator() % fieldTexts.size()]);
    return drawn;
}

} // namespace

std::vector<BuiltCluster> buildClustersInMemory(const std::vector<QStringView> &fieldTexts, const ProcessSettings &settings)
{
    DictionaryBuilder builder;
    for (QStringView text : fieldTexts)
        builder.addDocument(text);
    DocumentOccurrences occurrences;
    Dictionary dictionary = builder.finish(occurrences);
    const int32_t documents = int32_t(fieldTexts.size());
    const bool automatic = settings.mode == ProcessMode::Auto;
    // In automatic mode both thresholds come from the number of documents drawn.
    const int32_t minoc = automatic ? autoMinOccurrences(documents) : settings.minoc;
    const int32_t mincooc = automatic ? autoMinCooccurrences(documents) : settings.mincooc;
    PairTable pairs = countPairs(dictionary, occurrences, retainedDescriptorCount(dictionary, minoc), mincooc);
    // A PairTable starts with one slot before any real pair, so fewer than 2 entries means no pair
    // passed the thresholds.
    if (pairs.size() < 2)
        return {};
    sortPairsByEij(pairs);
    IgnoredMessages messages;
    const AggregationResult result = aggregate(dictionary, pairs, { settings.mode, settings.mindesc, settings.maxdesc },
                                               silentProgress(), messages);
    // A non-zero code means the aggregation formed no usable clusters, which makes the draw empty.
    if (result.code != 0)
        return {};
    const StrategicDiagram diagram = placeClusters(result.clusters);
    std::vector<BuiltCluster> built;
    for (std::size_t k = 0; k < result.clusters.size(); ++k) {
        BuiltCluster cluster;
        // Only the first `termCount` slots are filled; each holds a dictionary position.
        for (int32_t slot = 0; slot < result.clusters[k].termCount; ++slot)
            cluster.terms << withoutClosingSemicolon(dictionary[result.clusters[k].terms[slot]].mot);
        cluster.quadrant = diagram.quadrants[k];
        built.push_back(std::move(cluster));
    }
    return built;
}

std::optional<StabilityTable> measureStability(const std::vector<ClusterSummary> &original, const std::vector<QString> &fieldTexts,
                                               const ProcessSettings &settings, int replicates, quint64 seed,
                                               ProgressSink &progress)
{
    const ClusterMatcher matcher(original);
    // Negative counts give no slots. Each slot is written by exactly one worker, so no lock is
    // needed.
    std::vector<DrawOutcome> outcomes(std::size_t(std::max(0, replicates)));
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    std::atomic<bool> stop { false };
    auto work = [&] {
        // `next++` hands out each draw once; workers leave once a stop is set.
        for (int r = next++; r < replicates && !stop; r = next++) {
            outcomes[r] = matcher.compare(buildClustersInMemory(drawDocuments(fieldTexts, seed, r), settings));
            ++done;
        }
    };
    // At least one thread even when the core count reads 0. With 0 draws, that thread exits at
    // once.
    const int threadCount = std::max(1, std::min(replicates, int(std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(work);
    // The calling thread only reports and listens for a stop, so that a window stays alive.
    progress.setMaximum(replicates);
    while (done < replicates && !stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        progress.setPosition(done);
        if (progress.cancelRequested())
            stop = true;
    }
    for (std::thread &thread : threads)
        thread.join();
    // After a stop some slots were never filled, so the whole table is dropped.
    if (stop)
        return std::nullopt;
    progress.setPosition(replicates);

    StabilityTable table;
    table.replicates = replicates;
    table.seed = seed;
    table.documents = int32_t(fieldTexts.size());
    for (std::size_t c = 0; c < original.size(); ++c) {
        ClusterStability stability;
        stability.cluster = original[c].number;
        for (const DrawOutcome &outcome : outcomes) {
            // Shares become fractions below: for example, 37 re-formed draws out of 50 give 0.74.
            stability.reformedShare += outcome.bestJaccard[c] >= 0.5 ? 1 : 0;
            stability.meanJaccard += outcome.bestJaccard[c];
            stability.sameQuadrantShare += outcome.sameQuadrant[c] ? 1 : 0;
        }
        // With no draws every value stays 0 rather than being divided by zero.
        if (replicates > 0) {
            stability.reformedShare /= replicates;
            stability.meanJaccard /= replicates;
            stability.sameQuadrantShare /= replicates;
        }
        table.clusters.push_back(stability);
    }
    return table;
}

std::optional<StabilityTable> measureIndexationStability(const TProjet &project, const QString &corpusPath, const QString &field,
                                                         const ProcessSettings &settings, int replicates, quint64 seed,
                                                         ProgressSink &progress, QString *error)
{
    // On failure `error` is already set by the summary reader.
    const auto original = clusterSummaries(project, indexationName(corpusPath, field), error);
    if (!original)
        return std::nullopt;
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        *error = translateFormat(QStringLiteral("Le corpus %s est illisible."), corpusPath);
        return std::nullopt;
    }
    // The analysed text lives in the field named with the "index_" prefix.
    const int chosen = corpus.fieldIndex(QStringLiteral("index_") + field);
    if (chosen < 0) {
        *error = translateFormat(QStringLiteral("Le corpus %s n'a pas de champ %s."), corpusPath, QStringLiteral("index_") + field);
        return std::nullopt;
    }
    corpus.readOnlyFields({ chosen });
    std::vector<QString> fieldTexts;
    progress.status(translateText(QStringLiteral("Lecture du corpus")));
    while (corpus.nextDocument())
        fieldTexts.push_back(corpus.values()[chosen]);
    corpus.closeReader();
    // Any damage met while reading discards the whole run.
    if (!corpus.damageText().isEmpty()) {
        *error = corpus.damageText();
        return std::nullopt;
    }
    progress.status(translateFormat(QStringLiteral("Stabilité des clusters : %d tirages"), replicates));
    // Cleared so that a stop, which returns nothing, leaves an empty error as the header promises.
    error->clear();
    return measureStability(*original, fieldTexts, settings, replicates, seed, progress);
}

std::vector<int> thinlySupportedClusters(const std::vector<std::vector<int32_t>> &documentsPerCluster, int32_t *medianDocuments)
{
    std::vector<int32_t> counts;
    for (const auto &documents : documentsPerCluster)
        counts.push_back(int32_t(documents.size()));
    const int32_t median = integerMedian(counts);
    if (medianDocuments)
        *medianDocuments = median;
    std::vector<int> thin;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (int64_t(counts[k]) * 10 < median)
            thin.push_back(int(k) + 1);
    return thin;
}

QString stabilityFileName(const TProjet &project, const QString &indexation)
{
    return project.folderClustering + safeFileNameComponent(indexation + QStringLiteral(".stability"));
}

bool writeStabilityFile(const QString &fileName, const StabilityTable &table, QString *error)
{
    // The header has six tab-separated cells, which `readStabilityFile` requires exactly.
    QByteArray text = "draws\t" + QByteArray::number(table.replicates) + "\tseed\t" + QByteArray::number(table.seed)
                      + "\tdocuments\t" + QByteArray::number(table.documents) + '\n';
    for (const ClusterStability &cluster : table.clusters)
        text += QByteArray::number(cluster.cluster) + '\t' + QByteArray::number(cluster.reformedShare, 'f', 4) + '\t'
                + QByteArray::number(cluster.meanJaccard, 'f', 4) + '\t' + QByteArray::number(cluster.sameQuadrantShare, 'f', 4)
                + '\n';
    // The text goes through `writeFileAtomically`, with `error` set when that call fails.
    return writeFileAtomically(fileName, text, error);
}

std::optional<StabilityTable> readStabilityFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> header = lines.value(0).split('\t');
    // Anything without the exact six-cell "draws" header is treated as not a stability file.
    if (header.size() != 6 || header[0] != "draws")
        return std::nullopt;
    StabilityTable table;
    table.replicates = header[1].toInt();
    table.seed = header[3].toULongLong();
    table.documents = header[5].toInt();
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> cells = lines[k].split('\t');
        // Lines of any other shape, including the empty one after the final newline, are skipped.
        if (cells.size() != 4)
            continue;
        table.clusters.push_back({ cells[0].toInt(), cells[1].toDouble(), cells[2].toDouble(), cells[3].toDouble() });
    }
    return table;
}
