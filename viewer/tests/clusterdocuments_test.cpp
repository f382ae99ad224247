// Cluster documents and sub-corpora on a small project: constructor terms, the documents of a
// cluster ranked by their count of those terms, and the two sub-corpus files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "corpus/xmldocvx.h"
#include "process/clusteringstore.h"
#include "tests/support/testsupport.h"
#include "viewer/clusterdocuments.h"

namespace {

// The indexation under which the fixture stores its cluster documents; the sub-corpus files drop
// the "×" from it ("newstext_ASYNCIO.xml"), while the added nom_fichier field keeps it
// ("news×text_ASYNCIO").
const QString kIndexation = QStringLiteral("news\u00d7text");

// A project with the corpus "news.xml" (fields id, text, index_text) and, in its clustering
// database, the documents of cluster 1 of "news×text" and of a longer corpus name that starts
// with "news".
class ClusterDocumentsTest : public ::testing::Test
{
protected:
    // Documents are numbered 1 to 5 in the order written. The first list given to writeDocuments
    // is cluster 1 (documents 5, 2, 3, 1) and the second is cluster 2 (document 4). The
    // "newsletter×text" store also puts document 4 in cluster 1, so a listing that matched
    // indexations by prefix would pick it up.
    void SetUp() override
    {
        project.setFolderRoot(userDir.path() + QStringLiteral("Project"));
        ASSERT_TRUE(createProjectFolders(project.folderRoot).isEmpty());
        // With the fixture terms ASYNCIO;, LOOP; and TASK;, the documents hold 0, 2, 3, 0 and 1 of
        // them; document 2's text carries a tab and a line break for the text-file test.
        writeCorpus({
            {QStringLiteral("1"), QStringLiteral("loop"), QStringLiteral("EVENT LOOP;")},                 // tail of a longer term only
            {QStringLiteral("2"), QStringLiteral("a\tb\nc"), QStringLiteral("ASYNCIO;EVENT LOOP;LOOP;")}, // two terms
            {QStringLiteral("3"), QStringLiteral("three"), QStringLiteral("ASYNCIO;LOOP;TASK;")},         // three terms
            {QStringLiteral("4"), QStringLiteral("none"), QStringLiteral("")},
            {QStringLiteral("5"), QStringLiteral("one"), QStringLiteral("TASK;")},                        // one term
        });
        SqliteDatabase database = openDatabase(dbClustering, project);
        ClusteringStore(database, kIndexation).writeDocuments({{5, 2, 3, 1}, {4}});
        ClusteringStore(database, QStringLiteral("newsletter\u00d7text")).writeDocuments({{4, 1}});
    }

