// Finding the validated terms of one document.
#include "extract/annotationmatcher.h"

#include <algorithm>
#include <cstring>

#include "extract/lexicon.h"

// Builds, from the annotation entries, a matcher that numbers every search word and indexes each
// key of one to four words. It then finds in a document's reference forms the entries whose tokens
// are still unclaimed, longest keys first, and writes their target texts as a sorted,
// duplicate-free index field. TAnnotationEntries keeps, per search size, each entry with its
// target text and sort key at the same index. TTermMatcher is built once from them and reuses its
// scratch vectors for every document. Its word and window tables use linear probing and are kept
// at most half full; targetText joins at most four target words, e.g. "TEXT" and "MINING" give
// "TEXT MINING;".
QString TMasterSlaveGroup::targetText() const
{
    QStringList words;
    for (int i = 0; i < tailleCible && i < 4; ++i)
        words << cible[i];
    return words.join(QLatin1Char(' ')).trimmed() + QLatin1Char(';');
}

void TAnnotationEntries::add(const TGroupe &target, const TGroupe &search)
{
    // Sizes outside 1..4 are dropped. Within range, the size picks the list, and the three lists
    // of that size grow together, so entry e of ofSize(k) has its text and key at index e.
    if (search.taille < 1 || search.taille > 4)
        return;   // not a valid group: it could never match a window
    TMasterSlaveGroup entry;
    // A synonym's target and search groups may differ in size: tailleCible bounds the words
    // written, and the search size bounds the words matched.
    entry.cible = {target.mot1, target.mot2, target.mot3, target.mot4};
    entry.recherche = {search.mot1, search.mot2, search.mot3, search.mot4};
    entry.tailleCible = target.taille;
    entry.tailleRecherche = search.taille;
    m_targetTexts[search.taille - 1].append(entry.targetText());
    m_targetKeys[search.taille - 1].append(indexSortKey(entry.targetText()));
    m_lists[search.taille - 1].append(entry);
}

void TAnnotationEntries::addGroup(const TGroupe &group)
{
    add(group, group);
}

void TAnnotationEntries::addSynonym(const TGroupe &preferential, const TGroupe &synonym)
{
    add(preferential, synonym);
}

namespace {

// The last 1 to 7 bytes of a key in one number, without a call for a copy of unknown length:
// two overlapping loads (or three bytes) that, with the length mixed in, tell the tails apart.
inline quint64 tailOf(const char *bytes, std::size_t size)
{
    // memcpy reads four bytes at any alignment.
    auto load32 = [](const char *at) {
        quint32 value;
        std::memcpy(&value, at, 4);
        return quint64(value);
    };
    // From 4 to 7 bytes the two loads overlap: for 5 bytes they cover bytes 0-3 and 1-4, so every
    // byte counts.
    if (size >= 4)
        return load32(bytes) | load32(bytes + size - 4) << 32;
    // Below 4 bytes the first, middle and last bytes are taken. For "a" and "aaa" this gives the
    // same value, and only the length mixed into hashOf's seed tells them apart.
    return quint64(static_cast<unsigned char>(bytes[0])) | quint64(static_cast<unsigned char>(bytes[size / 2])) << 8
        | quint64(static_cast<unsigned char>(bytes[size - 1])) << 16;
}

// Short keys compared in place rather than through a library call.
inline bool sameBytes(const char *a, const char *b, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

quint64 TWordNumbers::Table::hashOf(QByteArrayView key)
{
    const char *bytes = key.data();
    std::size_t size = std::size_t(key.size());
    // The seed includes the length, so keys whose tails read the same bytes still hash
    // differently.
    quint64 hash = 0x9E3779B97F4A7C15ULL ^ size;
    auto mix = [&hash](quint64 chunk) {
        hash = (hash ^ chunk) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 31;
    };
    // Whole 8-byte chunks are mixed first; a 13-byte key gives one chunk and a 5-byte tail.
    for (; size >= 8; bytes += 8, size -= 8) {
        quint64 chunk;
        std::memcpy(&chunk, bytes, 8);
        mix(chunk);
    }
    if (size > 0)
        mix(tailOf(bytes, size));
    hash *= 0x94D049BB133111EBULL;
    return hash ^ (hash >> 29);
}

quint32 TWordNumbers::Table::find(QByteArrayView key, quint64 hash) const
{
    // The low bits choose the slot and the high half is the tag, so a tag mismatch skips the key
    // comparison without reading m_keys.
    const quint32 tag = quint32(hash >> 32);
    // The mask works because the slot count starts at 16 and only doubles, so it stays a power of
    // two.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = m_slots[i];
        // An empty slot ends the probe, so 0 means absent, which is why word numbers start at 1.
        // The loop always ends because insert keeps at least half the slots empty.
        if (slot.entry == 0)
            return 0;
        if (slot.tag != tag)
            continue;
        const Entry &entry = m_entries[slot.entry - 1];
        if (entry.length == key.size() && sameBytes(m_keys.constData() + entry.offset, key.data(), entry.length))
            return entry.number;
    }
}

void TWordNumbers::Table::place(quint32 entry, quint64 hash)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].entry != 0)
        i = (i + 1) & mask;
    // The entry index is stored plus one so that a zeroed slot reads as empty.
    m_slots[i] = {quint32(hash >> 32), entry + 1};
}

