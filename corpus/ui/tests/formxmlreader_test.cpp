// The corpus reader window on the offscreen platform: rows per document and field, the
// search that goes on from its last hit, and the exports the window starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "corpus/ui/formxmlreader.h"
#include "app/ui/tests/windowtestsupport.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Each test gets a three-document corpus with fields titre, data_note and texte and one metadata
// item. data_note is empty in documents 2 and 3. Document 2's texte holds a capitalised "ÉLAN" and
// a newline.
class FormXMLReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadTranslations(0);
        path = userDir.path() + QStringLiteral("revues.xml");
        TXMLdocvx corpus;
        for (const char *field : {"titre", "data_note", "texte"})
            corpus.addField(QLatin1String(field));
        corpus.addMetadata(QStringLiteral("Application"), QStringLiteral("essai"));
        ASSERT_TRUE(corpus.createCorpus(path));
        const QStringList documents[] = {
            {QStringLiteral("Premier"), QStringLiteral("élan caché"), QStringLiteral("rien ici")},
            {QStringLiteral("Second"), QString(), QStringLiteral("un ÉLAN vital\nsur deux lignes")},
            {QStringLiteral("élan du titre"), QString(), QStringLiteral("fin")},
        };
        for (const QStringList &values : documents) {
            corpus.values() = values;
            ASSERT_TRUE(corpus.writeDocument());
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    ScopedUserDir userDir;
    QString path;
    RecordedMessages messages;
};

TEST_F(FormXMLReaderTest, ShowsOneRowPerDocumentAndField)
{
    TFormXMLReader reader(&messages);
    EXPECT_FALSE(reader.exportAction()->isEnabled());
    ASSERT_TRUE(reader.openCorpus(path));
    EXPECT_TRUE(reader.exportAction()->isEnabled());
    const QAbstractItemModel *model = reader.grid()->model();
    // Nine rows: three documents times three fields, one field per row.
    ASSERT_EQ(model->rowCount(), 9);
    // The document number appears only on a document's first row, and it counts from 1. Row 3
    // opens document 2, and row 4 has no number.
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model->index(4, 0).data().toString(), QString());
    EXPECT_EQ(model->index(4, 1).data().toString(), QStringLiteral("data_note"));
    // An empty value is shown as "{vide}".
    EXPECT_EQ(model->index(4, 2).data().toString(), QStringLiteral("{vide}"));
    EXPECT_EQ(model->index(8, 2).data().toString(), QStringLiteral("fin"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("Premier"));
    EXPECT_EQ(reader.statusPanel(0), QStringLiteral("revues.xml"));
    EXPECT_TRUE(reader.infoText().contains(QStringLiteral("Application : essai")));

    reader.hide();   // hiding releases the corpus
    EXPECT_FALSE(reader.hasCorpus());
    EXPECT_EQ(model->rowCount(), 0);

    // A path that is not a corpus fails, with the full path in the message.
    EXPECT_FALSE(reader.openCorpus(userDir.path() + QStringLiteral("revues.txt")));
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("Le fichier %1revues.txt n'est pas un document XML !").arg(userDir.path()));
}

// A corpus whose last document never closes still opens, and the window says which one it is.
TEST_F(FormXMLReaderTest, LoadingWarnsOfADamagedDocument)
{
    // The end tags of the last article and of the root are cut away, which leaves document 3
    // unclosed.
    writeWholeFile(path, readWholeFile(path).replace("</texte></article>\n</body>", "</texte>"));
    TFormXMLReader reader(&messages);
    ASSERT_TRUE(reader.openCorpus(path));
    EXPECT_EQ(reader.grid()->model()->rowCount(), 9);
    EXPECT_EQ(messages.kinds, QList<UserMessages::Kind>({UserMessages::Kind::Warning}));
    // The byte offset given is that of the last "<article>" in the damaged file.
    EXPECT_EQ(messages.texts, QStringList(QStringLiteral("Corpus endommagé : le document 3 (octet %1) ne se ferme pas.")
                                              .arg(readWholeFile(path).lastIndexOf("<article>"))));
}

