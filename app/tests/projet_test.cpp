// The project store: database creation, project operations and rules, folders, lexicons,
// definitions.ini.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "tests/support/testsupport.h"

namespace {

// Builds a QStringList from UTF-8 literals so that expected column and table lists can be written
// as brace lists.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The declared columns of a table, "name TYPE" in order.
QStringList columns(SqliteDatabase &db, const QString &table)
{
    auto info = db.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    info.bind(1, table);
    QStringList found;
    while (info.step())
        found.append(info.columnText(0) + QLatin1Char(' ') + info.columnText(1));
    return found;
}

// Each test gets its own user folder, which holds projets.db and langues.db, and its own recorder
// of messages and questions; a recorder built with no argument lets saves that ask a question go
// ahead.
class ProjectStore : public ::testing::Test
{
protected:
    // The current project is process-wide state that openDatabase reads for the project-level
    // kinds, so it is cleared to keep one test's project out of the next.
    void TearDown() override { setCurrentProject(std::nullopt); }

    // Only the name, the language and the root are set; the derived folders stay empty until
    // setFolderRoot is called or saveProject fills them.
    TProjet draft(const QString &nom, const QString &root, const QString &langue = QStringLiteral("fr"))
    {
        TProjet project;
        project.nom = nom;
        project.langue = langue;
        project.folderRoot = root;
        return project;
    }

    ScopedUserDir user;
    RecordedMessages messages;
};

} // namespace

