/*
 * Implements the term group helpers, the case-insensitive word set and the language lexicon's hash
 * table, and loads the lexicon folder's files into the one TLexicalResources instance that
 * lexicalResources() returns. Each loader reads the whole file through readFile, turns the bytes
 * into text and fills one member of that instance. The language lexicon's text is decoded by
 * detected encoding or the single-byte code page; the word lists are read as UTF-8. The language
 * lexicon and both stop-word lists are cleared before loading, while extras keeps what it already
 * holds.
 */
#include "extract/lexicon.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"

const QString &TGroupe::mot(int index) const
{
    switch (index) {
    case 0: return mot1;
    case 1: return mot2;
    case 2: return mot3;
    default: return mot4;
    }
}

QString &TGroupe::mot(int index)
{
    // Reuses the const overload; the const_cast is sound because this overload is only reached
    // through a non-const TGroupe.
    return const_cast<QString &>(static_cast<const TGroupe &>(*this).mot(index));
}

bool groupsEqual(const TGroupe &a, const TGroupe &b)
{
    if (a.taille != b.taille)
        return false;
    // The `i < 4` bound keeps a taille above 4 from running past mot4; words beyond taille are not
    // compared, so text left there does not matter.
    for (int i = 0; i < a.taille && i < 4; ++i) {
        if (a.mot(i) != b.mot(i))
            return false;
    }
    return true;
}

void writeGroupWords(const TGroupe &group, QString &text)
{
    // truncate(0) empties the string but keeps its allocation. Empty words are skipped wherever
    // they are, so mot1 "A" and mot3 "B" give "A B".
    text.truncate(0);
    for (int i = 0; i < 4; ++i) {
        if (group.mot(i).isEmpty())
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += group.mot(i);
    }
}

QString groupText(const TGroupe &group)
{
    QString text;
    writeGroupWords(group, text);
    return text.trimmed();
}

int countOccurrences(QStringView text, QStringView piece)
{
    if (piece.isEmpty())
        return 0;
    int count = 0;
    // The search resumes after the whole match, so overlaps are not counted: "aa" in "aaaa" gives
    // 2.
    for (qsizetype from = text.indexOf(piece); from >= 0;
         from = text.indexOf(piece, from + piece.size()))
        ++count;
    return count;
}

QString caseInsensitiveKey(QStringView word)
{
    // Each UTF-16 unit is folded on its own, so the key keeps the word's length and accents stay
    // distinct: "Été" and "éTÉ" share a key, "ete" does not.
    QString key(word.size(), Qt::Uninitialized);
    QChar *out = key.data();
    for (qsizetype i = 0; i < word.size(); ++i)
        out[i] = word[i].toCaseFolded();
    return key;
}

static QStringList sortedIgnoringCase(QStringList words)
{
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Spellings that differ only in case fall back to exact order, so the result does not
        // depend on the input order.
        return order != 0 ? order < 0 : a < b;
    });
    return words;
}

void TWordSet::clear()
{
    m_byKey.clear();
}

bool TWordSet::add(const QString &word)
{
    const QString key = caseInsensitiveKey(word);
    // The first spelling added is kept: "Paris" after "PARIS" is refused and the stored value
    // stays "PARIS".
    if (m_byKey.contains(key))
        return false;
    m_byKey.insert(key, word);
    return true;
}

bool TWordSet::contains(QStringView word) const
{
    return m_byKey.contains(caseInsensitiveKey(word));
}

QStringList TWordSet::sortedWords() const
{
    return sortedIgnoringCase(m_byKey.values());
}

namespace {

// One letter as caseInsensitiveKey folds it, with ASCII spared the Unicode tables.
inline char16_t foldedLetter(char16_t ch)
{
    if (ch < 128)
        return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
    return QChar(ch).toCaseFolded().unicode();
}

uint64_t caseInsensitiveHash(QStringView form)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (QChar ch : form)
        hash = (hash ^ foldedLetter(ch.unicode())) * 0x100000001b3ull;
    return hash ^ (hash >> 29);
}

bool equalIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldedLetter(a[i].unicode()) != foldedLetter(b[i].unicode()))
            return false;
    return true;
}

} // namespace

void TLexiqueLangue::clear()
{
    m_entries.clear();
    m_slots.clear();
}

size_t TLexiqueLangue::slotOf(QStringView form, uint64_t keyHash) const
{
    // The table size is always a power of two (1024, then doubled), so the mask replaces a modulo.
    // The loop ends because add keeps at least half the slots free.
    const size_t mask = m_slots.size() - 1;
    size_t index = size_t(keyHash) & mask;
    for (; m_slots[index].entry >= 0; index = (index + 1) & mask) {
        const Slot &slot = m_slots[index];
        // The stored hash is compared first, so most collisions are rejected without folding any
        // letter.
        if (slot.keyHash == keyHash && equalIgnoringCase(m_entries[size_t(slot.entry)].form, form))
            break;
    }
    return index;
}

void TLexiqueLangue::grow()
{
    // Slots are re-placed from their stored hashes, so no form is hashed again, and entries keep
    // their indices in m_entries.
    std::vector<Slot> old(std::max<size_t>(1024, m_slots.size() * 2));
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.entry < 0)
            continue;
        size_t index = size_t(slot.keyHash) & mask;
        while (m_slots[index].entry >= 0)
            index = (index + 1) & mask;
        m_slots[index] = slot;
    }
}

bool TLexiqueLangue::add(const QString &form, const TLexicLangObject &object)
{
    // Growing before the lookup keeps the load at most one half and keeps the slot index found
    // below valid for the write.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const uint64_t keyHash = caseInsensitiveHash(form);
    const size_t index = slotOf(form, keyHash);
    // An occupied slot holds a form equal but for case: the first one wins and the new object is
    // dropped.
    if (m_slots[index].entry >= 0)
        return false;
    m_slots[index] = Slot{keyHash, int32_t(m_entries.size())};
    m_entries.push_back(Entry{form, object});
    return true;
}

