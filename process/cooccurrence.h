// The dictionary of descriptors and the co-word pairs of one index field: built in one pass
// over the documents with a hash of the descriptor texts, and counted sparsely (per descriptor,
// the documents that hold it), which gives the same numbers and pairs as the dense triangular
// matrix without its s * (s - 1) / 2 cells.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>
#include <vector>

#include "process/cowordtypes.h"
#include "process/textindex.h"

// The descriptor numbers of every document's occurrences, in field order (repeats kept).
struct DocumentOccurrences
{
    std::vector<int32_t> numbers;
    std::vector<int64_t> starts { 0 };   // document d (0-based) is numbers[starts[d]..starts[d+1])

    int32_t documentCount() const { return static_cast<int32_t>(starts.size() - 1); }
    std::span<const int32_t> of(int32_t document) const
    {
        return { numbers.data() + starts[document], static_cast<std::size_t>(starts[document + 1] - starts[document]) };
    }
};

// Collects the occurrences document by document, then sorts the dictionary.
class DictionaryBuilder
{
public:
    void addDocument(QStringView fieldText);
    // For a reader that cuts the field itself: the entry of an occurrence (added when new, not
    // counted), each occurrence of a document counted in order, then the document's end.
    int32_t entryOf(QStringView occurrence);
    void addOccurrence(int32_t entry)
    {
        ++m_counts[entry];
        m_entries.numbers.push_back(entry);
    }
    void endDocument() { m_entries.starts.push_back(static_cast<int64_t>(m_entries.numbers.size())); }
    // The dictionary sorted by decreasing frequency (descending heap sort), position 0 empty;
    // the occurrences come out as descriptor numbers.
    Dictionary finish(DocumentOccurrences &occurrences);

private:
    TextIndex m_entryOfText;                 // entries in order of first appearance
    std::vector<QString> m_texts;
    std::vector<int32_t> m_counts;
    DocumentOccurrences m_entries;           // entry indexes until finish()
};

class FieldPieces;

// The analysed field of each document into the dictionary and into the pieces the report counts,
// with one look-up per occurrence: a distinct piece finds its descriptor once. The same entries,
// occurrences and pieces as DictionaryBuilder::addDocument and FieldPieces::addDocument.
class AnalysedFieldReader
{
public:
    AnalysedFieldReader(DictionaryBuilder &dictionary, FieldPieces &pieces) : m_dictionary(dictionary), m_pieces(pieces) {}
    void addDocument(QStringView fieldText);

private:
    DictionaryBuilder &m_dictionary;
    FieldPieces &m_pieces;
    std::vector<int32_t> m_entryOfPiece;   // -1 until the piece is met
};

// The number of leading descriptors whose frequency reaches `minoc`.
int32_t retainedDescriptorCount(const Dictionary &dictionary, int32_t minoc);

// The pairs (1 <= i < j <= retained) co-occurring in at least `mincooc` documents and with a
// non-zero eij, in (i, j) order; position 0 is all zero.
PairTable countPairs(const Dictionary &dictionary, const DocumentOccurrences &occurrences,
                     int32_t retained, int32_t mincooc);

// Strongest first, ties in the order of the descending heap sort.
void sortPairsByEij(PairTable &pairs);

// Number of a descriptor text (exact comparison), 0 when absent.
class DescriptorLookup
{
public:
    explicit DescriptorLookup(const Dictionary &dictionary);
    int32_t find(const QString &text) const { return m_numbers.value(text, 0); }

private:
    QHash<QString, int32_t> m_numbers;
};
