// Project archives: a project's whole folder tree plus its description ("definitions.ini",
// "commentaire.txt", "note.txt") in one ZIP file (deflate), and the import that unpacks such
// an archive into a chosen folder and registers it as a new project.
#pragma once

#include <QString>

#include "app/projet.h"

class ProgressSink;
class UserMessages;

// A whole file as UTF-8 without byte-order mark; saving goes through a temporary file.
bool saveTextUtf8(const QString &fileName, const QString &text);
QString loadTextUtf8(const QString &fileName);

// The archive name used for `chosenName`: ".zip" appended unless it already ends so.
QString archiveFileName(const QString &chosenName);

struct ArchiveExport
{
    bool ok = false;
    QString archivePath;   // the file written (with ".zip")
    QString error;
};

// Writes the archive of `project`: the three description files at the root (staged in the
// per-user folder, removed afterwards), then every file under folderRoot with its relative
// path. Progress follows the archive's writing from 0 to 100.
ArchiveExport exportProject(const TProjet &project, const QString &chosenName, ProgressSink &progress);

// Why an archive entry may not be extracted (absolute, drive-qualified, climbing out with
// ".."), or an empty string when it is safe.
QString unsafeEntryReason(const QString &entryName);

// Extracts every entry under `destination`, creating folders; links already in the destination
// are replaced or refused, never followed. Refuses the whole archive, writing nothing, when one
// entry is unsafe (see unsafeEntryReason) or a symbolic link, or when the declared sizes add up
// to more than a fixed limit or the destination's free space; an entry unpacking to more than
// its declared size stops the extraction. Files written before a later failure stay.
bool extractArchive(const QString &archivePath, const QString &destination, ProgressSink &progress, QString &error);

struct ArchiveImport
{
    bool ok = false;
    QString error;
    TProjet project;        // the registered project (with its idp)
    bool renamed = false;   // its name was taken: "%s importé %s"
    bool folderHoldsProject = false;   // refused: the destination holds a project, not confirmed
};

// Extracts the archive into `destination` and registers the project found there (name and
// language from "definitions.ini", comment and notes from the text files, which are then
// deleted). A name already taken is warned about through `messages` and changed. A destination
// holding a project needs a yes to confirmProjectFolder's question; a project whose folders
// cannot all be created is not registered.
ArchiveImport importProject(const QString &archivePath, const QString &destination, ProgressSink &progress,
                            UserMessages &messages);
