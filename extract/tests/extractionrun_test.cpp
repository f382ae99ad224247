// The extraction command on a real project folder and corpus file: what it writes, in what
// order, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "corpus/xmldocvx.h"
#include "extract/extraction.h"
#include "extract/extractionimage.h"
#include "extract/tests/terminologytesting.h"
#include "tests/support/testsupport.h"

namespace {

// Runs the extraction command on a project folder inside a temporary user folder. The corpus has
// three documents (the second one empty), and the language and stop-word lexicons are small. The
// tests read back the image file, the extras file, the candidate groups, the logbook and the
// progress events. SetUp writes the lexicons and the corpus; run() sets the working field and
// records warnings; candidateTexts() turns the stored groups into "words/count" strings. The
// failure test cancels, blocks files with folders, names an unknown field, truncates the corpus,
// caps the file size, holds the database and removes the lexicon. After each, the earlier image,
// extras and candidates must remain.
struct RecordingProgress : ProgressSink
{
    QStringList events;
    void stepStarted(const QString &key) override { events << QStringLiteral("start ") + key; }
    void stepDone(const QString &key) override { events << QStringLiteral("done ") + key; }
    void status(const QString &text) override { events << text; }
};

// The message kind is ignored; tests check only the texts, usually the last one.
struct RecordingMessages : UserMessages
{
    QStringList texts;
    void message(Kind, const QString &text) override { texts << text; }
};

class ExtractionRunTest : public ::testing::Test
{
protected:
    // The field and abstracts members are initialised before SetUp runs, so writeCorpus(abstracts)
    // sees them. The language lexicon uses CRLF lines with tab-separated columns; the stop lists
    // use LF lines.
    void SetUp() override
    {
        project.setFolderRoot(dir.path() + QStringLiteral("projet"));
        createProjectFolders(project.folderRoot);
        const QString lexicons = project.folderLexiques;
        writeWholeFile(lexicons + QStringLiteral("VX_langue.vxx"), "STOCKS\tSTOCK\tN\r\nGERENT\tGERER\tV\r\n");
        writeWholeFile(lexicons + QStringLiteral("VX_vide_1.vxx"), "LE\nLA\nDE\nDES\n");
        writeWholeFile(lexicons + QStringLiteral("VX_vide_2.vxx"), ".\n,\n");
        writeCorpus(abstracts);
    }

    // Declares the title field and the working field, then writes every text as one document whose
    // title is "titre".
    void writeCorpus(const QStringList &abstracts)
    {
        TXMLdocvx corpus;
        corpus.addField(QStringLiteral("Titre"));
        corpus.addField(field);
        ASSERT_TRUE(corpus.createCorpus(corpusFile()));
        for (const QString &text : abstracts) {
            corpus.values() = QStringList{QStringLiteral("titre"), text};
            corpus.writeDocument();
        }
        ASSERT_TRUE(corpus.closeCorpus());
    }

    QString corpusFile() const { return project.folderCorpusXML + QStringLiteral("articles.xml"); }
    // Named from the corpus base name, '×', the field name and the .vxdim suffix, the same pattern
    // imageFileName gives.
    QString imagePath() const { return project.folderLexiques + QStringLiteral("articles×Résumé.vxdim"); }

    // The settings are taken by value, and the working field is forced to the fixture's field. The
    // warning callback records each text and returns false.
    int run(TExtractionSettings settings = {})
    {
        settings.field = field;
        return runExtractionCommand(project, corpusFile(), settings, progress, messages, [&](const QString &text) {
            warnings << text;
            return false;
        });
    }

    // Reads the groups of kind 'C' for base name "articles" and formats each as its text, '/', and
    // its occurrence count, for example "GESTION STOCK/3".
    QStringList candidateTexts()
    {
        QStringList texts;
        for (const TGroupe &group : loadGroups(project.folderLexiques, u'C', QStringLiteral("articles")))
            texts << groupText(group) + u'/' + QString::number(group.occ);
        return texts;
    }

    ScopedUserDir dir;
    TProjet project;
    const QString field = QStringLiteral("Résumé");
    // The empty second document makes the run warn once and leaves that document's image empty.
    const QStringList abstracts{QStringLiteral("Le système de gestion des stocks."), QString(),
                                QStringLiteral("Ils gèrent la gestion des stocks, le système de gestion des stocks.")};
    RecordingProgress progress;
    RecordingMessages messages;
    QStringList warnings;
};

} // namespace

