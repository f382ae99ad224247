// Keyword combinations of an annotated corpus.
#include "extract/combinations.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <functional>
#include <numeric>
#include <vector>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"

namespace {

constexpr int kMinTermDocuments = 2;
const QString kAllWords = QStringLiteral("*** tous ***");

// The date and time in the user's locale short format, used in the log header and in the header of
// each appended result.
QString now()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// Forms the subsets; `visit` returns false to stop the forming, and so does this function.
bool formSubsets(const QStringList &terms, qsizetype remaining, int toChoose, const QString &prefix,
                 const std::function<bool(const QString &)> &visit)
{
    // The subset is complete once nothing remains to choose. The terms are taken from
    // terms[0..remaining), last one first: for a, b, c with k = 2 the visits are "c;b;", "c;a;",
    // "b;a;".
    if (toChoose == 0)
        return visit(prefix);
    // Too few terms are left to fill the subset: this branch yields nothing, but the forming goes
    // on.
    if (remaining < toChoose)
        return true;
    const QString &last = terms[remaining - 1];
    // Taking the last term comes before skipping it, which gives the order above. The && stops the
    // skipping branch as soon as `visit` has returned false.
    return formSubsets(terms, remaining - 1, toChoose - 1, prefix + last + QLatin1Char(';'), visit)
        && formSubsets(terms, remaining - 1, toChoose, prefix, visit);
}

} // namespace

TCombinationLog &TCombinationLog::operator<<(QStringView line)
{
    // The text is admitted before it is encoded, so a line beyond Windows-1252 that comes before
    // settle() first turns everything held so far into UTF-8.
    admit(line);
    m_bytes += m_utf8 ? line.toUtf8() : encodeWindows1252(line);
    m_bytes += "\r\n";
    flushWhenFull();
    return *this;
}

void TCombinationLog::admit(QStringView text)
{
    // This switch happens at most once, and only before settle(). It works on the whole log
    // because flushWhenFull() writes nothing out until the log is settled, so every byte is still
    // in memory to be decoded as Windows-1252 and re-encoded after the byte-order mark.
    if (!m_utf8 && !m_settled && !fitsWindows1252(text)) {
        m_bytes = QByteArray("\xEF\xBB\xBF") + decodeWindows1252(m_bytes).toUtf8();
        m_utf8 = true;
    }
}

QByteArray TCombinationLog::encoded(QStringView text) const
{
    // Pieces must be encoded only after every admit() has run, as run() does after settle(). Bytes
    // made earlier could be Windows-1252 inside a log that later turns to UTF-8.
    return m_utf8 ? text.toUtf8() : encodeWindows1252(text);
}

void TCombinationLog::appendEncodedLine(QByteArrayView line)
{
    // The room at least doubles when it is short, so appending millions of lines costs amortised
    // constant time, and the room kept by flush() is reused.
    if (m_bytes.capacity() < m_bytes.size() + line.size() + 2)
        m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), m_bytes.size() + line.size() + 2));
    m_bytes.append(line).append("\r\n");
    flushWhenFull();
}

void TCombinationLog::flushWhenFull()
{
    // 4 MiB.
    constexpr qsizetype kFlushSize = 4 << 20;
    // Bytes go to the file only once the encoding is settled, since before that admit() may still
    // need to re-encode them all.
    if (m_file && m_settled && m_bytes.size() >= kFlushSize)
        flush();
}

bool TCombinationLog::flush()
{
    if (!m_file)
        return true;
    // The failure is or-ed in, so once any write has failed every later flush returns false and
    // the caller does not commit a log with a gap. The bytes are dropped either way.
    m_failed = !m_file->write(m_bytes) || m_failed;
    m_bytes.truncate(0);   // keeps its room
    return !m_failed;
}

QStringList TCombinationLog::lines() const
{
    // Each line ended with "\r\n", so splitting leaves one empty piece after the last line.
    // "a\r\nb\r\n" gives a, b, "", and an empty log gives just "".
    QStringList result = decodeSingleByteText(m_bytes).split(QStringLiteral("\r\n"));
    result.removeLast();   // after the last line's end
    return result;
}