void TWordNumbers::Table::insert(QByteArrayView key, quint32 number)
{
    // The table grows before the new entry would fill more than half the slots: with 16 slots the
    // ninth key doubles them to 32, and every entry is placed again from its stored key.
    if (2 * (m_entries.size() + 1) > m_slots.size()) {
        m_slots.assign(m_slots.size() * 2, Slot());
        for (quint32 e = 0; e < m_entries.size(); ++e)
            place(e, hashOf(keyOf(m_entries[e])));
    }
    // The key's offset is the length of m_keys before the key is appended. This insert does not
    // look for an existing key; TWordNumbers::insert checks with find first.
    m_entries.push_back({number, quint32(m_keys.size()), quint32(key.size())});
    m_keys.append(key);
    place(quint32(m_entries.size() - 1), hashOf(key));
}

quint32 TWordNumbers::insert(const QString &word)
{
    // An existing word keeps its number, and a new one gets the count plus one, so numbers run 1,
    // 2, 3 with no gaps.
    if (const quint32 number = find(QStringView(word)))
        return number;
    const quint32 number = quint32(++m_count);
    m_words.insert(bytesOf(word), number);
    // Only an all-ASCII word also goes into the byte table, where its Latin-1 bytes equal its
    // UTF-8 bytes; both tables give it the same number.
    const bool ascii = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        m_asciiWords.insert(QByteArrayView(word.toLatin1()), number);
    return number;
}

quint32 TWordNumbers::find(QStringView word) const
{
    return m_words.find(bytesOf(word));
}

namespace {

bool isAscii(QByteArrayView bytes)
{
    // ORing all bytes leaves the high bit set if any byte is 0x80 or above; an empty view counts
    // as ASCII.
    unsigned char high = 0;
    for (const char byte : bytes)
        high |= static_cast<unsigned char>(byte);
    return high < 0x80;
}

} // namespace

quint32 TWordNumbers::find(QByteArrayView utf8) const
{
    // ASCII bytes decode to the same characters, one for one.
    if (isAscii(utf8))
        return m_asciiWords.find(utf8);
    // Decoding gives the UTF-16 form that m_words is keyed by.
    return find(QStringView(QString::fromUtf8(utf8)));
}

void TWordNumbers::findAll(const std::vector<QByteArrayView> &utf8, std::vector<quint32> &numbers,
                           std::vector<quint64> &hashes) const
{
    const std::size_t count = utf8.size();
    numbers.resize(count);
    hashes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool ascii = isAscii(utf8[i]);
        // numbers[i] briefly holds the ASCII flag, so the second pass knows which words have a
        // computed hash; the hashes of the other words are never read.
        numbers[i] = ascii;   // 1: look up by its bytes
        if (ascii) {
            hashes[i] = Table::hashOf(utf8[i]);
            m_asciiWords.prefetch(hashes[i]);
        }
    }
    // Every prefetch has been issued before the first look-up reads a slot.
    for (std::size_t i = 0; i < count; ++i)
        numbers[i] = numbers[i] ? m_asciiWords.find(utf8[i], hashes[i]) : find(utf8[i]);
}