TEST_F(ExtractionRunTest, WritesImageExtrasCandidatesAndLogbook)
{
    TExtractionSettings settings;
    // The logbook echoes these thresholds. ILS occurs once and is below the threshold of 2 for
    // single words, so it is not among the candidates.
    settings.thresholds = {2, 2, 1, 0};
    ASSERT_EQ(run(settings), 0) << messages.texts.join(u'\n').toStdString();

    TDocumentImage image;
    ASSERT_TRUE(parseImage(readWholeFile(imagePath()), image));
    ASSERT_EQ(image.size(), 3);
    // The forms are upper-cased with accents removed. The stop words LE, DE and DES are dropped,
    // and '|' closes each segment at a full stop or comma from vide2.
    EXPECT_EQ(image[0].formes.join(u' '), QStringLiteral("SYSTEME GESTION STOCKS |"));
    // The references replace STOCKS with STOCK through the language lexicon.
    EXPECT_EQ(image[0].references.join(u' '), QStringLiteral("SYSTEME GESTION STOCK |"));
    EXPECT_TRUE(image[1].formes.isEmpty());
    // GERENT, a verb in the lexicon, does not appear, while ILS stays as a segment of its own.
    EXPECT_EQ(image[2].formes.join(u' '), QStringLiteral("ILS | GESTION STOCKS | SYSTEME GESTION STOCKS |"));
    // Read back into the shared image; a missing or cut file gives no documents.
    EXPECT_EQ(readImage(project.folderLexiques, imageFileName(QStringLiteral("articles"), field)), 3);
    // After readImage, documentImage() holds what was read; value(2) returns a default entry
    // rather than failing when the index is missing.
    EXPECT_EQ(documentImage().value(2).references, image[2].references);
    // The image says what it was made from: the working field of every document.
    TImageSource madeFrom;
    for (const QString &value : abstracts)
        madeFrom.addFieldValue(value);
    TImageReader reader;
    EXPECT_EQ(reader.open(imagePath()), 3);
    EXPECT_EQ(reader.sourceDigest(), madeFrom.digest());
    // Any document's reference forms, in any order, are those of the image read whole.
    std::vector<QByteArrayView> references;
    // The documents are read out of order to show that referenceBytes reaches any document
    // directly.
    for (int d : {2, 0, 1}) {
        reader.referenceBytes(d, references);
        QStringList texts;
        for (QByteArrayView bytes : references)
            texts << QString::fromUtf8(bytes);
        EXPECT_EQ(texts, image[d].references) << d;
    }
    EXPECT_EQ(readImage(project.folderLexiques, QStringLiteral("absent.vxdim")), 0);
    // Dropping just the final byte is enough for readImage to return no documents.
    writeWholeFile(project.folderLexiques + QStringLiteral("cut.vxdim"), readWholeFile(imagePath()).chopped(1));
    EXPECT_EQ(readImage(project.folderLexiques, QStringLiteral("cut.vxdim")), 0);
    // Checked on a thread of its own, an image lets its checked documents be waited for.
    struct Case
    {
        QString path;
        int documents;   // what open gives
        int checked;     // the documents that may be read
    };
    // Cut in its last document, before the closing record.
    writeWholeFile(project.folderLexiques + QStringLiteral("cutdocument.vxdim"), readWholeFile(imagePath()).chopped(41));
    // An open of -1 means it failed. With one byte cut, all 3 documents can still be awaited, but
    // open fails; with 41 bytes cut, only 2 can. Asking for one more than were checked returns
    // false instead of blocking.
    for (const Case &c : {Case{imagePath(), 3, 3}, Case{project.folderLexiques + QStringLiteral("cut.vxdim"), -1, 3},
                          Case{project.folderLexiques + QStringLiteral("cutdocument.vxdim"), -1, 2},
                          Case{project.folderLexiques + QStringLiteral("absent.vxdim"), -1, 0}}) {
        TImageReader checking;
        checking.startOpen(c.path);
        EXPECT_EQ(checking.awaitDocuments(c.checked), true) << c.path.toStdString();
        EXPECT_EQ(checking.awaitDocuments(c.checked + 1), false) << c.path.toStdString();
        EXPECT_EQ(checking.finishOpen(), c.documents) << c.path.toStdString();
    }
    // After the failed reads above, the shared image holds no documents.
    EXPECT_TRUE(documentImage().isEmpty());
    // Stopped, a read into an image of the caller's leaves it empty.
    TDocumentImage stopped = image;
    StopAtFirstReport stop;
    EXPECT_EQ(readImage(project.folderLexiques, imageFileName(QStringLiteral("articles"), field), stopped, stop), 0);
    EXPECT_TRUE(stopped.isEmpty());

    // Exactly one warning, for the empty second document, which the text numbers 1.
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "Le document numéroté 1 a son champ de données Résumé vide. Le processus va se poursuivre, "
                            "mais vous devez corriger cet état, susceptible de générer des erreurs dans les phases ultérieures.")});
    // The extras file starts with a UTF-8 byte order mark and lists, sorted and with CRLF lines,
    // the words met that the language lexicon lacks: GESTION, ILS, SYSTEME.
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("lex-extras.txt")),
              QByteArray("\xEF\xBB\xBFGESTION\r\nILS\r\nSYSTEME\r\n"));
    // Single words come first, then pairs, then triples. GESTION occurs 3 times (once in document
    // 0, twice in document 2), STOCK 3 times and SYSTEME twice.
    EXPECT_EQ(candidateTexts(), (QStringList{QStringLiteral("GESTION/3"), QStringLiteral("STOCK/3"),
                                             QStringLiteral("SYSTEME/2"), QStringLiteral("GESTION STOCK/3"),
                                             QStringLiteral("SYSTEME GESTION/2"), QStringLiteral("SYSTEME GESTION STOCK/2")}));

    const QString logbook = QString::fromUtf8(readWholeFile(project.folderLog + QStringLiteral("logbook-extract.html")));
    EXPECT_TRUE(logbook.contains(QStringLiteral("<p>Répertoire projet ") + project.folderCorpusXML
                                 + QStringLiteral("</p><p>Corpus ") + corpusFile() + QStringLiteral("</p>")));
    EXPECT_TRUE(logbook.contains(QStringLiteral(
        "<p>Seuils de fréquence choisis :</p><ul><li>fréquence 1 : 2</li><li>fréquence 2 : 2</li><li>fréquence 3 : 1</li>"
        "<li>fréquence 4 : 0</li></ul><p>Résultat de l'extraction :</p><ul><li>3 groupes de taille 1</li>"
        "<li>2 groupes de taille 2</li><li>1 groupes de taille 3</li><li>0 groupes de taille 4</li></ul>")));

    // Only the start and done events are kept. The img and fil steps run inside ext, after lex and
    // fmt have both finished.
    const QStringList steps = progress.events.filter(QRegularExpression(QStringLiteral("^(start|done) ")));
    EXPECT_EQ(steps, (QStringList{u"start lex"_qs, u"done lex"_qs, u"start fmt"_qs, u"done fmt"_qs, u"start ext"_qs,
                                  u"start img"_qs, u"done img"_qs, u"start fil"_qs, u"done fil"_qs, u"done ext"_qs}));
    // Status lines name the field and the current document, counted from 0.
    EXPECT_TRUE(progress.events.contains(QStringLiteral("champ \"Résumé\", document 0")));
}

