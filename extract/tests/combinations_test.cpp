// Keyword combinations.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/fileutil.h"
#include "corpus/xmldocvx.h"
#include "extract/combinations.h"
#include "extract/tests/terminologytesting.h"
#include "tests/support/testsupport.h"

namespace {

class StopAfter : public ProgressSink
{
public:
    explicit StopAfter(int calls) : m_calls(calls) {}
    // With 2, the first two checks return false, and the third returns true once the count goes
    // below zero.
    bool cancelRequested() override { return --m_calls < 0; }

private:
    int m_calls;
};

// Pairs only, read from index_titre and kept when they occur in at least two documents.
TCombinationSettings pairsInTwoDocuments()
{
    TCombinationSettings settings;
    settings.indexField = u"index_titre"_qs;
    settings.minTerms = 2;
    settings.maxTerms = 2;
    settings.minDocuments = 2;
    return settings;
}

// The combinations as the plain forming gives them: every subset of every document's kept terms
// entered in a dictionary.
struct DirectCount
{
    QMap<QString, int> frequencies;   // every formed combination
    // Every combination entered, repeats included, so it counts before any minDocuments cut.
    qint64 formed = 0;
};

// Forms combinations the plain way. Terms found in fewer than two documents are dropped from each
// document. Then every subset of minTerms to maxTerms terms, capped by the terms left, is entered
// under its text from combinationTexts.
DirectCount countDirectly(const QList<QStringList> &documents, const TCombinationSettings &settings)
{
    // Counts documents per term; the random documents below never repeat a term, so each count is
    // a number of documents.
    QMap<QString, int> termDocuments;
    for (const QStringList &terms : documents)
        for (const QString &term : terms)
            ++termDocuments[term];
    DirectCount direct;
    // terms is taken by value, so removeIf changes only this copy.
    for (QStringList terms : documents) {
        terms.removeIf([&](const QString &term) { return termDocuments.value(term) < 2; });
        for (int k = settings.minTerms; k <= settings.maxTerms && k <= terms.size(); ++k)
            for (const QString &text : combinationTexts(terms, k)) {
                ++direct.frequencies[text];
                ++direct.formed;
            }
    }
    return direct;
}

} // namespace

TEST(Combinations, SameResultAsFormingEverySubset)
{
    // Small random corpora over a few terms, so that combinations of every size recur; the
    // fields are not sorted, so the order of the terms matters.
    QRandomGenerator random(1215);
    for (int round = 0; round < 40; ++round) {
        QList<QStringList> documents;
        QStringList values;
        // Each round draws 4 to 12 terms and 2 to 31 documents of up to 9 draws each; a term drawn
        // twice is kept once.
        const int vocabulary = 4 + random.bounded(9);
        for (int d = 0, count = 2 + random.bounded(30); d < count; ++d) {
            QStringList terms;
            for (int t = 0, length = 1 + random.bounded(9); t < length; ++t) {
                const QString term = u"T"_qs + QString::number(random.bounded(vocabulary));
                if (!terms.contains(term))
                    terms << term;
            }
            documents << terms;
            // A trailing semicolon is added at random, so values with and without it must give the
            // same terms.
            values << terms.join(u';') + (random.bounded(2) ? u";"_qs : QString());
        }
        TCombinationSettings settings;
        settings.indexField = u"index_x"_qs;
        settings.chooseMinTerms(2 + random.bounded(4));
        // bounded(6 - minTerms) gives 0 to 5 - minTerms, so maxTerms lies between minTerms and 5.
        settings.chooseMaxTerms(settings.minTerms + random.bounded(6 - settings.minTerms));
        settings.minDocuments = 1 + random.bounded(3);
        SCOPED_TRACE(values.join(u" | "_qs).toStdString() + " C(" + std::to_string(settings.minTerms) + ","
                     + std::to_string(settings.maxTerms) + ") min docs " + std::to_string(settings.minDocuments));

        const DirectCount direct = countDirectly(documents, settings);
        QMap<QString, int> expected;
        for (auto entry = direct.frequencies.cbegin(); entry != direct.frequencies.cend(); ++entry)
            if (entry.value() >= settings.minDocuments)
                expected.insert(entry.key(), entry.value());
        TCombinationAnalysis analysis;
        TCombinationLog log;
        // run reports true only when at least one combination is kept.
        EXPECT_EQ(analysis.run(values, u"c.xml"_qs, settings, log, silentProgress()), !expected.isEmpty());
        QMap<QString, int> found;
        QStringList order;
        for (const TCombinationRow &row : analysis.rows()) {
            found.insert(row.text, row.combination.frequence);
            order << row.text;
            // Every term in a row text is followed by ';', so taille equals the semicolon count: 2
            // for "B;A;".
            EXPECT_EQ(row.combination.taille, row.text.count(u';'));
        }
        EXPECT_EQ(found, expected);
        // Rows come in the ascending order of their texts, as QMap keys do.
        EXPECT_EQ(order, QStringList(expected.keys()));
        // formed is compared with the count taken before the minDocuments cut.
        EXPECT_EQ(analysis.formed(), direct.formed);
        EXPECT_TRUE(log.lines().contains(u"\t\tTotal combinaisons existantes "_qs + QString::number(direct.frequencies.size())));
    }
}