std::size_t TTermMatcher::WindowTable::hashOf(const WindowKey &key)
{
    // The four word numbers are packed into two 64-bit halves, and each half is multiplied by its
    // own constant before mixing.
    const quint64 low = key.words[0] | quint64(key.words[1]) << 32;
    const quint64 high = key.words[2] | quint64(key.words[3]) << 32;
    quint64 hash = low * 0x9E3779B97F4A7C15ULL ^ high * 0xC2B2AE3D27D4EB4FULL;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ULL;
    return std::size_t(hash ^ (hash >> 32));
}

int TTermMatcher::WindowTable::find(const WindowKey &key, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        // A slot with entry -1 is empty, so the probe returns -1 for an absent key. Because the
        // table is kept at most half full, an empty slot is always reached.
        if (slot.entry < 0 || slot.key == key)
            return slot.entry;
    }
}

void TTermMatcher::WindowTable::insert(const WindowKey &key, int entry)
{
    // insert does not check whether the key is already present; the constructor calls find first,
    // so each key is stored once.
    if (2 * (m_count + 1) > int(m_slots.size()))
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hashOf(key) & mask;
    while (m_slots[i].entry >= 0)
        i = (i + 1) & mask;
    m_slots[i] = {key, entry};
    ++m_count;
}

void TTermMatcher::WindowTable::grow()
{
    // The doubled, empty vector is swapped in and the old slots are reinserted. m_count is reset
    // because each insert counts again, and the table cannot grow again here since it has just
    // doubled.
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_count = 0;
    for (const Slot &slot : old)
        if (slot.entry >= 0)
            insert(slot.key, slot.entry);
}

TTermMatcher::TTermMatcher(const TAnnotationEntries &entries) : m_entries(entries)
{
    struct Entry
    {
        const QString *key;
        int k;
        int entry;
    };
    std::vector<Entry> byKey;
    for (int k = 1; k <= 4; ++k) {
        m_targets[k - 1].assign(entries.count(k), Target());
        for (int e = 0; e < entries.count(k); ++e)
            byKey.push_back({&entries.targetKeyOf(k, e), k, e});
    }
    // Sorting by case-folded target key gives each key a rank, and equal keys share one: "text",
    // "text", "text mining" get ranks 0, 0, 1.
    std::sort(byKey.begin(), byKey.end(), [](const Entry &a, const Entry &b) { return *a.key < *b.key; });
    int rank = 0;
    for (size_t t = 0; t < byKey.size(); ++t) {
        if (t > 0 && *byKey[t].key != *byKey[t - 1].key)
            ++rank;
        const QString &text = entries.targetTextOf(byKey[t].k, byKey[t].entry);
        const QByteArray utf8 = text.toUtf8();
        // Texts are appended in rank order, so a document's terms, written in rank order, are read
        // forward in memory.
        m_targets[byKey[t].k - 1][byKey[t].entry] = {rank, m_targetTexts.size(), text.size(), m_targetUtf8.size(), utf8.size()};
        m_targetTexts += text;
        m_targetUtf8 += utf8;
    }

    // The search words numbered first, so that the tables by word number get their size.
    std::array<std::vector<WindowKey>, 4> keys;
    for (int k = 1; k <= 4; ++k) {
        for (const TMasterSlaveGroup &entry : entries.ofSize(k)) {
            WindowKey key;
            // Every search word gets a number of 1 or more, so words past the k-th stay 0 and a
            // 2-word key never equals a 3-word key.
            for (int i = 0; i < k; ++i)
                key.words[i] = m_wordIds.insert(entry.recherche[i]);
            keys[k - 1].push_back(key);
        }
        m_hasKeys[k - 1] = !keys[k - 1].empty();
    }
    // The size is one more than the word count, so word number 0, an unknown token, has a slot
    // holding -1 and no key bits.
    const std::size_t words = std::size_t(m_wordIds.size()) + 1;
    m_singleWordEntry.assign(words, -1);
    m_firstOfKey.assign(words, 0);
    m_lastOfKey.assign(words, 0);
    for (int e = 0; e < int(keys[0].size()); ++e) {
        int &first = m_singleWordEntry[keys[0][e].words[0]];
        // Per word, only the first 1-word entry in list order is kept.
        if (first < 0)
            first = e;
    }
    for (int k = 2; k <= 4; ++k) {
        for (int e = 0; e < int(keys[k - 1].size()); ++e) {
            const WindowKey &key = keys[k - 1][e];
            // A key already present belongs to an earlier entry in list order, which keeps it.
            if (m_keyIndex.find(key) >= 0)
                continue;
            // Bit k (2 to 4) marks the first and last word of a k-word key. For example, "data
            // mining" sets bit 2 in the first flags of "data" and in the last flags of "mining".
            m_firstOfKey[key.words[0]] |= quint8(1u << k);
            m_lastOfKey[key.words[k - 1]] |= quint8(1u << k);
            m_keyIndex.insert(key, e);
        }
    }
}

