// The document query, the composed result text and the basket files.
#include "viewer/documentquery.h"

#include <QFile>
#include <QSaveFile>

#include "app/feedback.h"
#include "app/vxglobal.h"
#include "corpus/xmldocvx.h"
#include "extract/groupstore.h"
#include "extract/normalise.h"

namespace {

// Every descriptor word in an index field ends with this character; query matching anchors words
// on it.
const QChar kTermEnd(QLatin1Char(';'));
// Only fields whose name contains this text are searched.
const QString kIndexPrefix = QStringLiteral("index_");

// Rows of 39 and 33 "=": under the heading of a shown document, and between basket entries.
const QString kHeadingRule(39, QLatin1Char('='));
const QString kBasketRule(33, QLatin1Char('='));

// The non-empty words of a group in slot order; {"", "b", "c"} gives ["b", "c"].
QStringList packedWords(const std::array<QString, kQuerySlots> &group)
{
    QStringList words;
    for (const QString &word : group)
        if (!word.isEmpty())
            words << word;
    return words;
}

// The synonyms the report lexicon attaches to `word`: all those of a preferential term, and for
// a synonym the ones listed after it.
QStringList synonymsOf(const QString &word, const TLexiqueReport &report)
{
    // The first entry that mentions the word decides (see the break). For example, with
    // preferential P and synonyms [S1, S2, S3]: P gives S1, S2, S3; S2 gives S3; S3 gives nothing.
    QStringList found;
    for (const TEntreeReport &entry : report) {
        qsizetype first = -1;
        if (groupText(entry.preferentiel) == word) {
            first = 0;
        } else {
            for (qsizetype i = 0; i < entry.synonymes.size() && first < 0; ++i)
                if (groupText(entry.synonymes[i]) == word)
                    first = i + 1;
        }
        if (first < 0)
            continue;
        for (qsizetype i = first; i < entry.synonymes.size(); ++i)
            found << groupText(entry.synonymes[i]);
        break;
    }
    return found;
}

// Reads any existing content, appends the UTF-8 text and writes the whole file through QSaveFile,
// which replaces the basket only when commit() succeeds. A missing basket starts empty. A basket
// that exists but cannot be opened returns false before anything is written.
bool writeBasket(const QString &basketFile, const QString &addedText)
{
    QByteArray content;
    QFile existing(basketFile);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        content = existing.readAll();
        existing.close();
    }
    content += addedText.toUtf8();
    QSaveFile basket(basketFile);
    return basket.open(QIODevice::WriteOnly) && basket.write(content) == content.size() && basket.commit();
}

} // namespace

// True only when all kQueryGroups × kQuerySlots slots are empty.
bool QueryGrid::isEmpty() const
{
    for (const auto &group : groups)
        for (const QString &word : group)
            if (!word.isEmpty())
                return false;
    return true;
}

// For example, groups {["", "a", ""], ["", "", ""], ["b", "", "c"]} become {["a", "", ""], ["b",
// "c", ""], ["", "", ""]}.
QueryGrid QueryGrid::packed() const
{
    QueryGrid result;
    int target = 0;
    for (const auto &group : groups) {
        const QStringList words = packedWords(group);
        if (words.isEmpty())
            continue;
        for (qsizetype s = 0; s < words.size(); ++s)
            result.groups[target][s] = words[s];
        ++target;
    }
    return result;
}

std::vector<QStringList> QueryGrid::wordGroups() const
{
    std::vector<QStringList> result;
    for (const auto &group : groups) {
        const QStringList words = packedWords(group);
        if (!words.isEmpty())
            result.push_back(words);
    }
    return result;
}

// A negative `group` searches every group. A `group` of kQueryGroups or more matches none and
// gives {-1, -1}.
QPair<int, int> QueryGrid::firstFreeSlot(int group) const
{
    for (int g = 0; g < kQueryGroups; ++g) {
        if (group >= 0 && g != group)
            continue;
        for (int s = 0; s < kQuerySlots; ++s)
            if (groups[g][s].isEmpty())
                return {g, s};
    }
    return {-1, -1};
}

// The caller's term includes its ";", which bounds its end; the test below bounds its start. For
// example, "sol;eau;" contains "eau;" (at 4, after ";"), but "nouveau;" does not: the hit at 5
// follows "v". The search then resumes at the next character, so a later anchored occurrence still
// counts.
bool containsQueryTerm(QStringView text, QStringView term)
{
    if (term.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(term); at >= 0; at = text.indexOf(term, at + 1))
        if (at == 0 || text[at - 1] == kTermEnd)
            return true;
    return false;
}