TEST(Combinations, CountsScoresAndDropsRareCombinations)
{
    TCombinationAnalysis analysis;
    TCombinationLog log;
    // E occurs in one document only; the last document keeps one term and forms nothing.
    ASSERT_TRUE(analysis.run({u"A;B;C;"_qs, u"A;B;"_qs, u"A;C;D;"_qs, u"D;E"_qs, u"A"_qs}, u"c.xml"_qs,
                             pairsInTwoDocuments(), log, silentProgress()));
    // A is in 4 documents and B, C and D in 2 each; E is in one only and is dropped, so "D;E"
    // keeps D alone. The first document gives C;B;, C;A; and B;A;, the second B;A;, and the third
    // D;C;, D;A; and C;A;. Only B;A; and C;A; reach two documents.
    EXPECT_EQ(analysis.termCounts(), (QMap<QString, int>{{u"A"_qs, 4}, {u"B"_qs, 2}, {u"C"_qs, 2}, {u"D"_qs, 2}}));
    const QList<TCombinationRow> rows = analysis.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, u"B;A;"_qs);
    EXPECT_EQ(rows[0].combination.frequence, 2);
    EXPECT_EQ(rows[0].combination.taille, 2);
    // The score is scaled by 1000, so 4 / 8 gives 500.
    EXPECT_EQ(rows[0].combination.probability(), 500);   // 2² / (4 × 2)
    EXPECT_EQ(rows[1].text, u"C;A;"_qs);
    // The word list opens with "*** tous ***" and then holds only the terms of kept rows, so D,
    // whose pairs were dropped, is absent.
    EXPECT_EQ(analysis.wordList(), (QStringList{u"*** tous ***"_qs, u"A"_qs, u"B"_qs, u"C"_qs}));
    // rows(term) keeps the rows holding that term; "*** tous ***" keeps them all.
    EXPECT_EQ(analysis.rows(u"B"_qs).size(), 1);
    EXPECT_EQ(analysis.rows(u"*** tous ***"_qs).size(), 2);
    QList<int> sorted = analysis.indexesOf();
    // With false, column 0 puts C;A; ahead of B;A;.
    analysis.sortIndexes(sorted, 0, false);
    EXPECT_EQ(analysis.text(sorted[0]), u"C;A;"_qs);
    analysis.sortIndexes(sorted, 3, true);   // both score 500: the order stays
    EXPECT_EQ(analysis.text(sorted[0]), u"C;A;"_qs);
    // Both rows share size, frequency and score, so any numeric column ties and the order from the
    // previous sort is kept.
    analysis.sortIndexes(sorted, 2, false);
    EXPECT_EQ(analysis.text(sorted[0]), u"C;A;"_qs);
    // Each row reaches the log twice: as a "T= F= P=" detail line and as a tab-separated line.
    EXPECT_TRUE(log.lines().contains(u"\t\t\tB;A; T=2 F=2 P=500"_qs));
    EXPECT_TRUE(log.lines().contains(u"B;A;\t2\t2\t500"_qs));
    EXPECT_TRUE(log.lines().contains(u"\t\tTotal combinaisons finales 2"_qs));
}

TEST(Combinations, SpecimenScoreAndSubsetOrder)
{
    TCombinationAnalysis analysis;
    TCombinationLog log;
    ASSERT_TRUE(analysis.run({u"A;B;C;"_qs, u"A;B;"_qs, u"A;C;"_qs}, u"c.xml"_qs, pairsInTwoDocuments(), log,
                             silentProgress()));
    // Here A is in 3 documents and B in 2, so 4 / 6 × 1000 = 666.7, which rounds to 667.
    EXPECT_EQ(analysis.rows()[0].combination.probability(), 667);   // 2² / (3 × 2)
    // Each text lists its terms from the later to the earlier, and the subsets come in that
    // descending order; four terms give the 4 subsets of size 3.
    EXPECT_EQ(combinationTexts({u"A"_qs, u"B"_qs, u"C"_qs}, 2), (QStringList{u"C;B;"_qs, u"C;A;"_qs, u"B;A;"_qs}));
    EXPECT_EQ(combinationTexts({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs}, 3).size(), 4);
    // The score follows 1000 times the third field: 0.0625 gives 62.5 and 0.1875 gives 187.5, each
    // rounded to the even neighbour.
    EXPECT_EQ((TCombinaison{2, 1, 0.0625}).probability(), 62);    // 62.5: halves to even
    EXPECT_EQ((TCombinaison{2, 1, 0.1875}).probability(), 188);   // 187.5
}

