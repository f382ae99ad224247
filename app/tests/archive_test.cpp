// Project archives: export and import round trip, renaming on a name clash, archives without
// a description, and entries that would be written outside the destination.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

#include "app/archive.h"
#include "app/feedback.h"
#include "app/projet.h"
#include "tests/support/testsupport.h"

namespace {

// name -> (content, compression method) of every entry of an archive.
QMap<QString, QPair<QByteArray, int>> archiveEntries(const QString &path)
{
    // An archive that cannot be opened gives an empty map, so tests that compare keys fail instead
    // of crashing.
    QMap<QString, QPair<QByteArray, int>> entries;
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer is sized from the uncompressed size in the entry's stat, and each entry is
        // read whole in one call.
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        // The compression method is kept with the content so the export test can require deflate
        // for every entry.
        entries.insert(QString::fromUtf8(stat.name), {content, int(stat.comp_method)});
    }
    // The archive was opened read-only, so it is discarded rather than closed with a write.
    zip_discard(archive);
    return entries;
}

void writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int errorCode = 0;
    // ZIP_TRUNCATE lets a test reuse one path in a loop: each call replaces the earlier archive
    // instead of adding entries to it.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    // A failed ASSERT here leaves only writeZip. The calling test goes on with whatever file
    // exists.
    ASSERT_NE(archive, nullptr);
    for (const auto &entry : entries)
        ASSERT_GE(zip_file_add(archive, entry.first.constData(),
                               zip_source_buffer(archive, entry.second.constData(), entry.second.size(), 0), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

class ProjectArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_project.nom = QStringLiteral("Cartes");
        m_project.langue = QStringLiteral("en");
        m_project.commentaire = QStringLiteral("Corpus d'essai");
        // The note mixes a line feed, a key=value line like those in definitions.ini, a carriage
        // return and a tab. It must come back byte for byte and must not be mixed up with the
        // description.
        m_project.note = QStringLiteral("première ligne\nnom=piège\r\n\ttroisième");
        m_project.setFolderRoot(m_work.filePath(QStringLiteral("projet")));
        createProjectFolders(m_project.folderRoot);
        // The files cover nested folders, binary data with an embedded NUL, accented text and a
        // top-level name with spaces. The explicit length 19 keeps the bytes after the NUL, where
        // a literal alone would stop.
        m_files = {{QStringLiteral("CorpusXML/articles.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"},
                   {QStringLiteral("Lexiques/lexiques.db"), QByteArray("SQLite format 3\0\x01\x02", 19)},
                   {QStringLiteral("Log/logbook-preformat.html"), "<html>été</html>"},
                   {QStringLiteral("Notes projet 1.pdf"), "%PDF-1.4"}};
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            writeWholeFile(m_project.folderRoot + it.key(), it.value());
        // The project is registered so it holds a real id, which later tests delete or count.
        m_project.idp = insertProject(m_project);
    }

    QString exported()
    {
        // The destination has no extension; the next test shows the export adds ".zip".
        const ArchiveExport result = exportProject(m_project, m_work.filePath(QStringLiteral("sauvegarde")), silentProgress());
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        return result.archivePath;
    }

    ScopedUserDir m_user;
    QTemporaryDir m_work;
    TProjet m_project;
    QMap<QString, QByteArray> m_files;
};

} // namespace

TEST_F(ProjectArchive, ExportHoldsTheDescriptionAndEveryFileDeflated)
{
    const QString archive = exported();
    EXPECT_EQ(archive, m_work.filePath(QStringLiteral("sauvegarde.zip")));
    // A name that already ends in .zip, in any case, is left as it is.
    EXPECT_EQ(archiveFileName(QStringLiteral("a.ZIP")), QStringLiteral("a.ZIP"));

    const auto entries = archiveEntries(archive);
    // QMap sorts its keys, so the three description files appear in order among the project's own
    // files.
    EXPECT_EQ(entries.keys(), QStringList({u"CorpusXML/articles.xml"_qs, u"Lexiques/lexiques.db"_qs,
                                           u"Log/logbook-preformat.html"_qs, u"Notes projet 1.pdf"_qs,
                                           u"commentaire.txt"_qs, u"definitions.ini"_qs, u"note.txt"_qs}));
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        EXPECT_EQ(entries.value(it.key()).first, it.value()) << it.key().toStdString();
    for (const auto &entry : entries)
        EXPECT_EQ(entry.second, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries.value(u"note.txt"_qs).first, m_project.note.toUtf8());
    EXPECT_TRUE(entries.value(u"definitions.ini"_qs).first.contains("nom=Cartes"));
    // The staged description files do not stay in the per-user folder.
    for (const char *name : {"definitions.ini", "commentaire.txt", "note.txt"})
        EXPECT_FALSE(QFile::exists(m_user.path() + QLatin1String(name))) << name;
}

