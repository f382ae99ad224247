// Editing and checking the lexicons of a project.
#include "extract/lexiconedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/hojacalc.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "extract/lexicon.h"
#include "extract/normalise.h"

namespace {

// Rows hold this character in place of each space from load to save; filter and add make the same
// replacement so typed text matches the rows.
const QChar kShownSpace(0x00A8);   // "¨"

bool equalIgnoringAsciiCase(const QString &a, const QString &b)
{
    // The size test only spares the two conversions when the lengths already differ.
    return a.size() == b.size() && lowerAsciiLetters(a) == lowerAsciiLetters(b);
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    // Both keys are built on every comparison; this is the order the stop-word rows are kept in.
    return caseInsensitiveKey(a) < caseInsensitiveKey(b);
}

QStringList splitLines(const QString &text)
{
    QString normalised = text;
    // CR LF is replaced first so each pair gives one break, then lone CRs become breaks too. A
    // final newline leaves a trailing empty string, which callers skip.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

} // namespace

// Language lexicon -----------------------------------------------------------------------------

bool TLanguageLexiconEditor::load(const QString &path, UserMessages &messages)
{
    // State is reset before reading, so a failed load leaves an empty, unchanged editor that still
    // points at `path`.
    m_path = path;
    m_entries.clear();
    m_changed = false;
    QFile file(path);
    const QStringList lines = file.open(QIODevice::ReadOnly) ? splitLines(decodeLanguageLexiconBytes(file.readAll()))
                                                             : QStringList();
    // Only the first line's shape is checked, for exactly two TABs. A missing, unreadable or empty
    // file yields no lines and the same error.
    if (lines.isEmpty() || lines.first().count(QLatin1Char('\t')) != 2) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Le fichier %s n'est pas formaté comme un lexique langue."), path));
        return false;
    }
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        TTerme entry;
        entry.forme = fields.value(0).toUpper();
        entry.reference = fields.value(1).toUpper();
        QChar category = fields.value(2).isEmpty() ? QChar() : fields.value(2).at(0);
        // A lowercase ASCII letter is raised to uppercase and '?' becomes lowercase 'n'; anything
        // else, including the null QChar of an empty field, is kept.
        if (category >= u'a' && category <= u'z')
            category = QChar(category.unicode() - 32);
        else if (category == u'?')
            category = QLatin1Char('n');
        entry.categorie = category;
        // The first line of a form wins, compared by caseInsensitiveKey; insertSorted keeps
        // m_entries ordered by that key, which lowerBound relies on.
        if (findForm(entry.forme) < 0)
            insertSorted(entry);
    }
    return true;
}

QString TLanguageLexiconEditor::countLabel() const
{
    return translateFormat(QStringLiteral("%d entrées"), int(m_entries.size()) - 1);
}

int TLanguageLexiconEditor::lowerBound(const QString &form) const
{
    const QString key = caseInsensitiveKey(form);
    // Binary search by caseInsensitiveKey of forme. It holds only while m_entries stays sorted
    // that way: insertSorted and removal keep the order, and modify leaves forme untouched.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                        [](const TTerme &entry, const QString &k) { return caseInsensitiveKey(entry.forme) < k; });
    return int(found - m_entries.begin());
}

int TLanguageLexiconEditor::findForm(const QString &form) const
{
    const int position = lowerBound(form);
    // Equal keys mean forms equal but for case, so "chante" finds "CHANTE".
    if (position < m_entries.size() && caseInsensitiveKey(m_entries[position].forme) == caseInsensitiveKey(form))
        return position;
    return -1;
}

int TLanguageLexiconEditor::findReference(const QString &reference) const
{
    // A linear scan, since entries are sorted by form and not by reference; the first match in
    // form order is returned.
    for (int i = 0; i < m_entries.size(); ++i)
        if (equalIgnoringAsciiCase(m_entries[i].reference, reference))
            return i;
    return -1;
}

QString TLanguageLexiconEditor::searchLabel(const QString &text, int position) const
{
    if (position < 0)
        return translateText(QStringLiteral("inexistant"));
    // The position shown is the index in m_entries.
    return text + translateText(QStringLiteral(" existe")) + QStringLiteral(" (") + QString::number(position)
        + QLatin1Char(')');
}

int TLanguageLexiconEditor::insertSorted(const TTerme &entry)
{
    const int position = lowerBound(entry.forme);
    m_entries.insert(position, entry);
    return position;
}

