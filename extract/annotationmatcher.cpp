// Finding the validated terms of one document.
#include "extract/annotationmatcher.h"

#include <algorithm>
#include <cstring>

#include "extract/lexicon.h"

QString TMasterSlaveGroup::targetText() const
{
    QStringList words;
    for (int i = 0; i < tailleCible && i < 4; ++i)
        words << cible[i];
    return words.join(QLatin1Char(' ')).trimmed() + QLatin1Char(';');
}

void TAnnotationEntries::add(const TGroupe &target, const TGroupe &search)
{
    if (search.taille < 1 || search.taille > 4)
        return;   // not a valid group: it could never match a window
    TMasterSlaveGroup entry;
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

quint64 TWordNumbers::hashOf(QStringView word)
{
    const char *bytes = reinterpret_cast<const char *>(word.data());
    std::size_t size = std::size_t(word.size()) * sizeof(QChar);
    quint64 hash = 0x9E3779B97F4A7C15ULL ^ size;
    auto mix = [&hash](quint64 chunk) {
        hash = (hash ^ chunk) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 31;
    };
    for (; size >= 8; bytes += 8, size -= 8) {
        quint64 chunk;
        std::memcpy(&chunk, bytes, 8);
        mix(chunk);
    }
    if (size > 0) {
        quint64 chunk = 0;
        std::memcpy(&chunk, bytes, size);
        mix(chunk);
    }
    hash *= 0x94D049BB133111EBULL;
    return hash ^ (hash >> 29);
}

quint32 TWordNumbers::find(QStringView word) const
{
    const quint64 hash = hashOf(word);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.number == 0)
            return 0;
        if (slot.hash == hash && QStringView(slot.word) == word)
            return slot.number;
    }
}

quint32 TWordNumbers::insert(const QString &word)
{
    if (const quint32 number = find(word))
        return number;
    if (2 * (m_count + 1) > int(m_slots.size()))
        grow();
    const quint64 hash = hashOf(word);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].number != 0)
        i = (i + 1) & mask;
    m_slots[i] = {hash, quint32(++m_count), word};
    return quint32(m_count);
}

void TWordNumbers::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot &slot : old) {
        if (slot.number == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].number != 0)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

size_t qHash(const TTermMatcher::WindowKey &key, size_t seed)
{
    return qHashMulti(seed, key.words[0], key.words[1], key.words[2], key.words[3]);
}

TTermMatcher::TTermMatcher(const TAnnotationEntries &entries) : m_entries(entries)
{
    struct Target
    {
        const QString *key;
        int k;
        int entry;
    };
    std::vector<Target> targets;
    for (int k = 1; k <= 4; ++k) {
        m_targetRanks[k - 1].assign(entries.count(k), 0);
        for (int e = 0; e < entries.count(k); ++e)
            targets.push_back({&entries.targetKeyOf(k, e), k, e});
    }
    std::sort(targets.begin(), targets.end(), [](const Target &a, const Target &b) { return *a.key < *b.key; });
    int rank = 0;
    for (size_t t = 0; t < targets.size(); ++t) {
        if (t > 0 && *targets[t].key != *targets[t - 1].key)
            ++rank;
        m_targetRanks[targets[t].k - 1][targets[t].entry] = rank;
    }

    for (int k = 1; k <= 4; ++k) {
        const QList<TMasterSlaveGroup> &list = entries.ofSize(k);
        for (int e = 0; e < list.size(); ++e) {
            WindowKey key;
            for (int i = 0; i < k; ++i)
                key.words[i] = m_wordIds.insert(list[e].recherche[i]);
            if (!m_keyIndex[k - 1].contains(key)) {
                m_keyIndex[k - 1].insert(key, int(m_keys[k - 1].size()));
                m_keys[k - 1].push_back(SearchKey{e, {}});
            }
        }
    }
}

TDocumentMatches TTermMatcher::match(const QStringList &referenceForms)
{
    const int n = int(referenceForms.size());
    m_tokenIds.assign(n, 0);   // 0: a word no entry searches for
    for (int p = 0; p < n; ++p)
        m_tokenIds[p] = m_wordIds.find(referenceForms[p]);
    m_covered.assign(n, false);

    TDocumentMatches matches;
    for (int k = 4; k >= 1; --k) {
        std::vector<SearchKey> &keys = m_keys[k - 1];
        if (keys.empty())
            continue;
        // Where does each search key occur in this document?
        m_touchedKeys.clear();
        for (int p = 0; p + k <= n; ++p) {
            WindowKey window;
            bool known = true;
            for (int i = 0; i < k && known; ++i) {
                window.words[i] = m_tokenIds[p + i];
                known = window.words[i] != 0;
            }
            if (!known)
                continue;
            const auto slot = m_keyIndex[k - 1].constFind(window);
            if (slot == m_keyIndex[k - 1].cend())
                continue;
            if (keys[*slot].positions.empty())
                m_touchedKeys.push_back(*slot);
            keys[*slot].positions.push_back(p);
        }
        // The entries present, in list order.
        m_present.clear();
        for (int slot : m_touchedKeys)
            m_present.emplace_back(keys[slot].firstEntry, slot);
        std::sort(m_present.begin(), m_present.end());

        for (const auto &[entry, slot] : m_present) {
            const std::vector<int> &positions = keys[slot].positions;
            const bool claimsAToken = std::any_of(positions.begin(), positions.end(), [&](int p) {
                for (int i = p; i < p + k; ++i)
                    if (!m_covered[i])
                        return true;
                return false;
            });
            if (!claimsAToken)
                continue;
            matches[k - 1].append(entry);
            for (int p : positions)
                std::fill(m_covered.begin() + p, m_covered.begin() + p + k, true);
        }
        for (int slot : m_touchedKeys)
            keys[slot].positions.clear();
    }
    return matches;
}

QString indexSortKey(const QString &termWithSemicolon)
{
    QString key = termWithSemicolon;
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
    m_settled = false;
}

void TIndexTermList::addInOrder(const QString &key, const QString &termWithSemicolon)
{
    m_terms.emplace_back(key, termWithSemicolon);
}

void TIndexTermList::settle() const
{
    if (m_settled)
        return;
    // Stable, so that of two terms with the same key the first added stays.
    std::stable_sort(m_terms.begin(), m_terms.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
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
    return m_terms.empty() ? QString() : m_terms.front().second;
}

TIndexTermList TTermMatcher::indexTerms(const TDocumentMatches &matches) const
{
    // (rank, order met, size, entry): sorted, the first met of equal ranks comes first.
    std::vector<std::array<int, 4>> found;
    for (int k = 1; k <= 4; ++k)
        for (int entry : matches[k - 1])
            found.push_back({m_targetRanks[k - 1][entry], int(found.size()), k, entry});
    std::sort(found.begin(), found.end());
    TIndexTermList terms;
    for (size_t i = 0; i < found.size(); ++i) {
        if (i > 0 && found[i][0] == found[i - 1][0])
            continue;
        terms.addInOrder(m_entries.targetKeyOf(found[i][2], found[i][3]), m_entries.targetTextOf(found[i][2], found[i][3]));
    }
    return terms;
}