void TCombinationSettings::chooseMinTerms(int value)
{
    // Keeps minTerms ≤ maxTerms: with a maximum of 3, choosing a minimum of 4 sets the maximum to
    // 4.
    minTerms = value;
    maxTerms = std::max(maxTerms, value);
}

void TCombinationSettings::chooseMaxTerms(int value)
{
    maxTerms = value;
    minTerms = std::min(minTerms, value);
}

int minDocumentsFrom(const QString &typed)
{
    bool ok = false;
    const int value = typed.toInt(&ok);
    // A negative or zero number gives 1, as does text that is not a number: "abc" and "-3" both
    // give 1.
    return ok && value > 0 ? value : 1;
}

qint64 TCombinaison::probability() const
{
    // When the product is exactly 2.5 this gives 2, and 3.5 gives 4.
    return qint64(std::nearbyint(score * 1000.0));   // the default rounding: halves to even
}

QStringList indexFieldsOf(const QStringList &fields)
{
    QStringList result;
    // The "index_" prefix is compared case-sensitively.
    for (const QString &field : fields)
        if (field.startsWith(QLatin1String("index_")))
            result << field;
    return result;
}

QString combinationPrecheck(const QStringList &values, const QString &fieldName)
{
    // Only the first empty value is reported. Its number is counted from 1.
    for (int d = 0; d < values.size(); ++d)
        if (values[d].isEmpty())
            return QStringLiteral("Error ! the index field \"") + fieldName + QStringLiteral("\" of document #")
                + QString::number(d + 1)
                + QStringLiteral(" is empty (contains no keyword). Impossible to go ahead to compute combinations...")
                + QStringLiteral("\n\nPlease check the indexation log file.");
    return QString();
}

QStringList combinationTexts(const QStringList &terms, int k)
{
    QStringList texts;
    // The visitor always returns true, so all C(n, k) subsets are formed, in formSubsets' order.
    formSubsets(terms, terms.size(), k, QString(), [&texts](const QString &text) {
        texts << text;
        return true;
    });
    return texts;
}

namespace {

// A document's kept term at `position` (its place in the field) is the one the prefix may be
// extended with when `position` comes before the prefix's last (earliest) term.
struct Occurrence
{
    // Index into the search's document list.
    int document;
    // Index in that document's kept terms. The positions before it hold the terms that may extend
    // the combination.
    int position;
};

// Uses the multiplicative formula. Each intermediate result is an exact binomial, so the division
// never truncates: for n = 5, r = 2 it goes 1·4/1 = 4, then 4·5/2 = 10. Gives 0 when r < 0 or n <
// r, and 1 when r = 0.
qint64 binomial(qint64 n, int r)
{
    if (r < 0 || n < r)
        return 0;
    qint64 result = 1;
    for (int i = 1; i <= r; ++i)
        result = result * (n - r + i) / i;
    return result;
}

// The search itself, on documents given as term numbers. A combination is a path of terms at
// decreasing positions of one document (the forming order); its occurrences are the documents
// that form it, each with the position of its last term. Extending every occurrence by the
// terms before that position counts the combinations one term longer at once.
class CombinationSearch
{
public:
    // The per-term arrays are indexed by kept term number. The buffers and scratch lists are
    // indexed by combination size and depth, up to maxTerms. m_prefix holds five terms, so
    // maxTerms may not exceed 5.
    CombinationSearch(const std::vector<std::vector<int>> &documents, int termCount,
                      const TCombinationSettings &settings, ProgressSink &progress)
        : m_documents(documents), m_settings(settings), m_progress(progress),
          m_count(termCount, 0), m_firstPosition(termCount, 0), m_slot(termCount, -1),
          m_buffers(settings.maxTerms + 1), m_scratch(settings.maxTerms + 1)
    {
        // With a minimum of one document every formed combination is kept, so none may be
        // left unformed.
        m_followFrom = settings.minDocuments >= 2 ? 2 : 1;
    }

    using Found = TCombinationAnalysis::Kept;

