// TXMLdocvx: the exact bytes written, what the reader accepts, and reading by chunks.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

class XmlDocTest : public ::testing::Test
{
protected:
    // Full path of a file in the temporary directory.
    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Writes a corpus with the given fields and one document per row of values.
    QString writeCorpus(const char *name, const QStringList &fields, const QList<QStringList> &documents,
                        const QList<QPair<QString, QString>> &metadata = {})
    {
        // Metadata and fields are added before createCorpus, whose header lists them.
        TXMLdocvx doc;
        for (const auto &item : metadata)
            doc.addMetadata(item.first, item.second);
        for (const QString &field : fields)
            doc.addField(field);
        const QString fileName = path(name);
        EXPECT_TRUE(doc.createCorpus(fileName)) << doc.errorString().toStdString();
        for (const QStringList &values : documents) {
            // values() is a reference to the current document's values, filled whole and then
            // written.
            doc.values() = values;
            EXPECT_TRUE(doc.writeDocument());
        }
        // Checked because the earlier file is replaced only when the corpus closes without error,
        // as AFailedOrAbandonedWriteLeavesTheEarlierFile shows.
        EXPECT_TRUE(doc.closeCorpus());
        return fileName;
    }

    // Reads every document in order with nextDocument and returns their values, after checking
    // that openCorpus returned 0.
    QList<QStringList> readSequentially(const QString &fileName)
    {
        TXMLdocvx doc;
        EXPECT_EQ(doc.openCorpus(fileName), 0);
        QList<QStringList> documents;
        while (doc.nextDocument())
            documents << doc.values();
        doc.closeReader();
        return documents;
    }

    QTemporaryDir m_dir;
};

// The DOCTYPE lists the metadata names and then (article)+ under body, and the fields under
// article; each document is preceded by a line break, has one field per line, and the last field's
// end tag is followed directly by </article>.
TEST_F(XmlDocTest, WritesTheExactLayoutAndReadsItBack)
{
    const QString fileName = writeCorpus("a.xml", {QStringLiteral("Titre"), QStringLiteral("Résumé")},
                                         {{QStringLiteral("Un"), QStringLiteral("été")}, {QString(), QStringLiteral("b")}},
                                         {{QStringLiteral("Application"), QStringLiteral("TavirenePreformat XML")},
                                          {QStringLiteral("Compte"), QStringLiteral("2")}});
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<!DOCTYPE body [\n"
        "\t<!ELEMENT body (Application,Compte,(article)+)>\n"
        "\t<!ELEMENT Application (#PCDATA)>\n"
        "\t<!ELEMENT Compte (#PCDATA)>\n"
        "\t<!ELEMENT article (Titre,R\xc3\xa9sum\xc3\xa9)>\n"
        "\t<!ELEMENT Titre (#PCDATA)>\n"
        "\t<!ELEMENT R\xc3\xa9sum\xc3\xa9 (#PCDATA)>\n"
        "]>\n<body>\n<Application>TavirenePreformat XML</Application>\n<Compte>2</Compte>\n"
        "\n<article>\n<Titre>Un</Titre>\n<R\xc3\xa9sum\xc3\xa9>\xc3\xa9t\xc3\xa9</R\xc3\xa9sum\xc3\xa9></article>"
        "\n<article>\n<Titre></Titre>\n<R\xc3\xa9sum\xc3\xa9>b</R\xc3\xa9sum\xc3\xa9></article>"
        "\n</body>";
    EXPECT_EQ(readWholeFile(fileName), expected);

    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    EXPECT_EQ(doc.rootName(), QStringLiteral("body"));
    EXPECT_EQ(doc.documentElementName(), QStringLiteral("article"));
    EXPECT_EQ(doc.fields(), QStringList({QStringLiteral("Titre"), QStringLiteral("Résumé")}));
    EXPECT_EQ(doc.getMetadata(QStringLiteral("Compte")), QStringLiteral("2"));
    // getMetadata matches names case-sensitively and gives an empty string for an unknown name.
    EXPECT_EQ(doc.getMetadata(QStringLiteral("compte")), QString());
    EXPECT_EQ(doc.fieldIndex(QStringLiteral("Résumé")), 1);
    EXPECT_EQ(doc.fieldIndex(QStringLiteral("Absent")), -1);
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.fieldValue(1), QStringLiteral("été"));
    // An index past the last field gives an empty string rather than failing.
    EXPECT_EQ(doc.fieldValue(7), QString());
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.values(), QStringList({QString(), QStringLiteral("b")}));
    EXPECT_FALSE(doc.nextDocument());
    // Once the end is reached, nextDocument keeps returning false.
    EXPECT_FALSE(doc.nextDocument());

    // Reading twice: the count, then the documents again from the first one.
    EXPECT_EQ(doc.indexDocuments(), 2);
    doc.rewind();
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("Un"));
}