    // The fields are written in this order, so index_text is last and readIds reads it as the last
    // field; an ASSERT here only leaves this helper, so SetUp goes on after a failed corpus.
    void writeCorpus(const QList<QStringList> &documents)
    {
        TXMLdocvx corpus;
        corpus.addMetadata(QStringLiteral("Application"), QStringLiteral("test"));
        for (const char *field : {"id", "text", "index_text"})
            corpus.addField(QString::fromLatin1(field));
        ASSERT_TRUE(corpus.createCorpus(period().corpusFile()));
        for (const QStringList &values : documents) {
            corpus.values() = values;
            corpus.writeDocument();
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    // Built anew from the project on each call, so a test that needs another folder copies it and
    // edits the copy's project, as the unwritable-file test does.
    ClusterPeriodSource period() const { return ClusterPeriodSource::of(project, kIndexation); }

    ScopedUserDir userDir;
    TProjet project;
    const QStringList terms {QStringLiteral("ASYNCIO;"), QStringLiteral("LOOP;"), QStringLiteral("TASK;")};
};

// One "id:last field" string per document, and an empty list when the file does not open; for a
// sub-corpus the last field is nombre_constructeurs, so "3:3" reads as document 3 with three
// terms.
QStringList readIds(const QString &corpusFile, QStringList *fields = nullptr)
{
    TXMLdocvx corpus;
    QStringList ids;
    if (corpus.openCorpus(corpusFile) != TXMLdocvx::OpenOk)
        return ids;
    if (fields)
        *fields = corpus.fields();
    while (corpus.nextDocument())
        ids << corpus.fieldValue(0) + QLatin1Char(':') + corpus.fieldValue(corpus.fieldCount() - 1);
    return ids;
}

} // namespace

// Descriptor 0 is an empty placeholder and cluster.terms holds descriptor numbers; reading stops
// at slot 2, which is left unset, so slot 3 is ignored and the result keeps slot order: C; then
// A;.
TEST(ConstructorTerms, ClusterOrderUpToTheFirstEmptySlot)
{
    const Dictionary descriptors {{}, {QStringLiteral("A;")}, {QStringLiteral("B;")}, {QStringLiteral("C;")}};
    TCluster cluster;
    cluster.terms[0] = 3;
    cluster.terms[1] = 1;
    cluster.terms[3] = 2;   // after an empty slot: not a term
    EXPECT_EQ(constructorTerms(cluster, descriptors), (QStringList {QStringLiteral("C;"), QStringLiteral("A;")}));
}

TEST(ConstructorTerms, CountedAsWholeTerms)
{
    const QStringList terms {QStringLiteral("LOOP;"), QStringLiteral("EVENT LOOP;"), QStringLiteral("TASK;")};
    // A term counts only as a whole entry that starts the text or follows a ";": "TASKS;" holds no
    // TASK; and "MY LOOP;" holds no LOOP;, while "LOOP;EVENT LOOP;TASK;" counts LOOP;, EVENT LOOP;
    // and TASK;.
    const struct { const char *value; int count; } cases[] = {
        {"", 0},
        {"EVENT LOOP;", 1},              // "LOOP;" is only its tail
        {"LOOP;EVENT LOOP;TASK;", 3},
        {"TASKS;MY LOOP;", 0},
        {"LOOP", 1},                     // a last term without its ";"
    };
    for (const auto &c : cases)
        EXPECT_EQ(countConstructorTerms(QString::fromUtf8(c.value), terms), c.count) << c.value;
}

TEST_F(ClusterDocumentsTest, ListsTheClusterDocumentsOfThisIndexationMostTermsFirst)
{
    // Each TDoc pairs a document number with its count of the fixture terms; document 1 stays in
    // the list with count 0, and corpusDocumentCount is the whole corpus, not the four cluster
    // documents.
    const ClusterDocumentList list = listClusterDocuments(period(), 1, terms);
    ASSERT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    EXPECT_EQ(list.corpusDocumentCount, 5);
    // Document 4 of "newsletter×text" is not one of them; ties keep the document order.
    const std::vector<TDoc> expected {{3, 3}, {2, 2}, {5, 1}, {1, 0}};
    EXPECT_EQ(list.documents, expected);
}

TEST_F(ClusterDocumentsTest, CorpusReaderReadsDocumentsInAnyOrder)
{
    // Document numbers start at 1; each document is a list of (field, value) pairs in field order,
    // and numbers 0 and 6, outside 1 to 5, give an empty list.
    CorpusDocumentReader reader;
    ASSERT_TRUE(reader.open(period().corpusFile()));
    EXPECT_EQ(reader.documentCount(), 5);
    for (const int document : {5, 2, 1})
        EXPECT_EQ(reader.document(document).value(0).second, QString::number(document));
    EXPECT_EQ(reader.document(2).value(2), (QPair<QString, QString> {QStringLiteral("index_text"), QStringLiteral("ASYNCIO;EVENT LOOP;LOOP;")}));
    EXPECT_TRUE(reader.document(6).isEmpty());
    EXPECT_TRUE(reader.document(0).isEmpty());
    EXPECT_FALSE(reader.open(project.folderCorpusXML + QStringLiteral("missing.xml")));
}

TEST_F(ClusterDocumentsTest, MissingCorpusIsReported)
{
    QFile::remove(period().corpusFile());
    const ClusterDocumentList list = listClusterDocuments(period(), 1, terms);
    EXPECT_FALSE(list.error.isEmpty());
    EXPECT_TRUE(list.documents.empty());
}

TEST_F(ClusterDocumentsTest, SubCorpusHoldsTheDocumentsWithTwoTermsInBothFiles)
{
    RecordedMessages messages(true);
    // Only documents with two or more of the terms are kept: 2 and 3, not 5 (one term) or 1
    // (none). The one recorded question is the confirmation asked before writing.
    const SubCorpusResult result = writeSubCorpus(period(), 1, QStringLiteral("ASYNCIO"), terms, messages);
    ASSERT_EQ(result.outcome, SubCorpusOutcome::Written) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.files.corpusFile, project.folderCorpusXML + QStringLiteral("newstext_ASYNCIO.xml"));
    EXPECT_EQ(result.files.textFile, project.folderCorpusSource + QStringLiteral("newstext_ASYNCIO.txt"));
    ASSERT_EQ(messages.questions.size(), 1);   // no overwrite question the first time