    // False when stopped.
    bool run(qint64 &existing, std::vector<Found> &found)
    {
        // The one-term combinations: every occurrence of every term.
        std::vector<int> start(m_count.size() + 1, 0);
        // Counting sort of every (document, position) by term. start[t + 1] first counts term t's
        // occurrences, and the prefix sums then give each term's first slot. For documents [0, 1]
        // and [1], start becomes 0, 1, 3: term 0 gets (0,0), term 1 gets (0,1) then (1,0).
        for (const std::vector<int> &terms : m_documents)
            for (int term : terms)
                ++start[term + 1];
        for (size_t t = 1; t < start.size(); ++t)
            start[t] += start[t - 1];
        std::vector<Occurrence> &roots = m_buffers[1];
        roots.resize(size_t(start.back()));
        // Write cursors, one per term, starting at each term's first slot. Documents are visited
        // in order, so each term's block is ordered by document.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int d = 0; d < int(m_documents.size()); ++d)
            for (int p = 0; p < int(m_documents[d].size()); ++p)
                roots[size_t(fill[size_t(m_documents[d][size_t(p)])]++)] = {d, p};

        // One progress step per term the search starts from.
        m_progress.setMaximum(qint64(m_count.size()));
        for (int term = 0; term < int(m_count.size()); ++term) {
            m_progress.setPosition(term);
            if (m_progress.cancelRequested())
                return false;
            // Each term's block of roots holds the one-term combination's occurrences.
            m_prefix[0] = term;
            if (!extend(1, roots.data() + start[size_t(term)], roots.data() + start[size_t(term) + 1], existing, found))
                return false;
        }
        m_progress.setPosition(qint64(m_count.size()));
        return true;
    }

private:
    // Counts the extensions of the combination m_prefix[0..depth) whose occurrences are
    // [first, last), then follows those formed often enough.
    bool extend(int depth, const Occurrence *first, const Occurrence *last, qint64 &existing, std::vector<Found> &found)
    {
        // At the maximum size nothing is extended.
        if (depth >= m_settings.maxTerms)
            return true;
        // Counts the occurrences and positions scanned, so that cancellation is polled about every
        // 4M units of work rather than on every call.
        m_work += last - first;
        if (m_work > kWorkBetweenPolls) {
            m_work = 0;
            if (m_progress.cancelRequested())
                return false;
        }
        // The lists are per depth because the recursive calls below run while this call's frequent
        // and start lists are still in use. A shared set would be overwritten.
        Scratch &scratch = m_scratch[size_t(depth)];
        std::vector<int> &touched = scratch.touched;
        std::vector<int> &followed = scratch.followed;
        std::vector<size_t> &start = scratch.start;
        touched.clear();
        followed.clear();
        start.assign(1, 0);
        // A document holds each term once, so a prefix fixes its positions in a document, and each
        // document appears at most once in [first, last). m_count therefore counts documents.
        for (const Occurrence *o = first; o != last; ++o) {
            const int *terms = m_documents[size_t(o->document)].data();
            for (int q = 0; q < o->position; ++q) {
                const int term = terms[q];
                // On a term's first sighting, q is recorded. For a term formed in one document
                // only, q is the number of terms before it there.
                if (m_count[size_t(term)]++ == 0) {
                    touched.push_back(term);
                    m_firstPosition[size_t(term)] = q;
                }
            }
            m_work += o->position;
        }
        const int size = depth + 1;
        // Only sizes from minTerms on are counted as existing and may be kept.
        const bool kept = size >= m_settings.minTerms;
        std::vector<std::pair<int, int>> &frequent = scratch.frequent;   // term, count
        frequent.clear();
        for (int term : touched) {
            const int count = m_count[size_t(term)];
            if (kept)
                ++existing;
            // Every extension of a single-document combination is distinct, so the extensions are
            // counted, not formed. They are never kept, since minDocuments is then at least 2. For
            // q = 3, size 2 and maxTerms 4: C(3,1) + C(3,2) = 6.
            if (count < m_followFrom) {
                // Formed in one document only: so is every extension of it, each one distinct.
                for (int k = std::max(size + 1, m_settings.minTerms); k <= m_settings.maxTerms; ++k)
                    existing += binomial(m_firstPosition[size_t(term)], k - size);
                continue;
            }
            frequent.emplace_back(term, count);
        }
        // In term order, so that the combinations are found in the order of their texts.
        std::sort(frequent.begin(), frequent.end());
        // Only followed terms get a slot and a block of children, sized by their document count.
        if (size < m_settings.maxTerms)
            for (const auto &[term, count] : frequent) {
                m_slot[size_t(term)] = int(followed.size());
                followed.push_back(term);
                start.push_back(start.back() + size_t(count));
            }
        // All siblings at this depth share the buffer for `size`. Deeper calls write
        // m_buffers[size + 1] and beyond, so the blocks read in the loop below stay intact.
        std::vector<Occurrence> &children = m_buffers[size_t(size)];
        if (!followed.empty()) {
            children.resize(start.back());
            std::vector<size_t> &fill = scratch.fill;
            fill.assign(start.begin(), start.end() - 1);
            for (const Occurrence *o = first; o != last; ++o) {
                const int *terms = m_documents[size_t(o->document)].data();
                // Second pass: each occurrence of a followed term is placed in its block, again in
                // document order.
                for (int q = 0; q < o->position; ++q) {
                    const int slot = m_slot[size_t(terms[q])];
                    if (slot >= 0)
                        children[fill[size_t(slot)]++] = {o->document, q};
                }
            }
        }
        // Only the touched entries were changed, so resetting them restores the all-zero counts
        // and the -1 slots cheaply. This must happen before recursing, since the deeper calls use
        // the same arrays.
        for (int term : touched) {
            m_count[size_t(term)] = 0;
            m_slot[size_t(term)] = -1;
        }
        // Each combination, then the longer ones it begins.
        for (size_t c = 0; c < frequent.size(); ++c) {
            const auto [term, count] = frequent[c];
            m_prefix[size_t(depth)] = term;
            // m_prefix is copied into the Found entry, so later changes to the prefix do not
            // affect it.
            if (kept && count >= m_settings.minDocuments)
                found.push_back(Found{m_prefix, size, count});
            if (size < m_settings.maxTerms
                && !extend(size, children.data() + start[c], children.data() + start[c + 1], existing, found))
                return false;
        }
        return true;
    }

