// Delimited and tagged conversion: documents, metadata, fields and numbering, the report, the
// preview, and the conversion around them (replacing, warnings, failures).
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/feedback.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "corpus/textconvert.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Collects what read() gets from the written corpus: the header's field names and each document's
// values in order; doc stays open so tests can still ask it for metadata.
struct Corpus
{
    // Field names as the corpus header lists them, AutoNum included when numbering was asked for.
    QStringList fields;
    QList<QStringList> documents;
    TXMLdocvx doc;
};

class TextConvertTest : public ::testing::Test
{
protected:
    // Writes the bytes into the temporary directory and returns the full path; reusing a name
    // overwrites the earlier file, which the case loops rely on.
    QString source(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + QLatin1String(name);
        writeWholeFile(path, bytes);
        return path;
    }

    // Converts with every column or tag kept under its cleaned name.
    TextConversionResult convert(const QString &sourcePath, const TextSourceOptions &options, bool numbering = false,
                                 THTMLSimpleReport *report = nullptr, ProgressSink &progress = silentProgress())
    {
        TextConversion conversion;
        conversion.sourcePath = sourcePath;
        conversion.outputPath = output();
        conversion.options = options;
        // loadTextPreview returns the entries unkept (PreviewOfADelimitedSource checks this), so
        // each one is marked kept below to convert every column or tag.
        conversion.fields = loadTextPreview(sourcePath, options).fields;
        for (TextFieldEntry &entry : conversion.fields)
            entry.kept = true;
        // With numbering on, an AutoNum field is added last and numbers the documents from 1.
        conversion.numbering = numbering;
        // report and progress pass straight through, so a test can collect the HTML report or
        // cancel by way of the progress sink.
        return writeTextCorpus(conversion, report, progress);
    }

    // One output path for every conversion of a test, so each convert replaces the corpus written
    // before it.
    QString output() const { return m_dir.path() + QStringLiteral("/out.xml"); }

    void read(Corpus &corpus)
    {
        // openCorpus returns 0 when the corpus opened; an ASSERT failure here only leaves read(),
        // so the caller goes on with an empty Corpus and its own checks then fail.
        ASSERT_EQ(corpus.doc.openCorpus(output()), 0);
        corpus.fields = corpus.doc.fields();
        // nextDocument loads the next document into values() and returns false once none is left.
        while (corpus.doc.nextDocument())
            corpus.documents << corpus.doc.values();
    }

    // QTemporaryDir removes the directory and its files when the fixture is destroyed, so each
    // test starts from an empty folder.
    QTemporaryDir m_dir;
};

// Builds a QStringList from UTF-8 literals, so expected values with accents can be written
// directly in the tests.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

