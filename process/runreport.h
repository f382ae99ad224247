// The run report written into the Process logbook: the clusters on the strategic diagram,
// their documents and, per index field, the items most found in those documents.
#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "process/cowordtypes.h"
#include "process/textindex.h"

class UserMessages;

// The pieces of one field in every document (cut at every ";", without it, untrimmed; text
// after the last ";" ignored), each distinct piece numbered once, so that the report counts
// with arrays instead of comparing texts document by document. Documents are added one by
// one as the corpus is read: only the distinct pieces are kept as texts.
class FieldPieces
{
public:
    FieldPieces() = default;
    explicit FieldPieces(const std::vector<QString> &fieldValues);

    // The value of the field in the next document.
    void addDocument(QStringView value)
    {
        addDocument(value, [](int32_t, QStringView) {});
    }
    // The same, calling `each(piece number, piece)` for every piece in order; the piece is a
    // view into `value`, where the ";" that closes it follows.
    template<typename Each>
    void addDocument(QStringView value, Each &&each)
    {
        qsizetype start = 0;
        for (qsizetype pos = 0; pos < value.size(); ++pos) {
            if (value[pos] != u';')
                continue;
            const QStringView piece = value.sliced(start, pos - start);
            const int32_t next = static_cast<int32_t>(m_texts.size());
            const int32_t found = m_index.findOrInsert(piece, next, [&](int32_t i) { return i == next ? piece : QStringView(m_texts[i]); });
            if (found == next)
                m_texts.push_back(piece.toString());
            m_pieces.push_back(found);
            each(found, piece);
            start = pos + 1;
        }
        m_starts.push_back(static_cast<int64_t>(m_pieces.size()));
    }

    int32_t distinctCount() const { return static_cast<int32_t>(m_texts.size()); }
    QStringView text(int32_t piece) const { return m_texts[piece]; }
    int32_t documentCount() const { return static_cast<int32_t>(m_starts.size() - 1); }
    std::span<const int32_t> of(int32_t document) const   // 0-based document
    {
        return { m_pieces.data() + m_starts[document], static_cast<std::size_t>(m_starts[document + 1] - m_starts[document]) };
    }

    // Item numbers of the pieces while counting (all -1 between counts), kept to spare a
    // clearing of the whole table for every cluster.
    std::vector<int32_t> &itemScratch() const { return m_itemOfPiece; }

private:
    mutable std::vector<int32_t> m_itemOfPiece;
    TextIndex m_index;
    std::vector<QString> m_texts;
    std::vector<int32_t> m_pieces;
    std::vector<int64_t> m_starts { 0 };
};

// The pieces of every "index_" field of every document, in corpus field order.
struct CorpusIndexFields
{
    QStringList names;                            // with their "index_" prefix
    int chosen = -1;                              // the analysed field among them
    std::vector<FieldPieces> pieces;              // by field
};

// Cuts the index fields of the documents into pieces on a thread of its own while the corpus is
// read and the run goes on: the values are handed over in batches, in document order.
class IndexFieldsCollector
{
public:
    // `fields` gets one FieldPieces per index field; it must not be read before finish(). The
    // field `cutElsewhere` (when not -1) is left to the caller.
    IndexFieldsCollector(CorpusIndexFields &fields, int fieldCount, int cutElsewhere = -1);
    ~IndexFieldsCollector();

    // The values of the index fields of the next document, in the order of `fields`.
    void addDocument(const std::vector<QString> &values);
    // Waits until every document handed over has been cut.
    void finish();

private:
    void handOver();
    void work();

    CorpusIndexFields &m_fields;
    const int m_fieldCount;
    const int m_cutElsewhere;
    std::vector<QString> m_batch;                  // documents x fields
    std::deque<std::vector<QString>> m_queue;
    bool m_ended = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

struct RunReportInput
{
    QString corpusPath;
    const std::vector<TCluster> *clusters = nullptr;   // as the clusters file holds them
    const Dictionary *dictionary = nullptr;            // as the descriptor rows hold them
    int32_t documents = 0;
    int32_t noisyDocuments = 0;
    const CorpusIndexFields *fields = nullptr;
};

// Documents (1-based) whose chosen field holds, among its pieces each followed by ";", at least
// two term texts of the cluster; one list per cluster.
std::vector<std::vector<int32_t>> reportClusterDocuments(const std::vector<QStringList> &clusterTerms, const FieldPieces &pieces);

// Distinct pieces of a field over some documents, most frequent first (report quicksort).
struct ItemCount
{
    QString item;
    int32_t count = 0;
};
std::vector<ItemCount> countFieldItems(const FieldPieces &pieces, const std::vector<int32_t> &documents);
// The same order, with the texts of the first `kept` items only (the report shows ten).
struct MostFoundItems
{
    std::size_t distinct = 0;
    std::vector<ItemCount> first;
};
MostFoundItems mostFoundItems(const FieldPieces &pieces, const std::vector<int32_t> &documents, std::size_t kept);

// False when there is no cluster (the error is shown, nothing written). `status` gets the
// progress texts, `logbook` the report's HTML, each in order.
bool writeRunReport(const RunReportInput &input, const std::function<void(const QString &)> &status, UserMessages &messages,
                    const std::function<void(const QString &)> &logbook);
