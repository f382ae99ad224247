/*
 * Keeps the project record and the program's four SQLite databases. The working project lives in a
 * function-local static optional, which currentProject copies out and setCurrentProject replaces.
 * databaseFileName and databaseCreationStatements describe each database, and openDatabase joins
 * them, creating missing tables at every opening. The project-table functions open projets.db anew
 * for each call. saveProject combines them for the project dialog, in this order: folder
 * confirmation, insert or update, sub-folder creation and lexicon copying; definitions.ini carries
 * a project's fields between folders through IniFile.
 */
#include "app/projet.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/inifile.h"
#include "app/vxglobal.h"

namespace {

std::optional<TProjet> &currentProjectSlot()
{
    // Created empty on first use and shared by every caller. currentProject returns a copy, so
    // editing that copy does not change the working project.
    static std::optional<TProjet> project;
    return project;
}

TProjet projectFromRow(const SqliteStatement &row)
{
    TProjet project;
    // The column indexes follow the SELECT in listProjects: idp, nom, langue, folderRoot,
    // commentaire, note.
    project.idp = row.columnInt(0);
    project.nom = row.columnText(1);
    project.langue = row.columnText(2);
    // The sub-folders are not stored in the table; they are derived again from the root.
    project.setFolderRoot(row.columnText(3));
    project.commentaire = row.columnText(4);
    project.note = row.columnText(5);
    return project;
}

const QString definitionsSection = QStringLiteral("definitions");

} // namespace

void TProjet::setFolderRoot(const QString &root)
{
    // Example: "/home/u/p" becomes "/home/u/p/", and folderLog becomes "/home/u/p/Log/". Assigning
    // folderRoot alone would leave the five derived folders stale.
    folderRoot = withTrailingSlash(root);
    folderCorpusSource = folderRoot + QStringLiteral("CorpusSource/");
    folderCorpusXML = folderRoot + QStringLiteral("CorpusXML/");
    folderLexiques = folderRoot + QStringLiteral("Lexiques/");
    folderClustering = folderRoot + QStringLiteral("Clustering/");
    folderLog = folderRoot + QStringLiteral("Log/");
}

std::optional<TProjet> currentProject()
{
    return currentProjectSlot();
}

void setCurrentProject(const std::optional<TProjet> &project)
{
    currentProjectSlot() = project;
}