TEST_F(TextConvertTest, DelimitedHeaderNamesTheColumnsAndIsNoDocument)
{
    // The header line names the columns and is not a document; the blank line is skipped, a
    // trailing tab adds no field, and a row shorter than the header gets empty values for the
    // columns it lacks.
    const QString path = source("notices.txt", "Titre\tAuteur principal\tAnnée\t\r\n"
                                               "Un\tDupont\t2001\t\r\n"
                                               "\r\n"
                                               "Deux\t\t2002\r\n"
                                               "Trois\tMartin\r\n");
    const QString reportPath = m_dir.path() + QStringLiteral("/report.html");
    // The report is written in French ("fr"), so the expected lines below are French.
    THTMLSimpleReport report(reportPath, QStringLiteral("fr"), QStringLiteral("Tavirene"));
    TextSourceOptions options;
    options.encoding = SourceEncoding::Utf8;
    const TextConversionResult result = convert(path, options, true, &report);
    report.close();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Three documents: the header and the blank line are not among them.
    EXPECT_EQ(result.documents, 3);

    Corpus corpus;
    read(corpus);
    // cleanFieldName drops the space of "Auteur principal"; AutoNum comes last because numbering
    // is on.
    EXPECT_EQ(corpus.fields, texts({"Titre", "Auteurprincipal", "Année", "AutoNum"}));
    EXPECT_EQ(corpus.documents, QList<QStringList>({texts({"Un", "Dupont", "2001", "1"}),
                                                    texts({"Deux", "", "2002", "2"}),
                                                    texts({"Trois", "Martin", "", "3"})}));
    // Both counts give 3 for a delimited source, while TaggedSourceIsConvertedWhole shows
    // Nombre_documents left empty for a tagged one.
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Compte")), QStringLiteral("3"));
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Nombre_documents")), QStringLiteral("3"));
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Format_initial")), QStringLiteral("texte délimité"));
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Encodage")), QStringLiteral("UTF8"));
    // The source path is recorded as given, without change.
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Document_source_original")), path);
    QStringList names;
    // metadata() returns name/value pairs in writing order, and this fixes that order; Date is
    // checked only for its place, not its value.
    for (const auto &item : corpus.doc.metadata())
        names << item.first;
    EXPECT_EQ(names, texts({"Application", "Document_source_original", "Nombre_documents", "Format_initial",
                            "Encodage", "Date", "Compte"}));

    const QString page = QString::fromUtf8(readWholeFile(reportPath));
    // The report lists each column both as written and as cleaned, and warns of each empty value
    // with the document's number, counted from 1 as AutoNum counts: "Deux" lacks an author,
    // "Trois" lacks a year.
    for (const char *expected : {"<p>Fichier source : ", "<li>Auteur principal</li>", "<li>Auteurprincipal</li>",
                                 "<p>Nombre_documents=3</p>", "<p>Format texte délimité</p>", "<p>Encodage UTF8</p>",
                                 "<p>AutoNum</p>", "<br />Avertissement : document n° 2 : champ vide Auteurprincipal",
                                 "<br />Avertissement : document n° 3 : champ vide Année"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(TextConvertTest, QuotedCsvFields)
{
    // Quoted fields may hold the separator, a line break and doubled quotes, which read back as
    // one quote; the quoted empty string gives an empty value.
    const QString path = source("export.csv", "id,\"Title, full\",abstract\n"
                                              "1,\"Co-word analysis, revisited\",\"Line one\nline \"\"two\"\"\"\n"
                                              "2,plain,\"\"\n");
    TextSourceOptions options;
    options.separator = u',';
    options.encoding = SourceEncoding::Utf8;
    // quotedFieldsByDefault decides from the path alone: true for this .csv file, false for the
    // .TXT path below despite its upper-case extension.
    options.quotedFields = quotedFieldsByDefault(path);
    ASSERT_TRUE(options.quotedFields);
    const TextConversionResult result = convert(path, options);
    ASSERT_TRUE(result.ok);
    Corpus corpus;
    read(corpus);
    // The comma in the quoted header "Title, full" is removed with the space when the name is
    // cleaned.
    EXPECT_EQ(corpus.fields, texts({"id", "Titlefull", "abstract"}));
    EXPECT_EQ(corpus.documents, QList<QStringList>({texts({"1", "Co-word analysis, revisited", "Line one\nline \"two\""}),
                                                    texts({"2", "plain", ""})}));
    EXPECT_FALSE(quotedFieldsByDefault(QStringLiteral("/x/notices.TXT")));
}

TEST_F(TextConvertTest, EncodingChoiceAndByteOrderMark)
{
    // Each case gives the bytes, the encoding chosen, the expected first value of the second
    // document (the third line, after the header "h" and "a") and the expected Encodage metadata;
    // a byte order mark wins over the chosen Ansi and the metadata then says UTF8.
    const struct { const char *name; QByteArray bytes; SourceEncoding chosen; const char *value; const char *encoding; } cases[] = {
        {"ansi", "h\na\ncaf\xe9\n\x80uro\n", SourceEncoding::Ansi, "café", "ANSI"},
        {"bom", "\xef\xbb\xbfh\na\ncaf\xc3\xa9\n", SourceEncoding::Ansi, "café", "UTF8"},
        {"bad utf-8", "h\na\ncaf\xe9\n", SourceEncoding::Utf8, "caf\xef\xbf\xbd", "UTF8"},
        {"ascii", "h\na\ncaf\xe9\n", SourceEncoding::Ascii, "caf\xef\xbf\xbd", "ASCII"},
    };
    for (const auto &c : cases) {
        TextSourceOptions options;
        options.encoding = c.chosen;
        // Every case rewrites enc.txt and out.xml, so the corpus read is always the one just
        // converted.
        ASSERT_TRUE(convert(source("enc.txt", c.bytes), options).ok) << c.name;
        Corpus corpus;
        read(corpus);
        // Guards the documents[1] index below, so a short corpus fails this case instead of
        // crashing.
        ASSERT_GE(corpus.documents.size(), 2) << c.name;
        EXPECT_EQ(corpus.documents[1][0], QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Encodage")), QLatin1String(c.encoding)) << c.name;
    }
}

TEST_F(TextConvertTest, TaggedSourceIsConvertedWhole)
{
    // The text before the first "*DOC*" belongs to no document and is dropped; each ##AB## value
    // runs over two lines and keeps the line break, without the final newline.
    QByteArray text = "notes before the first document\n";
    for (int i = 1; i <= 300; ++i)
        text += "*DOC*\n##TI## Title " + QByteArray::number(i) + "\n##AB## first line\nsecond line\n";
    TextSourceOptions options;
    options.structure = SourceStructure::Tagged;
    options.documentTag = QStringLiteral("*DOC*");
    options.fieldTags = texts({"##TI##", "##AB##"});
    const QString path = source("tagged.txt", text);
    // The source has 1201 lines (one before the documents, then four per document), more than
    // TextPreview::LineLimit, so the preview is cut while the conversion below still reads every
    // document.
    EXPECT_EQ(loadTextPreview(path, options).lines.size(), TextPreview::LineLimit);

    const TextConversionResult result = convert(path, options, true);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.documents, 300);
    Corpus corpus;
    read(corpus);
    // Field names are the tags with their # signs cleaned away, in the order of fieldTags.
    EXPECT_EQ(corpus.fields, texts({"TI", "AB", "AutoNum"}));
    ASSERT_EQ(corpus.documents.size(), 300);
    EXPECT_EQ(corpus.documents[299], texts({"Title 300", "first line\nsecond line", "300"}));
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Compte")), QStringLiteral("300"));
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Format_initial")), QStringLiteral("texte balisé"));
    // A tagged source leaves Nombre_documents unset, so getMetadata gives an empty string.
    EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Nombre_documents")), QString());
}

// The Cancel button stops the conversion: an earlier corpus of the same name stays as it was and
// no unfinished file is left beside it.
TEST_F(TextConvertTest, ACancelledConversionKeepsTheEarlierCorpus)
{
    // Both sources hold 3000 documents of one field each, one as a header plus lines, the other as
    // tagged blocks, so each structure is cancelled in turn.
    QByteArray delimited = "titre\n";
    QByteArray tagged;
    for (int i = 1; i <= 3000; ++i) {
        delimited += "Titre " + QByteArray::number(i) + "\n";
        tagged += "*DOC*\n##TI## Titre " + QByteArray::number(i) + "\n";
    }
    TextSourceOptions taggedOptions;
    taggedOptions.structure = SourceStructure::Tagged;
    taggedOptions.documentTag = QStringLiteral("*DOC*");
    taggedOptions.fieldTags = texts({"##TI##"});
    const struct
    {
        const char *name;
        QByteArray text;
        TextSourceOptions options;
    } cases[] = {{"delimited.txt", delimited, TextSourceOptions()}, {"tagged.txt", tagged, taggedOptions}};
    for (const auto &c : cases) {
        const QString path = source(c.name, c.text);
        // An earlier corpus with known bytes, which must come through the cancelled conversion
        // unchanged.
        writeWholeFile(output(), "earlier corpus");
        // Listed after the source and the earlier corpus are written, so any file the conversion
        // left behind would show as an extra entry.
        const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
        // StopAtFirstReport is the progress sink handed to the conversion; the checks below expect
        // the conversion to end cancelled.
        StopAtFirstReport stopper;
        const TextConversionResult result = convert(path, c.options, false, nullptr, stopper);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.cancelled) << c.name;
        // The cancellation message is matched word for word.
        EXPECT_EQ(result.error, QStringLiteral("Opération annulée")) << c.name;
        EXPECT_EQ(readWholeFile(output()), QByteArray("earlier corpus")) << c.name;
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), filesBefore) << c.name;
        // Uncancelled, the same source is converted whole.
        EXPECT_EQ(convert(path, c.options).documents, 3000) << c.name;
    }
}

