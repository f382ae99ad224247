// Term lists in and out of the workbench.
#include "extract/termlists.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/corpusreader.h"
#include "corpus/textcodec.h"
#include "corpus/xmldocvx.h"
#include "extract/workbench.h"

namespace {

// The most words a group may hold: a plain list with any longer group is refused as a whole, while
// a report list keeps such a group, marks the counts as truncated and writes a warning to the HTML
// report.
constexpr int kMaxWords = 4;

// Pairs an encoding with the name shown for it; the one table serves both listEncodingName and
// parseListEncoding.
struct EncodingName
{
    TListEncoding encoding;
    const char16_t *name;
};
// Looked up front to back, so each encoding gives the first name listed for it; the names differ
// even ignoring case, so parsing a name finds one encoding.
const EncodingName kEncodingNames[] = {
    {TListEncoding::Defaut, u"Défaut"}, {TListEncoding::Ansi, u"ANSI"},    {TListEncoding::Ascii, u"ASCII"},
    {TListEncoding::Utf16, u"UTF-16"},  {TListEncoding::Unicode, u"Unicode"}, {TListEncoding::Utf7, u"UTF-7"},
    {TListEncoding::Utf8, u"UTF-8"},
};

// UTF-7 (RFC 2152): "+" opens a run of modified base64 holding UTF-16 code units, closed by
// any other character ("-" is then absorbed); "+-" is a plus sign.
QString decodeUtf7(QByteArrayView bytes)
{
    // The index of a byte in the base64 alphabet, or -1 for any other byte, which ends the run;
    // for example 'a' gives 26 and '9' gives 61.
    auto base64Value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i++];
        if (c != '+') {
            // A byte outside a run stands for the code point of the same value, so bytes
            // 0x80..0xFF become U+0080..U+00FF.
            text += QChar(char16_t(static_cast<unsigned char>(c)));
            continue;
        }
        // "+-" yields a plus sign and opens no run.
        if (i < bytes.size() && bytes[i] == '-') {
            text += QLatin1Char('+');
            ++i;
            continue;
        }
        // Six bits are added per character; once 16 are pending, the top 16 are emitted and the
        // remainder kept. "+AOk-": A=0, O=14, k=36 give 18 bits worth 0x3A4; 18-16 leaves 2, and
        // 0x3A4 >> 2 is 0xE9, "é". Older bits shifted out of the 32-bit word were already emitted,
        // and the mask keeps just the 16 wanted.
        quint32 bits = 0;
        int bitCount = 0;
        while (i < bytes.size() && base64Value(bytes[i]) >= 0) {
            bits = (bits << 6) | quint32(base64Value(bytes[i++]));
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                text += QChar(char16_t((bits >> bitCount) & 0xFFFF));
            }
        }
        // Only a closing "-" is swallowed; any other closing byte is read again as plain text by
        // the outer loop. Fewer than 16 leftover bits are dropped, as the next run starts from
        // zero.
        if (i < bytes.size() && bytes[i] == '-')
            ++i;
    }
    return text;
}