TEST_F(XmlDocTest, EmptyCorpusOpensWithNoDocument)
{
    // Even with no field and no document, the DOCTYPE still declares (article)+ and an empty
    // article.
    const QString fileName = writeCorpus("empty.xml", {}, {});
    EXPECT_EQ(readWholeFile(fileName),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE body [\n"
                         "\t<!ELEMENT body ((article)+)>\n\t<!ELEMENT article ()>\n]>\n<body>\n\n</body>"));
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    EXPECT_EQ(doc.fieldCount(), 0);
    EXPECT_EQ(doc.metadataCount(), 0);
    EXPECT_EQ(doc.indexDocuments(), 0);
    doc.rewind();
    EXPECT_FALSE(doc.nextDocument());
}

TEST_F(XmlDocTest, ValuesAreVerbatimButTrimmed)
{
    struct Case { const char *written; const char *read; };
    // Values are written without escaping & or <b>, and read back with white space and control
    // characters at both ends removed.
    const Case cases[] = {
        {"deux\nlignes & <b>gras</b>", "deux\nlignes & <b>gras</b>"},
        {"  \t blancs autour \n", "blancs autour"},
        {"\x01" "contrôle\x02", "contrôle"},
    };
    for (const Case &c : cases) {
        const QString fileName = writeCorpus("v.xml", {QStringLiteral("A")}, {{QString::fromUtf8(c.written)}});
        const auto documents = readSequentially(fileName);
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0][0], QString::fromUtf8(c.read)) << c.written;
    }
}

TEST_F(XmlDocTest, MetadataValuesAreNotTrimmedAndMustLieInTheFirst4096Bytes)
{
    // At 5000 characters this value reaches past the first 4096 bytes of the file, taking its own
    // item and the one after it out of the metadata read.
    const QString longValue(5000, QLatin1Char('x'));
    const QString fileName = writeCorpus("m.xml", {QStringLiteral("A")}, {{QStringLiteral("v")}},
                                         {{QStringLiteral("Blancs"), QStringLiteral(" a b ")},
                                          {QStringLiteral("Long"), longValue},
                                          {QStringLiteral("Apres"), QStringLiteral("lost")}});
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    // Metadata values keep the spaces around them, unlike field values.
    EXPECT_EQ(doc.getMetadata(QStringLiteral("Blancs")), QStringLiteral(" a b "));
    EXPECT_EQ(doc.getMetadata(QStringLiteral("Long")), QString());
    EXPECT_EQ(doc.getMetadata(QStringLiteral("Apres")), QString());
    // The count still gives 3, since it comes from the names the header declares, not from the
    // values read.
    EXPECT_EQ(doc.metadataCount(), 3);
    // The first document lies beyond the header bytes and still reads.
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("v"));
    EXPECT_EQ(doc.indexDocuments(), 1);
}

TEST_F(XmlDocTest, RefusesFilesThatDoNotStartWithTheDeclaration)
{
    const QByteArray good = readWholeFile(writeCorpus("ok.xml", {QStringLiteral("A")}, {{QStringLiteral("x")}}));
    // The file must start with the declaration exactly as the writer puts it: a byte order mark,
    // one space fewer, an empty file or a cut one are all refused.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"bom", "\xef\xbb\xbf" + good},
        {"spacing", QByteArray(good).replace("\"UTF-8\" ?>", "\"UTF-8\"?>")},
        {"empty", QByteArray()},
        {"short", good.left(10)},
    };
    for (const auto &c : cases) {
        writeWholeFile(path("bad.xml"), c.bytes);
        TXMLdocvx doc;
        // openCorpus returns 2 for such a file, 1 for a missing one, and after a failed open
        // nextDocument gives nothing.
        EXPECT_EQ(doc.openCorpus(path("bad.xml")), 2) << c.name;
        EXPECT_FALSE(doc.nextDocument()) << c.name;
    }
    TXMLdocvx doc;
    EXPECT_EQ(doc.openCorpus(path("missing.xml")), 1);
}