    // About 4M units of work between two cancellation polls.
    static constexpr qint64 kWorkBetweenPolls = 1 << 22;
    const std::vector<std::vector<int>> &m_documents;
    const TCombinationSettings &m_settings;
    ProgressSink &m_progress;
    int m_followFrom = 2;
    std::vector<int> m_count;
    std::vector<int> m_firstPosition;
    std::vector<int> m_slot;
    // The occurrences of the combinations being followed, one buffer per size.
    std::vector<std::vector<Occurrence>> m_buffers;
    // The lists of one call of extend(), kept per depth so that they are allocated once.
    struct Scratch
    {
        std::vector<int> touched;
        std::vector<int> followed;
        std::vector<size_t> start;
        std::vector<size_t> fill;
        std::vector<std::pair<int, int>> frequent;
    };
    std::vector<Scratch> m_scratch;
    // Terms of the combination being extended, in forming order.
    std::array<int, 5> m_prefix{};
    qint64 m_work = 0;
};

} // namespace

bool TCombinationAnalysis::run(const QStringList &values, const QString &corpusPath,
                               const TCombinationSettings &settings, TCombinationLog &log, ProgressSink &progress)
{
    // Every result of a previous run is cleared first, so a stop or an empty result leaves nothing
    // stale.
    m_termCounts.clear();
    m_terms.clear();
    m_termDocuments.clear();
    m_kept.clear();
    m_words.clear();
    m_formed = 0;
    m_existing = 0;
    auto stage = [&](const QString &label) { progress.status(translateText(label)); };
    // A stop request ends the run at once and keeps no result.
    auto abandon = [&] {
        m_kept.clear();
        m_words.clear();
        m_label = translateText(QStringLiteral("Terminé !"));
        return false;
    };

    log << QStringLiteral("SUPPORT SEMANTIQUE ") + now() + QLatin1Char(' ') + corpusPath;
    stage(QStringLiteral("extraction de tous les mots index"));
    log << QLatin1Char('\t') + QString::number(values.size()) + QStringLiteral(" articles");
    // Terms are numbered as they come; a document lists each of its terms once.
    QHash<QStringView, int> numbers;
    QList<QStringView> texts;
    std::vector<int> counts;
    std::vector<std::vector<int>> documents(size_t(values.size()));
    std::vector<int> lastDocument;
    // The views point into `values`, which outlives the hash and the list for the whole run.
    for (qsizetype d = 0; d < values.size(); ++d) {
        // Empty pieces are skipped: "a;;b;" gives a and b.
        for (QStringView term : QStringView(values[d]).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            auto number = numbers.find(term);
            if (number == numbers.end()) {
                number = numbers.insert(term, int(texts.size()));
                texts << term;
                counts.push_back(0);
                lastDocument.push_back(-1);
            }
            // A repeated term within one document is skipped. This makes counts document counts
            // and leaves each document listing each term once, which the search relies on.
            if (lastDocument[size_t(*number)] == int(d))
                continue;
            lastDocument[size_t(*number)] = int(d);
            ++counts[size_t(*number)];
            documents[size_t(d)].push_back(*number);
        }
        // Cancellation is polled every 4096 documents, starting at the first.
        if ((d & 0xFFF) == 0 && progress.cancelRequested())
            return abandon();
    }

    stage(QStringLiteral("suppression des mots de faible fréquence"));
    // The kept terms are numbered again in the order of their texts followed by ";": combination
    // texts, made of such pieces, then sort as their lists of term numbers do.
    std::vector<int> kept;
    // Only kept terms get a piece; the others stay empty.
    QStringList pieces(texts.size());
    for (int t = 0; t < int(texts.size()); ++t)
        if (counts[size_t(t)] >= kMinTermDocuments) {
            kept.push_back(t);
            pieces[t] = texts[t] + QLatin1Char(';');
        }
    // Comparing with the ";" makes the term order match the order of combination texts. ' ' sorts
    // before ';', so "a b;" comes before "a;", just as "a b;x;" comes before "a;x;". Without the
    // ";", "a" would come first.
    std::sort(kept.begin(), kept.end(), [&](int a, int b) { return pieces[a] < pieces[b]; });
    // -1 marks a term dropped for being in fewer than kMinTermDocuments documents.
    std::vector<int> keptNumber(texts.size(), -1);
    for (int t : kept) {
        keptNumber[size_t(t)] = int(m_terms.size());
        m_terms << texts[t].toString();
        m_termDocuments.push_back(counts[size_t(t)]);
        m_termCounts.insert(m_terms.last(), counts[size_t(t)]);
        // Every term that can appear in a later line is admitted before settle(), so the encoding
        // chosen covers them all.
        log.admit(m_terms.last());
    }
    // The rest of the log is made of these terms, numbers and fixed words.
    log.settle();
    log << QStringLiteral("\t*** TOUS LES TERMES INDEX SUPERIEURS AU SEUIL DE FREQUENCE ***");
    log << QStringLiteral("\t\t") + QString::number(m_termCounts.size()) + QStringLiteral(" mots index supérieurs au seuil de fréquence");
    // QMap iterates in key order, so the terms are logged sorted.
    for (auto term = m_termCounts.cbegin(); term != m_termCounts.cend(); ++term)
        log << QStringLiteral("\t\t") + term.key() + QLatin1Char(' ') + QString::number(term.value());

    stage(QStringLiteral("création du tableau des documents"));
    // Each document keeps its surviving terms in their original order, renumbered to kept numbers.
    for (std::vector<int> &document : documents) {
        std::vector<int> keptTerms;
        for (int t : document)
            if (keptNumber[size_t(t)] >= 0)
                keptTerms.push_back(keptNumber[size_t(t)]);
        document.swap(keptTerms);
    }

    log << QStringLiteral("\t***  FORMATION DES COMBINAISONS ***");
    log << QStringLiteral("\t\tPmin ") + QString::number(settings.minTerms);
    log << QStringLiteral("\t\tPmax ") + QString::number(settings.maxTerms);
    // m_formed is the count a full forming would make: a document of 4 kept terms with sizes 2..3
    // adds C(4,2) + C(4,3) = 10. It also writes one log line per document and size.
    for (int d = 0; d < int(documents.size()); ++d) {
        const qint64 length = qint64(documents[size_t(d)].size());
        for (int k = settings.minTerms; k <= settings.maxTerms && k <= length; ++k) {
            m_formed += binomial(length, k);
            log << QStringLiteral("***  COMBINAISONS TAILLE ") + QString::number(k) + QStringLiteral(" DOCUMENT ")
                    + QString::number(d);
        }
    }
    CombinationSearch search(documents, int(m_terms.size()), settings, progress);
    // m_existing and m_kept are filled by the search itself. A stop discards the kept
    // combinations.
    if (!search.run(m_existing, m_kept))
        return abandon();

    stage(QStringLiteral("Suppression des combinaisons de faible fréquence"));
    log << QStringLiteral("\t\tTotal combinaisons existantes ") + QString::number(m_existing);
    log << QStringLiteral("\t\tTotal combinaisons finales ") + QString::number(m_kept.size());
    // No combination reaches minDocuments. The log written so far still goes to the caller, who
    // writes it out.
    if (m_kept.empty()) {
        m_label = translateFormat(QStringLiteral("Les combinaisons ont toutes une fréquence inférieure à %d"),
                                  settings.minDocuments);
        return false;
    }

    stage(QStringLiteral("Calcul des probabilités des combinaisons..."));
    log << QStringLiteral("\r\nPROBABILITES DES COMBINAISONS") << QStringLiteral("\t\tCombinaisons:");
    // Marks the terms used by some kept combination, for the word list.
    std::vector<bool> inCombination(m_terms.size(), false);
    for (const Kept &combination : m_kept)
        for (int i = 0; i < combination.taille; ++i)
            inCombination[size_t(combination.terms[size_t(i)])] = true;
    // Two lines per combination, which may be millions: assembled from the terms encoded once.
    std::vector<QByteArray> encodedTerms;
    encodedTerms.reserve(size_t(m_terms.size()));
    for (const QString &term : std::as_const(m_terms))
        encodedTerms.push_back(log.encoded(term) + ';');
    QByteArray line;
    // 24 characters hold any qint64, sign included. to_chars gives the end of the digits written.
    const auto appendNumber = [&line](qint64 value) {
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    };
    const auto appendText = [&](const Kept &kept) {
        for (int i = 0; i < kept.taille; ++i)
            line.append(encodedTerms[size_t(kept.terms[size_t(i)])]);
    };
    // The first block is tab-indented with T=, F= and P= labels. The second block below is plain
    // tab-separated. Both follow m_kept, which is in text order.
    for (int c = 0; c < count(); ++c) {
        line.truncate(0);   // keeps its room, unlike clear()
        line.append("\t\t\t");
        appendText(m_kept[size_t(c)]);
        line.append(" T=");
        appendNumber(m_kept[size_t(c)].taille);
        line.append(" F=");
        appendNumber(m_kept[size_t(c)].frequence);
        line.append(" P=");
        appendNumber(combination(c).probability());
        log.appendEncodedLine(line);
    }
    stage(QStringLiteral("Ecriture fichier log"));
    for (int c = 0; c < count(); ++c) {
        line.truncate(0);   // keeps its room, unlike clear()
        appendText(m_kept[size_t(c)]);
        line.append('\t');
        appendNumber(m_kept[size_t(c)].taille);
        line.append('\t');
        appendNumber(m_kept[size_t(c)].frequence);
        line.append('\t');
        appendNumber(combination(c).probability());
        log.appendEncodedLine(line);
    }
    for (int t = 0; t < int(m_terms.size()); ++t)
        if (inCombination[size_t(t)])
            m_words << m_terms[t];
    // Terms are numbered by text followed by ";", which can differ from plain text order, hence
    // the sort.
    m_words.sort();
    m_label = translateText(QStringLiteral("Terminé !"));
    return true;
}