TEST_F(ExtractionRunTest, AFailedRunLeavesThePreviousCandidates)
{
    // The first successful run is the baseline that every later failure must leave in place.
    ASSERT_EQ(run(), 0);
    const QStringList before = candidateTexts();
    const QByteArray imageBefore = readWholeFile(imagePath());
    // A new one-document corpus, so any overwrite of the image or candidates would show.
    writeCorpus({QStringLiteral("autre chose")});

    // The Cancel button: the previous image and candidates stay, no temporary file is left.
    {
        StopAtFirstReport stopper;
        const QStringList filesBefore = QDir(project.folderLexiques).entryList(QDir::Files);
        TExtractionSettings settings;
        settings.field = field;
        // The stopper replaces the progress sink, and the command returns kExtractionCancelled.
        // Comparing the file lists before and after shows that no temporary file remains.
        EXPECT_EQ(runExtractionCommand(project, corpusFile(), settings, stopper, messages, {}), kExtractionCancelled);
        EXPECT_EQ(messages.texts.last(), u"Opération annulée"_qs);
        EXPECT_EQ(candidateTexts(), before);
        EXPECT_EQ(readWholeFile(imagePath()), imageBefore);
        EXPECT_EQ(QDir(project.folderLexiques).entryList(QDir::Files), filesBefore);
        messages.texts.clear();
    }

    // The image cannot be written: a folder stands in the way of its temporary file's rename.
    QFile::remove(imagePath());
    // A folder at the image path makes the rename of the image's temporary file fail.
    QDir().mkpath(imagePath());
    EXPECT_NE(run(), 0);
    // The failure produces exactly one message.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(candidateTexts(), before);
    QDir(imagePath()).removeRecursively();
    writeWholeFile(imagePath(), imageBefore);

    TExtractionSettings unknownField;
    unknownField.field = QStringLiteral("Absent");
    // An unknown field name fails the run before the candidates are touched.
    EXPECT_NE(runExtractionCommand(project, corpusFile(), unknownField, progress, messages, {}), 0);
    EXPECT_EQ(candidateTexts(), before);

    // A corpus whose last document never closes is refused, the document named.
    const QByteArray sound = readWholeFile(corpusFile());
    // Cuts the corpus just before its last closing </article>.
    writeWholeFile(corpusFile(), sound.left(sound.lastIndexOf("</article>")));
    EXPECT_NE(run(), 0);
    EXPECT_TRUE(messages.texts.last().contains(QLatin1String("document 1"))) << messages.texts.last().toStdString();
    EXPECT_EQ(candidateTexts(), before);
    EXPECT_EQ(readWholeFile(imagePath()), imageBefore);
    writeWholeFile(corpusFile(), sound);

    // A full disk, or an extras list that cannot be replaced: the previous image and extras
    // stay, and the message gives the system's reason.
    const QString extrasPath = project.folderLexiques + QStringLiteral("lex-extras.txt");
    const QByteArray extrasBefore = readWholeFile(extrasPath);
    // With 400 documents the image grows past the 4096-byte limit below. The run then returns 3,
    // and the message ends with the system's text for EFBIG in parentheses.
    writeCorpus(QStringList(400, QStringLiteral("Le système de gestion des stocks de flux tendus.")));
    {
        ScopedFileSizeLimit fullDisk(4096);
        EXPECT_EQ(run(), 3);
    }
    EXPECT_TRUE(messages.texts.last().endsWith(u" (" + QString::fromLocal8Bit(std::strerror(EFBIG)) + u')'))
        << messages.texts.last().toStdString();
    QFile::remove(extrasPath);
    // A folder in place of the extras file also returns 3, and the message names the path.
    QDir().mkpath(extrasPath);
    EXPECT_EQ(run(), 3);
    EXPECT_TRUE(messages.texts.last().startsWith(u"Impossible d'écrire le fichier " + extrasPath + u" ("))
        << messages.texts.last().toStdString();
    QDir(extrasPath).removeRecursively();
    writeWholeFile(extrasPath, extrasBefore);
    {
        // The candidates cannot be replaced (another program holds the database): the image and
        // the extras stay as they were too.
        SqliteDatabase holder(lexiconDatabasePath(project.folderLexiques));
        // The write lock held by this second connection makes replacing the candidates fail with
        // code 5; the rollback releases the lock.
        holder.exec(QStringLiteral("BEGIN IMMEDIATE;"));
        EXPECT_EQ(run(), 5);
        holder.exec(QStringLiteral("ROLLBACK;"));
    }
    EXPECT_EQ(readWholeFile(imagePath()), imageBefore);
    EXPECT_EQ(readWholeFile(extrasPath), extrasBefore);
    EXPECT_EQ(candidateTexts(), before);

    QFile::remove(project.folderLexiques + QStringLiteral("VX_langue.vxx"));
    // With the language lexicon missing, the run returns 1, shows this message and logs the error
    // in the logbook.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Impossible de lire le lexique linguistique"));
    EXPECT_TRUE(QString::fromUtf8(readWholeFile(project.folderLog + QStringLiteral("logbook-extract.html")))
                    .contains(QStringLiteral("<p>Erreur lecture lexique linguistique</p>")));
    EXPECT_EQ(candidateTexts(), before);
    EXPECT_EQ(readWholeFile(imagePath()), imageBefore);
}