TEST_F(ProjectStore, EachKindCreatesItsTablesAndKeepsExistingData)
{
    TProjet project = draft(QStringLiteral("p"), user.path() + QStringLiteral("p"));
    // Fills folderLexiques, folderClustering and the other folders from the root, which the
    // expected database paths below need.
    project.setFolderRoot(project.folderRoot);
    // Opening a project-level database before any project is current throws instead of creating a
    // file somewhere.
    EXPECT_THROW(openDatabase(dbClustering), std::runtime_error);   // no working project
    // The lexicon and clustering databases live inside the project folders, so those folders are
    // made before the first opening.
    createProjectFolders(project.folderRoot);
    setCurrentProject(project);

    // One database kind, the file it must create and one of its tables with the expected "name
    // TYPE" columns.
    struct Case { DatabaseKind kind; QString file; QString table; QStringList columns; };
    const QList<Case> cases = {
        {dbProjets, user.path() + QStringLiteral("projets.db"), QStringLiteral("tableProjets"),
         strings({"idp INTEGER", "langue VARCHAR(2)", "nom VARCHAR(100)", "folderRoot VARCHAR(512)", "commentaire TEXT", "note TEXT"})},
        {dbLangues, user.path() + QStringLiteral("langues.db"), QStringLiteral("langues"),
         strings({"controle VARCHAR(1024)", "fr VARCHAR(2048)", "en VARCHAR(2048)"})},
        {dbLexiques, project.folderLexiques + QStringLiteral("lexiques.db"), QStringLiteral("lexiques"),
         strings({"idg INTEGER", "corpus VARCHAR(255)", "type CHAR", "taille INTEGER", "mot1 VARCHAR(128)", "mot2 VARCHAR(128)",
          "mot3 VARCHAR(128)", "mot4 VARCHAR(128)", "occ INTEGER", "anote VARCHAR(255)"})},
        {dbClustering, project.folderClustering + QStringLiteral("clustering.db"), QStringLiteral("trends"),
         strings({"desc VARCHAR(127)", "quad VARCHAR(2)", "pm REAL", "frqdic INTEGER", "fq1 INTEGER", "dq1 INTEGER", "pq1 REAL",
          "fq2 INTEGER", "dq2 INTEGER", "pq2 REAL", "fq3 INTEGER", "dq3 INTEGER", "pq3 REAL", "fq4 INTEGER",
          "dq4 INTEGER", "pq4 REAL", "nl1 INTEGER", "indexation VARCHAR(127)"})},
    };
    // The inner block closes the first connection before the reopening, so the marker table proves
    // that a real second opening keeps the existing file rather than recreating it.
    for (const Case &c : cases) {
        {
            SqliteDatabase db = openDatabase(c.kind);
            EXPECT_EQ(columns(db, c.table), c.columns) << c.table.toStdString();
            // Written after the schema check, so it also shows that the created database can be
            // written to.
            db.exec(QStringLiteral("CREATE TABLE marker (x)"));
        }
        EXPECT_TRUE(QFile::exists(c.file));
        SqliteDatabase again = openDatabase(c.kind);   // a second opening keeps what is there
        EXPECT_TRUE(again.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='marker'")).step());
    }

    // Opened again after the loop, so this database already holds the marker table, which the
    // query leaves out.
    SqliteDatabase clustering = openDatabase(dbClustering);
    // Rows come in sqlite_master's rowid order, so the expected list checks the order of the
    // tables as well as their names.
    auto tables = clustering.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name<>'marker' ORDER BY rowid"));
    QStringList names;
    while (tables.step())
        names.append(tables.columnText(0));
    EXPECT_EQ(names, strings({"descripteurs", "cowords", "documents", "trends"}));
    SqliteDatabase lexiques = openDatabase(dbLexiques);
    auto vacuum = lexiques.prepare(QStringLiteral("PRAGMA auto_vacuum"));
    ASSERT_TRUE(vacuum.step());
    EXPECT_EQ(vacuum.columnInt(0), 1);   // FULL
}

TEST_F(ProjectStore, CreationTrimsTheNameAndRefusesATakenOne)
{
    const QString root = user.path() + QStringLiteral("veille");
    // A name of spaces alone counts as missing, so the name is trimmed before it is checked.
    EXPECT_EQ(validateProjectInput(QStringLiteral("  "), QStringLiteral("fr"), root, true),
              QStringLiteral("Il faut au moins un nom, une langue et un dossier"));
    // A null language fails with the same message as an empty name.
    EXPECT_EQ(validateProjectInput(QStringLiteral("Veille"), QString(), root, true),
              QStringLiteral("Il faut au moins un nom, une langue et un dossier"));
    // The last argument set to true checks input for a new project, where the name must also be
    // free.
    EXPECT_EQ(validateProjectInput(QStringLiteral("Veille"), QStringLiteral("en"), root, true), QString());

    TProjet input = draft(QStringLiteral(" Veille "), root);
    input.commentaire = QStringLiteral("  un commentaire ");
    input.note = QStringLiteral("\nligne 1\nligne 2\n");
    // The second argument marks a creation and the third asks for the installed lexicons to be
    // copied over any existing ones; the result is empty when a save is refused.
    const TProjet saved = saveProject(input, true, true, messages).value();
    EXPECT_EQ(saved.nom, QStringLiteral("Veille"));
    // The root gains a trailing slash, and each derived folder is the root plus its own name and a
    // slash, for example root + "/Log/".
    EXPECT_EQ(saved.folderRoot, root + QLatin1Char('/'));
    EXPECT_EQ(saved.folderLog, root + QStringLiteral("/Log/"));

    // The taken-name check compares trimmed names, so "  Veille  " clashes with the stored
    // "Veille".
    EXPECT_EQ(validateProjectInput(QStringLiteral("  Veille  "), QStringLiteral("fr"), root, true),
              QStringLiteral(u"Ce nom de projet est déjà pris, assignez un autre nom."));
    // When editing (last argument false), taken names are not checked.
    EXPECT_EQ(validateProjectInput(QStringLiteral("Veille"), QStringLiteral("fr"), root, false), QString());

    const QList<TProjet> projects = listProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].idp, saved.idp);
    // The stored comment is trimmed, and the note loses its leading and trailing newlines but
    // keeps the one between its lines.
    EXPECT_EQ(projects[0].commentaire, QStringLiteral("un commentaire"));
    EXPECT_EQ(projects[0].note, QStringLiteral("ligne 1\nligne 2"));
    // listProjects fills the derived folders from the stored root as well.
    EXPECT_EQ(projects[0].folderClustering, root + QStringLiteral("/Clustering/"));
}

