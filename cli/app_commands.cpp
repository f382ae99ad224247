// tavirene-batch commands of the app subsystem: the per-user installation ("init", "where")
// and the project store ("project create", "project list", "project delete").
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "app/installation.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"

namespace {

// Commands that work on the installation need the per-user folder, writable.
bool userFolderReady()
{
    // Ready means the folder exists and is writable. Otherwise the failure message with the init
    // hint is printed and the caller returns 2.
    if (userFolderExists() && QFileInfo(userFolder()).isWritable())
        return true;
    cliFail(missingUserFolderMessage() + QStringLiteral(" (run: tavirene-batch init)"));
    return false;
}

int init(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("force")});
    // init takes no positional words. Any parse error or extra word prints the usage.
    if (!args.error().isEmpty() || !args.positional().isEmpty())
        return cliFail(QStringLiteral("usage: init [--force]"));
    // Installed and kept items go to standard output. Missing sources and warnings go to standard
    // error without failing the command, and only a non-empty error list fails it.
    const InstallReport report = installUserData(args.has(QStringLiteral("force")));
    QTextStream &out = cliOut();
    out << "user folder\t" << report.userFolder << '\n';
    for (const QString &name : report.installed)
        out << "installed\t" << name << '\n';
    for (const QString &name : report.kept)
        out << "kept\t" << name << '\n';
    // Standard output is flushed before the warnings so that the report comes first when both
    // streams share a terminal.
    out.flush();
    for (const QString &source : report.missing)
        cliErr() << "warning: not found, not installed: " << source << '\n';
    for (const QString &warning : report.warnings)
        cliErr() << "warning: " << warning << '\n';
    // All errors are joined into one failure message, one per line.
    if (!report.errors.isEmpty())
        return cliFail(report.errors.join(QLatin1Char('\n')));
    cliErr().flush();
    return 0;
}

int where(const QStringList &words)
{
    if (!words.isEmpty())
        return cliFail(QStringLiteral("usage: where"));
    // where does not call userFolderReady, so it still reports the paths when the user folder is
    // missing.
    return runGuarded([] {
        QTextStream &out = cliOut();
        out << "user folder\t" << userFolder() << (userFolderExists() ? "" : "\t(missing: run tavirene-batch init)") << '\n';
        out << "settings\t" << iniFileName() << '\n';
        out << "data\t" << dataFolder() << '\n';
        // The project list is read only when the user folder exists.
        if (userFolderExists())
            for (const TProjet &project : listProjects())
                out << "project\t" << project.nom << '\t' << project.folderRoot << '\n';
        out.flush();
        return 0;
    });
}

int projectCreate(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("replace")});
    // Exactly one positional word is accepted: the project name.
    if (!args.error().isEmpty() || args.positional().size() != 1)
        return cliFail(QStringLiteral("usage: project create NAME --lang fr|en --root DIR [--comment T] [--notes T] [--replace]"));
    if (!userFolderReady())
        return 2;
    return runGuarded([&] {
        TProjet project;
        project.nom = args.positional(0);
        project.langue = args.value(QStringLiteral("lang"));
        const QString root = args.value(QStringLiteral("root"));
        project.commentaire = args.value(QStringLiteral("comment"));
        project.note = args.value(QStringLiteral("notes"));
        // The inputs are checked before the root is made absolute. Any refusal text stops creation
        // with that message.
        const QString refused = validateProjectInput(project.nom, project.langue, root, true);
        if (!refused.isEmpty())
            return cliFail(refused);
        // A relative root is resolved against the current directory before it is stored.
        project.setFolderRoot(QDir(root).absolutePath());
        // --replace decides how the terminal messages answer during the save.
        TerminalMessages messages(args.has(QStringLiteral("replace")));
        const std::optional<TProjet> saved = saveProject(project, true, true, messages);
        // An empty result means the root already holds a project. The message points to --replace.
        if (!saved)
            return cliFail(folderHoldsProjectMessage(project.folderRoot) + QStringLiteral(" (--replace uses it all the same)"));
        // Prints the saved name, its id and its root, separated by tabs.
        cliOut() << "project\t" << saved->nom << '\t' << saved->idp << '\t' << saved->folderRoot << Qt::endl;
        return 0;
    });
}

int projectList(const QStringList &words)
{
    if (!words.isEmpty())
        return cliFail(QStringLiteral("usage: project list"));
    if (!userFolderReady())
        return 2;
    return runGuarded([] {
        QTextStream &out = cliOut();
        // One tab-separated line per project: id, name, language, root.
        for (const TProjet &project : listProjects())
            out << project.idp << '\t' << project.nom << '\t' << project.langue << '\t' << project.folderRoot << '\n';
        out.flush();
        return 0;
    });
}

int projectDelete(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 1)
        return cliFail(QStringLiteral("usage: project delete NAME"));
    if (!userFolderReady())
        return 2;
    return runGuarded([&] {
        // The project is looked up by name. An unknown name fails with a quoted message.
        const auto project = findProject(args.positional(0));
        if (!project)
            return cliFail(QStringLiteral("no project named \"%1\"").arg(args.positional(0)));
        // Deletion goes by the id of the project found.
        deleteProject(project->idp);
        cliOut() << projectDeletedMessage(*project) << Qt::endl;
        return 0;
    });
}

} // namespace

// Keys are whole command phrases, including two-word ones such as "project create". Each key maps
// to its help text and its handler.
void addAppCommands(CommandTable &table)
{
    table.insert(QStringLiteral("init"),
                 {QStringLiteral("init [--force]            install the per-user folder and its data"), init});
    table.insert(QStringLiteral("where"),
                 {QStringLiteral("where                     per-user folder, settings file, data folder and projects"), where});
    table.insert(QStringLiteral("project create"),
                 {QStringLiteral("project create NAME --lang fr|en --root DIR [--comment T] [--notes T] [--replace]"
                                 "\n      --replace: the root may already hold a project (its language lexicons are then replaced)"),
                  projectCreate});
    table.insert(QStringLiteral("project list"),
                 {QStringLiteral("project list              id, name, language and root folder of every project"), projectList});
    table.insert(QStringLiteral("project delete"),
                 {QStringLiteral("project delete NAME       removes the project's row (its folders stay)"), projectDelete});
}