QStringList TCombinationAnalysis::wordList() const
{
    return QStringList{kAllWords} + m_words;
}

QString TCombinationAnalysis::text(int index) const
{
    // Each term is followed by ";", as in the log.
    const Kept &kept = m_kept[size_t(index)];
    QString result;
    result.reserve(kept.taille * 16);
    for (int i = 0; i < kept.taille; ++i)
        result.append(m_terms[kept.terms[size_t(i)]]).append(QLatin1Char(';'));
    return result;
}

TCombinaison TCombinationAnalysis::combination(int index) const
{
    // F is the combination's document count, and each f is a term's document count. For k = 2, F =
    // 3 and counts 4 and 6: 9 / 24 = 0.375, so probability() is 375.
    const Kept &kept = m_kept[size_t(index)];
    // F^k / (f1 × ... × fk)
    double power = 1;
    double product = 1;
    for (int i = 0; i < kept.taille; ++i) {
        power *= kept.frequence;
        product *= m_termDocuments[size_t(kept.terms[size_t(i)])];
    }
    return TCombinaison{kept.taille, kept.frequence, power / product};
}

QList<int> TCombinationAnalysis::indexesOf(const QString &term) const
{
    QList<int> result;
    // An empty term or "*** tous ***" gives every number, 0 to count() − 1.
    if (term.isEmpty() || term == kAllWords) {
        result.resize(count());
        std::iota(result.begin(), result.end(), 0);
        return result;
    }
    // A combination holds the term when its text has ";" + term + ";" or begins with term + ";":
    // one of its pieces is the term.
    const int wanted = int(m_terms.indexOf(term));
    // A term that is not kept belongs to no combination.
    if (wanted < 0)
        return result;
    for (int c = 0; c < count(); ++c) {
        const Kept &kept = m_kept[size_t(c)];
        // Only the first taille entries of the array are meaningful.
        if (std::find(kept.terms.begin(), kept.terms.begin() + kept.taille, wanted) != kept.terms.begin() + kept.taille)
            result << c;
    }
    return result;
}

