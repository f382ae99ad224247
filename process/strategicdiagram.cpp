/*
 * Places clusters on the strategic diagram by comparing each cluster's centrality and density with
 * their medians, then scores each descriptor met in the documents by how strongly it draws towards
 * each quadrant. computeAttraction counts, per document, the used clusters of each quadrant that
 * hold it. It adds those counts to each descriptor of the document's image (fq) and counts image
 * entries touching each quadrant (dq), then combines both into pq and their mean pm. The records
 * sit in a table indexed by descriptor number.
 */
#include "process/strategicdiagram.h"

#include <algorithm>
#include <cmath>

#include "process/descendingheapsort.h"
#include "process/occurrences.h"

int32_t integerMedian(std::vector<int32_t> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t k = values.size();
    if (k % 2 == 1)
        return values[k / 2];
    // The sum is taken in 64 bits so two large values cannot overflow; the division truncates,
    // e.g. 3 and 6 give 4.
    return static_cast<int32_t>((static_cast<int64_t>(values[k / 2 - 1]) + values[k / 2]) / 2);
}

int quadrantOf(int32_t c, int32_t d, int32_t mc, int32_t md)
{
    // Ties are split by the tests below, e.g. with medians (5,5): (5,6) gives 1, (4,5) gives 2,
    // (6,5) gives 3, and (5,4) fails every test and gives 4.
    if (c == mc && d == md)
        return 4;
    if (c >= mc && d > md)
        return 1;
    if (c < mc && d >= md)
        return 2;
    if (c > mc && d <= md)
        return 3;
    return 4;
}

StrategicDiagram placeClusters(const std::vector<TCluster> &clusters)
{
    StrategicDiagram diagram;
    std::vector<int32_t> centralities;
    std::vector<int32_t> densities;
    for (const TCluster &cluster : clusters) {
        centralities.push_back(cluster.centrality);
        densities.push_back(cluster.density);
    }
    diagram.medianCentrality = integerMedian(centralities);
    diagram.medianDensity = integerMedian(densities);
    for (const TCluster &cluster : clusters)
        diagram.quadrants.push_back(quadrantOf(cluster.centrality, cluster.density, diagram.medianCentrality, diagram.medianDensity));
    return diagram;
}

namespace {

class RecordTable
{
public:
    // Slot 0 of m_records is a dummy, so a 0 in m_indexOf means no record yet; records follow in
    // first-seen order.
    RecordTable(const Dictionary &dictionary) : m_dictionary(dictionary), m_indexOf(dictionary.size(), 0), m_records(1) {}

    AttractionRecord &of(int32_t descriptor)
    {
        int32_t &index = m_indexOf[descriptor];
        if (index == 0) {
            index = static_cast<int32_t>(m_records.size());
            AttractionRecord record;
            record.descriptor = descriptor;
            record.frqdic = m_dictionary[descriptor].freq;
            m_records.push_back(record);
        }
        return m_records[index];
    }
    AttractionRecord *find(int32_t descriptor)
    {
        // Null both for numbers outside 1..dictionary size-1 and for known descriptors that have
        // no record yet.
        const int32_t index = descriptor > 0 && descriptor < int32_t(m_indexOf.size()) ? m_indexOf[descriptor] : 0;
        return index ? &m_records[index] : nullptr;
    }
    // Only checks the range: descriptor 0 and numbers past the dictionary are refused.
    bool knows(int32_t descriptor) const { return descriptor > 0 && descriptor < int32_t(m_indexOf.size()); }
    std::vector<AttractionRecord> &records() { return m_records; }

private:
    const Dictionary &m_dictionary;
    std::vector<int32_t> m_indexOf;
    std::vector<AttractionRecord> m_records;
};

} // namespace