TEST_F(TextConvertTest, TaggedEdgeCases)
{
    TextSourceOptions options;
    options.structure = SourceStructure::Tagged;
    // Both field tags stay the same for all cases; only documentTag changes from one case to the
    // next.
    options.fieldTags = texts({"TI:", "AB:"});
    // In "overlap", tag "aa" is found at 0 and again at 1 in "aaa", so the first document is empty
    // and the second starts with "a TI: t"; in "missing field", AB's value keeps the later "TI:
    // z", so a tag earlier in the list does not end it, and "@@ AB: only" shows a document tag
    // need not stand alone on its line.
    const struct { const char *name; const char *tag; QByteArray text; QList<QStringList> documents; const char *count; } cases[] = {
        // Without any document tag the whole text is one document, while "Compte" says 0.
        {"no tag", "@@", "TI: one\nAB: a\nTI: two\nAB: b", {texts({"one", "a\nTI: two\nAB: b"})}, "0"},
        // Missing field tags, and field tags out of order.
        {"missing field", "@@", "@@\nTI: x\n@@ AB: only\n@@\nAB: y TI: z\n", {texts({"x", ""}), texts({"", "only"}), texts({"z", "y TI: z"})}, "3"},
        // Occurrences are searched again one character after each hit.
        {"overlap", "aa", "aaa TI: t\nx\nAB: u", {texts({"", ""}), texts({"t\nx", "u"})}, "2"},
    };
    for (const auto &c : cases) {
        // options is shared by the cases, so only the document tag set here differs between them.
        options.documentTag = QString::fromUtf8(c.tag);
        ASSERT_TRUE(convert(source("t.txt", c.text), options).ok) << c.name;
        Corpus corpus;
        read(corpus);
        EXPECT_EQ(corpus.documents, c.documents) << c.name;
        // Compte counts document tags found, which is why the no-tag case says 0 though it holds
        // one document.
        EXPECT_EQ(corpus.doc.getMetadata(QStringLiteral("Compte")), QLatin1String(c.count)) << c.name;
    }
}

