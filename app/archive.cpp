// Project archive export and import through libzip.
#include "app/archive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>

#include <zip.h>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"

namespace {

const QString kDefinitionsFile = QStringLiteral("definitions.ini");
const QString kCommentFile = QStringLiteral("commentaire.txt");
const QString kNoteFile = QStringLiteral("note.txt");
const QString kTemporaryName = QStringLiteral("--- Nom temporaire ---");

QString zipErrorText(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

QString zipOpenErrorText(int errorCode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void reportZipProgress(zip_t *, double done, void *state)
{
    static_cast<ProgressSink *>(state)->setPosition(qRound64(done * 100.0));
}

// Adds a file of the disk as entry `entryName`, deflated. libzip reads it when the archive closes.
bool addFile(zip_t *archive, const QString &path, const QString &entryName)
{
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);   // -1: up to the end of the file
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// The description files of a project, written where the archive picks them up. The INI file
// keeps one line a value: line breaks of the comment and notes become blanks there, their
// exact text travels in the two text files.
bool stageDescription(const TProjet &project, const QString &folder)
{
    TProjet flat = project;
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    flat.commentaire.replace(lineBreaks, QStringLiteral(" "));
    flat.note.replace(lineBreaks, QStringLiteral(" "));
    QFile::remove(folder + kDefinitionsFile);
    return writeProjectDefinitions(flat, folder + kDefinitionsFile)
           && saveTextUtf8(folder + kCommentFile, project.commentaire) && saveTextUtf8(folder + kNoteFile, project.note);
}

void removeDescription(const QString &folder)
{
    for (const QString &name : {kDefinitionsFile, kCommentFile, kNoteFile})
        QFile::remove(folder + name);
}

// Copies one entry into `target` through a temporary file.
bool extractEntry(zip_t *archive, zip_uint64_t index, const QString &target, QString &error)
{
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        error = zipErrorText(archive);
        return false;
    }
    auto closeEntry = qScopeGuard([entry] { zip_fclose(entry); });
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
        if (got < 0) {
            error = QString::fromUtf8(zip_file_strerror(entry));
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// True when `path` lies inside the folder `root` once links are resolved (both exist).
bool staysInside(const QString &path, const QString &canonicalRoot)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + u'/'));
}

} // namespace

bool saveTextUtf8(const QString &fileName, const QString &text)
{
    return writeFileAtomically(fileName, text.toUtf8());
}

QString loadTextUtf8(const QString &fileName)
{
    return QString::fromUtf8(readFileBytes(fileName));
}

QString archiveFileName(const QString &chosenName)
{
    if (chosenName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".zip");
}

