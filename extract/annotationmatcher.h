// Finding the validated terms of one document: the matching entries of annotation, the
// covered-token rule (longer terms claim their tokens first) and the index field value.
#pragma once

#include <QHash>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

struct TGroupe;

// One matching entry: the words looked for in the text and the term written into the index
// (the same group, or a synonym's preferential term).
struct TMasterSlaveGroup
{
    std::array<QString, 4> cible;       // target words
    std::array<QString, 4> recherche;   // search words
    int tailleCible = 0;
    int tailleRecherche = 0;

    // The first tailleCible target words joined by single spaces, trimmed, then ";".
    QString targetText() const;
};

// The entries in four lists by search size; within a list the order decides which of two
// entries with the same search words wins.
class TAnnotationEntries
{
public:
    // target = search = the group.
    void addGroup(const TGroupe &group);
    // target = the preferential term, search = the synonym.
    void addSynonym(const TGroupe &preferential, const TGroupe &synonym);

    // Entries of search size k (1..4).
    const QList<TMasterSlaveGroup> &ofSize(int k) const { return m_lists[k - 1]; }
    int count(int k) const { return int(m_lists[k - 1].size()); }
    // targetText() of entry `entry` of size k, computed once.
    const QString &targetTextOf(int k, int entry) const { return m_targetTexts[k - 1][entry]; }
    // Its sort key in the index field (see indexSortKey).
    const QString &targetKeyOf(int k, int entry) const { return m_targetKeys[k - 1][entry]; }

private:
    void add(const TGroupe &target, const TGroupe &search);
    std::array<QList<TMasterSlaveGroup>, 4> m_lists;
    std::array<QStringList, 4> m_targetTexts;
    std::array<QStringList, 4> m_targetKeys;
};

// The entries found in one document, per search size (index k-1), in list order.
using TDocumentMatches = std::array<QList<int>, 4>;

// The index field value of one document and its number of terms.
struct TIndexValue
{
    QString value;
    int count = 0;
    QString onlyTerm;   // the term, when it is the only one
};

// The numbers of the search words (from 1; 0 for any other word). Every token of every
// document is looked up here, so the tables are open-addressed with a hash that reads the text
// eight bytes at a time rather than a general-purpose string hash.
class TWordNumbers
{
public:
    // The word's number, given the next one when it is new.
    quint32 insert(const QString &word);
    quint32 find(QStringView word) const;
    // A word given by its UTF-8 bytes, as the image stores it: an ASCII word is looked up by its
    // bytes, any other decoded first.
    quint32 find(QByteArrayView utf8) const;
    // The numbers of many words given by their UTF-8 bytes, as find gives them one by one. The
    // table places of all are asked of memory before any is read, so that the look-ups wait
    // for memory together rather than one after the other. `hashes`: scratch.
    void findAll(const std::vector<QByteArrayView> &utf8, std::vector<quint32> &numbers,
                 std::vector<quint64> &hashes) const;
    int size() const { return m_count; }

private:
    // Numbers keyed by byte strings. The slots hold only part of each key's hash and the place
    // of its entry, and the keys lie one after the other in one array: the table stays small
    // enough for the processor's caches.
    class Table
    {
    public:
        quint32 find(QByteArrayView key) const { return find(key, hashOf(key)); }
        quint32 find(QByteArrayView key, quint64 hash) const;
        void insert(QByteArrayView key, quint32 number);
        static quint64 hashOf(QByteArrayView key);
        // Asks memory for the slot where the key of this hash lies, ahead of find.
        void prefetch(quint64 hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

    private:
        struct Slot
        {
            quint32 tag = 0;     // the hash's high half
            quint32 entry = 0;   // 1 + the index of its entry; 0: empty
        };
        struct Entry
        {
            quint32 number;
            quint32 offset;   // of the key in m_keys
            quint32 length;
        };
        QByteArrayView keyOf(const Entry &entry) const { return QByteArrayView(m_keys).sliced(entry.offset, entry.length); }
        void place(quint32 entry, quint64 hash);
        std::vector<Slot> m_slots = std::vector<Slot>(16);
        std::vector<Entry> m_entries;
        QByteArray m_keys;
    };
    static QByteArrayView bytesOf(QStringView word)
    {
        return QByteArrayView(reinterpret_cast<const char *>(word.data()), word.size() * qsizetype(sizeof(QChar)));
    }

    Table m_words;        // every word, keyed by its UTF-16 code units
    Table m_asciiWords;   // the words written in ASCII only, keyed by their bytes
    int m_count = 0;
};

// Matches documents against a fixed set of entries. Rather than scanning every document for
// every entry, it looks each window of 1 to 4 reference forms up among the entries' search
// words, then applies the list order and the covered flags to the entries found only: the
// result is the same as the entry-by-entry scan.
class TTermMatcher
{
public:
    // `entries` must outlive the matcher.
    explicit TTermMatcher(const TAnnotationEntries &entries);

