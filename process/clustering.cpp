/*
 * Groups descriptors into clusters from the pair table, then links each cluster to the other
 * clusters and to the descriptors outside them. PairAdjacency lists the pair positions of each
 * descriptor. LevelBuilder uses that list to form the clusters of a level and writes cluster
 * numbers into the comp fields of descriptors and pairs. In the searching modes aggregate builds
 * the levels, picks one with chooseLevel and builds it again, so the comp fields match the
 * clusters it returns. External links are filled last, because they read those comp fields.
 */
#include "process/clustering.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <thread>
#include <unordered_set>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "process/descendingquicksort.h"
#include "process/occurrences.h"

namespace {

// For every descriptor, the positions of its pairs in ascending order.
class PairAdjacency
{
public:
    // Builds the lists in two passes over the pairs, starting at position 1. The first pass counts
    // each descriptor's pairs one slot after it, and a running sum turns the counts into starts;
    // the second pass places the positions. With four descriptors and the pairs 1:(0,2) and
    // 2:(2,3), the counts [0,1,0,2,1] become the starts [0,1,1,3,4], and descriptor 2 gets {1,2}.
    // Positions are placed in pair order, so each range ascends.
    PairAdjacency(const Dictionary &dictionary, const PairTable &pairs)
        : m_starts(dictionary.size() + 1, 0)
    {
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            ++m_starts[pairs[p].nd1 + 1];
            ++m_starts[pairs[p].nd2 + 1];
        }
        for (std::size_t d = 1; d < m_starts.size(); ++d)
            m_starts[d] += m_starts[d - 1];
        m_positions.resize(m_starts.back());
        std::vector<int64_t> next(m_starts.begin(), m_starts.end() - 1);
        for (std::size_t p = 1; p < pairs.size(); ++p) {
            m_positions[next[pairs[p].nd1]++] = static_cast<int32_t>(p);
            m_positions[next[pairs[p].nd2]++] = static_cast<int32_t>(p);
        }
    }

    std::span<const int32_t> of(int32_t descriptor) const
    {
        return { m_positions.data() + m_starts[descriptor], static_cast<std::size_t>(m_starts[descriptor + 1] - m_starts[descriptor]) };
    }

private:
    std::vector<int64_t> m_starts;
    std::vector<int32_t> m_positions;
};

int32_t otherEnd(const TPaire &pair, int32_t end)
{
    return pair.nd1 == end ? pair.nd2 : pair.nd1;
}

// Forms the clusters of one level. Equivalent to rescanning the pairs from the first after
// every new cluster: a cluster only removes pairs, so the rescan would count less up to where
// the previous scan stopped and form nothing there; the scan resumes with the counters of the
// pairs that remain.
class LevelBuilder
{
public:
    LevelBuilder(Dictionary &dictionary, PairTable &pairs, const PairAdjacency &adjacency)
        : m_dictionary(dictionary), m_pairs(pairs), m_adjacency(adjacency), m_counters(dictionary.size(), 0)
    {
    }

    // Resets the comp fields that the previous build left behind. Cluster numbers keep counting
    // across thresholds, so a cluster's number is its index in the result plus one. Thresholds
    // fall from tmax, so centres that need more pairs form first.
    std::vector<TCluster> build(int32_t tmin, int32_t tmax)
    {
        for (TMot &descriptor : m_dictionary)
            descriptor.comp = -1;
        for (TPaire &pair : m_pairs)
            pair.comp = -1;
        std::vector<TCluster> clusters;
        for (int32_t t = tmax; t >= tmin; --t)
            scanAtThreshold(t, clusters);
        return clusters;
    }

private:
    // Clears the counters only for the descriptors raised in the last scan, so a scan costs the
    // number of pairs, not the size of the dictionary. Each free pair raises the counter of each
    // of its free ends, and the first end to reach t becomes a centre. The break stops that pair,
    // which formCluster has just given a comp, from also counting for its other end.
    void scanAtThreshold(int32_t t, std::vector<TCluster> &clusters)
    {
        for (int32_t descriptor : m_touched)
            m_counters[descriptor] = 0;
        m_touched.clear();
        const int32_t pairCount = static_cast<int32_t>(m_pairs.size()) - 1;
        for (int32_t p = 1; p <= pairCount; ++p) {
            const TPaire &pair = m_pairs[p];
            if (pair.comp >= 0)
                continue;
            for (int32_t end : { pair.nd1, pair.nd2 }) {
                if (m_dictionary[end].comp != -1)
                    continue;
                if (m_counters[end]++ == 0)
                    m_touched.push_back(end);
                if (m_counters[end] == t) {
                    clusters.push_back(formCluster(end, p, static_cast<int32_t>(clusters.size()) + 1));
                    break;
                }
            }
        }
    }