TEST_F(TextConvertTest, PreviewOfADelimitedSource)
{
    // The header ends with a separator, giving three columns, while each of the 600 rows has five
    // cells.
    QByteArray text = "a;b;c;\n";
    for (int i = 0; i < 600; ++i)
        text += QByteArray::number(i) + ";x;y;z;extra\n";
    TextSourceOptions options;
    options.separator = u';';
    const TextPreview preview = loadTextPreview(source("p.txt", text), options);
    EXPECT_TRUE(preview.convertible);
    EXPECT_EQ(preview.lines.size(), TextPreview::LineLimit);
    // The column count comes from the header, not from the longer rows.
    EXPECT_EQ(preview.columnCount, 3);
    // rows[0] is the header, so rows[1] is the first data row, cut to the three header columns.
    EXPECT_EQ(preview.rows[1], texts({"0", "x", "y"}));
    ASSERT_EQ(preview.fields.size(), 3);
    // Preview fields start unkept; the user chooses which to keep.
    EXPECT_FALSE(preview.fields[0].kept);

    // This header with a single row and a blank line is judged not convertible, and then the
    // preview carries no lines.
    const TextPreview tooShort = loadTextPreview(source("short.txt", "a;b\n1;2\n\n"), options);
    EXPECT_FALSE(tooShort.convertible);
    EXPECT_TRUE(tooShort.lines.isEmpty());
    // A missing file is reported through the error text rather than by an exception or crash.
    EXPECT_FALSE(loadTextPreview(m_dir.path() + QStringLiteral("/missing.txt"), options).error.isEmpty());
}

// A UTF-8 text read as ANSI or ASCII is pointed out, so the user can choose UTF8.
TEST_F(TextConvertTest, PreviewTellsAUtf8TextReadWithAnotherEncoding)
{
    // Each case prefixes these lines with a header whose second column is either plain ASCII or
    // holds non-ASCII letters as UTF-8 bytes, with or without a byte order mark, or as one byte
    // each.
    const QByteArray lines = "\nun;deux\ntrois;quatre\n";
    const struct
    {
        const char *name;
        QByteArray bytes;
        SourceEncoding encoding;
        bool pointedOut;
    } cases[] = {
        {"utf8-ansi.txt", "titre;r\xC3\xA9sum\xC3\xA9" + lines, SourceEncoding::Ansi, true},
        {"utf8-ascii.txt", "titre;r\xC3\xA9sum\xC3\xA9" + lines, SourceEncoding::Ascii, true},
        {"utf8-utf8.txt", "titre;r\xC3\xA9sum\xC3\xA9" + lines, SourceEncoding::Utf8, false},
        {"bom-ansi.txt", "\xEF\xBB\xBFtitre;r\xC3\xA9sum\xC3\xA9" + lines, SourceEncoding::Ansi, false},
        {"ansi-ansi.txt", "titre;r\xE9sum\xE9" + lines, SourceEncoding::Ansi, false},
        {"ascii-ansi.txt", "titre;resume" + lines, SourceEncoding::Ansi, false},
    };
    for (const auto &entry : cases) {
        TextSourceOptions options;
        options.separator = u';';
        options.encoding = entry.encoding;
        // looksLikeUtf8 is set only for UTF-8 bytes read as Ansi or Ascii: not when Utf8 was
        // chosen, not when a byte order mark already makes the text read as UTF-8, and not for
        // single-byte or pure ASCII text.
        EXPECT_EQ(loadTextPreview(source(entry.name, entry.bytes), options).looksLikeUtf8, entry.pointedOut) << entry.name;
    }
}