const TLexicLangObject *TLexiqueLangue::find(QStringView form) const
{
    if (m_slots.empty())
        return nullptr;
    const Slot &slot = m_slots[slotOf(form, caseInsensitiveHash(form))];
    // A free slot means the form is absent. The pointer stays valid only until the next add, since
    // push_back may reallocate m_entries.
    return slot.entry < 0 ? nullptr : &m_entries[size_t(slot.entry)].object;
}

QStringList TLexiqueLangue::sortedForms() const
{
    QStringList forms;
    forms.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        forms.append(entry.form);
    return sortedIgnoringCase(forms);
}

int TLexiqueLangue::loadText(QStringView text)
{
    int added = 0;
    QString previousReference;
    m_entries.reserve(m_entries.size() + size_t(text.count(u'\n')) + 1);
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line without its TABs is taken as it stands: missing fields are empty.
        const qsizetype tab1 = line.indexOf(u'\t');
        const QStringView form = tab1 < 0 ? line : line.left(tab1);
        QStringView rest = tab1 < 0 ? QStringView() : line.sliced(tab1 + 1);
        const qsizetype tab2 = rest.indexOf(u'\t');
        const QStringView reference = tab2 < 0 ? rest : rest.left(tab2);
        const QStringView category = tab2 < 0 ? QStringView() : rest.sliced(tab2 + 1);
        // The forms of one word follow one another and most share their reference form, which
        // is often the first form itself: the text is shared rather than copied.
        QString formText = form.toString();
        // For "CHANTE\tCHANTE\tV" then "CHANTES\tCHANTE\tV", the first line stores its own form
        // text as reference and the second, equal to previousReference, reuses that string. An
        // empty reference field gives an empty termeref.
        if (reference == form)
            previousReference = formText;
        else if (reference.isEmpty() || reference != previousReference)
            previousReference = reference.toString();
        TLexicLangObject object;
        object.termeref = previousReference;
        // Any category not starting with 'V', empty included, becomes a noun; no other TLexCat
        // value is set here.
        object.cat = category.startsWith(u'V') ? catVerbe : catNom;
        if (add(formText, object))
            ++added;
    }
    return added;
}

QString decodeLanguageLexiconBytes(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    // A detected encoding other than UTF-8 is decoded with Qt's decoder; otherwise, UTF-8
    // included, the bytes go to the single-byte decoding.
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);   // skips the byte-order mark
        return decoder.decode(bytes);
    }
    return decodeSingleByteText(bytes);
}

QStringList wordListLines(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringList lines;
    for (QStringView line : QString::fromUtf8(view).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

TLexicalResources &lexicalResources()
{
    // A function-local static: built on first use and shared by every caller for the rest of the
    // process.
    static TLexicalResources resources;
    return resources;
}

static bool readFile(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // A read error after a successful open also counts as failure, even though `bytes` may hold
    // part of the file.
    return file.error() == QFileDevice::NoError;
}

bool loadLanguageLexicon(const QString &folder, UserMessages &messages)
{
    TLexiqueLangue &langue = lexicalResources().langue;
    // Cleared before reading, so a failed load leaves an empty lexicon rather than the previous
    // one. The count from loadText is not used: an empty file still succeeds.
    langue.clear();
    QByteArray bytes;
    if (!readFile(folder + QStringView(kLanguageLexiconFile), bytes)) {
        messages.message(UserMessages::Kind::Error,
                         translateText(QStringLiteral("Impossible de lire le lexique linguistique")));
        return false;
    }
    langue.loadText(decodeLanguageLexiconBytes(bytes));
    return true;
}

static int loadWordSet(const QString &fileName, TWordSet &set)
{
    set.clear();
    QByteArray bytes;
    if (!readFile(fileName, bytes))
        return -1;
    for (const QString &line : wordListLines(bytes))
        set.add(line);
    // The count after case-only duplicates are dropped, which can be fewer than the file's lines.
    return set.count();
}

int loadStopWords1(const QString &folder)
{
    return loadWordSet(folder + QStringView(kStopWords1File), lexicalResources().vide1);
}

int loadStopWords2(const QString &folder)
{
    QStringList &vide2 = lexicalResources().vide2;
    vide2.clear();
    QByteArray bytes;
    if (!readFile(folder + QStringView(kStopWords2File), bytes))
        return -1;
    vide2 = wordListLines(bytes);
    return int(vide2.size());
}

int loadExtras(const QString &folder)
{
    TWordSet &extras = lexicalResources().extras;
    QByteArray bytes;
    // No clear here: the file's words are merged into what extras already holds, case-only
    // duplicates skipped.
    if (readFile(folder + QStringView(kExtrasFile), bytes)) {
        for (const QString &line : wordListLines(bytes))
            extras.add(line);
    }
    return extras.count();
}

void addExtraWord(const QString &word)
{
    lexicalResources().extras.add(word);
}

int saveExtras(const QString &folder)
{
    return saveExtras(folder, lexicalResources().extras);
}

QByteArray extrasFileBytes(const TWordSet &extras)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &word : extras.sortedWords()) {
        bytes += word.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

int saveExtras(const QString &folder, const TWordSet &extras, QString *error)
{
    return writeFileAtomically(folder + QStringView(kExtrasFile), extrasFileBytes(extras), error) ? extras.count() : -1;
}

QString corpusKeyOf(const QString &corpusFile)
{
    // completeBaseName drops only the last suffix: "/x/a.b.xml" gives "a.b".
    return QFileInfo(corpusFile).completeBaseName();
}