QList<TCombinationRow> TCombinationAnalysis::rows(const QString &term) const
{
    QList<TCombinationRow> result;
    for (int index : indexesOf(term))
        result << row(index);
    return result;
}

void TCombinationAnalysis::sortIndexes(QList<int> &indexes, int column, bool ascending) const
{
    // The numbers run in text order already.
    const auto key = [this, column](int index) -> qint64 {
        switch (column) {
        case 1: return m_kept[size_t(index)].taille;
        case 2: return m_kept[size_t(index)].frequence;
        case 3: return combination(index).probability();
        default: return index;
        }
    };
    std::vector<std::pair<qint64, int>> keyed;
    keyed.reserve(size_t(indexes.size()));
    for (int index : std::as_const(indexes))
        keyed.emplace_back(key(index), index);
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < indexes.size(); ++i)
        indexes[i] = keyed[size_t(i)].second;
}

namespace {

// Appends `text` to a single-byte text file through a temporary file: Windows-1252, unless the
// file was begun in UTF-8 with a byte-order mark (text beyond that code page).
bool appendSingleByteText(const QString &path, const QString &text)
{
    // The whole file is read and written back with the new text through writeFileAtomically, so a
    // failed write leaves the old content.
    QByteArray existing;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return false;
        existing = current.readAll();
        current.close();
    }
    QByteArray added;
    // A new or empty file takes whatever encodeSingleByteText chooses. After that the file's own
    // start decides: a byte-order mark means UTF-8, otherwise Windows-1252.
    if (existing.isEmpty())
        added = encodeSingleByteText(text);
    else if (existing.startsWith("\xEF\xBB\xBF"))
        added = text.toUtf8();
    else
        added = encodeWindows1252(text);
    return writeFileAtomically(path, existing + added);
}


} // namespace

