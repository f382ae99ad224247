// Aggregation of the retained descriptors into clusters, level by level, and the external
// links of every cluster. Works on the dictionary and the sorted pair table of the run and
// leaves in their `comp` fields the values that are stored.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "process/cowordtypes.h"

class ProgressSink;
class UserMessages;

struct AggregationSettings
{
    ProcessMode mode = ProcessMode::Auto;
    int32_t mindesc = 3;
    int32_t maxdesc = 10;
};

struct AggregationResult
{
    int code = 0;                       // 0, or -1 after "min >= max"
    std::vector<TCluster> clusters;     // with their external links
    int32_t sizeMin = 0;                // "taille min"
    int32_t sizeMax = 0;                // "taille max"
    std::array<int32_t, 21> clustersPerLevel {};   // modes "auto" and "semi", levels 4..20
    int32_t chosenLevel = 0;
};

// No cluster may exceed the 20 slots of a cluster: thresholds stop at 19.
constexpr int32_t kHighestThreshold = kClusterSlots - 1;
constexpr int32_t kHighestLevel = 20;

// Builds the levels, chooses one (modes "auto" and "semi"), forms its clusters and their
// external links. Messages: "min >= max", and the status "Agrégation des clusters...".
AggregationResult aggregate(Dictionary &dictionary, PairTable &pairs, const AggregationSettings &settings,
                            ProgressSink &progress, UserMessages &messages);

// The level chosen from the cluster counts of levels first..20: the first k after `first`
// where the count stops falling gives k - 1 (equal) or k (rising); 0 when it falls throughout.
int32_t chooseLevel(const std::array<int32_t, 21> &clustersPerLevel, int32_t first);

// Marks the outside descriptors linked to a cluster (comp 0) and fills every cluster's
// external links, link sums and centrality.
void computeExternalLinks(std::vector<TCluster> &clusters, Dictionary &dictionary, const PairTable &pairs);
