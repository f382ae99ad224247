// tavirene-batch commands of the archive operations: "archive export" and "archive import".
#include <QDir>
#include <stdexcept>

#include "app/archive.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"

namespace {

// Exits with 2 on a usage error. It also exits with 2 when the project is not found, and
// projectNamed has then already printed why. On success it prints one line, "archive", a tab and
// the path of the archive written.
int archiveExport(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 2)
        return cliFail(QStringLiteral("usage: archive export PROJECT FILE.zip"));
    // runGuarded turns a SqliteError or std::exception thrown by the export into exit code 2 with
    // its text.
    return runGuarded([&] {
        const auto project = projectNamed(args.positional(0));
        if (!project)
            return 2;
        // QDir() is the current working directory, so a relative FILE.zip is taken from where the
        // command is run, not from the project.
        const ArchiveExport result = exportProject(*project, QDir().absoluteFilePath(args.positional(1)), silentProgress());
        if (!result.ok)
            return cliFail(result.error);
        cliOut() << "archive\t" << result.archivePath << Qt::endl;
        return 0;
    });
}

int archiveImport(const QStringList &words)
{
    // "replace" is declared a flag so that "--replace" takes no value. Otherwise it would swallow
    // the next word, or fail as "needs a value" at the end of the line.
    const CliArgs args(words, {QStringLiteral("replace")});
    if (!args.error().isEmpty() || args.positional().size() != 2)
        return cliFail(QStringLiteral("usage: archive import FILE.zip DESTDIR [--replace]"));
    // Import registers a project, so it needs the user folder. It is checked here because this
    // command never goes through projectNamed, which would check it.
    if (!userFolderExists())
        return cliFail(missingUserFolderMessage() + QStringLiteral(" (run: tavirene-batch init)"));
    return runGuarded([&] {
        // With --replace, every question importProject asks is answered yes; without it, each gets
        // its default answer.
        TerminalMessages messages(args.has(QStringLiteral("replace")));
        const ArchiveImport result = importProject(args.positional(0), QDir().absoluteFilePath(args.positional(1)),
                                                   silentProgress(), messages);
        // When the destination already holds a project, the error adds a hint that --replace
        // unpacks there anyway.
        if (!result.ok)
            return cliFail(result.folderHoldsProject ? result.error + QStringLiteral(" (--replace unpacks it there all the same)")
                                                     : result.error);
        // Tab-separated for scripts: "project", the name, the id and the root folder of the
        // registered project.
        cliOut() << "project\t" << result.project.nom << '\t' << result.project.idp << '\t' << result.project.folderRoot
                 << Qt::endl;
        return 0;
    });
}

} // namespace

// Both commands are keyed by two words, and the usage strings become their lines in "help".
void addArchiveCommands(CommandTable &table)
{
    table.insert(QStringLiteral("archive export"),
                 {QStringLiteral("archive export PROJECT FILE.zip   the project's folder tree and description in one ZIP"),
                  archiveExport});
    table.insert(QStringLiteral("archive import"),
                 {QStringLiteral("archive import FILE.zip DESTDIR [--replace]   unpack an archive and register its project"
                                 "\n      --replace: DESTDIR may already hold a project (files of the same names are replaced)"),
                  archiveImport});
}