TEST_F(TextConvertTest, FieldNamesAndTags)
{
    // cleanFieldName removes spaces and each listed punctuation sign, keeping the letters of "<b>"
    // as plain text.
    EXPECT_EQ(cleanFieldName(QStringLiteral(" Nom: complet <b>/\"#*;=?\\|")), QStringLiteral("Nomcompletb"));
    // Commas, parentheses and line breaks would break the field list of the corpus header.
    EXPECT_EQ(cleanFieldName(QStringLiteral("Title (full),\nv2")), QStringLiteral("Titlefullv2"));
    // Names the corpus could not hold: empty, or the document's own tag.
    const QList<TextFieldEntry> entries = fieldEntriesFor({QStringLiteral("::"), QStringLiteral("article"), QStringLiteral("Articles")});
    // A name that cleans to nothing becomes Colonne plus its 1-based column number; one equal to
    // the document element "article" gets an underscore, while "Articles" differs and stays.
    EXPECT_EQ(entries[0].outputName, QStringLiteral("Colonne1"));
    EXPECT_EQ(entries[1].outputName, QStringLiteral("article_"));
    EXPECT_EQ(entries[2].outputName, QStringLiteral("Articles"));

    TextFieldEntry entry{QStringLiteral("Titre"), QStringLiteral("Titre"), false};
    // renameFieldEntry refuses a name that cleans to "article" or to nothing, and leaves the entry
    // as it was.
    EXPECT_FALSE(renameFieldEntry(entry, QStringLiteral("article")));
    EXPECT_FALSE(renameFieldEntry(entry, QStringLiteral("a ::")));
    EXPECT_EQ(entry.outputName, QStringLiteral("Titre"));
    // Accepted, but it cleans back to the current output name, so kept stays false; only the new
    // name below marks the entry kept.
    EXPECT_TRUE(renameFieldEntry(entry, QStringLiteral("Ti tre")));
    EXPECT_FALSE(entry.kept);   // the same name once cleaned
    EXPECT_TRUE(renameFieldEntry(entry, QStringLiteral("Titre court")));
    EXPECT_TRUE(entry.kept);
    EXPECT_EQ(entry.outputName, QStringLiteral("Titrecourt"));

    TextSourceOptions options;
    QList<TextFieldEntry> fields;
    // addFieldTag appends the tag to options and an entry named after the cleaned tag; a tag
    // already present is refused.
    EXPECT_TRUE(addFieldTag(options, fields, QStringLiteral("##TI##")));
    EXPECT_TRUE(addFieldTag(options, fields, QStringLiteral("##AB##")));
    EXPECT_FALSE(addFieldTag(options, fields, QStringLiteral("##TI##")));
    fields[1].kept = true;
    // Removing the first tag leaves one entry, AB, which comes back unkept though it had been
    // marked kept.
    removeFieldTag(options, fields, 0);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].outputName, QStringLiteral("AB"));
    EXPECT_FALSE(fields[0].kept);
}