ArchiveExport exportProject(const TProjet &project, const QString &chosenName, ProgressSink &progress)
{
    ArchiveExport result;
    result.archivePath = archiveFileName(chosenName);
    const QString staging = userFolder();
    auto cleanUp = qScopeGuard([&staging] { removeDescription(staging); });
    if (!stageDescription(project, staging)) {
        result.error = translateFormat(QStringLiteral("Impossible d'écrire le fichier %s"), staging + kDefinitionsFile);
        return result;
    }

    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(result.archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        result.error = zipOpenErrorText(errorCode);
        return result;
    }
    bool added = addFile(archive, staging + kDefinitionsFile, kDefinitionsFile)
                 && addFile(archive, staging + kCommentFile, kCommentFile) && addFile(archive, staging + kNoteFile, kNoteFile);

    const QDir root(project.folderRoot);
    const QString archiveCanonical = QFileInfo(result.archivePath).absoluteFilePath();
    QDirIterator files(project.folderRoot, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (added && files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        // The staged description wins over stale copies at the root; an archive written
        // into the project itself is not put inside itself.
        if (relative == kDefinitionsFile || relative == kCommentFile || relative == kNoteFile
            || QFileInfo(path).absoluteFilePath() == archiveCanonical)
            continue;
        added = addFile(archive, path, relative);
    }
    if (!added) {
        result.error = zipErrorText(archive);
        zip_discard(archive);
        return result;
    }
    progress.setMaximum(100);
    zip_register_progress_callback_with_state(archive, 0.01, reportZipProgress, nullptr, &progress);
    if (zip_close(archive) != 0) {
        result.error = zipErrorText(archive);
        zip_discard(archive);
        return result;
    }
    result.ok = true;
    return result;
}

QString unsafeEntryReason(const QString &entryName)
{
    const QString name = QString(entryName).replace(u'\\', u'/');
    if (name.isEmpty())
        return translateText(QStringLiteral("nom vide"));
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return translateText(QStringLiteral("chemin absolu"));
    if (name.split(u'/').contains(QStringLiteral("..")))
        return translateText(QStringLiteral("chemin sortant du dossier de destination"));
    if (name.contains(QChar(0)))
        return translateText(QStringLiteral("nom invalide"));
    return QString();
}

bool extractArchive(const QString &archivePath, const QString &destination, ProgressSink &progress, QString &error)
{
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &errorCode);
    if (!archive) {
        error = translateFormat(QStringLiteral("Archive illisible %s : %s"), archivePath, zipOpenErrorText(errorCode));
        return false;
    }
    auto closeArchive = qScopeGuard([archive] { zip_discard(archive); });
    const zip_int64_t count = zip_get_num_entries(archive, 0);

    // Every name is checked before anything is written.
    QStringList names;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *raw = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw).replace(u'\\', u'/') : QString();
        const QString reason = unsafeEntryReason(name);
        if (!reason.isEmpty()) {
            error = translateFormat(QStringLiteral("Archive refusée : l'entrée \"%s\" n'est pas extraite (%s) ; rien n'a été écrit."),
                                    name, reason);
            return false;
        }
        names << name;
    }

    if (!QDir().mkpath(destination)) {
        error = translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), destination);
        return false;
    }
    const QString root = QFileInfo(destination).canonicalFilePath();
    progress.setMaximum(count);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString &name = names[index];
        const QString target = QDir::cleanPath(root + u'/' + name);
        const QString folder = name.endsWith(u'/') ? target : QFileInfo(target).path();
        if (!QDir().mkpath(folder)) {
            error = translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), folder);
            return false;
        }
        if (!staysInside(folder, root)) {   // a link already in the destination pointing elsewhere
            error = translateFormat(QStringLiteral("Archive refusée : l'entrée \"%s\" mène hors du dossier de destination."), name);
            return false;
        }
        if (!name.endsWith(u'/') && !extractEntry(archive, zip_uint64_t(index), target, error)) {
            error = translateFormat(QStringLiteral("Erreur d'extraction de %s : %s"), name, error);
            return false;
        }
        progress.setPosition(index + 1);
    }
    return true;
}

ArchiveImport importProject(const QString &archivePath, const QString &destination, ProgressSink &progress,
                            UserMessages &messages)
{
    ArchiveImport result;
    if (!extractArchive(archivePath, destination, progress, result.error))
        return result;

    const QString folder = withTrailingSlash(QDir::cleanPath(QDir(destination).absolutePath()));
    const TProjet description = readProjectDefinitions(folder + kDefinitionsFile);
    TProjet project;
    project.nom = description.nom.isEmpty() ? kTemporaryName : description.nom;
    project.langue = description.langue.isEmpty() ? QStringLiteral("fr") : description.langue;
    project.commentaire = loadTextUtf8(folder + kCommentFile);
    project.note = loadTextUtf8(folder + kNoteFile);
    project.setFolderRoot(folder);
    removeDescription(folder);

    if (projectNameTaken(project.nom)) {
        messages.message(UserMessages::Kind::Warning, QStringLiteral("Un projet de même nom existait déjà !"));
        const QString base = formatText(QStringLiteral("%s importé %s"),
                                        {project.nom, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)});
        // Names stay unique even for several imports within the same minute.
        project.nom = base;
        for (int n = 2; projectNameTaken(project.nom); ++n)
            project.nom = base + QStringLiteral(" (%1)").arg(n);
        result.renamed = true;
    }
    project.idp = insertProject(project);
    for (const QString &folderError : createProjectFolders(project.folderRoot))
        messages.message(UserMessages::Kind::Error, folderError);
    result.project = project;
    result.ok = true;
    return result;
}
