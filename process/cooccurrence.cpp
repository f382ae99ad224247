#include "process/cooccurrence.h"

#include <algorithm>

#include "process/descendingheapsort.h"
#include "process/occurrences.h"

void DictionaryBuilder::addDocument(QStringView fieldText)
{
    forEachOccurrence(fieldText, [this](QStringView occurrence) {
        const QStringView key = descriptorKeyView(occurrence);
        const int32_t next = static_cast<int32_t>(m_texts.size());
        const int32_t entry = m_entryOfText.findOrInsert(key, next, [&](int32_t e) {
            return e == next ? key : QStringView(m_texts[e]);
        });
        if (entry == next) {
            m_texts.push_back(key.toString());
            m_counts.push_back(0);
        }
        ++m_counts[entry];
        m_entries.numbers.push_back(entry);
    });
    m_entries.starts.push_back(static_cast<int64_t>(m_entries.numbers.size()));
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

RetainedLists buildRetainedLists(const DocumentOccurrences &occurrences, int32_t retained)
{
    RetainedLists lists;
    lists.numbers.reserve(occurrences.numbers.size() + occurrences.documentCount());
    std::vector<int64_t> counts(retained + 2, 0);
    std::vector<int32_t> documentNumbers;
    for (int32_t d = 0; d < occurrences.documentCount(); ++d) {
        documentNumbers.clear();
        for (int32_t number : occurrences.of(d))
            if (number >= 1 && number <= retained)
                documentNumbers.push_back(number);
        std::sort(documentNumbers.begin(), documentNumbers.end());
        documentNumbers.erase(std::unique(documentNumbers.begin(), documentNumbers.end()), documentNumbers.end());
        for (int32_t number : documentNumbers) {
            lists.numbers.push_back(number);
            ++counts[number];
        }
        lists.numbers.push_back(0);
    }
    lists.postingStarts.assign(retained + 2, 0);
    for (int32_t i = 1; i <= retained; ++i)
        lists.postingStarts[i + 1] = lists.postingStarts[i] + counts[i];
    lists.postings.resize(lists.postingStarts[retained + 1]);
    std::vector<int64_t> next(lists.postingStarts.begin(), lists.postingStarts.end());
    for (std::size_t k = 0; k < lists.numbers.size(); ++k)
        if (lists.numbers[k] != 0)
            lists.postings[next[lists.numbers[k]]++] = static_cast<uint32_t>(k);
    return lists;
}

} // namespace

PairTable countPairs(const Dictionary &dictionary, const DocumentOccurrences &occurrences,
                     int32_t retained, int32_t mincooc)
{
    PairTable pairs(1);
    if (retained < 2)
        return pairs;
    const RetainedLists lists = buildRetainedLists(occurrences, retained);
    std::vector<int32_t> cooc(retained + 1, 0);
    std::vector<int32_t> partners;
    for (int32_t i = 1; i < retained; ++i) {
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
