// The lexical resources of a project's lexicon folder (language lexicon, stop-word lists,
// extra words) and the term group record every part of the Extract module shares.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>
#include <cstdint>

#include "extract/normalise.h"

class UserMessages;

// Fixed file names of the lexicon folder.
inline constexpr char16_t kLanguageLexiconFile[] = u"VX_langue.vxx";
inline constexpr char16_t kStopWords1File[] = u"VX_vide_1.vxx";
inline constexpr char16_t kStopWords2File[] = u"VX_vide_2.vxx";
inline constexpr char16_t kExtrasFile[] = u"lex-extras.txt";
inline constexpr char16_t kLexiconDatabaseFile[] = u"lexiques.db";

enum TLexCat { catInconnu, catVerbe, catNom, catAdjectif, catAdverbe };

struct TLexicLangObject
{
    QString termeref;   // the reference form as written in the file
    TLexCat cat = catInconnu;
};

// A term group: one to four normalised words and what the user decided about them.
struct TGroupe
{
    QString mot1, mot2, mot3, mot4;
    int32_t occ = 0;     // occurrences; -1 a preferential term, 0 a synonym
    uint8_t taille = 0;  // number of words, 1 to 4
    bool valide = false;
    bool vu = false;
    QString anote;

    // Word 0..3 (mot1..mot4).
    const QString &mot(int index) const;
    QString &mot(int index);
};

// Same size and the same words 1..taille, compared exactly.
bool groupsEqual(const TGroupe &a, const TGroupe &b);
// The non-empty words joined by single spaces.
QString groupText(const TGroupe &group);
// The words of groupText before trimming, written into `text`, whose memory serves again: for
// loops over many groups.
void writeGroupWords(const TGroupe &group, QString &text);
// Non-overlapping occurrences of `piece` in `text`, searched left to right.
int countOccurrences(QStringView text, QStringView piece);

// The case-insensitive key of the lexicon lists: letter case ignored, accents significant.
QString caseInsensitiveKey(QStringView word);

// A sorted word list without duplicates whose entries compare without regard to case.
class TWordSet
{
public:
    void clear();
    // False when an entry equal but for letter case is already there.
    bool add(const QString &word);
    bool contains(QStringView word) const;
    int count() const { return int(m_byKey.size()); }
    // The entries as first added, in case-insensitive sorted order.
    QStringList sortedWords() const;

private:
    QHash<QString, QString> m_byKey;   // key -> the word as first added
};

// The language lexicon: word form -> reference form and category; the first line of a form wins.
class TLexiqueLangue
{
public:
    void clear();
    bool add(const QString &form, const TLexicLangObject &object);
    // The entry of `form` (letter case ignored, accents significant), or nullptr.
    const TLexicLangObject *find(QStringView form) const;
    int count() const { return int(m_entries.size()); }
    // The forms as written in the file, in case-insensitive sorted order.
    QStringList sortedForms() const;

    // Reads a lexicon text (one "form TAB reference TAB category" entry a line). Returns the
    // number of entries added.
    int loadText(QStringView text);

private:
    struct Entry
    {
        QString form;
        TLexicLangObject object;
    };
    // Open addressing on the hash of the case-insensitive key, which is never built: a form
    // compares with an entry's form letter by letter, each folded (a French lexicon of 300,000
    // forms loads in a small fraction of a second).
    struct Slot
    {
        uint64_t keyHash = 0;
        int32_t entry = -1;   // -1 when free
    };
    // The slot holding the form's entry, or the free slot where it would go.
    size_t slotOf(QStringView form, uint64_t keyHash) const;
    void grow();

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
};

// Decodes a language lexicon file: a byte-order mark selects its Unicode encoding, otherwise
// the single-byte code page.
QString decodeLanguageLexiconBytes(const QByteArray &bytes);
// Reads a UTF-8 word list (a byte-order mark is skipped) into lines, empty lines dropped.
QStringList wordListLines(const QByteArray &bytes);

// The process-wide lexical resources the Extract module works with.
struct TLexicalResources
{
    TLexiqueLangue langue;
    TWordSet vide1;          // stop-word list 1: words removed from the text
    QStringList vide2;       // stop-word list 2: splitter expressions, file order
    TWordSet extras;         // words met that the language lexicon does not hold
};
TLexicalResources &lexicalResources();

// Loaders of the lexicon folder `folder` (ending with '/'), each filling its process-wide list.
// The language lexicon: false after telling `messages` "Impossible de lire le lexique linguistique".
bool loadLanguageLexicon(const QString &folder, UserMessages &messages);
// Stop-word lists: the number of entries, or -1 when the file cannot be read (list left empty).
int loadStopWords1(const QString &folder);
int loadStopWords2(const QString &folder);
// Extras: the number of entries; an unreadable file leaves the list as it was.
int loadExtras(const QString &folder);
void addExtraWord(const QString &word);
// The number of entries written, or -1 when the file cannot be written (the previous file
// kept, the system's reason in `error`).
int saveExtras(const QString &folder);
int saveExtras(const QString &folder, const TWordSet &extras, QString *error = nullptr);
// The content of the extras file: UTF-8 with a byte-order mark, one word per line.
QByteArray extrasFileBytes(const TWordSet &extras);

// The corpus key of a corpus file: its name without folder and without extension.
QString corpusKeyOf(const QString &corpusFile);
