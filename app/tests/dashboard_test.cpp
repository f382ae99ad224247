// The dashboard's engine: file lists with their masks, sizes and counts, the annotable and
// annotated tests, the corpus summary and the notes PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/dashboard.h"
#include "corpus/xmldocvx.h"
#include "tests/support/testsupport.h"

namespace {

// Writes a corpus with the given fields, metadata and documents.
void writeCorpus(const QString &path, const QStringList &fields, const QList<QPair<QString, QString>> &metadata,
                 const QList<QStringList> &documents)
{
    // Metadata and fields are declared before createCorpus writes the file. Each document's values
    // are then given in field order, one writeDocument per document.
    TXMLdocvx corpus;
    for (const auto &item : metadata)
        corpus.addMetadata(item.first, item.second);
    for (const QString &field : fields)
        corpus.addField(field);
    ASSERT_TRUE(corpus.createCorpus(path));
    for (const QStringList &document : documents) {
        corpus.values() = document;
        corpus.writeDocument();
    }
    ASSERT_TRUE(corpus.closeCorpus());
}

QStringList names(const QList<FileEntry> &entries)
{
    QStringList list;
    for (const FileEntry &entry : entries)
        list << entry.name;
    return list;
}

class Dashboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_project.idp = 7;
        m_project.nom = QStringLiteral("Cartes");
        m_project.setFolderRoot(m_dir.path());
        createProjectFolders(m_project.folderRoot);
    }
    // A file's content is only padding, so a size alone sets what the listings report.
    void touch(const QString &path, qsizetype size = 1) { writeWholeFile(path, QByteArray(size, 'x')); }

    ScopedUserDir m_user;
    QTemporaryDir m_dir;
    TProjet m_project;
};

} // namespace

TEST(DashboardSizes, KiloBytesRoundDownWithOneAtLeast)
{
    // Sizes are divided by 1024 and rounded down, with at least 1: 2047 gives 1, 2048 gives 2, and
    // 5000000000 / 1024 = 4882812.5 gives 4882812.
    const QList<QPair<qint64, QString>> cases = {{0, u"1 ko"_qs}, {1023, u"1 ko"_qs}, {1024, u"1 ko"_qs}, {2047, u"1 ko"_qs},
                                                 {2048, u"2 ko"_qs}, {5000000000LL, u"4882812 ko"_qs}};
    for (const auto &[size, text] : cases)
        EXPECT_EQ(fileSizeText(size), text) << size;
}

TEST_F(Dashboard, SourceListsFollowTheirMasksInOrder)
{
    QStringList imported;
    // notes.doc matches no list, and "tsv" has no extension, so neither may be taken for a source.
    for (const char *name : {"b.txt", "A.TXT", "c.csv", "e.TAB", "d.tsv", "notes.doc", "x.xlsx", "y.xls", "z.ods", "r.pdf",
                             "tsv"}) {
        imported << m_project.folderCorpusSource + QLatin1String(name);
        touch(imported.last(), 3000);
    }
    // A folder whose name looks like a text file must not be listed.
    QDir().mkpath(m_project.folderCorpusSource + QStringLiteral("dossier.txt"));

    const QList<FileEntry> text = listTextSources(m_project);
    // Extensions match in any case. Names sort without regard to case, so A.TXT comes before
    // b.txt.
    EXPECT_EQ(names(text), QStringList({u"A.TXT"_qs, u"b.txt"_qs, u"c.csv"_qs, u"d.tsv"_qs, u"e.TAB"_qs}));
    // What an import copies but no list shows is named to the user.
    EXPECT_EQ(unlistedSourceFiles(imported),
              QStringList({m_project.folderCorpusSource + u"notes.doc"_qs, m_project.folderCorpusSource + u"tsv"_qs}));
    EXPECT_EQ(text[0].size, 3000);
    // Text sources carry no document count, marked by -1.
    EXPECT_EQ(text[0].count, -1);
    EXPECT_TRUE(text[0].timeStamp.isValid());
    // The spreadsheet list goes by mask in the order ods, xls, xlsx, not by name.
    EXPECT_EQ(names(listSpreadsheetSources(m_project)), QStringList({u"z.ods"_qs, u"y.xls"_qs, u"x.xlsx"_qs}));
    EXPECT_EQ(names(listPdfSources(m_project)), QStringList(u"r.pdf"_qs));
}