// Or of ands. Empty groups are skipped, so with no non-empty group the result is false.
bool matchesQuery(QStringView indexText, const std::vector<QStringList> &wordGroups)
{
    for (const QStringList &group : wordGroups) {
        if (group.isEmpty())
            continue;
        bool all = true;
        for (const QString &word : group)
            if (!containsQueryTerm(indexText, QString(word + kTermEnd))) {
                all = false;
                break;
            }
        if (all)
            return true;
    }
    return false;
}

// Pairs fields with values up to the shorter list. Values are joined with no separator, so a word
// at the start of a later value is anchored only when the value before it ends with ";".
QString indexTextOf(const QStringList &fields, const QStringList &values)
{
    QString text;
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i)
        if (fields[i].contains(kIndexPrefix))
            text += values[i];
    return text;
}

int QueryResults::total() const
{
    int sum = 0;
    for (const auto &list : documents)
        sum += int(list.size());
    return sum;
}

// `documents` is sized to `periods` so that index p stays aligned even for periods skipped or
// unreadable, which are left empty. Progress moves to p before each period and to the count at the
// end.
QueryResults runDocumentQuery(const std::vector<QStringList> &wordGroups,
                              const std::vector<QueryPeriod> &periods, ProgressSink &progress)
{
    QueryResults results;
    results.documents.resize(periods.size());
    progress.setMaximum(qint64(periods.size()));
    for (std::size_t p = 0; p < periods.size(); ++p) {
        progress.setPosition(qint64(p));
        if (!periods[p].searched)
            continue;
        TXMLdocvx corpus;
        if (corpus.openCorpus(periods[p].corpusFile) != TXMLdocvx::OpenOk) {
            results.unreadable << periods[p].corpusFile;
            continue;
        }
        // Numbers count every document read from 0, matched or not.
        for (int document = 0; corpus.nextDocument(); ++document)
            if (matchesQuery(indexTextOf(corpus.fields(), corpus.values()), wordGroups))
                results.documents[p].push_back(document);
        corpus.closeReader();
    }
    progress.setPosition(qint64(periods.size()));
    return results;
}

std::vector<QStringList> highlightGroups(const std::vector<QStringList> &wordGroups,
                                         const QString &lexiconFolder)
{
    // With no lexicon folder the groups are returned unchanged and no lexicon is loaded.
    if (lexiconFolder.isEmpty())
        return wordGroups;
    const TLexiqueReport report = loadReportLexicon(lexiconFolder);
    std::vector<QStringList> result;
    for (const QStringList &group : wordGroups) {
        // Synonyms follow the group's own words. Duplicates are kept here; highlightTerms drops
        // them.
        QStringList extended = group;
        for (const QString &word : group)
            extended << synonymsOf(word, report);
        result.push_back(extended);
    }
    return result;
}

// Empty words leave gaps that the clean-up below removes. For example, [["a", ""], ["b"]] joins to
// "a et  ou b"; the doubled space collapses to "a et ou b", and " et ou" becomes " ou", giving
// "Requête : a ou b". A trailing " et " or " ou " is then cut.
QString querySentence(const std::vector<QStringList> &groups)
{
    const QString andWord = QLatin1Char(' ') + translateText(QStringLiteral("et")) + QLatin1Char(' ');
    const QString orWord = QLatin1Char(' ') + translateText(QStringLiteral("ou")) + QLatin1Char(' ');
    QStringList parts;
    for (const QStringList &group : groups)
        parts << group.join(andWord);
    QString sentence = translateText(QStringLiteral("Requête : ")) + parts.join(orWord);
    while (sentence.contains(QStringLiteral("  ")))
        sentence.replace(QStringLiteral("  "), QStringLiteral(" "));
    sentence.replace(andWord.chopped(1) + orWord.chopped(1), orWord.chopped(1));
    for (const QString &tail : {andWord, orWord})
        if (sentence.endsWith(tail))
            sentence.chop(tail.size());
    return sentence;
}

QStringList highlightTerms(const std::vector<QStringList> &groups)
{
    QStringList terms;
    for (const QStringList &group : groups)
        for (QString word : group) {
            // Underscores become spaces and runs of blanks shrink to one. Duplicates are compared
            // after this, with letter case kept.
            word = word.replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
            if (!word.isEmpty() && !terms.contains(word))
                terms << word;
        }
    return terms;
}