QString databaseFileName(DatabaseKind kind, const TProjet &project)
{
    switch (kind) {
    case dbProjets:
        // The per-user kinds ignore `project`. The project kinds use its derived folders, which
        // are empty in a default TProjet and would give a bare file name.
        return userFolder() + QStringLiteral("projets.db");
    case dbLangues:
        return userFolder() + QStringLiteral("langues.db");
    case dbLexiques:
        return project.folderLexiques + QStringLiteral("lexiques.db");
    case dbClustering:
        return project.folderClustering + QStringLiteral("clustering.db");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QStringList databaseCreationStatements(DatabaseKind kind)
{
    switch (kind) {
    // Every CREATE uses IF NOT EXISTS because the list runs at each opening and must leave
    // existing tables and rows alone.
    case dbProjets:
        return {QStringLiteral("CREATE TABLE IF NOT EXISTS tableProjets (idp INTEGER PRIMARY KEY, langue VARCHAR(2), "
                               "nom VARCHAR(100), folderRoot VARCHAR(512), commentaire TEXT, note TEXT);")};
    case dbLangues:
        return {QStringLiteral("CREATE TABLE IF NOT EXISTS langues (controle VARCHAR(1024), fr VARCHAR(2048), en VARCHAR(2048));")};
    case dbLexiques:
        return {QStringLiteral("PRAGMA auto_vacuum = FULL;"),
                QStringLiteral("CREATE TABLE IF NOT EXISTS lexiques (idg INTEGER PRIMARY KEY, corpus VARCHAR(255), type CHAR, "
                               "taille INTEGER, mot1 VARCHAR(128), mot2 VARCHAR(128), mot3 VARCHAR(128), mot4 VARCHAR(128), "
                               "occ INTEGER, anote VARCHAR(255));")};
    case dbClustering:
        return {QStringLiteral("CREATE TABLE IF NOT EXISTS descripteurs (freq INTEGER, comp INTEGER, mot VARCHAR(127), indexation VARCHAR(127));"),
                QStringLiteral("CREATE TABLE IF NOT EXISTS cowords (nd1 INTEGER, nd2 INTEGER, eij INTEGER, comp INTEGER, "
                               "desc1 VARCHAR(127), desc2 VARCHAR(127), indexation VARCHAR(127));"),
                QStringLiteral("CREATE TABLE IF NOT EXISTS documents (cluster INTEGER, document INTEGER, indexation VARCHAR(127));"),
                QStringLiteral("CREATE TABLE IF NOT EXISTS trends (desc VARCHAR(127), quad VARCHAR(2), pm REAL, frqdic INTEGER, "
                               "fq1 INTEGER, dq1 INTEGER, pq1 REAL, fq2 INTEGER, dq2 INTEGER, pq2 REAL, "
                               "fq3 INTEGER, dq3 INTEGER, pq3 REAL, fq4 INTEGER, dq4 INTEGER, pq4 REAL, "
                               "nl1 INTEGER, indexation VARCHAR(127));")};
    }
    return {};
}

SqliteDatabase openDatabase(DatabaseKind kind, const TProjet &project)
{
    SqliteDatabase db(databaseFileName(kind, project));
    for (const QString &statement : databaseCreationStatements(kind))
        db.exec(statement);
    return db;
}

SqliteDatabase openDatabase(DatabaseKind kind)
{
    // Only the project kinds depend on the working project; the others receive an empty TProjet,
    // which databaseFileName ignores for them.
    if (kind == dbLexiques || kind == dbClustering) {
        const auto project = currentProject();
        if (!project)
            throw std::runtime_error("no working project is selected");
        return openDatabase(kind, *project);
    }
    return openDatabase(kind, TProjet{});
}

QList<TProjet> listProjects()
{
    SqliteDatabase db = openDatabase(dbProjets);
    // WHERE 1 keeps every row, and ORDER BY nom gives the order that callers see.
    SqliteStatement select = db.prepare(QStringLiteral(
        "SELECT idp, nom, langue, folderRoot, commentaire, note FROM tableProjets WHERE 1 ORDER BY nom;"));
    QList<TProjet> projects;
    while (select.step())
        projects.append(projectFromRow(select));
    return projects;
}

std::optional<TProjet> findProject(const QString &nom)
{
    // Scans the whole list, so the first match in name order is returned; the comparison is exact
    // and case-sensitive.
    for (const TProjet &project : listProjects())
        if (project.nom == nom)
            return project;
    return std::nullopt;
}

bool projectNameTaken(const QString &nom)
{
    SqliteDatabase db = openDatabase(dbProjets);
    SqliteStatement select = db.prepare(QStringLiteral("SELECT nom FROM tableProjets WHERE nom=? LIMIT 1;"));
    select.bind(1, nom);
    // A row from step() means at least one project has exactly this name.
    return select.step();
}

int insertProject(const TProjet &project)
{
    SqliteDatabase db = openDatabase(dbProjets);
    // idp is not bound: as an INTEGER PRIMARY KEY it is assigned by SQLite, and lastInsertRowId on
    // the same connection reads it back.
    SqliteStatement insert = db.prepare(QStringLiteral(
        "INSERT INTO tableProjets (nom,langue,folderRoot,commentaire,note) VALUES (?,?,?,?,?);"));
    insert.bind(1, project.nom).bind(2, project.langue).bind(3, project.folderRoot)
        .bind(4, project.commentaire).bind(5, project.note).run();
    return static_cast<int>(db.lastInsertRowId());
}

void updateProject(const TProjet &project)
{
    SqliteDatabase db = openDatabase(dbProjets);
    SqliteStatement update = db.prepare(QStringLiteral(
        "UPDATE tableProjets SET nom=?,langue=?,folderRoot=?,commentaire=?,note=? WHERE idp=?;"));
    update.bind(1, project.nom).bind(2, project.langue).bind(3, project.folderRoot)
        .bind(4, project.commentaire).bind(5, project.note).bind(6, project.idp).run();
}

void saveProjectNotes(int idp, const QString &commentaire, const QString &note)
{
    SqliteDatabase db = openDatabase(dbProjets);
    SqliteStatement update = db.prepare(QStringLiteral("UPDATE tableProjets SET commentaire=?, note=? WHERE idp=?;"));
    // Only the two texts change; the other columns keep their stored values.
    update.bind(1, commentaire.trimmed()).bind(2, note.trimmed()).bind(3, idp).run();
}

void deleteProject(int idp)
{
    SqliteDatabase db = openDatabase(dbProjets);
    SqliteStatement remove = db.prepare(QStringLiteral("DELETE FROM tableProjets WHERE idp=?;"));
    remove.bind(1, idp).run();
}

QString projectDeletedMessage(const TProjet &project)
{
    return translateFormat(QStringLiteral(u"Vous devrez supprimer manuellement le répertoire %s."), project.folderRoot);
}

QString validateProjectInput(const QString &nom, const QString &langue, const QString &folder, bool creating)
{
    // Any other language value, an empty one included, fails the first check. The name check runs
    // only once the fields pass, and not at all when editing, since the project's own row already
    // holds its name.
    const bool languageChosen = langue == QLatin1String("fr") || langue == QLatin1String("en");
    if (nom.trimmed().isEmpty() || folder.isEmpty() || !languageChosen)
        return QStringLiteral("Il faut au moins un nom, une langue et un dossier");
    if (creating && projectNameTaken(nom.trimmed()))
        return QStringLiteral(u"Ce nom de projet est déjà pris, assignez un autre nom.");
    return {};
}

bool folderHoldsProject(const QString &root)
{
    // Normalising to an absolute, clean path ending in '/' makes "/a/x/../p" and "/a/p" compare
    // equal, both here and below.
    const QString folder = withTrailingSlash(QDir::cleanPath(QDir(root).absolutePath()));
    // Any entry in one of the five sub-folders is enough, hidden and system entries included, and
    // the project table is then not opened.
    for (const char *name : {"CorpusSource", "CorpusXML", "Lexiques", "Clustering", "Log"})
        if (!QDir(folder + QLatin1String(name)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return true;
    const QList<TProjet> projects = listProjects();
    return std::any_of(projects.cbegin(), projects.cend(), [&folder](const TProjet &project) {
        return withTrailingSlash(QDir::cleanPath(QDir(project.folderRoot).absolutePath())) == folder;
    });
}

QString folderHoldsProjectMessage(const QString &root)
{
    return translateFormat(QStringLiteral(u"Le dossier %s contient déjà un projet : ses lexiques et ses bases de données seraient remplacés."),
                           QDir::toNativeSeparators(root));
}

bool confirmProjectFolder(const QString &root, UserMessages &messages)
{
    // The question is asked only for a folder that holds a project, and its default answer is no.
    return !folderHoldsProject(root)
           || messages.ask(folderHoldsProjectMessage(root) + u'\n' + translateText(QStringLiteral("Voulez-vous continuer ?")), false);
}

std::optional<TProjet> saveProject(const TProjet &input, bool creating, bool copyLexicons, UserMessages &messages)
{
    TProjet project = input;
    // Recomputes the derived folders from the given root, whatever the input record held.
    project.setFolderRoot(input.folderRoot);
    project.commentaire = input.commentaire.trimmed();
    project.note = input.note.trimmed();
    // Confirmation comes before any database write, so a refused creation leaves the table and the
    // folders unchanged.
    if (creating && !confirmProjectFolder(project.folderRoot, messages))
        return std::nullopt;
    if (creating) {
        // Only a new project's name is trimmed; an edited one is stored as typed.
        project.nom = input.nom.trimmed();
        project.idp = insertProject(project);
    } else {
        updateProject(project);
    }
    // Folder errors are shown but do not stop the save: lexicons are still copied and the record
    // is still returned.
    for (const QString &error : createProjectFolders(project.folderRoot))
        messages.message(UserMessages::Kind::Error, error);
    if (creating || copyLexicons)
        copyLanguageLexicons(project.folderRoot, project.langue);
    return project;
}

QStringList createProjectFolders(const QString &root)
{
    const QString base = withTrailingSlash(root);
    QStringList errors;
    for (const char *name : {"CorpusSource", "CorpusXML", "Lexiques", "Clustering", "Log"}) {
        const QString folder = base + QLatin1String(name) + QLatin1Char('/');
        // mkpath reports success for a folder that already exists, so running this on an existing
        // project gives no error.
        if (!QDir().mkpath(folder))
            errors.append(translateFormat(QStringLiteral(u"Le répertoire %s n'a pas été créé !"), folder));
    }
    return errors;
}

QString lexiconLanguageCode(const QString &langue)
{
    // Every value other than "en", an empty one included, selects the French files.
    return langue == QLatin1String("en") ? QStringLiteral("ENG") : QStringLiteral("FRA");
}

void copyLanguageLexicons(const QString &root, const QString &langue)
{
    const QString code = lexiconLanguageCode(langue);
    const QString lexiques = withTrailingSlash(root) + QStringLiteral("Lexiques/");
    // The sources are the per-user copies placed by installUserData from languageLexiconFileNames;
    // the results of the copies are ignored.
    copyFileReplacing(userFolder() + code + QStringLiteral(".vxx"), lexiques + QStringLiteral("VX_langue.vxx"));
    copyFileReplacing(userFolder() + code + QStringLiteral("-vide-1.vxx"), lexiques + QStringLiteral("VX_vide_1.vxx"));
    copyFileReplacing(userFolder() + code + QStringLiteral("-vide-2.vxx"), lexiques + QStringLiteral("VX_vide_2.vxx"));
}

bool writeProjectDefinitions(const TProjet &project, const QString &fileName)
{
    IniFile ini(fileName);
    // Erasing the section first drops keys left by an earlier write. idp, folderRoot and folderLog
    // are not written.
    ini.eraseSection(definitionsSection);
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("nom"), project.nom},
        {QStringLiteral("langue"), project.langue},
        {QStringLiteral("folderCorpusSource"), project.folderCorpusSource},
        {QStringLiteral("folderCorpusXML"), project.folderCorpusXML},
        {QStringLiteral("folderLexiques"), project.folderLexiques},
        {QStringLiteral("folderClustering"), project.folderClustering},
        {QStringLiteral("commentaire"), project.commentaire},
        {QStringLiteral("note"), project.note},
    };
    for (const auto &[key, value] : fields)
        ini.writeString(definitionsSection, key, value);
    return ini.updateFile();
}

TProjet readProjectDefinitions(const QString &fileName)
{
    const IniFile ini(fileName);
    // A missing key reads as an empty string, so a file without the section yields an all-empty
    // record with idp 0.
    const auto read = [&](const char *key) { return ini.readString(definitionsSection, QLatin1String(key), QString()); };
    TProjet project;
    project.nom = read("nom");
    project.langue = read("langue");
    project.folderCorpusSource = read("folderCorpusSource");
    project.folderCorpusXML = read("folderCorpusXML");
    project.folderLexiques = read("folderLexiques");
    project.folderClustering = read("folderClustering");
    project.commentaire = read("commentaire");
    project.note = read("note");
    return project;
}