TEST_F(ProjectArchive, ImportingTwiceGivesTwoProjectsTheSecondRenamed)
{
    const QString archive = exported();
    // Removing the original means the first import meets no name clash.
    deleteProject(m_project.idp);

    RecordedMessages messages;
    const QString first = m_work.filePath(QStringLiteral("copie1"));
    const ArchiveImport imported = importProject(archive, first, silentProgress(), messages);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_FALSE(imported.renamed);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(imported.project.nom, m_project.nom);
    EXPECT_EQ(imported.project.langue, QStringLiteral("en"));
    EXPECT_EQ(imported.project.commentaire, m_project.commentaire);
    EXPECT_EQ(imported.project.note, m_project.note);
    // The imported folder root ends in a slash, so file names can be appended to it directly.
    EXPECT_EQ(imported.project.folderRoot, first + u'/');
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        EXPECT_EQ(readWholeFile(imported.project.folderRoot + it.key()), it.value()) << it.key().toStdString();
    // The description files are read into the project and do not remain in its folder.
    for (const char *name : {"definitions.ini", "commentaire.txt", "note.txt"})
        EXPECT_FALSE(QFile::exists(imported.project.folderRoot + QLatin1String(name))) << name;
    EXPECT_TRUE(QFileInfo(imported.project.folderClustering).isDir());

    // The second import of the same archive clashes with the first import's name, so it is renamed
    // and the user is told once.
    const ArchiveImport again = importProject(archive, m_work.filePath(QStringLiteral("copie2")), silentProgress(), messages);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_TRUE(again.renamed);
    EXPECT_EQ(messages.texts, QStringList(u"Un projet de même nom existait déjà !"_qs));
    EXPECT_TRUE(again.project.nom.startsWith(QStringLiteral("Cartes importé ")));
    const QList<TProjet> projects = listProjects();
    // Exactly two projects are expected: the fixture's project was deleted, leaving the two
    // imports.
    ASSERT_EQ(projects.size(), 2);
    EXPECT_NE(projects[0].nom, projects[1].nom);
}

TEST_F(ProjectArchive, ArchiveWithoutDescriptionImportsUnderTheTemporaryName)
{
    const QString archive = m_work.filePath(QStringLiteral("nu.zip"));
    writeZip(archive, {{"CorpusSource/a.txt", "a\tb\n"}});
    RecordedMessages messages;
    const ArchiveImport imported = importProject(archive, m_work.filePath(QStringLiteral("nu")), silentProgress(), messages);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    // With no definitions.ini, the import falls back to a temporary name and the language "fr".
    EXPECT_EQ(imported.project.nom, QStringLiteral("--- Nom temporaire ---"));
    EXPECT_EQ(imported.project.langue, QStringLiteral("fr"));
    EXPECT_TRUE(imported.project.commentaire.isEmpty());
    EXPECT_TRUE(imported.project.note.isEmpty());
    EXPECT_EQ(readWholeFile(imported.project.folderCorpusSource + QStringLiteral("a.txt")), QByteArray("a\tb\n"));

    // The file starts with a ZIP local-header signature but is not an archive, so opening it must
    // fail with a message.
    writeWholeFile(m_work.filePath(QStringLiteral("faux.zip")), "PK\x03\x04 not really");
    const ArchiveImport broken = importProject(m_work.filePath(QStringLiteral("faux.zip")), m_work.filePath(QStringLiteral("x")),
                                               silentProgress(), messages);
    EXPECT_FALSE(broken.ok);
    EXPECT_FALSE(broken.error.isEmpty());
    // The failed import registers nothing.
    EXPECT_EQ(listProjects().size(), 2);   // the fixture's project and the temporary one
}

