// Project archive export and import through libzip.
#include "app/archive.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>

#include "app/childprocess.h"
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

// The most an archive may unpack to, whatever the free space: a project of text corpora and
// their databases stays far below, a few megabytes of compressed zeros do not.
constexpr qint64 kMaxUnpackedBytes = qint64(16) << 30;
// Room left free on the destination's disk after the import: enough for the temporary file
// names and the folders, not so much that a small disk with room for the project refuses it.
constexpr qint64 kFreeSpaceMargin = qint64(1) << 20;

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A folder held open by descriptor. Entries are created relative to it, so a symbolic link
// in the destination, there before the import or put there during it, never leads a write
// elsewhere.
class FolderHandle
{
public:
    explicit FolderHandle(int descriptor = -1) : m_descriptor(descriptor) {}
    FolderHandle(FolderHandle &&other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    FolderHandle &operator=(FolderHandle &&other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~FolderHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int descriptor() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

// Opens the folder `components` below `root`, one component at a time, creating the missing
// ones and refusing any component that is a link or not a folder.
FolderHandle openFolderBelow(const FolderHandle &root, const QStringList &components, QString &error)
{
    FolderHandle current(::fcntl(root.descriptor(), F_DUPFD_CLOEXEC, 0));
    for (const QString &component : components) {
        const QByteArray name = QFile::encodeName(component);
        if (::mkdirat(current.descriptor(), name.constData(), 0777) != 0 && errno != EEXIST) {
            error = systemErrorText(errno);
            return FolderHandle();
        }
        FolderHandle next(::openat(current.descriptor(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            error = errno == ELOOP || errno == ENOTDIR
                        ? translateFormat(QStringLiteral("\"%s\" est un lien ou un fichier, pas un dossier"), component)
                        : systemErrorText(errno);
            return FolderHandle();
        }
        current = std::move(next);
    }
    return current;
}

// Copies one entry into the file `fileName` of `folder` through a temporary file renamed over
// it; a link of that name is replaced, never followed. Refused when the entry unpacks to
// more than its declared size.
bool extractEntry(zip_t *archive, zip_uint64_t index, zip_uint64_t declaredSize, const FolderHandle &folder,
                  const QString &fileName, QString &error)
{
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        error = zipErrorText(archive);
        return false;
    }
    auto closeEntry = qScopeGuard([entry] { zip_fclose(entry); });
    // One temporary name per target, so an import killed midway leaves at most one stray file
    // per entry and the next import of the same archive takes it over. Whatever has that name
    // is removed, never opened: a link there leads nowhere.
    const QByteArray temporaryName =
        ".tavirene-part-" + QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    ::unlinkat(folder.descriptor(), temporaryName.constData(), 0);
    const int out = ::openat(folder.descriptor(), temporaryName.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        error = systemErrorText(errno);
        return false;
    }
    auto discard = qScopeGuard([&] { ::unlinkat(folder.descriptor(), temporaryName.constData(), 0); });
    bool written = true;
    zip_uint64_t total = 0;
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
        if (got < 0) {
            error = QString::fromUtf8(zip_file_strerror(entry));
            written = false;
            break;
        }
        if (got == 0)
            break;
        total += zip_uint64_t(got);
        if (total > declaredSize) {
            error = translateText(QStringLiteral("l'entrée dépasse la taille annoncée par l'archive"));
            written = false;
            break;
        }
        if (!writeToDescriptor(out, buffer, got)) {
            error = systemErrorText(errno);
            written = false;
            break;
        }
    }
    if (written && ::fsync(out) != 0) {
        error = systemErrorText(errno);
        written = false;
    }
    if (::close(out) != 0 && written) {
        error = systemErrorText(errno);
        written = false;
    }
    if (!written)
        return false;
    if (::renameat(folder.descriptor(), temporaryName.constData(), folder.descriptor(), QFile::encodeName(fileName).constData()) != 0) {
        error = systemErrorText(errno);
        return false;
    }
    discard.dismiss();
    return true;
}

// True when the entry is stored as a symbolic link (by a Unix archiver).
bool isLinkEntry(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
           && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The free bytes of the disk that holds `path`, or of its nearest existing parent.
qint64 freeBytesFor(const QString &path)
{
    QFileInfo existing(QDir::cleanPath(QDir(path).absolutePath()));
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    return QStorageInfo(existing.absoluteFilePath()).bytesAvailable();
}

QString byteCountText(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes);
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

    // Every entry is checked before anything is written: its name, its kind and its size.
    QStringList names;
    QList<zip_uint64_t> declaredSizes;
    qint64 unpackedBytes = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *raw = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw).replace(u'\\', u'/') : QString();
        QString reason = unsafeEntryReason(name);
        if (reason.isEmpty() && isLinkEntry(archive, zip_uint64_t(index)))
            reason = translateText(QStringLiteral("lien symbolique"));
        if (!reason.isEmpty()) {
            error = translateFormat(QStringLiteral("Archive refusée : l'entrée \"%s\" n'est pas extraite (%s) ; rien n'a été écrit."),
                                    name, reason);
            return false;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            error = translateFormat(QStringLiteral("Archive illisible %s : %s"), archivePath, zipErrorText(archive));
            return false;
        }
        names << name;
        declaredSizes << stat.size;
        unpackedBytes = stat.size > zip_uint64_t(kMaxUnpackedBytes) ? kMaxUnpackedBytes + 1
                                                                      : qMin(unpackedBytes + qint64(stat.size), kMaxUnpackedBytes + 1);
    }
    if (unpackedBytes > kMaxUnpackedBytes) {
        error = translateFormat(QStringLiteral("Archive refusée : elle se décompresse en plus de %s ; rien n'a été écrit."),
                                byteCountText(kMaxUnpackedBytes));
        return false;
    }
    const qint64 freeBytes = freeBytesFor(destination);
    if (unpackedBytes + kFreeSpaceMargin > freeBytes) {
        error = translateFormat(QStringLiteral("Archive refusée : elle se décompresse en %s et le disque n'en a que %s de libres ; rien n'a été écrit."),
                                byteCountText(unpackedBytes), byteCountText(freeBytes));
        return false;
    }

    if (!QDir().mkpath(destination)) {
        error = translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), destination);
        return false;
    }
    const FolderHandle root(::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.isOpen()) {
        error = translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), destination);
        return false;
    }
    progress.setMaximum(count);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString &name = names[index];
        QStringList components = name.split(u'/', Qt::SkipEmptyParts);
        components.removeAll(QStringLiteral("."));
        const QString fileName = name.endsWith(u'/') || name.endsWith(QLatin1String("/.")) || components.isEmpty()
                                     ? QString() : components.takeLast();
        const FolderHandle folder = openFolderBelow(root, components, error);
        if (!folder.isOpen() || (!fileName.isEmpty()
                                 && !extractEntry(archive, zip_uint64_t(index), declaredSizes[index], folder, fileName, error))) {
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
    if (!confirmProjectFolder(destination, messages)) {
        result.folderHoldsProject = true;
        result.error = folderHoldsProjectMessage(destination);
        return result;
    }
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
    // A project without its folders is not registered: the import fails and says why.
    const QStringList folderErrors = createProjectFolders(project.folderRoot);
    if (!folderErrors.isEmpty()) {
        result.error = folderErrors.join(u'\n');
        return result;
    }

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
    result.project = project;
    result.ok = true;
    return result;
}
