// The corpus reader's operations: loading and status texts, the search and its positions,
// and the three exports with their ".tmp" and ".bak" rules.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/feedback.h"
#include "corpus/corpuspreview.h"
#include "corpus/corpusreader.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// A progress sink that asks to stop at every check, so any operation stops at the first point
// where it polls for cancellation.
class StoppingProgress : public ProgressSink
{
public:
    bool cancelRequested() override { return true; }
};

// Each test gets its own temporary folder holding a three-document corpus with one metadata entry
// and four fields.
class CorpusReaderTest : public ::testing::Test
{
protected:
    // Builds a fresh corpus in the temporary folder before each test. The fields must be declared
    // before createCorpus, the documents written after it, and closeCorpus must come last so that
    // the file is complete before a test opens it. The "data_" and "index_" prefixes are what the
    // status line counts as "(1 data)" and "(1 index)".
    void SetUp() override
    {
        TXMLdocvx doc;
        doc.addMetadata(QStringLiteral("Compte"), QStringLiteral("3"));
        for (const char *field : {"Titre", "data_brut", "Résumé", "index_Résumé"})
            doc.addField(QString::fromUtf8(field));
        ASSERT_TRUE(doc.createCorpus(m_corpus));
        // The values are chosen for the search test. In document 0, "réseau" appears in Titre and
        // Résumé in different case, and in data_brut, which the search must skip. Document 1 holds
        // it in capitals, followed by punctuation, in index_Résumé. Document 2 has only a title.
        // The line break and tab in Résumé show how each export treats them.
        const QList<QStringList> documents = {
            {QStringLiteral("Réseau"), QStringLiteral("réseau caché"), QStringLiteral("un\nréseau de mots"), QString()},
            {QStringLiteral("Autre"), QString(), QStringLiteral("rien\tici"), QStringLiteral("RÉSEAU;")},
            {QStringLiteral("Fin"), QString(), QString(), QString()},
        };
        for (const QStringList &values : documents) {
            // Each row replaces the whole value list before writeDocument, in the field order
            // declared above.
            doc.values() = values;
            doc.writeDocument();
        }
        ASSERT_TRUE(doc.closeCorpus());
    }

    // m_dir is declared before m_corpus, so it is built first, and m_corpus can use its path in
    // its initializer.
    QTemporaryDir m_dir;
    QString m_corpus = m_dir.path() + QStringLiteral("/corpus.xml");
};

TEST_F(CorpusReaderTest, LoadingAndStatusTexts)
{
    // The extension check ignores case.
    EXPECT_TRUE(isXmlCorpusPath(QStringLiteral("/a/b.XML")));
    EXPECT_FALSE(isXmlCorpusPath(QStringLiteral("/a/b.txt")));

    TXMLdocvx doc;
    QString error;
    // Well-formed XML that is not a corpus still fails to load, and the error starts with the
    // "cannot open" text.
    writeWholeFile(m_dir.path() + QStringLiteral("/bad.xml"), "<xml/>");
    EXPECT_FALSE(loadCorpusForReading(doc, m_dir.path() + QStringLiteral("/bad.xml"), error));
    EXPECT_TRUE(error.startsWith(QLatin1String("Je ne peux pas ouvrir ")));

    // The same object loads the good corpus after the failed load.
    ASSERT_TRUE(loadCorpusForReading(doc, m_corpus, error));
    EXPECT_EQ(doc.documentCount(), 3);
    // The status line shows only the file name, while the info text below shows the full path,
    // then each metadata entry as "name : value".
    EXPECT_EQ(readerStatusTexts(doc, m_corpus),
              QStringList({QStringLiteral("corpus.xml"), QStringLiteral("3 documents"),
                           QStringLiteral("4 champs (1 index) (1 data)"), QStringLiteral("1 champ(s) information.")}));
    EXPECT_EQ(readerInfoText(doc, m_corpus),
              QStringLiteral("Fichier ") + m_corpus + QStringLiteral("\n\n3 documents\n\nMétadonnées :\nCompte : 3"));
    // Documents are counted from 0 here. Field 1 of the second document (data_brut) is empty, and
    // an empty value is shown as "{vide}".
    doc.readDocument(1);
    EXPECT_EQ(readerCellText(doc.fieldValue(1)), QStringLiteral("{vide}"));
}