TEST_F(ProjectArchive, EntriesLeavingTheDestinationAreRefusedAndNothingIsWritten)
{
    const QString outside = m_work.filePath(QStringLiteral("dehors"));
    QDir().mkpath(outside);
    // These names escape in different ways: a leading climb, a climb after a folder, a backslash
    // climb, an absolute path, a drive letter and a deep climb.
    const QByteArray names[] = {"../evil.txt", "Log/../../evil.txt", "..\\evil.txt", "/tmp/evil-absolute.txt",
                                "C:/evil.txt", "a/b/../../../evil.txt"};
    for (const QByteArray &name : names) {
        const QString archive = m_work.filePath(QStringLiteral("piege.zip"));
        writeZip(archive, {{"ok.txt", "fine"}, {name, "evil"}});
        const QString destination = m_work.filePath(QStringLiteral("dest/inner"));
        QString error;
        EXPECT_FALSE(extractArchive(archive, destination, silentProgress(), error)) << name.constData();
        // The error names the entry, with backslashes shown as slashes.
        EXPECT_TRUE(error.contains(QString::fromUtf8(name).replace(u'\\', u'/'))) << error.toStdString();
        // ok.txt comes before the bad entry, yet it is not written either, so every name is
        // checked before any extraction starts.
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral("/ok.txt")));
        EXPECT_TRUE(QDir(m_work.filePath(QStringLiteral("dest"))).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFile::exists(m_work.filePath(QStringLiteral("evil.txt"))));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil-absolute.txt")));

    // A link already inside the destination does not lead the extraction elsewhere.
    const QString destination = m_work.filePath(QStringLiteral("lien"));
    QDir().mkpath(destination);
    // Log is a link to a folder outside, so writing Log/evil.txt through it would land outside the
    // destination.
    ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/Log")));
    const QString archive = m_work.filePath(QStringLiteral("lien.zip"));
    writeZip(archive, {{"Log/evil.txt", "evil"}});
    QString error;
    EXPECT_FALSE(extractArchive(archive, destination, silentProgress(), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
}

TEST_F(ProjectArchive, LinksInTheDestinationAreReplacedNeverFollowedAndLinkEntriesRefused)
{
    // A file link already in the destination: the entry of that name replaces the link.
    const QString victim = m_work.filePath(QStringLiteral("precieux.txt"));
    writeWholeFile(victim, "precious");
    const QString destination = m_work.filePath(QStringLiteral("cible"));
    QDir().mkpath(destination + QStringLiteral("/Log"));
    // The link Log/evil.txt points at a file outside the destination, and an entry of the same
    // name is about to be extracted.
    ASSERT_TRUE(QFile::link(victim, destination + QStringLiteral("/Log/evil.txt")));
    const QString archive = m_work.filePath(QStringLiteral("lien-fichier.zip"));
    writeZip(archive, {{"Log/evil.txt", "evil"}});
    QString error;
    // Extraction succeeds, but the link is replaced by a regular file instead of being written
    // through.
    EXPECT_TRUE(extractArchive(archive, destination, silentProgress(), error)) << error.toStdString();
    EXPECT_EQ(readWholeFile(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(destination + QStringLiteral("/Log/evil.txt")).isSymLink());
    EXPECT_EQ(readWholeFile(destination + QStringLiteral("/Log/evil.txt")), QByteArray("evil"));
    // Hidden and System are included so a leftover temporary dot-file would also show up.
    EXPECT_EQ(QDir(destination + QStringLiteral("/Log")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList(u"evil.txt"_qs));   // no temporary file left beside it

    // An entry stored as a symbolic link is refused before anything is written.
    const QString linkArchive = m_work.filePath(QStringLiteral("entree-lien.zip"));
    writeZip(linkArchive, {{"ok.txt", "fine"}, {"Log/link", "/etc/passwd"}});
    {
        int errorCode = 0;
        zip_t *zip = zip_open(QFile::encodeName(linkArchive).constData(), 0, &errorCode);
        ASSERT_NE(zip, nullptr);
        // Entry 1 is "Log/link". A Unix mode in the high 16 bits of the external attributes with
        // S_IFLNK set marks it as a symbolic link, and its content becomes the link target.
        ASSERT_EQ(zip_file_set_external_attributes(zip, 1, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    const QString linkDestination = m_work.filePath(QStringLiteral("cible-lien"));
    EXPECT_FALSE(extractArchive(linkArchive, linkDestination, silentProgress(), error));
    EXPECT_TRUE(error.contains(QLatin1String("Log/link"))) << error.toStdString();
    // ok.txt comes first but is not written, so the link entry is refused before extraction
    // begins.
    EXPECT_FALSE(QFileInfo::exists(linkDestination + QStringLiteral("/ok.txt")));
}

namespace {

// Sets the uncompressed size that every local and central header of a ZIP file declares.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // For each place the signature occurs, the four bytes at the given offset are overwritten with
    // the size, lowest byte first; size 10 gives 0A 00 00 00. The search resumes four bytes on,
    // past the signature just patched.
    const auto patch = [&zip, size](const QByteArray &signature, int offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            for (int byte = 0; byte < 4; ++byte)
                zip[at + offset + byte] = char((size >> (8 * byte)) & 0xFF);
    };
    // Offset 22 of a local header and offset 24 of a central directory header hold the
    // uncompressed size in the ZIP format.
    patch(QByteArray("PK\x03\x04"), 22);
    patch(QByteArray("PK\x01\x02"), 24);
    return zip;
}

} // namespace

TEST_F(ProjectArchive, UnpackedSizeIsBoundedByTheDeclaredSizes)
{
    const QString archive = m_work.filePath(QStringLiteral("taille.zip"));
    QList<QPair<QByteArray, QByteArray>> entries;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        entries.append({name, QByteArray(100'000, 'z')});
    writeZip(archive, entries);
    const QByteArray honest = readWholeFile(archive);
    struct Case
    {
        quint32 declaredSize;
        const char *said;
    };
    // Five entries of 4 GB each; then entries that unpack to more than the 10 bytes they declare.
    const Case cases[] = {{0xFFFFFFF0u, "16"}, {10, "taille annoncée"}};
    for (const Case &c : cases) {
        writeWholeFile(archive, withDeclaredSize(honest, c.declaredSize));
        const QString destination = m_work.filePath(QStringLiteral("taille-%1").arg(c.declaredSize));
        QString error;
        EXPECT_FALSE(extractArchive(archive, destination, silentProgress(), error)) << c.said;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
        // In both cases nothing is left in the destination, not even a hidden temporary file.
        EXPECT_TRUE(QDir(destination).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.said;
    }
}

TEST_F(ProjectArchive, ImportAsksBeforeUnpackingIntoAProjectAndFailsWithoutItsFolders)
{
    const QString archive = exported();
    const QString database = m_project.folderLexiques + QStringLiteral("lexiques.db");
    // The lexicon database is overwritten with its own text, so a later read shows whether the
    // archive replaced it.
    writeWholeFile(database, "the project's own lexicon groups");

    RecordedMessages refusing(false);
    // Importing into the folder of an existing project asks first. The refusing recorder declines,
    // so nothing is unpacked and no project is added.
    const ArchiveImport refused = importProject(archive, m_project.folderRoot, silentProgress(), refusing);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.folderHoldsProject);
    EXPECT_EQ(refusing.questions.size(), 1);
    EXPECT_EQ(readWholeFile(database), QByteArray("the project's own lexicon groups"));
    EXPECT_EQ(listProjects().size(), 1);

    RecordedMessages confirming(true);
    const ArchiveImport replaced = importProject(archive, m_project.folderRoot, silentProgress(), confirming);
    EXPECT_TRUE(replaced.ok) << replaced.error.toStdString();
    // Once confirmed, the archive's copy of the database replaces the project's own.
    EXPECT_EQ(readWholeFile(database), m_files.value(QStringLiteral("Lexiques/lexiques.db")));

    // A file where a project folder must go: the import fails and registers nothing.
    const QString blocked = m_work.filePath(QStringLiteral("bloque.zip"));
    // The archive holds a file named Clustering where the import needs a folder of that name.
    writeZip(blocked, {{"Clustering", "a file, not a folder"}});
    RecordedMessages messages;
    const ArchiveImport failed = importProject(blocked, m_work.filePath(QStringLiteral("bloque")), silentProgress(), messages);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QLatin1String("Clustering"))) << failed.error.toStdString();
    // Two projects: the fixture's and the one the confirmed import added. The failed import adds
    // none.
    EXPECT_EQ(listProjects().size(), 2);
}