TEST_F(XmlDocTest, DamagedFilesNeverCrash)
{
    const QString fileName = writeCorpus("d.xml", {QStringLiteral("A"), QStringLiteral("B")},
                                         {{QStringLiteral("1"), QStringLiteral("un")}, {QStringLiteral("2"), QStringLiteral("deux")}},
                                         {{QStringLiteral("Meta"), QStringLiteral("m")}});
    QByteArray bytes = readWholeFile(fileName);

    // Cut inside the second document: the first reads, the second ends the reading.
    writeWholeFile(path("cut.xml"), bytes.left(bytes.lastIndexOf("</B>")));
    EXPECT_EQ(readSequentially(path("cut.xml")).size(), 1);

    // A missing field tag: empty without its end tag, a fragment without its start tag.
    writeWholeFile(path("tags.xml"), QByteArray(bytes).replace("<A>1</A>", "<A>1").replace("<B>deux", "deux"));
    const auto documents = readSequentially(path("tags.xml"));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0][0], QString());
    EXPECT_TRUE(documents[1][1].endsWith(QLatin1String("deux")));

    // Invalid UTF-8 becomes replacement characters.
    writeWholeFile(path("utf.xml"), QByteArray(bytes).replace("un", "u\xff\xc3n"));
    // Each of the two bad bytes becomes its own replacement character.
    EXPECT_EQ(readSequentially(path("utf.xml"))[0][1], QStringLiteral("u\uFFFD\uFFFDn"));

    // Read consistently all the same: no more documents in sequence than the index finds, and a
    // copy made document by document reads back as the file itself reads.
    const struct { const char *name; QByteArray bytes; } damaged[] = {
        {"end tag without start tag", QByteArray(bytes).replace("</article>\n<article>", "</article>\n<A>x</A></article>\n<article>")},
        {"document tags in a metadata name", QByteArray(bytes).replace("(Meta,", "(Me</article>\n<article>ta,")},
        {"a copy's document tags in a metadata name", QByteArray(bytes).replace("(Meta,(article)+)", "(Me</article>\n<article>ta,(doc)+)")},
        {"document tags in a field name", QByteArray(bytes).replace("(A,B)", "(A,B</article>\n<article>)")},
    };
    // Each damaged file is read sequentially, indexed, and copied document by document into a
    // fresh corpus with the same fields and metadata.
    for (const auto &c : damaged) {
        writeWholeFile(path("damaged.xml"), c.bytes);
        const auto documents = readSequentially(path("damaged.xml"));
        TXMLdocvx source;
        ASSERT_EQ(source.openCorpus(path("damaged.xml")), 0);
        // Sequential reading never finds more documents than the index counts.
        EXPECT_LE(documents.size(), source.indexDocuments()) << c.name;
        source.rewind();
        TXMLdocvx copy;
        for (const QString &field : source.fields())
            copy.addField(field);
        for (const auto &[name, value] : source.metadata())
            copy.addMetadata(name, value);
        ASSERT_TRUE(copy.createCorpus(path("copy.xml")));
        // copyDocument copies the current document into copy and moves on, returning false at the
        // end, so the loop needs no body.
        while (source.copyDocument(copy)) {
        }
        ASSERT_TRUE(copy.closeCorpus());
        // The copy must read back exactly as the damaged file read, so copying neither repairs nor
        // loses anything reading would give.
        EXPECT_EQ(readSequentially(path("copy.xml")), documents) << c.name;
    }
}