AttractionResult computeAttraction(const Dictionary &dictionary, const std::vector<TCluster> &clusters,
                                   const StrategicDiagram &diagram,
                                   const std::vector<std::vector<int32_t>> &documentsOfClusters,
                                   const DocumentImages &images)
{
    AttractionResult result;
    RecordTable table(dictionary);
    const int32_t documentCount = images.count();
    // One row of four quadrant counts per 1-based document; row 0 stays unused.
    std::vector<std::array<int32_t, 4>> quadrantCounts(documentCount + 1, std::array<int32_t, 4> {});

    // Clusters 1, 2, ... up to the first one without documents.
    for (std::size_t k = 0; k < documentsOfClusters.size() && k < clusters.size(); ++k) {
        if (documentsOfClusters[k].empty())
            break;
        const int q = diagram.quadrants[k];
        for (int32_t d : documentsOfClusters[k]) {
            if (d < 1)
                continue;
            // The table grows for a document number past the images, but the loops below stop at
            // documentCount and never read such rows.
            if (d >= int32_t(quadrantCounts.size()))
                quadrantCounts.resize(d + 1, std::array<int32_t, 4> {});
            // Quadrants 1..4 are stored at 0..3; e.g. a document in two clusters of quadrant 1 and
            // one of quadrant 3 gets {2,0,1,0}.
            ++quadrantCounts[d][q - 1];
        }
        const TCluster &cluster = clusters[k];
        // Cluster terms get a record even when no document holds them, and keep the quadrant of
        // the last used cluster that lists them.
        for (int32_t slot = 0; slot < cluster.termCount && slot < kClusterSlots; ++slot) {
            if (!table.knows(cluster.terms[slot]))
                continue;
            AttractionRecord &record = table.of(cluster.terms[slot]);
            record.isTerm = true;
            record.quadrant = q;
        }
    }

    for (int32_t d = 1; d <= documentCount; ++d) {
        const auto &counts = quadrantCounts[d];
        if (counts == std::array<int32_t, 4> {})
            result.noisyDocuments.push_back(d);
    }

    for (int32_t d = 1; d <= documentCount; ++d) {
        const auto &counts = quadrantCounts[d];
        // Each entry of the image adds the document's four counts, so a descriptor listed twice in
        // one image adds them twice.
        for (uint16_t number : images.of(d - 1)) {
            if (!table.knows(number))
                continue;   // a 0 (text not in the dictionary) gets no record
            AttractionRecord &record = table.of(number);
            for (int q = 0; q < 4; ++q)
                record.fq[q] += counts[q];
        }
    }

    std::vector<AttractionRecord> &records = table.records();
    for (std::size_t r = 1; r < records.size(); ++r) {
        const AttractionRecord &record = records[r];
        // A descriptor whose text contains "xxxx_" is never listed as outside the quadrants.
        if (record.fq[0] + record.fq[1] + record.fq[2] + record.fq[3] == 0
            && !dictionary[record.descriptor].mot.contains(QStringLiteral("xxxx_")))
            result.descriptorsOutsideQuadrants.push_back(record.descriptor);
    }

    std::array<int32_t, 4> largest {};
    for (std::size_t r = 1; r < records.size(); ++r)
        for (int q = 0; q < 4; ++q)
            largest[q] = std::max(largest[q], records[r].fq[q]);
    // largest holds the highest fq per quadrant over all records; a 0 means no record reaches that
    // quadrant.
    result.someQuadrantEmpty = std::find(largest.begin(), largest.end(), 0) != largest.end();

    for (int32_t d = 1; d <= documentCount; ++d) {
        const auto &counts = quadrantCounts[d];
        for (uint16_t number : images.of(d - 1)) {
            // Unlike the loop above, an entry with no record, such as 0, is only flagged here.
            AttractionRecord *record = table.find(number);
            if (!record) {
                result.unknownOccurrence = true;
                continue;
            }
            for (int q = 0; q < 4; ++q)
                if (counts[q] != 0)
                    ++record->dq[q];
        }
    }

    long double squares = 0;
    for (std::size_t r = 1; r < records.size(); ++r) {
        AttractionRecord &record = records[r];
        const long double fqSum = static_cast<long double>(record.fq[0]) + record.fq[1] + record.fq[2] + record.fq[3];
        for (int q = 0; q < 4; ++q) {
            if (largest[q] == 0 || record.fq[q] == 0) {
                record.pq[q] = 0;
                continue;
            }
            const long double share = static_cast<long double>(record.fq[q]) / largest[q];
            // E.g. fq 3 with largest 6, dq 2, frqdic 4 and fq sum 5: share 0.5, pq = 0.5 × (0.5 +
            // 0.6) / 2 = 0.275.
            record.pq[q] = share * (static_cast<long double>(record.dq[q]) / record.frqdic + record.fq[q] / fqSum) / 2;
        }
        record.pm = (record.pq[0] + record.pq[1] + record.pq[2] + record.pq[3]) / 4;
        // The 0.05 for cluster terms is added after the mean of the four pq values.
        if (record.isTerm)
            record.pm += 0.05L;
        squares += record.pm * record.pm;
    }
    // The Euclidean length of all pm values, the term bonus included.
    result.norm = static_cast<float>(std::sqrt(squares));

    descendingHeapSort(records, [](const AttractionRecord &record) { return record.pm; });
    if (records.size() > 1) {
        // The threshold is the pm of the term met last from the end, the lowest term pm; with no
        // term it stays the pm of records[1].
        result.threshold = records[1].pm;
        for (std::size_t r = records.size() - 1; r >= 1; --r)
            if (records[r].isTerm) {
                result.threshold = records[r].pm;
                break;
            }
    }
    result.records = std::move(records);
    return result;
}

std::vector<TrendRow> trendRows(const AttractionResult &result, const Dictionary &dictionary)
{
    std::vector<TrendRow> rows;
    rows.reserve(result.records.size());
    for (std::size_t r = 1; r < result.records.size(); ++r) {
        const AttractionRecord &record = result.records[r];
        TrendRow row;
        row.desc = withoutClosingSemicolon(dictionary[record.descriptor].mot);
        // Rows at or above the threshold get "#" before the quadrant, e.g. "#1", which marks every
        // term row.
        row.quad = (record.pm >= result.threshold ? QStringLiteral("#") : QString()) + QString::number(record.quadrant);
        row.pm = static_cast<double>(record.pm);
        row.frqdic = record.frqdic;
        for (int q = 0; q < 4; ++q) {
            row.fq[q] = record.fq[q];
            row.dq[q] = record.dq[q];
            row.pq[q] = static_cast<double>(record.pq[q]);
            // nl1 counts the quadrants with a nonzero fq, 0 to 4.
            row.nl1 += record.fq[q] != 0 ? 1 : 0;
        }
        rows.push_back(row);
    }
    return rows;
}