TLanguageLexiconEditor::AddOutcome TLanguageLexiconEditor::add(const QString &form, const QString &reference,
                                                               QChar category, int *position)
{
    const QString newForm = form.trimmed().toUpper();
    const QString newReference = reference.trimmed().toUpper();
    // Incomplete input changes nothing, m_changed included.
    if (newForm.isEmpty() || newReference.isEmpty() || category.isNull())
        return AddOutcome::Incomplete;
    const int existing = findForm(newForm);
    if (existing >= 0) {
        if (position)
            *position = existing;
        return AddOutcome::Exists;
    }
    // When the reference is neither an entry's reference nor a form, a self-referencing entry for
    // it is added first, with the same category. On an empty lexicon, add("chantes", "chanter",
    // 'V') inserts CHANTER/CHANTER/V, then CHANTES/CHANTER/V.
    if (findReference(newReference) < 0 && findForm(newReference) < 0)
        insertSorted(TTerme{newReference, newReference, category});
    // Looked up again because the insertion above shifts indices; when form and reference are the
    // same, that insertion already made the entry and it is not added twice.
    int added = findForm(newForm);
    if (added < 0)
        added = insertSorted(TTerme{newForm, newReference, category});
    if (position)
        *position = added;
    m_changed = true;
    return AddOutcome::Added;
}

void TLanguageLexiconEditor::modify(int position, const QString &reference, QChar category)
{
    if (position < 0 || position >= m_entries.size())
        return;
    // Reference and category are stored as given, neither trimmed nor upper-cased; save
    // upper-cases them on writing.
    m_entries[position].reference = reference;
    m_entries[position].categorie = category;
    m_changed = true;
}

void TLanguageLexiconEditor::remove(int position)
{
    if (position < 0 || position >= m_entries.size())
        return;
    // Removal keeps the sorted order; later positions shift down by one.
    m_entries.removeAt(position);
    m_changed = true;
}

std::optional<QString> TLanguageLexiconEditor::save(UserMessages &messages)
{
    QString text;
    for (const TTerme &entry : std::as_const(m_entries))
        text += (entry.forme + QLatin1Char('\t') + entry.reference + QLatin1Char('\t') + QString(entry.categorie)).toUpper()
            + QStringLiteral("\r\n");
    QString error;
    // On failure m_changed stays set, so the edits remain pending.
    if (!writeFileAtomically(m_path, encodeSingleByteText(text), &error)) {
        messages.message(UserMessages::Kind::Error,
                         translateFormat(QStringLiteral("Erreur: impossible de créer le fichier %s"), m_path)
                             + QStringLiteral(" (") + error + QLatin1Char(')'));
        return std::nullopt;
    }
    m_changed = false;
    return QString::number(m_entries.size()) + translateText(QStringLiteral(" items => ")) + m_path;
}

QStringList TLanguageLexiconEditor::integrityReport(const QString &dateTime) const
{
    QStringList lines{QStringLiteral("VX_langue.vxx   ") + dateTime};

    lines << translateText(QStringLiteral("1/3 - Recherche des doublons :"));
    const qsizetype before = lines.size();
    // Entries are sorted by case-insensitive key, so identical forms are neighbours and comparing
    // each entry with the previous one finds every pair.
    for (int i = 1; i < m_entries.size(); ++i)
        if (m_entries[i - 1].forme == m_entries[i].forme)
            lines << translateFormat(QStringLiteral("Doublons : \"%s\" et \"%s\""), m_entries[i - 1].forme, m_entries[i].forme);
    // Comparing the list size with the size taken before the section tells whether it found
    // anything.
    if (lines.size() == before)
        lines << translateText(QStringLiteral("Aucun doublon"));
    lines << QString();

    lines << translateText(QStringLiteral("2/3 - Recherche des termes ne pointant sur aucun terme de référence :"));
    const qsizetype dangling = lines.size();
    for (const TTerme &entry : m_entries)
        if (findForm(entry.reference) < 0)
            lines << translateFormat(QStringLiteral("le terme \"%s\" ne pointe vers rien"), entry.forme);
    if (lines.size() == dangling)
        lines << translateText(QStringLiteral("Aucun"));
    lines << QString();

    lines << translateText(QStringLiteral("3/3 - Recherche des termes de référence en cascade :"));
    const qsizetype cascades = lines.size();
    for (const TTerme &entry : m_entries) {
        const int target = findForm(entry.reference);
        if (target < 0)
            continue;
        const TTerme &reference = m_entries[target];
        // The target does not refer to itself, so the entry reaches a reference form only through
        // two or more links.
        if (reference.reference != reference.forme)
            lines << translateFormat(QStringLiteral("\"%s\" pointe vers \"%s\" qui lui même pointe vers le couple \"%s / %s\""),
                                     entry.forme, entry.reference, reference.forme, reference.reference);
    }
    if (lines.size() == cascades)
        lines << translateText(QStringLiteral("Aucun"));
    lines << translateText(QStringLiteral("*** Vérification achevée ***"));
    return lines;
}