// The byte-order mark is removed only when it matches the expected byte order; the stateless
// decoder handles the whole buffer in one call.
QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding, QByteArrayView mark)
{
    if (bytes.startsWith(mark))
        bytes = bytes.sliced(mark.size());
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// Drops the three-byte UTF-8 mark when present, before the UTF-8 case decodes the rest.
QByteArrayView withoutUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

// An encoding missing from the table gives an empty text.
QString listEncodingName(TListEncoding encoding)
{
    for (const EncodingName &entry : kEncodingNames)
        if (entry.encoding == encoding)
            return QString::fromUtf16(entry.name);
    return QString();
}

// "default" is accepted besides the table's "Défaut"; every comparison ignores letter case, and an
// unknown name gives nullopt.
std::optional<TListEncoding> parseListEncoding(const QString &name)
{
    if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return TListEncoding::Defaut;
    for (const EncodingName &entry : kEncodingNames)
        if (name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0)
            return entry.encoding;
    return std::nullopt;
}

// Defaut reads the single-byte code page; UTF-16 is read big-endian with mark FE FF, Unicode
// little-endian with mark FF FE.
QString decodeListText(const QByteArray &bytes, TListEncoding encoding)
{
    switch (encoding) {
    case TListEncoding::Defaut:
        return decodeSingleByteText(bytes);
    case TListEncoding::Ansi: return decodeSourceText(bytes, SourceEncoding::Ansi);
    case TListEncoding::Ascii: return decodeSourceText(bytes, SourceEncoding::Ascii);
    case TListEncoding::Utf16: return decodeUtf16(bytes, QStringConverter::Utf16BE, "\xFE\xFF");
    case TListEncoding::Unicode: return decodeUtf16(bytes, QStringConverter::Utf16LE, "\xFF\xFE");
    case TListEncoding::Utf7: return decodeUtf7(bytes);
    case TListEncoding::Utf8: return decodeSourceText(withoutUtf8Mark(bytes), SourceEncoding::Utf8);
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

// "\r\n" is replaced before a lone "\r" so that it counts as one line end: "a\r\nb\rc\n" gives
// "a", "b", "c". Empty lines inside the text are kept, and an empty text gives no line at all.
QStringList textLines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // a final line end opens no line
    return lines;
}

// Plain list ---------------------------------------------------------------------------------

TPlainImportCounts importPlainList(TWorkbench &bench, const QString &text, UserMessages &messages)
{
    QList<QStringList> terms;
    QStringList tooLong;
    for (const QString &line : textLines(text)) {
        // A line giving no words, such as a blank one, is skipped and is neither imported nor
        // counted.
        const QStringList words = termWords(line);
        if (words.isEmpty())
            continue;
        // Over-long groups are only collected here so that a single message can list them all; the
        // list is refused before the work list is touched.
        if (words.size() > kMaxWords)
            tooLong << words.join(QLatin1Char(' '));
        terms << words;
    }
    TPlainImportCounts counts;
    if (!tooLong.isEmpty()) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Le(s) groupe(s) %s contient/contiennent plus de %d termes. "
                                                        "La liste n'a pas été prise en compte."),
                                         tooLong.join(QLatin1Char('\n')), kMaxWords));
        return counts;
    }
    // Sorted by the words joined with spaces, in plain UTF-16 order; new groups are appended in
    // this order.
    std::sort(terms.begin(), terms.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(QLatin1Char(' ')) < b.join(QLatin1Char(' '));
    });

    QList<TGroupe> &work = bench.mutableWorkList();
    QHash<TGroupKey, int> rowOf;
    // Walking from the last row up, QHash::insert replaces earlier values, so the key keeps the
    // index of the first of several equal rows.
    for (int row = int(work.size()) - 1; row >= 0; --row)
        rowOf.insert(TGroupKey(work[row]), row);   // the first equal row wins
    bool extrasChanged = false;
    for (const QStringList &words : std::as_const(terms)) {
        TGroupe group = groupOfWords(words, -1);
        group.valide = true;
        // The call comes before "||" so that every group's unknown words reach the extras, even
        // once a change is already known.
        extrasChanged = addUnknownWordsToExtras(group) || extrasChanged;
        // Three cases: a new group is appended and its row recorded, so a repeat in the list
        // counts as unchanged; an existing validated row is unchanged; an existing unvalidated row
        // is forced to validated.
        const auto found = rowOf.constFind(TGroupKey(group));
        if (found == rowOf.cend()) {
            rowOf.insert(TGroupKey(group), int(work.size()));
            work.append(group);
            ++counts.added;
        } else if (work[*found].valide) {
            ++counts.unchanged;
        } else {
            work[*found].valide = true;
            ++counts.forced;
        }
    }
    // The extras are written once, after every group has been seen.
    if (extrasChanged)
        saveExtras(bench.lexiconFolder());
    counts.accepted = true;
    // The workbench is marked modified even when every term was unchanged.
    bench.setModified();
    messages.message(UserMessages::Kind::Information,
                     translateFormat(QStringLiteral("Insertion de termes validés: %d termes nouveaux ajouté, "
                                                    "%d termes pré-existants forcés, %d termes pré-existants inchangés"),
                                     counts.added, counts.forced, counts.unchanged));
    return counts;
}