bool runCombinationAnalysis(const QString &corpusPath, const QString &corpusFolder,
                            const TCombinationSettings &settings, TCombinationAnalysis &analysis,
                            ProgressSink &progress, UserMessages &messages)
{
    TXMLdocvx corpus;
    // Nothing is analysed if the corpus cannot be opened.
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), corpusPath));
        return false;
    }
    const int field = corpus.fieldIndex(settings.indexField);
    // The field must exist and must also carry the "index_" prefix.
    if (field < 0 || !settings.indexField.startsWith(QLatin1String("index_"))) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Le champ %s n'existe pas dans le corpus %s"), settings.indexField, corpusPath));
        return false;
    }
    QStringList values;
    while (corpus.nextDocument())
        values << corpus.fieldValue(field);
    corpus.closeReader();
    // Annotation leaves the documents that hold none of the terms without any: they form no
    // combination, so the search may leave them out when the user agrees (the default is to stop).
    const QString problem = combinationPrecheck(values, settings.indexField);
    if (!problem.isEmpty()) {
        // The number of empty values, used in the question.
        const qsizetype empty = values.count(QString());
        const QString question = translateFormat(
            QStringLiteral("Le champ index \"%s\" est vide (aucun mot-clé) dans %d documents sur %d. Chercher les combinaisons dans les autres documents ?"),
            settings.indexField, int(empty), int(values.size()));
        // The question defaults to no. Declining shows the precheck error and stops.
        if (!messages.ask(question, false)) {
            messages.message(UserMessages::Kind::Error, problem);
            return false;
        }
        // The empty documents are dropped, so the log's article count and document numbers refer
        // to those that remain.
        values.removeAll(QString());
    }
    // The log goes to its file as it is written; a log that cannot be written does not stop the
    // analysis.
    AtomicFileWriter logFile(corpusFolder + QStringLiteral("combinaisons.log"));
    // If the log file cannot be opened, the log is kept in memory only; flush() then returns true
    // but nothing is committed.
    const bool logOpen = logFile.open();
    TCombinationLog log(logOpen ? &logFile : nullptr);
    const bool done = analysis.run(values, corpusPath, settings, log, progress);
    // The log is committed whenever all its bytes were written, whether the analysis completed,
    // was stopped or found nothing.
    if (logOpen && log.flush())
        logFile.commit();
    // The label reports the outcome: "Terminé !" or the minimum-frequency message.
    progress.status(analysis.label());
    return done;
}

