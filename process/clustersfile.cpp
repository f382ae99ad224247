/*
 * Encodes clusters as little-endian binary and decodes them back, writes and reads the clusters
 * file, and handles document image files of fixed-size records of 16-bit descriptor numbers.
 * encodeClusters sizes its buffer from the same fields it then writes, so the size sum and the put
 * calls must change together. decodeCluster reads those fields in the same order and checks each
 * count before filling a fixed array. clusterDocuments joins clusters with document images: for
 * each cluster it finds the documents whose image holds at least two of its terms.
 */
#include "process/clustersfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/vxglobal.h"
#include "process/cooccurrence.h"

namespace {

// Appends to a text sized beforehand: one append per value would cost more than the rest of
// the encoding.
class Encoder
{
public:
    // The buffer is created uninitialised at its final size; each put writes at m_next and moves
    // it on.
    explicit Encoder(qsizetype size) : m_bytes(size, Qt::Uninitialized), m_next(m_bytes.data()) {}
    void put32(int32_t value)
    {
        qToLittleEndian<int32_t>(value, m_next);
        m_next += 4;
    }
    void put8(uint8_t value) { *m_next++ = static_cast<char>(value); }
    QByteArray bytes() &&
    {
        // Checks that the precomputed size matched the bytes written exactly.
        Q_ASSERT(m_next == m_bytes.data() + m_bytes.size());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_next;
};

int significantSlots(const std::array<int32_t, kLinkSumSlots> &sums)
{
    int count = kLinkSumSlots;
    while (count > 0 && sums[count - 1] == 0)
        --count;
    return count;
}

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool take32(int32_t &value)
    {
        // A short read returns false and leaves the position unchanged.
        if (m_pos + 4 > m_bytes.size())
            return false;
        value = qFromLittleEndian<int32_t>(m_bytes.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool take8(uint8_t &value)
    {
        if (m_pos + 1 > m_bytes.size())
            return false;
        value = static_cast<uint8_t>(m_bytes[m_pos++]);
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// An empty text when the entry was read whole, else what is wrong with it.
QString decodeCluster(Reader &in, TCluster &cluster)
{
    const QString cut = translateText(QStringLiteral("entrée coupée avant sa fin"));
    const QString outOfRange = translateText(QStringLiteral("nombre d'éléments hors limites"));
    int32_t termCount = 0;
    if (!in.take32(termCount))
        return cut;
    // termCount is checked before the terms are read, so terms never receives more than
    // kClusterSlots values. cluster.termCount is set only after all of them are read.
    if (termCount < 0 || termCount > kClusterSlots)
        return translateFormat(QStringLiteral("%d termes (de 0 à %d attendus)"), termCount, kClusterSlots);
    for (int32_t slot = 0; slot < termCount; ++slot)
        if (!in.take32(cluster.terms[slot]))
            return cut;
    cluster.termCount = termCount;
    int32_t internalCount = 0;
    if (!in.take32(cluster.minInternalEij) || !in.take32(cluster.sumInternalEij) || !in.take32(cluster.internalLinkCount)
        || !in.take32(cluster.density) || !in.take32(cluster.centrality) || !in.take32(internalCount))
        return cut;
    // Centrality and density must each lie in 0 to kMaxClusterPosition; the message names the
    // first one that does not.
    const struct { const char16_t *name; int32_t value; } positions[] = {
        { u"centralité", cluster.centrality }, { u"densité", cluster.density } };
    for (const auto &position : positions)
        if (position.value < 0 || position.value > kMaxClusterPosition)
            return translateFormat(QStringLiteral("%s de %d (de 0 à %d attendue)"), translateText(QString::fromUtf16(position.name)),
                                   position.value, kMaxClusterPosition);
    // Only a negative count is rejected here. A count larger than the bytes left fails later as a
    // cut entry while its links are read.
    if (internalCount < 0)
        return outOfRange;
    for (int32_t i = 0; i < internalCount; ++i) {
        TLienInterne link;
        if (!in.take32(link.nd1) || !in.take32(link.nd2) || !in.take32(link.eij))
            return cut;
        cluster.internalLinks.push_back(link);
    }
    int32_t externalCount = 0;
    if (!in.take32(externalCount))
        return cut;
    if (externalCount < 0)
        return outOfRange;
    for (int32_t i = 0; i < externalCount; ++i) {
        TLienExt link;
        if (!in.take32(link.inside) || !in.take32(link.outside) || !in.take32(link.value) || !in.take8(link.strong)
            || !in.take32(link.target))
            return cut;
        cluster.externalLinks.push_back(link);
    }
    // Each sums array comes as a count of significant slots followed by their values; slots past
    // the count are left as they were.
    for (auto *sums : { &cluster.strongSums, &cluster.weakSums }) {
        int32_t count = 0;
        if (!in.take32(count))
            return cut;
        if (count < 0 || count > kLinkSumSlots)
            return outOfRange;
        for (int32_t slot = 0; slot < count; ++slot)
            if (!in.take32((*sums)[slot]))
                return cut;
    }
    return {};
}

bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    // QSaveFile replaces the target only on commit, so a failed open or write leaves the earlier
    // file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QByteArray encodeClusters(const std::vector<TCluster> &clusters)
{
    qsizetype size = 0;
    for (const TCluster &cluster : clusters)
        size += 4 * (1 + std::max(0, cluster.termCount) + 6 + 3 * qsizetype(cluster.internalLinks.size()) + 1 + 2
                     + significantSlots(cluster.strongSums) + significantSlots(cluster.weakSums))
                + 17 * qsizetype(cluster.externalLinks.size());
    Encoder out(size);
    for (const TCluster &cluster : clusters) {
        out.put32(cluster.termCount);
        for (int32_t slot = 0; slot < cluster.termCount; ++slot)
            out.put32(cluster.terms[slot]);
        out.put32(cluster.minInternalEij);
        out.put32(cluster.sumInternalEij);
        out.put32(cluster.internalLinkCount);
        out.put32(cluster.density);
        out.put32(cluster.centrality);
        out.put32(static_cast<int32_t>(cluster.internalLinks.size()));
        for (const TLienInterne &link : cluster.internalLinks) {
            out.put32(link.nd1);
            out.put32(link.nd2);
            out.put32(link.eij);
        }
        out.put32(static_cast<int32_t>(cluster.externalLinks.size()));
        for (const TLienExt &link : cluster.externalLinks) {
            out.put32(link.inside);
            out.put32(link.outside);
            out.put32(link.value);
            // strong is written as one byte, which is why an external link takes 17 bytes, not 20.
            out.put8(link.strong);
            out.put32(link.target);
        }
        for (const auto *sums : { &cluster.strongSums, &cluster.weakSums }) {
            const int count = significantSlots(*sums);
            out.put32(count);
            for (int slot = 0; slot < count; ++slot)
                out.put32((*sums)[slot]);
        }
    }
    return std::move(out).bytes();
}

std::vector<TCluster> decodeClusters(QByteArrayView bytes, QString *damage)
{
    std::vector<TCluster> clusters;
    Reader in(bytes);
    // Entries follow one another until the bytes run out; empty input gives no cluster and no
    // damage.
    while (!in.atEnd()) {
        TCluster cluster;
        const QString wrong = decodeCluster(in, cluster);
        // Decoding stops at the first damaged entry. The clusters before it are returned, and
        // damage names the bad entry counting from 1.
        if (!wrong.isEmpty()) {
            if (damage)
                *damage = translateFormat(QStringLiteral("cluster %d : %s"), static_cast<qlonglong>(clusters.size() + 1), wrong);
            break;
        }
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

bool writeClustersFile(const QString &fileName, const std::vector<TCluster> &clusters, QString *error)
{
    return writeWhole(fileName, encodeClusters(clusters), error);
}

bool writeEncodedClustersFile(const QString &fileName, const QByteArray &encoded, QString *error)
{
    return writeWhole(fileName, encoded, error);
}

std::optional<std::vector<TCluster>> readClustersFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), fileName);
        return std::nullopt;
    }
    QString damage;
    std::vector<TCluster> clusters = decodeClusters(file.readAll(), &damage);
    // An empty file reads as no clusters, not as damage.
    if (!damage.isEmpty()) {
        if (error)
            *error = translateFormat(QStringLiteral("Le fichier des clusters %s est endommagé (%s)."), fileName, damage);
        return std::nullopt;
    }
    return clusters;
}

DocumentImages buildDocumentImages(const DocumentOccurrences &occurrences, int64_t *leftOut)
{
    DocumentImages images;
    images.numbers.reserve(occurrences.numbers.size());
    images.starts.reserve(occurrences.starts.size());
    int64_t tooHigh = 0;
    for (int32_t d = 0; d < occurrences.documentCount(); ++d) {
        const auto numbers = occurrences.of(d);
        // A document keeps at most its first kImageCapacity numbers.
        const std::size_t kept = std::min<std::size_t>(numbers.size(), kImageCapacity);
        for (std::size_t i = 0; i < kept; ++i) {
            const int32_t number = numbers[i];
            // Numbers above 0xFFFF do not fit in 16 bits, so they are written as 0 and counted in
            // leftOut.
            if (number > 0xFFFF)
                ++tooHigh;
            images.numbers.push_back(number > 0xFFFF ? 0 : static_cast<uint16_t>(number));
        }
        // starts receives the running end of the numbers after each document, so each document's
        // numbers end where its entry says.
        images.starts.push_back(static_cast<int64_t>(images.numbers.size()));
    }
    if (leftOut)
        *leftOut = tooHigh;
    return images;
}

bool writeDocumentImageFile(const QString &fileName, const DocumentImages &images, QString *error)
{
    // Written beside the target and renamed onto it, so that a failed write leaves an earlier
    // file as it was. Not synced to disk first, as the corpus writer does for its large files:
    // at 402 bytes a document the file is as large as the corpus, and a sync of it costs more
    // than all the rest of its stage.
    QTemporaryFile file(fileName + QStringLiteral(".XXXXXX"));
    bool ok = file.open();
    if (ok) {
        const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther;
        // The new file takes the permissions of the file it replaces, or else owner read-write
        // with read for group and others.
        file.setPermissions(QFile::exists(fileName) ? QFile::permissions(fileName) : readable);
    }
    QByteArray block;
    constexpr int recordsPerBlock = 4096;
    block.reserve(recordsPerBlock * kImageRecordSize);
    for (int32_t d = 0; ok && d < images.count(); ++d) {
        const auto image = images.of(d);
        // Each record is a 16-bit count, then the numbers, then zeros up to kImageRecordSize.
        // Every document therefore takes the same room, and record d begins at d ×
        // kImageRecordSize.
        char record[kImageRecordSize] = {};
        qToLittleEndian<uint16_t>(static_cast<uint16_t>(image.size()), record);
        for (std::size_t i = 0; i < image.size(); ++i)
            qToLittleEndian<uint16_t>(image[i], record + 2 + 2 * i);
        block.append(record, kImageRecordSize);
        // Records are written 4096 at a time, and the last block as soon as the last document is
        // added. With no document, nothing is written and an empty file is renamed into place.
        if (block.size() >= recordsPerBlock * kImageRecordSize || d + 1 == images.count()) {
            ok = file.write(block) == block.size();
            block.clear();
        }
    }
    ok = ok && file.flush();
    QString failure = ok ? QString() : file.errorString();
    file.close();
    // Renamed only after a successful write and flush; a rename failure reports the system's error
    // text.
    if (ok && std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    // Auto-removal is turned off only after the rename succeeds. On any failure, the temporary
    // file is removed when file goes out of scope.
    if (ok)
        file.setAutoRemove(false);
    else if (error)
        *error = failure;
    return ok;
}

std::optional<DocumentImages> readDocumentImageFile(const QString &fileName)
{
    QFile file(fileName);
    // Only a file that cannot be opened gives nothing; a short read just stops at the records read
    // so far.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DocumentImages images;
    // A trailing part shorter than a record is ignored.
    const qint64 records = file.size() / kImageRecordSize;
    images.starts.reserve(records + 1);
    char record[kImageRecordSize];
    for (qint64 r = 0; r < records; ++r) {
        if (file.read(record, kImageRecordSize) != kImageRecordSize)
            break;
        // A count above kImageCapacity is clamped, so a damaged record never reads beyond the
        // numbers a record holds.
        const int count = std::min<int>(qFromLittleEndian<uint16_t>(record), kImageCapacity);
        for (int i = 0; i < count; ++i)
            images.numbers.push_back(qFromLittleEndian<uint16_t>(record + 2 + 2 * i));
        images.starts.push_back(static_cast<int64_t>(images.numbers.size()));
    }
    return images;
}

std::vector<std::vector<int32_t>> clusterDocuments(const std::vector<TCluster> &clusters, const DocumentImages &images)
{
    // Documents holding each cluster term, every document once per term.
    std::vector<int32_t> slotOfTerm(0x10000, -1);
    std::vector<std::vector<int32_t>> holders;
    for (const TCluster &cluster : clusters)
        for (int32_t slot = 0; slot < cluster.termCount && slot < kClusterSlots; ++slot) {
            const int32_t term = cluster.terms[slot];
            if (term > 0 && term <= 0xFFFF && slotOfTerm[term] < 0) {
                slotOfTerm[term] = static_cast<int32_t>(holders.size());
                holders.emplace_back();
            }
        }
    // Documents are numbered from 1. Because documents are visited in order, comparing with the
    // list's last entry drops repeats within one document and keeps each list ascending.
    for (int32_t d = 0; d < images.count(); ++d)
        for (uint16_t number : images.of(d)) {
            const int32_t slot = number ? slotOfTerm[number] : -1;
            if (slot >= 0 && (holders[slot].empty() || holders[slot].back() != d + 1))
                holders[slot].push_back(d + 1);
        }

    std::vector<std::vector<int32_t>> documents(clusters.size());
    // Indexed by document number, hence count + 1 slots; -1 means not yet seen for the current
    // cluster.
    std::vector<int32_t> firstPosition(images.count() + 1, -1);
    std::vector<int32_t> secondPosition(images.count() + 1, -1);
    std::vector<int32_t> touched;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const TCluster &cluster = clusters[k];
        touched.clear();
        // For each document, firstPosition records the cluster position of the first of its terms
        // met, and secondPosition the next one met at another position.
        for (int32_t position = 0; position < cluster.termCount && position < kClusterSlots; ++position) {
            const int32_t term = cluster.terms[position];
            if (term <= 0 || term > 0xFFFF || slotOfTerm[term] < 0)
                continue;
            for (int32_t d : holders[slotOfTerm[term]]) {
                if (firstPosition[d] < 0) {
                    firstPosition[d] = position;
                    touched.push_back(d);
                } else if (secondPosition[d] < 0 && firstPosition[d] != position) {
                    secondPosition[d] = position;
                }
            }
        }
        struct Entry { int32_t first, second, document; };
        std::vector<Entry> entries;
        for (int32_t d : touched) {
            // A document is kept only when it holds terms at two different positions of the
            // cluster.
            if (secondPosition[d] >= 0)
                entries.push_back({ firstPosition[d], secondPosition[d], d });
            // Only touched documents are reset, so the arrays are clean for the next cluster
            // without a pass over every document.
            firstPosition[d] = secondPosition[d] = -1;
        }
        // Sorted by first position, then second, then document number. With terms t0, t1, t2:
        // document 5 holding t1 and t2 gives (1, 2), document 3 holding t0 and t2 gives (0, 2),
        // and document 8 holding only t0 is dropped, so the cluster's list is 3, 5.
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return std::tie(a.first, a.second, a.document) < std::tie(b.first, b.second, b.document);
        });
        documents[k].reserve(entries.size());
        for (const Entry &e : entries)
            documents[k].push_back(e.document);
    }
    return documents;
}