TEST_F(ProjectStore, ListIsOrderedByNameAndEditingMayTakeAnotherProjectsName)
{
    const TProjet b = saveProject(draft(QStringLiteral("b"), user.path() + QStringLiteral("b")), true, true, messages).value();
    const TProjet a = saveProject(draft(QStringLiteral("a"), user.path() + QStringLiteral("a"), QStringLiteral("en")), true, true, messages).value();
    // The list is sorted by name, so "a" comes first though it was saved second.
    QList<TProjet> projects = listProjects();
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].nom, QStringLiteral("a"));
    EXPECT_EQ(projects[0].langue, QStringLiteral("en"));

    TProjet edited = b;
    // A save that is not a creation neither trims the name nor refuses it, although it differs
    // from "a" only by a trailing space.
    edited.nom = QStringLiteral("a ");   // kept as typed when editing
    saveProject(edited, false, false, messages);
    // Updates only the comment and note of the project with this idp, trimming both.
    saveProjectNotes(a.idp, QStringLiteral(" c "), QStringLiteral(" n "));
    projects = listProjects();
    ASSERT_EQ(projects.size(), 2);
    // "a " sorts after "a", so the edited project b is second and a is still first.
    EXPECT_EQ(projects[1].nom, QStringLiteral("a "));
    EXPECT_EQ(projects[0].commentaire, QStringLiteral("c"));
    EXPECT_EQ(projects[0].note, QStringLiteral("n"));
}

TEST_F(ProjectStore, LexiconsAreCopiedForANewProjectAndOverwrittenOnlyWhenAsked)
{
    // The installed lexicons sit in the user folder under a language prefix; for "en" the prefix
    // is ENG.
    for (const char *name : {"ENG.vxx", "ENG-vide-1.vxx", "ENG-vide-2.vxx"})
        writeWholeFile(user.path() + QLatin1String(name), QByteArray("installed ") + name);
    // A new project gets the lexicons even with overwriting off: ENG.vxx becomes VX_langue.vxx and
    // ENG-vide-N.vxx becomes VX_vide_N.vxx in its Lexiques folder.
    const TProjet project = saveProject(draft(QStringLiteral("p"), user.path() + QStringLiteral("p"), QStringLiteral("en")), true, false, messages).value();
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("VX_langue.vxx")), QByteArray("installed ENG.vxx"));
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("VX_vide_1.vxx")), QByteArray("installed ENG-vide-1.vxx"));
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("VX_vide_2.vxx")), QByteArray("installed ENG-vide-2.vxx"));

    writeWholeFile(project.folderLexiques + QStringLiteral("VX_langue.vxx"), "edited by the user");
    // An edit with overwriting off leaves the user's copy in place.
    saveProject(project, false, false, messages);
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("VX_langue.vxx")), QByteArray("edited by the user"));
    // With overwriting on, the installed file replaces the user's copy.
    saveProject(project, false, true, messages);
    EXPECT_EQ(readWholeFile(project.folderLexiques + QStringLiteral("VX_langue.vxx")), QByteArray("installed ENG.vxx"));
    // None of these saves reported an error or asked a question.
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ProjectStore, DeletingKeepsTheFoldersForAProjectCreatedAgain)
{
    const TProjet first = saveProject(draft(QStringLiteral("p"), user.path() + QStringLiteral("p")), true, true, messages).value();
    setCurrentProject(first);
    // A row written into the first project's lexicon database shows later whether creating the
    // project again reuses that database.
    openDatabase(dbLexiques).exec(QStringLiteral("INSERT INTO lexiques (corpus, type) VALUES ('c', 'V')"));
    // Deleting removes only the registered project; its folders and databases stay on disk.
    deleteProject(first.idp);
    EXPECT_TRUE(listProjects().isEmpty());
    EXPECT_TRUE(QDir(first.folderLexiques).exists());
    // The message names the root with its trailing slash for the user to delete by hand.
    EXPECT_EQ(projectDeletedMessage(first), QStringLiteral(u"Vous devrez supprimer manuellement le répertoire %1p/.").arg(user.path()));

    // Creating a project where one was asks first; a no leaves the tree and its lexicons alone.
    writeWholeFile(first.folderLexiques + QStringLiteral("VX_langue.vxx"), "edited by the user");
    // This recorder answers no to every question.
    RecordedMessages refusing(false);
    // Creating a project over a root that already holds a project tree asks one question naming
    // that root; a no returns an empty result, registers nothing and copies no lexicon.
    EXPECT_FALSE(saveProject(draft(QStringLiteral("p"), user.path() + QStringLiteral("p")), true, true, refusing));
    EXPECT_EQ(refusing.questions.size(), 1);
    EXPECT_TRUE(refusing.questions.value(0).contains(first.folderRoot)) << refusing.questions.value(0).toStdString();
    EXPECT_TRUE(listProjects().isEmpty());
    EXPECT_EQ(readWholeFile(first.folderLexiques + QStringLiteral("VX_langue.vxx")), QByteArray("edited by the user"));

    // The default recorder answers yes, so creation goes ahead and opens the existing lexicon
    // database, whose row is still there.
    const TProjet second = saveProject(draft(QStringLiteral("p"), user.path() + QStringLiteral("p")), true, true, messages).value();
    setCurrentProject(second);
    EXPECT_TRUE(openDatabase(dbLexiques).prepare(QStringLiteral("SELECT 1 FROM lexiques WHERE corpus='c'")).step());
    // Only this save asked a question; the first creation did not.
    EXPECT_EQ(messages.questions.size(), 1);

    // A registered project's root counts even while its folders are still empty.
    const QString emptyTree = user.path() + QStringLiteral("vide");
    saveProject(draft(QStringLiteral("vide"), emptyTree), true, true, messages).value();
    // With its Lexiques folder removed, the root is still counted as holding a project because it
    // is registered.
    QDir(emptyTree + QStringLiteral("/Lexiques")).removeRecursively();
    EXPECT_TRUE(folderHoldsProject(emptyTree));
    // A folder that is neither registered nor holding a tree does not count.
    EXPECT_FALSE(folderHoldsProject(user.path() + QStringLiteral("ailleurs")));
}