// Report list --------------------------------------------------------------------------------

std::optional<QChar> reportListSeparator(const QString &text)
{
    // Only the first line decides, and a semicolon wins over a TAB when both are present; an empty
    // text gives nullopt.
    const QString first = textLines(text).value(0);
    if (first.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    if (first.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    return std::nullopt;
}

QString missingSeparatorMessage()
{
    return translateText(QStringLiteral("Aucun caractère séparateur (point-virgule ou tabulation) n'est détecté dans "
                                        "la première ligne. Opération annulée."));
}

namespace {

// One parsed line of a report list, keeping its line number (from 1) and raw text for the
// duplicate messages.
struct ImportedEntry
{
    TEntreeReport entry;
    int line = 0;
    QString lineText;
};

// The items of one line; a final separator adds no empty item. Empty when the line is invalid.
QList<QStringList> lineItems(const QString &line, QChar separator)
{
    // A trailing separator makes no item: "chat;chien;" gives two items, while "chat;" gives one
    // and is invalid. A piece with no words, as in "a;;b", also invalidates the line, and a line
    // needs at least two items: a preferential term and one synonym.
    QStringList pieces = line.split(separator);
    if (pieces.size() > 1 && pieces.last().trimmed().isEmpty())
        pieces.removeLast();
    QList<QStringList> items;
    for (const QString &piece : std::as_const(pieces)) {
        const QStringList words = termWords(piece);
        if (words.isEmpty())
            return {};
        items << words;
    }
    return items.size() >= 2 ? items : QList<QStringList>{};
}

// Terms and lines of the imported file go into the HTML report: "&" or "<" must stay text.
QString htmlGroupText(const TGroupe &group)
{
    // Groups go into HTML, so their text is escaped.
    return groupText(group).toHtmlEscaped();
}

// Runs one report-list import into the workbench and its HTML report: lines are parsed, listed,
// checked against the existing report and against each other, and added only if no check raised a
// warning. m_warnings and m_extrasChanged carry state between these steps.
class ReportListImport
{
public:
    ReportListImport(TWorkbench &bench, THTMLSimpleReport &report) : m_bench(bench), m_report(report) {}

    TReportImportCounts run(const QString &text, const QString &filePath, UserMessages &messages);

private:
    TGroupe importedGroup(const QStringList &words, int occ);
    void listEntries();
    void checkAgainstReport();
    void checkDuplicates();
    void addEntries();
    // Each warning also sets m_warnings, which stops the whole list from being added.
    void warn(const QString &groupText, const QString &text)
    {
        m_report.Out(QStringLiteral("<p class=\"w\">") + groupText + text + QStringLiteral("</p>"));
        m_warnings = true;
    }

    TWorkbench &m_bench;
    THTMLSimpleReport &m_report;
    QList<ImportedEntry> m_entries;
    TReportImportCounts m_counts;
    bool m_warnings = false;
    bool m_extrasChanged = false;
};

// The preferential term is built with occ -1 and each synonym with 0; every imported group is
// marked validated.
TGroupe ReportListImport::importedGroup(const QStringList &words, int occ)
{
    TGroupe group = groupOfWords(words, occ);
    group.valide = true;
    if (words.size() > kMaxWords) {
        m_counts.truncated = true;
        m_report.Out(translateFormat(QStringLiteral("<p style=\"color:#f05050;\">Avertissement : le groupe %s comporte plus "
                                                    "de %d mots constitutifs; il a donc été tronqué.<p>"),
                                     words.join(QLatin1Char(' ')).toHtmlEscaped(), kMaxWords));
    }
    // Called before "||" so that every group contributes its unknown words, as in the plain
    // import.
    m_extrasChanged = addUnknownWordsToExtras(group) || m_extrasChanged;
    return group;
}

TReportImportCounts ReportListImport::run(const QString &text, const QString &filePath, UserMessages &messages)
{
    const QStringList lines = textLines(text);
    // importReportList has already refused a text without a separator, so from there the fallback
    // ';' is not used.
    const QChar separator = reportListSeparator(text).value_or(QLatin1Char(';'));
    QList<QList<QStringList>> itemsOfLine;
    // All lines are split before the report is written, because the count of valid lines is
    // printed ahead of the per-line messages.
    for (const QString &line : lines) {
        itemsOfLine << lineItems(line, separator);
        if (!itemsOfLine.last().isEmpty())
            ++m_counts.validLines;
    }
    m_counts.lines = int(lines.size());
    m_report.Out(htmlParagraph(translateFormat(QStringLiteral("IMPORTATION DE LA LISTE DE REPORT %s"), filePath.toHtmlEscaped())));
    m_report.Out(translateFormat(QStringLiteral("<p>Nombre de lignes fichier = <b>%d</b>; nombre de lignes valides = <b>%d</b></p>"),
                                 m_counts.lines, m_counts.validLines));

    for (int n = 0; n < lines.size(); ++n) {
        const QList<QStringList> &items = itemsOfLine[n];
        // An invalid line is reported with its number from 1 and skipped; it does not stop the
        // import.
        if (items.isEmpty()) {
            m_report.Out(htmlParagraph(translateText(QStringLiteral("Ligne erronée : [n°")) + QString::number(n + 1)
                                   + QStringLiteral("] ") + lines[n].toHtmlEscaped()));
            continue;
        }
        ImportedEntry imported;
        imported.line = n + 1;
        imported.lineText = lines[n];
        imported.entry.preferentiel = importedGroup(items[0], -1);
        for (int i = 1; i < items.size(); ++i)
            imported.entry.synonymes << importedGroup(items[i], 0);
        m_entries << imported;
    }
    // The extras are saved here, before the checks, so words gathered from the list stay in the
    // extras even if warnings later stop the import.
    if (m_extrasChanged)
        saveExtras(m_bench.lexiconFolder());

    // Report sections in order: the list of parsed groups, the check against the existing report,
    // the duplicate check, then the additions.
    listEntries();
    m_report.Out(htmlParagraph(translateText(QStringLiteral("2 - VERIFICATION PAR RAPPORT AU DICTIONNAIRE EXISTANT"))));
    checkAgainstReport();
    checkDuplicates();
    const QString seeReport = translateFormat(QStringLiteral("Voyez le fichier de rapport %s"),
                                              QStringLiteral("logbook-extract.html"));
    // A single warning refuses the whole list: nothing enters the report and accepted stays unset.
    if (m_warnings) {
        messages.message(UserMessages::Kind::Information,
                         translateText(QStringLiteral("Aucun terme n'a été importé dans le dictionnaire de report"))
                             + QStringLiteral("\n\n") + seeReport);
        return m_counts;
    }
    addEntries();
    m_counts.accepted = true;
    if (m_counts.truncated)
        messages.message(UserMessages::Kind::Warning,
                         translateText(QStringLiteral("Attention : au moins un groupe de mots était trop long et a été "
                                                      "tronqué à ses 4 premiers mots. Voyez le log.")));
    messages.message(UserMessages::Kind::Information,
                     translateFormat(QStringLiteral("Importation d'une liste de termes de report: %d termes préférentiels "
                                                    "ajoutés, %d termes rattachés, %d termes préférentiels pré-existants, "
                                                    "%d termes rattachés pré-existants"),
                                     m_counts.preferentials, m_counts.synonyms, 0, 0)
                         + QStringLiteral("\n\n") + seeReport);
    return m_counts;
}

void ReportListImport::listEntries()
{
    // Synonyms are counted across all entries first, because the total is printed before the
    // nested list.
    int synonyms = 0;
    for (const ImportedEntry &imported : std::as_const(m_entries))
        synonyms += int(imported.entry.synonymes.size());
    m_report.Out(htmlParagraph(translateText(QStringLiteral("1 - GROUPES EXTRAITS DE LA LISTE"))));
    m_report.Out(QStringLiteral("<p>") + QString::number(m_entries.size()) + translateText(QStringLiteral(" termes préférentiels"))
                 + QStringLiteral("</p>"));
    QString list = QStringLiteral("<p>") + QString::number(synonyms) + translateText(QStringLiteral(" termes synonymes"))
        + QStringLiteral("</p><ul>");
    for (const ImportedEntry &imported : std::as_const(m_entries)) {
        list += QStringLiteral("<li>") + htmlGroupText(imported.entry.preferentiel) + QStringLiteral("<ul>");
        for (const TGroupe &synonym : imported.entry.synonymes)
            list += QStringLiteral("<li>") + htmlGroupText(synonym) + QStringLiteral("</li>");
        list += QStringLiteral("</ul></li>");
    }
    m_report.Out(list + QStringLiteral("</ul>"));
}

void ReportListImport::checkAgainstReport()
{
    // Keys of the existing report are gathered once; each imported term is then checked against
    // them in both roles, and every conflict adds a warning.
    QSet<TGroupKey> preferentials;
    QSet<TGroupKey> synonyms;
    for (const TEntreeReport &entry : m_bench.report()) {
        preferentials.insert(TGroupKey(entry.preferentiel));
        for (const TGroupe &synonym : entry.synonymes)
            synonyms.insert(TGroupKey(synonym));
    }
    for (const ImportedEntry &imported : std::as_const(m_entries)) {
        const TGroupe &term = imported.entry.preferentiel;
        if (synonyms.contains(TGroupKey(term)))
            warn(htmlGroupText(term), translateText(QStringLiteral(" est à la fois terme principal dans la liste importée et "
                                                               "terme secondaire dans le dictionnaire de report")));
        if (preferentials.contains(TGroupKey(term)))
            warn(htmlGroupText(term), translateText(QStringLiteral(" est à la fois terme principal dans la liste importée et "
                                                               "terme principal dans le dictionnaire de report")));
        for (const TGroupe &synonym : imported.entry.synonymes) {
            if (preferentials.contains(TGroupKey(synonym)))
                warn(htmlGroupText(synonym), translateText(QStringLiteral(" est à la fois terme principal dans le dictionnaire de "
                                                                      "report et terme secondaire dans la liste importée")));
            if (synonyms.contains(TGroupKey(synonym)))
                warn(htmlGroupText(synonym), translateText(QStringLiteral(" est à la fois terme secondaire dans le dictionnaire de "
                                                                      "report et terme secondaire dans la liste importée")));
        }
    }
}

// A term met at two places of the list, in two lines or twice in one, blocks the import.
void ReportListImport::checkDuplicates()
{
    struct FirstPlace
    {
        int line;
        QString lineText;
    };
    QHash<TGroupKey, FirstPlace> seen;
    for (const ImportedEntry &imported : std::as_const(m_entries)) {
        QList<TGroupe> terms{imported.entry.preferentiel};
        terms += imported.entry.synonymes;
        for (const TGroupe &term : std::as_const(terms)) {
            const auto first = seen.constFind(TGroupKey(term));
            if (first == seen.cend()) {
                seen.insert(TGroupKey(term), {imported.line, imported.lineText});
                continue;
            }
            m_report.Out(QStringLiteral("<p class=\"w\">")
                         + translateFormat(QStringLiteral("Doublon %s, ligne %d, dans %s et %s"), htmlGroupText(term),
                                           imported.line, first->lineText.left(40).toHtmlEscaped(),
                                           imported.lineText.left(40).toHtmlEscaped())
                         + QStringLiteral("</p>"));
            m_warnings = true;
        }
    }
}

// Runs only when no warning was raised; each imported term leaves the work list as it enters the
// report, and the entries are handed over in one call at the end.
void ReportListImport::addEntries()
{
    m_report.Out(htmlParagraph(translateText(QStringLiteral("3 - AJOUT DES TERMES"))));
    QList<TGroupe> &work = m_bench.mutableWorkList();
    // Removes only the first work-list group equal to the term; a term absent from the work list
    // is simply added.
    auto removeFromWork = [&work](const TGroupe &group) {
        const auto found = std::find_if(work.begin(), work.end(), [&](const TGroupe &g) { return groupsEqual(g, group); });
        if (found != work.end())
            work.erase(found);
    };
    QList<TEntreeReport> added;
    int n = 0;
    for (const ImportedEntry &imported : std::as_const(m_entries)) {
        const TEntreeReport &entry = imported.entry;
        m_report.Out(htmlParagraph(translateFormat(QStringLiteral("Branche n° %d : %s"), ++n, htmlGroupText(entry.preferentiel))));
        m_report.Out(htmlParagraph(translateText(QStringLiteral("Terme de report : ")) + htmlGroupText(entry.preferentiel)
                               + translateText(QStringLiteral(" ajouté"))));
        removeFromWork(entry.preferentiel);
        ++m_counts.preferentials;
        for (const TGroupe &synonym : entry.synonymes) {
            m_report.Out(htmlParagraph(translateText(QStringLiteral("terme synonyme : ")) + htmlGroupText(synonym)
                                   + translateText(QStringLiteral(" ajouté"))));
            removeFromWork(synonym);
            ++m_counts.synonyms;
        }
        added << entry;
    }
    m_bench.addReportEntries(added);
    // Every term of an accepted list is imported, so the same total is printed both as listed and
    // as imported.
    const int total = m_counts.preferentials + m_counts.synonyms;
    m_report.Out(QStringLiteral("<p>") + QString::number(total) + translateText(QStringLiteral(" termes dans la liste à importer"))
                 + QStringLiteral("</p>"));
    m_report.Out(QStringLiteral("<p>") + QString::number(total) + translateText(QStringLiteral(" termes importés"))
                 + QStringLiteral("</p>"));
    m_report.Out(QStringLiteral("<p>0") + translateText(QStringLiteral(" termes délaissés car pré-existants"))
                 + QStringLiteral("</p>"));
}

} // namespace

TReportImportCounts importReportList(TWorkbench &bench, const QString &text, const QString &filePath,
                                     const QString &logFolder, UserMessages &messages)
{
    // The check happens before the log file is created, so a text without a separator leaves no
    // report behind.
    if (!reportListSeparator(text)) {
        messages.message(UserMessages::Kind::Error, missingSeparatorMessage());
        return {};
    }
    // The log folder is joined directly to the file name, so it must end with a path separator.
    THTMLSimpleReport report(logFolder + QStringLiteral("logbook-extract.html"), languageCode(),
                             QStringLiteral("Import liste report"));
    ReportListImport import(bench, report);
    const TReportImportCounts counts = import.run(text, filePath, messages);
    // Closed once the run has written all its sections, whether the list was accepted or refused.
    report.close();
    return counts;
}

// Exports ------------------------------------------------------------------------------------

QString termListText(const QList<TGroupe> &groups)
{
    // Each group, the last one included, ends with CR LF.
    QString text;
    for (const TGroupe &group : groups)
        text += groupText(group) + QStringLiteral("\r\n");
    return text;
}

// One line per report entry: the preferential term, then each synonym after a TAB; lines are
// joined by CR LF, and the trim drops whitespace at both ends of the whole text.
QString reportListText(const TWorkbench &bench)
{
    QStringList lines;
    for (const TEntreeReport &entry : bench.report()) {
        QString line = groupText(entry.preferentiel);
        for (const TGroupe &synonym : entry.synonymes)
            line += QLatin1Char('\t') + groupText(synonym);
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

// Reference keeps the validated rows of the work list. Selection takes the given rows in the order
// given, skipping any out of range and repeating any duplicates. Report uses the report lexicon's
// text format.
QString lexiconExportText(const TWorkbench &bench, TLexiconExport kind, const QList<int> &selectedRows)
{
    switch (kind) {
    case TLexiconExport::Reference: {
        QList<TGroupe> validated;
        for (const TGroupe &group : bench.workList())
            if (group.valide)
                validated << group;
        return termListText(validated);
    }
    case TLexiconExport::Selection: {
        QList<TGroupe> selected;
        for (int row : selectedRows)
            if (row >= 0 && row < bench.workList().size())
                selected << bench.workList()[row];
        return termListText(selected);
    }
    case TLexiconExport::Report:
        return reportListText(bench);
    }
    return QString();
}

// The default file name proposed for each export kind.
QString lexiconExportFileName(TLexiconExport kind)
{
    switch (kind) {
    case TLexiconExport::Reference: return QStringLiteral("lex_ref.txt");
    case TLexiconExport::Selection: return QStringLiteral("lex_sel.txt");
    case TLexiconExport::Report: return QStringLiteral("lex_report.txt");
    }
    return QString();
}

QString lexiconExportMessage(TLexiconExport kind, const QString &destination)
{
    switch (kind) {
    case TLexiconExport::Reference:
        return translateText(QStringLiteral("Le lexique de référence a été exporté sous forme textuelle dans ")) + destination;
    case TLexiconExport::Selection:
        return translateText(QStringLiteral("Les éléments sélectionnés ont été copiés sous forme textuelle dans ")) + destination;
    case TLexiconExport::Report:
        return translateText(QStringLiteral("Le lexique de report a été exporté sous forme textuelle dans ")) + destination;
    }
    return QString();
}

// The text is encoded as UTF-8 after a byte-order mark and written through writeFileAtomically.
bool writeUtf8BomFile(const QString &path, const QString &text, QString *error)
{
    return writeFileAtomically(path, "\xEF\xBB\xBF" + text.toUtf8(), error);
}

// The target folder is checked first, so no corpus is opened when the table cannot be written. The
// document count and field list are read before the reader is closed, and any result of 0 or more
// from exportCorpus counts as success.
bool exportCorpusAsTable(const QString &corpusPath, const QString &tablePath, UserMessages &messages)
{
    const QFileInfo folder(QFileInfo(tablePath).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Erreur: impossible de créer le fichier %s"), tablePath));
        return false;
    }
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), corpusPath));
        return false;
    }
    // The corpus reader's tab-delimited export, with every field.
    CorpusExport request;
    request.sourcePath = corpusPath;
    request.documentCount = corpus.indexDocuments();
    request.fields = corpus.fields();
    request.format = CorpusExportFormat::TabDelimited;
    request.targetPath = tablePath;
    corpus.closeReader();
    return exportCorpus(request, silentProgress(), messages) >= 0;
}

