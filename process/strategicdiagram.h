// The strategic diagram (medians of centrality and density, the quadrant of every cluster)
// and the attraction power of every descriptor met in the documents towards the four quadrants.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "process/clusteringstore.h"
#include "process/clustersfile.h"
#include "process/cowordtypes.h"

// The median of integer values; for an even count the integer mean of the two middle values.
int32_t integerMedian(std::vector<int32_t> values);

struct StrategicDiagram
{
    int32_t medianCentrality = 0;
    int32_t medianDensity = 0;
    std::vector<int> quadrants;   // per cluster, in cluster order
};

int quadrantOf(int32_t centrality, int32_t density, int32_t medianCentrality, int32_t medianDensity);
StrategicDiagram placeClusters(const std::vector<TCluster> &clusters);

struct AttractionRecord
{
    int32_t descriptor = 0;
    bool isTerm = false;
    std::array<int32_t, 4> fq {};
    std::array<int32_t, 4> dq {};
    int32_t frqdic = 0;
    std::array<long double, 4> pq {};
    long double pm = 0;
    int quadrant = 0;
};

struct AttractionResult
{
    std::vector<AttractionRecord> records;       // 1-based, by decreasing pm
    float norm = 0;
    long double threshold = 0;
    std::vector<int32_t> noisyDocuments;          // 1-based document numbers
    std::vector<int32_t> descriptorsOutsideQuadrants;
    bool someQuadrantEmpty = false;
    bool unknownOccurrence = false;               // a 0 in an image
};

// `documentsOfClusters` holds the documents of clusters 1, 2, ...; those from the first cluster
// without documents on are not used. Every document 1..images.count() is examined.
AttractionResult computeAttraction(const Dictionary &dictionary, const std::vector<TCluster> &clusters,
                                   const StrategicDiagram &diagram,
                                   const std::vector<std::vector<int32_t>> &documentsOfClusters,
                                   const DocumentImages &images);

std::vector<TrendRow> trendRows(const AttractionResult &result, const Dictionary &dictionary);