// A corpus (an imported project's, say) may declare any field name: the image file still lands
// in the lexicon folder, where annotation finds it.
TEST_F(ExtractionRunTest, FieldNamesNeverLeadTheImageOutOfTheLexiconFolder)
{
    // A field name made of parent-folder steps.
    const QString hostile = QStringLiteral("../../../évasion");
    TXMLdocvx corpus;
    corpus.addField(hostile);
    ASSERT_TRUE(corpus.createCorpus(corpusFile()));
    corpus.values() = QStringList{QStringLiteral("Le système de gestion des stocks.")};
    corpus.writeDocument();
    ASSERT_TRUE(corpus.closeCorpus());
    // The folder an imported project may bring along, through which the name would climb.
    QDir().mkpath(project.folderLexiques + QStringLiteral("articles×.."));
    TExtractionSettings settings;
    settings.field = hostile;
    ASSERT_EQ(runExtractionCommand(project, corpusFile(), settings, progress, messages, {}), 0)
        << messages.texts.join(u'\n').toStdString();
    // The slashes in the field name become underscores, so the name cannot leave the lexicon
    // folder.
    EXPECT_EQ(imageFileName(QStringLiteral("articles"), hostile), QStringLiteral("articles×.._.._.._évasion.vxdim"));
    EXPECT_TRUE(QFileInfo::exists(project.folderLexiques + imageFileName(QStringLiteral("articles"), hostile)));
    // Neither the temporary folder nor the project root receives a file.
    for (const QString &outside : {dir.path(), project.folderRoot})
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList()) << outside.toStdString();
}