TEST_F(CorpusReaderTest, SearchWalksFieldsThenDocuments)
{
    TXMLdocvx doc;
    QString error;
    ASSERT_TRUE(loadCorpusForReading(doc, m_corpus, error));
    // A one-letter term is refused before any search starts.
    EXPECT_FALSE(searchCanStart(QStringLiteral("r")));
    // A default position is the start of the corpus. Each call moves it past the hit it reports.
    CorpusSearchPosition position;

    // Case ignored: "réseau" finds "Réseau" and "RÉSEAU", never the data_ field.
    QList<QPair<int, int>> hits;
    // With false the case is ignored. The message numbers documents from 1 ("doc 1"), while
    // step.document counts from 0.
    CorpusSearchStep step = searchCorpus(doc, QStringLiteral("réseau"), false, position, silentProgress());
    EXPECT_EQ(step.results, QStringList({QStringLiteral("Début nouvelle recherche"), QStringLiteral("réseau: doc 1, champ Titre")}));
    EXPECT_EQ(step.scrollRow, 18);
    // The first hit, from the call above, is recorded on the first pass. The hits skip field 1
    // (data_brut) even though it holds "réseau caché", but they do include index_Résumé in
    // document 1.
    for (; step.outcome == CorpusSearchStep::Found; step = searchCorpus(doc, QStringLiteral("réseau"), false, position, silentProgress()))
        hits.append({step.document, step.field});
    EXPECT_EQ(hits, (QList<QPair<int, int>>{{0, 0}, {0, 2}, {1, 3}}));
    // After the last hit the next call reports the end and sets the position back to the start, so
    // the following call begins a new search.
    EXPECT_EQ(step.results, QStringList({QStringLiteral("Fin du texte")}));
    EXPECT_TRUE(position.atStart());

    // A hit on the last field continues with the first field of the next document.
    step = searchCorpus(doc, QStringLiteral("RÉSEAU"), true, position, silentProgress());
    EXPECT_EQ(step.document, 1);
    EXPECT_EQ(step.field, 3);
    EXPECT_EQ(position.document, 2);
    EXPECT_EQ(position.field, 0);

    // Stopping after a document keeps the place where the search got to.
    position = {};
    StoppingProgress stopping;
    // The stop comes once document 0 has been searched, so the position stays on document 1.
    step = searchCorpus(doc, QStringLiteral("absent"), true, position, stopping);
    EXPECT_EQ(step.outcome, CorpusSearchStep::Stopped);
    EXPECT_EQ(position.document, 1);
}

TEST_F(CorpusReaderTest, ExportsInThreeFormats)
{
    // In the tab-delimited form, the first line holds the chosen field names, and line breaks and
    // tabs inside values become spaces. In the tagged form, each value is kept as is after
    // "##name##", and a blank line follows each document. Both forms end lines with CR LF.
    const struct { CorpusExportFormat format; const char *name; QByteArray expected; } cases[] = {
        {CorpusExportFormat::TabDelimited, "out.txt",
         "Titre\tRésumé\r\nRéseau\tun réseau de mots\r\nAutre\trien ici\r\nFin\t\r\n"},
        {CorpusExportFormat::Tagged, "out.txt",
         "##Titre##Réseau\r\n##Résumé##un\nréseau de mots\r\n\r\n##Titre##Autre\r\n##Résumé##rien\tici\r\n\r\n"
         "##Titre##Fin\r\n##Résumé##\r\n\r\n"},
    };
    // Both cases write to the same out.txt, so the second overwrites the first. No ".tmp" file may
    // remain after a successful export.
    for (const auto &c : cases) {
        const QString target = m_dir.path() + QLatin1Char('/') + QLatin1String(c.name);
        RecordedMessages messages;
        EXPECT_EQ(exportCorpus({m_corpus, 3, {QStringLiteral("Titre"), QStringLiteral("Résumé")}, c.format, target},
                               silentProgress(), messages), 3);
        EXPECT_EQ(readWholeFile(target), c.expected);
        EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Exportation achevée")}));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
    }

    // The XML export keeps only the chosen fields, in the chosen order, and carries no metadata.
    const QString xml = m_dir.path() + QStringLiteral("/subset.xml");
    RecordedMessages messages;
    ASSERT_EQ(exportCorpus({m_corpus, 3, {QStringLiteral("Résumé"), QStringLiteral("index_Résumé")},
                            CorpusExportFormat::Xml, xml}, silentProgress(), messages), 3);
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(xml), 0);
    EXPECT_EQ(doc.metadataCount(), 0);
    EXPECT_EQ(doc.fields(), QStringList({QStringLiteral("Résumé"), QStringLiteral("index_Résumé")}));
    // Two steps reach the second document, whose index_ value is copied verbatim.
    ASSERT_TRUE(doc.nextDocument());
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.values(), QStringList({QStringLiteral("rien\tici"), QStringLiteral("RÉSEAU;")}));
}

