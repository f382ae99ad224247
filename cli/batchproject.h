// What every tavirene-batch command that works on a project shares: engine failures turned
// into exit code 2 with their text, the project named on the command line, and files given
// either by path or by name in one of the project's folders.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "cli/cliargs.h"

// Runs a command body, turning the engine's exceptions into exit code 2 with their text.
template <typename Body>
int runGuarded(Body body)
{
    try {
        return body();
    } catch (const SqliteError &error) {
        return cliFail(error.message());
    } catch (const std::exception &error) {
        return cliFail(QString::fromUtf8(error.what()));
    }
}

// The project named on the command line, made current so captions and reports name it; on
// failure the reason is already printed.
std::optional<TProjet> projectNamed(const QString &name);

// A file named on the command line: the path as given when it exists, else the file of that
// name in `projectFolder`.
QString projectFilePath(const QString &projectFolder, const QString &given);