TEST_F(Dashboard, ImportedSourcesReplaceFilesOfTheSameName)
{
    touch(m_project.folderCorpusSource + QStringLiteral("a.txt"), 10);
    const QString outside = m_dir.filePath(QStringLiteral("a.txt"));
    writeWholeFile(outside, "nouveau");
    const QString missing = m_dir.filePath(QStringLiteral("absent.csv"));
    // Existing files of the same name are replaced. Only the paths that could not be imported come
    // back.
    EXPECT_EQ(importSourceFiles(m_project, {outside, missing}), QStringList(missing));
    EXPECT_EQ(readWholeFile(m_project.folderCorpusSource + QStringLiteral("a.txt")), QByteArray("nouveau"));
}

TEST_F(Dashboard, LastProjectIsRememberedUntilItIsDeleted)
{
    // With no remembered project, the name shown is "-".
    EXPECT_EQ(lastProjectName(), QStringLiteral("-"));
    m_project.idp = insertProject(m_project);
    ASSERT_TRUE(rememberWorkingProject(m_project));
    EXPECT_EQ(lastProjectName(), QStringLiteral("Cartes"));
    ASSERT_TRUE(lastWorkingProject().has_value());
    EXPECT_EQ(lastWorkingProject()->idp, m_project.idp);
    deleteProject(m_project.idp);
    // The name stays remembered after deletion, but the project can no longer be found.
    EXPECT_EQ(lastProjectName(), QStringLiteral("Cartes"));
    EXPECT_FALSE(lastWorkingProject().has_value());
}

TEST_F(Dashboard, CorporaWithCountsAndTheAnnotableAndAnnotatedLists)
{
    const QString xml = m_project.folderCorpusXML;
    // The "Compte" metadata is trusted over the real count: 5 is reported for two documents.
    writeCorpus(xml + QStringLiteral("announced.xml"), {u"Titre"_qs}, {{u"Compte"_qs, u"5"_qs}}, {{u"a"_qs}, {u"b"_qs}});
    // Written with the English interface: no "Compte", so the documents are counted.
    writeCorpus(xml + QStringLiteral("english.xml"), {u"Titre"_qs}, {{u"Count"_qs, u"9"_qs}}, {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}});
    writeCorpus(xml + QStringLiteral("indexed.xml"), {u"Titre"_qs, u"index_Titre"_qs}, {}, {{u"a"_qs, u"A;"_qs}});
    writeCorpus(xml + QStringLiteral("[plain].xml"), {u"Titre"_qs}, {}, {});
    touch(m_project.folderLexiques + u"indexed\u00D7Titre.vxdim"_qs);
    touch(m_project.folderLexiques + u"[plain]\u00D7Titre.vxdim"_qs);
    // english.vxdim has no field part, so it does not make that corpus annotable.
    touch(m_project.folderLexiques + u"english.vxdim"_qs);

    const QList<FileEntry> corpora = listXmlCorpora(m_project);
    // '[' sorts before lowercase letters, so "[plain].xml" comes first.
    EXPECT_EQ(names(corpora), QStringList({u"[plain].xml"_qs, u"announced.xml"_qs, u"english.xml"_qs, u"indexed.xml"_qs}));
    QList<int> counts;
    for (const FileEntry &entry : corpora)
        counts << entry.count;
    // The counts are 0 for an empty corpus, 5 from "Compte", 3 counted from "english" and 1
    // document in "indexed".
    EXPECT_EQ(counts, QList<int>({0, 5, 3, 1}));
    // A corpus with both an image file and an index field shows in all three lists.
    EXPECT_EQ(names(listAnnotableCorpora(m_project, corpora)), QStringList({u"[plain].xml"_qs, u"indexed.xml"_qs}));
    EXPECT_EQ(names(listAnnotatedCorpora(m_project, corpora)), QStringList(u"indexed.xml"_qs));

    writeCorpus(xml + QStringLiteral("broken.xml"), {u"Titre"_qs}, {{u"Compte"_qs, u"douze"_qs}}, {});
    // A "Compte" value that is not a number makes the whole listing throw, not just skip that
    // corpus.
    EXPECT_THROW(listXmlCorpora(m_project), ListingError);
}

TEST_F(Dashboard, ViewerDataSetsCountTheirPeriodsInARow)
{
    // Only the "[Jeu Tavirene Viewer]" section is read. Keys 1 and 2 follow in a row and the
    // missing 3 ends the run, so the 4 there is not counted; the count is 2.
    writeWholeFile(m_project.folderClustering + QStringLiteral("VXV_Titre.tavviewer"),
                   "[Jeu Tavirene Viewer]\r\n1=a\u00D7Titre\r\n2=b\u00D7Titre\r\n4=d\u00D7Titre\r\n[Autre]\r\n3=x\r\n");
    touch(m_project.folderClustering + QStringLiteral("noeuds.csv"));
    const QList<FileEntry> sets = listViewerDataSets(m_project);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].count, 2);
    EXPECT_EQ(names(listGraphFiles(m_project)), QStringList(u"noeuds.csv"_qs));
}

