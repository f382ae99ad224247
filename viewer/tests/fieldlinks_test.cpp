/*
 * Tests the tables that relate one index field of a corpus to another. Each test writes a small
 * corpus with an analysed field and an "index_credits" field. clusterFieldTerms and
 * descriptorFieldTerms select documents by the analysed field and count the terms of the other
 * field. Helper functions give the median, a text dump, percentage bars and sort orders of those
 * term rows. externalLinkGroups groups a cluster's external links by the cluster at the other end.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"
#include "viewer/fieldlinks.h"

// Lets gtest print a TAterme as "term hits/frequency" when comparing vectors fails. It sits
// outside the anonymous namespace, beside TAterme, so that lookup finds it.
void PrintTo(const TAterme &row, std::ostream *out)
{
    *out << row.term.toStdString() << ' ' << row.hits << '/' << row.frequency;
}

namespace {

// A corpus with an analysed field and another index field, one document per row.
QString writeCorpus(const QTemporaryDir &dir, const QList<QPair<QString, QString>> &documents)
{
    // Uses EXPECT rather than ASSERT because the helper returns a value; a failure is recorded and
    // the test goes on.
    const QString path = dir.filePath(QStringLiteral("corpus.xml"));
    TXMLdocvx corpus;
    corpus.addField(QStringLiteral("index_text"));
    corpus.addField(QStringLiteral("index_credits"));
    EXPECT_TRUE(corpus.createCorpus(path));
    // The values follow the order of addField: the analysed field first, then the other field.
    for (const auto &[analysed, other] : documents) {
        corpus.values() = {analysed, other};
        corpus.writeDocument();
    }
    EXPECT_TRUE(corpus.closeCorpus());
    return path;
}

// Each term is named "T<h>" and has both hits and frequency set to h.
std::vector<TAterme> withHits(std::initializer_list<int> hits)
{
    std::vector<TAterme> terms;
    for (const int h : hits)
        terms.push_back({QStringLiteral("T%1").arg(h), h, h});
    return terms;
}

} // namespace

TEST(FieldLinks, ClusterTermsCountQualifyingDocumentsAndWholeCorpusFrequency)
{
    QTemporaryDir dir;
    // Documents 1 and 3 hold two of A, B and C and qualify; document 2 holds only A. Hits count
    // occurrences in qualifying documents: X twice in document 1, and Y once each in documents 1
    // and 3. Frequency counts the whole corpus, so X's third occurrence is in document 4.
    const QString corpus = writeCorpus(dir, {
        {QStringLiteral("A;B;"), QStringLiteral("X;Y;X;")},     // two constructors: qualifies, X twice
        {QStringLiteral("A;D;"), QStringLiteral("Y;Z;")},       // one constructor only
        {QStringLiteral("EXTRA A;B;C;"), QStringLiteral("Y;")}, // B and C, "EXTRA A" is not A
        {QStringLiteral(""), QStringLiteral("X;")},
    });
    const FieldTermTable table = clusterFieldTerms(corpus, QStringLiteral("index_text"), QStringLiteral("index_credits"),
                                                   {QStringLiteral("A;"), QStringLiteral("B;"), QStringLiteral("C;")});
    ASSERT_EQ(table.status, FieldTermTable::Status::Ok);
    EXPECT_EQ(table.documents, 2);
    const std::vector<TAterme> expected{{QStringLiteral("X"), 2, 3}, {QStringLiteral("Y"), 2, 3}};
    EXPECT_EQ(table.terms, expected);
}

TEST(FieldLinks, DescriptorTermsTakeListedDocumentsHoldingTheWholeWord)
{
    QTemporaryDir dir;
    const QString corpus = writeCorpus(dir, {
        {QStringLiteral("LOOP;"), QStringLiteral("X;xxx-bot;")},
        {QStringLiteral("EVENT LOOP;"), QStringLiteral("Y;")},   // listed, but only the tail matches
        {QStringLiteral("LOOP;"), QStringLiteral("Z;")},         // holds the word, not listed
        {QStringLiteral("A;LOOP;"), QStringLiteral("X;")},
    });
    // Documents are numbered from 1. Documents 1 and 4 are listed and hold LOOP as a whole word,
    // which gives two documents and X twice. Document 3 holds X... rather Z, and is not listed
    // anyway.
    const FieldTermTable table = descriptorFieldTerms(corpus, QStringLiteral("index_text"),
                                                      QStringLiteral("index_credits"), QStringLiteral("LOOP"), {1, 2, 4});
    ASSERT_EQ(table.status, FieldTermTable::Status::Ok);
    EXPECT_EQ(table.documents, 2);
    const std::vector<TAterme> expected{{QStringLiteral("X"), 2, 2}};
    EXPECT_EQ(table.terms, expected);
}

TEST(FieldLinks, MissingFieldOrCorpusIsReported)
{
    QTemporaryDir dir;
    const QString corpus = writeCorpus(dir, {{QStringLiteral("A;B;"), QStringLiteral("X;")}});
    // A second field absent from the corpus gives MissingField; a corpus file that does not exist
    // gives CannotRead.
    EXPECT_EQ(clusterFieldTerms(corpus, QStringLiteral("index_text"), QStringLiteral("index_other"), {}).status,
              FieldTermTable::Status::MissingField);
    EXPECT_EQ(descriptorFieldTerms(dir.filePath(QStringLiteral("none.xml")), QStringLiteral("index_text"),
                                   QStringLiteral("index_credits"), QStringLiteral("A"), {1})
                  .status,
              FieldTermTable::Status::CannotRead);
}

TEST(FieldLinks, MeanMedianAndTableText)
{
    struct Case { std::initializer_list<int> hits; double median; };
    // {10, 1, 8, 3} sorts to 1, 3, 8, 10, whose median is (3 + 8) / 2 = 5.5, so the input order
    // does not matter. A single value is its own median.
    for (const Case &c : {Case{{1, 3, 8}, 3.0}, Case{{10, 1, 8, 3}, 5.5}, Case{{7}, 7.0}})
        EXPECT_DOUBLE_EQ(hitsMedian(withHits(c.hits)), c.median);

    // The mean (1 + 3 + 8 + 10) / 4 and the median are both 5.5, written with the French decimal
    // comma. The rows follow the input order, each as the term, a tab and its hits.
    const QString text = fieldTableText(withHits({1, 3, 8, 10}), QLocale(QLocale::French));
    EXPECT_EQ(text, QStringLiteral("Moyenne :\t5,5\nMédiane :\t5,5\nT1\t1\nT3\t3\nT8\t8\nT10\t10\n"));
}

TEST(FieldLinks, PopulationAndSorting)
{
    std::vector<TAterme> terms = withHits({1, 3, 1, 1});
    // Bar i is the share of terms with i + 1 hits. Three of the four terms have 1 hit (75%), none
    // has 2, and one has 3 (25%).
    const std::vector<double> bars = populationPercentages(terms);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_DOUBLE_EQ(bars[0], 75.0);
    EXPECT_DOUBLE_EQ(bars[1], 0.0);
    EXPECT_DOUBLE_EQ(bars[2], 25.0);

    terms = {{QStringLiteral("B"), 1, 1}, {QStringLiteral("C"), 5, 5}, {QStringLiteral("A"), 1, 1}};
    // Sorts by hits in descending order; B stays ahead of A because ties keep their input order.
    sortTermsByHits(terms);
    EXPECT_EQ(terms[0].term, QStringLiteral("C"));
    EXPECT_EQ(terms[1].term, QStringLiteral("B"));   // ties keep their order
    sortTermsAlphabetically(terms);
    EXPECT_EQ(terms[0].term, QStringLiteral("A"));
    EXPECT_EQ(terms[2].term, QStringLiteral("C"));
}

TEST(FieldLinks, ExternalLinksGroupByOtherClusterWithShares)
{
    // Index 0 of both descriptors and clusters is left unused. FD, descriptor 6, belongs to no
    // cluster.
    TViewerPeriod period;
    period.descriptors.resize(7);
    const QStringList words{QString(), QStringLiteral("IO;"), QStringLiteral("FILE;"), QStringLiteral("IOCTL;"),
                            QStringLiteral("SOCKET;"), QStringLiteral("PIPE;"), QStringLiteral("FD;")};
    for (int i = 1; i < 7; ++i)
        period.descriptors[i].mot = words[i];
    period.clusters.resize(4);
    period.clusters[1].terms[0] = 1;   // IO: FILE
    period.clusters[1].terms[1] = 2;
    period.clusters[2].terms[0] = 3;   // IOCTL: SOCKET
    period.clusters[2].terms[1] = 4;
    period.clusters[3].terms[0] = 5;   // PIPE
    // The all-zero record ends the list, so the record after it is ignored. The link to FD has no
    // cluster and forms no group.
    period.clusters[1].externalLinks = {
        {1, 4, 30, 1, 2}, {2, 5, 99, 0, 3}, {1, 5, 10, 0, 3}, {1, 3, 50, 1, 2},
        {1, 6, 5, 0, 0},  // a descriptor of no cluster
        {0, 0, 0, 0, 0}, {1, 5, 70, 0, 3},   // after the end record
    };
    // Each group is named after the other cluster's first descriptor, without its ';'.
    const std::vector<ExternalLinkGroup> groups = externalLinkGroups(period, 1, 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, QStringLiteral("IOCTL"));
    EXPECT_EQ(groups[0].words, (QStringList{QStringLiteral("SOCKET"), QStringLiteral("IOCTL")}));
    EXPECT_EQ(groups[0].rootText(), QStringLiteral("IOCTL ~ 75.0%"));
    EXPECT_EQ(groups[1].rootText(), QStringLiteral("PIPE ~ 25.0%"));

    const QString caption = externalLinksCaption(period, 1, QStringLiteral("IO"));
    EXPECT_EQ(caption, QStringLiteral("Cluster IO; IO : liens externes"));
    // The text begins with "Liens externes de " and the caption. Each group's root text follows,
    // with its words below it, each on its own line after a tab.
    EXPECT_EQ(externalLinksText(caption, groups),
              QStringLiteral("Liens externes de Cluster IO; IO : liens externes\nIOCTL ~ 75.0%\n\tSOCKET\n\tIOCTL\n"
                             "PIPE ~ 25.0%\n\tPIPE\n"));
}