TEST_F(FormXMLReaderTest, SearchGoesOnFromTheLastHitAndSkipsDataFields)
{
    TFormXMLReader reader(&messages);
    ASSERT_TRUE(reader.openCorpus(path));
    reader.showSearchPanel(true);
    // "é" alone is too short to search for, so the button stays off.
    reader.setSearchText(QStringLiteral("é"));
    EXPECT_FALSE(reader.searchButton()->isEnabled());
    reader.setSearchText(QStringLiteral("élan"));
    ASSERT_TRUE(reader.searchButton()->isEnabled());

    // Case ignored: the capitals of document 2 match; the data_ field of document 1 does not.
    CorpusSearchStep step = reader.searchNext();
    ASSERT_EQ(step.outcome, CorpusSearchStep::Found);
    EXPECT_EQ(step.document, 1);
    EXPECT_EQ(step.field, 2);
    EXPECT_EQ(reader.grid()->currentIndex().row(), 5);
    EXPECT_EQ(reader.grid()->model()->index(5, 2).data().toString(), QStringLiteral("un ÉLAN vital\nsur deux lignes"));
    // A hit on the last field goes on with the first field of the next document.
    EXPECT_EQ(reader.searchPosition().document, 2);
    EXPECT_EQ(reader.searchPosition().field, 0);
    step = reader.searchNext();
    ASSERT_EQ(step.outcome, CorpusSearchStep::Found);
    EXPECT_EQ(step.document, 2);
    EXPECT_EQ(step.field, 0);
    // Nothing is left past document 2. The position goes back to the start, and the result list is
    // framed by its start and end lines.
    EXPECT_EQ(reader.searchNext().outcome, CorpusSearchStep::EndOfText);
    EXPECT_TRUE(reader.searchPosition().atStart());
    EXPECT_EQ(reader.resultList()->item(0)->text(), QStringLiteral("Début nouvelle recherche"));
    EXPECT_EQ(reader.resultList()->item(reader.resultList()->count() - 1)->text(), QStringLiteral("Fin du texte"));

    // With case kept, only the lower-case title matches.
    reader.setMatchCase(true);
    // The search starts over from the beginning. Document 1's "ÉLAN" no longer matches, so the
    // first hit is document 2's title.
    step = reader.searchNext();
    EXPECT_EQ(step.document, 2);
}

TEST_F(FormXMLReaderTest, ExportsWriteTheChosenFieldsAndKeepTheCorpusOpen)
{
    TFormXMLReader reader(&messages);
    ASSERT_TRUE(reader.openCorpus(path));
    const QString tabbed = userDir.path() + QStringLiteral("revues.txt");
    // The fields are given as texte, titre but written in corpus order. Lines end in CRLF, and a
    // newline inside a value becomes a space.
    ASSERT_EQ(reader.exportTo({QStringLiteral("texte"), QStringLiteral("titre")}, CorpusExportFormat::TabDelimited, tabbed), 3);
    EXPECT_EQ(readWholeFile(tabbed), QByteArray("titre\ttexte\r\nPremier\trien ici\r\nSecond\tun ÉLAN vital sur deux lignes\r\n"
                                                "élan du titre\tfin\r\n"));
    EXPECT_TRUE(reader.hasCorpus());
    EXPECT_EQ(reader.grid()->model()->rowCount(), 9);

    // Onto its own file: the previous version stays as ".bak", the new one is read.
    QStringList written;
    QObject::connect(&reader, &TFormXMLReader::corpusWritten, [&](const QString &file) { written << file; });
    const QByteArray before = readWholeFile(path);
    // Writing onto the open corpus asks one question. The old file is kept as ".bak", and the
    // window reloads with the single field: three rows.
    ASSERT_EQ(reader.exportTo({QStringLiteral("titre")}, CorpusExportFormat::Xml, path), 3);
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(readWholeFile(path + QStringLiteral(".bak")), before);
    EXPECT_EQ(written, QStringList{path});
    EXPECT_EQ(reader.grid()->model()->rowCount(), 3);
    EXPECT_EQ(reader.grid()->model()->index(2, 2).data().toString(), QStringLiteral("élan du titre"));
}

} // namespace