TEST_F(TextConvertTest, ConversionAsksWarnsAndReports)
{
    TProjet project;
    // setFolderRoot fills folderCorpusXML and folderLog, which the test creates before converting.
    project.setFolderRoot(m_dir.path() + QStringLiteral("/projet"));
    QDir().mkpath(project.folderCorpusXML);
    QDir().mkpath(project.folderLog);
    // A blank answer gives no output path; otherwise the answer plus ".xml" in the corpus folder.
    EXPECT_EQ(outputPathForAnswer(project, QStringLiteral("  ")), QString());
    EXPECT_EQ(outputPathForAnswer(project, QStringLiteral("articles")), project.folderCorpusXML + QStringLiteral("articles.xml"));
    // Only the last extension is replaced, so "notices.v2.csv" keeps its ".v2".
    EXPECT_EQ(proposedOutputName(QStringLiteral("/a/b/notices.v2.csv")), QStringLiteral("notices.v2.xml"));

    TextConversion conversion;
    // A header, a blank line and one row give exactly one document.
    conversion.sourcePath = source("one.txt", "h\n\nonly\n");
    conversion.outputPath = outputPathForAnswer(project, QStringLiteral("one"));
    conversion.fields = {{QStringLiteral("h"), QStringLiteral("h"), true}};
    RecordedMessages messages;
    // convertTextSource returns the number of documents written, or -1 when it stops; here it also
    // posts the count message and the single-document warning, and writes the logbook in
    // folderLog.
    EXPECT_EQ(convertTextSource(project, conversion, silentProgress(), messages), 1);
    EXPECT_EQ(messages.texts, texts({"1 documents traités. Seuls les premiers sont affichés ici.",
                                        "Attention, il y a un seul document résultant ! Vous ne pourrez pas utiliser le module Tavirene Process."}));
    EXPECT_TRUE(readWholeFile(project.folderLog + QStringLiteral("logbook-preformat.html")).contains("<h1>Tavirene</h1>"));

    // An existing file is replaced only when the user agrees.
    const QByteArray before = readWholeFile(conversion.outputPath);
    conversion.sourcePath = source("two.txt", "h\na\nb\n");
    messages.answer = false;
    // The output exists, so the user is asked once; the refusal gives -1 and writes nothing.
    EXPECT_EQ(convertTextSource(project, conversion, silentProgress(), messages), -1);
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(readWholeFile(conversion.outputPath), before);
    messages.answer = true;
    messages.texts.clear();
    EXPECT_EQ(convertTextSource(project, conversion, silentProgress(), messages), 2);
    // Two documents give the "very few documents" warning as the last message.
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Attention, il y a très peu de documents résultants !"));

    // An output that cannot be created stops with the system's message and no document.
    conversion.outputPath = m_dir.path() + QStringLiteral("/no/such/folder/x.xml");
    messages.texts.clear();
    // The output folder does not exist: the result is -1 and the error message names the file.
    EXPECT_EQ(convertTextSource(project, conversion, silentProgress(), messages), -1);
    ASSERT_EQ(messages.kinds.last(), UserMessages::Kind::Error);
    EXPECT_TRUE(messages.texts.last().contains(QLatin1String("x.xml")));
}

