/*
 * Resolves what a command names on its command line. projectNamed checks the user folder, looks
 * the project up and makes it current, printing the reason and returning nullopt on failure.
 * projectFilePath takes a path as given or a name inside a project folder.
 */
#include "cli/batchproject.h"

#include <QFileInfo>

#include "app/vxglobal.h"

std::optional<TProjet> projectNamed(const QString &name)
{
    if (!userFolderExists()) {
        cliFail(missingUserFolderMessage() + QStringLiteral(" (run: tavirene-batch init)"));
        return std::nullopt;
    }
    std::optional<TProjet> project = findProject(name);
    if (!project) {
        cliFail(QStringLiteral("no project named \"%1\"").arg(name));
        return std::nullopt;
    }
    setCurrentProject(project);
    return project;
}

QString projectFilePath(const QString &projectFolder, const QString &given)
{
    const QFileInfo asGiven(given);
    if (asGiven.isAbsolute() || asGiven.exists())
        return asGiven.absoluteFilePath();
    // The folder is joined without a separator, so it has to end with one: "/p/Sources/" + "a.txt"
    // gives "/p/Sources/a.txt".
    return projectFolder + given;
}
