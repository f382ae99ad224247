// The lexicon group store on a real lexiques.db: row layout, transactions and readers.
#include <gtest/gtest.h>

#include <QDir>

#include "app/sqlitedb.h"
#include "extract/groupstore.h"
#include "tests/support/testsupport.h"

namespace {

TGroupe makeGroup(const QString &text, int occ, bool valide = false, bool vu = false)
{
    const QStringList words = text.split(QLatin1Char(' '));
    TGroupe g;
    for (int i = 0; i < words.size(); ++i)
        g.mot(i) = words[i];
    g.taille = uint8_t(words.size());
    g.occ = occ;
    g.valide = valide;
    g.vu = vu;
    return g;
}

QStringList texts(const QList<TGroupe> &groups)
{
    QStringList out;
    for (const TGroupe &g : groups)
        out << groupText(g) + QLatin1Char('/') + QString::number(g.occ);
    return out;
}

// Every row as "corpus|type|taille|mot1|mot2|mot3|mot4|occ|anote", in idg order.
QStringList rawRows(const QString &folder)
{
    SqliteDatabase db(lexiconDatabasePath(folder));
    SqliteStatement select = db.prepare(QStringLiteral(
        "SELECT corpus,type,taille,mot1,mot2,mot3,mot4,occ,anote FROM lexiques ORDER BY idg;"));
    QStringList rows;
    while (select.step()) {
        QStringList columns;
        for (int c = 0; c < 9; ++c)
            columns << select.columnText(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

class GroupStore : public ::testing::Test
{
protected:
    ScopedUserDir dir;
    QString folder = dir.path();
};

} // namespace

// Four-word groups are filed at index 3, so each group sits at taille minus one. Replacing corpus
// "a" must drop its earlier rows while keeping the row of corpus "b".
TEST_F(GroupStore, ReplaceCandidatesTouchesOnlyItsCorpusAndStoresSizeAsDigitCode)
{
    TGroupesParTaille first;
    first[0] << makeGroup(QStringLiteral("STOCKS"), 4);
    first[1] << makeGroup(QStringLiteral("GESTION STOCKS"), 2);
    // The first candidates of corpus "a" are one-word STOCKS at index 0 and two-word GESTION
    // STOCKS at index 1.
    replaceCandidates(folder, QStringLiteral("a"), first);
    TGroupesParTaille other;
    other[3] << makeGroup(QStringLiteral("A B C D"), 1);
    replaceCandidates(folder, QStringLiteral("b"), other);

    TGroupesParTaille second;
    TGroupe noted = makeGroup(QStringLiteral("SYSTEME GESTION STOCKS"), 3);
    noted.anote = QStringLiteral("dropped");
    second[2] << noted;
    // The second replacement holds a single three-word group whose anote is set, to show that a
    // candidate row does not keep it.
    replaceCandidates(folder, QStringLiteral("a"), second);

    // The "b" row now comes first because the rows of "a" were rewritten after it in idg order.
    // Taille 4 is stored as 52 and taille 3 as 51, the codes of the digits '4' and '3'. The anote
    // column stays blank.
    EXPECT_EQ(rawRows(folder), (QStringList{QStringLiteral("b|C|52|A|B|C|D|1|"),
                                            QStringLiteral("a|C|51|SYSTEME|GESTION|STOCKS||3|")}));
    const QList<TGroupe> read = loadGroups(folder, u'C', QStringLiteral("a"));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].taille, 3);
    // Candidate rows carry no qualification, so both flags read back false.
    EXPECT_FALSE(read[0].valide || read[0].vu);
    // With no corpus given, the reader returns the candidates of every corpus: one from "a" and
    // one from "b".
    EXPECT_EQ(loadGroups(folder, u'C').size(), 2);
}

// A trigger refuses the second new row after the first has gone in. The whole replacement must
// then roll back, old rows included.
TEST_F(GroupStore, FailedReplacementLeavesThePreviousCandidates)
{
    TGroupesParTaille before;
    before[0] << makeGroup(QStringLiteral("ANCIEN"), 2);
    replaceCandidates(folder, QStringLiteral("a"), before);
    {
        SqliteDatabase db(lexiconDatabasePath(folder));
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON lexiques WHEN NEW.mot1='BAD' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    TGroupesParTaille after;
    after[0] << makeGroup(QStringLiteral("NOUVEAU"), 1) << makeGroup(QStringLiteral("BAD"), 1);
    // NOUVEAU is inserted before BAD, so the failure happens partway through the replacement.
    EXPECT_THROW(replaceCandidates(folder, QStringLiteral("a"), after), SqliteError);
    // Only ANCIEN is left: the delete of the old rows and the insert of NOUVEAU were both undone.
    EXPECT_EQ(texts(loadGroups(folder, u'C', QStringLiteral("a"))), QStringList{QStringLiteral("ANCIEN/2")});
}

TEST_F(GroupStore, WorkLexiconsSaveByStateAndReadBack)
{
    TGroupesParTaille candidates;
    candidates[0] << makeGroup(QStringLiteral("VIEUX"), 9);
    replaceCandidates(folder, QStringLiteral("k"), candidates);
    // The same candidates are stored under a second corpus, to check that saving the work lexicons
    // of "k" leaves them alone.
    replaceCandidates(folder, QStringLiteral("other"), candidates);

    // The flags choose the row type: valide with vu is saved as V, vu alone as U, and neither as a
    // C candidate of corpus "k".
    QList<TGroupe> work;
    work << makeGroup(QStringLiteral("GESTION STOCKS"), 5, true, true)
         << makeGroup(QStringLiteral("MARCHE"), 3, false, true)
         << makeGroup(QStringLiteral("BRUIT"), 1);
    work[0].anote = QStringLiteral("note");
    TLexiqueReport report;
    // Preferred terms carry occ -1 and synonyms occ 0. Three synonyms spread over two preferred
    // terms give counts of 2 and 3.
    report << TEntreeReport{makeGroup(QStringLiteral("ZINC"), -1), {makeGroup(QStringLiteral("ZN"), 0)}}
           << TEntreeReport{makeGroup(QStringLiteral("ACIER"), -1),
                            {makeGroup(QStringLiteral("INOX"), 0), makeGroup(QStringLiteral("FER DOUX"), 0)}};

    const TSaveCounts counts = saveWorkLexicons(folder, QStringLiteral("k"), work, report);
    EXPECT_EQ(counts.valides, 1);
    EXPECT_EQ(counts.vus, 1);
    EXPECT_EQ(counts.candidats, 1);
    EXPECT_EQ(counts.preferentiels, 2);
    EXPECT_EQ(counts.synonymes, 3);
    const QStringList once = rawRows(folder);
    saveWorkLexicons(folder, QStringLiteral("k"), work, report);
    EXPECT_EQ(rawRows(folder), once);   // a second save with no change keeps the same rows

    const QList<TGroupe> valides = loadGroups(folder, u'V');
    ASSERT_EQ(valides.size(), 1);
    EXPECT_TRUE(valides[0].valide);
    // A group stored as validated reads back with vu false, even though it was saved with both
    // flags set.
    EXPECT_FALSE(valides[0].vu);
    EXPECT_EQ(valides[0].anote, QStringLiteral("note"));
    const QList<TGroupe> vus = loadGroups(folder, u'U');
    ASSERT_EQ(vus.size(), 1);
    EXPECT_TRUE(vus[0].vu);
    // The work list's unqualified BRUIT replaces the earlier VIEUX candidate of "k", while "other"
    // keeps VIEUX.
    EXPECT_EQ(texts(loadGroups(folder, u'C', QStringLiteral("k"))), QStringList{QStringLiteral("BRUIT/1")});
    EXPECT_EQ(texts(loadGroups(folder, u'C', QStringLiteral("other"))), QStringList{QStringLiteral("VIEUX/9")});

    TGroupesParTaille bySize;
    // The only validated group, GESTION STOCKS, has two words and so lands at index 1.
    EXPECT_EQ(loadValidatedBySize(folder, bySize), 1);
    EXPECT_EQ(bySize[1].size(), 1);

    const TLexiqueReport read = loadReportLexicon(folder);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(groupText(read[0].preferentiel), QStringLiteral("ACIER"));   // ordered by text
    // Synonyms also come back sorted by text: FER DOUX before INOX.
    EXPECT_EQ(texts(read[0].synonymes), (QStringList{QStringLiteral("FER DOUX/0"), QStringLiteral("INOX/0")}));
    // A preferred term reads back marked valide.
    EXPECT_TRUE(read[0].preferentiel.valide);
    EXPECT_EQ(texts(read[1].synonymes), QStringList{QStringLiteral("ZN/0")});

    // The 5 report groups are the 2 preferred terms plus their 3 synonyms. Each corpus with
    // candidates gets its own line.
    EXPECT_EQ(lexiconStatus(folder),
              QStringLiteral("1 groupes « validés » (lexique de référence)\n\n1 groupes « vus »\n\n"
                             "5 groupes de report (2 préférentiels et 3 synonymes)\n\n"
                             "1 groupes non qualifiés du corpus k\n\n1 groupes non qualifiés du corpus other"));
}

TEST_F(GroupStore, ReadersSkipOrphanSynonymsAndInvalidSizes)
{
    {
        SqliteDatabase db(lexiconDatabasePath(folder));
        loadGroups(folder, u'V');   // creates the table
        // The first S row comes before any M row, so it has no preferred term to join and is
        // dropped. The second S row follows M TERME and attaches to it. Taille 53 (the digit 5) is
        // out of range, so the four-word V row is skipped.
        db.exec(QStringLiteral(
            "INSERT INTO lexiques (corpus,type,taille,mot1,mot2,mot3,mot4,occ,anote) VALUES "
            "('','S',49,'ORPHELIN','','','',0,''),('','M',49,'TERME','','','',-1,''),"
            "('','S',49,'SYNONYME','','','',0,''),('','V',53,'A','B','C','D',1,''),"
            "('','V',50,'BON','MOT','','',1,'');"));
    }
    const TLexiqueReport report = loadReportLexicon(folder);
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(texts(report[0].synonymes), QStringList{QStringLiteral("SYNONYME/0")});
    EXPECT_EQ(texts(loadGroups(folder, u'V')), QStringList{QStringLiteral("BON MOT/1")});
}

// loadWorkLexicons reads everything in one call and must agree, field for field, with the separate
// readers. The data mixes corpora, an orphan synonym, the out-of-range sizes 48 and 53, and a C
// row with an empty corpus.
TEST_F(GroupStore, OnePassLoadGivesWhatTheSeparateLoadsGive)
{
    {
        SqliteDatabase db(lexiconDatabasePath(folder));
        loadGroups(folder, u'V');   // creates the table
        db.exec(QStringLiteral(
            "INSERT INTO lexiques (corpus,type,taille,mot1,mot2,mot3,mot4,occ,anote) VALUES "
            "('k','C',49,'UN','','','',4,''),('','S',49,'ORPHELIN','','','',0,''),('other','C',49,'AUTRE','','','',3,''),"
            "('','M',50,'ZINC','PUR','','',-1,'z'),('','V',50,'BON','MOT','','',2,'n'),('k','C',53,'A','B','C','D',1,''),"
            "('','S',49,'ZN','','','',0,''),('','U',49,'VU','','','',1,''),('k','C',48,'NUL','','','',1,''),"
            "('','M',49,'ACIER','','','',-1,''),('','S',49,'INOX','','','',0,''),('','S',49,'FER','','','',0,''),"
            "('k','C',50,'DEUX','MOTS','','',2,''),('','C',49,'SANS','','','',1,'');"));
    }
    // Text, occ, both flags and anote are all compared, so a field lost by either path shows up.
    auto described = [](const QList<TGroupe> &groups) {
        QStringList lines;
        for (const TGroupe &g : groups)
            lines << groupText(g) + u'/' + QString::number(g.occ) + u'/' + QString::number(g.valide) + QString::number(g.vu)
                         + u'/' + g.anote;
        return lines;
    };
    // With an empty key, no candidates are expected, even though a C row with an empty corpus
    // exists.
    for (const QString &key : {QStringLiteral("k"), QStringLiteral("other"), QString()}) {
        const TWorkLexicons lexicons = loadWorkLexicons(folder, key);
        EXPECT_EQ(described(lexicons.candidates),
                  described(key.isEmpty() ? QList<TGroupe>() : loadGroups(folder, u'C', key))) << key.toStdString();
        EXPECT_EQ(described(lexicons.validated), described(loadGroups(folder, u'V')));
        EXPECT_EQ(described(lexicons.seen), described(loadGroups(folder, u'U')));
        const TLexiqueReport report = loadReportLexicon(folder);
        ASSERT_EQ(lexicons.report.size(), report.size());
        for (qsizetype e = 0; e < report.size(); ++e) {
            EXPECT_EQ(described({lexicons.report[e].preferentiel}), described({report[e].preferentiel}));
            EXPECT_EQ(described(lexicons.report[e].synonymes), described(report[e].synonymes));
        }
    }
}