// Sources selected together are converted with the choices made on the first one: each gets
// its own corpus, the columns matched by name, and one report and one message cover them all.
TEST_F(TextConvertTest, SeveralSourcesShareTheChoicesOfTheFirst)
{
    ScopedUserDir userDir;
    TProjet project;
    project.setFolderRoot(m_dir.path() + QStringLiteral("/projet"));
    ASSERT_TRUE(createProjectFolders(project.folderRoot).isEmpty());

    // The model is prepared as in the dialog: the fields of p1.tsv, "titre" renamed to "text"
    // (which marks it kept) and "date" kept, while "id" stays unkept.
    TextConversion model;
    model.sourcePath = source("p1.tsv", "id\ttitre\tdate\nA1\tpremier\t2015\nA2\tdeuxième\t2016\n");
    model.options.encoding = SourceEncoding::Utf8;
    model.fields = loadTextPreview(model.sourcePath, model.options).fields;
    ASSERT_TRUE(renameFieldEntry(model.fields[1], QStringLiteral("text")));   // kept as "text"
    model.fields[2].kept = true;
    // The other sources are matched to the model by column name, not position: p2.tab has its
    // columns reversed and an extra one, p3.tsv lacks "titre", and p1.txt would take the name
    // p1.xml already used by p1.tsv.
    const QStringList sources = {
        model.sourcePath,
        source("p2.tab", "date\ttitre\tid\tauteur\n2019\ttroisième\tB1\tX\n2020\tquatrième\tB2\tY\n"),   // other order
        source("p3.tsv", "id\tdate\nC1\t2021\nC2\t2022\n"),   // no "titre": cannot be converted alike
        source("p1.txt", "id\ttitre\tdate\nD1\tcinquième\t2023\nD2\tsixième\t2023\n"),   // "p1.xml" is taken
    };
    RecordedMessages messages;
    // One outcome per source, in the order of sources.
    const QList<TextSourceOutcome> outcomes = convertTextSources(project, model, sources, silentProgress(), messages);

    // The fields keep the order of each source's columns.
    const struct
    {
        const char *corpus;
        QStringList fields;
        QList<QStringList> documents;
    } expected[] = {{"p1.xml", texts({"text", "date"}), {texts({"premier", "2015"}), texts({"deuxième", "2016"})}},
                    {"p2.xml", texts({"date", "text"}), {texts({"2019", "troisième"}), texts({"2020", "quatrième"})}},
                    {nullptr, {}, {}},
                    {"p1_txt.xml", texts({"text", "date"}), {texts({"cinquième", "2023"}), texts({"sixième", "2023"})}}};
    ASSERT_EQ(outcomes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sources[i].toStdString());
        // The source that cannot be matched gets -1 and the name of the missing column as its
        // problem.
        if (!expected[i].corpus) {
            EXPECT_EQ(outcomes[i].documents, -1);
            EXPECT_EQ(outcomes[i].problem, QStringLiteral("la colonne « titre » manque"));
            continue;
        }
        ASSERT_EQ(outcomes[i].outputPath, project.folderCorpusXML + QLatin1String(expected[i].corpus));
        EXPECT_EQ(outcomes[i].documents, 2);
        TXMLdocvx corpus;
        // TXMLdocvx::OpenOk is compared the same way as the 0 used elsewhere for a successful
        // open.
        ASSERT_EQ(corpus.openCorpus(outcomes[i].outputPath), TXMLdocvx::OpenOk);
        EXPECT_EQ(corpus.fields(), expected[i].fields);
        QList<QStringList> documents;
        while (corpus.nextDocument())
            documents << corpus.values();
        EXPECT_EQ(documents, expected[i].documents);
    }

    // One logbook covers all sources, each named by its path, the failed one with its problem.
    const QString report = QString::fromUtf8(readWholeFile(project.folderLog + QStringLiteral("logbook-preformat.html")));
    for (const QString &path : sources)
        EXPECT_TRUE(report.contains(QStringLiteral("Fichier source : ") + path)) << path.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("la colonne « titre » manque")));
    // One message for the whole batch: a count, then one line per source by file name with its
    // outcome and warnings.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.kinds.first(), UserMessages::Kind::Warning);
    EXPECT_EQ(messages.texts.first(),
              QStringLiteral("3 fichiers sur 4 convertis.\n"
                             "p1.tsv : 2 documents dans p1.xml Attention, il y a très peu de documents résultants !\n"
                             "p2.tab : 2 documents dans p2.xml Attention, il y a très peu de documents résultants !\n"
                             "p3.tsv : la colonne « titre » manque\n"
                             "p1.txt : 2 documents dans p1_txt.xml Attention, il y a très peu de documents résultants !"));
}

// The reading choices of the last conversion are kept per project and come back whole.
TEST_F(TextConvertTest, ReadingChoicesAreRememberedPerProject)
{
    ScopedUserDir userDir;
    TProjet first;
    first.idp = 3;
    TProjet second;
    second.idp = 4;
    // Nothing has been remembered for this project yet, so no options come back.
    EXPECT_FALSE(rememberedTextOptions(first).has_value());

    TextSourceOptions tagged;
    tagged.structure = SourceStructure::Tagged;
    tagged.encoding = SourceEncoding::Utf8;
    tagged.separator = u';';
    tagged.documentTag = QStringLiteral("##DOC");
    // Tags with spaces and "=" check that the stored form gives them back unchanged.
    tagged.fieldTags = texts({"#TI", "#AB =x", " #AU"});
    TextSourceOptions delimited;
    delimited.encoding = SourceEncoding::Ascii;
    delimited.separator = u',';
    // Each project keeps its own options, told apart by idp, so the second call must not overwrite
    // the first.
    ASSERT_TRUE(rememberTextOptions(first, tagged));
    ASSERT_TRUE(rememberTextOptions(second, delimited));

    const struct
    {
        const TProjet &project;
        const TextSourceOptions &options;
    } cases[] = {{first, tagged}, {second, delimited}};
    for (const auto &entry : cases) {
        const std::optional<TextSourceOptions> back = rememberedTextOptions(entry.project);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->structure, entry.options.structure);
        EXPECT_EQ(back->encoding, entry.options.encoding);
        EXPECT_EQ(back->separator, entry.options.separator);
        EXPECT_EQ(back->documentTag, entry.options.documentTag);
        EXPECT_EQ(back->fieldTags, entry.options.fieldTags);
    }
}

} // namespace
