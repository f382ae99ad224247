// The PDF converter window on the offscreen platform: its run gives the corpus the engine
// gives for the same files and choices, lists the files it could not read, and its cancel
// button, pressed during a run, leaves a valid corpus of the files done.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/ui/progrespanel.h"
#include "corpus/pdfconvert.h"
#include "corpus/ui/formpdf2xml.h"
#include "app/ui/tests/windowtestsupport.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Each test gets its own user folder holding a project named "essai", with translation table 0
// loaded.
class FormPDF2XMLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadTranslations(0);
        project = makeProject(userDir.path() + QStringLiteral("essai"));
    }

    // The fixture `fixture` copied into the project's sources as `name`.
    QString pdfSource(const char *fixture, const QString &name)
    {
        const QString target = project.folderCorpusSource + name;
        // The target path is returned even when the copy fails; the failure is recorded by the
        // expectation only.
        EXPECT_TRUE(QFile::copy(fixturesFolder() + QStringLiteral("sources/") + QLatin1String(fixture), target));
        return target;
    }

    ScopedUserDir userDir;
    TProjet project;
};

TEST_F(FormPDF2XMLTest, RunWritesTheEngineCorpusAndListsUnreadableFiles)
{
    // Three copies: "deux.pdf" comes from the protected fixture, which the run is expected to list
    // as unreadable, leaving two documents.
    const QStringList files = {pdfSource("report.pdf", QStringLiteral("un.pdf")), pdfSource("protected.pdf", QStringLiteral("deux.pdf")),
                               pdfSource("report.pdf", QStringLiteral("trois.pdf"))};
    TFormPDF2XML window;
    QStringList written;
    QObject::connect(&window, &TFormPDF2XML::corpusWritten, [&](const QString &path) { written << path; });
    // The extract button stays disabled until files are opened.
    EXPECT_FALSE(window.extractButton()->isEnabled());
    window.openPdfFiles(project, files);
    EXPECT_TRUE(window.extractButton()->isEnabled());
    EXPECT_EQ(window.progress()->keys(), (QStringList{QStringLiteral("un.pdf"), QStringLiteral("deux.pdf"), QStringLiteral("trois.pdf")}));
    // One page and tagged text, the same choices as the direct engine call below ({files, path, 1,
    // true}).
    window.setPageLimit(1);
    window.setTaggedText(true);

    const PdfConversionResult result = window.extractTo(QStringLiteral("compilation"));
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.documentsWritten, 2);
    const QString output = project.folderCorpusXML + QStringLiteral("compilation.xml");
    EXPECT_EQ(written, QStringList{output});
    ASSERT_EQ(window.errorList()->count(), 1);
    EXPECT_TRUE(window.errorList()->item(0)->text().contains(QStringLiteral("deux.pdf")));
    EXPECT_EQ(window.statusText(), QStringLiteral("Opération terminée; fichier(s) créé(s) : compilation.xml et compilation.txt"));
    // After a finished run the last file is Done and the cancel button is hidden.
    EXPECT_EQ(window.progress()->state(QStringLiteral("trois.pdf")), TProgres::Done);
    EXPECT_FALSE(window.cancelButton()->isVisible());

    // The same files and choices through the engine alone, written to "moteur.xml" beside the
    // window's corpus.
    PdfConversionOptions direct{files, project.folderCorpusXML + QStringLiteral("moteur.xml"), 1, true};
    ASSERT_TRUE(::extractPdfSet(direct, silentProgress()).written);
    // Dates are removed before comparing, since the two runs write at different times.
    EXPECT_EQ(corpusWithoutDates(output), corpusWithoutDates(direct.outputPath));
    EXPECT_EQ(readWholeFile(project.folderCorpusXML + QStringLiteral("compilation.txt")),
              readWholeFile(project.folderCorpusXML + QStringLiteral("moteur.txt")));
}

// A run that reads no text says so in the window and leaves the corpus of that name alone.
TEST_F(FormPDF2XMLTest, ARunThatReadsNoTextSaysSoAndKeepsTheCorpus)
{
    const QString output = project.folderCorpusXML + QStringLiteral("compilation.xml");
    // Earlier content, checked at the end to prove a failed run does not overwrite the corpus.
    writeWholeFile(output, "earlier corpus");
    TFormPDF2XML window;
    QStringList written;
    QObject::connect(&window, &TFormPDF2XML::corpusWritten, [&](const QString &path) { written << path; });
    window.openPdfFiles(project, {pdfSource("protected.pdf", QStringLiteral("deux.pdf"))});

    EXPECT_FALSE(window.extractTo(QStringLiteral("compilation")).written);
    EXPECT_EQ(window.statusText(), QStringLiteral("Échec de la conversion : aucun texte n'a pu être extrait des fichiers PDF ; "
                                                  "le fichier compilation.xml n'a pas été écrit."));
    ASSERT_EQ(window.errorList()->count(), 1);
    EXPECT_TRUE(window.errorList()->item(0)->text().contains(QStringLiteral("deux.pdf")));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(readWholeFile(output), QByteArray("earlier corpus"));
}

TEST_F(FormPDF2XMLTest, CancelDuringTheSecondFileKeepsAValidCorpusOfTwoDocuments)
{
    QStringList files;
    for (int n = 1; n <= 5; ++n)
        files << pdfSource("report.pdf", QStringLiteral("rapport%1.pdf").arg(n));
    TFormPDF2XML window;
    window.openPdfFiles(project, files);
    // The button is pressed as a user would, through the event queue, while file 2 is read.
    bool pressed = false;
    QObject::connect(window.progress(), &TProgres::statusChanged, [&](const QString &status) {
        // The status names the file being read; the click is queued only once, at the start of
        // file 2, and runs when the conversion next lets the event queue turn.
        if (!pressed && status.startsWith(QStringLiteral("Fichier 2"))) {
            pressed = true;
            QTimer::singleShot(0, window.cancelButton(), &QPushButton::click);
        }
    });

    const PdfConversionResult result = window.extractTo(QStringLiteral("annule"));
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(result.cancelled);
    // File 2 is still completed after the click, so the corpus holds two documents.
    EXPECT_EQ(result.documentsWritten, 2);
    TXMLdocvx corpus;
    ASSERT_EQ(corpus.openCorpus(project.folderCorpusXML + QStringLiteral("annule.xml")), TXMLdocvx::OpenOk);
    ASSERT_EQ(corpus.indexDocuments(), 2);
    // Documents are read by zero-based index, so index 1 is the second document, whose Number
    // field is "2".
    corpus.readDocument(1);
    EXPECT_EQ(corpus.fieldValue(corpus.fieldIndex(QStringLiteral("Number"))), QStringLiteral("2"));
    // The third file was never started, so it stays Waiting.
    EXPECT_EQ(window.progress()->state(QStringLiteral("rapport3.pdf")), TProgres::Waiting);

    // The next run starts afresh.
    EXPECT_EQ(window.extractTo(QStringLiteral("complet")).documentsWritten, 5);
}

} // namespace
