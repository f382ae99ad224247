#include "extract/extraction.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <queue>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/windows1252.h"
#include "extract/extractionimage.h"

// ---------------------------------------------------------------------------------------------
// Character sets

namespace {

std::array<uint8_t, 256> singleByteFlags()
{
    using namespace ExtractionChars;
    std::array<uint8_t, 256> table{};
    for (int code : {9, 39, 43, 126, 127, 129, 131, 132})
        table[code] |= Blank;
    for (int code = 134; code <= 180; ++code)
        table[code] |= Blank;
    for (int code = 182; code <= 191; ++code)
        table[code] |= Blank;
    for (int code = '0'; code <= '9'; ++code)
        table[code] |= Digit;
    for (char16_t ch : std::u16string_view(u"!\"(),.:;<=>?[\\]^{|}`"))
        table[ch] |= Punctuation;
    for (int code : {133, 145, 146, 147, 148, 152, 171, 180, 187})
        table[code] |= Punctuation;
    return table;
}

const std::array<uint8_t, 65536> &charFlagTable()
{
    static const std::unique_ptr<std::array<uint8_t, 65536>> table = [] {
        const std::array<uint8_t, 256> single = singleByteFlags();
        auto built = std::make_unique<std::array<uint8_t, 65536>>();
        for (unsigned code = 0; code < 65536; ++code) {
            uint8_t value = 0;
            if (code < 256) {
                value = single[code];
            } else {
                // Real Unicode text carries the typographic characters themselves.
                const int singleByte = unicodeToWindows1252(char16_t(code));
                if (singleByte >= 128 && singleByte < 160 && !QChar(char16_t(code)).isLetter())
                    value = single[singleByte];
            }
            (*built)[code] = value;
        }
        return built;
    }();
    return *table;
}

inline bool isTrimmed(char16_t ch)
{
    return ch <= u' ';
}

inline bool isCapital(QChar ch)
{
    return ch.unicode() >= u'A' && ch.unicode() <= u'Z';
}

// Four UTF-16 code units at a time; the interning table of the second stage mixes the result
// again before using it.
inline uint64_t hashWord(const char16_t *begin, const char16_t *end)
{
    uint64_t hash = uint64_t(end - begin) * 0x9e3779b97f4a7c15ull;
    const char16_t *p = begin;
    for (; end - p >= 4; p += 4) {
        uint64_t block;
        std::memcpy(&block, p, sizeof block);
        hash = (hash ^ block) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    uint64_t rest = 0;
    std::memcpy(&rest, p, size_t(end - p) * sizeof(char16_t));
    hash = (hash ^ rest) * 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 29);
}

// Words are short: a plain loop beats a call to memcmp.
inline bool sameLetters(QStringView text, const char16_t *letters)
{
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (p[i] != letters[i])
            return false;
    return true;
}

inline uint64_t mix64(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

} // namespace

uint8_t ExtractionChars::flags(char16_t ch)
{
    return charFlagTable()[ch];
}

QStringView trimmedText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

bool utf16Less(QStringView a, QStringView b)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(a.utf16()), size_t(a.size()))
        < std::u16string_view(reinterpret_cast<const char16_t *>(b.utf16()), size_t(b.size()));
}

// ---------------------------------------------------------------------------------------------
// Text preparation

QString joinUnitermes(QStringView text)
{
    // Runs of spaces count as one before trimming.
    QString collapsed;
    collapsed.reserve(text.size());
    for (QChar ch : text) {
        if (ch == u' ' && collapsed.endsWith(u' '))
            continue;
        collapsed += ch;
    }
    const QStringView trimmed = trimmedText(collapsed);
    if (trimmed.isEmpty())
        return QString();

    // Apostrophes and backquotes go, joiners become one underscore, none at the ends.
    QString joined;
    joined.reserve(trimmed.size());
    for (QChar ch : trimmed) {
        if (ch == u'\'' || ch == u'`')
            continue;
        if (ch == u' ' || ch == u'-' || ch == u'.')
            ch = u'_';
        if (ch == u'_' && (joined.isEmpty() || joined.endsWith(u'_')))
            continue;
        joined += ch;
    }
    if (joined.endsWith(u'_'))
        joined.chop(1);

    // An underscore next to a term separator goes; underscores never stand side by side here,
    // so one pass reaches what repeated replacement would.
    QString result;
    result.reserve(joined.size());
    const auto isSeparator = [&](qsizetype i) {
        return i >= 0 && i < joined.size() && (joined[i] == u',' || joined[i] == u';');
    };
    for (qsizetype i = 0; i < joined.size(); ++i) {
        if (joined[i] == u'_' && (isSeparator(i - 1) || isSeparator(i + 1)))
            continue;
        result += joined[i];
    }
    return result;
}

