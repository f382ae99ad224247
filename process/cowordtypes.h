// The records shared by every stage of a co-word analysis run: descriptors, pairs, clusters.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One entry of the dictionary. Position 0 of a dictionary is an empty entry.
struct TMot
{
    QString mot;       // the descriptor text with its closing ";", at most 80 characters
    int32_t freq = 0;  // occurrences in the whole field
    int32_t comp = 0;  // cluster number, 0 linked to a cluster, -1 untouched (set by clustering)
};

// One co-word pair. Position 0 of a pair table is all zero.
struct TPaire
{
    int32_t nd1 = 0;   // lower descriptor number
    int32_t nd2 = 0;   // higher descriptor number
    int32_t cooc = 0;
    int32_t eij = 0;
    int32_t comp = 0;
};

using Dictionary = std::vector<TMot>;     // 1-based
using PairTable = std::vector<TPaire>;    // 1-based

enum class ProcessMode { Auto = 0, Semi = 1, Expert = 2 };

struct TLienInterne
{
    int32_t nd1 = 0;
    int32_t nd2 = 0;
    int32_t eij = 0;
    bool operator==(const TLienInterne &) const = default;
};

struct TLienExt
{
    int32_t inside = 0;    // descriptor of the cluster
    int32_t outside = 0;   // descriptor outside it
    int32_t value = 0;
    uint8_t strong = 0;    // 1 strong, 0 weak
    int32_t target = 0;    // cluster number of the outside end, 0 for the unclustered descriptors
    bool operator==(const TLienExt &) const = default;
};

constexpr int kClusterSlots = 20;
constexpr int kLinkSumSlots = 21;

struct TCluster
{
    std::array<int32_t, kClusterSlots> terms {};  // slot 0 is the centre
    int32_t minInternalEij = 32000;
    int32_t sumInternalEij = 0;
    int32_t termCount = 0;
    int32_t internalLinkCount = 0;
    int32_t density = 0;
    int32_t centrality = 0;
    std::vector<TLienInterne> internalLinks;
    std::vector<TLienExt> externalLinks;
    std::array<int32_t, kLinkSumSlots> strongSums {};
    std::array<int32_t, kLinkSumSlots> weakSums {};
    bool operator==(const TCluster &) const = default;
};