// A value holding tags of its own corpus (a field's, a document's, a metadata item's) reads
// back as written, through every reading path and through a copy; ordinary text, markup and
// entities are written as they stand, and files written before tags were escaped read the same.
TEST_F(XmlDocTest, ValuesHoldingTagsOfTheirCorpusRoundTrip)
{
    // The cases show the rule: only a "<" that opens or closes a tag of this corpus (A, B, R&D,
    // article, Meta) becomes "&lt;", and an "&" is escaped only where the text already spells such
    // an escaped tag, so reading undoes exactly what writing did.
    struct Case { const char *value; const char *written; };   // written: nullptr for as it stands
    const Case cases[] = {
        {"deux\nlignes & <b>gras</b> &amp; &lt;b> &lt; <A <A/> </> <>", nullptr},
        {"avant</A>après", "avant&lt;/A>après"},
        {"<article>un</article><article>", "&lt;article>un&lt;/article>&lt;article>"},
        {"<B>b</B> <Meta> </Meta>", "&lt;B>b&lt;/B> &lt;Meta> &lt;/Meta>"},
        {"&lt;article> &amp;lt;/B>", "&amp;lt;article> &amp;amp;lt;/B>"},
        {"&<A>", "&&lt;A>"},
        {"<<A>>", "<&lt;A>>"},
        {"&lt;<A>", "&lt;&lt;A>"},
        {"<R&D>&lt;R&D>", "&lt;R&D>&amp;lt;R&D>"},
    };
    const QStringList fields = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R&D")};
    for (const Case &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        // The value goes in fields A and R&D of the first document and B of the second, and in the
        // Meta metadata, so each kind of tag meets it.
        const QList<QStringList> documents = {{value, QStringLiteral("x"), value}, {QStringLiteral("y"), value, QString()}};
        const QString fileName = writeCorpus("t.xml", fields, documents, {{QStringLiteral("Meta"), value}});
        const QByteArray written = c.written ? QByteArray(c.written) : QByteArray(c.value);
        // Only the A element of the first document is checked for its written bytes.
        const QByteArray element = "<A>" + written + "</A>";
        EXPECT_TRUE(readWholeFile(fileName).contains(element)) << c.value;

        EXPECT_EQ(readSequentially(fileName), documents) << c.value;
        TXMLdocvx doc;
        ASSERT_EQ(doc.openCorpus(fileName), 0);
        EXPECT_EQ(doc.getMetadata(QStringLiteral("Meta")), value) << c.value;
        ASSERT_EQ(doc.indexDocuments(), 2) << c.value;
        // Documents are read by index in reverse order, so random reading cannot lean on the
        // previous position.
        for (int i : {1, 0}) {
            doc.readDocumentShared(i);
            EXPECT_EQ(doc.values(), documents[i]) << c.value;
        }
        doc.closeReader();
        // readDocument works after closeReader and gives the same values as sequential reading.
        doc.readDocument(1);
        EXPECT_EQ(doc.values(), documents[1]) << c.value;

        // A copy into a corpus with other fields and metadata: the same values again.
        TXMLdocvx source;
        TXMLdocvx copy;
        ASSERT_EQ(source.openCorpus(fileName), 0);
        copy.addMetadata(QStringLiteral("x"), QStringLiteral("<y>"));
        // The copy has other fields (B, A, y) and metadata of its own, and values are carried by
        // position, so reading it gives the same lists with the escaping redone for the copy's
        // tags.
        for (const char *field : {"B", "A", "y"})
            copy.addField(QString::fromLatin1(field));
        ASSERT_TRUE(copy.createCorpus(path("copy.xml")));
        while (source.copyDocument(copy)) {
        }
        ASSERT_TRUE(copy.closeCorpus());
        EXPECT_EQ(readSequentially(path("copy.xml")), documents) << c.value;
    }

    // What an earlier version wrote, entities and tags of other names included, reads unchanged.
    const QByteArray earlier = readWholeFile(writeCorpus("old.xml", fields, {{QStringLiteral("old")}}))
                                   .replace("old", "a &amp; b &lt;i>x&lt;/i> &lt; &lt;A &lt;a>");
    writeWholeFile(path("old.xml"), earlier);
    EXPECT_EQ(readSequentially(path("old.xml"))[0][0], QStringLiteral("a &amp; b &lt;i>x&lt;/i> &lt; &lt;A &lt;a>"));
}

// In a file made by hand, values full of stray tags read exactly as the plain rule says: the
// trimmed text between the first start tag and the first end tag of the field in the document.
TEST_F(XmlDocTest, StrayTagsInValuesFollowTheFirstOccurrenceRule)
{
    // The expected value: trimmed text between the end of the first "<field>" and the first
    // "</field>"; with no start tag it starts at the document's start, and with no end tag after
    // that point it is empty.
    auto plainRule = [](const QString &document, const QString &field) {
        const QString start = QLatin1Char('<') + field + QLatin1Char('>');
        const qsizetype endAt = document.indexOf(QLatin1String("</") + field + QLatin1Char('>'));
        const qsizetype startAt = document.indexOf(start);
        const qsizetype from = startAt >= 0 ? startAt + start.size() : 0;
        return endAt > from ? document.mid(from, endAt - from).trimmed() : QString();
    };
    const QStringList pieces = {QStringLiteral("<A>"), QStringLiteral("</A>"), QStringLiteral("<B>"),
                                QStringLiteral("</B>"), QStringLiteral("<"), QStringLiteral(">"),
                                QStringLiteral("</"), QStringLiteral("<<B>"), QStringLiteral("é"), QStringLiteral(" x ")};
    // The second field list uses "B>", whose tags "<B>>" and "</B>>" hold a ">" of their own.
    for (const QStringList &fields : {QStringList{QStringLiteral("A"), QStringLiteral("B")},
                                      QStringList{QStringLiteral("A"), QStringLiteral("B>")}}) {
        QList<QStringList> documents;
        for (int i = 0; i < 400; ++i) {
            QStringList values;
            for (int f = 0; f < 2; ++f) {
                QString value;
                // Values are built from the pieces by fixed arithmetic, 0 to 5 pieces each, so a
                // failure reproduces without a seed.
                for (int k = 0; k < (i * 7 + f * 3) % 6; ++k)
                    value += pieces[(i * 13 + f * 5 + k * 11) % pieces.size()];
                values << value;
            }
            documents << values;
        }
        // The writer would escape the tags: the documents are written out by hand.
        QString text = QString::fromUtf8(readWholeFile(writeCorpus("stray.xml", fields, {})));
        text.chop(QStringLiteral("\n</body>").size());
        for (const QStringList &values : documents)
            text += QStringLiteral("\n<article>\n<%1>%2</%1>\n<%3>%4</%3></article>").arg(fields[0], values[0], fields[1], values[1]);
        text += QStringLiteral("\n</body>");
        const QString fileName = path("stray.xml");
        writeWholeFile(fileName, text.toUtf8());
        TXMLdocvx doc;
        ASSERT_EQ(doc.openCorpus(fileName), 0);
        ASSERT_EQ(doc.fields(), fields);
        qsizetype from = text.indexOf(QLatin1String("<article>"));
        for (int i = 0; i < documents.size(); ++i) {
            // Adding the 10 characters of "</article>" makes each slice hold its document's end
            // tag.
            const qsizetype end = text.indexOf(QLatin1String("</article>"), from) + 10;
            const QString document = text.mid(from, end - from);
            from = end;
            ASSERT_TRUE(doc.nextDocument());
            for (int f = 0; f < 2; ++f)
                ASSERT_EQ(doc.fieldValue(f), plainRule(document, fields[f])) << i << ' ' << f;
        }
    }
}