    // Partners join the centre through its pairs up to p, the pair that brought its count to t,
    // while the pair and the partner are free and slots remain. The second pass settles every free
    // pair of every member: a pair between two members becomes internal and takes this number, any
    // other becomes 0. After this no free pair touches a member, so a free pair always has two
    // free ends.
    TCluster formCluster(int32_t centre, int32_t p, int32_t number)
    {
        TCluster cluster;
        int32_t termCount = 0;
        cluster.terms[termCount++] = centre;
        m_dictionary[centre].comp = number;
        for (int32_t q : m_adjacency.of(centre)) {
            if (q > p)
                break;
            TPaire &pair = m_pairs[q];
            const int32_t partner = otherEnd(pair, centre);
            if (pair.comp < 0 && m_dictionary[partner].comp == -1 && termCount < kClusterSlots) {
                cluster.terms[termCount++] = partner;
                m_dictionary[partner].comp = number;
                pair.comp = number;
            }
        }
        cluster.termCount = termCount;

        // Each internal pair is met from both of its ends; keeping it only from its nd1 end lists
        // it once.
        std::vector<int32_t> internal;
        for (int32_t slot = 0; slot < termCount; ++slot) {
            const int32_t term = cluster.terms[slot];
            for (int32_t q : m_adjacency.of(term)) {
                TPaire &pair = m_pairs[q];
                const int32_t other = otherEnd(pair, term);
                if (pair.comp < 0) {
                    if (m_dictionary[other].comp == number) {
                        pair.comp = number;
                    } else {
                        pair.comp = 0;
                        // The pair no longer counts for its free end in the scan so far.
                        if (q < p)
                            --m_counters[other];
                    }
                }
                if (pair.comp == number && pair.nd1 == term)
                    internal.push_back(q);
            }
        }
        std::sort(internal.begin(), internal.end());
        for (int32_t q : internal) {
            const TPaire &pair = m_pairs[q];
            cluster.internalLinks.push_back({ pair.nd1, pair.nd2, pair.eij });
            cluster.sumInternalEij += pair.eij;
            cluster.minInternalEij = std::min(cluster.minInternalEij, pair.eij);
        }
        cluster.internalLinkCount = static_cast<int32_t>(cluster.internalLinks.size());
        // The centre alone makes termCount at least 1.
        cluster.density = cluster.sumInternalEij / cluster.termCount;
        return cluster;
    }

    Dictionary &m_dictionary;
    PairTable &m_pairs;
    const PairAdjacency &m_adjacency;
    std::vector<int32_t> m_counters;
    std::vector<int32_t> m_touched;
};

struct Thresholds
{
    int32_t tmin = 0;
    int32_t tmax = 0;
};

// Semi with mindesc 5 at level 6 gives {4, 6}. Expert ignores the level, so mindesc 5 with maxdesc
// 5 gives {4, 4}, which aggregate rejects. From level 19 on, tmax stays at kHighestThreshold.
Thresholds thresholdsOfLevel(const AggregationSettings &settings, int32_t level)
{
    switch (settings.mode) {
    case ProcessMode::Auto:
        return { 3, std::min(level, kHighestThreshold) };
    case ProcessMode::Semi:
        return { settings.mindesc - 1, std::min(level, kHighestThreshold) };
    case ProcessMode::Expert:
        break;
    }
    return { settings.mindesc - 1, std::min(settings.maxdesc - 1, kHighestThreshold) };
}

