// The clusters file of an indexation (binary, little-endian, one entry per cluster) and the
// document-image file (one 402-byte record per document: a 16-bit count and 200 16-bit
// descriptor numbers).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "process/cowordtypes.h"

// Centralities and densities above this come from no run (a link is worth at most 1000): a
// clusters file that holds one was damaged or edited by hand. Up to it, the sums and differences
// of two such values that the strategic diagram and the maps compute stay within 32 bits.
constexpr int32_t kMaxClusterPosition = 1'000'000'000;

QByteArray encodeClusters(const std::vector<TCluster> &clusters);
// Entries up to the end of the data, or up to the first entry that is cut or holds a value no run
// writes (more than 20 terms, a negative count, a centrality or density outside 0 to
// kMaxClusterPosition); `damage` then says which and why.
std::vector<TCluster> decodeClusters(QByteArrayView bytes, QString *damage = nullptr);

// Replaces the file; false with `error` set when it cannot be written.
bool writeClustersFile(const QString &fileName, const std::vector<TCluster> &clusters, QString *error);
// The same with the clusters already encoded.
bool writeEncodedClustersFile(const QString &fileName, const QByteArray &encoded, QString *error);
// Nothing when the file cannot be opened or is damaged; `error` then says why.
std::optional<std::vector<TCluster>> readClustersFile(const QString &fileName, QString *error = nullptr);

constexpr int kImageCapacity = 200;
constexpr int kImageRecordSize = 2 + 2 * kImageCapacity;

// The descriptor numbers of every document as its image holds them (at most 200 each).
struct DocumentImages
{
    std::vector<uint16_t> numbers;
    std::vector<int64_t> starts { 0 };

    int32_t count() const { return static_cast<int32_t>(starts.size() - 1); }
    std::span<const uint16_t> of(int32_t document) const
    {
        return { numbers.data() + starts[document], static_cast<std::size_t>(starts[document + 1] - starts[document]) };
    }
    void append(std::span<const uint16_t> image)
    {
        numbers.insert(numbers.end(), image.begin(), image.end());
        starts.push_back(static_cast<int64_t>(numbers.size()));
    }
};

struct DocumentOccurrences;

// The first 200 occurrences of every document. A descriptor numbered above 65535 does not fit
// an image: it is written as 0 and counted in `leftOut`.
DocumentImages buildDocumentImages(const DocumentOccurrences &occurrences, int64_t *leftOut);

bool writeDocumentImageFile(const QString &fileName, const DocumentImages &images, QString *error);
std::optional<DocumentImages> readDocumentImageFile(const QString &fileName);

// For every cluster, its documents (1-based) in the order of the pairwise term search: by the
// first and then the second term position the document holds, then by document number. A
// document belongs when it holds at least two of the cluster's terms.
std::vector<std::vector<int32_t>> clusterDocuments(const std::vector<TCluster> &clusters, const DocumentImages &images);