// The file is decoded in the chosen encoding and imported into a workbench freshly opened on the
// project's lexicon folder. Because of "&&", the workbench is saved only when the import was
// accepted.
bool importTermListFile(const TProjet &project, const QString &path, bool reportList, TListEncoding encoding,
                        UserMessages &messages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        messages.message(UserMessages::Kind::Error, file.errorString() + QStringLiteral(" : ") + path);
        return false;
    }
    const QString text = decodeListText(file.readAll(), encoding);
    TWorkbench bench;
    bench.open(project.folderLexiques, QString(), silentProgress(), messages);
    const bool accepted = reportList
        ? importReportList(bench, text, path, project.folderLog, messages).accepted
        : importPlainList(bench, text, messages).accepted;
    return accepted && bench.save(messages);
}

// On failure the message adds the writer's error text in parentheses; on success it names the
// destination.
bool writeLexiconExport(TLexiconExport kind, const QString &path, const QString &text, UserMessages &messages)
{
    QString error;
    if (!writeUtf8BomFile(path, text, &error)) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Erreur: impossible de créer le fichier %s"), path)
                             + QStringLiteral(" (") + error + QLatin1Char(')'));
        return false;
    }
    messages.message(UserMessages::Kind::Information, lexiconExportMessage(kind, path));
    return true;
}

// The workbench is opened on the project's lexicon folder, then its export text for the chosen
// kind is written and reported.
bool exportLexiconFile(const TProjet &project, TLexiconExport kind, const QString &path, UserMessages &messages)
{
    TWorkbench bench;
    bench.open(project.folderLexiques, QString(), silentProgress(), messages);
    return writeLexiconExport(kind, path, lexiconExportText(bench, kind), messages);
}
