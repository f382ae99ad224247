// Annotation of a whole corpus: the index field, the report, the result codes and the
// replacement of the corpus file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

#include "app/htmllogbook.h"
#include "corpus/xmldocvx.h"
#include "extract/annotation.h"
#include "extract/extractionimage.h"
#include "extract/groupstore.h"
#include "extract/tests/terminologytesting.h"
#include "tests/support/testsupport.h"

namespace {

// A corpus "articles.xml" with the fields titre and resume, the image of titre, and a
// reference lexicon.
class AnnotationTest : public ::testing::Test
{
protected:
    // Rebuilds every file the tests read: the corpus, the image of titre, and the reference
    // lexicon with the report lexicon. It runs again for each failure case, so it must overwrite
    // whatever the last case left behind.
    void SetUp() override
    {
        folder = dir.path() + QLatin1Char('/');
        corpusPath = folder + u"articles.xml"_qs;
        // The third title holds markup characters, so the report's escaping is tested. The fourth
        // holds two overlapping terms.
        writeCorpus({{u"Data mining"_qs, u"r1"_qs},
                     {u"Un système de fichiers"_qs, u"r2"_qs},
                     {u"Rien <b>&"_qs, u"r3"_qs},
                     {u"Data mining et text mining"_qs, u"r4"_qs}});
        // The image holds the matching form of each title, not the corpus text: upper case, no
        // accents. The third document's image holds no lexicon term, so that document is annotated
        // by nothing.
        writeImage(u"titre"_qs, {u"DATA MINING"_qs, u"UN SYSTEME DE FICHIERS"_qs, u"RIEN"_qs,
                                 u"DATA MINING ET TEXT | MINING"_qs});
        // A report entry whose preferential is FILE SYSTEM and whose synonym is SYSTEME DE
        // FICHIERS. The second document matches the synonym and is indexed under the preferential,
        // as "FILE SYSTEM;".
        TEntreeReport fileSystem{testGroup(u"FILE SYSTEM"_qs, -1, true), {testGroup(u"SYSTEME DE FICHIERS"_qs, 0, true)}};
        saveWorkLexicons(folder, QString(),
                         {testGroup(u"DATA MINING"_qs, 2, true), testGroup(u"MINING"_qs, 3, true),
                          testGroup(u"TEXT"_qs, 1, true)},
                         {fileSystem});
        // Kept so that later checks can compare the backup, and the corpus after a failed run,
        // byte for byte with it.
        originalCorpus = readWholeFile(corpusPath);
    }

