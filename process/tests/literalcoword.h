// A word-for-word model of the dictionary, pair and clustering procedures: a dense
// triangular matrix, a full rescan of the pairs after every cluster, and the external links
// computed target by target over the whole pair table. Slow on purpose; the engine's fast paths
// are compared with it.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "process/clustering.h"
#include "process/cowordtypes.h"
#include "process/descendingheapsort.h"
#include "process/descendingquicksort.h"
#include "process/occurrences.h"

namespace literal {

inline int32_t findDescriptor(const Dictionary &dictionary, const QString &text)
{
    // A linear search from position 1; an unknown text returns 0, the placeholder slot, which no
    // pair loop ever tests.
    for (std::size_t position = 1; position < dictionary.size(); ++position)
        if (dictionary[position].mot == text)
            return static_cast<int32_t>(position);
    return 0;
}

inline QStringList occurrencesOf(const QString &field)
{
    QStringList pieces;
    // Each occurrence is stored as its descriptor key, so keys are compared, not raw texts.
    forEachOccurrence(field, [&](QStringView occurrence) { pieces << descriptorKey(occurrence); });
    return pieces;
}

inline Dictionary buildDictionary(const QStringList &fields)
{
    QStringList all;
    for (const QString &field : fields)
        all << occurrencesOf(field);
    std::vector<std::pair<QString, int32_t>> entries;
    for (const QString &occurrence : all) {
        // Counts are gathered in the order of first occurrence by linear search; only the heap
        // sort below sets the final order, by decreasing frequency.
        auto found = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == occurrence; });
        if (found != entries.end())
            ++found->second;
        else
            entries.emplace_back(occurrence, 1);
    }
    Dictionary dictionary(1);
    for (const auto &[text, count] : entries)
        dictionary.push_back({ text, count, 0 });
    descendingHeapSort(dictionary, [](const TMot &m) { return m.freq; });
    return dictionary;
}

inline PairTable buildPairs(const Dictionary &dictionary, const QStringList &fields, int32_t minoc, int32_t mincooc)
{
    std::vector<std::vector<int32_t>> lists;
    for (const QString &field : fields) {
        std::vector<int32_t> numbers;
        for (const QString &occurrence : occurrencesOf(field))
            numbers.push_back(findDescriptor(dictionary, occurrence));
        lists.push_back(numbers);
    }
    int32_t s = 0;
    // Because the dictionary is in decreasing frequency, s counts the leading descriptors with at
    // least minoc occurrences: with frequencies 30, 25, 20 and minoc 22, s is 2. Only descriptors
    // 1 to s enter the matrix.
    while (s + 1 < int32_t(dictionary.size()) && dictionary[s + 1].freq >= minoc)
        ++s;
    struct Cell { int32_t cooc = 0; int32_t eij = 0; };
    // Rows are resized to j, so index 0 of each row is never used.
    std::vector<std::vector<Cell>> matrix(s + 1);   // row j holds cells i = 1..j-1
    for (int32_t j = 1; j <= s; ++j)
        matrix[j].resize(j);
    for (const auto &numbers : lists) {
        // Membership is tested, not counted, so a document adds at most 1 to a pair's
        // co-occurrence even if it repeats a descriptor.
        auto occurs = [&](int32_t d) { return std::find(numbers.begin(), numbers.end(), d) != numbers.end(); };
        for (int32_t i = 1; i <= s - 1; ++i) {
            if (!occurs(i))
                continue;
            for (int32_t j = i + 1; j <= s; ++j)
                if (occurs(j))
                    ++matrix[j][i].cooc;
        }
    }
    for (int32_t j = 2; j <= s; ++j)
        for (int32_t i = 1; i < j; ++i)
            if (matrix[j][i].cooc >= mincooc)
                matrix[j][i].eij = associationCoefficient(matrix[j][i].cooc, dictionary[i].freq, dictionary[j].freq);
    PairTable pairs(1);
    for (int32_t i = 1; i <= s - 1; ++i)
        for (int32_t j = i + 1; j <= s; ++j)
            if (matrix[j][i].eij != 0)
                pairs.push_back({ i, j, matrix[j][i].cooc, matrix[j][i].eij, 0 });
    descendingHeapSort(pairs, [](const TPaire &p) { return p.eij; });
    return pairs;
}