// Cut, overwritten or shuffled bytes anywhere in a corpus: every reading path stays in bounds.
TEST_F(XmlDocTest, MutatedFilesNeverCrash)
{
    QList<QStringList> documents;
    // Values of growing length spread the documents over many sizes, and "<b>" adds markup.
    for (int i = 0; i < 40; ++i)
        documents << QStringList{QString::number(i), QStringLiteral("é<b>x</b> ") + QString(i * 5, u'v')};
    const QByteArray good = readWholeFile(writeCorpus("good.xml", {QStringLiteral("A"), QStringLiteral("B")}, documents,
                                                      {{QStringLiteral("Meta"), QStringLiteral("m")}}));
    const QByteArray noise("<>/\xc3\xa9\n article ,()+");
    QRandomGenerator random(11);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        // Each round applies 1 to 4 edits: cut at a random point, overwrite one byte with noise,
        // or remove up to 63 bytes.
        for (int edits = 1 + random.bounded(4); edits > 0; --edits) {
            const qsizetype at = random.bounded(int(bytes.size()));
            switch (random.bounded(3)) {
            case 0: bytes.truncate(at); break;
            case 1: bytes[at] = noise[random.bounded(int(noise.size()))]; break;
            default: bytes.remove(at, random.bounded(64)); break;
            }
            if (bytes.isEmpty())
                break;
        }
        writeWholeFile(path("mutated.xml"), bytes);
        // Everything every reading path gives, from the file or from the same bytes in memory.
        auto readAll = [&](bool fromFile) {
            TXMLdocvx doc;
            // The same bytes are read from the file and from memory; both must agree on every
            // result, the open code included.
            const int opened = fromFile ? doc.openCorpus(path("mutated.xml")) : doc.openCorpusBytes(bytes);
            QStringList seen{QString::number(opened)};
            if (opened != 0)
                return seen;
            seen << doc.fields();
            while (doc.nextDocument())
                seen << doc.values();
            // The index never invents a document.
            const int count = doc.indexDocuments();
            // The index never counts more documents than the bytes hold "<article>" tags.
            EXPECT_LE(count, bytes.count("<article>")) << round;
            for (int i = 0; i < count; ++i) {
                doc.readDocumentShared(i);
                seen << doc.values();
            }
            doc.closeReader();
            // With no document indexed this asks for index -1, which must still give a result
            // without failing.
            doc.readDocument(count - 1);
            // damageText is compared too, so both readers must report the same damage.
            return seen << doc.values() << doc.damageText();
        };
        ASSERT_EQ(readAll(true), readAll(false)) << round;
    }
}