// Report lexicon -------------------------------------------------------------------------------

QStringList reportIntegrityReport(const TLexiqueReport &report, ProgressSink &progress)
{
    struct Node
    {
        QString text;
        int entry;
        bool preferential;
    };
    QList<Node> nodes;
    for (int e = 0; e < report.size(); ++e) {
        // Nodes in display order: each preferential term followed by its synonyms, each
        // remembering its entry.
        nodes << Node{groupText(report[e].preferentiel), e, true};
        for (const TGroupe &synonym : report[e].synonymes)
            nodes << Node{groupText(synonym), e, false};
    }
    // Every pair of nodes with the same text, the first in display order before the second:
    // grouped by text instead of comparing every pair.
    QHash<QString, QList<int>> nodesOfText;
    for (int n = 0; n < nodes.size(); ++n)
        nodesOfText[nodes[n].text] << n;
    QStringList lines;
    const qint64 n = nodes.size();
    // One unit per pair (a, b) with a <= b, n(n+1)/2 of them, plus one for the warnings. For n = 3
    // the maximum is 7; after a = 0, 1, 2 the position is 3, 5, 6, then 7 below.
    progress.setMaximum(n * (n + 1) / 2 + 1);
    for (int a = 0; a < nodes.size(); ++a) {
        progress.setPosition(qint64(a + 1) * (2 * n - a) / 2);   // pairs (a', b) with a' <= a
        // Only nodes sharing the text are visited; a text met k times gives k(k-1)/2 error lines.
        for (int b : nodesOfText.value(nodes[a].text)) {
            if (b <= a)
                continue;
            const Node &first = nodes[a];
            const Node &second = nodes[b];
            // The first node is named as a preferential term or as a synonym under its entry's
            // preferential; the second as a duplicated preferential or as a synonym under its own
            // entry's preferential.
            const QString firstKind = first.preferential
                ? translateText(QStringLiteral("préférentiel"))
                : translateFormat(QStringLiteral("synonyme (sous %s)"), groupText(report[first.entry].preferentiel));
            const QString secondKind = second.preferential
                ? translateText(QStringLiteral(" référentiel dupliqué"))
                : translateFormat(QStringLiteral(" synonyme sous %s"), groupText(report[second.entry].preferentiel));
            lines << translateText(QStringLiteral("Erreur - Le terme ")) + firstKind
                    + translateFormat(QStringLiteral(" %s se retrouve "), first.text) + secondKind;
        }
    }
    progress.setPosition(n * (n + 1) / 2 + 1);   // the warnings below are the last unit
    for (const TEntreeReport &entry : report)
        if (entry.synonymes.isEmpty())
            lines << translateFormat(QStringLiteral("Avertissement - %s n'a pas de synonyme"), groupText(entry.preferentiel));
    for (const Node &node : std::as_const(nodes))
        if (node.text.isEmpty())
            lines << translateFormat(QStringLiteral("Avertissement - %s n'a pas de synonyme"), QString());
    lines << translateText(QStringLiteral("*** Vérification achevée ***"));
    return lines;
}

QString reportStatusText(const TLexiqueReport &report)
{
    int synonyms = 0;
    for (const TEntreeReport &entry : report)
        synonyms += int(entry.synonymes.size());
    return translateFormat(QStringLiteral("%d termes, "), int(report.size()))
        + translateFormat(QStringLiteral("%d préférentiels, "), int(report.size()))
        + translateFormat(QStringLiteral("%d synonymes."), synonyms);
}

// Stop-word lists ------------------------------------------------------------------------------

bool TStopWordEditor::load(const QString &path)
{
    m_path = path;
    m_rows.clear();
    m_changed = false;
    QFile file(path);
    // An unopenable file returns false with the list left empty.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes that are not UTF-8 give no line that way: they are read in the single-byte code page.
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(bytes);
    // UTF-8 is used only when the bytes decode without error and give at least one line; otherwise
    // the file is split again from the single-byte decoding.
    QStringList lines = utf8.hasError() ? QStringList() : wordListLines(bytes);
    if (lines.isEmpty())
        lines = splitLines(decodeSingleByteText(bytes));
    for (QString line : std::as_const(lines))
        if (!line.isEmpty())
            insertRow(line.replace(QLatin1Char(' '), kShownSpace));
    return true;
}