    void writeCorpus(const QList<QStringList> &documents)
    {
        TXMLdocvx corpus;
        corpus.addMetadata(u"Application"_qs, u"TavirenePreformat XML"_qs);
        corpus.addField(u"titre"_qs);
        corpus.addField(u"resume"_qs);
        // A fatal assertion in a void helper only leaves the helper. The test itself goes on.
        ASSERT_TRUE(corpus.createCorpus(corpusPath));
        for (const QStringList &values : documents) {
            // Values go in field order, titre then resume.
            corpus.values() = values;
            corpus.writeDocument();
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    // The image of `field` as extraction writes it: made from the corpus as it is now, unless
    // `sourceRecord` is false (an image written before images said what they were made from).
    void writeImage(const QString &field, const QStringList &documents, bool sourceRecord = true)
    {
        // Layout written here: an int32 document count, then for each document its token count and
        // its tokens in two passes. Tokens are cut at single spaces.
        QByteArray bytes;
        appendImageInt32(bytes, qint32(documents.size()));
        for (const QString &document : documents) {
            const QStringList tokens = document.split(QLatin1Char(' '));
            appendImageInt32(bytes, qint32(tokens.size()));
            for (int pass = 0; pass < 2; ++pass)
                for (const QString &token : tokens)
                    appendImageString(bytes, token);
        }
        // The digest is taken from the corpus as it is on disk now. So writeImage must follow
        // writeCorpus, and rewriting the corpus afterwards leaves an image whose record no longer
        // matches.
        if (sourceRecord) {
            TImageSource source;
            for (const QString &value : fieldValues(field))
                source.addFieldValue(value);
            appendImageSourceRecord(bytes, source.digest());
        }
        writeWholeFile(folder + imageFileName(u"articles"_qs, field), bytes);
    }

    // A member, so a test can put in a recording or stopping sink before calling annotate.
    ProgressSink *progress = &silentProgress();
    // By default the first offered field is chosen with no typed name, which yields index_titre.
    // The callback records the fields offered. Returning nullopt stands for the user cancelling
    // the choice.
    TAnnotationOutcome annotate(std::optional<TAnnotationFieldChoice> choice = TAnnotationFieldChoice{0, {}})
    {
        THTMLSimpleReport report(folder + u"report.html"_qs, u"fr"_qs, u"test"_qs);
        const TAnnotationOutcome outcome = annotateCorpus(
            corpusPath, folder, report, [&](const QStringList &fields) {
                offeredFields = fields;
                return choice;
            },
            *progress, messages);
        // Closed before reading, so the file holds the whole report when it is read back.
        report.close();
        reportText = QString::fromUtf8(readWholeFile(folder + u"report.html"_qs));
        return outcome;
    }

    QStringList fieldValues(const QString &field)
    {
        TXMLdocvx corpus;
        // Zero is the success value of openCorpus.
        EXPECT_EQ(corpus.openCorpus(corpusPath), 0);
        QStringList values;
        const int index = corpus.fieldIndex(field);
        while (corpus.nextDocument())
            values << corpus.fieldValue(index);
        corpus.closeReader();
        return values;
    }

    // The folder and everything in it are deleted when the test ends.
    QTemporaryDir dir;
    QString folder;
    QString corpusPath;
    QByteArray originalCorpus;
    RecordedMessages messages;
    QStringList offeredFields;
    QString reportText;
};

} // namespace

TEST_F(AnnotationTest, WritesTheIndexFieldAndKeepsThePreviousCorpus)
{
    const TAnnotationOutcome outcome = annotate();
    ASSERT_EQ(outcome.result, annotationDone);
    EXPECT_EQ(offeredFields, (QStringList{u"titre"_qs, u"resume"_qs}));
    // In document 1, MINING inside DATA MINING is not listed on its own. Document 4 also gets
    // MINING and TEXT. Each term ends with ";", and the terms are not in text order. A document
    // with no term gets an empty value.
    EXPECT_EQ(fieldValues(u"index_titre"_qs),
              (QStringList{u"DATA MINING;"_qs, u"FILE SYSTEM;"_qs, QString(), u"DATA MINING;MINING;TEXT;"_qs}));
    EXPECT_EQ(fieldValues(u"resume"_qs), (QStringList{u"r1"_qs, u"r2"_qs, u"r3"_qs, u"r4"_qs}));
    // The previous corpus survives byte for byte as ".bak", and no ".tmp" copy is left after
    // success.
    EXPECT_EQ(readWholeFile(folder + u"articles.bak"_qs), originalCorpus);
    EXPECT_FALSE(QFile::exists(folder + u"articles.tmp"_qs));
    // One document without a term (document 3) and two with a single term (documents 1 and 2).
    EXPECT_EQ(outcome.withoutTerm, 1);
    EXPECT_EQ(outcome.singleTerm, 2);

    // The error literal and the italic literal have no comma between them, so they join into one
    // expected string. The document's text must therefore come right after its error line.
    for (const char16_t *expected : {
             u"<p>Champ annotation créé: index_titre</p>",
             u"<li>2 groupes de taille 1</li><li>2 groupes de taille 2</li><li>1 groupes de taille 3</li><li>0 groupes de taille 4</li>",
             u"<p style=\"font-weight:bold;\">Annotation du champ 1 titre</p>",
             u"<p class=\"w\">ERREUR : le document 3 est annoté par 0 terme</p>"
             // The document's text is shown as text, never as markup of the page.
             u"<p style=\"margin-left:20px;font-size:8pt;font-style:italic;\">titre=Rien &lt;b&gt;&amp;</p>",
             u"<p class=\"w\">AVERTISSEMENT : document 2 est annoté par 1 seul terme : FILE SYSTEM;</p>",
         })
        EXPECT_TRUE(reportText.contains(QString::fromUtf16(expected))) << QString::fromUtf16(expected).toStdString();
    EXPECT_EQ(annotationWarningText(outcome),
              u"ATTENTION !\n\nIl y a 1 document(s) dont le champ annotation est vide\n\n"
              "Il y a 2 document(s) dont le champ annotation ne comporte qu'un seul terme"_qs);

    // Annotating again under a typed name adds a second index field; index fields are not offered.
    ASSERT_EQ(annotate(TAnnotationFieldChoice{0, u"abcd"_qs}).result, annotationDone);
    // index_titre, written by the first run, is not among the fields offered.
    EXPECT_EQ(offeredFields, (QStringList{u"titre"_qs, u"resume"_qs}));
    // Same lexicon and same image, so the typed-name field gets the same values.
    EXPECT_EQ(fieldValues(u"index_abcd"_qs), fieldValues(u"index_titre"_qs));
}

// Documents are matched by batches on several threads: every document still gets its own terms.
TEST_F(AnnotationTest, EveryDocumentGetsItsOwnTermsWhateverItsBatch)
{
    QList<QStringList> documents;
    QStringList images;
    QStringList expected;
    // 2500 documents cycling through 97 words, so the same term recurs across many batches. A
    // mixed-up batch would show as a wrong word on some line.
    for (int i = 0; i < 2500; ++i) {
        const QString word = u"W"_qs + QString::number(i % 97);
        documents << QStringList{u"Data "_qs + word, QString::number(i)};
        images << u"DATA "_qs + word.toUpper();
        expected << u"DATA "_qs + word + u";"_qs;
    }
    writeCorpus(documents);
    writeImage(u"titre"_qs, images);
    QList<TGroupe> terms;
    for (int w = 0; w < 97; ++w)
        terms << testGroup(u"DATA W"_qs + QString::number(w), 2, true);
    saveWorkLexicons(folder, QString(), terms, {});
    // A sink that keeps every status text and leaves the other reports to the base class.
    struct : ProgressSink
    {
        void status(const QString &text) override { statuses << text; }
        QStringList statuses;
    } recording;
    progress = &recording;
    ASSERT_EQ(annotate().result, annotationDone);
    EXPECT_EQ(fieldValues(u"index_titre"_qs), expected);
    // The progress names every fourth document.
    const QStringList documentStatuses = recording.statuses.filter(u"indexation XML"_qs);
    // Statuses come for documents 1, 5, 9 and so on, that is 1 + 4k. With 2500 documents k runs
    // from 0 to 624, giving 625 statuses, the last for document 1 + 4×624 = 2497.
    ASSERT_EQ(documentStatuses.size(), 625);
    EXPECT_EQ(documentStatuses.first(), u"indexation XML 1"_qs);
    EXPECT_EQ(documentStatuses.last(), u"indexation XML 2497"_qs);
}

// A run killed at any moment leaves a corpus: the corpus name is never moved away or deleted,
// only replaced by one rename. The file system's own record of the run's operations shows it.
TEST_F(AnnotationTest, TheCorpusNameAlwaysHoldsACorpus)
{
    // Non-blocking, so the read loop ends when the queued events are drained instead of waiting
    // for more.
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Records every name moved out of, or deleted from, the corpus folder during the run.
    ASSERT_GE(inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_DELETE), 0);
    ASSERT_EQ(annotate().result, annotationDone);
    QStringList leftNames;
    // Aligned so the cast to inotify_event below reads a correctly aligned header.
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = read(watcher, buffer, sizeof buffer)) > 0;)
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // Events on the watched folder itself carry no name (len is 0) and are skipped.
            if (event->len > 0)
                leftNames << QFile::decodeName(event->name);
            // Each record is a fixed header followed by len bytes of name, which may include
            // padding.
            at += sizeof(inotify_event) + event->len;
        }
    close(watcher);
    // If articles.xml were renamed away or deleted at any point, a crash then would leave no
    // corpus. Its name must appear in neither kind of event.
    EXPECT_FALSE(leftNames.contains(u"articles.xml"_qs)) << leftNames.join(u' ').toStdString();
    EXPECT_EQ(readWholeFile(folder + u"articles.bak"_qs), originalCorpus);
}