namespace {

// Builds 700 fixed documents. Document d has (d*7)%53 words, so document 0 is empty, and word w
// comes from index (d*31+w*w)%10. For d=1 this gives 7 words starting with indices 1, 2 and 5:
// "des stocks gèrent". "Nouvelle Zélande" brings two words at once.
QStringList generatedAbstracts()
{
    QStringList abstracts;
    const QStringList words{u"gestion"_qs, u"des"_qs, u"stocks"_qs, u"Paris"_qs, u"système"_qs, u"gèrent"_qs,
                            u"."_qs, u","_qs, u"Nouvelle Zélande"_qs, u"flux"_qs};
    for (int d = 0; d < 700; ++d) {
        QString text;
        for (int w = 0; w < (d * 7) % 53; ++w)
            text += words[(d * 31 + w * w) % words.size()] + u' ';
        abstracts << text;
    }
    return abstracts;
}

} // namespace

// The image file, the candidate rows and the extras file are the same byte for byte whatever
// the number of threads, on generated text and on the sample corpora with the shipped lexicons.
TEST_F(ExtractionRunTest, AnyNumberOfThreadsGivesTheSameOutput)
{
    TLexicalResources splitAtFullStops;
    // No language lexicon; only the full stop ends a segment.
    splitAtFullStops.vide2 = QStringList{u"."_qs};
    const struct
    {
        const char *name;
        QStringList abstracts;
        TLexicalResources resources;
    } corpora[] = {
        {"generated", generatedAbstracts(), splitAtFullStops},
        {"sample-en", sampleDescriptions(u"en"_qs), shippedResources(u"ENG"_qs)},
        {"sample-fr", sampleDescriptions(u"fr"_qs), shippedResources(u"FRA"_qs)},
    };
    for (const auto &corpus : corpora) {
        writeCorpus(corpus.abstracts);
        TExtractionRun extraction;
        extraction.corpusFile = corpusFile();
        extraction.lexiconFolder = project.folderLexiques;
        extraction.settings.field = field;
        extraction.settings.properNouns = true;
        QList<QByteArray> outputs;
        for (int threads : {1, 2, 3, 8}) {
            // The resources are copied fresh for each run because a run gathers extras into them.
            // Removing the extras file after each run means every run writes it from nothing.
            TLexicalResources resources = corpus.resources;
            extraction.threads = threads;
            ASSERT_EQ(extractTerminology(extraction, resources, silentProgress(), {}, [](const QString &) {}), 0);
            outputs << readWholeFile(imagePath()) + candidateTexts().join(u'\n').toUtf8()
                           + readWholeFile(project.folderLexiques + u"lex-extras.txt");
            QFile::remove(project.folderLexiques + u"lex-extras.txt");
        }
        for (qsizetype run = 1; run < outputs.size(); ++run)
            EXPECT_TRUE(outputs[run] == outputs[0]) << corpus.name << ", run " << run;
        // Outputs larger than 1000 bytes rule out runs that all agree only because they are empty.
        EXPECT_GT(outputs[0].size(), 1000) << corpus.name;
    }
}

TEST(ExtractionSettings, ThresholdsLiveInTheAnnotateSection)
{
    ScopedUserDir dir;
    // With no settings file, every threshold reads as 1.
    EXPECT_EQ(readExtractionThresholds(), (std::array<int, 4>{1, 1, 1, 1}));
    writeExtractionThresholds({3, 0, 2, 5});
    EXPECT_EQ(readExtractionThresholds(), (std::array<int, 4>{3, 0, 2, 5}));
    writeSettingInteger(QStringLiteral("Annotate"), QStringLiteral("vg2"), -4);
    // The value stored under key vg2 in the Annotate section is read back as 0 when it is
    // negative, here -4.
    EXPECT_EQ(readExtractionThresholds()[1], 0);
    // The fourth threshold is stored as vg4 in the ini file in the user folder.
    EXPECT_TRUE(QString::fromUtf8(readWholeFile(dir.path() + QStringLiteral("Tavirene.ini"))).contains(u"vg4=5"_qs));
}