// Filtering a corpus through skipDocument and copyDocument writes the very bytes that reading
// every document and writing the kept ones gives, on sound, damaged and mutated files alike;
// so does copying with one field's value replaced (an existing field or one the copy adds), and
// the copied value of a field is the UTF-8 form of the value reading gives.
TEST_F(XmlDocTest, SkipAndCopyFilterAsReadingAndWritingDo)
{
    QList<QStringList> documents;
    // Every fourth document's third value holds the corpus's own tags, so the writer escapes it;
    // the others need no escaping.
    for (int i = 0; i < 60; ++i)
        documents << QStringList{QString::number(i), QStringLiteral(" é<b>x</b>\t") + QString(i * 37, u'v'),
                                 i % 4 == 0 ? QStringLiteral("z;<C>&lt;article>y;<extra>") : QStringLiteral("z;y;")};
    // Documents as most corpora hold them: values with nothing to escape, in ASCII or not, some empty.
    for (int i = 0; i < 30; ++i)
        documents << QStringList{QString::number(i), i % 5 == 0 ? QString() : QStringLiteral("plain é ") + QString(i * 11, u'w'),
                                 i % 2 ? QStringLiteral("A;B;") : QStringLiteral("x > y")};
    const QByteArray good = readWholeFile(writeCorpus("good.xml", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                                      documents));
    // Inputs: the sound file, a cut one, missing tags, invalid UTF-8, a byte order mark inside a
    // value, and plain-looking documents that reading changes, followed by 120 randomly edited
    // copies.
    QList<QByteArray> inputs = {good, good.left(good.lastIndexOf("</B>")),
                                QByteArray(good).replace("<A>1</A>", "<A>1").replace("<B> é", " é"),
                                QByteArray(good).replace("z;y", "z\xff\xc3;\xed\xa0\x80y\xf4\x90\x80\x80"),
                                QByteArray(good).replace("<C>", "<C>\xef\xbb\xbf"),
                                // Plain-looking documents that reading does not take as they stand.
                                QByteArray(good).replace("plain \xc3\xa9", "plain \xff\xc3").replace("y</C>", "y\t</C>"),
                                QByteArray(good).replace("<C>A;", "<C>\nA;").replace("A;B;</C>", "A;B;</C><D>q</D>")};
    const QByteArray noise("<>/\xc3\xa9\xff\n article ,()+&;");
    QRandomGenerator random(5);
    for (int round = 0; round < 120; ++round) {
        QByteArray bytes = good;
        for (int edits = 1 + random.bounded(4); edits > 0 && !bytes.isEmpty(); --edits) {
            const qsizetype at = random.bounded(int(bytes.size()));
            if (random.bounded(2))
                bytes[at] = noise[random.bounded(int(noise.size()))];
            else
                bytes.remove(at, random.bounded(64));
        }
        inputs << bytes;
    }

    // Filters one input either through copyDocument and skipDocument or through nextDocument and
    // writeDocument, and returns a record of each document visited followed by the output file, so
    // both paths must match in every byte.
    auto filter = [&](const QByteArray &bytes, bool byCopy) -> QByteArray {
        writeWholeFile(path("in.xml"), bytes);
        TXMLdocvx source;
        TXMLdocvx target;
        if (source.openCorpus(path("in.xml")) != 0)
            return QByteArray("not a corpus");
        if (byCopy)
            source.readOnlyFields({0});   // copying takes every field all the same
        for (const QString &field : source.fields())
            target.addField(field);
        // The output has one more field than the source; on the writing path values are resized to
        // it, leaving "extra" empty unless replaced.
        target.addField(QStringLiteral("extra"));
        EXPECT_TRUE(target.createCorpus(path("out.xml")));
        QByteArray visited;
        for (int i = 0;; ++i) {
            // Documents 1, 4, 7 and so on are skipped; for i = 4, for example, the document is
            // kept and field 3 ("extra") is replaced.
            const bool keep = i % 3 != 1;
            // None, the last field of the source, the field the copy adds.
            const int replaced = i % 5 == 0 ? -1 : (i % 5 < 3 ? 2 : 3);
            const QString replacement = QStringLiteral("é<C>x&lt;article>\t;") + QString::number(i);
            bool more;
            QByteArray sourceValue;
            if (byCopy) {
                more = keep ? source.copyDocument(target, replaced, replacement.toUtf8()) : source.skipDocument();
                // copiedValueUtf8 must equal the UTF-8 of what fieldValue gives for the same
                // document.
                for (int f = 0; more && keep && f < source.fieldCount(); ++f)
                    sourceValue += source.copiedValueUtf8(f) + '|';
            } else {
                more = source.nextDocument();
                if (more && keep) {
                    target.values() = source.values();
                    target.values().resize(target.fieldCount());
                    if (replaced >= 0)
                        target.values()[replaced] = replacement;
                    target.writeDocument();
                    for (int f = 0; f < source.fieldCount(); ++f)
                        sourceValue += source.fieldValue(f).toUtf8() + '|';
                }
            }
            if (!more)
                break;
            // The visited record makes both paths agree on which documents were kept and on their
            // values, not only on the output.
            visited += (keep ? "k" : "s") + sourceValue;
        }
        EXPECT_TRUE(target.closeCorpus());
        return visited + readWholeFile(path("out.xml"));
    };
    for (int i = 0; i < inputs.size(); ++i)
        ASSERT_EQ(filter(inputs[i], true), filter(inputs[i], false)) << i;
}