TDocumentMatches TTermMatcher::match(const QStringList &referenceForms)
{
    m_tokenIds.resize(referenceForms.size());
    for (qsizetype p = 0; p < referenceForms.size(); ++p)
        m_tokenIds[p] = m_wordIds.find(QStringView(referenceForms[p]));   // 0: a word no entry searches for
    return matchNumberedTokens();
}

TDocumentMatches TTermMatcher::match(const std::vector<QByteArrayView> &referenceForms)
{
    m_wordIds.findAll(referenceForms, m_tokenIds, m_tokenHashes);
    return matchNumberedTokens();
}

void TTermMatcher::findOccurrences(int k)
{
    m_occurrences.clear();
    const int n = int(m_tokenIds.size());
    if (k == 1) {
        for (int p = 0; p < n; ++p)
            if (const int entry = m_singleWordEntry[m_tokenIds[p]]; entry >= 0)
                m_occurrences.emplace_back(entry, p);
        return;
    }
    // The windows that may be keys first, their table places asked of memory ahead of the
    // look-ups.
    m_windows.clear();
    const quint8 sizeBit = quint8(1u << k);
    for (int p = 0; p + k <= n; ++p) {
        // A window whose first or last word cannot begin or end a key of this size is skipped
        // without hashing.
        if (!(m_firstOfKey[m_tokenIds[p]] & sizeBit) || !(m_lastOfKey[m_tokenIds[p + k - 1]] & sizeBit))
            continue;
        WindowKey window;
        bool known = true;
        for (int i = 0; i < k && known; ++i) {
            window.words[i] = m_tokenIds[p + i];
            // A middle token numbered 0 is not a search word, so the window cannot be a key.
            known = window.words[i] != 0;
        }
        if (!known)
            continue;
        const std::size_t hash = WindowTable::hashOf(window);
        m_keyIndex.prefetch(hash);
        m_windows.push_back({p, window, hash});
    }
    for (const Window &window : m_windows)
        if (const int entry = m_keyIndex.find(window.key, window.hash); entry >= 0)
            m_occurrences.emplace_back(entry, window.start);
}

TDocumentMatches TTermMatcher::matchNumberedTokens()
{
    const int n = int(m_tokenIds.size());
    m_covered.assign(n, false);

    TDocumentMatches matches;
    // Longer keys run first, so their tokens are covered before shorter keys are tried.
    for (int k = 4; k >= 1; --k) {
        if (!m_hasKeys[k - 1])
            continue;
        // The keys present, in list order, each with its window starts in text order.
        findOccurrences(k);
        // Sorting the (entry, start) pairs groups the occurrences by entry in list order, with
        // starts ascending within each entry.
        std::sort(m_occurrences.begin(), m_occurrences.end());
        for (auto group = m_occurrences.begin(); group != m_occurrences.end();) {
            const int entry = group->first;
            const auto groupEnd = std::find_if(group, m_occurrences.end(), [&](const auto &o) { return o.first != entry; });
            // An entry is recorded if any of its occurrences has an uncovered token. For example,
            // a 2-word entry at starts 0 and 5 is recorded when tokens 0 and 1 are covered by a
            // 3-word key but tokens 5 and 6 are free.
            const bool claimsAToken = std::any_of(group, groupEnd, [&](const auto &o) {
                for (int i = o.second; i < o.second + k; ++i)
                    if (!m_covered[i])
                        return true;
                return false;
            });
            if (claimsAToken) {
                matches[k - 1].append(entry);
                __builtin_prefetch(&m_targets[k - 1][entry]);   // read when the value is written
                // Every occurrence of a recorded entry then covers its tokens, even those already
                // covered, so an overlapping entry later in list order finds them taken.
                for (auto o = group; o != groupEnd; ++o)
                    std::fill(m_covered.begin() + o->second, m_covered.begin() + o->second + k, true);
            }
            group = groupEnd;
        }
    }
    return matches;
}

