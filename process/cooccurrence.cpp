#include "process/cooccurrence.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "process/descendingheapsort.h"
#include "process/occurrences.h"
#include "process/runreport.h"

void DictionaryBuilder::addDocument(QStringView fieldText)
{
    forEachOccurrence(fieldText, [this](QStringView occurrence) { addOccurrence(entryOf(occurrence)); });
    endDocument();
}

int32_t DictionaryBuilder::entryOf(QStringView occurrence)
{
    const QStringView key = descriptorKeyView(occurrence);
    const int32_t next = static_cast<int32_t>(m_texts.size());
    const int32_t entry = m_entryOfText.findOrInsert(key, next, [&](int32_t e) { return e == next ? key : QStringView(m_texts[e]); });
    if (entry == next) {
        m_texts.push_back(key.toString());
        m_counts.push_back(0);
    }
    return entry;
}

void AnalysedFieldReader::addDocument(QStringView fieldText)
{
    // CR LF pairs are taken out of the occurrences but not out of the pieces: such a field is
    // cut twice.
    if (fieldText.contains(u'\r')) {
        m_dictionary.addDocument(fieldText);
        m_pieces.addDocument(fieldText);
        return;
    }
    m_pieces.addDocument(fieldText, [this](int32_t piece, QStringView pieceText) {
        if (piece >= static_cast<int32_t>(m_entryOfPiece.size()))
            m_entryOfPiece.resize(piece + 1, -1);
        int32_t &entry = m_entryOfPiece[piece];
        if (entry < 0) {
            // The occurrence is the piece trimmed at its start, with the ";" that follows it.
            qsizetype first = 0;
            while (first < pieceText.size() && pieceText[first].unicode() <= ' ')
                ++first;
            entry = m_dictionary.entryOf(QStringView(pieceText.data() + first, pieceText.size() - first + 1));
        }
        m_dictionary.addOccurrence(entry);
    });
    m_dictionary.endDocument();
}

Dictionary DictionaryBuilder::finish(DocumentOccurrences &occurrences)
{
    struct Entry { int32_t freq = 0; int32_t index = 0; };
    std::vector<Entry> order(m_texts.size() + 1);
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        order[i + 1] = { m_counts[i], static_cast<int32_t>(i) };
    descendingHeapSort(order, [](const Entry &e) { return e.freq; });

    Dictionary dictionary(order.size());
    std::vector<int32_t> numberOfEntry(m_texts.size());
    for (std::size_t position = 1; position < order.size(); ++position) {
        const Entry &e = order[position];
        dictionary[position].mot = std::move(m_texts[e.index]);
        dictionary[position].freq = e.freq;
        numberOfEntry[e.index] = static_cast<int32_t>(position);
    }
    for (int32_t &number : m_entries.numbers)
        number = numberOfEntry[number];
    occurrences = std::move(m_entries);
    *this = DictionaryBuilder();
    return dictionary;
}

int32_t retainedDescriptorCount(const Dictionary &dictionary, int32_t minoc)
{
    int32_t retained = 0;
    while (retained + 1 < static_cast<int32_t>(dictionary.size()) && dictionary[retained + 1].freq >= minoc)
        ++retained;
    return retained;
}

namespace {

// Each document's distinct retained numbers in ascending order, every list closed by a 0, and
// for every descriptor the places where it stands in those lists.
struct RetainedLists
{
    std::vector<int32_t> numbers;
    std::vector<int64_t> postingStarts;    // per descriptor 1..retained (+1 sentinel)
    std::vector<uint32_t> postings;        // index into `numbers`
};

// The lists of the documents [first, last): numbers and, per descriptor, how often it stands there.
void cutRetainedLists(const DocumentOccurrences &occurrences, int32_t retained, int32_t first, int32_t last,
                      std::vector<int32_t> &numbers, std::vector<int64_t> &counts)
{
    counts.assign(retained + 2, 0);
    std::vector<int32_t> documentNumbers;
    for (int32_t d = first; d < last; ++d) {
        documentNumbers.clear();
        for (int32_t number : occurrences.of(d))
            if (number >= 1 && number <= retained)
                documentNumbers.push_back(number);
        std::sort(documentNumbers.begin(), documentNumbers.end());
        documentNumbers.erase(std::unique(documentNumbers.begin(), documentNumbers.end()), documentNumbers.end());
        for (int32_t number : documentNumbers) {
            numbers.push_back(number);
            ++counts[number];
        }
        numbers.push_back(0);
    }
}

RetainedLists buildRetainedLists(const DocumentOccurrences &occurrences, int32_t retained)
{
    // The documents are cut in two halves on two threads; the second half's lists follow the
    // first's, and each descriptor's places in the second half follow those in the first.
    const int32_t documents = occurrences.documentCount();
    const int32_t half = documents >= 1024 && std::thread::hardware_concurrency() > 1 ? documents / 2 : documents;
    std::vector<int32_t> secondNumbers;
    std::vector<int64_t> firstCounts, secondCounts;
    RetainedLists lists;
    lists.numbers.reserve(occurrences.numbers.size() + occurrences.documentCount());
    {
        std::jthread second([&] { cutRetainedLists(occurrences, retained, half, documents, secondNumbers, secondCounts); });
        cutRetainedLists(occurrences, retained, 0, half, lists.numbers, firstCounts);
    }
    const std::size_t secondStart = lists.numbers.size();
    lists.numbers.insert(lists.numbers.end(), secondNumbers.begin(), secondNumbers.end());
    secondNumbers = {};

    lists.postingStarts.assign(retained + 2, 0);
    for (int32_t i = 1; i <= retained; ++i)
        lists.postingStarts[i + 1] = lists.postingStarts[i] + firstCounts[i] + secondCounts[i];
    lists.postings.resize(lists.postingStarts[retained + 1]);
    auto place = [&](std::size_t from, std::size_t to, std::vector<int64_t> next) {
        for (std::size_t k = from; k < to; ++k)
            if (lists.numbers[k] != 0)
                lists.postings[next[lists.numbers[k]]++] = static_cast<uint32_t>(k);
    };
    std::vector<int64_t> secondNext(lists.postingStarts.begin(), lists.postingStarts.end());
    for (int32_t i = 1; i <= retained; ++i)
        secondNext[i] += firstCounts[i];
    {
        std::jthread second([&] { place(secondStart, lists.numbers.size(), std::move(secondNext)); });
        place(0, secondStart, lists.postingStarts);
    }
    return lists;
}

} // namespace