TEST_F(XmlDocTest, ReadingOnlySomeFieldsLeavesTheOthersEmpty)
{
    const QString fileName = writeCorpus("o.xml", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                         {{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")},
                                          {QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}});
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    // Order does not matter and the out-of-range index 7 is ignored; fields not listed read empty.
    doc.readOnlyFields({2, 0, 7});
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.values(), QStringList({QStringLiteral("a1"), QString(), QStringLiteral("c1")}));
    // An empty list reads every field again.
    doc.readOnlyFields({});
    ASSERT_TRUE(doc.nextDocument());
    EXPECT_EQ(doc.values(), QStringList({QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}));
}

TEST_F(XmlDocTest, RandomAccessByOffsets)
{
    const QString fileName = writeCorpus("r.xml", {QStringLiteral("A")},
                                         {{QStringLiteral("zéro")}, {QStringLiteral("un")}, {QStringLiteral("deux")}});
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    ASSERT_EQ(doc.indexDocuments(), 3);
    EXPECT_EQ(doc.documentCount(), 3);
    // documentOffset gives the byte offset of the document's "<article>" tag.
    EXPECT_EQ(readWholeFile(fileName).mid(doc.documentOffset(1), 9), QByteArray("<article>"));

    // readDocumentShared reads by index while the reader stays open; closeReader is then called
    // before readDocument.
    doc.readDocumentShared(2);
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("deux"));
    doc.readDocumentShared(0);
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("zéro"));
    doc.closeReader();

    doc.readDocument(1);
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("un"));
    doc.readDocument(2);
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("deux"));
    // An index past the last leaves the values of the previous read in place.
    doc.readDocument(3);   // beyond the last: unchanged
    EXPECT_EQ(doc.fieldValue(0), QStringLiteral("deux"));
    EXPECT_FALSE(doc.nextDocument());   // random reading ended the sequential one
}

// Documents much larger than any read block, and many small ones crossing block ends, read
// the same through every path; the offsets are those of a plain scan of the file.
TEST_F(XmlDocTest, ReadsAcrossBufferBoundaries)
{
    QList<QStringList> documents;
    // Values run up to 582 characters, so many documents cross block ends; the one inserted at
    // 1500 is over 3 MiB, giving 3001 documents in all, so index 3000 is the last.
    for (int i = 0; i < 3000; ++i)
        documents << QStringList{QString::number(i), QString(i % 7 * 97, QLatin1Char('a' + i % 26))};
    documents.insert(1500, {QStringLiteral("big"), QString(3 * 1024 * 1024 + 17, QLatin1Char('z'))});
    const QString fileName = writeCorpus("big.xml", {QStringLiteral("N"), QStringLiteral("T")}, documents);

    EXPECT_EQ(readSequentially(fileName), documents);

    const QByteArray bytes = readWholeFile(fileName);
    QList<qint64> scanned;
    // A plain scan for "<article>" is valid here because no value holds that text.
    for (qsizetype at = bytes.indexOf("<article>"); at >= 0; at = bytes.indexOf("<article>", at + 1))
        scanned << at;
    TXMLdocvx doc;
    ASSERT_EQ(doc.openCorpus(fileName), 0);
    ASSERT_EQ(doc.indexDocuments(), documents.size());
    for (int i = 0; i < documents.size(); ++i)
        ASSERT_EQ(doc.documentOffset(i), scanned[i]) << i;
    // The documents around the large one and the last are read by index.
    for (int i : {0, 1499, 1500, 1501, 3000}) {
        doc.readDocumentShared(i);
        EXPECT_EQ(doc.values(), documents[i]) << i;
    }
    doc.closeReader();
    doc.readDocument(1500);
    EXPECT_EQ(doc.values(), documents[1500]);
}