// Keys each outgoing pair by the comp of its far end, which is another cluster's number or 0 for a
// descriptor marked by externalLinksWith. It writes only this cluster, which is what lets two
// threads share the clusters.
void fillExternalLinks(TCluster &cluster, int32_t number, int32_t clusterCount, const Dictionary &dictionary,
                       const PairTable &pairs, const PairAdjacency &adjacency)
{
    struct Candidate { int32_t target; int32_t position; int32_t inside; int32_t outside; };
    std::vector<Candidate> candidates;
    for (int32_t slot = 0; slot < cluster.termCount; ++slot) {
        const int32_t term = cluster.terms[slot];
        for (int32_t q : adjacency.of(term)) {
            const TPaire &pair = pairs[q];
            if (pair.comp < 0 || pair.comp == number)
                continue;
            const int32_t other = otherEnd(pair, term);
            const int32_t target = dictionary[other].comp;
            if (target < 0 || target == number || target > clusterCount)
                continue;
            candidates.push_back({ target, q, term, other });
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.target != b.target ? a.target < b.target : a.position < b.position;
    });

    std::unordered_set<int32_t> seenOutside;
    std::size_t next = 0;
    while (next < candidates.size()) {
        const int32_t target = candidates[next].target;
        int64_t strongSum = 0;
        int64_t weakSum = 0;
        bool weak = false;
        for (; next < candidates.size() && candidates[next].target == target; ++next) {
            const Candidate &link = candidates[next];
            const int32_t eij = pairs[link.position].eij;
            // Within one target, taken in pair order, every link from the first one below the
            // weakest internal eij onward is weak.
            if (!weak && eij < cluster.minInternalEij)
                weak = true;
            int32_t value = eij;
            // An outside descriptor linked to several members adds its eij only once; its later
            // links carry 0.
            if (target == 0 && !seenOutside.insert(link.outside).second)
                value = 0;
            cluster.externalLinks.push_back({ link.inside, link.outside, value, uint8_t(weak ? 0 : 1), target });
            (weak ? weakSum : strongSum) += value;
        }
        if (target < kLinkSumSlots) {
            cluster.strongSums[target] = static_cast<int32_t>(strongSum);
            cluster.weakSums[target] = static_cast<int32_t>(weakSum);
        }
    }

    descendingQuickSort(cluster.externalLinks, [](const TLienExt &link) { return link.value; });
    long double squares = 0;
    for (const TLienExt &link : cluster.externalLinks)
        squares += static_cast<long double>(link.value) * link.value;
    // Centrality is the norm of the link values, rounded half to even: values 3 and 4 give
    // sqrt(25) = 5.
    cluster.centrality = static_cast<int32_t>(roundHalfEven(std::sqrt(squares)));
}

// The marking pass must run first: fillExternalLinks takes the descriptors given comp 0 here as
// target 0 and skips those still at -1.
void externalLinksWith(std::vector<TCluster> &clusters, Dictionary &dictionary, const PairTable &pairs,
                       const PairAdjacency &adjacency)
{
    for (std::size_t p = 1; p < pairs.size(); ++p) {
        if (pairs[p].comp != 0)
            continue;
        for (int32_t end : { pairs[p].nd1, pairs[p].nd2 })
            if (dictionary[end].comp == -1)
                dictionary[end].comp = 0;
    }
    // A cluster's links are filled from what no other cluster's filling writes: the clusters
    // are taken one by one by two threads as they come free.
    const int32_t clusterCount = static_cast<int32_t>(clusters.size());
    std::atomic<int32_t> next { 0 };
    auto work = [&] {
        for (int32_t a; (a = next.fetch_add(1)) < clusterCount;)
            fillExternalLinks(clusters[a], a + 1, clusterCount, dictionary, pairs, adjacency);
    };
    // A jthread joins when it leaves scope, so every cluster is filled before the function
    // returns. With 16 clusters or fewer, or a single hardware thread, the caller fills them all.
    // Cluster a is number a + 1, as LevelBuilder numbered it.
    std::jthread helper;
    if (clusterCount > 16 && std::thread::hardware_concurrency() > 1)
        helper = std::jthread(work);
    work();
}

} // namespace