TEST(Combinations, StopRequestAndEmptyOutcomeKeepNothing)
{
    TCombinationAnalysis analysis;
    TCombinationLog log;
    StopAfter stop(2);
    // The stop on the third check makes run return false and keep no rows, while the label still
    // ends as "Terminé !".
    EXPECT_FALSE(analysis.run({u"A;B;"_qs, u"A;B;"_qs, u"A;B;"_qs}, u"c.xml"_qs, pairsInTwoDocuments(), log, stop));
    EXPECT_TRUE(analysis.rows().isEmpty());
    EXPECT_EQ(analysis.label(), u"Terminé !"_qs);

    TCombinationSettings settings = pairsInTwoDocuments();
    settings.minDocuments = 3;
    // Two documents can never reach 3, so nothing is kept and the label gives the threshold.
    EXPECT_FALSE(analysis.run({u"A;B;"_qs, u"A;B;"_qs}, u"c.xml"_qs, settings, log, silentProgress()));
    EXPECT_EQ(analysis.label(), u"Les combinaisons ont toutes une fréquence inférieure à 3"_qs);
}

TEST(Combinations, SettingsFollowEachOther)
{
    TCombinationSettings settings;
    // Raising the minimum above the maximum lifts the maximum with it, and lowering the maximum
    // below the minimum pulls the minimum down.
    settings.chooseMinTerms(4);
    EXPECT_EQ(settings.maxTerms, 4);
    settings.chooseMaxTerms(3);
    EXPECT_EQ(settings.minTerms, 3);
    // minDocumentsFrom gives 1 both for zero and for text that is not a number.
    EXPECT_EQ(minDocumentsFrom(u"0"_qs), 1);
    EXPECT_EQ(minDocumentsFrom(u"x"_qs), 1);
    EXPECT_EQ(minDocumentsFrom(u"7"_qs), 7);
    // Only names starting with index_ are kept; data_index_x holds those letters elsewhere and is
    // left out.
    EXPECT_EQ(indexFieldsOf({u"titre"_qs, u"index_titre"_qs, u"data_index_x"_qs}), QStringList{u"index_titre"_qs});
}

TEST(Combinations, CorpusRunPrecheckAndAppendedResults)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString corpusPath = folder + u"c.xml"_qs;
    // Each call writes a fresh corpus at the same path, with one index_titre field and one
    // document per value.
    auto writeCorpus = [&](const QStringList &values) {
        TXMLdocvx corpus;
        corpus.addField(u"index_titre"_qs);
        ASSERT_TRUE(corpus.createCorpus(corpusPath));
        for (const QString &value : values) {
            corpus.values() = QStringList{value};
            corpus.writeDocument();
        }
        ASSERT_TRUE(corpus.closeCorpus());
    };
    TCombinationAnalysis analysis;

    // A document without index terms: the user says whether the others are searched.
    writeCorpus({u"A;B;"_qs, QString(), u"A;B;"_qs});
    RecordedMessages refuses(false);
    EXPECT_FALSE(runCombinationAnalysis(corpusPath, folder, pairsInTwoDocuments(), analysis, silentProgress(), refuses));
    EXPECT_EQ(refuses.questions.size(), 1);
    EXPECT_TRUE(refuses.texts.last().startsWith(u"Error ! the index field \"index_titre\" of document #2 is empty"_qs));
    RecordedMessages agrees(true);
    // Agreeing lets the run go on without document 2, and B;A; is still found in documents 1 and
    // 3, with frequency 2.
    ASSERT_TRUE(runCombinationAnalysis(corpusPath, folder, pairsInTwoDocuments(), analysis, silentProgress(), agrees));
    EXPECT_TRUE(agrees.questions.last().contains(u"dans 1 documents sur 3"_qs));
    EXPECT_EQ(analysis.rows().value(0).combination.frequence, 2);

    RecordedMessages messages;
    writeCorpus({u"A;B;"_qs, u"A;B;"_qs});
    ASSERT_TRUE(runCombinationAnalysis(corpusPath, folder, pairsInTwoDocuments(), analysis, silentProgress(), messages));
    EXPECT_TRUE(readWholeFile(folder + u"combinaisons.log"_qs).startsWith("SUPPORT SEMANTIQUE "));
    // Each save appends a block rather than replacing the file, so two saves leave the block
    // twice.
    for (int save = 0; save < 2; ++save)
        ASSERT_TRUE(appendCombinationResults(folder, pairsInTwoDocuments(), int(analysis.wordList().size()), analysis,
                                             analysis.indexesOf(), messages));
    const QString results = QString::fromLatin1(readWholeFile(folder + u"combinaisons_index_titre.txt"_qs));
    const QString block = u"*** index_titre\r\n*** C(2,2)\r\n*** 2 items\r\n*** 1 comb.\r\n"_qs;
    EXPECT_TRUE(results.startsWith(block));
    EXPECT_EQ(results.count(block), 2);
    // The row line carries text, size, frequency and score. With A and B in both documents, the
    // score is 2² / (2 × 2) × 1000 = 1000. A line of 67 asterisks closes each block.
    EXPECT_EQ(results.count(u"\r\nB;A;\t2\t2\t1000\t\r\n\r\n"_qs + QString(67, u'*') + u"\r\n"_qs), 2);
}