// Each case starts from a fresh fixture, makes one thing go wrong, and checks the result code, the
// last message, and that the corpus bytes are unchanged.
TEST_F(AnnotationTest, FailuresLeaveTheCorpusUntouched)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        std::optional<TAnnotationFieldChoice> choice;
        int result;
        QString message;
        bool stopAtFirstReport = false;   // the Cancel button, pressed once the documents are being annotated
    };
    // Choice 1 is resume, which has no image. The directory at articles.bak cannot be replaced by
    // a file, and its system error is EISDIR.
    const Case cases[] = {
        {"no lexicon", [&] { saveWorkLexicons(folder, QString(), {}, {}); }, TAnnotationFieldChoice{0, {}},
         annotationNoReferenceLexicon, u"Le lexique de référence n'existe pas ou bien n'est pas à jour."_qs},
        {"cancelled", [] {}, std::nullopt, annotationCancelled, u"Opération annulée"_qs},
        {"stopped while annotating", [] {}, TAnnotationFieldChoice{0, {}}, annotationCancelled, u"Opération annulée"_qs, true},
        {"image of another field", [] {}, TAnnotationFieldChoice{1, {}}, annotationImageMissing,
         u"Erreur : une image numérique est vide"_qs},
        {"damaged image", [&] { writeWholeFile(folder + imageFileName(u"articles"_qs, u"titre"_qs), "\x04\0\0\0\x01"); },
         TAnnotationFieldChoice{0, {}}, annotationImageMissing, u"Erreur : une image numérique est vide"_qs},
        // The previous backup cannot be replaced: the corpus is not either.
        {"backup in the way", [&] { QDir().mkpath(folder + u"articles.bak/x"_qs); }, TAnnotationFieldChoice{0, {}},
         annotationNotWritten, u"Erreur : le fichier "_qs + corpusPath + u" n'a pas pu être réécrit ("_qs + QString::fromLocal8Bit(std::strerror(EISDIR)) + u")"_qs},
        // An image of the corpus as it was before a change would give every document the terms
        // of another one.
        {"corpus changed since extraction, same size",
         [&] {
             // Same documents with the first two swapped: the count matches the image, but the
             // digest does not. originalCorpus is refreshed so the unchanged-corpus check compares
             // with this rewritten corpus.
             writeCorpus({{u"Un système de fichiers"_qs, u"r2"_qs}, {u"Data mining"_qs, u"r1"_qs},
                          {u"Rien <b>&"_qs, u"r3"_qs}, {u"Data mining et text mining"_qs, u"r4"_qs}});
             originalCorpus = readWholeFile(corpusPath);
         },
         TAnnotationFieldChoice{0, {}}, annotationImageStale, staleImageMessage(u"articles×titre.vxdim"_qs, u"titre"_qs)},
        {"corpus with a document more",
         [&] {
             // One document more than the image describes.
             writeCorpus({{u"Data mining"_qs, u"r1"_qs}, {u"Un système de fichiers"_qs, u"r2"_qs},
                          {u"Rien <b>&"_qs, u"r3"_qs}, {u"Data mining et text mining"_qs, u"r4"_qs}, {u"x"_qs, u"r5"_qs}});
             originalCorpus = readWholeFile(corpusPath);
         },
         TAnnotationFieldChoice{0, {}}, annotationImageStale, staleImageMessage(u"articles×titre.vxdim"_qs, u"titre"_qs)},
        // Nothing tells whether an image from an earlier version still fits the corpus.
        {"image without its source record",
         [&] { writeImage(u"titre"_qs, {u"DATA MINING"_qs, u"A"_qs, u"B"_qs, u"C"_qs}, false); },
         TAnnotationFieldChoice{0, {}}, annotationImageStale, staleImageMessage(u"articles×titre.vxdim"_qs, u"titre"_qs)},
    };
    for (const Case &c : cases) {
        // Messages accumulate across cases, so only the last one is checked.
        SetUp();
        c.prepare();
        StopAtFirstReport stopper;
        // The cast gives both branches of the conditional one pointer type.
        progress = c.stopAtFirstReport ? static_cast<ProgressSink *>(&stopper) : &silentProgress();
        EXPECT_EQ(annotate(c.choice).result, c.result) << c.name;
        EXPECT_EQ(messages.texts.last(), c.message) << c.name;
        EXPECT_EQ(readWholeFile(corpusPath), originalCorpus) << c.name;
        // Only a written copy that could not be put in place is kept, as ".tmp".
        EXPECT_EQ(QFile::remove(folder + u"articles.tmp"_qs), c.result == annotationNotWritten) << c.name;
        // Clears the directory made by the backup case, so it does not block the cases after it.
        QDir(folder + u"articles.bak"_qs).removeRecursively();
    }

    // With the corpus file gone, the run stops before any field is offered, reporting that the
    // corpus cannot be read.
    QFile::remove(corpusPath);
    EXPECT_EQ(annotate().result, annotationCorpusUnreadable);
    EXPECT_EQ(messages.texts.last(), u"Erreur: impossible de lire "_qs + corpusPath);
}

TEST(AnnotationNames, IndexFieldAndFileNames)
{
    // A name with surrounding spaces is refused.
    EXPECT_FALSE(acceptableIndexName(u" abc "_qs));
    EXPECT_TRUE(acceptableIndexName(u"abcd"_qs));
    EXPECT_EQ(indexFieldName(u"titre"_qs, u"abcd"_qs), u"index_abcd"_qs);
    // With no typed name, the index field takes the annotated field's name.
    EXPECT_EQ(indexFieldName(u"titre"_qs, QString()), u"index_titre"_qs);
    // Only the file name's extension is replaced. A dot in a folder name ("a.b") is left alone,
    // and a name without an extension simply gets one appended.
    EXPECT_EQ(withExtension(u"/p/a.b/articles.xml"_qs, u".bak"_qs), u"/p/a.b/articles.bak"_qs);
    EXPECT_EQ(withExtension(u"/p/a.b/articles"_qs, u".tmp"_qs), u"/p/a.b/articles.tmp"_qs);
}