    QStringList fields;
    EXPECT_EQ(readIds(result.files.corpusFile, &fields), (QStringList {QStringLiteral("2:2"), QStringLiteral("3:3")}));
    EXPECT_EQ(fields, (QStringList {QStringLiteral("id"), QStringLiteral("text"), QStringLiteral("index_text"),
                                    QStringLiteral("nom_fichier"), QStringLiteral("nombre_constructeurs")}));

    // Lines are split on line breaks with empty ones dropped, so three lines mean a tab-separated
    // header and one line per kept document.
    const QStringList lines = QString::fromUtf8(readWholeFile(result.files.textFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], fields.join(QLatin1Char('\t')));
    // The tab and line break of a value would split the line: they become blanks.
    EXPECT_EQ(lines[1], QStringLiteral("2\ta b c\tASYNCIO;EVENT LOOP;LOOP;\tnews\u00d7text_ASYNCIO\t2"));
}

TEST_F(ClusterDocumentsTest, SubCorpusQuestionsDecideWhatIsWritten)
{
    RecordedMessages no(false);
    // A "no" to the first question ends the call before either file exists.
    EXPECT_EQ(writeSubCorpus(period(), 1, QStringLiteral("ASYNCIO"), terms, no).outcome, SubCorpusOutcome::Declined);
    const SubCorpusFiles files = subCorpusFiles(period(), QStringLiteral("ASYNCIO"));
    EXPECT_FALSE(QFile::exists(files.corpusFile));
    EXPECT_FALSE(QFile::exists(files.textFile));

    writeWholeFile(files.corpusFile, "earlier");
    // Yes to the first question, no to the overwrite question: the earlier file stays.
    class YesThenNo : public RecordedMessages
    {
    public:
        // Answers yes only while a single question has been recorded, that is, to the first one.
        bool ask(const QString &question, bool d) override
        {
            RecordedMessages::ask(question, d);
            return questions.size() == 1;
        }
    } yesThenNo;
    EXPECT_EQ(writeSubCorpus(period(), 1, QStringLiteral("ASYNCIO"), terms, yesThenNo).outcome, SubCorpusOutcome::Declined);
    ASSERT_EQ(yesThenNo.questions.size(), 2);
    EXPECT_TRUE(yesThenNo.questions[1].contains(files.corpusFile));
    EXPECT_EQ(readWholeFile(files.corpusFile), QByteArray("earlier"));

    RecordedMessages yes(true);
    EXPECT_EQ(writeSubCorpus(period(), 1, QStringLiteral("ASYNCIO"), terms, yes).outcome, SubCorpusOutcome::Written);
    EXPECT_EQ(readIds(files.corpusFile).size(), 2);
}

TEST_F(ClusterDocumentsTest, ClusterNameCannotLeadTheFilesOutOfTheirFolders)
{
    // Slashes in the cluster name become underscores while the dots stay, so "../../I/O" gives
    // "newstext_.._.._I_O" and both files stay in their folders.
    const SubCorpusFiles files = subCorpusFiles(period(), QStringLiteral("../../I/O"));
    EXPECT_EQ(QFileInfo(files.corpusFile).absolutePath() + QLatin1Char('/'), QDir(project.folderCorpusXML).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(QFileInfo(files.textFile).fileName(), QStringLiteral("newstext_.._.._I_O.txt"));
}

TEST_F(ClusterDocumentsTest, UnwritableTextFileStopsBeforeAnyFileIsWritten)
{
    ClusterPeriodSource source = period();
    // The text folder is pointed at a folder that does not exist; the outcome is Failed with one
    // Error message, and the XML corpus, whose folder does exist, is not written either.
    source.project.folderCorpusSource = project.folderRoot + QStringLiteral("missing/");
    RecordedMessages messages(true);
    EXPECT_EQ(writeSubCorpus(source, 1, QStringLiteral("ASYNCIO"), terms, messages).outcome, SubCorpusOutcome::Failed);
    EXPECT_EQ(messages.kinds, QList<UserMessages::Kind> {UserMessages::Kind::Error});
    EXPECT_FALSE(QFile::exists(subCorpusFiles(source, QStringLiteral("ASYNCIO")).corpusFile));
}