// With first set to 4, the counts 10, 8, 8 at levels 4 to 6 give 5, and the counts 10, 8, 9 give
// 6.
int32_t chooseLevel(const std::array<int32_t, 21> &clustersPerLevel, int32_t first)
{
    for (int32_t k = first + 1; k <= kHighestLevel; ++k) {
        if (clustersPerLevel[k] == clustersPerLevel[k - 1])
            return k - 1;
        if (clustersPerLevel[k] > clustersPerLevel[k - 1])
            return k;
    }
    return 0;
}

void computeExternalLinks(std::vector<TCluster> &clusters, Dictionary &dictionary, const PairTable &pairs)
{
    const PairAdjacency adjacency(dictionary, pairs);
    externalLinksWith(clusters, dictionary, pairs, adjacency);
}

// The searching modes count every level up to kHighestLevel, choose one and loop back. The
// builder's comp fields then belong to the last level built, so the chosen level is built again
// before its external links are filled. Expert mode builds once and returns.
AggregationResult aggregate(Dictionary &dictionary, PairTable &pairs, const AggregationSettings &settings,
                            ProgressSink &progress, UserMessages &messages)
{
    AggregationResult result;
    const PairAdjacency adjacency(dictionary, pairs);
    LevelBuilder builder(dictionary, pairs, adjacency);
    const bool searching = settings.mode != ProcessMode::Expert;
    // "semi" starts at the first level whose tmax exceeds tmin, so every minimum size works.
    const int32_t firstLevel = settings.mode == ProcessMode::Semi ? std::max(4, settings.mindesc) : 4;
    bool chosen = false;
    int32_t level = firstLevel - 1;
    for (;;) {
        ++level;
        const Thresholds thresholds = thresholdsOfLevel(settings, level);
        // Reached with Expert settings whose maxdesc does not exceed mindesc, or with a mindesc of
        // 20 or more, since tmax never passes 19.
        if (thresholds.tmax <= thresholds.tmin) {
            // The bare comparison says nothing a user can act on: what to change follows it.
            messages.message(UserMessages::Kind::Information,
                             translateText(QStringLiteral("min >= max")) + u'\n'
                                 + translateText(QStringLiteral("Le nombre maximal de termes par cluster doit dépasser le nombre minimal.")));
            result.code = -1;
            return result;
        }
        // Only level 20 can repeat, since tmax stays at 19 from level 19 on; its count is copied
        // without a rebuild.
        const bool repeatsPrevious = searching && !chosen && level > firstLevel
                                     && thresholds.tmax == thresholdsOfLevel(settings, level - 1).tmax;
        if (repeatsPrevious) {
            // Same thresholds as the level before: the same clusters.
            result.clustersPerLevel[level] = result.clustersPerLevel[level - 1];
        } else {
            result.clusters = builder.build(thresholds.tmin, thresholds.tmax);
            if (searching)
                result.clustersPerLevel[level] = static_cast<int32_t>(result.clusters.size());
        }
        if (searching && !chosen && level < kHighestLevel)
            continue;
        if (!searching || chosen) {
            result.chosenLevel = level;
            result.sizeMin = thresholds.tmin + 1;
            // A cluster holds the centre plus at most tmax partners, capped at the number of
            // slots.
            result.sizeMax = searching ? std::min(level + 1, kClusterSlots) : settings.maxdesc;
            externalLinksWith(result.clusters, dictionary, pairs, adjacency);
            return result;
        }
        int32_t choice = chooseLevel(result.clustersPerLevel, firstLevel);
        if (choice == 0) {
            messages.message(UserMessages::Kind::Information,
                             translateText(QStringLiteral("La détermination automatique ne donne pas un résultat satisfaisant")));
            choice = kHighestLevel;
        }
        chosen = true;
        // Set one below the choice because the loop raises the level first; with chosen set, the
        // next pass rebuilds that level and returns.
        level = choice - 1;
        progress.status(translateText(QStringLiteral("Agrégation des clusters...")));
    }
}
