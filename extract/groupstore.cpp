/*
 * Keeps term groups as rows of the SQLite table lexiques, one row per group, with a one-letter
 * type: C for the candidates of one corpus, stored with its corpus key; V for validated groups; U
 * for seen groups; M and S for the report lexicon. Every public function opens the database
 * through openLexiconDatabase, which creates the table when it is missing. The loaders decode rows
 * with readGroup and pass over rows whose size is invalid. The writers delete the rows they
 * replace and insert the new ones inside one transaction.
 */
#include "extract/groupstore.h"

#include <QMap>
#include <algorithm>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"

namespace {

// Has nine placeholders, which insertGroup binds in this column order; one prepared statement
// serves every row of a write.
const QString kInsertGroup = QStringLiteral(
    "INSERT INTO lexiques (corpus,type,taille,mot1,mot2,mot3,mot4,occ,anote) VALUES (?,?,?,?,?,?,?,?,?);");

// The size is stored as the character code of its digit.
constexpr int kSizeOffset = 48;

// Each public function below opens the database anew through this and holds it only in a local.
SqliteDatabase openLexiconDatabase(const QString &folder)
{
    SqliteDatabase db(lexiconDatabasePath(folder));
    // The table is created only when missing: creating it, with its vacuum setting (which only
    // counts before the table exists), needs write access that reading a read-only project's
    // lexicons must not ask for.
    if (!db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='lexiques';")).step())
        for (const QString &statement : databaseCreationStatements(dbLexiques))
            db.exec(statement);
    return db;
}

// Reads taille, mot1..mot4, occ, anote from `first` on; false for a row whose stored size is
// not one of the four valid codes.
bool readGroup(const SqliteStatement &row, int first, TGroupe &group)
{
    // Example: a stored 50 gives size 2, while a row holding 2 gives -46 and is rejected.
    const int size = row.columnInt(first) - kSizeOffset;
    if (size < 1 || size > 4)
        return false;
    group.taille = uint8_t(size);
    // Columns first+1 to first+4 must be mot1 to mot4, followed by occ and anote, so every SELECT
    // lists them in that order right after taille.
    for (int i = 0; i < 4; ++i)
        group.mot(i) = row.columnText(first + 1 + i);
    group.occ = row.columnInt(first + 5);
    group.anote = row.columnText(first + 6);
    return true;
}

// The corpus key and the type code of a row, encoded once for the many rows that share them.
struct RowKind
{
    // The rows shared by all corpora are built here with an empty corpus, so they are stored under
    // an empty corpus key.
    RowKind(const QString &corpus, QChar type) : corpus(corpus.toUtf8()), type(QString(type).toUtf8()) {}
    QByteArray corpus;
    QByteArray type;
};

// `note` replaces the group's own note when given (candidates are stored without one).
void insertGroup(SqliteStatement &insert, const RowKind &kind, const TGroupe &group, const QString *note = nullptr)
{
    // Resetting first lets the one prepared statement serve every row of a loop; a size of 3 is
    // stored as 51.
    insert.reset();
    insert.bindUtf8(1, kind.corpus)
        .bindUtf8(2, kind.type)
        .bind(3, int(group.taille) + kSizeOffset)
        .bind(4, group.mot1)
        .bind(5, group.mot2)
        .bind(6, group.mot3)
        .bind(7, group.mot4)
        .bind(8, int(group.occ))
        .bind(9, note ? *note : group.anote);
    insert.run();
}

bool byGroupText(const TGroupe &a, const TGroupe &b)
{
    // QString's operator< compares UTF-16 code units, so the order follows character codes, not
    // the locale.
    return groupText(a) < groupText(b);
}

int countRowsOfType(SqliteDatabase &db, QChar type)
{
    SqliteStatement count = db.prepare(QStringLiteral("SELECT COUNT(idg) AS nombre FROM lexiques WHERE type=?;"));
    count.bind(1, QString(type));
    // A query that yields no row reads as 0.
    return count.step() ? count.columnInt(0) : 0;
}

} // namespace

QString lexiconDatabasePath(const QString &folder)
{
    return folder + QStringView(kLexiconDatabaseFile);
}

void loadGroups(const QString &folder, QChar type, const std::optional<QString> &corpusKey,
                QList<TGroupe> &groups, bool emptyFirst)
{
    // With emptyFirst false, the rows are appended after what `groups` already holds; a missing
    // corpusKey takes the rows of every corpus.
    if (emptyFirst)
        groups.clear();
    SqliteDatabase db = openLexiconDatabase(folder);
    SqliteStatement select = db.prepare(corpusKey
        ? QStringLiteral("SELECT type,taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques WHERE type=? AND corpus=?;")
        : QStringLiteral("SELECT type,taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques WHERE type=?;"));
    select.bind(1, QString(type));
    if (corpusKey)
        select.bind(2, *corpusKey);
    while (select.step()) {
        TGroupe group;
        if (!readGroup(select, 1, group))
            continue;
        const QString rowType = select.columnText(0);
        // Only rows of the requested type come back. A V load therefore marks every group
        // validated, a U load marks every group seen, and any other type leaves both flags false.
        group.valide = rowType == u"V";
        group.vu = rowType == u"U";
        groups.append(group);
    }
}

QList<TGroupe> loadGroups(const QString &folder, QChar type, const std::optional<QString> &corpusKey)
{
    QList<TGroupe> groups;
    loadGroups(folder, type, corpusKey, groups, true);
    return groups;
}

int loadValidatedBySize(const QString &folder, TGroupesParTaille &bySize)
{
    return groupsBySize(loadGroups(folder, u'V'), bySize);
}

int groupsBySize(const QList<TGroupe> &groups, TGroupesParTaille &bySize)
{
    // All four lists are emptied first, so a size absent from `groups` ends empty. Each group's
    // taille must be 1 to 4, which readGroup ensures for loaded rows. The result is the count of
    // groups across all sizes.
    for (QList<TGroupe> &list : bySize)
        list.clear();
    for (const TGroupe &group : groups)
        bySize[group.taille - 1].append(group);
    return int(groups.size());
}

namespace {

// The report lexicon as its rows come, in table order: each preferential term followed by its
// synonyms; then sorted for display.
class ReportBuilder
{
public:
    void add(TGroupe group)
    {
        // Every report group comes out validated. A negative occ opens a new entry, and any other
        // occ makes the group a synonym of the last entry.
        group.valide = true;
        if (group.occ < 0)
            m_report.append(TEntreeReport{group, {}});
        else if (!m_report.isEmpty())
            m_report.last().synonymes.append(group);
        // A synonym before any preferential term has nothing to join and is dropped.
    }
    // The stable sorts keep table order among terms of equal text; m_report is moved out, so the
    // builder is spent after this call.
    TLexiqueReport finish()
    {
        std::stable_sort(m_report.begin(), m_report.end(), [](const TEntreeReport &a, const TEntreeReport &b) {
            return byGroupText(a.preferentiel, b.preferentiel);
        });
        for (TEntreeReport &entry : m_report)
            std::stable_sort(entry.synonymes.begin(), entry.synonymes.end(), byGroupText);
        return std::move(m_report);
    }

private:
    TLexiqueReport m_report;
};

} // namespace

TLexiqueReport loadReportLexicon(const QString &folder)
{
    ReportBuilder report;
    SqliteDatabase db = openLexiconDatabase(folder);
    // The type column is not selected, so readGroup starts at column 0 and the sign of occ alone
    // tells a preferential term from a synonym.
    SqliteStatement select = db.prepare(QStringLiteral(
        "SELECT taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques WHERE type=\"M\" OR type=\"S\";"));
    while (select.step()) {
        TGroupe group;
        if (readGroup(select, 0, group))
            report.add(group);
    }
    return report.finish();
}

TWorkLexicons loadWorkLexicons(const QString &folder, const QString &corpusKey)
{
    TWorkLexicons lexicons;
    ReportBuilder report;
    SqliteDatabase db = openLexiconDatabase(folder);
    // The other corpora's candidates, often most of the table, are passed over by SQLite itself
    // rather than decoded and compared here; the rows come in table order either way.
    SqliteStatement select = db.prepare(corpusKey.isEmpty()
        ? QStringLiteral("SELECT type,taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques "
                         "WHERE type=\"V\" OR type=\"U\" OR type=\"M\" OR type=\"S\";")
        : QStringLiteral("SELECT type,taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques "
                         "WHERE (type=\"C\" AND corpus=?) OR type=\"V\" OR type=\"U\" OR type=\"M\" OR type=\"S\";"));
    // With an empty key the statement has no placeholder and no candidate is loaded.
    if (!corpusKey.isEmpty())
        select.bind(1, corpusKey);
    while (select.step()) {
        TGroupe group;
        if (!readGroup(select, 1, group))
            continue;
        const QString type = select.columnText(0);
        if (type == u"C") {
            lexicons.candidates.append(group);
        } else if (type == u"V") {
            group.valide = true;
            lexicons.validated.append(group);
        } else if (type == u"U") {
            group.vu = true;
            lexicons.seen.append(group);
        } else {
            report.add(group);
        }
    }
    lexicons.report = report.finish();
    return lexicons;
}

// Only this corpus's candidates are replaced; the other corpora's candidates and the shared rows
// stay. Each candidate is stored with an empty note, whatever its anote holds.
void replaceCandidates(const QString &folder, const QString &corpusKey,
                       const TGroupesParTaille &candidates)
{
    SqliteDatabase db = openLexiconDatabase(folder);
    SqliteTransaction transaction(db);
    SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM lexiques WHERE type=? AND corpus=?;"));
    remove.bind(1, QStringLiteral("C")).bind(2, corpusKey);
    remove.run();
    SqliteStatement insert = db.prepare(kInsertGroup);
    const QString noNote;
    const RowKind candidate(corpusKey, u'C');
    for (const QList<TGroupe> &list : candidates)
        for (const TGroupe &group : list)
            insertGroup(insert, candidate, group, &noNote);
    transaction.commit();
}

// All shared rows of types A, V, U, M and S are deleted, together with this corpus's candidates,
// and then rebuilt wholly from workList and report; the other corpora's candidates are kept.
TSaveCounts saveWorkLexicons(const QString &folder, const QString &corpusKey,
                             const QList<TGroupe> &workList, const TLexiqueReport &report)
{
    TSaveCounts counts;
    SqliteDatabase db = openLexiconDatabase(folder);
    SqliteTransaction transaction(db);
    db.exec(QStringLiteral(
        "DELETE FROM lexiques WHERE type=\"A\" OR type=\"V\" OR type=\"U\" OR type=\"M\" OR type=\"S\";"));
    SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM lexiques WHERE type=? AND corpus=?;"));
    remove.bind(1, QStringLiteral("C")).bind(2, corpusKey);
    remove.run();

    SqliteStatement insert = db.prepare(kInsertGroup);
    const RowKind candidate(corpusKey, u'C'), validated(QString(), u'V'), seen(QString(), u'U'),
        preferential(QString(), u'M'), synonymOf(QString(), u'S');
    for (const TGroupe &group : workList) {
        // A group that is both validated and seen is stored once, as validated, with its seen flag
        // cleared.
        if (group.valide) {
            TGroupe row = group;
            row.vu = false;
            insertGroup(insert, validated, row);
            ++counts.valides;
        } else if (group.vu) {
            insertGroup(insert, seen, group);
            ++counts.vus;
        } else {
            // Unlike in replaceCandidates, candidates here keep their own note.
            insertGroup(insert, candidate, group);
            ++counts.candidats;
        }
    }
    for (const TEntreeReport &entry : report) {
        insertGroup(insert, preferential, entry.preferentiel);
        ++counts.preferentiels;
        for (const TGroupe &synonym : entry.synonymes) {
            insertGroup(insert, synonymOf, synonym);
            ++counts.synonymes;
        }
    }
    transaction.commit();
    return counts;
}

QString lexiconStatus(const QString &folder)
{
    SqliteDatabase db = openLexiconDatabase(folder);
    const int valides = countRowsOfType(db, u'V');
    const int vus = countRowsOfType(db, u'U');
    const int preferentiels = countRowsOfType(db, u'M');
    const int synonymes = countRowsOfType(db, u'S');

    QMap<QString, int> candidatesByCorpus;
    // Candidates are counted per corpus by reading each row. QMap keeps its keys sorted, so the
    // corpora are listed in key order.
    SqliteStatement select = db.prepare(QStringLiteral("SELECT corpus FROM lexiques WHERE type=\"C\";"));
    while (select.step())
        ++candidatesByCorpus[select.columnText(0)];

    QStringList paragraphs;
    paragraphs << translateFormat(QStringLiteral("%d groupes « validés » (lexique de référence)"), valides)
               << translateFormat(QStringLiteral("%d groupes « vus »"), vus)
               << translateFormat(QStringLiteral("%d groupes de report (%d préférentiels et %d synonymes)"),
                                  preferentiels + synonymes, preferentiels, synonymes);
    for (auto it = candidatesByCorpus.cbegin(); it != candidatesByCorpus.cend(); ++it)
        paragraphs << translateFormat(QStringLiteral("%d groupes non qualifiés du corpus %s"), it.value(), it.key());
    return paragraphs.join(QStringLiteral("\n\n"));
}