namespace {

// Blank and digit characters become spaces, CR a space and LF a full stop, every punctuation
// mark stands between spaces, and runs of spaces shrink to one.
void separateTokens(QStringView text, bool removeDigits, QString &out)
{
    const auto &table = charFlagTable();
    const uint8_t blankMask = ExtractionChars::Blank | (removeDigits ? ExtractionChars::Digit : 0);
    out.resize(text.size() * 3 + 1);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = begin;
    bool lastSpace = false;
    for (QChar qch : text) {
        char16_t ch = qch.unicode();
        uint8_t flags = table[ch];
        if (ch == u'\r') {
            ch = u' ';
            flags = 0;
        } else if (ch == u'\n') {
            ch = u'.';
            flags = ExtractionChars::Punctuation;
        }
        if (flags & blankMask)
            ch = u' ';
        if (ch == u' ') {
            if (!lastSpace)
                *o++ = u' ';
            lastSpace = true;
        } else if (flags & ExtractionChars::Punctuation) {
            if (!lastSpace)
                *o++ = u' ';
            *o++ = ch;
            *o++ = u' ';
            lastSpace = true;
        } else {
            *o++ = ch;
            lastSpace = false;
        }
    }
    out.resize(o - begin);
}

} // namespace

QStringList detectProperNouns(QStringView source, const TWordSet &stopWords1)
{
    QString text = source.toString();
    char16_t *t = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = text.size();
    if (size > 0 && t[0] >= u'A' && t[0] <= u'Z')
        t[0] = char16_t(t[0] + 32);
    // Each sentence end takes the capital of the next sentence down, searching on to the end of
    // the text; the capitals passed over by an earlier search hold none left before it.
    qsizetype searchFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        switch (t[i]) {
        case u'\'':
        case u'|':
            t[i] = u' ';
            break;
        case u'"': case u'(': case u')': case u'*': case u',': case u'/':
        case u':': case u';': case u'[': case u']': case u'{': case u'}':
            t[i] = u'|';
            break;
        case u'\n': case u'\r': case u'!': case u'.': case u'?': {
            t[i] = u'|';
            qsizetype j = std::max(i, searchFrom);
            while (j < size && !(t[j] >= u'A' && t[j] <= u'Z'))
                ++j;
            if (j < size)
                t[j] = char16_t(t[j] + 32);
            searchFrom = j + 1;
            break;
        }
        default:
            break;
        }
    }

    QStringList found;
    const QStringView trimmed = trimmedText(text);
    for (QStringView phrase : trimmed.tokenize(u'|', Qt::SkipEmptyParts)) {
        phrase = trimmedText(phrase);
        if (phrase.isEmpty())
            continue;
        // Runs of capitalised words: words are separated by single spaces once runs of spaces
        // are shrunk, so empty pieces between spaces are skipped.
        QList<QStringView> words;
        for (QStringView word : phrase.tokenize(u' ', Qt::SkipEmptyParts))
            words.append(word);
        for (qsizetype w = 0; w < words.size();) {
            if (!isCapital(words[w].front())) {
                ++w;
                continue;
            }
            qsizetype last = w;
            while (last + 1 < words.size() && isCapital(words[last + 1].front()))
                ++last;
            QStringList run;
            for (qsizetype k = w; k <= last; ++k)
                run.append(words[k].toString());
            w = last + 1;
            const QString runText = trimmedText(run.join(u' ')).toString();
            if (runText.size() <= 2)
                continue;
            // Stop words are dropped at both ends only: an inner one belongs to the name.
            QStringList normalised = normalise(runText).split(u' ');
            while (!normalised.isEmpty() && stopWords1.contains(normalised.front()))
                normalised.removeFirst();
            while (!normalised.isEmpty() && stopWords1.contains(normalised.back()))
                normalised.removeLast();
            const QString noun = trimmedText(normalised.join(u' ')).toString();
            if (noun.size() > 2)
                found.append(noun);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// The extractor

namespace {

constexpr int kNoWord = -1;

// Open addressing from a tuple of word ids to a candidate index.
template <int N>
class TupleMap
{
public:
    using Key = std::array<int32_t, N>;

    TupleMap() { m_slots.resize(1024); }

    // The value of `key`, inserting `fresh()` when it is new.
    template <typename Fresh>
    int32_t findOrInsert(const Key &key, Fresh &&fresh)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        size_t index = slotOf(key);
        while (m_slots[index].value >= 0) {
            if (sameKey(m_slots[index].key, key))
                return m_slots[index].value;
            index = (index + 1) & (m_slots.size() - 1);
        }
        const int32_t value = fresh();
        m_slots[index] = Slot{key, value};
        ++m_count;
        return value;
    }

private:
    struct Slot
    {
        Key key{};
        int32_t value = -1;
    };

    static bool sameKey(const Key &a, const Key &b)
    {
        bool same = true;
        for (int i = 0; i < N; ++i)
            same &= a[i] == b[i];
        return same;
    }

    size_t slotOf(const Key &key) const
    {
        uint64_t hash = 0;
        for (int32_t word : key)
            hash = (hash + uint32_t(word)) * 0x9e3779b97f4a7c15ull;
        return size_t(mix64(hash)) & (m_slots.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.value < 0)
                continue;
            size_t index = slotOf(slot.key);
            while (m_slots[index].value >= 0)
                index = (index + 1) & (m_slots.size() - 1);
            m_slots[index] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// One word tuple met in the text. Tuples whose words concatenate to the same letters are one
// candidate; they are merged when the lists are sorted, the tuple met first giving the words.
struct Candidate
{
    std::array<int32_t, 4> words{kNoWord, kNoWord, kNoWord, kNoWord};
    int32_t occ = 0;
};

} // namespace

class TTermExtractor::Impl
{
public:
    Impl(const TExtractionSettings &settings, TLexicalResources &resources);

    void prepare(QStringView fieldText, TPreparedDocument &prepared) const;
    void process(const TPreparedDocument &prepared, QByteArray &imageEntry);
    QStringList properNouns() const { return m_properNounTexts; }
    TGroupesParTaille candidates() const;

private:
    QList<TGroupe> sortedList(int size) const;
    // What the text steps need of a word, kept small so that the words met often stay in the
    // cache; the texts live apart in m_texts.
    struct Word
    {
        uint32_t imageAt = 0;       // its image string (length byte, UTF-8 cut to fit) in m_imageStrings
        uint32_t textAt = 0;        // its letters in m_letters
        int32_t reference = kNoWord;   // the lexicon's reference form, when the lexicon holds it
        bool stopWord = false;
        bool verb = false;
        bool extraAdded = false;
        bool oneWordSplitter = false;    // stop-word list 2 holds it alone
        bool keysSplitters = false;      // the key word of splitters of several words
        uint32_t splittersQueued = 0;    // stamp of the last document that queued them
        uint32_t seenInDocument = 0;   // stamp of the last document holding it
    };
    struct Phrase   // a proper noun or a splitter as word ids
    {
        std::vector<int32_t> words;
        int32_t joined = kNoWord;   // proper nouns: the words joined by underscores
    };

    int32_t intern(QStringView text, uint64_t hash);
    int32_t intern(QStringView text)
    {
        const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
        return intern(text, hashWord(p, p + text.size()));
    }
    void describe(int32_t id);
    bool wordsOf(QStringView phrase, std::vector<int32_t> &words);
    size_t imageStringSize(int32_t id) const
    {
        return 1 + size_t(uint8_t(m_imageStrings[m_words[id].imageAt]));
    }
    // Copies image strings whole blocks at a time: the table and the output keep a block of
    // room past their ends.
    static constexpr size_t kCopyBlock = 16;
    char *copyImageString(int32_t id, char *out) const
    {
        const char *from = m_imageStrings.data() + m_words[id].imageAt;
        const size_t size = 1 + size_t(uint8_t(*from));
        for (size_t done = 0; done < size; done += kCopyBlock)
            std::memcpy(out + done, from + done, kCopyBlock);
        return out + size;
    }
    void markSeen(int32_t id) { m_words[id].seenInDocument = m_documentStamp; }
    bool seen(int32_t id) const { return m_words[id].seenInDocument == m_documentStamp; }

    static quint64 startKey(int32_t first, int32_t second)
    {
        return (quint64(uint32_t(first)) << 32) | uint32_t(second);
    }
    void addProperNoun(const QString &noun);
    void isolateProperNouns(std::vector<int32_t> &tokens);
    void cutAtSplitters(std::vector<int32_t> &tokens);
    // Replaces every whole-word occurrence of `phrase` by `replacement`; false when none.
    bool replacePhrase(std::vector<int32_t> &tokens, const std::vector<int32_t> &phrase,
                       std::initializer_list<int32_t> replacement);
    void handleVerbs(std::vector<int32_t> &tokens);
    void writeImage(const std::vector<int32_t> &forms, QByteArray &imageEntry);
    void count(const std::vector<int32_t> &forms);
    template <int N>
    void countSize(const int32_t *references, size_t length);
    int32_t newCandidate(int size, const int32_t *words);
    // Ordinal comparison of the concatenated words of two tuples of `size` words.
    int compareConcatenated(int size, const Candidate &a, const Candidate &b) const;

    const TExtractionSettings m_settings;
    TLexicalResources &m_resources;

    std::vector<Word> m_words;
    std::vector<QString> m_texts;   // by word id
    std::u16string m_letters;       // the texts of every word, end to end, for the intern table
    std::string m_imageStrings;     // the image strings of every word, end to end, then a block of room
    struct Slot
    {
        uint64_t hash = 0;
        int32_t id = kNoWord;   // kNoWord when free
        uint32_t length = 0;
    };
    std::vector<Slot> m_slots;
    int32_t m_break = kNoWord;

    std::vector<Phrase> m_splitters;   // the splitters of several words, most words first
    std::unordered_map<int32_t, std::vector<int32_t>> m_splittersByKey;
    std::vector<int32_t> m_pendingSplitters;
    // Splitters made of breaks alone: tried in every document, as breaks may appear.
    std::vector<int32_t> m_splittersOfBreaks;
    std::vector<Phrase> m_properNouns;
    QStringList m_properNounTexts;
    QHash<QString, int> m_properNounIndex;
    // Proper nouns by their first two words (one-word nouns: their word and kNoWord).
    QHash<quint64, std::vector<int32_t>> m_properNounsByStart;
    std::vector<uint32_t> m_properNounQueued;   // document stamp of the last queueing
    uint32_t m_documentStamp = 0;

    std::array<std::vector<Candidate>, 4> m_candidates;
    std::vector<int32_t> m_singleByWord;   // size 1: word id -> candidate
    TupleMap<2> m_pairs;
    TupleMap<3> m_triples;
    TupleMap<4> m_quadruples;

    // Scratch space kept between documents.
    std::vector<int32_t> m_tokens;
    std::vector<int32_t> m_scratch;
    std::vector<int32_t> m_references;
};

TTermExtractor::Impl::Impl(const TExtractionSettings &settings, TLexicalResources &resources)
    : m_settings(settings), m_resources(resources)
{
    m_slots.resize(1 << 16);
    m_imageStrings.assign(kCopyBlock, '\0');
    m_break = intern(u"|");

    // Splitters with more words come first; the list order holds within each count, and
    // six words or more count as one group.
    std::array<std::vector<Phrase>, 6> byWordCount;
    for (const QString &entry : resources.vide2) {
        Phrase phrase;
        if (!wordsOf(entry, phrase.words))
            continue;   // a double or an outer space: it can never stand between single spaces
        byWordCount[std::min<size_t>(phrase.words.size(), 6) - 1].push_back(std::move(phrase));
    }
    // One-word splitters come last and each turns a token into a break, which no later one-word
    // splitter undoes: one pass over the tokens applies them all.
    for (int n = 5; n >= 1; --n)
        for (Phrase &phrase : byWordCount[n])
            m_splitters.push_back(std::move(phrase));
    for (const Phrase &phrase : byWordCount[0])
        m_words[phrase.words.front()].oneWordSplitter = true;
    // A splitter of several words is keyed by its word that the fewest splitters hold (TO USE
    // by USE, not TO), so that a document tries only the few whose key it holds.
    std::unordered_map<int32_t, int> splittersHolding;
    for (const Phrase &splitter : m_splitters)
        for (int32_t word : splitter.words)
            ++splittersHolding[word];
    for (size_t s = 0; s < m_splitters.size(); ++s) {
        int32_t key = kNoWord;
        for (int32_t word : m_splitters[s].words)
            if (word != m_break && (key == kNoWord || splittersHolding[word] < splittersHolding[key]))
                key = word;
        if (key == kNoWord) {
            m_splittersOfBreaks.push_back(int32_t(s));
            continue;
        }
        m_words[key].keysSplitters = true;
        m_splittersByKey[key].push_back(int32_t(s));
    }
}

bool TTermExtractor::Impl::wordsOf(QStringView phrase, std::vector<int32_t> &words)
{
    words.clear();
    for (QStringView word : phrase.tokenize(u' ')) {
        if (word.isEmpty())
            return false;
        words.push_back(intern(word));
    }
    return !words.empty();
}

int32_t TTermExtractor::Impl::intern(QStringView text, uint64_t hash)
{
    size_t mask = m_slots.size() - 1;
    size_t index = size_t(mix64(hash)) & mask;
    for (; m_slots[index].id != kNoWord; index = (index + 1) & mask) {
        const Slot &slot = m_slots[index];
        if (slot.hash != hash)
            continue;
        if (slot.length == size_t(text.size()) && sameLetters(text, m_letters.data() + m_words[slot.id].textAt))
            return slot.id;
    }
    const int32_t id = int32_t(m_words.size());
    m_words.emplace_back();
    m_texts.push_back(text.toString());
    m_words.back().textAt = uint32_t(m_letters.size());
    m_letters.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    m_slots[index] = Slot{hash, id, uint32_t(text.size())};
    if (m_words.size() * 2 > m_slots.size()) {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.id == kNoWord)
                continue;
            size_t i = size_t(mix64(slot.hash)) & mask;
            while (m_slots[i].id != kNoWord)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    describe(id);
    return id;
}

// What the lexicon folder says of a word, looked up once per distinct word.
void TTermExtractor::Impl::describe(int32_t id)
{
    const QString text = m_texts[id];
    m_imageStrings.resize(m_imageStrings.size() - kCopyBlock);
    m_words[id].imageAt = uint32_t(m_imageStrings.size());
    const QByteArray image = imageStringBytes(text);
    m_imageStrings.push_back(char(image.size()));
    m_imageStrings.append(image.constData(), size_t(image.size()));
    m_imageStrings.append(kCopyBlock, '\0');
    m_words[id].stopWord = m_resources.vide1.contains(text);
    if (const TLexicLangObject *entry = m_resources.langue.find(text)) {
        m_words[id].verb = entry->cat == catVerbe;
        const int32_t reference = intern(entry->termeref);   // may grow m_words
        m_words[id].reference = reference;
    }
}

void TTermExtractor::Impl::prepare(QStringView fieldText, TPreparedDocument &prepared) const
{
    prepared.emptyField = true;
    prepared.text.resize(0);   // keeps its room
    prepared.tokenEnds.clear();
    prepared.tokenHashes.clear();
    prepared.properNouns.clear();

    QString joined;
    if (m_settings.unitermes) {
        joined = joinUnitermes(fieldText);
        fieldText = joined;
    }
    if (fieldText.isEmpty())
        return;
    prepared.emptyField = false;

    QString &text = prepared.text;
    separateTokens(fieldText, m_settings.removeDigits, text);
    if (m_settings.properNouns)
        prepared.properNouns = detectProperNouns(text, m_resources.vide1);
    normaliseInPlace(text);

    // Tokens are the pieces between the single spaces of the trimmed text.
    const QStringView trimmed = trimmedText(text);
    const qsizetype lead = trimmed.data() - text.constData();
    text.truncate(lead + trimmed.size());
    text.remove(0, lead);
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *start = begin;
    for (const char16_t *p = begin; p <= end; ++p) {
        if (p != end && *p != u' ')
            continue;
        if (p > start) {
            prepared.tokenEnds.push_back(uint32_t(p - begin));
            prepared.tokenHashes.push_back(hashWord(start, p));
        }
        start = p + 1;
    }
}

void TTermExtractor::Impl::addProperNoun(const QString &noun)
{
    if (m_properNounIndex.contains(noun))
        return;
    Phrase phrase;
    if (!wordsOf(noun, phrase.words))
        return;
    QString joined = noun;
    joined.replace(u' ', u'_');
    phrase.joined = intern(joined);
    const int32_t index = int32_t(m_properNouns.size());
    m_properNounIndex.insert(noun, index);
    m_properNounTexts.append(noun);
    m_properNounsByStart[startKey(phrase.words.front(), phrase.words.size() > 1 ? phrase.words[1] : kNoWord)]
        .push_back(index);
    m_properNounQueued.push_back(0);
    m_properNouns.push_back(std::move(phrase));
}

bool TTermExtractor::Impl::replacePhrase(std::vector<int32_t> &tokens, const std::vector<int32_t> &phrase,
                                         std::initializer_list<int32_t> replacement)
{
    const size_t length = phrase.size();
    if (tokens.size() < length)
        return false;
    // A phrase with a word that the document lacks cannot match.
    for (int32_t word : phrase)
        if (!seen(word))
            return false;
    const int32_t head = phrase.front();
    const auto matchesAt = [&](size_t at) {
        return tokens[at] == head && at + length <= tokens.size()
            && std::equal(phrase.begin() + 1, phrase.end(), tokens.begin() + at + 1);
    };
    size_t first = 0;
    while (first < tokens.size() && !matchesAt(first))
        ++first;
    if (first == tokens.size())
        return false;
    m_scratch.assign(tokens.begin(), tokens.begin() + first);
    size_t i = first;
    while (i < tokens.size()) {
        if (matchesAt(i)) {
            m_scratch.insert(m_scratch.end(), replacement.begin(), replacement.end());
            i += length;
        } else {
            m_scratch.push_back(tokens[i++]);
        }
    }
    tokens.swap(m_scratch);
    return true;
}

// Proper nouns are tried in list order, as passes over the whole text would. Only those whose
// first two words stand side by side in the document can match: a replacement puts breaks around
// the joined noun, so it never brings two words of a longer noun together, but the joined noun
// itself may be a one-word proper noun further down the list.
void TTermExtractor::Impl::isolateProperNouns(std::vector<int32_t> &tokens)
{
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> pending;
    const auto queue = [&](quint64 key, int32_t after) {
        const auto found = m_properNounsByStart.constFind(key);
        if (found == m_properNounsByStart.cend())
            return;
        for (int32_t index : *found) {
            if (index > after && m_properNounQueued[index] != m_documentStamp) {
                m_properNounQueued[index] = m_documentStamp;
                pending.push(index);
            }
        }
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        markSeen(tokens[i]);
        queue(startKey(tokens[i], kNoWord), -1);
        if (i + 1 < tokens.size())
            queue(startKey(tokens[i], tokens[i + 1]), -1);
    }
    while (!pending.empty()) {
        const int32_t index = pending.top();
        pending.pop();
        const Phrase &noun = m_properNouns[index];
        if (!replacePhrase(tokens, noun.words, {m_break, noun.joined, m_break}))
            continue;
        markSeen(m_break);
        markSeen(noun.joined);
        queue(startKey(noun.joined, kNoWord), index);
    }
}

// Splitters are applied in list order, as passes over the whole text would. A splitter of several
// words can only match when each of its words other than the break (which replacements bring
// in) is in the document from the start: one of them, its key, selects the splitters to try.
void TTermExtractor::Impl::cutAtSplitters(std::vector<int32_t> &tokens)
{
    m_pendingSplitters.assign(m_splittersOfBreaks.begin(), m_splittersOfBreaks.end());
    for (int32_t id : tokens) {
        Word &word = m_words[id];
        if (!word.keysSplitters || word.splittersQueued == m_documentStamp)
            continue;
        word.splittersQueued = m_documentStamp;
        const std::vector<int32_t> &keyed = m_splittersByKey[id];
        m_pendingSplitters.insert(m_pendingSplitters.end(), keyed.begin(), keyed.end());
    }
    std::sort(m_pendingSplitters.begin(), m_pendingSplitters.end());
    for (int32_t s : m_pendingSplitters) {
        if (replacePhrase(tokens, m_splitters[s].words, {m_break}))
            markSeen(m_break);
    }
    bool cut = false;
    for (int32_t &id : tokens) {
        if (m_words[id].oneWordSplitter) {
            id = m_break;
            cut = true;
        }
    }
    if (cut)
        markSeen(m_break);
}

void TTermExtractor::Impl::handleVerbs(std::vector<int32_t> &tokens)
{
    // The last token of the field is never examined.
    m_scratch.clear();
    const size_t last = tokens.size() - 1;
    for (size_t p = 0; p < tokens.size(); ++p) {
        const int32_t id = tokens[p];
        if (p == last || !m_words[id].verb) {
            m_scratch.push_back(id);
            continue;
        }
        const bool breakBefore = !m_scratch.empty() && m_scratch.back() != m_break;
        switch (m_settings.verbs) {
        case TVerbChoice::supprimer:
            m_scratch.push_back(m_break);
            break;
        case TVerbChoice::infinitif:
            if (breakBefore)
                m_scratch.push_back(m_break);
            m_scratch.push_back(m_words[id].reference);
            break;
        case TVerbChoice::ignorer:
            if (breakBefore)
                m_scratch.push_back(m_break);
            m_scratch.push_back(id);
            break;
        }
    }
    tokens.swap(m_scratch);
}

void TTermExtractor::Impl::process(const TPreparedDocument &prepared, QByteArray &imageEntry)
{
    for (const QString &noun : prepared.properNouns)
        addProperNoun(noun);

    ++m_documentStamp;
    std::vector<int32_t> &tokens = m_tokens;
    tokens.clear();
    const QStringView text = prepared.text;
    // The table is larger than the cache: the slots of the document's words are fetched all at
    // once rather than one miss after another.
    const size_t mask = m_slots.size() - 1;
    for (uint64_t hash : prepared.tokenHashes)
        __builtin_prefetch(&m_slots[size_t(mix64(hash)) & mask]);
    uint32_t start = 0;
    for (size_t t = 0; t < prepared.tokenEnds.size(); ++t) {
        const uint32_t end = prepared.tokenEnds[t];
        tokens.push_back(intern(text.sliced(start, end - start), prepared.tokenHashes[t]));
        start = end + 1;
    }

    if (!m_properNouns.empty())
        isolateProperNouns(tokens);
    for (int32_t id : tokens)
        markSeen(id);
    cutAtSplitters(tokens);

    // Runs of breaks shrink to one; stop words go.
    size_t kept = 0;
    for (int32_t id : tokens) {
        if (id == m_break && kept > 0 && tokens[kept - 1] == m_break)
            continue;
        tokens[kept++] = id;
    }
    tokens.resize(kept);
    if (m_settings.stopWords)
        std::erase_if(tokens, [&](int32_t id) { return m_words[id].stopWord; });
    if (!tokens.empty())
        handleVerbs(tokens);

    const auto firstWord = std::find_if(tokens.begin(), tokens.end(), [&](int32_t id) { return id != m_break; });
    tokens.erase(tokens.begin(), firstWord);
    if (!tokens.empty() && tokens.back() != m_break)
        tokens.push_back(m_break);

    writeImage(tokens, imageEntry);
    if (!tokens.empty())
        count(tokens);
}

void TTermExtractor::Impl::writeImage(const std::vector<int32_t> &forms, QByteArray &imageEntry)
{
    m_references.resize(forms.size());
    size_t bytes = 4;
    for (size_t t = 0; t < forms.size(); ++t) {
        const int32_t id = forms[t];
        Word &word = m_words[id];
        int32_t reference = word.reference;
        if (id == m_break) {
            reference = id;
        } else if (reference == kNoWord) {
            reference = id;
            if (!word.extraAdded) {
                word.extraAdded = true;
                m_resources.extras.add(m_texts[id]);
            }
        }
        m_references[t] = reference;
        bytes += imageStringSize(id) + imageStringSize(reference);
    }
    const qsizetype at = imageEntry.size();
    imageEntry.resize(at + qsizetype(bytes + kCopyBlock));
    char *out = imageEntry.data() + at;
    qToLittleEndian(qint32(forms.size()), out);
    out += 4;
    for (int32_t id : forms)
        out = copyImageString(id, out);
    for (int32_t id : m_references)
        out = copyImageString(id, out);
    imageEntry.resize(at + qsizetype(bytes));
}

void TTermExtractor::Impl::count(const std::vector<int32_t> &forms)
{
    size_t segmentStart = 0;
    for (size_t p = 0; p < forms.size(); ++p) {
        if (p == 0 || forms[p] != m_break)
            continue;
        const int32_t *references = m_references.data() + segmentStart;
        const size_t length = p - segmentStart;
        if (m_settings.thresholds[0] > 0)
            countSize<1>(references, length);
        if (m_settings.thresholds[1] > 0)
            countSize<2>(references, length);
        if (m_settings.thresholds[2] > 0)
            countSize<3>(references, length);
        if (m_settings.thresholds[3] > 0)
            countSize<4>(references, length);
        segmentStart = p + 1;
    }
}

int32_t TTermExtractor::Impl::newCandidate(int size, const int32_t *words)
{
    std::vector<Candidate> &list = m_candidates[size - 1];
    Candidate candidate;
    std::copy(words, words + size, candidate.words.begin());
    list.push_back(candidate);
    return int32_t(list.size() - 1);
}

int TTermExtractor::Impl::compareConcatenated(int size, const Candidate &a, const Candidate &b) const
{
    // Two cursors walk the letters of the words as if each tuple were one text; a word shared
    // at the same place is skipped whole.
    struct Cursor
    {
        const Impl &impl;
        const Candidate &candidate;
        int size;
        int word = 0;
        const char16_t *at = nullptr;
        const char16_t *end = nullptr;

        bool atWordStart() const { return at == nullptr; }
        // False once every word is consumed.
        bool settle()
        {
            while (word < size) {
                if (at == nullptr) {
                    const QString &text = impl.m_texts[candidate.words[word]];
                    at = reinterpret_cast<const char16_t *>(text.constData());
                    end = at + text.size();
                }
                if (at != end)
                    return true;
                ++word;
                at = end = nullptr;
            }
            return false;
        }
        void skipWord()
        {
            ++word;
            at = end = nullptr;
        }
    };
    Cursor left{*this, a, size};
    Cursor right{*this, b, size};
    for (;;) {
        if (left.atWordStart() && right.atWordStart() && left.word < size && right.word < size
            && a.words[left.word] == b.words[right.word]) {
            left.skipWord();
            right.skipWord();
            continue;
        }
        const bool moreLeft = left.settle();
        const bool moreRight = right.settle();
        if (!moreLeft || !moreRight)
            return int(moreLeft) - int(moreRight);
        const size_t span = size_t(std::min(left.end - left.at, right.end - right.at));
        const auto [l, r] = std::mismatch(left.at, left.at + span, right.at);
        if (l != left.at + span)
            return *l < *r ? -1 : 1;
        left.at += span;
        right.at += span;
    }
}

template <int N>
void TTermExtractor::Impl::countSize(const int32_t *references, size_t length)
{
    if (length < size_t(N))
        return;
    std::vector<Candidate> &list = m_candidates[N - 1];
    for (size_t i = 0; i + N <= length; ++i) {
        const int32_t *words = references + i;
        int32_t index;
        if constexpr (N == 1) {
            if (m_singleByWord.size() <= size_t(words[0]))
                m_singleByWord.resize(m_words.size(), -1);
            index = m_singleByWord[words[0]];
            if (index < 0)
                index = m_singleByWord[words[0]] = newCandidate(1, words);
        } else {
            typename TupleMap<N>::Key key;
            std::copy(words, words + N, key.begin());
            if constexpr (N == 2)
                index = m_pairs.findOrInsert(key, [&] { return newCandidate(N, words); });
            else if constexpr (N == 3)
                index = m_triples.findOrInsert(key, [&] { return newCandidate(N, words); });
            else
                index = m_quadruples.findOrInsert(key, [&] { return newCandidate(N, words); });
        }
        ++list[index].occ;
    }
}

QList<TGroupe> TTermExtractor::Impl::sortedList(int size) const
{
    // Sorted by letters, then by the order in which the tuples were met, so that the first of
    // tuples with the same letters opens their run and gives the group its words.
    const std::vector<Candidate> &candidates = m_candidates[size - 1];
    std::vector<int32_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int letters = compareConcatenated(size, candidates[a], candidates[b]);
        return letters != 0 ? letters < 0 : a < b;
    });
    QList<TGroupe> list;
    list.reserve(qsizetype(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        const Candidate &candidate = candidates[order[i]];
        if (i > 0 && compareConcatenated(size, candidates[order[i - 1]], candidate) == 0) {
            list.last().occ += candidate.occ;
            continue;
        }
        TGroupe group;
        for (int w = 0; w < size; ++w)
            group.mot(w) = m_texts[candidate.words[w]];
        group.taille = uint8_t(size);
        group.occ = candidate.occ;
        list.append(group);
    }
    return list;
}

TGroupesParTaille TTermExtractor::Impl::candidates() const
{
    // The lists are independent: the second core sorts two of them.
    TGroupesParTaille lists;
    std::thread helper([&] {
        lists[3] = sortedList(4);
        lists[0] = sortedList(1);
    });
    lists[2] = sortedList(3);
    lists[1] = sortedList(2);
    helper.join();
    return lists;
}

// ---------------------------------------------------------------------------------------------

TTermExtractor::TTermExtractor(const TExtractionSettings &settings, TLexicalResources &resources)
    : m_impl(std::make_unique<Impl>(settings, resources))
{
}

TTermExtractor::~TTermExtractor() = default;

void TTermExtractor::prepare(QStringView fieldText, TPreparedDocument &prepared) const
{
    m_impl->prepare(fieldText, prepared);
}

void TTermExtractor::process(const TPreparedDocument &prepared, QByteArray &imageEntry)
{
    m_impl->process(prepared, imageEntry);
}

void TTermExtractor::addDocument(QStringView fieldText, QByteArray &imageEntry)
{
    TPreparedDocument prepared;
    prepare(fieldText, prepared);
    process(prepared, imageEntry);
}

QStringList TTermExtractor::properNouns() const
{
    return m_impl->properNouns();
}

TGroupesParTaille TTermExtractor::candidates() const
{
    return m_impl->candidates();
}

void applyFrequencyFilter(TGroupesParTaille &candidates, const std::array<int, 4> &thresholds)
{
    for (int k = 0; k < 4; ++k)
        candidates[k].removeIf([&](const TGroupe &group) { return group.occ < thresholds[k]; });
}