// c is the term that starts the cluster, p the last pair scanned and k the cluster number. Pairs 1
// to p touching c bring in each partner that is still free, and those pairs become internal.
inline TCluster formCluster(Dictionary &dictionary, PairTable &pairs, int32_t c, int32_t p, int32_t k)
{
    TCluster cluster;
    int32_t n = 0;
    dictionary[c].comp = k;
    cluster.terms[n++] = c;
    for (int32_t q = 1; q <= p; ++q) {
        TPaire &pair = pairs[q];
        if (pair.comp >= 0 || (pair.nd1 != c && pair.nd2 != c))
            continue;
        const int32_t other = pair.nd1 == c ? pair.nd2 : pair.nd1;
        if (dictionary[other].comp == -1) {
            cluster.terms[n++] = other;
            dictionary[other].comp = k;
            pair.comp = k;
        }
    }
    cluster.termCount = n;
    auto isTerm = [&](int32_t d) { return std::find(cluster.terms.begin(), cluster.terms.begin() + n, d) != cluster.terms.begin() + n; };
    // Second pass over the whole table: a still-free pair with both ends in the cluster becomes
    // internal (k), and one with a single end becomes external (0).
    for (std::size_t q = 1; q < pairs.size(); ++q) {
        TPaire &pair = pairs[q];
        if (pair.comp >= 0)
            continue;
        if (isTerm(pair.nd1) && isTerm(pair.nd2))
            pair.comp = k;
        else if (isTerm(pair.nd1) || isTerm(pair.nd2))
            pair.comp = 0;
    }
    for (std::size_t q = 1; q < pairs.size(); ++q) {
        if (pairs[q].comp != k)
            continue;
        cluster.internalLinks.push_back({ pairs[q].nd1, pairs[q].nd2, pairs[q].eij });
        ++cluster.internalLinkCount;
        cluster.sumInternalEij += pairs[q].eij;
        cluster.minInternalEij = std::min(cluster.minInternalEij, pairs[q].eij);
    }
    // Integer division: internal eij summing to 1800 over 3 terms gives a density of 600.
    cluster.density = cluster.sumInternalEij / n;
    return cluster;
}

inline std::vector<TCluster> buildLevel(Dictionary &dictionary, PairTable &pairs, int32_t tmin, int32_t tmax)
{
    for (auto &d : dictionary) d.comp = -1;
    for (auto &p : pairs) p.comp = -1;
    std::vector<TCluster> clusters;
    int32_t t = tmax;
    // Pairs are scanned in decreasing eij while counting, for each free end term, how many
    // unassigned pairs it has met; the first term to reach t forms a cluster from the pairs up to
    // there. The scan then restarts at the same t with fresh counters, and t drops only when no
    // term reaches it, ending below tmin.
    for (;;) {
        bool formed = false;
        std::vector<std::pair<int32_t, int32_t>> counters;
        for (std::size_t p = 1; p < pairs.size() && !formed; ++p) {
            if (pairs[p].comp >= 0)
                continue;
            for (int32_t end : { pairs[p].nd1, pairs[p].nd2 }) {
                if (dictionary[end].comp != -1)
                    continue;
                auto found = std::find_if(counters.begin(), counters.end(), [&](auto &c) { return c.first == end; });
                if (found == counters.end()) {
                    counters.emplace_back(end, 0);
                    found = counters.end() - 1;
                }
                if (++found->second == t) {
                    // Clusters are numbered from 1, because comp 0 means external and -1 means
                    // free.
                    clusters.push_back(formCluster(dictionary, pairs, end, int32_t(p), int32_t(clusters.size()) + 1));
                    formed = true;
                    break;
                }
            }
        }
        if (formed)
            continue;
        --t;
        if (t < tmin)
            return clusters;
    }
}

