// The project store: the four SQLite databases, the project table and its operations, the
// TProjet record every module receives, and the folder tree of a project.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/sqlitedb.h"

// The working project. Folders end with '/'; the five sub-folders derive from folderRoot.
struct TProjet
{
    int idp = 0;
    QString nom;
    QString langue;   // "fr" or "en"
    QString folderRoot;
    QString folderCorpusSource;   // folderRoot + "CorpusSource/"
    QString folderCorpusXML;      // folderRoot + "CorpusXML/"
    QString folderLexiques;       // folderRoot + "Lexiques/"
    QString folderClustering;     // folderRoot + "Clustering/"
    QString folderLog;            // folderRoot + "Log/"
    QString commentaire;
    QString note;

    // Sets folderRoot (adding the final '/' when missing) and the five derived folders.
    void setFolderRoot(const QString &root);
};

// The project selected on the dashboard (or by tavirene-batch), if any.
std::optional<TProjet> currentProject();
void setCurrentProject(const std::optional<TProjet> &project);

// The four databases.
enum DatabaseKind {
    dbProjets = 0,     // "projets.db" in the per-user folder: tableProjets
    dbLangues = 1,     // "langues.db" in the per-user folder: langues
    dbLexiques = 2,    // "lexiques.db" in the project's Lexiques/: lexiques
    dbClustering = 3,  // "clustering.db" in the project's Clustering/: descripteurs, cowords, documents, trends
};

// The full path of a database file; kinds 2 and 3 live in `project`'s folders.
QString databaseFileName(DatabaseKind kind, const TProjet &project = {});

// Opens a database and creates its missing tables. Kinds 2 and 3 use currentProject() and
// throw std::runtime_error when there is none. SQLite failures throw SqliteError.
SqliteDatabase openDatabase(DatabaseKind kind);
SqliteDatabase openDatabase(DatabaseKind kind, const TProjet &project);

// The creation statements run at every opening of a database of `kind`, in order.
QStringList databaseCreationStatements(DatabaseKind kind);

// Project operations on "projets.db" (each opens and closes the database; SqliteError on failure).
QList<TProjet> listProjects();                       // ordered by name
std::optional<TProjet> findProject(const QString &nom);   // exact name
bool projectNameTaken(const QString &nom);
// Inserts nom, langue, folderRoot, commentaire, note as given; returns the new idp.
int insertProject(const TProjet &project);
// Updates every stored field of the row project.idp.
void updateProject(const TProjet &project);
void saveProjectNotes(int idp, const QString &commentaire, const QString &note);   // both trimmed
void deleteProject(int idp);

// "Vous devrez supprimer manuellement le répertoire %s." with the project's root.
QString projectDeletedMessage(const TProjet &project);

// Checks the project dialog's fields before saving: an empty result means accepted,
// otherwise the (French, untranslated) message to show. The name must be free only when creating.
QString validateProjectInput(const QString &nom, const QString &langue, const QString &folder, bool creating);

class UserMessages;

// True when `root` already holds a project: a registered project uses it, or one of its five
// sub-folders holds something. Creating or importing a project there would replace that
// project's lexicons and databases.
bool folderHoldsProject(const QString &root);
// The message saying so, naming the folder.
QString folderHoldsProjectMessage(const QString &root);
// True when a new project may go into `root`: at once for a folder holding no project, else
// when the user answers yes to the question put through `messages` (no by default).
bool confirmProjectFolder(const QString &root, UserMessages &messages);

// Saves a project the way the project dialog does after OK: inserts (creating, name and
// texts trimmed) or updates (editing, name as typed) the row, creates the folders, copies
// the language lexicons when `copyLexicons` (always when creating). Folder errors go to
// `messages`. Returns the saved record with its idp, or nothing when creating into a folder
// that holds a project was not confirmed (confirmProjectFolder). Throws SqliteError.
std::optional<TProjet> saveProject(const TProjet &input, bool creating, bool copyLexicons, UserMessages &messages);

// Creates CorpusSource/, CorpusXML/, Lexiques/, Clustering/ and Log/ under `root` (with
// missing parents). Returns the error message of each folder that failed; the others are still tried.
QStringList createProjectFolders(const QString &root);

// Copies <code>.vxx, <code>-vide-1.vxx and <code>-vide-2.vxx ("FRA" for "fr", "ENG" for "en")
// from the per-user folder into root + "Lexiques/" as VX_langue.vxx, VX_vide_1.vxx and
// VX_vide_2.vxx, replacing existing files. A failed copy is not reported.
void copyLanguageLexicons(const QString &root, const QString &langue);
// "FRA" for "fr", "ENG" for "en".
QString lexiconLanguageCode(const QString &langue);

// definitions.ini: section "definitions" with nom, langue, folderCorpusSource,
// folderCorpusXML, folderLexiques, folderClustering, commentaire, note.
bool writeProjectDefinitions(const TProjet &project, const QString &fileName);
// Reads the stored fields back (folderRoot is left empty: the importer chooses it).
TProjet readProjectDefinitions(const QString &fileName);