TEST_F(CorpusReaderTest, ExportOntoItselfKeepsABackupAndAsksFirst)
{
    const QByteArray original = readWholeFile(m_corpus);
    RecordedMessages messages;
    // A "no" to the overwrite question cancels the export with -1. Exactly one question is asked,
    // and the corpus stays byte for byte the same.
    messages.answer = false;
    const CorpusExport request{m_corpus, 3, {QStringLiteral("Titre")}, CorpusExportFormat::Xml, m_corpus};
    EXPECT_EQ(exportCorpus(request, silentProgress(), messages), -1);
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(readWholeFile(m_corpus), original);

    messages.answer = true;
    // After a "yes", the old contents survive in ".bak", and the corpus is replaced by the
    // one-field export.
    EXPECT_EQ(exportCorpus(request, silentProgress(), messages), 3);
    EXPECT_EQ(readWholeFile(m_corpus + QStringLiteral(".bak")), original);
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(m_corpus), 0);
    EXPECT_EQ(doc.fields(), QStringList({QStringLiteral("Titre")}));
    EXPECT_EQ(doc.indexDocuments(), 3);
    EXPECT_FALSE(QFile::exists(m_corpus + QStringLiteral(".tmp")));

    // A target that cannot be written leaves no file behind and says why.
    messages.kinds.clear();
    // The "missing" folder does not exist, so the target cannot be created.
    const CorpusExport refused{m_corpus, 3, {QStringLiteral("Titre")}, CorpusExportFormat::Tagged,
                               m_dir.path() + QStringLiteral("/missing/out.txt")};
    EXPECT_EQ(exportCorpus(refused, silentProgress(), messages), -1);
    EXPECT_EQ(messages.kinds, QList<UserMessages::Kind>({UserMessages::Kind::Error}));
}

// A corpus whose last document never closes is not exported short of it: the export fails,
// names the document and leaves the target (here the corpus itself) as it was.
TEST_F(CorpusReaderTest, ExportOfADamagedCorpusFailsAndKeepsTheTarget)
{
    // Replaces the closing body tag with a fourth document whose article and Titre never close.
    QByteArray damaged = readWholeFile(m_corpus);
    damaged.replace("\n</body>", "\n<article>\n<Titre>coupé");
    writeWholeFile(m_corpus, damaged);
    const QString other = m_dir.path() + QStringLiteral("/other.txt");
    writeWholeFile(other, "kept");
    // Every format is tried against both targets. Each run must fail, report one message naming
    // document 4, and leave both files and the folder listing exactly as they were: no ".tmp" and
    // no ".bak".
    for (const CorpusExportFormat format : {CorpusExportFormat::Xml, CorpusExportFormat::TabDelimited, CorpusExportFormat::Tagged}) {
        for (const QString &target : {m_corpus, other}) {
            RecordedMessages messages;
            EXPECT_EQ(exportCorpus({m_corpus, 4, {QStringLiteral("Titre")}, format, target}, silentProgress(), messages), -1);
            ASSERT_EQ(messages.texts.size(), 1);
            EXPECT_TRUE(messages.texts[0].contains(QLatin1String("document 4"))) << messages.texts[0].toStdString();
            EXPECT_EQ(readWholeFile(m_corpus), damaged);
            EXPECT_EQ(readWholeFile(other), QByteArray("kept"));
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("corpus.xml"), QStringLiteral("other.txt")}));
        }
    }
}

// The converters' preview grid: metadata, then the first documents, data_ and index_ fields
// left out unless asked for.
TEST_F(CorpusReaderTest, PreviewRowsOfTheFirstDocuments)
{
    QList<CorpusPreviewRow> rows;
    // With two documents and default options, the expected rows are a kind-0 row and one metadata
    // row, then for each document a kind-2 row followed by kind-3 rows for Titre and Résumé only.
    ASSERT_TRUE(loadCorpusPreview(m_corpus, 2, {}, rows));
    QStringList shown;
    for (const CorpusPreviewRow &row : rows)
        shown << QString::number(row.kind) + u':' + row.name + u'=' + row.value;
    EXPECT_EQ(shown, QStringList({QStringLiteral("0:="), QStringLiteral("1:Compte=3"), QStringLiteral("2:="),
                                  QStringLiteral("3:Titre=Réseau"), QStringLiteral("3:Résumé=un\nréseau de mots"),
                                  QStringLiteral("2:="), QStringLiteral("3:Titre=Autre"), QStringLiteral("3:Résumé=rien\tici")}));

    // With {true, true}, all four fields appear, and the limit of 10 is above the three documents.
    // That gives 2 leading rows plus 3 × (1 document row + 4 field rows) = 17.
    ASSERT_TRUE(loadCorpusPreview(m_corpus, 10, {true, true}, rows));
    EXPECT_EQ(rows.size(), 2 + 3 * 5);
    writeWholeFile(m_dir.path() + QStringLiteral("/bad.xml"), "not a corpus");
    // A failed load leaves the previous rows untouched.
    EXPECT_FALSE(loadCorpusPreview(m_dir.path() + QStringLiteral("/bad.xml"), 10, {}, rows));
    EXPECT_EQ(rows.size(), 2 + 3 * 5);
}

} // namespace