QList<int> TStopWordEditor::filter(const QString &boxText) const
{
    // Box and rows compare after ASCII lower-casing, with spaces turned into kShownSpace first, so
    // "de la" matches a row "DE¨LA".
    QString wanted = upperAsciiLetters(boxText);
    wanted.replace(QLatin1Char(' '), kShownSpace);
    wanted = lowerAsciiLetters(wanted);
    QList<int> shown;
    for (int row = 0; row < m_rows.size(); ++row)
        if (wanted.isEmpty() || lowerAsciiLetters(m_rows[row]).contains(wanted))
            shown << row;
    return shown;
}

bool TStopWordEditor::canAdd(const QString &boxText) const
{
    // Adding is offered only when no row contains the text: with a row "DE¨LA", the box "de"
    // cannot be added.
    return !boxText.trimmed().isEmpty() && filter(boxText).isEmpty();
}

bool TStopWordEditor::insertRow(const QString &row)
{
    // The binary search needs m_rows sorted by caseInsensitiveKey, which holds because every row
    // enters through here.
    const auto position = std::lower_bound(m_rows.begin(), m_rows.end(), row, lessIgnoringCase);
    if (position != m_rows.end() && caseInsensitiveKey(*position) == caseInsensitiveKey(row))
        return false;   // duplicates are ignored
    m_rows.insert(position, row);
    return true;
}

void TStopWordEditor::add(const QString &boxText)
{
    // Typed rows are trimmed and upper-cased; m_changed is set only when a new row was inserted.
    QString row = boxText.trimmed().toUpper();
    row.replace(QLatin1Char(' '), kShownSpace);
    if (!row.isEmpty() && insertRow(row))
        m_changed = true;
}

void TStopWordEditor::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    m_changed = true;
}

std::optional<QString> TStopWordEditor::save()
{
    QString text;
    for (QString row : std::as_const(m_rows))
        text += row.replace(kShownSpace, QLatin1Char(' ')) + QStringLiteral("\r\n");
    if (!writeFileAtomically(m_path, QByteArray("\xEF\xBB\xBF") + text.toUtf8()))
        return std::nullopt;
    m_changed = false;
    return translateText(QStringLiteral("Le lexique a été sauvé")) + translateText(QStringLiteral(" (format UTF8-BOM)"));
}

// Group tables ---------------------------------------------------------------------------------

QStringList groupTableTitles()
{
    return {QStringLiteral("Taille"), QStringLiteral("Fréq"), QStringLiteral("Validé"), QStringLiteral("Vu"),
            QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("Note")};
}

void sortGroupTable(QList<TGroupe> &groups, int column, bool ascending)
{
    // Flag columns compare an empty string before the label, so ascending puts unset flags first;
    // columns 4 to 7 are words 0 to 3, ASCII-lowered; any other column, 8 included, sorts by the
    // note.
    auto text = [column](const TGroupe &group) -> QString {
        switch (column) {
        case 2: return group.valide ? QStringLiteral("Validé") : QString();
        case 3: return group.vu ? QStringLiteral("Vu") : QString();
        case 4: case 5: case 6: case 7: return lowerAsciiLetters(group.mot(column - 4));
        default: return lowerAsciiLetters(group.anote);
        }
    };
    auto less = [&](const TGroupe &a, const TGroupe &b) {
        if (column == 0)
            return a.taille < b.taille;
        if (column == 1)
            return a.occ < b.occ;
        return text(a) < text(b);
    };
    // Stable sorting keeps the previous order among equal keys; descending swaps the arguments
    // instead of reversing, so ties keep that order too.
    if (ascending)
        std::stable_sort(groups.begin(), groups.end(), less);
    else
        std::stable_sort(groups.begin(), groups.end(), [&](const TGroupe &a, const TGroupe &b) { return less(b, a); });
}