inline void externalLinks(std::vector<TCluster> &clusters, Dictionary &dictionary, const PairTable &pairs)
{
    // Free terms touched by an external pair are set to 0, so cluster 0 gathers the outside terms
    // that belong to no cluster.
    for (std::size_t p = 1; p < pairs.size(); ++p)
        if (pairs[p].comp == 0)
            for (int32_t end : { pairs[p].nd1, pairs[p].nd2 })
                if (dictionary[end].comp == -1)
                    dictionary[end].comp = 0;
    const int32_t K = int32_t(clusters.size());
    for (int32_t a = 1; a <= K; ++a) {
        TCluster &A = clusters[a - 1];
        std::vector<int32_t> seen;
        for (int32_t k = 0; k <= K; ++k) {
            if (k == a)
                continue;
            int32_t strong = 0, weak = 0;
            bool weakMode = false;
            for (std::size_t p = 1; p < pairs.size(); ++p) {
                const TPaire &pair = pairs[p];
                // Only external pairs and pairs internal to another cluster are links leaving
                // cluster a.
                if (!(pair.comp == 0 || (pair.comp > 0 && pair.comp != a)))
                    continue;
                int32_t inside, outside;
                if (dictionary[pair.nd1].comp == a && dictionary[pair.nd2].comp == k) {
                    inside = pair.nd1; outside = pair.nd2;
                } else if (dictionary[pair.nd2].comp == a && dictionary[pair.nd1].comp == k) {
                    inside = pair.nd2; outside = pair.nd1;
                } else {
                    continue;
                }
                // The pairs come in decreasing eij, so once one falls below the cluster's weakest
                // internal link, every later link toward this k is weak as well.
                if (!weakMode && pair.eij < A.minInternalEij)
                    weakMode = true;
                int32_t value = pair.eij;
                // Toward cluster 0, an outside term already linked keeps its link with value 0, so
                // its eij is counted once.
                if (k == 0) {
                    if (std::find(seen.begin(), seen.end(), outside) != seen.end())
                        value = 0;
                    else
                        seen.push_back(outside);
                }
                A.externalLinks.push_back({ inside, outside, value, uint8_t(weakMode ? 0 : 1), k });
                (weakMode ? weak : strong) += value;
            }
            // Only k up to 20 has a slot for its sums.
            if (k <= 20) {
                A.strongSums[k] = strong;
                A.weakSums[k] = weak;
            }
        }
        descendingQuickSort(A.externalLinks, [](const TLienExt &l) { return l.value; });
        long double squares = 0;
        for (const auto &l : A.externalLinks)
            squares += (long double)l.value * l.value;
        // The centrality is the root of the sum of squared link values, rounded half-even: values
        // 500, 200 and 20 give √290400 ≈ 538.9, so 539.
        A.centrality = int32_t(roundHalfEven(std::sqrt(squares)));
    }
}

struct Aggregation { int code = 0; std::vector<TCluster> clusters; int32_t sizeMin = 0, sizeMax = 0; };

inline Aggregation aggregate(Dictionary &dictionary, PairTable &pairs, const AggregationSettings &s)
{
    Aggregation result;
    int32_t hist[21] = {};
    const bool searching = s.mode != ProcessMode::Expert;
    // Expert builds one level from mindesc and maxdesc. The other modes build every level L from
    // first up to 20, record how many clusters each gives, then rebuild the chosen level.
    const int32_t first = s.mode == ProcessMode::Semi ? std::max(4, s.mindesc) : 4;
    int32_t L = first - 1;
    bool chosen = false;
    for (;;) {
        ++L;
        int32_t tmin = s.mode == ProcessMode::Auto ? 3 : s.mindesc - 1;
        int32_t tmax = s.mode == ProcessMode::Expert ? s.maxdesc - 1 : std::min(L, 19);
        // When tmax is not above tmin, the result has code -1 and no clusters; in Expert, maxdesc
        // 5 with mindesc 6 gives tmax 4 against tmin 5.
        if (tmax <= tmin) {
            result.code = -1;
            return result;
        }
        result.clusters = buildLevel(dictionary, pairs, tmin, tmax);
        if (searching)
            hist[L] = int32_t(result.clusters.size());
        if (searching && !chosen && L < 20)
            continue;
        if (!searching || chosen) {
            result.sizeMin = tmin + 1;
            result.sizeMax = searching ? std::min(L + 1, 20) : s.maxdesc;
            externalLinks(result.clusters, dictionary, pairs);
            return result;
        }
        // The chosen level is the one before the first level that repeats its predecessor's count,
        // or else the first level that rises above it, and 20 if neither occurs. With counts 5, 4,
        // 4 at levels 4, 5 and 6, level 6 repeats level 5, so level 5 is chosen.
        int32_t choice = 20;
        for (int32_t k = first + 1; k <= 20; ++k) {
            if (hist[k] == hist[k - 1]) { choice = k - 1; break; }
            if (hist[k] > hist[k - 1]) { choice = k; break; }
        }
        chosen = true;
        // The loop increments L first, so the next pass rebuilds level choice; since chosen is now
        // set, that pass adds the external links and returns.
        L = choice - 1;
    }
}

} // namespace literal