std::optional<QStringList> indexFieldsOfCorpus(const QString &corpusPath)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk)
        return std::nullopt;
    const QStringList fields = indexFieldsOf(corpus.fields());
    // The corpus is only opened to read its field names.
    corpus.closeReader();
    return fields;
}

bool appendCombinationResults(const QString &corpusFolder, const TCombinationSettings &settings, int wordCount,
                              const TCombinationAnalysis &analysis, const QList<int> &indexes, UserMessages &messages)
{
    // The field name goes into the file name through safeFileNameComponent.
    const QString path = corpusFolder + safeFileNameComponent(QStringLiteral("combinaisons_") + settings.indexField + QStringLiteral(".txt"));
    QString text = QStringLiteral("*** ") + settings.indexField + QStringLiteral("\r\n")
        + QStringLiteral("*** C(") + QString::number(settings.minTerms) + QLatin1Char(',')
        + QString::number(settings.maxTerms) + QStringLiteral(")\r\n")
        + QStringLiteral("*** ") + QString::number(wordCount - 1) + QStringLiteral(" items\r\n")
        + QStringLiteral("*** ") + QString::number(indexes.size()) + QStringLiteral(" comb.\r\n")
        + QStringLiteral("*** ") + now() + QStringLiteral("\r\n\r\n");
    // The lines follow the order of `indexes`, each ending with a tab before "\r\n".
    for (int index : indexes) {
        const TCombinaison combination = analysis.combination(index);
        text += analysis.text(index) + QLatin1Char('\t') + QString::number(combination.taille) + QLatin1Char('\t')
            + QString::number(combination.frequence) + QLatin1Char('\t') + QString::number(combination.probability())
            + QStringLiteral("\t\r\n");
    }
    // A line of 67 asterisks closes each appended block, separating successive runs in the same
    // file.
    text += QStringLiteral("\r\n") + QString(67, QLatin1Char('*')) + QStringLiteral("\r\n");
    // The error message carries the path, and the function returns false.
    if (!appendSingleByteText(path, text)) {
        messages.message(UserMessages::Kind::Error, QStringLiteral("*** ERREUR ") + path + QStringLiteral(" ***"));
        return false;
    }
    messages.message(UserMessages::Kind::Information, path);
    return true;
}