QStringList periodLexiconChoices(const QString &corpusFolder)
{
    QStringList keys;
    // Keys of the folder's *.xml files in name order, formed as corpusKeyOf forms them.
    for (const QFileInfo &file : QDir(corpusFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        keys << file.completeBaseName();
    return keys;
}

QString exportGroupTableText(const QList<TGroupe> &groups, const QString &lexiconFolder, const QString &corpusKey)
{
    QString text;
    // Every title is followed by a TAB, the last included, while data rows are joined without a
    // trailing TAB.
    for (const QString &title : groupTableTitles())
        text += title + QLatin1Char('\t');
    text += QStringLiteral("\r\n");
    for (const TGroupe &group : groups) {
        QStringList cells{QString::number(group.taille), QString::number(group.occ),
                          group.valide ? QStringLiteral("valide") : QString(), group.vu ? QStringLiteral("vu") : QString()};
        for (int i = 0; i < 4; ++i)
            cells << (i < group.taille ? group.mot(i) : QString());
        cells << group.anote;
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    // Two blank lines end the text. The path is returned on success, an empty string when the
    // write fails.
    text += QStringLiteral("\r\n\r\n");
    const QString path = lexiconFolder + corpusKey + QStringLiteral(".lexique.txt");
    return writeFileAtomically(path, encodeSingleByteText(text)) ? path : QString();
}

QString groupTableExportName(QChar type, const QString &corpusKey)
{
    // Any type other than 'C' and 'V' gives "vus".
    return type == u'C' ? corpusKey : type == u'V' ? QStringLiteral("valides") : QStringLiteral("vus");
}

namespace {

// The workbook export: row 1 the titles, then one group a row, in columns 1 to 9.
QString exportGroupTableWorkbook(const QList<TGroupe> &groups, const QString &path, TTableFormat format,
                                 ProgressSink &progress)
{
    TControleTableur calc(format == TTableFormat::Ods ? WorkbookKind::OfficeSuite : WorkbookKind::SpreadsheetApplication);
    progress.status(translateFormat(QStringLiteral("Création classeur %s"), workbookFileName(path, calc.kind())));
    progress.status(translateFormat(QStringLiteral("Ecriture de la feuille %s"), calc.GetActiveSheetName()));
    const QStringList titles = groupTableTitles();
    // Rows and columns count from 1: titles fill row 1 and groups start at row 2.
    for (int column = 0; column < titles.size(); ++column)
        calc.SetCellText(1, column + 1, titles[column]);
    int row = 2;
    for (const TGroupe &group : groups) {
        calc.SetCellNumber(row, 1, group.taille);
        calc.SetCellNumber(row, 2, group.occ);
        // False flags and empty notes leave their cells unset, where the text export writes empty
        // fields.
        if (group.valide)
            calc.SetCellText(row, 3, QStringLiteral("valide"));
        if (group.vu)
            calc.SetCellText(row, 4, QStringLiteral("vu"));
        // Stops at four words even when taille is larger.
        for (int i = 0; i < group.taille && i < 4; ++i)
            calc.SetCellText(row, 5 + i, group.mot(i));
        if (!group.anote.isEmpty())
            calc.SetCellText(row, 9, group.anote);
        ++row;
    }
    progress.status(translateFormat(QStringLiteral("Sauvegarde du classeur %s"), workbookFileName(path, calc.kind())));
    // The second argument is true only for the Xls format.
    calc.SaveDocumentAs(path, format == TTableFormat::Xls, true);
    return calc.FileName();
}

} // namespace

QString exportGroupTable(const QList<TGroupe> &groups, const QString &lexiconFolder, const QString &corpusKey,
                         TTableFormat format, ProgressSink &progress, QString *error)
{
    // Indexed by int(format), so this order must follow TTableFormat's: Txt, Ods, Xls.
    static const char *const extensions[] = {".lexique.txt", ".lexique.ods", ".lexique.xls"};
    const QString path = lexiconFolder + corpusKey + QLatin1String(extensions[int(format)]);
    QString written;
    if (format == TTableFormat::Txt) {
        progress.status(translateFormat(QStringLiteral("Création classeur %s"), path));
        progress.status(translateFormat(QStringLiteral("Ecriture de la feuille %s"), QFileInfo(path).fileName()));
        // exportGroupTableText builds the same path itself; an empty result means the write
        // failed.
        written = exportGroupTableText(groups, lexiconFolder, corpusKey);
        if (written.isEmpty() && error)
            *error = translateFormat(QStringLiteral("Erreur: impossible de créer le fichier %s"), path);
    } else {
        try {
            written = exportGroupTableWorkbook(groups, path, format, progress);
        } catch (const WorkbookError &failure) {
            if (error)
                *error = failure.message();
        }
    }
    // The written path is shown as the last status only on success.
    if (!written.isEmpty())
        progress.status(written);
    return written;
}