namespace {

// The form in which terms are looked for: upper case without accents, a hyphen or any blank
// read as a space; one character for one, so positions stay those of the text.
QString searchForm(QStringView text)
{
    // Positions in the result must match those in `text`, because highlightRanges returns them as
    // offsets into the original string.
    QString form = normalise(text);
    for (QChar &c : form)
        if (c.isSpace() || c == QLatin1Char('-'))
            c = QLatin1Char(' ');
    return form;
}

// An underscore counts as part of a word, so a term next to "_" is not whole.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Which characters belong to a web address ("https://...", "www...."): a term met there is
// part of a name, not the term.
std::vector<bool> webAddressCharacters(const QString &text)
{
    std::vector<bool> inAddress(std::size_t(text.size()), false);
    qsizetype start = 0;
    while (start < text.size()) {
        while (start < text.size() && text[start].isSpace())
            ++start;
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QStringView token = QStringView(text).mid(start, end - start);
        if (token.contains(QStringLiteral("://")) || token.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            std::fill(inAddress.begin() + start, inAddress.begin() + end, true);
        start = end;
    }
    return inAddress;
}

} // namespace

// Searches each term in the normalised text and checks word boundaries on both sides. An accepted
// match resumes after its end, so matches of one term never overlap. A rejected one retries one
// character later. Ranges come grouped by term, not sorted, and different terms may overlap. Only
// the first character is tested against `inAddress`.
QList<QPair<int, int>> highlightRanges(const QString &text, const QStringList &terms)
{
    QList<QPair<int, int>> ranges;
    const QString form = searchForm(text);
    const std::vector<bool> inAddress = webAddressCharacters(text);
    for (const QString &term : terms) {
        const QString wanted = searchForm(term.trimmed());
        if (wanted.isEmpty())
            continue;
        for (qsizetype at = form.indexOf(wanted); at >= 0;) {
            const qsizetype end = at + wanted.size();
            const bool whole = (at == 0 || !isWordCharacter(form[at - 1])) && (end == form.size() || !isWordCharacter(form[end]));
            if (whole && !inAddress[std::size_t(at)]) {
                ranges.append({int(at), int(wanted.size())});
                at = form.indexOf(wanted, end);
            } else {
                at = form.indexOf(wanted, at + 1);
            }
        }
    }
    return ranges;
}

QString resultDocumentText(const ResultDocument &result, const QString &sentence)
{
    QStringList lines;
    // The heading shows position + 1, and the document number as stored.
    lines << translateFormat(QStringLiteral("Document #%d extrait du corpus %s"), result.position + 1, result.indexation)
          << translateFormat(QStringLiteral("(Document n°%d)"), result.document)
          << sentence
          << kHeadingRule;
    for (const auto &[name, value] : result.fields)
        lines << name << value;
    // The closing marker and the translated end text are joined with no separator on one line.
    lines << translateFormat(QStringLiteral("ICI DOCUMENT CORPUS %d N° %d"), result.period, result.document)
                 + translateText(QStringLiteral("< Fin du document >"));
    return lines.join(QLatin1Char('\n'));
}

bool appendToBasket(const QString &basketFile, const QString &shownText)
{
    // Each entry is a newline, the rule, a newline, the shown text and a newline.
    return writeBasket(basketFile, QLatin1Char('\n') + kBasketRule + QLatin1Char('\n') + shownText + QLatin1Char('\n'));
}

// Each document becomes its rule, the sentence when non-empty (repeated for every document), its
// name=value lines and a marker line with period and number. All entries go in one write, so
// either all of them are added or none.
bool appendAllToBasket(const QString &basketFile, const QList<ResultDocument> &results,
                       const QString &sentence)
{
    QString added;
    for (const ResultDocument &result : results) {
        added += QLatin1Char('\n') + kBasketRule + QLatin1Char('\n');
        if (!sentence.isEmpty())
            added += sentence + QLatin1Char('\n');
        for (const auto &[name, value] : result.fields)
            added += name + QLatin1Char('=') + value + QLatin1Char('\n');
        added += QStringLiteral("APPEND DOCUMENT CORPUS ") + QString::number(result.period)
                 + QStringLiteral(" NUMERO") + QString::number(result.document) + QLatin1Char('\n');
    }
    return writeBasket(basketFile, added);
}