QString indexSortKey(const QString &termWithSemicolon)
{
    QString key = termWithSemicolon;
    // Only one trailing ";" is removed: "Text Mining;" gives "text mining".
    if (key.endsWith(QLatin1Char(';')))
        key.chop(1);
    return key.toCaseFolded();
}

void TIndexTermList::add(const QString &termWithSemicolon)
{
    add(indexSortKey(termWithSemicolon), termWithSemicolon);
}

void TIndexTermList::add(const QString &key, const QString &termWithSemicolon)
{
    m_terms.emplace_back(key, termWithSemicolon);
    // Any add unsettles the list, and the next reader sorts it again.
    m_settled = false;
}

void TIndexTermList::settle() const
{
    if (m_settled)
        return;
    // Stable, so that of two terms with the same key the first added stays.
    std::stable_sort(m_terms.begin(), m_terms.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // unique keeps the first of each run of equal keys, which the stable sort left as the first
    // one added.
    m_terms.erase(std::unique(m_terms.begin(), m_terms.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                  m_terms.end());
    m_settled = true;
}

int TIndexTermList::count() const
{
    settle();
    return int(m_terms.size());
}

QString TIndexTermList::value() const
{
    settle();
    QString text;
    for (const auto &[key, term] : m_terms)
        text += term;
    return text;
}

QString TIndexTermList::first() const
{
    settle();
    // An empty list gives a null string.
    return m_terms.empty() ? QString() : m_terms.front().second;
}

void TTermMatcher::sortFound(const TDocumentMatches &matches)
{
    // Sorted, the first met of equal ranks comes first and stands for them all.
    m_found.clear();
    for (int k = 1; k <= 4; ++k) {
        for (int entry : matches[k - 1]) {
            const Target &target = m_targets[k - 1][entry];
            __builtin_prefetch(m_targetUtf8.constData() + target.utf8Offset);   // copied once sorted
            // The second field records the order met: sizes from 1 to 4, then list order within
            // each size.
            m_found.push_back({target.rank, int(m_found.size()), k, entry});
        }
    }
    std::sort(m_found.begin(), m_found.end());
    m_distinctFound.clear();
    // Consecutive found entries are collapsed by comparing only field 0, the rank.
    for (size_t i = 0; i < m_found.size(); ++i)
        if (i == 0 || m_found[i][0] != m_found[i - 1][0])
            m_distinctFound.push_back(&m_targets[m_found[i][2] - 1][m_found[i][3]]);
}

TIndexValue TTermMatcher::indexValue(const TDocumentMatches &matches)
{
    sortFound(matches);
    qsizetype length = 0;
    for (const Target *target : m_distinctFound)
        length += target->length;
    TIndexValue index;
    // With no terms, a default TIndexValue with count 0 is returned.
    if (length == 0)
        return index;
    index.value.resize(length);
    QChar *out = index.value.data();
    for (const Target *target : m_distinctFound) {
        std::copy_n(m_targetTexts.constData() + target->offset, target->length, out);
        out += target->length;
    }
    index.count = int(m_distinctFound.size());
    // onlyTerm is set only when there is exactly one distinct term.
    if (index.count == 1)
        index.onlyTerm = index.value;
    return index;
}

int TTermMatcher::appendIndexValueUtf8(const TDocumentMatches &matches, QByteArray &out)
{
    sortFound(matches);
    qsizetype length = 0;
    for (const Target *target : m_distinctFound)
        length += target->utf8Length;
    // Bytes already in out are kept and the terms are written after them; an empty result appends
    // nothing.
    const qsizetype from = out.size();
    out.resize(from + length);
    char *to = out.data() + from;
    for (const Target *target : m_distinctFound) {
        std::memcpy(to, m_targetUtf8.constData() + target->utf8Offset, size_t(target->utf8Length));
        to += target->utf8Length;
    }
    return int(m_distinctFound.size());
}