    TDocumentMatches match(const QStringList &referenceForms);
    // The same, for the reference forms given by their UTF-8 bytes.
    TDocumentMatches match(const std::vector<QByteArrayView> &referenceForms);
    // The index field of one document's matches: their target texts, sorted and
    // duplicate-free as TIndexTermList does.
    TIndexValue indexValue(const TDocumentMatches &matches);
    // The same value appended to `out` in UTF-8; returns its number of terms.
    int appendIndexValueUtf8(const TDocumentMatches &matches, QByteArray &out);

private:
    // The numbers of k search words, the others 0: keys of different sizes never meet.
    struct WindowKey
    {
        std::array<quint32, 4> words {};
        bool operator==(const WindowKey &other) const
        {
            return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2]
                && words[3] == other.words[3];
        }
    };
    // The first entry of each key of 2 to 4 search words, open-addressed: one look-up per
    // window of a document that may be a key. Of the entries sharing search words only the
    // first in list order can ever be recorded: it covers every occurrence when it is, and
    // finds them all covered already when it is not.
    class WindowTable
    {
    public:
        int find(const WindowKey &key) const { return find(key, hashOf(key)); }   // -1 when absent
        int find(const WindowKey &key, std::size_t hash) const;
        void insert(const WindowKey &key, int entry);
        static std::size_t hashOf(const WindowKey &key);
        // Asks memory for the slot where the key of this hash lies, ahead of find.
        void prefetch(std::size_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

    private:
        struct Slot
        {
            WindowKey key;
            int entry = -1;   // -1: empty
        };
        void grow();
        std::vector<Slot> m_slots = std::vector<Slot>(16);
        int m_count = 0;
    };

    // Matches the tokens numbered in m_tokenIds.
    TDocumentMatches matchNumberedTokens();
    // Collects in m_occurrences the (entry, window start) of every key of k words of the document.
    void findOccurrences(int k);

    const TAnnotationEntries &m_entries;
    // Per entry: the place of its target key among all target keys, equal keys sharing it (the
    // terms of a document are then sorted as integers), and where its target text lies in
    // m_targetTexts. The texts are laid out in that order, close together, so that writing a
    // document's terms reads memory forward.
    struct Target
    {
        int rank = 0;
        qsizetype offset = 0;
        qsizetype length = 0;
        qsizetype utf8Offset = 0;   // the same text in m_targetUtf8
        qsizetype utf8Length = 0;
    };
    // Sorts the entries found by the place of their target key into m_found, and lists the
    // target of each distinct key in m_distinctFound: the terms of the index value in order.
    void sortFound(const TDocumentMatches &matches);
    std::array<std::vector<Target>, 4> m_targets;
    QString m_targetTexts;
    QByteArray m_targetUtf8;
    WindowTable m_keyIndex;                           // keys of 2 to 4 words -> their first entry
    std::vector<int> m_singleWordEntry;               // per word number: the first entry of 1 word, or -1
    std::array<bool, 4> m_hasKeys {};                 // whether any entry has k search words
    // Per word number, bit k set when the word begins (m_firstOfKey) or ends (m_lastOfKey) a
    // key of k words: most windows are passed over without a look-up.
    std::vector<quint8> m_firstOfKey;
    std::vector<quint8> m_lastOfKey;
    TWordNumbers m_wordIds;                           // every search word

    // Scratch of the current document.
    std::vector<quint32> m_tokenIds;
    std::vector<bool> m_covered;
    std::vector<std::pair<int, int>> m_occurrences;   // (entry, window start)
    std::vector<quint64> m_tokenHashes;
    struct Window
    {
        int start;
        WindowKey key;
        std::size_t hash;
    };
    std::vector<Window> m_windows;   // the windows of one size that may be keys
    std::vector<std::array<int, 4>> m_found;      // (rank, order met, size, entry)
    std::vector<const Target *> m_distinctFound;
};

// The sorted, duplicate-free term list of one document's index field: terms compare by their
// text without the closing ";", ignoring letter case; of two terms that differ only in case the
// first added is kept.
class TIndexTermList
{
public:
    void add(const QString &termWithSemicolon);
    // `key`: the term's sort key, as indexSortKey() gives it.
    void add(const QString &key, const QString &termWithSemicolon);
    int count() const;
    // The terms concatenated, e.g. "DATA MINING;TEXT;TEXT MINING;".
    QString value() const;
    QString first() const;

private:
    // Sorted and made duplicate-free once, when read.
    void settle() const;
    mutable std::vector<std::pair<QString, QString>> m_terms;   // key -> term as added
    mutable bool m_settled = true;
};

// The sort key of an index term: its text without the closing ";", case-folded.
QString indexSortKey(const QString &termWithSemicolon);