TEST_F(Dashboard, CorpusSummaryCountsBlanksAndPunctuationAsWords)
{
    const QString path = m_project.folderCorpusXML + QStringLiteral("a.xml");
    writeCorpus(path, {u"Titre"_qs, u"Vide"_qs}, {}, {{u"Un titre, court."_qs, QString()}, {u"Deux mots"_qs, QString()}});
    // Lines end in CRLF and the average is a whole number: 5 words over 2 documents gives 2. An
    // empty field has 0 everywhere.
    EXPECT_EQ(corpusSummaryText(path),
              QStringLiteral("Corpus %1\r\n2 documents\r\n"
                             "\r\nchamp Titre : total 5 mots, moyenne 2 mots par document, min 1 mots, max 4 mots"
                             "\r\nchamp Vide : total 0 mots, moyenne 0 mots par document, min 0 mots, max 0 mots")
                  .arg(path));
    const QString empty = m_project.folderCorpusXML + QStringLiteral("empty.xml");
    writeCorpus(empty, {u"Titre"_qs}, {}, {});
    EXPECT_TRUE(corpusSummaryText(empty).endsWith(
        QLatin1String("0 documents\r\n\r\nchamp Titre : total 0 mots, moyenne 0 mots par document, min 0 mots, max 0 mots")));
    // A corpus that cannot be read gives an empty summary.
    EXPECT_TRUE(corpusSummaryText(m_project.folderCorpusXML + QStringLiteral("missing.xml")).isEmpty());
}

TEST_F(Dashboard, NotesPdfIsOneA4PageWithTitleDateAndNotesInPlace)
{
    m_project.note = QStringLiteral("Première ligne des notes\nseconde ligne");
    QString error;
    // The engine test program has no graphical application: the writer says so instead of aborting.
    EXPECT_TRUE(writeNotesPdf(m_project, error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // A child process becomes a graphical application (offscreen) and writes the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QCoreApplication::instance()->~QCoreApplication();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char name[] = "notes";
        char *argv[] = {name, nullptr};
        QGuiApplication gui(argc, argv);
        QString childError;
        _exit(writeNotesPdf(m_project, childError).isEmpty() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The file name carries the project id set in SetUp, 7.
    const QString path = m_project.folderRoot + QStringLiteral("Notes projet 7.pdf");
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 1);
    EXPECT_EQ(pdf->info_key("Title").to_latin1(), "Tavirene");
    EXPECT_NE(pdf->metadata().to_latin1().find("Tavirene - Preformat"), std::string::npos);
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    // A PDF has 72 points per inch and an inch is 25.4 mm, so A4 is about 595 by 842 points.
    const double pointsPerMm = 72.0 / 25.4;
    EXPECT_NEAR(page->page_rect().width(), 210 * pointsPerMm, 1.0);
    EXPECT_NEAR(page->page_rect().height(), 297 * pointsPerMm, 1.0);
    bool sawTitle = false, sawNotes = false;
    for (const poppler::text_box &box : page->text_list()) {
        const poppler::byte_array utf8 = box.text().to_utf8();
        const QString word = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const poppler::rectf where = box.bbox();
        if (word == u"Tavirene") {   // first word of the centred title, in its box 5 mm from the top
            sawTitle = true;
            // Starting more than 60 mm from the left edge shows the title is centred, not
            // left-aligned.
            EXPECT_GT(where.left(), 60 * pointsPerMm);
            EXPECT_GT(where.top(), 4 * pointsPerMm);
            EXPECT_LT(where.bottom(), 30 * pointsPerMm);
        } else if (word == u"Premi\u00E8re"_qs) {   // notes box: left 10 mm, top 30 mm
            sawNotes = true;
            EXPECT_NEAR(where.left(), 10 * pointsPerMm, 1.5);
            EXPECT_GE(where.top(), 30 * pointsPerMm - 0.5);
            EXPECT_LT(where.top(), 36 * pointsPerMm);
        }
    }
    EXPECT_TRUE(sawTitle);
    EXPECT_TRUE(sawNotes) << page->text().to_latin1();
}