TEST(Combinations, LogTurnsToUtf8WhenALineLeavesWindows1252)
{
    TCombinationLog log;
    // While every line fits Windows-1252, the log is held in that code page with CRLF endings, É
    // being the single byte 0xC9.
    log << u"ÉTÉ;CAFÉ;"_qs;
    EXPECT_EQ(log.bytes(), QByteArray("\xC9T\xC9;CAF\xC9;\r\n"));
    // ŁÓDŹ leaves the code page, so the whole log turns to UTF-8 with a byte-order mark, É
    // becoming 0xC3 0x89, while lines() keeps the same text.
    log << u"ŁÓDŹ;"_qs << u"ÉTÉ"_qs;
    EXPECT_TRUE(log.bytes().startsWith("\xEF\xBB\xBF\xC3\x89T"));
    EXPECT_EQ(log.lines(), (QStringList{u"ÉTÉ;CAFÉ;"_qs, u"ŁÓDŹ;"_qs, u"ÉTÉ"_qs}));

    // A run whose terms leave the code page: its combination lines too.
    TCombinationLog runLog;
    TCombinationAnalysis analysis;
    ASSERT_TRUE(analysis.run({u"CAFÉ;ŁÓDŹ;"_qs, u"CAFÉ;ŁÓDŹ;"_qs}, u"c.xml"_qs, pairsInTwoDocuments(), runLog,
                             silentProgress()));
    // A kept combination whose terms leave the code page turns the run's log to UTF-8 as well.
    EXPECT_TRUE(runLog.bytes().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(runLog.lines().contains(u"ŁÓDŹ;CAFÉ;\t2\t2\t1000"_qs));
    EXPECT_TRUE(runLog.lines().contains(u"\t\t\tŁÓDŹ;CAFÉ; T=2 F=2 P=1000"_qs));
}

TEST(Combinations, SettledLogGoesToItsFileAsItGrows)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/combinaisons.log"_qs;
    AtomicFileWriter file(path);
    ASSERT_TRUE(file.open());
    TCombinationLog log(&file);
    log << u"SUPPORT SEMANTIQUE ÉTÉ"_qs;
    // settle fixes the code page the lines so far fit, Windows-1252 here; from then on, lines go
    // to the file as the log grows.
    log.settle();
    const QByteArray line(60, 'x');
    for (int i = 0; i < 100000; ++i)
        log.appendEncodedLine(line);
    EXPECT_LT(log.bytes().size(), 6000000);   // written out on the way, not all held
    log << u"ŁÓDŹ"_qs;                        // beyond the settled code page
    ASSERT_TRUE(log.flush());
    ASSERT_TRUE(file.commit());
    const QByteArray written = readWholeFile(path);
    // The header is 22 bytes of text plus CRLF, then come 100000 lines of 62 bytes, then ŁÓDŹ as 4
    // bytes plus CRLF.
    EXPECT_EQ(written.size(), 24 + 100000 * 62 + 6);
    EXPECT_TRUE(written.startsWith("SUPPORT SEMANTIQUE \xC9T\xC9\r\nxxx"));
    // After settle, characters outside Windows-1252 are written as '?', while Ó, which the code
    // page has, is the byte 0xD3.
    EXPECT_TRUE(written.endsWith("\r\n?\xD3" "D?\r\n"));
}