TEST_F(ProjectStore, FolderFailuresAreReportedAndTheOthersStillMade)
{
    // The root already ends with a slash, so the reported path is the root followed by
    // "Lexiques/".
    const QString root = user.path() + QStringLiteral("r/");
    // A plain file where the folder should go makes that one folder fail.
    writeWholeFile(root + QStringLiteral("Lexiques"), "a file where a folder should go");
    // One message is returned for each folder not made, and the failure does not stop the other
    // folders from being created.
    const QStringList errors = createProjectFolders(root);
    EXPECT_EQ(errors, QStringList{QStringLiteral(u"Le répertoire %1Lexiques/ n'a pas été créé !").arg(root)});
    for (const char *name : {"CorpusSource", "CorpusXML", "Clustering", "Log"})
        EXPECT_TRUE(QDir(root + QLatin1String(name)).exists()) << name;
}

TEST_F(ProjectStore, SqliteFailuresCarrySqlitesText)
{
    // A directory named like the registry database makes SQLite fail when listProjects opens it,
    // which must surface as an SqliteError.
    ASSERT_TRUE(QDir().mkpath(user.path() + QStringLiteral("projets.db")));   // a folder in the way
    try {
        listProjects();
        FAIL() << "no error";
    } catch (const SqliteError &error) {
        // Only the prefix is checked here; the rest of the message is SQLite's own text.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("SQLite3 error: "))) << error.what();
    }
}

TEST_F(ProjectStore, DefinitionsRoundTripInTheirOrder)
{
    // The name holds " = " to check that the reader splits a line only at its first "="; the root
    // need not exist, since only the file is written.
    TProjet project = draft(QStringLiteral("Veille = techno"), QStringLiteral("/home/u/veille"));
    project.setFolderRoot(project.folderRoot);
    // A ";" that some INI readers take as a comment start must be kept as written.
    project.commentaire = QStringLiteral("un ; commentaire");
    project.note = QStringLiteral("première ligne\nseconde ligne");
    const QString file = user.path() + QStringLiteral("definitions.ini");
    // Keys are written under [definitions] in a fixed order, the folders after the language and
    // the comment before the note.
    ASSERT_TRUE(writeProjectDefinitions(project, file));
    const QString text = QString::fromUtf8(readWholeFile(file));
    // The note is left out of the prefix check, so only the round trip below checks how its line
    // break is stored.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[definitions]\nnom=Veille = techno\nlangue=fr\n"
                                               "folderCorpusSource=/home/u/veille/CorpusSource/\n"
                                               "folderCorpusXML=/home/u/veille/CorpusXML/\n"
                                               "folderLexiques=/home/u/veille/Lexiques/\n"
                                               "folderClustering=/home/u/veille/Clustering/\n"
                                               "commentaire=un ; commentaire\nnote="))) << text.toStdString();
    const TProjet read = readProjectDefinitions(file);
    EXPECT_EQ(read.nom, project.nom);
    EXPECT_EQ(read.folderLexiques, project.folderLexiques);
    EXPECT_EQ(read.note, project.note);
}