namespace {

// The pairs (i, j) of the descriptors i in [first, last), in (i, j) order.
void countPairsOf(const Dictionary &dictionary, const RetainedLists &lists, int32_t retained, int32_t mincooc,
                  int32_t first, int32_t last, std::vector<int32_t> &cooc, std::vector<TPaire> &pairs)
{
    if (cooc.size() != std::size_t(retained) + 1)
        cooc.assign(retained + 1, 0);   // left all zero by every descriptor
    std::vector<int32_t> partners;
    for (int32_t i = first; i < last; ++i) {
        partners.clear();
        for (int64_t p = lists.postingStarts[i]; p < lists.postingStarts[i + 1]; ++p) {
            for (std::size_t k = lists.postings[p] + 1; lists.numbers[k] != 0; ++k) {
                const int32_t j = lists.numbers[k];
                if (cooc[j]++ == 0)
                    partners.push_back(j);
            }
        }
        std::sort(partners.begin(), partners.end());
        for (int32_t j : partners) {
            const int32_t count = cooc[j];
            cooc[j] = 0;
            if (count < mincooc)
                continue;
            const int32_t eij = associationCoefficient(count, dictionary[i].freq, dictionary[j].freq);
            if (eij != 0)
                pairs.push_back({ i, j, count, eij, 0 });
        }
    }
}

} // namespace

PairTable countPairs(const Dictionary &dictionary, const DocumentOccurrences &occurrences,
                     int32_t retained, int32_t mincooc)
{
    PairTable pairs(1);
    if (retained < 2)
        return pairs;
    const RetainedLists lists = buildRetainedLists(occurrences, retained);
    // The descriptors are counted in blocks taken by the threads as they come free; the blocks'
    // pairs are joined in block order, so the table is the same whatever the number of threads.
    constexpr int32_t kBlock = 64;
    const int32_t blockCount = (retained - 1 + kBlock - 1) / kBlock;
    std::vector<std::vector<TPaire>> blocks(blockCount);
    std::atomic<int32_t> nextBlock { 0 };
    auto work = [&] {
        std::vector<int32_t> cooc;
        for (int32_t b; (b = nextBlock.fetch_add(1)) < blockCount;) {
            const int32_t first = 1 + b * kBlock;
            countPairsOf(dictionary, lists, retained, mincooc, first, std::min(first + kBlock, retained), cooc, blocks[b]);
        }
    };
    const int threadCount = std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(8, blockCount));
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threadCount; ++t)
        helpers.emplace_back(work);
    work();
    helpers.clear();
    std::size_t total = 1;
    for (const auto &block : blocks)
        total += block.size();
    pairs.reserve(total);
    for (const auto &block : blocks)
        pairs.insert(pairs.end(), block.begin(), block.end());
    return pairs;
}

void sortPairsByEij(PairTable &pairs)
{
    descendingHeapSort(pairs, [](const TPaire &pair) { return pair.eij; });
}

DescriptorLookup::DescriptorLookup(const Dictionary &dictionary)
{
    m_numbers.reserve(static_cast<qsizetype>(dictionary.size()));
    // Searching positions 1..n in order: the first position wins.
    for (std::size_t position = dictionary.size(); position-- > 1;)
        m_numbers.insert(dictionary[position].mot, static_cast<int32_t>(position));
}