// A document that never closes is reported with its number and offset, and is never read past
// DocumentLimit: not by sequential reading, nor by the index, nor by random reading.
TEST_F(XmlDocTest, ADocumentThatNeverClosesIsReportedNotReadWhole)
{
    const QByteArray good = readWholeFile(writeCorpus("g.xml", {QStringLiteral("A")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}));
    // The third document opens and never closes; thirdAt is where its "<article>" starts.
    const QByteArray unclosed = good.left(good.lastIndexOf("\n</body>")) + "\n<article>\n<A>3";
    const qint64 thirdAt = unclosed.lastIndexOf("<article>");
    struct Case { const char *name; qint64 size; TXMLdocvx::Damage::Kind kind; };
    const Case cases[] = {
        {"short", unclosed.size(), TXMLdocvx::Damage::Unclosed},
        {"huge", TXMLdocvx::DocumentLimit + (4 << 20), TXMLdocvx::Damage::TooLarge},
    };
    for (const Case &c : cases) {
        const QString fileName = path("damaged.xml");
        writeWholeFile(fileName, unclosed);
        // For the short case the size is unchanged, so the file keeps its bytes.
        QFile(fileName).resize(c.size);   // the rest of a huge file reads as zero bytes

        TXMLdocvx doc;
        ASSERT_EQ(doc.openCorpus(fileName), 0);
        EXPECT_TRUE(doc.nextDocument() && doc.nextDocument()) << c.name;
        // No damage is reported while the first two documents read; number 0 means none.
        EXPECT_EQ(doc.damage().number, 0) << c.name;
        EXPECT_FALSE(doc.nextDocument()) << c.name;
        EXPECT_FALSE(doc.nextDocument()) << c.name;
        const auto expectDamage = [&](const char *path) {
            // The damage names the third document, counting from 1, and the offset of its start
            // tag.
            EXPECT_EQ(doc.damage().number, 3) << c.name << ' ' << path;
            EXPECT_EQ(doc.damage().offset, thirdAt) << c.name << ' ' << path;
            EXPECT_EQ(doc.damage().kind, c.kind) << c.name << ' ' << path;
            EXPECT_TRUE(doc.damageText().contains(QLatin1String("3"))) << c.name << ' ' << path;
        };
        expectDamage("sequential");

        EXPECT_EQ(doc.indexDocuments(), 3) << c.name;
        expectDamage("index");
        // rewind clears the damage, so each reading path must report it again on its own.
        doc.rewind();
        EXPECT_EQ(doc.damage().number, 0) << c.name;
        doc.readDocumentShared(2);
        expectDamage("shared");
        doc.rewind();
        doc.closeReader();
        doc.readDocument(0);
        EXPECT_EQ(doc.damage().number, 0) << c.name;
        doc.readDocument(2);
        expectDamage("random");
        if (c.kind == TXMLdocvx::Damage::TooLarge) {
            // A document past the limit is not read: its one value is empty.
            EXPECT_EQ(doc.values(), QStringList({QString()})) << c.name;
        }
    }
}

TEST_F(XmlDocTest, AFailedOrAbandonedWriteLeavesTheEarlierFile)
{
    TXMLdocvx doc;
    doc.addField(QStringLiteral("A"));
    // A missing folder makes createCorpus fail with an error text, and writeDocument then fails as
    // well.
    EXPECT_FALSE(doc.createCorpus(path("no/such/folder/x.xml")));
    EXPECT_FALSE(doc.errorString().isEmpty());
    EXPECT_FALSE(doc.writeDocument());

    const QString fileName = writeCorpus("keep.xml", {QStringLiteral("A")}, {{QStringLiteral("old")}});
    {
        TXMLdocvx writer;
        writer.addField(QStringLiteral("A"));
        ASSERT_TRUE(writer.createCorpus(fileName));
        writer.values()[0] = QStringLiteral("new");
        writer.writeDocument();
    }   // never closed
    EXPECT_EQ(readSequentially(fileName), QList<QStringList>({{QStringLiteral("old")}}));

    // A disk that fills up mid-way: the earlier file stays, and the reason is the system's.
    {
        // 2000 documents of 100 characters exceed the 20000 given to ScopedFileSizeLimit, so
        // writing fails before the end.
        ScopedFileSizeLimit fullDisk(20000);
        TXMLdocvx writer;
        writer.addField(QStringLiteral("A"));
        ASSERT_TRUE(writer.createCorpus(fileName));
        for (int i = 0; i < 2000; ++i) {
            writer.values()[0] = QString(100, u'x');
            writer.writeDocument();
        }
        EXPECT_FALSE(writer.closeCorpus());
        // The error text is the system's message for EFBIG, given by strerror.
        EXPECT_EQ(writer.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    EXPECT_EQ(readSequentially(fileName), QList<QStringList>({{QStringLiteral("old")}}));
}

} // namespace
